// The interface languages and their catalogues: the rule that picks the language among the
// catalogues built in, catalogues that translate every marked text and stay in step with the
// sources, the translators that a start installs, and a third language that is nothing but its
// catalogue (kotoami_de.ts, built into this test alone).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>

#include "Menu.h"
#include "Strings.h"
#include "Translation.h"

namespace {

TEST(Translation, LanguageIsTheFirstOfTheUsersThatHasACatalogue) {
    const QStringList program{"en", "ja"};
    const QStringList more{"de", "en", "ja", "pt", "pt_BR"};
    const struct {
        QStringList ui;
        bool cLocale;
        const QStringList& available;
        const char* expected;
    } cases[] = {
        // Japanese and English.
        {{"ja-JP"}, false, program, "ja"},
        {{"ja"}, false, program, "ja"},
        {{"en-US", "en"}, false, program, "en"},
        {{"en-GB", "ja-JP"}, false, program, "en"},
        {{"ja_JP", "en"}, false, program, "ja"},
        // No catalogue for German: English, unless Japanese is wanted before English.
        {{"de-DE"}, false, program, "en"},
        {{"de-DE", "ja"}, false, program, "ja"},
        {{"de-DE", "en", "ja"}, false, program, "en"},
        {{"jam"}, false, program, "en"},
        {{}, false, program, "en"},
        // A C/POSIX messages locale shows the program's own texts whatever LANGUAGE says.
        {{"en-US"}, true, program, "ja"},
        {{"C"}, true, program, "ja"},
        {{"de-DE"}, true, more, "ja"},
        // More catalogues: the first language that has one, its region's where there is one.
        {{"de-DE"}, false, more, "de"},
        {{"fr-FR", "de-AT", "en"}, false, more, "de"},
        {{"pt-BR"}, false, more, "pt_BR"},
        {{"pt_PT", "en"}, false, more, "pt"},
        {{"fr-FR", "it"}, false, more, "en"},
        {{"DE"}, false, more, "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ui.join(u':').toStdString() + (c.cLocale ? " (C locale) " : " ") +
                     c.available.join(u',').toStdString());
        EXPECT_EQ(ChooseUiLanguage(c.ui, c.cLocale, c.available), QString::fromLatin1(c.expected));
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

// The catalogues of res/translations, one per language besides Japanese.
QStringList CommittedCatalogues() {
    return QDir(QStringLiteral(KOTOAMI_SOURCE_DIR "/res/translations"))
        .entryList({QStringLiteral("kotoami_*.ts")}, QDir::Files, QDir::Name);
}

// Each catalogue as lupdate makes it from the sources, starting from the committed one: the same
// messages as the committed file when no marked text was added, changed or removed since.
TEST(Translation, CataloguesAreInStepWithTheSourcesAndTranslateEveryText) {
    const QStringList catalogues = CommittedCatalogues();
    ASSERT_TRUE(catalogues.contains(QStringLiteral("kotoami_en.ts")));
    for (const QString& name : catalogues) {
        SCOPED_TRACE(name.toStdString());
        const QString committed = QStringLiteral(KOTOAMI_SOURCE_DIR "/res/translations/") + name;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString fresh = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(committed, fresh));
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(KOTOAMI_SOURCE_DIR));
        QStringList arguments{"-silent",     "-locations",
                              "none",        "-no-obsolete",
                              "-extensions", QStringLiteral(KOTOAMI_TRANSLATED_EXTENSIONS)};
        arguments << QStringLiteral(KOTOAMI_TRANSLATED_DIRS).split(u',') << "-ts" << fresh;
        lupdate.start(QStringLiteral(KOTOAMI_LUPDATE), arguments);
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        // Compared message by message, so that another lupdate's layout of the file does not
        // count.
        const std::vector<Message> messages = ReadCatalogue(ReadFile(fresh));
        EXPECT_TRUE(messages == ReadCatalogue(ReadFile(committed)))
            << "res/translations/" << name.toStdString()
            << " is out of step with the sources: run the target update-translations and "
               "translate what it adds";

        ASSERT_FALSE(messages.empty());
        // The page has its texts in a context of their own.
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [](const Message& m) { return m.context == u"Page"; }));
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
    InstallTranslators(app, QStringLiteral("en"));
    // A popup's own mnemonic is one of the menu bar's, apart from its items'.
    QSet<QChar> keys, bar;
    for (const MenuRow& row : MainMenuRows()) {
        if (row.flags & MF_POPUP) keys.clear();
        const QString text = MenuRowText(row);
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        SCOPED_TRACE(text.toStdString());
        QSet<QChar>& scope = row.flags & MF_POPUP ? bar : keys;
        EXPECT_FALSE(scope.contains(key));
        scope.insert(key);
    }
}

TEST(Translation, TranslatorsOfEachLanguage) {
    int argc = 1;
    char name[] = "translation_test";
    char* argv[] = {name, nullptr};
    {
        QCoreApplication app(argc, argv);
        InstallTranslators(app, QStringLiteral("en"));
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
        InstallTranslators(app, QStringLiteral("ja"));
        EXPECT_EQ(LoadString(AFX_IDS_UNTITLED), QStringLiteral("無題"));
        EXPECT_EQ(MenuRowText(MainMenuRows()[1]), QStringLiteral("新規作成(&N)\tCtrl+N"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QStringLiteral("キャンセル"));
    }
}

// A language is its catalogue: built in, it is chosen for its users and translates what it holds;
// the texts it lacks stay the program's own.
TEST(Translation, AThirdLanguageIsOneCatalogue) {
    const QStringList languages = BuiltInUiLanguages();
    EXPECT_TRUE(languages.contains(QStringLiteral("de")));
    EXPECT_TRUE(languages.contains(QStringLiteral("ja")));
    // Every catalogue of res/translations is built in.
    for (QString name : CommittedCatalogues()) {
        const QString language = name.remove(QStringLiteral("kotoami_")).chopped(3);
        EXPECT_TRUE(languages.contains(language)) << language.toStdString();
    }
    EXPECT_EQ(ChooseUiLanguage({"de-CH", "en"}, false, languages), QStringLiteral("de"));
    EXPECT_EQ(ChooseUiLanguage({"fr-FR", "en"}, false, languages), QStringLiteral("en"));

    int argc = 1;
    char name[] = "translation_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    InstallTranslators(app, QStringLiteral("de"));
    EXPECT_EQ(LoadString(AFX_IDS_UNTITLED), QStringLiteral("Unbenannt"));
    EXPECT_EQ(MenuRowText(MainMenuRows()[1]), QStringLiteral("&Neu\tCtrl+N"));
    EXPECT_EQ(MenuRowText(MainMenuRows()[0]), QStringLiteral("ファイル(&F)"));
}

}  // namespace
