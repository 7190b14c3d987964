// Long lines in both panes: a line longer than CEditView::kChunkMax is held as several blocks
// (chunks), and nothing of that may show in the text: not in copy, save or the export, not to
// the caret, the selection, Home/End, Backspace/Delete or Undo. Input-method commits, pastes
// and line breaks create and merge chunks with the text exact.

#include <gtest/gtest.h>

#include <QFile>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <string>

#include "Converter.h"
#include "WindowFixture.h"

namespace {

// Romaji words, a kana, a character Shift-JIS cannot hold (UTF-16 surrogates) and a raw byte,
// repeated to the length asked for: every position names its character.
QString LineOf(int length) {
    const QString pieces[] = {QStringLiteral("konnichiha "), QStringLiteral("sekai "),
                              QStringLiteral("あ"),          QStringLiteral("\U0001F600"),
                              QStringLiteral("\uF781 "),     QStringLiteral("tokyo, ")};
    QString text;
    for (int i = 0; text.size() < length; ++i) text += pieces[i % 6];
    text.truncate(length);
    if (text.back().isHighSurrogate()) text.back() = u'x';
    return text;
}

// The viewer's text for an editor text: the whole text converted at once.
QString Converted(const QString& controlText) {
    kotoami::EngineText input = EngineTextFromControlText(controlText);
    kotoami::CString text(std::move(input.bytes));
    kotoami::ConvertText(text, g_nWordChk, {true, false});
    return ControlTextFromEngine(text.View(), input.standIns);
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

class LongLine : public WindowFixture {
protected:
    void Load(const QString& text) {
        editor->SetText(text);
        editor->OnUpdate(nullptr, 0, nullptr);
    }
    // The text position where the editor's block n starts (a chunk start in a long line).
    int BlockStart(int n) {
        return editor->TextPosition(editor->document()->findBlockByNumber(n).position());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(editor, key, modifiers);
    }
};

}  // namespace

TEST_F(LongLine, CopySaveAndExportGiveExactlyTheBytesOfTheLine) {
    // A Shift-JIS file of one line of 20,000 bytes and more, with raw bytes in it, and a short
    // line after it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string bytes;
    while (bytes.size() < 20000)
        bytes += "konnichiha \x82\xa0 sekai \x81 tokyo, ";  // あ, a lone lead
    bytes += "\r\nmata ne";
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    ASSERT_TRUE(app->OpenDocumentFile(path));
    const QString text = editor->GetText();
    EXPECT_EQ(text, ControlTextFromCp932(bytes, LineEnd::CrLf));
    EXPECT_EQ(editor->LineCount(), 2);
    EXPECT_GT(editor->document()->blockCount(), 10);
    EXPECT_GT(viewer->document()->blockCount(), 5);
    EXPECT_EQ(viewer->GetText(), Converted(text));

    // Copy of everything in either pane: the text with LF line breaks, no break between chunks.
    for (CEditView* view : {static_cast<CEditView*>(editor), static_cast<CEditView*>(viewer)}) {
        view->setFocus();
        view->selectAll();
        Command("ID_EDIT_COPY");
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QString(view->GetText()).replace(QChar(kLineBreak), u'\n'));
    }

    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    prompt.QueueFile(saved);
    Command("ID_FILE_SAVE_AS");
    EXPECT_EQ(ReadAll(saved), bytes);

    kotoami::CString converted{std::string(bytes)};
    kotoami::ConvertText(converted, g_nWordChk, {true, false});
    const QString exported = dir.filePath(QStringLiteral("hiragana.txt"));
    prompt.QueueFile(exported);
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(ReadAll(exported), converted.Bytes());
    EXPECT_EQ(prompt.unanswered, 0);
}

TEST_F(LongLine, CaretSelectionAndKeysActOnTheTextAcrossChunkEnds) {
    const QString text = LineOf(5000);
    Load(text);
    ASSERT_GT(editor->document()->blockCount(), 4);
    const int c = BlockStart(2);  // a chunk start in the middle of the line
    ASSERT_GT(c, 0);

    // Left and Right step one character of the text, whichever side of the chunk end the caret
    // shows on; Shift selects exactly the characters stepped over.
    editor->SetCaret(c);
    Key(Qt::Key_Left);
    EXPECT_EQ(editor->CaretPosition(), c - 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(editor->CaretPosition(), c);
    QTextCursor atChunkEnd(editor->document());
    atChunkEnd.setPosition(editor->DocumentPosition(c, true));  // the end of the chunk before
    editor->setTextCursor(atChunkEnd);
    Key(Qt::Key_Right);
    EXPECT_EQ(editor->CaretPosition(), c + 1);
    editor->SetCaret(c - 1);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetSelectedText(), text.mid(c - 1, 2));

    // Home and End: the ends of the whole line, with Shift the selection up to there.
    editor->SetCaret(c + 10);
    Key(Qt::Key_End);
    EXPECT_EQ(editor->CaretPosition(), static_cast<int>(text.size()));
    Key(Qt::Key_Home);
    EXPECT_EQ(editor->CaretPosition(), 0);
    editor->SetCaret(c + 10);
    Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetSelectedText(), text.left(c + 10));
    // In the viewer too (read-only, selectable with the keyboard).
    viewer->setFocus();
    viewer->SetCaret(viewer->TextLength() / 2);
    QTest::keyClick(viewer, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(viewer->GetSelectedText(), viewer->GetText().mid(viewer->TextLength() / 2));
    editor->setFocus();

    // Backspace at a chunk start and Delete at a chunk end remove a character of the text, and
    // Undo brings it back.
    QString expected = text;
    editor->SetCaret(c);
    Key(Qt::Key_Backspace);
    expected.remove(c - 1, 1);
    EXPECT_EQ(editor->GetText(), expected);
    atChunkEnd.setPosition(editor->DocumentPosition(BlockStart(3), true));
    editor->setTextCursor(atChunkEnd);
    const int d = editor->CaretPosition();
    Key(Qt::Key_Delete);
    expected.remove(d, 1);
    EXPECT_EQ(editor->GetText(), expected);
    Command("ID_EDIT_UNDO");
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), text);

    // A line break typed at a chunk start or inside a chunk is a line break of the text.
    for (int at : {BlockStart(1), BlockStart(3) + 7}) {
        SCOPED_TRACE(at);
        const QString before = editor->GetText();
        editor->SetCaret(at);
        Key(Qt::Key_Return);
        EXPECT_EQ(editor->GetText(), before.left(at) + QChar(kLineBreak) + before.mid(at));
        EXPECT_EQ(editor->LineFromPosition(at + 1), editor->LineFromPosition(at) + 1);
    }
    EXPECT_EQ(viewer->GetText(), Converted(editor->GetText()));
}

