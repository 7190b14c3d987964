#include "FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <new>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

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
int PosixFileOps::RenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int PosixFileOps::Link(const char* from, const char* to) { return ::link(from, to); }
int PosixFileOps::Unlink(const char* path) { return ::unlink(path); }
int PosixFileOps::Poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}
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

int g_pipeWaitMs = kPipeWaitMs;

// The temporary copies of one target: ".<name>.kotoami-<pid>-<six letters>", the name cut so
// that the whole stays within the system's limit of a file name.
constexpr std::string_view kTempMark = ".kotoami-";
constexpr std::size_t kTempLetters = 6;

QByteArray TempPrefix(const QByteArray& base) {
    constexpr std::size_t kRoom = NAME_MAX - 1 - kTempMark.size() - 10 - 1 - kTempLetters;
    return "." + base.left(static_cast<qsizetype>(kRoom)) +
           QByteArray(kTempMark.data(), static_cast<qsizetype>(kTempMark.size()));
}

// Whether name is a temporary copy's, ".<name>.kotoami-<pid>-<six letters>"; its pid.
bool IsTemporaryName(std::string_view name, pid_t& pid) {
    const std::size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return false;
    const std::string_view rest = name.substr(mark + kTempMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest.size() - dash - 1 != kTempLetters)
        return false;
    for (const char c : rest.substr(dash + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    return error == std::errc() && end == rest.data() + dash && pid > 0;
}

}  // namespace

void RemoveLeftoverCopies(const QByteArray& folder) {
    // O_NONBLOCK: a folder that is a FIFO by now opens without waiting, and is no folder.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const pid_t self = ::getpid();
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (!IsTemporaryName(entry->d_name, pid) || pid == self) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime < kLeftoverAgeSeconds) continue;  // a save may be under way
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;    // its process still runs
        ::unlinkat(fd, entry->d_name, 0);  // refused where the user may not remove it
    }
    ::closedir(dir);
}

void RemoveLeftoverCopiesSoon(const QStringList& paths) {
    std::vector<QByteArray> folders;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const QByteArray folder = Folder(QFile::encodeName(path));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    // One thread for each folder, left to itself: a folder that does not answer (a network
    // file system that is gone) holds up neither the program nor the other folders.
    for (QByteArray& folder : folders) {
        try {
            std::thread([folder = std::move(folder)] { RemoveLeftoverCopies(folder); }).detach();
        } catch (const std::system_error&) {
            return;  // no thread now: the next save into the folder cleans it
        }
    }
}

