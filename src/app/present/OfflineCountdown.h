#pragma once

#include <optional>
#include <string>

#include "app/present/DisplayList.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

// The line the offline panel shows while the connectivity watchdog counts down to closing
// the app ("The game closes in 7 s"), in whole seconds rounded up; none while no grace
// period runs or the panel is hidden.
std::optional<std::string> OfflineCountdownText(const engine::World& world);

// The watchdog's offline panel; none outside the scenes that have a watchdog.
const engine::GameObject* OfflinePanel(const engine::World& world);

// What the offline card says. The watchdog looks at the network only at its interval, and
// only such a look ends the grace period, so the advice says whether turning the network on
// can still keep the game open.
struct OfflineNotice {
    std::string title = "No internet connection";
    std::string countdown;  // empty: no grace period runs
    std::string advice;
};

// The advice, `now` and `closesAt` in game seconds (closesAt < 0: no grace period runs).
std::string OfflineAdvice(double now, double closesAt, double gracePeriod, double checkInterval);
// The card for the world as it is; none while the watchdog's panel is hidden.
std::optional<OfflineNotice> OfflineNoticeOf(const engine::World& world);

// The card drawn over the middle of the watchdog's panel, covering the panel's own message.
engine::RectTransform::Rect OfflineCardRect();
void PaintOfflineCard(const OfflineNotice& notice, DisplayList& list);
// Paints the card when the panel shows.
void PaintOfflinePanel(const engine::World& world, DisplayList& list);

}  // namespace app
