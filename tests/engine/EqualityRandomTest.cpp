// Generated texts in both modes, with and without the two rules: the fast converter gives what
// the literal one gives. The texts mix romaji in both cases with everything that meets it in
// real text and everything that upsets character boundaries or upper-casing. A failure is
// shrunk to the smallest text that still fails before it is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CodePage.h"
#include "EqualitySupport.h"
#include "RomajiTable.h"
#include "WordPieces.h"

namespace kotoami {
namespace {

using namespace testing_support;

constexpr int kShards = 20;
constexpr long kTextsPerShard = 50'000;  // a million texts in all

bool Differs(const std::string& text, int nWordChk, ConvertRules rules) {
    return Literal(text, nWordChk, rules) != Fast(text, nWordChk, rules);
}

// Removes ranges of bytes, longest first, as long as the text still fails.
std::string Shrink(std::string text, int nWordChk, ConvertRules rules) {
    for (std::size_t width = text.size(); width > 0; width /= 2) {
        for (std::size_t at = 0; at + width <= text.size();) {
            std::string shorter = text;
            shorter.erase(at, width);
            if (Differs(shorter, nWordChk, rules))
                text = std::move(shorter);
            else
                ++at;
        }
    }
    return text;
}

class RandomTexts : public ::testing::TestWithParam<int> {};

TEST_P(RandomTexts, FastEqualsLiteral) {
    std::mt19937 rng(static_cast<std::mt19937::result_type>(20240 + GetParam()));
    const auto count = static_cast<long>(kTextsPerShard * EqualityScale());
    int failures = 0;
    for (long i = 0; i < count && failures < 5; ++i) {
        const std::string text = RandomText(rng);
        const int nWordChk = rng() % 2 == 0 ? 1 : (rng() % 2 == 0 ? 0 : 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        if (!Differs(text, nWordChk, rules)) continue;
        ++failures;
        const std::string small = Shrink(text, nWordChk, rules);
        ADD_FAILURE() << RulesName(nWordChk, rules) << " " << Escaped(small) << ": literal "
                      << Escaped(Literal(small, nWordChk, rules)) << ", fast "
                      << Escaped(Fast(small, nWordChk, rules)) << " (found as " << Escaped(text)
                      << ")";
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomTexts, ::testing::Range(0, kShards));

// The streaming contract of ConvertBytes: a text cut at the points that LastCutPoint finds,
// converted piece by piece with the carry handed on, equals the text converted at once.
TEST(ConvertBytesPieces, CutPointsGiveTheWholeResult) {
    std::mt19937 rng(7);
    int failures = 0;
    for (int i = 0; i < 20'000 && failures < 5; ++i) {
        std::string text;
        for (int k = 0; k < 4; ++k) text += RandomText(rng);
        const int nWordChk = static_cast<int>(rng() % 2);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        std::string whole;
        ConvertBytes(text, nWordChk, rules, whole);

        // Cut at the last cut point before a random position, again and again.
        std::string pieces;
        ConvertCarry carry;
        std::string_view rest = text;
        int cuts = 0;
        while (!rest.empty()) {
            const std::size_t limit = 1 + rng() % rest.size();
            std::size_t cut = LastCutPoint(rest.substr(0, limit), nWordChk, rules);
            if (cut == 0 || rng() % 8 == 0)
                cut = rest.size();
            else
                ++cuts;
            ConvertBytes(rest.substr(0, cut), nWordChk, rules, pieces, &carry);
            rest.remove_prefix(cut);
        }
        if (pieces != whole) {
            ++failures;
            ADD_FAILURE() << RulesName(nWordChk, rules) << " " << Escaped(text) << " in "
                          << cuts + 1 << " pieces: " << Escaped(pieces) << ", at once "
                          << Escaped(whole);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Whole-text mode: a text cut inside its runs, between syllables and at its cut points, converted
// piece by piece with the carry handed on, equals the text converted at once.
TEST(ConvertBytesPieces, CutsInsideRunsGiveTheWholeResult) {
    std::mt19937 rng(11);
    int failures = 0;
    const auto count = static_cast<long>(20'000 * EqualityScale());
    for (long i = 0; i < count && failures < 5; ++i) {
        const std::string text = TextWithLetterRuns(rng);
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        std::vector<std::size_t> cuts = SomeOf(RunCuts(text), rng);
        for (const std::size_t cut : SomeOf(SyllableCuts(text), rng)) cuts.push_back(cut);
        for (std::size_t p = 1; p <= text.size(); ++p)
            if (LastCutPoint(std::string_view(text).substr(0, p), 0, rules) == p && rng() % 3 == 0)
                cuts.push_back(p);
        std::sort(cuts.begin(), cuts.end());
        std::string pieces;
        ConvertCarry carry;
        std::size_t from = 0;
        cuts.push_back(text.size());
        for (const std::size_t cut : cuts) {
            ConvertBytes(std::string_view(text).substr(from, cut - from), 0, rules, pieces, &carry);
            from = cut;
        }
        const std::string whole = Literal(text, 0, rules);
        if (pieces != whole) {
            ++failures;
            ADD_FAILURE() << RulesName(0, rules) << " " << Escaped(text) << " in " << cuts.size()
                          << " pieces: " << Escaped(pieces) << ", at once " << Escaped(whole);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Word-check mode: a word cut inside its runs and between syllables, its pieces converted with the
// carry handed on and the verdict applied at its end, equals the word converted at once.
TEST(WordPieces, PiecesOfAWordGiveTheWord) {
    std::mt19937 rng(12);
    int failures = 0;
    const auto count = static_cast<long>(20'000 * EqualityScale());
    for (long i = 0; i < count && failures < 5; ++i) {
        const ConvertRules rules{rng() % 2 == 0, rng() % 2 == 0};
        std::string word;
        for (const char c : TextWithLetterRuns(rng))
            if (IsWordDelimiter(static_cast<unsigned char>(c)) == 0 &&
                !(rules.nulIsBoundary && c == '\0') && !(rules.lfEndsWord && c == '\n'))
                word += c;
        const std::vector<std::size_t> cuts = SomeWordCuts(word, rng);
        std::string converted;
        const WordCarry carry = ConvertWordInPieces(word, cuts, converted);
        const std::string pieces = carry.keptAsTyped ? word : converted;
        const std::string whole = Literal(word, 1, rules);
        if (pieces != whole) {
            ++failures;
            ADD_FAILURE() << RulesName(1, rules) << " " << Escaped(word) << " in " << cuts.size()
                          << " pieces: " << Escaped(pieces) << ", at once " << Escaped(whole);
        }
    }
    EXPECT_EQ(failures, 0);
}

// The cut points themselves, on a few texts where a wrong one would show.
TEST(ConvertBytesPieces, LastCutPoint) {
    struct Case {
        std::string text;
        int nWordChk;
        ConvertRules rules;
        std::size_t cut;
    };
    const Case cases[] = {
        // word-check mode: after a delimiter other than CR
        {"ka ki", 1, {}, 3},
        {"ka,ki(ku", 1, {}, 6},
        {"ka\r", 1, {}, 0},        // the character after a CR belongs to the CR ...
        {"ka\rki", 1, {}, 4},      // ... and to no word: a new one starts after it
        {"ka\r\nki", 1, {}, 4},    // so after the LF of CR LF
        {"ka\r\rki", 1, {}, 4},    // a CR copied after a CR is no delimiter
        {"ka\r\r\rki", 1, {}, 4},  // the third CR is one again, and takes the k
        {"\rki", 1, {}, 2},
        {"ka\nki", 1, {}, 0},             // LF is part of a word
        {"ka\nki", 1, {false, true}, 3},  // unless a lone LF ends words
        {std::string("ka\0ki", 5), 1, {}, 0},
        {std::string("ka\0ki", 5), 1, {true, false}, 3},
        // whole-text mode: after any byte below 0x40
        {"kaki", 0, {}, 0},
        {"ka\rki", 0, {}, 3},
        {"ka1\x83\x41", 0, {}, 3},  // never inside ア, whose second byte is 0x41
        {"\x83\x41\x83", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.text) + " " + RulesName(c.nWordChk, c.rules));
        EXPECT_EQ(LastCutPoint(c.text, c.nWordChk, c.rules), c.cut);
    }
}

// The cuts between syllables on words where a wrong one would show, and on runs that must still
// be cut somewhere: '|' marks every cut.
TEST(WordPieces, SyllableCuts) {
    const char* const cases[] = {
        "ka|ki|ku|ke|ko",    // after each vowel
        "kya|tto",           // "KYA", "TTO": no cut inside a key
        "KA|N|x|x|x|x|xxx",  // "N" before consonants; a consonant needs three bytes after it
        "ka|nna",            // never between N and N, nor before a vowel
        "nnnnnnn",           // a run of N alone: "NN" pairs from its start
        "nnya",              // nor in "N" "NYA"
        "nn|k|k|k|k|kkka",   // doubled consonants: before three bytes that are no vowel
        "x|x|xx\x83\x41",    // before "ア": its second byte 0x41 counts as an A
        "k|q|z\x82\xa0",     // before "あ", whose bytes hold no letter
        "1|-|k|1|x_|[",      // after any ASCII byte that is no letter
    };
    for (const std::string_view c : cases) {
        std::string text;
        std::vector<std::size_t> marks;
        for (const char ch : c) {
            if (ch == '|')
                marks.push_back(text.size());
            else
                text += ch;
        }
        SCOPED_TRACE(std::string(c));
        EXPECT_EQ(SyllableCuts(text), marks);
    }
}

// Whole-text mode hands on that upper-casing has stopped: after the pair 0x85 0x40, which is no
// character, a small "ka" stays as typed even when it comes in the next piece.
TEST(ConvertBytesPieces, CarryKeepsUpperCasingStopped) {
    const std::string first = "ka\x85\x40 ";
    const std::string second = "ka KA";
    std::string out;
    ConvertCarry carry;
    ConvertBytes(first, 0, {}, out, &carry);
    EXPECT_TRUE(carry.upperStopped);
    ConvertBytes(second, 0, {}, out, &carry);
    EXPECT_EQ(out, Literal(first + second, 0, {}));
    EXPECT_EQ(out, "\x82\xa9\x85\x40 ka \x82\xa9");  // か 0x85 0x40 ka か
}

}  // namespace
}  // namespace kotoami
