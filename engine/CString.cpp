#include "CString.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "CodePage.h"
#include "Cp932Data.h"

namespace kotoami {

namespace {

std::string_view TextBeforeNul(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// The lead bytes of the process code page, read once per operation: none under a single-byte
// code page.
const std::int8_t* LeadBytes() {
    static const std::array<std::int8_t, 256> none = [] {
        std::array<std::int8_t, 256> bytes{};
        bytes.fill(-1);
        return bytes;
    }();
    return ProcessCodePage() == CodePageId::Cp932 ? cp932data::kLeadIndex : none.data();
}

// The length of the character that starts at p[i] (lead from LeadBytes()). A lead byte takes
// the byte after it, except the 0 that ends the string or a run of text: a 0 byte is always a
// character of its own, so nothing after it is ever read as the middle of a character.
int CharLength(const std::int8_t* lead, const unsigned char* p, int i, int n) {
    return lead[p[i]] >= 0 && i + 1 < n && p[i + 1] != 0 ? 2 : 1;
}

// The first byte c in p[from, n), or n. Short strings (the converter's words) are searched in
// place; memchr's call costs more than it saves there.
int FindByte(const unsigned char* p, int from, int n, unsigned char c) {
    if (n - from < 16) {
        while (from < n && p[from] != c) ++from;
        return from;
    }
    const void* hit = std::memchr(p + from, c, static_cast<std::size_t>(n - from));
    return hit == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(hit) - p);
}

}  // namespace

CString::CString(const char* text) : m_bytes(TextBeforeNul(text)) {}

CString::CString(const char* bytes, int length)
    : m_bytes(bytes, static_cast<std::size_t>(length)) {}

CString::CString(std::string_view bytes) : m_bytes(bytes) {}

CString::CString(std::string bytes) : m_bytes(std::move(bytes)) {}

CString& CString::operator+=(char byte) {
    m_bytes.push_back(byte);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    m_bytes.append(other.m_bytes);
    return *this;
}

CString& CString::operator+=(const char* text) {
    m_bytes.append(TextBeforeNul(text));
    return *this;
}

void CString::MakeUpper() {
    auto* p = reinterpret_cast<unsigned char*>(m_bytes.data());
    const int n = GetLength();

    if (ProcessCodePage() == CodePageId::Cp1252) {
        for (int i = 0; i < n && p[i] != 0; ++i) p[i] = cp932data::kUpper1252[p[i]];
        return;
    }

    const std::int8_t* lead = cp932data::kLeadIndex;
    for (int i = 0; i < n && p[i] != 0;) {
        if (lead[p[i]] < 0) {
            if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<unsigned char>(p[i] - 'a' + 'A');
            ++i;
            continue;
        }
        // p[n] is the terminating 0, so p[i + 1] is always readable.
        if (p[i + 1] == 0 || !IsCp932Char(p[i], p[i + 1]))
            return;  // an unmappable sequence: it and the rest stay as they are
        const auto code = static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]);
        const std::uint16_t capital = Cp932ToUpper(code);
        p[i] = static_cast<unsigned char>(capital >> 8);
        p[i + 1] = static_cast<unsigned char>(capital & 0xFF);
        i += 2;
    }
}

int CString::Replace(const char* old, const char* new_) {
    if (old == nullptr || old[0] == '\0') return 0;

    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const int n = GetLength();
    // Most calls find not even old's first byte: that costs one memchr.
    const auto first = static_cast<unsigned char>(old[0]);
    int at = FindByte(p, 0, n, first);
    if (at == n) return 0;

    const std::size_t oldSize = std::strlen(old);
    const auto oldLength = static_cast<int>(oldSize);
    const std::int8_t* lead = LeadBytes();
    std::string_view newText;
    std::string result;
    int count = 0;
    int copiedUpTo = 0;  // bytes before this index are already in result
    int i = 0;           // a character start
    while (at < n) {
        // Walk by characters up to the byte found: it counts only at a character start.
        while (i < at) i += CharLength(lead, p, i, n);
        if (i == at) {
            if (n - i >= oldLength && std::memcmp(p + i, old, oldSize) == 0) {
                if (count == 0) {
                    newText = TextBeforeNul(new_);
                    result.reserve(m_bytes.size());
                }
                result.append(m_bytes, static_cast<std::size_t>(copiedUpTo),
                              static_cast<std::size_t>(i - copiedUpTo));
                result.append(newText);
                ++count;
                i += oldLength;
                copiedUpTo = i;
            } else {
                i += CharLength(lead, p, i, n);
            }
        }
        at = FindByte(p, i, n, first);
    }
    if (count == 0) return 0;
    result.append(m_bytes, static_cast<std::size_t>(copiedUpTo), std::string::npos);
    m_bytes = std::move(result);
    return count;
}

bool CString::operator==(const char* text) const {
    if (text == nullptr) return m_bytes.empty();
    // Byte by byte, without measuring text first: a 0 in text before the end is a difference.
    const std::size_t n = m_bytes.size();
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == '\0' || text[i] != m_bytes[i]) return false;
    return text[n] == '\0';
}

}  // namespace kotoami
