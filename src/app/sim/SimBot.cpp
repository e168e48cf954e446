#include "app/sim/SimBot.h"

#include <limits>

#include "app/headless/ScriptCommands.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/base_system/Bank.h"
#include "game/buttons/UpgradeButton.h"

namespace app {

namespace {

// A person takes a moment between decisions.
constexpr double DECISION_INTERVAL = 0.5;

bool Shown(engine::World& world, const char* name, bool mustBeInteractable) {
    for (auto* object : world.Objects()) {
        if (object->name() != name || !object->activeInHierarchy())
            continue;
        if (object->transform()->lossyScale().x <= 0.01f)
            continue;  // a panel scaled away
        auto* button = object->GetComponent<engine::Button>();
        if (button && (!mustBeInteractable || button->interactable))
            return true;
    }
    return false;
}

}  // namespace

std::optional<BotKind> ParseBotKind(const std::string& name) {
    if (name == "greedy")
        return BotKind::Greedy;
    if (name == "tapper")
        return BotKind::Tapper;
    if (name == "idle")
        return BotKind::Idle;
    return std::nullopt;
}

const char* BotKindName(BotKind kind) {
    switch (kind) {
        case BotKind::Greedy:
            return "greedy";
        case BotKind::Tapper:
            return "tapper";
        case BotKind::Idle:
            return "idle";
    }
    return "greedy";
}

SimBot::SimBot(BotKind kind, unsigned seed, float tapsPerSecond)
    : botKind(kind), random(seed), tapInterval(tapsPerSecond > 0 ? 1.0f / tapsPerSecond : 1.0f) {}

double SimBot::TakeSpent() {
    const double out = spent;
    spent = 0;
    return out;
}

void SimBot::Act(GameApp& app) {
    if (botKind == BotKind::Idle)
        return;
    engine::World& world = app.world();
    const double now = world.time().realtimeSinceStartup;
    if (botKind == BotKind::Tapper)
        Tap(app);
    if (now < nextDecision)
        return;
    // A little jitter keeps the bot from acting in lockstep with the game's own timers.
    std::uniform_real_distribution<double> jitter(0.0, 0.1);
    nextDecision = now + DECISION_INTERVAL + jitter(random);
    if (Shown(world, "consent_accept", true)) {
        PressButton("consent_accept", app);
        return;
    }
    TakeRewards(app);
    Buy(app);
}

void SimBot::TakeRewards(GameApp& app) {
    engine::World& world = app.world();
    if (Shown(world, "reward_claim", true)) {
        PressButton("reward_claim", app);
        return;
    }
    if (Shown(world, "double_income", true))
        PressButton("double_income", app);
}

void SimBot::Buy(GameApp& app) {
    engine::World& world = app.world();
    auto* bank = world.FindFirstObjectByType<game::Bank>();
    if (!bank)
        return;
    game::UpgradeButton* cheapest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (auto* object : world.Objects()) {
        auto* upgrade = object->GetComponent<game::UpgradeButton>();
        if (!upgrade || !upgrade->button || !upgrade->isActiveAndEnabled())
            continue;
        if (!upgrade->button->interactable || upgrade->isMax)
            continue;
        if (upgrade->price < best) {
            best = upgrade->price;
            cheapest = upgrade;
        }
    }
    if (!cheapest)
        return;
    const float before = bank->money;
    if (PressButton(cheapest->button->gameObject()->name(), app))
        return;
    if (bank->money < before) {
        spent += before - bank->money;
        ++purchaseCount;
    }
}

void SimBot::Tap(GameApp& app) {
    engine::World& world = app.world();
    if (!world.FindFirstObjectByType<game::Bank>())
        return;
    const engine::Vector2 centre{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
    if (tapHeld) {
        world.input().QueuePointerUp(centre);
        tapHeld = false;
        return;
    }
    const double now = world.time().realtimeSinceStartup;
    if (now < nextTap)
        return;
    nextTap = now + tapInterval;
    world.input().QueuePointerDown(centre);
    tapHeld = true;
    ++tapCount;
}

}  // namespace app
