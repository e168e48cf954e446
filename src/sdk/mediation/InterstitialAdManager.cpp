/*
 * Decides when an interstitial may be shown, shows it and handles what the ad reports back. Update
 * first runs a one-time waiting period, then counts interstitialTimer down and attempts a show
 * every frame. Each attempt goes through IsInterstitialAvailable, and the ad itself comes from
 * AdUnitManager. When the ad closes, the caller's stored action runs, the timer restarts, the next
 * ad is loaded and LtvCollector is updated. AdsManager supplies the scene limits, the ads switch
 * and the parameters.
 */
#include "sdk/mediation/InterstitialAdManager.h"

#include "engine/PlatformPrefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/NumberText.h"
#include "sdk/WiringCheck.h"
#include "sdk/ads/AdBracketManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "services/mediation/MediationAds.h"

namespace Brevalt::SDK {

using BrevaltSDK::Ads::AdsManager;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// What an availability test reads and finds missing, described as its error line says it.
const char* MissingAdsManager() {
    return AdsManager::Instance ? nullptr : "AdsManager.Instance is not set";
}

const char* MissingAdUnitManager() {
    return AdUnitManager::Instance ? nullptr : "AdUnitManager.Instance is not set";
}

// The parameters in force, or the record's defaults while there are none.
const BrevaltSDK::Ads::AdParameter& Parameters() {
    // Static because the function returns a reference, which must stay valid after the call.
    static const BrevaltSDK::Ads::AdParameter defaults;
    if (AdsManager::Instance && AdsManager::Instance->GetAdParameter())
        return *AdsManager::Instance->GetAdParameter();
    return defaults;
}

}  // namespace

void InterstitialAdManager::Start() {
    // The AdsManager has started before this component and checked its own bracket manager.
    if (RequireWired(AdsManager::Instance != nullptr, "AdsManager.Instance", __func__, __FILE__) &&
        AdsManager::Instance->adBracketManager) {
        bracketChanged = AdsManager::Instance->adBracketManager->OnAdBracketChanged.Subscribe(
            [this](std::shared_ptr<BrevaltSDK::Ads::AdBracket> bracket) {
                ResetInterstitialTimerOnBracketChange(bracket);
            });
    }
    interstitialTimer = static_cast<float>(GetInterstitialInterval());
    // The flag is read at each scene load rather than at subscription, so changing it during play
    // takes effect from the next load.
    sceneLoadedSubscription = world().scenes().sceneLoaded.Subscribe([this](const engine::Scene&) {
        if (resetInterstitialTimerOnSceneLoad)
            interstitialTimer = static_cast<float>(GetInterstitialInterval());
    });
    // Reads the saved flag, so a player who finished the waiting period in an earlier run does not
    // wait again.
    isPreIntTimerPassed = IsPreInterstitialTimerPassed();
}

void InterstitialAdManager::Update() {
    auto* ads = AdsManager::Instance;
    // The null test has to come first, because the scene test reads AdsManager::Instance without
    // checking it. Neither timer advances while ads are disabled or the scene is too early.
    if (!ads || ads->ADS_DISABLED || !IsCorrectInterstitialScene())
        return;
    if (!isPreIntTimerPassed) {
        preIntTimer += world().time().deltaTime;
        BREVALT_LOG_INFO("Pre-Interstitial Timer: " + NumberText::Format(preIntTimer));
        if (preIntTimer >= static_cast<float>(ads->PRE_INTERSTITIAL_TIMER)) {
            // Only the completed wait is saved; the seconds counted so far are kept in memory
            // alone.
            engine::PlatformPrefs::SetInt(PRE_INT_TIMER_PREF, 1);
            isPreIntTimerPassed = true;
        }
        // This also ends the frame in which the wait completes, so the interstitial countdown
        // starts one frame later.
        return;
    }
    if (!IsAutoShowInterstitialEnabled())
        return;
    // The timer is not clamped at zero. With 0.01 s left and a frame of 0.02 s it becomes -0.01,
    // and it keeps falling while no ad can be shown, until a closed ad, a bracket change or a
    // scene load with the reset flag set restarts it.
    interstitialTimer -= world().time().deltaTime;
    BREVALT_LOG_INFO("Interstitial Timer: " + NumberText::Format(interstitialTimer));
    // Runs each frame without forcing the timer, so IsInterstitialAvailable decides whether this
    // attempt shows anything. There is no end action to lose when it does not.
    ShowInterstitialAd(autoShowInterstitialReason, false, false, nullptr);
}

