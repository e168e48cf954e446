#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/present/FrameLineFolder.h"
#include "engine/Log.h"

namespace app {

// Where a window run's JSON lines go: into "play-log.jsonl" in the data folder, so the
// terminal stays readable, while warnings and errors of the engine log still reach the
// terminal as one plain line each (a line repeated at once is counted, not printed again:
// an offline game warns every frame). In the file a line repeated frame after frame (the same
// but for its frame and time, as the SDK's per-frame checks are) is written once and then
// counted, with the frames it spanned (FrameLineFolder). The previous run's lines, and lines beyond
// the size limit, move to "play-log.1.jsonl", so the two files never hold more than twice the
// limit. Made and used on the thread that steps the world.
class PlayLog {
  public:
    static constexpr const char* FILE_NAME = "play-log.jsonl";
    static constexpr const char* OLDER_FILE_NAME = "play-log.1.jsonl";
    static constexpr uint64_t DEFAULT_LIMIT = 64ull << 20;

    // Throws ConfigError when the file cannot be made.
    PlayLog(const std::filesystem::path& dataDir, std::ostream& terminal,
            uint64_t limitBytes = DEFAULT_LIMIT);
    ~PlayLog();
    PlayLog(const PlayLog&) = delete;
    PlayLog& operator=(const PlayLog&) = delete;

    std::ostream& lines() { return folding; }
    // Says on the terminal where the lines go (once the window is open).
    void Announce();
    const std::filesystem::path& path() const { return filePath; }
    // Call between frames, when every line is whole: writes the lines through and moves a
    // full file aside.
    void EndFrame();

  private:
    // Hands each whole line written to `lines()` to the folder.
    class LineBuffer : public std::streambuf {
      public:
        explicit LineBuffer(FrameLineFolder& folder) : folder(folder) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

      private:
        FrameLineFolder& folder;
        std::string partial;
    };

    void Open(std::ios::openmode mode);
    void ToTerminal(engine::LogLevel level, const std::string& text);
    void EndRepeats();

    std::filesystem::path filePath, olderPath;
    uint64_t limit;
    std::ostream& terminal;
    std::ofstream file;
    FrameLineFolder folder{[this](const std::string& line) { file << line << '\n'; }};
    LineBuffer buffer{folder};
    std::ostream folding{&buffer};
    engine::Subscription logSink;
    std::mutex terminalMutex;
    std::string lastTerminalLine;
    int64_t repeats = 0;
};

}  // namespace app
