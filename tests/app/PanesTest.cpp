// The two panes as one view: the viewer keeps the editor's caret line at the editor's height,
// follows either pane's scrolling, shows the word F8 selects, and a click in it places the
// editor's caret; Copy Hiragana; the platform's keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <functional>

#include "WindowFixture.h"

namespace {

class Panes : public WindowFixture {
protected:
    void Load(const QString& text) {
        editor->SetText(text);
        editor->OnUpdate(nullptr, 0, nullptr);
    }
    // Lines of short romaji words, every line different.
    static QString Lines(int count) {
        QString text;
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += QChar(kLineBreak);
            text += QStringLiteral("kyou ha %1 gatsu desu, meeting ga arimasu").arg(i);
        }
        return text;
    }
    static int Top(CEditView* view) { return view->verticalScrollBar()->value(); }
    // The row (0 the top) at which the pane shows the block holding the caret, of the viewer
    // the block of the editor's caret line.
    int EditorCaretRow() { return editor->textCursor().blockNumber() - Top(editor); }
    int ViewerCaretRow() {
        return viewer->LineBlocks(editor->LineFromPosition(editor->CaretPosition())).first -
               Top(viewer);
    }
    // The viewer shows the editor's caret line at the row the editor shows it, unless its last
    // line is in view (it cannot scroll further): then at least as low, and in view.
    void ExpectCaretLineAtTheEditorsHeight() {
        const int row = EditorCaretRow();
        ASSERT_GE(row, 0);
        ASSERT_LT(row, Rows(editor));
        if (Top(viewer) < viewer->verticalScrollBar()->maximum()) {
            EXPECT_EQ(ViewerCaretRow(), row);
        } else {
            EXPECT_GE(ViewerCaretRow(), row);
            EXPECT_LT(ViewerCaretRow(), Rows(viewer));
        }
    }
    int Rows(CEditView* view) {
        const int height = view->fontMetrics().lineSpacing();
        return view->viewport()->height() / height;
    }
    // The viewer's text between the ends of its selection.
    QString ViewerSelection() { return viewer->GetSelectedText(); }
    // A click on the middle of the viewer's character at position.
    void ClickViewer(int position) {
        QTextCursor cursor(viewer->document());
        cursor.setPosition(viewer->DocumentPosition(position));
        const QRect left = viewer->cursorRect(cursor);
        cursor.setPosition(viewer->DocumentPosition(position + 1));
        const QRect right = viewer->cursorRect(cursor);
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((left.left() + right.left()) / 2, left.center().y()));
    }
};

TEST_F(Panes, TheViewerShowsTheCaretLineAtTheEditorsHeight) {
    Load(Lines(400));
    ASSERT_GT(Rows(viewer), Rows(editor) + 2);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"Ctrl+End", [&] { QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier); }},
        {"Ctrl+Home", [&] { QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier); }},
        {"Down 30 times",
         [&] {
             for (int i = 0; i < 30; ++i) QTest::keyClick(editor, Qt::Key_Down);
         }},
        {"Page Down", [&] { QTest::keyClick(editor, Qt::Key_PageDown); }},
        {"Up twice",
         [&] {
             QTest::keyClick(editor, Qt::Key_Up);
             QTest::keyClick(editor, Qt::Key_Up);
         }},
        {"typing and Enter", [&] { Type(QStringLiteral("ka\nshi\n")); }},
        {"Backspace over the line break", [&] { Type(QStringLiteral("\b\b\b\b")); }},
        {"a jump far down", [&] {
             editor->SetCaret(editor->LineStart(333) + 4);
             editor->ensureCursorVisible();
         }}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ExpectCaretLineAtTheEditorsHeight();
    }
    EXPECT_EQ(ViewerText(), ControlTextFromEngine(editor->m_strText.View(), {}));

    // An editor taller than the viewer: the caret's line stays in the viewer's sight.
    frame->GetSplitter().setSizes({400, 60});
    QApplication::processEvents();
    ASSERT_LT(Rows(viewer), Rows(editor));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_GE(ViewerCaretRow(), 0);
    EXPECT_LT(ViewerCaretRow(), Rows(viewer));
}

