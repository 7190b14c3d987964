#pragma once
// A counted byte string in the process code page, with the operations the converter relies on.
//
// Bytes are unsigned 0x00-0xFF; the length counts bytes, never characters. The byte after the
// last one always reads 0. A 0 byte may stand inside the string. MakeUpper and Replace work on
// whole characters of the process code page (see CodePage.h): a lead byte and the byte after it
// are one character, found only by walking forward from the start.

#include <string>
#include <string_view>

namespace kotoami {

class CString {
public:
    CString() = default;
    CString(const char* text);                 // the bytes before the first 0
    CString(const char* bytes, int length);    // exactly these bytes, 0 bytes included
    explicit CString(std::string_view bytes);  // exactly these bytes
    explicit CString(std::string bytes);

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }
    void Empty() { m_bytes.clear(); }

    // 0 <= i <= GetLength(); index GetLength() reads the terminating 0.
    unsigned char operator[](int i) const { return static_cast<unsigned char>(m_bytes.c_str()[i]); }
    const char* GetString() const { return m_bytes.c_str(); }
    std::string_view View() const { return m_bytes; }
    const std::string& Bytes() const { return m_bytes; }

    CString& operator+=(char byte);             // exactly one byte, whatever it is
    CString& operator+=(const CString& other);  // all GetLength() bytes of other
    CString& operator+=(const char* text);      // the bytes before the first 0

    // Upper-cases character by character up to the first 0 byte; stops at the first double-byte
    // sequence that the code page cannot map (a lead byte before the end, or a pair that is no
    // character), leaving it and everything after it unchanged.
    void MakeUpper();
    // Replaces every occurrence of old by new_, leftmost first, only at character starts, never
    // searching the inserted text again. An empty old changes nothing. Returns the count.
    int Replace(const char* old, const char* new_);

    bool operator==(const char* text) const;  // same bytes as the text before its first 0
    bool operator==(const CString& other) const { return m_bytes == other.m_bytes; }

    void Reserve(int bytes) { m_bytes.reserve(static_cast<size_t>(bytes)); }

private:
    std::string m_bytes;
};

}  // namespace kotoami
