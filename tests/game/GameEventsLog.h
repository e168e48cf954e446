/*
 * Turns the announcements of one GameEvents into lines of text that a test can compare as a list.
 * The constructor subscribes a describing function to each event it logs; whenever one is raised,
 * its line is appended to a shared vector, which Take hands over and leaves empty. The log has to
 * be built before the action under test, since it knows nothing of what was raised earlier.
 */
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/Subscription.h"
#include "game/GameEvents.h"

namespace game::testing {

// %g keeps six significant digits and drops trailing zeros, so 12.0 reads "12" and 1.5 stays
// "1.5", but a million reads "1e+06".
inline std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Every announcement of a GameEvents as one line, in the order raised.
class GameEventsLog {
  public:
    explicit GameEventsLog(GameEvents& events) {
        Keep(events.tapped, [](const Tapped& e) { return "tapped " + Num(e.amount); });
        Keep(events.notePrinted, [](const NotePrinted& e) {
            return "note " + Num(e.denomination) + " paid " + Num(e.amount);
        });
        Keep(events.purchased,
             [](const Purchased& e) { return "purchased " + e.upgrade + " for " + Num(e.price); });
        Keep(events.merged, [](const Merged& e) {
            return "merged " + Num(e.printersBefore) + " into " + Num(e.printersAfter) + " (" +
                   Num(static_cast<double>(e.closed.size())) + " closed, " +
                   Num(static_cast<double>(e.kept.size())) + " kept)";
        });
        Keep(events.printerAdded, [](const PrinterAdded& e) {
            return "printer added in slot " + Num(e.slot) + ", " + Num(e.printers) + " printers";
        });
        Keep(events.levelUp, [](const LevelUp& e) { return "level " + Num(e.level); });
        Keep(events.rewardPaid, [](const RewardPaid& e) {
            return std::string(e.kind == RewardKind::Money ? "reward money " : "reward boost ") +
                   Num(e.amount);
        });
        Keep(events.boostStarted,
             [](const BoostStarted& e) { return "boost started " + Num(e.seconds); });
        Keep(events.boostEnded, [](const BoostEnded&) { return std::string("boost ended"); });
    }

    // The lines raised since the last call.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

  private:
    template <class E, class F>
    void Keep(E& event, F describe) {
        // The handler captures this, so the log must stay where it was built while it is
        // subscribed.
        subscriptions.push_back(
            event.Subscribe([this, describe](const auto& e) { lines.push_back(describe(e)); }));
    }

    std::vector<std::string> lines;
    // Declared after lines and so destroyed before it, while the vector the handlers write to
    // still exists.
    std::vector<engine::Subscription> subscriptions;
};

}  // namespace game::testing
