#pragma once

#include <string>
#include <string_view>

namespace Brevalt::SDK {

// The SDK's one logging door. A line reads "[BrevaltSDK:" + class + "] " + operation +
// ": " + message, where the class is the calling source file's name (SDK files are named
// after their class). Nothing is filtered: every line some log sink wants is written.
class Logger {
  public:
    static void LogInfo(std::string_view message, std::string_view caller = {},
                        std::string_view filePath = {});
    static void LogWarning(std::string_view message, std::string_view caller = {},
                           std::string_view filePath = {});
    static void LogError(std::string_view message, std::string_view caller = {},
                         std::string_view filePath = {});

    static bool WantsInfo();
    static bool WantsWarning();
    static bool WantsError();

    static std::string FormatLine(std::string_view message, std::string_view caller,
                                  std::string_view filePath);

  private:
    static std::string_view ExtractClassName(std::string_view filePath);
};

}  // namespace Brevalt::SDK

// Call sites name neither their operation nor their file: both are fixed where the call
// is compiled. The message is not even built when no log sink wants its level (a quiet run
// of a component that logs every frame).
#define BREVALT_LOG_AT(wanted, write, message)                            \
    do {                                                                  \
        if (::Brevalt::SDK::Logger::wanted())                             \
            ::Brevalt::SDK::Logger::write((message), __func__, __FILE__); \
    } while (false)
#define BREVALT_LOG_INFO(message) BREVALT_LOG_AT(WantsInfo, LogInfo, message)
#define BREVALT_LOG_WARNING(message) BREVALT_LOG_AT(WantsWarning, LogWarning, message)
#define BREVALT_LOG_ERROR(message) BREVALT_LOG_AT(WantsError, LogError, message)
