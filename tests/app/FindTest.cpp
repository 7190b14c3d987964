// The find bar under the panes: finding in the romaji or in the hiragana, case, wrapping round,
// Replace and Replace All with its single Undo and the input limit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "FindBar.h"
#include "WindowFixture.h"

namespace {

class Find : public WindowFixture {
protected:
    void Load(const QString& text) {
        editor->SetText(text);
        editor->OnUpdate(nullptr, 0, nullptr);
    }
    CFindBar* Bar() { return frame->GetFindBar(); }
    // Types what to find into the bar's field, as the user does.
    void TypeFind(const QString& text) {
        Bar()->FindField()->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(
                QTest::Click, Bar()->FindField(),
                c.unicode() < 0x80 ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown,
                QString(c), Qt::NoModifier);
    }
    // Where the selection of the pane is, as [from, to).
    static std::pair<int, int> Selection(CEditView* view) {
        const QTextCursor c = view->textCursor();
        return {view->TextPosition(c.selectionStart()), view->TextPosition(c.selectionEnd())};
    }
    QString WrapNote() { return QStringLiteral("末尾まで検索したので、先頭から続けました。"); }
};

using Span = std::pair<int, int>;

// Text with '\n' for the panes' line breaks.
QString L(const char* text) { return QString::fromUtf8(text).replace(u'\n', QChar(kLineBreak)); }

TEST_F(Find, FindsRomajiCaseInsensitivelyWrapsWithANoteAndEscapeCloses) {
    // 0         1         2         3
    // 0123456789012345678901234567890123456
    // Meeting ha ku ji, meeting desu MEETING
    Load(QStringLiteral("Meeting ha ku ji, meeting desu MEETING"));
    editor->SetCaret(0);
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar()->isVisible());
    EXPECT_TRUE(Bar()->FindField()->hasFocus());
    TypeFind(QStringLiteral("meeting"));  // found as it is typed
    EXPECT_EQ(Selection(editor), Span(0, 7));
    EXPECT_EQ(editor->GetSelectedText(), QStringLiteral("Meeting"));
    QTest::keyClick(Bar()->FindField(), Qt::Key_Return);
    EXPECT_EQ(Selection(editor), Span(18, 25));
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3);
    EXPECT_EQ(Selection(editor), Span(31, 38));
    EXPECT_TRUE(Bar()->Note().isEmpty());
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3);
    EXPECT_EQ(Selection(editor), Span(0, 7));
    EXPECT_EQ(Bar()->Note(), WrapNote());
    // Backwards round the start.
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Selection(editor), Span(31, 38));
    EXPECT_EQ(Bar()->Note(), QStringLiteral("先頭まで検索したので、末尾から続けました。"));
    // Match case: only the word as written.
    Bar()->MatchCase()->setChecked(true);
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3);
    EXPECT_EQ(Selection(editor), Span(18, 25));
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3);
    EXPECT_EQ(Selection(editor), Span(18, 25));
    EXPECT_EQ(Bar()->Note(), WrapNote());
    TypeFind(QStringLiteral("meetinq"));
    EXPECT_EQ(Bar()->Note(), QStringLiteral("見つかりません。"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("Meeting ha ku ji, meeting desu MEETING"));
    // Escape closes the bar and gives the editor the focus; F3 goes on with what was found.
    TypeFind(QStringLiteral("desu"));
    QTest::keyClick(Bar()->FindField(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    editor->SetCaret(0);
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(Selection(editor), Span(26, 30));
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(Find, SearchesTheHiraganaWhenTheViewerHasTheFocus) {
    Load(QStringLiteral("konnichiha, konban ha"));
    ASSERT_EQ(viewer->GetText(), QStringLiteral("こんにちは, こんばん は"));
    QTest::keyClick(editor, Qt::Key_F6);
    ASSERT_EQ(frame->GetActiveView(), viewer);
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    TypeFind(QStringLiteral("こん"));
    EXPECT_EQ(Selection(viewer), Span(0, 2));
    QTest::keyClick(Bar()->FindField(), Qt::Key_F3);
    EXPECT_EQ(Selection(viewer), Span(7, 9));
    EXPECT_FALSE(editor->textCursor().hasSelection());
    QTest::keyClick(Bar()->FindField(), Qt::Key_Escape);
    EXPECT_TRUE(viewer->hasFocus());
    // A selection of one line is what the bar opens with.
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Bar()->FindField()->text(), QStringLiteral("こん"));
    EXPECT_TRUE(Bar()->FindField()->hasSelectedText());
}

TEST_F(Find, BothPanesShowTheMatch) {
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("kyou ha %1 desu")
                    .arg(i == 250 ? QStringLiteral("tanjoubi") : QString::number(i)) +
                QChar(kLineBreak);
    Load(text);
    editor->SetCaret(0);
    auto row = [](CEditView* view, int line) {
        return view->LineBlocks(line).first - view->verticalScrollBar()->value();
    };
    // In the romaji: the viewer shows the match's line where the editor does.
    Command("ID_EDIT_FIND");
    TypeFind(QStringLiteral("tanjoubi"));
    ASSERT_EQ(editor->LineFromPosition(editor->CaretPosition()), 250);
    EXPECT_GE(row(editor, 250), 0);
    EXPECT_EQ(row(viewer, 250), row(editor, 250));
    // In the hiragana: the editor shows the same lines as the viewer.
    QTest::keyClick(Bar()->FindField(), Qt::Key_Escape);
    editor->SetCaret(0);
    editor->ensureCursorVisible();
    frame->SetActiveView(viewer);
    Command("ID_EDIT_FIND");
    TypeFind(QStringLiteral("たんじょうび"));
    ASSERT_EQ(viewer->LineFromPosition(viewer->CaretPosition()), 250);
    EXPECT_GE(row(viewer, 250), 0);
    EXPECT_EQ(editor->verticalScrollBar()->value(), viewer->verticalScrollBar()->value());
}

TEST_F(Find, ReplaceAllIsOneEditAndOneUndo) {
    const QString text = L("ka KA ka\nkaka");
    Load(text);
    doc->SetModifiedFlag(false);
    int changes = 0;
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [&] { ++changes; });
    QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(Bar()->ReplaceField()->isVisible());
    TypeFind(QStringLiteral("ka"));
    changes = 0;
    QTest::keyClicks(Bar()->ReplaceField(), QStringLiteral("shi"));
    Bar()->ReplaceAll();
    EXPECT_EQ(editor->GetText(), L("shi shi shi\nshishi"));
    EXPECT_EQ(viewer->GetText(),
              QStringLiteral("し し し") + QChar(kLineBreak) + QStringLiteral("しし"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Bar()->Note(), QStringLiteral("5 か所を置換しました。"));
    EXPECT_TRUE(doc->IsModified());
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), text);
    EXPECT_EQ(viewer->GetText(),
              QStringLiteral("か か か") + QChar(kLineBreak) + QStringLiteral("かか"));
    Command("ID_EDIT_REDO");
    EXPECT_EQ(editor->GetText(), L("shi shi shi\nshishi"));
    // Match case: only the small ones.
    Command("ID_EDIT_UNDO");
    Bar()->MatchCase()->setChecked(true);
    Bar()->ReplaceAll();
    EXPECT_EQ(editor->GetText(), L("shi KA shi\nshishi"));
}

