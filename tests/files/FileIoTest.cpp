// Reading and writing whole files: the file-error causes and messages, real failures of the
// system, failures made through the file-operations seam, and the atomic replacement.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <climits>
#include <csignal>
#include <cstring>
#include <thread>

#include "FileIo.h"
#include "FileTestSupport.h"

using filetest::AsUnprivileged;
using filetest::Exists;
using filetest::FailingFileOps;
using filetest::Folder;
using filetest::Get;
using filetest::Mode;
using filetest::PipeWait;
using filetest::Put;

namespace {

TEST(FileError, ErrnoGivesCauseAndMessageNamingThePath) {
    const QString path = QStringLiteral("/home/u/ローマ字.txt");
    struct Case {
        int error;
        FileErrorCause cause;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, FileErrorCause::FileNotFound, "/home/u/ローマ字.txt が見つかりませんでした。"},
        {ENOTDIR, FileErrorCause::BadPath, "/home/u/ローマ字.txt には無効なﾊﾟｽが含まれています。"},
        {ENAMETOOLONG, FileErrorCause::BadPath,
         "/home/u/ローマ字.txt には無効なﾊﾟｽが含まれています。"},
        {ELOOP, FileErrorCause::BadPath, "/home/u/ローマ字.txt には無効なﾊﾟｽが含まれています。"},
        {EACCES, FileErrorCause::AccessDenied, "/home/u/ローマ字.txt へのｱｸｾｽは拒否されました。"},
        {EPERM, FileErrorCause::AccessDenied, "/home/u/ローマ字.txt へのｱｸｾｽは拒否されました。"},
        {EROFS, FileErrorCause::AccessDenied, "/home/u/ローマ字.txt へのｱｸｾｽは拒否されました。"},
        {EISDIR, FileErrorCause::AccessDenied, "/home/u/ローマ字.txt へのｱｸｾｽは拒否されました。"},
        {EMFILE, FileErrorCause::TooManyOpenFiles,
         "開いているﾌｧｲﾙが多すぎるため、/home/u/ローマ字.txt を開けませんでした。"},
        {ENFILE, FileErrorCause::TooManyOpenFiles,
         "開いているﾌｧｲﾙが多すぎるため、/home/u/ローマ字.txt を開けませんでした。"},
        {ENOSPC, FileErrorCause::DiskFull,
         "/home/u/ローマ字.txt へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {EDQUOT, FileErrorCause::DiskFull,
         "/home/u/ローマ字.txt へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {EFBIG, FileErrorCause::DiskFull,
         "/home/u/ローマ字.txt へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {EIO, FileErrorCause::HardIO,
         "/home/u/ローマ字.txt へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
        {ETXTBSY, FileErrorCause::SharingViolation,
         "/home/u/ローマ字.txt へのｱｸｾｽ中に共有違反が発生しました。"},
        {ENOLCK, FileErrorCause::LockViolation,
         "/home/u/ローマ字.txt へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"},
        {EBADF, FileErrorCause::InvalidFile,
         "/home/u/ローマ字.txt へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"},
        {ESPIPE, FileErrorCause::BadSeek, "/home/u/ローマ字.txt のｼｰｸに失敗しました。"},
        {EINVAL, FileErrorCause::Generic,
         "/home/u/ローマ字.txt へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
        {ENOMEM, FileErrorCause::Generic,
         "/home/u/ローマ字.txt へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const FileResult result = FileResult::Failure(c.error, path);
        EXPECT_EQ(result.cause, c.cause);
        EXPECT_EQ(result.Message(true), QString::fromUtf8(c.message));
        EXPECT_EQ(result.Message(false), QString::fromUtf8(c.message));
    }
}

TEST(FileError, MessagesOfTheOtherCauses) {
    // No path: the framework's name for a file without one.
    EXPECT_EQ(FileErrorMessage(FileErrorCause::FileNotFound, {}),
              "無題のﾌｧｲﾙ が見つかりませんでした。");
    EXPECT_EQ(FileErrorMessage(FileErrorCause::None, "/x"), "ｴﾗｰはありませんでした。");
    EXPECT_EQ(FileErrorMessage(FileErrorCause::RemoveCurrentDir, "/x"),
              "現在のﾃﾞｨﾚｸﾄﾘ /x は削除できませんでした。");
    EXPECT_EQ(FileErrorMessage(FileErrorCause::DirectoryFull, "/x"),
              "/x を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。");
    EXPECT_EQ(FileErrorMessage(FileErrorCause::EndOfFile, "/x"),
              "/x の末尾以降にｱｸｾｽしようとしました。");
    // A path holding the marker is inserted as it stands.
    EXPECT_EQ(FileErrorMessage(FileErrorCause::FileNotFound, "/a%1b"),
              "/a%1b が見つかりませんでした。");

    FileResult result;
    result.status = FileResult::Status::TooLarge;
    EXPECT_EQ(result.Message(true), "ﾌｧｲﾙが大きすぎて開けません。");
    result.status = FileResult::Status::EndOfData;
    EXPECT_EQ(result.Message(true), "予期しないﾌｧｲﾙ形式です。");
    result.status = FileResult::Status::OutOfMemory;
    EXPECT_EQ(result.Message(true), "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。");
    EXPECT_EQ(result.Message(false), "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。");
}

// ---------------------------------------------------------------------------------------------
// Failures of the system itself

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
    QString P(const char* name) const { return m_folder.Path(QString::fromUtf8(name)); }
    Folder m_folder;
};

TEST_F(FileIoTest, RealFailuresOfReadingAndWriting) {
    ASSERT_TRUE(Put(P("file"), "x"));
    ASSERT_TRUE(QDir().mkdir(P("folder")));
    const QString tooLong = m_folder.Path(QString(300, QLatin1Char('n')));
    struct Case {
        QString path;
        bool write;
        int error;
    };
    const Case cases[] = {
        {P("missing"), false, ENOENT},      {P("missing/new"), true, ENOENT},
        {P("file/inside"), false, ENOTDIR}, {P("file/inside"), true, ENOTDIR},
        {P("folder"), false, EISDIR},       {P("folder"), true, EISDIR},
        {tooLong, false, ENAMETOOLONG},     {tooLong, true, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.write ? " write" : " read"));
        std::string bytes;
        const FileResult result =
            c.write ? WriteWholeFile(c.path, "data") : ReadWholeFile(c.path, kMaxTextBytes, bytes);
        EXPECT_EQ(result.status, FileResult::Status::FileError);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.path, c.path);
        EXPECT_TRUE(result.Message(!c.write).contains(c.path));
    }
    // A new file in a folder that does not exist: a bad path, as Save As's dialog says it.
    EXPECT_EQ(WriteWholeFile(P("missing/new"), "data").Message(false),
              P("missing/new") + " には無効なﾊﾟｽが含まれています。");
    EXPECT_EQ(Get(P("file")), "x");
    EXPECT_EQ(m_folder.Names(), QStringList({"file", "folder"}));
}

