#pragma once

#include <string_view>

namespace engine {

// Wiring is checked once, when a component wakes: each reference that its scene must
// configure is either there, or the component names the missing one in an error line and
// does not run. Builds with MINTPRESS_WIRING_ASSERT (the debug and sanitizer presets) also
// stop at once, so a mis-wired scene cannot pass a test run unnoticed; release builds only
// log. References that a scene may leave out are not checked.

// True when `present`; otherwise writes "<owner>: <field> is not assigned." and returns false.
bool RequireWired(bool present, std::string_view owner, std::string_view field);

// The same for callers with a line format of their own: `line` is the whole error line.
bool RequireWiredOrReport(bool present, std::string_view line);

// Whether a failed check stops the process in this build.
bool WiringFailuresStop();

}  // namespace engine

// Names the reference as written at the call site; true when it is there.
#define ENGINE_REQUIRE_WIRED(owner, reference) \
    ::engine::RequireWired(static_cast<bool>(reference), (owner), #reference)
