// The bridge between the edit control's text and the bytes of files and of the engine.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodePage.h"
#include "TextBridge.h"

namespace {

QString Q(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// A pair whose decoding encodes back to itself (every pair but the NEC/IBM duplicates).
bool IsCanonicalPair(unsigned char lead, unsigned char trail) {
    const std::int32_t cp = kotoami::Cp932DecodePair(lead, trail);
    if (cp < 0) return true;  // no character: travels as raw bytes
    unsigned char out[2];
    return kotoami::Cp932Encode(static_cast<char32_t>(cp), out) == 2 && out[0] == lead &&
           out[1] == trail;
}

}  // namespace

TEST(TextBridge, FileBytesToControlText) {
    struct Case {
        std::string bytes;
        LineEnd style;
        std::u16string control;
    };
    const Case cases[] = {
        // Each line break of the style is one block boundary; other CR and LF bytes are marked.
        {"a\r\nb\rc\nd", LineEnd::CrLf, u"a\u2029b\uF70Dc\uF70Ad"},
        {"a\r\nb\rc\nd", LineEnd::Lf, u"a\uF70D\u2029b\uF70Dc\u2029d"},
        {"a\r\nb\rc\nd", LineEnd::Cr, u"a\u2029\uF70Ab\u2029c\uF70Ad"},
        {"\r\n\r\n", LineEnd::CrLf, u"\u2029\u2029"},
        // 0 bytes and bytes that are no character travel as raw-byte code points.
        {std::string("a\0b", 3), LineEnd::CrLf, u"a\uF700b"},
        {"\x81", LineEnd::CrLf, u"\uF781"},
        {"\x81\r\n", LineEnd::CrLf, u"\uF781\u2029"},  // a lead byte never swallows the break
        {"\x81 ", LineEnd::CrLf, u"\uF781 "},
        // Characters: ASCII, hiragana, half-width katakana, U+00A5-free backslash.
        {"\x82\xa9\xb1\\", LineEnd::CrLf, u"か\uFF71\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.bytes));
        EXPECT_EQ(ControlTextFromCp932(c.bytes, c.style), Q(c.control));
        EXPECT_EQ(Cp932FromControlText(Q(c.control), c.style), c.bytes);
    }
}

TEST(TextBridge, RandomBytesRoundTripExactly) {
    // Bytes -> control -> bytes is the identity for any byte string without a duplicate code;
    // the alphabet leans towards the bytes that matter: line-break bytes, 0, lead and trail
    // ranges, bytes that are no character.
    const unsigned char interesting[] = {0x00, 0x0A, 0x0D, 0x20, 0x41, 0x61, 0x7F,
                                         0x80, 0x81, 0x82, 0x9F, 0xA0, 0xA9, 0xDF,
                                         0xE0, 0xEF, 0xFC, 0xFD, 0xFE, 0xFF};
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int length = static_cast<int>(rng() % 24);
        while (static_cast<int>(bytes.size()) < length) {
            const unsigned char b = rng() % 3 == 0 ? static_cast<unsigned char>(rng() & 0xFF)
                                                   : interesting[rng() % sizeof interesting];
            bytes += static_cast<char>(b);
        }
        // Drop strings that hold a duplicate pair (checked by walking characters).
        bool canonical = true;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            if (!kotoami::IsCp932LeadByte(lead)) continue;
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (!kotoami::IsCp932Char(lead, trail)) continue;
            canonical = canonical && IsCanonicalPair(lead, trail);
            ++i;
        }
        if (!canonical) continue;
        for (LineEnd style : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
            SCOPED_TRACE(Hex(bytes));
            const QString control = ControlTextFromCp932(bytes, style);
            ASSERT_FALSE(control.contains(u'\r') || control.contains(u'\n') ||
                         control.contains(QChar(0)));
            ASSERT_EQ(Cp932FromControlText(control, style), bytes);
        }
    }
}

