/*
 * Checks engine::detail's ToChars and FromChars in two ways: against tables of fixed texts, and
 * against std::to_chars and std::from_chars. Portable and Native turn the two writers' output into
 * strings that can be compared. ExpectNativeTexts runs both over the values from Corpus and reads
 * the general and scientific texts back through both readers. The comparison half is compiled only
 * when MINTPRESS_FLOAT_CHARCONV_SHIM is not defined, so the tables are the checks that remain in a
 * build that defines it.
 */
#include "engine/CharConv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::detail::FromChars;
using engine::detail::ToChars;

// A precision of -1 asks for the shortest text that reads back to the same value; 0 or more fixes
// the number of digits. The returned string is cut at result.ptr, since the buffer is not read as
// a terminated string.
template <typename F>
std::string Portable(F value, std::chars_format fmt, int precision = -1) {
    char buffer[512];
    const auto result = ToChars(buffer, buffer + sizeof buffer, value, fmt, precision);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

// The texts below are what the native standard library writes; they hold on every target,
// the wasm build's included, where the portable code is the only implementation.
TEST(CharConvTest, WritesTheNativeTextsAtBoundaries) {
    struct Case {
        double value;
        std::chars_format fmt;
        int precision;
        const char* text;
    };
    const auto general = std::chars_format::general;
    const auto sci = std::chars_format::scientific;
    const auto fixed = std::chars_format::fixed;
    // General picks the shorter of the plain and exponent forms, and plain wins a tie: 0.001 and
    // 1e-03 are both five characters, so 0.001 stays, while 0.0001 is longer than 1e-04 and gives
    // way. Fixed rounds the exact binary value, with ties going to the even digit: 2.5 gives 2,
    // 3.5 gives 4 and 0.125 gives 0.12. The double nearest 1.005 lies just below it, hence -1.00.
    const Case cases[] = {
        {0.0, general, -1, "0"},
        {-0.0, general, -1, "-0"},
        {0.0, sci, -1, "0e+00"},
        {0.1, general, -1, "0.1"},
        {1.0 / 3, general, -1, "0.3333333333333333"},
        {123456.0, general, -1, "123456"},
        {1e15, general, -1, "1e+15"},
        {1234567890123456.0, general, -1, "1234567890123456"},
        {1e22, general, -1, "1e+22"},
        {1e23, general, -1, "1e+23"},
        {0.001, general, -1, "0.001"},
        {0.0001, general, -1, "1e-04"},
        {1e-05, general, -1, "1e-05"},
        {123e-7, general, -1, "1.23e-05"},
        {5e-324, general, -1, "5e-324"},
        {std::numeric_limits<double>::max(), general, -1, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), sci, -1, "2.2250738585072014e-308"},
        {9007199254740993.0, general, -1, "9007199254740992"},
        {1500.0, sci, -1, "1.5e+03"},
        {2.5, fixed, 0, "2"},
        {3.5, fixed, 0, "4"},
        {0.125, fixed, 2, "0.12"},
        {1e21, fixed, 2, "1000000000000000000000.00"},
        {-1.005, fixed, 2, "-1.00"},
        {std::numeric_limits<double>::infinity(), general, -1, "inf"},
        {-std::numeric_limits<double>::infinity(), general, -1, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Portable(c.value, c.fmt, c.precision), c.text) << c.text;
    // Floats need their own shortest digits. Widened to double first, 0.1f would come out as
    // 0.10000000149011612.
    EXPECT_EQ(Portable(0.1f, std::chars_format::general), "0.1");
    EXPECT_EQ(Portable(16777216.0f, std::chars_format::general), "16777216");
    EXPECT_EQ(Portable(1e-45f, std::chars_format::general), "1e-45");
    EXPECT_EQ(Portable(3.4028235e38f, std::chars_format::general), "3.4028235e+38");
    EXPECT_EQ(Portable(2.5e-6f, std::chars_format::scientific), "2.5e-06");
}

TEST(CharConvTest, ReadsWhatFromCharsReadsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::errc ec;
        size_t used;  // characters read
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // An exponent without digits is left unread, so "1e" uses one character and gives 1. Numbers
    // too large or too small are still consumed whole, though they are refused, while "0e-400" is
    // a true zero and succeeds. A leading plus or space is refused with nothing consumed, and
    // "0x10" stops after its 0.
    const Case cases[] = {
        {"1.5", std::errc(), 3, 1.5},
        {"-2e3x", std::errc(), 4, -2000},
        {"1e", std::errc(), 1, 1},
        {"1e+", std::errc(), 1, 1},
        {".5", std::errc(), 2, 0.5},
        {"5.", std::errc(), 2, 5},
        {"inf", std::errc(), 3, inf},
        {"-Infinity", std::errc(), 9, -inf},
        {"1e400", std::errc::result_out_of_range, 5, 7},
        {"-1e400", std::errc::result_out_of_range, 6, 7},
        {"1e-400", std::errc::result_out_of_range, 6, 7},
        {"0e-400", std::errc(), 6, 0},
        {"+1", std::errc::invalid_argument, 0, 7},
        {" 1", std::errc::invalid_argument, 0, 7},
        {"0x10", std::errc(), 1, 0},
        {".", std::errc::invalid_argument, 0, 7},
        {"-", std::errc::invalid_argument, 0, 7},
        {"", std::errc::invalid_argument, 0, 7},
    };
    for (const Case& c : cases) {
        // Starts at 7 so that the refused rows can show the reader leaves its output alone on
        // failure.
        double value = 7;
        const std::string text = c.text;
        const auto result = FromChars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(result.ec, c.ec) << c.text;
        EXPECT_EQ(static_cast<size_t>(result.ptr - text.data()), c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Kept out of the table because NaN never equals itself. The bracketed part counts as read, so
    // all 8 characters are used.
    double nan = 0;
    const std::string text = "nan(123)";
    EXPECT_EQ(FromChars(text.data(), text.data() + text.size(), nan).ptr, text.data() + 8);
    EXPECT_TRUE(std::isnan(nan));
}

#ifndef MINTPRESS_FLOAT_CHARCONV_SHIM
// Values at every exponent, both sides of each power of ten and two, and random bit patterns.
template <typename F, typename Bits>
std::vector<F> Corpus(int randomCount) {
    std::vector<F> values;
    const int maxExp = std::numeric_limits<F>::max_exponent;
    // The exponent of the smallest subnormal: -1021 - 53 = -1074 for double, -125 - 24 = -149 for
    // float.
    const int minExp = std::numeric_limits<F>::min_exponent - std::numeric_limits<F>::digits;
    // The loop runs one past the largest finite power on purpose: 2^1024 is infinite as a double,
    // but its lower neighbour is the largest finite value. The filter below drops the infinities,
    // and the zero found under the smallest subnormal.
    for (int e = minExp; e <= maxExp; ++e) {
        const F p = std::ldexp(F(1), e);
        for (F v :
             {p, std::nextafter(p, F(0)), std::nextafter(p, std::numeric_limits<F>::infinity())})
            if (std::isfinite(v) && v > 0)
                values.push_back(v);
    }
    // The range is wider than double's own, so powers that turn into infinity or zero in F are
    // skipped.
    for (int e = -330; e <= 310; ++e) {
        const F p = static_cast<F>(std::pow(10.0L, e));
        if (!std::isfinite(p) || p == 0)
            continue;
        for (F v :
             {p, std::nextafter(p, F(0)), std::nextafter(p, std::numeric_limits<F>::infinity())})
            values.push_back(v);
    }
    // A fixed seed gives the same values on every run, so a mismatch can be reproduced.
    std::mt19937_64 random(20260103);
    // randomCount is the size the whole list is filled up to, boundary values included, not the
    // number of random ones. The cents are added after that, so 40000 yields 43000 values.
    while (static_cast<int>(values.size()) < randomCount) {
        // For float the cast keeps the low 32 bits. Infinities and NaNs are dropped; a NaN would
        // fail the read-back comparison even when handled correctly.
        const F v = std::bit_cast<F>(static_cast<Bits>(random()));
        if (std::isfinite(v))
            values.push_back(v);
    }
    for (int cents = 0; cents < 3000; ++cents)
        values.push_back(static_cast<F>(cents / 100.0));
    return values;
}

// General without a precision must go to the overload that takes no format. Passing general to
// std::to_chars follows printf's %g rule, which writes 0.0001 where the shortest form, and the
// table above, has 1e-04.
template <typename F>
std::string Native(F value, std::chars_format fmt, int precision = -1) {
    char buffer[512];
    const auto result = precision >= 0
                            ? std::to_chars(buffer, buffer + sizeof buffer, value, fmt, precision)
                        : fmt == std::chars_format::general
                            ? std::to_chars(buffer, buffer + sizeof buffer, value)
                            : std::to_chars(buffer, buffer + sizeof buffer, value, fmt);
    return std::string(buffer, result.ptr);
}

template <typename F, typename Bits>
void ExpectNativeTexts(int count) {
    // One count is shared by every check below. The increment sits inside each condition, so all
    // mismatches are counted but only the first 19 are printed; the final expectation fails on
    // any.
    int mismatches = 0;
    for (const F v : Corpus<F, Bits>(count)) {
        for (const F value : {v, -v}) {
            for (auto fmt : {std::chars_format::general, std::chars_format::scientific}) {
                const std::string text = Portable(value, fmt);
                if (text != Native(value, fmt) && ++mismatches < 20)
                    ADD_FAILURE() << Native(value, fmt) << " written as " << text;
                F back = 0;
                const auto read = FromChars(text.data(), text.data() + text.size(), back);
                F nativeBack = 0;
                std::from_chars(text.data(), text.data() + text.size(), nativeBack);
                // The text has to restore the value exactly, and both readers have to agree on it.
                if ((read.ec != std::errc() || back != value || nativeBack != back) &&
                    ++mismatches < 20)
                    ADD_FAILURE() << text << " read back as " << back;
            }
            // Below 1e30 a fixed text has at most 30 digits before the point, which leaves ample
            // room in the 512-byte buffers.
            if (std::fabs(value) < 1e30)
                for (int precision : {0, 1, 2, 3, 6})
                    if (Portable(value, std::chars_format::fixed, precision) !=
                            Native(value, std::chars_format::fixed, precision) &&
                        ++mismatches < 20)
                        ADD_FAILURE() << Native(value, std::chars_format::fixed, precision);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CharConvTest, DoublesMatchTheNativeLibrary) {
    ExpectNativeTexts<double, uint64_t>(40000);
}

// The bit type must be as wide as the number type, or std::bit_cast in Corpus does not compile.
TEST(CharConvTest, FloatsMatchTheNativeLibrary) {
    ExpectNativeTexts<float, uint32_t>(40000);
}

TEST(CharConvTest, RefusalsAndRangesMatchTheNativeLibrary) {
    // Several texts sit on either side of a limit: 3.4e38 fits a float and 3.5e38 does not, while
    // 4e-324 is nearer to the smallest double and 2e-324 is nearer to zero. The rest are odd
    // spellings, such as an unclosed "nan(".
    const char* texts[] = {"1e309",  "1e-330", "4e-324",
                           "2e-324", "1e-320", "3.4e38",
                           "3.5e38", "1e-45",  "7e-46",
                           "1e-50",  "-0",     "00012.50e-1",
                           "1.e5",   "e5",     "-.e1",
                           "INF",    "-nan",   "nan(x_1)",
                           "nan(",   "12abc",  "0.000000000000000000001"};
    for (const char* t : texts) {
        const std::string text = t;
        const char* end = text.data() + text.size();
        // Each pair starts from the same 7, so the values also differ if only one reader writes to
        // its output on a refusal.
        double d = 7, nd = 7;
        float f = 7, nf = 7;
        const auto a = FromChars(text.data(), end, d);
        const auto b = std::from_chars(text.data(), end, nd);
        EXPECT_EQ(a.ec, b.ec) << t;
        EXPECT_EQ(a.ptr, b.ptr) << t;
        EXPECT_TRUE(d == nd || (std::isnan(d) && std::isnan(nd))) << t;
        // Read again from the text rather than narrowed from the double, because range is judged
        // per type: 1e-50 is an ordinary double but too small for a float.
        const auto c = FromChars(text.data(), end, f);
        const auto e = std::from_chars(text.data(), end, nf);
        EXPECT_EQ(c.ec, e.ec) << t << " as float";
        EXPECT_EQ(c.ptr, e.ptr) << t << " as float";
        EXPECT_TRUE(f == nf || (std::isnan(f) && std::isnan(nf))) << t << " as float";
    }
}
#endif

}  // namespace
