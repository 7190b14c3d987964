// Every way the fast converter finds syllable ends (AVX-512, AVX2, WebAssembly SIMD, portable)
// gives the literal converter's bytes. The full comparisons run on the default path
// (EqualityExhaustiveTest, EqualityRandomTest); here each path this build has is forced and
// checked on every run of up to four letters, on a share of the generated texts, and against the
// other path on long texts, whose syllables and words cross the blocks the walk works in; and
// the ASCII-to-UTF-8 form.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Codec.h"
#include "EqualitySupport.h"

namespace kotoami {
namespace {

using namespace testing_support;

class ConvertPaths : public SelectedPathTest {};

// The full comparisons run on the default path, which is the fastest the CPU (or the
// WebAssembly build) has.
TEST(ConvertPathChoice, TheDefaultIsTheFastestPathTheCpuHas) {
#ifdef __EMSCRIPTEN__
    const ConvertPath expected =
        IsConvertPathAvailable(ConvertPath::WasmSimd) ? ConvertPath::WasmSimd : ConvertPath::Scalar;
    EXPECT_FALSE(IsConvertPathAvailable(ConvertPath::Avx2));
    EXPECT_FALSE(IsConvertPathAvailable(ConvertPath::Avx512));
#else
    const ConvertPath expected = IsConvertPathAvailable(ConvertPath::Avx512) ? ConvertPath::Avx512
                                 : IsConvertPathAvailable(ConvertPath::Avx2) ? ConvertPath::Avx2
                                                                             : ConvertPath::Scalar;
    EXPECT_FALSE(IsConvertPathAvailable(ConvertPath::WasmSimd));
#endif
    EXPECT_EQ(PathName(DefaultConvertPath()), PathName(expected));
    // A CPU with the AVX-512 walk can take the AVX2 one, against which the tests compare it.
    if (IsConvertPathAvailable(ConvertPath::Avx512)) {
        EXPECT_TRUE(IsConvertPathAvailable(ConvertPath::Avx2));
    }
}

TEST_P(ConvertPaths, SelectingAPathTakesEffect) {
    EXPECT_EQ(SelectedConvertPath(), GetParam());
    EXPECT_TRUE(IsConvertPathAvailable(ConvertPath::Scalar));
}

TEST_P(ConvertPaths, EveryShortRunEqualsLiteral) {
    constexpr std::string_view kLetters = "ABCDEFGHIJKMNOPRSTUWYZL";
    const long letters = static_cast<long>(kLetters.size());
    // With a scale below 1 every stride-th run is compared, the offset moving with the length.
    const auto stride = static_cast<long>(std::lround(1.0 / EqualityScale()));
    int failures = 0;
    std::string run;
    for (int length = 1; length <= 4; ++length) {
        long count = 1;
        for (int j = 0; j < length; ++j) count *= letters;
        for (long index = length % stride; index < count && failures < 10; index += stride) {
            run.clear();
            for (long rest = index, j = 0; j < length; ++j, rest /= letters)
                run += kLetters[static_cast<std::size_t>(rest % letters)];
            if (index % 2 == 0) {
                for (char& c : run) c = static_cast<char>(c - 'A' + 'a');
            }
            for (const int nWordChk : {0, 1}) {
                const std::string expected = Literal(run, nWordChk, {});
                const std::string actual = Fast(run, nWordChk, {});
                if (actual != expected && ++failures <= 10)
                    ADD_FAILURE() << RulesName(nWordChk, {}) << " " << Escaped(run) << ": literal "
                                  << Escaped(expected) << ", fast " << Escaped(actual);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Every byte value before, after and inside syllables and words, near the start of the text and
// where the walk's blocks of 64 bytes meet: a byte of 0x80 and above must never pass for the
// ASCII byte of its low seven bits (0xC1 for 'A').
TEST_P(ConvertPaths, EveryByteNextToLettersEqualsLiteral) {
    const std::string prefix = std::string(60, ' ') + "ka ";
    int failures = 0;
    for (int b = 1; b < 256 && failures < 10; ++b) {
        const char c = static_cast<char>(b);
        for (const std::string& shape :
             {std::string("n") + c, c + std::string("ka"), "ky" + std::string(1, c) + "a",
              "Shi" + std::string(1, c), "kk" + std::string(1, c),
              "(a" + std::string(1, c) + "e)"}) {
            for (const std::string& text : {shape, prefix + shape}) {
                for (const int nWordChk : {0, 1}) {
                    for (const ConvertRules rules : {ConvertRules{}, ConvertRules{true, true}}) {
                        const std::string expected = Literal(text, nWordChk, rules);
                        const std::string actual = Fast(text, nWordChk, rules);
                        if (actual != expected && ++failures <= 10)
                            ADD_FAILURE() << RulesName(nWordChk, rules) << " " << Escaped(text)
                                          << ": literal " << Escaped(expected) << ", fast "
                                          << Escaped(actual);
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Texts of 1 to maxPieces generated pieces on this path, against the literal converter, or
// (for nine texts in ten when other is given) against the other path.
void ExpectTextsMatch(ConvertPath path, unsigned seed, long count, int maxPieces,
                      std::optional<ConvertPath> other) {
    std::mt19937 rng(seed);
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        std::string text;
        const int pieces = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxPieces));
        for (int k = 0; k < pieces; ++k) text += RandomText(rng);
        const int nWordChk = static_cast<int>(rng() % 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        const std::string actual = Fast(text, nWordChk, rules);
        std::string expected;
        if (!other || i % 10 == 0 || !SelectConvertPath(*other)) {
            expected = Literal(text, nWordChk, rules);
        } else {
            expected = Fast(text, nWordChk, rules);
            SelectConvertPath(path);
        }
        if (actual != expected && ++failures <= 5)
            ADD_FAILURE() << RulesName(nWordChk, rules) << " " << Escaped(text) << ": expected "
                          << Escaped(expected) << ", this path " << Escaped(actual);
    }
    EXPECT_EQ(failures, 0);
}

TEST_P(ConvertPaths, GeneratedTextsEqualLiteral) {
    ExpectTextsMatch(GetParam(), 4711, static_cast<long>(100'000 * EqualityScale()), 1, {});
}

// Long texts: mostly romaji words with the bytes that stop the walk now and then, so that
// units, words and stops fall on every position of a block.
TEST_P(ConvertPaths, LongTextsEqualTheOtherPathAndLiteral) {
    // Each vector path against the one below it, the portable path against the vector path
    // above it (AVX2, or WebAssembly SIMD).
#ifdef __EMSCRIPTEN__
    const ConvertPath other =
        GetParam() == ConvertPath::WasmSimd ? ConvertPath::Scalar : ConvertPath::WasmSimd;
#else
    const ConvertPath other = GetParam() == ConvertPath::Avx512 ? ConvertPath::Avx2
                              : GetParam() == ConvertPath::Avx2 ? ConvertPath::Scalar
                                                                : ConvertPath::Avx2;
#endif
    ExpectTextsMatch(GetParam(), 99, static_cast<long>(2'000 * EqualityScale()), 200, other);
}

// ASCII texts converted straight to UTF-8 give the code page 932 result in UTF-8, through the
// rare paths too (long syllables, words that keep a letter, CR, 0 bytes, the carry).
TEST_P(ConvertPaths, AsciiToUtf8IsTheResultInUtf8) {
    std::mt19937 rng(12);
    const auto count = static_cast<long>(20'000 * EqualityScale());
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        std::string text;
        const int pieces = 1 + static_cast<int>(rng() % (i % 10 == 0 ? 300 : 8));
        while (static_cast<int>(text.size()) < pieces * 3) {
            const std::string piece = RandomText(rng);
            for (const char c : piece)
                if (static_cast<unsigned char>(c) < 0x80) text += c;
        }
        const int nWordChk = static_cast<int>(rng() % 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        std::string cp932;
        ConvertBytes(text, nWordChk, rules, cp932);
        const std::size_t cut =
            LastCutPoint(std::string_view(text).substr(0, text.size() / 2), nWordChk, rules);
        std::string utf8;
        ConvertCarry carry;
        ConvertAsciiToUtf8(std::string_view(text).substr(0, cut), nWordChk, rules, utf8, &carry);
        ConvertAsciiToUtf8(std::string_view(text).substr(cut), nWordChk, rules, utf8, &carry);
        if (utf8 != EngineToUtf8(cp932, {}) && ++failures <= 5)
            ADD_FAILURE() << RulesName(nWordChk, rules) << " " << Escaped(text) << ": "
                          << Escaped(utf8) << ", in code page 932 " << Escaped(cp932);
    }
    EXPECT_EQ(failures, 0);
}

// A byte of 0x80 or above anywhere (at the start, after letters, after a CR, after a long
// stretch of ASCII, after the first of the pieces that a long text is converted in) throws,
// and what the call had written goes again.
TEST_P(ConvertPaths, AsciiToUtf8RefusesOtherBytesAndLeavesItsOutputAsItWas) {
#ifdef __EMSCRIPTEN__
    // The engine puts its output back in a handler of its own, which the WebAssembly module is
    // built without (it catches no exception; its binding never lets the engine throw).
    GTEST_SKIP() << "the WebAssembly build of the engine catches no exception";
#endif
    const std::string longAscii = std::string(300, 'k') + "a desu ";
    std::string pieces;
    while (pieces.size() < 100 * 1024) pieces += "kyou wa ii tenki desu ne ";
    for (const std::string& text :
         {std::string("\x82\xa0"), std::string("ka\x82\xa0"), std::string("kyou\r\x82\xa0ne"),
          longAscii + "\xe3", longAscii + longAscii + "nn\r\x80", pieces + "\x82\xa0"}) {
        for (const int nWordChk : {0, 1}) {
            std::string out = "before";
            std::vector<UnconvertedRange> ranges{{1, 2, 3, 4}};
            ConvertCarry carry{.upperStopped = true};
            EXPECT_THROW(ConvertAsciiToUtf8(text, nWordChk, {}, out, &carry, &ranges),
                         std::invalid_argument)
                << Escaped(text);
            EXPECT_EQ(out, "before") << Escaped(text);
            EXPECT_EQ(ranges, (std::vector<UnconvertedRange>{{1, 2, 3, 4}})) << Escaped(text);
            EXPECT_TRUE(carry.upperStopped) << Escaped(text);
        }
    }
}

// The ASCII start of a text: converted up to the piece that holds a byte of 0x80 or above,
// ending where the text may be cut, so that it and the rest converted apart give the text's
// bytes; all of an ASCII text; nothing, and the carry as it was, when the text begins with
// such a byte.
TEST_P(ConvertPaths, AsciiStartEndsWhereTheTextMayBeCut) {
    std::string pieces;
    while (pieces.size() < 100 * 1024) pieces += "kyou wa ii tenki desu ne (KAN'I),\r\nTSU\n";
    for (const std::string& text :
         {pieces, "\x82\xa0" + pieces, pieces + "\x82\xa0", pieces + "\r\x82\xa0" + pieces,
          pieces.substr(0, 40000) + "\xe3" + pieces.substr(0, 3000)}) {
        const std::size_t firstHigh = text.find_first_of("\x80\x82\xa0\xe3");
        for (const int nWordChk : {0, 1}) {
            const ConvertRules rules{.nulIsBoundary = true, .lfEndsWord = nWordChk == 1};
            SCOPED_TRACE(testing::Message() << nWordChk << " " << text.size() << " " << firstHigh);
            std::string out = "before";
            ConvertCarry carry{.upperStopped = false};
            const std::size_t done = ConvertAsciiStartToUtf8(text, nWordChk, rules, out, &carry);
            if (firstHigh == std::string::npos) {
                EXPECT_EQ(done, text.size());
            } else {
                EXPECT_LE(done, firstHigh);
                // Only the piece that holds the byte is left: pieces are 32 KiB.
                EXPECT_GT(done + 32 * 1024, firstHigh);
            }
            const std::string_view start = std::string_view(text).substr(0, done);
            std::string expected = "before";
            ConvertCarry expectedCarry;
            ConvertAsciiToUtf8(start, nWordChk, rules, expected, &expectedCarry);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(carry.upperStopped, expectedCarry.upperStopped);
            // The start and the rest converted apart give the whole text's bytes.
            std::string whole, apart;
            ConvertBytes(text, nWordChk, rules, whole);
            ConvertCarry cut;
            ConvertBytes(start, nWordChk, rules, apart, &cut);
            ConvertBytes(std::string_view(text).substr(done), nWordChk, rules, apart, &cut);
            EXPECT_TRUE(whole == apart);
        }
    }
    // A text that begins with such a byte: nothing written, the carry kept.
    std::string out = "before";
    ConvertCarry carry{.upperStopped = true};
    EXPECT_EQ(ConvertAsciiStartToUtf8("\xe3\x81\x82ka", 0, {}, out, &carry), 0u);
    EXPECT_EQ(out, "before");
    EXPECT_TRUE(carry.upperStopped);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvertPaths, ::testing::ValuesIn(kPathsToTest),
                         SelectedPathTest::Name);

}  // namespace
}  // namespace kotoami
