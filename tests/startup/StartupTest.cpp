// The real start-up of the program, driven by argument vectors as the shell passes them: which
// window shows, which file is open, what was printed, what the user was told, what the recent-file
// list holds afterwards, and the exit status. Runs as AfxWinMain does, without the event loop.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "CDocument.h"
#include "CEditView.h"
#include "CKotoamiApp.h"
#include "CMainFrame.h"
#include "CommandLineInfo.h"
#include "Converter.h"
#include "FakePrompt.h"
#include "FileIo.h"
#include "FileTestSupport.h"
#include "GuiTest.h"
#include "KotoamiBuildInfo.h"
#include "Print.h"
#include "TestPrinters.h"

namespace {

const QString kCaption = QStringLiteral("Kotoami");
const QString kPrintFailed = QStringLiteral("印刷ｼﾞｮﾌﾞを開始できませんでした。");
const QString kUnregDone = QStringLiteral(
    "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI ﾌｧｲﾙも削除されました。");

// Reads the list back from the settings file itself, so a test sees what a start really wrote and
// not what the application holds in memory. A missing slot is skipped but the others keep their
// key: File1 and File3 alone give "File1=..." and "File3=...", so a gap in the numbering shows in
// a comparison.
QStringList StoredRecentFiles() {
    QSettings settings(TestSettingsFile(), QSettings::IniFormat);
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        const QVariant v = settings.value(QStringLiteral("Recent File List/File%1").arg(i));
        if (v.isValid()) files << QStringLiteral("File%1=").arg(i) + v.toString();
    }
    return files;
}

// Entries are given newest first and numbered from 1, so recent[0] becomes File1. Nothing is
// cleared beforehand: a shorter list leaves higher-numbered entries of an earlier call in place.
// The values reach the disk at the latest when settings is destroyed on return, before the start
// under test reads them.
void StoreSettings(const QStringList& recent, int wordChk) {
    QSettings settings(TestSettingsFile(), QSettings::IniFormat);
    for (qsizetype i = 0; i < recent.size(); ++i)
        settings.setValue(QStringLiteral("Recent File List/File%1").arg(i + 1), recent[i]);
    settings.setValue(QStringLiteral("Kotoami_Settings/WordChk"), wordChk);
}

// What one start did.
struct Outcome {
    bool running = false;  // InitInstance handed over to the event loop
    bool windowShown = false;
    QString caption;         // of the main window, when there is one
    QString text;            // the editor's text, line breaks as "\n"
    QStringList messages;    // message boxes, in order
    bool captionsOk = true;  // every box captioned "Kotoami"
    // -1 is no status these tests expect, so an outcome that was never filled in cannot pass for
    // success (0) or failure (1).
    int status = -1;         // exit status once the program has ended
};

