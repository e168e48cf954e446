/*
 * Checks the lock on a data folder by taking it twice, within one process and across a fork. A
 * fixture gives each test a fresh folder, and its Held probe turns an Acquire that throws into a
 * yes or no answer. The fork tests pass one byte through a pipe, so the parent looks only after
 * the child has the lock.
 */
#include "engine/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using namespace engine;
using Mode = DataFolderLock::Mode;

namespace {

class DataFolderLockTest : public ::testing::Test {
  protected:
    DataFolderLockTest() {
        // The process id and test name keep test processes running side by side out of each
        // other's folders. Leftovers under the same name are removed before the folder is created.
        folder = std::filesystem::temp_directory_path() /
                 ("mintpress-lock-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~DataFolderLockTest() override { std::filesystem::remove_all(folder); }

    // Whether a lock of this mode could be taken now; true when held elsewhere.
    bool Held(Mode mode) {
        try {
            // The returned lock is a discarded temporary, so it is released at the end of this
            // statement and the probe leaves nothing locked. A failure for another reason than a
            // holder fails the test through held().
            DataFolderLock::Acquire(folder, mode);
            return false;
        } catch (const DataFolderLockError& e) {
            EXPECT_TRUE(e.held()) << e.what();
            return true;
        }
    }

    std::filesystem::path folder;
};

// Both takers live in one process here, so the lock has to conflict between two acquisitions and
// not merely between two processes.
TEST_F(DataFolderLockTest, AGameHoldsTheFolderAgainstEveryoneUntilItLetsGo) {
    {
        DataFolderLock game = DataFolderLock::Acquire(folder, Mode::Exclusive);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / DataFolderLock::FILE_NAME));
        EXPECT_TRUE(Held(Mode::Exclusive));
        EXPECT_TRUE(Held(Mode::Shared));
        try {
            DataFolderLock::Acquire(folder, Mode::Exclusive);
            ADD_FAILURE() << "a second game got the folder";
        } catch (const DataFolderLockError& e) {
            EXPECT_NE(std::string(e.what()).find(folder.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(Held(Mode::Exclusive));
}

TEST_F(DataFolderLockTest, WritersShareTheFolderWithEachOtherButNotWithAGame) {
    DataFolderLock tool = DataFolderLock::Acquire(folder, Mode::Shared);
    EXPECT_FALSE(Held(Mode::Shared));
    EXPECT_TRUE(Held(Mode::Exclusive));
    // The moved-from tool stays in scope, so the folder must remain held through moved alone.
    DataFolderLock moved = std::move(tool);
    EXPECT_TRUE(Held(Mode::Exclusive));
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesTheFolderFree) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolderLock held = DataFolderLock::Acquire(folder, Mode::Exclusive);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_TRUE(Held(Mode::Exclusive));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child was killed in its endless pause, so no destructor ran. Waiting for it first makes
    // sure that the process has ended before the folder is probed.
    EXPECT_FALSE(Held(Mode::Exclusive));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DataFolderLockTest, WaitsOutABriefHolder) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child holds the lock for 300 ms and leaves through _exit, which skips the
        // destructors, so the fixture copy in the child cannot delete the folder. The 5000 ms
        // allowed to the parent leave ample room.
        DataFolderLock brief = DataFolderLock::Acquire(folder, Mode::Shared);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_NO_THROW(
        DataFolderLock::Acquire(folder, Mode::Exclusive, std::chrono::milliseconds(5000)));
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DataFolderLockTest, AFolderThatCannotHoldTheLockFileSaysWhy) {
    try {
        DataFolderLock::Acquire(folder / "missing" / "deeper", Mode::Exclusive);
        ADD_FAILURE() << "locked a folder that does not exist";
    } catch (const DataFolderLockError& e) {
        // A missing folder must be told apart from a busy one, so held() is false.
        EXPECT_FALSE(e.held());
        EXPECT_NE(std::string(e.what()).find(DataFolderLock::FILE_NAME), std::string::npos)
            << e.what();
    }
}

}  // namespace
