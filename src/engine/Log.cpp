/*
 * Sends each log line to the registered sinks, or to stderr when there are none. The sink list is
 * never changed in place: adding or removing one builds a new list and swaps it in under the
 * mutex, while a writer holds on to the list it picked up. LogCapture is a sink that stores lines
 * under a lock of its own for later queries.
 */
#include "engine/Log.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace engine {

namespace {

// Lines are written far more often than sinks change: each change makes a new list, and a
// line takes the list in force without copying it.
using SinkList = std::vector<std::pair<int, Log::Sink>>;

struct SinkTable {
    int nextId = 1;
    // Starts as an empty list, not a null pointer, so readers can use it without a check.
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
};

SinkTable& Table() {
    static SinkTable table;
    return table;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::mutex& Log::Mutex() {
    static std::mutex mutex;
    return mutex;
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    WriteLine(level, std::string(text));
}

void Log::WriteLine(LogLevel level, const std::string& line) {
    std::shared_ptr<const SinkList> sinks;
    {
        // The lock covers only the copy of the pointer. Sinks run after it is released, so one may
        // log or change the sinks without deadlock; such a change takes effect from the next line.
        std::lock_guard lock(Mutex());
        sinks = Table().sinks;
    }
    if (sinks->empty()) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        return;
    }
    for (auto& [id, sink] : *sinks)
        sink(level, line);
}

Subscription Log::AddSink(Sink sink) {
    // Held across copy and replacement, so two changes at once cannot lose one of them.
    std::lock_guard lock(Mutex());
    // Ids only count up, so removing an old sink cannot hit a newer one.
    const int id = Table().nextId++;
    auto sinks = std::make_shared<SinkList>(*Table().sinks);
    sinks->emplace_back(id, std::move(sink));
    Table().sinks = std::move(sinks);
    return Subscription([id] { RemoveSink(id); });
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(Mutex());
    auto sinks = std::make_shared<SinkList>(*Table().sinks);
    // An id that is already gone leaves the list as it was.
    std::erase_if(*sinks, [id](const auto& entry) { return entry.first == id; });
    Table().sinks = std::move(sinks);
}

LogCapture::LogCapture() {
    // The sink keeps this pointer, so the capture must stay at its address while subscribed.
    sink = Log::AddSink([this](LogLevel level, const std::string& text) {
        // Needed because sinks run outside the log's mutex, perhaps on several threads at once.
        std::lock_guard lock(mutex);
        lines.push_back({level, text});
    });
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> texts;
    for (auto& line : lines)
        texts.push_back(line.text);
    return texts;
}

bool LogCapture::Contains(std::string_view text) const {
    // Takes no lock here, as Count does so itself.
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex);
    // The whole text must match: "saved" does not find "saved twice".
    for (auto& line : lines)
        if (line.level == level && line.text == text)
            return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& line : lines)
        if (line.text == text)
            ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace engine
