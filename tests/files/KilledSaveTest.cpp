// Saves killed with SIGKILL at random moments, as root, of a file that another user owns: the
// file is always one of the texts written, whole, with its owner, and the copies the killed saves
// left behind (most owned by that user, as the target is) go with a later save into the folder
// once they are old enough. KOTOAMI_KILL_ROUNDS (default 24) sets the number of kills.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "FileIo.h"
#include "FileTestSupport.h"

using filetest::Folder;
using filetest::Get;
using filetest::Put;

namespace {

constexpr uid_t kOtherUser = 65534;

int Rounds() {
    const char* text = std::getenv("KOTOAMI_KILL_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 24;
}

// The copies in the folder; othersOwn counts those of the other user.
QStringList Copies(const Folder& folder, int& othersOwn) {
    othersOwn = 0;
    QStringList copies;
    for (const QString& name : folder.Names()) {
        if (!name.startsWith(QStringLiteral(".doc.txt.kotoami-"))) continue;
        copies << name;
        struct stat st {};
        if (::stat(QFile::encodeName(folder.Path(name)).constData(), &st) == 0 &&
            st.st_uid == kOtherUser)
            ++othersOwn;
    }
    return copies;
}

TEST(KilledSave, FileStaysWholeAndLeftoversOfAnyOwnerGo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to save a file that another user owns";
    Folder folder;
    const QString target = folder.Path(QStringLiteral("doc.txt"));
    // Large texts, so that a kill often falls while the copy is written.
    const std::string texts[] = {std::string(1 << 20, 'a'), std::string(1536 << 10, 'b')};
    ASSERT_TRUE(Put(target, texts[0], 0644));
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOtherUser, kOtherUser), 0);

    std::mt19937 random(27);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; ++k) WriteWholeFile(target, texts[k % 2]);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = Get(target);
        ASSERT_TRUE(now == texts[0] || now == texts[1]) << "a torn file of " << now.size();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOtherUser);
    }

    // Fresh copies of processes that are gone may be saves under way on another host: a save
    // into the folder leaves them. Old enough, the next save removes them all.
    int othersOwn = 0;
    const QStringList left = Copies(folder, othersOwn);
    const QString other = folder.Path(QStringLiteral("other.txt"));
    ASSERT_TRUE(WriteWholeFile(other, "x").Ok());
    int stillOthersOwn = 0;
    EXPECT_EQ(Copies(folder, stillOthersOwn), left);
    // Most kills fall while the copy is written, after it took the target's owner (one that falls
    // between its creation and that leaves a copy of root's).
    ASSERT_GT(othersOwn, 0) << left.size() << " copies left by " << rounds << " kills";
    const time_t then = ::time(nullptr) - kLeftoverAgeSeconds - 1;
    for (const QString& name : left) {
        const timespec times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder.Path(name)).constData(), times, 0),
                  0);
    }
    ASSERT_TRUE(WriteWholeFile(other, "y").Ok());
    EXPECT_EQ(Copies(folder, othersOwn), QStringList());
    std::cout << left.size() << " copies of " << rounds << " kills removed\n";
}

}  // namespace
