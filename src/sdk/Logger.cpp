#include "sdk/Logger.h"

#include <algorithm>

#include "engine/Log.h"

namespace Brevalt::SDK {

std::string Logger::ExtractClassName(std::string_view filePath) {
    if (filePath.empty())
        return "UnknownClass";
    std::string path(filePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

std::string Logger::FormatLine(std::string_view message, std::string_view caller,
                               std::string_view filePath) {
    std::string line = "[BrevaltSDK:";
    line += ExtractClassName(filePath);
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
