// The marks on what stayed as typed: the underline in both panes and its colour, how the marks
// move with the text and are drawn, F8 and Shift+F8, the count in the status bar and the option
// that turns them off and on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "WindowFixture.h"

namespace {

// The contrast ratio of two colours as the guidelines for accessible web content define it.
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Marks : public WindowFixture {
protected:
    QAction* Action(const char* name) {
        return frame->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    QLabel* Count() { return frame->findChild<QLabel*>(QStringLiteral("UnconvertedCount")); }
    QString Selected() { return editor->GetSelectedText(); }
    // The texts that a view marks, in order.
    static QStringList MarkedTexts(const CEditView& view) {
        QStringList texts;
        for (const TextMark& m : view.Marks()) texts << view.GetTextRange(m.from, m.to);
        return texts;
    }
    void ExpectMarked(const QStringList& inEditor, const QStringList& inViewer) {
        EXPECT_EQ(MarkedTexts(*editor), inEditor);
        EXPECT_EQ(MarkedTexts(*viewer), inViewer);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// What is marked

TEST_F(Marks, AMailWithAnEnglishWordAndATypoShowsBothAndF8LandsOnEachInTurn) {
    Type(QStringLiteral("Tanaka-san,\nashita no meeting ha 3-ji kara desu.\nonegaishimsu."));
    EXPECT_EQ(ViewerText(), QStringLiteral("たなか-さん,\u2029あした の meeting は 3-じ から です."
                                           "\u2029onegaishimsu."));
    ExpectMarked({QStringLiteral("meeting"), QStringLiteral("onegaishimsu.")},
                 {QStringLiteral("meeting"), QStringLiteral("onegaishimsu.")});
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 2"));
    editor->SetCaret(0);
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(Selected(), QStringLiteral("meeting"));
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(Selected(), QStringLiteral("onegaishimsu."));
    // The typo corrected where it is selected: its mark goes, the count follows.
    Type(QStringLiteral("onegaishimasu."));
    ExpectMarked({QStringLiteral("meeting")}, {QStringLiteral("meeting")});
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 1"));
}

TEST_F(Marks, WordsLeftAsTypedWithALetterAndLettersNoSyllableTook) {
    struct Case {
        int wordChk;
        const char16_t* text;
        QStringList editor;
        QStringList viewer;
    };
    const Case cases[] = {
        // Word check: words with a letter that stayed as typed; not 「ア」 (kept for its second
        // byte), digits or full-width letters; 「desu。」 is.
        {1, u"Los Angels", {"Los", "Angels"}, {"Los", "Angels"}},
        {1, u"desu。 ア 123 ｋａ ka,x(y)", {"desu。", "x", "y"}, {"desu。", "x", "y"}},
        {1, u"アka", {"アka"}, {"アka"}},
        // Whole text: the letters that no syllable took.
        {0, u"Los Angels", {"L", "s", "ls"}, {"L", "S", "LS"}},
        {0, u"matcha kyo", {"t"}, {"T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        if (g_nWordChk != c.wordChk) Command("ID_WORDCHK");
        editor->SetUnicodeText(u"");
        Paste(QString::fromUtf16(c.text));
        ExpectMarked(c.editor, c.viewer);
    }
}

TEST_F(Marks, MarksFollowNewOpenTheOptionAndAFailedOpen) {
    filetest::Folder folder;
    ASSERT_TRUE(filetest::Put(folder.Path(QStringLiteral("memo.txt")), "kore ha test desu\nxyz"));
    Type(QStringLiteral("abc"));
    ExpectMarked({QStringLiteral("abc")}, {QStringLiteral("abc")});
    doc->SetModifiedFlag(false);  // no question whether to save
    Command("ID_FILE_NEW");
    ExpectMarked({}, {});
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 0"));
    prompt.QueueFile(folder.Path(QStringLiteral("memo.txt")));
    Command("ID_FILE_OPEN");
    ExpectMarked({QStringLiteral("test"), QStringLiteral("xyz")},
                 {QStringLiteral("test"), QStringLiteral("xyz")});
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 2"));
    Command("ID_WORDCHK");  // whole text: てST, XYZ
    ExpectMarked({QStringLiteral("st"), QStringLiteral("xyz")},
                 {QStringLiteral("ST"), QStringLiteral("XYZ")});
    // An Open that fails leaves the text, and its marks, as they were.
    prompt.QueueFile(folder.Path(QStringLiteral("missing.txt")));
    Command("ID_FILE_OPEN");
    ASSERT_EQ(MessageTexts().size(), 1);
    ExpectMarked({QStringLiteral("st"), QStringLiteral("xyz")},
                 {QStringLiteral("ST"), QStringLiteral("XYZ")});
    Command("ID_WORDCHK");
    ExpectMarked({QStringLiteral("test"), QStringLiteral("xyz")},
                 {QStringLiteral("test"), QStringLiteral("xyz")});
}

// ---------------------------------------------------------------------------------------------
// The marks of one view

TEST_F(Marks, MoveWithTheTextAndReplaceEachOther) {
    // The viewer's text is the program's: a long line held in chunks, marks set by hand.
    QString text;
    for (int i = 0; i < 40; ++i) text += QStringLiteral("かな word ");
    viewer->SetText(text);  // 320 units: two chunks
    ASSERT_GT(viewer->document()->blockCount(), 1);
    std::vector<TextMark> marks;
    for (int i = 0; i < 40; ++i) marks.push_back({8 * i + 3, 8 * i + 7});
    viewer->ReplaceMarks(0, viewer->TextLength(), marks);
    EXPECT_EQ(viewer->Marks(), marks);

    // Replacing a stretch: marks that reach beyond it keep their parts outside; touching marks
    // become one; marks elsewhere stay as they are.
    viewer->ReplaceMarks(5, 13, {{7, 10}});
    const std::vector<TextMark> replaced{{3, 5}, {7, 10}, {13, 15}};
    EXPECT_EQ(Describe({viewer->Marks().begin(), viewer->Marks().begin() + 3}), Describe(replaced));
    viewer->ReplaceMarks(5, 7, {{5, 7}});
    EXPECT_EQ(viewer->Marks().front(), (TextMark{3, 10}));

    // An edit before the marks moves them; one inside a mark shrinks it to its start; one that
    // replaces text by as much leaves them (the chunking of a long line is reported so).
    viewer->ReplaceText(0, 0, QStringLiteral("ああ"));
    EXPECT_EQ(viewer->Marks().front(), (TextMark{5, 12}));
    viewer->ReplaceText(8, 20, QString());
    EXPECT_EQ(viewer->Marks().front(), (TextMark{5, 8}));
    const std::vector<TextMark> before = viewer->Marks();
    viewer->ReplaceText(6, 7, QStringLiteral("x"));
    EXPECT_EQ(viewer->Marks(), before);

    // A new text has none.
    viewer->SetText(QStringLiteral("word"));
    EXPECT_TRUE(viewer->Marks().empty());
}

TEST_F(Marks, TheUnderlineIsDrawnUnderTheMarksOnlyInBothPalettesAndChangesNothingElse) {
    // In the editor: drawing changes neither the text nor the undo history nor the modified flag.
    Type(QStringLiteral("word other"));
    doc->SetModifiedFlag(false);
    const bool undo = editor->document()->isUndoAvailable();
    editor->ReplaceMarks(0, editor->TextLength(), {{6, 10}});
    EXPECT_GT(MarkPixels(*editor, 6, 10), 0);
    EXPECT_EQ(MarkPixels(*editor, 0, 4), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(editor->document()->isUndoAvailable(), undo);
    EXPECT_EQ(EditorText(), QStringLiteral("word other"));

    // In the viewer, on a chunk of a long line, in the light and in a dark palette: the colour
    // contrasts with the pane's background; nothing is drawn while the marks are off.
    const QPalette saved = QApplication::palette();
    QString text = QString(300, u'あ') + QStringLiteral(" word other");
    viewer->SetText(text);
    viewer->ReplaceMarks(0, viewer->TextLength(), {{306, 311}});
    viewer->SetCaret(viewer->TextLength());
    viewer->ensureCursorVisible();
    for (const QPalette& palette : {saved, DarkPalette()}) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
        for (CEditView* view : {static_cast<CEditView*>(editor), static_cast<CEditView*>(viewer)}) {
            const QColor background = view->TextBackground();
            SCOPED_TRACE(background.name().toStdString());
            EXPECT_GE(Contrast(CEditView::MarkColor(background), background), 3.0);
        }
        EXPECT_GT(MarkPixels(*viewer, 306, 311), 0);
        EXPECT_EQ(MarkPixels(*viewer, 301, 305), 0);
        viewer->ShowMarks(false);
        EXPECT_EQ(MarkPixels(*viewer, 306, 311), 0);
        viewer->ShowMarks(true);
    }
    QApplication::setPalette(saved);
    QApplication::processEvents();
}

TEST_F(Marks, TheUnderlineStaysUnderItsWordWhileAnInputMethodComposes) {
    // The composition stands in the line's layout at the caret, inside the first mark here: the
    // marked text after it is drawn further on, and the composition itself is not marked.
    Type(QStringLiteral("xyz ka qqq"));
    ExpectMarked({QStringLiteral("xyz"), QStringLiteral("qqq")},
                 {QStringLiteral("xyz"), QStringLiteral("qqq")});
    editor->SetCaret(1);
    const QString composition(10, u'あ');
    QInputMethodEvent composing(composition,
                                {{QInputMethodEvent::Cursor, int(composition.size()), 1, {}}});
    QApplication::sendEvent(editor, &composing);
    const QTextLayout* layout = editor->document()->firstBlock().layout();
    ASSERT_EQ(layout->preeditAreaText(), composition);
    editor->viewport()->repaint();
    const QImage image = editor->viewport()->grab().toImage();
    const QTextLine line = layout->lineAt(0);
    QTextCursor start(editor->document());
    const QRect rect = editor->cursorRect(start);
    const int origin = rect.left() - qRound(line.cursorToX(0));
    // Red pixels under the layout's characters [from, to) (the composition counted in).
    auto red = [&](int from, int to) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom() + 3 && y < image.height(); ++y)
            for (int x = origin + qRound(line.cursorToX(from)) + 1;
                 x < origin + qRound(line.cursorToX(to)) && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() - c.green() > 50 && c.red() - c.blue() > 50) ++n;
            }
        return n;
    };
    EXPECT_GT(red(0, 1), 0);    // x
    EXPECT_EQ(red(1, 11), 0);   // the composition
    EXPECT_GT(red(11, 13), 0);  // yz
    EXPECT_EQ(red(13, 17), 0);  // " ka "
    EXPECT_GT(red(17, 20), 0);  // qqq
    QInputMethodEvent done;
    QApplication::sendEvent(editor, &done);
}

// ---------------------------------------------------------------------------------------------
// F8 and Shift+F8

TEST_F(Marks, F8AndShiftF8SelectTheNextAndPreviousMarkWrappingRound) {
    Type(QStringLiteral("one two three four"));
    editor->ReplaceMarks(0, editor->TextLength(), {{4, 7}, {14, 18}});
    struct Step {
        Qt::KeyboardModifiers modifiers;
        const char* selected;
    };
    // From the viewer: the focus goes to the editor.
    QTest::keyClick(editor, Qt::Key_F6);
    ASSERT_TRUE(viewer->hasFocus());
    editor->SetCaret(0);
    const Step steps[] = {
        {Qt::NoModifier, "two"},     {Qt::NoModifier, "four"},   {Qt::NoModifier, "two"},
        {Qt::ShiftModifier, "four"}, {Qt::ShiftModifier, "two"}, {Qt::ShiftModifier, "four"},
    };
    QWidget* target = viewer;
    for (const Step& step : steps) {
        QTest::keyClick(target, Qt::Key_F8, step.modifiers);
        target = editor;
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(Selected(), QString::fromLatin1(step.selected));
        EXPECT_EQ(editor->CaretPosition(), editor->textCursor().selectionEnd());
    }
    // From a caret inside the text: the next mark after it, the previous one before it.
    editor->SetCaret(9);
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(Selected(), QStringLiteral("four"));
    editor->SetCaret(9);
    QTest::keyClick(editor, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringLiteral("two"));
    // At a mark's start, F8 selects that mark.
    editor->SetCaret(14);
    Action("ID_EDIT_NEXT_UNCONVERTED")->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("four"));

    // None: nothing happens, and the menu items are grayed.
    editor->ReplaceMarks(0, editor->TextLength(), {});
    editor->SetCaret(2);
    QTest::keyClick(editor, Qt::Key_F8);
    EXPECT_EQ(editor->CaretPosition(), 2);
    EXPECT_TRUE(Selected().isEmpty());
    QMenu* edit = frame->menuBar()->actions().value(1)->menu();
    emit edit->aboutToShow();
    EXPECT_FALSE(Action("ID_EDIT_NEXT_UNCONVERTED")->isEnabled());
    EXPECT_FALSE(Action("ID_EDIT_PREV_UNCONVERTED")->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// The option and the count

TEST_F(Marks, TheOptionTurnsMarksAndCountOffAndOnAndIsRemembered) {
    auto stored = [] {
        QSettings settings(TestSettingsFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Kotoami_Settings/MarkUnconverted"));
    };
    QMenu* settings = frame->menuBar()->actions().value(2)->menu();
    emit settings->aboutToShow();
    EXPECT_TRUE(Action("ID_MARK_UNCONVERTED")->isChecked());  // on at the first start
    EXPECT_FALSE(stored().isValid());
    Type(QStringLiteral("one two"));
    editor->ReplaceMarks(0, editor->TextLength(), {{4, 7}});
    frame->UpdateUnconvertedCount();
    ASSERT_NE(Count(), nullptr);
    EXPECT_TRUE(Count()->isVisible());
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 1"));

    Action("ID_MARK_UNCONVERTED")->trigger();
    EXPECT_EQ(stored().toString(), QStringLiteral("0"));
    emit settings->aboutToShow();
    EXPECT_FALSE(Action("ID_MARK_UNCONVERTED")->isChecked());
    EXPECT_FALSE(Count()->isVisible());
    EXPECT_FALSE(editor->MarksShown());
    EXPECT_EQ(MarkPixels(*editor, 4, 7), 0);
    editor->SetCaret(0);
    QTest::keyClick(editor, Qt::Key_F8);  // no mark to go to while none is shown
    EXPECT_TRUE(Selected().isEmpty());

    // Off after a restart too; on again, the marks are drawn and counted.
    ASSERT_NO_FATAL_FAILURE(Restart());
    emit frame->menuBar()->actions().value(2)->menu()->aboutToShow();
    EXPECT_FALSE(Action("ID_MARK_UNCONVERTED")->isChecked());
    EXPECT_FALSE(editor->MarksShown());
    EXPECT_FALSE(viewer->MarksShown());
    Action("ID_MARK_UNCONVERTED")->trigger();
    EXPECT_EQ(stored().toString(), QStringLiteral("1"));
    EXPECT_TRUE(editor->MarksShown());
    EXPECT_TRUE(viewer->MarksShown());
    EXPECT_TRUE(Count()->isVisible());
    EXPECT_EQ(Count()->text(), QStringLiteral("未変換の単語: 0"));
}
