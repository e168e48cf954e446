/*
 * Turns differences between successive paints into feedback events and brief effects. Observe
 * compares the World with what the previous call remembered, through five watchers that run while
 * `money` and `doubling` still hold the old values, then retires finished effects and works out
 * the drop offsets. Emit records an event and tells listeners, Float adds a rising number, and
 * both stay silent while `learning` is set. The paint and query methods are const and measure age
 * against `now`, the time of the last Observe, so that call has to come first in a paint.
 */
#include "app/sdl/GameFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/TapMoney.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

constexpr size_t KEPT_HISTORY = 100;
// Canvas distance a number of FLOAT_SIZE climbs in its lifetime. PaintScene scales it with the
// text size, so one of BIG_FLOAT_SIZE climbs 110 * 64 / 46, about 153.
constexpr float FLOAT_RISE = 110;
constexpr float FLOAT_SIZE = 46;
constexpr float BIG_FLOAT_SIZE = 64;
// World units above its place at which a new printer starts to fall.
constexpr float DROP_HEIGHT = 2.5f;
// Taps closer together than this share one number; each tap restarts the wait.
constexpr double TAP_RUN_SECONDS = 0.3;
constexpr Color GAIN{0.55f, 1, 0.55f, 1};
constexpr Color GOLD{1, 0.84f, 0.25f, 1};
constexpr Color NOTE_GREEN{0.7f, 0.9f, 0.66f, 1};
constexpr Color BANNER_PANEL{0.13f, 0.16f, 0.27f, 0.97f};
constexpr Color SHADOW{0, 0, 0, 0.35f};
constexpr Color WHITE{1, 1, 1, 1};