TEST_F(FileIoTest, AccessDeniedToAnUnprivilegedUser) {
    ASSERT_TRUE(Put(P("secret"), "old", 0600));
    ASSERT_TRUE(Put(P("readonly"), "old", 0444));
    ASSERT_TRUE(QDir().mkdir(P("locked")));
    ASSERT_TRUE(Put(P("locked/writable"), "old", 0666));
    ASSERT_EQ(::chmod(QFile::encodeName(P("locked")).constData(), 0555), 0);

    AsUnprivileged user;
    ASSERT_TRUE(user.Active());
    std::string bytes;
    const FileResult read = ReadWholeFile(P("secret"), kMaxTextBytes, bytes);
    EXPECT_EQ(read.cause, FileErrorCause::AccessDenied);
    EXPECT_EQ(read.Message(true), P("secret") + " へのｱｸｾｽは拒否されました。");

    // Read-only file: refused although the folder would let it be replaced.
    EXPECT_FALSE(CanSaveInPlace(P("readonly")));
    EXPECT_EQ(WriteWholeFile(P("readonly"), "new").cause, FileErrorCause::AccessDenied);
    // A new file in a folder without write permission, and in one with it.
    EXPECT_FALSE(CanCreateInPlace(P("locked/new")));
    EXPECT_TRUE(CanCreateInPlace(P("new")));
    EXPECT_FALSE(CanCreateInPlace(P("readonly")));  // taken
    EXPECT_EQ(WriteWholeFile(P("locked/new"), "new").Message(false),
              P("locked/new") + " へのｱｸｾｽは拒否されました。");
    // A writable file in such a folder: the temporary copy is refused, so Save must ask for
    // another name; the message names the file the user chose, and the file keeps its content.
    EXPECT_FALSE(CanSaveInPlace(P("locked/writable")));
    ASSERT_TRUE(Put(P("writable"), "old", 0666));
    EXPECT_TRUE(CanSaveInPlace(P("writable")));
    EXPECT_EQ(WriteWholeFile(P("locked/writable"), "new").Message(false),
              P("locked/writable") + " へのｱｸｾｽは拒否されました。");

    EXPECT_EQ(Get(P("readonly")), "old");
    EXPECT_EQ(Get(P("locked/writable")), "old");
    EXPECT_EQ(QDir(P("locked")).entryList(QDir::Files | QDir::Hidden), QStringList({"writable"}));
}

