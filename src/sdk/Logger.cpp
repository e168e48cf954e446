/*
 * Formats SDK messages with a class name taken from the source path and the caller's name, then
 * passes them to the engine log. The three log calls share `Write`, which checks the level before
 * building anything, while `FormatLine` returns the same text without logging it.
 */
#include "sdk/Logger.h"

#include "engine/Log.h"

namespace Brevalt::SDK {

// "src/sdk/Logger.cpp" gives "Logger": the name runs from the last slash of either kind to the
// first dot, or to the end if there is none. The result is a view into `filePath`, so it must not
// outlive that text.
std::string_view Logger::ExtractClassName(std::string_view filePath) {
    if (filePath.empty())
        return "UnknownClass";
    size_t start = filePath.size();
    while (start > 0 && filePath[start - 1] != '/' && filePath[start - 1] != '\\')
        --start;
    const std::string_view file = filePath.substr(start);
    return file.substr(0, file.find('.'));
}

namespace {

void AppendLine(std::string& line, std::string_view message, std::string_view caller,
                std::string_view className) {
    constexpr std::string_view PREFIX = "[BrevaltSDK:";
    // The 4 covers the two-character separators "] " and ": ".
    line.reserve(PREFIX.size() + className.size() + caller.size() + message.size() + 4);
    line += PREFIX;
    line += className;
    line += "] ";
    line += caller;
    line += ": ";
    line += message;
}

// Some components log every frame: the line is built in storage kept for the next one. A
// sink that logs in turn gets storage of its own.
void Write(engine::LogLevel level, std::string_view message, std::string_view caller,
           std::string_view className) {
    if (!engine::Log::Wants(level))
        return;
    thread_local std::string kept;
    thread_local bool inUse = false;
    // A nested call must not touch `kept`, because the outer `WriteLine` is still using it.
    if (inUse) {
        std::string line;
        AppendLine(line, message, caller, className);
        engine::Log::WriteLine(level, line);
        return;
    }
    inUse = true;
    // Clearing normally leaves the capacity in place, so later lines of similar length need no new
    // allocation.
    kept.clear();
    AppendLine(kept, message, caller, className);
    try {
        engine::Log::WriteLine(level, kept);
    } catch (...) {
        // Without this reset, one throwing sink would leave the thread building a fresh string for
        // every later line.
        inUse = false;
        throw;
    }
    inUse = false;
}

}  // namespace

std::string Logger::FormatLine(std::string_view message, std::string_view caller,
                               std::string_view filePath) {
    std::string line;
    AppendLine(line, message, caller, ExtractClassName(filePath));
    return line;
}

bool Logger::WantsInfo() {
    return engine::Log::Wants(engine::LogLevel::Info);
}
bool Logger::WantsWarning() {
    return engine::Log::Wants(engine::LogLevel::Warning);
}
bool Logger::WantsError() {
    return engine::Log::Wants(engine::LogLevel::Error);
}

void Logger::LogInfo(std::string_view message, std::string_view caller, std::string_view filePath) {
    Write(engine::LogLevel::Info, message, caller, ExtractClassName(filePath));
}

void Logger::LogWarning(std::string_view message, std::string_view caller,
                        std::string_view filePath) {
    Write(engine::LogLevel::Warning, message, caller, ExtractClassName(filePath));
}

void Logger::LogError(std::string_view message, std::string_view caller,
                      std::string_view filePath) {
    Write(engine::LogLevel::Error, message, caller, ExtractClassName(filePath));
}

}  // namespace Brevalt::SDK
