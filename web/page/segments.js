// The romaji text kept as segments that the converter may convert alone, each with its
// hiragana, so that an edit converts again only the segments it reached.
//
// Segments end where the engine says a text may be cut (lastCutPoint: converting the two sides
// alone and joining them gives the conversion of the whole, whatever follows the cut), so the
// joined hiragana always equals the conversion of the whole text.

const TARGET = 2000; // code units a segment aims at

export class SegmentedText {
  // engine: { toHiragana(text, options), lastCutPoint(text, options) }
  constructor(engine, wordCheck) {
    this.engine = engine;
    this.wordCheck = wordCheck;
    this.sources = [];
    this.outputs = [];
    this.text = "";
  }

  hiragana() {
    return this.outputs.join("");
  }

  // Converts everything again (the option changed); returns the whole hiragana.
  setWordCheck(wordCheck) {
    this.wordCheck = wordCheck;
    const text = this.text;
    this.sources = [];
    this.outputs = [];
    this.text = "";
    this.setText(text);
    return this.hiragana();
  }

  // Takes the editor's new text. Returns the change of the hiragana: the code units
  // [start, end) of the old hiragana become replacement; null when nothing changed.
  setText(text) {
    if (text === this.text) return null;
    const sources = this.sources;
    const n = sources.length;
    // Kept at the start: segments that end at a cut point, which all but the last do.
    let first = 0;
    let from = 0;
    while (first < n - 1 && from + sources[first].length <= text.length &&
           text.startsWith(sources[first], from)) {
      from += sources[first].length;
      ++first;
    }
    let last = n; // segments [last, n) are kept at the end
    let to = text.length;
    while (last > first && to - sources[last - 1].length >= from &&
           text.startsWith(sources[last - 1], to - sources[last - 1].length)) {
      to -= sources[last - 1].length;
      --last;
    }
    // The new text before the kept end must end where the text may be cut; else the kept
    // segment that follows joins the segments converted again.
    while (last < n && to > from &&
           this.engine.lastCutPoint(text.slice(Math.max(from, to - 1), to), this.options()) !== 1) {
      to += sources[last].length;
      ++last;
    }
    const pieces = this.cut(text, from, to);
    const converted = pieces.map((piece) => this.engine.toHiragana(piece, this.options()));
    let start = 0;
    for (let i = 0; i < first; ++i) start += this.outputs[i].length;
    let end = start;
    for (let i = first; i < last; ++i) end += this.outputs[i].length;
    sources.splice(first, last - first, ...pieces);
    this.outputs.splice(first, last - first, ...converted);
    this.text = text;
    return { start, end, replacement: converted.join("") };
  }

  options() {
    return { wordCheck: this.wordCheck };
  }

  // text[from, to) as segments of about TARGET code units, each ending at a cut point except
  // perhaps the last.
  cut(text, from, to) {
    const pieces = [];
    let at = from;
    while (at < to) {
      let end = to;
      for (let window = TARGET; to - at > window + TARGET / 2; window *= 2) {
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