bool InterstitialAdManager::IsAutoShowInterstitialEnabled() const {
    return Parameters().AUTO_SHOW_INTERSTITIAL;
}

bool InterstitialAdManager::IsLevelInterstitialEnabled() const {
    return Parameters().LEVEL_INTERSTITIAL;
}

// Looked up on each call, so a timer restart picks up the parameters in force at that moment.
int32_t InterstitialAdManager::GetInterstitialInterval() const {
    return Parameters().INTERSTITIAL_INTERVAL;
}

int32_t InterstitialAdManager::GetPreInterstitialTimer() const {
    return AdsManager::Instance ? AdsManager::Instance->PRE_INTERSTITIAL_TIMER : 0;
}

int32_t InterstitialAdManager::GetFirstAdScene() const {
    return AdsManager::Instance ? AdsManager::Instance->FIRST_AD_SCENE
                                : AdsManager::DEFAULT_FIRST_AD_SCENE;
}

// Callers have made sure the AdsManager exists.
int32_t InterstitialAdManager::GetInterstitialFirstLevel() const {
    return AdsManager::Instance->FIRST_INT_SCENE;
}

bool InterstitialAdManager::IsPassedAdsScene() const {
    return world().scenes().GetActiveScene().buildIndex >= AdsManager::Instance->FIRST_AD_SCENE;
}

bool InterstitialAdManager::IsCorrectInterstitialScene() const {
    return world().scenes().GetActiveScene().buildIndex >= GetInterstitialFirstLevel();
}

bool InterstitialAdManager::IsPreInterstitialTimerPassed() {
    // The key test makes a missing entry count as not passed, whatever GetInt returns for it. A
    // stored value other than 1 also means not passed.
    return engine::PlatformPrefs::HasKey(PRE_INT_TIMER_PREF) &&
           engine::PlatformPrefs::GetInt(PRE_INT_TIMER_PREF) == 1;
}

// Runs a test only when the object it dereferences exists. An empty result means the test could
// not run and an error was logged, which is different from a test that ran and answered false.
std::optional<bool> InterstitialAdManager::Checked(const char* operation, const char* testName,
                                                   const char* missing,
                                                   bool (InterstitialAdManager::*test)() const) {
    if (missing) {
        Logger::LogError(std::string("NullReferenceException in ") + testName + ": " + missing,
                         operation, __FILE__);
        return std::nullopt;
    }
    return (this->*test)();
}

// Needs AdUnitManager::Instance to be set; both callers go through Checked, which makes sure of
// that. A missing ad is a normal false with a warning, not an error.
bool InterstitialAdManager::InterstitialReadyTest() const {
    // A copy on purpose: it keeps the ad alive while it answers.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    auto ad = AdUnitManager::Instance->GetCurrentInterstitialAd();
    if (!ad) {
        // Reported under the public test's name, which this helper serves.
        Logger::LogWarning("Interstitial ad is not initialized.", "IsInterstitialReady", __FILE__);
        return false;
    }
    return ad->IsAdReady();
}

bool InterstitialAdManager::IsInterstitialReady() {
    return Checked(__func__, "IsInterstitialReady", MissingAdUnitManager(),
                   &InterstitialAdManager::InterstitialReadyTest)
        .value_or(false);
}

