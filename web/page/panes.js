// What the editor and the viewer share: each editor view lives in a shadow root of its pane, where
// its styles are a constructed style sheet (a style element of the document would need the
// Content-Security-Policy to allow inline styles), the pane's look, and the marks on raw-byte
// characters.

import { Compartment } from "@codemirror/state";
import { Decoration, EditorView, MatchDecorator, ViewPlugin } from "@codemirror/view";

// The root of the shadow tree of the pane element with id, to put a view in.
export function paneRoot(id) {
  return document.getElementById(id).attachShadow({ mode: "open" });
}

export const paneTheme = EditorView.theme({
  "&": { height: "100%" },
  // The focus shows on the whole pane, as the page's controls show it.
  "&.cm-focused": { outline: "3px solid #1a5fb4", outlineOffset: "1px" },
  ".cm-scroller": { overflow: "auto", fontFamily: "inherit", lineHeight: "1.5" },
  ".cm-content": { padding: "6px 0" },
  ".cm-line": { padding: "0 6px", overflowWrap: "anywhere" },
  // The desktop program's warning colours.
  ".cm-raw-byte": { background: "#ffc864", color: "#800000" },
  // What stayed as typed: the desktop program's red wavy line, as a spelling checker marks a word.
  ".cm-unconverted": {
    textDecoration: "underline wavy #c62828",
    textDecorationSkipInk: "none",
    textUnderlineOffset: "3px",
  },
  "&.cm-marks-off .cm-unconverted": { textDecoration: "none" },
});

export const unconvertedMark = Decoration.mark({ class: "cm-unconverted" });

// Whether a view shows the marks of what stayed as typed: reconfigure with marksShown(on).
export const marksSwitch = new Compartment();
export function marksShown(on) {
  return on ? [] : EditorView.editorAttributes.of({ class: "cm-marks-off" });
}

// A byte of the file that is no character (U+F700 + the byte, as the engine decodes it, and a line
// break foreign to the file) is marked, whatever glyph the font has for it; only in the lines in
// sight.
const rawBytes = new MatchDecorator({
  regexp: /[\uF700-\uF7FF]+/g,
  decoration: Decoration.mark({ class: "cm-raw-byte" }),
});

export const rawByteMarks = ViewPlugin.define(
  (view) => ({
    decorations: rawBytes.createDeco(view),
    update(update) {
      this.decorations = rawBytes.updateDeco(update, this.decorations);
    },
  }),
  { decorations: (plugin) => plugin.decorations },
);
