#include "app/present/GameHudSkin.h"

#include <algorithm>
#include <cmath>

#include "app/present/UiPainter.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "game/FingerGuide.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"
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
constexpr float LIP = 8;

Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color Mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

float Radius(const Rect& r, float most = 28) {
    return std::min(most, std::min(r.width, r.height) * 0.2f);
}

Rect Grown(const Rect& r, float by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

void Shadow(const Rect& r, float radius, DisplayList& list) {
    list.AddRect({r.x + 4, r.y - 10, r.width, r.height}, SHADOW, radius);
}

// A button that stands on a darker lip; the face moves down onto it while held or flashing.
void RaisedFace(const Rect& r, Color face, Color lip, float flash, DisplayList& list,
                bool held = false) {
    const float radius = Radius(r);
    Shadow(r, radius, list);
    list.AddRect(r, lip, radius);
    const float sink = held ? LIP : LIP * flash;
    list.AddRect({r.x, r.y + LIP - sink, r.width, r.height - LIP}, face, radius);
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
    if (length <= 0)
        return;
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    list.AddPolygon(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        color);
}

// A pointing hand, index finger up, drawn from rounded shapes with an outline, bobbing as
// if about to tap, with a ring pulsing at the fingertip.
void Hand(const Rect& r, double now, DisplayList& list) {
    const float bob = static_cast<float>(std::sin(now * 5)) * r.height * 0.06f;
    const float w = r.width, h = r.height, x = r.x, y = r.y + bob;
    const float pulse = static_cast<float>(std::fmod(now, 1.0));
    const float ring = w * (0.18f + 0.25f * pulse);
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
    list.AddRect({cx - pw / 2 + 5, cy - ph / 2 + 10, pw - 10, ph - 22}, ICON_BACK, 3);
    for (int side : {-1, 1})
        for (int k = 1; k <= 2; ++k) {
            const float x = cx + side * (pw / 2 + k * r.width * 0.08f);
            const float len = ph * (0.55f - 0.15f * k);
            list.AddRect({x - 3, cy - len / 2, 6, len}, ICON, 3);
        }
}

}  // namespace

bool GameHudSkin::MergeFirstOn(const game::UpgradeButton& button) const {
    return mergeFirst && !button.isMax && dynamic_cast<const game::AddPrinterButton*>(&button);
}

std::string GameHudSkin::PriceWithUnit(const std::string& price) {
    return price.empty() ? price : "$" + price;
}

std::string GameHudSkin::SpeedWithUnit(const std::string& seconds) {
    if (seconds.empty() || seconds == "MAX")
        return seconds;
    return (seconds.find('.') == std::string::npos ? seconds + ".0" : seconds) + " s";
}

void GameHudSkin::Assign(const engine::GameObject* object, Role role) {
    if (object)
        roles[object] = role;
}

bool GameHudSkin::IsHeld(const engine::GameObject& object) const {
    return held && object.GetComponent<engine::Button>() == held;
}

const GameHudSkin::Role* GameHudSkin::RoleOf(const engine::GameObject& object) const {
    const auto it = roles.find(&object);
    return it == roles.end() ? nullptr : &it->second;
}

void GameHudSkin::BeginPaint(const engine::World& world) {
    roles.clear();
    now = world.time().realtimeSinceStartup;
    mergeFirst = false;
    boostRunning = false;
    vibrationOff = false;
    slotCount = 0;
    if (const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true)) {
        slotCount = row->SlotCount();
        mergeFirst = row->CanMerge();
    }
    // Read from the simulator's side: asking the SDK would be a service call.
    rewardedReady = false;
    if (const auto* units = world.FindFirstObjectByType<Brevalt::SDK::AdUnitManager>(true))
        if (const auto& ad = units->GetCurrentRewardedAd())
            if (const auto* control = services::SimulatedMediationAds::Control(ad.get()))
                rewardedReady = control->ready();

    for (auto* object : world.Objects()) {
        if (object->IsDestroyed())
            continue;
        if (const auto* b = object->GetComponent<game::UpgradeButton>()) {
            Assign(object, Role::UpgradeButton);
            if (b->priceText)
                Assign(b->priceText->gameObject(), Role::Price);
            if (b->infoText) {
                Role info = Role::Price;
                if (dynamic_cast<const game::AddPrinterButton*>(b))
                    info = Role::PrinterCount;
                else if (dynamic_cast<const game::SpeedButton*>(b))
                    info = Role::Speed;
                else if (dynamic_cast<const game::BillUpgrade*>(b))
                    info = Role::Bill;
                else if (dynamic_cast<const game::IncomeButton*>(b))
                    info = Role::Income;
                Assign(b->infoText->gameObject(), info);
            }
        } else if (const auto* bank = object->GetComponent<game::Bank>()) {
            if (bank->moneyText)
                Assign(bank->moneyText->gameObject(), Role::Money);
        } else if (const auto* boost = object->GetComponent<game::DoubleIncomeButton>()) {
            boostRunning = boost->isDouble;
            Assign(object, Role::Boost);
            if (boost->txt)
                Assign(boost->txt->gameObject(), Role::BoostClock);
            for (auto* child : object->transform()->children())
                if (child->gameObject()->name() == "DoubleIncomeLabel")
                    Assign(child->gameObject(), Role::BoostLabel);
        } else if (const auto* window = object->GetComponent<game::IntersetialWindowManager>()) {
            Assign(window->panel, Role::RewardPanel);
        } else if (object->GetComponent<game::FingerGuide>()) {
            Assign(object, Role::FingerGuide);
        } else if (const auto* gate = object->GetComponent<game::VibrationManager>()) {
            vibrationOff = gate->isOff;
            Assign(object, Role::Vibration);
            Assign(gate->line, Role::VibrationOff);
            for (auto* child : object->transform()->children())
                if (child->gameObject() != gate->line)
                    Assign(child->gameObject(), Role::VibrationLabel);
        }
    }
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && !roles.count(object) &&
            object->GetComponent<engine::Button>() && object->GetComponent<engine::Image>())
            Assign(object,
                   object->name() == "reward_claim" ? Role::RewardClaim : Role::RaisedButton);
}

