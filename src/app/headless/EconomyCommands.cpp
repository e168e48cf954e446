/*
 * Reports the printer economy, the vibration switch and the loading screen on the state line, and
 * adds `tap`, which sends a pointer press through the input queue. The reporters search the world
 * at every call and write nothing for objects they do not find, so the fields present can differ
 * from one state line to the next.
 */
#include "app/headless/EconomyCommands.h"

#include <map>

#include "app/headless/StateJson.h"

#include "app/headless/HeadlessRunner.h"
#include "app/headless/Script.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/UpgradeKinds.h"
#include "game/haptics/VibrationManager.h"
#include "game/load_scene/FakeLoadingText.h"
#include "game/load_scene/LoadScene.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// A missing text gives JSON null, which keeps it apart from an empty one.
Json TextOf(const engine::Text* text) {
    return text ? Json(text->text) : Json();
}

template <class T>
T* Find(GameApp& app) {
    return app.world().FindFirstObjectByType<T>(true);
}

Json PrinterState(const game::PrinterManager& p) {
    Json j;
    j["id"] = p.id;
    j["active"] = p.gameObject()->activeSelf();
    j["value"] = p.value;
    j["timer"] = ShortestFloat(p.timer);
    j["text"] = TextOf(p.txt);
    return j;
}

Json ButtonState(const game::UpgradeButton& b) {
    Json j;
    j["price"] = ShortestFloat(b.price);
    j["priceText"] = TextOf(b.priceText);
    // Kinds without an information text report null, and kinds without a maximum state report
    // false below, without the button's own field being read.
    j["infoText"] = b.HasInformation() ? TextOf(b.infoText) : Json();
    j["interactable"] = b.button && b.button->interactable;
    j["isMax"] = b.HasMaxState() && b.isMax;
    return j;
}

// The first button of each kind, awake or not.
std::map<const game::UpgradeKind*, const game::UpgradeButton*> UpgradeButtons(GameApp& app) {
    // Keyed by the kind's address, which is how ReportEconomy matches it with the kinds in
    // UpgradeKinds::Shown. emplace keeps the entry already there, so a second button of the same
    // kind is ignored.
    std::map<const game::UpgradeKind*, const game::UpgradeButton*> found;
    for (auto* object : app.world().Objects())
        if (const auto* b = object->GetComponent<game::UpgradeButton>())
            found.emplace(&b->kind(), b);
    return found;
}

void ReportEconomy(Json& state, GameApp& app) {
    if (auto* bank = Find<game::Bank>(app)) {
        state["money"] = ShortestFloat(bank->money);
        state["moneyText"] = TextOf(bank->moneyText);
        state["income"] = ShortestFloat(bank->income);
        state["isDouble"] = bank->isDouble;
    }
    if (auto* row = Find<game::PrintersManager>(app)) {
        state["printersCount"] = row->printersCount;
        Json printers = Json::array();
        // Empty slots are skipped, so a place in the list is not a slot number: when slot 1 has no
        // printer, the printer in slot 2 can be entry 1.
        for (int i = 0; i < row->SlotCount(); ++i)
            if (auto* p = row->PrinterAt(i))
                printers.push_back(PrinterState(*p));
        state["printers"] = std::move(printers);
        // Stays null when no camera is active. The loop does not stop at the first active one, so
        // the highest index wins: with 0 and 2 active the field is 2.
        Json camera;
        for (size_t i = 0; i < row->cams.size(); ++i)
            if (row->cams[i] && row->cams[i]->activeSelf())
                camera = static_cast<int>(i);
        state["camera"] = camera;
    }
    Json buttons = Json::object();
    const auto sold = UpgradeButtons(app);
    // Walks the shown kinds rather than the map, whose order follows addresses and could change
    // from run to run. Kinds without a button are left out.
    for (const auto* kind : game::UpgradeKinds::Shown())
        if (const auto it = sold.find(kind); it != sold.end())
            buttons[kind->pressName] = ButtonState(*it->second);
    if (!buttons.empty())
        state["buttons"] = std::move(buttons);
}

void ReportVibration(Json& state, GameApp& app) {
    if (auto* gate = Find<game::VibrationManager>(app))
        state["vibration"] = {{"off", gate->isOff}};
}

void ReportLoading(Json& state, GameApp& app) {
    auto* loader = Find<game::LoadScene>(app);
    auto* counter = Find<game::FakeLoadingText>(app);
    // Either object is enough for the field to appear; the half that is missing becomes null.
    if (!loader && !counter)
        return;
    Json loading;
    loading["bar"] = loader && loader->bar ? Json(ShortestFloat(loader->bar->value())) : Json();
    loading["text"] = counter ? TextOf(counter->_tmp) : Json();
    state["loading"] = std::move(loading);
}

std::optional<std::string> Tap(const std::vector<std::string>& args, CommandContext& ctx) {
    // The play field's centre is clear of the UI at the top and the button bar.
    engine::Vector2 point{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
    // A single argument ends in the usage error. Bad points return before input is queued or a
    // frame is run, so a refused tap leaves the game as it was.
    if (args.size() == 2) {
        const auto x = ParseNumber(args[0]);
        const auto y = ParseNumber(args[1]);
        if (!x || !y)
            return "X and Y must be numbers";
        // The far edges count as on the screen: X equal to the width is accepted.
        if (*x < 0 || *x > engine::Screen::width() || *y < 0 || *y > engine::Screen::height())
            return "the point must be on the " + std::to_string(engine::Screen::width()) + " x " +
                   std::to_string(engine::Screen::height()) + " screen";
        point = {static_cast<float>(*x), static_cast<float>(*y)};
    } else if (!args.empty()) {
        return "takes no arguments or a screen point X Y";
    }
    auto& input = ctx.app.world().input();
    // The frame run between the two events lets the game see the pointer held down before it is
    // released. If the run stops in that frame, the second RunFrames does nothing.
    input.QueuePointerDown(point);
    ctx.runner.RunFrames(1);
    input.QueuePointerUp(point);
    ctx.runner.RunFrames(1);
    return std::nullopt;
}

}  // namespace

void RegisterEconomyCommands(ScriptParts& parts) {
    parts.commands().Add(
        "tap",
        "tap [X Y]       pointer down at a screen point (default: the play field's centre) "
        "and up the next frame; runs those two frames",
        Tap);
    parts.AddStateReporter(ReportEconomy);
    parts.AddStateReporter(ReportVibration);
    parts.AddStateReporter(ReportLoading);
}

}  // namespace app
