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
