// The game's hold on its data folder: one game at a time, never beside a writing tool, and
// a folder removed under a running game does not pass for a saved run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "ShippedOptions.h"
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
        if (fs::is_directory(data) && FolderHeld(data) &&
            (!alsoFile || fs::exists(data / alsoFile)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The built tool on the same data folder, from the source folder; its exit status and
// standard error.
testrun::ProgramOutput RunTool(const fs::path& data, const std::string& args) {
    return testrun::RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + VAULTKEEP_BIN +
                             " --data-dir " + data.string() + " " + args + " 2>&1");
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
        EXPECT_TRUE(fs::is_empty(data));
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

// A lock file deleted as "stale", or replaced, while a game runs lets neither the tool nor a
// second game in: the game would overwrite both when it quits.
TEST(DataFolderRunTest, DeletingOrReplacingTheLockFileLetsNoOneInBesideARunningGame) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    std::ofstream(dir / "long.txt") << "wait 100000\n";
    std::ofstream(dir / "short.txt") << "tap\nstate\n";
    const pid_t game = StartGame(data, dir / "long.txt");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilHeld(data, "prefs.sqlite3"));
    for (const char* replacement : {"", "a file of its own"}) {
        SCOPED_TRACE(replacement);
        fs::remove(data / "mintpress.lock");
        if (*replacement)
            std::ofstream(data / "mintpress.lock") << replacement;
        const auto tool = RunTool(data, "set flo Money 5");
        EXPECT_EQ(tool.exitCode, 75) << tool.text;
        EXPECT_NE(tool.text.find("in use by a running game"), std::string::npos) << tool.text;
        const auto second = testrun::RunHeadless(data, dir / "short.txt");
        EXPECT_EQ(second.exitCode, 1) << second.text;
        EXPECT_TRUE(second.OfType("state").empty()) << second.text;
    }
    ::kill(game, SIGKILL);
    ExitStatus(game);
    fs::remove_all(dir);
}

// A lock needs no write access, so a lock file the player cannot write stops nothing. Root
// could write it all the same, so the game runs as another user here.
TEST(DataFolderRunTest, AReadOnlyLockFileDoesNotStopTheGame) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    fs::create_directories(data);
    std::ofstream(dir / "script.txt") << "tap\nstate\n";
    std::ofstream(data / "mintpress.lock") << "";
    fs::permissions(data / "mintpress.lock",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string asUser;
    if (::geteuid() == 0) {
        const uid_t nobody = 65534;
        ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        const std::string reach = asUser + "test -x " + MINTPRESS_BIN + " -a -r " +
                                  MINTPRESS_SOURCE_DIR + "/config/product.json";
        if (std::system(reach.c_str()) != 0) {
            fs::remove_all(dir);
            GTEST_SKIP() << "no other user can run the built game here (setpriv missing, or "
                            "the build is not readable by uid 65534)";
        }
    }
    const auto run =
        testrun::RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + asUser +
                          MINTPRESS_BIN + " run --headless --data-dir " + data.string() +
                          " --script " + (dir / "script.txt").string() + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_EQ(run.OfType("state").size(), 1u) << run.text;
    fs::remove_all(dir);
}

// A dangling link where a lock file once was must not make the game write outside its folder.
TEST(DataFolderRunTest, ALockFileLinkLeadsNowhere) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    fs::create_directories(data);
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere" / "planted", data / "mintpress.lock");
    std::ofstream(dir / "script.txt") << "tap\nstate\n";
    const auto run = testrun::RunHeadless(data, dir / "script.txt");
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "a file was created outside the folder";
    fs::remove_all(dir);
}

