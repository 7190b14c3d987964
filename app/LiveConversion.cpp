#include "LiveConversion.h"

#include <QTextCursor>
#include <QTextDocument>

#include "Codec.h"
#include "TextBridge.h"

namespace {

// A segment ends at the first space after this many UTF-16 units: small enough that converting
// one again costs next to nothing, large enough that a megabyte has only some hundreds.
constexpr qsizetype kSegmentUnits = 2048;

kotoami::ConvertRules Rules() {
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;  // a 0 byte splits the text; each side converts on its own
    return rules;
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

void CLiveConversion::ConvertPieces(const QString& text, kotoami::ConvertCarry carry,
                                    std::vector<Segment>& segments, std::string& out,
                                    std::u32string& standIns, QString& viewerText) const {
    const kotoami::ConvertRules rules = Rules();
    const qsizetype n = text.size();
    std::string converted;
    for (qsizetype start = 0; start < n;) {
        qsizetype end = n;
        if (n - start > kSegmentUnits) {
            const qsizetype space = text.indexOf(u' ', start + kSegmentUnits - 1);
            if (space >= 0) end = space + 1;
        }
        kotoami::EngineText input =
            EngineTextFromControlText(QStringView(text).mid(start, end - start));
        converted.clear();
        kotoami::ConvertBytes(input.bytes, m_nWordChk, rules, converted, &carry);
        const QString shown = ControlTextFromEngine(converted, input.standIns);
        segments.push_back({static_cast<int>(end - start), static_cast<int>(shown.size()),
                            converted.size(), input.standIns.size(), carry});
        out += converted;
        standIns += input.standIns;
        viewerText += shown;
        start = end;
    }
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
    // change, and the carry there is what it was) ... Every segment but the last ends after a
    // space; the last one ends with the text, where more text may have been added.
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
    ConvertPieces(EditorText(editor, editorStart, editorEnd + delta), carry, segments, bytes, chars,
                  shown);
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