// Gives each test a folder of its own as the current folder and freshly reset settings, then runs
// whole starts through Start. The current folder, the word check and the default printer override
// belong to the process and not to the fixture, so they are set or put back around each test.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The recent-file list stores canonical paths. If the temporary folder is reached through
        // a symbolic link, names built on the raw path would not equal the stored ones.
        m_home = QDir(m_dir.path()).canonicalPath();
        m_savedCwd = QDir::currentPath();
        QDir::setCurrent(m_home);
        ResetTestSettings();
        // A start that is to turn the word check on by default must visibly change it, so it
        // begins switched off.
        g_nWordChk = 0;
    }
    // Runs even after a failed ASSERT in the test body, so neither the override nor the current
    // folder leaks into the next test. The folder is left before m_dir, destroyed later with the
    // fixture, removes it.
    void TearDown() override {
        SetDefaultPrinterOverride(QString());
        QDir::setCurrent(m_savedCwd);
    }

    // The name may contain folders, which are made on the way. The file is closed when the
    // function returns, so its bytes are on disk before a start opens it. An ASSERT cannot stand
    // here, because the function returns a value.
    QString MakeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_home + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The start with these arguments; the program is then ended as closing its window would.
    // inspect sees the application while it runs (or just before it ends).
    Outcome Start(const QStringList& args, const std::function<void(CKotoamiApp&)>& inspect = {}) {
        Outcome out;
        // Declared before app and therefore destroyed after it, so it is still in place while the
        // application is taken down.
        FakePrompt prompt;
        auto app = std::make_unique<CKotoamiApp>();
        app->m_commandLine = args;
        out.running = app->InitInstance();
        // There may be no main window at all, for example after unregistering; caption and text
        // then stay empty and windowShown stays false. A window may also exist without being
        // visible, as when printing, and its caption and text are still recorded.
        if (app->m_pMainWnd) {
            out.windowShown = app->m_pMainWnd->isVisible();
            out.caption = ShownTitle(app->m_pMainWnd);
            if (CDocument* doc = app->m_pMainWnd->GetActiveDocument()) {
                if (auto* editor = dynamic_cast<CEditView*>(doc->GetFirstView()))
                    out.text = editor->GetText().replace(QChar::ParagraphSeparator, u'\n');
            }
        }
        // Caption and text are already recorded, so whatever inspect changes does not show in
        // them. ExitInstance is still to come, so changes to the recent-file list do reach the
        // stored settings.
        if (inspect) inspect(*app);
        // A start that reached the event loop gets its status from ExitInstance. One that ended in
        // InitInstance still goes through the exit step, but its status is the one left in
        // m_nExitStatus.
        if (out.running) {
            out.status = app->ExitInstance();
        } else {
            app->ExitInstance();
            out.status = app->m_nExitStatus;
        }
        // Collected after ExitInstance, so a box raised while ending counts as well.
        for (const MessageRequest& m : prompt.messages) {
            out.messages << m.text;
            out.captionsOk = out.captionsOk && m.caption == kCaption;
        }
        return out;
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_savedCwd;
};

