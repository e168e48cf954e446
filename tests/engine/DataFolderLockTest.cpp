/*
 * Checks that DataFolderLock keeps a folder for one exclusive holder or for several shared ones,
 * between processes as well as inside one. The fixture gives each test a fresh folder; the test
 * takes a lock there and probes it with further Acquire calls, often through Held, which turns the
 * thrown error into a bool. A lock lasts as long as the object holding it, so braces and moves
 * decide when the folder is free. Where the holder must be another process, a forked child sends
 * one byte through a pipe once it has the lock, and the parent reads it before probing.
 */
#include "engine/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;
using Mode = DataFolderLock::Mode;

namespace {

class DataFolderLockTest : public ::testing::Test {
  protected:
    DataFolderLockTest() {
        // The process id keeps test runs that overlap apart, and the test name keeps the tests of
        // one run apart.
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
            // The returned lock is a temporary that dies at the end of this statement, so a
            // successful probe leaves the folder free again.
            DataFolderLock::Acquire(folder, mode);
            return false;
        } catch (const DataFolderLockError& e) {
            // The same exception type also reports folders that cannot be opened. Without this
            // check such a failure would pass for a held lock.
            EXPECT_TRUE(e.held()) << e.what();
            return true;
        }
    }

    std::filesystem::path folder;
};

TEST_F(DataFolderLockTest, AGameHoldsTheFolderAgainstEveryoneUntilItLetsGo) {
    {
        DataFolderLock game = DataFolderLock::Acquire(folder, Mode::Exclusive);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the lock needs no file";
        EXPECT_EQ(game.waited().count(), 0);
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
    // Both objects are alive from here on, but only the new one owns the lock. The probe below
    // fails if the move let go of it.
    DataFolderLock moved = std::move(tool);
    EXPECT_TRUE(Held(Mode::Exclusive));
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesTheFolderFree) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL ends the child inside the endless loop, so this object's destructor never runs
        // and the release has to come from the system.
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
    // kill only sends the signal; waitpid returns once the child has ended, so this probe does not
    // race with its death.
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
        DataFolderLock brief = DataFolderLock::Acquire(folder, Mode::Shared);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The child keeps its shared lock for about 300 ms after the byte, well inside the 5000 ms
    // allowed here, so this call has to wait and then succeed.
    DataFolderLock game =
        DataFolderLock::Acquire(folder, Mode::Exclusive, std::chrono::milliseconds(5000));
    EXPECT_GT(game.waited().count(), 0);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DataFolderLockTest, AFolderThatCannotBeOpenedSaysWhy) {
    try {
        DataFolderLock::Acquire(folder / "missing" / "deeper", Mode::Exclusive);
        ADD_FAILURE() << "locked a folder that does not exist";
    } catch (const DataFolderLockError& e) {
        EXPECT_FALSE(e.held());
        EXPECT_NE(std::string(e.what()).find((folder / "missing" / "deeper").string()),
                  std::string::npos)
            << e.what();
    }
}

// Deleting a "stale" lock file, or putting another file or a link in its place, is what
// people do to a folder they think is stuck; none of it may let a second holder in, and a
// link never makes the lock write anywhere.
TEST_F(DataFolderLockTest, NoChangeToTheFilesInTheFolderLetsASecondHolderIn) {
    namespace fs = std::filesystem;
    const fs::path lockFile = folder / "mintpress.lock";
    const fs::path outside = folder.string() + "-outside";
    fs::remove_all(outside);
    const std::function<void()> edits[] = {
        [&] { fs::remove(lockFile); },
        [&] {
            fs::remove(lockFile);
            std::ofstream(lockFile) << "";
        },
        [&] {
            fs::remove(lockFile);
            // The link dangles: its target's parent folder does not exist. Anything that followed
            // the link and created that folder would show up in the check on outside below.
            fs::create_symlink(outside / "lock", lockFile);
        },
        [&] {
            std::ofstream(lockFile) << "";
            fs::permissions(lockFile, fs::perms::owner_read);
        },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE("edit " + std::to_string(i));
        // Each round starts without the file, whatever the last edit left. Removing a missing file
        // is no error, and removing a link leaves its target alone.
        fs::remove(lockFile);
        {
            DataFolderLock game = DataFolderLock::Acquire(folder, Mode::Exclusive);
            edits[i]();
            EXPECT_TRUE(Held(Mode::Exclusive));
            EXPECT_TRUE(Held(Mode::Shared));
        }
        // Whatever the folder holds now, it does not stop the next holder either.
        EXPECT_NO_THROW(DataFolderLock::Acquire(folder, Mode::Exclusive));
        EXPECT_FALSE(fs::exists(outside)) << "the lock created a file outside the folder";
    }
    fs::remove_all(outside);
}

TEST_F(DataFolderLockTest, TheLockFollowsARenamedFolder) {
    namespace fs = std::filesystem;
    const fs::path renamed = folder.string() + "-renamed";
    DataFolderLock game = DataFolderLock::Acquire(folder, Mode::Exclusive);
    fs::rename(folder, renamed);
    // The old path now names a different directory, while the lock stays with the one that was
    // moved.
    fs::create_directories(folder);
    EXPECT_NO_THROW(DataFolderLock::Acquire(folder, Mode::Exclusive)) << "a new folder is free";
    try {
        DataFolderLock::Acquire(renamed, Mode::Shared);
        ADD_FAILURE() << "the renamed folder lost its lock";
    } catch (const DataFolderLockError& e) {
        EXPECT_TRUE(e.held()) << e.what();
    }
    fs::remove_all(renamed);
}

TEST_F(DataFolderLockTest, APatientWaitThatRunsOutSaysHowLongItWaited) {
    DataFolderLock game = DataFolderLock::Acquire(folder, Mode::Exclusive);
    try {
        DataFolderLock::Acquire(folder, Mode::Shared, std::chrono::milliseconds(250));
        ADD_FAILURE() << "got a held folder";
    } catch (const DataFolderLockError& e) {
        EXPECT_TRUE(e.held());
        // The limit of 250 ms must appear in the message as seconds, 0.25.
        EXPECT_NE(std::string(e.what()).find("waited 0.25 s"), std::string::npos) << e.what();
    }
}

}  // namespace
