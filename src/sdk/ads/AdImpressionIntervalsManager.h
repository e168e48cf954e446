#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/Component.h"

namespace BrevaltSDK::Ads {

// The impression total and revenue total at the last milestone of one interval.
struct AdImpressionsInterval {
    AdImpressionsInterval(int32_t previousImpressions = 0, double previousRevenue = 0)
        : PreviousImpressions(previousImpressions), PreviousRevenue(previousRevenue) {}

    int32_t PreviousImpressions;
    double PreviousRevenue;
};

// Turns the running ad-impression total into milestone events: whenever the total is
// exactly one interval (10) above the total at the interval's last milestone, one
// impressions-interval event goes out with the revenue earned since that milestone, and
// the milestone moves to the current totals. A total that jumps past the next milestone
// without hitting it sends no further event for that interval. The milestones live in
// the platform preference store ("LastIntervalImpressionsPrev_10",
// "LastIntervalRevenuePrev_10"), read when the component starts. The lifetime-value
// collector feeds it after every counted ad.
class AdImpressionIntervalsManager : public engine::Component {
  public:
    static constexpr const char* PREVIOUS_IMPRESSIONS_PREF = "LastIntervalImpressionsPrev";
    static constexpr const char* PREVIOUS_REVENUE_PREF = "LastIntervalRevenuePrev";

    AdImpressionIntervalsManager();

    void UpdateIntervals(int32_t currentImpressions, double currentRevenue);

    void Start() override;

  private:
    bool SendAdImpressionsIntervalEvent(int32_t interval, int32_t currentImpressions,
                                        double currentRevenue);
    // Stops at a stored text that is not a number and says why; that interval and the ones
    // after it stay unloaded.
    std::optional<std::string> LoadImpressionIntervalData();
    void SaveIntervalData(int32_t interval, const AdImpressionsInterval& data);

    std::map<int32_t, AdImpressionsInterval> intervalData;
    std::map<int32_t, std::string> impressionsIntervalTokenLookup;
};

}  // namespace BrevaltSDK::Ads
