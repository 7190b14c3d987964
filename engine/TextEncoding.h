#pragma once
// The encoding of a text file, decided from its bytes, and the bytes of a text in an encoding:
// the same decisions for every front end that reads or writes the user's files.

#include <cstddef>
#include <string>
#include <string_view>

#include "Codec.h"

namespace kotoami {

// The encoding of a document's file: UTF-8 when the bytes are valid UTF-8 (ASCII only, or
// nothing at all, included), Shift-JIS otherwise.
enum class TextEncoding { ShiftJis, Utf8 };

struct DecodedText {
    TextEncoding encoding = TextEncoding::ShiftJis;
    bool utf8Bom = false;  // the file began with EF BB BF (not part of text)
    std::u16string text;   // edit-control text: every byte is kept, see Codec.h
};

// Decodes a file's bytes, choosing its encoding. EncodeText(DecodeText(b)) gives b back for
// every b (a NEC/IBM duplicate code of Shift-JIS comes back in its standard form).
DecodedText DecodeText(std::string_view bytes);

// The text of a file that DecodeText reads as UTF-8 (after its BOM): strict UTF-8 to UTF-16, a 0
// byte as its raw-byte code point. False for invalid UTF-8 and for text the edit control could
// not give back as it is (the raw-byte and held code points), out then unspecified.
bool DecodeUtf8Text(std::string_view bytes, std::u16string& out);

// The bytes of text in encoding, BOM first when asked for. unrepresentable receives the count
// of what the encoding cannot hold: for Shift-JIS the characters code page 932 cannot represent,
// which are left out; for UTF-8 the raw bytes above 0x7F (bytes of a Shift-JIS file that are no
// character) and lone surrogates, each written as U+FFFD, so that the result is valid UTF-8.
std::string EncodeText(std::u16string_view text, TextEncoding encoding, bool utf8Bom,
                       std::size_t* unrepresentable = nullptr);

constexpr char32_t kReplacementCharacter = 0xFFFD;

// What a UTF-8 save writes as U+FFFD: a code point of a UTF-16 text, a lone surrogate standing
// for itself.
constexpr bool IsUtf8Unrepresentable(char32_t cp) {
    return (cp >= 0xD800 && cp <= 0xDFFF) || (IsRawByteCodePoint(cp) && cp >= kRawByteBase + 0x80u);
}

// Replaces in text what EncodeText cannot write in UTF-8 by U+FFFD, as EncodeText writes it;
// returns the count. Line breaks and every other character stay.
std::size_t ReplaceUtf8Unrepresentable(std::u16string& text);

}  // namespace kotoami
