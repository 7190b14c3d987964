#include "LiveConversion.h"

#include <utility>

#include "CEditView.h"
#include "CodePage.h"
#include "Codec.h"
#include "TextBridge.h"

namespace {

// A segment ends at the first cut point after this many UTF-16 units: small enough that
// converting one again costs next to nothing, large enough that a megabyte has only some
// hundreds. Without a cut point up to twice as far, it ends at the last one before, or (in
// whole-text mode) at the first cut inside a run after this many units.
constexpr qsizetype kSegmentUnits = 2048;
constexpr qsizetype kSegmentLimit = 2 * kSegmentUnits;

kotoami::ConvertRules Rules() {
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;  // a 0 byte splits the text; each side converts on its own
    return rules;
}

// The byte that c stands for in the engine's text when it is one byte below 0x80 (ASCII, or a
// raw-byte code point of such a byte); -1 otherwise.
int LowByte(char16_t c) {
    if (c < 0x80) return c;
    if (IsRawByteCodePoint(c) && c - kotoami::kRawByteBase < 0x80) return c - kotoami::kRawByteBase;
    return -1;
}

// Whether the converter may cut the text right after c. A line break is CR LF: its LF is below
// 0x40, and in word-check mode it is the character that follows the CR, after which a word
// starts. Never after a lone CR: the character after it goes with it, and CR LF split in two
// would no longer read back as a line break.
bool CutsAfter(char16_t c, bool wordCheck) {
    if (c == kLineBreak) return true;
    const int byte = LowByte(c);
    if (byte < 0 || byte == '\r') return false;
    if (byte == 0) return true;  // the 0-byte rule: each side converts on its own
    if (wordCheck) return byte == ' ' || byte == ',' || byte == '(' || byte == ')';
    return byte < 0x40;
}

// Whether whole-text mode may cut the text inside a run right after c, a character that the
// walk of the engine's text reached at a character start (clean, below). c is then a character
// of code page 932 of two bytes, or one byte above 0x7F, or a stand-in: no letter, and no lead
// byte that could take the next character's first byte. A high surrogate is half a stand-in.
bool CutsInsideRunAfter(char16_t c) {
    return c >= 0x80 && c != kLineBreak && !IsRawByteCodePoint(c) && !QChar::isHighSurrogate(c);
}

// Whether a run may be cut between syllables right after text[i] (WordPieces.h): a plain ASCII
// character but a lone CR (see CutsAfter), judged with the characters after it in text (a
// character that is no ASCII byte stands for itself as no letter: the walk of the engine's text
// takes it whole). Such a cut after a consonant holds only while the characters after it stay
// (CutNeedsWhatFollows).
bool CutsBetweenSyllablesAfter(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x80 || c == u'\r') return false;
    char after[kotoami::kSyllableLookahead];
    std::size_t k = 0;
    for (; k < kotoami::kSyllableLookahead && i + 1 + static_cast<qsizetype>(k) < text.size();
         ++k) {
        const int byte = LowByte(text[i + 1 + static_cast<qsizetype>(k)].unicode());
        after[k] = static_cast<char>(byte >= 0 ? byte : 0x80);
    }
    return kotoami::IsSyllableCut(static_cast<unsigned char>(c), std::string_view(after, k));
}

// Whether a cut right after c (one character), if there is one, may depend on the characters
// after it: c is an ASCII letter after which a cut between syllables needs them.
bool CutNeedsWhatFollows(const QString& c) {
    if (c.size() != 1) return false;
    const char16_t u = c[0].unicode();
    return u < 0x80 && QChar::isLetter(u) &&
           !kotoami::IsSyllableCut(static_cast<unsigned char>(u), {});
}

// Whether, after c, every walk of the engine's text (the converter's, which pairs a lead byte
// with any byte after it, and the decoder's, which pairs it only with a trail it makes a
// character with) stands at a character start, given whether it did before c. Only a raw lead
// byte leaves the next byte to be taken; a byte below 0x80 is taken or stands alone in both.
bool CleanAfter(char16_t c, bool clean) {
    if (c == kLineBreak || LowByte(c) >= 0) return true;
    if (IsRawByteCodePoint(c))
        return clean &&
               !kotoami::IsCp932LeadByte(static_cast<unsigned char>(c - kotoami::kRawByteBase));
    return clean;
}

// Whether c ends a word in word-check mode: a delimiter (space, ',', '(', ')', CR), or a 0 byte
// (the 0-byte rule).
bool EndsWord(char16_t c) {
    if (c == kLineBreak) return true;
    const int byte = LowByte(c);
    return byte == ' ' || byte == ',' || byte == '(' || byte == ')' || byte == '\r' || byte == 0;
}

