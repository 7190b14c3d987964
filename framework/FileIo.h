#pragma once
// Reading and writing a whole file with POSIX calls, so that a failure keeps the system's errno
// and can be told to the user as one of the framework's file-error causes, naming the path.
//
// Writing never leaves a half-written file where a good one was: an existing target is replaced
// by a complete temporary copy from the same folder (flushed to disk, given the target's
// permissions, then renamed over it); a new target is created exclusively and removed again when
// the write fails. The system calls go through IFileOps, so that tests can make any of them fail
// with any errno.

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "TextEncoding.h"

// The causes of a file error; the number is the offset of the cause's message from string
// AFX_IDP_FILE_NONE (61856).
enum class FileErrorCause {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

// The cause a system error code stands for.
FileErrorCause CauseFromErrno(int error);

// The message of a cause, "%1" replaced by path, or by "無題のﾌｧｲﾙ" when path is empty.
QString FileErrorMessage(FileErrorCause cause, const QString& path);

// The largest romaji text file the document loads, and the editor's input limit: 0xFFFFF bytes.
inline constexpr std::size_t kMaxTextBytes = 1048575;

struct FileResult {
    enum class Status {
        Ok,
        FileError,    // a system call failed: cause, error and path say which and where
        TooLarge,     // reading: the file is longer than the limit
        EndOfData,    // reading: fewer bytes arrived than the file's length
        OutOfMemory,  // the buffer could not be allocated
    };
    Status status = Status::Ok;
    FileErrorCause cause = FileErrorCause::None;
    int error = 0;  // errno of the failed call
    QString path;   // the path as the caller gave it

    bool Ok() const { return status == Status::Ok; }
    // The text the user is shown for this failure (empty for success); a failure that is no
    // file error reads as a failed load or a failed save.
    QString Message(bool loading) const;

    static FileResult Failure(int error, const QString& path);
};

// The system calls of reading and writing. The default forwards to the system; a test derives
// from PosixFileOps and makes one call fail. Calls report failure as the system does: -1 with
// errno set.
class IFileOps {
public:
    virtual ~IFileOps() = default;
    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* buffer, std::size_t count) = 0;
    virtual ssize_t Write(int fd, const void* buffer, std::size_t count) = 0;
    virtual int Fstat(int fd, struct stat* st) = 0;
    virtual int Stat(const char* path, struct stat* st) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Fchmod(int fd, mode_t mode) = 0;
    virtual int Fchown(int fd, uid_t uid, gid_t gid) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    // access() with the effective user and group, as the kernel checks an open.
    virtual int AccessEffective(const char* path, int mode) = 0;
};

class PosixFileOps : public IFileOps {
public:
    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, std::size_t count) override;
    ssize_t Write(int fd, const void* buffer, std::size_t count) override;
    int Fstat(int fd, struct stat* st) override;
    int Stat(const char* path, struct stat* st) override;
    int Fsync(int fd) override;
    int Fchmod(int fd, mode_t mode) override;
    int Fchown(int fd, uid_t uid, gid_t gid) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    int AccessEffective(const char* path, int mode) override;
};

// The operations in force: the system's unless a test installed others (not owned; nullptr
// restores the system's).
IFileOps& FileOps();
void SetFileOps(IFileOps* ops);

// Reads the whole file at path into out. A regular file longer than limit is refused before
// anything is read (TooLarge); a file that delivers fewer bytes than its length gives EndOfData.
// A directory is refused as the system refuses to write one (access denied).
FileResult ReadWholeFile(const QString& path, std::size_t limit, std::string& out);

// Writes bytes as the whole content of the file at path, atomically when it exists (see above).
// A symbolic link is followed: the file it points to is replaced, the link stays. An existing
// target that the user may not write is refused (access denied), even where the folder would
// let it be replaced. Every failure names path, never the temporary file.
FileResult WriteWholeFile(const QString& path, std::string_view bytes);

// True when the file at path exists and the user running the program may write it.
bool IsWritableFile(const QString& path);

// The encodings of a document's file are the engine's (TextEncoding.h); the framework and the
// program name them unqualified.
using kotoami::DecodedText;
using kotoami::DecodeText;
using kotoami::EncodeText;
using kotoami::TextEncoding;
