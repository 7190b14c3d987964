// The converter in both modes, with and without the 0-byte and lone-LF rules. Texts are
// written in UTF-8 here and turned into Shift-JIS before conversion.
#include <gtest/gtest.h>

#include <string>

#include "Codec.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"

using namespace std::string_literals;
using namespace kotoami;

namespace {

// UTF-8 to Shift-JIS; a byte that is no UTF-8 (such as a lone lead byte) is taken as it is.
std::string Sjis(const std::string& utf8) {
    std::string out;
    std::string_view rest = utf8;
    for (;;) {
        EngineText t;
        std::size_t bad = 0;
        const bool ok = Utf8ToEngine(rest, t, bad);
        EXPECT_TRUE(t.standIns.empty()) << utf8;
        out += t.bytes;
        if (ok) return out;
        out += rest[bad];
        rest.remove_prefix(bad + 1);
    }
}

std::string Readable(const std::string& sjis) {
    std::string out;
    for (char c : EngineToUtf8(sjis, {})) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c == '\0')
            out += "<0>";
        else
            out += c;
    }
    return out;
}

using Converter = void (*)(CString&, int, ConvertRules);
struct NamedConverter {
    const char* name;
    Converter convert;
};
const NamedConverter kConverters[] = {
    {"literal", ConvertTextLiteral},
    {"production", ConvertText},
};

std::string Convert(Converter convert, const std::string& utf8, int nWordChk, ConvertRules rules) {
    CString text(Sjis(utf8));
    convert(text, nWordChk, rules);
    return Readable(text.Bytes());
}

struct Case {
    std::string text;
    std::string whole;  // option 0
    std::string word;   // option 1; empty: same as whole
};

// The edit-control behaviour. Neither rule changes any of these results.
const Case kCases[] = {
    {" Los Angels ", " LおS あんげLS ", " Los Angels "},
    {"konnichiha", "こんにちは", ""},
    {"konnnichiha", "こんにちは", ""},
    {"minna", "みんな", ""},
    {"kanni", "かんに", ""},
    {"kan'i", "かん'い", ""},
    {"honn", "ほん", ""},
    {"nnn", "んん", ""},
    {"n", "ん", ""},
    {"shinbun", "しんぶん", ""},
    {"and", "あんD", "and"},
    {"kitte", "きって", ""},
    {"zasshi", "ざっし", ""},
    {"macchi", "まっち", ""},
    {"matcha", "まTちゃ", "matcha"},
    {"tha", "てゃ", ""},
    {"kyo", "きょ", ""},
    {"tsu", "つ", ""},
    {"tu", "つ", ""},
    {"fu", "ふ", ""},
    {"hu", "ふ", ""},
    {"wo", "を", ""},
    {"Tokyo", "ときょ", ""},
    {"la", "Lあ", "la"},
    {"ca", "Cあ", "ca"},
    {"kwa", "Kわ", "kwa"},
    {"KA", "か", ""},
    {"Ka", "か", ""},
    {"kA", "か", ""},
    {"Paris", "ぱりS", "Paris"},
    // Delimiters and what is none.
    {"ka,ki(ku)ke ko", "か,き(く)け こ", ""},
    {"(ka)", "(か)", ""},
    {"ka,Los", "か,LおS", "か,Los"},
    {"ka\tLos", "か\tLおS", "ka\tLos"},
    {"ka　Los", "か　LおS", "ka　Los"},
    {"", "", ""},
    {"   ", "   ", ""},
    {"ka2ki", "か2き", ""},
    {"ka-ki", "か-き", ""},
    {"desu!", "です!", ""},
    // Line breaks: the byte after a CR is copied as typed in word-check mode.
    {"ka\r\nki", "か\r\nき", ""},
    {"ka\rki", "か\rき", "か\rkい"},
    {"ka\r", "か\r", ""},
    {"\r\n\r\n", "\r\n\r\n", ""},
    // Second bytes in 0x41-0x5A make a word count as not fully converted.
    {"desu。", "です。", "desu。"},
    {"desu、", "です、", "desu、"},
    {"desu！", "です！", "desu！"},
    {"desu？", "です？", "desu？"},
    {"アka", "アか", "アka"},
    {"ダka", "ダか", ""},
    {"アa", "アあ", "アa"},
    // Upper-cased, not converted.
    {"ｋａ", "ＫＡ", ""},
    {"ｋａ ka", "ＫＡ か", ""},
};

TEST(Converter, BothModes) {
    const ConvertRules ruleSets[] = {{}, {true, true}};
    for (const NamedConverter& c : kConverters) {
        for (const ConvertRules& rules : ruleSets) {
            for (const Case& k : kCases) {
                SCOPED_TRACE(std::string(c.name) + (rules.nulIsBoundary ? " with rules: " : ": ") +
                             Readable(Sjis(k.text)));
                EXPECT_EQ(Convert(c.convert, k.text, 0, rules), Readable(Sjis(k.whole)));
                EXPECT_EQ(Convert(c.convert, k.text, 1, rules),
                          Readable(Sjis(k.word.empty() ? k.whole : k.word)));
            }
        }
    }
}

