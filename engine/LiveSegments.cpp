#include "LiveSegments.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CodePage.h"
#include "Utf8.h"

namespace kotoami {

namespace {

// A segment ends at the first cut point after this many code units: small enough that
// converting one again costs next to nothing, large enough that a megabyte has only some
// hundreds. Without a cut point up to twice as far, it ends at the last one before, or (in
// whole-text mode) at the first cut inside a run after this many units.
constexpr std::size_t kSegmentUnits = 2048;
constexpr std::size_t kSegmentLimit = 2 * kSegmentUnits;

// One character of a text: its engine bytes (no bytes: the second unit of a surrogate pair),
// and what the cut-point rules say of it.
struct Char {
    unsigned char bytes[2];
    unsigned char count;
    unsigned char units;
    bool cutAfter;  // the converter may cut the text right after it
    bool endsWord;  // it ends a word in word-check mode
};

std::size_t OtherCharacterAt(const Utf16Form& form, std::u16string_view text, std::size_t i,
                             Char& c) {
    std::size_t count = 0;
    const std::size_t units = std::max<std::size_t>(
        1, std::min(form.Character(text, i, c.bytes, count), text.size() - i));
    c.count = static_cast<unsigned char>(count);
    return c.units = static_cast<unsigned char>(units);
}

// The engine bytes of the character at text[i] into c; returns its code units.
inline std::size_t CharacterAt(const Utf16Form& form, std::u16string_view text, std::size_t i,
                               Char& c) {
    if (text[i] < 0x80) {
        c.bytes[0] = static_cast<unsigned char>(text[i]);
        c.count = 1;
        return c.units = 1;
    }
    return OtherCharacterAt(form, text, i, c);
}

// The characters of a text, by code unit, and the rules that cut it.
class Cuts {
public:
    Cuts(const Utf16Form& form, std::u16string_view text, int nWordChk, ConvertRules rules)
        : m_text(text), m_chars(text.size()), m_nWordChk(nWordChk), m_rules(rules) {
        bool endsWord[256];
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            endsWord[b] = kotoami::EndsWord(static_cast<unsigned char>(b), rules);
            m_cleanAfter[b][0] = AtCharacterStartAfter(std::string_view(&byte, 1), false);
            m_cleanAfter[b][1] = AtCharacterStartAfter(std::string_view(&byte, 1), true);
        }
        // The last bytes before each cut, as many as the cut-point rule looks at, back to the
        // text's start (a segment start, where a new word starts).
        char before[kCutPointLookbehind + 2];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < text.size();) {
            Char& c = m_chars[i];
            const std::size_t units = CharacterAt(form, text, i, c);
            for (std::size_t k = 1; k < units; ++k) m_chars[i + k] = {{0, 0}, 0, 0, false, false};
            for (std::size_t k = 0; k < c.count; ++k)
                before[kept++] = static_cast<char>(c.bytes[k]);
            if (kept > kCutPointLookbehind) {
                std::memmove(before, before + kept - kCutPointLookbehind, kCutPointLookbehind);
                kept = kCutPointLookbehind;
            }
            // Never after a lone CR: the character after it goes with it, and a decoding that
            // reads CR LF as one line break would read the two halves apart.
            c.cutAfter = !(c.count == 1 && c.bytes[0] == '\r') &&
                         IsCutPoint(std::string_view(before, kept), nWordChk, rules);
            c.endsWord = c.count > 0 && endsWord[c.bytes[0]];
            i += units;
        }
    }

    std::size_t Size() const { return m_text.size(); }
    bool WordCheck() const { return m_nWordChk == 1; }
    // Where the character after the one at i starts.
    std::size_t Next(std::size_t i) const { return i + m_chars[i].units; }
    std::string_view Bytes(std::size_t i) const {
        return {reinterpret_cast<const char*>(m_chars[i].bytes), m_chars[i].count};
    }
    // The byte of the character at i when it is one byte below 0x80; -1 otherwise.
    int Low(std::size_t i) const {
        const Char& c = m_chars[i];
        return c.count == 1 && c.bytes[0] < 0x80 ? c.bytes[0] : -1;
    }

    // Whether the converter may cut the text right after the character at i.
    bool CutsAfter(std::size_t i) const { return m_chars[i].cutAfter; }

