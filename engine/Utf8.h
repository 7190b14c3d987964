#pragma once
// The UTF-8 and UTF-16 primitives of the engine: every decision of what is valid UTF-8 and how
// a code point is written is made here, once, for the codecs of Codec.h and the file encodings
// of TextEncoding.h alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace kotoami {

// The length of the UTF-8 sequence that lead starts, as DecodeUtf8 reads it: 1 for ASCII, 2 to
// 4 for a lead byte (0xC2-0xDF, 0xE0-0xEF, 0xF0-0xF4), 0 for a byte that starts none.
constexpr int Utf8SequenceLength(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// Whether bytes are the start of a UTF-8 sequence that ends too soon: a lead byte followed by
// continuation bytes only, fewer than it needs.
inline bool IsCutUtf8Sequence(std::string_view bytes) {
    if (bytes.empty()) return false;
    const auto length =
        static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(bytes[0])));
    if (length < 2 || bytes.size() >= length) return false;
    for (std::size_t k = 1; k < bytes.size(); ++k)
        if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return false;
    return true;
}

// The length in UTF-16 code units of valid UTF-8: one for each character, two beyond U+FFFF.
inline std::size_t Utf16LengthOfUtf8(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++units;  // a character starts here
        if (b >= 0xF0) ++units;           // a surrogate pair
    }
    return units;
}

// Decodes the UTF-8 sequence at p[0..n) (n >= 1) into cp and returns its length, 1 to 4, or 0
// when it is ill-formed: a byte that cannot start a sequence, a missing or bad continuation
// byte (a sequence cut short by n included), an overlong form, a surrogate, a code point above
// U+10FFFF.
inline int DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp) {
    const unsigned char b0 = p[0];
    auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
    switch (Utf8SequenceLength(b0)) {
        case 1:
            cp = b0;
            return 1;
        case 2:
            if (!cont(1)) return 0;
            cp = static_cast<char32_t>((b0 & 0x1F) << 6 | (p[1] & 0x3F));
            return 2;
        case 3:
            if (!cont(1) || !cont(2)) return 0;
            if ((b0 == 0xE0 && p[1] < 0xA0) || (b0 == 0xED && p[1] > 0x9F)) return 0;
            cp = static_cast<char32_t>((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            return 3;
        case 4:
            if (!cont(1) || !cont(2) || !cont(3)) return 0;
            if ((b0 == 0xF0 && p[1] < 0x90) || (b0 == 0xF4 && p[1] > 0x8F)) return 0;
            cp = static_cast<char32_t>((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 |
                                       (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
            return 4;
        default:
            return 0;
    }
}

// The length of an incomplete UTF-8 sequence at the end of s (0 when s ends complete, or with
// bytes that no further byte can make valid).
inline std::size_t Utf8IncompleteTail(std::string_view s) {
    const std::size_t n = s.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[n - k]);
        if ((b & 0xC0) == 0x80) continue;
        if (b < 0xC0) return 0;
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return need > k ? k : 0;
    }
    return 0;
}

// The pieces of a UTF-8 text joined so that none ends inside a character: Take(piece) gives
// what is held back and piece, up to the end of its last complete character, and holds back an
// incomplete sequence at its end for the next piece (the view lasts until the next Take).
class Utf8Joiner {
public:
    std::string_view Take(std::string_view piece) {
        std::string_view text = piece;
        if (!m_tail.empty()) {
            m_joined.assign(m_tail);
            m_joined.append(piece);
            m_tail.clear();
            text = m_joined;
        }
        const std::size_t tail = Utf8IncompleteTail(text);
        m_tail.assign(text.substr(text.size() - tail));
        return text.substr(0, text.size() - tail);
    }
    // What is held back; at the end of the text, a sequence that the end cut short.
    const std::string& Tail() const { return m_tail; }
    void Clear() { m_tail.clear(); }

private:
    std::string m_tail;
    std::string m_joined;
};

// Writes the UTF-8 form of cp (any value below 0x110000, a lone surrogate in its three-byte
// form) at out, which has room for four bytes; returns the end of what it wrote.
inline char* PutUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | cp >> 6);
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | cp >> 12);
        *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | cp >> 18);
        *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
    char buf[4];
    out.append(buf, static_cast<std::size_t>(PutUtf8(buf, cp) - buf));
}

// Appends cp as one UTF-16 unit, or as a surrogate pair above U+FFFF.
inline void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | cp >> 10));
        out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
}

// The code point of the UTF-16 text at text[i] (i < text.size()) and its length in units: 2 for
// a surrogate pair, else 1, an unpaired surrogate standing for itself.
inline std::size_t DecodeUtf16(std::u16string_view text, std::size_t i, char32_t& cp) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        cp = static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
        return 2;
    }
    cp = u;
    return 1;
}

}  // namespace kotoami
