#pragma once
// Reading and writing a whole file with POSIX calls, so that a failure keeps the system's errno
// and can be told to the user as one of the framework's file-error causes, naming the path.
//
// Writing never leaves a half-written file where a good one was, nor a part-written file under a
// new name: the bytes go into a complete temporary copy in the target's folder (flushed to disk,
// given the target's permissions or a new file's, then renamed into place). An existing target
// is replaced; a new name is taken only if it is still free (a file that appeared meanwhile is
// never replaced). Only regular files are written: nothing waits on a pipe, socket or device.
// The system calls go through IFileOps, so that tests can make any of them fail with any errno.
//
// The temporary copy is named ".<name>.kotoami-<process id>-<six letters>"; a copy left behind
// by a save that was killed is removed by the next save into its folder (RemoveLeftoverCopies).

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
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
        EndOfData,    // reading: the data ended before it was complete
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
    // rename() that fails with EEXIST instead of replacing to (renameat2 RENAME_NOREPLACE);
    // EINVAL or ENOSYS where the file system or the kernel cannot do it.
    virtual int RenameNoReplace(const char* from, const char* to) = 0;
    virtual int Link(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    virtual int Poll(struct pollfd* fds, nfds_t count, int timeoutMs) = 0;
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
    int RenameNoReplace(const char* from, const char* to) override;
    int Link(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    int Poll(struct pollfd* fds, nfds_t count, int timeoutMs) override;
    int AccessEffective(const char* path, int mode) override;
};

// The operations in force: the system's unless a test installed others (not owned; nullptr
// restores the system's).
IFileOps& FileOps();
void SetFileOps(IFileOps* ops);

// How long reading a pipe or device waits for data or its end before it gives up (ETIMEDOUT).
inline constexpr int kPipeWaitMs = 5000;
// Changes that wait (tests); 0 or less restores kPipeWaitMs.
void SetPipeWaitMs(int milliseconds);

// Reads the whole file at path into out. A regular file longer than limit is refused before
// anything is read (TooLarge); any file is read to its end whatever length it reports (a file of
// /proc reports 0, one that changes meanwhile its old length), and refused as TooLarge when more
// than limit bytes arrive.
// A directory is refused as the system refuses to write one (access denied). A pipe or device is
// read up to one byte past the limit; when neither data nor its end arrives for kPipeWaitMs
// (a FIFO without a writer, a writer that sends nothing), the read fails with ETIMEDOUT.
FileResult ReadWholeFile(const QString& path, std::size_t limit, std::string& out);

// Writes bytes as the whole content of the file at path, atomically (see above). A symbolic link
// is followed: the file it points to is replaced, the link stays. An existing target that the
// user may not write is refused (access denied), even where the folder would let it be
// replaced, and so is anything that is no regular file (a folder, a FIFO, a socket, a device).
// A new name in a folder that does not exist is a bad path. Every failure names path, never the
// temporary file.
//
// A new name is taken with renameat2(RENAME_NOREPLACE); where the file system cannot do that,
// with link() and unlink(); where it has no hard links either, the name is first claimed by an
// empty file created exclusively and the complete copy renamed over it (a crash in that short
// step leaves the empty file, never a part-written one).
FileResult WriteWholeFile(const QString& path, std::string_view bytes);

// How old a temporary copy must be before it counts as left behind: a save under way in a
// process this one cannot see (on another host sharing the folder, in another process
// namespace) is left alone.
inline constexpr long kLeftoverAgeSeconds = 10 * 60;

// Removes from folder the temporary copies (of any target, whoever owns them) whose process no
// longer runs and that are older than kLeftoverAgeSeconds, where the user may remove them. Every
// write does it in its target's folder.
void RemoveLeftoverCopies(const QByteArray& folder);
// The same in the folders of paths, each on a thread of its own that nobody waits for.
void RemoveLeftoverCopiesSoon(const QStringList& paths);

// True when the file at path exists, the user running the program may write it, and may create
// the temporary copy in its folder: a Save in place can succeed. Otherwise Save asks for a name.
bool CanSaveInPlace(const QString& path);
// True when nothing (not even a dangling symbolic link) is at path and the user may create files
// in its folder: the first Save of a document started under that name can write it.
bool CanCreateInPlace(const QString& path);

// The encodings of a document's file are the engine's (TextEncoding.h); the framework and the
// program name them unqualified.
using kotoami::DecodedText;
using kotoami::DecodeText;
using kotoami::EncodeText;
using kotoami::TextEncoding;
