// The window as a Linux desktop program: one Undo per edit, panes that go down to 0 pixels, the
// unsaved-changes mark in the title, the encoding and line ends in the status bar, the geometry
// and split across restarts, files dropped on the window, printing through the print dialog and
// a viewer that looks read-only in a dark palette.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "CKotoamiDoc.h"
#include "FileIo.h"
#include "GuiTest.h"
#include "RecentFileList.h"
#include "WindowFixture.h"

namespace {

class Desktop : public WindowFixture {
protected:
    QString P(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Get(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QToolButton* Indicator(const char* name) {
        return frame->statusBar()->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Chooses an entry of an indicator's menu, as a click on it does.
    void Choose(const char* indicator, const QString& entry) {
        QToolButton* button = Indicator(indicator);
        ASSERT_NE(button, nullptr) << indicator;
        for (QAction* action : button->menu()->actions())
            if (action->text() == entry) return action->trigger();
        FAIL() << "no entry " << entry.toStdString();
    }
    void SaveAs(const QString& path) {
        prompt.QueueFile(path);
        TriggerCommand(frame, "ID_FILE_SAVE_AS");
    }
    // A drop where the pointer is over the widget: Qt hands it to the nearest widget up from
    // there that takes drops.
    static bool Drop(QWidget* under, QMimeData* mime) {
        QWidget* target = under;
        while (target && !target->acceptDrops()) target = target->parentWidget();
        if (!target) return false;
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return true;
    }

    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------------------------
// Undo

TEST_F(Desktop, OneUndoUndoesOneEdit) {
    // Typing, then a paste: two steps, not one (Qt merged the paste into the typing).
    QTest::keyClicks(editor, QStringLiteral("ka ki"));
    QApplication::clipboard()->setText(QStringLiteral("XX"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->GetText(), QStringLiteral("ka kiXX"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QStringLiteral("ka ki"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("か き"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QString());
    // Redo stays on Qt's own key.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->GetText(), QStringLiteral("ka kiXX"));

    // A cut and a deletion of a selection, each followed by a Backspace: four steps.
    editor->SetText(QString());
    QTest::keyClicks(editor, QStringLiteral("abcdefgh"));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    for (const Step step : {Step{Qt::Key_X, Qt::ControlModifier, "abcdef"},
                            Step{Qt::Key_Delete, Qt::NoModifier, "abc"}}) {
        SCOPED_TRACE(step.after);
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor, step.key, step.modifiers);
        ASSERT_EQ(editor->GetText(), QString::fromLatin1(step.after));
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
    ASSERT_EQ(editor->GetText(), QStringLiteral("ab"));
    const char* const undone[] = {"abc", "abcde", "abcdef", "abcdefgh"};
    for (const char* text : undone) {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->GetText(), QString::fromLatin1(text));
    }
}

// ---------------------------------------------------------------------------------------------
// Panes

TEST_F(Desktop, LowWindowShrinksTheLowerPaneToZeroFirst) {
    QSplitter& splitter = frame->GetSplitter();
    EXPECT_EQ(splitter.handleWidth(), 7);
    EXPECT_EQ(viewer->minimumSizeHint().height(), 0);
    EXPECT_EQ(editor->minimumSizeHint().height(), 0);
    // The window lowered until the splitter has room for the upper pane and the bar only.
    const int around = frame->height() - splitter.height();
    for (const int room : {140, 110, 107}) {
        SCOPED_TRACE(room);
        frame->resize(640, around + room);
        QApplication::processEvents();
        ASSERT_EQ(splitter.height(), room);
        EXPECT_EQ(splitter.sizes(), QList<int>({100, room - 107}));
    }
}

// ---------------------------------------------------------------------------------------------
// Title

TEST_F(Desktop, TitleMarksUnsavedChanges) {
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("無題 - Kotoami"));
    QTest::keyClicks(editor, QStringLiteral("ka"));
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("無題* - Kotoami"));
    SaveAs(P("memo.txt"));
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("memo.txt - Kotoami"));
    // A name that holds Qt's placeholder shows as it is.
    Put(P("a[*]b.txt"), "ki");
    ASSERT_TRUE(app->OpenDocumentFile(P("a[*]b.txt")));
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("a[*]b.txt - Kotoami"));
    QTest::keyClicks(editor, QStringLiteral("ku"));
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("a[*]b.txt* - Kotoami"));
    TriggerCommand(frame, "ID_FILE_SAVE");
    EXPECT_EQ(ShownTitle(frame), QStringLiteral("a[*]b.txt - Kotoami"));
    EXPECT_EQ(prompt.unanswered, 0);
}

// ---------------------------------------------------------------------------------------------
// Encoding and line ends

TEST_F(Desktop, StatusBarShowsAndChangesEncodingAndLineEnds) {
    EXPECT_EQ(Indicator("EncodingIndicator")->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(Indicator("LineEndIndicator")->text(), QStringLiteral("LF"));
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return);
    Type(QStringLiteral("é"));
    SaveAs(P("new.txt"));
    EXPECT_EQ(Get(P("new.txt")), QByteArray("a\n\xc3\xa9"));
    prompt.QueueFile(P("new-export.txt"));
    TriggerCommand(frame, "ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("new-export.txt")), QByteArray("\xe3\x81\x82\n\xc3\xa9"));

    // Each change marks the document modified and applies to the next Save and export.
    const struct {
        const char* encoding;
        const char* lineEnd;
        QByteArray saved;
        QByteArray exported;
    } cases[] = {
        {"UTF-8 (BOM 付き)", "CR LF",
         "\xef\xbb\xbf"
         "a\r\n\xc3\xa9",
         "\xef\xbb\xbf\xe3\x81\x82\r\n\xc3\xa9"},
        {"UTF-8", "CR", "a\r\xc3\xa9", "\xe3\x81\x82\r\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        Choose("EncodingIndicator", QString::fromUtf8(c.encoding));
        Choose("LineEndIndicator", QString::fromUtf8(c.lineEnd));
        EXPECT_EQ(Indicator("EncodingIndicator")->text(), QString::fromUtf8(c.encoding));
        EXPECT_EQ(Indicator("LineEndIndicator")->text(), QString::fromUtf8(c.lineEnd));
        EXPECT_TRUE(doc->IsModified());
        TriggerCommand(frame, "ID_FILE_SAVE");
        EXPECT_EQ(Get(P("new.txt")), c.saved);
        prompt.QueueFile(P("export.txt"));
        prompt.QueueAnswer(MsgResult::Yes);  // replace the previous export
        TriggerCommand(frame, "ID_FILE_SAVE_HIRAGANA");
        EXPECT_EQ(Get(P("export.txt")), c.exported);
    }
    prompt.Clear();
    // Shift-JIS cannot hold é: the question of a Shift-JIS document stays.
    Choose("EncodingIndicator", QStringLiteral("Shift-JIS"));
    prompt.QueueAnswer(MsgResult::Cancel);
    TriggerCommand(frame, "ID_FILE_SAVE");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("Shift-JIS で保存できない")));

    // A file of ASCII bytes without a line break: UTF-8, and LF for the breaks typed into it.
    Put(P("nobreak.txt"), "ka");
    prompt.QueueAnswer(MsgResult::No);  // drop the changes
    ASSERT_TRUE(app->OpenDocumentFile(P("nobreak.txt")));
    EXPECT_EQ(Indicator("EncodingIndicator")->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(Indicator("LineEndIndicator")->text(), QStringLiteral("LF"));

    // An opened Shift-JIS file shows its own encoding and line ends.
    Put(P("sjis.txt"), "\x82\xa0\r\nka");
    ASSERT_TRUE(app->OpenDocumentFile(P("sjis.txt")));
    EXPECT_EQ(Indicator("EncodingIndicator")->text(), QStringLiteral("Shift-JIS"));
    EXPECT_EQ(Indicator("LineEndIndicator")->text(), QStringLiteral("CR LF"));
    EXPECT_EQ(prompt.unanswered, 0);
}

// A Shift-JIS file with bytes that are no character, switched to UTF-8, was saved as invalid
// UTF-8 without a word: it reopened as Shift-JIS, the Japanese as garbage.
TEST_F(Desktop, Utf8SaveOfBytesThatAreNoCharacterAsksForTheReplacementCharacter) {
    const QByteArray sjis("\x82\xa0ka\x82 \x82");  // あ, ka, lead bytes without a trail byte
    Put(P("cut.txt"), sjis);
    ASSERT_TRUE(app->OpenDocumentFile(P("cut.txt")));
    Choose("EncodingIndicator", QStringLiteral("UTF-8"));
    // Cancel: nothing is written, the document keeps its text and its choice.
    prompt.QueueAnswer(MsgResult::Cancel);
    TriggerCommand(frame, "ID_FILE_SAVE");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text,
              QStringLiteral("cut.txt には UTF-8 で保存できないバイトが 2 個含まれています。\n"
                             "置換文字 (U+FFFD) にして保存しますか?"));
    EXPECT_EQ(Get(P("cut.txt")), sjis);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Indicator("EncodingIndicator")->text(), QStringLiteral("UTF-8"));
    // Yes: U+FFFD in the file and in the editor; the file reopens as UTF-8.
    prompt.QueueAnswer(MsgResult::Yes);
    TriggerCommand(frame, "ID_FILE_SAVE");
    const QByteArray utf8("\xe3\x81\x82ka\xef\xbf\xbd \xef\xbf\xbd");
    EXPECT_EQ(Get(P("cut.txt")), utf8);
    EXPECT_EQ(editor->GetText(), QStringLiteral("あka\uFFFD \uFFFD"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("あか\uFFFD \uFFFD"));
    EXPECT_FALSE(doc->IsModified());
    // The export asks the same, and writes nothing on Cancel.
    Put(P("cut2.txt"), sjis);
    ASSERT_TRUE(app->OpenDocumentFile(P("cut2.txt")));
    Choose("EncodingIndicator", QStringLiteral("UTF-8"));
    prompt.QueueFile(P("kana.txt"));
    prompt.QueueAnswer(MsgResult::Cancel);
    TriggerCommand(frame, "ID_FILE_SAVE_HIRAGANA");
    EXPECT_FALSE(QFile::exists(P("kana.txt")));
    prompt.QueueFile(P("kana.txt"));
    prompt.QueueAnswer(MsgResult::Yes);
    TriggerCommand(frame, "ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("kana.txt")), QByteArray("\xe3\x81\x82\xe3\x81\x8b\xef\xbf\xbd \xef\xbf\xbd"));
    // A Shift-JIS save that turns to UTF-8 for a character Shift-JIS lacks asks both questions.
    Put(P("cut3.txt"), sjis);
    prompt.QueueAnswer(MsgResult::No);  // the export left the document as it was: modified
    ASSERT_TRUE(app->OpenDocumentFile(P("cut3.txt")));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    Type(QStringLiteral("é"));
    prompt.Clear();
    prompt.QueueAnswer(MsgResult::Yes);
    prompt.QueueAnswer(MsgResult::Cancel);
    TriggerCommand(frame, "ID_FILE_SAVE");
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(Get(P("cut3.txt")), sjis);
    EXPECT_EQ(Indicator("EncodingIndicator")->text(), QStringLiteral("Shift-JIS"));
    EXPECT_EQ(prompt.unanswered, 0);
}

// Choosing a line-end style left a lone CR of a CR LF file (or a CR LF of a LF file) as a raw
// byte in the file written.
TEST_F(Desktop, ChosenLineEndStyleWritesEveryLineBreak) {
    const struct {
        const char* bytes;
        const char* choice;
        const char* saved;
    } cases[] = {
        {"a\r\nb\rc\nd\r\n", "LF", "a\nb\nc\nd\n"},
        {"a\r\nb\rc\nd", "CR", "a\rb\rc\rd"},
        {"a\nb\r\nc\rd\n\r", "CR LF", "a\r\nb\r\nc\r\nd\r\n\r\n"},
        {"a\rb\r\n\nc", "LF", "a\nb\n\nc"},
        // The style the file has already: its stray breaks take it too.
        {"a\r\nb\rc", "CR LF", "a\r\nb\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = P(QString::fromLatin1(c.choice) + QString::number(&c - cases));
        Put(path, c.bytes);
        ASSERT_TRUE(app->OpenDocumentFile(path));
        Choose("LineEndIndicator", QString::fromLatin1(c.choice));
        EXPECT_TRUE(doc->IsModified());
        TriggerCommand(frame, "ID_FILE_SAVE");
        EXPECT_EQ(Get(path), QByteArray(c.saved));
        EXPECT_EQ(editor->LineCount(),
                  QByteArray(c.saved).count(c.choice[1] == 'R' ? '\r' : '\n') + 1);
    }
    prompt.Clear();
}

TEST_F(Desktop, FormatChangeBeyondTheInputLimitIsRefused) {
    QTest::keyClicks(editor, QStringLiteral("ab"));
    QTest::keyClick(editor, Qt::Key_Return);
    Type(QStringLiteral("あ"));  // 6 bytes in UTF-8 with LF, 5 in Shift-JIS
    SaveAs(P("doc.txt"));
    editor->SetLimitText(6);
    prompt.Clear();
    Choose("LineEndIndicator", QStringLiteral("CR LF"));  // 7 bytes
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(
        prompt.messages[0].text,
        QStringLiteral("この変更をするとテキストが 6 バイトの上限を超えるため、変更できません。"));
    EXPECT_EQ(Indicator("LineEndIndicator")->text(), QStringLiteral("LF"));
    EXPECT_FALSE(doc->IsModified());
    // Shift-JIS with CR LF is 6 bytes: that fits.
    Choose("EncodingIndicator", QStringLiteral("Shift-JIS"));
    Choose("LineEndIndicator", QStringLiteral("CR LF"));
    EXPECT_EQ(prompt.messages.size(), 1u);
    TriggerCommand(frame, "ID_FILE_SAVE");
    EXPECT_EQ(Get(P("doc.txt")), QByteArray("ab\r\n\x82\xa0"));
}

// ---------------------------------------------------------------------------------------------
// Geometry, split and drops

TEST_F(Desktop, GeometryAndSplitSurviveARestartAndGoWithUnregister) {
    frame->resize(500, 400);
    frame->GetSplitter().setSizes({150, 200});
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(frame->size(), QSize(500, 400));
    EXPECT_EQ(frame->GetSplitter().sizes().value(0), 150);
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->GetSplitter().sizes().value(0), 150);

    // The unregister switch removes them with the rest: the next start is a first start.
    frame->close();
    app->ExitInstance();
    doc = nullptr;
    app = std::make_unique<CKotoamiApp>();
    app->m_commandLine = QStringList({"/Unregister", "/Embedding"});
    EXPECT_FALSE(app->InitInstance());
    app->ExitInstance();
    EXPECT_FALSE(QFile::exists(TestSettingsFile()));
    app = std::make_unique<CKotoamiApp>();
    ASSERT_TRUE(app->InitInstance());
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    doc = dynamic_cast<CKotoamiDoc*>(frame->GetActiveDocument());
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->GetSplitter().sizes().value(0), 100);
}

// Copies that killed saves left stayed until a save into their folder came; the folders of the
// recent files are cleaned at the start, without a wait for them.
TEST_F(Desktop, LeftoversInTheFoldersOfRecentFilesGoAfterTheStart) {
    QTemporaryDir other;
    const QString recent = QDir(other.path()).filePath(QStringLiteral("memo.txt"));
    Put(recent, "ka");
    ASSERT_TRUE(app->OpenDocumentFile(recent));
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString leftover =
        QDir(other.path()).filePath(".memo.txt.kotoami-" + QString::number(gone) + "-aB3xYz");
    const QString fresh =
        QDir(other.path()).filePath(".memo.txt.kotoami-" + QString::number(gone) + "-bB3xYz");
    Put(leftover, "x");
    Put(fresh, "x");
    const time_t then = ::time(nullptr) - kLeftoverAgeSeconds - 1;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(leftover).constData(), times, 0), 0);
    Restart();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(leftover), 10000);
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(recent));
}

