#include "engine/CharConv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine::detail {

namespace {

template <typename F>
struct Traits;
template <>
struct Traits<double> {
    static constexpr int MAX_DIGITS = 17;
    static double Parse(const char* text, char** end) { return std::strtod(text, end); }
};
template <>
struct Traits<float> {
    static constexpr int MAX_DIGITS = 9;
    static float Parse(const char* text, char** end) { return std::strtof(text, end); }
};

// A finite, nonzero, positive value's decimal digits and the power of ten of the first.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The digits of printf's "%.*e" (exact, correctly rounded) at n significant digits.
Decimal RoundedDigits(double value, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", n - 1, value);
    Decimal out;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            out.digits += *p;
    out.exponent = std::atoi(p + 1);
    return out;
}

// Steps the last digit by one up or down, carrying; the length stays the same.
Decimal Step(Decimal d, bool up) {
    int i = static_cast<int>(d.digits.size()) - 1;
    if (up) {
        for (; i >= 0 && d.digits[i] == '9'; --i)
            d.digits[i] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
        } else {
            ++d.digits[i];
        }
    } else {
        for (; i >= 0 && d.digits[i] == '0'; --i)
            d.digits[i] = '9';
        if (i < 0)
            return {};
        --d.digits[i];
        if (d.digits[0] == '0') {  // 1000 - 1 = 0999: one place lower, all nines
            d.digits.erase(d.digits.begin());
            d.digits += '9';
            --d.exponent;
        }
    }
    return d;
}

template <typename F>
bool ReadsBackAs(const Decimal& d, F value) {
    if (d.digits.empty())
        return false;
    const std::string text =
        d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1);
    return Traits<F>::Parse(text.c_str(), nullptr) == value;
}

// The fewest digits that read back as the value; of those, the ones nearest to it.
template <typename F>
Decimal Shortest(F value) {
    for (int n = 1; n < Traits<F>::MAX_DIGITS; ++n) {
        Decimal nearest = RoundedDigits(value, n);
        if (ReadsBackAs(nearest, value))
            return nearest;
        // The nearest n digits can fall just outside the values that read back on one side
        // while the next ones on the other side, where that range is wider, fall inside.
        const std::string text = nearest.digits + "e" + std::to_string(nearest.exponent - n + 1);
        const bool below = std::strtod(text.c_str(), nullptr) < static_cast<double>(value);
        Decimal other = Step(nearest, below);
        if (static_cast<int>(other.digits.size()) == n && ReadsBackAs(other, value))
            return other;
    }
    return RoundedDigits(value, Traits<F>::MAX_DIGITS);
}

// The exact decimal digits of m x 2^e (m > 0), by integer arithmetic on base-10^9 limbs:
// what printf and strtof would compute, without their long double arithmetic.
Decimal ExactDecimal(uint64_t m, int e) {
    std::vector<uint32_t> limbs;  // binary, least significant first
    for (; m; m >>= 32)
        limbs.push_back(static_cast<uint32_t>(m));
    auto multiply = [&limbs](uint32_t by) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs) {
            const uint64_t product = static_cast<uint64_t>(limb) * by + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry)
            limbs.push_back(static_cast<uint32_t>(carry));
    };
    // m x 2^e is m x 2^e for e >= 0, and m x 5^-e x 10^e below.
    for (int left = e; left > 0; left -= 16)
        multiply(1u << std::min(left, 16));
    for (int left = -e; left > 0; left -= 13)
        multiply(static_cast<uint32_t>(std::pow(5, std::min(left, 13))));
    std::string reversed;  // decimal digits, least significant first
    while (!limbs.empty()) {
        uint64_t remainder = 0;
        for (size_t i = limbs.size(); i-- > 0;) {
            const uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(current / 1000000000);
            remainder = current % 1000000000;
        }
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
        for (int i = 0; i < 9 && (remainder || !limbs.empty()); ++i, remainder /= 10)
            reversed += static_cast<char>('0' + remainder % 10);
    }
    Decimal out;
    out.digits.assign(reversed.rbegin(), reversed.rend());
    out.exponent = static_cast<int>(out.digits.size()) - 1 + std::min(e, 0);
    while (out.digits.size() > 1 && out.digits.back() == '0')
        out.digits.pop_back();
    return out;
}

