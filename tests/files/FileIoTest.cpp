// Reading and writing whole files: the file-error causes and messages, real failures of the
// system, failures made through the file-operations seam, and the atomic replacement.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFileInfo>
#include <csignal>

#include "FileIo.h"
#include "FileTestSupport.h"

using filetest::AsUnprivileged;
using filetest::Exists;
using filetest::FailingFileOps;
using filetest::Folder;
using filetest::Get;
using filetest::Mode;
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
    EXPECT_FALSE(IsWritableFile(P("readonly")));
    EXPECT_EQ(WriteWholeFile(P("readonly"), "new").cause, FileErrorCause::AccessDenied);
    // A new file in a folder without write permission.
    EXPECT_EQ(WriteWholeFile(P("locked/new"), "new").Message(false),
              P("locked/new") + " へのｱｸｾｽは拒否されました。");
    // A writable file in such a folder: the temporary copy is refused; the message names the
    // file the user chose, and the file keeps its content.
    EXPECT_TRUE(IsWritableFile(P("locked/writable")));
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
    {
        FailingFileOps ops(Call::Read, 0);
        ops.ShortRead();  // the file shrank while it was read
        const FileResult result = ReadWholeFile(P("doc.txt"), kMaxTextBytes, bytes);
        EXPECT_EQ(result.status, FileResult::Status::EndOfData);
        EXPECT_EQ(result.Message(true), "予期しないﾌｧｲﾙ形式です。");
    }
    EXPECT_EQ(bytes, "untouched");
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

}  // namespace
