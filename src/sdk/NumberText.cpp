/*
 * Converts numbers to text and back. Both floating-point Format overloads share one routine and
 * pass it different digit thresholds. It takes the shortest scientific form from std::to_chars,
 * splits it into digits and exponent, and lays these out again in plain or E notation. The parsers
 * trim blanks, drop a leading plus, which std::from_chars refuses, and give none unless the whole
 * remaining text is consumed.
 */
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
// 0.0001 has exponent -4 and stays plain, while 0.00001 becomes 1E-05.
constexpr int SMALLEST_PLAIN_EXPONENT = -4;

template <class T>
std::string FormatShortest(T value, int plainDigits) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char buffer[64];
    // One byte of the buffer is held back for the terminator written next, which std::atoi needs
    // because std::to_chars adds none.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific);
    *result.ptr = '\0';
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* e = std::find(p, static_cast<const char*>(result.ptr), 'e');
    char digits[64];
    int count = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.')
            digits[count++] = *q;
    const int exponent = std::atoi(e + 1);
    // Negative zero keeps its sign and comes out as -0, since the sign was split off before this
    // test.
    const bool zero = count == 1 && digits[0] == '0';

    // Built in place: some components log a number every frame.
    char out[128];
    int n = 0;
    const auto put = [&](char c) { out[n++] = c; };
    const auto putDigits = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            put(digits[i]);
    };
    if (negative)
        put('-');
    // Taking the larger count keeps whole numbers plain when all their digits are significant: as
    // floats, 12345678 has 8 digits and exponent 7 and stays plain, while 10000000 has 1 digit and
    // the same exponent and becomes 1E+07.
    if (zero || (exponent >= SMALLEST_PLAIN_EXPONENT && exponent < std::max(count, plainDigits))) {
        if (zero) {
            put('0');
        } else if (exponent < 0) {
            // For 0.0012 the digits are 12 and the exponent is -3, so two zeros follow the point.
            put('0');
            put('.');
            for (int i = 0; i < -exponent - 1; ++i)
                put('0');
            putDigits(0, count);
        } else if (exponent + 1 >= count) {
            putDigits(0, count);
            for (int i = 0; i < exponent + 1 - count; ++i)
                put('0');
        } else {
            putDigits(0, exponent + 1);
            put('.');
            putDigits(exponent + 1, count);
        }
        return std::string(out, static_cast<size_t>(n));
    }
    put(digits[0]);
    if (count > 1) {
        put('.');
        putDigits(1, count);
    }
    const int magnitude = std::abs(exponent);
    put('E');
    put(exponent < 0 ? '-' : '+');
    // The exponent has at least two digits: 7 is written as 07, and 100 stays as it is.
    if (magnitude < 10)
        put('0');
    const auto tail = std::to_chars(out + n, out + sizeof out, magnitude);
    n = static_cast<int>(tail.ptr - out);
    return std::string(out, static_cast<size_t>(n));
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
    // The words Format writes for non-finite values are matched exactly, case included, before the
    // digit check below would refuse them.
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
    // Stopping early and leaving the 32-bit range both give none, so neither 12.5 nor 2147483648
    // is cut down to a value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace Brevalt::SDK
