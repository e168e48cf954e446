/*
 * Simulates a banner through four flags: loading, loaded, displayed and hidden. A load ends in
 * FinishLoad, which may go straight on to Display; ShowAd queues Display, and HideAd takes the
 * strip down at once. Delayed steps test the flags again when they run, because a hide or another
 * step may have come first. State changes precede the notifications, so handlers that call back in
 * see the new state.
 */
#include "services/mediation/SimulatedBannerAd.h"

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/mediation/SimulatedAds_internal.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace services {

namespace {

nlohmann::json BannerArgs(const std::string& adUnitId) {
    return {{"format", "banner"}, {"adUnitId", adUnitId}};
}

}  // namespace

SimulatedBannerAd::SimulatedBannerAd(std::string adUnitId, BannerConfig config)
    : unitId(std::move(adUnitId)), bannerConfig(std::move(config)) {}

// Holds the banner weakly, so a queued step neither keeps it alive nor runs after its release. The
// banner must be owned by a shared_ptr; otherwise the weak pointer is empty and no step would run.
void SimulatedBannerAd::Later(double realSeconds, void (SimulatedBannerAd::*step)()) {
    std::weak_ptr<SimulatedBannerAd> self = weak_from_this();
    ServiceDelivery::After(realSeconds, [self, step] {
        if (auto banner = self.lock())
            ((*banner).*step)();
    });
}

void SimulatedBannerAd::LoadAd() {
    ServiceCallLog::Call("mediation", "load", BannerArgs(unitId));
    // A repeated request is still logged but joins the load in progress, so one answer serves
    // both.
    if (loading)
        return;
    loading = true;
    Later(detail::Profile(AdFormat::Banner).loadDelay, &SimulatedBannerAd::FinishLoad);
}

void SimulatedBannerAd::FinishLoad() {
    // Cleared first, so a handler of either outcome can start another load. A failed reload leaves
    // loaded as it was, and a banner on screen stays there.
    loading = false;
    if (auto error = detail::LoadOutcome(AdFormat::Banner)) {
        ServiceCallLog::Notify("mediation", "loadFailed",
                               detail::ErrorArgs(AdFormat::Banner, unitId, *error));
        OnAdLoadFailed.Invoke(*error);
        return;
    }
    loaded = true;
    const AdInfo info = detail::MakeInfo(AdFormat::Banner, unitId);
    ServiceCallLog::Notify("mediation", "loaded", detail::InfoArgs(info));
    OnAdLoaded.Invoke(info);
    // Comes after the loaded notification, so a handler that hides the banner there prevents this
    // display.
    if (bannerConfig.displayOnLoad)
        Display();
}

// The displayed flag gives one impression per appearance: two ShowAd calls in a row queue two
// displays, and the second returns here. Without a World the view is null but the notifications
// still go out.
void SimulatedBannerAd::Display() {
    if (!loaded || hidden || displayed)
        return;
    displayed = true;
    const AdInfo info = detail::MakeInfo(AdFormat::Banner, unitId);
    view = SimulatedAdView::Banner(info, bannerConfig);
    ServiceCallLog::Notify("mediation", "displayed", detail::InfoArgs(info));
    detail::ReportImpression(info, bannerConfig.placement);
    OnAdDisplayed.Invoke(info);
}

void SimulatedBannerAd::ShowAd() {
    ServiceCallLog::Call("mediation", "show", BannerArgs(unitId));
    // Before a load has finished, this only lifts an earlier hide.
    hidden = false;
    if (loaded && !displayed)
        Later(0, &SimulatedBannerAd::Display);
}

void SimulatedBannerAd::HideAd() {
    ServiceCallLog::Call("mediation", "hide", BannerArgs(unitId));
    hidden = true;
    // Cleared so that a later ShowAd displays the loaded banner again, with a new view and a new
    // impression.
    displayed = false;
    if (view)
        view->Remove();
    view.reset();
}

void SimulatedBannerAd::Click() {
    if (!ready())
        return;
    const AdInfo info = detail::MakeInfo(AdFormat::Banner, unitId);
    ServiceCallLog::Notify("mediation", "clicked", detail::InfoArgs(info));
    OnAdClicked.Invoke(info);
}

// The banner stays loaded, so ShowAd can try again. It need not be on screen for the failure to be
// reported.
void SimulatedBannerAd::FailShow() {
    if (!loaded)
        return;
    displayed = false;
    if (view)
        view->Remove();
    view.reset();
    const AdDisplayError error{
        {SimulatedMediationAds::SHOW_FAILED_CODE, "The banner failed to show"}};
    ServiceCallLog::Notify("mediation", "displayFailed",
                           detail::ErrorArgs(AdFormat::Banner, unitId, error.error));
    OnAdDisplayFailed.Invoke(detail::MakeInfo(AdFormat::Banner, unitId), error);
}

std::optional<std::string> SimulatedBannerAd::Drive(AdDrive action) {
    switch (action) {
        case AdDrive::Reward:
            return "a banner grants no reward";
        case AdDrive::Close:
            return "a banner cannot be closed";
        case AdDrive::Click:
            if (!ready())
                return "no banner is on screen";
            // Click repeats the ready test when it runs, since a hide may come in between; the
            // empty result means accepted, not yet done.
            Later(0, &SimulatedBannerAd::Click);
            return std::nullopt;
        case AdDrive::FailShow:
            if (!loaded)
                return "no banner has loaded";
            Later(0, &SimulatedBannerAd::FailShow);
            return std::nullopt;
    }
    return "unknown action";
}

}  // namespace services
