#pragma once
// Helpers of the tests that hold the fast converter against the literal one.

#include <cstdlib>
#include <string>
#include <string_view>

#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FastConverter.h"

namespace kotoami::testing_support {

// KOTOAMI_EQUALITY_SCALE (0 < scale <= 1, default 1) thins out the exhaustive and random
// comparisons for slow builds such as the sanitizer build.
inline double EqualityScale() {
    const char* text = std::getenv("KOTOAMI_EQUALITY_SCALE");
    if (text == nullptr || *text == '\0') return 1.0;
    const double scale = std::strtod(text, nullptr);
    return scale > 0 && scale <= 1 ? scale : 1.0;
}

inline std::string Literal(std::string_view text, int nWordChk, ConvertRules rules) {
    CString s(text);
    ConvertTextLiteral(s, nWordChk, rules);
    return std::string(s.View());
}

inline std::string Fast(std::string_view text, int nWordChk, ConvertRules rules) {
    CString s(text);
    ConvertText(s, nWordChk, rules);
    return std::string(s.View());
}

// A text as C-style escapes, so that any byte shows in a failure message.
inline std::string Escaped(std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out + "\"";
}

inline std::string RulesName(int nWordChk, ConvertRules rules) {
    std::string name = nWordChk == 1 ? "word-check" : "whole-text";
    if (rules.nulIsBoundary) name += " +0-boundary";
    if (rules.lfEndsWord) name += " +lone-LF";
    return name;
}

}  // namespace kotoami::testing_support