// The size limit of the process stands in for a full disk: a write past it fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(FileIoTest, DiskFullKeepsTheOldFileAndLeavesNoCopy) {
    ASSERT_TRUE(Put(P("doc.txt"), "old content"));
    const std::string big(8192, 'a');
    FileResult replace, create;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        replace = WriteWholeFile(P("doc.txt"), big);
        create = WriteWholeFile(P("new.txt"), big);
    }
    EXPECT_EQ(replace.error, EFBIG);
    EXPECT_EQ(replace.Message(false), P("doc.txt") + " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
    EXPECT_EQ(create.Message(false), P("new.txt") + " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
    EXPECT_EQ(Get(P("doc.txt")), "old content");
    EXPECT_EQ(m_folder.Names(), QStringList({"doc.txt"}));  // new.txt removed, no copy left
}

// ---------------------------------------------------------------------------------------------
// Failures through the seam

TEST_F(FileIoTest, EveryFailingStepOfAReplacementKeepsTheOldFile) {
    using Call = FailingFileOps::Call;
    struct Case {
        Call call;
        int error;
        int nth;
        FileErrorCause cause;
    };
    const Case cases[] = {
        {Call::Stat, EIO, 1, FileErrorCause::HardIO},
        {Call::Open, EMFILE, 1, FileErrorCause::TooManyOpenFiles},  // the temporary copy
        {Call::Open, ENOSPC, 1, FileErrorCause::DiskFull},
        {Call::Open, EDQUOT, 1, FileErrorCause::DiskFull},
        {Call::Write, ENOSPC, 1, FileErrorCause::DiskFull},
        {Call::Write, EIO, 1, FileErrorCause::HardIO},
        {Call::Fchmod, EPERM, 1, FileErrorCause::AccessDenied},
        {Call::Fsync, EIO, 1, FileErrorCause::HardIO},
        {Call::Close, EDQUOT, 1, FileErrorCause::DiskFull},  // NFS reports quota at close
        {Call::Rename, EROFS, 1, FileErrorCause::AccessDenied},
        {Call::Rename, EBUSY, 1, FileErrorCause::AccessDenied},
    };
    ASSERT_TRUE(Put(P("doc.txt"), "old content", 0640));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.call) << " errno " << c.error);
        FileResult result;
        {
            FailingFileOps ops(c.call, c.error, c.nth);
            result = WriteWholeFile(P("doc.txt"), "new content");
        }
        EXPECT_EQ(result.status, FileResult::Status::FileError);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.cause, c.cause);
        EXPECT_EQ(result.Message(false), FileErrorMessage(c.cause, P("doc.txt")));
        EXPECT_EQ(Get(P("doc.txt")), "old content");
        EXPECT_EQ(Mode(P("doc.txt")), 0640u);
        EXPECT_EQ(m_folder.Names(), QStringList({"doc.txt"}));
    }
}

