/*
 * Turns an ad record into one line of text, with "none" for a missing revenue.
 */
#include "services/mediation/AdObjectTypes.h"

#include "engine/CharConv.h"

namespace services {

std::string AdInfo::ToString() const {
    std::string text = "adUnitId: " + adUnitId + ", adFormat: " + adFormat +
                       ", adNetwork: " + adNetwork + ", revenue: ";
    if (!revenue)
        return text + "none";
    // Shortest round-trip digits of a double fit: 24 characters at most.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, *revenue).ptr;
    return text + std::string(digits, end);
}

}  // namespace services
