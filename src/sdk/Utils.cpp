/*
 * Reads the advertising id through the Android bridge; the general getter forwards to the Android
 * one, which turns a standard exception into a log line and an empty result.
 */
#include "sdk/Utils.h"

#include <exception>

#include "sdk/Logger.h"
#include "services/android/AndroidBridge.h"

namespace Brevalt::SDK {

std::optional<std::string> Utils::GetAdvertisingID() {
    return GetAndroidAdID();
}

std::optional<std::string> Utils::GetAndroidAdID() {
    try {
        return services::AndroidBridge::Current().GetAdvertisingId();
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Failed to retrieve Android advertising ID: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace Brevalt::SDK
