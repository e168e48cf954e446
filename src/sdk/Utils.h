#pragma once

#include <optional>
#include <string>

namespace Brevalt::SDK {

// Device information read from the platform. Nothing read here is stored or sent.
class Utils {
  public:
    // The device's advertising id, or none when it cannot be read (the failure is logged).
    static std::optional<std::string> GetAdvertisingID();
    static std::optional<std::string> GetAndroidAdID();
};

}  // namespace Brevalt::SDK
