#pragma once

#include <cstdint>
#include <string>

namespace game {

// Number texts of the game. They never depend on the device's locale: the decimal
// separator is always a point and only FormatGrouped inserts group separators. Exact
// halves round away from zero.

// The money text of every balance and price label: below 1000 a whole number, above it a
// compact number with the suffix K (two decimals), M (three) or B (none), trailing zeros
// trimmed: 999 -> "999", 1500 -> "1.5K", 1234567 -> "1.235M", 2.5e12 -> "2500B".
std::string FormatMoney(float value);

// Fixed-point with exactly `decimals` decimals ("F0", "F2").
std::string FormatFixed(double value, int decimals);

// Up to `maxDecimals` decimals without trailing zeros ("0.###" for 3).
std::string FormatTrimmed(double value, int maxDecimals);

// Whole number with "," between groups of three digits ("N0" of a whole value).
std::string FormatGrouped(int64_t value);

}  // namespace game
