/*
 * Paints the game's HUD controls from code and words their texts, from what the world holds at the
 * moment of the paint. BeginPaint must run first: it clears and refills the tables that give an
 * object its role, an upgrade button its look and a button's texts their button, along with shared
 * figures such as income and time left. The query and paint methods then look the object up by
 * address, so those tables hold for one paint. PaintImage replaces an object's picture, ShownText
 * words its text, and PaintOver adds hints, badges and clocks.
 */
#include "app/present/GameHudSkin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/present/UiPainter.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "game/FingerGuide.h"
#include "game/MoneyFormat.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"
#include "game/level/LevelManager.h"
#include "game/load_scene/FakeLoadingText.h"
#include "game/load_scene/LoadScene.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace app {

namespace {

using engine::Color;
using Rect = engine::RectTransform::Rect;

// The palette: deep navy panels, green for buying, orange for the ad boost, gold for
// doubled money, slate for what cannot be used now.
constexpr Color SHADOW{0, 0, 0, 0.38f};
constexpr Color BUY{0.16f, 0.64f, 0.42f, 1};
constexpr Color BUY_LIP{0.08f, 0.38f, 0.25f, 1};
constexpr Color SLATE{0.25f, 0.28f, 0.35f, 1};
constexpr Color SLATE_LIP{0.15f, 0.17f, 0.22f, 1};
constexpr Color BOOST{0.98f, 0.6f, 0.12f, 1};
constexpr Color BOOST_LIP{0.68f, 0.35f, 0.04f, 1};
constexpr Color GOLD{1, 0.84f, 0.25f, 1};
constexpr Color PANEL{0.12f, 0.15f, 0.26f, 1};
constexpr Color PILL{0.05f, 0.06f, 0.1f, 0.92f};
constexpr Color HINT{1, 0.86f, 0.45f, 1};
constexpr Color SKIN{1, 0.83f, 0.66f, 1};
constexpr Color SKIN_LINE{0.42f, 0.27f, 0.17f, 1};
constexpr Color ICON_BACK{0.17f, 0.19f, 0.26f, 1};
constexpr Color ICON{0.9f, 0.93f, 1, 1};
constexpr Color OFF_STROKE{0.92f, 0.22f, 0.22f, 1};
// A finished button: deep violet in a gold rim.
constexpr Color DONE{0.33f, 0.22f, 0.58f, 1};
constexpr Color DONE_LIP{0.19f, 0.12f, 0.36f, 1};
constexpr Color TAG{0, 0, 0, 0.28f};
// Lies behind a price the balance does not cover, and then just when nothing else stops the
// button.
constexpr Color TAG_SHORT{0.62f, 0.12f, 0.12f, 0.85f};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color SOFT{0.85f, 0.9f, 1, 0.9f};
constexpr Color COIN_LINE{0.72f, 0.5f, 0.05f, 1};
// How much of the lip shows under a button's face. Screen y grows upward here, so the face starts
// this far above the bottom edge.
constexpr float LIP = 8;

// Alpha is left alone, so a darkened lip stays as opaque as the face it was made from.
Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// t runs from 0 (all a) to 1 (all b) and is not clamped. BOOST and GOLD at 0.5 give 0.99, 0.72,
// 0.185.
Color Mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A fifth of the shorter side, capped by `most`: a 300 by 100 button gets 20, and from a shorter
// side of 140 on it stays at 28.
float Radius(const Rect& r, float most = 28) {
    return std::min(most, std::min(r.width, r.height) * 0.2f);
}

// Grows on all four sides about the same centre; a negative `by` shrinks, which is how the reward
// panel leaves its rim showing.
Rect Grown(const Rect& r, float by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Falls to the right and down. It has to be added before the shape it belongs to, as later entries
// lie over earlier ones.
void Shadow(const Rect& r, float radius, DisplayList& list) {
    list.AddRect({r.x + 4, r.y - 10, r.width, r.height}, SHADOW, radius);
}

// A button that stands on a darker lip; the face moves down onto it while held or flashing.
void RaisedFace(const Rect& r, Color face, Color lip, float flash, DisplayList& list,
                bool held = false) {
    const float radius = Radius(r);
    Shadow(r, radius, list);
    list.AddRect(r, lip, radius);
    // Holding wins over flashing and sinks the face the whole way; a flash of 0.5 sinks it by 4 of
    // the 8. The face keeps its height and slides, so its rounded corners do not change while it
    // moves.
    const float sink = held ? LIP : LIP * flash;
    list.AddRect({r.x, r.y + LIP - sink, r.width, r.height - LIP}, face, radius);
    // The white stops at 0.55 alpha, so the button's own colour still shows at the height of the
    // flash.
    if (flash > 0)
        list.AddRect({r.x, r.y + LIP - sink, r.width, r.height - LIP}, {1, 1, 1, 0.55f * flash},
                     radius);
}

// A small dark pill under or over a control saying why it cannot be used.
void Hint(const Rect& box, const std::string& text, DisplayList& list) {
    list.AddRect(box, PILL, box.height / 2);
    list.AddText({box.x + 8, box.y, box.width - 16, box.height}, text, box.height * 0.62f, HINT);
}

// A quadrilateral stroke from a to b, `width` wide.
void Stroke(engine::Vector2 a, engine::Vector2 b, float width, Color color, DisplayList& list) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Equal ends have no direction, and the division by the length below would fail.
    if (length <= 0)
        return;
    // The normal of the line, scaled to half the width, pushes the corners out to both sides. From
    // (0,0) to (10,0) with width 4 it is (0,2), giving corners at y 2 and y -2.
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    list.AddPolygon(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        color);
}

// A pointing hand, index finger up, drawn from rounded shapes with an outline, bobbing as
// if about to tap, with a ring pulsing at the fingertip.
void Hand(const Rect& r, double now, DisplayList& list) {
    // Swings by 6% of the height either way, a little under once a second.
    const float bob = static_cast<float>(std::sin(now * 5)) * r.height * 0.06f;
    const float w = r.width, h = r.height, x = r.x, y = r.y + bob;
    // Restarts each second: the ring grows from 0.18 to 0.43 of the width while its alpha falls
    // from 0.5 to 0, so the jump back to small is not seen.
    const float pulse = static_cast<float>(std::fmod(now, 1.0));
    const float ring = w * (0.18f + 0.25f * pulse);
    // Taken from r.y and not from the bobbing y: the ring stays on the spot to tap while the hand
    // moves. Its x is the middle of the index finger, 0.32 plus half of 0.2.
    const engine::Vector2 tip{x + w * 0.42f, r.y + h * 1.02f};
    list.AddRect({tip.x - ring, tip.y - ring, 2 * ring, 2 * ring}, {1, 1, 1, 0.5f * (1 - pulse)},
                 ring);
    const Rect shapes[] = {
        {x + w * 0.32f, y + h * 0.40f, w * 0.2f, h * 0.58f},   // index finger
        {x + w * 0.22f, y + h * 0.02f, w * 0.62f, h * 0.50f},  // palm
        {x + w * 0.50f, y + h * 0.36f, w * 0.16f, h * 0.24f},  // folded fingers
        {x + w * 0.64f, y + h * 0.34f, w * 0.16f, h * 0.22f},
        {x + w * 0.74f, y + h * 0.28f, w * 0.14f, h * 0.2f},
        {x + w * 0.08f, y + h * 0.22f, w * 0.24f, h * 0.16f},  // thumb
    };
    // All outlines go down before any fill. Where two shapes overlap, the fills then cover the
    // lines between them and the hand reads as one shape with a single outer line; outlining and
    // filling shape by shape would leave lines across the palm.
    for (const auto& s : shapes)
        list.AddRect(Grown(s, 4), SKIN_LINE, std::min(s.width, s.height) / 2 + 4);
    for (const auto& s : shapes)
        list.AddRect(s, SKIN, std::min(s.width, s.height) / 2);
    list.AddRect({x + w * 0.36f, y + h * 0.86f, w * 0.12f, h * 0.08f}, {1, 0.93f, 0.86f, 1},
                 w * 0.04f);  // the nail
}

// A phone with vibration marks on both sides.
void VibrationIcon(const Rect& r, DisplayList& list) {
    const float radius = Radius(r);
    Shadow(r, radius, list);
    list.AddRect(r, ICON_BACK, radius);
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const float pw = r.width * 0.32f, ph = r.height * 0.54f;
    list.AddRect({cx - pw / 2, cy - ph / 2, pw, ph}, ICON, pw * 0.18f);
    // Cuts the screen out of the phone in the background's colour, with more left below than
    // above.
    list.AddRect({cx - pw / 2 + 5, cy - ph / 2 + 10, pw - 10, ph - 22}, ICON_BACK, 3);
    for (int side : {-1, 1})
        for (int k = 1; k <= 2; ++k) {
            // The two marks on a side stand further out with k and get shorter: 0.40 of the
            // phone's height, then 0.25.
            const float x = cx + side * (pw / 2 + k * r.width * 0.08f);
            const float len = ph * (0.55f - 0.15f * k);
            list.AddRect({x - 3, cy - len / 2, 6, len}, ICON, 3);
        }
}

}  // namespace