TEST_F(LongLine, CommitsAndPastesCreateAndMergeChunks) {
    const QString text = LineOf(CEditView::kChunkMax - 20);
    Load(text);
    ASSERT_EQ(editor->document()->blockCount(), 1);

    // An input method's commit that makes the line too long for one chunk.
    const QString commit = QStringLiteral("kyouhaiitenkidesune ").repeated(3);
    editor->SetCaret(100);
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(editor, &event);
    QString expected = text.left(100) + commit + text.mid(100);
    EXPECT_EQ(editor->GetText(), expected);
    const int chunks = editor->document()->blockCount();
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(editor->LineCount(), 1);

    // A commit with a line break, in a continuation chunk: a line break of the text.
    const int inChunk = BlockStart(1) + 3;
    editor->SetCaret(inChunk);
    QInputMethodEvent withBreak;
    withBreak.setCommitString(QStringLiteral("ka\nki"));
    QApplication::sendEvent(editor, &withBreak);
    EXPECT_EQ(editor->GetText(), expected.left(inChunk) + QStringLiteral("ka") + QChar(kLineBreak) +
                                     QStringLiteral("ki") + expected.mid(inChunk));
    EXPECT_EQ(editor->LineCount(), 2);
    Command("ID_EDIT_UNDO");
    ASSERT_EQ(editor->GetText(), expected);

    // A paste of a long text with a line break inside, into a continuation chunk.
    const QString pasted = LineOf(6000);
    QApplication::clipboard()->setText(pasted.left(3000) + u'\n' + pasted.mid(3000));
    const int at = BlockStart(1) + 5;
    editor->SetCaret(at);
    Command("ID_EDIT_PASTE");
    const QString withPaste = expected.left(at) + pasted.left(3000) + QChar(kLineBreak) +
                              pasted.mid(3000) + expected.mid(at);
    EXPECT_EQ(editor->GetText(), withPaste);
    EXPECT_EQ(editor->LineCount(), 2);
    EXPECT_GT(editor->document()->blockCount(), 8);
    EXPECT_EQ(viewer->GetText(), Converted(withPaste));
    for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
        EXPECT_LE(b.length() - 1, CEditView::kChunkMax);

    // Undo takes the paste back, chunks and all.
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), expected);
    EXPECT_EQ(editor->document()->blockCount(), chunks);

    // Deleting most of the line merges what is left into one chunk.
    editor->SetCaret(50, static_cast<int>(expected.size()) - 50);
    Key(Qt::Key_Delete);
    EXPECT_EQ(editor->GetText(), expected.left(50) + expected.right(50));
    EXPECT_EQ(editor->document()->blockCount(), 1);
    EXPECT_EQ(viewer->GetText(), Converted(editor->GetText()));
}

TEST_F(LongLine, ADeletionFromALineStartIntoAChunkKeepsTheLineBreakBeforeIt) {
    // Qt gives the block left at the start of such a deletion the format of the last block it
    // reached (a continuation): the line break before it must stay a line break, also when a
    // later edit removes it and Undo brings it back.
    const QString text = QStringLiteral("ab") + QChar(kLineBreak) + LineOf(3000);
    Load(text);
    const int end = BlockStart(2) + 3;  // in the line's second chunk
    editor->SetCaret(end, 3);
    Key(Qt::Key_Delete);
    const QString expected = text.left(3) + text.mid(end);
    ASSERT_EQ(editor->GetText(), expected);
    editor->SetCaret(5, 1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(editor->GetText(), expected.left(1) + expected.mid(5));
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), expected);
    EXPECT_EQ(editor->LineCount(), 2);
    EXPECT_EQ(viewer->GetText(), Converted(expected));
}

TEST_F(LongLine, TheViewerFollowsTheCaretWithinALongLine) {
    Load(LineOf(60000));
    QScrollBar* vbar = viewer->verticalScrollBar();
    ASSERT_GT(vbar->maximum(), 20);
    // Typing at the end shows the last chunks of the viewer's line, at the start the first.
    editor->SetCaret(editor->TextLength());
    QTest::keyClicks(editor, QStringLiteral("n"));
    EXPECT_GE(vbar->value(), vbar->maximum() - 2);
    editor->SetCaret(0);
    QTest::keyClicks(editor, QStringLiteral("n"));
    EXPECT_EQ(vbar->value(), 0);
    EXPECT_EQ(viewer->GetText(), Converted(editor->GetText()));
}
