// The hiragana viewer: a read-only editor view that lays out only the lines in sight, so that a
// change costs the same in a megabyte as in a line. The caret, selection by keyboard or mouse and
// copy work as in the editor; only the text cannot be changed.

import { EditorState } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { standardKeymap } from "@codemirror/commands";

import { paneTheme, rawByteMarks } from "./panes.js";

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
          rawByteMarks,
          keymap.of(standardKeymap),
          // No on-screen keyboard for a text that cannot be typed in.
          EditorView.contentAttributes.of({ ...attributes, "aria-readonly": "true", inputmode: "none" }),
        ],
      }),
    });
  }

  // A new text: a file opened, shown from its start (fromStart), or the option changed, where
  // the view stays in place.
  setText(text, { fromStart }) {
    const { view } = this;
    const changes = { from: 0, to: view.state.doc.length, insert: text };
    if (fromStart) {
      view.dispatch({ changes, selection: { anchor: 0 }, effects: EditorView.scrollIntoView(0) });
      return;
    }
    // The line at the top stays at the top: the option changes no line break.
    const height = view.scrollDOM.scrollTop - view.documentPadding.top;
    const top = view.lineBlockAtHeight(height);
    const line = view.state.doc.lineAt(top.from).number;
    const offset = height - top.top;
    view.dispatch({ changes });
    const at = view.state.doc.line(Math.min(line, view.state.doc.lines)).from;
    view.dispatch({ effects: EditorView.scrollIntoView(at, { y: "start", yMargin: -offset }) });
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
