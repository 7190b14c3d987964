// Kotoami's page: romaji typed in the editor is shown as hiragana in the viewer on every change.

import { EditorState } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { history, historyKeymap, insertNewline, standardKeymap } from "@codemirror/commands";

import * as kotoami from "./kotoami/index.js";
import { paneRoot, paneTheme, rawByteMarks } from "./panes.js";
import { pickStrings } from "./strings.js";
import { HiraganaViewer } from "./viewer.js";

const WORD_CHECK_KEY = "kotoami.wordCheck";

const { lang, text: strings } = pickStrings(navigator.languages ?? [navigator.language]);
document.documentElement.lang = lang;
for (const element of document.querySelectorAll("[data-text]")) {
  element.textContent = strings[element.dataset.text];
}

const viewer = new HiraganaViewer(paneRoot("viewer-pane"), {
  id: "viewer",
  "aria-label": strings.viewer,
});
const wordCheckBox = document.getElementById("word-check");
const fileInput = document.getElementById("file");
const fileNameLabel = document.getElementById("file-name");
const status = document.getElementById("status");

// The option persists in this browser; only "0" turns it off.
function storedWordCheck() {
  try {
    return localStorage.getItem(WORD_CHECK_KEY) !== "0";
  } catch {
    return true;
  }
}

function storeWordCheck(on) {
  try {
    localStorage.setItem(WORD_CHECK_KEY, on ? "1" : "0");
  } catch {
    // storage refused (private mode, quota): the option holds for this page only
  }
}

// The open document: its name and how its file is written back.
const documentFile = { name: null, encoding: "utf-8", bom: false, crlf: false };

// The editor holds LF line ends only. A file with CR LF line ends is shown with LF and written
// with CR LF again; a line break foreign to the file's own (a CR alone, or a LF alone in a CR LF
// file) is kept as its raw-byte character (U+F700 + byte, as the desktop program marks it), which
// is written back as the byte it was.
function editorText(text) {
  const crlf = text.includes("\r\n");
  const parts = crlf ? text.split("\r\n") : [text];
  const marked = parts.map((part) => part.replaceAll("\r", "\uF70D"));
  return {
    crlf,
    text: crlf ? marked.map((part) => part.replaceAll("\n", "\uF70A")).join("\n") : marked[0],
  };
}

function fileText(text) {
  return documentFile.crlf ? text.replaceAll("\n", "\r\n") : text;
}

// The text as segments in the engine: an edit converts again only the segments it reached.
const segmented = new kotoami.SegmentedText({ wordCheck: storedWordCheck() });
wordCheckBox.checked = segmented.wordCheck;

// An edit converts again the segments it reached; the viewer follows, as the desktop program's
// does: the changed line comes into view. The edits of one update (several cursors) are taken as
// the one range that holds them all.
function convertEdit(update) {
  if (!update.docChanged) return;
  let fromA = Infinity;
  let toA = 0;
  let fromB = Infinity;
  let toB = 0;
  update.changes.iterChangedRanges((changeFromA, changeToA, changeFromB, changeToB) => {
    fromA = Math.min(fromA, changeFromA);
    toA = Math.max(toA, changeToA);
    fromB = Math.min(fromB, changeFromB);
    toB = Math.max(toB, changeToB);
  });
  const change = segmented.edit(fromA, toA, update.state.doc.sliceString(fromB, toB));
  viewer.replace(change.start, change.end, change.replacement, change.marks);
}

// The romaji editor lays out only the lines in sight, so a keystroke costs the same in a
// megabyte as in a line. Plain text keys: Enter breaks the line and adds no indentation.
function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      history(),
      keymap.of([{ key: "Enter", run: insertNewline }, ...standardKeymap, ...historyKeymap]),
      EditorView.lineWrapping,
      paneTheme,
      rawByteMarks,
      EditorView.contentAttributes.of({
        id: "editor",
        "aria-label": strings.editor,
        spellcheck: "false",
        autocorrect: "off",
        autocapitalize: "off",
      }),
      EditorView.updateListener.of(convertEdit),
    ],
  });
}

const editor = new EditorView({ parent: paneRoot("editor-pane"), state: editorState("") });

function showName() {
  fileNameLabel.textContent = documentFile.name ?? strings.untitled;
  document.title = `${documentFile.name ?? strings.untitled} - ${strings.title}`;
}