TEST_F(Startup, ArgumentVectorsAndTheirEffects) {
    const QString memo = MakeFile("my notes/memo 1.txt", "konnichiha\r\nsekai");
    const QString other = MakeFile("other.txt", "sayounara");
    // This file is never created. Its entry must survive the starts all the same, because a start
    // does not drop listed names that are missing from the disk.
    const QString old = m_home + "/old.txt";
    struct Case {
        QStringList args;
        bool shown;
        QString caption;
        QString text;
        QStringList messages;
        QStringList recentAfter;
        int status;
    };
    const Case cases[] = {
        {{}, true, "無題 - Kotoami", "", {}, {"File1=" + old}, 0},
        {{memo},
         true,
         "memo 1.txt - Kotoami",
         "konnichiha\nsekai",
         {},
         {"File1=" + memo, "File2=" + old},
         0},
        // Relative to the current folder; the second name is ignored.
        {{"other.txt", "my notes/memo 1.txt"},
         true,
         "other.txt - Kotoami",
         "sayounara",
         {},
         {"File1=" + other, "File2=" + old},
         0},
        {{"--", "other.txt"},
         true,
         "other.txt - Kotoami",
         "sayounara",
         {},
         {"File1=" + other, "File2=" + old},
         0},
        // A capital P is no switch: the file opens in a visible window.
        {{"/P", memo},
         true,
         "memo 1.txt - Kotoami",
         "konnichiha\nsekai",
         {},
         {"File1=" + memo, "File2=" + old},
         0},
        // A name not taken yet: a new document under it, not yet a recent file. In a folder
        // that does not exist, or below a file: its message, no window, the list unchanged.
        {{"missing.txt"}, true, "missing.txt - Kotoami", "", {}, {"File1=" + old}, 0},
        {{m_home + "/no folder/missing.txt"},
         false,
         "",
         "",
         {m_home + "/no folder/missing.txt が見つかりませんでした。"},
         {"File1=" + old},
         1},
        {{other + "/missing.txt"},
         false,
         "",
         "",
         {other + "/missing.txt には無効なﾊﾟｽが含まれています。"},
         {"File1=" + old},
         1},
        // Switches that change nothing on their own, and "/dde", which starts as a plain start.
        {{"/Embedding"}, true, "無題 - Kotoami", "", {}, {"File1=" + old}, 0},
        {{"-automation", "other.txt"},
         true,
         "other.txt - Kotoami",
         "sayounara",
         {},
         {"File1=" + other, "File2=" + old},
         0},
        {{"/dde"}, true, "無題 - Kotoami", "", {}, {"File1=" + old}, 0},
        {{"/unknown", "/x"}, true, "無題 - Kotoami", "", {}, {"File1=" + old}, 0},
        // Printing on a printer that is not there.
        {{"/pt", memo, "no-such-printer", "drv", "lp0"},
         false,
         "memo 1.txt - Kotoami",
         "konnichiha\nsekai",
         {kPrintFailed},
         {"File1=" + memo, "File2=" + old},
         1},
        {{"/pt", memo},
         false,
         "memo 1.txt - Kotoami",
         "konnichiha\nsekai",
         {kPrintFailed},
         {"File1=" + memo, "File2=" + old},
         1},
        // Nothing printed when the file cannot be opened, or when none is named.
        {{"/p", m_home + "/missing.txt"},
         false,
         "",
         "",
         {m_home + "/missing.txt が見つかりませんでした。"},
         {"File1=" + old},
         1},
        {{"/p"}, false, "", "", {"無題のﾌｧｲﾙ が見つかりませんでした。"}, {"File1=" + old}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(" | ").toStdString());
        // The previous case wrote its own list on exit, so each one goes back to a single known
        // entry. Opening memo then has to give File1=memo and File2=old, while a start that opens
        // nothing has to leave File1=old alone.
        ResetTestSettings();
        StoreSettings({old}, 1);
        const Outcome out = Start(c.args);
        EXPECT_EQ(out.running, c.shown);
        EXPECT_EQ(out.windowShown, c.shown);
        // An empty caption in a case without a visible window means "not checked", since a hidden
        // window may or may not have been made by then. With a visible window the caption is
        // compared in every case.
        if (!c.caption.isEmpty() || c.shown) {
            EXPECT_EQ(out.caption, c.caption);
        }
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.messages, c.messages);
        EXPECT_TRUE(out.captionsOk);
        EXPECT_EQ(StoredRecentFiles(), c.recentAfter);
        EXPECT_EQ(out.status, c.status);
    }
}

TEST_F(Startup, NewFileByNameIsSavedWithoutAskingAndThenListed) {
    const QString old = MakeFile("old.txt", "furui");
    StoreSettings({old}, 1);
    const QString notes = m_home + "/notes.txt";
    QStringList recentBeforeSave;
    std::size_t dialogs = 0;
    int unanswered = 0;
    const Outcome out = Start({"notes.txt"}, [&](CKotoamiApp& app) {
        // Takes the boxes and dialogs raised inside this lambda, apart from those that Start
        // collects. An ASSERT in here leaves only the lambda; Start still ends the program and the
        // checks after it still run.
        FakePrompt prompt;
        CDocument* doc = app.m_pMainWnd->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPathName(), notes);
        EXPECT_FALSE(QFileInfo::exists(notes));  // nothing is written before Save
        auto* editor = dynamic_cast<CEditView*>(doc->GetFirstView());
        editor->SetText(QStringLiteral("memo"));
        doc->SetModifiedFlag(true);
        // Writes the list out before the file is saved, so that the stored entries can be read at
        // this point. The document already has its path, yet only the old entry may be there.
        app.SaveStdProfileSettings();
        recentBeforeSave = StoredRecentFiles();
        app.m_pMainWnd->OnCommand(ID_FILE_SAVE);
        EXPECT_FALSE(doc->IsModified());
        // Copied out because prompt ends with the lambda. File dialogs and message boxes are added
        // up: saving under the name from the command line must raise neither.
        dialogs = prompt.fileDialogs.size() + prompt.messages.size();
        unanswered = prompt.unanswered;
    });
    EXPECT_EQ(out.caption, "notes.txt - Kotoami");
    EXPECT_EQ(dialogs, 0u);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(recentBeforeSave, QStringList({"File1=" + old}));
    QFile saved(notes);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "memo");  // a new text: UTF-8
    EXPECT_EQ(StoredRecentFiles(), QStringList({"File1=" + notes, "File2=" + old}));
}

