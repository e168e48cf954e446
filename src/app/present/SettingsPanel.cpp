/*
 * Lays out, draws and handles presses for a small settings panel that hangs below a gear button.
 * The rectangles are computed afresh from the screen height on each call, and pressing and
 * painting share them, so what is drawn and what reacts cannot drift apart. Both first ask whether
 * a covering layer lies over the gear; if so they close the panel and do nothing more. The open
 * flag is the state that ties them together: a press changes it and the next paint shows the
 * result.
 */
#include "app/present/SettingsPanel.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"

namespace app {

namespace {

constexpr float PI = 3.14159265f;
constexpr float GEAR_SIZE = 120;
constexpr float EDGE = 30;  // from the canvas's left and top edges, as the vibration button
constexpr float ROW_HEIGHT = 110;
constexpr float PANEL_WIDTH = 520;
constexpr engine::Color BUTTON{0.13f, 0.14f, 0.17f, 0.95f};
constexpr engine::Color INK{0.88f, 0.9f, 0.95f, 1};
constexpr engine::Color PANEL{0.08f, 0.09f, 0.12f, 0.97f};
constexpr engine::Color ON{0.25f, 0.75f, 0.45f, 1};
constexpr engine::Color OFF{0.35f, 0.36f, 0.4f, 1};
constexpr engine::Color KNOB{0.97f, 0.97f, 0.98f, 1};

// The y of the margin line below the screen's top edge; y grows upwards, so the layout below it is
// reached by subtracting.
float Top() {
    return static_cast<float>(engine::Screen::height()) - EDGE;
}

// Corner points of a regular polygon standing in for a circle, starting at the right and going
// counterclockwise.
std::vector<engine::Vector2> Disk(engine::Vector2 centre, float radius, int sides) {
    std::vector<engine::Vector2> points;
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / static_cast<float>(sides);
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

engine::Color Faded(engine::Color c) {
    return {c.r, c.g, c.b, c.a * 0.4f};
}

}  // namespace

SettingsPanel::Rect SettingsPanel::GearButton() {
    return {EDGE, Top() - GEAR_SIZE, GEAR_SIZE, GEAR_SIZE};
}

SettingsPanel::Rect SettingsPanel::Panel(size_t entries) {
    // Two switch rows plus the entries, with 20 of padding above and below: no entries give 2 *
    // 110 + 40 = 260, one entry gives 370.
    const float height = static_cast<float>(2 + entries) * ROW_HEIGHT + 40;
    return {EDGE, GearButton().y - 20 - height, PANEL_WIDTH, height};
}

SettingsPanel::Rect SettingsPanel::SoundRow() {
    // The panel's top edge does not depend on its entries, so the empty panel is enough to place
    // this row, and the rows chained below it stay put when entries are added.
    const Rect p = Panel();
    return {p.x + 20, p.y + p.height - 20 - ROW_HEIGHT, p.width - 40, ROW_HEIGHT};
}

SettingsPanel::Rect SettingsPanel::VibrationRow() {
    const Rect s = SoundRow();
    return {s.x, s.y - ROW_HEIGHT, s.width, ROW_HEIGHT};
}

SettingsPanel::Rect SettingsPanel::EntryRow(size_t index) {
    const Rect v = VibrationRow();
    // Index 0 lies one row below the vibration switch, hence the + 1.
    return {v.x, v.y - static_cast<float>(index + 1) * ROW_HEIGHT, v.width, ROW_HEIGHT};
}

std::optional<bool> SettingsPanel::StateOf(const Switch& s) {
    // A switch without a state function counts as unknown, the same as one whose function returns
    // nullopt.
    return s.state ? s.state() : std::nullopt;
}

bool SettingsPanel::Covered(const engine::World& world) {
    const auto r = GearButton();
    const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy())
            continue;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        // Only the gear's centre is tested, and the layer's rectangle counts whether or not it
        // draws anything there.
        if (rect && rect->enabled() && rect->sortingOrder >= COVERING_LAYER &&
            rect->ScreenRect().Contains(centre))
            return true;
    }
    return false;
}

