/*
 * Passes the SDK's reference checks to the engine, building the report line only when a reference
 * is absent; a present one returns true at once.
 */
#include "sdk/WiringCheck.h"

#include <string>

#include "engine/WiringCheck.h"
#include "sdk/Logger.h"

namespace Brevalt::SDK {

bool RequireWired(bool present, std::string_view field, std::string_view caller,
                  std::string_view filePath) {
    if (present)
        return true;
    return engine::RequireWiredOrReport(
        false, Logger::FormatLine(std::string(field) + " is not assigned.", caller, filePath));
}

bool WiringFailuresStop() {
    return engine::WiringFailuresStop();
}

}  // namespace Brevalt::SDK
