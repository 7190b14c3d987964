#include "TextEncoding.h"

#include "Codec.h"
#include "Utf8.h"

namespace kotoami {

namespace {

constexpr char16_t kRawNul = kRawByteBase;  // the 0 byte in the edit control

}  // namespace

bool DecodeUtf8Text(std::string_view bytes, std::u16string& out) {
    out.clear();
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int length = DecodeUtf8(p + i, bytes.size() - i, cp);
        if (length == 0 || IsRawByteCodePoint(cp) || IsHeldBreakCodePoint(cp)) return false;
        if (cp == 0)
            out += kRawNul;
        else
            AppendUtf16(out, cp);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

namespace {

// UTF-16 edit-control text to UTF-8. Raw-byte code points of ASCII bytes are those bytes; a
// raw byte above 0x7F and a lone surrogate (which only a broken paste could bring) have no UTF-8
// form: each is written as U+FFFD and counted.
std::string EncodeUtf8Text(std::u16string_view text, std::size_t& unrepresentable) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t length = DecodeUtf16(text, i, cp);
        if (length == 1 && IsRawByteCodePoint(cp) && cp - kRawByteBase < 0x80) {
            out += static_cast<char>(cp - kRawByteBase);
        } else if (length == 1 && IsUtf8Unrepresentable(cp)) {
            AppendUtf8(out, kReplacementCharacter);
            ++unrepresentable;
        } else {
            AppendUtf8(out, cp);
        }
        i += length;
    }
    return out;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
    DecodedText decoded;
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        const bool bom = bytes.substr(0, kBom.size()) == kBom;
        if (DecodeUtf8Text(bom ? bytes.substr(kBom.size()) : bytes, decoded.text)) {
            decoded.encoding = TextEncoding::Utf8;
            decoded.utf8Bom = bom;
            return decoded;
        }
    }
    // ASCII bytes read alike in both encodings: such a file is UTF-8, the platform's own text
    // form, and its text is what the Shift-JIS decoder gives (0 bytes and controls kept alike).
    decoded.encoding = ascii ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
    decoded.text = Cp932ToUtf16(bytes);
    return decoded;
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding, bool utf8Bom,
                       std::size_t* unrepresentable) {
    if (unrepresentable) *unrepresentable = 0;
    if (encoding == TextEncoding::ShiftJis) return Utf16ToCp932(text, unrepresentable);
    std::string out = utf8Bom ? std::string(kBom) : std::string();
    std::size_t replaced = 0;
    out += EncodeUtf8Text(text, replaced);
    if (unrepresentable) *unrepresentable = replaced;
    return out;
}

std::size_t ReplaceUtf8Unrepresentable(std::u16string& text) {
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t length = DecodeUtf16(text, i, cp);
        if (length == 1 && IsUtf8Unrepresentable(cp)) {
            text[i] = static_cast<char16_t>(kReplacementCharacter);
            ++replaced;
        }
        i += length;
    }
    return replaced;
}

}  // namespace kotoami
