/*
 * Simulates interstitial and rewarded ads with one state machine: Empty, Loading, Ready, Showing,
 * then Empty again after a close. A failed load returns to Empty and a failed show to Ready.
 * ShowAd queues the whole show in advance as timed steps, and Drive replaces that automatic course
 * with steps chosen by the runner or the close button. Two shared fields decide which queued steps
 * still count: the timeline number, which changes when a show starts or ends, and the automatic
 * flag. State is updated before the outcome is notified, so a handler can load or show again at
 * once.
 */
#include "services/mediation/SimulatedFullscreenAd.h"

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/mediation/SimulatedAds_internal.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace services {

namespace {

// A rewarded ad's close follows its reward after the user has seen the reward granted.
constexpr double REWARD_TO_CLOSE_SECONDS = 0.5;

}  // namespace

// The network is held weakly, so an ad does not keep it alive; once it is gone, ShowAd skips the
// check for another ad on screen.
template <class Base>
SimulatedFullscreenAd<Base>::SimulatedFullscreenAd(std::string adUnitId,
                                                   std::weak_ptr<SimulatedMediationAds> network)
    : unitId(std::move(adUnitId)), network(std::move(network)) {}

template <class Base>
AdInfo SimulatedFullscreenAd<Base>::Info() const {
    return detail::MakeInfo(REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial, unitId);
}

// Queues a step that runs only if the ad still exists and its timeline number is unchanged. For
// example, steps queued under number 1 are dropped once Close has moved it to 2. Steps marked
// automatic are also dropped after Drive has cleared the ad's flag; passing false exempts a step
// from that test.
template <class Base>
void SimulatedFullscreenAd<Base>::Schedule(double realSeconds, Step step, bool automatic) {
    std::weak_ptr<SimulatedFullscreenAd> self = this->weak_from_this();
    ServiceDelivery::After(realSeconds, [self, step, automatic, expected = timeline] {
        auto ad = self.lock();
        if (ad && ad->timeline == expected && (ad->automatic || !automatic))
            ((*ad).*step)();
    });
}

template <class Base>
void SimulatedFullscreenAd<Base>::LoadAd() {
    const AdFormat format = REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial;
    ServiceCallLog::Call("mediation", "load",
                         {{"format", AdFormatName(format)}, {"adUnitId", unitId}});
    // One load at a time; an ad already loaded or on screen stays as it is.
    if (state != State::Empty)
        return;
    state = State::Loading;
    // Not an automatic step, so the flag left by an earlier driven show cannot drop it. The
    // timeline does not move while Loading, so the answer arrives as long as the ad lives.
    Schedule(detail::Profile(format).loadDelay, &SimulatedFullscreenAd::FinishLoad, false);
}

template <class Base>
void SimulatedFullscreenAd<Base>::FinishLoad() {
    const AdFormat format = REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial;
    if (auto error = detail::LoadOutcome(format)) {
        // Back to Empty before the notification, since LoadAd ignores calls in any other state and
        // a handler may want to retry.
        state = State::Empty;
        ServiceCallLog::Notify("mediation", "loadFailed",
                               detail::ErrorArgs(format, unitId, *error));
        this->OnAdLoadFailed.Invoke(*error);
        return;
    }
    state = State::Ready;
    const AdInfo info = Info();
    ServiceCallLog::Notify("mediation", "loaded", detail::InfoArgs(info));
    this->OnAdLoaded.Invoke(info);
}

template <class Base>
bool SimulatedFullscreenAd<Base>::IsAdReady() {
    // Asked every frame while an interstitial is due.
    if (ServiceCallLog::HasListeners()) {
        // Arguments are built only when someone listens, which spares the frequent caller the JSON
        // work.
        const AdFormat format = REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial;
        ServiceCallLog::Call("mediation", "isReady",
                             {{"format", AdFormatName(format)}, {"adUnitId", unitId}});
    }
    return state == State::Ready;
}

template <class Base>
void SimulatedFullscreenAd<Base>::ShowAd(const std::optional<std::string>& where) {
    // Being constexpr, it can be used in the refusal lambda below without a capture.
    constexpr AdFormat format = REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial;
    ServiceCallLog::Call("mediation", "show",
                         {{"format", AdFormatName(format)},
                          {"adUnitId", unitId},
                          {"placement", where ? nlohmann::json(*where) : nlohmann::json(nullptr)}});
    auto owner = network.lock();
    std::optional<AdError> refused;
    // An ad that is itself on screen is refused here as not ready; the second test concerns other
    // ads of the network.
    if (state != State::Ready)
        refused = AdError{SimulatedMediationAds::NOT_READY_CODE, "The ad is not ready to show"};
    else if (owner && owner->FullscreenAdShowing())
        refused = AdError{SimulatedMediationAds::ANOTHER_AD_SHOWING_CODE,
                          "Another full-screen ad is showing"};
    if (refused) {
        // Nothing is consumed: a loaded ad stays loaded.
        std::weak_ptr<SimulatedFullscreenAd> self = this->weak_from_this();
        // Bypasses Schedule on purpose of delivery: a refusal must be reported even if the show in
        // progress ends first and moves the timeline.
        ServiceDelivery::NextFrame([self, error = AdDisplayError{*refused}] {
            if (auto ad = self.lock()) {
                ServiceCallLog::Notify("mediation", "displayFailed",
                                       detail::ErrorArgs(format, ad->unitId, error.error));
                ad->OnAdDisplayFailed.Invoke(ad->Info(), error);
            }
        });
        return;
    }
    state = State::Showing;
    placement = where;
    displayed = false;
    // Each show owes at most one reward; a reward left ungranted by the previous show is not added
    // to it.
    rewardDue = REWARDED;
    automatic = true;
    // Must precede the Schedule calls below, which capture the number; otherwise steps left from
    // an earlier period would match this show.
    ++timeline;
    if (owner)
        owner->SetShown(format, this->weak_from_this());

    const auto& profile = detail::Profile(format);
    std::weak_ptr<SimulatedFullscreenAd> self = this->weak_from_this();
    // The close button is the user closing the ad, as the runner's close command is.
    view = SimulatedAdView::Fullscreen(Info(), REWARDED, profile.showLength, [self] {
        if (auto ad = self.lock())
            ad->Drive(AdDrive::Close);
    });
    // Exempt from the automatic flag, so a drive command given right after the show does not
    // cancel the display.
    Schedule(0, &SimulatedFullscreenAd::Display, false);
    if (profile.click)
        Schedule(profile.showLength / 2, &SimulatedFullscreenAd::Click, true);
    // With a showLength of 4, a click comes at 2, the reward at 4 and the close at 4.5. An
    // interstitial, or a rewarded ad not watched to its reward, closes at 4 instead; in the latter
    // case the runner can still grant the reward afterwards.
    if (REWARDED && profile.watchToReward) {
        Schedule(profile.showLength, &SimulatedFullscreenAd::Reward, true);
        Schedule(profile.showLength + REWARD_TO_CLOSE_SECONDS, &SimulatedFullscreenAd::Close, true);
    } else {
        Schedule(profile.showLength, &SimulatedFullscreenAd::Close, true);
    }
}

// Also called by Click, Reward and Close, so those notifications do not precede the displayed one.
// The flag keeps it to one notification and one impression per show.
template <class Base>
void SimulatedFullscreenAd<Base>::Display() {
    if (state != State::Showing || displayed)
        return;
    displayed = true;
    const AdInfo info = Info();
    ServiceCallLog::Notify("mediation", "displayed", detail::InfoArgs(info));
    detail::ReportImpression(info, placement);
    this->OnAdDisplayed.Invoke(info);
}

template <class Base>
void SimulatedFullscreenAd<Base>::Click() {
    if (state != State::Showing)
        return;
    Display();
    const AdInfo info = Info();
    ServiceCallLog::Notify("mediation", "clicked", detail::InfoArgs(info));
    this->OnAdClicked.Invoke(info);
}

template <class Base>
void SimulatedFullscreenAd<Base>::Reward() {
    // A compile-time branch is required: InterstitialAd has no OnAdRewarded, so an ordinary if
    // would not compile for it.
    if constexpr (REWARDED) {
        // A reward may also arrive after the close.
        if (!rewardDue)
            return;
        // After a close there is nothing to display, and Close has already reported the display.
        if (state == State::Showing)
            Display();
        // Cleared before the notification, so of two reward commands queued together only the
        // first grants anything.
        rewardDue = false;
        if (view)
            view->ShowRewardGranted();
        const AdInfo info = Info();
        const AdReward reward;
        auto args = detail::InfoArgs(info);
        args["reward"] = {{"name", reward.name}, {"amount", reward.amount}};
        ServiceCallLog::Notify("mediation", "rewarded", args);
        this->OnAdRewarded.Invoke(info, reward);
    }
}

template <class Base>
void SimulatedFullscreenAd<Base>::Close() {
    if (state != State::Showing)
        return;
    Display();
    // An ad is used up by its show, so the next one needs a new load, which a closed handler may
    // request immediately. rewardDue is left alone, because the reward may still follow.
    state = State::Empty;
    // Drops the steps still queued for this show, such as the automatic close after the user has
    // pressed the button.
    ++timeline;
    if (view)
        view->Remove();
    view.reset();
    const AdInfo info = Info();
    ServiceCallLog::Notify("mediation", "closed", detail::InfoArgs(info));
    this->OnAdClosed.Invoke(info);
}

template <class Base>
void SimulatedFullscreenAd<Base>::FailShow() {
    if (state != State::Showing)
        return;
    const AdFormat format = REWARDED ? AdFormat::Rewarded : AdFormat::Interstitial;
    // The ad was never consumed: it can be shown again.
    state = State::Ready;
    // A failed show owes nothing; the next successful ShowAd sets this again.
    rewardDue = false;
    // Also drops a display still waiting to run, so a show that fails that early reports no
    // impression.
    ++timeline;
    if (view)
        view->Remove();
    view.reset();
    const AdDisplayError error{{SimulatedMediationAds::SHOW_FAILED_CODE, "The ad failed to show"}};
    ServiceCallLog::Notify("mediation", "displayFailed",
                           detail::ErrorArgs(format, unitId, error.error));
    this->OnAdDisplayFailed.Invoke(Info(), error);
}

// Checks whether the action applies now and queues it; the steps check again when they run. An
// empty result means the command was accepted, not that it has taken effect.
template <class Base>
std::optional<std::string> SimulatedFullscreenAd<Base>::Drive(AdDrive action) {
    const std::string format = REWARDED ? "rewarded" : "interstitial";
    // Handled before the Showing test, because a reward can be granted after the ad has closed.
    if (action == AdDrive::Reward) {
        if (!REWARDED)
            return "an interstitial ad grants no reward";
        if (!rewardDue)
            return "no rewarded ad has a reward to grant";
        // Before or after the close, as the user's network delivers it.
        automatic = false;
        // With the automatic course off, the page now stays up after the reward until a close or
        // failure is driven or the button is pressed.
        Schedule(0, &SimulatedFullscreenAd::Reward, false);
        return std::nullopt;
    }
    if (state != State::Showing)
        return "no " + format + " ad is being shown";
    Step step = nullptr;
    switch (action) {
        case AdDrive::Reward:
            return "an interstitial ad grants no reward";
        case AdDrive::Close:
            step = &SimulatedFullscreenAd::Close;
            break;
        case AdDrive::Click:
            step = &SimulatedFullscreenAd::Click;
            break;
        case AdDrive::FailShow:
            step = &SimulatedFullscreenAd::FailShow;
            break;
    }
    // Off the automatic timeline: from now on the script decides how the show ends.
    automatic = false;
    // Carries the current timeline number, so if two closes are queued, the first moves the number
    // and the second is dropped.
    Schedule(0, step, false);
    return std::nullopt;
}

// The member definitions are visible only in this source file, so these lines generate the code
// that other files link to. A further Base type would need its own line here.
template class SimulatedFullscreenAd<InterstitialAd>;
template class SimulatedFullscreenAd<RewardedAd>;

}  // namespace services
