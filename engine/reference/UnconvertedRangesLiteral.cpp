// The unconverted ranges, derived plainly (see UnconvertedRangesLiteral.h). Word-check mode
// follows the literal converter's word loop and asks it about each word alone; whole-text mode
// applies the table rows as the literal pass does, on characters that remember where in the
// input they stood, so that the letters no row takes are known by position.
#include "UnconvertedRangesLiteral.h"

#include "CString.h"
#include "CodePage.h"
#include "ConvertTextLiteral.h"
#include "RomajiTable.h"

namespace kotoami {

namespace {

// A lead byte takes the byte after it unless the string ends there or that byte is 0.
std::size_t CharLength(std::string_view s, std::size_t i) {
    return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != 0 ? 2
                                                                                             : 1;
}

// The length of converted bytes in the result's encoding.
std::size_t OutLength(std::string_view cp932, bool utf8) {
    if (!utf8) return cp932.size();
    std::size_t length = 0;
    for (std::size_t i = 0; i < cp932.size(); i += CharLength(cp932, i)) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        const std::int32_t c = CharLength(cp932, i) == 2
                                   ? Cp932DecodePair(b, static_cast<unsigned char>(cp932[i + 1]))
                                   : b;
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return length;
}

struct Builder {
    bool utf8;
    LiteralRanges result;
    std::size_t in = 0;   // where the next piece stands in the input
    std::size_t out = 0;  // and in the result

    // Appends a piece of the result that stands for the next inLength bytes of the input;
    // unconverted: it is a range.
    void Put(std::string_view converted, std::size_t inLength, bool unconverted) {
        const std::size_t outLength = OutLength(converted, utf8);
        if (unconverted) {
            std::vector<UnconvertedRange>& r = result.ranges;
            if (!r.empty() && r.back().inEnd == in && r.back().outEnd == out) {
                r.back().inEnd += inLength;
                r.back().outEnd += outLength;
            } else {
                r.push_back({in, in + inLength, out, out + outLength});
            }
        }
        result.converted += converted;
        in += inLength;
        out += outLength;
    }
};

bool HoldsAsciiLetter(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); i += CharLength(word, i)) {
        const char c = word[i];
        if (CharLength(word, i) == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return true;
    }
    return false;
}

void Words(std::string_view t, bool lfEndsWord, Builder& b) {
    const std::size_t n = t.size();
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        const bool endsWord = i == n || IsWordDelimiter(static_cast<unsigned char>(t[i])) == 1 ||
                              (lfEndsWord && t[i] == '\n');
        if (!endsWord) continue;
        const std::string_view typed = t.substr(wordStart, i - wordStart);
        // The word alone in whole-text mode is the word upper-cased and passed over the table.
        CString word(typed);
        ConvertTextLiteral(word, 0);
        const bool kept = IsFullyConverted(word) != 1;
        b.Put(kept ? typed : word.View(), typed.size(), kept && HoldsAsciiLetter(typed));
        if (i < n) {
            std::size_t end = i + 1;
            // The character after a CR is copied as typed, a double-byte one whole.
            if (t[i] == '\r' && end < n) {
                ++end;
                const auto trail = end < n ? static_cast<unsigned char>(t[end]) : 0;
                if (IsLeadByte(static_cast<unsigned char>(t[end - 1])) && end < n &&
                    ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)))
                    ++end;
            }
            b.Put(t.substr(i, end - i), end - i, false);
            i = end - 1;
        }
        wordStart = i + 1;
    }
}

void WholeText(std::string_view text, Builder& b) {
    CString upper(text);
    upper.MakeUpper();
    const std::string_view u = upper.View();
    // The characters of the text, each with the input bytes it stands for; taken: a row's value.
    struct Char {
        std::string bytes;
        std::size_t inLength;
        bool taken;
    };
    std::vector<Char> chars;
    for (std::size_t i = 0; i < u.size(); i += CharLength(u, i))
        chars.push_back({std::string(u.substr(i, CharLength(u, i))), CharLength(u, i), false});
    for (const RomajiRow& row : g_RomajiTable) {
        const std::string_view key = row.key.GetString();
        for (std::size_t c = 0; c + key.size() <= chars.size(); ++c) {
            bool match = true;
            for (std::size_t k = 0; k < key.size() && match; ++k)
                match = !chars[c + k].taken && chars[c + k].bytes == key.substr(k, 1);
            if (!match) continue;
            chars[c] = {row.value.GetString(), key.size(), true};
            chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(c + 1),
                        chars.begin() + static_cast<std::ptrdiff_t>(c + key.size()));
        }
        if (row.key == "N") break;
    }
    for (const Char& c : chars) {
        const bool capital =
            !c.taken && c.bytes.size() == 1 && c.bytes[0] >= 'A' && c.bytes[0] <= 'Z';
        b.Put(c.bytes, c.inLength, capital);
    }
}

}  // namespace

LiteralRanges UnconvertedRangesLiteral(std::string_view text, int nWordChk, ConvertRules rules,
                                       bool utf8) {
    Builder b{utf8, {}};
    auto piece = [&](std::string_view p) {
        if (nWordChk == 1)
            Words(p, rules.lfEndsWord, b);
        else
            WholeText(p, b);
    };
    if (!rules.nulIsBoundary) {
        piece(text);
        return b.result;
    }
    // Each run between 0 bytes is a text of its own; the 0 bytes are copied through.
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = text.find('\0', start);
        piece(text.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos) break;
        b.Put(std::string_view("\0", 1), 1, false);
        start = nul + 1;
    }
    return b.result;
}

}  // namespace kotoami
