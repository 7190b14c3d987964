// Faults around the document's files, the settings and printing. The promise each test holds the
// program to: the user is told what went wrong with the program's own message, and nothing is
// lost: no file that was good is damaged, and the document keeps its text, path, title and
// modified flag.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <memory>
#include <thread>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "Converter.h"
#include "FakePrompt.h"
#include "FileTestSupport.h"
#include "GuiTest.h"
#include "Print.h"
#include "WindowFixture.h"

using filetest::AsUnprivileged;
using filetest::Exists;
using filetest::FailingFileOps;
using filetest::Folder;
using filetest::Get;
using filetest::PipeWait;
using filetest::Put;

namespace {

const QString kDiskFull = QStringLiteral(" へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
const QString kDenied = QStringLiteral(" へのｱｸｾｽは拒否されました。");
const QString kNotFound = QStringLiteral(" が見つかりませんでした。");

// While it lives, no file of this process may grow beyond limit bytes: a write past it fails
// with EFBIG, as on a full disk, instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
    bool m_active = false;
};

// The system's file operations, except that the first open of one path first does something to
// that file: what another program could do between the Open dialog and the read.
class RacingFileOps : public PosixFileOps {
public:
    RacingFileOps(QString path, std::function<void(const QString&)> race)
        : m_path(std::move(path)), m_race(std::move(race)) {
        SetFileOps(this);
    }
    ~RacingFileOps() override { SetFileOps(nullptr); }
    RacingFileOps(const RacingFileOps&) = delete;
    RacingFileOps& operator=(const RacingFileOps&) = delete;

    int Open(const char* path, int flags, mode_t mode) override {
        if (m_race && QFile::decodeName(path) == m_path) {
            m_race(m_path);
            m_race = nullptr;
        }
        return PosixFileOps::Open(path, flags, mode);
    }

private:
    QString m_path;
    std::function<void(const QString&)> m_race;
};

// One main window per test, as a start without arguments makes it.
class Faults : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.IsValid());
        WindowFixture::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(prompt.unanswered, 0) << "a question or dialog the test did not foresee";
        WindowFixture::TearDown();
    }

    // Pastes text at the end of the editor, as the user would.
    void PasteAtEnd(const QString& text) {
        editor->moveCursor(QTextCursor::End);
        Paste(text);
    }
    // A fresh start on the file (opening the document's own file again would do nothing).
    void Open(const QString& path, const std::string& bytes, mode_t mode = 0644) {
        doc->SetModifiedFlag(false);
        Command("ID_FILE_NEW");
        ASSERT_TRUE(Put(path, bytes, mode));
        ASSERT_TRUE(app->OpenDocumentFile(path));
    }
    QString P(const char* name) const { return m_folder.Path(QString::fromUtf8(name)); }

    // What the document holds, to compare before and after a fault.
    struct State {
        QString text, viewer, path, title;
        bool modified;
        bool operator==(const State&) const = default;
    };
    State Now() const {
        return {EditorText(), ViewerText(), doc->GetPathName(), doc->GetTitle(), doc->IsModified()};
    }

    Folder m_folder;
};

// ---------------------------------------------------------------------------------------------
// Full disks and write errors

