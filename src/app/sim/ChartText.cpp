/*
 * Small text and number helpers for charts: escaping for markup, short number labels and round
 * axis limits.
 */
#include "app/sim/ChartText.h"

#include <fmt/format.h>

#include <cmath>

namespace app::chart {

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Divides by 1000 until the value is below that or the suffixes run out at T: 1234567 becomes
// 1.23M, with three significant digits.
std::string Compact(double v) {
    const char* suffix[] = {"", "K", "M", "B", "T"};
    int s = 0;
    while (std::abs(v) >= 1000 && s < 4)
        v /= 1000, ++s;
    return fmt::format("{:.3g}{}", v, suffix[s]);
}

// Returns a round number not below v: for 37 the power of ten is 10, and of 10, 20, 25 and 50 the
// first to reach it is 50. Zero and negative values give 1, which also keeps them out of the
// logarithm.
double NiceCeiling(double v) {
    if (v <= 0)
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= v)
            return m * p;
    return 10 * p;
}

}  // namespace app::chart
