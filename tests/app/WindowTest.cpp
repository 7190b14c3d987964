// The window as a user meets it: typing in the romaji editor, the hiragana viewer, the
// word-check option and its setting, the menus, the keys and the input limit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include "CDocument.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "WindowFixture.h"

namespace {

QString Q(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// The settings file as another program would leave it.
void StoreWordChk(const QString& value) {
    QDir().mkpath(QFileInfo(TestSettingsFile()).path());
    QFile file(TestSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Kotoami_Settings]\nWordChk=" + value.toUtf8() + "\n");
}

QVariant StoredWordChk() {
    QSettings settings(TestSettingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Kotoami_Settings/WordChk"));
}

class Window : public WindowFixture {
protected:
    QAction* Action(const char* name) {
        return frame->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    QMenu* Popup(int i) { return frame->menuBar()->actions().value(i)->menu(); }
    bool Enabled(const char* name, int popup) {
        emit Popup(popup)->aboutToShow();
        return Action(name)->isEnabled();
    }
    bool Modified() { return editor->GetDocument()->IsModified(); }
    // The shortcut text of the platform's first key for a standard key.
    static QString StandardKeyText(QKeySequence::StandardKey key) {
        return QKeySequence::keyBindings(key).value(0).toString(QKeySequence::PortableText);
    }
};

}  // namespace

TEST_F(Window, StartsEmptyUntitledWithTheEditorFocused) {
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("無題 - Kotoami"));
    EXPECT_TRUE(editor->GetText().isEmpty());
    EXPECT_TRUE(viewer->GetText().isEmpty());
    EXPECT_EQ(editor->m_strText.GetLength(), 0);
    EXPECT_EQ(frame->GetActiveView(), editor);
    EXPECT_FALSE(Modified());
    // Neither pane takes drops; only the viewer is read-only; nothing wraps.
    EXPECT_FALSE(editor->acceptDrops() || editor->viewport()->acceptDrops());
    EXPECT_FALSE(viewer->acceptDrops() || viewer->viewport()->acceptDrops());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor->tabStopDistance(), 8.0 * editor->fontMetrics().averageCharWidth());
    // The program's own replacement of the text (a load) raises no change: not modified.
    editor->SetCp932Text(std::string("ka\0\r\x81", 5));
    QApplication::processEvents();
    EXPECT_EQ(editor->GetText(), Q(u"ka\uF700\uF70D\uF781"));
    EXPECT_FALSE(Modified());
}

TEST_F(Window, EveryKeystrokeShowsTheConversionOfTheWholeText) {
    struct Case {
        int wordChk;
        QString keys;
        std::u16string viewer;
    };
    const Case cases[] = {
        // word check: a word that cannot be converted completely stays as typed
        {1, QStringLiteral("kyouha"), u"きょうは"},
        {1, QStringLiteral("kaq ka"), u"kaq か"},
        {1, QStringLiteral("sushi\ntenki"), u"すし\u2029てんき"},
        {1, QStringLiteral("kaz\b"), u"か"},
        {1, QStringLiteral("123, (ka)"), u"123, (か)"},
        // whole text: everything is converted, leftovers in capitals
        {0, QStringLiteral("kaq ka"), u"かQ か"},
        {0, QStringLiteral("kaq\n\n\bka"), u"かQ\u2029か"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        g_nWordChk = c.wordChk;
        editor->SetText(QString());
        for (QChar key : c.keys) {
            Type(editor, QString(key));
            // After each key: the viewer shows the conversion of the editor's whole text.
            kotoami::EngineText input = EngineTextFromControlText(editor->GetText());
            kotoami::CString expected(input.bytes);
            kotoami::ConvertTextLiteral(expected, c.wordChk, {true, false});
            ASSERT_EQ(viewer->GetText(), ControlTextFromEngine(expected.View(), input.standIns));
            ASSERT_EQ(editor->m_strText, expected);
        }
        EXPECT_EQ(viewer->GetText(), Q(c.viewer));
    }
    EXPECT_TRUE(Modified());
}

TEST_F(Window, PasteAndUndoRefreshTheViewer) {
    QApplication::clipboard()->setText(QStringLiteral("sushi\nkaq"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), Q(u"sushi\u2029kaq"));
    EXPECT_EQ(viewer->GetText(), Q(u"すし\u2029kaq"));
    EXPECT_EQ(editor->m_strText, kotoami::CString("\x82\xb7\x82\xb5\r\nkaq"));
    // Undo, by Alt+Backspace as by Ctrl+Z: the viewer follows and the document stays modified.
    QTest::keyClick(editor, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(editor->GetText().isEmpty());
    EXPECT_TRUE(viewer->GetText().isEmpty());
    EXPECT_TRUE(Modified());
    // Shift+Insert pastes too.
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(viewer->GetText(), Q(u"すし\u2029kaq"));
}

TEST_F(Window, EditItemsFollowThePaneAndItsState) {
    // Empty editor, empty clipboard: nothing to undo, cut, copy or paste.
    EXPECT_FALSE(Enabled("ID_EDIT_UNDO", 1));
    EXPECT_FALSE(Enabled("ID_EDIT_CUT", 1));
    EXPECT_FALSE(Enabled("ID_EDIT_COPY", 1));
    EXPECT_FALSE(Enabled("ID_EDIT_PASTE", 1));
    // Ctrl+X without a selection is dropped: the clipboard stays empty.
    Type(editor, QStringLiteral("ka"));
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(Enabled("ID_EDIT_UNDO", 1));
    editor->selectAll();
    EXPECT_TRUE(Enabled("ID_EDIT_CUT", 1));
    EXPECT_TRUE(Enabled("ID_EDIT_COPY", 1));
    Action("ID_EDIT_CUT")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ka"));
    EXPECT_TRUE(viewer->GetText().isEmpty());
    EXPECT_TRUE(Enabled("ID_EDIT_PASTE", 1));
    // In the viewer: Undo has nothing to undo, whatever the program put there.
    QTest::keyClick(editor, Qt::Key_F6);
    EXPECT_EQ(frame->GetActiveView(), viewer);
    EXPECT_FALSE(Enabled("ID_EDIT_UNDO", 1));
    EXPECT_TRUE(Enabled("ID_EDIT_PASTE", 1));
}

TEST_F(Window, ViewerCannotBeChangedButCopies) {
    Type(editor, QStringLiteral("sushi"));
    QTest::keyClick(editor, Qt::Key_F6);
    ASSERT_TRUE(viewer->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    Type(viewer, QStringLiteral("ka\n\b"));
    QTest::keyClick(viewer, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_Delete);
    viewer->selectAll();
    QTest::keyClick(viewer, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(viewer->GetText(), QStringLiteral("すし"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("sushi"));
    viewer->selectAll();
    QTest::keyClick(viewer, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("すし"));
}

TEST_F(Window, F6AndShiftF6MoveBetweenThePanes) {
    QTest::keyClick(editor, Qt::Key_F6);
    EXPECT_TRUE(viewer->hasFocus());
    QTest::keyClick(viewer, Qt::Key_F6);
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(viewer->hasFocus());
    QTest::keyClick(viewer, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(frame->GetActiveView(), editor);
}

TEST_F(Window, FirstStartChecksTheOptionAndTogglesWriteZeroThenOne) {
    EXPECT_EQ(g_nWordChk, 1);
    EXPECT_FALSE(StoredWordChk().isValid());  // reading created no value
    QMenu* settings = Popup(2);
    emit settings->aboutToShow();
    EXPECT_TRUE(Action("ID_WORDCHK")->isChecked());

    Type(editor, QStringLiteral("kaq"));
    editor->GetDocument()->SetModifiedFlag(false);
    QTest::keyClick(editor, Qt::Key_F6);  // the focus may be in the viewer
    Action("ID_WORDCHK")->trigger();
    EXPECT_EQ(StoredWordChk().toString(), QStringLiteral("0"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("かQ"));  // converted again at once
    emit settings->aboutToShow();
    EXPECT_FALSE(Action("ID_WORDCHK")->isChecked());

    Action("ID_WORDCHK")->trigger();
    EXPECT_EQ(StoredWordChk().toString(), QStringLiteral("1"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("kaq"));
    emit settings->aboutToShow();
    EXPECT_TRUE(Action("ID_WORDCHK")->isChecked());
    EXPECT_FALSE(Modified());  // refreshing the viewer never marks the document
}

class StoredOption : public Window {
protected:
    void SetUp() override {
        keepSettings = true;
        ResetTestSettings();
    }
};

TEST_F(StoredOption, OnlyOneTurnsWordCheckOn) {
    struct Case {
        const char* stored;
        bool on;
    };
    // A stored value foreign to the program (2, -1) means whole-text mode; so does 0. A value
    // that is no number is read as missing: the default, on.
    const Case cases[] = {{"0", false}, {"2", false}, {"-1", false}, {"1", true}, {"abc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreWordChk(QString::fromLatin1(c.stored));
        Window::SetUp();
        Type(editor, QStringLiteral("kaq"));
        EXPECT_EQ(viewer->GetText(), c.on ? QStringLiteral("kaq") : QStringLiteral("かQ"));
        emit Popup(2)->aboutToShow();
        EXPECT_EQ(Action("ID_WORDCHK")->isChecked(), c.on);
        Action("ID_WORDCHK")->trigger();
        EXPECT_EQ(StoredWordChk().toString(), c.on ? QStringLiteral("0") : QStringLiteral("1"));
        TearDown();
    }
}

TEST_F(Window, InputLimitHoldsForTypingPasteAndInputMethod) {
    EXPECT_EQ(editor->GetLimitText(), 1048575);
    MakeShiftJisCrLf();
    // Lines of 98 letters and CR LF: 100 bytes each, 10485 lines, then 74 bytes: one byte left.
    QString line(98, u'a');
    line += QChar(kLineBreak);
    QString text = line.repeated(10485) + QString(74, u'a');
    ASSERT_EQ(Cp932Length(text, LineEnd::CrLf), 1048574);
    editor->SetText(text);
    editor->moveCursor(QTextCursor::End);

    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("あ"),
                        Qt::NoModifier);
    // two bytes: refused
    EXPECT_EQ(editor->GetText().size(), text.size());
    QApplication::clipboard()->setText(QStringLiteral("bc"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);  // only what fits
    EXPECT_EQ(editor->GetText(), text + u'b');
    QTest::keyClick(editor, Qt::Key_Return);  // a line break (two bytes) no longer fits
    QTest::keyClicks(editor, QStringLiteral("d"));
    EXPECT_EQ(editor->GetText(), text + u'b');
    EXPECT_EQ(editor->GetCp932Text().size(), 1048575u);

    // Replacing a selection frees its bytes; an input-method commit is cut to fit.
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
    editor->setTextCursor(cursor);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("かなX"));
    QApplication::sendEvent(editor, &commit);
    EXPECT_TRUE(editor->GetText().endsWith(QStringLiteral("aaaか")));
    EXPECT_EQ(editor->GetCp932Text().size(), 1048574u);
    // The viewer is not bound by the limit: each "a" became a two-byte "あ", all of them shown.
    EXPECT_GT(editor->m_strText.GetLength(), 2000000);
    EXPECT_EQ(viewer->GetText(), ControlTextFromEngine(editor->m_strText.View(), {}));
}

TEST_F(Window, InputLimitCountsAByteOrderMarkOnce) {
    // A count that holds a mark of three bytes at the start of the file, as UTF-8 with BOM does.
    editor->SetEncodedLengthFn([](QStringView text, LineEnd) { return 3 + text.size(); });
    editor->SetLimitText(13);
    editor->SetText(QStringLiteral("aaaaaaa"));  // 10 bytes: three left
    editor->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("bcdef"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QStringLiteral("aaaaaaabcd"));
    QTest::keyClicks(editor, QStringLiteral("x"));  // refused, and again with nothing edited
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("aaaaaaabcd"));
    // Replacing two characters frees two bytes, no more.
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    editor->setTextCursor(cursor);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("XYZW"));
    QApplication::sendEvent(editor, &commit);
    EXPECT_EQ(editor->GetText(), QStringLiteral("aaaaaaabXY"));
    // After a deletion the count is made again: the freed byte takes one key.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("pq"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("aaaaaaabXp"));
}

TEST_F(Window, MenuBarTextsAndOrder) {
    const QStringList expected = {
        QStringLiteral("ファイル(&F)"),
        QStringLiteral("  新規作成(&N)\tCtrl+N"),
        QStringLiteral("  開く(&O)...\tCtrl+O"),
        QStringLiteral("  上書き保存(&S)\tCtrl+S"),
        QStringLiteral("  名前を付けて保存(&A)...\tCtrl+Shift+S"),
        QStringLiteral("  -"),
        QStringLiteral("  ひらがな変換して保存(&H)..."),
        QStringLiteral("  -"),
        QStringLiteral("  印刷(&P)...\tCtrl+P"),
        QStringLiteral("  ひらがなを印刷(&R)..."),
        QStringLiteral("  -"),
        QStringLiteral("  最近使ったファイル"),
        QStringLiteral("  -"),
        QStringLiteral("  終了(&X)\tCtrl+Q"),
        QStringLiteral("編集(&E)"),
        QStringLiteral("  元に戻す(&U)\tCtrl+Z"),
        QStringLiteral("  やり直し(&R)\t") + StandardKeyText(QKeySequence::Redo),
        QStringLiteral("  -"),
        QStringLiteral("  切り取り(&T)\tCtrl+X"),
        QStringLiteral("  コピー(&C)\tCtrl+C"),
        QStringLiteral("  貼り付け(&P)\tCtrl+V"),
        QStringLiteral("  すべて選択(&A)\t") + StandardKeyText(QKeySequence::SelectAll),
        QStringLiteral("  ひらがなをコピー(&H)\tCtrl+Shift+C"),
        QStringLiteral("  -"),
        QStringLiteral("  検索(&F)...\t") + StandardKeyText(QKeySequence::Find),
        QStringLiteral("  次を検索(&X)\tF3"),
        QStringLiteral("  前を検索(&S)\tShift+F3"),
        QStringLiteral("  置換(&E)...\t") + StandardKeyText(QKeySequence::Replace),
        QStringLiteral("  -"),
        QStringLiteral("  次の未変換の単語(&N)\tF8"),
        QStringLiteral("  前の未変換の単語(&B)\tShift+F8"),
        QStringLiteral("設定(&S)"),
        QStringLiteral("  完全に変換できない単語は変換しない(&W)"),
        QStringLiteral("  未変換の単語に印を付ける(&M)"),
        QStringLiteral("ヘルプ(&H)"),
        QStringLiteral("  Kotoami について(&A)...\tF1"),
        QStringLiteral("  バージョン情報(&V)..."),
        QStringLiteral("  -"),
        QStringLiteral("  募金のお願い(&P)..."),
    };
    QStringList shown;
    for (QAction* popup : frame->menuBar()->actions()) {
        shown << popup->text();
        for (QAction* item : popup->menu()->actions())
            shown << (item->isSeparator() ? QStringLiteral("  -")
                                          : QStringLiteral("  ") + item->text());
    }
    EXPECT_EQ(shown, expected);
    // With an empty recent-file list the placeholder stays grayed; the export is always there.
    EXPECT_FALSE(Enabled("ID_FILE_MRU_FILE1", 0));
    EXPECT_TRUE(Action("ID_FILE_SAVE_HIRAGANA")->isEnabled());
    // The keys are the frame's accelerators, never the actions' own shortcuts.
    for (QAction* item : frame->menuBar()->findChildren<QAction*>())
        EXPECT_TRUE(item->shortcut().isEmpty());
}

TEST_F(Window, TopPaneStartsAt100PixelsAndKeepsItsHeight) {
    QSplitter& splitter = frame->GetSplitter();
    EXPECT_EQ(splitter.orientation(), Qt::Vertical);
    EXPECT_EQ(splitter.sizes().value(0), 100);
    frame->resize(700, 600);
    QApplication::processEvents();
    EXPECT_EQ(splitter.sizes().value(0), 100);
    // The bar can go up to the very top.
    splitter.setSizes({0, 500});
    EXPECT_EQ(splitter.sizes().value(0), 0);
}
