// The fixed texts of the Help dialogs: their form, and that what the description promises is what
// the program does.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "Codec.h"
#include "Converter.h"
#include "FixedTexts.h"
#include "KotoamiBuildInfo.h"

namespace {

QString Convert(const QString& text, int nWordChk) {
    kotoami::EngineText engine;
    kotoami::Utf16ToEngine(text.toStdU16String(), engine);
    kotoami::CString bytes(engine.bytes);
    kotoami::ConvertText(bytes, nWordChk);
    return QString::fromStdU16String(kotoami::EngineToUtf16(bytes.View(), engine.standIns));
}

void ExpectForm(const QString& text) {
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith(u'■'));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Every line break is CR LF, as the multi-line edit control needs.
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        SCOPED_TRACE(line.toStdString());
        // A line is empty, a heading, a numbered item, or indented with the full-width space.
        if (line.isEmpty()) continue;
        EXPECT_TRUE(line.startsWith(u'■') || line.startsWith(u'(') || line.startsWith(u'　'));
        EXPECT_FALSE(line.startsWith(QStringLiteral("　 "))) << "indent is one full-width space";
        EXPECT_FALSE(line.endsWith(u' '));
    }
}

TEST(FixedTextsTest, BothTextsHaveTheDialogTextForm) {
    {
        SCOPED_TRACE("description");
        ExpectForm(g_strProgramInfoText);
    }
    {
        SCOPED_TRACE("donation");
        ExpectForm(g_strDonationText);
    }
}

TEST(FixedTextsTest, DescriptionFollowsItsOutline) {
    const QString& t = g_strProgramInfoText;
    const QStringList headings = {QStringLiteral("■Kotoami"), QStringLiteral("■使い方"),
                                  QStringLiteral("■機能"), QStringLiteral("■使用条件")};
    qsizetype at = -1;
    for (const QString& heading : headings) {
        SCOPED_TRACE(heading.toStdString());
        const qsizetype next = t.indexOf(heading + QStringLiteral("\r\n"));
        EXPECT_GT(next, at) << "headings in this order";
        at = next;
    }
    for (const char* part :
         {"(1)", "(2)", "(3)", "ORVEK", "フリーソフトウェア", "再配布", "責任を負いません",
          "ひらがな変換して保存", "完全に変換できない単語は変換しない", "初期設定はオン"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(part))) << part;
    }
    // The old advice to turn word check off for long texts is gone: it is as fast now.
    EXPECT_FALSE(t.contains(QStringLiteral("遅")));
    EXPECT_FALSE(t.contains(QStringLiteral("長い")));
}

TEST(FixedTextsTest, DescriptionExamplesAreWhatTheConverterGives) {
    struct Example {
        const char* romaji;
        const char* kana;
        int nWordChk;
    } examples[] = {
        {"konnichiha", "こんにちは", 1}, {"konnnichiha", "こんにちは", 1},
        {"konnichiha", "こんにちは", 0}, {"kan'i", "かん'い", 1},
        {"Los Angels", "Los Angels", 1}, {"Los Angels", "LおS あんげLS", 0},
    };
    for (const Example& e : examples) {
        const QString romaji = QString::fromUtf8(e.romaji);
        const QString kana = QString::fromUtf8(e.kana);
        SCOPED_TRACE(testing::Message() << e.romaji << " option " << e.nWordChk);
        EXPECT_EQ(Convert(romaji, e.nWordChk), kana);
        EXPECT_TRUE(g_strProgramInfoText.contains(u'「' + romaji + u'」'));
        EXPECT_TRUE(g_strProgramInfoText.contains(u'「' + kana + u'」'));
    }
}

TEST(FixedTextsTest, DescriptionNamesTheRealWordSeparators) {
    EXPECT_TRUE(g_strProgramInfoText.contains(
        QStringLiteral("単語の区切りは、スペース、改行、コンマ「,」、かっこ「(」と「)」です。")));
    // Each one separates words in word-check mode, and TAB and the full-width space do not.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ka Los", "か Los"},       {"ka,Los", "か,Los"},   {"ka(Los)", "か(Los)"},
        {"ka\r\nLos", "か\r\nLos"}, {"ka\tLos", "ka\tLos"}, {"ka　Los", "ka　Los"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Convert(QString::fromUtf8(c.text), 1), QString::fromUtf8(c.expected));
    }
}

TEST(FixedTextsTest, DonationTextPointsToTheHomePageAndInventsNothing) {
    const QString& t = g_strDonationText;
    EXPECT_TRUE(t.contains(QStringLiteral("■募金のお願い\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("ORVEK")));
    EXPECT_TRUE(t.contains(QStringLiteral("　") + QString::fromUtf8(kotoami::build::kHomePageUrl) +
                           QStringLiteral("\r\n")));
    EXPECT_TRUE(t.contains(QString::fromUtf8(kotoami::build::kContactEmail)));
    // No account numbers, postal codes or telephone numbers: only the build's own addresses.
    QString rest = t;
    rest.remove(QString::fromUtf8(kotoami::build::kHomePageUrl));
    rest.remove(QString::fromUtf8(kotoami::build::kContactEmail));
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[0-9０-９]{3,}"))));
    EXPECT_FALSE(rest.contains(u'〒'));
    EXPECT_FALSE(rest.contains(QStringLiteral("口座")));
}

}  // namespace
