#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/sdl/DisplayList.h"
#include "app/sdl/FeedbackEvent.h"
#include "app/sdl/ScenePainter.h"
#include "engine/Event.h"
#include "engine/World.h"

namespace app {

// The game's feedback for the eye, found by watching the game's state once a paint (the
// values the painters read: the bank, the printers and their notes, the tap effect, the
// upgrade prices, the level, the boost, the reward window). It changes nothing in the
// World, so the game's rules and timing are the same with or without it. Each change it
// sees becomes a FeedbackEvent for its listeners and an effect it paints for a moment:
// floating "+$N" numbers where a note is stamped and where a tap lands, a pop of the money
// text, a flash on a bought button, pooled notes flying into the remaining printers after a
// merge, a new printer dropping in, and a "LEVEL n" banner. The first look at a scene only
// learns its state.
class GameFeedback {
  public:
    static constexpr double FLOAT_SECONDS = 0.9;
    static constexpr double POP_SECONDS = 0.25;
    static constexpr double FLASH_SECONDS = 0.35;
    static constexpr double FLIGHT_SECONDS = 0.6;
    static constexpr double DROP_SECONDS = 0.45;
    static constexpr double BANNER_SECONDS = 2.0;
    static constexpr size_t MOST_FLOATING = 48;

    // Raised for every feedback event, on the window's thread, while the window paints the
    // frame the event was first seen in. A listener (sound, haptics, a test) must not change
    // the World from here.
    engine::Event<const FeedbackEvent&> onFeedback;

    // Reads the game as it is now (once a paint).
    void Observe(const engine::World& world);

    // For the painters, at the last observed moment.
    const ScenePainter::Offsets& sceneOffsets() const { return offsets; }
    float MoneyTextScale() const;
    // 0..1, how strongly a bought button flashes now.
    float Flash(const engine::GameObject* button) const;
    bool boostRunning() const { return doubling; }

    // Floating numbers, flying notes and the note "x2" marks, over the scene.
    void PaintScene(const engine::World& world, DisplayList& list) const;
    // The level banner, over the HUD.
    void PaintBanner(DisplayList& list) const;

    // Everything seen so far, oldest first (the last hundred), for checks.
    const std::deque<FeedbackEvent>& history() const { return seen; }

  private:
    struct Floating {
        std::string text;
        engine::Vector2 at;
        double since;
        float size;
        bool tap = false;
    };
    struct Flight {
        engine::Vector3 from, to;
        double since;
    };
    struct SlotLook {
        bool active = false;
        engine::Vector3 position;
    };

    void Emit(FeedbackKind kind, std::string text, engine::Vector2 at);
    void WatchNotes(const engine::World& world);
    void WatchTaps(const engine::World& world);
    void WatchButtons(const engine::World& world);
    void WatchPrinters(const engine::World& world);
    void WatchLevelAndRewards(const engine::World& world);
    void Float(std::string text, engine::Vector2 at, float size);

    std::deque<FeedbackEvent> seen;
    double now = 0;
    bool learning = false;

    const void* scene = nullptr;  // the bank of the scene last looked at
    float money = 0;
    bool doubling = false;
    double popSince = -1;
    std::unordered_map<const engine::GameObject*, bool> stamped;  // notes
    std::unordered_map<const void*, int> tapPlays;
    double tapRunSince = -1;
    float tapRunTotal = 0;
    std::unordered_map<const void*, float> prices;
    std::unordered_map<const engine::GameObject*, double> flashSince;
    std::vector<SlotLook> slots;
    std::unordered_map<const engine::GameObject*, double> dropSince;
    int level = 0;
    bool windowOpen = false;
    std::deque<Floating> floating;
    std::vector<Flight> flights;
    std::string banner;
    double bannerSince = -1;
    ScenePainter::Offsets offsets;
};

}  // namespace app
