#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brevalt::SDK {

// Numbers as the SDK writes them into event parameters, log lines and stored texts: the
// shortest digits that read back as the same value, '.' as the decimal separator and no
// grouping whatever the device's locale, switching to "E+XX" / "E-XX" notation for very
// large or very small magnitudes. The parsers read that form back (and plain decimal
// text with surrounding blanks); they never depend on the locale either.
class NumberText {
  public:
    static std::string Format(float value);
    static std::string Format(double value);
    static std::string Format(int64_t value) { return std::to_string(value); }

    static std::optional<double> ParseDouble(std::string_view text);
    static std::optional<int32_t> ParseInt32(std::string_view text);
};

}  // namespace Brevalt::SDK
