#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vaultkeep/KeyBank_internal.h"
#include "vaultkeep/KeyEx.h"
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

KeyBank& Bank();
// Null, with an error in the log, before Configure().
const ScrambleKeys* Keys();

// "<Hack_Error>: " + details at the plain level for errorType 0; nothing for any other.
void ThrowCorruptFileWarning(std::string_view details, int errorType);

inline constexpr std::string_view CHECK_SUFFIX = "_sys";

// A caller's key name in the form the bank keeps it.
std::string CheckedKeyName(std::string_view keyname);
// prefix(kind) + "$" + key, and its check row's name.
std::string RowName(KeyEx kind, std::string_view key);
std::string CheckRowName(std::string name);

// The kinds that have a value under the key, in KeyEx order.
std::vector<KeyEx> GetKeyType(std::string_view key);

}  // namespace vaultkeep::detail
