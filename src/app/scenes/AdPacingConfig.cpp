/*
 * Reads the "ads" section of the scene configuration into an AdPacingConfig. Read checks the
 * section for unknown fields, takes the thresholds, then the named parameter records, then the
 * brackets, and leaves the manager settings to ReadManagers. The named records have to be read
 * before the brackets, which look them up by name. Each setting is passed in as its own fallback,
 * so the member initialisers stay the one place where those defaults are written.
 */
#include "app/scenes/AdPacingConfig.h"

#include <initializer_list>
#include <map>
#include <string_view>

#include "engine/ConfigFields.h"

namespace app {

namespace {

using BrevaltSDK::Ads::AdBracket;
using BrevaltSDK::Ads::AdParameter;

constexpr const char* ADS = "ads";

// Typed reads of one JSON object of a configuration file; errors name the whole path.
class Section {
  public:
    // Keeps references to the file and the node, so both must outlive the section.
    Section(const ConfigFile& file, const nlohmann::json& node, std::string path)
        : file(file), node(node), fields(node, file.name(), std::move(path)) {}

    std::string Path(const std::string& key) const { return fields.PathOf(key); }
    bool Has(const std::string& key) const { return fields.Has(key); }
    // On a const json, operator[] with a missing key is undefined behaviour, so callers check Has
    // first.
    const nlohmann::json& Get(const std::string& key) const { return node[key]; }
    // The member as a section of its own; an absent one reads as empty.
    Section Child(const std::string& key) const {
        // Static because the returned Section refers to it after this call has ended.
        static const nlohmann::json empty = nlohmann::json::object();
        return Section(file, Has(key) ? Get(key) : empty, Path(key));
    }
    // A min of INT32_MIN stands for no lower bound. The by-value def is both the fallback and the
    // place Read writes to, so an absent key returns it unchanged.
    int32_t Int(const std::string& key, int32_t def, int32_t min) const {
        fields.Read(key, def, min == INT32_MIN ? engine::Bounds{} : engine::Bounds::AtLeast(min));
        return def;
    }
    bool Flag(const std::string& key, bool def) const {
        fields.Read(key, def);
        return def;
    }
    std::string String(const std::string& key, std::string def) const {
        fields.Read(key, def);
        return def;
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        fields.Fail(key, what);
    }
    void OnlyFields(std::initializer_list<std::string_view> known) const {
        fields.OnlyFields(known);
    }

