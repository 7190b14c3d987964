#pragma once
// Helpers of the tests that hold the fast converter against the literal one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FastConverter.h"
#include "RomajiTable.h"
#include "WordPieces.h"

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

// Pieces a text is made of. Romaji syllables come from the table's own keys.
inline const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p = {
            // letters no key takes, and short romaji that meets the row order
            "L",
            "Q",
            "V",
            "X",
            "N",
            "NN",
            "Y",
            "W",
            "C",
            "TT",
            "SS",
            "KK",
            // the five delimiters, line breaks, TAB
            " ",
            ",",
            "(",
            ")",
            "\r",
            "\r\n",
            "\n",
            "\t",
            // digits, ASCII punctuation, the apostrophe
            "1",
            "7",
            ".",
            "!",
            "?",
            "-",
            "'",
            "\"",
            "@",
            "[",
            "~",
            // hiragana, katakana (ア 0x8341 and ヂ 0x8361 have letter-like second bytes), モ
            // (second byte 0x82)
            "\x82\xa0",
            "\x82\xf1",
            "\x82\xc1",
            "\x83\x41",
            "\x83\x61",
            "\x83\x4a",
            "\x83\x82",
            // full-width ａ, Ａ, ０ and the marks 、 。 ！ and the full-width space
            "\x82\x81",
            "\x82\x60",
            "\x82\x4f",
            "\x81\x41",
            "\x81\x42",
            "\x81\x49",
            "\x81\x40",
            // Greek small α ω, Cyrillic small а я, and their capitals
            "\x83\xbf",
            "\x83\xd6",
            "\x84\x70",
            "\x84\x91",
            "\x83\x9f",
            "\x84\x40",
            // half-width katakana, single bytes that are no lead byte, a pair that is no
            // character
            "\xb1",
            "\xdf",
            "\x80",
            "\xa0",
            "\xfd",
            "\x85\x40",
            // lone lead bytes (before whatever follows, or at the very end)
            "\x82",
            "\x83",
            "\x81",
            "\xfc",
            // the 0 byte
            std::string(1, '\0'),
        };
        for (const RomajiRow& row : g_RomajiTable) p.push_back(row.key.GetString());
        return p;
    }();
    return pieces;
}

inline std::string RandomText(std::mt19937& rng) {
    const auto& pieces = Pieces();
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    const int count = static_cast<int>(rng() % 16);
    std::string text;
    for (int k = 0; k < count; ++k) {
        std::string piece = pieces[pick(rng)];
        // Letters in either case, mostly small as typed.
        for (char& c : piece) {
            if (c >= 'A' && c <= 'Z' && rng() % 4 != 0) c = static_cast<char>(c - 'A' + 'a');
        }
        text += piece;
    }
    return text;
}

// The cuts inside runs (WordPieces.h) of text: every p after a character that the converter's
// walk from the start reaches, when it is a pair that is a character of code page 932 or one
// byte above 0x7F that is no lead byte.
inline std::vector<std::size_t> RunCuts(std::string_view text) {
    std::vector<std::size_t> cuts;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const bool pair = IsCp932LeadByte(p[i]) && i + 1 < n && p[i + 1] != 0;
        const bool cut =
            pair ? IsCp932Char(p[i], p[i + 1]) : p[i] >= 0x80 && !IsCp932LeadByte(p[i]);
        i += pair ? 2 : 1;
        if (cut) cuts.push_back(i);
    }
    return cuts;
}

// The cuts between syllables (IsSyllableCut) of text: every p after an ASCII byte that the
// bytes around it allow.
inline std::vector<std::size_t> SyllableCuts(std::string_view text) {
    std::vector<std::size_t> cuts;
    for (std::size_t p = 1; p < text.size(); ++p) {
        const auto before = static_cast<unsigned char>(text[p - 1]);
        if (before < 0x80 && IsSyllableCut(before, text.substr(p, kSyllableLookahead), {}))
            cuts.push_back(p);
    }
    return cuts;
}

// RandomText with long runs of letters between its pieces, as romaji without delimiters comes:
// syllables, N and NN before vowels and Y, doubled consonants, consonants no syllable takes,
// in either case.
inline std::string TextWithLetterRuns(std::mt19937& rng) {
    static const std::string_view letters = "aiueonnnnyyykkssttchxqzNNAKY";
    std::string text;
    for (int k = 0; k < 4; ++k) {
        for (int i = static_cast<int>(rng() % 48); i > 0; --i)
            text += letters[rng() % letters.size()];
        text += RandomText(rng);
    }
    return text;
}

// Some of the cuts, at random, in order.
inline std::vector<std::size_t> SomeOf(const std::vector<std::size_t>& cuts, std::mt19937& rng) {
    std::vector<std::size_t> some;
    for (const std::size_t cut : cuts)
        if (rng() % 3 == 0) some.push_back(cut);
    return some;
}

// Some of the cuts inside runs and between syllables of word, at random, in order, and the
// word's end.
inline std::vector<std::size_t> SomeWordCuts(std::string_view word, std::mt19937& rng) {
    std::vector<std::size_t> cuts = SomeOf(RunCuts(word), rng);
    for (const std::size_t cut : SomeOf(SyllableCuts(word), rng)) cuts.push_back(cut);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(word.size());
    return cuts;
}

// word converted with ConvertWordPiece in the pieces that end at cuts; the carry after it.
inline WordCarry ConvertWordInPieces(std::string_view word, const std::vector<std::size_t>& cuts,
                                     std::string& converted) {
    WordCarry carry;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        ConvertWordPiece(word.substr(from, cut - from), converted, carry);
        from = cut;
    }
    return carry;
}

inline std::string PathName(ConvertPath path) {
    switch (path) {
        case ConvertPath::Scalar:
            return "Scalar";
        case ConvertPath::Avx2:
            return "Avx2";
        case ConvertPath::WasmSimd:
            return "WasmSimd";
        case ConvertPath::Avx512:
            return "Avx512";
    }
    return "Unknown";
}

// The paths of an x86-64 build, for the tests instantiated on each of them.
// The walks a build of this platform has: the WebAssembly build the portable one and its SIMD
// walk, an x86-64 build the portable one and the vector walks (each skipped where the CPU lacks
// it).
#ifdef __EMSCRIPTEN__
inline const std::vector<ConvertPath> kPathsToTest = {ConvertPath::Scalar, ConvertPath::WasmSimd};
#else
inline const std::vector<ConvertPath> kPathsToTest = {ConvertPath::Scalar, ConvertPath::Avx2,
                                                      ConvertPath::Avx512};
#endif

// Selects the converter's path (the test's parameter) for the test's lifetime; skips the test
// where the CPU lacks it. ctest runs each test in a process of its own.
class SelectedPathTest : public ::testing::TestWithParam<ConvertPath> {
protected:
    void SetUp() override {
        if (!SelectConvertPath(GetParam()))
            GTEST_SKIP() << "this CPU lacks the " << PathName(GetParam()) << " path";
    }
    void TearDown() override { SelectConvertPath(DefaultConvertPath()); }

public:
    static std::string Name(const ::testing::TestParamInfo<ConvertPath>& param) {
        return PathName(param.param);
    }
};

}  // namespace kotoami::testing_support
