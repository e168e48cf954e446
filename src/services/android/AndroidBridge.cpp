/*
 * Keeps the shared slot for the Android bridge and forwards lookups and installation to it.
 */
#include "services/android/AndroidBridge.h"

#include "services/ServiceSlot.h"
#include "services/android/SimulatedAndroidBridge.h"

namespace services {

namespace {
ServiceSlot<AndroidBridge, SimulatedAndroidBridge>& Slot() {
    // Created on first use, so callers do not depend on static initialization order.
    static ServiceSlot<AndroidBridge, SimulatedAndroidBridge> slot;
    return slot;
}
}  // namespace

AndroidBridge& AndroidBridge::Current() {
    return Slot().Get();
}

void AndroidBridge::Install(std::shared_ptr<AndroidBridge> bridge) {
    Slot().Install(std::move(bridge));
}

}  // namespace services