// Orders two decimals whose first digits are not zero.
int Compare(const Decimal& a, const Decimal& b) {
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    for (size_t i = 0; i < std::max(a.digits.size(), b.digits.size()); ++i) {
        const char x = i < a.digits.size() ? a.digits[i] : '0';
        const char y = i < b.digits.size() ? b.digits[i] : '0';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// `exact` correctly rounded to n significant digits, ties to even, as printf's "%.*e" rounds.
Decimal Rounded(const Decimal& exact, size_t n) {
    Decimal out{exact.digits.substr(0, n), exact.exponent};
    if (exact.digits.size() <= n) {
        out.digits.resize(n, '0');
        return out;
    }
    const char next = exact.digits[n];
    const bool more = exact.digits.find_first_not_of('0', n + 1) != std::string::npos;
    const bool odd = (out.digits.back() - '0') % 2 == 1;
    return next > '5' || (next == '5' && (more || odd)) ? Step(out, true) : out;
}

// The float's shortest digits as Shortest<float> finds them, with the exact bounds of the
// values that read back as it in place of printf and strtof.
Decimal Shortest(float value) {
    uint32_t bits = 0;  // libc++ 13 has no std::bit_cast
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 23);
    const uint64_t m = biased ? (bits & 0x7fffffu) | 0x800000u : bits & 0x7fffffu;
    const int e = biased ? biased - 150 : -149;
    const Decimal exact = ExactDecimal(m, e);
    // Below a power of two the next float down is half as far.
    const Decimal low = m == 0x800000u && biased > 1 ? ExactDecimal(4 * m - 1, e - 2)
                                                     : ExactDecimal(2 * m - 1, e - 1);
    const Decimal high = ExactDecimal(2 * m + 1, e - 1);
    const bool even = m % 2 == 0;  // a tie reads back as the float with the even mantissa
    auto readsBack = [&](const Decimal& d) {
        if (d.digits.empty())
            return false;
        const int above = Compare(d, low), below = Compare(d, high);
        return (above > 0 || (above == 0 && even)) && (below < 0 || (below == 0 && even));
    };
    for (size_t n = 1; n < static_cast<size_t>(Traits<float>::MAX_DIGITS); ++n) {
        Decimal nearest = Rounded(exact, n);
        if (readsBack(nearest))
            return nearest;
        Decimal other = Step(nearest, Compare(nearest, exact) < 0);
        if (other.digits.size() == n && readsBack(other))
            return other;
    }
    return Rounded(exact, Traits<float>::MAX_DIGITS);
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (last - first < static_cast<std::ptrdiff_t>(text.size()))
        return {last, std::errc::value_too_large};
    return {std::copy(text.begin(), text.end(), first), std::errc()};
}

std::string Scientific(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1)
        out += '.' + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "e-" : "e+";
    if (e < 10)
        out += '0';
    out += std::to_string(e);
    return out;
}

// A whole number past its shortest digits is written exactly, as the native libraries do.
std::string Fixed(const Decimal& d, double magnitude) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0)
        return "0." + std::string(-d.exponent - 1, '0') + d.digits;
    if (d.exponent + 1 >= n) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return buffer;
    }
    return d.digits.substr(0, d.exponent + 1) + '.' + d.digits.substr(d.exponent + 1);
}

