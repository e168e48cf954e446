/*
 * Builds attribution events and hands them to the attribution service. Each public sender picks a
 * token, an event name and its parameters, then goes through InstantiateEvent, which has
 * InstantiateNewEvent assemble the event and tracks the result at once. SendAdEvent looks its
 * token up from the action and ad type and may send nothing; the level start and plain completion
 * read theirs from the token fields, and the remaining senders get theirs from the caller.
 */
#include "sdk/attribution/BrevaltAttributionEvents.h"

#include <array>
#include <chrono>
#include <random>

#include <fmt/format.h>

#include "engine/Log.h"
#include "sdk/Logger.h"
#include "sdk/NumberText.h"
#include "sdk/attribution/BrevaltAttributionEventTokens.h"
#include "services/attribution/AttributionService.h"

namespace Brevalt::SDK {

namespace {

// A random (version 4) GUID in its 8-4-4-4-12 form, lowercase.
std::string NewGuidText() {
    // Seeded once, on the first call; later calls go on drawing from the same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    std::array<uint8_t, 16> bytes{};
    // Two 64-bit draws fill the sixteen bytes, eight from each, lowest byte first.
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t word = generator();
        for (size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // The high half of byte 6 becomes 4, the version digit: 0xAB turns into 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, the standard GUID variant, so its first digit is 8, 9,
    // a or b: 0xFF turns into 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 split the 32 digits into groups of 8, 4, 4, 4 and 12,
        // which makes 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += HEX[bytes[i] >> 4];
        out += HEX[bytes[i] & 0x0F];
    }
    return out;
}

// Fractions of a second are dropped, so events sent within the same second share this number and
// only the GUID tells their deduplication ids apart.
int64_t UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void BrevaltAttributionEvents::SendAdEvent(AdAction adAction, AdType adType,
                                           const std::string& adProvider,
                                           const std::string& adReason, int64_t duration) {
    // A pair without a token ends here, before any event is built.
    const auto token = GetAdEventToken(adAction, adType);
    if (!token)
        return;
    // The provider serves as the event name, so it arrives both as "name" and as "ad_provider".
    // The false leaves the deduplication id out, which no other sender here does.
    InstantiateEvent(*token, adProvider, false,
                     PartnerParameters{{"ad_provider", adProvider},
                                       {"ad_reason", adReason},
                                       {"duration", NumberText::Format(duration)}});
}

void BrevaltAttributionEvents::LevelStarted(const std::string& levelName) {
    InstantiateEvent(BrevaltAttributionEventTokens::LEVEL_STARTED, "level_started", true,
                     PartnerParameters{{"level_name", levelName}});
}

void BrevaltAttributionEvents::LevelCompleted(const std::string& levelName) {
    LevelComplete(BrevaltAttributionEventTokens::LEVEL_COMPLETED, levelName);
}

void BrevaltAttributionEvents::LevelComplete(const std::string& token,
                                             const std::string& levelName) {
    InstantiateEvent(token, "level_completed", true, PartnerParameters{{"level_name", levelName}});
}

void BrevaltAttributionEvents::LevelCompletedLtv(const std::string& levelName,
                                                 const std::string& token, float completionTime,
                                                 float rewardedCount, float interstitialCount,
                                                 double revenue) {
    BREVALT_LOG_INFO(fmt::format(
        "Sending level completed LTV event: levelName:{} | completionTime:{} | "
        "rewardedCount:{} | interstitialCount:{} | revenue:{}",
        levelName, NumberText::Format(completionTime), NumberText::Format(rewardedCount),
        NumberText::Format(interstitialCount), NumberText::Format(revenue)));
    // The parameters go out in the order listed, interstitials before rewarded ads, although the
    // arguments come the other way round. Both counts are floats, so take care not to swap them:
    // the compiler would not notice.
    InstantiateEvent(
        token, "level_completed", true,
        PartnerParameters{{"level_name", levelName},
                          {"interstitial_count", NumberText::Format(interstitialCount)},
                          {"rewarded_count", NumberText::Format(rewardedCount)},
                          {"completion_time", NumberText::Format(completionTime)},
                          {"total_revenue", NumberText::Format(revenue)}});
}

// The interval becomes part of the event name: 10 gives "ad_impressions_interval_10".
void BrevaltAttributionEvents::AdImpressionsInterval(const std::string& token, int32_t interval,
                                                     double revenue) {
    InstantiateEvent(token, fmt::format("ad_impressions_interval_{}", interval), true,
                     PartnerParameters{{"revenue", NumberText::Format(revenue)}});
}

// Carries no parameters of its own, so the event holds just "name", with the value
// "level_complete_0".
void BrevaltAttributionEvents::SendFirstActivationEvent(const std::string& token) {
    BREVALT_LOG_INFO("Sending first activation event.");
    InstantiateEvent(token, "level_complete_0", true, std::nullopt);
}

void BrevaltAttributionEvents::LevelCompletedTheme(const std::string& themeName,
                                                   const std::string& token) {
    InstantiateEvent(token, "theme_event", true, PartnerParameters{{"theme_name", themeName}});
}

void BrevaltAttributionEvents::SendData(const std::string& token, const std::string& eventName,
                                        const std::optional<PartnerParameters>& partnerParameters) {
    // The check comes before the event is built, so a refused call uses up no GUID and tracks
    // nothing.
    if (token.empty()) {
        engine::Log::Warning("Token is empty. Cannot send data event.");
        return;
    }
    InstantiateEvent(token, eventName, true, partnerParameters);
}

void BrevaltAttributionEvents::InstantiateEvent(
    const std::string& token, const std::string& name, bool deduplicate,
    const std::optional<PartnerParameters>& partnerParameters) {
    services::AttributionService::Current().TrackEvent(
        InstantiateNewEvent(token, name, deduplicate, partnerParameters));
}

// The token is copied from its field on each call, so a value set at start-up is picked up without
// any caching here. A new action and type pair needs its own case, or it falls through to nullopt
// and is not sent.
std::optional<std::string> BrevaltAttributionEvents::GetAdEventToken(AdAction adAction,
                                                                     AdType adType) {
    using Tokens = BrevaltAttributionEventTokens;
    if (adAction == AdAction::RewardReceived && adType == AdType::RewardedVideo)
        return Tokens::REWARDED_WATCHED;
    if (adAction == AdAction::Clicked && adType == AdType::RewardedVideo)
        return Tokens::REWARDED_CLICKED;
    if (adAction == AdAction::Clicked && adType == AdType::Interstitial)
        return Tokens::INTERSTITIAL_CLICKED;
    return std::nullopt;
}

// The GUID is drawn once and used for both ids, which ties them together. As each call draws a new
// one, two calls with the same name and parameters still get different deduplication ids.
services::AttributionEvent BrevaltAttributionEvents::InstantiateNewEvent(
    const std::string& token, const std::string& name, bool deduplicate,
    const std::optional<PartnerParameters>& partnerParameters) {
    services::AttributionEvent event(token);
    const std::string guid = NewGuidText();
    event.SetCallbackId(guid);
    if (deduplicate)
        event.SetDeduplicationId(fmt::format("{}_{}_{}", name, UnixSeconds(), guid));
    event.AddPartnerParameter("name", name);
    if (partnerParameters)
        for (const auto& [key, value] : *partnerParameters)
            event.AddPartnerParameter(key, value);
    return event;
}

}  // namespace Brevalt::SDK
