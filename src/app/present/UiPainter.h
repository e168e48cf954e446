#pragma once

#include "app/present/DisplayList.h"
#include "app/present/UiSkin.h"
#include "engine/World.h"

namespace app {

// Paints the World's UI in UI draw order: an Image as a filled, slightly rounded
// rectangle in its colour; a Text centred in its rectangle in its colour and size; a
// Slider as a track filled to its value; a ParticleSystem's burst at the rectangle's
// centre. Sizes follow each object's scale, so a panel scaled to 0 is not drawn; a Button
// that is not interactable is drawn dimmed, with everything on it. A skin, when given,
// dresses what is drawn (see UiSkin).
class UiPainter {
  public:
    static void Paint(const engine::World& world, DisplayList& list, UiSkin* skin = nullptr);

    // How a disabled button's colours look.
    static engine::Color Dimmed(engine::Color color);
};

}  // namespace app
