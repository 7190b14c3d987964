// The romaji text kept as segments that the converter may convert alone, each with its
// hiragana and the stretches of it that stayed as typed, so that an edit converts again only the
// segments it reached.
//
// Segments end where the engine says a text may be cut (lastCutPoint: converting the two sides
// alone and joining them gives the conversion of the whole, whatever follows the cut), so the
// joined hiragana always equals the conversion of the whole text.

const TARGET = 2000; // code units a segment aims at

export class SegmentedText {
  // engine: { toHiragana(text, options), findUnconverted(text, options), lastCutPoint(text, options) }
  constructor(engine, wordCheck) {
    this.engine = engine;
    this.wordCheck = wordCheck;
    this.sources = [];
    this.outputs = [];
    this.marks = []; // per segment: [start, end) pairs of its hiragana that stayed as typed
  }

  text() {
    return this.sources.join("");
  }

  hiragana() {
    return this.outputs.join("");
  }

  // [start, end) pairs of the hiragana that stayed as typed, in order.
  unconverted() {
    return this.marksOf(0, this.outputs.length);
  }

  // Converts everything again (the option changed); returns the whole hiragana.
  setWordCheck(wordCheck) {
    this.wordCheck = wordCheck;
    const text = this.text();
    this.sources = [];
    this.outputs = [];
    this.marks = [];
    this.edit(0, 0, text);
    return this.hiragana();
  }

  // Takes a whole new text and converts what differs from the one held. Returns the change of
  // the hiragana as edit does; null when nothing changed.
  setText(text) {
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

  // The code units [from, to) of the romaji text become inserted. Returns the change of the
  // hiragana: the code units [start, end) of the old hiragana become replacement, in which the
  // [start, end) pairs of marks (offsets in replacement) stayed as typed.
  edit(from, to, inserted) {
    const sources = this.sources;
    const n = sources.length;
    // Segments [first, last) hold [at, at + their length) of the old text, which covers [from,
    // to). An edit at the start of a segment goes into it: the cut before it holds whatever
    // follows.
    let first = 0;
    let at = 0;
    while (first < n - 1 && at + sources[first].length <= from) at += sources[first++].length;
    let last = first;
    let end = at;
    while (last < n && (end < to || last === first)) end += sources[last++].length;
    const old = sources.slice(first, last).join("");
    let region = old.slice(0, from - at) + inserted + old.slice(to - at);
    // The changed text before the kept segments must end where the text may be cut; else the
    // kept segment that follows joins the segments converted again.
    while (
      last < n &&
      region.length > 0 &&
      this.engine.lastCutPoint(region.slice(-1), this.options()) !== 1
    ) {
      region += sources[last++];
    }
    const pieces = this.cut(region);
    const converted = pieces.map((piece) => this.engine.toHiragana(piece, this.options()));
    const marks = pieces.map((piece) =>
      this.engine
        .findUnconverted(piece, this.options())
        .map((range) => [range.outputStart, range.outputEnd]),
    );
    let start = 0;
    for (let i = 0; i < first; ++i) start += this.outputs[i].length;
    let replacedEnd = start;
    for (let i = first; i < last; ++i) replacedEnd += this.outputs[i].length;
    sources.splice(first, last - first, ...pieces);
    this.outputs.splice(first, last - first, ...converted);
    this.marks.splice(first, last - first, ...marks);
    return {
      start,
      end: replacedEnd,
      replacement: converted.join(""),
      marks: this.marksOf(first, first + pieces.length),
    };
  }

  options() {
    return { wordCheck: this.wordCheck };
  }

  // The marks of segments [first, last), as offsets in their joined hiragana.
  marksOf(first, last) {
    const marks = [];
    let at = 0;
    for (let i = first; i < last; ++i) {
      for (const [start, end] of this.marks[i]) marks.push([at + start, at + end]);
      at += this.outputs[i].length;
    }
    return marks;
  }

  // text as segments of about TARGET code units, each ending at a cut point except perhaps the
  // last.
  cut(text) {
    const pieces = [];
    let at = 0;
    while (at < text.length) {
      let end = text.length;
      for (let window = TARGET; text.length - at > window + TARGET / 2; window *= 2) {
        const cut = this.engine.lastCutPoint(text.slice(at, at + window), this.options());
        if (cut > 0) {
          end = at + cut;
          break;
        }
      }
      pieces.push(text.slice(at, end));
      at = end;
    }
    return pieces;
  }
}