TEST_F(Panes, OnAMegabyteTheViewerFollowsMovesEditsAndScrolls) {
    Load(Lines(24000));
    ASSERT_GT(editor->GetCp932Text().size(), 1000000u);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    ExpectCaretLineAtTheEditorsHeight();
    EXPECT_EQ(Top(viewer) + ViewerCaretRow(), viewer->LineCount() - 1);
    editor->SetCaret(editor->LineStart(12000));
    editor->ensureCursorVisible();
    Type(QStringLiteral("nani "));
    EXPECT_EQ(ViewerCaretRow(), EditorCaretRow());
    EXPECT_EQ(viewer->LineBlocks(12000).first - Top(viewer), EditorCaretRow());
    // Scrolling the editor away from the caret: the viewer shows the same top line.
    editor->verticalScrollBar()->setValue(500);
    EXPECT_EQ(Top(viewer), 500);
    EXPECT_EQ(ViewerText(), ControlTextFromEngine(editor->m_strText.View(), {}));
}

TEST_F(Panes, ScrollingEitherPaneByHandScrollsTheOther) {
    Load(Lines(300));
    // The editor's scroll bar, dragged: the caret goes out of its view, the top line leads.
    editor->verticalScrollBar()->setValue(120);
    EXPECT_EQ(Top(viewer), 120);
    // The viewer's scroll bar, paged, and its wheel.
    viewer->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(Top(viewer), 120);
    EXPECT_EQ(Top(editor), Top(viewer));
    const int before = Top(viewer);
    QWheelEvent wheel(QPointF(20, 20), viewer->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer->viewport(), &wheel);
    EXPECT_GT(Top(viewer), before);
    EXPECT_EQ(Top(editor), Top(viewer));
    // Keys in the viewer while it has the focus.
    QTest::keyClick(editor, Qt::Key_F6);
    ASSERT_TRUE(viewer->hasFocus());
    QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Top(editor), Top(viewer));
    EXPECT_GT(Top(editor), 250);
    // A program's change of the viewer (typing in the editor) moves the editor nowhere.
    QTest::keyClick(viewer, Qt::Key_F6);
    editor->SetCaret(editor->LineStart(10));
    editor->ensureCursorVisible();
    const int editorTop = Top(editor);
    Type(QStringLiteral("\n\n"));
    EXPECT_LE(std::abs(Top(editor) - editorTop), 2);
    EXPECT_EQ(ViewerCaretRow(), EditorCaretRow());
}

