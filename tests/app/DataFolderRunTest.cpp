// The game's hold on its data folder: one game at a time, never beside a writing tool, and
// a folder removed under a running game does not pass for a saved run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ProgramRun.h"
#include "app/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/DataFolderLock.h"
#include "engine/PlatformPrefs.h"

namespace {

namespace fs = std::filesystem;
using engine::DataFolderLock;

bool FolderHeld(const fs::path& data) {
    try {
        DataFolderLock::Acquire(data, DataFolderLock::Mode::Shared);
        return false;
    } catch (const engine::DataFolderLockError& e) {
        return e.held();
    }
}

// The built game on a script, started in the background; its process id.
pid_t StartGame(const fs::path& data, const fs::path& script) {
    const std::string command = std::string("cd ") + MINTPRESS_SOURCE_DIR + " && exec " +
                                MINTPRESS_BIN + " run --headless --data-dir " + data.string() +
                                " --script " + script.string() + " >/dev/null 2>&1";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Until the game holds its folder and has opened its store (`alsoFile`, when given, exists).
bool WaitUntilHeld(const fs::path& data, const char* alsoFile = nullptr) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(data / DataFolderLock::FILE_NAME) && FolderHeld(data) &&
            (!alsoFile || fs::exists(data / alsoFile)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataFolderRunTest, ASecondGameOnAHeldFolderIsRefusedBeforeItWritesAnything) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    fs::create_directories(data);
    std::ofstream(dir / "script.txt") << "tap\nstate\n";
    {
        DataFolderLock running = DataFolderLock::Acquire(data, DataFolderLock::Mode::Exclusive);
        const auto run = testrun::RunHeadless(data, dir / "script.txt", "", "&1");
        EXPECT_EQ(run.exitCode, 1) << run.text;
        EXPECT_NE(run.text.find("mintpress: the data folder " + data.string() +
                                " is in use by another running game"),
                  std::string::npos)
            << run.text;
        EXPECT_TRUE(run.lines.empty()) << run.text;
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(data))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<fs::path>{DataFolderLock::FILE_NAME});
    }
    // Let go, the folder takes the next game, which holds it for its whole run.
    const auto run = testrun::RunHeadless(data, dir / "script.txt");
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_EQ(run.OfType("state").size(), 1u);
    fs::remove_all(dir);
}

TEST(DataFolderRunTest, AKilledGameLeavesItsFolderFree) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    std::ofstream(dir / "script.txt") << "wait 100000\n";
    const pid_t game = StartGame(data, dir / "script.txt");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilHeld(data));
    ::kill(game, SIGKILL);
    ExitStatus(game);
    EXPECT_FALSE(FolderHeld(data));
    fs::remove_all(dir);
}

// The removal is noticed at the next save, said once, and the run ends with status 3.
TEST(DataFolderRunTest, AFolderRemovedWhileTheGameRunsIsReportedOnceAndFailsTheRun) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    app::AppOptions options;
    options.dataDir = data;
    options.productFile = fs::path(MINTPRESS_SOURCE_DIR) / "config/product.json";
    options.deviceFile = fs::path(MINTPRESS_SOURCE_DIR) / "config/device/default.json";
    std::ostringstream out;
    int status = -1;
    {
        app::GameApp game(options, app::DesktopPlatform());
        app::HeadlessRunner runner(game, out);
        long long frames = 0;
        runner.SetFrameStepper([&](double seconds) {
            if (++frames == 600)
                fs::remove_all(data);
            game.Step(seconds);
        });
        std::istringstream script("wait 5\ntap\nwait 5\ntap\nwait 5\n");
        status = game.ExitStatus(runner.Run(script));
    }
    EXPECT_EQ(status, app::GameApp::EXIT_SAVES_LOST);
    size_t reports = 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (line.find("was removed or replaced") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.find(R"("type":"log")"), std::string::npos) << line;
            EXPECT_NE(line.find(R"("level":"error")"), std::string::npos) << line;
        }
    EXPECT_EQ(reports, 1u) << out.str();
    fs::remove_all(dir);
}

TEST(DataFolderRunTest, TheBuiltGameExitsWithThreeWhenItsFolderIsRemoved) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    std::ofstream script(dir / "script.txt");
    // Long enough to outlast the removal, which comes as soon as the store is open.
    for (int i = 0; i < 5; ++i)
        script << "wait 100\ntap\n";
    script.close();
    const pid_t game = StartGame(data, dir / "script.txt");
    ASSERT_GT(game, 0);
    // The store's write-ahead log appears with its first write, once it is open.
    ASSERT_TRUE(WaitUntilHeld(data, "prefs.sqlite3-wal"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The game may be writing beside the removal; what it writes later is not the store.
    std::error_code ec;
    for (int i = 0; i < 100 && (fs::remove_all(data, ec), ec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ExitStatus(game), 3);
    fs::remove_all(dir);
}

// Whatever the front end's platform gives is what the run keeps its saves in and holds its
// folder with; the hold ends only after the last flush.
TEST(DataFolderRunTest, TheRunTakesItsStoreAndItsHoldFromThePlatform) {
    struct Seen {
        std::vector<std::string> calls;
        int commits = 0;
        int commitsWhenLetGo = -1;
        std::map<std::u16string, engine::PrefValue> records;
    } seen;
    class Backend : public engine::MemoryPrefsBackend {
      public:
        explicit Backend(Seen& seen) : seen(seen) {}
        void Commit(bool deleteAllFirst, const std::vector<engine::PrefChange>& changes) override {
            MemoryPrefsBackend::Commit(deleteAllFirst, changes);
            ++seen.commits;
            seen.records = records;
        }

      private:
        Seen& seen;
    };
    class Guard : public app::DataFolderGuard {
      public:
        explicit Guard(Seen& seen) : seen(seen) {}
        ~Guard() override { seen.commitsWhenLetGo = seen.commits; }

      private:
        Seen& seen;
    };
    app::Platform platform;
    platform.guardFolder = [&seen](const fs::path& folder) {
        seen.calls.push_back("guard " + folder.filename().string());
        return std::make_unique<Guard>(seen);
    };
    platform.openPrefs = [&seen](const fs::path& folder) {
        seen.calls.push_back("prefs " + folder.filename().string());
        return std::make_unique<Backend>(seen);
    };

    const auto dir = testrun::FreshFolder("folder");
    app::AppOptions options;
    options.dataDir = dir / "data";
    options.productFile = fs::path(MINTPRESS_SOURCE_DIR) / "config/product.json";
    {
        app::GameApp game(options, platform);
        std::ostringstream out;
        app::HeadlessRunner runner(game, out);
        std::istringstream script("wait 3\ntap\nwait 1\n");
        EXPECT_EQ(game.ExitStatus(runner.Run(script)), 0);
    }
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"guard data", "prefs data"}));
    EXPECT_GT(seen.commits, 0);
    EXPECT_EQ(seen.commitsWhenLetGo, seen.commits);
    EXPECT_FALSE(seen.records.empty());
    EXPECT_FALSE(fs::exists(options.dataDir / "prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(options.dataDir / DataFolderLock::FILE_NAME));
    engine::PlatformPrefs::Install(nullptr);
    fs::remove_all(dir);
}

}  // namespace
