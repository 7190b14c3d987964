// The unconverted ranges that the fast converter notes (FastConverter.h) against the ones
// derived plainly from the literal converter (UnconvertedRangesLiteral.h), on every path, in
// code page 932 and straight to UTF-8, at once and in pieces; and a few texts by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EqualitySupport.h"
#include "UnconvertedRangesLiteral.h"

namespace kotoami {

void PrintTo(const UnconvertedRange& r, std::ostream* os) {
    *os << "in [" << r.inBegin << ", " << r.inEnd << ") out [" << r.outBegin << ", " << r.outEnd
        << ")";
}

namespace {

using namespace testing_support;
using Ranges = std::vector<UnconvertedRange>;

std::string Show(const Ranges& ranges) {
    std::ostringstream os;
    for (const UnconvertedRange& r : ranges) {
        PrintTo(r, &os);
        os << "; ";
    }
    return os.str();
}

// The ranges of one call, which appends to a result and to a list that already hold something:
// the call's offsets count from where it began, and what the list held stays as it was.
Ranges FastRanges(std::string_view text, int nWordChk, ConvertRules rules, bool utf8,
                  std::string* converted = nullptr) {
    std::string out = "xyz";
    const UnconvertedRange callers{0, 3, 0, 3};
    Ranges ranges{callers};
    if (utf8)
        ConvertAsciiToUtf8(text, nWordChk, rules, out, nullptr, &ranges);
    else
        ConvertBytes(text, nWordChk, rules, out, nullptr, &ranges);
    EXPECT_EQ(ranges.front(), callers);
    ranges.erase(ranges.begin());
    if (converted != nullptr) *converted = out.substr(3);
    return ranges;
}

// The ranges of text converted in pieces cut at cuts (in order), the carry handed on, joined.
Ranges PieceRanges(std::string_view text, std::vector<std::size_t> cuts, int nWordChk,
                   ConvertRules rules, bool utf8) {
    cuts.push_back(text.size());
    std::string out;
    ConvertCarry carry;
    Ranges joined;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        const std::size_t outFrom = out.size();
        Ranges ranges;
        const std::string_view piece = text.substr(from, cut - from);
        if (utf8)
            ConvertAsciiToUtf8(piece, nWordChk, rules, out, &carry, &ranges);
        else
            ConvertBytes(piece, nWordChk, rules, out, &carry, &ranges);
        JoinUnconvertedRanges(joined, ranges, from, outFrom);
        from = cut;
    }
    return joined;
}

std::string AsciiOnly(const std::string& text) {
    std::string ascii;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    return ascii;
}

// Texts of every length: a few generated pieces, long runs of letters, or many pieces that
// cross the 64-byte blocks of the walk.
std::string RangesText(std::mt19937& rng, long i) {
    if (i % 4 == 1) return TextWithLetterRuns(rng);
    std::string text;
    const int pieces = 1 + static_cast<int>(rng() % (i % 16 == 0 ? 40 : 3));
    for (int k = 0; k < pieces; ++k) text += RandomText(rng);
    return text;
}

TEST(UnconvertedRanges, HandCases) {
    struct Case {
        std::string text;
        int nWordChk;
        // Each range as its typed bytes and its bytes in the result, in code page 932.
        std::vector<std::pair<std::string, std::string>> ranges;
    };
    const Case cases[] = {
        // a name and a typo among words
        {" Los Angels ", 1, {{"Los", "Los"}, {"Angels", "Angels"}}},
        {" Los Angels ", 0, {{"L", "L"}, {"s", "S"}, {"ls", "LS"}}},
        {"yoroshiku onegaishimsu ne", 1, {{"onegaishimsu", "onegaishimsu"}}},
        {"yoroshiku onegaishimsu ne", 0, {{"m", "M"}}},
        {"matcha", 0, {{"t", "T"}}},
        {"kwa la", 0, {{"k", "K"}, {"l", "L"}}},
        {"Los\r\nAngels,ka", 1, {{"Los", "Los"}, {"Angels", "Angels"}}},
        // kept as typed with a letter: marked; without one (ア's second byte is 0x41): not
        {"desu\x81\x42", 1, {{"desu\x81\x42", "desu\x81\x42"}}},  // desu。
        {"desu\x81\x42", 0, {}},
        {"\x83\x41", 1, {}},                                // ア
        {"\x83\x41ka", 1, {{"\x83\x41ka", "\x83\x41ka"}}},  // アka
        {"\x83\x41la", 0, {{"l", "L"}}},
        {"123 ka", 1, {}},
        // the character after a CR is copied as typed and belongs to no word
        {"ka\rki", 1, {}},
        {"la\rla", 1, {{"la", "la"}}},
        // words and texts on each side of a 0 byte
        {std::string("la\0la", 5), 0, {{"l", "L"}, {"l", "L"}}},
        {"", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.text) + " " + RulesName(c.nWordChk, {true, false}));
        for (const bool utf8 : {false, true}) {
            if (utf8 && !IsAscii(c.text)) continue;
            std::string out;
            const Ranges ranges = FastRanges(c.text, c.nWordChk, {true, false}, utf8, &out);
            std::vector<std::pair<std::string, std::string>> actual;
            for (const UnconvertedRange& r : ranges)
                actual.emplace_back(c.text.substr(r.inBegin, r.inEnd - r.inBegin),
                                    out.substr(r.outBegin, r.outEnd - r.outBegin));
            EXPECT_EQ(actual, c.ranges) << (utf8 ? "UTF-8" : "code page 932");
        }
    }
    // The result's offsets are in its own encoding: お is two bytes in code page 932, three in
    // UTF-8.
    EXPECT_EQ(FastRanges("Los", 0, {}, false), (Ranges{{0, 1, 0, 1}, {2, 3, 3, 4}}));
    EXPECT_EQ(FastRanges("Los", 0, {}, true), (Ranges{{0, 1, 0, 1}, {2, 3, 4, 5}}));
}

