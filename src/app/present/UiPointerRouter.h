#pragma once

#include "engine/Math.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

// Gives the primary pointer to the UI, as a phone's event system does: a press goes to
// the topmost raycast-target graphic under the finger; if that object or one of its
// parents has a Button, the button sees the pointer go down, then up, and a click when
// the finger lifts over the same button (Button::Click ignores it while not
// interactable). UI without a button swallows the press. The world's own pointer input is
// fed separately; this only drives buttons.
class UiPointerRouter {
  public:
    void PointerDown(const engine::World& world, engine::Vector2 canvasPoint);
    void PointerUp(const engine::World& world, engine::Vector2 canvasPoint);

    // The button the finger holds down now, if any (it may be gone: compare, never use).
    const engine::Button* held() const { return pressed; }

    // The button a press at this point goes to; null on no UI or on UI without a button.
    static engine::Button* ButtonAt(const engine::World& world, engine::Vector2 canvasPoint);

  private:
    // The pressed button may have gone with its object before the finger lifts.
    static bool StillThere(const engine::World& world, const engine::Button* button);

    engine::Button* pressed = nullptr;
};

}  // namespace app