// A stored size far beyond the screen (a hand-edited or corrupt setting) gave a window of
// 32767x32767 pixels, black and gigabytes large, and was stored again at exit.
TEST_F(Desktop, AbsurdStoredSizeAndSplitAreCutToTheScreen) {
    const QRect area = frame->screen()->availableGeometry();
    frame->move(area.topLeft() + QPoint(5000, 5000));
    frame->resize(100000, 100000);
    frame->GetSplitter().setSizes({90000, 10000});
    Restart();
    frame->show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(frame->frameGeometry()))
        << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
    EXPECT_EQ(frame->GetSplitter().sizes().value(0), 100);
    // A size that fits stays as it was.
    frame->setGeometry(area.left() + 10, area.top() + 10, 300, 200);
    Restart();
    EXPECT_EQ(frame->size(), QSize(300, 200));
}

TEST_F(Desktop, FileDroppedOnTheWindowOpensAsOpenDoes) {
    Put(P("one.txt"), "ka");
    Put(P("two.txt"), "ki");
    QTest::keyClicks(editor, QStringLiteral("su"));
    // Several files: the first, after the save-changes question (Cancel keeps everything).
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(P("one.txt")), QUrl::fromLocalFile(P("two.txt"))});
    prompt.QueueAnswer(MsgResult::Cancel);
    ASSERT_TRUE(Drop(editor->viewport(), &files));
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(editor->GetText(), QStringLiteral("su"));
    prompt.QueueAnswer(MsgResult::No);
    ASSERT_TRUE(Drop(viewer->viewport(), &files));
    EXPECT_EQ(doc->GetPathName(), P("one.txt"));
    EXPECT_EQ(viewer->GetText(), QStringLiteral("か"));
    EXPECT_EQ((*app->GetRecentFileList())[0], P("one.txt"));

    // A folder: the file-error message, and the document stays.
    prompt.Clear();
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(m_dir.path())});
    ASSERT_TRUE(Drop(frame, &folder));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text,
              m_dir.path() + QStringLiteral(" へのｱｸｾｽは拒否されました。"));
    EXPECT_EQ(doc->GetPathName(), P("one.txt"));

    // Text is no file: refused, as the panes refuse dropped text.
    QMimeData text;
    text.setText(QStringLiteral("ke"));
    EXPECT_FALSE(Drop(editor->viewport(), &text));
    EXPECT_EQ(editor->GetText(), QStringLiteral("ka"));
}

