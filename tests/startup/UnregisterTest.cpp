// Removing the settings: the file, then its folder when nothing else is in it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "Unregister.h"

namespace {

// Runs RemoveProfile on real INI files in a temporary directory that is new for each test. SetUp
// makes the settings folder but no file; WriteProfile adds the file through its own QSettings,
// whose destructor writes the values out before the test opens another object on that path. The
// tests then compare the returned flag with what is left on disk.
class UnregisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("ORVEK Kotoami"));
    }
    QString Folder() const { return m_dir.filePath("ORVEK Kotoami"); }
    QString File() const { return Folder() + "/Kotoami.conf"; }
    void WriteProfile() const {
        QSettings profile(File(), QSettings::IniFormat);
        profile.setValue("Kotoami_Settings/WordChk", 0);
        profile.setValue("Recent File List/File1", "/d/memo.txt");
    }

    QTemporaryDir m_dir;
};

TEST_F(UnregisterTest, RemovesTheFileAndTheFolderLeftEmpty) {
    WriteProfile();
    QSettings profile(File(), QSettings::IniFormat);
    ASSERT_EQ(profile.value("Kotoami_Settings/WordChk").toInt(), 0);
    EXPECT_TRUE(RemoveProfile(profile));
    EXPECT_FALSE(QFileInfo::exists(Folder()));
    // Nothing comes back when the object is synced or destroyed later.
    profile.sync();
    EXPECT_FALSE(QFileInfo::exists(File()));
}

TEST_F(UnregisterTest, KeepsAFolderThatHoldsOtherSettings) {
    WriteProfile();
    QSettings other(Folder() + "/Other.conf", QSettings::IniFormat);
    other.setValue("a/b", 1);
    // Puts Other.conf on disk now; a value held only in memory would not keep the folder from
    // being empty.
    other.sync();
    QSettings profile(File(), QSettings::IniFormat);
    EXPECT_TRUE(RemoveProfile(profile));
    EXPECT_FALSE(QFileInfo::exists(File()));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/Other.conf"));
}

TEST_F(UnregisterTest, NoSettingsYetIsNoFailure) {
    QSettings profile(File(), QSettings::IniFormat);
    EXPECT_TRUE(RemoveProfile(profile));
    EXPECT_FALSE(QFileInfo::exists(File()));
}

TEST_F(UnregisterTest, AFileThatCannotBeRemovedIsAFailure) {
    WriteProfile();
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    // Deleting a file needs write permission on its folder, so 0555 blocks the removal, while 0755
    // on the parent lets another user reach it.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
    // Root is not stopped by permissions: act as nobody for the removal.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    bool removed = true;
    {
        // The inner scope destroys this object while the restrictions still hold.
        QSettings profile(File(), QSettings::IniFormat);
        removed = RemoveProfile(profile);
    }
    // Rights return before the expectations, and the folder becomes writable again so that
    // QTemporaryDir can delete it.
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(QFile::encodeName(Folder()).constData(), 0755);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(QFileInfo::exists(File()));
}

}  // namespace