function say(message) {
  status.textContent = message;
}

wordCheckBox.addEventListener("change", () => {
  storeWordCheck(wordCheckBox.checked);
  // The viewer stays where it is, as the editor does.
  const change = segmented.setWordCheck(wordCheckBox.checked);
  viewer.setText(change.replacement, change.marks.marks, { fromStart: false });
});

function loadText(name, bytes) {
  const decoded = kotoami.decodeText(bytes);
  documentFile.name = name;
  documentFile.encoding = decoded.encoding;
  documentFile.bom = decoded.bom;
  const shown = editorText(decoded.text);
  documentFile.crlf = shown.crlf;
  // A new state: the opened text starts a new undo history, with the caret at its start.
  editor.setState(editorState(shown.text));
  segmented.setText(shown.text);
  viewer.setText(segmented.hiragana(), segmented.unconverted(), { fromStart: true });
  showName();
  editor.focus();
}

fileInput.addEventListener("change", async () => {
  const file = fileInput.files[0];
  fileInput.value = "";
  if (!file) return;
  try {
    loadText(file.name, new Uint8Array(await file.arrayBuffer()));
    say("");
  } catch {
    say(strings.openFailed);
  }
});

// The bytes of text in the document's encoding; Shift-JIS that would lose characters becomes
// UTF-8 when the user agrees, and bytes that are no character become U+FFFD in UTF-8 when the
// user agrees, as the desktop program asks. null when the user declines.
function encodeForSave(shown, name) {
  const text = fileText(shown);
  let encoded = kotoami.encodeText(text, documentFile);
  let utf8 = documentFile.encoding === "utf-8";
  if (!utf8 && encoded.unrepresentable > 0) {
    if (!window.confirm(strings.notShiftJis.replace("%1", name))) return null;
    encoded = kotoami.encodeText(text, { encoding: "utf-8", bom: false });
    utf8 = true;
  }
  if (utf8 && encoded.unrepresentable > 0) {
    const question = strings.notUtf8.replace(/%([12])/g, (marker, n) =>
      n === "1" ? name : String(encoded.unrepresentable),
    );
    if (!window.confirm(question)) return null;
  }
  return encoded.bytes;
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

function baseName() {
  const name = documentFile.name ?? `${strings.untitled}.txt`;
  return name.toLowerCase().endsWith(".txt") ? name.slice(0, -4) : name;
}

function saveRomaji() {
  const name = documentFile.name ?? `${strings.untitled}.txt`;
  const bytes = encodeForSave(editor.state.doc.toString(), name);
  if (bytes) download(bytes, name);
}

function saveHiragana() {
  const name = `${baseName()}-${lang === "ja" ? "ひらがな" : "hiragana"}.txt`;
  const bytes = encodeForSave(segmented.hiragana(), name);
  if (bytes) download(bytes, name);
}

async function copyHiragana() {
  try {
    await navigator.clipboard.writeText(segmented.hiragana());
    say(strings.copied);
  } catch {
    // Without the clipboard API (an address that is not secure): select the viewer and copy.
    // The viewer's own copy takes its whole selection, also the lines not laid out.
    const { view } = viewer;
    view.focus();
    view.dispatch({ selection: { anchor: 0, head: view.state.doc.length } });
    say(document.execCommand("copy") ? strings.copied : strings.copyFailed);
  }
}

document.getElementById("open").addEventListener("click", () => fileInput.click());
document.getElementById("save-romaji").addEventListener("click", saveRomaji);
document.getElementById("save-hiragana").addEventListener("click", saveHiragana);
document.getElementById("copy").addEventListener("click", copyHiragana);

// The desktop program's keys: Ctrl+O opens, Ctrl+S saves the romaji text.
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
  const key = event.key.toLowerCase();
  if (key === "o") {
    event.preventDefault();
    fileInput.click();
  } else if (key === "s") {
    event.preventDefault();
    saveRomaji();
  }
});

// The page's two views, for the scripts that drive it (its tests and benchmark);
// unconverted() gives the [start, end) pairs of the viewer's text marked as left as typed.
window.kotoamiPage = { editor, viewer: viewer.view, unconverted: () => viewer.marks() };

showName();
editor.focus();
document.body.dataset.ready = "1";
