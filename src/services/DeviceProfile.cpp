/*
 * Turns a JSON document into a DeviceProfile and refuses bad input with a ConfigError instead of
 * guessing. Load reads and parses a file and hands it to FromJson, which goes through the sections
 * with a Reader for each. A Reader knows its source and its dotted path, so a message can point at
 * a field such as "ads.banner.loadDelay". Fields that are absent keep the defaults the profile was
 * constructed with.
 */
#include "services/DeviceProfile.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string_view>
#include <type_traits>

#include "engine/JsonInput.h"
#include "engine/KnownFields.h"

namespace services {

namespace {

using engine::ConfigError;

// What a field of type T holds, for "has the wrong type: expected ...".
template <class T>
const char* ExpectedType() {
    // bool has to be tested first, since it is an integral type as well and would be described as
    // a whole number. The static_assert depends on T, so it fires only when a field of an unlisted
    // type is read.
    if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_integral_v<T>)
        return "a whole number";
    else if constexpr (std::is_floating_point_v<T>)
        return "a number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "a text";
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return "a list of texts";
    else
        static_assert(sizeof(T) == 0, "name the JSON type of this field");
}

// Reads optional typed fields and names the field when its type is wrong.
class Reader {
  public:
    // The JSON is held by reference, so a Reader must not outlive the document. Source and path
    // are its own copies.
    Reader(const nlohmann::json& json, std::string source, std::string path)
        : json(json), source(std::move(source)), path(std::move(path)) {}

    template <class T>
    void Get(const char* key, T& out) const {
        // A missing field and an explicit null are treated alike: out keeps its default.
        if (!json.contains(key) || json[key].is_null())
            return;
        // bool is an arithmetic type too but is left out of the number check; the library's own
        // conversion throws when a flag field holds something else.
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            CheckNumber<T>(key);
        try {
            out = json[key].get<T>();
        } catch (const nlohmann::json::exception&) {
            WrongType<T>(key);
        }
    }
    // Differs from Get on null: here null clears the default, while a missing field keeps it.
    void GetOptional(const char* key, std::optional<std::string>& out) const {
        if (!json.contains(key))
            return;
        if (json[key].is_null()) {
            out.reset();
            return;
        }
        if (!json[key].is_string())
            Fail(key, "must be a text or null");
        out = json[key].get<std::string>();
    }
    // The library would convert a fraction, a flag or an out-of-range number silently.
    template <class T>
    void CheckNumber(const char* key) const {
        const nlohmann::json& value = json[key];
        // For a whole-number field even 1.0 is refused, because the library stores it as floating
        // point. A fractional field accepts whole numbers.
        if (!value.is_number() || (std::is_integral_v<T> && !value.is_number_integer()))
            WrongType<T>(key);
        bool fits = true;
        if constexpr (std::is_integral_v<T>) {
            // The library stores parsed non-negative integers as unsigned. They are compared as
            // uint64_t because a value above the int64_t maximum would turn negative in a signed
            // comparison. For an int32_t field, 3000000000 is checked against 2147483647 and
            // refused.
            if (value.is_number_unsigned())
                fits = value.get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
            else
                fits = value.get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
                       value.get<int64_t>() <= int64_t(std::numeric_limits<T>::max());
        } else {
            // Checks the magnitude only: 1e39 does not fit a float field, whereas a value that
            // merely loses digits is accepted.
            fits = std::fabs(value.get<double>()) <= double(std::numeric_limits<T>::max());
        }
        if (!fits)
            Fail(key, "is out of range");
    }
    // An absent or null section gives an empty result, so the caller skips its block and the
    // defaults stay. The returned Reader refers to a node inside the same document.
    std::optional<Reader> Section(const char* key) const {
        if (!json.contains(key) || json[key].is_null())
            return std::nullopt;
        if (!json[key].is_object())
            Fail(key, "must be an object");
        return Reader(json[key], source, Name(key));
    }
    template <class T>
    [[noreturn]] void WrongType(const char* key) const {
        Fail(key, std::string("has the wrong type: expected ") + ExpectedType<T>());
    }
    void OnlyFields(std::initializer_list<std::string_view> known) const {
        engine::CheckKnownFields(json, source, path, known);
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw ConfigError(source + ": field \"" + Name(key) + "\" " + what);
    }
    // Builds the dotted path: "choice" inside "consent" becomes "consent.choice", and a top-level
    // key stays as it is.
    std::string Name(const std::string& key) const { return path.empty() ? key : path + "." + key; }
    const nlohmann::json& json;

  private:
    std::string source;
    std::string path;
};

void ReadAd(const Reader& r, AdFormatProfile& ad) {
    // A new field needs its name in this list as well as a Get below. The same holds for the other
    // OnlyFields lists.
    r.OnlyFields(
        {"fill", "loadDelay", "showLength", "watchToReward", "click", "revenue", "network"});
    r.Get("fill", ad.fill);
    r.Get("loadDelay", ad.loadDelay);
    r.Get("showLength", ad.showLength);
    r.Get("watchToReward", ad.watchToReward);
    r.Get("click", ad.click);
    r.Get("revenue", ad.revenue);
    r.Get("network", ad.network);
    // Zero is allowed; the check follows Get and so covers the stored value, whether read or
    // default.
    if (ad.loadDelay < 0)
        r.Fail("loadDelay", "must not be negative");
    if (ad.showLength < 0)
        r.Fail("showLength", "must not be negative");
}

}  // namespace

