#pragma once

#include <stdexcept>
#include <string>

namespace app {

// The window cannot open or cannot draw (no display, no font): the message says what is
// missing and how to supply it.
class WindowError : public std::runtime_error {
  public:
    explicit WindowError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace app
