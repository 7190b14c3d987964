#include "FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <random>

#include "Strings.h"

// ---------------------------------------------------------------------------------------------
// Causes and messages

FileErrorCause CauseFromErrno(int error) {
    switch (error) {
        case 0:
            return FileErrorCause::None;
        case ENOENT:
            return FileErrorCause::FileNotFound;
        case ENOTDIR:  // a part of the folder path is no folder
        case ENAMETOOLONG:
        case ELOOP:  // too many symbolic links: the path cannot be resolved
        case EXDEV:
        case ENODEV:
        case ENXIO:
            return FileErrorCause::BadPath;
        case EMFILE:
        case ENFILE:
            return FileErrorCause::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:  // a folder cannot be opened as a file
        case EEXIST:
        case EBUSY:
            return FileErrorCause::AccessDenied;
        case EBADF:
            return FileErrorCause::InvalidFile;
        case EMLINK:
            return FileErrorCause::DirectoryFull;
        case ESPIPE:
            return FileErrorCause::BadSeek;
        case EIO:
            return FileErrorCause::HardIO;
        case ETXTBSY:  // a running program's file
            return FileErrorCause::SharingViolation;
        case ENOLCK:
        case EDEADLK:
            return FileErrorCause::LockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the file may not grow further (size limit of the process or the volume)
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Generic;
    }
}

QString FileErrorMessage(FileErrorCause cause, const QString& path) {
    auto number = static_cast<UINT>(cause);
    if (number > static_cast<UINT>(FileErrorCause::EndOfFile))
        number = static_cast<UINT>(FileErrorCause::Generic);
    QString text = LoadString(AFX_IDP_FILE_NONE + number);
    // One marker, replaced once: a path that itself holds "%1" stays as it is.
    const qsizetype at = text.indexOf(QLatin1String("%1"));
    if (at >= 0) text.replace(at, 2, path.isEmpty() ? LoadString(AFX_IDS_UNNAMED_FILE) : path);
    return text;
}

QString FileResult::Message(bool loading) const {
    switch (status) {
        case Status::Ok:
            return {};
        case Status::FileError:
            return FileErrorMessage(cause, path);
        case Status::TooLarge:
            return LoadString(AFX_IDP_FILE_TOO_LARGE);
        case Status::EndOfData:
            return LoadString(AFX_IDP_FAILED_INVALID_FORMAT);
        case Status::OutOfMemory:
            break;
    }
    return LoadString(loading ? AFX_IDP_FAILED_TO_OPEN_DOC : AFX_IDP_FAILED_TO_SAVE_DOC);
}

FileResult FileResult::Failure(int error, const QString& path) {
    FileResult result;
    result.status = Status::FileError;
    result.error = error;
    result.cause = CauseFromErrno(error);
    result.path = path;
    return result;
}

// ---------------------------------------------------------------------------------------------
// System calls