bool InterstitialAdManager::IsInterstitialAvailable(bool forceTimer) {
    // Returning here also protects IsTimeToShowInterstitial and the tests below from running while
    // ads are disabled.
    if (!AdsManager::Instance || AdsManager::Instance->ADS_DISABLED)
        return false;
    BREVALT_LOG_INFO("Checking interstitial availability...");
    // forceTimer skips only the time condition; the scene, readiness and ads-switch conditions
    // still apply.
    const bool time = forceTimer || IsTimeToShowInterstitial();
    BREVALT_LOG_INFO(std::string("IsTimeToShowAd: ") + TrueFalse(time));
    // All three run on every call, so each logs what it finds.
    const auto passed = Checked(__func__, "IsPassedAdsScene", MissingAdsManager(),
                                &InterstitialAdManager::IsPassedAdsScene);
    const auto correct = Checked(__func__, "IsCorrectInterstitialScene", MissingAdsManager(),
                                 &InterstitialAdManager::IsCorrectInterstitialScene);
    const auto ready = Checked(__func__, "IsInterstitialReady", MissingAdUnitManager(),
                               &InterstitialAdManager::InterstitialReadyTest);
    // Empty results must be caught before the line below dereferences them; a test that could not
    // run counts as unavailable.
    if (!passed || !correct || !ready)
        return false;
    // Both scene limits must be met, so the higher one decides. With FIRST_AD_SCENE 1 and
    // FIRST_INT_SCENE 3, build index 2 passes the first test, fails the second and shows nothing.
    return *passed && *correct && time && *ready;
}

void InterstitialAdManager::ShowInterstitialAd(const std::string& reason, bool forceTimer,
                                               bool forceOnEnded, std::function<void()> OnEnded) {
    if (IsInterstitialAvailable(forceTimer)) {
        // Kept because the ad's own events do not carry the reason; the opened and clicked
        // handlers report it later.
        adReason = reason;
        OnAdWatched = std::move(OnEnded);
        // The pointers need no new test here, since availability is true only after the readiness
        // test found both the AdUnitManager and its ad.
        AdUnitManager::Instance->GetCurrentInterstitialAd()->ShowAd(std::nullopt);
        return;
    }
    BREVALT_LOG_INFO("Interstitial ad is not available, skipping ad show");
    // Without forceOnEnded, an action passed to a show that cannot start is dropped. Callers whose
    // flow depends on it must set the flag, and it then runs before this method returns.
    if (OnEnded && forceOnEnded) {
        BREVALT_LOG_INFO("Forcing OnEnded action invoked");
        OnEnded();
    }
}

void InterstitialAdManager::OnAdEnded() {
    // Taken before the call, so that an action which asks for a new show keeps its own.
    auto watched = std::move(OnAdWatched);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // a later close could run the old action again.
    OnAdWatched = nullptr;
    if (watched)
        watched();
    // Set after the action, so the full interval counts from here and uses any parameters the
    // action changed.
    interstitialTimer = static_cast<float>(GetInterstitialInterval());
}

void InterstitialAdManager::ResetInterstitialTimerOnBracketChange(
    const std::shared_ptr<BrevaltSDK::Ads::AdBracket>&) {
    interstitialTimer = static_cast<float>(GetInterstitialInterval());
}

std::shared_ptr<services::InterstitialAd> InterstitialAdManager::InitializeInterstitial(
    const std::string& interstitialAdUnitId) {
    BREVALT_LOG_INFO("Initializing interstitial ads...");
    auto ad = services::MediationAds::Current().CreateInterstitial(interstitialAdUnitId);
    BREVALT_LOG_INFO("Interstitial ads initialized");
    // Listeners are attached before loading starts, so that a result arriving during the load call
    // is not missed.
    HandleInterstitialEvents(*ad);
    // The ad is passed explicitly because the caller receives it only through the return value
    // below.
    LoadInterstitial(ad);
    return ad;
}

void InterstitialAdManager::LoadInterstitial(
    std::shared_ptr<services::InterstitialAd> interstitialAd) {
    // A null argument stands for the AdUnitManager's current ad, which lets the event handlers
    // reload without holding the ad themselves.
    if (!interstitialAd && AdUnitManager::Instance)
        interstitialAd = AdUnitManager::Instance->GetCurrentInterstitialAd();
    if (!interstitialAd) {
        BREVALT_LOG_WARNING(
            "Interstitial ads not initialized. Interstitial ads will not be loaded.");
        return;
    }
    BREVALT_LOG_INFO("Loading interstitial ads");
    interstitialAd->LoadAd();
}