Vector2 Centre(const engine::RectTransform::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// A null object, or one without a RectTransform, gives the middle of the screen, so an event has a
// point to show at either way.
Vector2 CentreOf(const engine::GameObject* object) {
    if (const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr)
        return Centre(rect->ScreenRect());
    return {engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
}

Color Faded(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

// Quick start, gentle stop: t = 0.5 already gives 0.75. Callers keep t within 0..1, because past 1
// the curve turns back down.
float EaseOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

// The face a note shows once stamped (its denomination), or -1 before the stamp.
int ShownFace(const engine::GameObject* note) {
    // The index of the first active child is the result, and WatchNotes multiplies it by the
    // income, so the order of the children carries meaning.
    const auto& faces = note->transform()->children();
    for (size_t k = 0; k < faces.size(); ++k)
        if (faces[k]->gameObject()->activeSelf())
            return static_cast<int>(k);
    return -1;
}

bool IsNote(const engine::GameObject* object) {
    const auto* r = object->GetComponent<engine::Renderer>();
    return r && r->shape == engine::MeshShape::Note;
}

}  // namespace

// Listeners get a reference to the entry kept in `seen`, not a copy of their own. Trimming takes
// entries from the front, which leaves the newest one and references to it intact.
void GameFeedback::Emit(FeedbackKind kind, std::string text, Vector2 at) {
    if (learning)
        return;
    seen.push_back({kind, std::move(text), at});
    while (seen.size() > KEPT_HISTORY)
        seen.pop_front();
    onFeedback.Invoke(seen.back());
}

void GameFeedback::Float(std::string text, Vector2 at, float size) {
    if (learning)
        return;
    // Entries are appended with the current time, so the deque stays sorted by age; both the limit
    // here and the expiry in Observe rely on that and drop from the front.
    floating.push_back({std::move(text), at, now, size});
    while (floating.size() > MOST_FLOATING)
        floating.pop_front();
}

void GameFeedback::Observe(const engine::World& world) {
    now = world.time().realtimeSinceStartup;
    const auto* bank = world.FindFirstObjectByType<game::Bank>(true);
    // The bank's address stands for the scene. A different bank, or the change from one to none,
    // mutes this pass and discards what was remembered, so pointers from the former scene are not
    // compared or drawn.
    learning = bank != scene;
    if (learning) {
        // A new scene (or none): learn what it holds; none of it is news.
        scene = bank;
        stamped.clear();
        tapPlays.clear();
        prices.clear();
        slots.clear();
        floating.clear();
        flights.clear();
        dropSince.clear();
        flashSince.clear();
        banner.clear();
        popSince = -1;
        level = 0;
        windowOpen = false;
        // Taking the new bank's values now keeps the comparisons below from seeing a jump between
        // two scenes' money.
        if (bank) {
            money = bank->money;
            doubling = bank->isDouble;
        }
    }
    if (!bank) {
        offsets.clear();
        return;
    }
    // The watchers must run before `money` and `doubling` are refreshed: WatchLevelAndRewards
    // needs the old values to notice a boost starting or a reward being paid.
    WatchNotes(world);
    WatchTaps(world);
    WatchButtons(world);
    WatchPrinters(world);
    WatchLevelAndRewards(world);
    // Each rise restarts the pop, so steady income keeps the text moving; spending does not
    // trigger it.
    if (bank->money > money && !learning)
        popSince = now;
    money = bank->money;
    doubling = bank->isDouble;
    learning = false;

    // The oldest number is in front, so the loop can stop at the first one still alive.
    while (!floating.empty() && now - floating.front().since > FLOAT_SECONDS)
        floating.pop_front();
    std::erase_if(flights, [&](const Flight& f) { return now - f.since > FLIGHT_SECONDS; });
    offsets.clear();
    for (auto it = dropSince.begin(); it != dropSince.end();) {
        const double t = (now - it->second) / DROP_SECONDS;
        if (t >= 1) {
            it = dropSince.erase(it);
            continue;
        }
        // What is left of the fall. Halfway through DROP_SECONDS, EaseOut gives 0.75, so 0.25 is
        // left and the printer hangs 2.5 * 0.25 = 0.625 units up. Once finished, its entry goes
        // and no offset is written.
        const float left = 1 - EaseOut(static_cast<float>(std::max(0.0, t)));
        offsets[it->first] = {0, DROP_HEIGHT * left, 0};
        ++it;
    }
}

// Reports each note that went from no active face to an active one since the last paint. The map
// is rebuilt from the active notes, so a note that is deactivated is forgotten and counts as
// unstamped when it comes back.
void GameFeedback::WatchNotes(const engine::World& world) {
    const auto* bank = static_cast<const game::Bank*>(scene);
    std::unordered_map<const engine::GameObject*, bool> now_stamped;
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy() || !IsNote(object))
            continue;
        const int face = ShownFace(object);
        const bool isStamped = face >= 0;
        // Recorded before the projection can fail, so a stamp that has no point on the canvas is
        // passed over once and not reported late.
        now_stamped[object] = isStamped;
        const auto before = stamped.find(object);
        const bool wasStamped = before != stamped.end() && before->second;
        if (!isStamped || wasStamped)
            continue;
        // The bank's own reckoning of a printed note.
        float amount = static_cast<float>(face) * bank->income;
        // Face 5 at an income of 2 makes 10, or 20 while income is doubled.
        if (bank->isDouble)
            amount *= 2;
        const Vector3 at = object->transform()->position();
        const auto point = ScenePainter::Project(world, at);
        if (!point)
            continue;
        const std::string text = "+$" + game::Bank::FormatMoney(amount);
        const float scale = ScenePainter::LabelScale(world, at);
        // The label scale for the note's position shrinks or grows the number and its gap above
        // the note together.
        Float(text, {point->x, point->y + 40 * scale}, FLOAT_SIZE * scale);
        Emit(FeedbackKind::Stamp, text, *point);
    }
    // PaintScene follows these pointers for the \"x2\" marks, so it has to run while the objects
    // seen here still exist.
    stamped = std::move(now_stamped);
}

// Detects a tap by a changed play count on the tap effect, and places the number where that effect
// stands.
void GameFeedback::WatchTaps(const engine::World& world) {
    const auto* bank = static_cast<const game::Bank*>(scene);
    const auto* tap = world.FindFirstObjectByType<game::TapMoney>(true);
    if (!tap || !tap->clickEffect)
        return;
    const auto* effect = tap->clickEffect;
    // A reference into the map: the assignment at the end of the method updates the stored count,
    // also when learning or when the point could not be projected.
    auto& plays = tapPlays[effect];
    if (effect->playCount != plays && !learning) {
        const auto point =
            ScenePainter::Project(world, effect->gameObject()->transform()->position());
        const float paid = bank->isDouble ? 2.0f : 1.0f;
        const std::string text = "+$" + game::Bank::FormatMoney(paid);
        if (point) {
            // Quick taps add up in one number instead of a pile of them.
            const bool run = tapRunSince >= 0 && now - tapRunSince < TAP_RUN_SECONDS &&
                             !floating.empty() && floating.back().tap;
            // Three quick taps while doubled show 2, then 4, then 6 in the same number. A stamp's
            // number added in between ends the run, because the newest entry is then no longer a
            // tap.
            tapRunTotal = run ? tapRunTotal + paid : paid;
            if (run) {
                // Only the text changes; the number keeps its place and start time, so a long run
                // moves on to a fresh one when this one expires.
                floating.back().text = "+$" + game::Bank::FormatMoney(tapRunTotal);
            } else {
                Float(text, {point->x, point->y + 30}, FLOAT_SIZE);
                if (!floating.empty())
                    floating.back().tap = true;
            }
            tapRunSince = now;
            // The event carries this tap's own amount, not the running total.
            Emit(FeedbackKind::Tap, text, *point);
        }
    }
    plays = effect->playCount;
}