TEST_F(Startup, NewFileByNameInAFolderWithoutWritePermissionAsksForAName) {
    ASSERT_TRUE(QDir().mkdir(m_home + "/locked"));
    // A temporary folder is open to its owner only. Without this the unprivileged user could not
    // even reach "locked", and the save would fail for another reason than the one tested.
    ASSERT_EQ(::chmod(QFile::encodeName(m_home).constData(), 0755), 0);
    // 0555 lets everyone list and enter the folder but nobody create a file in it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_home + "/locked").constData(), 0555), 0);
    std::size_t dialogs = 0;
    Start({"locked/notes.txt"}, [&](CKotoamiApp& app) {
        FakePrompt prompt;
        // The dialog asking for another name is cancelled, so nothing is saved and the document
        // has to stay modified.
        prompt.QueueFileCancel();
        CDocument* doc = app.m_pMainWnd->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        {
            // Root would write into the folder despite its permissions, so the save runs as an
            // ordinary user. The inner block keeps this to the save alone.
            filetest::AsUnprivileged user;
            ASSERT_TRUE(user.Active());
            app.m_pMainWnd->OnCommand(ID_FILE_SAVE);
        }
        EXPECT_TRUE(doc->IsModified());
        dialogs = prompt.fileDialogs.size();
        // Otherwise ending the program would ask whether to save the changes.
        doc->SetModifiedFlag(false);
    });
    EXPECT_EQ(dialogs, 1u);
}

TEST_F(Startup, PrintSwitchPrintsTheFileWithoutShowingTheWindow) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("gyou %1 konnichiha").arg(i);
    const QString memo = MakeFile("print me.txt", lines.join("\r\n").toUtf8());
    const QString pdf = m_home + "/out.pdf";
    // "/p" names no printer and prints on the default one; the override sends that output to a PDF
    // that can be read back. TearDown clears it.
    SetDefaultPrinterOverride(pdf);
    const Outcome out = Start({"/p", memo});
    EXPECT_FALSE(out.running);
    EXPECT_FALSE(out.windowShown);
    EXPECT_TRUE(out.messages.isEmpty()) << out.messages.join(" / ").toStdString();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(StoredRecentFiles(), QStringList({"File1=" + memo}));

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The blank after the number matters: "gyou 1 konnichiha" is not found inside "gyou 10
    // konnichiha" or "gyou 11 konnichiha", so this really is the first line.
    EXPECT_TRUE(printed.contains("gyou 1 konnichiha"));
    EXPECT_TRUE(printed.contains("gyou 150 konnichiha"));
    // pdftotext ends each page with a form feed, so two of them mean at least two pages.
    EXPECT_GE(printed.count(u'\f'), 2);  // 150 lines take more than one page
}

TEST_F(Startup, FifoThatSendsNothingEndsTheStartWithStatusOne) {
    // Before, the start waited for the FIFO's writer for good and no window ever showed.
    SetPipeWaitMs(200);
    // No process opens the other end of this FIFO, so only the wait limit of 200 ms set above lets
    // the start come to an end.
    const QString fifo = m_home + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Outcome out = Start({fifo});
    SetPipeWaitMs(0);
    EXPECT_FALSE(out.running);
    EXPECT_EQ(out.messages, QStringList({fifo + " へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"}));
    EXPECT_EQ(out.status, 1);
}

