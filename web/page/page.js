// Kotoami's page: romaji typed in the editor is shown as hiragana in the viewer on every change.

import { EditorState, StateEffect } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, drawSelection, keymap } from "@codemirror/view";
import {
  history,
  historyKeymap,
  insertNewline,
  isolateHistory,
  standardKeymap,
} from "@codemirror/commands";
import { search, searchKeymap } from "@codemirror/search";

import * as kotoami from "./kotoami/index.js";
import {
  marksShown,
  marksSwitch,
  paneRoot,
  paneTheme,
  rawByteMarks,
  unconvertedMark,
} from "./panes.js";
import { pickStrings } from "./strings.js";
import { HiraganaViewer } from "./viewer.js";

const WORD_CHECK_KEY = "kotoami.wordCheck";
const MARKS_KEY = "kotoami.markUnconverted";

const { lang, text: strings } = pickStrings(navigator.languages ?? [navigator.language]);
document.documentElement.lang = lang;
for (const element of document.querySelectorAll("[data-text]")) {
  element.textContent = strings[element.dataset.text];
}
for (const element of document.querySelectorAll("[data-label]")) {
  element.setAttribute("aria-label", strings[element.dataset.label]);
  element.title = strings[element.dataset.label];
}
document.getElementById("next-unconverted").title = strings.nextUnconvertedTip;

const viewer = new HiraganaViewer(
  paneRoot("viewer-pane"),
  { id: "viewer", "aria-label": strings.viewer },
  storedOption(MARKS_KEY),
);
const wordCheckBox = document.getElementById("word-check");
const marksBox = document.getElementById("mark-unconverted");
const countLabel = document.getElementById("unconverted-count");
const encodingChoice = document.getElementById("encoding");
const lineEndChoice = document.getElementById("line-end");
const fileInput = document.getElementById("file");
const fileNameLabel = document.getElementById("file-name");
const status = document.getElementById("status");

// CodeMirror's search panel in the page's language.
const searchPhrases = {
  Find: strings.searchFind,
  Replace: strings.searchReplace,
  next: strings.searchNext,
  previous: strings.searchPrevious,
  all: strings.searchAll,
  "match case": strings.searchMatchCase,
  regexp: strings.searchRegexp,
  "by word": strings.searchByWord,
  replace: strings.searchReplaceOne,
  "replace all": strings.searchReplaceAll,
  close: strings.searchClose,
  "current match": strings.searchCurrentMatch,
  "replaced $ matches": strings.searchReplacedNMatches,
  "replaced match on line $": strings.searchReplacedMatchOnLineN,
  "on line": strings.searchOnLine,
  "Go to line": strings.searchGoToLine,
  go: strings.searchGo,
};

// The options persist in this browser; only "0" turns one off.
function storedOption(key) {
  try {
    return localStorage.getItem(key) !== "0";
  } catch {
    return true;
  }
}

function storeOption(key, on) {
  try {
    localStorage.setItem(key, on ? "1" : "0");
  } catch {
    // storage refused (private mode, quota): the option holds for this page only
  }
}

// The open document: its name and how its file is written back (lineEnd: "lf", "crlf" or "cr").
const documentFile = { name: null, encoding: "utf-8", bom: false, lineEnd: "lf" };

const LINE_BREAKS = { lf: "\n", crlf: "\r\n", cr: "\r" };

// The editor holds LF line ends only. A file with CR LF line ends (or CR alone, with no LF) is
// shown with LF and written with its own line ends again; a line break foreign to the file's own
// (a CR alone, or a LF alone in a CR LF file) is kept as its raw-byte character (U+F700 + byte,
// as the desktop program marks it), which is written back as the byte it was.
function editorText(text) {
  if (text.includes("\r\n")) {
    const parts = text.split("\r\n").map((part) => part.replace(/\r/g, "\uF70D"));
    return { lineEnd: "crlf", text: parts.map((part) => part.replace(/\n/g, "\uF70A")).join("\n") };
  }
  if (text.includes("\r") && !text.includes("\n")) {
    return { lineEnd: "cr", text: text.replace(/\r/g, "\n") };
  }
  return { lineEnd: "lf", text: text.replace(/\r/g, "\uF70D") };
}

function fileText(text) {
  const lineBreak = LINE_BREAKS[documentFile.lineEnd];
  return lineBreak === "\n" ? text : text.replace(/\n/g, lineBreak);
}

