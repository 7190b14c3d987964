#pragma once
// The encoding of a text file, decided from its bytes, and the bytes of a text in an encoding:
// the same decisions for every front end that reads or writes the user's files.

#include <cstddef>
#include <string>
#include <string_view>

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

// The bytes of text in encoding, BOM first when asked for. For Shift-JIS, unrepresentable
// receives the count of characters code page 932 cannot represent, which are left out.
std::string EncodeText(std::u16string_view text, TextEncoding encoding, bool utf8Bom,
                       std::size_t* unrepresentable = nullptr);

}  // namespace kotoami
