#pragma once

#include <optional>

#include "vaultkeep/KeyBank_internal.h"
#include "vaultkeep/StoredImage_internal.h"

namespace vaultkeep::detail {

// The store's process-wide state.
struct StoreState {
    std::optional<ScrambleKeys> keys;
    KeyBank keyBank;
    // The stored image has been loaded, or found absent.
    bool firstRegLoad = false;
};

StoreState& State();

// Back to the state of a fresh process (keys kept): for tests and benchmarks.
void ResetStore();

}  // namespace vaultkeep::detail