// The text as segments in the engine: an edit converts again only the segments it reached.
const segmented = new kotoami.SegmentedText({ wordCheck: storedOption(WORD_CHECK_KEY) });
wordCheckBox.checked = segmented.wordCheck;
marksBox.checked = storedOption(MARKS_KEY);

// What stayed as typed in the editor: [start, end) pairs of the romaji, in order, a run cut
// between two pieces converted apart joined into one.
function joinedMarks(set) {
  const marks = [];
  for (let cursor = set.iter(); cursor.value; cursor.next()) {
    const last = marks.at(-1);
    if (last && last[1] === cursor.from) last[1] = cursor.to;
    else marks.push([cursor.from, cursor.to]);
  }
  return marks;
}

function joined(marks) {
  const result = [];
  for (const [start, end] of marks) {
    const last = result.at(-1);
    if (last && last[1] === start) last[1] = end;
    else result.push([start, end]);
  }
  return result;
}

function showCount() {
  countLabel.hidden = !marksBox.checked;
  const count = joinedMarks(editor.plugin(conversion)?.decorations ?? Decoration.none).length;
  countLabel.textContent = strings.unconvertedCount.replace("%1", count.toLocaleString(lang));
}

// The editor's marks are to be taken again from the whole text (the option changed).
const remark = StateEffect.define();

const options = () => ({ wordCheck: segmented.wordCheck });

// Marks of what findUnconverted finds in [from, from + text.length) of the editor's text.
function marksOf(text, from) {
  return kotoami
    .findUnconverted(text, options())
    .map((range) => unconvertedMark.range(from + range.inputStart, from + range.inputEnd));
}

// The stretch of doc around [from, to) whose marks an edit there may change: from a point where
// the text may be cut before it to one after it, within the lines of the edit; found among a few
// thousand code units each side, so that a long line costs no more than a short one.
const REACH = 4000;
function markedStretch(doc, from, to) {
  let start = doc.lineAt(from).from;
  let end = doc.lineAt(to).to;
  if (from - start > REACH) {
    const at = from - REACH;
    const cut = kotoami.lastCutPoint(doc.sliceString(at, from), options());
    if (cut > 0) start = at + cut;
  }
  if (end - to > REACH) {
    const cut = kotoami.lastCutPoint(doc.sliceString(start, to + REACH), options());
    if (start + cut > to) end = start + cut;
  }
  return { start, end };
}

