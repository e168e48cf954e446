/*
 * Hands each log line to a list of sinks that is replaced as a whole, never edited in place.
 * Adding or removing a sink copies the list, changes the copy and swaps it in under the mutex; a
 * writer takes the current pointer under the same mutex, then calls the sinks with the lock
 * released. Wants reads a separate atomic threshold, so it can be asked before a line is built.
 * LogCapture is one such sink, with a mutex of its own around its lines.
 */
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

namespace engine {

namespace {

// Lines are written far more often than sinks change: each change makes a new list, and a
// line takes the list in force without copying it.
struct SinkEntry {
    int id;
    LogLevel least;
    Log::Sink sink;
};
using SinkList = std::vector<SinkEntry>;

// Call Replace only with Log::Mutex held: the pointer and nextId have no other protection.
struct SinkTable {
    int nextId = 1;
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
    // The least severe level some sink wants, kept apart so that Wants takes no lock.
    std::atomic<int> leastWanted{static_cast<int>(LogLevel::Info)};

    void Replace(std::shared_ptr<const SinkList> list) {
        int least = static_cast<int>(LogLevel::Info);
        if (!list->empty()) {
            // Starts one above the highest level so that any entry lowers it: sinks at Warning (1)
            // and Error (2) start from 3 and end at 1, and Wants then refuses Info only.
            least = static_cast<int>(LogLevel::Error) + 1;
            for (auto& entry : *list)
                least = std::min(least, static_cast<int>(entry.least));
        }
        sinks = std::move(list);
        // Relaxed order is enough because the threshold publishes no other data; the list itself
        // travels under the mutex.
        leastWanted.store(least, std::memory_order_relaxed);
    }
};

SinkTable& Table() {
    // Built on first use, so a line logged while other statics are being initialised still finds a
    // table.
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
        // The copied pointer keeps this list alive while the sinks run, even if one is removed
        // meanwhile. Calling them outside the lock also lets a sink write a line or change the
        // sinks without deadlock.
        std::lock_guard lock(Mutex());
        sinks = Table().sinks;
    }
    if (sinks->empty()) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        return;
    }
    for (auto& entry : *sinks)
        entry.sink(level, line);
}

bool Log::Wants(LogLevel level) {
    return static_cast<int>(level) >= Table().leastWanted.load(std::memory_order_relaxed);
}

Subscription Log::AddSink(Sink sink, LogLevel least) {
    std::lock_guard lock(Mutex());
    // Ids only count up, so ending an old subscription can't remove a sink added later.
    const int id = Table().nextId++;
    auto sinks = std::make_shared<SinkList>(*Table().sinks);
    sinks->push_back({id, least, std::move(sink)});
    Table().Replace(std::move(sinks));
    return Subscription([id] { RemoveSink(id); });
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(Mutex());
    auto sinks = std::make_shared<SinkList>(*Table().sinks);
    std::erase_if(*sinks, [id](const SinkEntry& entry) { return entry.id == id; });
    Table().Replace(std::move(sinks));
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why a capture can't be copied.
    sink = Log::AddSink([this](LogLevel level, const std::string& text) {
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

// Matches a whole line, not a part of one: "load" does not match "load failed".
bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex);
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
