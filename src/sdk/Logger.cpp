#include "sdk/Logger.h"

#include "engine/Log.h"

namespace Brevalt::SDK {

std::string_view Logger::ExtractClassName(std::string_view filePath) {
    if (filePath.empty())
        return "UnknownClass";
    size_t start = filePath.size();
    while (start > 0 && filePath[start - 1] != '/' && filePath[start - 1] != '\\')
        --start;
    const std::string_view file = filePath.substr(start);
    return file.substr(0, file.find('.'));
}

std::string Logger::FormatLine(std::string_view message, std::string_view caller,
                               std::string_view filePath) {
    constexpr std::string_view PREFIX = "[BrevaltSDK:";
    const std::string_view className = ExtractClassName(filePath);
    std::string line;
    line.reserve(PREFIX.size() + className.size() + caller.size() + message.size() + 4);
    line += PREFIX;
    line += className;
    line += "] ";
    line += caller;
    line += ": ";
    line += message;
    return line;
}

void Logger::LogInfo(std::string_view message, std::string_view caller, std::string_view filePath) {
    engine::Log::Info(FormatLine(message, caller, filePath));
}

void Logger::LogWarning(std::string_view message, std::string_view caller,
                        std::string_view filePath) {
    engine::Log::Warning(FormatLine(message, caller, filePath));
}

void Logger::LogError(std::string_view message, std::string_view caller,
                      std::string_view filePath) {
    engine::Log::Error(FormatLine(message, caller, filePath));
}

}  // namespace Brevalt::SDK