    // Whether the character at i ends a word in word-check mode.
    bool EndsWord(std::size_t i) const { return m_chars[i].endsWord; }

    // Whether a run may be cut right after the character at i, which the text's walks reach at a
    // character start.
    bool CutsInsideRunAfter(std::size_t i) const { return IsRunCutAfter(Bytes(i), m_rules); }

    bool CleanAfter(std::size_t i, bool clean) const {
        const Char& c = m_chars[i];
        return c.count == 1 ? m_cleanAfter[c.bytes[0]][clean ? 1 : 0]
                            : AtCharacterStartAfter(Bytes(i), clean);
    }

    // Whether a run may be cut between syllables right after the character at i: one byte below
    // 0x80 but a lone CR (see CutsAfter), judged with the characters after it (a character that
    // is no such byte stands for itself as no letter). Such a cut after a consonant holds only
    // while the characters after it stay (NeedsWhatFollows).
    bool CutsBetweenSyllablesAfter(std::size_t i) const {
        const int c = Low(i);
        if (c < 0 || c == '\r') return false;
        char after[kSyllableLookahead];
        std::size_t k = 0;
        for (std::size_t at = Next(i); k < kSyllableLookahead && at < Size(); at = Next(at)) {
            const int byte = Low(at);
            after[k++] = static_cast<char>(byte >= 0 ? byte : 0x80);
        }
        return IsSyllableCut(static_cast<unsigned char>(c), std::string_view(after, k), m_rules);
    }

private:
    std::u16string_view m_text;
    std::vector<Char> m_chars;
    bool m_cleanAfter[256][2];  // AtCharacterStartAfter of each one-byte character
    int m_nWordChk;
    ConvertRules m_rules;
};

// Whether a cut right after the one character of c, if there is one, may depend on the
// characters after it: c is a letter after which a cut between syllables needs them.
bool NeedsWhatFollows(const Utf16Form& form, std::u16string_view c, ConvertRules rules) {
    if (c.empty()) return false;
    Char ch;
    CharacterAt(form, c, 0, ch);
    return ch.count == 1 && ch.bytes[0] < 0x80 && !IsSyllableCut(ch.bytes[0], {}, rules);
}

struct SegmentEnd {
    std::size_t end;
    bool insideRun = false;
    bool wordPiece = false;
    bool fits = true;  // false: the text's end is no place for the segment to end
};

// Where a piece of a word that starts at start (no delimiter there; clean is true) ends: before
// the word's delimiter, or after a character where a run may be cut at kSegmentUnits or beyond
// that is not the word's last one.
SegmentEnd NextWordPieceEnd(const Cuts& cuts, std::size_t start, bool endInsideWord, bool& clean) {
    const std::size_t n = cuts.Size();
    for (std::size_t i = start; i < n; i = cuts.Next(i)) {
        if (cuts.EndsWord(i)) return {i, false, true, i > start};
        clean = cuts.CleanAfter(i, clean);
        const std::size_t next = cuts.Next(i);
        if (next - start >= kSegmentUnits &&
            ((clean && cuts.CutsInsideRunAfter(i)) || cuts.CutsBetweenSyllablesAfter(i)) &&
            next < n && !cuts.EndsWord(next))
            return {next, true, true};
    }
    return {n, endInsideWord, true, n > start};
}

