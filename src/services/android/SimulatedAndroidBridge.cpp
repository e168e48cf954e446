/*
 * Answers Android platform calls from the current device's profile, logging each call before
 * acting on it, so a failing call is logged too.
 */
#include "services/android/SimulatedAndroidBridge.h"

#include "engine/World.h"
#include "services/ServiceCallLog.h"
#include "services/SimulatedDevice.h"

namespace services {

std::string SimulatedAndroidBridge::GetAdvertisingId() {
    ServiceCallLog::Call("android", "getAdvertisingIdInfo");
    const auto& id = SimulatedDevice::Current().profile().advertisingId;
    // An absent id surfaces as a failed Java call, so callers have to be ready for the exception.
    if (!id)
        throw AndroidJavaException(PLAY_SERVICES_MISSING);
    return *id;
}

std::vector<std::string> SimulatedAndroidBridge::GetInstalledPackages(int flags) {
    // The flags only reach the log; the returned list does not depend on them.
    ServiceCallLog::Call("android", "getInstalledPackages", {{"flags", flags}});
    return SimulatedDevice::Current().profile().installedPackages;
}

void SimulatedAndroidBridge::FinishAndRemoveTask() {
    ServiceCallLog::Call("android", "finishAndRemoveTask");
    engine::World::Current().RequestQuit(0);
}

}  // namespace services
