// What the editor and the viewer share: each editor view lives in a shadow root of its pane, where
// its styles are a constructed style sheet (a style element of the document would need the
// Content-Security-Policy to allow inline styles), and the pane's look.

import { EditorView } from "@codemirror/view";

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
});
