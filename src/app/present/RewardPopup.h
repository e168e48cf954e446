#pragma once

#include "app/present/DisplayList.h"
#include "app/present/UiSkin.h"
#include "engine/World.h"

namespace app {

// The reward window as a pop-up. While it shows, the play field under it is dimmed and the
// window is drawn once more over everything of the game, in the same skin; the button bar
// and the balance stay as they are, undimmed, since the player may still buy behind it. When
// no rewarded ad is ready its claim button says so instead of looking ready.
class RewardPopup {
  public:
    using Rect = engine::RectTransform::Rect;
    static constexpr const char* NO_AD_TEXT = "NO AD YET";
    static constexpr engine::Color DIM{0, 0, 0, 0.6f};

    // Paints over what the UI painter drew; nothing while the window is closed.
    static void Paint(const engine::World& world, const UiSkin& skin, DisplayList& list);

    // The dimmed band: the whole width, between the button bar and the balance.
    static Rect DimmedField(const engine::World& world);
    // The window's panel when it shows, else null.
    static const engine::GameObject* ShownPanel(const engine::World& world);
    // A rewarded ad is loaded and could show now (read from the simulator, not asked of the SDK).
    static bool RewardedAdReady(const engine::World& world);
};

}  // namespace app