bool SettingsPanel::Press(const engine::World& world, engine::Vector2 point) {
    if (Covered(world)) {
        open = false;
        // Returning false leaves the press to whatever covers the gear.
        return false;
    }
    // Tested before the open check, because the gear must react in both states.
    if (GearButton().Contains(point)) {
        open = !open;
        return true;
    }
    if (!open)
        return false;
    for (const auto& [row, which] : {std::pair{SoundRow(), &sound}, {VibrationRow(), &vibration}})
        if (row.Contains(point)) {
            // This tests whether a state is known, not whether it is on: a switch that is off
            // still toggles. An unknown one falls through and the press is swallowed.
            if (StateOf(*which) && which->toggle)
                which->toggle();
            return true;
        }
    for (size_t i = 0; i < entries.size(); ++i)
        if (EntryRow(i).Contains(point)) {
            // Closed first, so the entry's action already runs with the panel shut.
            open = false;
            if (entries[i].run)
                entries[i].run();
            return true;
        }
    // A press on the padding between rows and edge keeps the panel open; one outside closes it,
    // and is consumed too.
    if (!Panel(entries.size()).Contains(point))
        open = false;
    return true;
}

void SettingsPanel::Paint(const engine::World& world, DisplayList& list) {
    if (Covered(world)) {
        open = false;
        return;
    }
    const Rect gear = GearButton();
    list.AddRect(gear, BUTTON, 24);
    PaintGear(list);
    if (!open)
        return;
    list.AddRect(Panel(entries.size()), PANEL, 24);
    PaintSwitch(list, SoundRow(), "Sound", sound);
    PaintSwitch(list, VibrationRow(), "Vibration", vibration);
    for (size_t i = 0; i < entries.size(); ++i)
        PaintEntry(list, EntryRow(i), entries[i].label);
}

void SettingsPanel::PaintEntry(DisplayList& list, Rect row, const std::string& label) {
    const Rect button{row.x + 10, row.y + 12, row.width - 20, row.height - 24};
    list.AddRect(button, BUTTON, 18);
    list.AddText(button, label, 40, INK, true);
}

void SettingsPanel::PaintGear(DisplayList& list) {
    const Rect r = GearButton();
    const engine::Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
    constexpr int TEETH = 8;
    const float outer = r.width * 0.36f, body = r.width * 0.27f, tooth = r.width * 0.07f;
    for (int i = 0; i < TEETH; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / TEETH;
        // Unit vectors pointing out along the tooth and sideways to it, so one tooth shape serves
        // all eight angles.
        const engine::Vector2 along{std::cos(a), std::sin(a)}, across{-along.y, along.x};
        auto at = [&](float out, float side) {
            return engine::Vector2{c.x + along.x * out + across.x * side,
                                   c.y + along.y * out + across.y * side};
        };
        // Each tooth starts at 0.8 of the body's radius, inside the disk drawn next, so no gap
        // shows at its root.
        list.AddPolygon({at(body * 0.8f, -tooth), at(outer, -tooth * 0.8f), at(outer, tooth * 0.8f),
                         at(body * 0.8f, tooth)},
                        INK);
    }
    list.AddPolygon(Disk(c, body, 24), INK);
    // Painted last in the button's colour, this disk looks like a hole through the gear.
    list.AddPolygon(Disk(c, body * 0.45f, 16), BUTTON);
}

void SettingsPanel::PaintSwitch(DisplayList& list, Rect row, const char* label, const Switch& s) {
    const std::optional<bool> state = StateOf(s);
    const bool known = state.has_value();
    if (!known && !s.unavailable.empty()) {
        list.AddText({row.x + 10, row.y, row.width * 0.36f, row.height}, label, 46, Faded(INK),
                     true, DrawOp::Align::Left);
        list.AddText({row.x + row.width * 0.36f, row.y, row.width * 0.64f - 10, row.height},
                     s.unavailable, 30, Faded(INK), false);
        return;
    }
    list.AddText({row.x + 10, row.y, row.width * 0.6f, row.height}, label, 46,
                 known ? INK : Faded(INK), true, DrawOp::Align::Left);
    const float trackWidth = 130, trackHeight = 64;
    const Rect track{row.x + row.width - trackWidth - 10, row.y + (row.height - trackHeight) / 2,
                     trackWidth, trackHeight};
    // An unknown state is drawn in the off position, told apart only by its faded colours.
    const bool on = state.value_or(false);
    const engine::Color colour = on ? ON : OFF;
    list.AddRect(track, known ? colour : Faded(colour), trackHeight / 2);
    // The knob is 6 smaller in radius than the track's rounded end (26 against 32) and shares its
    // centre, leaving an even rim.
    const float knob = trackHeight / 2 - 6;
    const engine::Vector2 centre{
        on ? track.x + track.width - trackHeight / 2 : track.x + trackHeight / 2,
        track.y + trackHeight / 2};
    list.AddPolygon(Disk(centre, knob, 24), known ? KNOB : Faded(KNOB));
}

}  // namespace app
