// The program started under an English locale (LANGUAGE=en, LANG=en_US.UTF-8; the main of
// kotoami_gui_test_main_en): English menus, title, messages, --help, Qt's own texts and Help
// dialogs, the dialogs' texts not cut off.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "Browser.h"
#include "CommandLineInfo.h"
#include "FixedTexts.h"
#include "ModalDialog.h"
#include "WindowFixture.h"

namespace {

// Kana, kanji and half-width katakana: what an English reader could not read.
bool HasJapanese(const QString& text) {
    // The test is per UTF-16 unit: both halves of a surrogate pair (0xD800 to 0xDFFF) fall outside
    // the ranges, as do signs such as ■ (U+25A0), so neither counts as Japanese here.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
            (u >= 0xFF61 && u <= 0xFF9F))
            return true;
    }
    return false;
}

// The texts are as the actions hold them, in menu order, with the & of the mnemonic and the tab
// before the shortcut. The menu is dereferenced unchecked, so it must not be null.
QStringList ActionTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

class EnglishInterface : public WindowFixture {};

TEST_F(EnglishInterface, MenusTitleAndQtsOwnTextsAreEnglish) {
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("Untitled - Kotoami"));

    QStringList titles;
    std::vector<QStringList> items;
    for (const QAction* popup : frame->menuBar()->actions()) {
        titles << popup->text();
        items.push_back(ActionTexts(popup->menu()));
    }
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Settings", "&Help"}));
    // An assertion that ends the test, because items[0] to items[3] are indexed below.
    ASSERT_EQ(items.size(), 4u);
    // Every item is English (an item added later included), with its mnemonic and shortcut text.
    for (const QStringList& menu : items)
        for (const QString& text : menu) EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
    // One row per menu, in the order of the titles above. Only the presence of these texts is
    // required, so an item added to a menu or moved within it does not fail the test.
    const QStringList expected[] = {
        {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...\tCtrl+Shift+S",
         "Save as &Hiragana...", "P&rint Hiragana...", "Recent File", "E&xit\tCtrl+Q"},
        {"&Undo\tCtrl+Z", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V",
         "Copy &Hiragana\tCtrl+Shift+C", "Find Ne&xt\tF3", "Find Previou&s\tShift+F3"},
        {"Don't convert &words that cannot be fully converted", "&Mark unconverted words"},
        {"&About Kotoami...\tF1", "&Version Information...", "&Please Donate..."},
    };
    for (size_t i = 0; i < 4; ++i)
        for (const QString& text : expected[i])
            EXPECT_TRUE(items[i].contains(text)) << text.toStdString();

    // Qt's own texts, e.g. the editor's context menu, are Qt's English ones.
    std::unique_ptr<QMenu> context(editor->createStandardContextMenu());
    const QStringList contextTexts = ActionTexts(context.get());
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(contextTexts.isEmpty());
    for (const QString& text : contextTexts) EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
    // Joined into one string so that part of an item is enough for a match, for instance a label
    // followed by its shortcut.
    EXPECT_TRUE(contextTexts.join(u' ').contains(QStringLiteral("Select All")));

    // What --help prints.
    const QString usage = CommandLineUsage();
    // The line break in the prefix pins the whole first line; what follows it is only checked for
    // Japanese.
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: kotoami [FILE]\n"))) << usage.toStdString();
    EXPECT_FALSE(HasJapanese(usage)) << usage.toStdString();
}

TEST_F(EnglishInterface, MessagesAndQuestionsAreEnglishWithTheirPaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing creates this file in the new directory, so opening it must fail.
    const QString missing = dir.filePath(QStringLiteral("memo.txt"));
    prompt.QueueFile(missing);
    // Ends the command if the file dialog comes up again after the message.
    prompt.QueueFileCancel();
    Command("ID_FILE_OPEN");
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.front().text, missing + QStringLiteral(" was not found."));
    ASSERT_FALSE(prompt.fileDialogs.empty());
    for (const auto& [label, pattern] : prompt.fileDialogs.front().filters)
        EXPECT_FALSE(HasJapanese(label)) << label.toStdString();

    // Drops the messages of the failed opening, which would otherwise count in the size checked
    // below.
    prompt.Clear();
    // Unsaved input is what makes the New command ask its question.
    Type(QStringLiteral("ka"));
    prompt.QueueAnswer(MsgResult::Cancel);
    Command("ID_FILE_NEW");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Save changes to Untitled?"));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Kotoami"));
}

class NoBrowser : public IBrowser {
public:
    // Reports a failed start without starting anything, which leads to the error message tested at
    // the end.
    bool Open(QWidget*, const QUrl&) override { return false; }
};

TEST_F(EnglishInterface, HelpDialogsAreEnglishAndNothingInThemIsCutOff) {
    NoBrowser browser;
    SetBrowser(&browser);
    const struct {
        const char* command;
        const char* caption;
        // Empty means that the dialog must have no scrolling text at all.
        QString text;  // of the scrolling text, if the dialog has one
    } dialogs[] = {
        {"ID_PROGRAM_INFO", "■About Kotoami", ProgramInfoText()},
        {"ID_APP_ABOUT", "■Kotoami Version Information", {}},
        {"ID_DONATION", "■Please Donate - ORVEK", DonationText()},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.command);
        // The callback is set up before the command, since a modal dialog holds up the caller
        // until it closes. The flag behind ran shows that the callback was reached; without it a
        // dialog that never opened would pass.
        auto ran = OnModalDialog(frame, [&](QDialog* dialog, CDialog*) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(d.caption));
            const QRect inside = dialog->rect();
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_FALSE(HasJapanese(label->text()));
                // The text is measured as one unwrapped line. A label may be filled exactly, while
                // a button must be wider than its text: 80 pixels of text pass in a label of 80
                // but not in a button of 80.
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
                // geometry() is in the coordinates of the parent widget, so this comparison suits
                // labels placed directly in the dialog.
                EXPECT_TRUE(inside.contains(label->geometry()));
            }
            for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_FALSE(HasJapanese(button->text()));
                EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
                EXPECT_TRUE(inside.contains(button->geometry()));
            }
            const QList<QPlainTextEdit*> texts = dialog->findChildren<QPlainTextEdit*>();
            // A failure here leaves only the callback, and the loop goes on with the next dialog.
            ASSERT_EQ(texts.size(), d.text.isEmpty() ? 0 : 1);
            if (texts.isEmpty()) return;
            const QString shown = texts[0]->toPlainText();
            // toPlainText() separates lines with \n alone, so the \r\n of the source text is
            // reduced first, in a copy because replace() changes the string it is called on.
            EXPECT_EQ(shown, QString(d.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            // The examples of the conversion stay kana; the prose is English.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("■"))) << shown.left(40).toStdString();
            // Only the first four lines, sections 0 to 3, are checked, as kana is expected further
            // down.
            EXPECT_FALSE(HasJapanese(shown.section(u'\n', 0, 3)));
        });
        TriggerCommand(frame, d.command);
        EXPECT_TRUE(*ran);
    }

    // The message of a failing home-page button.
    auto ran = OnModalDialog(frame, [&](QDialog* dialog, CDialog*) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->objectName() == QStringLiteral("IDC_HOMEPAGE")) button->click();
    });
    TriggerCommand(frame, "ID_DONATION");
    EXPECT_TRUE(*ran);
    // The prompt is not cleared in this test, so a count of one also means that the three dialogs
    // above raised no message.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Cannot start the web browser."));
    // The browser object is local to this test, so the pointer to it is withdrawn before it goes
    // out of scope.
    SetBrowser(nullptr);
}

}  // namespace
