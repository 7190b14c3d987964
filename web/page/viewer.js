// The hiragana viewer: a read-only editor view that lays out only the lines in sight, so that a
// change costs the same in a megabyte as in a line. The caret, selection by keyboard or mouse and
// copy work as in the editor; only the text cannot be changed. What stayed as typed is underlined,
// as a spelling checker marks a word.

import { EditorState, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, drawSelection, keymap } from "@codemirror/view";
import { standardKeymap } from "@codemirror/commands";

import { marksShown, marksSwitch, paneTheme, rawByteMarks, unconvertedMark } from "./panes.js";

// { from, to, marks }: the [start, end) pairs of marks (offsets from from) are all that stayed as
// typed in [from, to) of the new text.
const setMarks = StateEffect.define();

// The marks follow every change of the text; a change's own marks replace those of its stretch.
const unconvertedMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(setMarks)) continue;
      const { from, to } = effect.value;
      marks = marks.update({
        filterFrom: from,
        filterTo: to,
        filter: (start, end) => end <= from || start >= to,
        add: effect.value.marks.map(([start, end]) =>
          unconvertedMark.range(from + start, from + end),
        ),
      });
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

export class HiraganaViewer {
  // parent: where the view goes; attributes: those of the element that takes the focus; marked:
  // whether the marks show.
  constructor(parent, attributes, marked) {
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        extensions: [
          EditorState.readOnly.of(true),
          EditorView.lineWrapping,
          paneTheme,
          rawByteMarks,
          unconvertedMarks,
          marksSwitch.of(marksShown(marked)),
          // The selection shows also while the editor has the focus: the word F8 went to.
          drawSelection(),
          keymap.of(standardKeymap),
          // No on-screen keyboard for a text that cannot be typed in.
          EditorView.contentAttributes.of({
            ...attributes,
            "aria-readonly": "true",
            inputmode: "none",
          }),
        ],
      }),
    });
  }

  // A new text, marks the [start, end) pairs of it that stayed as typed: a file opened, shown
  // from its start (fromStart), or the option changed, where the view stays in place.
  setText(text, marks, { fromStart }) {
    const { view } = this;
    const changes = { from: 0, to: view.state.doc.length, insert: text };
    const marked = setMarks.of({ from: 0, to: text.length, marks });
    if (fromStart) {
      view.dispatch({
        changes,
        selection: { anchor: 0 },
        effects: [marked, EditorView.scrollIntoView(0)],
      });
      return;
    }
    // The line at the top stays at the top: the option changes no line break.
    const height = view.scrollDOM.scrollTop - view.documentPadding.top;
    const top = view.lineBlockAtHeight(height);
    const line = view.state.doc.lineAt(top.from).number;
    const offset = height - top.top;
    view.dispatch({ changes, effects: marked });
    const at = view.state.doc.line(Math.min(line, view.state.doc.lines)).from;
    view.dispatch({ effects: EditorView.scrollIntoView(at, { y: "start", yMargin: -offset }) });
  }

  // The code units [start, end) of the text become replacement; marks.marks, as setText takes
  // them but offsets from marks.from, are all that stayed as typed in [marks.from, marks.to) of
  // the new text. The view scrolls just far enough to show where the text first differs, as the
  // desktop program's viewer follows an edit.
  replace(start, end, replacement, marks) {
    const old = this.view.state.sliceDoc(start, end);
    let same = 0;
    const shorter = Math.min(old.length, replacement.length);
    while (same < shorter && old.charCodeAt(same) === replacement.charCodeAt(same)) ++same;
    const marked = setMarks.of(marks);
    if (same === old.length && same === replacement.length) {
      this.view.dispatch({ effects: marked });
      return;
    }
    this.view.dispatch({
      changes: { from: start + same, to: end, insert: replacement.slice(same) },
      effects: [marked, EditorView.scrollIntoView(start + same, { y: "nearest" })],
    });
  }

  showMarks(on) {
    this.view.dispatch({ effects: marksSwitch.reconfigure(marksShown(on)) });
  }

  // Selects [from, to) and brings it into sight (the word the editor went to).
  select(from, to) {
    this.view.dispatch({
      selection: { anchor: from, head: to },
      effects: EditorView.scrollIntoView(from, { y: "nearest" }),
    });
  }

  // Brings offset into sight, moving nothing else.
  show(offset) {
    this.view.dispatch({ effects: EditorView.scrollIntoView(offset, { y: "nearest" }) });
  }

  // [start, end) pairs of the text that are marked, in order.
  marks() {
    const marks = [];
    for (let cursor = this.view.state.field(unconvertedMarks).iter(); cursor.value; cursor.next()) {
      marks.push([cursor.from, cursor.to]);
    }
    return marks;
  }
}