TEST_F(Faults, FullDiskDuringSaveSaveAsAndExportLosesNothing) {
    struct Case {
        const char* what;
        const char* command;
        const char* target;  // the file the command writes
        bool targetExists;
        bool edited;  // the document is modified before the command
    };
    const Case cases[] = {
        {"Save", "ID_FILE_SAVE", "doc.txt", true, true},
        {"Save As onto another file", "ID_FILE_SAVE_AS", "other.txt", true, true},
        {"Save As, new file, unedited document", "ID_FILE_SAVE_AS", "new.txt", false, false},
        {"export onto a file", "ID_FILE_SAVE_HIRAGANA", "other.txt", true, true},
        {"export, new file", "ID_FILE_SAVE_HIRAGANA", "new.txt", false, false},
    };
    const std::string old = "old text that must survive";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(P("new.txt"));
        ASSERT_TRUE(Put(P("other.txt"), old));
        Open(P("doc.txt"), old);
        if (c.edited) PasteAtEnd(QString(200, u'k') + QStringLiteral("a"));
        const State before = Now();
        prompt.Clear();
        if (QByteArray(c.command) != "ID_FILE_SAVE") {
            prompt.QueueFile(P(c.target));
            if (c.targetExists) prompt.QueueAnswer(MsgResult::Yes);  // replace it?
        }
        prompt.QueueAnswer(MsgResult::Ok);
        {
            FileSizeLimit limit(16);
            ASSERT_TRUE(limit.Active());
            Command(c.command);
        }
        ASSERT_FALSE(prompt.messages.empty());
        EXPECT_EQ(prompt.messages.back().text, P(c.target) + kDiskFull);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Get(P("doc.txt")), old);
        EXPECT_EQ(Get(P("other.txt")), old);
        if (!c.targetExists) {
            EXPECT_FALSE(Exists(P(c.target)));
        }
        // No temporary copy is left behind.
        QStringList expected = {"doc.txt", "other.txt"};
        EXPECT_EQ(m_folder.Names(), expected);

        // With room again the same command succeeds: nothing was lost on the way.
        prompt.Clear();
        if (QByteArray(c.command) != "ID_FILE_SAVE") {
            prompt.QueueFile(P(c.target));
            if (c.targetExists) prompt.QueueAnswer(MsgResult::Yes);
        }
        Command(c.command);
        EXPECT_TRUE(prompt.messages.size() <= 1u);
        const std::string written = Get(P(c.target));
        if (QByteArray(c.command) == "ID_FILE_SAVE_HIRAGANA")
            EXPECT_EQ(written, std::string(editor->m_strText.View()));
        else
            EXPECT_EQ(QString::fromStdString(written), before.text);
    }
}