// An empty price stays empty, so no lone "$" is shown.
std::string GameHudSkin::PriceWithUnit(const std::string& price) {
    return price.empty() ? price : "$" + price;
}

// "3" becomes "3.0 s" and "2.85" becomes "2.85 s"; an empty text and "MAX" are no figures and pass
// through. ShownText cuts the last two characters off again, so the unit must stay exactly a space
// and one letter.
std::string GameHudSkin::SpeedWithUnit(const std::string& seconds) {
    if (seconds.empty() || seconds == "MAX")
        return seconds;
    return (seconds.find('.') == std::string::npos ? seconds + ".0" : seconds) + " s";
}

// Reads the progress back out of the loading counter's text: "Loading...1,234/5,000" gives 0.2468.
// A text of another form gives no value, and SliderFraction then keeps the slider's own fraction.
std::optional<float> GameHudSkin::LoadedFraction(const std::string& text) {
    const auto slash = text.find('/');
    // The search from position 0 is a test for the prefix. The prefix has no slash in it, so a
    // slash found here is at 10 or later and the length `slash - 10` below cannot wrap around.
    if (text.rfind("Loading...", 0) != 0 || slash == std::string::npos)
        return std::nullopt;
    // Takes digits and drops commas. Any other character, a space included, makes the whole part
    // unreadable.
    auto number = [](std::string_view part) -> std::optional<double> {
        std::string digits;
        for (char c : part)
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (c != ',')
                return std::nullopt;
        // Without this, a part with no digits would reach std::stod as an empty string, which
        // throws.
        if (digits.empty())
            return std::nullopt;
        return std::stod(digits);
    };
    const auto done = number(std::string_view(text).substr(10, slash - 10));
    const auto total = number(std::string_view(text).substr(slash + 1));
    if (!done || !total)
        return std::nullopt;
    // A total of zero means there is nothing to load and counts as full, which also avoids the
    // division. The clamp holds the bar at its end if the count passes the total.
    return *total > 0 ? static_cast<float>(std::clamp(*done / *total, 0.0, 1.0)) : 1.0f;
}