TEST_F(FileIoTest, FailingNewFileIsRemoved) {
    using Call = FailingFileOps::Call;
    for (const Call call : {Call::Write, Call::Fsync, Call::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        FileResult result;
        {
            FailingFileOps ops(call, ENOSPC);
            result = WriteWholeFile(P("new.txt"), "content");
        }
        EXPECT_EQ(result.Message(false),
                  P("new.txt") + " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
        EXPECT_TRUE(m_folder.Names().isEmpty());
    }
}

TEST_F(FileIoTest, ReadFailuresThroughTheSeam) {
    ASSERT_TRUE(Put(P("doc.txt"), "0123456789"));
    using Call = FailingFileOps::Call;
    std::string bytes = "untouched";
    {
        FailingFileOps ops(Call::Read, EIO);
        const FileResult result = ReadWholeFile(P("doc.txt"), kMaxTextBytes, bytes);
        EXPECT_EQ(result.Message(true),
                  P("doc.txt") + " へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。");
    }
    {
        FailingFileOps ops(Call::Open, EMFILE);
        EXPECT_EQ(ReadWholeFile(P("doc.txt"), kMaxTextBytes, bytes).cause,
                  FileErrorCause::TooManyOpenFiles);
    }
    EXPECT_EQ(bytes, "untouched");
    {
        FailingFileOps ops(Call::Read, 0);
        ops.ShortRead();  // the file shrank while it was read: what it holds now
        const FileResult result = ReadWholeFile(P("doc.txt"), kMaxTextBytes, bytes);
        EXPECT_TRUE(result.Ok());
        EXPECT_EQ(bytes, "01234");
    }
}

// A file whose reported size is no measure of its content (the files of /proc say 0) opened as
// an empty document without a word.
TEST_F(FileIoTest, FileIsReadToItsEndWhateverSizeItReports) {
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", kMaxTextBytes, bytes).Ok());
    EXPECT_TRUE(bytes.starts_with("Name:")) << bytes;
    EXPECT_EQ(bytes.back(), '\n');
    // Past the limit it is refused as any file is, and out keeps what it held.
    bytes = "x";
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 16, bytes).status, FileResult::Status::TooLarge);
    EXPECT_EQ(bytes, "x");
    // A file that grows while it is read is read to its end: the size it reported first is
    // passed (the seam writes more into it after the first read).
    ASSERT_TRUE(Put(P("grows.txt"), "0123456789"));
    class GrowingFile : public PosixFileOps {
    public:
        explicit GrowingFile(QString path) : m_path(std::move(path)) {}
        ssize_t Read(int fd, void* buffer, std::size_t count) override {
            const ssize_t got = PosixFileOps::Read(fd, buffer, count);
            if (!m_grown) {
                m_grown = true;
                QFile file(m_path);
                if (file.open(QIODevice::Append)) file.write(QByteArray(10000, 'z'));
            }
            return got;
        }

    private:
        QString m_path;
        bool m_grown = false;
    } growing(P("grows.txt"));
    SetFileOps(&growing);
    const FileResult result = ReadWholeFile(P("grows.txt"), kMaxTextBytes, bytes);
    SetFileOps(nullptr);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(bytes, "0123456789" + std::string(10000, 'z'));
}

// ---------------------------------------------------------------------------------------------
// Successful reading and writing

TEST_F(FileIoTest, SizeLimitOfReading) {
    ASSERT_TRUE(Put(P("limit"), std::string(kMaxTextBytes, 'a')));
    ASSERT_TRUE(Put(P("over"), std::string(kMaxTextBytes + 1, 'a')));
    ASSERT_TRUE(Put(P("empty"), ""));
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(P("limit"), kMaxTextBytes, bytes).Ok());
    EXPECT_EQ(bytes.size(), kMaxTextBytes);
    bytes = "x";
    EXPECT_TRUE(ReadWholeFile(P("empty"), kMaxTextBytes, bytes).Ok());
    EXPECT_EQ(bytes, "");
    bytes = "x";
    EXPECT_EQ(ReadWholeFile(P("over"), kMaxTextBytes, bytes).status, FileResult::Status::TooLarge);
    EXPECT_EQ(bytes, "x");
    // A device has no length: it is read up to one byte past the limit.
    EXPECT_EQ(ReadWholeFile("/dev/zero", 16, bytes).status, FileResult::Status::TooLarge);
}

TEST_F(FileIoTest, ReplacementKeepsModeAndBytesAndFollowsLinks) {
    const std::string bytes("a\0b\r\nc\n\xff", 8);
    ASSERT_TRUE(Put(P("doc.txt"), "old", 0604));
    ASSERT_TRUE(WriteWholeFile(P("doc.txt"), bytes).Ok());
    EXPECT_EQ(Get(P("doc.txt")), bytes);
    EXPECT_EQ(Mode(P("doc.txt")), 0604u);

    ASSERT_TRUE(QFile::link(P("doc.txt"), P("link")));
    ASSERT_TRUE(WriteWholeFile(P("link"), "through the link").Ok());
    EXPECT_TRUE(QFileInfo(P("link")).isSymLink());
    EXPECT_EQ(Get(P("doc.txt")), "through the link");

    // A new file: the usual permissions of a new file; an empty text gives 0 bytes.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteWholeFile(P("new.txt"), "").Ok());
    ::umask(mask);
    EXPECT_EQ(Mode(P("new.txt")), 0644u);
    EXPECT_EQ(Get(P("new.txt")), "");
    EXPECT_EQ(m_folder.Names(), QStringList({"doc.txt", "link", "new.txt"}));
}