TEST_F(Panes, F8SelectsTheWordInBothPanes) {
    struct Case {
        int wordChk;
        const char16_t* text;
        const char16_t* editor;
        const char16_t* viewer;
    };
    const Case cases[] = {
        {1, u"kyou ha meeting ga arimasu", u"meeting", u"meeting"},
        {1, u"ohayou (Smith-san)", u"Smith-san", u"Smith-san"},
        {0, u"Los Angeles", u"L", u"L"},
        {0, u"zenbu tsuvuke", u"v", u"V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        g_nWordChk = c.wordChk;
        editor->SetCaret(0);
        Load(QString::fromUtf16(c.text));
        QTest::keyClick(editor, Qt::Key_F8);
        EXPECT_EQ(editor->GetSelectedText(), QString::fromUtf16(c.editor));
        EXPECT_EQ(ViewerSelection(), QString::fromUtf16(c.viewer));
        EXPECT_TRUE(editor->hasFocus());
    }
    // The last mark of a long text, far below: both panes show it.
    g_nWordChk = 1;
    Load(Lines(200) + QStringLiteral(" Qwerty"));
    editor->SetCaret(0);
    QTest::keyClick(editor, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetSelectedText(), QStringLiteral("Qwerty"));
    EXPECT_EQ(ViewerSelection(), QStringLiteral("Qwerty"));
    ExpectCaretLineAtTheEditorsHeight();
    // One in the middle of it.
    Load(Lines(100) + QStringLiteral(" Qwerty ") + Lines(100));
    editor->SetCaret(static_cast<int>(EditorText().indexOf(QStringLiteral("Qwerty"))) - 1);
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(ViewerSelection(), QStringLiteral("Qwerty"));
    EXPECT_EQ(ViewerCaretRow(), EditorCaretRow());
}

TEST_F(Panes, AClickInTheViewerPutsTheCaretAtTheSyllablesRomaji) {
    struct Case {
        int wordChk;
        const char16_t* text;
        int clicked;  // in the viewer's text
        int caret;    // in the editor's
    };
    const Case cases[] = {
        // こんにちは せかい
        {1, u"konnichiha sekai", 0, 0},
        {1, u"konnichiha sekai", 1, 2},   // ん: the first n
        {1, u"konnichiha sekai", 2, 3},   // に
        {1, u"konnichiha sekai", 3, 5},   // ち
        {1, u"konnichiha sekai", 5, 10},  // the space
        {1, u"konnichiha sekai", 7, 13},  // か
        // きって きょう: っ and ょ go with the syllable they are part of
        {1, u"kitte kyou", 1, 2},
        {1, u"kitte kyou", 2, 2},
        {1, u"kitte kyou", 4, 6},
        {1, u"kitte kyou", 5, 6},
        {1, u"kitte kyou", 6, 9},
        // A word kept as typed: the same place in it.
        {1, u"ohayou meeting", 7, 9},
        // Whole-text mode: LおS あんげLえS
        {0, u"Los Angeles", 1, 1},
        {0, u"Los Angeles", 5, 5},
        {0, u"Los Angeles", 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " @" + std::to_string(c.clicked));
        g_nWordChk = c.wordChk;
        Load(QString::fromUtf16(c.text));
        editor->SetCaret(0);
        ClickViewer(c.clicked);
        EXPECT_EQ(editor->CaretPosition(), c.caret);
    }
    // On a long text the editor shows the line clicked, at the row it was clicked at.
    g_nWordChk = 1;
    Load(Lines(300));
    viewer->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    const int line = Top(viewer) + 3;
    ClickViewer(viewer->LineStart(line) + 1);  // きょう: ょ
    EXPECT_EQ(editor->CaretPosition(), editor->LineStart(line));
    EXPECT_EQ(EditorCaretRow(), 3);
    EXPECT_EQ(ViewerCaretRow(), 3);
    // A selection made by dragging moves no caret.
    editor->SetCaret(0);
    QTest::mousePress(viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    QTest::mouseMove(viewer->viewport(), QPoint(80, 10));
    QTest::mouseRelease(viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    ASSERT_TRUE(viewer->textCursor().hasSelection());
    EXPECT_EQ(editor->CaretPosition(), 0);
}

// Texts that the live conversion holds in several segments cut inside a word or a run: the
// places correspond across the cuts as they do in a short text (syllables of unequal length, so
// that no proportion finds them).
TEST_F(Panes, PlacesCorrespondAcrossTheCutsOfALongWordOrRun) {
    const QString syllables = QStringLiteral("shika").repeated(2000);  // しかしか...
    // The romaji before the viewer's unit t of しかしか...
    auto shika = [](int t) { return 5 * (t / 2) + 3 * (t % 2); };
    auto asTyped = [](int t) { return t; };
    struct Case {
        int wordChk;
        QString text;
        int viewerLength;
        std::function<int(int)> romaji;
    };
    const Case cases[] = {
        {1, syllables + QStringLiteral(" sekai"), 4004, shika},  // a word in pieces
        {1, syllables + QStringLiteral("L"), 10001, asTyped},    // a word in pieces kept as typed
        {0, syllables, 4000, shika},                             // a run cut between syllables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wordChk);
        g_nWordChk = c.wordChk;
        Load(c.text);
        ASSERT_EQ(viewer->TextLength(), c.viewerLength);
        for (const int t : {1, 2, 819, 820, 821, 1637, 1638, 1639, 2457, 3277, 3998}) {
            SCOPED_TRACE(t);
            const int start = c.romaji(t), next = c.romaji(t + 1);
            EXPECT_EQ(editor->EditorPositionOf(t), start);
            EXPECT_EQ(editor->ViewerPositionOf(start, false), t);
            EXPECT_EQ(editor->ViewerPositionOf(next - 1, false), t);
            EXPECT_EQ(editor->ViewerPositionOf(start + 1, true), t + 1);
        }
    }
}

TEST_F(Panes, CopyHiraganaTakesTheWholeWordsOfTheSelection) {
    const QString text =
        QStringLiteral("kyou ha meeting desu") + QChar(kLineBreak) + QStringLiteral("ashita mo");
    Load(text);
    ASSERT_EQ(ViewerText(), QStringLiteral("きょう は meeting です") + QChar(kLineBreak) +
                                QStringLiteral("あした も"));
    struct Case {
        bool inViewer;
        int from, to;  // the selection in that pane
        const char16_t* copied;
    };
    const Case cases[] = {
        {false, 0, 0, u"きょう は meeting です\nあした も"},  // nothing selected: all
        {false, 2, 6, u"きょう は"},                          // "ou h": across a word's end
        {false, 9, 11, u"meeting"},                           // inside a word kept as typed
        {false, 5, 8, u"は"},                                 // "ha ": the word alone
        {false, 18, 23, u"です\nあした"},                     // across the line break
        {true, 2, 5, u"きょう は"},                           // "う は" in the viewer
        {true, 2, 4, u"きょう"},
        {true, 6, 10, u"meeting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.copied).toStdString());
        CEditView* pane = c.inViewer ? static_cast<CEditView*>(viewer) : editor;
        frame->SetActiveView(pane);
        pane->SetCaret(c.to, c.from);
        QApplication::clipboard()->clear();
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf16(c.copied));
    }
    EXPECT_EQ(EditorText(), text);  // copying changes nothing
    // Nothing to copy in an empty text.
    Load({});
    emit frame->menuBar()->actions().value(1)->menu()->aboutToShow();
    EXPECT_FALSE(frame->findChild<QAction*>(QStringLiteral("ID_EDIT_COPY_HIRAGANA"))->isEnabled());
}

TEST_F(Panes, ThePlatformsKeysReachTheirCommands) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT command;
    };
    const Case cases[] = {
        {Qt::Key_Q, Qt::ControlModifier, ID_APP_EXIT},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, ID_FILE_SAVE_AS},
        {Qt::Key_F1, Qt::NoModifier, ID_PROGRAM_INFO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
        {Qt::Key_A, Qt::ControlModifier, ID_EDIT_SELECT_ALL},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_COPY_HIRAGANA},
        {Qt::Key_F, Qt::ControlModifier, ID_EDIT_FIND},
        {Qt::Key_F3, Qt::NoModifier, ID_EDIT_FIND_NEXT},
        {Qt::Key_F3, Qt::ShiftModifier, ID_EDIT_FIND_PREV},
        {Qt::Key_H, Qt::ControlModifier, ID_EDIT_REPLACE},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},  // the table's own keys still hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        const AccelRow* row = frame->FindAccelerator(&press);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->command, c.command);
    }

    // Redo and Select All act in the editor as their menu items do.
    Type(QStringLiteral("kana"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(EditorText().isEmpty());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(EditorText(), QStringLiteral("kana"));
    EXPECT_EQ(ViewerText(), QStringLiteral("かな"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->GetSelectedText(), QStringLiteral("kana"));

    // Ctrl+Shift+S asks for a name; Ctrl+Q asks about the unsaved changes (Cancel: it stays).
    prompt.QueueFileCancel();
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prompt.fileDialogs.size(), 1u);
    prompt.QueueAnswer(MsgResult::Cancel);
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(frame->isVisible());
}

}  // namespace
