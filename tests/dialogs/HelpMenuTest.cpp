// The Help menu of the running program: each item opens its dialog modally over the main window,
// which takes no keys or commands until the dialog is closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "AppIcon.h"
#include "Browser.h"
#include "CDialog.h"
#include "ModalDialog.h"
#include "TextBridge.h"
#include "WindowFixture.h"

namespace {

// Runs the real main window, opens Help dialogs through their menu actions and checks the program
// from inside each dialog's modal loop. The fixture puts in a browser that counts its calls and
// reports failure, then types "ka" as the text to be guarded. A check is armed before an action is
// triggered, since the trigger returns only once the dialog has closed. The keys sent meanwhile
// must leave the editor and the recorded prompts as they were.
class NoBrowser : public IBrowser {
public:
    bool Open(QWidget*, const QUrl&) override {
        ++calls;
        return false;
    }
    int calls = 0;
};

class HelpMenu : public WindowFixture {
protected:
    void SetUp() override {
        // The browser is replaced before the base fixture's set-up and restored after its
        // tear-down, so no window code runs with another one, and no pointer to this fixture's
        // member is left behind.
        SetBrowser(&browser);
        WindowFixture::SetUp();
        frame->setGeometry(120, 90, 800, 600);
        ASSERT_TRUE(QTest::qWaitFor([this] { return frame->isActiveWindow(); }));
        // With text in the editor, a New that got through would show as changed text or as a
        // recorded message.
        QTest::keyClicks(editor, "ka");
    }
    void TearDown() override {
        WindowFixture::TearDown();
        SetBrowser(nullptr);
    }

    // Searches the whole tree below the menu bar by object name; gives nullptr if there is no such
    // action.
    QAction* Action(const char* name) {
        return frame->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }

    // The keys of the main window, pressed while a dialog is open: the accelerators for New, Open,
    // Save and the next pane, and plain typing; given both to the dialog, which has the keyboard,
    // and to the main window itself.
    void PressMainWindowKeys(QDialog* dialog) {
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {{Qt::Key_N, Qt::ControlModifier},
                    {Qt::Key_O, Qt::ControlModifier},
                    {Qt::Key_S, Qt::ControlModifier},
                    {Qt::Key_F6, Qt::NoModifier},
                    {Qt::Key_X, Qt::NoModifier}};
        for (const auto& k : keys) {
            QTest::keyClick(dialog->focusWidget(), k.key, k.modifiers);
            // The second press goes to the native window, not to a widget, so it enters as a
            // window event and meets the modal block.
            QTest::keyClick(frame->windowHandle(), k.key, k.modifiers);
        }
    }

    // Each test gets its own fixture object, so the count starts at zero.
    NoBrowser browser;
};

TEST_F(HelpMenu, EachItemOpensItsDialogModallyOverTheMainWindow) {
    const struct {
        const char* command;
        const char* label;
        const char* caption;
        const char* templateName;
    } items[] = {
        {"ID_PROGRAM_INFO", "Kotoami について(&A)...\tF1", "■Kotoamiについて", "IDD_PROGRAM_INFO"},
        {"ID_APP_ABOUT", "バージョン情報(&V)...", "■Kotoamiのバージョン情報", "IDD_ABOUTBOX"},
        {"ID_DONATION", "募金のお願い(&P)...", "■募金のお願い - ORVEK", "IDD_DONATION"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.command);
        QAction* action = Action(item.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.label));
        // The F1 in the first label follows a tab and is menu text only.
        EXPECT_TRUE(action->shortcut().isEmpty()) << "keys are the frame's accelerators";

        // Capturing by reference is sound here: the check runs inside trigger() below, while item
        // is still alive.
        auto ran = OnModalDialog(frame, [&](QDialog* dialog, CDialog* dlg) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(item.caption));
            EXPECT_EQ(dialog->objectName(), QString::fromLatin1(item.templateName));
            EXPECT_EQ(dialog->parentWidget(), frame);
            EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
            EXPECT_NEAR(dialog->frameGeometry().center().x(), frame->frameGeometry().center().x(),
                        2);
            EXPECT_NEAR(dialog->frameGeometry().center().y(), frame->frameGeometry().center().y(),
                        2);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), dlg->GetDlgItem(IDOK));

            PressMainWindowKeys(dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(EditorText(), QStringLiteral("ka")) << "New or typing reached the editor";
            EXPECT_TRUE(prompt.fileDialogs.empty()) << "Open reached the main window";
            EXPECT_TRUE(prompt.messages.empty());
            // Also shows that no second dialog was stacked on this one by the keys.
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);

            // Escape ends the modal loop, which lets trigger() return.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        action->trigger();
        EXPECT_TRUE(*ran) << "no dialog opened";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Activation comes back through events, so it is waited for before the next item opens its
        // dialog.
        EXPECT_TRUE(QTest::qWaitFor([this] { return frame->isActiveWindow(); }));
        EXPECT_EQ(EditorText(), QStringLiteral("ka"));
    }
    // The main window takes keys again.
    editor->setFocus();
    QTest::keyClicks(editor, "ki");
    EXPECT_EQ(EditorText(), QStringLiteral("kaki"));
}

TEST_F(HelpMenu, HomePageFailureFromTheMenuShowsOneMessagePerPress) {
    auto ran = OnModalDialog(frame, [&](QDialog* dialog, CDialog* dlg) {
        ASSERT_NE(dlg, nullptr);
        auto* home = qobject_cast<QPushButton*>(dlg->GetDlgItem(IDC_HOMEPAGE));
        ASSERT_NE(home, nullptr);
        home->click();
        // The second click shows that a failure neither disables the button nor silences later
        // messages: two clicks, two calls, two messages.
        home->click();
        EXPECT_EQ(browser.calls, 2);
        ASSERT_EQ(prompt.messages.size(), 2u);
        for (const MessageRequest& box : prompt.messages) {
            EXPECT_EQ(box.text, QStringLiteral("ブラウザを起動できません。"));
            EXPECT_EQ(box.caption, QStringLiteral("Kotoami"));
            EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        }
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    });
    Action("ID_DONATION")->trigger();
    EXPECT_TRUE(*ran);
}

TEST_F(HelpMenu, MainWindowShowsTheApplicationIcon) {
    const QIcon icon = frame->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Images of different formats compare unequal, so both are brought to one format first.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32),
              KotoamiIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