// Rounds up, so 75.2 seconds read "1:16 left" and "0:00 left" comes just when no time remains.
// Negative time counts as zero.
std::string GameHudSkin::TimeLeft(float seconds) {
    const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d left", whole / 60, whole % 60);
    return buffer;
}

namespace {

// Income as the balance shows it under itself: "+$1.5/s", "+$12.5K/s".
std::string PerSecond(float money) {
    return "+$" + (money < 100 ? game::FormatTrimmed(money, 1) : game::FormatMoney(money)) + "/s";
}

}  // namespace

// Works out what a button should say beyond its price: `reason` is why it cannot be used now,
// `next` is what buying would bring. At most one of them is set. PaintOver draws the reason as a
// hint and ShownText appends the next value to the present one.
GameHudSkin::Look GameHudSkin::LookOf(const game::UpgradeButton& b,
                                      const engine::World& world) const {
    Look look;
    look.max = b.isMax;
    look.affordable = b.bank && b.bank->CheckMoney(b.price);
    // Nothing more to find for a finished button, nor for one that can be pressed and has no
    // information text. `affordable` is set before this, as the price tag's colour needs it in
    // these cases too.
    if (look.max || (b.button && b.button->interactable && !b.HasInformation()))
        return look;
    const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
    std::vector<const game::PrinterManager*> active;
    if (row)
        for (int i = 0; i < row->SlotCount(); ++i)
            if (row->IsActive(i))
                if (const auto* p = row->PrinterAt(i))
                    active.push_back(p);
    // Count the active printers that have nothing left to gain in value and in speed; a true
    // comparison adds one.
    int atTop = 0, atFastest = 0;
    for (const auto* p : active) {
        atTop += p->value >= p->maxValue;
        atFastest += !p->CheckSpeed();
    }
    // Having no active printers must not count as all being at the top, or an empty row would be
    // told "top note".
    const bool allAtTop = !active.empty() && atTop == static_cast<int>(active.size());
    const auto& kind = b.kind();
    // Compared by address, so this holds as long as Merge() hands out the one object that the
    // buttons refer to.
    if (&kind == &game::UpgradeKinds::Merge()) {
        if (row && !row->CanMerge())
            look.reason = allAtTop ? "top note" : "no pair";
        return look;
    }
    switch (kind.info) {
        case game::UpgradeInfo::PrinterCount:
            // Asked before the slot count: with a full row that still has a pair, the player is
            // told to merge, which is the step that helps.
            if (row && row->CanMerge())
                look.reason = "merge first";
            else if (row && !row->CheckPrinterCount())
                look.reason = "all slots full";
            break;
        case game::UpgradeInfo::Interval: {
            if (!active.empty() && atFastest == static_cast<int>(active.size())) {
                look.reason = "top speed";
                break;
            }
            // The mean interval after one purchase. A printer that can still speed up takes its
            // step but stops at the least interval, the others keep theirs. With steps of 0.1,
            // timers of 2.0 and 1.0 become 1.9 and 0.9, so the mean shown is 1.4.
            double sum = 0;
            for (const auto* p : active)
                sum += p->CheckSpeed() ? std::max(p->timer - p->speedTuning.StepAbove(p->timer),
                                                  p->speedTuning.minInterval)
                                       : p->timer;
            // With no active printer there is no mean to take; `next` stays empty and just the
            // present figure is shown.
            if (!active.empty())
                look.next = SpeedWithUnit(game::FormatTrimmed(sum / active.size(), 3));
            break;
        }
        case game::UpgradeInfo::Denomination: {
            if (allAtTop) {
                look.reason = "top note";
                break;
            }
            // Both means are kept, after the purchase and now. A printer already at its top value
            // adds the same to both, so it slows the mean's rise.
            double sum = 0, now = 0;
            for (const auto* p : active) {
                sum += std::min(p->value + 1, p->maxValue);
                now += p->value;
            }
            if (active.empty())
                break;
            // A mean that rounds to the same dollar says what each printer gains instead.
            const auto n = static_cast<double>(active.size());
            const std::string next = game::FormatFixed(sum / n, 0);
            // Values 3 and 5 go from a mean of 4 to 5 and give "$5". Four printers at a top of 10
            // and one at 5 go from 9 to 9.2, both "9", so "+$1 each" is said. The leading '+'
            // tells ShownText to show this alone, without an arrow.
            look.next = next == game::FormatFixed(now / n, 0) ? "+$1 each" : "$" + next;
            break;
        }
        case game::UpgradeInfo::IncomeFactor:
            if (b.bank)
                look.next =
                    "x" + game::FormatFixed(
                              b.bank->income + b.bank->incomeSteps.StepBelow(b.bank->income), 2);
            break;
        case game::UpgradeInfo::None:
            break;
    }
    return look;
}

