#pragma once

#include <stdexcept>

namespace engine {

// A configuration file that cannot be used: unreadable, not JSON, a field missing, unknown,
// of the wrong type or out of range. The message names the file and the field; front ends
// print it and stop with a non-zero exit, before anything is written.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