  private:
    const ConfigFile& file;
    const nlohmann::json& node;
    engine::ConfigSection fields;
};

using NamedParameters = std::map<std::string, std::shared_ptr<AdParameter>>;

// A freshly made AdParameter supplies the fallbacks, so a record that sets one field keeps the
// type's own values for the others. The interval may be 0 but not negative.
std::shared_ptr<AdParameter> ReadParameter(const Section& record) {
    record.OnlyFields({"INTERSTITIAL_INTERVAL", "AUTO_SHOW_INTERSTITIAL", "LEVEL_INTERSTITIAL"});
    auto parameter = std::make_shared<AdParameter>();
    parameter->INTERSTITIAL_INTERVAL =
        record.Int("INTERSTITIAL_INTERVAL", parameter->INTERSTITIAL_INTERVAL, 0);
    parameter->AUTO_SHOW_INTERSTITIAL =
        record.Flag("AUTO_SHOW_INTERSTITIAL", parameter->AUTO_SHOW_INTERSTITIAL);
    parameter->LEVEL_INTERSTITIAL =
        record.Flag("LEVEL_INTERSTITIAL", parameter->LEVEL_INTERSTITIAL);
    return parameter;
}

// The parameters come in three forms: absent gives a new default record, a string refers to a
// named record, and an inline object gives the bracket a record of its own.
std::shared_ptr<AdBracket> ReadBracket(const ConfigFile& scene, const nlohmann::json& node,
                                       const std::string& path, const NamedParameters& named) {
    const Section record(scene, node, path);
    record.OnlyFields({"startingLevel", "requiredRewarded", "adParameter"});
    auto bracket = std::make_shared<AdBracket>();
    bracket->startingLevel = record.Int("startingLevel", 0, INT32_MIN);
    bracket->requiredRewarded = record.Int("requiredRewarded", 0, INT32_MIN);
    if (!record.Has("adParameter")) {
        bracket->adParameter = std::make_shared<AdParameter>();
    } else if (record.Get("adParameter").is_string()) {
        const std::string name = record.Get("adParameter").get<std::string>();
        auto it = named.find(name);
        if (it == named.end())
            record.Fail("adParameter", "names no record of \"ads.adParameters\": " + name);
        // Copies the pointer, not the record: two brackets naming the same record see each other's
        // changes, while two equal inline records stay separate.
        bracket->adParameter = it->second;
    } else {
        bracket->adParameter =
            ReadParameter(Section(scene, record.Get("adParameter"), record.Path("adParameter")));
    }
    return bracket;
}

void ReadManagers(const Section& ads, AdPacingConfig& c) {
    const Section interstitial = ads.Child("interstitial");
    interstitial.OnlyFields(
        {"sendAdEvents", "resetInterstitialTimerOnSceneLoad", "autoShowInterstitialReason"});
    ads.Child("rewarded").OnlyFields({"sendAdEvents"});
    c.interstitialEvents = interstitial.Flag("sendAdEvents", c.interstitialEvents);
    c.resetOnSceneLoad = interstitial.Flag("resetInterstitialTimerOnSceneLoad", c.resetOnSceneLoad);
    c.autoShowReason = interstitial.String("autoShowInterstitialReason", c.autoShowReason);
    c.rewardedEvents = ads.Child("rewarded").Flag("sendAdEvents", c.rewardedEvents);
    const Section banner = ads.Child("banner");
    banner.OnlyFields({"defaultBannerSize", "bannerSizeWidth", "bannerSizeHeight"});
    c.defaultBannerSize = banner.Flag("defaultBannerSize", c.defaultBannerSize);
    // The sizes must be at least 1, and they are checked even when defaultBannerSize is on.
    c.bannerWidth = banner.Int("bannerSizeWidth", c.bannerWidth, 1);
    c.bannerHeight = banner.Int("bannerSizeHeight", c.bannerHeight, 1);
}

}  // namespace

AdPacingConfig AdPacingConfig::Read(const ConfigFile& scene) {
    static const nlohmann::json empty = nlohmann::json::object();
    AdPacingConfig c;
    // Without the section everything is read from an empty object, so all the fallbacks apply.
    const Section ads(scene, scene.Has(ADS) ? scene.Require(ADS) : empty, ADS);
    ads.OnlyFields({"FIRST_AD_SCENE", "FIRST_INT_SCENE", "PRE_INTERSTITIAL_TIMER", "ADS_DISABLED",
                    "adParameters", "defaultAdBracket", "adBrackets", "interstitial", "rewarded",
                    "banner"});
    c.firstAdScene = ads.Int("FIRST_AD_SCENE", c.firstAdScene, 0);
    c.firstIntScene = ads.Int("FIRST_INT_SCENE", c.firstIntScene, 0);
    c.preInterstitialTimer = ads.Int("PRE_INTERSTITIAL_TIMER", c.preInterstitialTimer, 0);
    c.adsDisabled = ads.Flag("ADS_DISABLED", c.adsDisabled);
    // Lives for this call; a record survives through the brackets that share it. One that no
    // bracket names is still checked, then dropped.
    NamedParameters named;
    if (ads.Has("adParameters")) {
        const Section records = ads.Child("adParameters");
        for (auto& [name, value] : ads.Get("adParameters").items())
            named[name] = ReadParameter(Section(scene, value, records.Path(name)));
    }
    // The fallback has the same values that ReadBracket gives for an empty object.
    c.defaultAdBracket =
        ads.Has("defaultAdBracket")
            ? ReadBracket(scene, ads.Get("defaultAdBracket"), ads.Path("defaultAdBracket"), named)
            : std::make_shared<AdBracket>(AdBracket{0, 0, std::make_shared<AdParameter>()});
    if (ads.Has("adBrackets")) {
        const auto& list = ads.Get("adBrackets");
        if (!list.is_array())
            ads.Fail("adBrackets", "must be a list");
        // Brackets keep the order of the file; they are not sorted by startingLevel. The index
        // goes into the path, so an error in the third entry points to adBrackets[2].
        for (size_t i = 0; i < list.size(); ++i)
            c.adBrackets.push_back(ReadBracket(
                scene, list[i], ads.Path("adBrackets") + "[" + std::to_string(i) + "]", named));
    }
    ReadManagers(ads, c);
    return c;
}

}  // namespace app
