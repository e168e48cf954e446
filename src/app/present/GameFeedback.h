#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/present/DisplayList.h"
#include "app/present/FeedbackEvent.h"
#include "app/present/ScenePainter.h"
#include "engine/Event.h"
#include "engine/Subscription.h"
#include "engine/World.h"
#include "game/GameEvents.h"

namespace app {

// The game's feedback for the eye, from what the game scene announces (its GameEvents).
// It changes nothing in the World, so the game's rules and timing are the same with or
// without it. Each announcement becomes a FeedbackEvent for its listeners and an effect it
// paints for a moment: floating "+$N" numbers where a note is stamped and where a tap lands
// (one a printer row and one for the taps, adding up what comes while they are young; a lump
// sum counts up below the balance),
// a pop of the money text, a flash on a bought button, pooled notes flying into the remaining
// printers after a merge (each receiving printer's value label pops as they land; floats
// and the finger guide follow the view while it then eases), a new printer dropping in, and
// a "LEVEL n" banner. It starts
// listening at its first look at a scene, so what the scene did before that is not news.
class GameFeedback {
  public:
    static constexpr double FLOAT_SECONDS = 0.9;
    // A float this young takes more of the same row's money instead of making way for another.
    static constexpr double FLOAT_JOINS_SECONDS = 0.45;
    static constexpr double REWARD_FLOAT_SECONDS = 1.8;
    static constexpr double REWARD_COUNT_SECONDS = 0.8;
    static constexpr double POP_SECONDS = 0.25;
    static constexpr double FLASH_SECONDS = 0.35;
    static constexpr double FLIGHT_SECONDS = 0.6;
    static constexpr double DROP_SECONDS = 0.45;
    static constexpr double BANNER_SECONDS = 2.0;
    // After a merge's notes land, the view eases to where the camera went.
    static constexpr double VIEW_EASE_SECONDS = 0.5;
    static constexpr double POP_LAND_SECONDS = 0.35;
    // The receiving printer's value label, larger and brighter once the notes land.
    static constexpr double LABEL_POP_SECONDS = 0.5;
    static constexpr size_t MOST_FLOATING = 48;

    GameFeedback() = default;
    GameFeedback(const GameFeedback&) = delete;
    GameFeedback& operator=(const GameFeedback&) = delete;

    // Raised for every feedback event, while the game raises the announcement it comes from.
    // A listener (sound, haptics, a test) must not change the World from here.
    engine::Event<const FeedbackEvent&> onFeedback;

    // Follows the world's game scene and ages the effects (once a paint).
    void Observe(const engine::World& world);

    // For the painters, at the last observed moment.
    const ScenePainter::Offsets& sceneOffsets() const { return offsets; }
    // Where the scene is seen from while the view eases after the camera moved; null when
    // it is seen from the camera itself.
    const ScenePainter::Viewpoint* viewpoint() const { return easing ? &shownView : nullptr; }
    const ScenePainter::LabelEmphasis& labelEmphasis() const { return emphasis; }
    // How far a screen point near the printer row is drawn from where the camera shows it,
    // while the view eases (zero otherwise): screen-placed hints follow the scene with it.
    engine::Vector2 ViewShift(engine::Vector2 near) const;
    float MoneyTextScale() const;
    // 0..1, how strongly a bought button flashes now.
    float Flash(const engine::GameObject* button) const;
    bool boostRunning() const { return doubling; }

    // Floating numbers, flying notes and the note "x2" marks, over the scene.
    void PaintScene(const engine::World& world, DisplayList& list) const;
    // The level banner and a lump sum counting up, over the HUD.
    void PaintBanner(DisplayList& list) const;
    // The game is covered (an ad, a page): a banner showing now starts again once it is seen.
    void HoldBanner();

    // Everything seen so far, oldest first (the last hundred), for checks.
    const std::deque<FeedbackEvent>& history() const { return seen; }

  private:
    enum class FloatKind { Stamp, Tap, Reward };
    struct Floating {
        std::string text;
        engine::Vector2 at;
        double since;
        float size;
        FloatKind kind = FloatKind::Stamp;
        float amount = 0;
        float rowY = 0;  // where the row it belongs to shows
        // The world point it rose from and where it is drawn from that point's projection,
        // so it moves with the view while that eases.
        std::optional<engine::Vector3> source;
        engine::Vector2 fromSource{};
    };
    struct Flight {
        engine::Vector3 from, to;
        double since;
    };

    static double Life(const Floating& f);
    void PaintFloat(const Floating& f, DisplayList& list) const;
    void Listen(const engine::World& world, game::GameEvents* events);
    void FollowCamera(const engine::World& world);
    void Forget();
    double Now() const;
    void Emit(FeedbackKind kind, std::string text, engine::Vector2 at);
    void Float(std::string text, engine::Vector2 at, float size);
    // Adds `amount` to the float of its kind in the same row when it is young, else puts a
    // new float in that float's place, so a row never shows two.
    void FloatInRow(FloatKind kind, float amount, engine::Vector2 at, float size, float rowY,
                    std::optional<engine::Vector3> source);
    void FollowView();
    void OnTapped(const game::Tapped& e);
    void OnNotePrinted(const game::NotePrinted& e);
    void OnPurchased(const game::Purchased& e);
    void OnMerged(const game::Merged& e);
    void OnLevelUp(const game::LevelUp& e);
    void OnRewardPaid(const game::RewardPaid& e);

    std::deque<FeedbackEvent> seen;
    double now = 0;

    const engine::World* watched = nullptr;
    uint64_t source = 0;  // the serial of the announcements listened to
    std::vector<engine::Subscription> listening;
    bool doubling = false;
    double popSince = -1;
    std::unordered_map<const engine::GameObject*, double> flashSince;
    std::unordered_map<const engine::GameObject*, double> dropSince;
    std::deque<Floating> floating;
    std::vector<Flight> flights;
    struct Pop {
        engine::Vector3 at;
        double since;
        uint32_t seed;
    };
    std::vector<Pop> pops;
    struct LabelPop {
        const engine::Text* label;  // a key only: never read through
        double since;
    };
    std::vector<LabelPop> labelPops;
    ScenePainter::LabelEmphasis emphasis;
    double mergedAt = -1;
    bool viewKnown = false, easing = false;
    ScenePainter::Viewpoint shownView{}, easeFrom{}, easeTo{};
    double easeStart = 0;
    std::string banner;
    double bannerSince = -1;
    ScenePainter::Offsets offsets;
};

}  // namespace app
