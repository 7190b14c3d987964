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

// Texts longer than this (UTF-16 code units, or bytes) go to the engine a window at a time, so
// that the module's memory stays below its bound (README) whatever their length. A window grows
// up to MAX_WINDOW only where a text gives no point to cut at (Shift-JIS pairs that are no
// character, one after another).
const WINDOW = 1 << 20;
const MAX_WINDOW = 1 << 23;

// The length of a typed array as the engine sees it: the intrinsic getter, which no property of
// the array itself can shadow.
const typedByteLength = Object.getOwnPropertyDescriptor(
  Object.getPrototypeOf(Uint8Array.prototype),
  "byteLength",
).get;
const typedSubarray = Uint8Array.prototype.subarray;

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

function byteLengthOf(bytes) {
  return typedByteLength.call(bytes);
}

// The engine's input buffer for n bytes, checked against the module's memory.
function inputFor(n) {
  const at = engine._kotoami_input(n);
  if (at === 0 || at + n > heap().length) {
    throw new RangeError(`kotoami: no room for ${n} bytes in the engine`);
  }
  return at;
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
  const at = inputFor(capacity);
  return encoder.encodeInto(text, heap().subarray(at, at + capacity)).written;
}

// The end of a window of text from at, at most size code units long, that does not part a
// surrogate pair.
function windowEnd(text, at, size) {
  let end = Math.min(at + size, text.length);
  if (end < text.length && end - 1 > at) {
    const unit = text.charCodeAt(end - 1);
    if (unit >= 0xd800 && unit <= 0xdbff) --end;
  }
  return end;
}

// Converts a long input (text, a string, or bytes, Shift-JIS) window by window with
// kotoami_piece. Returns the parts of the result in order, and the unconverted ranges when
// asked for.
function convertInPieces(input, wordCheck, wantRanges) {
  const sjis = typeof input !== "string";
  const length = sjis ? byteLengthOf(input) : input.length;
  const put = sjis
    ? (at, end) => putBytesOf(typedSubarray.call(input, at, end), end - at)
    : (at, end) => putUtf8(input.slice(at, end));
  const read = sjis ? (count) => output(count).slice() : (count) => utf16.decode(output(count * 2));
  // A word kept as typed: as the engine saw it, a lone surrogate as U+FFFD.
  const typed = sjis
    ? (from, to) => typedSubarray.call(input, from, to).slice()
    : (from, to) => input.slice(from, to).replace(LONE_SURROGATE, "\uFFFD");
  const parts = [];
  const ranges = [];
  let outLength = 0;
  let word = null; // the open word: where it starts, its pieces converted so far
  const append = (part) => {
    parts.push(part);
    outLength += part.length;
  };
  const addRange = (range) => {
    const before = ranges[ranges.length - 1];
    if (before && before.inputEnd === range.inputStart && before.outputEnd === range.outputStart) {
      before.inputEnd = range.inputEnd;
      before.outputEnd = range.outputEnd;
    } else {
      ranges.push(range);
    }
  };
  engine._kotoami_pieces_begin();
  let at = 0;
  let size = WINDOW;
  while (at < length) {
    const end = sjis ? Math.min(at + size, length) : windowEnd(input, at, size);
    const last = end === length;
    const n = put(at, end);
    const flags = (wordCheck ? 1 : 0) | (sjis ? 2 : 0) | (last ? 4 : 0) | (wantRanges ? 8 : 0);
    const count = engine._kotoami_piece(n, flags);
    const consumed = engine._kotoami_piece_consumed();
    const kind = engine._kotoami_piece_kind();
    if (kind !== 0 && word === null) word = { start: at, parts: [] };
    if (kind === 0) {
      if (wantRanges) {
        const k = engine._kotoami_piece_ranges();
        const indexes = new Uint32Array(
          heap().buffer,
          engine._kotoami_piece_range_indexes(),
          4 * k,
        ).slice();
        for (let r = 0; r < k; ++r) {
          addRange({
            inputStart: at + indexes[4 * r],
            inputEnd: at + indexes[4 * r + 1],
            outputStart: outLength + indexes[4 * r + 2],
            outputEnd: outLength + indexes[4 * r + 3],
          });
        }
      }
      append(read(count));
    } else if (kind === 1) {
      word.parts.push(read(count));
    } else {
      const wordEnd = at + consumed;
      if (kind & 4) {
        if (kind & 8 && wantRanges) {
          ranges.push({
            inputStart: word.start,
            inputEnd: wordEnd,
            outputStart: outLength,
            outputEnd: outLength + (wordEnd - word.start),
          });
        }
        append(typed(word.start, wordEnd));
      } else {
        for (const part of word.parts) append(part);
        append(read(count));
      }
      word = null;
    }
    if (consumed > 0) {
      at += consumed;
      size = WINDOW;
    } else if (!last && size < MAX_WINDOW) {
      size *= 2;
    } else {
      throw new RangeError(
        `kotoami: ${MAX_WINDOW} bytes of Shift-JIS without a point where they may be cut`,
      );
    }
  }
  return { parts, ranges };
}