// Accepts the button or one of its two texts: a text is led to its button through buttonOf,
// anything else is looked up as itself. Null for an object that belongs to no upgrade button. The
// pointer is good until the next BeginPaint clears the looks.
const GameHudSkin::Look* GameHudSkin::LookOfButton(const engine::GameObject& object) const {
    const auto owner = buttonOf.find(&object);
    const auto it = looks.find(owner == buttonOf.end() ? &object : owner->second);
    return it == looks.end() ? nullptr : &it->second;
}

// The loading bar follows the number in the counter's text, so the two agree on screen. Other
// sliders keep their fraction.
float GameHudSkin::SliderFraction(const engine::GameObject& object, float fraction) const {
    const Role* role = RoleOf(object);
    return role && *role == Role::LoadingBar && loaded ? *loaded : fraction;
}

// Null is ignored, so callers can pass parts that may not be set. A second call for the same
// object replaces its role.
void GameHudSkin::Assign(const engine::GameObject* object, Role role) {
    if (object)
        roles[object] = role;
}

// Climbs through the parents, so whatever hangs under the finger guide moves along with it.
// Without a guide the loop does not run and the shift is zero.
engine::Vector2 GameHudSkin::Shift(const engine::GameObject& object) const {
    for (const engine::Transform* t = object.transform(); guide && t; t = t->parent())
        if (t->gameObject() == guide)
            return guideShift;
    return {};
}

// The test of `held` itself matters: an object with no Button yields null, which would equal a
// null `held` and look pressed.
bool GameHudSkin::IsHeld(const engine::GameObject& object) const {
    return held && object.GetComponent<engine::Button>() == held;
}

const GameHudSkin::Role* GameHudSkin::RoleOf(const engine::GameObject& object) const {
    const auto it = roles.find(&object);
    return it == roles.end() ? nullptr : &it->second;
}

