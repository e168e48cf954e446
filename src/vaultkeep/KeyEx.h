#pragma once

#include <cstdint>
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

}  // namespace vaultkeep