function joinBytes(parts) {
  let total = 0;
  for (const part of parts) total += part.length;
  const joined = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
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

// Writes n bytes (bytes' own length) into the engine's input buffer; returns n.
function putBytesOf(bytes, n) {
  const at = inputFor(n);
  heap().set(bytes, at);
  return n;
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
  if (typeof text === "string" && text.length > WINDOW) {
    return convertInPieces(text, wordCheckOf(options, "toHiragana"), false).parts.join("");
  }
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
  if (typeof text === "string" && text.length > WINDOW) {
    return convertInPieces(text, wordCheckOf(options, "findUnconverted"), true).ranges;
  }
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
  const n = byteLengthOf(bytes);
  if (n > WINDOW) return joinBytes(convertInPieces(bytes, wordCheck, false).parts);
  const length = engine._kotoami_convert_shift_jis(putBytesOf(bytes, n), wordCheck);
  return output(length).slice();
}

/**
 * The largest index (in UTF-16 code units, 0 < index <= text.length) at which text may be cut so
 * that toHiragana of each side, joined, equals toHiragana of the whole, whatever follows; 0 when
 * there is none.
 */
export function lastCutPoint(text, options) {
  if (typeof text !== "string" || text.length <= WINDOW) {
    return withText("lastCutPoint", text, options, engine._kotoami_last_cut_utf16);
  }
  // Whether a point is a cut depends on the byte before it alone: the last window that holds
  // one has the text's last cut.
  for (let end = text.length; end > 0;) {
    let start = Math.max(0, end - WINDOW);
    const unit = text.charCodeAt(start);
    if (start > 0 && unit >= 0xdc00 && unit <= 0xdfff) --start; // not inside a pair
    const cut = withText(
      "lastCutPoint",
      text.slice(start, end),
      options,
      engine._kotoami_last_cut_utf16,
    );
    if (cut > 0) return start + cut;
    end = start;
  }
  return 0;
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
  const n = byteLengthOf(bytes);
  if (n > WINDOW) return decodeInPieces(bytes, n);
  const units = engine._kotoami_decode_text(putBytesOf(bytes, n));
  const flags = engine._kotoami_decoded_flags();
  return {
    text: utf16.decode(output(units * 2)),
    encoding: flags & 1 ? "utf-8" : "shift_jis",
    bom: (flags & 2) !== 0,
  };
}

// decodeText of a long file, a window at a time: first whether it is UTF-8, then its text.
function decodeInPieces(bytes, n) {
  const window = (at) => {
    const end = Math.min(at + WINDOW, n);
    return { count: putBytesOf(typedSubarray.call(bytes, at, end), end - at), last: end === n };
  };
  let utf8 = true;
  let ascii = true;
  for (let at = 0; at < n;) {
    const { count, last } = window(at);
    const whole = engine._kotoami_check_utf8(count, last ? 1 : 0);
    if (whole < 0) {
      utf8 = false;
      break;
    }
    if (engine._kotoami_decoded_flags() & 1) ascii = false;
    at += whole;
  }
  const bom =
    utf8 &&
    !ascii &&
    byteLengthOf(bytes) >= 3 &&
    bytes[0] === 0xef &&
    bytes[1] === 0xbb &&
    bytes[2] === 0xbf;
  const parts = [];
  for (let at = bom ? 3 : 0; at < n;) {
    const { count, last } = window(at);
    const units = engine._kotoami_decode_piece(count, utf8 ? 1 : 0, last ? 1 : 0);
    parts.push(utf16.decode(output(units * 2)));
    at += engine._kotoami_piece_consumed();
  }
  return { text: parts.join(""), encoding: utf8 ? "utf-8" : "shift_jis", bom };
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
  const flags = (encoding === "utf-8" ? 1 : 0) | (bom ? 2 : 0);
  const putUnits = (from, to) => {
    const at = inputFor((to - from) * 2);
    const units = new Uint16Array(heap().buffer, at, to - from);
    for (let i = from; i < to; ++i) units[i - from] = text.charCodeAt(i);
    return to - from;
  };
  if (text.length <= WINDOW) {
    const length = engine._kotoami_encode_text(putUnits(0, text.length), flags);
    return { bytes: output(length).slice(), unrepresentable: engine._kotoami_unrepresentable() };
  }
  const parts = [];
  let unrepresentable = 0;
  for (let at = 0; at < text.length;) {
    const end = Math.min(at + WINDOW, text.length);
    const last = end === text.length;
    const length = engine._kotoami_encode_piece(
      putUnits(at, end),
      at === 0 ? flags : flags & 1, // the byte-order mark once, first
      last ? 1 : 0,
    );
    parts.push(output(length).slice());
    unrepresentable += engine._kotoami_unrepresentable();
    at += engine._kotoami_piece_consumed();
  }
  return { bytes: joinBytes(parts), unrepresentable };
}

function putUtf16(text) {
  const at = inputFor(text.length * 2);
  const units = new Uint16Array(heap().buffer, at, text.length);
  for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
}

function outputUnits(count) {
  return utf16.decode(output(count * 2));
}

function outputNumbers(count) {
  const at = engine._kotoami_output() >>> 2;
  return new Uint32Array(heap().buffer).subarray(at, at + count);
}

// The change of the hiragana that the engine put at its output.
function takeChange() {
  const at = engine._kotoami_output();
  const [start, end, length, marksFrom, marksTo, count] = outputNumbers(6);
  const pairs = outputNumbers(6 + 2 * count).subarray(6);
  const marks = new Array(count);
  for (let k = 0; k < count; ++k) marks[k] = [pairs[2 * k], pairs[2 * k + 1]];
  const unitsAt = at + 4 * (6 + 2 * count);
  const replacement = utf16.decode(heap().subarray(unitsAt, unitsAt + 2 * length));
  return { start, end, replacement, marks: { from: marksFrom, to: marksTo, marks } };
}

/**
 * A text that changes (an editor's), converted as toHiragana converts it, kept as segments so
 * that an edit converts again only the segments it reached. The engine holds the text, its
 * hiragana and what stayed as typed; dispose() frees them.
 */
export class SegmentedText {
  #handle;
  #wordCheck;

  constructor(options) {
    this.#wordCheck = Boolean(wordCheckOf(options, "SegmentedText"));
    this.#handle = engine._kotoami_segments_create(this.#wordCheck ? 1 : 0);
  }

  get wordCheck() {
    return this.#wordCheck;
  }

  /**
   * The code units [from, to) of the text become inserted. Returns the change of the hiragana:
   * its code units [start, end) become replacement; marks.marks are the [start, end) pairs
   * (offsets from marks.from) of all that stayed as typed in [marks.from, marks.to) of the new
   * hiragana.
   */
  edit(from, to, inserted) {
    if (typeof inserted !== "string") {
      throw new TypeError(`edit: inserted must be a string, not ${describe(inserted)}`);
    }
    if (!Number.isInteger(from) || !Number.isInteger(to) || from < 0 || to < from) {
      throw new RangeError(`edit: [${from}, ${to}) is no stretch of the text`);
    }
    putUtf16(inserted);
    if (!engine._kotoami_segments_edit(this.#handle, from, to, inserted.length)) {
      throw new RangeError(`edit: [${from}, ${to}) is no stretch of the text`);
    }
    return takeChange();
  }

  /** Takes a whole new text; returns the change as edit does, null when nothing changed. */
  setText(text) {
    if (typeof text !== "string") {
      throw new TypeError(`setText: text must be a string, not ${describe(text)}`);
    }
    const old = this.text();
    if (text === old) return null;
    let from = 0;
    const shorter = Math.min(old.length, text.length);
    while (from < shorter && old.charCodeAt(from) === text.charCodeAt(from)) ++from;
    let kept = 0; // code units equal at the end, after from in both texts
    while (
      kept < shorter - from &&
      old.charCodeAt(old.length - 1 - kept) === text.charCodeAt(text.length - 1 - kept)
    ) {
      ++kept;
    }
    return this.edit(from, old.length - kept, text.slice(from, text.length - kept));
  }

  /** Converts the whole text again with the option; returns the change (all of the hiragana). */
  setWordCheck(wordCheck) {
    this.#wordCheck = Boolean(wordCheck);
    engine._kotoami_segments_set_word_check(this.#handle, this.#wordCheck ? 1 : 0);
    return takeChange();
  }

  text() {
    return outputUnits(engine._kotoami_segments_text(this.#handle));
  }

  hiragana() {
    return outputUnits(engine._kotoami_segments_hiragana(this.#handle));
  }

  /** [start, end) pairs of the hiragana that stayed as typed, in order. */
  unconverted() {
    const numbers = outputNumbers(2 * engine._kotoami_segments_marks(this.#handle));
    const marks = new Array(numbers.length / 2);
    for (let k = 0; k < marks.length; ++k) marks[k] = [numbers[2 * k], numbers[2 * k + 1]];
    return marks;
  }

  /** The code units of each segment, in order. */
  segmentLengths() {
    return Array.from(outputNumbers(engine._kotoami_segments_lengths(this.#handle)));
  }

  dispose() {
    if (this.#handle !== 0) engine._kotoami_segments_destroy(this.#handle);
    this.#handle = 0;
  }
}

function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value === "object"
    ? `an object (${value.constructor?.name ?? "Object"})`
    : typeof value;
}
