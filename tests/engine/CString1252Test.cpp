// CString under the single-byte code page 1252: no lead bytes, every byte position searched,
// upper-casing through the code page's own map. The code page is chosen once per process,
// before any string is built, so this binary selects it during static initialisation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CString.h"
#include "CodePage.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"

using namespace std::string_literals;
using namespace kotoami;

namespace {

const bool kSelected = (SelectProcessCodePage(CodePageId::Cp1252), true);

TEST(CString1252, NoLeadBytes) {
    ASSERT_TRUE(kSelected);
    EXPECT_EQ(ProcessCodePage(), CodePageId::Cp1252);
    for (int b = 0; b < 0x100; ++b) EXPECT_FALSE(IsLeadByte(static_cast<unsigned char>(b))) << b;
    // Code page 932 itself is unchanged.
    EXPECT_TRUE(IsCp932LeadByte(0x82));
}

TEST(CString1252, MakeUpper) {
    struct Case {
        std::string text;
        std::string upper;
    };
    const Case cases[] = {
        {"Ka", "KA"},
        {"\xe0\xe9\xfe\xff", "\xc0\xc9\xde\x9f"},  // àéþÿ -> ÀÉÞŸ
        {"\x9a\x9c\x9e", "\x8a\x8c\x8e"},          // šœž -> ŠŒŽ
        {"\xdf\xb5\x83\xf7", "\xdf\xb5\x83\xf7"},  // ß µ ƒ ÷ have no capital here
        {"\x83\x61", "\x83\x41"},                  // no pairs: the second byte is a letter
        {"\x82\x81", "\x82\x81"},
        {"ab\0cd"s, "AB\0cd"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        s.MakeUpper();
        EXPECT_EQ(s.Bytes(), c.upper);
    }
}

TEST(CString1252, ReplaceTriesEveryByte) {
    CString s("\x83\x41");  // ア in code page 932
    EXPECT_EQ(s.Replace("A", "\x82\xa0"), 1);
    EXPECT_EQ(s.Bytes(), "\x83\x82\xa0");

    CString t("\x81\x41\x81\x41");
    EXPECT_EQ(t.Replace("\x41\x81", "x"), 1);
    EXPECT_EQ(t.Bytes(), "\x81x\x41");
}

TEST(CString1252, ConversionSearchesInsidePairs) {
    // The table still holds Shift-JIS bytes; the A inside ア is now a letter of its own.
    CString s(
        "\x83\x41"
        "a");
    ConvertTextLiteral(s, 0, {});
    EXPECT_EQ(s.Bytes(), "\x83\x82\xa0\x82\xa0");
    CString w(
        "\x83\x41"
        "a");
    ConvertTextLiteral(w, 1, {});
    EXPECT_EQ(w.Bytes(), "\x83\x82\xa0\x82\xa0");
}

// The fast converter's tables are built from code page 932's lead bytes: under this code page
// it refuses loudly instead of converting wrongly, and the text stays as it was.
TEST(CString1252, FastConverterRefusesAnotherCodePage) {
    CString s("\x83\x41ka");
    EXPECT_THROW(ConvertText(s, 0), std::logic_error);
    EXPECT_THROW(ConvertText(s, 1), std::logic_error);
    EXPECT_EQ(s.Bytes(), "\x83\x41ka");
}

}  // namespace