// ---------------------------------------------------------------------------------------------
// Pipes, sockets and devices: nothing waits on them for good

// A socket file bound in the folder (no one accepts on it).
class SocketFile {
public:
    explicit SocketFile(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SocketFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

TEST_F(FileIoTest, WritingRefusesEverythingButRegularFiles) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(P("fifo")).constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(P("fifo"), P("link-to-fifo")));
    const SocketFile socket(P("socket"));
    ASSERT_TRUE(socket.Bound());
    for (const QString& path : {P("fifo"), P("link-to-fifo"), P("socket"), QString("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        // Before, the FIFO was opened for writing and the call waited for a reader for good.
        const FileResult result = WriteWholeFile(path, "data");
        EXPECT_EQ(result.Message(false), path + " へのｱｸｾｽは拒否されました。");
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(P("fifo")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(m_folder.Names(), QStringList({"fifo", "link-to-fifo", "socket"}));
}

TEST_F(FileIoTest, ReadingAPipeGivesUpWhenNothingArrives) {
    const PipeWait wait(200);
    const QByteArray fifo = QFile::encodeName(P("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0666), 0);
    std::string bytes = "untouched";

    // No writer ever comes; then a writer that holds the pipe open and sends nothing.
    FileResult result = ReadWholeFile(P("fifo"), kMaxTextBytes, bytes);
    EXPECT_EQ(result.error, ETIMEDOUT);
    EXPECT_EQ(result.Message(true), P("fifo") + " へのｱｸｾｽ中に不明なｴﾗｰが発生しました。");
    const int silent = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(silent, 0);
    EXPECT_EQ(ReadWholeFile(P("fifo"), kMaxTextBytes, bytes).error, ETIMEDOUT);
    ::close(silent);
    EXPECT_EQ(bytes, "untouched");

    // A writer that sends its text in pieces and ends, as `kotoami <(command)` gives it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([w = ends[1]] {
        for (const char* piece : {"kon", "nichiha"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            (void)!::write(w, piece, std::strlen(piece));
        }
        ::close(w);
    });
    result = ReadWholeFile(QStringLiteral("/proc/self/fd/%1").arg(ends[0]), kMaxTextBytes, bytes);
    writer.join();
    ::close(ends[0]);
    EXPECT_TRUE(result.Ok()) << result.Message(true).toStdString();
    EXPECT_EQ(bytes, "konnichiha");
}

// ---------------------------------------------------------------------------------------------
// Temporary copies and new names

// Records the temporary copy's name, runs a step while its bytes are being written, and plays
// a file system that lacks renameat2's RENAME_NOREPLACE, or hard links too.
class WatchingFileOps : public PosixFileOps {
public:
    enum class Lacks { Nothing, NoReplace, NoReplaceAndLinks };
    explicit WatchingFileOps(std::function<void()> duringWrite = {}, Lacks lacks = Lacks::Nothing)
        : m_duringWrite(std::move(duringWrite)), m_lacks(lacks) {
        SetFileOps(this);
    }
    ~WatchingFileOps() override { SetFileOps(nullptr); }
    WatchingFileOps(const WatchingFileOps&) = delete;
    WatchingFileOps& operator=(const WatchingFileOps&) = delete;

    int Open(const char* path, int flags, mode_t mode) override {
        if (flags & O_CREAT && temp.isEmpty()) temp = QFile::decodeName(path);
        return PosixFileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t count) override {
        if (m_duringWrite) std::exchange(m_duringWrite, {})();
        return PosixFileOps::Write(fd, buffer, count);
    }
    int RenameNoReplace(const char* from, const char* to) override {
        if (m_lacks == Lacks::Nothing) return PosixFileOps::RenameNoReplace(from, to);
        errno = EINVAL;
        return -1;
    }
    int Link(const char* from, const char* to) override {
        if (m_lacks != Lacks::NoReplaceAndLinks) return PosixFileOps::Link(from, to);
        errno = EPERM;
        return -1;
    }
    QString temp;

private:
    std::function<void()> m_duringWrite;
    Lacks m_lacks;
};

// A process id that no process has any more.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Makes the file at path as old as if it was last written seconds ago.
void Age(const QString& path, long seconds) {
    const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Copies left by killed saves stayed for ever when another user owned them (a save as root of a
// user's file) or when no save of the same name came again.
TEST_F(FileIoTest, TemporaryCopyIsMarkedAndLeftoversOfKilledSavesGo) {
    const QString gone = QString::number(GonePid());
    ASSERT_TRUE(Put(P("doc.txt"), "old"));
    const long old = kLeftoverAgeSeconds + 60;
    const struct {
        QString name;
        long age;
        bool stays;
    } cases[] = {
        {".doc.txt.kotoami-" + gone + "-aB3xYz", old, false},
        {".memo.txt.kotoami-" + gone + "-aB3xYz", old, false},  // another file of the folder
        {".x.kotoami-y.kotoami-" + gone + "-Zz0000", old, false},
        {".doc.txt.kotoami-" + gone + "-bB3xYz", 60, true},  // a save on another host, maybe
        {".doc.txt.kotoami-1-aB3xYz", old, true},            // init never ends
        {".doc.txt.kotoami-" + gone + "-toolong", old, true},
        {".doc.txt.kotoami-" + gone + "-a.3xYz", old, true},
        {"doc.txt.kotoami-" + gone + "-aB3xYz", old, true},
        {"..kotoami-" + gone + "-aB3xYz", old, true},
    };
    QStringList expected{"doc.txt"};
    for (const auto& c : cases) {
        ASSERT_TRUE(Put(m_folder.Path(c.name), std::string(1000, 'x'), 0600));
        Age(m_folder.Path(c.name), c.age);
        if (c.stays) expected << c.name;
    }
    // Another user's copy goes too, where this one may remove it.
    const QString otherUser = ".doc.txt.kotoami-" + gone + "-zzzzzz";
    if (::geteuid() == 0) {
        ASSERT_TRUE(Put(m_folder.Path(otherUser), "x", 0600));
        Age(m_folder.Path(otherUser), old);
        ASSERT_EQ(::chown(QFile::encodeName(m_folder.Path(otherUser)).constData(), 65534, 65534),
                  0);
    }

    WatchingFileOps ops;
    ASSERT_TRUE(WriteWholeFile(P("doc.txt"), "new").Ok());
    const QRegularExpression tempName("^\\.doc\\.txt\\.kotoami-" + QString::number(::getpid()) +
                                      "-[A-Za-z0-9]{6}$");
    EXPECT_TRUE(tempName.match(QFileInfo(ops.temp).fileName()).hasMatch())
        << ops.temp.toStdString();
    EXPECT_EQ(Get(P("doc.txt")), "new");
    expected.sort();
    EXPECT_EQ(m_folder.Names(), expected);
}

TEST_F(FileIoTest, NewNameIsTakenWholeAndNeverReplacesAFileThatAppeared) {
    using Lacks = WatchingFileOps::Lacks;
    struct Case {
        const char* what;
        Lacks lacks;
    };
    const Case cases[] = {
        {"rename without replacing", Lacks::Nothing},
        {"no RENAME_NOREPLACE: link and unlink", Lacks::NoReplace},
        {"no hard links either: an empty claim, then rename", Lacks::NoReplaceAndLinks},
    };
    const mode_t mask = ::umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = P("new.txt");
        bool absentWhileWriting = false;
        FileResult created;
        {
            WatchingFileOps ops([&] { absentWhileWriting = !Exists(name); }, c.lacks);
            created = WriteWholeFile(name, "content");
        }
        EXPECT_TRUE(created.Ok());
        EXPECT_TRUE(absentWhileWriting);  // a kill mid-write leaves nothing under the name
        EXPECT_EQ(Get(name), "content");
        EXPECT_EQ(Mode(name), 0640u);  // a new file's mode, not the copy's 0600

        // Another program creates the name while the copy is written: it stays.
        const QString raced = P("raced.txt");
        FileResult result;
        {
            WatchingFileOps ops([&] { Put(raced, "theirs"); }, c.lacks);
            result = WriteWholeFile(raced, "mine");
        }
        EXPECT_EQ(result.Message(false), raced + " へのｱｸｾｽは拒否されました。");
        EXPECT_EQ(Get(raced), "theirs");
        EXPECT_EQ(m_folder.Names(), QStringList({"new.txt", "raced.txt"}));
        QFile::remove(name);
        QFile::remove(raced);
    }
    ::umask(mask);
}

}  // namespace
