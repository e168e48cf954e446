#include "sdk/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/CharConv.h"

namespace Brevalt::SDK {

namespace {

// Threshold of significant digits below which a number is written in plain notation.
constexpr int FLOAT_PLAIN_DIGITS = 7;
constexpr int DOUBLE_PLAIN_DIGITS = 15;
constexpr int SMALLEST_PLAIN_EXPONENT = -4;

template <class T>
std::string FormatShortest(T value, int plainDigits) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);
    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.erase(0, 1);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const bool zero = digits == "0";

    std::string out = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (zero || (exponent >= SMALLEST_PLAIN_EXPONENT && exponent < std::max(count, plainDigits))) {
        if (zero) {
            out += "0";
        } else if (exponent < 0) {
            out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= count) {
            out += digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                   digits.substr(static_cast<size_t>(exponent + 1));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (count > 1)
        out += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    out += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10)
        out += "0";
    out += std::to_string(magnitude);
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string NumberText::Format(float value) {
    return FormatShortest(value, FLOAT_PLAIN_DIGITS);
}

std::string NumberText::Format(double value) {
    return FormatShortest(value, DOUBLE_PLAIN_DIGITS);
}

std::optional<double> NumberText::ParseDouble(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity" || text == "-Infinity")
        return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    // from_chars would also take "inf" and "nan" spellings; only digits are numbers here.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int32_t> NumberText::ParseInt32(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace Brevalt::SDK