// Gathers everything the other methods read. All of it is reset first, so a role or figure from an
// object that has since gone cannot linger, nor its address match a new object.
void GameHudSkin::BeginPaint(const engine::World& world) {
    roles.clear();
    looks.clear();
    buttonOf.clear();
    guide = nullptr;
    guideShift = {};
    boostSeconds = 0;
    incomePerSecond = 0;
    // Below zero stands for no level clock; PaintOver draws the clock from zero up.
    levelSecondsLeft = -1;
    loaded.reset();
    now = world.time().realtimeSinceStartup;
    boostRunning = false;
    vibrationOff = false;
    slotCount = 0;
    if (const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true)) {
        slotCount = row->SlotCount();

        if (const auto* bank = world.FindFirstObjectByType<game::Bank>(true)) {
            // Adds value over interval for the active printers; a timer of zero is left out, as it
            // cannot be divided by. A 5 every 2 seconds and a 1 every 0.5 give 4.5; with an income
            // factor of 1.2 and doubling on, 10.8 a second.
            double perSecond = 0;
            for (int i = 0; i < row->SlotCount(); ++i)
                if (const auto* p = row->PrinterAt(i); p && row->IsActive(i) && p->timer > 0)
                    perSecond += p->value / p->timer;
            incomePerSecond =
                static_cast<float>(perSecond * bank->income * (bank->isDouble ? 2 : 1));
        }
    }
    if (const auto* levels = world.FindFirstObjectByType<game::LevelManager>(true))
        levelSecondsLeft = levels->RemainingTime();
    // Read from the simulator's side: asking the SDK would be a service call.
    rewardedReady = false;
    // Stays false unless there is a manager, it has a current rewarded ad, the simulator knows
    // that ad and says it is ready. If one link is absent the boost and the reward claim say that
    // no ad is available.
    if (const auto* units = world.FindFirstObjectByType<Brevalt::SDK::AdUnitManager>(true))
        if (const auto& ad = units->GetCurrentRewardedAd())
            if (const auto* control = services::SimulatedMediationAds::Control(ad.get()))
                rewardedReady = control->ready();

    // The first pass hands out the particular roles. The tests form one chain, so an object with
    // several of these components is treated as the first that matches.
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed())
            continue;
        if (const auto* b = object->GetComponent<game::UpgradeButton>()) {
            Assign(object, Role::UpgradeButton);
            looks[object] = LookOf(*b, world);
            if (b->priceText) {
                Assign(b->priceText->gameObject(), Role::Price);
                // Lets the text find its button's look later; the look is stored under the button
                // alone.
                buttonOf[b->priceText->gameObject()] = object;
            }
            if (b->infoText) {
                // Holds for a kind whose information is None: such a text is then worded like a
                // price.
                Role info = Role::Price;
                switch (b->kind().info) {
                    case game::UpgradeInfo::PrinterCount:
                        info = Role::PrinterCount;
                        break;
                    case game::UpgradeInfo::Interval:
                        info = Role::Speed;
                        break;
                    case game::UpgradeInfo::Denomination:
                        info = Role::Bill;
                        break;
                    case game::UpgradeInfo::IncomeFactor:
                        info = Role::Income;
                        break;
                    case game::UpgradeInfo::None:
                        break;
                }
                Assign(b->infoText->gameObject(), info);
                buttonOf[b->infoText->gameObject()] = object;
            }
            // This role draws no picture and shows no text, which hides the badge and its direct
            // children. PaintImage and PaintOver draw the finished look in their place.
            if (b->full && b->HasMaxState()) {
                Assign(b->full, Role::FullBadge);
                for (auto* child : b->full->transform()->children())
                    Assign(child->gameObject(), Role::FullBadge);
            }
        } else if (const auto* bank = object->GetComponent<game::Bank>()) {
            if (bank->moneyText)
                Assign(bank->moneyText->gameObject(), Role::Money);
        } else if (const auto* boost = object->GetComponent<game::DoubleIncomeButton>()) {
            boostRunning = boost->isDouble;
            boostSeconds = boost->boostSeconds;
            Assign(object, Role::Boost);
            if (boost->txt)
                Assign(boost->txt->gameObject(), Role::BoostClock);
            // The label has no pointer to it on the component, so it is found by name among the
            // direct children.
            for (auto* child : object->transform()->children())
                if (child->gameObject()->name() == "DoubleIncomeLabel")
                    Assign(child->gameObject(), Role::BoostLabel);
        } else if (const auto* window = object->GetComponent<game::IntersetialWindowManager>()) {
            Assign(window->panel, Role::RewardPanel);
        } else if (object->GetComponent<game::FingerGuide>()) {
            Assign(object, Role::FingerGuide);
            guide = object;
            if (const auto* rect = object->GetComponent<engine::RectTransform>()) {
                const Rect r = rect->ScreenRect();
                // Measured at the guide's centre and used for its whole subtree, so its parts do
                // not drift apart while the view eases.
                guideShift = feedback.ViewShift({r.x + r.width / 2, r.y + r.height / 2});
            }
        } else if (const auto* levels = object->GetComponent<game::LevelManager>()) {
            if (levels->progressBar)
                Assign(levels->progressBar->gameObject(), Role::LevelBar);
        } else if (const auto* loader = object->GetComponent<game::LoadScene>()) {
            if (loader->bar)
                Assign(loader->bar->gameObject(), Role::LoadingBar);
        } else if (const auto* counter = object->GetComponent<game::FakeLoadingText>()) {
            if (counter->_tmp)
                loaded = LoadedFraction(counter->_tmp->text);
        } else if (const auto* gate = object->GetComponent<game::VibrationManager>()) {
            vibrationOff = gate->isOff;
            Assign(object, Role::Vibration);
            Assign(gate->line, Role::VibrationOff);
            // The line is left out here because it has its own role, which draws the stroke; the
            // label role would replace that.
            for (auto* child : object->transform()->children())
                if (child->gameObject() != gate->line)
                    Assign(child->gameObject(), Role::VibrationLabel);
        }
    }
    // A second pass, since a particular role can come from an object later in the list. Buttons
    // with a picture that are still without a role get the plain raised look, or the claim role,
    // told by name.
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && !roles.count(object) &&
            object->GetComponent<engine::Button>() && object->GetComponent<engine::Image>())
            Assign(object,
                   object->name() == "reward_claim" ? Role::RewardClaim : Role::RaisedButton);
}