// Where the segment of text that starts at start (a cut point, where clean is true) ends, or
// (inWord) the piece of a word that starts there. clean becomes the walks' state at that end.
SegmentEnd NextSegmentEnd(const Cuts& cuts, std::size_t start, bool inWord, bool endInsideWord,
                          bool& clean) {
    if (inWord) return NextWordPieceEnd(cuts, start, endInsideWord, clean);
    const bool wordCheck = cuts.WordCheck();
    const std::size_t n = cuts.Size();
    std::size_t lastCut = start;  // the last cut point seen
    std::size_t firstInRun = 0;   // the first cut inside a run at kSegmentUnits or beyond
    bool cleanAtLastCut = true, cleanAtFirstInRun = true;
    bool wordEnded = false;  // word-check mode: a character that ends a word was seen
    bool limitSeen = false;
    for (std::size_t i = start; i < n; i = cuts.Next(i)) {
        clean = cuts.CleanAfter(i, clean);
        const std::size_t units = cuts.Next(i) - start;
        if (wordCheck && cuts.EndsWord(i)) wordEnded = true;
        if (cuts.CutsAfter(i)) {
            if (units >= kSegmentUnits) return {start + units};
            lastCut = start + units;
            cleanAtLastCut = clean;
        } else if (!wordCheck && units >= kSegmentUnits && firstInRun == 0 &&
                   ((clean && cuts.CutsInsideRunAfter(i)) || cuts.CutsBetweenSyllablesAfter(i))) {
            if (units > kSegmentLimit) return {start + units, true};
            firstInRun = start + units;
            cleanAtFirstInRun = clean;
        }
        if (units >= kSegmentLimit && !limitSeen) {
            limitSeen = true;
            if (firstInRun > 0) {
                clean = cleanAtFirstInRun;
                return {firstInRun, true};
            }
            if (lastCut > start) {
                clean = cleanAtLastCut;
                return {lastCut};
            }
            if (wordCheck && !wordEnded) {
                // One word from start on, longer than a segment: it is cut into pieces.
                clean = true;
                return NextWordPieceEnd(cuts, start, endInsideWord, clean);
            }
        }
    }
    if (wordCheck && endInsideWord) {
        // The text ends inside a word that goes on after it: the word's start begins a piece.
        if (lastCut > start) {
            clean = cleanAtLastCut;
            return {lastCut};
        }
        if (wordEnded) return {n, false, false, false};
        clean = true;
        return NextWordPieceEnd(cuts, start, true, clean);
    }
    return {n};
}

}  // namespace

std::size_t UnicodeForm::Character(std::u16string_view text, std::size_t i, unsigned char bytes[2],
                                   std::size_t& count) const {
    char32_t cp;
    const std::size_t units = DecodeUtf16(text, i, cp);
    count = 1;
    if (cp < 0x80) {
        bytes[0] = static_cast<unsigned char>(cp);
        return units;
    }
    const int n = cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF) ? Cp932Encode(cp, bytes) : 0;
    if (n > 0 && !(n == 1 && bytes[0] == kStandInByte))
        count = static_cast<std::size_t>(n);
    else
        bytes[0] = kStandInByte;
    return units;
}

void UnicodeForm::ToEngine(std::u16string_view text, EngineText& out) const {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += DecodeUtf16(text, i, cp);
        AppendUtf8(utf8, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    }
    std::size_t badOffset = 0;
    Utf8ToEngine(utf8, out, badOffset);  // valid: every code point was written whole
}

std::u16string UnicodeForm::FromEngine(std::string_view bytes, std::u32string_view standIns) const {
    // A 0 byte is the character U+0000, where the edit control's decoding makes a raw byte of it:
    // the pieces between them are decoded alone.
    std::u16string out;
    for (;;) {
        const std::size_t nul = bytes.find('\0');
        const std::string_view piece = bytes.substr(0, nul);
        const auto pieceStandIns = static_cast<std::size_t>(
            std::count(piece.begin(), piece.end(), static_cast<char>(kStandInByte)));
        if (out.empty())
            out = EngineToUtf16(piece, standIns.substr(0, pieceStandIns));
        else
            out += EngineToUtf16(piece, standIns.substr(0, pieceStandIns));
        if (nul == std::string_view::npos) return out;
        out += u'\0';
        bytes.remove_prefix(nul + 1);
        standIns.remove_prefix(pieceStandIns);
    }
}

void PositionsOfEngineOffsets(const Utf16Form& form, std::u16string_view text,
                              std::vector<std::size_t>& offsets) {
    const std::size_t size = text.size();
    std::size_t bytes = 0;  // of the characters before text[i]
    std::size_t i = 0;
    for (std::size_t k = 0; k < offsets.size();) {
        if (offsets[k] <= bytes || i >= size) {
            offsets[k++] = i;
            continue;
        }
        Char c;
        i += CharacterAt(form, text, i, c);
        bytes += c.count;
    }
}

std::vector<TextSpan> SpansOfRanges(const Utf16Form& form, std::u16string_view text,
                                    const std::vector<UnconvertedRange>& ranges, bool output) {
    std::vector<std::size_t> offsets;
    offsets.reserve(2 * ranges.size());
    for (const UnconvertedRange& r : ranges) {
        offsets.push_back(output ? r.outBegin : r.inBegin);
        offsets.push_back(output ? r.outEnd : r.inEnd);
    }
    PositionsOfEngineOffsets(form, text, offsets);
    std::vector<TextSpan> spans;
    spans.reserve(ranges.size());
    for (std::size_t k = 0; k < offsets.size(); k += 2)
        if (offsets[k] < offsets[k + 1]) spans.push_back({offsets[k], offsets[k + 1]});
    return spans;
}

