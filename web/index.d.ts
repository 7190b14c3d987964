// Types of the kotoami package (index.js).

export interface ConvertOptions {
  /**
   * Word check (default true): a word (ended by a space, a comma, a parenthesis or a line end)
   * in which a Latin letter would be left stays as typed. false converts the whole text.
   */
  wordCheck?: boolean;
}

/** Romaji to hiragana. Throws TypeError when text is no string. */
export function toHiragana(text: string, options?: ConvertOptions): string;

/**
 * A stretch that toHiragana left as typed: UTF-16 indexes (as String.prototype.slice takes them)
 * in the text and in its conversion.
 */
export interface UnconvertedRange {
  inputStart: number;
  inputEnd: number;
  outputStart: number;
  outputEnd: number;
}

/**
 * The stretches of text that toHiragana(text, options) leaves as typed, in order. With word check
 * (the default): each word kept as typed that holds a Latin letter, without its delimiters. With
 * wordCheck false: each run of letters that no syllable took.
 *
 * @example
 * findUnconverted("mail wo okurimasu");
 * // [{ inputStart: 0, inputEnd: 4, outputStart: 0, outputEnd: 4 }]   "mail"
 * findUnconverted("mail wo okurimasu", { wordCheck: false });
 * // [{ inputStart: 3, inputEnd: 4, outputStart: 2, outputEnd: 3 }]   "l" of "まいL"
 */
export function findUnconverted(text: string, options?: ConvertOptions): UnconvertedRange[];

/** Shift-JIS (code page 932) bytes to converted Shift-JIS bytes. */
export function convertShiftJis(bytes: Uint8Array, options?: ConvertOptions): Uint8Array;

/**
 * The largest index (0 < index <= text.length) at which text may be cut so that the two sides,
 * converted alone and joined, equal the whole converted; 0 when there is none.
 */
export function lastCutPoint(text: string, options?: ConvertOptions): number;

export type FileEncoding = "utf-8" | "shift_jis";

export interface DecodedText {
  text: string;
  encoding: FileEncoding;
  /** The file began with a UTF-8 byte-order mark (not part of text). */
  bom: boolean;
}

/** A text file's bytes decoded as the desktop program decodes them. */
export function decodeText(bytes: Uint8Array): DecodedText;

export interface EncodedText {
  bytes: Uint8Array;
  /** Characters Shift-JIS cannot represent, left out of bytes. */
  unrepresentable: number;
}

/** The bytes of text in a file's encoding. */
export function encodeText(
  text: string,
  options?: { encoding?: FileEncoding; bom?: boolean },
): EncodedText;

/** The marks of a stretch of the hiragana: [start, end) pairs, offsets from from. */
export interface MarksChange {
  from: number;
  to: number;
  marks: Array<[number, number]>;
}

/** A change of the hiragana: its code units [start, end) become replacement. */
export interface HiraganaChange {
  start: number;
  end: number;
  replacement: string;
  /** All that stayed as typed in [marks.from, marks.to) of the new hiragana. */
  marks: MarksChange;
}

/**
 * A text that changes (an editor's), converted as toHiragana converts it and kept as segments,
 * so that an edit converts again only the segments it reached. dispose() frees what the engine
 * holds for it.
 */
export class SegmentedText {
  constructor(options?: ConvertOptions);
  readonly wordCheck: boolean;
  /** The code units [from, to) of the text become inserted. */
  edit(from: number, to: number, inserted: string): HiraganaChange;
  /** Takes a whole new text; null when it is the one held. */
  setText(text: string): HiraganaChange | null;
  /** Converts the whole text again with the option; the change replaces all of the hiragana. */
  setWordCheck(wordCheck: boolean): HiraganaChange;
  text(): string;
  hiragana(): string;
  /** [start, end) pairs of the hiragana that stayed as typed, in order. */
  unconverted(): Array<[number, number]>;
  /** The code units of each segment, in order. */
  segmentLengths(): number[];
  dispose(): void;
}
