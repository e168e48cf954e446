#pragma once

#include <string>
#include <string_view>

namespace Brevalt::SDK {

// The SDK's one logging door. A line reads "[BrevaltSDK:" + class + "] " + operation +
// ": " + message, where the class is the calling source file's name (SDK files are named
// after their class). Nothing is filtered; every call writes its line.
class Logger {
  public:
    static void LogInfo(std::string_view message, std::string_view caller = {},
                        std::string_view filePath = {});
    static void LogWarning(std::string_view message, std::string_view caller = {},
                           std::string_view filePath = {});
    static void LogError(std::string_view message, std::string_view caller = {},
                         std::string_view filePath = {});

    static std::string FormatLine(std::string_view message, std::string_view caller,
                                  std::string_view filePath);

  private:
    static std::string_view ExtractClassName(std::string_view filePath);
};

}  // namespace Brevalt::SDK

// Call sites name neither their operation nor their file: both are fixed where the call
// is compiled.
#define BREVALT_LOG_INFO(message) ::Brevalt::SDK::Logger::LogInfo((message), __func__, __FILE__)
#define BREVALT_LOG_WARNING(message) \
    ::Brevalt::SDK::Logger::LogWarning((message), __func__, __FILE__)
#define BREVALT_LOG_ERROR(message) ::Brevalt::SDK::Logger::LogError((message), __func__, __FILE__)