bool LiveSegments::ConvertPieces(std::u16string_view text, const Start& start, bool endInsideWord,
                                 std::vector<Fresh>& fresh, bool& clean) const {
    const Cuts cuts(m_form, text, m_nWordChk, m_rules);
    const std::size_t n = text.size();
    ConvertCarry carry = start.carry;
    bool inWord = start.inWord;
    WordCarry word = start.word;
    clean = true;
    for (std::size_t from = 0; from < n;) {
        const SegmentEnd cut = NextSegmentEnd(cuts, from, inWord, endInsideWord, clean);
        if (!cut.fits) return false;
        Fresh f;
        const std::u16string_view piece = text.substr(from, cut.end - from);
        m_form.ToEngine(piece, f.input);
        bool keeps = false, letter = false;
        if (cut.wordPiece) {
            // The verdict is an OR over the pieces: each piece's own share is kept with it, and
            // only the upper-casing and the word check's walk go on to the next.
            if (!inWord) word = {};
            ConvertWordPiece(f.input.bytes, f.converted, word);
            keeps = std::exchange(word.keptAsTyped, false);
            letter = std::exchange(word.letter, false);
        } else {
            ConvertBytes(f.input.bytes, m_nWordChk, m_rules, f.converted, &carry, &f.ranges);
        }
        f.segment = {piece.size(),
                     0,
                     0,
                     f.input.standIns.size(),
                     carry,
                     cut.insideRun,
                     cut.wordPiece,
                     cut.wordPiece ? word : WordCarry{},
                     keeps,
                     cut.wordPiece && f.converted == f.input.bytes,
                     false,
                     letter,
                     false,
                     {},
                     {}};
        if (!f.ranges.empty())
            f.segment.editorMarks = SpansOfRanges(m_form, piece, f.ranges, false);
        inWord = cut.wordPiece && cut.insideRun;
        fresh.push_back(std::move(f));
        from = cut.end;
    }
    return true;
}

void LiveSegments::Verdicts(std::vector<Fresh>& fresh, Share before, Share after) {
    const std::size_t n = fresh.size();
    for (std::size_t i = 0; i < n;) {
        if (!fresh[i].segment.wordPiece) {
            ++i;
            continue;
        }
        // The pieces i..j of one word: all but its last one end inside it.
        std::size_t j = i;
        bool kept = i == 0 && before.kept;
        bool letter = i == 0 && before.letter;
        for (;; ++j) {
            kept = kept || fresh[j].segment.keeps;
            letter = letter || fresh[j].segment.letter;
            if (!fresh[j].segment.insideRun || j + 1 == n) break;
        }
        if (j + 1 == n && fresh[j].segment.insideRun) {
            kept = kept || after.kept;
            letter = letter || after.letter;
        }
        for (std::size_t k = i; k <= j; ++k) {
            fresh[k].segment.keptAsTyped = kept;
            fresh[k].segment.marked = kept && letter;
        }
        i = j + 1;
    }
}

void LiveSegments::Show(std::vector<Fresh>& fresh, std::vector<Segment>& segments, std::string& out,
                        std::u32string& standIns, std::u16string& viewer) const {
    for (Fresh& f : fresh) {
        Segment& s = f.segment;
        const std::string& bytes = s.wordPiece && s.keptAsTyped ? f.input.bytes : f.converted;
        const std::u16string shown = m_form.FromEngine(bytes, f.input.standIns);
        s.viewerLength = shown.size();
        s.outLength = bytes.size();
        if (s.wordPiece)
            MarkPiece(s);
        else if (!f.ranges.empty())
            s.viewerMarks = SpansOfRanges(m_form, shown, f.ranges, true);
        out += bytes;
        standIns += f.input.standIns;
        viewer += shown;
        segments.push_back(std::move(s));
    }
}

void LiveSegments::MarkPiece(Segment& s) {
    s.editorMarks.clear();
    s.viewerMarks.clear();
    if (!s.marked) return;
    if (s.editorLength > 0) s.editorMarks.push_back({0, s.editorLength});
    if (s.viewerLength > 0) s.viewerMarks.push_back({0, s.viewerLength});
}