// An edit converts again the segments it reached; the viewer follows, as the desktop program's
// does: the changed line comes into view. The edits of one update (several cursors) are taken as
// the one range that holds them all. The editor marks what stayed as typed as the viewer does,
// the marks of the stretch around the edit found again.
const conversion = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = Decoration.set(marksOf(view.state.doc.toString(), 0));
    }

    update(update) {
      if (update.transactions.some((tr) => tr.effects.some((effect) => effect.is(remark)))) {
        this.decorations = Decoration.set(marksOf(update.state.doc.toString(), 0));
        return;
      }
      if (!update.docChanged) {
        // The caret's line comes into sight in the viewer too.
        if (update.selectionSet) viewer.show(viewerOffset(update.state.selection.main.head));
        return;
      }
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
      const { doc } = update.state;
      const change = segmented.edit(fromA, toA, doc.sliceString(fromB, toB));
      viewer.replace(change.start, change.end, change.replacement, change.marks);
      const { start, end } = markedStretch(doc, fromB, toB);
      this.decorations = this.decorations.map(update.changes).update({
        filterFrom: start,
        filterTo: end,
        filter: (from, to) => to <= start || from >= end,
        add: marksOf(doc.sliceString(start, end), start),
      });
      queueMicrotask(showCount);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

// Every stretch left as typed, in order: { inputStart, inputEnd, outputStart, outputEnd }, the
// editor's marks beside the viewer's.
function unconvertedRanges() {
  const input = joinedMarks(editor.plugin(conversion).decorations);
  const output = joined(viewer.marks());
  return input.map(([inputStart, inputEnd], k) => ({
    inputStart,
    inputEnd,
    outputStart: output[k]?.[0] ?? 0,
    outputEnd: output[k]?.[1] ?? 0,
  }));
}

// The viewer's offset for the editor's offset: the same line (line ends come out as they go in),
// as far into it as the romaji is into its own.
function viewerOffset(offset) {
  const line = editor.state.doc.lineAt(offset);
  const { doc } = viewer.view.state;
  const shown = doc.line(Math.min(line.number, doc.lines));
  const share = line.length === 0 ? 0 : (offset - line.from) / line.length;
  return shown.from + Math.round(share * shown.length);
}

// The editor's offset of the romaji that became the hiragana at offset of the viewer: the start
// of the syllable's romaji (in what stayed as typed, the same letter). The lines are the same in
// both.
function editorOffset(offset) {
  const shownLine = viewer.view.state.doc.lineAt(offset);
  const line = editor.state.doc.line(Math.min(shownLine.number, editor.state.doc.lines));
  const source = line.text;
  const hiragana = shownLine.text;
  const target = offset - shownLine.from;
  // A stretch left as typed: the k-th of the line in the viewer is the k-th in the editor.
  const inputMarks = joinedMarks(editor.plugin(conversion).decorations).filter(
    ([start, end]) => start >= line.from && end <= line.to,
  );
  const outputMarks = joined(viewer.marks()).filter(
    ([start, end]) => start >= shownLine.from && end <= shownLine.to,
  );
  for (const [k, [start, end]] of outputMarks.entries()) {
    if (offset >= start && offset < end && inputMarks[k]) {
      return Math.min(inputMarks[k][0] + offset - start, inputMarks[k][1]);
    }
  }
  // Whole words first (a delimiter ends a word, and the text converts word by word there)...
  let at = 0;
  let shownAt = 0;
  for (let p = 1; p <= source.length; ++p) {
    if (!" ,()".includes(source[p - 1])) continue;
    const converted = kotoami.toHiragana(source.slice(at, p), options());
    if (shownAt + converted.length > target || !hiragana.startsWith(converted, shownAt)) break;
    at = p;
    shownAt += converted.length;
  }
  // ...then the longest start of the word whose hiragana ends before the offset.
  let best = at;
  for (let p = at + 1; p <= Math.min(source.length, at + 64); ++p) {
    const converted = kotoami.toHiragana(source.slice(at, p), options());
    if (shownAt + converted.length > target) break;
    if (hiragana.startsWith(converted, shownAt)) best = p;
  }
  return line.from + best;
}

// The romaji editor lays out only the lines in sight, so a keystroke costs the same in a
// megabyte as in a line. Plain text keys: Enter breaks the line and adds no indentation.
function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      history(),
      keymap.of([{ key: "Enter", run: insertNewline }, ...standardKeymap, ...historyKeymap]),
      keymap.of(searchKeymap),
      search({ top: true }),
      EditorState.phrases.of(searchPhrases),
      drawSelection(),
      EditorView.lineWrapping,
      paneTheme,
      rawByteMarks,
      conversion,
      marksSwitch.of(marksShown(marksBox.checked)),
      EditorView.contentAttributes.of({
        id: "editor",
        "aria-label": strings.editor,
        spellcheck: "false",
        autocorrect: "off",
        autocapitalize: "off",
      }),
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
  storeOption(WORD_CHECK_KEY, wordCheckBox.checked);
  // The viewer stays where it is, as the editor does.
  const change = segmented.setWordCheck(wordCheckBox.checked);
  viewer.setText(change.replacement, change.marks.marks, { fromStart: false });
  editor.dispatch({ effects: remark.of(null) });
  showCount();
});

marksBox.addEventListener("change", () => {
  storeOption(MARKS_KEY, marksBox.checked);
  editor.dispatch({ effects: marksSwitch.reconfigure(marksShown(marksBox.checked)) });
  viewer.showMarks(marksBox.checked);
  showCount();
});

function showFormat() {
  encodingChoice.value =
    documentFile.encoding === "utf-8" ? (documentFile.bom ? "utf-8-bom" : "utf-8") : "shift_jis";
  lineEndChoice.value = documentFile.lineEnd;
}

encodingChoice.addEventListener("change", () => {
  documentFile.encoding = encodingChoice.value === "shift_jis" ? "shift_jis" : "utf-8";
  documentFile.bom = encodingChoice.value === "utf-8-bom";
});