// An object without a role keeps its text, and so does a text reading "MAX". The others are worded
// by role; an empty result blanks the text where PaintImage or PaintOver says it in another way.
std::string GameHudSkin::ShownText(const engine::GameObject& object,
                                   const engine::Text& text) const {
    const Role* role = RoleOf(object);
    if (!role || text.text == "MAX")
        return text.text;
    const Look* look = LookOfButton(object);
    // A button stopped by something other than its price shows why in place of its figure.
    const bool stopped = look && (look->max || !look->reason.empty());
    // Joins the present figure and the next one with an arrow, as in "$4→$5". A next value
    // starting with '+' is a gain, not a new total, and takes the whole place. The empty check
    // comes first because front() needs a character.
    auto effect = [&](const std::string& now) {
        if (!look || look->next.empty())
            return now;
        if (look->next.front() == '+')
            return look->next;
        return now + "\u2192" + look->next;
    };
    switch (*role) {
        case Role::Price:
            // Blank on a finished button, as PaintOver writes "FULL" in the price's place.
            return look && look->max ? "" : PriceWithUnit(text.text);
        case Role::Bill:
            return stopped ? "" : effect(PriceWithUnit(text.text));
        case Role::PrinterCount:
            if (stopped)
                return "";  // the hint takes its place
            // Three printers in a row of six slots read "3/6"; with no row known there is no
            // second number.
            return slotCount > 0 ? text.text + "/" + std::to_string(slotCount) : text.text;
        case Role::Speed: {
            if (stopped)
                return "";
            const std::string shown = SpeedWithUnit(text.text);
            // The unit is cut from the present figure so that it stands once, at the end: "3.0→2.9
            // s". The length check guards an empty text, where the subtraction would wrap around.
            return look && !look->next.empty() && shown.size() > 2
                       ? effect(shown.substr(0, shown.size() - 2))
                       : shown;
        }
        case Role::Income:
            return text.text.empty() ? text.text : effect("x" + text.text);
        case Role::VibrationLabel:
        case Role::FullBadge:
            return "";  // the icon and the finished look say it
        default:
            return text.text;
    }
}

// PaintOver uses the same factor to place the coin, so the coin stays beside the number while it
// pops.
float GameHudSkin::TextSizeFactor(const engine::GameObject& object) const {
    const Role* role = RoleOf(object);
    return role && *role == Role::Money ? feedback.MoneyTextScale() : 1;
}

bool GameHudSkin::DimsWhenDisabled(const engine::GameObject& object) const {
    const Role* role = RoleOf(object);
    // While it runs the boost is busy, not unavailable; a finished button has its own look.
    if (role && *role == Role::Boost && boostRunning)
        return false;
    // The look is asked for just when the object is the button itself; its texts have a look too,
    // through buttonOf, but dim as usual.
    const Look* look = role && *role == Role::UpgradeButton ? LookOfButton(object) : nullptr;
    return !(look && look->max);
}

