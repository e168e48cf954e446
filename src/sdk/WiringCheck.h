#pragma once

#include <string_view>

namespace Brevalt::SDK {

// The engine's wiring check (engine/WiringCheck.h) in the SDK's own line form:
// "[BrevaltSDK:<class>] <operation>: <field> is not assigned.", the class taken from the
// calling file as the SDK logger does.
bool RequireWired(bool present, std::string_view field, std::string_view caller,
                  std::string_view filePath);

// Whether a failed check stops the process in this build.
bool WiringFailuresStop();

}  // namespace Brevalt::SDK

// Names the reference as written at the call site; true when it is there.
#define BREVALT_REQUIRE_WIRED(reference) \
    ::Brevalt::SDK::RequireWired(static_cast<bool>(reference), #reference, __func__, __FILE__)
