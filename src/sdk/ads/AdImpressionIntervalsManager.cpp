/*
 * Sends an event when the ad-impression total reaches the next interval mark, and keeps the totals
 * at that mark in the preference store. The token table decides which intervals exist. Starting
 * reads the stored totals of each into intervalData; each update compares the running totals with
 * that entry, sends the event on a match, moves the entry forward and writes it back. An update
 * that arrives before loading finds no entry and only logs a warning.
 */
#include "sdk/ads/AdImpressionIntervalsManager.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "sdk/Logger.h"
#include "sdk/NumberText.h"
#include "sdk/attribution/BrevaltAttributionEventTokens.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

namespace BrevaltSDK::Ads {

namespace {

using Brevalt::SDK::NumberText;

// The interval is part of the key, so each interval keeps its own pair of stored totals.
std::u16string PrefKey(const char* stem, int32_t interval) {
    return engine::FromUtf8(fmt::format("{}_{}", stem, interval));
}

std::string ReadPref(const std::u16string& key, std::u16string_view defaultValue) {
    return engine::ToUtf8(engine::PlatformPrefs::GetString(key, defaultValue));
}

std::string NotANumber(const std::string& text) {
    return "Input string '" + text + "' was not in a correct format.";
}

}  // namespace

// An interval added here is loaded, checked and saved with the rest, since the loops run over this
// table.
AdImpressionIntervalsManager::AdImpressionIntervalsManager()
    : impressionsIntervalTokenLookup{
          {10, Brevalt::SDK::BrevaltAttributionEventTokens::AD_IMPRESSIONS_INTERVAL_10}} {}

void AdImpressionIntervalsManager::Start() {
    // Written as the host engine reports a failure escaping Start.
    if (const auto failure = LoadImpressionIntervalData())
        engine::Log::Error("AdImpressionIntervalsManager.Start: " + *failure);
}

std::optional<std::string> AdImpressionIntervalsManager::LoadImpressionIntervalData() {
    BREVALT_LOG_INFO("Loading Interval Data");
    for (const auto& [interval, token] : impressionsIntervalTokenLookup) {
        BREVALT_LOG_INFO(fmt::format("Loading Interval {}", interval));
        int32_t impressions = 0;
        const auto impressionsKey = PrefKey(PREVIOUS_IMPRESSIONS_PREF, interval);
        // An absent key leaves the total at 0, so with nothing stored the first mark is at 10
        // impressions.
        if (engine::PlatformPrefs::HasKey(impressionsKey)) {
            const std::string text = ReadPref(impressionsKey, u"0");
            const auto parsed = NumberText::ParseInt32(text);
            // A text such as "abc" ends the whole load before anything is stored for this
            // interval.
            if (!parsed)
                return NotANumber(text);
            impressions = *parsed;
            BREVALT_LOG_INFO(
                fmt::format("Loading impressions ({}) for interval {}", impressions, interval));
        }
        double revenue = 0;
        const auto revenueKey = PrefKey(PREVIOUS_REVENUE_PREF, interval);
        if (engine::PlatformPrefs::HasKey(revenueKey)) {
            const std::string text = ReadPref(revenueKey, u"0.0");
            const auto parsed = NumberText::ParseDouble(text);
            if (!parsed)
                return NotANumber(text);
            revenue = *parsed;
            BREVALT_LOG_INFO(fmt::format("Loading revenue ({}) for interval {}",
                                         NumberText::Format(revenue), interval));
        }
        // Reached only once neither total has failed to parse, so an entry never pairs a loaded
        // total with a rejected one.
        intervalData.insert_or_assign(interval, AdImpressionsInterval(impressions, revenue));
        BREVALT_LOG_INFO(fmt::format("Loaded Interval {}", interval));
    }
    BREVALT_LOG_INFO("Loaded Interval Data");
    return std::nullopt;
}

void AdImpressionIntervalsManager::UpdateIntervals(int32_t currentImpressions,
                                                   double currentRevenue) {
    // The at() call finds its entry because the send returns true only after finding and updating
    // it; the values saved are therefore the new totals.
    for (const auto& [interval, token] : impressionsIntervalTokenLookup)
        if (SendAdImpressionsIntervalEvent(interval, currentImpressions, currentRevenue))
            SaveIntervalData(interval, intervalData.at(interval));
}

bool AdImpressionIntervalsManager::SendAdImpressionsIntervalEvent(int32_t interval,
                                                                  int32_t currentImpressions,
                                                                  double currentRevenue) {
    const auto data = intervalData.find(interval);
    if (data == intervalData.end()) {
        BREVALT_LOG_WARNING(fmt::format("No data found for interval {}", interval));
        return false;
    }
    const auto token = impressionsIntervalTokenLookup.find(interval);
    if (token == impressionsIntervalTokenLookup.end()) {
        BREVALT_LOG_WARNING(fmt::format("No token found for interval {}", interval));
        return false;
    }
    const AdImpressionsInterval previous = data->second;
    // Widened first so that the subtraction cannot overflow int32_t, whatever total was stored.
    const int64_t difference = int64_t{currentImpressions} - previous.PreviousImpressions;
    // With a stored total of 20 and an interval of 10, a total of 30 sends the event and 29 does
    // not.
    if (difference == interval) {
        Brevalt::SDK::BrevaltSDKEventsManager::Instance()->SendAdImpressionsIntervalEvent(
            token->second, interval, currentRevenue - previous.PreviousRevenue);
        BREVALT_LOG_INFO(fmt::format(
            "Sending Ad Impressions Interval Event: {}, Previous Impressions: {}, Current "
            "Impressions: {}, Impressions Difference: {}",
            interval, previous.PreviousImpressions, currentImpressions, interval));
        // This is the new baseline: after a mark at 30 impressions and 0.5 revenue, the next event
        // reports only the revenue beyond 0.5.
        data->second = AdImpressionsInterval(currentImpressions, currentRevenue);
        return true;
    }
    BREVALT_LOG_INFO(fmt::format(
        "No need to send Ad Impressions Interval Event: {}, Previous Impressions: {}, Current "
        "Impressions: {}, Impressions Difference: {}",
        interval, previous.PreviousImpressions, currentImpressions, difference));
    return false;
}

void AdImpressionIntervalsManager::SaveIntervalData(int32_t interval,
                                                    const AdImpressionsInterval& data) {
    // Both totals are set before the one Save. The revenue is written in the shortest round-trip
    // form, so the loader gets the same double back.
    engine::PlatformPrefs::SetString(PrefKey(PREVIOUS_IMPRESSIONS_PREF, interval),
                                     engine::FromUtf8(std::to_string(data.PreviousImpressions)));
    engine::PlatformPrefs::SetString(PrefKey(PREVIOUS_REVENUE_PREF, interval),
                                     engine::FromUtf8(NumberText::Format(data.PreviousRevenue)));
    engine::PlatformPrefs::Save();
}

}  // namespace BrevaltSDK::Ads
