/*
 * Plays the game for the simulator through button presses and pointer taps. Act runs once a frame;
 * a bot made from a segment goes on to ActAsPlayer, the others follow their kind. Tapping has its
 * own timer and comes first; then, once nextDecision is due, the bot answers a consent prompt
 * before it looks at reward offers and purchases. Chance comes from one generator, so adding,
 * removing or moving a draw changes what the same seed plays.
 */
#include "app/sim/SimBot.h"

#include <limits>
#include <string_view>

#include "app/headless/ScriptCommands.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "sdk/attribution/LtvCollector.h"

namespace app {

namespace {

// A person takes a moment between decisions.
constexpr double DECISION_INTERVAL = 0.5;
// How often the session player takes a reward-window offer, and how far its sessions
// stray from their set length.
constexpr double OFFER_TAKE_CHANCE = 0.5;
constexpr double SESSION_SPREAD = 0.25;
// A player who turned the boost down thinks again after this much play.
constexpr double BOOST_RETHINK = 60;
constexpr double LEAST_REACTION = 0.05;

// Looks through the objects of that name for one that is active, not scaled down to 0.01 or less,
// and has a Button, which must also be interactable if the caller asks so. Several objects can
// share a name, so one that fails does not end the search.
bool Shown(GameApp& app, SceneObjects& scene, std::string_view name, bool mustBeInteractable) {
    for (auto* object : scene.Named(app, name)) {
        if (!object->activeInHierarchy())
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
    if (name == "session")
        return BotKind::Session;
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
        case BotKind::Session:
            return "session";
    }
    return "greedy";
}

SimBot::SimBot(BotKind kind, unsigned seed, float tapsPerSecond)
    : botKind(kind), random(seed), tapInterval(tapsPerSecond > 0 ? 1.0f / tapsPerSecond : 1.0f) {}

// random is set up before the body runs, so the tap rate is the first draw from the player's
// stream. A rate of 4 gives an interval of 0.25 s; a rate of 0 or less gives 0, which ActAsPlayer
// takes as a player who does not tap.
SimBot::SimBot(const Segment& from, unsigned seed)
    : botKind(BotKind::Greedy),
      random(PlayerRandom(seed, from.name)),
      tapInterval(0),
      segment(from) {
    const double taps = from.tapsPerSecond.Draw(random);
    tapInterval = taps > 0 ? static_cast<float>(1 / taps) : 0;
}

double SimBot::TakeSpent() {
    const double out = spent;
    spent = 0;
    return out;
}

// Clears what belongs to the old game's clock and screen: a nextDecision left at 600 would hold
// the bot still for the first 600 seconds of the new game. The random stream, the totals and
// rewardedSeen stay, as they run on across sessions.
void SimBot::NewSession() {
    nextDecision = 0;
    nextTap = 0;
    tapHeld = false;
    takesOffer.reset();
    pending = Placement::None;
    bannerSince.reset();
    boostDeclinedUntil = -1;
}

// A mean of 600 s gives a length between 450 and 750 s.
double SimBot::DrawSessionLength(double meanSeconds) {
    std::uniform_real_distribution<double> spread(1 - SESSION_SPREAD, 1 + SESSION_SPREAD);
    return meanSeconds * spread(random);
}

void SimBot::Act(GameApp& app, SceneObjects& scene, double playedBefore) {
    if (segment) {
        ActAsPlayer(app, scene, playedBefore);
        return;
    }
    if (botKind == BotKind::Idle)
        return;
    engine::World& world = app.world();
    const double now = world.time().realtimeSinceStartup;
    if (botKind == BotKind::Tapper)
        Tap(app, scene);
    if (now < nextDecision)
        return;
    // A little jitter keeps the bot from acting in lockstep with the game's own timers.
    std::uniform_real_distribution<double> jitter(0.0, 0.1);
    nextDecision = now + DECISION_INTERVAL + jitter(random);
    if (Shown(app, scene, "consent_accept", true)) {
        PressButton("consent_accept", app);
        return;
    }
    TakeRewards(app, scene);
    Buy(app, scene, playedBefore);
}

void SimBot::ActAsPlayer(GameApp& app, SceneObjects& scene, double playedBefore) {
    engine::World& world = app.world();
    const double now = world.time().realtimeSinceStartup;
    if (tapInterval > 0)
        Tap(app, scene);
    if (now < nextDecision)
        return;
    nextDecision = now + std::max(LEAST_REACTION, segment->reactionSeconds.Draw(random));
    // Ads are counted before any new press, so pending still names the button pressed at an
    // earlier decision.
    CountAds(app, now);
    if (Shown(app, scene, "consent_accept", true)) {
        PressButton("consent_accept", app);
        return;
    }
    if (Shown(app, scene, "reward_claim", true)) {
        // The window can stay up over several decisions. Keeping the first draw stops a refused
        // offer from being drawn again and taken later.
        if (!takesOffer)
            takesOffer = std::bernoulli_distribution(segment->lumpSumChance)(random);
        if (*takesOffer)
            pending = Placement::LumpSum;
        PressButton(*takesOffer ? "reward_claim" : "reward_close", app);
        return;
    }
    takesOffer.reset();
    if (now >= boostDeclinedUntil && Shown(app, scene, "double_income", true)) {
        if (std::bernoulli_distribution(segment->boostChance)(random)) {
            pending = Placement::Boost;
            PressButton("double_income", app);
        } else {
            // Without this pause the chance would be drawn at every decision, and even a small
            // boostChance would soon come up.
            boostDeclinedUntil = now + BOOST_RETHINK;
        }
    }
    if (segment->buys)
        Buy(app, scene, playedBefore);
}

// The game counts rewarded ads without saying where they were shown; the player knows
// which button it pressed for the one that came.
void SimBot::CountAds(GameApp& app, double now) {
    if (auto* ltv = Brevalt::SDK::LtvCollector::Instance) {
        // The count runs on across restarts; a restarted game reads 0 until it has loaded it.
        const int rewarded = ltv->GetTotalRewardedAdsViewed();
        // The first look moves rewardedSeen from -1 to the game's count and adds nothing; a later
        // step from 3 to 5 adds 2. A restarted game that reads 0 is not above rewardedSeen, so ads
        // counted earlier are not counted again.
        if (rewarded > rewardedSeen) {
            if (rewardedSeen >= 0)
                (pending == Placement::LumpSum ? lumpSums : boosts) += rewarded - rewardedSeen;
            pending = Placement::None;
            rewardedSeen = rewarded;
        }
    }
    bool banner = false;
    constexpr std::string_view BANNER = "BannerText";
    for (auto* object : app.world().Objects())
        if (std::string_view(object->name()) == BANNER && object->activeInHierarchy()) {
            banner = true;
            break;
        }
    // Time since the last look counts if the banner was up at that look. Looks at 10, 12 and 15 s
    // with the banner seen at 10 and 12 add 2 and then 3 seconds.
    if (bannerSince)
        bannerTime += now - *bannerSince;
    bannerSince.reset();
    if (banner)
        bannerSince = now;
}

void SimBot::TakeRewards(GameApp& app, SceneObjects& scene) {
    if (Shown(app, scene, "reward_claim", true)) {
        if (botKind == BotKind::Session) {
            if (!takesOffer) {
                std::bernoulli_distribution take(OFFER_TAKE_CHANCE);
                takesOffer = take(random);
            }
            PressButton(*takesOffer ? "reward_claim" : "reward_close", app);
            return;
        }
        PressButton("reward_claim", app);
        return;
    }
    takesOffer.reset();
    if (Shown(app, scene, "double_income", true))
        PressButton("double_income", app);
}

void SimBot::Buy(GameApp& app, SceneObjects& scene, double playedBefore) {
    engine::World& world = app.world();
    auto* bank = scene.ActiveBank(app);
    if (!bank)
        return;
    game::UpgradeButton* cheapest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (auto* upgrade : scene.Upgrades(app)) {
        if (!upgrade->button || !upgrade->isActiveAndEnabled())
            continue;
        if (!upgrade->button->interactable || upgrade->isMax)
            continue;
        // Strictly less, so of two upgrades at the same price the first in the list is bought.
        if (upgrade->price < best) {
            best = upgrade->price;
            cheapest = upgrade;
        }
    }
    if (!cheapest)
        return;
    const float before = bank->money;
    const float price = cheapest->price;
    const std::string name = cheapest->button->gameObject()->name();
    if (PressButton(name, app))
        return;
    // A purchase counts only if the balance fell. spent takes the actual fall, while the log keeps
    // the price read before the press.
    if (bank->money < before) {
        spent += before - bank->money;
        ++purchaseCount;
        log.push_back({playedBefore + world.time().realtimeSinceStartup, name, price, before});
    }
}

void SimBot::Tap(GameApp& app, SceneObjects& scene) {
    engine::World& world = app.world();
    if (!scene.ActiveBank(app))
        return;
    const engine::Vector2 centre{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
    // A tap is a press in one call and a release in the next, so it takes at least two frames
    // however short tapInterval is.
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
