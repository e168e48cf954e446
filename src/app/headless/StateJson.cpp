/*
 * Prints a float in its shortest round-trip form, then reads those digits back as a double.
 */
#include "app/headless/StateJson.h"

#include "engine/CharConv.h"

namespace app {

double ShortestFloat(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double out = value;
    std::from_chars(buffer, end, out);
    return out;
}

}  // namespace app