struct SegmentEnd {
    qsizetype end;
    bool insideRun = false;
    bool wordPiece = false;
    bool fits = true;  // false: the text's end is no place for the segment to end
};

// Where a piece of a word that starts at start (no delimiter there; clean is true) ends: before
// the word's delimiter, or after a character where a run may be cut at kSegmentUnits or beyond
// that is not the word's last one.
SegmentEnd NextWordPieceEnd(const QString& text, qsizetype start, bool endInsideWord, bool& clean) {
    const qsizetype n = text.size();
    for (qsizetype i = start; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (EndsWord(c)) return {i, false, true, i > start};
        clean = CleanAfter(c, clean);
        if (i + 1 - start >= kSegmentUnits &&
            ((clean && CutsInsideRunAfter(c)) || CutsBetweenSyllablesAfter(text, i)) && i + 1 < n &&
            !EndsWord(text[i + 1].unicode()))
            return {i + 1, true, true};
    }
    return {n, endInsideWord, true, n > start};
}

// Where the segment of text that starts at start (a cut point, where clean is true) ends, or
// (inWord) the piece of a word that starts there. clean becomes the walks' state at that end.
SegmentEnd NextSegmentEnd(const QString& text, qsizetype start, bool wordCheck, bool inWord,
                          bool endInsideWord, bool& clean) {
    if (inWord) return NextWordPieceEnd(text, start, endInsideWord, clean);
    const qsizetype n = text.size();
    qsizetype lastCut = start;  // the last cut point seen
    qsizetype firstInRun = -1;  // the first cut inside a run at kSegmentUnits or beyond
    bool cleanAtLastCut = true, cleanAtFirstInRun = true;
    bool wordEnded = false;  // word-check mode: a character that ends a word was seen
    for (qsizetype i = start; i < n; ++i) {
        const char16_t c = text[i].unicode();
        clean = CleanAfter(c, clean);
        const qsizetype units = i + 1 - start;
        if (wordCheck && EndsWord(c)) wordEnded = true;
        if (CutsAfter(c, wordCheck)) {
            if (units >= kSegmentUnits) return {i + 1};
            lastCut = i + 1;
            cleanAtLastCut = clean;
        } else if (!wordCheck && units >= kSegmentUnits && firstInRun < 0 &&
                   ((clean && CutsInsideRunAfter(c)) || CutsBetweenSyllablesAfter(text, i))) {
            if (units > kSegmentLimit) return {i + 1, true};
            firstInRun = i + 1;
            cleanAtFirstInRun = clean;
        }
        if (units == kSegmentLimit) {
            if (firstInRun >= 0) {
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
                return NextWordPieceEnd(text, start, endInsideWord, clean);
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
        return NextWordPieceEnd(text, start, true, clean);
    }
    return {n};
}

}  // namespace

std::vector<TextMark> CLiveConversion::MarksOf(QStringView text,
                                               const std::vector<kotoami::UnconvertedRange>& ranges,
                                               bool output) {
    std::vector<std::size_t> offsets;
    offsets.reserve(2 * ranges.size());
    for (const kotoami::UnconvertedRange& r : ranges) {
        offsets.push_back(output ? r.outBegin : r.inBegin);
        offsets.push_back(output ? r.outEnd : r.inEnd);
    }
    ControlPositionsOfEngineOffsets(text, offsets);
    std::vector<TextMark> marks;
    marks.reserve(ranges.size());
    for (std::size_t k = 0; k < offsets.size(); k += 2)
        if (offsets[k] < offsets[k + 1])
            marks.push_back({static_cast<int>(offsets[k]), static_cast<int>(offsets[k + 1])});
    return marks;
}

bool CLiveConversion::ConvertPieces(const QString& text, const Start& start, bool endInsideWord,
                                    std::vector<Fresh>& fresh, bool& clean) const {
    const kotoami::ConvertRules rules = Rules();
    const bool wordCheck = m_nWordChk == 1;
    const qsizetype n = text.size();
    kotoami::ConvertCarry carry = start.carry;
    bool inWord = start.inWord;
    kotoami::WordCarry word = start.word;
    clean = true;
    for (qsizetype from = 0; from < n;) {
        const SegmentEnd cut = NextSegmentEnd(text, from, wordCheck, inWord, endInsideWord, clean);
        if (!cut.fits) return false;
        Fresh f;
        f.input = EngineTextFromControlText(QStringView(text).mid(from, cut.end - from));
        bool keeps = false, letter = false;
        if (cut.wordPiece) {
            // The verdict is an OR over the pieces: each piece's own share is kept with it, and
            // only the upper-casing and the word check's walk go on to the next.
            if (!inWord) word = {};
            kotoami::ConvertWordPiece(f.input.bytes, f.converted, word);
            keeps = std::exchange(word.keptAsTyped, false);
            letter = std::exchange(word.letter, false);
        } else {
            kotoami::ConvertBytes(f.input.bytes, m_nWordChk, rules, f.converted, &carry, &f.ranges);
        }
        f.segment = {static_cast<int>(cut.end - from),
                     0,
                     0,
                     f.input.standIns.size(),
                     carry,
                     cut.insideRun,
                     cut.wordPiece,
                     cut.wordPiece ? word : kotoami::WordCarry{},
                     keeps,
                     cut.wordPiece && f.converted == f.input.bytes,
                     false,
                     letter,
                     false,
                     {},
                     {}};
        if (!f.ranges.empty())
            f.segment.editorMarks =
                MarksOf(QStringView(text).mid(from, cut.end - from), f.ranges, false);
        inWord = cut.wordPiece && cut.insideRun;
        fresh.push_back(std::move(f));
        from = cut.end;
    }
    return true;
}

void CLiveConversion::Verdicts(std::vector<Fresh>& fresh, Share before, Share after) {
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

void CLiveConversion::Show(std::vector<Fresh>& fresh, std::vector<Segment>& segments,
                           std::string& out, std::u32string& standIns, QString& viewerText) {
    for (Fresh& f : fresh) {
        Segment& s = f.segment;
        const std::string& bytes = s.wordPiece && s.keptAsTyped ? f.input.bytes : f.converted;
        const QString shown = ControlTextFromEngine(bytes, f.input.standIns);
        s.viewerLength = static_cast<int>(shown.size());
        s.outLength = bytes.size();
        if (s.wordPiece)
            MarkPiece(s);
        else if (!f.ranges.empty())
            s.viewerMarks = MarksOf(shown, f.ranges, true);
        out += bytes;
        standIns += f.input.standIns;
        viewerText += shown;
        segments.push_back(s);
    }
}

void CLiveConversion::MarkPiece(Segment& s) {
    s.editorMarks.clear();
    s.viewerMarks.clear();
    if (!s.marked) return;
    if (s.editorLength > 0) s.editorMarks.push_back({0, s.editorLength});
    if (s.viewerLength > 0) s.viewerMarks.push_back({0, s.viewerLength});
}

void CLiveConversion::CollectMarks(std::size_t first, std::size_t last, int editorStart,
                                   int viewerStart, MarksEdit& marks) const {
    marks.editor.clear();
    marks.viewer.clear();
    int editor = editorStart, viewer = viewerStart;
    for (std::size_t i = first; i < last; ++i) {
        const Segment& s = m_segments[i];
        for (const TextMark& m : s.editorMarks)
            marks.editor.push_back({editor + m.from, editor + m.to});
        for (const TextMark& m : s.viewerMarks)
            marks.viewer.push_back({viewer + m.from, viewer + m.to});
        editor += s.editorLength;
        viewer += s.viewerLength;
    }
    marks.editorFrom = editorStart;
    marks.editorTo = editor;
    marks.viewerFrom = viewerStart;
    marks.viewerTo = viewer;
}

CLiveConversion::Start CLiveConversion::After(const Segment& s) {
    Start after;
    after.carry = s.carry;
    after.inWord = s.wordPiece && s.insideRun;
    if (after.inWord) after.word = s.word;
    return after;
}

bool CLiveConversion::Same(const Start& a, const Start& b) {
    return a.carry.upperStopped == b.carry.upperStopped && a.inWord == b.inWord &&
           (!a.inWord || a.word == b.word);
}

CLiveConversion::Start CLiveConversion::StartOf(std::size_t i) const {
    return i == 0 ? Start{} : After(m_segments[i - 1]);
}

void CLiveConversion::Convert(const CEditView& editor, int nWordChk, kotoami::CString& out,
                              std::u32string& standIns, QString& viewerText, MarksEdit& marks) {
    m_bValid = false;
    m_nWordChk = nWordChk;
    std::vector<Fresh> fresh;
    bool clean = true;
    // Cut at the text's start and end only, the whole text always fits.
    ConvertPieces(editor.GetText(), {}, false, fresh, clean);
    std::vector<Segment> segments;
    std::string bytes;
    std::u32string chars;
    QString shown;
    Verdicts(fresh, {}, {});
    Show(fresh, segments, bytes, chars, shown);
    out = kotoami::CString(std::move(bytes));
    standIns = std::move(chars);
    viewerText = std::move(shown);
    m_segments = std::move(segments);
    CollectMarks(0, m_segments.size(), 0, 0, marks);
    m_bValid = true;
}

bool CLiveConversion::Update(const CEditView& editor, int from, int to, kotoami::CString& out,
                             std::u32string& standIns, ViewerEdit& viewer, MarksEdit& marks) {
    if (!m_bValid) return false;
    const int newLength = editor.TextLength();
    int oldLength = 0;
    for (const Segment& s : m_segments) oldLength += s.editorLength;
    const int delta = newLength - oldLength;
    to = std::min(to, newLength);
    from = std::max(0, std::min(from, to));
    const int oldTo = to - delta;
    if (oldTo < from || oldTo > oldLength) return false;

    // From the segment that holds the character before from (the cut at its start came after a
    // character that did not change, and the state there is what it was; a character typed
    // right at a cut may end the word that a piece before it continued) ...
    const std::size_t n = m_segments.size();
    std::size_t first = 0;
    for (int end = n > 0 ? m_segments[0].editorLength : 0; first + 1 < n && end < from;)
        end += m_segments[++first].editorLength;
    // ... or before it, while the cut at its start is one between syllables that the changed
    // characters may have decided.
    int firstStart = 0;
    for (std::size_t i = 0; i < first; ++i) firstStart += m_segments[i].editorLength;
    while (first > 0 && from - firstStart < static_cast<int>(kotoami::kSyllableLookahead) &&
           CutNeedsWhatFollows(editor.GetTextRange(firstStart - 1, firstStart)))
        firstStart -= m_segments[--first].editorLength;

    std::vector<Fresh> fresh;
    std::size_t last = first;
    std::size_t lastAtLeast = 0;  // to show the pieces of a word whose verdict changed
    std::size_t groupStart = 0, groupEnd = 0;
    int editorStart = 0, editorEnd = 0;
    auto endsInsideWord = [&] {
        return last > 0 && m_segments[last - 1].wordPiece && m_segments[last - 1].insideRun;
    };
    for (;;) {
        editorStart = 0;
        for (std::size_t i = 0; i < first; ++i) editorStart += m_segments[i].editorLength;
        // ... to the segment whose end lies beyond the change, so that the character before
        // the cut there did not change either. Every segment but the last ends at a cut point;
        // the last one ends with the text, where more text may have been added.
        last = first;
        editorEnd = editorStart;
        while (last < n && (editorEnd <= oldTo || last < lastAtLeast))
            editorEnd += m_segments[last++].editorLength;

        const Start start = StartOf(first);
        fresh.clear();
        bool clean = true;
        bool fits = ConvertPieces(editor.GetTextRange(editorStart, editorEnd + delta), start,
                                  endsInsideWord(), fresh, clean);
        // A cut inside a run holds only while the walks reach it at a character start: after a
        // raw lead byte typed before it (and no ASCII character between) the next segment joins
        // in; so it does when a word that goes on now begins where no segment may end.
        while (last < n && (!fits || (!clean && m_segments[last - 1].insideRun))) {
            editorEnd += m_segments[last++].editorLength;
            fresh.clear();
            fits = ConvertPieces(editor.GetTextRange(editorStart, editorEnd + delta), start,
                                 endsInsideWord(), fresh, clean);
        }
        if (!fits) return false;
        // While the state that reaches the next segment differs from before (whole-text mode:
        // the change stopped or resumed upper-casing; word-check mode: a word in pieces carries
        // another state into its next piece), that segment converts differently too.
        while (last < n) {
            const Start after = fresh.empty() ? start : After(fresh.back().segment);
            if (Same(after, After(m_segments[last - 1]))) break;
            const int pieceStart = editorEnd + delta;
            editorEnd += m_segments[last++].editorLength;
            if (!ConvertPieces(editor.GetTextRange(pieceStart, editorEnd + delta), after,
                               endsInsideWord(), fresh, clean))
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

    // Splice: nothing has changed so far, so a failure above leaves everything as it was.
    int viewerStart = 0, viewerEnd = 0;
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
    QString shown;
    Show(fresh, segments, bytes, chars, shown);
    const std::string& old = out.Bytes();
    std::string spliced;
    spliced.reserve(old.size() - (outEnd - outStart) + bytes.size());
    spliced.append(old, 0, outStart).append(bytes).append(old, outEnd, std::string::npos);
    std::u32string splicedStandIns = standIns;
    splicedStandIns.replace(standInStart, standInEnd - standInStart, chars);
    m_bValid = false;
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
    int editorBefore = 0, viewerBefore = 0;
    for (std::size_t i = 0; i < marksFirst; ++i) {
        editorBefore += m_segments[i].editorLength;
        viewerBefore += m_segments[i].viewerLength;
    }
    CollectMarks(marksFirst, marksLast, editorBefore, viewerBefore, marks);
    out = kotoami::CString(std::move(spliced));
    standIns = std::move(splicedStandIns);
    m_bValid = true;
    viewer.from = viewerStart;
    viewer.to = viewerEnd;
    viewer.text = std::move(shown);
    return true;
}
