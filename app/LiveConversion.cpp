#include "LiveConversion.h"

#include <QTextCursor>
#include <QTextDocument>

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

struct SegmentEnd {
    qsizetype end;
    bool insideRun;
};

// Where the segment of text that starts at start (a cut point, where clean is true) ends.
// clean becomes the walks' state at that end.
SegmentEnd NextSegmentEnd(const QString& text, qsizetype start, bool wordCheck, bool& clean) {
    const qsizetype n = text.size();
    if (n - start <= kSegmentUnits) {
        for (qsizetype i = start; i < n; ++i) clean = CleanAfter(text[i].unicode(), clean);
        return {n, false};
    }
    qsizetype lastCut = start;  // the last cut point seen
    qsizetype firstInRun = -1;  // the first cut inside a run at kSegmentUnits or beyond
    bool cleanAtLastCut = true, cleanAtFirstInRun = true;
    for (qsizetype i = start; i < n; ++i) {
        const char16_t c = text[i].unicode();
        clean = CleanAfter(c, clean);
        const qsizetype units = i + 1 - start;
        if (CutsAfter(c, wordCheck)) {
            if (units >= kSegmentUnits) return {i + 1, false};
            lastCut = i + 1;
            cleanAtLastCut = clean;
        } else if (!wordCheck && clean && units >= kSegmentUnits && firstInRun < 0 &&
                   CutsInsideRunAfter(c)) {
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
                return {lastCut, false};
            }
        }
    }
    return {n, false};
}

bool SameCarry(const kotoami::ConvertCarry& a, const kotoami::ConvertCarry& b) {
    return a.upperStopped == b.upperStopped;
}

// The editor's text between two positions, line breaks as U+2029 as in toRawText.
QString EditorText(const QTextDocument& editor, int from, int to) {
    if (from >= to) return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&editor));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

}  // namespace

bool CLiveConversion::ConvertPieces(const QString& text, kotoami::ConvertCarry carry,
                                    std::vector<Segment>& segments, std::string& out,
                                    std::u32string& standIns, QString& viewerText) const {
    const kotoami::ConvertRules rules = Rules();
    const qsizetype n = text.size();
    std::string converted;
    bool clean = true;
    for (qsizetype start = 0; start < n;) {
        const SegmentEnd cut = NextSegmentEnd(text, start, m_nWordChk == 1, clean);
        const qsizetype end = cut.end;
        kotoami::EngineText input =
            EngineTextFromControlText(QStringView(text).mid(start, end - start));
        converted.clear();
        kotoami::ConvertBytes(input.bytes, m_nWordChk, rules, converted, &carry);
        const QString shown = ControlTextFromEngine(converted, input.standIns);
        segments.push_back({static_cast<int>(end - start), static_cast<int>(shown.size()),
                            converted.size(), input.standIns.size(), carry, cut.insideRun});
        out += converted;
        standIns += input.standIns;
        viewerText += shown;
        start = end;
    }
    return clean;
}

void CLiveConversion::Convert(const QTextDocument& editor, int nWordChk, kotoami::CString& out,
                              std::u32string& standIns, QString& viewerText) {
    m_bValid = false;
    m_nWordChk = nWordChk;
    std::vector<Segment> segments;
    std::string bytes;
    std::u32string chars;
    QString shown;
    ConvertPieces(editor.toRawText(), {}, segments, bytes, chars, shown);
    out = kotoami::CString(std::move(bytes));
    standIns = std::move(chars);
    viewerText = std::move(shown);
    m_segments = std::move(segments);
    m_bValid = true;
}

bool CLiveConversion::Update(const QTextDocument& editor, int from, int to, kotoami::CString& out,
                             std::u32string& standIns, ViewerEdit& viewer) {
    if (!m_bValid) return false;
    const int newLength = editor.characterCount() - 1;  // without the document's final separator
    int oldLength = 0;
    for (const Segment& s : m_segments) oldLength += s.editorLength;
    const int delta = newLength - oldLength;
    to = std::min(to, newLength);
    from = std::max(0, std::min(from, to));
    const int oldTo = to - delta;
    if (oldTo < from || oldTo > oldLength) return false;

    // From the segment that holds from (its start was cut after a character that did not
    // change, and the carry there is what it was) ... Every segment but the last ends at a cut
    // point; the last one ends with the text, where more text may have been added.
    const std::size_t n = m_segments.size();
    std::size_t first = 0;
    int editorStart = 0, viewerStart = 0;
    std::size_t outStart = 0, standInStart = 0;
    while (first + 1 < n && editorStart + m_segments[first].editorLength <= from) {
        const Segment& s = m_segments[first++];
        editorStart += s.editorLength;
        viewerStart += s.viewerLength;
        outStart += s.outLength;
        standInStart += s.standIns;
    }
    // ... to the segment whose end lies beyond the change, so that the character before the
    // cut there did not change either.
    std::size_t last = first;
    int editorEnd = editorStart, viewerEnd = viewerStart;
    std::size_t outEnd = outStart, standInEnd = standInStart;
    auto take = [&] {
        const Segment& s = m_segments[last++];
        editorEnd += s.editorLength;
        viewerEnd += s.viewerLength;
        outEnd += s.outLength;
        standInEnd += s.standIns;
    };
    while (last < n && editorEnd <= oldTo) take();

    const kotoami::ConvertCarry carry =
        first == 0 ? kotoami::ConvertCarry{} : m_segments[first - 1].carry;
    std::vector<Segment> segments;
    std::string bytes;
    std::u32string chars;
    QString shown;
    bool clean = ConvertPieces(EditorText(editor, editorStart, editorEnd + delta), carry, segments,
                               bytes, chars, shown);
    // A cut inside a run holds only while the walks reach it at a character start: after a raw
    // lead byte typed before it (and no ASCII character between) the next segment joins in.
    while (!clean && last < n && m_segments[last - 1].insideRun) {
        take();
        segments.clear();
        bytes.clear();
        chars.clear();
        shown.clear();
        clean = ConvertPieces(EditorText(editor, editorStart, editorEnd + delta), carry, segments,
                              bytes, chars, shown);
    }
    // Whole-text mode: while the carry that reaches the next segment differs from before (the
    // change stopped or resumed upper-casing), that segment converts differently too.
    while (last < n && !SameCarry(segments.empty() ? carry : segments.back().carry,
                                  m_segments[last - 1].carry)) {
        const int pieceStart = editorEnd + delta;
        take();
        ConvertPieces(EditorText(editor, pieceStart, editorEnd + delta),
                      segments.empty() ? carry : segments.back().carry, segments, bytes, chars,
                      shown);
    }

    // Splice: nothing has changed so far, so a failure above leaves everything as it was.
    const std::string& old = out.Bytes();
    std::string spliced;
    spliced.reserve(old.size() - (outEnd - outStart) + bytes.size());
    spliced.append(old, 0, outStart).append(bytes).append(old, outEnd, std::string::npos);
    std::u32string splicedStandIns = standIns;
    splicedStandIns.replace(standInStart, standInEnd - standInStart, chars);
    m_bValid = false;
    m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(first),
                     m_segments.begin() + static_cast<std::ptrdiff_t>(last));
    m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(first), segments.begin(),
                      segments.end());
    out = kotoami::CString(std::move(spliced));
    standIns = std::move(splicedStandIns);
    m_bValid = true;
    viewer.from = viewerStart;
    viewer.to = viewerEnd;
    viewer.text = std::move(shown);
    return true;
}
