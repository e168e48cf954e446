/*
 * Turns a missing scene reference into an error log line and, in builds with
 * MINTPRESS_WIRING_ASSERT, also prints it to stderr and aborts.
 */
#include "engine/WiringCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {

bool RequireWired(bool present, std::string_view owner, std::string_view field) {
    if (present)
        return true;
    std::string line(owner);
    line += ": ";
    line += field;
    line += " is not assigned.";
    return RequireWiredOrReport(false, line);
}

bool RequireWiredOrReport(bool present, std::string_view line) {
    if (present)
        return true;
    Log::Error(line);
#ifdef MINTPRESS_WIRING_ASSERT
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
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

}  // namespace engine
