#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaultkeep {

// The kinds of value the store keeps. The numbering and the prefixes are part of the stored
// format: a value of kind K under key N lives in the row named prefix(K) + "$" + N.
enum class KeyEx : int32_t {
    kInt = 0,
    kString = 1,
    kFloat = 2,
    kBool = 3,
    kDateTime = 4,
    kVector2 = 5,
    kVector3 = 6,
    kVector4 = 7,
    kColor = 8,
    kIntArray = 9,
    kStringArray = 10,
    kFloatArray = 11,
    kBoolArray = 12,
    kDateTimeArray = 13,
    kVector2Array = 14,
    kVector3Array = 15,
    kVector4Array = 16,
    kColorArray = 17,
    kIntArray2D = 18,
    kStringArray2D = 19,
    kFloatArray2D = 20,
    kBoolArray2D = 21,
};

inline constexpr int32_t KEY_EX_COUNT = 22;

// The kind prefix; "_" for a value outside the enumeration.
std::string_view GetKeyExtension(KeyEx kind);

// A value's check row is named after its value row + "_sys", so the rows of a key whose name
// ends in "_sys" are named like the check rows of the key without it, of every kind:
// "flo$Money_sys" is both the value row of "Money_sys" and the check row of "Money".
// Returns the key such a name collides with ("Money"), or none for a name that is free.
std::optional<std::string> KeyNameCollidesWith(std::string_view key);

}  // namespace vaultkeep