// A price that rose since the last paint is taken as a purchase. The first sight of a button only
// stores its price, and a price that falls or stays is not reported.
void GameFeedback::WatchButtons(const engine::World& world) {
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed())
            continue;
        const auto* button = object->GetComponent<game::UpgradeButton>();
        if (!button)
            continue;
        const auto before = prices.find(button);
        if (before != prices.end() && button->price > before->second && !learning) {
            flashSince[object] = now;
            Emit(FeedbackKind::Purchase, object->name(), CentreOf(object));
        }
        prices[button] = button->price;
    }
}

void GameFeedback::WatchPrinters(const engine::World& world) {
    const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
    if (!row)
        return;
    // Slots are matched by index between paints. If the number of printers changed, indexes no
    // longer match, so the new state is stored without comparison.
    std::vector<SlotLook> looks(row->printers.size());
    for (size_t i = 0; i < row->printers.size(); ++i) {
        looks[i].active = row->IsActive(static_cast<int>(i));
        looks[i].position = row->printers[i]->transform()->position();
    }
    if (!learning && slots.size() == looks.size()) {
        std::vector<Vector3> closed, kept;
        for (size_t i = 0; i < looks.size(); ++i) {
            if (slots[i].active && !looks[i].active)
                closed.push_back(slots[i].position);
            if (!slots[i].active && looks[i].active)
                dropSince[row->printers[i]] = now;
            if (slots[i].active && looks[i].active)
                kept.push_back(looks[i].position);
        }
        // A merge needs both a printer that closed and one that stayed active. With three closed
        // and two kept, the flights go to kept 0, 1 and 0 again; the 1.2 lifts both ends above the
        // printers' positions.
        if (!closed.empty() && !kept.empty()) {
            // the pooled notes go to the printers that hold them now
            for (size_t k = 0; k < closed.size(); ++k)
                flights.push_back({closed[k] + Vector3{0, 1.2f, 0},
                                   kept[k % kept.size()] + Vector3{0, 1.2f, 0}, now});
            const auto point = ScenePainter::Project(world, kept.front());
            Emit(FeedbackKind::Merge, "merge",
                 point.value_or(
                     Vector2{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f}));
        }
    }
    slots = std::move(looks);
}

void GameFeedback::WatchLevelAndRewards(const engine::World& world) {
    const auto* bank = static_cast<const game::Bank*>(scene);
    if (const auto* levels = world.FindFirstObjectByType<game::LevelManager>(true)) {
        const int current = levels->CurrentLevel();
        // Level 0 means none has been read yet, so the first reading raises no banner.
        if (level != 0 && current > level && !learning) {
            banner = "LEVEL " + std::to_string(current);
            bannerSince = now;
            Emit(FeedbackKind::LevelUp, banner,
                 {engine::Screen::width() / 2.0f, engine::Screen::height() * 0.62f});
        }
        level = current;
    }
    if (const auto* boost = world.FindFirstObjectByType<game::DoubleIncomeButton>(true))
        if (boost->isDouble && !doubling && !learning)
            Emit(FeedbackKind::Reward, "x2 INCOME", CentreOf(boost->gameObject()));
    if (const auto* window = world.FindFirstObjectByType<game::IntersetialWindowManager>(true)) {
        const bool open = window->IsOpen();
        // Closing alone is not a reward: the window must have been open last paint and the money
        // must have grown since. The amount shown is that growth.
        if (windowOpen && !open && bank->money > money && !learning) {
            const Vector2 at =
                bank->moneyText ? CentreOf(bank->moneyText->gameObject()) : CentreOf(nullptr);
            const std::string text = "+$" + game::Bank::FormatMoney(bank->money - money);
            Float(text, {at.x, at.y - 140}, BIG_FLOAT_SIZE);
            Emit(FeedbackKind::Reward, text, at);
        }
        windowOpen = open;
    }
}

float GameFeedback::MoneyTextScale() const {
    if (popSince < 0)
        return 1;
    const double t = (now - popSince) / POP_SECONDS;
    if (t < 0 || t >= 1)
        return 1;
    // Half a sine wave: the scale goes from 1 up to 1.14 at 0.125 s and is back at 1 after 0.25 s,
    // so the text returns without a jump.
    return 1 + 0.14f * static_cast<float>(std::sin(t * 3.14159265358979));
}

