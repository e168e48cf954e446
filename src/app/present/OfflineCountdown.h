#pragma once

#include <optional>
#include <string>

#include "app/present/DisplayList.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

// The line the offline panel shows under its message while the connectivity watchdog
// counts down to closing the app ("The game closes in 7 s"), in whole seconds rounded up;
// none while no grace period runs or the panel is hidden.
std::optional<std::string> OfflineCountdownText(const engine::World& world);

// The watchdog's offline panel; none outside the scenes that have a watchdog.
const engine::GameObject* OfflinePanel(const engine::World& world);

// Paints that line onto the watchdog's panel when `object` is the panel; `r` is its screen
// rectangle, so the line grows and shrinks with the panel.
void PaintOfflineCountdown(const engine::World& world, const engine::GameObject* object,
                           const engine::RectTransform::Rect& r, DisplayList& list);

}  // namespace app
