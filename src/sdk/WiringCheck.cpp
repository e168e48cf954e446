#include "sdk/WiringCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdk/Logger.h"

namespace Brevalt::SDK {

bool RequireWired(bool present, std::string_view field, std::string_view caller,
                  std::string_view filePath) {
    if (present)
        return true;
    const std::string message = std::string(field) + " is not assigned.";
    Logger::LogError(message, caller, filePath);
#ifdef MINTPRESS_WIRING_ASSERT
    std::fprintf(stderr, "%s\n", Logger::FormatLine(message, caller, filePath).c_str());
    std::abort();
#endif
    return false;
}

bool WiringFailuresStop() {
#ifdef MINTPRESS_WIRING_ASSERT
    return true;
#else
    return false;
#endif
}

}  // namespace Brevalt::SDK
