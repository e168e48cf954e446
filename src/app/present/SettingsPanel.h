#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/present/DisplayList.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

// The screen's small settings panel: a gear button in the canvas's top-left corner opens
// a panel with two switches, sound and vibration, and below them the entries the front end
// offers (the page's save export and import; the desktop window has none). An entry's press
// closes the panel and runs it. What a switch shows and does comes from
// its owner; a switch whose state is unknown (no game scene yet, no sound device) is
// drawn dimmed, with its reason when it has one, and ignores presses. While the panel is open every
// press belongs to it: one outside closes it. It belongs to the game's own screen: a layer drawn
// over the game (the consent form, the offline panel, a full-screen ad) hides it and takes its
// presses. Coordinates are canvas points, origin bottom left.
class SettingsPanel {
  public:
    using Rect = engine::RectTransform::Rect;

    struct Switch {
        std::function<std::optional<bool>()> state;  // on / off, or unknown
        std::function<void()> toggle;
        // Shown in place of the switch while its state is unknown ("no sound device").
        std::string unavailable;
    };
    Switch sound, vibration;

    struct Entry {
        std::string label;
        std::function<void()> run;
    };
    std::vector<Entry> entries;

    // A UI tree of this sorting order or above covers the game.
    static constexpr int COVERING_LAYER = 1000;

    // True when the press was the panel's (the game must not see it).
    bool Press(const engine::World& world, engine::Vector2 point);
    void Paint(const engine::World& world, DisplayList& list);
    bool isOpen() const { return open; }

    static Rect GearButton();
    // The panel holding `entries` rows below the switches; it grows downwards.
    static Rect Panel(size_t entries = 0);
    static Rect SoundRow();
    static Rect VibrationRow();
    static Rect EntryRow(size_t index);

    // Whether a covering layer lies over the gear.
    static bool Covered(const engine::World& world);

  private:
    static std::optional<bool> StateOf(const Switch& s);
    static void PaintGear(DisplayList& list);
    static void PaintSwitch(DisplayList& list, Rect row, const char* label, const Switch& s);
    static void PaintEntry(DisplayList& list, Rect row, const std::string& label);

    bool open = false;
};

}  // namespace app