int PosixFileOps::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t PosixFileOps::Read(int fd, void* buffer, std::size_t count) {
    return ::read(fd, buffer, count);
}
ssize_t PosixFileOps::Write(int fd, const void* buffer, std::size_t count) {
    return ::write(fd, buffer, count);
}
int PosixFileOps::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int PosixFileOps::Stat(const char* path, struct stat* st) { return ::stat(path, st); }
int PosixFileOps::Fsync(int fd) { return ::fsync(fd); }
int PosixFileOps::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixFileOps::Fchown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }
int PosixFileOps::Close(int fd) { return ::close(fd); }
int PosixFileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
int PosixFileOps::Unlink(const char* path) { return ::unlink(path); }
int PosixFileOps::AccessEffective(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

namespace {

PosixFileOps g_posixFileOps;
IFileOps* g_pFileOps = &g_posixFileOps;

// Closes the descriptor on every path out; Close() reports the error of a close that matters.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) FileOps().Close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return FileOps().Close(fd) == 0;
    }

private:
    int m_fd;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = FileOps().Open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all bytes; false with errno set on failure (a write that makes no progress counts as
// a full disk).
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = FileOps().Write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads until count bytes arrived or the file ends; the number read, or -1 with errno set.
ssize_t ReadUpTo(int fd, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = FileOps().Read(fd, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

QByteArray Folder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    if (slash == 0) return "/";
    return path.left(slash);
}

// Writes a new file that did not exist: created exclusively, removed again on failure.
FileResult WriteNewFile(const QByteArray& name, const QString& path, std::string_view bytes) {
    FileDescriptor fd(OpenRetrying(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (fd.Get() < 0) return FileResult::Failure(errno, path);
    if (!WriteAll(fd.Get(), bytes) || FileOps().Fsync(fd.Get()) != 0 || !fd.Close()) {
        const int error = errno;
        FileOps().Unlink(name.constData());
        return FileResult::Failure(error, path);
    }
    return {};
}

// A file that is no regular file (a device, a pipe) cannot be replaced by a copy: write it in
// place, as any program writing to it would.
FileResult WriteInPlace(const QByteArray& name, const QString& path, std::string_view bytes) {
    FileDescriptor fd(OpenRetrying(name.constData(), O_WRONLY | O_TRUNC));
    if (fd.Get() < 0 || !WriteAll(fd.Get(), bytes) || !fd.Close())
        return FileResult::Failure(errno, path);
    return {};
}

// Replaces the existing regular file target (a resolved path) by a complete copy.
FileResult ReplaceFile(const QByteArray& target, const struct stat& old, const QString& path,
                       std::string_view bytes) {
    const QByteArray folder = Folder(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);

    QByteArray temp;
    int fdTemp = -1;
    for (int attempt = 0; attempt < 100 && fdTemp < 0; ++attempt) {
        temp = folder + "/." + base + ".";
        for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
        fdTemp = OpenRetrying(temp.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fdTemp < 0 && errno != EEXIST) break;
    }
    if (fdTemp < 0)
        return FileResult::Failure(errno, path);  // the target's name, not the temporary one

    FileDescriptor fd(fdTemp);
    // The copy takes over the target's permissions and, where allowed, its owner and group.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        FileOps().Fchown(fd.Get(), old.st_uid, old.st_gid);
    bool ok = WriteAll(fd.Get(), bytes) && FileOps().Fchmod(fd.Get(), old.st_mode & 07777) == 0 &&
              FileOps().Fsync(fd.Get()) == 0;
    int error = ok ? 0 : errno;
    if (!fd.Close() && ok) {
        ok = false;
        error = errno;
    }
    if (ok && FileOps().Rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        FileOps().Unlink(temp.constData());
        return FileResult::Failure(error, path);
    }
    // Make the new name itself durable; a folder that cannot be flushed changes nothing.
    const int fdFolder = OpenRetrying(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fdFolder >= 0) {
        FileOps().Fsync(fdFolder);
        FileOps().Close(fdFolder);
    }
    return {};
}

}  // namespace

IFileOps& FileOps() { return *g_pFileOps; }
void SetFileOps(IFileOps* ops) { g_pFileOps = ops ? ops : &g_posixFileOps; }

// ---------------------------------------------------------------------------------------------
// Reading and writing

FileResult ReadWholeFile(const QString& path, std::size_t limit, std::string& out) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a pipe without a writer must not hang the program.
    FileDescriptor fd(OpenRetrying(name.constData(), O_RDONLY | O_NONBLOCK));
    if (fd.Get() < 0) return FileResult::Failure(errno, path);
    struct stat st {};
    if (FileOps().Fstat(fd.Get(), &st) != 0) return FileResult::Failure(errno, path);
    if (S_ISDIR(st.st_mode)) return FileResult::Failure(EISDIR, path);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);

    FileResult result;
    try {
        if (S_ISREG(st.st_mode)) {
            const auto length = static_cast<unsigned long long>(st.st_size);
            if (length > limit) {
                result.status = FileResult::Status::TooLarge;
                return result;
            }
            std::string bytes(static_cast<std::size_t>(length), '\0');
            const ssize_t got = ReadUpTo(fd.Get(), bytes.data(), bytes.size());
            if (got < 0) return FileResult::Failure(errno, path);
            if (static_cast<std::size_t>(got) < bytes.size()) {
                result.status = FileResult::Status::EndOfData;
                return result;
            }
            out = std::move(bytes);
        } else {
            // A device or a pipe has no length: read up to one byte past the limit.
            std::string bytes(limit + 1, '\0');
            const ssize_t got = ReadUpTo(fd.Get(), bytes.data(), bytes.size());
            if (got < 0) return FileResult::Failure(errno, path);
            if (static_cast<std::size_t>(got) > limit) {
                result.status = FileResult::Status::TooLarge;
                return result;
            }
            bytes.resize(static_cast<std::size_t>(got));
            out = std::move(bytes);
        }
    } catch (const std::bad_alloc&) {
        result.status = FileResult::Status::OutOfMemory;
        return result;
    }
    if (!fd.Close()) return FileResult::Failure(errno, path);
    return result;
}

FileResult WriteWholeFile(const QString& path, std::string_view bytes) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return FileResult::Failure(ENOENT, path);
    struct stat st {};
    if (FileOps().Stat(name.constData(), &st) != 0) {
        if (errno != ENOENT) return FileResult::Failure(errno, path);
        return WriteNewFile(name, path, bytes);
    }
    if (S_ISDIR(st.st_mode)) return FileResult::Failure(EISDIR, path);
    // The user's right to write the file itself, not only the folder's to replace it.
    if (FileOps().AccessEffective(name.constData(), W_OK) != 0)
        return FileResult::Failure(errno, path);
    if (!S_ISREG(st.st_mode)) return WriteInPlace(name, path, bytes);

    QByteArray target = name;
    if (char* resolved = ::realpath(name.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return ReplaceFile(target, st, path, bytes);
}

bool IsWritableFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return !name.isEmpty() && FileOps().Stat(name.constData(), &st) == 0 &&
           FileOps().AccessEffective(name.constData(), W_OK) == 0;
}