void LiveSegments::CollectMarks(std::size_t first, std::size_t last, std::size_t editorStart,
                                std::size_t viewerStart, Change& change) const {
    change.editorMarks.marks.clear();
    change.viewerMarks.marks.clear();
    std::size_t editor = editorStart, viewer = viewerStart;
    for (std::size_t i = first; i < last; ++i) {
        const Segment& s = m_segments[i];
        for (const TextSpan& m : s.editorMarks)
            change.editorMarks.marks.push_back({editor + m.from, editor + m.to});
        for (const TextSpan& m : s.viewerMarks)
            change.viewerMarks.marks.push_back({viewer + m.from, viewer + m.to});
        editor += s.editorLength;
        viewer += s.viewerLength;
    }
    change.editorMarks.span = {editorStart, editor};
    change.viewerMarks.span = {viewerStart, viewer};
}

LiveSegments::Start LiveSegments::After(const Segment& s) {
    Start after;
    after.carry = s.carry;
    after.inWord = s.wordPiece && s.insideRun;
    if (after.inWord) after.word = s.word;
    return after;
}

bool LiveSegments::Same(const Start& a, const Start& b) {
    return a.carry.upperStopped == b.carry.upperStopped && a.inWord == b.inWord &&
           (!a.inWord || a.word == b.word);
}

LiveSegments::Start LiveSegments::StartOf(std::size_t i) const {
    return i == 0 ? Start{} : After(m_segments[i - 1]);
}

bool LiveSegments::SegmentAt(std::size_t position, bool inViewer, SegmentSpan& segment) const {
    const std::size_t n = m_segments.size();
    if (!m_valid || n == 0) return false;
    std::size_t editor = 0, viewer = 0, i = 0;
    for (;; ++i) {
        const Segment& s = m_segments[i];
        const std::size_t end = inViewer ? viewer + s.viewerLength : editor + s.editorLength;
        if (position < end || i + 1 == n) break;
        editor += s.editorLength;
        viewer += s.viewerLength;
    }
    const Segment& s = m_segments[i];
    const Start start = StartOf(i);
    segment.editor = {editor, editor + s.editorLength};
    segment.viewer = {viewer, viewer + s.viewerLength};
    segment.carry = start.carry;
    segment.inWord = start.inWord;
    segment.word = start.inWord ? start.word : WordCarry{};
    segment.wordPiece = s.wordPiece;
    segment.keptAsTyped = s.keptAsTyped;
    return true;
}

std::vector<std::size_t> LiveSegments::SegmentLengths() const {
    std::vector<std::size_t> lengths;
    lengths.reserve(m_segments.size());
    for (const Segment& s : m_segments) lengths.push_back(s.editorLength);
    return lengths;
}

std::vector<TextSpan> LiveSegments::ViewerMarks() const {
    Change change;
    CollectMarks(0, m_segments.size(), 0, 0, change);
    return std::move(change.viewerMarks.marks);
}

void LiveSegments::Convert(const EditedText& text, int nWordChk, ConvertRules rules,
                           Change& change) {
    std::size_t outLength = 0, standIns = 0, viewerLength = 0;
    if (m_valid)
        for (const Segment& s : m_segments) {
            outLength += s.outLength;
            standIns += s.standIns;
            viewerLength += s.viewerLength;
        }
    m_valid = false;
    m_nWordChk = nWordChk;
    m_rules = rules;
    std::vector<Fresh> fresh;
    bool clean = true;
    // Cut at the text's start and end only, the whole text always fits.
    ConvertPieces(text.Range(0, text.Length()), {}, false, fresh, clean);
    std::vector<Segment> segments;
    std::string bytes;
    std::u32string chars;
    std::u16string shown;
    Verdicts(fresh, {}, {});
    Show(fresh, segments, bytes, chars, shown);
    change.outFrom = 0;
    change.outTo = outLength;
    change.out = std::move(bytes);
    change.standInsFrom = 0;
    change.standInsTo = standIns;
    change.standIns = std::move(chars);
    change.viewerFrom = 0;
    change.viewerTo = viewerLength;
    change.viewer = std::move(shown);
    m_segments = std::move(segments);
    CollectMarks(0, m_segments.size(), 0, 0, change);
    m_valid = true;
}

