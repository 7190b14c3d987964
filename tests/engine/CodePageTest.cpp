// Code page 932 data: lead bytes, the decoder, the encoder as its inverse, capitals.
#include <gtest/gtest.h>

#include <cstdint>

#include "CodePage.h"

using namespace kotoami;

namespace {

std::uint16_t Encode(char32_t cp) {
    unsigned char out[2] = {0, 0};
    const int n = Cp932Encode(cp, out);
    if (n == 0) return 0xFFFF;
    return n == 1 ? out[0] : static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

TEST(CodePage, LeadBytes) {
    EXPECT_EQ(ProcessCodePage(), CodePageId::Cp932);
    for (int b = 0; b < 0x100; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(b)), lead) << b;
        EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(b)), lead) << b;
        // A lead byte is no character alone; every other byte is one.
        EXPECT_EQ(Cp932DecodeByte(static_cast<unsigned char>(b)) < 0, lead) << b;
    }
}

TEST(CodePage, DecodesMicrosoftsTable) {
    struct Case {
        std::uint16_t code;
        std::int32_t cp;
    };
    const Case cases[] = {
        {0x41, 'A'},      {0x5C, 0x5C},     {0x7E, 0x7E},     {0x80, 0x80},     {0xA0, 0xF8F0},
        {0xA1, 0xFF61},   {0xDF, 0xFF9F},   {0xFD, 0xF8F1},   {0xFF, 0xF8F3},   {0x82A0, 0x3042},
        {0x8341, 0x30A2}, {0x8160, 0xFF5E}, {0x815F, 0xFF3C}, {0x8754, 0x2160}, {0xF040, 0xE000},
        {0xFA40, 0x2170}, {0x8240, -1},     {0x827F, -1},     {0x81FD, -1},     {0x8540, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::int32_t got = c.code <= 0xFF
                                     ? Cp932DecodeByte(static_cast<unsigned char>(c.code))
                                     : Cp932DecodePair(static_cast<unsigned char>(c.code >> 8),
                                                       static_cast<unsigned char>(c.code & 0xFF));
        EXPECT_EQ(got, c.cp);
        if (c.code > 0xFF) {
            EXPECT_EQ(IsCp932Char(static_cast<unsigned char>(c.code >> 8),
                                  static_cast<unsigned char>(c.code & 0xFF)),
                      c.cp >= 0);
        }
    }
    // A pair needs a lead byte.
    EXPECT_EQ(Cp932DecodePair(0x41, 0x41), -1);
}

TEST(CodePage, EncoderIsTheInverseOfTheDecoder) {
    // Every code the encoder gives decodes back to the character it was given.
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        const std::uint16_t code = Encode(cp);
        if (code == 0xFFFF) continue;
        const std::int32_t back = code <= 0xFF
                                      ? Cp932DecodeByte(static_cast<unsigned char>(code))
                                      : Cp932DecodePair(static_cast<unsigned char>(code >> 8),
                                                        static_cast<unsigned char>(code & 0xFF));
        ASSERT_EQ(back, static_cast<std::int32_t>(cp)) << static_cast<unsigned>(cp);
    }
    // Every character of the code page can be encoded.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::int32_t cp = Cp932DecodePair(static_cast<unsigned char>(lead),
                                                    static_cast<unsigned char>(trail));
            if (cp >= 0) {
                ASSERT_NE(Encode(static_cast<char32_t>(cp)), 0xFFFF) << lead << " " << trail;
            }
        }
    }
    EXPECT_EQ(Encode(0x10000), 0xFFFF);
    EXPECT_EQ(Encode(0x1F600), 0xFFFF);
}

TEST(CodePage, EncoderEdges) {
    struct Case {
        char32_t cp;
        std::uint16_t code;  // 0xFFFF: not representable
    };
    const Case cases[] = {
        // One-way "best fit" entries of other encoders: their code decodes to another character.
        {0x301C, 0xFFFF},
        {0x00A2, 0xFFFF},
        {0x00A3, 0xFFFF},
        {0x00AC, 0xFFFF},
        {0x2016, 0xFFFF},
        {0x2212, 0xFFFF},
        {0x00A5, 0xFFFF},
        {0x00E9, 0xFFFF},
        // The characters those codes do decode to.
        {0xFF5E, 0x8160},
        {0xFFE0, 0x8191},
        {0xFFE1, 0x8192},
        {0xFFE2, 0x81CA},
        {0x2225, 0x8161},
        {0xFF0D, 0x817C},
        // NEC and IBM duplicates: the standard code.
        {0x2170, 0xEEEF},
        {0x2235, 0x81E6},
        {0x222A, 0x81BE},
        {0x2160, 0x8754},
        // Single bytes, the 0 byte included.
        {0x0000, 0x00},
        {0xF8F3, 0xFF},
        {0xFF61, 0xA1},
        {0x0080, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        EXPECT_EQ(Encode(c.cp), c.code);
    }
}

TEST(CodePage, Capitals) {
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(Cp932ToUpper(static_cast<std::uint16_t>(0x8281 + i)), 0x8260 + i);  // ａ-ｚ
        EXPECT_EQ(Cp932ToUpper(static_cast<std::uint16_t>(0x8260 + i)), 0x8260 + i);  // Ａ-Ｚ
    }
    EXPECT_EQ(Cp932ToUpper(0x83BF), 0x839F);  // α -> Α
    EXPECT_EQ(Cp932ToUpper(0x8470), 0x8440);  // а -> А
    EXPECT_EQ(Cp932ToUpper(0xEEEF), 0x8754);  // ⅰ -> Ⅰ
    EXPECT_EQ(Cp932ToUpper(0x82A0), 0x82A0);  // あ
    EXPECT_EQ(Cp932ToUpper(0x8341), 0x8341);  // ア
    EXPECT_EQ(Cp932ToUpper(0x889F), 0x889F);  // 亜

    // Every capital is a character of the code page and its own capital.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsCp932Char(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)))
                continue;
            const std::uint16_t up = Cp932ToUpper(static_cast<std::uint16_t>(lead << 8 | trail));
            ASSERT_TRUE(IsCp932Char(static_cast<unsigned char>(up >> 8),
                                    static_cast<unsigned char>(up & 0xFF)));
            ASSERT_EQ(Cp932ToUpper(up), up);
        }
    }
}

}  // namespace