// ---------------------------------------------------------------------------------------------
// Printing

QString PdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return text.waitForFinished(60000) ? QString::fromUtf8(text.readAllStandardOutput())
                                       : QString();
}

TEST_F(Desktop, PrintGoesThroughThePrintDialogToAPdfFile) {
    QString lines;
    for (int i = 1; i <= 150; ++i) lines += QStringLiteral("gyou %1 konnichiha\n").arg(i);
    QApplication::clipboard()->setText(lines);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

    prompt.QueuePrintToPdf(P("all.pdf"));
    QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prompt.printDialogs, 1);
    const QString all = PdfText(P("all.pdf"));
    EXPECT_TRUE(all.contains(QStringLiteral("gyou 1 konnichiha")));
    EXPECT_TRUE(all.contains(QStringLiteral("gyou 150 konnichiha")));
    const qsizetype pages = all.count(u'\f');
    ASSERT_GE(pages, 2);  // 150 lines take more than one page
    // The document's name heads each page; the footer numbers it among all.
    EXPECT_EQ(all.count(QStringLiteral("無題")), pages);
    EXPECT_TRUE(all.contains(QStringLiteral("1 / %1 ページ").arg(pages)));

    // Only the pages asked for: the second one alone.
    prompt.QueuePrintToPdf(P("second.pdf"), 2, 2);
    TriggerCommand(frame, "ID_FILE_PRINT");
    const QString second = PdfText(P("second.pdf"));
    EXPECT_EQ(second.count(u'\f'), 1);
    EXPECT_FALSE(second.contains(QStringLiteral("gyou 1 konnichiha")));
    EXPECT_TRUE(second.contains(QStringLiteral("2 / %1 ページ").arg(pages)));
    EXPECT_TRUE(all.contains(second.trimmed().section(u'\n', 0, 0)));

    // Two copies: the whole text twice, in order.
    prompt.QueuePrintToPdf(P("copies.pdf"), 0, 0, 2);
    TriggerCommand(frame, "ID_FILE_PRINT");
    const QString copies = PdfText(P("copies.pdf"));
    EXPECT_EQ(copies.count(u'\f'), 2 * pages);
    EXPECT_EQ(copies.count(QStringLiteral("gyou 150 konnichiha")), 2);

    // Cancel prints nothing; a job that cannot start says so.
    prompt.QueuePrintToPdf(QString());
    TriggerCommand(frame, "ID_FILE_PRINT");
    prompt.QueuePrintToPdf(P("no/such/folder/out.pdf"));
    prompt.QueueAnswer(MsgResult::Ok);
    TriggerCommand(frame, "ID_FILE_PRINT");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("印刷ｼﾞｮﾌﾞを開始できませんでした。"));
    EXPECT_EQ(prompt.printDialogs, 5);
    EXPECT_EQ(prompt.unanswered, 0);
}

