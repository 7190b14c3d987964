// The hiragana viewer: a read-only editor view that lays out only the lines in sight, so that a
// change costs the same in a megabyte as in a line. The caret, selection by keyboard or mouse and
// copy work as in the editor; only the text cannot be changed.

import { EditorState } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { standardKeymap } from "@codemirror/commands";

import { paneTheme } from "./panes.js";

export class HiraganaViewer {
  // parent: where the view goes; attributes: those of the element that takes the focus.
  constructor(parent, attributes) {
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        extensions: [
          EditorState.readOnly.of(true),
          EditorView.lineWrapping,
          paneTheme,
          keymap.of(standardKeymap),
          // No on-screen keyboard for a text that cannot be typed in.
          EditorView.contentAttributes.of({ ...attributes, "aria-readonly": "true", inputmode: "none" }),
        ],
      }),
    });
  }

  text() {
    return this.view.state.doc.toString();
  }

  // A new text (a file opened, the option changed): shown from its start.
  setText(text) {
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      selection: { anchor: 0 },
      effects: EditorView.scrollIntoView(0),
    });
  }

  // The code units [start, end) of the text become replacement. The view scrolls just far
  // enough to show where the text first differs, as the desktop program's viewer follows an edit.
  replace(start, end, replacement) {
    const old = this.view.state.sliceDoc(start, end);
    let same = 0;
    const shorter = Math.min(old.length, replacement.length);
    while (same < shorter && old.charCodeAt(same) === replacement.charCodeAt(same)) ++same;
    if (same === old.length && same === replacement.length) return;
    this.view.dispatch({
      changes: { from: start + same, to: end, insert: replacement.slice(same) },
      effects: EditorView.scrollIntoView(start + same, { y: "nearest" }),
    });
  }
}
