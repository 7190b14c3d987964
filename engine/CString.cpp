#include "CString.h"

#include <cstring>

#include "CodePage.h"
#include "Cp932Data.h"

namespace kotoami {

namespace {

std::string_view TextBeforeNul(const char* text)
{
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// The length of the character that starts at p[i] in the process code page. A lead byte takes
// the byte after it, except the 0 that ends the string or a run of text: a 0 byte is always a
// character of its own, so nothing after it is ever read as the middle of a character.
int CharLength(const unsigned char* p, int i, int n)
{
    return IsLeadByte(p[i]) && i + 1 < n && p[i + 1] != 0 ? 2 : 1;
}

}  // namespace

CString::CString(const char* text) : m_bytes(TextBeforeNul(text)) {}

CString::CString(const char* bytes, int length)
    : m_bytes(bytes, static_cast<std::size_t>(length))
{
}

CString::CString(std::string_view bytes) : m_bytes(bytes) {}

CString::CString(std::string bytes) : m_bytes(std::move(bytes)) {}

CString& CString::operator+=(char byte)
{
    m_bytes.push_back(byte);
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_bytes.append(other.m_bytes);
    return *this;
}

CString& CString::operator+=(const char* text)
{
    m_bytes.append(TextBeforeNul(text));
    return *this;
}

void CString::MakeUpper()
{
    auto* p = reinterpret_cast<unsigned char*>(m_bytes.data());
    const int n = GetLength();

    if (ProcessCodePage() == CodePageId::Cp1252) {
        for (int i = 0; i < n && p[i] != 0; ++i)
            p[i] = cp932data::kUpper1252[p[i]];
        return;
    }

    for (int i = 0; i < n && p[i] != 0;) {
        if (!IsCp932LeadByte(p[i])) {
            if (p[i] >= 'a' && p[i] <= 'z')
                p[i] = static_cast<unsigned char>(p[i] - 'a' + 'A');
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

int CString::Replace(const char* old, const char* new_)
{
    const std::string_view oldText = TextBeforeNul(old);
    const std::string_view newText = TextBeforeNul(new_);
    if (oldText.empty())
        return 0;

    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const int n = GetLength();
    const auto oldLength = static_cast<int>(oldText.size());

    std::string result;
    int count = 0;
    int copiedUpTo = 0;  // bytes before this index are already in result
    for (int i = 0; i < n;) {
        if (n - i >= oldLength && std::memcmp(p + i, oldText.data(), oldText.size()) == 0) {
            if (count == 0)
                result.reserve(m_bytes.size());
            result.append(m_bytes, static_cast<std::size_t>(copiedUpTo),
                          static_cast<std::size_t>(i - copiedUpTo));
            result.append(newText);
            ++count;
            i += oldLength;
            copiedUpTo = i;
        } else {
            i += CharLength(p, i, n);
        }
    }
    if (count == 0)
        return 0;
    result.append(m_bytes, static_cast<std::size_t>(copiedUpTo), std::string::npos);
    m_bytes = std::move(result);
    return count;
}

bool CString::operator==(const char* text) const { return m_bytes == TextBeforeNul(text); }

}  // namespace kotoami
