/*
 * Adds the script commands that act on simulated ads and the reporters that describe ads on the
 * state line. Each reporter looks up its object at every call and leaves its field out when the
 * object is not there. A command returns an error text, or nullopt on success; HeadlessRunner::Run
 * turns the text into an error line and ends the run.
 */
#include "app/headless/AdCommands.h"
#include "app/headless/StateJson.h"

#include "app/headless/HeadlessRunner.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "sdk/mediation/InterstitialAdManager.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace app {

namespace {

using services::SimulatedMediationAds;

// Text on an object that is not active in the hierarchy reads as empty, as does a missing text.
std::string ShownText(const engine::Text* text) {
    return text && text->gameObject()->activeInHierarchy() ? text->text : std::string();
}

void ReportBoost(nlohmann::ordered_json& state, GameApp& app) {
    auto* boost = app.world().FindFirstObjectByType<game::DoubleIncomeButton>(true);
    if (!boost)
        return;
    state["boost"] = {{"running", boost->isDouble},
                      {"timeValue", ShortestFloat(boost->timeValue)},
                      {"text", ShownText(boost->txt)},
                      {"clickPending", boost->isClick},
                      {"interactable", boost->thisButton && boost->thisButton->interactable}};
}

void ReportRewardWindow(nlohmann::ordered_json& state, GameApp& app) {
    auto* window = app.world().FindFirstObjectByType<game::IntersetialWindowManager>(true);
    if (!window)
        return;
    // Unlike the boost's text, this one is reported whether or not its object is active, so read
    // it together with `open`.
    state["rewardWindow"] = {{"open", window->IsOpen()},
                             {"price", ShortestFloat(window->price)},
                             {"text", window->moneyText ? window->moneyText->text : ""}};
}

// Read from the simulator's side, so that the state line makes no service call.
template <class Ad>
bool SimulatedReady(const std::shared_ptr<Ad>& ad) {
    // Both a null ad and an ad the simulator has no control for count as not ready.
    const auto* control = ad ? SimulatedMediationAds::Control(ad.get()) : nullptr;
    return control && control->ready();
}

// Without the ads manager the whole field is left out. Without the unit manager or the
// interstitial manager, just the values that rest on them fall back to false or null.
void ReportAds(nlohmann::ordered_json& state, GameApp& app) {
    auto* ads = BrevaltSDK::Ads::AdsManager::Instance;
    if (!ads)
        return;
    auto* units = Brevalt::SDK::AdUnitManager::Instance;
    auto* interstitial =
        app.world().FindFirstObjectByType<Brevalt::SDK::InterstitialAdManager>(true);
    // Rewarded ads are reported as available only from the scene with build index FIRST_AD_SCENE
    // onwards; the interstitial and banner values do not look at the scene.
    const bool adScene = app.world().scenes().GetActiveScene().buildIndex >= ads->FIRST_AD_SCENE;
    nlohmann::ordered_json fields;
    fields["disabled"] = ads->ADS_DISABLED;
    // A missing interstitial manager gives JSON null, which a reader can tell from a timer at
    // zero. Both branches are wrapped as JSON because the conditional needs one common type.
    fields["interstitialTimer"] =
        interstitial
            ? nlohmann::ordered_json(ShortestFloat(interstitial->GetNextInterstitialTimer()))
            : nlohmann::ordered_json();
    fields["preIntTimerPassed"] = interstitial && interstitial->PreInterstitialTimerPassed();
    fields["rewardedAvailable"] = units && adScene && SimulatedReady(units->GetCurrentRewardedAd());
    fields["interstitialReady"] = units && SimulatedReady(units->GetCurrentInterstitialAd());
    fields["bannerVisible"] = units && SimulatedReady(units->GetCurrentBannerAd());
    state["ads"] = std::move(fields);
}

// `ads fill on|off` drives the simulated network; `ads on|off` is the SDK's ads switch.
std::optional<std::string> Ads(const std::vector<std::string>& args, GameApp& app) {
    const auto onOff = [](const std::string& word) { return word == "on" || word == "off"; };
    // The argument count keeps the two forms apart: `fill on` reaches the simulated device, while
    // a lone `on` goes to the ads manager, which may not be there.
    if (args.size() == 2 && args[0] == "fill" && onOff(args[1])) {
        app.simulated().device.SetAdsFill(args[1] == "on");
        return std::nullopt;
    }
    if (args.size() == 1 && onOff(args[0])) {
        auto* ads = BrevaltSDK::Ads::AdsManager::Instance;
        if (!ads)
            return "the ads manager is not there";
        ads->ToggleAds(args[0] == "on");
        return std::nullopt;
    }
    return "takes fill on, fill off, on or off";
}

// Both words are parsed before the network is touched, so a bad format or action changes nothing.
// The result of DriveShownAd is passed on as the command's own.
std::optional<std::string> DriveAd(const std::vector<std::string>& args,
                                   SimulatedMediationAds& network) {
    if (args.size() != 2)
        return "takes a format (interstitial, rewarded, banner) and an action (reward, close, "
               "click, fail-show)";
    const auto format = services::ParseAdFormat(args[0]);
    if (!format)
        return "\"" + args[0] + "\" is not an ad format (interstitial, rewarded, banner)";
    const auto action = services::ParseAdDrive(args[1]);
    if (!action)
        return "\"" + args[1] + "\" is not an action (reward, close, click, fail-show)";
    return network.DriveShownAd(*format, *action);
}

}  // namespace

void RegisterAdCommands(ScriptParts& parts) {
    auto& c = parts.commands();
    // The handlers take the app from the context at each call, so the commands can be registered
    // before there is an app.
    c.Add("ads",
          "ads fill on|off | ads on|off  whether the simulated ad network fills its loads; the "
          "game's ads switch (interstitials and banner)",
          [](const auto& args, CommandContext& ctx) { return Ads(args, ctx.app); });
    c.Add("ad",
          "ad interstitial|rewarded|banner reward|close|click|fail-show  the user acts on the "
          "ad being shown (it then ends only when driven)",
          [](const auto& args, CommandContext& ctx) {
              return DriveAd(args, ctx.app.simulated().ads);
          });
    parts.AddStateReporter(ReportBoost);
    parts.AddStateReporter(ReportRewardWindow);
    parts.AddStateReporter(ReportAds);
}

}  // namespace app
