#include "services/DeviceProfile.h"

#include "engine/ConfigFields.h"

namespace services {

namespace {

using engine::Bounds;
using engine::ConfigError;
using engine::ConfigSection;

constexpr auto NOT_NEGATIVE = Bounds::AtLeast(0);

void ReadAd(const ConfigSection& r, AdFormatProfile& ad) {
    r.OnlyFields(
        {"fill", "loadDelay", "showLength", "watchToReward", "click", "revenue", "network"});
    r.Read("fill", ad.fill);
    r.Read("loadDelay", ad.loadDelay, NOT_NEGATIVE);
    r.Read("showLength", ad.showLength, NOT_NEGATIVE);
    r.Read("watchToReward", ad.watchToReward);
    r.Read("click", ad.click);
    r.Read("revenue", ad.revenue);
    r.Read("network", ad.network);
}

}  // namespace

DeviceProfile::DeviceProfile() = default;

DeviceProfile DeviceProfile::FromJson(const nlohmann::json& json, const std::string& source) {
    const ConfigSection r(json, source);
    DeviceProfile p;
    p.raw = json;
    r.OnlyFields({"name", "platform", "network", "consent", "advertisingId", "installedPackages",
                  "mediation", "ads", "adQuality", "social", "analytics"});
    r.Read("name", p.name);
    r.ReadChoice("platform", p.platform, {"android", "ios"});
    r.Read("network", p.network);
    if (const auto c = r.Section("consent")) {
        c->OnlyFields({"formRequired", "choice", "canRequestAdsWithoutForm", "updateError",
                       "formError", "updateDelay", "formDelay"});
        c->Read("formRequired", p.consent.formRequired);
        c->ReadChoice("choice", p.consent.choice, {"accept", "decline", "wait"});
        c->Read("canRequestAdsWithoutForm", p.consent.canRequestAdsWithoutForm);
        c->Read("updateError", p.consent.updateError);
        c->Read("formError", p.consent.formError);
        c->Read("updateDelay", p.consent.updateDelay, NOT_NEGATIVE);
        c->Read("formDelay", p.consent.formDelay, NOT_NEGATIVE);
    }
    r.Read("advertisingId", p.advertisingId);
    r.Read("installedPackages", p.installedPackages);
    if (const auto m = r.Section("mediation")) {
        m->OnlyFields({"initSuccess", "initErrorCode", "initErrorMessage", "initDelay"});
        m->Read("initSuccess", p.mediation.initSuccess);
        m->Read("initErrorCode", p.mediation.initErrorCode);
        m->Read("initErrorMessage", p.mediation.initErrorMessage);
        m->Read("initDelay", p.mediation.initDelay, NOT_NEGATIVE);
    }
    if (const auto ads = r.Section("ads")) {
        ads->OnlyFields({"interstitial", "rewarded", "banner"});
        for (const char* format : {"interstitial", "rewarded", "banner"})
            if (const auto ad = ads->Section(format))
                ReadAd(*ad, p.ads[format]);
    }
    if (const auto q = r.Section("adQuality")) {
        q->OnlyFields({"initSuccess", "initErrorMessage", "initDelay"});
        q->Read("initSuccess", p.adQuality.initSuccess);
        q->Read("initErrorMessage", p.adQuality.initErrorMessage);
        q->Read("initDelay", p.adQuality.initDelay, NOT_NEGATIVE);
    }
    if (const auto s = r.Section("social")) {
        s->OnlyFields({"initSuccess", "initDelay"});
        s->Read("initSuccess", p.social.initSuccess);
        s->Read("initDelay", p.social.initDelay, NOT_NEGATIVE);
    }
    if (const auto a = r.Section("analytics")) {
        a->OnlyFields({"remoteConfig", "remoteConfigDelay"});
        if (const auto rc = a->Section("remoteConfig")) {
            for (const auto& [key, value] : rc->json().items()) {
                if (value.is_string())
                    p.analytics.remoteConfig[key] = value.get<std::string>();
                else if (value.is_primitive() && !value.is_null())
                    p.analytics.remoteConfig[key] = value.dump();
                else
                    rc->Fail(key, "must be a text, number or flag");
            }
        }
        a->Read("remoteConfigDelay", p.analytics.remoteConfigDelay);
    }
    return p;
}

DeviceProfile DeviceProfile::Load(const std::filesystem::path& file) {
    return FromJson(engine::LoadConfigJson(file), file.string());
}

const AdFormatProfile& DeviceProfile::Ad(const std::string& format) const {
    // Static because a reference is returned: it must stay valid after the call. A reference to a
    // found entry lives only as long as this profile and its map entry.
    static const AdFormatProfile none{false};
    auto it = ads.find(format);
    return it == ads.end() ? none : it->second;
}

}  // namespace services
