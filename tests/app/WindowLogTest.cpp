// Where a window run's log goes: the JSON lines into the data folder's log file with only
// warnings and errors on the terminal.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "WindowTestSupport.h"
#include "app/config/ConfigFile.h"
#include "app/window/PlayLog.h"
#include "engine/Log.h"

namespace {

// Returns the whole file as text. A file that cannot be opened reads as an empty string, so the
// callers compare with text that is not empty.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowPlayLogTest, LinesGoToTheFileAndOnlyWarningsAndErrorsToTheTerminal) {
    const auto dir = windowtest::FreshFolder("playlog");
    // Has to be written before the log opens: opening moves an existing file to the older name,
    // which the last check reads.
    std::ofstream(dir / app::PlayLog::FILE_NAME) << "the previous run\n";
    // Declared outside the block so that it outlives the log and can show that nothing is printed
    // after the log has ended.
    std::ostringstream terminal;
    {
        app::PlayLog log(dir, terminal);
        log.Announce();
        log.lines() << "{\"type\":\"log\"}\n";
        engine::Log::Info("an info line");
        engine::Log::Warning("a warning");
        engine::Log::Error("an error");
        // The first of these is printed at once. The other 249 and the one after the info line
        // make the 250 repeats that are counted; the info line is not printed and so does not
        // break the run.
        for (int i = 0; i < 250; ++i)
            engine::Log::Warning("offline, every frame");
        engine::Log::Info("between its repeats, unseen");
        engine::Log::Warning("offline, every frame");
        log.EndFrame();
        // Read while the log is still open, so EndFrame must have flushed. The engine's own
        // messages are absent: the file holds what went through lines().
        EXPECT_EQ(Read(dir / app::PlayLog::FILE_NAME), "{\"type\":\"log\"}\n")
            << "written through at the frame's end";
    }
    // The log is gone by now, so this warning must not reach the terminal text.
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
    // The limit is 100 bytes. Each line takes 61 with its newline, so the file stays after the
    // first frame and is over the limit at 122 after the second; both lines move together and `b`
    // starts a new file.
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
    // `data` is a regular file, so no log file can be created beneath it and the constructor has
    // to throw.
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

TEST(WindowPlayLogTest, TheFileFoldsALineRepeatedEveryFrame) {
    const auto dir = windowtest::FreshFolder("playlog-fold");
    std::ostringstream terminal;
    {
        app::PlayLog log(dir, terminal);
        for (int frame = 1; frame <= 3; ++frame) {
            // The three lines differ in frame, t and rt alone, and the folding has to ignore these
            // to see them as repeats.
            log.lines() << "{\"type\":\"log\",\"frame\":" << frame << ",\"t\":" << frame
                        << ",\"rt\":" << frame << ",\"text\":\"checking\"}\n";
            log.EndFrame();
        }
        EXPECT_EQ(Read(dir / app::PlayLog::FILE_NAME),
                  "{\"type\":\"log\",\"frame\":1,\"t\":1,\"rt\":1,\"text\":\"checking\"}\n");
    }
    // The count of 3 includes the line already written, unlike the terminal's "more times", which
    // leaves the first one out. The frames are the first and last of the run, and the line is kept
    // as it first came.
    EXPECT_EQ(Read(dir / app::PlayLog::FILE_NAME),
              "{\"type\":\"log\",\"frame\":1,\"t\":1,\"rt\":1,\"text\":\"checking\"}\n"
              "{\"type\":\"repeated\",\"count\":3,\"frames\":[1,3],\"line\":{\"type\":\"log\","
              "\"frame\":1,\"t\":1,\"rt\":1,\"text\":\"checking\"}}\n")
        << "the count is written when the log ends";
}

}  // namespace

#endif  // MINTPRESS_WINDOW
