#include "Unregister.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>

bool RemoveProfile(QSettings& profile) {
    const QString fileName = profile.fileName();
    profile.clear();
    profile.sync();
    // unlink rather than QFile::remove: only "there was no such file" counts as done.
    if (::unlink(QFile::encodeName(fileName).constData()) != 0 && errno != ENOENT) return false;
    // rmdir refuses a folder that still holds other programs' settings, as it should.
    QDir().rmdir(QFileInfo(fileName).absolutePath());
    return true;
}
