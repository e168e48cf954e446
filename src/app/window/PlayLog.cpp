/*
 * Routes two streams of text: JSON lines pass through LineBuffer and the folder into the log file,
 * and engine log messages pass through ToTerminal to the terminal. EndFrame flushes the file and
 * swaps it out once it reaches the limit. The terminal's repeat count is shared state, guarded by
 * terminalMutex.
 */
#include "app/window/PlayLog.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/config/ConfigFile.h"
#include "engine/Log.h"

namespace app {

PlayLog::PlayLog(const std::filesystem::path& dataDir, std::ostream& terminal, uint64_t limitBytes)
    : filePath(dataDir / FILE_NAME),
      olderPath(dataDir / OLDER_FILE_NAME),
      limit(limitBytes),
      terminal(terminal) {
    std::error_code ec;
    // Has to happen before Open, whose trunc mode would wipe the previous run's lines.
    if (std::filesystem::exists(filePath, ec))
        std::filesystem::rename(filePath, olderPath, ec);
    Open(std::ios::trunc);
    logSink = engine::Log::AddSink(
        [this](engine::LogLevel level, const std::string& text) { ToTerminal(level, text); });
}

void PlayLog::Announce() {
    terminal << "mintpress: log lines go to " << filePath.string()
             << " (--log-stdout prints them here)\n";
}

PlayLog::~PlayLog() {
    // The sink captures `this`, so it is dropped before the rest is wound up. The folder is
    // flushed before the file because its held-back lines are written into that file.
    logSink.Reset();
    {
        std::lock_guard lock(terminalMutex);
        EndRepeats();
    }
    folder.Flush();
    file.flush();
}

void PlayLog::ToTerminal(engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Info)
        return;
    std::string line = std::string("mintpress: ") + engine::LogLevelName(level) + ": " + text;
    std::lock_guard lock(terminalMutex);
    if (line == lastTerminalLine) {
        ++repeats;
        return;
    }
    EndRepeats();
    terminal << line << "\n";
    lastTerminalLine = std::move(line);
}

// The caller holds terminalMutex. The same line logged three times prints once, then "2 more
// times" when a different line or the destructor comes.
void PlayLog::EndRepeats() {
    if (repeats > 0)
        terminal << "mintpress: (the line above came " << repeats << " more times)\n";
    repeats = 0;
}

void PlayLog::Open(std::ios::openmode mode) {
    file.open(filePath, std::ios::out | std::ios::binary | mode);
    if (!file)
        throw ConfigError(filePath.string() + ": cannot write the log file (" +
                          std::strerror(errno) + ")");
}

PlayLog::LineBuffer::int_type PlayLog::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

// Text without a newline waits in `partial` for later calls: "ab" followed by "c\nd" hands on
// "abc" and keeps "d".
std::streamsize PlayLog::LineBuffer::xsputn(const char* s, std::streamsize n) {
    for (std::streamsize i = 0; i < n; ++i) {
        if (s[i] != '\n') {
            partial.push_back(s[i]);
            continue;
        }
        folder.Add(partial);
        partial.clear();
    }
    return n;
}

void PlayLog::EndFrame() {
    folder.EndFrame();
    file.flush();
    const auto written = file.tellp();
    if (written < 0 || static_cast<uint64_t>(written) < limit)
        return;
    file.close();
    std::error_code ec;
    std::filesystem::rename(filePath, olderPath, ec);
    Open(std::ios::trunc);
}

}  // namespace app