template <typename F>
std::to_chars_result Format(char* first, char* last, F value, std::chars_format fmt,
                            int precision) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value))
        return Put(first, last, sign + "nan");
    if (std::isinf(value))
        return Put(first, last, sign + "inf");
    const F magnitude = std::fabs(value);
    if (fmt == std::chars_format::fixed && precision >= 0) {
        const int size = std::snprintf(nullptr, 0, "%.*f", precision, static_cast<double>(value));
        std::string text(static_cast<size_t>(size) + 1, '\0');
        std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
        text.pop_back();
        return Put(first, last, text);
    }
    if (magnitude == 0)
        return Put(first, last, sign + (fmt == std::chars_format::scientific ? "0e+00" : "0"));
    const Decimal d = Shortest(magnitude);
    if (fmt == std::chars_format::scientific)
        return Put(first, last, sign + Scientific(d));
    if (fmt == std::chars_format::fixed)
        return Put(first, last, sign + Fixed(d, magnitude));
    const std::string fixed = Fixed(d, magnitude);
    const std::string scientific = Scientific(d);
    return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithWord(const char* p, const char* last, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(last - p) < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != word[i])
            return false;
    return true;
}

// The length of the longest prefix that from_chars reads in the general format; 0 if none.
// "Infinite" and "nan" spellings included; no sign but a leading minus, no spaces, no hex.
size_t NumberLength(const char* first, const char* last, bool& nonzeroDigit) {
    const char* p = first;
    nonzeroDigit = false;
    if (p < last && *p == '-')
        ++p;
    if (StartsWithWord(p, last, "infinity"))
        return p + 8 - first;
    if (StartsWithWord(p, last, "inf"))
        return p + 3 - first;
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last &&
                   (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q < last && *q == ')')
                p = q + 1;
        }
        return p - first;
    }
    int digits = 0;
    for (; p < last && IsDigit(*p); ++p, ++digits)
        nonzeroDigit |= *p != '0';
    if (p < last && *p == '.')
        for (++p; p < last && IsDigit(*p); ++p, ++digits)
            nonzeroDigit |= *p != '0';
    if (digits == 0)
        return 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-'))
            ++q;
        if (q < last && IsDigit(*q)) {
            while (q < last && IsDigit(*q))
                ++q;
            p = q;
        }
    }
    return p - first;
}

template <typename F>
std::from_chars_result Parse(const char* first, const char* last, F& value) {
    bool nonzeroDigit = false;
    const size_t length = NumberLength(first, last, nonzeroDigit);
    if (length == 0)
        return {first, std::errc::invalid_argument};
    const std::string text(first, length);
    const F parsed = Traits<F>::Parse(text.c_str(), nullptr);
    const bool special =
        !IsDigit(text[text[0] == '-' ? 1 : 0]) && text[text[0] == '-' ? 1 : 0] != '.';
    if (!special && (std::isinf(parsed) || (parsed == 0 && nonzeroDigit)))
        return {first + length, std::errc::result_out_of_range};
    value = parsed;
    return {first + length, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format fmt,
                             int precision) {
    return Format(first, last, value, fmt, precision);
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format fmt,
                             int precision) {
    return Format(first, last, value, fmt, precision);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

}  // namespace engine::detail

#ifdef MINTPRESS_FLOAT_CHARCONV_SHIM
_LIBCPP_BEGIN_NAMESPACE_STD
using engine::detail::FromChars;
using engine::detail::ToChars;
to_chars_result to_chars(char* first, char* last, double value) {
    return ToChars(first, last, value, chars_format::general);
}
to_chars_result to_chars(char* first, char* last, float value) {
    return ToChars(first, last, value, chars_format::general);
}
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return ToChars(first, last, value, fmt);
}
to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return ToChars(first, last, value, fmt);
}
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
    return ToChars(first, last, value, fmt, precision);
}
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format) {
    return FromChars(first, last, value);
}
from_chars_result from_chars(const char* first, const char* last, float& value, chars_format) {
    return FromChars(first, last, value);
}
_LIBCPP_END_NAMESPACE_STD
#endif