TEST_F(Desktop, PrintHiraganaPrintsTheViewersTextThroughThePrintDialog) {
    QString lines;
    for (int i = 1; i <= 150; ++i) lines += QStringLiteral("gyou %1 konnichiha\n").arg(i);
    QApplication::clipboard()->setText(lines);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

    prompt.QueuePrintToPdf(P("hiragana.pdf"));
    TriggerCommand(frame, "ID_FILE_PRINT_HIRAGANA");
    EXPECT_EQ(prompt.printDialogs, 1);
    const QString printed = PdfText(P("hiragana.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("ぎょう 1 こんにちは")));
    EXPECT_TRUE(printed.contains(QStringLiteral("ぎょう 150 こんにちは")));
    EXPECT_FALSE(printed.contains(QStringLiteral("konnichiha")));
    const qsizetype pages = printed.count(u'\f');
    ASSERT_GE(pages, 2);
    EXPECT_EQ(printed.count(QStringLiteral("無題")), pages);
    EXPECT_TRUE(printed.contains(QStringLiteral("%1 / %1 ページ").arg(pages)));

    // A job that cannot start says so, as the romaji's print does.
    prompt.QueuePrintToPdf(P("no/such/folder/out.pdf"));
    prompt.QueueAnswer(MsgResult::Ok);
    TriggerCommand(frame, "ID_FILE_PRINT_HIRAGANA");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("印刷ｼﾞｮﾌﾞを開始できませんでした。"));
    EXPECT_EQ(prompt.unanswered, 0);
}

// ---------------------------------------------------------------------------------------------
// Qt's own dialogs in Japanese

TEST(QtTextsInJapanese, TextsQtsCatalogueLacksComeFromTheSupplement) {
    // The file dialog's type column for a folder, and texts of the print dialog.
    QTemporaryDir dir;
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("フォルダー"));
    const struct {
        const char* context;
        const char* source;
        const char* japanese;
    } cases[] = {
        {"QPrintSettingsOutput", "Pages", "ページ指定"},
        {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
        {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
        {"QFileDialog", "Detail View", "詳細表示"},  // Qt's own catalogue still answers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.japanese));
    }
}

// ---------------------------------------------------------------------------------------------
// Palette

TEST_F(Desktop, ViewerLooksReadOnlyInADarkPalette) {
    const QPalette saved = QApplication::palette();
    const QPalette dark = DarkPalette();
    QApplication::setPalette(dark);
    QApplication::processEvents();
    const auto background = [](CEditView* view) {
        const QImage image = view->viewport()->grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    };
    EXPECT_EQ(background(viewer), dark.color(QPalette::Window));
    EXPECT_EQ(background(editor), dark.color(QPalette::Base));
    QApplication::setPalette(saved);
    QApplication::processEvents();
    EXPECT_EQ(background(viewer), saved.color(QPalette::Window));
}

}  // namespace
