#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace game {

// What a tap on the play field paid, and where it landed on the ground.
struct Tapped {
    float amount;
    engine::Vector3 at;
};

// A note stamped by a printer's press: what it paid into the bank.
struct NotePrinted {
    float amount;
    int32_t denomination;
    engine::GameObject* note;
    engine::Vector3 at;
};

// An upgrade bought: its press name (the button's object name) and the price paid.
struct Purchased {
    std::string upgrade;
    float price;
    engine::GameObject* button;
};

// The printer row merged: the places of the printers it closed and of those it kept.
struct Merged {
    int32_t printersBefore, printersAfter;
    std::vector<engine::Vector3> closed, kept;
};

// One more printer: its slot and the row's new count.
struct PrinterAdded {
    int32_t slot, printers;
    engine::GameObject* printer;
};

// A level ran out and `level` started.
struct LevelUp {
    int32_t level;
};

// What a rewarded ad paid: the reward window's sum (money) or the boost (seconds).
enum class RewardKind { Money, Boost };
struct RewardPaid {
    RewardKind kind;
    float amount;
};

struct BoostStarted {
    float seconds;
};
struct BoostEnded {};

// The game scene's announcements of what happens in play, raised by the component whose rule
// it is (the bank, an upgrade, the printer row, the level timer, the reward window, the boost),
// once the change is made and saved. It is the presentation's one source of news: listeners
// show and sound, and must change nothing in the World. What a scene restores when it starts
// (a stored balance, a boost resumed from a save) is not news and is not raised. One per game
// scene, beside the economy.
class GameEvents : public engine::Component {
  public:
    engine::Event<const Tapped&> tapped;
    engine::Event<const NotePrinted&> notePrinted;
    engine::Event<const Purchased&> purchased;
    engine::Event<const Merged&> merged;
    engine::Event<const PrinterAdded&> printerAdded;
    engine::Event<const LevelUp&> levelUp;
    engine::Event<const RewardPaid&> rewardPaid;
    engine::Event<const BoostStarted&> boostStarted;
    engine::Event<const BoostEnded&> boostEnded;

    // Tells this scene's announcements from those of a scene before it, even one whose
    // component had the same address.
    const uint64_t serial = NextSerial();

  private:
    static uint64_t NextSerial() {
        static std::atomic<uint64_t> next{0};
        return ++next;
    }
};

}  // namespace game
