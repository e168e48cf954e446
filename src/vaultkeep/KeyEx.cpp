#include "vaultkeep/KeyEx.h"

namespace vaultkeep {

std::string_view GetKeyExtension(KeyEx kind) {
    static constexpr std::string_view PREFIXES[KEY_EX_COUNT] = {
        "int",  "str",  "flo",    "boo",    "dat",    "ve2",   "ve3",  "ve4",
        "clr",  "inta", "stra",   "floa",   "booa",   "data",  "ve2a", "ve3a",
        "ve4a", "clra", "inta2d", "stra2d", "floa2d", "booa2d"};
    const auto index = static_cast<int32_t>(kind);
    // A cast can yield a number outside the enumeration, so both ends are checked.
    return index >= 0 && index < KEY_EX_COUNT ? PREFIXES[index] : "_";
}

std::optional<std::string> KeyNameCollidesWith(std::string_view key) {
    constexpr std::string_view suffix = "_sys";
    if (!key.ends_with(suffix))
        return std::nullopt;
    return std::string(key.substr(0, key.size() - suffix.size()));
}

}  // namespace vaultkeep
