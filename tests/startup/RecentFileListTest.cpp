// The recent-file list: order, shortening, menu texts and the profile section.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "RecentFileList.h"
#include "TestPrinters.h"

namespace {

CRecentFileList MakeList() {
    return CRecentFileList(4, QStringLiteral("Recent File List"), QStringLiteral("File%d"), 30);
}

QStringList Entries(const CRecentFileList& list) {
    QStringList entries;
    for (int i = 0; i < list.GetSize(); ++i) entries << list[i];
    return entries;
}

TEST(RecentFileList, NewestFirstListedMovesUpOldestDrops) {
    CRecentFileList list = MakeList();
    EXPECT_TRUE(list.IsEmpty());
    for (const char* name : {"/d/a", "/d/b", "/d/c", "/d/d"}) list.Add(QString::fromLatin1(name));
    EXPECT_EQ(Entries(list), QStringList({"/d/d", "/d/c", "/d/b", "/d/a"}));

    list.Add("/d/b");  // reopening moves it up without adding
    EXPECT_EQ(Entries(list), QStringList({"/d/b", "/d/d", "/d/c", "/d/a"}));
    list.Add("/d/a");  // even from the last position
    EXPECT_EQ(Entries(list), QStringList({"/d/a", "/d/b", "/d/d", "/d/c"}));

    list.Add("/d/e");  // a fifth file drops the oldest
    EXPECT_EQ(Entries(list), QStringList({"/d/e", "/d/a", "/d/b", "/d/d"}));

    list.Add("/d/E");  // names are case-sensitive: another file
    EXPECT_EQ(Entries(list), QStringList({"/d/E", "/d/e", "/d/a", "/d/b"}));

    list.Remove(1);
    EXPECT_EQ(Entries(list), QStringList({"/d/E", "/d/a", "/d/b", ""}));
    list.Remove(0);
    list.Remove(0);
    list.Remove(0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(RecentFileList, PathsAreStoredAbsoluteAndCanonical) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = QDir(dir.path()).canonicalPath();
    QFile file(real + "/memo.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(real + "/memo.txt", real + "/link.txt"));

    CRecentFileList list = MakeList();
    list.Add(real + "/link.txt");
    EXPECT_EQ(list[0], real + "/memo.txt");
    list.Add(real + "/./sub/../memo.txt");  // the same file: moves, does not add
    EXPECT_EQ(Entries(list), QStringList({real + "/memo.txt", "", "", ""}));

    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(real));
    list.Add("missing.txt");  // not there yet: made absolute all the same
    QDir::setCurrent(saved);
    EXPECT_EQ(list[0], real + "/missing.txt");
}

TEST(RecentFileList, ShorteningKeepsTheTailWithinThirtyCharacters) {
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/u/memo.txt", "/home/u/memo.txt"},
        {"/home/user/docs/mail/2026/memo.txt", "/.../docs/mail/2026/memo.txt"},
        {"/home/user/documents/mail/2026/memo.txt", "/.../mail/2026/memo.txt"},
        {"/a/bcdefghijklmnopqrstuvwxyz0123/memo.txt", "/.../memo.txt"},
        // Exactly 30 characters stand as they are; 31 do not.
        {"/home/user/abcdefghij/memo.txt", "/home/user/abcdefghij/memo.txt"},
        {"/home/user/abcdefghijk/memo.txt", "/.../user/abcdefghijk/memo.txt"},
        // The title alone when even "/.../title" does not fit.
        {"/home/user/title-of-exactly-25-chars", "/.../title-of-exactly-25-chars"},
        {"/home/user/title-of-exactly-26-chars.", "title-of-exactly-26-chars."},
        {"/home/user/a-title-that-is-longer-than-thirty.txt",
         "a-title-that-is-longer-than-thirty.txt"},
        // Characters, not bytes: 30 characters are 76 bytes of UTF-8 here, and stand.
        {"/ほげ/ゆ/あいうえおかきくけこさしすせそたちつてと.txt",
         "/ほげ/ゆ/あいうえおかきくけこさしすせそたちつてと.txt"},
        {"/ほげ/ゆ/あいうえおかきくけこさしすせそたちつてとな.txt",
         "/.../あいうえおかきくけこさしすせそたちつてとな.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AbbreviatePath(QString::fromUtf8(c.path), 30), QString::fromUtf8(c.shown));
    }
    // A character outside the basic plane is one character, though two UTF-16 units.
    const QString flags = QStringLiteral("/a/") + QString::fromUtf8("🎌").repeated(27);
    EXPECT_EQ(AbbreviatePath(flags, 30), flags);
    EXPECT_EQ(AbbreviatePath(flags + "x", 30), QString::fromUtf8("🎌").repeated(27) + "x");
}

TEST(RecentFileList, MenuTextsNumberEntriesAndDoubleAmpersands) {
    CRecentFileList list = MakeList();
    EXPECT_TRUE(list.MenuTexts("/docs").isEmpty());  // the grayed placeholder stays

    list.Add("/else/where/deep/inside/a/long/path/R&D.txt");
    list.Add("/docs/Tom & Jerry.txt");
    list.Add("/docs/sub/memo.txt");
    EXPECT_EQ(list.MenuTexts("/docs"), QStringList({
                                           "&1 /docs/sub/memo.txt",  // not the current folder
                                           "&2 Tom && Jerry.txt",    // in the current folder
                                           "&3 /.../a/long/path/R&&D.txt",
                                       }));
    EXPECT_EQ(list.MenuTexts("/docs/"), list.MenuTexts("/docs"));
    // A file at the root, seen from the root.
    list.Add("/top.txt");
    EXPECT_EQ(list.MenuTexts("/").front(), "&1 top.txt");
}

TEST(RecentFileList, ProfileSectionIsWrittenAnewAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fileName = dir.filePath("Kotoami.conf");
    {
        QSettings profile(fileName, QSettings::IniFormat);
        profile.setValue("Recent File List/File4", "/stale/four.txt");
        profile.setValue("Recent File List/Other", "x");
        profile.setValue("Kotoami_Settings/WordChk", 0);
        CRecentFileList list = MakeList();
        list.Add("/d/a b.txt");
        list.Add("/d/ふぁいる.txt");
        list.WriteList(profile);
    }
    QSettings profile(fileName, QSettings::IniFormat);
    profile.beginGroup("Recent File List");
    EXPECT_EQ(profile.childKeys(), QStringList({"File1", "File2"}));  // the old entries are gone
    profile.endGroup();
    EXPECT_EQ(profile.value("Kotoami_Settings/WordChk").toInt(), 0);  // other sections stay

    CRecentFileList read = MakeList();
    read.ReadList(profile);
    EXPECT_EQ(Entries(read), QStringList({"/d/ふぁいる.txt", "/d/a b.txt", "", ""}));

    // An empty list leaves no section behind.
    MakeList().WriteList(profile);
    profile.sync();
    EXPECT_TRUE(profile.childGroups().contains("Kotoami_Settings"));
    EXPECT_FALSE(profile.childGroups().contains("Recent File List"));
}

}  // namespace