// True means the picture is dealt with, even if nothing was added; false leaves the object's own
// image to the caller. `dimmed` comes from outside, and a finished button or a running boost is
// drawn without regard to it.
bool GameHudSkin::PaintImage(const engine::GameObject& object, const Rect& r, bool dimmed,
                             DisplayList& list) const {
    const Role* role = RoleOf(object);
    if (!role)
        return false;
    const auto* image = object.GetComponent<engine::Image>();
    switch (*role) {
        case Role::UpgradeButton:
            if (const Look* look = LookOfButton(object); look && look->max) {
                // Added before the button and 5 larger on each side, so just a rim of it is seen.
                // The radius grows by the same 5 to keep the rim even round the corners.
                list.AddRect(Grown(r, 5), GOLD, Radius(r) + 5);
                RaisedFace(r, DONE, DONE_LIP, 0, list);
            } else if (dimmed)
                RaisedFace(r, SLATE, SLATE_LIP, 0, list);
            else
                RaisedFace(r, BUY, BUY_LIP, feedback.Flash(&object), list, IsHeld(object));
            return true;
        case Role::Boost:
            if (boostRunning) {
                // Goes between 0 and 1 about every 1.6 seconds. The halo then reaches 6 to 12
                // beyond the button, with an alpha from 0.35 to 0.6.
                const float glow = 0.5f + 0.5f * static_cast<float>(std::sin(now * 4));
                list.AddRect(Grown(r, 6 + 6 * glow), {1, 0.85f, 0.3f, 0.35f + 0.25f * glow},
                             Radius(r) + 10);
                RaisedFace(r, Mixed(BOOST, GOLD, 0.5f), BOOST_LIP, 0, list);
            } else {
                // With no ad to show, the boost cannot start: it must not look ready.
                const bool idle = dimmed || !rewardedReady;
                RaisedFace(r, idle ? SLATE : BOOST, idle ? SLATE_LIP : BOOST_LIP, 0, list,
                           IsHeld(object));
            }
            return true;
        case Role::Price:
            if (const Look* look = LookOfButton(object); look && !look->max) {
                const Rect tag{r.x + r.width * 0.14f, r.y + 6, r.width * 0.72f, r.height - 12};
                // Red says that money is what is lacking. When there is another reason the tag
                // stays neutral, as the hint already explains the button.
                list.AddRect(tag, look->affordable || !look->reason.empty() ? TAG : TAG_SHORT,
                             tag.height / 2);
            }
            // The tag is an addition under the text and not a picture of its own, so this is false
            // although something was drawn.
            return false;
        case Role::FullBadge:
            return true;
        case Role::BoostClock: {
            const Rect pill{r.x + r.width * 0.1f, r.y, r.width * 0.8f, r.height};
            list.AddRect(pill, PILL, r.height / 2);
            return true;
        }
        case Role::RewardPanel: {
            const float radius = Radius(r, 40);
            list.AddRect({r.x + 6, r.y - 16, r.width, r.height}, SHADOW, radius);
            list.AddRect(r, GOLD, radius);
            // Inset by 6, which leaves the gold as a rim. The radius shrinks with it and is held
            // at zero for a panel whose radius is below 6.
            list.AddRect(Grown(r, -6), PANEL, std::max(0.0f, radius - 6));
            return true;
        }
        case Role::RewardClaim:
        case Role::RaisedButton: {
            // A button whose image is switched off has no visible face, so none is made up for it.
            if (!image || !image->enabled())
                return false;
            Color face = image->color;
            // A see-through face would let the darker lip show through it. The lip is made from
            // this colour, so it becomes opaque too.
            face.a = 1;
            if (dimmed)
                RaisedFace(r, SLATE, SLATE_LIP, 0, list);
            else
                RaisedFace(r, face, Scaled(face, 0.62f), 0, list, IsHeld(object));
            return true;
        }
        case Role::FingerGuide:
            Hand(r, now, list);
            return true;
        case Role::Vibration:
            VibrationIcon(r, list);
            return true;
        case Role::VibrationOff: {
            const auto* parent = object.transform()->parent();
            // The stroke has to cross the whole icon, so it is measured on the parent; the line's
            // own rectangle serves when there is no parent with one.
            const Rect icon =
                parent && parent->gameObject()->GetComponent<engine::RectTransform>()
                    ? parent->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect()
                    : r;
            const engine::Vector2 a{icon.x + icon.width * 0.2f, icon.y + icon.height * 0.2f};
            const engine::Vector2 b{icon.x + icon.width * 0.8f, icon.y + icon.height * 0.8f};
            // The wider stroke in the background's colour clears a gap of 3.5 on both sides of the
            // red one, which keeps it apart from the phone. It has to come first.
            Stroke(a, b, 16, ICON_BACK, list);
            Stroke(a, b, 9, OFF_STROKE, list);
            return true;
        }
        default:
            return false;
    }
}

namespace {

// About how wide a bold text comes out: digits and capitals near 0.7 em, points and commas less.
float EstimatedWidth(const std::string& text, float size) {
    // "$1,250.5" has six characters at 0.72 and two at 0.38, so 5.08 em, or 254 wide at size 50.
    // The guess is used to place the coin, not to lay out the text.
    float em = 0;
    for (char c : text)
        em += (c == '.' || c == ',') ? 0.38f : 0.72f;
    return em * size;
}

// A gold coin with a dollar sign, `size` across, its left edge at `left`.
void Coin(float left, float centreY, float size, DisplayList& list) {
    const Rect coin{left, centreY - size / 2, size, size};
    list.AddRect(Grown(coin, 3), COIN_LINE, size / 2 + 3);
    list.AddRect(coin, GOLD, size / 2);
    list.AddText(coin, "$", size * 0.62f, {0.45f, 0.28f, 0, 1});
}

}  // namespace

