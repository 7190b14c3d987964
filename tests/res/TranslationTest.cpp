// The interface language and the English catalogue: the rule that picks the language, a
// catalogue that translates every marked text and stays in step with the sources, and the
// translators that a start installs.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "Menu.h"
#include "Strings.h"
#include "Translation.h"

namespace {

TEST(Translation, LanguageFollowsTheFirstOfJapaneseAndEnglishInTheUiLanguages) {
    const struct {
        QStringList ui;
        bool cLocale;
        UiLanguage expected;
    } cases[] = {
        {{"ja-JP"}, false, UiLanguage::Japanese},
        {{"ja"}, false, UiLanguage::Japanese},
        {{"en-US", "en"}, false, UiLanguage::English},
        {{"en-GB", "ja-JP"}, false, UiLanguage::English},
        {{"ja_JP", "en"}, false, UiLanguage::Japanese},
        // No catalogue for German: English, unless Japanese is wanted before English.
        {{"de-DE"}, false, UiLanguage::English},
        {{"de-DE", "ja"}, false, UiLanguage::Japanese},
        {{"de-DE", "en", "ja"}, false, UiLanguage::English},
        {{"jam"}, false, UiLanguage::English},
        {{}, false, UiLanguage::English},
        // A C/POSIX messages locale shows the program's own texts whatever LANGUAGE says.
        {{"en-US"}, true, UiLanguage::Japanese},
        {{"C"}, true, UiLanguage::Japanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ui.join(u':').toStdString() + (c.cLocale ? " (C locale)" : ""));
        EXPECT_EQ(ChooseUiLanguage(c.ui, c.cLocale), c.expected);
    }
}

TEST(Translation, MessagesLocaleIsCWhenTheFirstSetVariableSaysCOrPosix) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool c;
    } cases[] = {
        {"", "", "", true},  // nothing set: the C locale
        {"", "", "C", true},
        {"", "", "C.UTF-8", true},
        {"", "", "POSIX", true},
        {"", "", "en_US.UTF-8", false},
        {"", "", "ja_JP.UTF-8", false},
        {"C", "", "en_US.UTF-8", true},  // LC_ALL wins
        {"en_US.UTF-8", "C", "C", false},
        {"", "C", "en_US.UTF-8", true},  // then LC_MESSAGES
        {"", "de_DE@euro", "C", false},
        {"", "", "Chinese", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
        EXPECT_EQ(IsCMessagesLocale(QString::fromLatin1(c.lcAll), QString::fromLatin1(c.lcMessages),
                                    QString::fromLatin1(c.lang)),
                  c.c);
    }
}

struct Message {
    QString context, source, translation;
    bool finished = true;
    bool operator==(const Message&) const = default;
};