float GameFeedback::Flash(const engine::GameObject* button) const {
    const auto it = flashSince.find(button);
    if (it == flashSince.end())
        return 0;
    const double t = (now - it->second) / FLASH_SECONDS;
    // Fades in a straight line: 0.07 s after the purchase, a fifth of FLASH_SECONDS, the strength
    // is 0.8.
    return t < 0 || t >= 1 ? 0 : static_cast<float>(1 - t);
}

void GameFeedback::PaintScene(const engine::World& world, DisplayList& list) const {
    for (const auto& f : flights) {
        const float t =
            EaseOut(static_cast<float>(std::clamp((now - f.since) / FLIGHT_SECONDS, 0.0, 1.0)));
        Vector3 p = Vector3::Lerp(f.from, f.to, t);
        // Zero at both ends and 2.5 units at t = 0.5, so the path still starts and lands exactly
        // on the two printers.
        p.y += 2.5f * 4 * t * (1 - t);  // an arc
        const auto at = ScenePainter::Project(world, p);
        if (!at)
            continue;
        const float ppu = ScenePainter::PixelsPerUnit(world, p);
        // The lower limits keep a bundle visible when the projection makes a unit very small.
        const float w = std::max(24.0f, 0.55f * ppu), h = std::max(12.0f, 0.3f * ppu);
        for (int k = 0; k < 3; ++k) {
            const engine::RectTransform::Rect r{at->x - w / 2 + k * 6.0f, at->y - h / 2 + k * 5.0f,
                                                w, h};
            list.AddRect({r.x + 3, r.y - 3, w, h}, SHADOW, 3);
            list.AddRect(r, NOTE_GREEN, 3);
        }
    }
    if (doubling)
        for (const auto& [note, isStamped] : stamped) {
            if (!isStamped)
                continue;
            const auto at = ScenePainter::Project(world, note->transform()->position());
            if (!at)
                continue;
            const engine::RectTransform::Rect r{at->x + 22, at->y + 8, 52, 32};
            list.AddRect(r, GOLD, 10);
            list.AddText(r, "x2", 24, {0.2f, 0.12f, 0, 1});
        }
    for (const auto& f : floating) {
        const float t = static_cast<float>(std::clamp((now - f.since) / FLOAT_SECONDS, 0.0, 1.0));
        // Opaque for the first 60% of its life, then fading: at t = 0.8 alpha is 0.5.
        const float alpha = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
        const float size = f.size;
        // An estimate from the character count, with no font measured: \"+$12\" at size 46 gets
        // 0.75 * 46 * 4 + 40 = 178. The box is centred on the point.
        const float width = size * 0.75f * static_cast<float>(f.text.size()) + 40;
        const engine::RectTransform::Rect box{f.at.x - width / 2,
                                              f.at.y + FLOAT_RISE * size / FLOAT_SIZE * EaseOut(t),
                                              width, size * 1.5f};
        list.AddText({box.x + 3, box.y - 3, box.width, box.height}, f.text, size,
                     Faded({0, 0, 0, 0.6f}, alpha));
        // The colour follows the boost as it is now, so numbers already in the air change colour
        // when it starts or ends.
        list.AddText(box, f.text, size, Faded(doubling ? GOLD : GAIN, alpha));
    }
}

void GameFeedback::PaintBanner(DisplayList& list) const {
    if (banner.empty() || bannerSince < 0)
        return;
    const double t = (now - bannerSince) / BANNER_SECONDS;
    if (t < 0 || t >= 1)
        return;
    // Of the two seconds, the first 0.24 grow the panel and its text from nothing and the last 0.4
    // fade everything out.
    const float grow = t < 0.12 ? EaseOut(static_cast<float>(t / 0.12)) : 1;
    const float alpha = t > 0.8 ? static_cast<float>(1 - (t - 0.8) / 0.2) : 1;
    const float w = 760 * grow, h = 220 * grow;
    const float cx = engine::Screen::width() / 2.0f, cy = engine::Screen::height() * 0.62f;
    const engine::RectTransform::Rect panel{cx - w / 2, cy - h / 2, w, h};
    list.AddRect({panel.x + 8, panel.y - 10, w, h}, Faded(SHADOW, alpha), 36);
    list.AddRect(panel, Faded(BANNER_PANEL, alpha), 36);
    list.AddText({panel.x, panel.y + h * 0.52f, w, h * 0.42f}, "LEVEL UP!", 48 * grow,
                 Faded(GOLD, alpha));
    list.AddText({panel.x, panel.y + h * 0.08f, w, h * 0.5f}, banner, 96 * grow,
                 Faded(WHITE, alpha));
}

}  // namespace app
