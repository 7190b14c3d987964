#pragma once
// Helpers of the file tests: a fresh folder of real files, the unprivileged user that file
// permissions apply to, a file-operations seam that fails one chosen call, and a short pipe wait.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <string>

#include "FileIo.h"

namespace filetest {

// A fresh folder that the unprivileged user may enter and write (the tests narrow it).
class Folder {
public:
    Folder() { ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777); }
    bool IsValid() const { return m_dir.isValid(); }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QString Root() const { return m_dir.path(); }
    // The names in the folder, hidden ones (temporary copies) included.
    QStringList Names() const {
        return QDir(m_dir.path())
            .entryList(
                QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

inline bool Put(const QString& path, const std::string& bytes, mode_t mode = 0644) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                    static_cast<qint64>(bytes.size());
    file.close();
    return ok && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline std::string Get(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline bool Exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline mode_t Mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// While it lives, the process runs as the user "nobody" when it was root, whom file
// permissions do not stop; an unprivileged process stays as it is. Check Active().
class AsUnprivileged {
public:
    AsUnprivileged() {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        const passwd* user = ::getpwnam("nobody");
        if (!user) return;
        if (::setegid(user->pw_gid) != 0) return;
        if (::seteuid(user->pw_uid) != 0) {
            ::setegid(0);
            return;
        }
        m_dropped = true;
        m_active = true;
    }
    ~AsUnprivileged() {
        if (m_dropped) {
            if (::seteuid(0) != 0 || ::setegid(0) != 0)
                std::abort();  // the rest of the tests would run with the wrong rights
        }
    }
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;
    bool Active() const { return m_active; }

private:
    bool m_active = false;
    bool m_dropped = false;
};

// The system's file operations, one of which fails with a chosen errno from its nth call on.
class FailingFileOps : public PosixFileOps {
public:
    enum class Call {
        Open,
        Read,
        Write,
        Fstat,
        Stat,
        Fsync,
        Fchmod,
        Close,
        Rename,
        RenameNoReplace,
        Link,
    };

    FailingFileOps(Call call, int error, int nth = 1) : m_call(call), m_error(error), m_nth(nth) {
        SetFileOps(this);
    }
    ~FailingFileOps() override { SetFileOps(nullptr); }
    FailingFileOps(const FailingFileOps&) = delete;
    FailingFileOps& operator=(const FailingFileOps&) = delete;

    // A read that returns fewer bytes than asked and then the end of the file.
    void ShortRead() { m_shortRead = true; }

    int Open(const char* path, int flags, mode_t mode) override {
        return Fails(Call::Open) ? -1 : PosixFileOps::Open(path, flags, mode);
    }
    ssize_t Read(int fd, void* buffer, std::size_t count) override {
        if (m_shortRead)
            return m_readOnce++ ? 0 : PosixFileOps::Read(fd, buffer, count > 1 ? count / 2 : 0);
        return Fails(Call::Read) ? -1 : PosixFileOps::Read(fd, buffer, count);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t count) override {
        return Fails(Call::Write) ? -1 : PosixFileOps::Write(fd, buffer, count);
    }
    int Fstat(int fd, struct stat* st) override {
        return Fails(Call::Fstat) ? -1 : PosixFileOps::Fstat(fd, st);
    }
    int Stat(const char* path, struct stat* st) override {
        return Fails(Call::Stat) ? -1 : PosixFileOps::Stat(path, st);
    }
    int Fsync(int fd) override { return Fails(Call::Fsync) ? -1 : PosixFileOps::Fsync(fd); }
    int Fchmod(int fd, mode_t mode) override {
        return Fails(Call::Fchmod) ? -1 : PosixFileOps::Fchmod(fd, mode);
    }
    int Close(int fd) override {
        // A failing close still releases the descriptor, as the system's does.
        if (Fails(Call::Close)) {
            PosixFileOps::Close(fd);
            errno = m_error;
            return -1;
        }
        return PosixFileOps::Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        return Fails(Call::Rename) ? -1 : PosixFileOps::Rename(from, to);
    }
    int RenameNoReplace(const char* from, const char* to) override {
        return Fails(Call::RenameNoReplace) ? -1 : PosixFileOps::RenameNoReplace(from, to);
    }
    int Link(const char* from, const char* to) override {
        return Fails(Call::Link) ? -1 : PosixFileOps::Link(from, to);
    }

private:
    bool Fails(Call call) {
        if (call != m_call || ++m_seen < m_nth) return false;
        errno = m_error;
        return true;
    }

    Call m_call;
    int m_error;
    int m_nth;
    int m_seen = 0;
    bool m_shortRead = false;
    int m_readOnce = 0;
};

// While it lives, reading a pipe gives up after the given time instead of kPipeWaitMs.
class PipeWait {
public:
    explicit PipeWait(int milliseconds) { SetPipeWaitMs(milliseconds); }
    ~PipeWait() { SetPipeWaitMs(0); }
    PipeWait(const PipeWait&) = delete;
    PipeWait& operator=(const PipeWait&) = delete;
};

}  // namespace filetest