TEST_F(Startup, PrintSwitchWithoutAnyPrinterSaysSoAndEnds) {
    // With a default printer the start would send it a real page and show no message.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    const QString memo = MakeFile("memo.txt", "konnichiha");
    const Outcome out = Start({"-p", memo});
    EXPECT_FALSE(out.windowShown);
    EXPECT_EQ(out.messages, QStringList({kPrintFailed}));
    EXPECT_EQ(out.status, 1);
}

TEST_F(Startup, UnregisterRemovesTheSettingsAndTheNextStartHasTheDefaults) {
    const QString memo = MakeFile("memo.txt", "konnichiha");
    // The last vector also names a file: unregistering must neither open it nor write it to a
    // list.
    for (const QStringList& args : {QStringList{"/Unregister"}, QStringList{"-unregserver"},
                                    QStringList{"/UNREGISTER", memo}}) {
        SCOPED_TRACE(args.join(" ").toStdString());
        // Each round removes the settings, so they are stored again for the next one. The word
        // check is stored as 0, the opposite of the default expected from the fresh start below.
        StoreSettings({memo}, 0);
        const Outcome out = Start(args);
        EXPECT_FALSE(out.running);
        EXPECT_FALSE(out.windowShown);
        EXPECT_EQ(out.messages, QStringList({kUnregDone}));
        EXPECT_TRUE(out.captionsOk);
        EXPECT_EQ(out.status, 0);
        // The settings and their folder are gone, and the exit step wrote nothing back.
        EXPECT_FALSE(QFileInfo::exists(TestSettingsFile()));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(TestSettingsFile()).path()));
    }

    // "Embedding" silences the message.
    StoreSettings({memo}, 0);
    Outcome quiet = Start({"-Unregister", "/Embedding"});
    EXPECT_TRUE(quiet.messages.isEmpty());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_FALSE(QFileInfo::exists(TestSettingsFile()));

    // The next start: word check on, an empty list, the placeholder grayed.
    bool placeholderGrayed = false;
    QString placeholderText;
    const Outcome fresh = Start({}, [&](CKotoamiApp& app) {
        QMenu* file = app.m_pMainWnd->menuBar()->actions().value(0)->menu();
        ASSERT_NE(file, nullptr);
        // The recent-file entries are brought up to date when the menu is about to show. No menu
        // is popped up here, so the signal is sent by hand.
        emit file->aboutToShow();
        QAction* mru = file->findChild<QAction*>("ID_FILE_MRU_FILE1");
        ASSERT_NE(mru, nullptr);
        placeholderGrayed = !mru->isEnabled();
        placeholderText = mru->text();
    });
    EXPECT_TRUE(fresh.windowShown);
    EXPECT_EQ(g_nWordChk, 1);
    EXPECT_TRUE(placeholderGrayed);
    EXPECT_EQ(placeholderText, "最近使ったファイル");
    EXPECT_TRUE(StoredRecentFiles().isEmpty());
}

TEST_F(Startup, UnregisterRemovesAFifoInTheSettingsFilesPlace) {
    QDir().mkpath(QFileInfo(TestSettingsFile()).path());
    // A plain open for reading would block on a FIFO without a writer. The start has to get past
    // it and remove the name like that of an ordinary file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(TestSettingsFile()).constData(), 0600), 0);
    const Outcome out = Start({"/Unregister"});
    EXPECT_EQ(out.messages, QStringList({kUnregDone}));
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(QFileInfo::exists(TestSettingsFile()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(TestSettingsFile()).path()));
}

