#include "UnconvertedLister.h"

#include <algorithm>
#include <stdexcept>

#include "CodePage.h"
#include "WordPieces.h"

namespace kotoami {

namespace {

std::size_t StandInsIn(std::string_view bytes) {
    return static_cast<std::size_t>(
        std::count(bytes.begin(), bytes.end(), static_cast<char>(kStandInByte)));
}

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

void CUnconvertedLister::Place::Walk(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (lead >= 0) {
            // A lead byte and the byte after it are one character when they form one.
            const bool pair = IsCp932Char(static_cast<unsigned char>(lead), b);
            // When the two form no character, the lead byte counts as one column alone and b is
            // judged afresh below, so a line end after a stray lead byte still counts.
            lead = -1;
            ++column;
            if (pair) continue;
        }
        if (b == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = b == '\r';
        if (b == '\n' || b == '\r') {
            ++line;
            column = 1;
        } else if (IsCp932LeadByte(b)) {
            lead = b;
        } else {
            ++column;
        }
    }
}

// A word that no byte has ended for a long way: its verdict comes from its converted form,
// made piece by piece, and from its letters.
struct CUnconvertedLister::LongWord {
    explicit LongWord(std::size_t holdBytes) : typed(holdBytes) {}

    Place start;
    CHeldBytes typed;  // the word as typed, in the text's encoding
    std::unique_ptr<CStreamConverter> converted;
    WordCarry verdict;
    bool letter = false;     // it holds an ASCII letter
    bool afterLead = false;  // its last byte began a double-byte character
};

CUnconvertedLister::CUnconvertedLister(int nWordChk, ConvertRules rules, bool utf8, Sink sink,
                                       StreamOptions options)
    : m_nWordChk(nWordChk),
      m_rules(rules),
      m_utf8(utf8),
      m_sink(std::move(sink)),
      m_options(options) {
    // EndsWord takes a 0 byte as a word end whatever the rules say, so the rules must agree with
    // it.
    if (!rules.nulIsBoundary)
        throw std::invalid_argument("CUnconvertedLister needs the 0-byte rule");
    // With a batch size of 0, the loop in Drain would go on with an empty m_pending.
    m_options.batchBytes = std::max<std::size_t>(m_options.batchBytes, 1);
    m_options.cutBytes = std::max<std::size_t>(m_options.cutBytes, 1);
    m_options.holdBytes = std::max<std::size_t>(m_options.holdBytes, 1);
}

CUnconvertedLister::~CUnconvertedLister() = default;

bool CUnconvertedLister::Write(std::string_view bytes) {
    if (m_failed) return false;
    if (!m_utf8) {
        Engine(bytes, {});
        return true;
    }
    return Decode(m_pieces.Take(bytes), false);
}

// After a failure the tail is not decoded, but EndText still lists what came before the invalid
// byte. The count and BadOffset outlive the reset.
bool CUnconvertedLister::Finish() {
    bool ok = !m_failed;
    if (ok && !m_pieces.Tail().empty())
        ok = Decode(m_pieces.Tail(), true);  // a sequence cut short by the end
    EndText();
    m_pieces.Clear();
    m_consumed = 0;
    m_atStart = true;
    m_failed = false;
    return ok;
}

bool CUnconvertedLister::Decode(std::string_view utf8, bool last) {
    if (m_atStart && !utf8.empty()) {
        // A byte-order mark is no character of the text (the tail keeps an incomplete one).
        m_atStart = false;
        if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
            utf8.remove_prefix(3);
            // Offsets count the mark too: a first piece of the mark, two good bytes and a bad one
            // gives 3 + 2 = 5.
            m_consumed += 3;
        }
    }
    std::size_t bad = 0;
    const bool ok = Utf8ToEngine(utf8, m_decoded, bad);
    Engine(m_decoded.bytes, m_decoded.standIns);
    if (ok && !last) {
        m_consumed += utf8.size();
        return true;
    }
    if (!ok) {
        // The text ends before the invalid byte.
        m_failed = true;
        m_badOffset = m_consumed + bad;
        m_pieces.Clear();
    }
    return ok;
}

bool CUnconvertedLister::EndsWord(unsigned char c) const {
    return IsWordDelimiter(c) == 1 || c == 0 || (m_rules.lfEndsWord && c == '\n');
}

void CUnconvertedLister::Engine(std::string_view bytes, std::u32string_view standIns) {
    while (!bytes.empty()) {
        if (m_longWord) {
            const std::size_t used = FeedLongWord(bytes, standIns);
            if (m_utf8) standIns.remove_prefix(StandInsIn(bytes.substr(0, used)));
            bytes.remove_prefix(used);
            continue;
        }
        m_pending.append(bytes);
        m_pendingStandIns.append(standIns);
        bytes = {};
        Drain();
    }
}

void CUnconvertedLister::Drain() {
    while (m_pending.size() >= m_options.batchBytes) {
        std::size_t cut = LastCutPoint(m_pending, m_nWordChk, m_rules);
        if (cut == 0 && m_pending.size() >= m_options.cutBytes)
            cut = FinerCutPoint(m_pending, m_nWordChk, m_rules, m_carry);
        if (cut > 0) {
            ListPiece(cut);
            continue;
        }
        if (m_nWordChk == 1 && m_pending.size() >= m_options.cutBytes &&
            std::none_of(m_pending.begin(), m_pending.end(),
                         [this](char c) { return EndsWord(static_cast<unsigned char>(c)); })) {
            // No cut and no word end: m_pending is the start of one word.
            m_longWord = std::make_unique<LongWord>(m_options.holdBytes);
            // The converter's sink keeps this plain pointer, which holds because the LongWord
            // stays in one place on the heap and owns the converter.
            LongWord* word = m_longWord.get();
            word->start = m_place;
            word->converted = std::make_unique<CStreamConverter>(
                0, m_rules,
                [word](std::string_view converted) {
                    CheckConvertedWord(converted, word->verdict);
                },
                m_options);
            // The word now owns these bytes: left in m_pending, they would be listed a second
            // time. None of them ends a word, so FeedLongWord takes them all and its result can be
            // dropped.
            const std::string bytes = std::move(m_pending);
            const std::u32string standIns = std::move(m_pendingStandIns);
            m_pending.clear();
            m_pendingStandIns.clear();
            FeedLongWord(bytes, standIns);
        }
        return;
    }
}

void CUnconvertedLister::Typed(std::string_view bytes, std::u32string_view standIns) {
    if (m_utf8)
        m_sink.bytes(EngineToUtf8(bytes, standIns));
    else
        m_sink.bytes(bytes);
}

void CUnconvertedLister::ListPiece(std::size_t length) {
    const std::string_view piece = std::string_view(m_pending).substr(0, length);
    m_out.clear();
    m_ranges.clear();
    ConvertBytes(piece, m_nWordChk, m_rules, m_out, &m_carry, &m_ranges);
    // A run of leftover letters that a cut split goes on where the next piece begins with one.
    if (m_open && (m_ranges.empty() || m_ranges.front().inBegin != 0)) {
        m_sink.end();
        m_open = false;
    }
    std::size_t walked = 0;
    std::size_t standIns = 0;  // in piece[0, walked)
    const auto walkTo = [&](std::size_t to) {
        const std::string_view part = piece.substr(walked, to - walked);
        m_place.Walk(part);
        if (m_utf8) standIns += StandInsIn(part);  // in Shift-JIS 0xFF is a byte of the text
        walked = to;
    };
    for (const UnconvertedRange& r : m_ranges) {
        walkTo(r.inBegin);
        // An open run adds its bytes to the range already begun and is not counted again: a run
        // cut into two pieces gives one begin, two calls of bytes and one end.
        if (!m_open) {
            ++m_count;
            m_sink.begin(m_place.line, m_place.column);
        }
        const std::size_t firstStandIn = standIns;
        walkTo(r.inEnd);
        Typed(piece.substr(r.inBegin, r.inEnd - r.inBegin),
              std::u32string_view(m_pendingStandIns).substr(firstStandIn, standIns - firstStandIn));
        m_open = m_nWordChk != 1 && r.inEnd == length;
        if (!m_open) m_sink.end();
    }
    walkTo(length);
    m_pending.erase(0, length);
    m_pendingStandIns.erase(0, standIns);
}

// Takes the bytes up to the one that ends the word and returns their number; the ending byte
// itself is left for m_pending.
std::size_t CUnconvertedLister::FeedLongWord(std::string_view bytes, std::u32string_view standIns) {
    LongWord& word = *m_longWord;
    std::size_t end = 0;
    while (end < bytes.size() && !EndsWord(static_cast<unsigned char>(bytes[end]))) ++end;
    const std::string_view part = bytes.substr(0, end);
    if (!part.empty()) {
        m_place.Walk(part);
        if (m_utf8)
            word.typed.Append(EngineToUtf8(part, standIns.substr(0, StandInsIn(part))));
        else
            word.typed.Append(part);
        // The word's walk: a lead byte takes the byte after it.
        for (const char ch : part) {
            const auto b = static_cast<unsigned char>(ch);
            // The second byte of a double-byte character may have a letter's value: 0x83 0x41
            // holds no letter A.
            if (word.afterLead)
                word.afterLead = false;
            else if (IsCp932LeadByte(b))
                word.afterLead = true;
            else if (IsAsciiLetter(b))
                word.letter = true;
        }
        if (!word.verdict.keptAsTyped) word.converted->Write(part);
    }
    if (end < bytes.size()) EndLongWord();
    return end;
}

void CUnconvertedLister::EndLongWord() {
    LongWord& word = *m_longWord;
    // Finish can still send converted bytes to the sink, so the verdict is read after it.
    if (!word.verdict.keptAsTyped) word.converted->Finish();
    if (word.verdict.keptAsTyped && word.letter) {
        ++m_count;
        m_sink.begin(word.start.line, word.start.column);
        word.typed.Drain([this](std::string_view typed) { m_sink.bytes(typed); });
        m_sink.end();
    }
    m_longWord.reset();
    m_carry = {};
}

void CUnconvertedLister::EndText() {
    if (m_longWord) EndLongWord();
    if (!m_pending.empty()) ListPiece(m_pending.size());
    // ListPiece leaves a run open when it reaches the end of the piece, and here no next piece
    // will close it.
    if (m_open) m_sink.end();
    m_open = false;
    m_carry = {};
    m_place = {};
    m_pending.clear();
    m_pendingStandIns.clear();
}

}  // namespace kotoami
