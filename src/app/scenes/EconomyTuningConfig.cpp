#include "app/scenes/EconomyTuningConfig.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/buttons/UpgradeKinds.h"

namespace app {

namespace {

using nlohmann::json;

// Bounds a designer could type by mistake; beyond them a 32-bit float loses whole units.
constexpr double MAX_AMOUNT = 1e15;
constexpr int32_t MAX_LEVEL = 1000000;

class Reader {
  public:
    explicit Reader(const ConfigFile& file) : file(file) {}

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        file.Fail(path, what);
    }

    // Refuses members the tuning has no place for: a misspelt field would be ignored.
    void OnlyFields(const json& node, const std::string& path,
                    std::initializer_list<const char*> known) const {
        OnlyFields(node, path, std::vector<std::string>(known.begin(), known.end()));
    }
    void OnlyFields(const json& node, const std::string& path,
                    const std::vector<std::string>& known) const {
        if (!node.is_object())
            Fail(path.empty() ? "(top level)" : path, "must be an object");
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool found = false;
            for (const auto& k : known)
                found = found || it.key() == k;
            if (!found)
                Fail(Join(path, it.key()), "is not a field of the economy file");
        }
    }

    const json* Member(const json& node, const char* key) const {
        auto it = node.find(key);
        return it == node.end() ? nullptr : &*it;
    }

    void Number(const json& node, const std::string& path, const char* key, float& out, double low,
                bool lowIncluded) const {
        const json* v = Member(node, key);
        if (!v)
            return;
        const std::string at = Join(path, key);
        if (!v->is_number() || !std::isfinite(v->get<double>()))
            Fail(at, "must be a number");
        const double d = v->get<double>();
        if (lowIncluded ? d < low : d <= low)
            Fail(at, std::string("must be ") + (lowIncluded ? "at least " : "more than ") +
                         Compact(low));
        if (d > MAX_AMOUNT)
            Fail(at, "must be at most " + Compact(MAX_AMOUNT));
        out = static_cast<float>(d);
    }

    void Whole(const json& node, const std::string& path, const char* key, int32_t& out,
               int32_t low, int32_t high) const {
        const json* v = Member(node, key);
        if (!v)
            return;
        const std::string at = Join(path, key);
        if (!v->is_number_integer())
            Fail(at, "must be a whole number");
        const bool negative = v->is_number_unsigned() ? false : v->get<int64_t>() < 0;
        const int64_t d =
            negative
                ? v->get<int64_t>()
                : static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), uint64_t(INT64_MAX)));
        if (d < low || d > high)
            Fail(at, "must be " + std::to_string(low) + " to " + std::to_string(high));
        out = static_cast<int32_t>(d);
    }

    const json* List(const json& node, const std::string& path, const char* key) const {
        const json* v = Member(node, key);
        if (!v)
            return nullptr;
        if (!v->is_array())
            Fail(Join(path, key), "must be a list");
        return v;
    }

    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string Index(const std::string& path, size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }
    static std::string Compact(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }

  private:
    const ConfigFile& file;
};

// Bands of "below" bounds, rising: a price below each bound moves by its step.
void ReadBelowBands(const Reader& r, const json& node, const std::string& path, const char* listKey,
                    const char* finalKey, game::StepTable& table, double minStep) {
    r.Number(node, path, finalKey, table.finalStep, minStep, false);
    const json* list = r.List(node, path, listKey);
    if (!list)
        return;
    const std::string listPath = Reader::Join(path, listKey);
    table.bands.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string at = Reader::Index(listPath, i);
        const json& band = (*list)[i];
        r.OnlyFields(band, at, {"below", "step"});
        if (!band.contains("below") || !band.contains("step"))
            r.Fail(at, "must hold \"below\" and \"step\"");
        game::StepBand b{0, 0};
        r.Number(band, at, "below", b.bound, 0, false);
        r.Number(band, at, "step", b.step, minStep, false);
        if (!table.bands.empty() && !(b.bound > table.bands.back().bound))
            r.Fail(Reader::Join(at, "below"), "must be above the bound before it");
        table.bands.push_back(b);
    }
}

void ReadUpgrade(const Reader& r, const json& root, const std::string& key,
                 game::UpgradeTuning& t) {
    const json* node = r.Member(root, key.c_str());
    if (!node)
        return;
    const std::string path = Reader::Join("upgrades", key);
    r.OnlyFields(*node, path, {"startPrice", "priceSteps", "finalStep"});
    r.Number(*node, path, "startPrice", t.startPrice, 0, true);
    ReadBelowBands(r, *node, path, "priceSteps", "finalStep", t.priceSteps, 0);
}