std::string GameHudSkin::ShownText(const engine::GameObject& object,
                                   const engine::Text& text) const {
    const Role* role = RoleOf(object);
    if (!role || text.text == "MAX")
        return text.text;
    switch (*role) {
        case Role::Price:
        case Role::Bill:
            return PriceWithUnit(text.text);
        case Role::PrinterCount:
            if (mergeFirst)
                return "";  // the "merge first" hint takes its place
            return slotCount > 0 ? text.text + "/" + std::to_string(slotCount) : text.text;
        case Role::Speed:
            return SpeedWithUnit(text.text);
        case Role::Income:
            return text.text.empty() ? text.text : "x" + text.text;
        case Role::VibrationLabel:
            return "";  // the icon says it
        default:
            return text.text;
    }
}

float GameHudSkin::TextSizeFactor(const engine::GameObject& object) const {
    const Role* role = RoleOf(object);
    return role && *role == Role::Money ? feedback.MoneyTextScale() : 1;
}

bool GameHudSkin::DimsWhenDisabled(const engine::GameObject& object) const {
    const Role* role = RoleOf(object);
    // While it runs the boost is busy, not unavailable.
    return !(role && *role == Role::Boost && boostRunning);
}

bool GameHudSkin::PaintImage(const engine::GameObject& object, const Rect& r, bool dimmed,
                             DisplayList& list) const {
    const Role* role = RoleOf(object);
    if (!role)
        return false;
    const auto* image = object.GetComponent<engine::Image>();
    switch (*role) {
        case Role::UpgradeButton:
            if (dimmed)
                RaisedFace(r, SLATE, SLATE_LIP, 0, list);
            else
                RaisedFace(r, BUY, BUY_LIP, feedback.Flash(&object), list, IsHeld(object));
            return true;
        case Role::Boost:
            if (boostRunning) {
                const float glow = 0.5f + 0.5f * static_cast<float>(std::sin(now * 4));
                list.AddRect(Grown(r, 6 + 6 * glow), {1, 0.85f, 0.3f, 0.35f + 0.25f * glow},
                             Radius(r) + 10);
                RaisedFace(r, Mixed(BOOST, GOLD, 0.5f), BOOST_LIP, 0, list);
            } else {
                RaisedFace(r, dimmed ? SLATE : BOOST, dimmed ? SLATE_LIP : BOOST_LIP, 0, list,
                           IsHeld(object));
            }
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
            list.AddRect(Grown(r, -6), PANEL, std::max(0.0f, radius - 6));
            return true;
        }
        case Role::RewardClaim:
        case Role::RaisedButton: {
            if (!image || !image->enabled())
                return false;
            Color face = image->color;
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
            const Rect icon =
                parent && parent->gameObject()->GetComponent<engine::RectTransform>()
                    ? parent->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect()
                    : r;
            const engine::Vector2 a{icon.x + icon.width * 0.2f, icon.y + icon.height * 0.2f};
            const engine::Vector2 b{icon.x + icon.width * 0.8f, icon.y + icon.height * 0.8f};
            Stroke(a, b, 16, ICON_BACK, list);
            Stroke(a, b, 9, OFF_STROKE, list);
            return true;
        }
        default:
            return false;
    }
}

void GameHudSkin::PaintOver(const engine::GameObject& object, const Rect& r,
                            DisplayList& list) const {
    const Role* role = RoleOf(object);
    if (!role)
        return;
    switch (*role) {
        case Role::UpgradeButton: {
            const auto* b = object.GetComponent<game::UpgradeButton>();
            // In the count's row, which it takes while a merge comes first.
            if (MergeFirstOn(*b) && b->infoText)
                if (const auto* rect =
                        b->infoText->gameObject()->GetComponent<engine::RectTransform>()) {
                    const Rect row = rect->ScreenRect();
                    Hint({r.x + 4, row.y + row.height / 2 - 26, r.width - 8, 52}, "merge first",
                         list);
                }
            break;
        }
        case Role::Money:
            if (boostRunning) {
                const Rect badge{r.x + r.width - 130, r.y + r.height / 2 - 32, 110, 64};
                list.AddRect(badge, GOLD, 32);
                list.AddText(badge, "x2", 44, {0.25f, 0.14f, 0, 1});
            }
            break;
        case Role::Boost:
            if (!boostRunning && !rewardedReady)
                Hint({r.x - 20, r.y - 58, r.width + 40, 46}, "no ad available", list);
            break;
        case Role::RewardClaim:
            if (!rewardedReady)
                Hint({r.x + r.width * 0.1f, r.y - 46, r.width * 0.8f, 40}, "no ad available", list);
            break;
        default:
            break;
    }
}

}  // namespace app
