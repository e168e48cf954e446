#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// clang-format off
// The event tokens other than the per-level ones.
#define BREVALT_ATTRIBUTION_EVENT_TOKEN_FIELDS(X) \
    X(INTERSTITIAL_CLICKED) X(REWARDED_CLICKED) X(REWARDED_WATCHED) X(LEVEL_STARTED) \
    X(LEVEL_COMPLETED) X(AD_IMPRESSIONS_INTERVAL_10) X(TUTORIAL_COMPLETED) X(AD_WATCHED)

// The levels that have a lifetime-value token of their own, as three digits:
// LEVEL_COMPLETED_001 ... LEVEL_COMPLETED_500.
#define BREVALT_ATTRIBUTION_LEVEL_TOKEN_LEVELS(X) \
    X(001) X(002) X(003) X(004) X(005) X(006) X(007) X(008) X(009) X(010) \
    X(011) X(012) X(013) X(014) X(015) X(016) X(017) X(018) X(019) X(020) \
    X(021) X(022) X(023) X(024) X(025) X(026) X(027) X(028) X(029) X(030) \
    X(031) X(032) X(033) X(034) X(035) X(036) X(037) X(038) X(039) X(040) \
    X(041) X(042) X(043) X(044) X(045) X(046) X(047) X(048) X(049) X(050) \
    X(051) X(052) X(053) X(054) X(055) X(056) X(057) X(058) X(059) X(060) \
    X(061) X(062) X(063) X(064) X(065) X(066) X(067) X(068) X(069) X(070) \
    X(071) X(072) X(073) X(074) X(075) X(076) X(077) X(078) X(079) X(080) \
    X(081) X(082) X(083) X(084) X(085) X(086) X(087) X(088) X(089) X(090) \
    X(091) X(092) X(093) X(094) X(095) X(096) X(097) X(098) X(099) X(100) \
    X(105) X(110) X(115) X(120) X(125) X(130) X(135) X(140) X(145) X(150) \
    X(160) X(170) X(180) X(190) X(200) X(225) X(250) X(275) X(300) X(325) \
    X(350) X(375) X(400) X(425) X(450) X(475) X(500)
// clang-format on

namespace Brevalt::SDK {

// The attribution service's event tokens of this app, one named field per kind of event.
// The values are account configuration: they are empty until the app sets them from its
// product configuration at start-up (Set), and are only read after that.
class BrevaltAttributionEventTokens {
  public:
#define BREVALT_DECLARE_TOKEN(name) static inline std::string name;
#define BREVALT_DECLARE_LEVEL_TOKEN(level) static inline std::string LEVEL_COMPLETED_##level;
    BREVALT_ATTRIBUTION_EVENT_TOKEN_FIELDS(BREVALT_DECLARE_TOKEN)
    BREVALT_ATTRIBUTION_LEVEL_TOKEN_LEVELS(BREVALT_DECLARE_LEVEL_TOKEN)
#undef BREVALT_DECLARE_LEVEL_TOKEN
#undef BREVALT_DECLARE_TOKEN

    // Every field's name, the eight general ones first, then the levels in ascending order.
    static const std::vector<std::string>& FieldNames();
    // The levels that have a token field, ascending, each with its field's value.
    static std::vector<std::pair<int, std::string>> LevelTokens();

    // Sets a field by its name; false (nothing set) for a name that is no field.
    static bool Set(std::string_view fieldName, std::string value);
    static std::optional<std::string> Get(std::string_view fieldName);
    // Six lowercase ASCII letters or digits.
    static bool IsWellFormed(std::string_view token);
};

}  // namespace Brevalt::SDK
