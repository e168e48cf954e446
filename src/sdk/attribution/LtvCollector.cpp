/*
 * Keeps the totals of play time, viewed ads and revenue in memory and mirrors them to the
 * Vaultkeep store. Awake settles which instance stays, Start loads the saved totals and Update
 * adds frame time outside the loading scene. A counted ad raises its counter, passes the totals to
 * the interval manager and is then saved, while SendLtvEvent reads all the totals for a completed
 * level's event.
 */
#include "sdk/attribution/LtvCollector.h"

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/NumberText.h"
#include "sdk/ads/AdImpressionIntervalsManager.h"
#include "sdk/attribution/BrevaltAttributionEventTokens.h"
#include "sdk/events/BrevaltSDKEventsManager.h"
#include "services/attribution/AttributionService.h"
#include "vaultkeep/Vaultkeep.h"

namespace Brevalt::SDK {

LtvCollector* LtvCollector::Instance = nullptr;

namespace {

using vaultkeep::Vaultkeep;

// These keys name the saved totals. Changing one makes the next load miss the stored value and
// start that total from its default of zero.
constexpr const char* TIME_FINISHED_LEVEL_PREF = "TimeFinishedLevel";
constexpr const char* TOTAL_VIEWED_INTERSTITIAL_ADS_PREF = "TotalViewedInterstitialAds";
constexpr const char* TOTAL_VIEWED_REWARDED_ADS_PREF = "TotalViewedRewardedAds";
constexpr const char* TOTAL_REVENUE_PREF = "TotalRevenue";
constexpr int LOADING_SCENE_INDEX = 0;

// Keys are plain decimal text: the field LEVEL_COMPLETED_005 has level 5 and is found under "5",
// not under "005".
std::map<std::string, std::string> LevelTokenLookup() {
    std::map<std::string, std::string> lookup;
    for (const auto& [level, token] : BrevaltAttributionEventTokens::LevelTokens())
        lookup.emplace(std::to_string(level), token);
    return lookup;
}

}  // namespace

// The token values are copied into the lookup here, so they must be set before this component is
// constructed; a later Set does not reach it.
LtvCollector::LtvCollector() : levelCompleteTokenLookup(LevelTokenLookup()) {}

// The comparison keeps a discarded duplicate from clearing the pointer to the instance that stays.
LtvCollector::~LtvCollector() {
    if (Instance == this)
        Instance = nullptr;
}

void LtvCollector::Awake() {
    // A duplicate leaves with isInstance still false, so its Start, Update, pause and quit
    // handlers do nothing and cannot overwrite the saved play time.
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    isInstance = true;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void LtvCollector::Start() {
    if (!isInstance)
        return;
    if (const auto failure = Load())
        BREVALT_LOG_ERROR("Error initializing TractivLtvCollector: " + *failure);
}

std::optional<std::string> LtvCollector::Load() {
    timeFinished = Vaultkeep::GetFloat(TIME_FINISHED_LEVEL_PREF, 0);
    // Set as soon as the time is read, not at the end of the load, so pause and quit can still
    // save play time when the revenue text below does not read.
    timeLoaded = true;
    BREVALT_LOG_INFO(
        fmt::format("Loaded timeFinished: {} from Vaultkeep", NumberText::Format(timeFinished)));
    totalViewedInterstitialAds = Vaultkeep::GetInt(TOTAL_VIEWED_INTERSTITIAL_ADS_PREF, 0);
    BREVALT_LOG_INFO(fmt::format("Loaded totalViewedInterstitialAds: {} from Vaultkeep",
                                 totalViewedInterstitialAds));
    totalViewedRewardedAds = Vaultkeep::GetInt(TOTAL_VIEWED_REWARDED_ADS_PREF, 0);
    BREVALT_LOG_INFO(
        fmt::format("Loaded totalViewedRewardedAds: {} from Vaultkeep", totalViewedRewardedAds));
    // Revenue is stored as text that AddRevenue writes with NumberText::Format, so the format and
    // this parser must stay in step.
    const std::string revenueText = Vaultkeep::GetString(TOTAL_REVENUE_PREF, "0");
    const auto revenue = NumberText::ParseDouble(revenueText);
    // By this point the play time and both ad counts are loaded; totalRevenue alone keeps the
    // value it had.
    if (!revenue)
        return "Input string '" + revenueText + "' was not in a correct format.";
    totalRevenue = *revenue;
    BREVALT_LOG_INFO(
        fmt::format("Loaded totalRevenue: {} from Vaultkeep", NumberText::Format(totalRevenue)));
    // The handler captures this, so the subscription must not outlive the component; OnDestroy
    // resets it.
    sceneLoadedSubscription = world().scenes().sceneLoaded.Subscribe(
        [this](const engine::Scene&) { SaveTimeFinished(); });
    return std::nullopt;
}

void LtvCollector::Update() {
    // Unscaled time keeps counting when the game's time scale is slowed or stopped. The sum stays
    // in memory until SaveTimeFinished writes it.
    if (isInstance && !IsLoadScene())
        timeFinished += world().time().unscaledDeltaTime;
}

void LtvCollector::OnDestroy() {
    sceneLoadedSubscription.Reset();
    if (Instance == this)
        Instance = nullptr;
}

void LtvCollector::OnApplicationPause(bool paused) {
    if (paused && isInstance)
        SaveTimeFinished();
}

// Quitting on a desktop passes through no pause: without this the play time since the
// last scene load would be lost at every quit.
void LtvCollector::OnApplicationQuit() {
    if (isInstance)
        SaveTimeFinished();
}

// The counter goes up first so that the totals passed on include this ad: with 3 interstitials and
// 2 rewarded ads before it, the interval manager receives 6.
void LtvCollector::IncrementInterstitialAdViewed() {
    ++totalViewedInterstitialAds;
    SendImpressionsEvent();
    Vaultkeep::SetInt(TOTAL_VIEWED_INTERSTITIAL_ADS_PREF, totalViewedInterstitialAds);
    Vaultkeep::Save();
}

void LtvCollector::IncrementRewardedAdViewed() {
    ++totalViewedRewardedAds;
    SendImpressionsEvent();
    Vaultkeep::SetInt(TOTAL_VIEWED_REWARDED_ADS_PREF, totalViewedRewardedAds);
    Vaultkeep::Save();
}

// Saves the new sum, not the single amount, and leaves the interval manager alone; it gets the new
// revenue with the next increment.
void LtvCollector::AddRevenue(double revenue) {
    totalRevenue += revenue;
    Vaultkeep::SetString(TOTAL_REVENUE_PREF, NumberText::Format(totalRevenue));
    Vaultkeep::Save();
}

// Without an interval manager the step is skipped, and the calling increment still saves its
// counter.
void LtvCollector::SendImpressionsEvent() {
    if (!adImpressionIntervalsManager)
        return;
    BREVALT_LOG_INFO("Attempting sending Impressions Event");
    adImpressionIntervalsManager->UpdateIntervals(
        totalViewedInterstitialAds + totalViewedRewardedAds, totalRevenue);
}

bool LtvCollector::SendLtvEvent(const std::string& levelName) {
    std::string token;
    if (!TryGetLevelToken(levelName, token))
        return false;
    // Rewarded ads come before interstitials here. Both counts are passed as floats, which hold
    // whole numbers exactly up to 16,777,216.
    BrevaltSDKEventsManager::Instance()->SendLevelCompleteLtvEvent(
        levelName, token, timeFinished, static_cast<float>(totalViewedRewardedAds),
        static_cast<float>(totalViewedInterstitialAds), totalRevenue);
    return true;
}

// On a miss the output text is left untouched. "105" is found, while "101" is not, because that
// level has no token field.
bool LtvCollector::TryGetLevelToken(const std::string& fakeLevel,
                                    std::string& levelCompleteToken) const {
    const auto found = levelCompleteTokenLookup.find(fakeLevel);
    if (found == levelCompleteTokenLookup.end())
        return false;
    levelCompleteToken = found->second;
    return true;
}

// Reports a single ad's revenue to the attribution service and changes none of the totals;
// AddRevenue does that separately.
void LtvCollector::TrackAdRevenue(double revenue, const std::string& networkName,
                                  const std::string& adUnitIdentifier,
                                  const std::string& placement) {
    services::AttributionAdRevenue record(services::ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION);
    record.SetRevenue(revenue, "USD");
    record.network = networkName;
    record.unit = adUnitIdentifier;
    record.placement = placement;
    services::AttributionService::Current().TrackAdRevenue(record);
}

void LtvCollector::SaveTimeFinished() {
    // Until the stored total is read, this run's zero would replace it.
    if (!timeLoaded)
        return;
    Vaultkeep::SetFloat(TIME_FINISHED_LEVEL_PREF, timeFinished);
    Vaultkeep::Save();
}

bool LtvCollector::IsLoadScene() const {
    return world().scenes().GetActiveScene().buildIndex == LOADING_SCENE_INDEX;
}

}  // namespace Brevalt::SDK