TEST(Converter, EveryValueButOneIsWholeText) {
    for (int option : {0, 2, -1, 0x7FFFFFFF})
        EXPECT_EQ(Convert(ConvertTextLiteral, "and", option, {}), Readable(Sjis("あんD")))
            << option;
}

TEST(Converter, RulesAndTheCharacterAfterCr) {
    struct RuleCase {
        std::string text;
        ConvertRules rules;
        std::string whole;
        std::string word;
    };
    const ConvertRules none{};
    const ConvertRules nul{true, false};
    const ConvertRules lf{false, true};
    const RuleCase cases[] = {
        // A lone LF is part of the word unless the rule makes it end one.
        {"ka\nLos ki", none, "か\nLおS き", "ka\nLos き"},
        {"ka\nLos ki", lf, "か\nLおS き", "か\nLos き"},
        {"Los\nka\r\nki", lf, "LおS\nか\r\nき", "Los\nか\r\nき"},
        {"ka\r\r\nLos", lf, "か\r\r\nLおS", "か\r\r\nLos"},
        {"\n\nka\n", lf, "\n\nか\n", "\n\nか\n"},
        // Without the 0-byte rule, upper-casing stops at the 0 and lower case after it is
        // left alone; with it, each side is a text of its own.
        {"ka\0ki"s, none, "か\0ki"s, "か\0ki"s},
        {"ka\0ki"s, nul, "か\0き"s, "か\0き"s},
        {"Los\0ka"s, none, "LおS\0ka"s, "Los\0ka"s},
        {"Los\0ka"s, nul, "LおS\0か"s, "Los\0か"s},
        {"\0"s, nul, "\0"s, "\0"s},
        {"\0\0ka\0"s, nul, "\0\0か\0"s, "\0\0か\0"s},
        {"ka\r\0ki"s, nul, "か\r\0き"s, "か\r\0き"s},
        {"ka\r\0ki"s, none, "か\r\0ki"s, "か\r\0き"s},
        // The whole character after a CR is copied, never just its first byte.
        {"ka\rアa", none, "か\rアあ", "か\rアあ"},
        {"ka\rキa", none, "か\rキあ", "か\rキあ"},
        {"ka\rキa", lf, "か\rキあ", "か\rキあ"},
        // A lead byte after a CR with no second byte is copied alone; a delimiter after it
        // still ends a word. (Whole-text upper-casing stops at such a byte.)
        {"a\r\x83"s, none, "あ\r\x83"s, "あ\r\x83"s},
        {"a\r\x83\rka"s, none, "あ\r\x83\rka"s, "あ\r\x83\rkあ"s},
        {"a\r\x83 ka"s, none, "あ\r\x83 ka"s, "あ\r\x83 か"s},
    };
    for (const NamedConverter& c : kConverters) {
        for (const RuleCase& k : cases) {
            SCOPED_TRACE(std::string(c.name) + ": " + Readable(k.text) +
                         (k.rules.nulIsBoundary ? " [0 rule]" : "") +
                         (k.rules.lfEndsWord ? " [LF rule]" : ""));
            CString whole(Sjis(k.text));
            c.convert(whole, 0, k.rules);
            EXPECT_EQ(Readable(whole.Bytes()), Readable(Sjis(k.whole)));
            CString word(Sjis(k.text));
            c.convert(word, 1, k.rules);
            EXPECT_EQ(Readable(word.Bytes()), Readable(Sjis(k.word)));
        }
    }
}

TEST(Converter, Tests) {
    for (int c = 0; c < 0x100; ++c) {
        const bool delimiter = c == ' ' || c == ',' || c == '(' || c == ')' || c == '\r';
        EXPECT_EQ(IsWordDelimiter(static_cast<unsigned char>(c)), delimiter ? 1 : 0) << c;
        EXPECT_EQ(IsHiraganaLead(static_cast<unsigned char>(c)), c == 0x82 ? 1 : 0) << c;
    }
    struct WordCase {
        std::string word;
        int fully;
    };
    const WordCase cases[] = {
        {"", 1},
        {"\x82\xa9\x82\xf1", 1},  // かん
        {"\x82\x60", 1},          // Ａ: the byte after 0x82 is skipped
        {"\x83\x41", 0},          // ア: its second byte reads as A
        {"\x83\x5f", 1},          // ダ
        {"\x81\x42", 0},          // 。
        {"\x82\xa9"
         "K",
         0},
        {"abc", 1},  // small letters do not count
        {"1-!", 1},
        {"\x82", 1},  // 0x82 at the end
        {"\x82"
         "A",
         1},  // A taken as the second byte of 0x82
        {"\xff\x82\xa0", 1},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(IsFullyConverted(CString(c.word)), c.fully) << Readable(c.word);
}

}  // namespace
