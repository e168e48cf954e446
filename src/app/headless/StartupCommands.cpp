/*
 * Lets a script switch the simulated network and the social service's cover, and reports the
 * offline panel. Both commands read their single word through OneSwitch, answer with an error text
 * when it fits neither choice, and otherwise act on the simulated services of the context's app.
 * The reporter reads the InternetManager singleton instead.
 */
#include "app/headless/StartupCommands.h"

#include "app/headless/HeadlessRunner.h"
#include "engine/GameObject.h"
#include "sdk/internet/InternetManager.h"
#include "services/social/SimulatedSocialService.h"

namespace app {

namespace {

// "on"/"off" style arguments: the first word means true, the second false.
std::optional<bool> OneSwitch(const std::vector<std::string>& args, const char* yes,
                              const char* no) {
    // Callers must test the optional before its value, since the second word is a valid answer
    // that holds false.
    if (args.size() != 1)
        return std::nullopt;
    if (args[0] == yes)
        return true;
    if (args[0] == no)
        return false;
    return std::nullopt;
}

}  // namespace

void RegisterStartupCommands(ScriptParts& parts) {
    auto& c = parts.commands();
    c.Add("network", "network on|off  the simulated device's network reachability",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              const auto on = OneSwitch(args, "on", "off");
              if (!on)
                  return "takes on or off";
              ctx.app.simulated().device.SetNetworkReachable(*on);
              return std::nullopt;
          });
    c.Add("social", "social hide|show  the social service covers / uncovers the game",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              // "show" stands first because the result is passed on as whether the game is shown,
              // so "hide" gives false.
              const auto show = OneSwitch(args, "show", "hide");
              if (!show)
                  return "takes hide or show";
              if (!ctx.app.simulated().social.SetGameShown(*show))
                  return "the social service has not been started";
              return std::nullopt;
          });
    parts.AddStateReporter([](nlohmann::ordered_json& state, GameApp&) {
        auto* watchdog = Brevalt::SDK::InternetManager::Instance;
        if (!watchdog)
            return;
        // A manager without a panel reports false, just as an inactive panel does.
        const bool visible = watchdog->uiPanel && watchdog->uiPanel->activeInHierarchy();
        state["offlinePanel"] = {{"visible", visible}};
    });
}

}  // namespace app
