/*
 * Checks that a folder's lock has one holder at a time, first between two objects in this process
 * and then between this process and a forked child. The tests call Acquire on a scratch folder
 * through the fixture and compare the Result. The string passed along names the holder when the
 * lock is held elsewhere, and says what is wrong when the lock is unavailable.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/DirLock.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using engine::DirLock;

namespace {

class DirLockTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }
    DirLock::Result Take(std::optional<DirLock>& out, std::string& holder) const {
        return DirLock::Acquire(dir_.string(), out, holder);
    }
    // Must stay above dir_, which is initialised from it: members are built in the order they are
    // declared.
    testsupport::ScratchDir scratch_{"dir-lock-test"};
    const fs::path dir_ = scratch_.path();
};

// A second holder is refused and told who holds it; the lock goes with its holder.
TEST_F(DirLockTest, OneHolderAtATimeAndTheLockGoesWithIt) {
    std::optional<DirLock> first, second;
    std::string holder;
    ASSERT_EQ(Take(first, holder), DirLock::Result::Locked);
    EXPECT_EQ(Take(second, holder), DirLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(holder, "process " + std::to_string(getpid()));
    first.reset();
    EXPECT_EQ(Take(second, holder), DirLock::Result::Locked);
}

// A holder killed with SIGKILL never ran its clean-up, and still leaves no stale lock.
TEST_F(DirLockTest, AKilledHolderLeavesTheFolderFree) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    // The child leaves by _exit or by the signal, so the copied test runner and fixture never
    // clean up the folder the parent still uses.
    if (child == 0) {
        std::optional<DirLock> held;
        std::string holder;
        const char ok = DirLock::Acquire(dir_.string(), held, holder) == DirLock::Result::Locked ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried the lock, so the parent's own attempt cannot come first.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::optional<DirLock> mine;
    std::string holder;
    EXPECT_EQ(Take(mine, holder), DirLock::Result::HeldElsewhere);
    EXPECT_EQ(holder, "process " + std::to_string(child));
    kill(child, SIGKILL);
    // kill only sends the signal; waiting makes sure the child has ended before the lock is tried
    // again.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(Take(mine, holder), DirLock::Result::Locked);
}

// Something else at the lock's name is no lock file: said, never waited on (a FIFO's open
// would block) and never followed (a link).
TEST_F(DirLockTest, WhatIsNotARegularFileIsUnavailable) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link", [](const fs::path& p) { fs::create_symlink(p.string() + ".target", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = dir_ / DirLock::kFileName;
        fs::remove_all(at);
        c.make(at);
        std::optional<DirLock> lock;
        std::string why;
        EXPECT_EQ(Take(lock, why), DirLock::Result::Unavailable);
        EXPECT_NE(why.find(DirLock::kFileName), std::string::npos) << why;
        // The link's target does not exist, so an open that followed the link and created a file
        // would show up here.
        EXPECT_FALSE(fs::exists(at.string() + ".target")) << "the link was followed";
    }
}

}  // namespace
