/*
 * Checks that an instance lock, keyed by a name inside a folder, is held by at most one process at
 * a time. Each check runs the competing Acquire in a forked child, so the lock is tested between
 * processes and not only within one. The file-name and message helpers are checked as pure
 * functions.
 */
#include "core/app/CInstanceLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qrn;
using qrn::test::TempDir;

namespace {

// Runs Acquire for `name` in a child process; returns its result.
CInstanceLock::Result acquireInOtherProcess(const std::string& folder, const std::string& name)
{
    // The child reports its Acquire result as its exit status, so every Result value has to fit
    // into the 0..255 range of an exit code.
    pid_t pid = ::fork();
    if (pid == 0) {
        CInstanceLock lock;
        ::_exit(static_cast<int>(lock.Acquire(folder, name)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    // WEXITSTATUS gives only the low 8 bits of the child's exit code, and they are turned back
    // into the enum.
    return static_cast<CInstanceLock::Result>(WEXITSTATUS(status));
}

} // namespace

TEST(CInstanceLock, OneProcessPerNameAcrossProcesses)
{
    TempDir dir;
    CInstanceLock lock;
    ASSERT_EQ(lock.Acquire(dir.path(), "Werk Nord"), CInstanceLock::Result::Acquired);
    EXPECT_EQ(acquireInOtherProcess(dir.path(), "Werk Nord"), CInstanceLock::Result::HeldElsewhere);
    // A different name, here one with a non-ASCII letter, takes a separate lock even while "Werk
    // Nord" is held.
    EXPECT_EQ(acquireInOtherProcess(dir.path(), "Werk Süd"), CInstanceLock::Result::Acquired);
    lock.Release();
    // Once this process calls Release, a child can take the same name.
    EXPECT_EQ(acquireInOtherProcess(dir.path(), "Werk Nord"), CInstanceLock::Result::Acquired);
}

TEST(CInstanceLock, TakingAnotherNameReleasesTheFirst)
{
    TempDir dir;
    CInstanceLock lock;
    ASSERT_EQ(lock.Acquire(dir.path(), "a"), CInstanceLock::Result::Acquired);
    // A second Acquire on the same object gives up "a", so a child can take "a" but not "b".
    ASSERT_EQ(lock.Acquire(dir.path(), "b"), CInstanceLock::Result::Acquired);
    EXPECT_EQ(acquireInOtherProcess(dir.path(), "a"), CInstanceLock::Result::Acquired);
    EXPECT_EQ(acquireInOtherProcess(dir.path(), "b"), CInstanceLock::Result::HeldElsewhere);
}

TEST(CInstanceLock, FileNamesAreSafeAndDistinct)
{
    const std::string slash = CInstanceLock::LockFileName("a/b");
    const std::string underscore = CInstanceLock::LockFileName("a_b");
    // The slash is written as %2F, so "a/b" cannot make a subfolder and cannot collide with "a_b".
    EXPECT_EQ(slash, std::string(CInstanceLock::kPrefix) + "a%2Fb.lock");
    EXPECT_NE(slash, underscore);
    // The dots of ".." are kept as they are; kPrefix in front stops the name from being a path
    // step.
    EXPECT_EQ(CInstanceLock::LockFileName(".."), std::string(CInstanceLock::kPrefix) + "...lock");
    const std::string longA = CInstanceLock::LockFileName(std::string(300, 'x') + "a");
    const std::string longB = CInstanceLock::LockFileName(std::string(300, 'x') + "b");
    // Very long names are shortened to at most 255 bytes, yet names that differ only at the end
    // still give different files.
    EXPECT_LE(longA.size(), 255u);
    EXPECT_NE(longA, longB);
}

TEST(CInstanceLock, RunningMessageNamesTheSiteOrDevice)
{
    // The bracketed suffix says "Anlage" for a site and "GC" for a device, and an empty name
    // leaves it out.
    EXPECT_EQ(InstanceRunningMessage("Nord", false), "QRNViewGC2.0 läuft schon\n(Anlage: Nord)");
    EXPECT_EQ(InstanceRunningMessage("GC7", true), "QRNViewGC2.0 läuft schon\n(GC: GC7)");
    EXPECT_EQ(InstanceRunningMessage("", false), "QRNViewGC2.0 läuft schon");
}
