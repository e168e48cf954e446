/*
 * Reads a players file into checked segments and supplies the random draws and leaving chances
 * based on them. Load hands the parsed file to FromJson, which converts one segment at a time
 * through Fields and then checks what spans segments: names must differ and shares must not exceed
 * 1 in total. A failed check throws, so no half-read model is returned. Spread and ChurnRule check
 * nothing when used; they rely on the ranges enforced during reading.
 */
#include "app/sim/PlayerModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/config/ConfigFile.h"
#include "engine/KnownFields.h"

namespace app {

namespace {

using nlohmann::json;

// Inclusive limits for the numbers written in a spread. For an exponential the limit holds for the
// mean, so a single draw can be larger.
constexpr double MOST_MINUTES = 100000;
constexpr double MOST_TAPS = 20;
constexpr double MOST_REACTION = 600;

// Field checks of one file, each failure naming the file and the field's whole path.
class Fields {
  public:
    explicit Fields(std::string source) : source(std::move(source)) {}

    // As this never returns, callers can go on to use the value they have just checked without an
    // else.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ConfigError(source + ": field \"" + path + "\" " + what);
    }

    double Number(const json& node, const std::string& path, double low, double high) const {
        if (!node.is_number())
            Fail(path, "must be a number");
        const double v = node.get<double>();
        // NaN compares false with both bounds, so the finite test is what rejects it.
        if (!std::isfinite(v) || v < low || v > high)
            Fail(path, fmt::format("must be {:g} to {:g}", low, high));
        return v;
    }

    // Only a missing key gives the default; a key set to null fails as not being a number.
    double Chance(const json& object, const std::string& path, const char* key, double def) const {
        const auto it = object.find(key);
        return it == object.end() ? def : Number(*it, path + "." + key, 0, 1);
    }

    Spread ReadSpread(const json& node, const std::string& path, double high) const {
        // A bare number is the short form: 0.5 becomes a Fixed spread with a = 0.5 and b unused.
        if (node.is_number())
            return {Spread::Kind::Fixed, Number(node, path, 0, high), 0};
        // Exactly one key is allowed, so giving both forms is refused. Once unknown names are
        // ruled out and "uniform" is absent, the key must be "exponential", which the at() below
        // relies on.
        if (!node.is_object() || node.size() != 1)
            Fail(path, "must be a number, {\"uniform\": [LOW, HIGH]} or {\"exponential\": MEAN}");
        engine::CheckKnownFields(node, source, path, {"uniform", "exponential"});
        if (const auto it = node.find("uniform"); it != node.end()) {
            if (!it->is_array() || it->size() != 2)
                Fail(path + ".uniform", "must be [LOW, HIGH]");
            const double a = Number((*it)[0], path + ".uniform[0]", 0, high);
            const double b = Number((*it)[1], path + ".uniform[1]", 0, high);
            if (b < a)
                Fail(path + ".uniform", "must have LOW at most HIGH");
            return {Spread::Kind::Uniform, a, b};
        }
        const double mean = Number(node.at("exponential"), path + ".exponential", 0, high);
        return {Spread::Kind::Exponential, mean, 0};
    }

    // Optional fields that are absent keep the defaults of Segment, so a segment may consist of a
    // name alone.
    Segment ReadSegment(const json& node, const std::string& path) const {
        if (!node.is_object())
            Fail(path, "must be an object");
        engine::CheckKnownFields(node, source, path,
                                 {"name", "share", "tapsPerSecond", "reactionSeconds", "buys",
                                  "ads", "sessionMinutes", "awayMinutes", "churn"});
        Segment s;
        const auto name = node.find("name");
        if (name == node.end() || !name->is_string() || name->get<std::string>().empty())
            Fail(path + ".name", "must be a non-empty text");
        s.name = name->get<std::string>();
        if (s.name.find_first_of(",/\\\"") != std::string::npos)
            Fail(path + ".name", "must not hold , / \\ or \"");
        s.share = node.contains("share") ? Number(node["share"], path + ".share", 0, 1) : 0;
        if (node.contains("tapsPerSecond"))
            s.tapsPerSecond = ReadSpread(node["tapsPerSecond"], path + ".tapsPerSecond", MOST_TAPS);
        if (node.contains("reactionSeconds")) {
            s.reactionSeconds =
                ReadSpread(node["reactionSeconds"], path + ".reactionSeconds", MOST_REACTION);
            // Fixed leaves b at 0, so the maximum is its value; for Uniform it is the upper bound.
            // [0, 0.05] passes and [0, 0.04] fails. Exponential is exempt, even with a small mean.
            if (s.reactionSeconds.kind != Spread::Kind::Exponential &&
                std::max(s.reactionSeconds.a, s.reactionSeconds.b) < 0.05)
                Fail(path + ".reactionSeconds", "must allow at least 0.05 s");
        }
        if (node.contains("buys")) {
            if (!node["buys"].is_boolean())
                Fail(path + ".buys", "must be true or false");
            s.buys = node["buys"].get<bool>();
        }
        if (const auto ads = node.find("ads"); ads != node.end()) {
            if (!ads->is_object())
                Fail(path + ".ads", "must be an object");
            engine::CheckKnownFields(*ads, source, path + ".ads", {"boost", "lumpSum"});
            s.boostChance = Chance(*ads, path + ".ads", "boost", 1);
            s.lumpSumChance = Chance(*ads, path + ".ads", "lumpSum", 1);
        }
        // null means the same as leaving the field out: one session without an end.
        if (const auto it = node.find("sessionMinutes"); it != node.end() && !it->is_null()) {
            s.sessionMinutes = ReadSpread(*it, path + ".sessionMinutes", MOST_MINUTES);
            // Tests the mean and not the bounds, so uniform [0, 1] passes with a mean of exactly
            // 0.5.
            if (s.sessionMinutes->Mean() < 0.5)
                Fail(path + ".sessionMinutes", "must last half a minute or more on average");
        }
        if (node.contains("awayMinutes"))
            s.awayMinutes = ReadSpread(node["awayMinutes"], path + ".awayMinutes", MOST_MINUTES);
        if (const auto churn = node.find("churn"); churn != node.end()) {
            if (!churn->is_object())
                Fail(path + ".churn", "must be an object");
            engine::CheckKnownFields(*churn, source, path + ".churn",
                                     {"perSession", "perIdleMinute", "most"});
            s.churn.perSession = Chance(*churn, path + ".churn", "perSession", 0);
            s.churn.perIdleMinute = Chance(*churn, path + ".churn", "perIdleMinute", 0);
            s.churn.most = Chance(*churn, path + ".churn", "most", 1);
        }
        // Runs after both fields are read. A churn object whose two chances are 0 is accepted
        // without sessions.
        if (!s.sessionMinutes && (s.churn.perSession > 0 || s.churn.perIdleMinute > 0))
            Fail(path + ".churn", "needs sessionMinutes: a player leaves at the end of a session");
        return s;
    }