// A damaged stored image cannot be loaded and the game starts over, but its records are kept
// in the data folder first, said once on the log and on standard error, and the tool shows
// them to whoever recovers the player's progress.
TEST(DataFolderRunTest, ADamagedImageIsKeptBeforeTheGameSavesOverItAndTheToolShowsIt) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    std::ofstream(dir / "script.txt") << "wait 3\ntap\ntap\ntap\nstate\n";
    ASSERT_EQ(testrun::RunHeadless(data, dir / "script.txt").exitCode, 0);
    // One unit of the bank digest flipped: the image fails its check, its rows still read.
    auto records = nlohmann::json::parse(RunTool(data, "records 2>/dev/null").text);
    nlohmann::json* chunk = nullptr;
    for (auto& record : records)
        if (record["kind"] == "string" &&
            (!chunk || record["value"].size() > (*chunk)["value"].size()))
            chunk = &record;
    ASSERT_NE(chunk, nullptr);
    auto& units = (*chunk)["value"];
    units[units.size() - 8] = units[units.size() - 8].get<int>() ^ 1;
    chunk->erase("valueText");
    std::ofstream(dir / "damaged.json") << records.dump();
    ASSERT_EQ(RunTool(data, "records --import " + (dir / "damaged.json").string()).exitCode, 0);
    const std::string damagedRecords = RunTool(data, "records 2>/dev/null").text;

    const auto run = testrun::RunHeadless(data, dir / "script.txt", "", (dir / "err.txt").string());
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_EQ(run.OfType("state").at(0)["money"], 3.0) << "the game starts over";
    std::vector<std::string> warnings;
    for (const auto& line : run.OfType("log"))
        if (line["text"].get<std::string>().starts_with("<Vaultkeep Warning>"))
            warnings.push_back(line["level"].get<std::string>() + " " +
                               line["text"].get<std::string>());
    ASSERT_EQ(warnings.size(), 1u) << run.text;
    std::ifstream errFile(dir / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(errFile)),
                          std::istreambuf_iterator<char>());
    EXPECT_EQ(err, "mintpress: " + warnings[0].substr(std::string("warning ").size()) + "\n");
    EXPECT_TRUE(warnings[0].starts_with("warning ")) << warnings[0];

    const auto list = RunTool(data, "damaged 2>/dev/null");
    EXPECT_EQ(list.exitCode, 0) << list.text;
    const auto kept = nlohmann::json::parse(list.text);
    ASSERT_EQ(kept.size(), 1u) << list.text;
    const std::string file = kept[0]["file"];
    EXPECT_NE(warnings[0].find(kept[0]["path"].get<std::string>()), std::string::npos);
    EXPECT_EQ(kept[0]["loads"], false);
    const auto shown = RunTool(data, "damaged " + file + " 2>/dev/null");
    const auto image = nlohmann::json::parse(shown.text);
    EXPECT_EQ(image["problems"][0]["check"], "the digest of the bank text does not match")
        << shown.text;
    bool money = false;
    for (const auto& row : image["rows"])
        money = money || (row["name"] == "flo$Money" && row["text"] == "Money<¦§¦>{\"data\":3.0}");
    EXPECT_TRUE(money) << shown.text;

    // The kept file puts the damaged records back as they were.
    ASSERT_EQ(RunTool(data, "records --import " + (data / file).string()).exitCode, 0);
    EXPECT_EQ(RunTool(data, "records 2>/dev/null").text, damagedRecords);
    fs::remove_all(dir);
}

// Plays `script` on the desktop platform over `data`, doing `change` to the folder after ten
// seconds of frames; the run's exit status.
int PlayChangingTheFolder(const fs::path& data, const std::function<void()>& change,
                          const std::string& script, std::ostream& out) {
    app::GameApp game(testrun::ShippedOptions(data), app::DesktopPlatform());
    app::HeadlessRunner runner(game, out);
    long long frames = 0;
    runner.SetFrameStepper([&](double seconds) {
        if (++frames == 600)
            change();
        game.Step(seconds);
    });
    std::istringstream in(script);
    return game.ExitStatus(runner.Run(in));
}

// The removal is noticed at the next save, said once, and the run ends with status 3.
TEST(DataFolderRunTest, AFolderRemovedWhileTheGameRunsIsReportedOnceAndFailsTheRun) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    std::ostringstream out;
    const int status = PlayChangingTheFolder(
        data, [&] { fs::remove_all(data); }, "wait 5\ntap\nwait 5\ntap\nwait 5\n", out);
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

// A renamed folder takes the saves with it: the report says where they go, and they are there.
TEST(DataFolderRunTest, AFolderRenamedWhileTheGameRunsIsReportedAsMovedAndKeepsTheSaves) {
    const auto dir = testrun::FreshFolder("folder");
    const auto data = dir / "data";
    const auto renamed = dir / "renamed";
    std::ostringstream out;
    const int status = PlayChangingTheFolder(
        data, [&] { fs::rename(data, renamed); }, "wait 5\ntap\nwait 5\ntap\nstate\n", out);
    EXPECT_EQ(status, app::GameApp::EXIT_SAVES_LOST) << "a game on the old name would not see them";
    double shownMoney = -1;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (auto json = nlohmann::json::parse(line, nullptr, false); json["type"] == "state")
            shownMoney = json["money"];
    const std::string said = "was moved to " + (renamed / "prefs.sqlite3").string() +
                             " while it was open (was its folder renamed?): the saves from now "
                             "on go there";
    EXPECT_NE(out.str().find(said), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("the saves from now on are lost"), std::string::npos);
    const auto money = RunTool(renamed, "get flo Money");
    EXPECT_GE(shownMoney, 2.0);
    EXPECT_EQ(std::stod(money.text), shownMoney) << money.text;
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
    const auto options = testrun::ShippedOptions(dir / "data");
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
    EXPECT_FALSE(fs::exists(options.dataDir / "mintpress.lock"));
    engine::PlatformPrefs::Install(nullptr);
    fs::remove_all(dir);
}

}  // namespace
