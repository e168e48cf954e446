/*
 * Simulates the social service: Init stores the hide handler at once and completes later, and
 * SetGameShown sends that handler a notification in the next frame. Both delayed callbacks hold a
 * shared pointer to the service, so it must be owned by a shared_ptr.
 */
#include "services/social/SimulatedSocialService.h"

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/SimulatedDevice.h"

namespace services {

bool SimulatedSocialService::IsInitialized() {
    ServiceCallLog::Call("social", "isInitialized");
    return initialized;
}

void SimulatedSocialService::ActivateApp() {
    ServiceCallLog::Call("social", "activateApp");
    ++activationCount;
}

void SimulatedSocialService::Init(InitComplete onInitComplete, HideHandler onHideUnity) {
    ServiceCallLog::Call("social", "init");
    hideHandler = std::move(onHideUnity);
    const auto& profile = SimulatedDevice::Current().profile().social;
    auto self = shared_from_this();
    ServiceDelivery::After(
        profile.initDelay, [self, success = profile.initSuccess, done = std::move(onInitComplete)] {
            // Once a start has succeeded, a later failing one does not undo it.
            self->initialized = self->initialized || success;
            ServiceCallLog::Notify("social", "initComplete", {{"initialized", self->initialized}});
            // The completion handler runs after a failed start too, so callers have to check
            // IsInitialized.
            if (done)
                done();
        });
}

bool SimulatedSocialService::SetGameShown(bool shown) {
    if (!hideHandler)
        return false;
    auto self = shared_from_this();
    ServiceDelivery::NextFrame([self, shown] {
        ServiceCallLog::Notify("social", "hideUnity", {{"isGameShown", shown}});
        // Tested again because another Init may have replaced the handler with an empty one since
        // the call.
        if (self->hideHandler)
            self->hideHandler(shown);
    });
    return true;
}

}  // namespace services