namespace {

// Creates the temporary copy of target in its folder; the descriptor, or -1 with errno set.
int CreateTemporary(const QByteArray& target, mode_t mode, QByteArray& temp) {
    const QByteArray folder = Folder(target);
    const QByteArray prefix = TempPrefix(target.mid(target.lastIndexOf('/') + 1));
    RemoveLeftoverCopies(folder);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    const QByteArray start = folder + "/" + prefix + QByteArray::number(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = start;
        for (std::size_t i = 0; i < kTempLetters; ++i) temp += kLetters[pick(random)];
        const int fd = OpenRetrying(temp.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Fills the temporary copy and closes it; errno of the first failure.
bool FillTemporary(FileDescriptor& fd, std::string_view bytes, const mode_t* mode, int& error) {
    bool ok = WriteAll(fd.Get(), bytes) && (!mode || FileOps().Fchmod(fd.Get(), *mode) == 0) &&
              FileOps().Fsync(fd.Get()) == 0;
    error = ok ? 0 : errno;
    if (!fd.Close() && ok) {
        ok = false;
        error = errno;
    }
    return ok;
}

// Makes the new name itself durable; a folder that cannot be flushed changes nothing.
void SyncFolder(const QByteArray& folder) {
    const int fdFolder = OpenRetrying(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fdFolder >= 0) {
        FileOps().Fsync(fdFolder);
        FileOps().Close(fdFolder);
    }
}

// True for the errors of a file system that lacks the call, not of the names involved.
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Gives the complete copy temp the new name target unless target exists by now; 0, or errno.
int TakeNewName(const QByteArray& temp, const QByteArray& target) {
    if (FileOps().RenameNoReplace(temp.constData(), target.constData()) == 0) return 0;
    if (!Unsupported(errno)) return errno;
    if (FileOps().Link(temp.constData(), target.constData()) == 0) {
        FileOps().Unlink(temp.constData());
        return 0;
    }
    if (!Unsupported(errno) && errno != EPERM) return errno;  // EPERM: no hard links here
    // Neither: claim the name with an empty file, then replace that by the copy.
    FileDescriptor claim(OpenRetrying(target.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (claim.Get() < 0) return errno;
    claim.Close();
    if (FileOps().Rename(temp.constData(), target.constData()) == 0) return 0;
    const int error = errno;
    FileOps().Unlink(target.constData());
    return error;
}

// Writes a new file under a name that did not exist.
FileResult WriteNewFile(const QByteArray& name, const QString& path, std::string_view bytes) {
    QByteArray temp;
    // Created as any new file is (0666 less the umask, or the folder's default ACL).
    FileDescriptor fd(CreateTemporary(name, 0666, temp));
    if (fd.Get() < 0) {
        FileResult result = FileResult::Failure(errno, path);
        if (result.error == ENOENT) result.cause = FileErrorCause::BadPath;  // no such folder
        return result;
    }
    int error = 0;
    if (FillTemporary(fd, bytes, nullptr, error)) error = TakeNewName(temp, name);
    if (error != 0) {
        FileOps().Unlink(temp.constData());
        return FileResult::Failure(error, path);
    }
    SyncFolder(Folder(name));
    return {};
}

// Replaces the existing regular file target (a resolved path) by a complete copy.
FileResult ReplaceFile(const QByteArray& target, const struct stat& old, const QString& path,
                       std::string_view bytes) {
    QByteArray temp;
    FileDescriptor fd(CreateTemporary(target, 0600, temp));
    if (fd.Get() < 0)
        return FileResult::Failure(errno, path);  // the target's name, not the temporary one

    // The copy takes over the target's permissions and, where allowed, its owner and group.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        FileOps().Fchown(fd.Get(), old.st_uid, old.st_gid);
    const mode_t mode = old.st_mode & 07777;
    int error = 0;
    if (FillTemporary(fd, bytes, &mode, error) &&
        FileOps().Rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        FileOps().Unlink(temp.constData());
        return FileResult::Failure(error, path);
    }
    SyncFolder(Folder(target));
    return {};
}

// Reads a pipe or device until its end, up to count bytes, never waiting longer than the pipe
// wait for anything to happen; the number read, or -1 with errno set. fd is non-blocking.
ssize_t ReadStream(int fd, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = FileOps().Poll(&wait, 1, g_pipeWaitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        const ssize_t got = FileOps().Read(fd, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

IFileOps& FileOps() { return *g_pFileOps; }
void SetFileOps(IFileOps* ops) { g_pFileOps = ops ? ops : &g_posixFileOps; }
void SetPipeWaitMs(int milliseconds) {
    g_pipeWaitMs = milliseconds > 0 ? milliseconds : kPipeWaitMs;
}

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

    FileResult result;
    try {
        if (S_ISREG(st.st_mode)) {
            const auto length = static_cast<unsigned long long>(st.st_size);
            if (length > limit) {
                result.status = FileResult::Status::TooLarge;
                return result;
            }
            // The reported length is only where reading starts: a file of /proc says 0, a file
            // that grows or shrinks meanwhile says what it was. Read to the end, up to one byte
            // past the limit.
            std::string bytes(static_cast<std::size_t>(length) + 1, '\0');
            std::size_t done = 0;
            for (;;) {
                const ssize_t got = ReadUpTo(fd.Get(), bytes.data() + done, bytes.size() - done);
                if (got < 0) return FileResult::Failure(errno, path);
                done += static_cast<std::size_t>(got);
                if (done > limit) {
                    result.status = FileResult::Status::TooLarge;
                    return result;
                }
                if (done < bytes.size()) break;  // the end of the file
                bytes.resize(std::min(limit + 1, std::max<std::size_t>(2 * bytes.size(), 4096)));
            }
            bytes.resize(done);
            out = std::move(bytes);
        } else {
            // A device or a pipe has no length: read up to one byte past the limit.
            std::string bytes(limit + 1, '\0');
            const ssize_t got = ReadStream(fd.Get(), bytes.data(), bytes.size());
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
    // A FIFO would wait for a reader, a device or socket is no document: never opened.
    if (!S_ISREG(st.st_mode)) return FileResult::Failure(EACCES, path);
    // The user's right to write the file itself, not only the folder's to replace it.
    if (FileOps().AccessEffective(name.constData(), W_OK) != 0)
        return FileResult::Failure(errno, path);

    QByteArray target = name;
    if (char* resolved = ::realpath(name.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return ReplaceFile(target, st, path, bytes);
}

bool CanCreateInPlace(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return !name.isEmpty() && ::lstat(name.constData(), &st) != 0 && errno == ENOENT &&
           FileOps().AccessEffective(Folder(name).constData(), W_OK | X_OK) == 0;
}

bool CanSaveInPlace(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || FileOps().Stat(name.constData(), &st) != 0 ||
        FileOps().AccessEffective(name.constData(), W_OK) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) return true;  // the write refuses it and says so
    QByteArray target = name;
    if (char* resolved = ::realpath(name.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return FileOps().AccessEffective(Folder(target).constData(), W_OK | X_OK) == 0;
}