TEST_F(Faults, WriteErrorsAtEveryStepOfSaveAsKeepTheDocument) {
    struct Case {
        FailingFileOps::Call call;
        int error;
        const char* message;  // after the path
    };
    const Case cases[] = {
        {FailingFileOps::Call::Write, EIO, " へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
        {FailingFileOps::Call::Fsync, EIO, " へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
        {FailingFileOps::Call::Close, EDQUOT, " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {FailingFileOps::Call::Rename, EACCES, " へのｱｸｾｽは拒否されました。"},
        {FailingFileOps::Call::Open, EMFILE,
         "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。"},
    };
    Open(P("doc.txt"), "ka");
    PasteAtEnd(QStringLiteral("ki"));
    ASSERT_TRUE(Put(P("other.txt"), "other"));
    const State before = Now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        prompt.Clear();
        prompt.QueueFile(P("other.txt"));
        prompt.QueueAnswer(MsgResult::Yes);
        prompt.QueueAnswer(MsgResult::Ok);
        {
            FailingFileOps ops(c.call, c.error);
            Command("ID_FILE_SAVE_AS");
        }
        const QString message = QString::fromUtf8(c.message);
        ASSERT_FALSE(prompt.messages.empty());
        EXPECT_EQ(prompt.messages.back().text, message.contains(QStringLiteral("%1"))
                                                   ? QString(message).replace("%1", P("other.txt"))
                                                   : P("other.txt") + message);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Get(P("other.txt")), "other");
        EXPECT_EQ(m_folder.Names(), QStringList({"doc.txt", "other.txt"}));
    }
}

// ---------------------------------------------------------------------------------------------
// Files that change between the dialog and the read

TEST_F(Faults, FileThatVanishesOrLocksAfterTheDialogLeavesTheDocumentAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> race;
        bool unprivileged;
        QString message;
    };
    const Case cases[] = {
        {"removed", [](const QString& p) { QFile::remove(p); }, false, kNotFound},
        {"made unreadable", [](const QString& p) { ::chmod(QFile::encodeName(p).constData(), 0); },
         true, kDenied},
        {"replaced by a folder",
         [](const QString& p) {
             QFile::remove(p);
             QDir().mkdir(p);
         },
         false, kDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(P("doc.txt"), "ka");
        PasteAtEnd(QStringLiteral("ki"));  // unsaved work
        const State before = Now();
        const QString chosen = P("chosen.txt");
        QDir(chosen).removeRecursively();
        QFile::remove(chosen);
        ASSERT_TRUE(Put(chosen, "ku"));
        if (c.unprivileged) {  // the file is the user's own, so that the user can lock it
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(
                ::chown(QFile::encodeName(chosen).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        prompt.Clear();
        prompt.QueueFile(chosen);
        prompt.QueueAnswer(MsgResult::No);  // save the changes first? No
        prompt.QueueAnswer(MsgResult::Ok);
        {
            RacingFileOps ops(chosen, c.race);
            std::unique_ptr<AsUnprivileged> user;
            if (c.unprivileged) {
                user = std::make_unique<AsUnprivileged>();
                ASSERT_TRUE(user->Active());
            }
            Command("ID_FILE_OPEN");
        }
        // The open that then fails leaves the unsaved text in place.
        EXPECT_EQ(MessageTexts(),
                  QStringList({"doc.txt への変更を保存しますか?", chosen + c.message}));
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Get(P("doc.txt")), "ka");
    }
}

// ---------------------------------------------------------------------------------------------
// Folders an unprivileged user may not write

TEST_F(Faults, FolderThatIsNotWritable) {
    ASSERT_TRUE(QDir().mkdir(P("locked")));
    const QString inside = P("locked/doc.txt");
    Open(inside, "ka", 0666);  // the file itself may be written
    ASSERT_EQ(::chmod(QFile::encodeName(P("locked")).constData(), 0555), 0);
    PasteAtEnd(QStringLiteral("ki"));
    const State before = Now();

    // Save As to a new name there: refused, with the full path.
    prompt.QueueFile(P("locked/new.txt"));
    prompt.QueueAnswer(MsgResult::Ok);
    {
        AsUnprivileged user;
        ASSERT_TRUE(user.Active());
        Command("ID_FILE_SAVE_AS");
    }
    EXPECT_EQ(MessageTexts(), QStringList({P("locked/new.txt") + kDenied}));
    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(Exists(P("locked/new.txt")));

    // Save over the writable file: no complete copy can be made beside it to replace it
    // with, so Save asks for another name, as for a read-only file, and the file stays whole.
    prompt.Clear();
    prompt.QueueFile(P("saved.txt"));
    {
        AsUnprivileged user;
        ASSERT_TRUE(user.Active());
        Command("ID_FILE_SAVE");
    }
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(prompt.fileDialogs[0].initialName, inside);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(Get(inside), "ka");
    EXPECT_EQ(Get(P("saved.txt")), "kaki");
    EXPECT_EQ(doc->GetPathName(), P("saved.txt"));
    EXPECT_FALSE(doc->IsModified());
    ::chmod(QFile::encodeName(P("locked")).constData(), 0755);
    EXPECT_EQ(QDir(P("locked")).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.txt"}));
}

// ---------------------------------------------------------------------------------------------
// Pipes, sockets and devices: the window never waits on them

TEST_F(Faults, PipesNeverFreezeTheWindow) {
    const PipeWait wait(200);
    const QString fifo = P("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    Open(P("doc.txt"), "ka");
    PasteAtEnd(QStringLiteral("ki"));
    const State before = Now();

    // Save As and the export onto the FIFO: refused at once, as for a folder.
    for (const char* command : {"ID_FILE_SAVE_AS", "ID_FILE_SAVE_HIRAGANA"}) {
        SCOPED_TRACE(command);
        prompt.Clear();
        prompt.QueueFile(fifo);
        prompt.QueueAnswer(MsgResult::Yes);  // it exists: overwrite?
        prompt.QueueAnswer(MsgResult::Ok);
        Command(command);
        ASSERT_EQ(prompt.fileDialogs.size(), 1u);
        ASSERT_EQ(prompt.messages.size(), 2u);
        EXPECT_EQ(prompt.messages[1].text, fifo + kDenied);
        EXPECT_EQ(Now(), before);
    }

    // Open of a FIFO that no one writes: the file-error message after the wait, the text stays.
    prompt.Clear();
    prompt.QueueAnswer(MsgResult::No);  // save the changes?
    prompt.QueueAnswer(MsgResult::Ok);
    EXPECT_FALSE(app->OpenDocumentFile(fifo));
    EXPECT_EQ(MessageTexts(), QStringList({"doc.txt への変更を保存しますか?",
                                           fifo + " へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"}));
    EXPECT_EQ(Now(), before);

    // A FIFO whose writer sends a text opens; Save then refuses it instead of waiting for a
    // reader, and the edit is kept.
    doc->SetModifiedFlag(false);
    std::thread writer([name = QFile::encodeName(fifo)] {
        const int fd = ::open(name.constData(), O_WRONLY);
        if (fd < 0) return;
        (void)!::write(fd, "ku", 2);
        ::close(fd);
    });
    const bool opened = app->OpenDocumentFile(fifo);
    writer.join();
    ASSERT_TRUE(opened);
    PasteAtEnd(QStringLiteral("ke"));
    prompt.Clear();
    prompt.QueueAnswer(MsgResult::Ok);
    Command("ID_FILE_SAVE");
    EXPECT_EQ(MessageTexts(), QStringList({fifo + kDenied}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(editor->GetText(), "kuke");
}

TEST_F(Faults, ExportIntoAFolderThatDoesNotExistIsABadPath) {
    Open(P("doc.txt"), "ka");
    const QString path = P("missing/out.txt");
    prompt.QueueFile(path);
    prompt.QueueAnswer(MsgResult::Ok);
    Command("ID_FILE_SAVE_HIRAGANA");
    // As Save As's dialog says it for the same name.
    EXPECT_EQ(MessageTexts(), QStringList({path + " には無効なﾊﾟｽが含まれています。"}));
    EXPECT_FALSE(Exists(P("missing")));
}

// ---------------------------------------------------------------------------------------------
// Settings files the program cannot use

// The bytes of a literal, 0 bytes included.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// Each case gets a settings folder of its own: Qt keeps a settings file it could not write in
// memory, and a later case in the same process would read that instead of its own file.
class CaseSettings {
public:
    explicit CaseSettings(int n)
        : m_root(TestConfigHome() + QStringLiteral("/case-%1").arg(n)),
          m_file(m_root + QStringLiteral("/ORVEK Kotoami/Kotoami.conf")) {
        QDir().mkpath(QFileInfo(m_file).path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_root);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_root);
    }
    ~CaseSettings() {
        ::chmod(QFile::encodeName(m_root).constData(), 0700);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestConfigHome());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, TestConfigHome());
    }
    const QString& Root() const { return m_root; }
    const QString& File() const { return m_file; }

private:
    QString m_root;
    QString m_file;
};

// Each case starts the program on its own settings file, toggles the option and closes it.
class BrokenSettings : public WindowFixture {
protected:
    void SetUp() override { keepSettings = true; }
};

TEST_F(BrokenSettings, ProgramStartsWithTheDefaults) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool folder = false;      // the settings file is a folder
        bool unreadable = false;  // mode 000, the program run by an unprivileged user
        bool fifo = false;        // a FIFO: reading it waited for a writer, the start never ended
    };
    const Case cases[] = {
        {"no number", "[Kotoami_Settings]\nWordChk=abc\n"},
        {"a list", "[Kotoami_Settings]\nWordChk=1, 0\n"},
        {"a rectangle", "[Kotoami_Settings]\nWordChk=@Rect(1 0 0 0)\n"},
        {"a broken variant", Bytes("[Kotoami_Settings]\nWordChk=@Variant(\0\0\0\x7f\xff\xff)\n")},
        {"more than four bytes", "[Kotoami_Settings]\nWordChk=4294967297\n"},
        {"empty", "[Kotoami_Settings]\nWordChk=\n"},
        {"binary garbage",
         Bytes(
             "\xff\xfe[\0K\x82\xa0]\n=\n[[[\nWordChk\n\x80\x81=\\\n[Recent File List]\nFile1=\0")},
        {"a folder", {}, true},
        {"unreadable", "[Kotoami_Settings]\nWordChk=0\n", false, true},
        {"a FIFO", {}, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CaseSettings settings(++n);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(settings.File()));
        } else if (c.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(settings.File()).constData(), 0600), 0);
        } else {
            QFile file(settings.File());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        if (c.unreadable) {
            // The user may enter the folders but not read the file.
            ASSERT_EQ(::chmod(QFile::encodeName(settings.Root()).constData(), 0755), 0);
            ASSERT_EQ(
                ::chmod(QFile::encodeName(QFileInfo(settings.File()).path()).constData(), 0777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(settings.File()).constData(), 0), 0);
        }
        prompt.Clear();
        {
            std::unique_ptr<AsUnprivileged> user;
            if (c.unreadable) {
                user = std::make_unique<AsUnprivileged>();
                EXPECT_TRUE(user->Active());
            }
            ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
            EXPECT_EQ(g_nWordChk, 1);
            for (QMenu* menu : frame->findChildren<QMenu*>()) emit menu->aboutToShow();
            EXPECT_TRUE(frame->findChild<QAction*>(QStringLiteral("ID_WORDCHK"))->isChecked());
            Type("kaq");
            EXPECT_EQ(ViewerText(), QStringLiteral("kaq"));  // word check: the word stays as typed
            Command("ID_WORDCHK");
            EXPECT_EQ(g_nWordChk, 0);
            TearDown();  // writes the recent-file list into whatever the file is
        }
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(" / ").toStdString();
        if (c.unreadable) {
            // The program could not store the toggle, and says nothing: the file is untouched.
            ::chmod(QFile::encodeName(settings.File()).constData(), 0644);
            EXPECT_EQ(Get(settings.File()), c.bytes.toStdString());
        }
        if (c.fifo) {  // not written: no regular file took its place
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(settings.File()).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Printers that cannot be opened

TEST(Printing, PrinterThatCannotBeOpenedSaysSoAndEnds) {
    Folder folder;
    const QString memo = folder.Path(QStringLiteral("memo.txt"));
    const std::string bytes = "konnichiha\r\nsekai";
    ASSERT_TRUE(Put(memo, bytes));
    struct Case {
        const char* what;
        QStringList args;
        QString pdf;  // the default printer, as a PDF file
    };
    const Case cases[] = {
        {"a printer of that name does not exist",
         {"/pt", memo, "no such printer", "no driver", "no port"},
         {}},
        {"the default printer cannot start a job",
         {"/p", memo},
         folder.Path(QStringLiteral("no/such/folder/out.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTestSettings();
        SetDefaultPrinterOverride(c.pdf);
        FakePrompt prompt;
        auto app = std::make_unique<CKotoamiApp>();
        app->m_commandLine = c.args;
        EXPECT_FALSE(app->InitInstance());
        EXPECT_FALSE(app->m_pMainWnd && app->m_pMainWnd->isVisible());
        app->ExitInstance();
        EXPECT_EQ(app->m_nExitStatus, 1);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0].text, QStringLiteral("印刷ｼﾞｮﾌﾞを開始できませんでした。"));
        EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Kotoami"));
        EXPECT_EQ(Get(memo), bytes);
        EXPECT_FALSE(Exists(c.pdf));
    }
    SetDefaultPrinterOverride(QString());
}

}  // namespace