TEST_F(Find, ReplaceReplacesTheMatchAndFindsTheNext) {
    Load(QStringLiteral("ka ki ka"));
    editor->SetCaret(0);
    Command("ID_EDIT_REPLACE");
    TypeFind(QStringLiteral("ka"));
    ASSERT_EQ(Selection(editor), Span(0, 2));
    QTest::keyClicks(Bar()->ReplaceField(), QStringLiteral("ku"));
    QTest::keyClick(Bar()->ReplaceField(), Qt::Key_Return);
    EXPECT_EQ(editor->GetText(), QStringLiteral("ku ki ka"));
    EXPECT_EQ(Selection(editor), Span(6, 8));
    Bar()->Replace();
    EXPECT_EQ(editor->GetText(), QStringLiteral("ku ki ku"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("く き く"));
    EXPECT_EQ(Bar()->Note(), QStringLiteral("見つかりません。"));
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), QStringLiteral("ku ki ka"));
}

TEST_F(Find, ReplacingPastTheInputLimitReplacesNothingAndSaysSo) {
    editor->SetLimitText(20);
    const QString text = QStringLiteral("ka ka ka ka");  // 11 bytes
    Load(text);
    Command("ID_EDIT_REPLACE");
    TypeFind(QStringLiteral("ka"));
    Bar()->ReplaceField()->setText(QStringLiteral("tsuki"));  // 4 x 5 + 3 = 23 bytes: refused
    Bar()->ReplaceAll();
    EXPECT_EQ(editor->GetText(), text);
    EXPECT_EQ(Bar()->Note(),
              QStringLiteral(
                  "すべて置換するとテキストが 20 バイトの上限を超えるため、置換しませんでした。"));
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    // One at a time, until the next would not fit.
    editor->SetCaret(0);
    Bar()->FindNext(true);
    for (int i = 0; i < 4; ++i) Bar()->Replace();
    EXPECT_EQ(editor->GetText(), QStringLiteral("tsuki tsuki tsuki ka"));
    EXPECT_EQ(
        Bar()->Note(),
        QStringLiteral("置換するとテキストが 20 バイトの上限を超えるため、置換しませんでした。"));
    Bar()->ReplaceField()->setText(QStringLiteral("ko"));  // 20 bytes: fits
    Bar()->ReplaceAll();
    EXPECT_EQ(editor->GetText(), QStringLiteral("tsuki tsuki tsuki ko"));
}

}  // namespace
