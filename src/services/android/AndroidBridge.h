#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace services {

// A Java call that failed on the platform's side; what() is the Java exception's message.
class AndroidJavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The Android platform as the engine's Java bridge reaches it through the app's current
// activity. Calls are synchronous; a failing one throws AndroidJavaException.
class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;

    // Google Play services' AdvertisingIdClient.getAdvertisingIdInfo(activity).getId().
    virtual std::string GetAdvertisingId() = 0;
    // The package names of PackageManager.getInstalledPackages(flags), in list order.
    virtual std::vector<std::string> GetInstalledPackages(int flags) = 0;
    // Activity.finishAndRemoveTask(): the app ends and leaves the recent-tasks list.
    virtual void FinishAndRemoveTask() = 0;

    // The installed bridge, else the simulated one of the current device.
    static AndroidBridge& Current();
    static void Install(std::shared_ptr<AndroidBridge> bridge);
};

}  // namespace services
