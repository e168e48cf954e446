/*
 * Turns ad enumeration values into text for logs through one shared table lookup; a value the
 * table lacks, such as 9, comes out as "9".
 */
#include "sdk/events/AdEventTypes.h"

namespace Brevalt::SDK {

namespace {

template <class E, std::size_t N>
std::string NameOrNumber(const services::EnumNames<E, N>& table, E value) {
    if (const char* name = services::FindName(table, value))
        return name;
    return std::to_string(static_cast<int>(value));
}

}  // namespace

std::string AdActionName(AdAction action) {
    return NameOrNumber(AD_ACTION_NAMES, action);
}

std::string AdTypeName(AdType type) {
    return NameOrNumber(AD_TYPE_NAMES, type);
}

}  // namespace Brevalt::SDK
