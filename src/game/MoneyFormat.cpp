#include "game/MoneyFormat.h"

#include <cmath>
#include <system_error>

#include "engine/CharConv.h"

namespace game {

namespace {

constexpr const char* SUFFIXES[] = {"", "K", "M", "B"};
constexpr int SUFFIX_DECIMALS[] = {0, 2, 3, 0};
constexpr int MAX_SUFFIX = 3;

// Fixed-point digits in the "C" form whatever the locale; correctly rounded.
std::string FixedDigits(double value, int decimals) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

// A tie at the rounding digit is an exact decimal expansion ending in that digit + 1 with
// a 5. A binary fraction with n digits after the point (m / 2^n, m odd) has exactly n
// decimal digits, the last one 5: so the value is a tie exactly when value * 2^(decimals+1)
// is an odd integer (scaling by a power of two is exact).
bool IsExactTie(double value, int decimals) {
    const double scaled = std::ldexp(std::fabs(value), decimals + 1);
    return std::isfinite(scaled) && scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
}

std::string TrimFraction(std::string text) {
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (decimals < 0)
        decimals = 0;
    // Off the tie by one unit, correct rounding gives the away-from-zero result.
    if (IsExactTie(value, decimals))
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    std::string text = FixedDigits(value, decimals);
    if (text.empty())
        return "0";
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);  // no "-0" for a value that rounds to zero
    return text;
}

std::string FormatTrimmed(double value, int maxDecimals) {
    return TrimFraction(FormatFixed(value, maxDecimals));
}

std::string FormatMoney(float value) {
    if (value < 1000)
        return FormatFixed(value, 0);
    double scaled = value;
    int suffix = 0;
    while (suffix < MAX_SUFFIX) {
        scaled /= 1000;
        ++suffix;
        if (scaled < 1000)
            break;
    }
    return TrimFraction(FormatFixed(scaled, SUFFIX_DECIMALS[suffix])) + SUFFIXES[suffix];
}

std::string FormatGrouped(int64_t value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(value);
    if (negative)
        digits.erase(0, 1);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace game
