#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Subscription.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// The engine log. Every line goes to every installed sink, in the order the sinks were
// added; with no sink installed lines go to stderr. Safe to call from any thread.
class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    // The same for a line already held as a string: sinks get it without a copy.
    static void WriteLine(LogLevel level, const std::string& line);

    // The sink stays installed while the returned subscription lives. A line that another
    // thread is writing at that moment may still reach it. A sink that asks only for lines
    // from `least` up still sees every line; the filter lets writers skip building a line
    // nobody reads (see Wants).
    [[nodiscard]] static Subscription AddSink(Sink sink, LogLevel least = LogLevel::Info);
    // False when every installed sink asked only for more severe lines; with no sink
    // installed (lines go to stderr) every level is wanted.
    static bool Wants(LogLevel level);

  private:
    static void RemoveSink(int id);
    static std::mutex& Mutex();
};

// Keeps every line written while it lives; tests use it to assert on the log.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

  private:
    mutable std::mutex mutex;
    std::vector<Line> lines;
    // Last, so that it is ended before the lines it writes to go.
    Subscription sink;
};

}  // namespace engine
