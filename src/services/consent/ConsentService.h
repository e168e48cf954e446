#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/EnumNames.h"

namespace services {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
inline constexpr auto CONSENT_STATUS_NAMES = std::to_array<EnumName<ConsentStatus>>({
    {ConsentStatus::Unknown, "Unknown"},
    {ConsentStatus::NotRequired, "NotRequired"},
    {ConsentStatus::Required, "Required"},
    {ConsentStatus::Obtained, "Obtained"},
});
static_assert(IsConsecutive(CONSENT_STATUS_NAMES));
constexpr const char* ConsentStatusName(ConsentStatus status) {
    return NameOr(CONSENT_STATUS_NAMES, status, "Unknown");
}

struct ConsentError {
    std::string message;
};

// Parameters of a consent-information update; the system sends them with nothing set.
struct ConsentRequestParameters {};

// The consent-management service: it learns whether the user's region needs consent,
// shows its form when it does, and says whether ads may be requested. Each handler is
// called exactly once, on the main thread, with an error or with none.
class ConsentService {
  public:
    using Completion = std::function<void(const std::optional<ConsentError>& error)>;

    virtual ~ConsentService() = default;

    virtual void Update(const ConsentRequestParameters& parameters, Completion onUpdated) = 0;
    // Shows the form if the region needs one and calls back once it was dismissed, or at once
    // when no form is needed.
    virtual void LoadAndShowConsentFormIfRequired(Completion onDismissed) = 0;
    virtual bool CanRequestAds() = 0;
    virtual ConsentStatus GetConsentStatus() = 0;

    // The installed service, else the simulated one of the current device.
    static ConsentService& Current();
    static void Install(std::shared_ptr<ConsentService> service);
};

}  // namespace services
