#pragma once
// The real program for each test, as the user meets it: the application started afresh as on a
// first start (no stored settings unless keepSettings is set before SetUp), its main window
// shown at 640x480 and the editor focused, every message box and file dialog answered by
// prompt; ExitInstance at the end, with the document's changes dropped unasked. Restart closes
// the window and starts the program again on the settings it left. The helpers type, paste and
// trigger commands as the user would and read both panes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>
#include <vector>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "FakePrompt.h"
#include "GuiTest.h"

// The red pixels (the marks' colour, light or dark) that the view shows at its text between the
// positions from and to (on one line in view), in a picture of the viewport.
inline int MarkPixels(CEditView& view, int from, int to) {
    view.viewport()->repaint();
    const QImage image = view.viewport()->grab().toImage();
    QTextCursor cursor(view.document());
    cursor.setPosition(view.DocumentPosition(from));
    const QRect left = view.cursorRect(cursor);
    cursor.setPosition(view.DocumentPosition(to, true));
    const QRect right = view.cursorRect(cursor);
    int n = 0;
    for (int y = left.top(); y <= left.bottom() + 3 && y < image.height(); ++y)
        for (int x = left.left() + 1; x < right.left() && x < image.width(); ++x) {
            // Red, also where the underline's antialiased edge blends with the background.
            const QColor c = image.pixelColor(x, y);
            if (c.red() - c.green() > 50 && c.red() - c.blue() > 50) ++n;
        }
    return n;
}

// Marks as a string, for failure messages that show where they differ.
inline std::string Describe(const std::vector<TextMark>& marks) {
    std::string s;
    for (const TextMark& m : marks)
        s += "[" + std::to_string(m.from) + "," + std::to_string(m.to) + ")";
    return s;
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::clipboard()->clear();
        if (!keepSettings) ResetTestSettings();
        ASSERT_NO_FATAL_FAILURE(Start());
        frame->resize(640, 480);
        frame->show();
        QApplication::setActiveWindow(frame);
        editor->setFocus();
    }
    void TearDown() override {
        if (doc) doc->SetModifiedFlag(false);
        if (app) app->ExitInstance();
        app.reset();
        frame = nullptr;
        doc = nullptr;
        editor = nullptr;
        viewer = nullptr;
    }

    // Ends this run as closing the window does (the document's changes dropped unasked; the
    // window's state and the recent files stored) and starts the program again with the
    // settings kept, the window as the stored state makes it.
    void Restart() {
        if (doc) doc->SetModifiedFlag(false);
        if (frame) frame->close();
        if (app) app->ExitInstance();
        frame = nullptr;
        doc = nullptr;
        editor = nullptr;
        viewer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Start());
        QApplication::setActiveWindow(frame);
        editor->setFocus();
        QApplication::processEvents();
    }

    // Triggers the action of a command by its identifier name ("ID_FILE_SAVE") as a menu choice
    // would; a name the frame has no action for fails the test.
    void Command(const char* name) { TriggerCommand(frame, name); }

    // Types keys at the caret of target: '\n' and '\r' are Enter, '\b' is Backspace, any other
    // character the key that writes it.
    void Type(QWidget* target, const QString& keys) {
        for (const QChar c : keys) {
            if (c == u'\n' || c == u'\r')
                QTest::keyClick(target, Qt::Key_Return);
            else if (c == u'\b')
                QTest::keyClick(target, Qt::Key_Backspace);
            else if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                QTest::keyClick(target, static_cast<char>(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void Type(const QString& keys) { Type(editor, keys); }
    // Text as one key event at the editor's caret, as an input method commits it (a character
    // outside the BMP arrives whole).
    void Commit(const QString& text) {
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, text, Qt::NoModifier);
    }
    // Pastes text at the editor's caret through Edit > Paste.
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        Command("ID_EDIT_PASTE");
    }

    // The document in the original platform's form, whose input limit counts Shift-JIS bytes
    // and CR LF line breaks (a new document is UTF-8 with LF).
    void MakeShiftJisCrLf() {
        ASSERT_TRUE(doc->ChangeFormat(TextEncoding::ShiftJis, false, LineEnd::CrLf));
    }

    QString EditorText() const { return editor->GetText(); }
    QString ViewerText() const { return viewer->GetText(); }
    // The texts of the message boxes shown so far, in order.
    QStringList MessageTexts() const {
        QStringList texts;
        for (const MessageRequest& m : prompt.messages) texts << m.text;
        return texts;
    }

    bool keepSettings = false;
    FakePrompt prompt;
    std::unique_ptr<CKotoamiApp> app;
    CMainFrame* frame = nullptr;
    CKotoamiDoc* doc = nullptr;
    CFirstView* editor = nullptr;
    CKotoamiView* viewer = nullptr;

private:
    // A new application object through its start-up, and the fixture's pointers to its parts.
    void Start() {
        app = std::make_unique<CKotoamiApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        doc = dynamic_cast<CKotoamiDoc*>(frame->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        editor = g_pFirstView;
        viewer = g_pKotoamiView;
    }
};
