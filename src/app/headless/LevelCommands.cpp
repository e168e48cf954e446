/*
 * Connects the level timer and the simulated analytics service to the script interface.
 * Registration hands the script parts a command handler, which turns its words into a
 * configuration value or a notification, and a reporter, which adds a level object to the state
 * line. Neither keeps state of its own: both reach the game through the GameApp they are given
 * when called, so registering needs no running game.
 */
#include "app/headless/LevelCommands.h"
#include "app/headless/StateJson.h"

#include "app/headless/HeadlessRunner.h"
#include "engine/UI.h"
#include "game/level/LevelManager.h"
#include "services/analytics/SimulatedAnalyticsService.h"

namespace app {

namespace {

// The manager is looked up anew for each report, so no pointer to it is kept between state lines.
void ReportLevel(nlohmann::ordered_json& state, GameApp& app) {
    auto* levels = app.world().FindFirstObjectByType<game::LevelManager>();
    if (!levels)
        return;
    nlohmann::ordered_json level;
    level["current"] = levels->CurrentLevel();
    level["duration"] = ShortestFloat(levels->CurrentLevelDuration());
    level["remaining"] = ShortestFloat(levels->RemainingTime());
    // Without a text object the key is still written, as JSON null.
    level["text"] = levels->levelText ? nlohmann::ordered_json(levels->levelText->text)
                                      : nlohmann::ordered_json();
    level["paused"] = levels->isPause;
    level["progress"] = ShortestFloat(levels->Progress());
    state["level"] = std::move(level);
}

std::optional<std::string> RemoteConfig(const std::vector<std::string>& args,
                                        services::SimulatedAnalyticsService& analytics) {
    // These words are special only when they stand alone: `ready now` falls through and sets the
    // key "ready" to "now".
    if (args.size() == 1 && args[0] == "ready") {
        analytics.AnnounceReady();
        return std::nullopt;
    }
    if (args.size() == 1 && args[0] == "update") {
        analytics.AnnounceUpdate();
        return std::nullopt;
    }
    if (args.size() < 2)
        return "takes KEY VALUE, ready or update";
    // A value may hold blanks: the words after the key, joined by one blank each.
    std::string value = args[1];
    for (size_t i = 2; i < args.size(); ++i)
        value += " " + args[i];
    analytics.SetRemoteConfigValue(args[0], value);
    return std::nullopt;
}

}  // namespace

void RegisterLevelCommands(ScriptParts& parts) {
    parts.commands().Add(
        "remote-config",
        "remote-config KEY VALUE | remote-config ready | remote-config update  the analytics "
        "service's remote configuration: a value (the words after KEY), its ready and its "
        "update notification",
        [](const auto& args, CommandContext& ctx) {
            return RemoteConfig(args, ctx.app.simulated().analytics);
        });
    parts.AddStateReporter(ReportLevel);
}

}  // namespace app