class RangesPaths : public SelectedPathTest {};

TEST_P(RangesPaths, GeneratedTextsGiveTheLiteralRanges) {
    std::mt19937 rng(1901);
    const auto count = static_cast<long>(10'000 * EqualityScale());
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        const std::string generated = RangesText(rng, i);
        const int nWordChk = rng() % 2 == 0 ? 1 : (rng() % 2 == 0 ? 0 : 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        for (const bool utf8 : {false, true}) {
            const std::string text = utf8 ? AsciiOnly(generated) : generated;
            const LiteralRanges expected = UnconvertedRangesLiteral(text, nWordChk, rules, utf8);
            ASSERT_EQ(expected.converted, Literal(text, nWordChk, rules)) << Escaped(text);
            const Ranges actual = FastRanges(text, nWordChk, rules, utf8);
            if (actual != expected.ranges && ++failures <= 5)
                ADD_FAILURE() << RulesName(nWordChk, rules) << (utf8 ? " UTF-8 " : " ")
                              << Escaped(text) << ": literal " << Show(expected.ranges) << "fast "
                              << Show(actual);
        }
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, RangesPaths, ::testing::ValuesIn(kPathsToTest),
                         SelectedPathTest::Name);

// A text cut at its cut points (and in whole-text mode inside runs and between syllables), its
// pieces' ranges joined where they touch, gives the ranges of the whole text.
TEST(UnconvertedRanges, PiecesGiveTheWholeTextsRanges) {
    std::mt19937 rng(1902);
    const auto count = static_cast<long>(10'000 * EqualityScale());
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        const int nWordChk = static_cast<int>(rng() % 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        const bool utf8 = i % 3 == 0;
        const std::string text = utf8 ? AsciiOnly(TextWithLetterRuns(rng)) : RangesText(rng, i);
        std::vector<std::size_t> cuts;
        for (std::size_t p = 1; p < text.size(); ++p)
            if (LastCutPoint(std::string_view(text).substr(0, p), nWordChk, rules) == p &&
                rng() % 2 == 0)
                cuts.push_back(p);
        if (nWordChk != 1) {
            for (const std::size_t cut : SomeOf(RunCuts(text), rng)) cuts.push_back(cut);
            for (const std::size_t cut : SomeOf(SyllableCuts(text), rng)) cuts.push_back(cut);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const Ranges expected = UnconvertedRangesLiteral(text, nWordChk, rules, utf8).ranges;
        const Ranges actual = PieceRanges(text, cuts, nWordChk, rules, utf8);
        if (actual != expected && ++failures <= 5)
            ADD_FAILURE() << RulesName(nWordChk, rules) << (utf8 ? " UTF-8 " : " ") << Escaped(text)
                          << " in " << cuts.size() + 1 << " pieces: literal " << Show(expected)
                          << "pieces " << Show(actual);
    }
    EXPECT_EQ(failures, 0);
}

// A word in pieces (WordPieces.h) is unconverted when its carry ends kept as typed and with a
// letter: the same verdict as the word's own range.
TEST(UnconvertedRanges, WordPiecesGiveTheWordsVerdict) {
    std::mt19937 rng(1903);
    const auto count = static_cast<long>(20'000 * EqualityScale());
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        std::string word;
        for (const char c : i % 2 == 0 ? TextWithLetterRuns(rng) : RandomText(rng))
            if (IsWordDelimiter(static_cast<unsigned char>(c)) == 0 && c != '\0' && c != '\n')
                word += c;
        const std::vector<std::size_t> cuts = SomeWordCuts(word, rng);
        std::string converted;
        const WordCarry carry = ConvertWordInPieces(word, cuts, converted);
        const bool expected = !UnconvertedRangesLiteral(word, 1, {}).ranges.empty();
        if ((carry.keptAsTyped && carry.letter) != expected && ++failures <= 5)
            ADD_FAILURE() << Escaped(word) << " in " << cuts.size() << " pieces: kept "
                          << carry.keptAsTyped << ", letter " << carry.letter << ", literal "
                          << expected;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace kotoami
