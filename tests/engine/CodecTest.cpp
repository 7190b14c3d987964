// The Unicode edges: UTF-8 and edit-control text to engine bytes and back, Shift-JIS files to
// edit-control text and back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodePage.h"
#include "Codec.h"
#include "Converter.h"

using namespace std::string_literals;
using namespace kotoami;

namespace {

std::string Utf8RoundTrip(const std::string& utf8) {
    EngineText t;
    std::size_t bad = 0;
    EXPECT_TRUE(Utf8ToEngine(utf8, t, bad)) << "at " << bad;
    return EngineToUtf8(t.bytes, t.standIns);
}

// Random valid UTF-8: mostly ASCII, kana and kanji, with characters from every plane.
std::string RandomUtf8(std::mt19937& rng, int length) {
    static const char32_t ranges[][2] = {
        {0x00, 0x7F},     {0x80, 0x7FF},   {0x3040, 0x30FF},    {0x4E00, 0x9FFF}, {0xE000, 0xF8FF},
        {0xF900, 0xFFFF}, {0x800, 0xD7FF}, {0x10000, 0x10FFFF}, {0xFF00, 0xFFEF},
    };
    std::string out;
    for (int i = 0; i < length; ++i) {
        const auto& r = ranges[rng() % std::size(ranges)];
        const auto cp = static_cast<char32_t>(r[0] + rng() % (r[1] - r[0] + 1));
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        // UTF-8 encoding by hand keeps the test independent of the code under test.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

TEST(Codec, Utf8ToEngineBytesAndStandIns) {
    EngineText t;
    std::size_t bad = 0;
    ASSERT_TRUE(
        Utf8ToEngine("\xEF\xBB\xBF"
                     "かa😀〜\0ｱ\uF8F3é"s,
                     t, bad));
    EXPECT_EQ(t.bytes,
              "\xff\x82\xa9"
              "a\xff\xff\0\xb1\xff\xff"s);
    EXPECT_EQ(t.standIns, U"\uFEFF😀〜\uF8F3é");
}

TEST(Codec, Utf8RoundTripIsTheIdentity) {
    const std::string cases[] = {
        "",
        "romaji ka ki\r\n",
        "\xEF\xBB\xBF"
        "BOM",
        "ひらがな、カタカナ。漢字 ｶﾀｶﾅ ＡＢＣ ⅰⅱ Ⅰ ∵ ～ ￢ ￤",
        "〜 ¢ £ ¬ ‖ − ¥ é ß € 😀 👍🏽 \U0010FFFF",
        "\uF8F0\uF8F1\uF8F2\uF8F3 \uF700\uF7FF\uF782 \uE000\uE757",
        "\0a\0"s,
        "\x7f\xc2\x80\xc2\xa0",
    };
    for (const std::string& c : cases) EXPECT_EQ(Utf8RoundTrip(c), c);

    std::mt19937 rng(20240601);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = RandomUtf8(rng, static_cast<int>(rng() % 40));
        ASSERT_EQ(Utf8RoundTrip(text), text);
    }
}

TEST(Codec, StandInsAreInertInConversion) {
    struct Case {
        std::string text;
        int nWordChk;
        std::string converted;
    };
    const Case cases[] = {
        {"ka😀ki", 1, "か😀き"},  // part of the word, never keeps it from converting
        {"ka〜ki ka", 1, "か〜き か"},
        {"😀ka,é", 1, "😀か,é"},
        {"😀la", 1, "😀la"},      // a word with a leftover letter is kept as typed
        {"é ka", 0, "é か"},    // é is no letter: not upper-cased, never converted
        {"😀ｋka", 0, "😀Ｋか"},  // upper-casing goes on after a stand-in
        {"\xEF\xBB\xBF"
         "ka",
         1,
         "\xEF\xBB\xBF"
         "か"},
        {"ka\r😀a", 1, "か\r😀あ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EngineText t;
        std::size_t bad = 0;
        ASSERT_TRUE(Utf8ToEngine(c.text, t, bad));
        CString s(t.bytes);
        ConvertText(s, c.nWordChk, {true, true});
        EXPECT_EQ(EngineToUtf8(s.Bytes(), t.standIns), c.converted);
    }
}

TEST(Codec, InvalidUtf8ReportsTheFirstBadByte) {
    struct Case {
        std::string text;
        std::size_t offset;
    };
    const Case cases[] = {
        {"\x80", 0},  // a continuation byte alone
        {"abc\xbf", 3},
        {"\xc0\x80", 0},  // overlong
        {"a\xc1\xbf", 1},
        {"ab\xe0\x80\x80", 2},
        {"\xf0\x80\x80\x80", 0},
        {"\xed\xa0\x80", 0},  // a surrogate
        {"\xed\xbf\xbf", 0},
        {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xf5\x80\x80\x80", 0},
        {"\xff", 0},
        {"\xfe", 0},
        {"abc\xe3\x81", 3},  // truncated at the end
        {"\xc2", 0},
        {"\xe3\x81"
         "A",
         0},  // a sequence cut short
        {"\xe3"
         "\xe3\x81\x82",
         0},
        {"あ\x80", 3},
        {"😀\xf0\x9f\x98", 4},
        {"ok\r\n\xe9t\xe9", 4},  // Latin-1, not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EngineText t;
        std::size_t bad = 12345;
        EXPECT_FALSE(Utf8ToEngine(c.text, t, bad));
        EXPECT_EQ(bad, c.offset);
    }
    // The first and last valid forms at each length are accepted and kept.
    const std::string edges =
        "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80"
        "\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf";
    EXPECT_EQ(Utf8RoundTrip(edges), edges);
}

// Random bytes without the lead bytes of the NEC and IBM duplicate rows (0x87, 0xEE, 0xFA-0xFC),
// whose codes come back in their standard form.
std::string RandomBytes(std::mt19937& rng, int length) {
    std::string out;
    while (static_cast<int>(out.size()) < length) {
        const auto b = static_cast<unsigned char>(rng() % 0x100);
        if (b == 0x87 || b == 0xEE || b >= 0xFA) continue;
        out += static_cast<char>(b);
    }
    return out;
}

TEST(Codec, ShiftJisRoundTripKeepsEveryByte) {
    std::mt19937 rng(932);
    for (int i = 0; i < 3000; ++i) {
        const std::string bytes = RandomBytes(rng, static_cast<int>(rng() % 24));
        const std::u16string text = Cp932ToUtf16(bytes);
        std::size_t lost = 99;
        ASSERT_EQ(Utf16ToCp932(text, &lost), bytes);
        ASSERT_EQ(lost, 0u);
        // The same text through the engine gives the same bytes and comes back whole.
        EngineText e;
        Utf16ToEngine(text, e);
        ASSERT_EQ(e.bytes, bytes);
        ASSERT_EQ(EngineToUtf16(e.bytes, e.standIns), text);
    }
    // Every byte value, the duplicate rows included: decoding again gives the same text.
    for (int i = 0; i < 3000; ++i) {
        std::string bytes;
        for (int k = static_cast<int>(rng() % 24); k > 0; --k)
            bytes += static_cast<char>(rng() % 0x100);
        const std::u16string text = Cp932ToUtf16(bytes);
        const std::string back = Utf16ToCp932(text);
        ASSERT_EQ(back.size(), bytes.size());
        ASSERT_EQ(Cp932ToUtf16(back), text);
    }
}

TEST(Codec, ShiftJisEdges) {
    struct Case {
        std::string bytes;
        std::u16string text;
        std::string saved;  // what Utf16ToCp932 gives back
    };
    const Case cases[] = {
        {"\x82\xa0"
         "a",
         u"あa",
         "\x82\xa0"
         "a"},
        // Bytes that are no character travel as raw-byte code points.
        {"\x82", u"\uF782", "\x82"},
        {"\x82 ", u"\uF782 ", "\x82 "},
        {"\x85\x40", u"\uF785@", "\x85\x40"},
        {"a\0b"s, u"a\uF700b", "a\0b"s},
        // Single bytes with code points of their own.
        {"\x80\xa0\xfd\xfe\xff", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", "\x80\xa0\xfd\xfe\xff"},
        // NEC and IBM duplicates come back in the encoder's form.
        {"\xfa\x40", u"\u2170", "\xee\xef"},
        {"\xfa\x54\xee\xf9", u"\uFFE2\uFFE2", "\x81\xca\x81\xca"},
        {"\x87\x9b", u"\u2229", "\x81\xbf"},  // ∩
        // After a raw lead byte a duplicate keeps a code that forms no pair with it: the standard
        // code of 倆 (ED 5C) would read back as わ (82 ED) and a backslash.
        {"\x82\xfa\x78", u"\uF782\u5046", "\x82\xfa\x78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Cp932ToUtf16(c.bytes), c.text);
        EXPECT_EQ(Utf16ToCp932(c.text), c.saved);
    }

    // Characters the code page cannot hold are counted and left out, never replaced.
    std::size_t lost = 0;
    EXPECT_EQ(Utf16ToCp932(u"a😀\u301Cb\xD800", &lost), "ab");
    EXPECT_EQ(lost, 3u);
}

TEST(Codec, EditTextThroughTheEngineComesBackWhole) {
    const std::u16string cases[] = {
        u"ka 😀 \u301C é \uF8F3 \uF7FF \uF782\uF700",
        std::u16string(u"lone \xD800 and \xDC00 surrogates \xDBFF"),
        u"",
        // Long ASCII runs (taken eight bytes at a time) around a 0 byte, kana and a stand-in.
        u"konnichiha sekai\uF700 desu abcdefghijklmnopqrstuvwxyz あいうえおかきくけこ 😀abcdefgh",
    };
    for (const std::u16string& text : cases) {
        EngineText e;
        Utf16ToEngine(text, e);
        EXPECT_EQ(EngineToUtf16(e.bytes, e.standIns), text);
    }
    EngineText e;
    Utf16ToEngine(u"\uF7FFa\uF782", e);
    EXPECT_EQ(e.bytes,
              "\xff"
              "a\x82");  // raw 0xFF goes as a stand-in like any 0xFF
    EXPECT_EQ(e.standIns, U"\uF7FF");
}

}  // namespace