void ReadUpgrades(const Reader& r, const json& root, game::EconomyTuning& t) {
    const json* node = r.Member(root, "upgrades");
    if (!node)
        return;
    std::vector<std::string> names;
    for (const auto* kind : game::UpgradeKinds::Shown())
        names.push_back(kind->pressName);
    r.OnlyFields(*node, "upgrades", names);
    for (const auto* kind : game::UpgradeKinds::Shown()) {
        game::UpgradeTuning tuning = t.Upgrade(*kind);
        ReadUpgrade(r, *node, kind->pressName, tuning);
        t.upgrades[kind->pressName] = tuning;
    }
}

void ReadPrintSpeed(const Reader& r, const json& root, game::SpeedTuning& t) {
    const json* node = r.Member(root, "printSpeed");
    if (!node)
        return;
    const std::string path = "printSpeed";
    r.OnlyFields(*node, path, {"cuts", "finalCut", "minInterval"});
    r.Number(*node, path, "minInterval", t.minInterval, 0, false);
    r.Number(*node, path, "finalCut", t.finalStep, 0, false);
    if (const json* list = r.List(*node, path, "cuts")) {
        t.bands.clear();
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string at = Reader::Index(path + ".cuts", i);
            const json& band = (*list)[i];
            r.OnlyFields(band, at, {"above", "cut"});
            if (!band.contains("above") || !band.contains("cut"))
                r.Fail(at, "must hold \"above\" and \"cut\"");
            game::StepBand b{0, 0};
            r.Number(band, at, "above", b.bound, 0, false);
            r.Number(band, at, "cut", b.step, 0, false);
            if (!t.bands.empty() && !(b.bound < t.bands.back().bound))
                r.Fail(Reader::Join(at, "above"), "must be below the bound before it");
            t.bands.push_back(b);
        }
    }
}

void ReadIncome(const Reader& r, const json& root, game::StepTable& t) {
    const json* node = r.Member(root, "income");
    if (!node)
        return;
    r.OnlyFields(*node, "income", {"steps", "finalStep"});
    ReadBelowBands(r, *node, "income", "steps", "finalStep", t, 0);
}

void ReadLevels(const Reader& r, const json& root, game::LevelTuning& t) {
    const json* node = r.Member(root, "levels");
    if (!node)
        return;
    const std::string path = "levels";
    r.OnlyFields(*node, path, {"lengths", "longest"});
    r.Number(*node, path, "longest", t.longest, 0, false);
    if (const json* list = r.List(*node, path, "lengths")) {
        t.lengths.clear();
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string at = Reader::Index(path + ".lengths", i);
            const json& band = (*list)[i];
            r.OnlyFields(band, at, {"upTo", "seconds"});
            if (!band.contains("upTo") || !band.contains("seconds"))
                r.Fail(at, "must hold \"upTo\" and \"seconds\"");
            game::LevelLength b{0, 0};
            r.Whole(band, at, "upTo", b.lastLevel, 1, MAX_LEVEL);
            r.Number(band, at, "seconds", b.seconds, 0, false);
            if (!t.lengths.empty() && b.lastLevel <= t.lengths.back().lastLevel)
                r.Fail(Reader::Join(at, "upTo"), "must be above the level before it");
            t.lengths.push_back(b);
        }
    }
}

void ReadRewardWindow(const Reader& r, const json& root, game::RewardWindowTuning& t) {
    const json* node = r.Member(root, "rewardWindow");
    if (!node)
        return;
    const std::string path = "rewardWindow";
    r.OnlyFields(*node, path, {"rewardPerLevel", "firstOfferAfter", "repeatAfter"});
    r.Number(*node, path, "rewardPerLevel", t.rewardPerLevel, 0, true);
    r.Number(*node, path, "firstOfferAfter", t.firstOfferDelay, 0, true);
    r.Number(*node, path, "repeatAfter", t.repeatDelay, 0, false);
}

void ReadBoost(const Reader& r, const json& root, float& seconds) {
    const json* node = r.Member(root, "boost");
    if (!node)
        return;
    r.OnlyFields(*node, "boost", {"seconds"});
    r.Number(*node, "boost", "seconds", seconds, 0, false);
}

}  // namespace

game::EconomyTuning EconomyTuningConfig::Read(const ConfigFile& file) {
    const Reader r(file);
    const json& root = file.json();
    r.OnlyFields(root, "",
                 {"startingMoney", "printInterval", "upgrades", "printSpeed", "maxDenomination",
                  "income", "levels", "rewardWindow", "boost"});
    game::EconomyTuning t;
    r.Number(root, "", "startingMoney", t.startingMoney, 0, true);
    r.Number(root, "", "printInterval", t.printInterval, 0, false);
    ReadUpgrades(r, root, t);
    ReadPrintSpeed(r, root, t.printSpeed);
    r.Whole(root, "", "maxDenomination", t.maxDenomination, 1, 10);
    ReadIncome(r, root, t.incomeSteps);
    ReadLevels(r, root, t.levels);
    ReadRewardWindow(r, root, t.rewardWindow);
    ReadBoost(r, root, t.boostSeconds);
    return t;
}

}  // namespace app
