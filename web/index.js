// Kotoami's romaji-to-hiragana engine as an ES module: the converter itself, built to
// WebAssembly, behind a small JavaScript interface. See README.md.

import createKotoamiEngine from "./kotoami-engine.mjs";

const engine = await createKotoamiEngine();
const encoder = new TextEncoder();
// ignoreBOM: a leading U+FEFF is text like any other character and comes out as it went in.
const utf16 = new TextDecoder("utf-16le", { ignoreBOM: true });

function heap() {
  return engine.HEAPU8; // replaced by the module whenever its memory grows
}

function wordCheckOf(options, name) {
  if (options === undefined || options === null) return true;
  if (typeof options !== "object") {
    throw new TypeError(`${name}: options must be an object, not ${typeof options}`);
  }
  const { wordCheck = true } = options;
  return wordCheck ? 1 : 0;
}

// Writes text as UTF-8 into the engine's input buffer; returns the byte count.
function putUtf8(text) {
  const capacity = text.length * 3; // the most UTF-8 bytes a UTF-16 code unit needs
  const at = engine._kotoami_input(capacity);
  return encoder.encodeInto(text, heap().subarray(at, at + capacity)).written;
}

// Checks text and the options for the function name, writes text into the engine as UTF-8 and
// returns call(byte count, word check, whether the text is ASCII).
function withText(name, text, options, call) {
  if (typeof text !== "string") {
    throw new TypeError(`${name}: text must be a string, not ${describe(text)}`);
  }
  const wordCheck = wordCheckOf(options, name);
  const bytes = putUtf8(text);
  // One byte for each code unit: ASCII only.
  return call(bytes, wordCheck, bytes === text.length ? 1 : 0);
}

function putBytes(bytes) {
  const at = engine._kotoami_input(bytes.length);
  heap().set(bytes, at);
  return bytes.length;
}

function output(length) {
  const at = engine._kotoami_output();
  return heap().subarray(at, at + length);
}

/**
 * Converts romaji to hiragana. Word check (the default) keeps a word as typed when a Latin
 * letter would be left in it; wordCheck: false converts the whole text.
 */
export function toHiragana(text, options) {
  const units = withText("toHiragana", text, options, engine._kotoami_convert_utf8);
  return utf16.decode(output(units * 2));
}

/**
 * The stretches of text that toHiragana leaves as typed, in order: with word check (the
 * default) each word kept as typed that holds a Latin letter (a-z, A-Z), without its
 * delimiters; with wordCheck: false each run of letters that no syllable took. Each range is
 * { inputStart, inputEnd, outputStart, outputEnd }: UTF-16 indexes (as String.prototype.slice
 * takes them) in text and in toHiragana(text, options).
 */
export function findUnconverted(text, options) {
  const count = withText("findUnconverted", text, options, engine._kotoami_find_unconverted);
  const at = engine._kotoami_output() >>> 2;
  const indexes = new Uint32Array(heap().buffer).subarray(at, at + 4 * count);
  const ranges = new Array(count);
  for (let k = 0; k < count; ++k) {
    ranges[k] = {
      inputStart: indexes[4 * k],
      inputEnd: indexes[4 * k + 1],
      outputStart: indexes[4 * k + 2],
      outputEnd: indexes[4 * k + 3],
    };
  }
  return ranges;
}

/** Converts Shift-JIS (code page 932) bytes; returns the converted bytes as a new Uint8Array. */
export function convertShiftJis(bytes, options) {
  if (!(bytes instanceof Uint8Array)) {
    throw new TypeError(`convertShiftJis: bytes must be a Uint8Array, not ${describe(bytes)}`);
  }
  const wordCheck = wordCheckOf(options, "convertShiftJis");
  const length = engine._kotoami_convert_shift_jis(putBytes(bytes), wordCheck);
  return output(length).slice();
}

/**
 * The largest index (in UTF-16 code units, 0 < index <= text.length) at which text may be cut so
 * that toHiragana of each side, joined, equals toHiragana of the whole, whatever follows; 0 when
 * there is none.
 */
export function lastCutPoint(text, options) {
  return withText("lastCutPoint", text, options, engine._kotoami_last_cut_utf16);
}

/**
 * Decodes a text file's bytes as Kotoami's desktop program does: UTF-8 when they are valid UTF-8
 * (ASCII only included), Shift-JIS otherwise. Bytes that are no character become U+F700 + byte,
 * which encodeText writes back as they were.
 */
export function decodeText(bytes) {
  if (!(bytes instanceof Uint8Array)) {
    throw new TypeError(`decodeText: bytes must be a Uint8Array, not ${describe(bytes)}`);
  }
  const units = engine._kotoami_decode_text(putBytes(bytes));
  const flags = engine._kotoami_decoded_flags();
  return {
    text: utf16.decode(output(units * 2)),
    encoding: flags & 1 ? "utf-8" : "shift_jis",
    bom: (flags & 2) !== 0,
  };
}

/**
 * The bytes of text in a file's encoding ("utf-8" or "shift_jis"), a byte-order mark first when
 * bom is set (UTF-8 only). unrepresentable counts the characters Shift-JIS cannot represent,
 * which are left out.
 */
export function encodeText(text, { encoding = "utf-8", bom = false } = {}) {
  if (typeof text !== "string") {
    throw new TypeError(`encodeText: text must be a string, not ${describe(text)}`);
  }
  if (encoding !== "utf-8" && encoding !== "shift_jis") {
    throw new RangeError(`encodeText: unknown encoding ${encoding} (use utf-8 or shift_jis)`);
  }
  const at = engine._kotoami_input(text.length * 2);
  const units = new Uint16Array(heap().buffer, at, text.length);
  for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
  const flags = (encoding === "utf-8" ? 1 : 0) | (bom ? 2 : 0);
  const length = engine._kotoami_encode_text(text.length, flags);
  return { bytes: output(length).slice(), unrepresentable: engine._kotoami_unrepresentable() };
}

function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value === "object"
    ? `an object (${value.constructor?.name ?? "Object"})`
    : typeof value;
}