DeviceProfile::DeviceProfile() = default;

DeviceProfile DeviceProfile::FromJson(const nlohmann::json& json, const std::string& source) {
    // The library's contains() answers false on a list or a text, so without this test Get and
    // Section would find nothing and leave the defaults.
    if (!json.is_object())
        throw ConfigError(source + ": a device profile must be a JSON object");
    DeviceProfile p;
    p.raw = json;
    Reader r(json, source, "");
    r.OnlyFields({"name", "platform", "network", "consent", "advertisingId", "installedPackages",
                  "mediation", "ads", "adQuality", "social", "analytics"});
    r.Get("name", p.name);
    r.Get("platform", p.platform);
    if (p.platform != "android" && p.platform != "ios")
        r.Fail("platform", "must be \"android\" or \"ios\"");
    r.Get("network", p.network);
    if (auto c = r.Section("consent")) {
        c->OnlyFields({"formRequired", "choice", "canRequestAdsWithoutForm", "updateError",
                       "formError", "updateDelay", "formDelay"});
        c->Get("formRequired", p.consent.formRequired);
        c->Get("choice", p.consent.choice);
        if (p.consent.choice != "accept" && p.consent.choice != "decline" &&
            p.consent.choice != "wait")
            c->Fail("choice", "must be \"accept\", \"decline\" or \"wait\"");
        c->Get("canRequestAdsWithoutForm", p.consent.canRequestAdsWithoutForm);
        c->GetOptional("updateError", p.consent.updateError);
        c->GetOptional("formError", p.consent.formError);
        c->Get("updateDelay", p.consent.updateDelay);
        c->Get("formDelay", p.consent.formDelay);
        if (p.consent.updateDelay < 0)
            c->Fail("updateDelay", "must not be negative");
        if (p.consent.formDelay < 0)
            c->Fail("formDelay", "must not be negative");
    }
    r.GetOptional("advertisingId", p.advertisingId);
    r.Get("installedPackages", p.installedPackages);
    if (auto m = r.Section("mediation")) {
        m->OnlyFields({"initSuccess", "initErrorCode", "initErrorMessage", "initDelay"});
        m->Get("initSuccess", p.mediation.initSuccess);
        m->Get("initErrorCode", p.mediation.initErrorCode);
        m->Get("initErrorMessage", p.mediation.initErrorMessage);
        m->Get("initDelay", p.mediation.initDelay);
        if (p.mediation.initDelay < 0)
            m->Fail("initDelay", "must not be negative");
    }
    if (auto ads = r.Section("ads")) {
        // The keys are format names, so they are walked and checked one by one.
        for (auto& [format, value] : ads->json.items()) {
            if (format != "interstitial" && format != "rewarded" && format != "banner")
                ads->Fail(format, "is not an ad format (interstitial, rewarded, banner)");
            // This loop does not go through Section, so a null format is refused here, where a
            // null section would be skipped.
            if (!value.is_object())
                ads->Fail(format, "must be an object");
            // Indexing creates the entry with its defaults. A format given as {} is therefore
            // present in the map, unlike one left out, for which Ad() returns its fallback.
            ReadAd(Reader(value, source, "ads." + format), p.ads[format]);
        }
    }
    if (auto q = r.Section("adQuality")) {
        q->OnlyFields({"initSuccess", "initErrorMessage", "initDelay"});
        q->Get("initSuccess", p.adQuality.initSuccess);
        q->Get("initErrorMessage", p.adQuality.initErrorMessage);
        q->Get("initDelay", p.adQuality.initDelay);
        if (p.adQuality.initDelay < 0)
            q->Fail("initDelay", "must not be negative");
    }
    if (auto s = r.Section("social")) {
        s->OnlyFields({"initSuccess", "initDelay"});
        s->Get("initSuccess", p.social.initSuccess);
        s->Get("initDelay", p.social.initDelay);
        if (p.social.initDelay < 0)
            s->Fail("initDelay", "must not be negative");
    }
    if (auto a = r.Section("analytics")) {
        a->OnlyFields({"remoteConfig", "remoteConfigDelay"});
        if (auto rc = a->Section("remoteConfig")) {
            for (auto& [key, value] : rc->json.items()) {
                // Values are stored as text: 5 becomes "5" and true becomes "true". Strings take
                // their own branch because dump() would keep the quotes around them. Null, lists
                // and objects are refused.
                if (value.is_string())
                    p.analytics.remoteConfig[key] = value.get<std::string>();
                else if (value.is_primitive() && !value.is_null())
                    p.analytics.remoteConfig[key] = value.dump();
                else
                    rc->Fail(key, "must be a text, number or flag");
            }
        }
        a->Get("remoteConfigDelay", p.analytics.remoteConfigDelay);
    }
    return p;
}

DeviceProfile DeviceProfile::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw ConfigError(file.string() + ": cannot read the device profile");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    nlohmann::json json;
    try {
        json = engine::JsonInput::Parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw ConfigError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
    // Kept outside the try block, since a ConfigError from here already names the file.
    return FromJson(json, file.string());
}

const AdFormatProfile& DeviceProfile::Ad(const std::string& format) const {
    // Static because a reference is returned: it must stay valid after the call. A reference to a
    // found entry lives only as long as this profile and its map entry.
    static const AdFormatProfile none{false};
    auto it = ads.find(format);
    return it == ads.end() ? none : it->second;
}

}  // namespace services