bool LiveSegments::Update(const EditedText& text, std::size_t fromIn, std::size_t toIn,
                          Change& change) {
    if (!m_valid) return false;
    const auto newLength = static_cast<std::ptrdiff_t>(text.Length());
    std::ptrdiff_t oldLength = 0;
    for (const Segment& s : m_segments) oldLength += static_cast<std::ptrdiff_t>(s.editorLength);
    const std::ptrdiff_t delta = newLength - oldLength;
    const std::ptrdiff_t to = std::min(static_cast<std::ptrdiff_t>(toIn), newLength);
    const std::ptrdiff_t from = std::min(static_cast<std::ptrdiff_t>(fromIn), to);
    const std::ptrdiff_t oldTo = to - delta;
    if (oldTo < from || oldTo > oldLength) return false;
    auto length = [&](std::size_t i) {
        return static_cast<std::ptrdiff_t>(m_segments[i].editorLength);
    };
    auto range = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
        return text.Range(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    };

    // From the segment that holds the character before from (the cut at its start came after a
    // character that did not change, and the state there is what it was; a character typed
    // right at a cut may end the word that a piece before it continued) ...
    const std::size_t n = m_segments.size();
    std::size_t first = 0;
    for (std::ptrdiff_t end = n > 0 ? length(0) : 0; first + 1 < n && end < from;)
        end += length(++first);
    // ... or before it, while the cut at its start is one between syllables that the changed
    // characters may have decided.
    std::ptrdiff_t firstStart = 0;
    for (std::size_t i = 0; i < first; ++i) firstStart += length(i);
    while (first > 0 && from - firstStart < static_cast<std::ptrdiff_t>(kSyllableLookahead) &&
           NeedsWhatFollows(m_form, range(firstStart - 1, firstStart), m_rules))
        firstStart -= length(--first);

    std::vector<Fresh> fresh;
    std::size_t last = first;
    std::size_t lastAtLeast = 0;  // to show the pieces of a word whose verdict changed
    std::size_t groupStart = 0, groupEnd = 0;
    std::ptrdiff_t editorStart = 0, editorEnd = 0;
    auto endsInsideWord = [&] {
        return last > 0 && m_segments[last - 1].wordPiece && m_segments[last - 1].insideRun;
    };
    for (;;) {
        editorStart = 0;
        for (std::size_t i = 0; i < first; ++i) editorStart += length(i);
        // ... to the segment whose end lies beyond the change, so that the character before
        // the cut there did not change either. Every segment but the last ends at a cut point;
        // the last one ends with the text, where more text may have been added.
        last = first;
        editorEnd = editorStart;
        while (last < n && (editorEnd <= oldTo || last < lastAtLeast)) editorEnd += length(last++);

        const Start start = StartOf(first);
        fresh.clear();
        bool clean = true;
        bool fits = ConvertPieces(range(editorStart, editorEnd + delta), start, endsInsideWord(),
                                  fresh, clean);
        // A cut inside a run holds only while the walks reach it at a character start: after a
        // raw lead byte typed before it (and no ASCII character between) the next segment joins
        // in; so it does when a word that goes on now begins where no segment may end.
        while (last < n && (!fits || (!clean && m_segments[last - 1].insideRun))) {
            editorEnd += length(last++);
            fresh.clear();
            fits = ConvertPieces(range(editorStart, editorEnd + delta), start, endsInsideWord(),
                                 fresh, clean);
        }
        if (!fits) return false;
        // While the state that reaches the next segment differs from before (whole-text mode:
        // the change stopped or resumed upper-casing; word-check mode: a word in pieces carries
        // another state into its next piece), that segment converts differently too.
        while (last < n) {
            const Start after = fresh.empty() ? start : After(fresh.back().segment);
            if (Same(after, After(m_segments[last - 1]))) break;
            const std::ptrdiff_t pieceStart = editorEnd + delta;
            editorEnd += length(last++);
            if (!ConvertPieces(range(pieceStart, editorEnd + delta), after, endsInsideWord(), fresh,
                               clean))
                return false;
        }
        // A word in pieces that goes on before the first segment converted again or after the
        // last one: its verdict is an OR over all of its pieces. When it changed, its pieces
        // there are shown again, all but those that convert to themselves.
        groupStart = first;
        while (start.inWord && groupStart > 0 && m_segments[groupStart - 1].wordPiece &&
               m_segments[groupStart - 1].insideRun)
            --groupStart;
        const bool endInWord = fresh.empty() ? start.inWord : After(fresh.back().segment).inWord;
        if (fresh.empty() && (start.inWord || endInWord)) return false;  // Convert then
        groupEnd = last;
        if (endInWord)
            while (groupEnd < n && m_segments[groupEnd++].insideRun) {
            }
        Share before, after;
        for (std::size_t i = groupStart; i < first; ++i) {
            before.kept = before.kept || m_segments[i].keeps;
            before.letter = before.letter || m_segments[i].letter;
        }
        for (std::size_t i = last; i < groupEnd; ++i) {
            after.kept = after.kept || m_segments[i].keeps;
            after.letter = after.letter || m_segments[i].letter;
        }
        Verdicts(fresh, before, after);
        bool grown = false;
        if (groupStart < first &&
            fresh.front().segment.keptAsTyped != m_segments[first - 1].keptAsTyped)
            for (std::size_t i = groupStart; i < first; ++i)
                if (!m_segments[i].identical) {
                    first = i;
                    grown = true;
                    break;
                }
        if (last < groupEnd && fresh.back().segment.keptAsTyped != m_segments[last].keptAsTyped)
            for (std::size_t i = groupEnd; i > last; --i)
                if (!m_segments[i - 1].identical) {
                    lastAtLeast = i;
                    grown = true;
                    break;
                }
        if (!grown) break;
    }

    // Nothing has changed so far, so a failure above leaves everything as it was.
    std::size_t viewerStart = 0, viewerEnd = 0;
    std::size_t outStart = 0, outEnd = 0, standInStart = 0, standInEnd = 0;
    for (std::size_t i = 0; i < last; ++i) {
        const Segment& s = m_segments[i];
        if (i == first) {
            viewerStart = viewerEnd;
            outStart = outEnd;
            standInStart = standInEnd;
        }
        viewerEnd += s.viewerLength;
        outEnd += s.outLength;
        standInEnd += s.standIns;
    }
    if (first >= last) {  // an empty text before
        viewerStart = viewerEnd;
        outStart = outEnd;
        standInStart = standInEnd;
    }
    std::vector<Segment> segments;
    std::string bytes;
    std::u32string chars;
    std::u16string shown;
    Show(fresh, segments, bytes, chars, shown);
    m_valid = false;
    // The pieces of those words not shown again convert to themselves: their verdict follows,
    // and so do their marks.
    for (std::size_t i = groupStart; i < first; ++i) {
        m_segments[i].keptAsTyped = segments.front().keptAsTyped;
        m_segments[i].marked = segments.front().marked;
        MarkPiece(m_segments[i]);
    }
    for (std::size_t i = last; i < groupEnd; ++i) {
        m_segments[i].keptAsTyped = segments.back().keptAsTyped;
        m_segments[i].marked = segments.back().marked;
        MarkPiece(m_segments[i]);
    }
    const std::size_t shownAgain = segments.size();
    m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(first),
                     m_segments.begin() + static_cast<std::ptrdiff_t>(last));
    m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(first),
                      std::make_move_iterator(segments.begin()),
                      std::make_move_iterator(segments.end()));
    // The marks of what was converted again, and of the rest of the words in pieces it reached.
    const std::size_t marksFirst = std::min(groupStart, first);
    const std::size_t marksLast = first + shownAgain + (groupEnd > last ? groupEnd - last : 0);
    std::size_t editorBefore = 0, viewerBefore = 0;
    for (std::size_t i = 0; i < marksFirst; ++i) {
        editorBefore += m_segments[i].editorLength;
        viewerBefore += m_segments[i].viewerLength;
    }
    CollectMarks(marksFirst, marksLast, editorBefore, viewerBefore, change);
    change.outFrom = outStart;
    change.outTo = outEnd;
    change.out = std::move(bytes);
    change.standInsFrom = standInStart;
    change.standInsTo = standInEnd;
    change.standIns = std::move(chars);
    change.viewerFrom = viewerStart;
    change.viewerTo = viewerEnd;
    change.viewer = std::move(shown);
    m_valid = true;
    return true;
}

}  // namespace kotoami
