#include "engine/Log.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {

struct SinkTable {
    int nextId = 1;
    std::map<int, Log::Sink> sinks;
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
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(Mutex());
        for (auto& [id, sink] : Table().sinks)
            sinks.push_back(sink);
    }
    const std::string line(text);
    if (sinks.empty()) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        return;
    }
    for (auto& sink : sinks)
        sink(level, line);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(Mutex());
    const int id = Table().nextId++;
    Table().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(Mutex());
    Table().sinks.erase(id);
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex);
        lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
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
