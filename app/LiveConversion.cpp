#include "LiveConversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "TextBridge.h"

namespace {

// Handed over with a whole conversion only; an update takes no rules, and the walk over pieces
// reads back those that the segments hold, so all of them cut the text alike.
kotoami::ConvertRules Rules() {
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;  // a 0 byte splits the text; each side converts on its own
    return rules;
}

// Borrows the characters without copying, so the result is good only while the text behind it
// lives.
QStringView View(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies by length, as a view need not end in a 0 and may hold one inside.
std::u16string Utf16(QStringView text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// The editor's control text as the engine reads it.
class ControlTextForm : public kotoami::Utf16Form {
public:
    // Gives two sizes that must not be confused: the return value counts UTF-16 units read from
    // the text, count the engine bytes written for them.
    std::size_t Character(std::u16string_view text, std::size_t i, unsigned char bytes[2],
                          std::size_t& count) const override {
        int n = 0;
        const qsizetype units =
            EngineCharOfControlText(View(text), static_cast<qsizetype>(i), bytes, n);
        count = static_cast<std::size_t>(n);
        return static_cast<std::size_t>(units);
    }
    void ToEngine(std::u16string_view text, kotoami::EngineText& out) const override {
        out = EngineTextFromControlText(View(text));
    }
    std::u16string FromEngine(std::string_view bytes, std::u32string_view standIns) const override {
        return Utf16(ControlTextFromEngine(bytes, standIns));
    }
};

// One object without state serves every caller. Being static it lasts to the end of the program,
// so it outlives whatever was constructed with it.
const ControlTextForm& Form() {
    static const ControlTextForm form;
    return form;
}

// The editor's text, read in ranges: a megabyte is never copied for a keystroke.
class EditorText : public kotoami::EditedText {
public:
    // Keeps a reference to the editor, not its text. The conversions below make one for a single
    // call.
    explicit EditorText(const CEditView& editor) : m_editor(editor) {}
    std::size_t Length() const override { return static_cast<std::size_t>(m_editor.TextLength()); }
    std::u16string Range(std::size_t from, std::size_t to) const override {
        if (from == 0 && to == Length()) return Utf16(m_editor.GetText());
        return Utf16(m_editor.GetTextRange(static_cast<int>(from), static_cast<int>(to)));
    }

private:
    const CEditView& m_editor;
};

std::vector<TextMark> Marks(const std::vector<kotoami::TextSpan>& spans) {
    std::vector<TextMark> marks;
    marks.reserve(spans.size());
    for (const kotoami::TextSpan& s : spans)
        marks.push_back({static_cast<int>(s.from), static_cast<int>(s.to)});
    return marks;
}

// Reads nothing but the marks and their spans, so it can run after the texts have been moved out
// of change, as Convert does.
void TakeMarks(kotoami::LiveSegments::Change& change, CLiveConversion::MarksEdit& marks) {
    marks.editorFrom = static_cast<int>(change.editorMarks.span.from);
    marks.editorTo = static_cast<int>(change.editorMarks.span.to);
    marks.editor = Marks(change.editorMarks.marks);
    marks.viewerFrom = static_cast<int>(change.viewerMarks.span.from);
    marks.viewerTo = static_cast<int>(change.viewerMarks.span.to);
    marks.viewer = Marks(change.viewerMarks.marks);
}

}  // namespace

CLiveConversion::CLiveConversion() : m_segments(Form()) {}

std::vector<TextMark> CLiveConversion::MarksOf(QStringView text,
                                               const std::vector<kotoami::UnconvertedRange>& ranges,
                                               bool output) {
    // Needs no earlier conversion: the positions come from text and ranges alone, so the ranges
    // must belong to exactly this text.
    return Marks(kotoami::SpansOfRanges(Form(), Utf16(text), ranges, output));
}

void CLiveConversion::Convert(const CEditView& editor, int nWordChk, kotoami::CString& out,
                              std::u32string& standIns, QString& viewerText, MarksEdit& marks) {
    kotoami::LiveSegments::Change change;
    m_segments.Convert(EditorText(editor), nWordChk, Rules(), change);
    out = kotoami::CString(std::move(change.out));
    standIns = std::move(change.standIns);
    viewerText =
        QString::fromUtf16(change.viewer.data(), static_cast<qsizetype>(change.viewer.size()));
    TakeMarks(change, marks);
}

// Works on the caller's out and standIns as the last conversion left them; the positions in change
// count from those, so neither may have been altered in between.
bool CLiveConversion::Update(const CEditView& editor, int from, int to, kotoami::CString& out,
                             std::u32string& standIns, ViewerEdit& viewer, MarksEdit& marks) {
    kotoami::LiveSegments::Change change;
    // Negative positions become 0 before the cast, since -1 as an unsigned size would be a huge
    // position. On false the return comes before any of the caller's results is touched.
    if (!m_segments.Update(EditorText(editor), static_cast<std::size_t>(std::max(0, from)),
                           static_cast<std::size_t>(std::max(0, to)), change))
        return false;
    // A reference into out, so out must not be assigned until both kept parts have been copied
    // from it.
    const std::string& old = out.Bytes();
    std::string spliced;
    // The exact final size, so the appends need no second allocation: 10 old bytes with 4 to 7
    // replaced by 5 new ones give 10 - 3 + 5 = 12.
    spliced.reserve(old.size() - (change.outTo - change.outFrom) + change.out.size());
    spliced.append(old, 0, change.outFrom)
        .append(change.out)
        .append(old, change.outTo, std::string::npos);
    out = kotoami::CString(std::move(spliced));
    standIns.replace(change.standInsFrom, change.standInsTo - change.standInsFrom, change.standIns);
    viewer.from = static_cast<int>(change.viewerFrom);
    viewer.to = static_cast<int>(change.viewerTo);
    viewer.text =
        QString::fromUtf16(change.viewer.data(), static_cast<qsizetype>(change.viewer.size()));
    TakeMarks(change, marks);
    return true;
}

// Replays the segment's conversion piece by piece from the state at its start. text must be the
// segment's whole editor text, and all piece ends count from the segment's start.
std::vector<CLiveConversion::Piece> CLiveConversion::PiecesOf(
    const kotoami::LiveSegments::SegmentSpan& segment, const QString& text) const {
    const int nWordChk = m_segments.WordChk();
    const bool wordCheck = nWordChk == 1;
    const kotoami::ConvertRules& rules = m_segments.Rules();
    // The text's characters: where each starts and its engine bytes.
    struct Char {
        qsizetype at;
        unsigned char bytes[2];
        std::size_t count;
    };
    const qsizetype n = text.size();
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(n));
    std::vector<Char> chars;
    for (qsizetype i = 0; i < n;) {
        Char c{i, {0, 0}, 1};
        qsizetype size = 1;
        // ASCII is its own engine byte and skips the lookup. For the rest the size is held between
        // 1 and the units left, so the loop moves on at each step and stays inside the text.
        if (text[i].unicode() < 0x80)
            c.bytes[0] = static_cast<unsigned char>(text[i].unicode());
        else
            size = std::clamp<qsizetype>(static_cast<qsizetype>(Form().Character(
                                             units, static_cast<std::size_t>(i), c.bytes, c.count)),
                                         1, n - i);
        chars.push_back(c);
        i += size;
    }
    // The byte of an ASCII character, or -1 for anything else, so that half of a two-byte
    // character is not taken for a letter.
    auto low = [&](std::size_t j) {
        const Char& c = chars[j];
        return c.count == 1 && c.bytes[0] < 0x80 ? int{c.bytes[0]} : -1;
    };
    auto betweenSyllables = [&](std::size_t j) {
        const int c = low(j);
        if (c < 0 || c == '\r') return false;
        char after[kotoami::kSyllableLookahead];
        std::size_t k = 0;
        // Looks ahead as far as the cut test needs or the segment reaches. A character that is not
        // ASCII stands there as one byte 0x80, which cannot be mistaken for a romaji letter.
        for (std::size_t at = j + 1; k < kotoami::kSyllableLookahead && at < chars.size(); ++at) {
            const int byte = low(at);
            after[k++] = static_cast<char>(byte >= 0 ? byte : 0x80);
        }
        return kotoami::IsSyllableCut(static_cast<unsigned char>(c), std::string_view(after, k),
                                      rules);
    };

    kotoami::ConvertCarry carry = segment.carry;
    // Outside a word the segment's word state does not count, and the first word starts from an
    // empty one.
    kotoami::WordCarry word = segment.inWord ? segment.word : kotoami::WordCarry{};
    std::vector<Piece> pieces;
    std::size_t wordFirst = 0;  // the first piece of the word being converted
    int viewer = 0;
    std::string out;
    auto convert = [&](qsizetype from, qsizetype to) {
        const kotoami::EngineText input =
            EngineTextFromControlText(QStringView(text).mid(from, to - from));
        out.clear();
        // Takes copies of carry and word before the conversion below moves them on. Converted
        // starts from these copies, so a piece can be converted again without those before it.
        Piece piece{static_cast<int>(to), 0, false, carry, word};
        if (wordCheck)
            kotoami::ConvertWordPiece(input.bytes, out, word);
        else
            kotoami::ConvertBytes(input.bytes, nWordChk, rules, out, &carry);
        viewer += static_cast<int>(ControlTextFromEngine(out, input.standIns).size());
        piece.viewerEnd = viewer;
        pieces.push_back(piece);
    };
    // A word kept as typed shows each of its pieces as typed.
    auto endWord = [&](bool kept) {
        if (kept) {
            // As typed, a piece is as long in the viewer as in the editor. Two pieces of a word at
            // the start, ending at 2 and 4 in the editor and at 1 and 2 in the viewer, get viewer
            // ends 2 and 4, and the running viewer position goes on from 4.
            int e = wordFirst > 0 ? pieces[wordFirst - 1].editorEnd : 0;
            int v = wordFirst > 0 ? pieces[wordFirst - 1].viewerEnd : 0;
            for (std::size_t k = wordFirst; k < pieces.size(); ++k) {
                v += pieces[k].editorEnd - e;
                e = pieces[k].editorEnd;
                pieces[k].viewerEnd = v;
                pieces[k].asTyped = true;
            }
            viewer = v;
        }
        // The next word must not inherit letters or the verdict of this one.
        word = {};
        wordFirst = pieces.size();
    };
    // The pieces of a word end between syllables and after characters where a run may be cut,
    // as the segments inside a run do; in whole-text mode also after the cut points. The cut
    // points look back from the segment's start, where converting started afresh.
    char before[kotoami::kCutPointLookbehind + 2];
    std::size_t kept = 0;
    qsizetype from = 0;
    bool clean = true;
    for (std::size_t j = 0; j < chars.size(); ++j) {
        const Char& c = chars[j];
        const std::string_view bytes(reinterpret_cast<const char*>(c.bytes), c.count);
        const qsizetype next = j + 1 < chars.size() ? chars[j + 1].at : n;
        for (const char byte : bytes) before[kept++] = byte;
        // Slides the window of the latest engine bytes. It has room for two more than the
        // look-behind because a character adds up to two before the oldest are dropped; the
        // stretches overlap, hence memmove.
        if (kept > kotoami::kCutPointLookbehind) {
            std::memmove(before, before + kept - kotoami::kCutPointLookbehind,
                         kotoami::kCutPointLookbehind);
            kept = kotoami::kCutPointLookbehind;
        }
        // Tells whether the bytes so far end on a whole character. Every character has to pass
        // through here, delimiters too, as each answer builds on the one before.
        clean = kotoami::AtCharacterStartAfter(bytes, clean);
        // A segment that is itself a piece of a longer word is not searched for delimiters; its
        // verdict comes from the segment at the end.
        if (wordCheck && !segment.wordPiece && kotoami::EndsWord(c.bytes[0], rules)) {
            // Two delimiters in a row leave nothing between them, and no empty piece is made. The
            // word is closed before the delimiter is added, so that its viewer length is settled
            // first.
            if (c.at > from) convert(from, c.at);
            endWord(word.keptAsTyped);
            viewer += static_cast<int>(next - c.at);  // the delimiter, as typed
            pieces.push_back({static_cast<int>(next), viewer, true, carry, word});
            // Moves past the delimiter, which belongs to neither word; its ends are the base from
            // which endWord counts the next one.
            wordFirst = pieces.size();
            from = next;
            continue;
        }
        const bool cutPoint = !wordCheck && !(c.count == 1 && c.bytes[0] == '\r') &&
                              kotoami::IsCutPoint(std::string_view(before, kept), nWordChk, rules);
        // No cut is made after the last character; the rest is converted below the loop.
        if (next < n &&
            (cutPoint || (clean && kotoami::IsRunCutAfter(bytes, rules)) || betweenSyllables(j))) {
            convert(from, next);
            from = next;
        }
    }
    if (from < n) convert(from, n);
    // A word piece sees only part of its word and cannot judge whether the whole is kept, so the
    // segment's own verdict is used.
    if (wordCheck) endWord(segment.wordPiece ? segment.keptAsTyped : word.keptAsTyped);
    // Checks the replay against the length the viewer really shows. With another total the
    // positions would drift from the shown text, so the callers fall back to proportion.
    if (viewer != static_cast<int>(segment.viewer.to - segment.viewer.from)) return {};
    return pieces;
}

// text must begin where the piece begins. The state is copied because converting changes it, and
// Alignment calls this for one prefix after another of the same piece.
QString CLiveConversion::Converted(const Piece& piece, QStringView text) const {
    const kotoami::EngineText input = EngineTextFromControlText(text);
    std::string out;
    if (m_segments.WordChk() == 1) {
        kotoami::WordCarry word = piece.word;
        kotoami::ConvertWordPiece(input.bytes, out, word);
    } else {
        kotoami::ConvertCarry carry = piece.carry;
        kotoami::ConvertBytes(input.bytes, m_segments.WordChk(), m_segments.Rules(), out, &carry);
    }
    return ControlTextFromEngine(out, input.standIns);
}

std::vector<std::pair<int, int>> CLiveConversion::Alignment(const Piece& piece,
                                                            QStringView text) const {
    const QString shown = Converted(piece, text);
    std::vector<std::pair<int, int>> pairs{{0, 0}};
    // Keeps the pairs ascending in both texts and drops repeats; the searches in ViewerPosition
    // rely on that order. For "ka", the lone "k" leads back to (0, 0) and adds nothing.
    auto add = [&](qsizetype at, qsizetype shownAt) {
        const std::pair<int, int> p{static_cast<int>(at), static_cast<int>(shownAt)};
        if (p.first >= pairs.back().first && p.second >= pairs.back().second && p != pairs.back())
            pairs.push_back(p);
    };
    // Only a syllable's few letters are tried one by one (a run of consonants is cut after
    // three of them).
    constexpr qsizetype kMostTried = 32;
    // Each prefix is converted from the piece's start, so the work grows with the square of the
    // length. A longer piece gets just its two ends.
    if (text.size() <= kMostTried)
        for (qsizetype k = 1; k < text.size(); ++k) {
            // A prefix ending here would split a surrogate pair.
            if (text[k].isLowSurrogate()) continue;
            const QString part = Converted(piece, text.left(k));
            if (QStringView(shown).startsWith(part)) {
                add(k, part.size());
                continue;
            }
            // Letters at its end that no syllable took yet ("tt" gives "っT" of "って"): the
            // kana before them came from the romaji before them.
            qsizetype kana = part.size();
            while (kana > 0 && part[kana - 1].unicode() < 0x80 && part[kana - 1].isLetter()) --kana;
            // Steps back one editor unit for each letter left over. For "tte", the prefix "tt"
            // gives 2 units of which 1 is kana, so the pair is (2 - 1, 1) = (1, 1), and the end
            // adds (3, 2).
            if (QStringView(shown).startsWith(QStringView(part).left(kana)))
                add(k - (part.size() - kana), kana);
        }
    add(text.size(), shown.size());
    return pairs;
}

// Narrows down in three steps: the segment, the piece in it, then the pair in the piece's
// alignment.
int CLiveConversion::EditorPosition(const CEditView& editor, int viewerPosition) const {
    if (!m_segments.IsValid()) return -1;
    kotoami::LiveSegments::SegmentSpan segment;
    if (!m_segments.SegmentAt(static_cast<std::size_t>(std::max(0, viewerPosition)), true, segment))
        return 0;
    const int editorStart = static_cast<int>(segment.editor.from);
    const int editorLength = static_cast<int>(segment.editor.to - segment.editor.from);
    const int viewerLength = static_cast<int>(segment.viewer.to - segment.viewer.from);
    const int t =
        std::clamp(viewerPosition - static_cast<int>(segment.viewer.from), 0, viewerLength);
    // At or past the segment's end no text has to be read.
    if (t >= viewerLength) return editorStart + editorLength;
    const QString text = editor.GetTextRange(editorStart, editorStart + editorLength);
    const std::vector<Piece> pieces = PiecesOf(segment, text);
    // The product is taken in 64 bits, as two lengths of 50000 already overflow an int. With t 3,
    // 20 editor units and 10 viewer units the place is 6.
    if (pieces.empty())  // in proportion
        return editorStart + static_cast<int>(qint64(t) * editorLength / std::max(1, viewerLength));
    int e = 0, v = 0;
    for (const Piece& piece : pieces) {
        // Strictly less: a character at a boundary belongs to the piece that begins there, and a
        // piece that shows nothing is passed over.
        if (t < piece.viewerEnd) {
            if (piece.asTyped) return editorStart + e + (t - v);
            // The first k at which the romaji before it gives the most of the syllable's kana
            // before the character.
            std::pair<int, int> best{0, 0};
            // With the pairs (0, 0), (1, 1), (3, 2) of "tte", the viewer's second character gives
            // 1, the start of "te", and its first gives 0.
            for (const auto& [k, shown] :
                 Alignment(piece, QStringView(text).mid(e, piece.editorEnd - e)))
                if (shown <= t - v && shown > best.second) best = {k, shown};
            return editorStart + e + best.first;
        }
        e = piece.editorEnd;
        v = piece.viewerEnd;
    }
    return editorStart + e;
}

int CLiveConversion::ViewerPosition(const CEditView& editor, int editorPosition, bool end) const {
    if (!m_segments.IsValid()) return -1;
    // Nothing stands before the start of the text, so there is no character to look up.
    if (end && editorPosition <= 0) return 0;
    kotoami::LiveSegments::SegmentSpan segment;
    // An end looks up the character before it, so that an end on the border of two segments stays
    // with the left one instead of reaching into the next.
    if (!m_segments.SegmentAt(
            static_cast<std::size_t>(std::max(0, end ? editorPosition - 1 : editorPosition)), false,
            segment))
        return 0;
    const int editorStart = static_cast<int>(segment.editor.from);
    const int viewerStart = static_cast<int>(segment.viewer.from);
    const int editorLength = static_cast<int>(segment.editor.to - segment.editor.from);
    const int viewerLength = static_cast<int>(segment.viewer.to - segment.viewer.from);
    const int x = std::clamp(editorPosition - editorStart, 0, editorLength);
    if (x >= editorLength) return viewerStart + viewerLength;
    const QString text = editor.GetTextRange(editorStart, editorStart + editorLength);
    const std::vector<Piece> pieces = PiecesOf(segment, text);
    if (pieces.empty())
        return viewerStart + static_cast<int>(qint64(x) * viewerLength / std::max(1, editorLength));
    int e = 0, v = 0;
    for (const Piece& piece : pieces) {
        // The same border rule within the segment: an end at a piece's end belongs to that piece,
        // a start there to the following one.
        if (end ? x <= piece.editorEnd : x < piece.editorEnd) {
            if (piece.asTyped || x == e) return viewerStart + v + (x - e);
            // A start goes back to the last place before it where both texts correspond, an end
            // on to the next.
            int t = end ? piece.viewerEnd - v : 0;
            // For "tte" with its pairs (0, 0), (1, 1), (3, 2), place 2 as a start keeps the last
            // pair not beyond it and gives 1; as an end it stops at the first pair not before it
            // and gives 2. Selecting only the second "t", from 1 to 2, thus covers the whole
            // second kana.
            for (const auto& [k, shown] :
                 Alignment(piece, QStringView(text).mid(e, piece.editorEnd - e))) {
                if (!end && k <= x - e) t = shown;
                if (end && k >= x - e) {
                    t = shown;
                    break;
                }
            }
            return viewerStart + v + t;
        }
        e = piece.editorEnd;
        v = piece.viewerEnd;
    }
    return viewerStart + viewerLength;
}