  private:
    std::string source;
};

}  // namespace

// Fixed and a zero mean take nothing from `random`, so switching a spread's kind shifts the later
// draws of the same player. Uniform needs a <= b, which ReadSpread ensures.
double Spread::Draw(std::mt19937& random) const {
    switch (kind) {
        case Kind::Fixed:
            return a;
        case Kind::Uniform:
            return std::uniform_real_distribution<double>(a, b)(random);
        case Kind::Exponential:
            // The distribution takes a rate, the inverse of the mean: a mean of 4 gives 0.25. A
            // mean of 0 would divide by zero, so it yields 0.
            return a > 0 ? std::exponential_distribution<double>(1 / a)(random) : 0;
    }
    return a;
}

double Spread::Mean() const {
    return kind == Kind::Uniform ? (a + b) / 2 : a;
}

double ChurnRule::Chance(double idleMinutes) const {
    // With perSession 0.1 and perIdleMinute 0.02, five idle minutes give 0.2, or 0.15 if `most` is
    // 0.15. Negative idle time counts as 0.
    return std::min(most, perSession + perIdleMinute * std::max(0.0, idleMinutes));
}

PlayerModel PlayerModel::Load(const std::filesystem::path& file) {
    const ConfigFile config = ConfigFile::Load(file);
    return FromJson(config.json(), config.name());
}

PlayerModel PlayerModel::FromJson(const json& root, const std::string& source) {
    Fields fields(source);
    if (!root.is_object())
        throw ConfigError(source + ": must hold a JSON object");
    engine::CheckKnownFields(root, source, "", {"segments"});
    const auto list = root.find("segments");
    if (list == root.end() || !list->is_array() || list->empty())
        fields.Fail("segments", "must be a list of one or more segments");
    PlayerModel model;
    model.source = source;
    double shares = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string path = fmt::format("segments[{}]", i);
        Segment s = fields.ReadSegment((*list)[i], path);
        // Must come before the push_back, or the segment would find itself.
        if (model.Find(s.name))
            fields.Fail(path + ".name", "names a segment already given: " + s.name);
        shares += s.share;
        model.segments.push_back(std::move(s));
    }
    // The margin absorbs rounding when decimal shares are added. A total below 1 is accepted,
    // since Mix scales it.
    if (shares > 1 + 1e-6)
        fields.Fail("segments",
                    fmt::format("have shares that add up to {:g}, more than 1", shares));
    return model;
}

// The pointer leads into `segments` and is valid only until that vector changes or the model goes
// away.
const Segment* PlayerModel::Find(const std::string& name) const {
    for (const auto& s : segments)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Shares 0.3 and 0.1 come out as 0.75 and 0.25. If no segment has a share, the result is empty and
// the zero total is never divided by.
std::vector<std::pair<std::string, double>> PlayerModel::Mix() const {
    double total = 0;
    for (const auto& s : segments)
        total += s.share;
    std::vector<std::pair<std::string, double>> out;
    for (const auto& s : segments)
        if (s.share > 0)
            out.emplace_back(s.name, s.share / total);
    return out;
}

std::mt19937 PlayerRandom(unsigned seed, const std::string& segment) {
    // FNV-1a: std::hash may differ between standard libraries, and a run must not.
    uint32_t h = 2166136261u;
    // Read as unsigned char because plain char is signed on some platforms and would change the
    // hash of non-ASCII names. The product wraps at 32 bits, as the hash requires.
    for (unsigned char c : segment)
        h = (h ^ c) * 16777619u;
    std::seed_seq mixed{seed, h};
    return std::mt19937(mixed);
}

}  // namespace app