std::vector<Message> ReadCatalogue(const QByteArray& ts) {
    std::vector<Message> messages;
    QXmlStreamReader xml(ts);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            m = Message{context, {}, {}, true};
        } else if (xml.name() == u"source") {
            m.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            m.finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            m.translation = xml.readElementText();
            messages.push_back(m);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The catalogue as lupdate makes it from the sources, starting from the committed one: the same
// messages as the committed file when no marked text was added, changed or removed since.
TEST(Translation, CatalogueIsInStepWithTheSourcesAndTranslatesEveryText) {
    const QString committed = QStringLiteral(KOTOAMI_SOURCE_DIR "/res/translations/kotoami_en.ts");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("kotoami_en.ts"));
    ASSERT_TRUE(QFile::copy(committed, fresh));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(KOTOAMI_SOURCE_DIR));
    lupdate.start(QStringLiteral(KOTOAMI_LUPDATE),
                  {"-silent", "-locations", "none", "-no-obsolete", "-extensions", "cpp,h", "res",
                   "framework", "dialogs", "app", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    // Compared message by message, so that another lupdate's layout of the file does not count.
    const std::vector<Message> messages = ReadCatalogue(ReadFile(fresh));
    EXPECT_TRUE(messages == ReadCatalogue(ReadFile(committed)))
        << "res/translations/kotoami_en.ts is out of step with the sources: run the target "
           "update-translations and translate what it adds";

    ASSERT_FALSE(messages.empty());
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    static const QRegularExpression mnemonic(QStringLiteral("&[^&]"));
    for (const Message& m : messages) {
        SCOPED_TRACE((m.context + u'|' + m.source).toStdString());
        EXPECT_TRUE(m.finished);
        EXPECT_FALSE(m.translation.isEmpty());
        // Every %1 is replaced by a path or an address, and a menu item keeps one mnemonic.
        auto all = [](const QRegularExpression& re, const QString& text) {
            QStringList found;
            for (const auto& match : re.globalMatch(text)) found << match.captured();
            found.sort();
            return found;
        };
        EXPECT_EQ(all(placeholder, m.translation), all(placeholder, m.source));
        EXPECT_EQ(all(mnemonic, m.translation).size(), all(mnemonic, m.source).size());
        if (!m.source.contains(u'\n')) {
            EXPECT_FALSE(m.translation.contains(u'\n')) << "a one-line text stays one line";
        }
    }
}

// The filter's catalogue as lupdate makes it from cli/: in step with the texts marked there,
// each translated with the same placeholders and line breaks.
TEST(Translation, FiltersCatalogueIsInStepWithItsSourcesAndTranslatesEveryText) {
    const QString committed =
        QStringLiteral(KOTOAMI_SOURCE_DIR "/res/translations/kotoami-convert_ja.ts");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("kotoami-convert_ja.ts"));
    ASSERT_TRUE(QFile::copy(committed, fresh));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(KOTOAMI_SOURCE_DIR));
    lupdate.start(QStringLiteral(KOTOAMI_LUPDATE), {"-silent", "-locations", "none", "-no-obsolete",
                                                    "-extensions", "cpp,h", "cli", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const std::vector<Message> messages = ReadCatalogue(ReadFile(fresh));
    EXPECT_TRUE(messages == ReadCatalogue(ReadFile(committed)))
        << "res/translations/kotoami-convert_ja.ts is out of step with cli/: run the target "
           "update-translations and translate what it adds";
    ASSERT_GT(messages.size(), 20u);  // the help's paragraphs and options, the messages
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const Message& m : messages) {
        SCOPED_TRACE(m.source.toStdString());
        EXPECT_EQ(m.context, QStringLiteral("kotoami-convert"));
        EXPECT_TRUE(m.finished);
        EXPECT_FALSE(m.translation.isEmpty());
        QStringList inSource, inTranslation;
        for (const auto& match : placeholder.globalMatch(m.source)) inSource << match.captured();
        for (const auto& match : placeholder.globalMatch(m.translation))
            inTranslation << match.captured();
        inSource.sort();
        inTranslation.sort();
        EXPECT_EQ(inTranslation, inSource);
        // A message stays one line, as the filter writes it.
        if (!m.source.contains(u'\n')) {
            EXPECT_FALSE(m.translation.contains(u'\n'));
        }
    }
}

// The mnemonics within one menu stay distinct in English.
TEST(Translation, EnglishMenuMnemonicsAreDistinctWithinEachMenu) {
    int argc = 1;
    char name[] = "translation_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    InstallTranslators(app, UiLanguage::English);
    QSet<QChar> keys;
    for (const MenuRow& row : MainMenuRows()) {
        if (row.flags & MF_POPUP) keys.clear();
        const QString text = MenuRowText(row);
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
    }
}

TEST(Translation, TranslatorsOfEachLanguage) {
    int argc = 1;
    char name[] = "translation_test";
    char* argv[] = {name, nullptr};
    {
        QCoreApplication app(argc, argv);
        InstallTranslators(app, UiLanguage::English);
        EXPECT_EQ(LoadString(AFX_IDS_UNTITLED), QStringLiteral("Untitled"));
        EXPECT_EQ(LoadString(AFX_IDP_FILE_NONE + 2).arg(QStringLiteral("/tmp/a b.txt")),
                  QStringLiteral("/tmp/a b.txt was not found."));
        EXPECT_EQ(MenuRowText(MainMenuRows()[1]), QStringLiteral("&New\tCtrl+N"));
        // Qt's own texts stay English.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QStringLiteral("Cancel"));
    }
    {
        QCoreApplication app(argc, argv);
        InstallTranslators(app, UiLanguage::Japanese);
        EXPECT_EQ(LoadString(AFX_IDS_UNTITLED), QStringLiteral("無題"));
        EXPECT_EQ(MenuRowText(MainMenuRows()[1]), QStringLiteral("新規作成(&N)\tCtrl+N"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QStringLiteral("キャンセル"));
    }
}

}  // namespace