void InterstitialAdManager::HandleInterstitialEvents(services::InterstitialAd& ad) {
    using services::AdDisplayError;
    using services::AdError;
    using services::AdInfo;
    // Subscriptions are added to the list, not replaced, so making another ad leaves the listeners
    // of earlier ones in place.
    adEvents.push_back(
        ad.OnAdLoadFailed.Subscribe([this](const AdError& e) { InterstitialOnAdLoadFailed(e); }));
    adEvents.push_back(
        ad.OnAdClicked.Subscribe([this](const AdInfo& i) { InterstitialOnAdClickedEvent(i); }));
    adEvents.push_back(
        ad.OnAdDisplayed.Subscribe([this](const AdInfo& i) { InterstitialOnAdOpenedEvent(i); }));
    adEvents.push_back(
        ad.OnAdDisplayFailed.Subscribe([this](const AdInfo& i, const AdDisplayError& e) {
            InterstitialOnAdShowFailedEvent(i, e);
        }));
    adEvents.push_back(
        ad.OnAdClosed.Subscribe([this](const AdInfo& i) { InterstitialOnAdClosedEvent(i); }));
    adEvents.push_back(
        ad.OnAdLoaded.Subscribe([this](const AdInfo& i) { InterstitialOnAdReadyEvent(i); }));
}

void InterstitialAdManager::InterstitialOnAdReadyEvent(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Interstitial Ad Ready: " + adInfo.adNetwork);
}

void InterstitialAdManager::InterstitialOnAdLoadFailed(const services::AdError& error) {
    BREVALT_LOG_INFO("Interstitial Ad Load Failed: " + error.message);
    // Requests a new load immediately, with no delay or attempt count here.
    LoadInterstitial(nullptr);
}

void InterstitialAdManager::InterstitialOnAdOpenedEvent(const services::AdInfo& adInfo) {
    // The flag controls only the reported event; the log line is written either way. The reason is
    // the one from the last show that was started.
    if (sendAdEvents)
        BrevaltSDKEventsManager::Instance()->SendAdEvents(AdAction::Show, AdType::Interstitial,
                                                          adInfo.adNetwork, adReason, 0);
    BREVALT_LOG_INFO("Interstitial Ad Opened: " + adInfo.adNetwork);
}

void InterstitialAdManager::InterstitialOnAdClickedEvent(const services::AdInfo& adInfo) {
    if (sendAdEvents)
        BrevaltSDKEventsManager::Instance()->SendAdEvents(AdAction::Clicked, AdType::Interstitial,
                                                          adInfo.adNetwork, adReason, 0);
    BREVALT_LOG_INFO("Interstitial Ad Clicked: " + adInfo.adNetwork);
}

void InterstitialAdManager::InterstitialOnAdShowFailedEvent(const services::AdInfo&,
                                                            const services::AdDisplayError& error) {
    BREVALT_LOG_INFO("Interstitial Ad Show Failed: " + std::to_string(error.error.code) + " - " +
                     error.error.message);
}

void InterstitialAdManager::InterstitialOnAdClosedEvent(const services::AdInfo& adInfo) {
    // The stored action runs before the counters below change, so totals it reads from
    // LtvCollector do not yet include this ad.
    OnAdEnded();
    LoadInterstitial(nullptr);
    if (auto* ltv = LtvCollector::Instance) {
        // Revenue goes in before the count, because the increment hands the totals on. With a
        // total of 0.50 and an ad worth 0.02, the increment then passes on 0.52. An ad without a
        // revenue value is still counted as viewed.
        if (adInfo.revenue)
            ltv->AddRevenue(*adInfo.revenue);
        ltv->IncrementInterstitialAdViewed();
    }
    BREVALT_LOG_INFO("Interstitial Ad Closed: " + adInfo.adNetwork);
}

}  // namespace Brevalt::SDK
