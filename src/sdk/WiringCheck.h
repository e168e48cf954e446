#pragma once

#include <string_view>

namespace Brevalt::SDK {

// Wiring is checked once, when a component wakes: each reference that its scene must
// configure is either there, or the component names the missing one in an error line
// ("<field> is not assigned.") and does not run. Builds with MINTPRESS_WIRING_ASSERT (the
// debug and sanitizer presets) also stop at once, so a mis-wired scene cannot pass a test
// run unnoticed; release builds only log. References that may be absent are not checked.
bool RequireWired(bool present, std::string_view field, std::string_view caller,
                  std::string_view filePath);

// Whether a failed check stops the process in this build.
bool WiringFailuresStop();

}  // namespace Brevalt::SDK

// Names the reference as written at the call site; true when it is there.
#define BREVALT_REQUIRE_WIRED(reference) \
    ::Brevalt::SDK::RequireWired(static_cast<bool>(reference), #reference, __func__, __FILE__)
