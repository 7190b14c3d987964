#pragma once
// Lossless Unicode edges of the engine.
//
// Text from UTF-8 files and from the edit control is Unicode; the converter works on code page
// 932 bytes. Every character that CP932 cannot represent (and every character that encodes to
// the byte 0xFF) goes to the converter as the inert stand-in byte 0xFF and is kept aside in
// order; decoding the converted bytes puts each one back. 0xFF is a single-byte character of
// code page 932 that is no letter and no delimiter and never a trail byte, and the converter
// neither creates nor drops nor reorders such bytes, so stand-ins come back in order.
//
// In the edit control, bytes that are no character of code page 932 (a lone lead byte, a pair
// that is no character, the 0 byte) travel as the reserved code points kRawByteBase + byte,
// which map back to exactly those bytes.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace kotoami {

constexpr unsigned char kStandInByte = 0xFF;
constexpr char16_t kRawByteBase = 0xF700;  // U+F700..U+F7FF: no CP932 character decodes there
constexpr bool IsRawByteCodePoint(char32_t cp) {
    return cp >= kRawByteBase && cp <= kRawByteBase + 0xFF;
}
// Characters the edit control would turn into line breaks (U+2029, U+FDD0, U+FDD1) are held in
// it as the reserved code points U+F6F0..U+F6F2, in that order; no CP932 character decodes there.
constexpr char16_t kHeldBreakBase = 0xF6F0;
constexpr char16_t kHeldBreaks[] = {0x2029, 0xFDD0, 0xFDD1};
constexpr bool IsHeldBreakCodePoint(char32_t cp) {
    return cp >= kHeldBreakBase && cp < kHeldBreakBase + std::size(kHeldBreaks);
}

struct EngineText {
    std::string bytes;        // CP932, stand-ins as 0xFF
    std::u32string standIns;  // the characters behind the stand-ins, in order
};

// UTF-8 to engine text. Returns false, with badOffset at the first invalid byte, for invalid
// UTF-8 (overlong forms, surrogates, code points above U+10FFFF, truncated sequences).
bool Utf8ToEngine(std::string_view utf8, EngineText& out, std::size_t& badOffset);
// Converted engine bytes back to UTF-8, stand-ins consumed in order.
std::string EngineToUtf8(std::string_view bytes, std::u32string_view standIns);

// Edit-control text (UTF-16, raw-byte code points allowed) to engine text, and back.
void Utf16ToEngine(std::u16string_view text, EngineText& out);
std::u16string EngineToUtf16(std::string_view bytes, std::u32string_view standIns);

// Shift-JIS file bytes to edit-control text and back, without stand-ins: undecodable bytes
// become raw-byte code points; characters CP932 cannot represent are counted, not dropped (each
// is written as nothing and the count tells the caller to ask before saving).
std::u16string Cp932ToUtf16(std::string_view bytes);
std::string Utf16ToCp932(std::u16string_view text, std::size_t* unrepresentable = nullptr);

// Whether bytes read from a text decode as code page 932 with at least one double-byte
// character: every lead byte forms a character with the byte after it. A lead byte as the very
// last byte counts as a character that the end of what was read cut in two.
bool DecodesAsCp932WithPair(std::string_view bytes);

// UTF-16 indexes of byte offsets in engine bytes, counted as EngineToUtf16 decodes them (the
// bytes and standIns stay as they are while the counter is used); offsets are asked for in
// increasing order.
class EngineUtf16Counter {
public:
    EngineUtf16Counter(std::string_view bytes, std::u32string_view standIns)
        : m_bytes(bytes), m_standIns(standIns) {}

    std::size_t At(std::size_t offset);

private:
    std::string_view m_bytes;
    std::u32string_view m_standIns;
    std::size_t m_at = 0;
    std::size_t m_units = 0;
    std::size_t m_nextStandIn = 0;
};

// Whether every value of the romaji table is hiragana: then the converted result of an ASCII
// text holds ASCII bytes (the 0 byte included) and hiragana pairs only (0x82 0x9F to 0x82 0xF1,
// U+3041 to U+3093), a byte of 0x82 or below standing for one code unit and a trail byte for
// none.
bool IsRomajiTableHiragana();

// The converted result of an ASCII text (IsRomajiTableHiragana) as UTF-16 code units at out,
// which has room for one unit per byte; returns the end. bytes[bytes.size()] is read (a
// std::string's terminating 0).
char16_t* HiraganaResultToUtf16(const std::string& bytes, char16_t* out);

}  // namespace kotoami