TEST(TextBridge, DuplicateCodesComeBackInTheStandardForm) {
    // The NEC-selected IBM extension 0xED40 and the IBM extension 0xFA5C are one character:
    // both come back as the same bytes, which stand for that character.
    const QString nec = ControlTextFromCp932("\xed\x40", LineEnd::CrLf);
    const QString ibm = ControlTextFromCp932("\xfa\x5c", LineEnd::CrLf);
    ASSERT_EQ(nec, ibm);
    ASSERT_EQ(nec.size(), 1);
    const std::string back = Cp932FromControlText(nec, LineEnd::CrLf);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_TRUE(back == "\xed\x40" || back == "\xfa\x5c");
    EXPECT_EQ(ControlTextFromCp932(back, LineEnd::CrLf), nec);
}

TEST(TextBridge, UnicodeDocumentsKeepEveryCharacter) {
    const std::u16string text = u"a\u00A0😀\r\nb\rc";
    const QString control = ControlTextFromUnicode(text, LineEnd::CrLf);
    EXPECT_EQ(control, Q(u"a\u00A0😀\u2029b\uF70Dc"));
    EXPECT_EQ(UnicodeFromControlText(control, LineEnd::CrLf), u"a\u00A0😀\r\nb\uF70Dc");
    EXPECT_EQ(DetectLineEnd(std::u16string_view(u"x\ny\r\n")), LineEnd::Lf);
    EXPECT_EQ(DetectLineEnd(std::string_view("x\ry")), LineEnd::Cr);
    EXPECT_EQ(DetectLineEnd(std::string_view("none")), LineEnd::CrLf);
}

TEST(TextBridge, ConverterSeesCrLfAndStandInsComeBack) {
    // Line breaks reach the converter as CR LF, raw bytes as themselves, characters CP932
    // cannot hold as stand-ins that the viewer's decoding puts back.
    const kotoami::EngineText engine = EngineTextFromControlText(Q(u"ka\u2029\uF70D😀\uF700"));
    EXPECT_EQ(engine.bytes, std::string("ka\r\n\r\xff\0", 7));
    EXPECT_EQ(engine.standIns, U"😀");
    EXPECT_EQ(ControlTextFromEngine(std::string("\x82\xa9\r\n\r\xff\0", 7), engine.standIns),
              Q(u"か\u2029\uF70D😀\uF700"));
}

TEST(TextBridge, Cp932LengthCountsTheBytesASaveWrites) {
    struct Case {
        std::u16string control;
        LineEnd style;
        qint64 bytes;
        bool representable;
    };
    const Case cases[] = {
        {u"", LineEnd::CrLf, 0, true},
        {u"aあ\u2029", LineEnd::CrLf, 5, true},
        {u"aあ\u2029", LineEnd::Lf, 4, true},
        {u"\uFF71\uF781\uF700", LineEnd::CrLf, 3, true},  // half-width kana and raw bytes: one each
        {u"😀\u00A0", LineEnd::CrLf, 4, false},            // not in CP932: two each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Q(c.control).toStdString());
        EXPECT_EQ(Cp932Length(Q(c.control), c.style), c.bytes);
        if (c.representable) {
            EXPECT_EQ(qint64(Cp932FromControlText(Q(c.control), c.style).size()), c.bytes);
        }
    }
}

TEST(TextBridge, EngineOffsetsBecomeControlPositions) {
    // Each character is as many engine bytes as EngineTextFromControlText writes for it: a line
    // break two, kana two, a stand-in (even of two UTF-16 units) one, a raw byte one. An offset
    // inside a character gives the position after it; one beyond the end, the end.
    const QString text = Q(u"aあ\u2029😀\uF781b\uFF71");
    const std::string engine = EngineTextFromControlText(text).bytes;
    ASSERT_EQ(engine.size(), 9u);
    std::vector<std::size_t> offsets{0, 1, 2, 3, 5, 6, 7, 8, 9, 20};
    ControlPositionsOfEngineOffsets(text, offsets);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 2, 2, 3, 5, 6, 7, 8, 8}));
}
