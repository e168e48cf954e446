#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace game {

// The shown text of one float figure, formatted again only when the figure's bits change:
// the buttons refresh at every change of money, and most figures stay as they were.
class FigureText {
  public:
    template <class Format>
    const std::string& Of(float value, Format&& format) {
        uint32_t now = 0;
        static_assert(sizeof now == sizeof value);
        std::memcpy(&now, &value, sizeof now);
        if (bits != now) {
            text = format(value);
            bits = now;
        }
        return text;
    }

  private:
    std::optional<uint32_t> bits;
    std::string text;
};

}  // namespace game
