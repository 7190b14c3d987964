// CString under code page 932: append, upper-casing and replacing on whole characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CString.h"
#include "CodePage.h"

using namespace std::string_literals;
using kotoami::CString;

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

TEST(CString, AppendsBytesCountedAndTerminated) {
    CString s;
    s += '\x82';  // a lead byte alone
    EXPECT_EQ(s.GetLength(), 1);
    s += '\xa0';  // あ is whole again
    EXPECT_TRUE(s == "\x82\xa0");
    EXPECT_EQ(s.GetLength(), 2);

    CString ka("\x82\xa9");  // か
    ka += '\0';
    EXPECT_EQ(ka.GetLength(), 3);
    EXPECT_EQ(ka[2], 0);
    EXPECT_EQ(ka[3], 0);  // the terminating 0
    EXPECT_STREQ(ka.GetString(), "\x82\xa9");

    // += of a string takes all its bytes, 0 bytes included; += of a text stops at its 0.
    CString t("a");
    t += CString("b\0c"s);
    t += "d\0e";
    EXPECT_EQ(t.Bytes(), "ab\0cd"s);
    EXPECT_EQ(CString("x\0y").GetLength(), 1);
    EXPECT_EQ(CString("x\0y", 3).GetLength(), 3);
}

TEST(CString, EqualityComparesBytes) {
    EXPECT_TRUE(CString("N") == "N");
    EXPECT_FALSE(CString("N") == "n");
    EXPECT_FALSE(CString("N") == "NN");
    EXPECT_FALSE(CString("NN") == "N");
    EXPECT_FALSE(CString("N\0"s) == "N");  // the embedded 0 is part of the string
    EXPECT_TRUE(CString() == "");
}

TEST(CString, CopyIsIndependent) {
    CString a("ka");
    CString b = a;
    b.MakeUpper();
    b += 'X';
    EXPECT_TRUE(a == "ka");
    EXPECT_TRUE(b == "KAX");
}

TEST(CString, MakeUpper) {
    struct Case {
        std::string text;
        std::string upper;
    };
    const Case cases[] = {
        // ASCII letters only; the second byte of a pair is never taken for a letter.
        {"Ka", "KA"},
        {"\x83\x61", "\x83\x61"},    // ヂ
        {"\x83\x61z", "\x83\x61Z"},  // ヂz
        {"a1-!{}`~", "A1-!{}`~"},
        {"\xb1\xb2\xdf", "\xb1\xb2\xdf"},  // half-width ｱｲﾟ
        {"\xe0\x40", "\xe0\x40"},          // a kanji (漾) has no capital
        // Double-byte small letters become their capitals.
        {"\x82\x81"
         "bc",
         "\x82\x60"
         "BC"},                                    // ａbc -> ＡBC
        {"\x82\x9a", "\x82\x79"},                  // ｚ -> Ｚ
        {"\x83\xbf\x83\xd6", "\x83\x9f\x83\xb6"},  // αω -> ΑΩ
        {"\x84\x70\x84\x91", "\x84\x40\x84\x60"},  // ая -> АЯ
        {"\xfa\x40", "\x87\x54"},                  // small roman one (IBM code) -> Ⅰ
        {"\x82\xa0\x82\x60", "\x82\xa0\x82\x60"},  // あＡ stay
        // The walk ends at a 0 byte.
        {"ab\0cd"s, "AB\0cd"s},
        // An unmappable sequence stops it: a lead byte at the end, a pair that is no character.
        {"ab\x82", "AB\x82"},
        {"a\x85\x40"
         "b",
         "A\x85\x40"
         "b"},
        {"a\x82\x81\x82", "A\x82\x60\x82"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text));
        CString s(c.text);
        s.MakeUpper();
        EXPECT_EQ(Hex(s.Bytes()), Hex(c.upper));
    }
}

TEST(CString, Replace) {
    struct Case {
        std::string text;
        const char* old;
        const char* new_;
        std::string result;
        int count;
    };
    const Case cases[] = {
        {"KAKA", "KA", "\x82\xa9", "\x82\xa9\x82\xa9", 2},  // かか
        {"NNN", "NN", "\x82\xf1", "\x82\xf1N", 1},          // んN: leftmost, no overlap
        {"A", "A", "AA", "AA", 1},                          // inserted text not searched
        {"AAA", "A", "", "", 3},                            // removal
        {"xKAyKAz", "KA", "", "xyz", 2},
        // Only character starts are tried.
        {"\x83\x41", "A", "\x82\xa0", "\x83\x41", 0},  // ア holds no A
        {"\x83\x41"
         "A",
         "A", "\x82\xa0", "\x83\x41\x82\xa0", 1},
        {"\x81\x41\x81\x41", "\x41\x81", "x", "\x81\x41\x81\x41", 0},
        {"\x82\xa0\x82\xa0", "\x82\xa0", "A", "AA", 2},  // double-byte old
        {"B\x83", "B", "x", "x\x83", 1},                 // a lone lead byte at the end
        // A 0 byte is a character of its own and never the second byte of a pair.
        {"A\0A"s, "A", "x", "x\0x"s, 2},
        {"\x83\0A"s, "A", "x", "\x83\0x"s, 1},
        // Nothing to do.
        {"abc", "", "x", "abc", 0},
        {"", "A", "x", "", 0},
        {"abc", "B", "x", "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text) + "/ " + Hex(c.old));
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.old, c.new_), c.count);
        EXPECT_EQ(Hex(s.Bytes()), Hex(c.result));
        EXPECT_EQ(s[s.GetLength()], 0);
    }
}

}  // namespace