// Adds what belongs on top of a control. It needs the roles and looks of this paint, and an object
// with another role or none gets nothing.
void GameHudSkin::PaintOver(const engine::GameObject& object, const Rect& r,
                            DisplayList& list) const {
    const Role* role = RoleOf(object);
    if (!role)
        return;
    switch (*role) {
        case Role::UpgradeButton: {
            const auto* b = object.GetComponent<game::UpgradeButton>();
            const Look* look = LookOfButton(object);
            if (!b || !look)
                break;
            // The middle row: the information text's, or where it would be.
            Rect middle{r.x, r.y + r.height * 0.36f, r.width, r.height * 0.26f};
            // Where there is an information text its real rectangle is used, so the hint lands
            // exactly where ShownText left a blank.
            if (b->infoText)
                if (const auto* rect =
                        b->infoText->gameObject()->GetComponent<engine::RectTransform>())
                    middle = rect->ScreenRect();
            const float centreY = middle.y + middle.height / 2;
            // One of three at most: the finished word, then the reason it is stopped, then a note
            // for a button with no information. This order keeps a finished button from showing a
            // reason as well.
            if (look->max) {
                Rect priceRow{r.x, r.y + LIP, r.width, r.height * 0.3f};
                if (b->priceText)
                    if (const auto* rect =
                            b->priceText->gameObject()->GetComponent<engine::RectTransform>())
                        priceRow = rect->ScreenRect();
                list.AddText(priceRow, "FULL", priceRow.height * 0.55f, GOLD);
            } else if (!look->reason.empty()) {
                Hint({r.x + 4, centreY - 26, r.width - 8, 52}, look->reason, list);
            } else if (!b->HasInformation()) {
                list.AddText(middle, "joins notes", 30, SOFT, false);
            }
            break;
        }
        case Role::Money: {
            const auto* text = object.GetComponent<engine::Text>();
            if (text && !text->text.empty()) {
                const float size = text->fontSize * TextSizeFactor(object);
                // Half the text's guessed width, held within the rectangle, as the coin is set
                // from the centre outward. In a width of 400, text of 254 at size 50 has a half of
                // 127 and a coin of 31, so the coin starts at 200 - 127 - 31 - 18 = 24.
                const float half = std::min(EstimatedWidth(text->text, size), r.width) / 2;
                const float coin = size * 0.62f;
                Coin(r.x + r.width / 2 - half - coin - 18, r.y + r.height / 2, coin, list);
            }
            // Sits below the balance, its box starting 34 under the bottom edge. Nothing is shown
            // while no active printer earns.
            if (incomePerSecond > 0)
                list.AddText({r.x, r.y - 34, r.width, 36}, PerSecond(incomePerSecond), 28, SOFT,
                             false);
            if (boostRunning) {
                const Rect badge{r.x + r.width - 130, r.y + r.height / 2 - 32, 110, 64};
                list.AddRect(badge, GOLD, 32);
                list.AddText(badge, "x2", 44, {0.25f, 0.14f, 0, 1});
            }
            break;
        }
        case Role::Boost:
            // A missing ad is said before the length of the boost, since the length means nothing
            // while it cannot start. Otherwise 90 seconds read "for 1.5 min". While it runs,
            // neither is shown.
            if (!boostRunning) {
                if (!rewardedReady)
                    Hint({r.x - 20, r.y - 58, r.width + 40, 46}, "no ad available", list);
                else if (boostSeconds > 0)
                    Hint({r.x + r.width * 0.15f, r.y - 54, r.width * 0.7f, 42},
                         "for " + game::FormatTrimmed(boostSeconds / 60, 1) + " min", list);
            }
            break;
        case Role::RewardClaim:
            if (!rewardedReady)
                Hint({r.x + r.width * 0.1f, r.y - 46, r.width * 0.8f, 40}, "no ad available", list);
            break;
        case Role::LevelBar:
            // Skipped when BeginPaint found no level manager and left the time at -1.
            if (levelSecondsLeft >= 0) {
                const Rect pill{r.x + r.width / 2 - 100, r.y + 2, 200, r.height - 4};
                list.AddRect(pill, PILL, pill.height / 2);
                list.AddText(pill, TimeLeft(levelSecondsLeft), pill.height * 0.72f, WHITE, false);
            }
            break;
        default:
            break;
    }
}

}  // namespace app
