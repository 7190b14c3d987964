// A document file's encoding, and the bytes of its text coming back exactly.

#include <gtest/gtest.h>

#include <random>

#include "TextEncoding.h"

using namespace kotoami;

namespace {

std::string Bytes(const char* text, std::size_t length) { return std::string(text, length); }

TEST(TextEncoding, DetectionFromTheBytes) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        bool bom;
    };
    const Case cases[] = {
        {"", TextEncoding::Utf8, false},
        {"romaji desu\r\n", TextEncoding::Utf8, false},  // ASCII only: the platform's UTF-8
        {Bytes("ka\0ki\x7f\rku\n", 10), TextEncoding::Utf8, false},
        {"\x82\xa0", TextEncoding::ShiftJis, false},  // あ in Shift-JIS
        {"\x82\xa0\x82\xa2\x83\x41", TextEncoding::ShiftJis, false},
        {"\xe3\x81\x82", TextEncoding::Utf8, false},  // あ in UTF-8
        {"a\xc3\xa9\r\n\xf0\x9f\x98\x80", TextEncoding::Utf8, false},
        {Bytes("\xe3\x81\x82\0z", 5), TextEncoding::Utf8, false},  // a 0 byte is valid UTF-8
        {"\xef\xbb\xbf", TextEncoding::Utf8, true},                // only the BOM
        {"\xef\xbb\xbf"
         "abc",
         TextEncoding::Utf8, true},
        {"\xef\xbb\xbf\x82\xa0", TextEncoding::ShiftJis, false},  // BOM, then no UTF-8
        {"\xc0\x80", TextEncoding::ShiftJis, false},              // overlong
        {"\xed\xa0\x80", TextEncoding::ShiftJis, false},          // a surrogate
        {"\xe3\x81", TextEncoding::ShiftJis, false},              // truncated
        // U+F700: the edit control's stand-in for raw bytes could not carry it as it is.
        {"\xef\x9c\x80", TextEncoding::ShiftJis, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.utf8Bom, c.bom);
        EXPECT_EQ(EncodeText(decoded.text, decoded.encoding, decoded.utf8Bom), c.bytes);
    }
    EXPECT_EQ(DecodeText("\xe3\x81\x82").text, u"あ");
    EXPECT_EQ(DecodeText("\x82\xa0").text, u"あ");
    EXPECT_EQ(DecodeText("\xef\xbb\xbf"
                         "abc")
                  .text,
              u"abc");  // the BOM is no character
}

// Every file opened and saved without edits comes back byte for byte. Random bytes from an
// alphabet that holds line breaks, 0 bytes, single bytes that are no character, half-width
// katakana, user-defined characters and lead bytes with many trails, but none of the lead
// bytes of the NEC/IBM duplicates (0x87, 0xED, 0xEE, 0xFA-0xFC).
TEST(TextEncoding, UneditedTextGivesItsBytesBack) {
    std::vector<unsigned char> alphabet = {0x00, '\r', '\n', 'a',  'K',  ' ',  0x7f, 0x80, 0xa0,
                                           0xb1, 0xdf, 0xfd, 0xfe, 0xff, 0x81, 0x82, 0x83, 0x88,
                                           0x9f, 0xe0, 0xea, 0xf0, 0x40, 0x7e, 0xa1, 0xe3, 0xc3};
    std::mt19937 random(20240511);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) bytes += static_cast<char>(alphabet[pick(random)]);
        const DecodedText decoded = DecodeText(bytes);
        std::size_t lost = 99;
        ASSERT_EQ(EncodeText(decoded.text, decoded.encoding, decoded.utf8Bom, &lost), bytes)
            << testing::PrintToString(bytes);
        ASSERT_EQ(lost, 0u);
    }
    // The one exception: a character with two codes comes back in its standard code.
    const DecodedText duplicate = DecodeText("\xfa\x5c");  // 纊, IBM extension
    EXPECT_EQ(duplicate.text, u"纊");
    EXPECT_EQ(EncodeText(duplicate.text, duplicate.encoding, false), "\xed\x40");
}

TEST(TextEncoding, ShiftJisCountsWhatItCannotHold) {
    const std::u16string text = u"a😀bé\u00a0あ";
    std::size_t lost = 0;
    EncodeText(text, TextEncoding::ShiftJis, false, &lost);
    EXPECT_EQ(lost, 3u);  // the emoji, é and the no-break space
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, false, &lost),
              "a\xf0\x9f\x98\x80"
              "b\xc3\xa9\xc2\xa0\xe3\x81\x82");
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(EncodeText(u"x", TextEncoding::Utf8, true), "\xef\xbb\xbfx");
}

// A Shift-JIS text switched to UTF-8 wrote its bytes that are no character as they were: invalid
// UTF-8, which reopened as Shift-JIS.
TEST(TextEncoding, Utf8WritesWhatItCannotHoldAsTheReplacementCharacter) {
    const DecodedText sjis = DecodeText(std::string_view("\x82\xa0\x82 \x85\r\x00", 7));
    ASSERT_EQ(sjis.encoding, TextEncoding::ShiftJis);
    std::u16string text = sjis.text + u"\xd800!\xdc00\U0001F600";  // lone surrogates, a pair
    std::size_t lost = 0;
    const std::string utf8 = EncodeText(text, TextEncoding::Utf8, false, &lost);
    EXPECT_EQ(lost, 4u);  // the two lead bytes, the two halves; CR, 0 and the pair are written
    EXPECT_EQ(utf8, std::string("\xe3\x81\x82\xef\xbf\xbd \xef\xbf\xbd\r\0"
                                "\xef\xbf\xbd!\xef\xbf\xbd\xf0\x9f\x98\x80",
                                23));
    const DecodedText back = DecodeText(utf8);
    EXPECT_EQ(back.encoding, TextEncoding::Utf8);
    // The text as the file holds it now: the same replacements, in place.
    EXPECT_EQ(ReplaceUtf8Unrepresentable(text), 4u);
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, false, &lost), utf8);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(back.text, text);
}

}  // namespace