TEST_F(Startup, UnregisterKeepsAFolderThatHoldsOtherSettings) {
    StoreSettings({}, 0);
    const QString other = QFileInfo(TestSettingsFile()).path() + "/Other.conf";
    MakeFile("unused", "");
    // The temporary QFile creates an empty file and closes it at the end of the statement. Its
    // presence alone must keep the folder from being removed.
    QFile(other).open(QIODevice::WriteOnly);
    const Outcome out = Start({"/Unregister", "/Embedding"});
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(QFileInfo::exists(TestSettingsFile()));
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(Startup, UnregisterThatCannotRemoveTheSettingsSaysSo) {
    StoreSettings({}, 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(TestSettingsFile()).path());
    // Deleting a file needs write permission on its folder, not on the file, so this is what makes
    // the removal fail.
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    // Root is not stopped by permissions: the start runs as nobody.
    const bool asRoot = ::geteuid() == 0;
    // Only the effective user changes; the real one stays root, which is what allows the way back
    // after the start.
    if (asRoot) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const Outcome out = Start({"/Unregister"});
    // Root comes back before the permissions do, since nobody may not change a folder that root
    // owns.
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(folder.constData(), 0755);
    EXPECT_EQ(out.messages,
              QStringList({"設定ファイル " + TestSettingsFile() + " を削除できませんでした。"}));
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(QFileInfo::exists(TestSettingsFile()));
}

TEST_F(Startup, RecentFilesInTheFileMenu) {
    const QString here = MakeFile("here & there.txt", "koko");
    const QString deep = MakeFile("a/quite/deeply/nested/folder/of/notes/memo.txt", "fukai");
    const QString gone = m_home + "/gone.txt";
    StoreSettings({here, gone, deep}, 1);

    QStringList before;
    QStringList after;
    QStringList messages;
    QString caption;
    Start({}, [&](CKotoamiApp& app) {
        QMenu* file = app.m_pMainWnd->menuBar()->actions().value(0)->menu();
        ASSERT_NE(file, nullptr);
        // Sends aboutToShow on each call, so the texts follow the list as it stands then. Hidden
        // and disabled entries are left out, which excludes the grayed placeholder of an empty
        // list.
        auto entries = [&] {
            emit file->aboutToShow();
            QStringList texts;
            for (QAction* a : file->actions())
                if (a->objectName().startsWith("ID_FILE_MRU_FILE") && a->isVisible() &&
                    a->isEnabled())
                    texts << a->text();
            return texts;
        };
        before = entries();
        // The entry of a file that has gone: its message, and it leaves the list.
        FakePrompt prompt;
        file->findChild<QAction*>("ID_FILE_MRU_FILE2")->trigger();
        // Copied before the next entry is triggered. Once the missing file has left the list, the
        // deep one moves from third to second place, so the same action name then opens another
        // file.
        for (const MessageRequest& m : prompt.messages) messages << m.text;
        after = entries();
        // The deep one opens and moves to the top.
        file->findChild<QAction*>("ID_FILE_MRU_FILE2")->trigger();
        caption = ShownTitle(app.m_pMainWnd);
    });
    // The shortened text has 29 characters. Keeping "/nested" as well would make 36, more than the
    // thirty allowed. The other two entries lie in the current folder and show their bare names.
    const QString shortDeep = "&3 /.../folder/of/notes/memo.txt";
    EXPECT_EQ(before, QStringList({"&1 here && there.txt", "&2 gone.txt", shortDeep}));
    EXPECT_EQ(messages, QStringList({gone + " が見つかりませんでした。"}));
    EXPECT_EQ(after, QStringList({"&1 here && there.txt", "&2 /.../folder/of/notes/memo.txt"}));
    EXPECT_EQ(caption, "memo.txt - Kotoami");
    EXPECT_EQ(StoredRecentFiles(), QStringList({"File1=" + deep, "File2=" + here}));
}

TEST_F(Startup, CancelledSaveQuestionKeepsTheRecentEntry) {
    const QString listed = MakeFile("listed.txt", "risuto");
    StoreSettings({listed}, 1);
    QStringList messages;
    QString text;
    Start({}, [&](CKotoamiApp& app) {
        CDocument* doc = app.m_pMainWnd->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        FakePrompt prompt;
        // Opening another file over a modified document asks first whether to save; the queued
        // answer calls the whole step off.
        prompt.QueueAnswer(MsgResult::Cancel);
        app.m_pMainWnd->OnCommand(ID_FILE_MRU_FILE1);
        for (const MessageRequest& m : prompt.messages) messages << m.text;
        text = dynamic_cast<CEditView*>(doc->GetFirstView())->GetText();
        doc->SetModifiedFlag(false);  // so that the end asks nothing
    });
    EXPECT_EQ(messages, QStringList({"無題 への変更を保存しますか?"}));
    EXPECT_TRUE(text.isEmpty());  // the file was not opened
    // Cancelling differs from a file that has gone: there the entry leaves the list, here it must
    // stay.
    EXPECT_EQ(StoredRecentFiles(), QStringList({"File1=" + listed}));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The built program on a console without a display

namespace {

// Status is the exit code after a normal end, -2 after a crash such as an abort, and -1 when the
// program did not finish in time.
struct ProcessRun {
    int status = -1;
    QString out;
    QString err;
};

// kotoami with these arguments, with no display in its environment and its own settings folder,
// under LANG=lang when it is given.
ProcessRun RunWithoutDisplay(const QStringList& args, const QString& configHome,
                             const QString& lang = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a platform chosen for the test run, such as offscreen, would be
    // inherited and let the program start without any display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!lang.isEmpty()) {
        // These variables take precedence over LANG for messages, so a value left from the
        // caller's environment would decide the language instead.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), lang);
    }
    // Settings are looked up below this folder, which keeps the program away from those of the
    // user running the tests.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KOTOAMI_PATH), args);
    ProcessRun run;
    // On a timeout run still holds its -1 and empty texts; destroying process then kills the
    // program.
    if (!process.waitForFinished(60000)) return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(StartWithoutDisplay, AnswersOnTheConsoleOrSaysThereIsNoDisplay) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const ProcessRun help = RunWithoutDisplay({"--help"}, config.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, CommandLineUsage());
    EXPECT_EQ(help.err, QString());
    const ProcessRun version = RunWithoutDisplay({"--version"}, config.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QString::fromStdString(kotoami::build::VersionText("kotoami")));
    EXPECT_EQ(version.err, QString());

    // Unregistering without its message needs no display either.
    const QString settings = config.path() + QStringLiteral("/ORVEK Kotoami/Kotoami.conf");
    QDir().mkpath(QFileInfo(settings).path());
    {
        // The enclosing block closes the file, so its contents are written before the program
        // starts.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Kotoami_Settings]\nWordChk=0\n");
    }
    const ProcessRun unregister = RunWithoutDisplay({"/Unregister", "/Embedding"}, config.path());
    EXPECT_EQ(unregister.status, 0);
    EXPECT_EQ(unregister.err, QString());
    EXPECT_FALSE(QFile::exists(settings));

    // Anything that would show the window: one line on standard error in the interface
    // language, status 1, no abort.
    const struct {
        const char* lang;
        QString start;
    } languages[] = {
        {"en_US.UTF-8", QStringLiteral("kotoami: no display to show the window on")},
        {"ja_JP.UTF-8", QStringLiteral("kotoami: ウィンドウを表示するディスプレイがありません")}};
    // Two languages times three argument vectors make six starts. "/Unregister" is among them
    // because, without "/Embedding", it has a message to show and so needs a display.
    for (const auto& language : languages)
        for (const QStringList& args :
             {QStringList(), QStringList({"memo.txt"}), QStringList({"/Unregister"})}) {
            SCOPED_TRACE(language.lang + (" " + args.join(u' ').toStdString()));
            const ProcessRun run =
                RunWithoutDisplay(args, config.path(), QString::fromLatin1(language.lang));
            // An abort would arrive here as -2, so 1 also shows that the program ended in an
            // orderly way.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, QString());
            EXPECT_TRUE(run.err.startsWith(language.start)) << run.err.toStdString();
            // Exactly one line break: further lines on standard error, such as a toolkit's own
            // complaint about the display, would fail the check.
            EXPECT_EQ(run.err.count(u'\n'), 1);
        }
}

}  // namespace
