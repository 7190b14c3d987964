// Kotoami's page: romaji typed in the editor is shown as hiragana in the viewer on every change.

import * as kotoami from "./kotoami/index.js";
import { SegmentedText } from "./segments.js";
import { pickStrings } from "./strings.js";
import { LineViewer } from "./viewer.js";

const WORD_CHECK_KEY = "kotoami.wordCheck";

const { lang, text: strings } = pickStrings(navigator.languages ?? [navigator.language]);
document.documentElement.lang = lang;
for (const element of document.querySelectorAll("[data-text]")) {
  element.textContent = strings[element.dataset.text];
}

const editor = document.getElementById("editor");
const viewer = new LineViewer(document.getElementById("viewer"));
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

// A text area holds LF line ends only. A file with CR LF line ends is shown with LF and written
// with CR LF again; a line break foreign to the file's own (a CR alone, or a LF alone in a CR LF
// file) is kept as its raw-byte character (U+F700 + byte, as the desktop program marks it), which
// is written back as the byte it was.
function editorText(text) {
  const crlf = text.includes("\r\n");
  const parts = crlf ? text.split("\r\n") : [text];
  const marked = parts.map((part) => part.replaceAll("\r", "\uF70D"));
  return { crlf, text: crlf ? marked.map((part) => part.replaceAll("\n", "\uF70A")).join("\n") : marked[0] };
}

function fileText(text) {
  return documentFile.crlf ? text.replaceAll("\n", "\r\n") : text;
}

const segmented = new SegmentedText(kotoami, storedWordCheck());
wordCheckBox.checked = segmented.wordCheck;

function showAll() {
  viewer.setText(segmented.hiragana());
}

function showName() {
  fileNameLabel.textContent = documentFile.name ?? strings.untitled;
  document.title = `${documentFile.name ?? strings.untitled} - ${strings.title}`;
}

function say(message) {
  status.textContent = message;
}

editor.addEventListener("input", () => {
  const change = segmented.setText(editor.value);
  // The viewer follows the edit, as the desktop program's does: the changed line comes into view.
  if (change) viewer.reveal(viewer.replace(change.start, change.end, change.replacement));
});

wordCheckBox.addEventListener("change", () => {
  storeWordCheck(wordCheckBox.checked);
  segmented.setWordCheck(wordCheckBox.checked);
  showAll();
});

function loadText(name, bytes) {
  const decoded = kotoami.decodeText(bytes);
  documentFile.name = name;
  documentFile.encoding = decoded.encoding;
  documentFile.bom = decoded.bom;
  const shown = editorText(decoded.text);
  documentFile.crlf = shown.crlf;
  editor.value = shown.text;
  segmented.setText(editor.value);
  showAll();
  showName();
  editor.setSelectionRange(0, 0);
  editor.scrollTop = 0;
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
// UTF-8 when the user agrees, as the desktop program asks. null when the user declines.
function encodeForSave(shown, name) {
  const text = fileText(shown);
  let encoded = kotoami.encodeText(text, documentFile);
  if (encoded.unrepresentable > 0) {
    if (!window.confirm(strings.notShiftJis.replace("%1", name))) return null;
    encoded = kotoami.encodeText(text, { encoding: "utf-8", bom: false });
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
  const bytes = encodeForSave(editor.value, name);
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
    viewer.element.focus();
    window.getSelection().selectAllChildren(viewer.element);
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

showName();
segmented.setText(editor.value);
showAll();
editor.disabled = false;
editor.focus();
document.body.dataset.ready = "1";