// A line-end style chosen is written at every line break: a lone CR or LF kept from the file
// becomes a line break of the text too.
lineEndChoice.addEventListener("change", () => {
  documentFile.lineEnd = lineEndChoice.value;
  const changes = [];
  const text = editor.state.doc.toString();
  for (const match of text.matchAll(/\uF70D\uF70A|[\uF70D\uF70A]/g)) {
    changes.push({ from: match.index, to: match.index + match[0].length, insert: "\n" });
  }
  if (changes.length > 0) editor.dispatch({ changes });
});

// A text shown anew (a file opened, a new text): the romaji in a new editor state, converted
// whole, shown from its start.
function showText(text) {
  segmented.setText(text);
  // A new state: the text starts a new undo history, with the caret at its start.
  editor.setState(editorState(text));
  viewer.setText(segmented.hiragana(), segmented.unconverted(), { fromStart: true });
  showName();
  showFormat();
  showCount();
  editor.focus();
}

function loadText(name, bytes) {
  const decoded = kotoami.decodeText(bytes);
  documentFile.name = name;
  documentFile.encoding = decoded.encoding;
  documentFile.bom = decoded.bom;
  const shown = editorText(decoded.text);
  documentFile.lineEnd = shown.lineEnd;
  showText(shown.text);
}

// A new text: UTF-8 with LF line ends, untitled. The text that was there is one undo away.
function newText() {
  Object.assign(documentFile, { name: null, encoding: "utf-8", bom: false, lineEnd: "lf" });
  editor.dispatch({
    changes: { from: 0, to: editor.state.doc.length, insert: "" },
    annotations: isolateHistory.of("full"),
  });
  showName();
  showFormat();
  say("");
  editor.focus();
}

// F8 and Shift+F8: the next or the previous stretch left as typed after or before the editor's
// selection, round the end, selected in the editor and shown in the viewer.
function goToUnconverted(forward) {
  const ranges = unconvertedRanges();
  if (ranges.length === 0) return;
  const { from, to } = editor.state.selection.main;
  const range = forward
    ? (ranges.find((r) => r.inputStart >= to) ?? ranges[0])
    : (ranges.findLast((r) => r.inputEnd <= from) ?? ranges.at(-1));
  editor.dispatch({
    selection: { anchor: range.inputStart, head: range.inputEnd },
    scrollIntoView: true,
  });
  viewer.select(range.outputStart, range.outputEnd);
  editor.focus();
}

// A click in the viewer (no selection dragged) puts the editor's caret at the romaji of the
// syllable clicked.
viewer.view.contentDOM.addEventListener("click", () => {
  const { main } = viewer.view.state.selection;
  if (!main.empty) return;
  const at = editorOffset(main.head);
  editor.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  editor.focus();
});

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
  say("");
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

document.getElementById("new").addEventListener("click", newText);
document.getElementById("next-unconverted").addEventListener("click", () => goToUnconverted(true));
document
  .getElementById("previous-unconverted")
  .addEventListener("click", () => goToUnconverted(false));
document.getElementById("open").addEventListener("click", () => fileInput.click());
document.getElementById("save-romaji").addEventListener("click", saveRomaji);
document.getElementById("save-hiragana").addEventListener("click", saveHiragana);
document.getElementById("copy").addEventListener("click", copyHiragana);

// The desktop program's keys: F8 and Shift+F8 go to the next and previous unconverted word,
// Ctrl+O opens, Ctrl+S saves the romaji text, Ctrl+Shift+C copies the hiragana.
document.addEventListener("keydown", (event) => {
  if (event.key === "F8" && !(event.ctrlKey || event.metaKey || event.altKey)) {
    event.preventDefault();
    goToUnconverted(!event.shiftKey);
    return;
  }
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  if (event.shiftKey) {
    if (key === "c") {
      event.preventDefault();
      copyHiragana();
    }
    return;
  }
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

// Printing gives the viewer's whole text (the view itself lays out only the lines in sight).
const printText = document.getElementById("print-text");
const fillPrint = () => {
  printText.textContent = segmented.hiragana();
};
window.addEventListener("beforeprint", fillPrint);
window.addEventListener("afterprint", () => {
  printText.textContent = "";
});
window.matchMedia("print").addEventListener("change", (query) => {
  if (query.matches) fillPrint();
});

// Offline: the service worker keeps the page's own files (where the browser allows one: HTTPS or
// localhost).
if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});

showName();
showFormat();
showCount();
editor.focus();
document.body.dataset.ready = "1";
