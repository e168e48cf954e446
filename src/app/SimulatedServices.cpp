/*
 * Creates the simulated social, analytics and ad services of a run, installs each as the current
 * one and takes it out again on destruction.
 */
#include "app/SimulatedServices.h"

#include "services/analytics/SimulatedAnalyticsService.h"
#include "services/mediation/SimulatedMediationAds.h"
#include "services/social/SimulatedSocialService.h"

namespace app {

// The record refers to the objects behind the shared pointers, so it has to be declared, and thus
// initialized, after them. `this->device` is needed because the plain name means the parameter,
// which has been moved from by then.
SimulatedServiceSet::SimulatedServiceSet(std::shared_ptr<services::SimulatedDevice> device)
    : device(std::move(device)),
      social(std::make_shared<services::SimulatedSocialService>()),
      analytics(std::make_shared<services::SimulatedAnalyticsService>()),
      ads(std::make_shared<services::SimulatedMediationAds>()),
      record{*this->device, *social, *analytics, *ads} {
    services::SocialService::Install(social);
    services::AnalyticsService::Install(analytics);
    services::MediationAds::Install(ads);
}

SimulatedServiceSet::~SimulatedServiceSet() {
    // A later run may have installed its own already.
    if (&services::SocialService::Current() == social.get())
        services::SocialService::Install(nullptr);
    if (&services::AnalyticsService::Current() == analytics.get())
        services::AnalyticsService::Install(nullptr);
    if (&services::MediationAds::Current() == ads.get())
        services::MediationAds::Install(nullptr);
}

}  // namespace app
