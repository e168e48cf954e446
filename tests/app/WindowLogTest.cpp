// Where a window run's log goes: the JSON lines into the data folder's log file with only
// warnings and errors on the terminal, and the developer overlay's folded log pane.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "WindowTestSupport.h"
#include "app/config/ConfigFile.h"
#include "app/sdl/DevOverlay.h"
#include "app/sdl/LogFolder.h"
#include "app/sdl/PlayLog.h"
#include "engine/Log.h"

namespace {

using engine::LogLevel;

// Reads the whole file into one string. A file that cannot be opened gives an empty string instead
// of an error, so a missing log shows up as a failed comparison.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowLogFolderTest, RepeatedLinesFoldIntoOneRowWithTheirCount) {
    // Room for three rows, while the lines below make four: 300 folded infos, the warning,
    // "loaded" and the last info. The 300 drop out, so the first "isReady" expected is the
    // warning's row, and a row that came once shows no count.
    app::LogFolder folder(3);
    for (int i = 0; i < 300; ++i)
        folder.Add(LogLevel::Info, "isReady");
    folder.Add(LogLevel::Warning, "isReady");  // another level is another row
    folder.Add(LogLevel::Info, "loaded");
    folder.Add(LogLevel::Info, "isReady");  // not next to its like: a new row
    std::vector<std::string> rows;
    for (auto& entry : folder.entries())
        rows.push_back(app::LogFolder::Shown(entry));
    EXPECT_EQ(rows, (std::vector<std::string>{"isReady", "loaded", "isReady"}))
        << "the oldest rows go first";
    app::LogFolder::Entry many{LogLevel::Info, "No change", 300};
    EXPECT_EQ(app::LogFolder::Shown(many), "No change \u00d7300");
}

TEST(WindowLogFolderTest, TheOverlayShowsTheFoldedRows) {
    // The overlay has to exist before the lines are logged: it is never handed them, they reach it
    // through engine::Log.
    app::DevOverlay overlay;
    for (int i = 0; i < 25; ++i)
        engine::Log::Info("InterstitialAdManager: not available");
    engine::Log::Warning("grace period expired");
    EXPECT_EQ(overlay.RecentLines(),
              (std::vector<std::string>{"InterstitialAdManager: not available \u00d725",
                                        "grace period expired"}));
    app::DisplayList list;
    overlay.Paint(list, {});
    bool shown = false;
    for (auto& op : list.ops())
        shown = shown || op.text == "InterstitialAdManager: not available \u00d725";
    EXPECT_TRUE(shown);
}

TEST(WindowPlayLogTest, LinesGoToTheFileAndOnlyWarningsAndErrorsToTheTerminal) {
    const auto dir = windowtest::FreshFolder("playlog");
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // PlayLog opens its own file and moves this one aside.
    std::ofstream(dir / app::PlayLog::FILE_NAME) << "the previous run\n";
    std::ostringstream terminal;
    {
        // The inner scope ends the log before the terminal is compared, because the count of a run
        // of repeats still open is written only then.
        app::PlayLog log(dir, terminal);
        log.Announce();
        log.lines() << "{\"type\":\"log\"}\n";
        engine::Log::Info("an info line");
        engine::Log::Warning("a warning");
        engine::Log::Error("an error");
        // With the one after the info line, 251 equal warnings: the first is printed and the other
        // 250 are counted. The info line does not break the run, as the terminal never shows it.
        for (int i = 0; i < 250; ++i)
            engine::Log::Warning("offline, every frame");
        engine::Log::Info("between its repeats, unseen");
        engine::Log::Warning("offline, every frame");
        log.EndFrame();
        EXPECT_EQ(Read(dir / app::PlayLog::FILE_NAME), "{\"type\":\"log\"}\n")
            << "written through at the frame's end";
    }
    // Logged once the PlayLog is gone, so it must be missing from the terminal text below.
    engine::Log::Warning("after the run");
    const std::string where = (dir / app::PlayLog::FILE_NAME).string();
    EXPECT_EQ(terminal.str(), "mintpress: log lines go to " + where +
                                  " (--log-stdout prints them here)\n"
                                  "mintpress: warning: a warning\n"
                                  "mintpress: error: an error\n"
                                  "mintpress: warning: offline, every frame\n"
                                  "mintpress: (the line above came 250 more times)\n");
    EXPECT_EQ(Read(dir / app::PlayLog::OLDER_FILE_NAME), "the previous run\n");
}

TEST(WindowPlayLogTest, AFullFileMovesAsideBetweenFrames) {
    const auto dir = windowtest::FreshFolder("playlog-full");
    std::ostringstream terminal;
    // A limit of 100 bytes: each long line takes 61 with its newline, so one frame stays under it
    // and the second passes it.
    app::PlayLog log(dir, terminal, 100);
    const std::string line(60, 'a');
    log.lines() << line << "\n";
    log.EndFrame();
    log.lines() << line << "\n";
    log.EndFrame();  // 122 bytes: over the limit
    log.lines() << "b\n";
    log.EndFrame();
    EXPECT_EQ(Read(dir / app::PlayLog::OLDER_FILE_NAME), line + "\n" + line + "\n");
    EXPECT_EQ(Read(dir / app::PlayLog::FILE_NAME), "b\n");
}

TEST(WindowPlayLogTest, AnUnwritableLogFileStopsTheRunWithItsName) {
    const auto dir = windowtest::FreshFolder("playlog-bad");
    // A plain file takes the folder's name, so no log file can be created beneath it.
    std::ofstream(dir / "data") << "a file where the data folder should be";
    std::ostringstream terminal;
    try {
        app::PlayLog log(dir / "data", terminal);
        ADD_FAILURE() << "opened a folder as the log file";
    } catch (const app::ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(app::PlayLog::FILE_NAME), std::string::npos)
            << e.what();
    }
}

}  // namespace

#endif  // MINTPRESS_WINDOW
