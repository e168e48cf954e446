#pragma once

#include "app/present/DisplayList.h"

namespace app {

// Whether a front end has anything new to show: a frame whose display list is the one shown
// last (nothing changed, nothing moves, the game is paused) need not be drawn again. Forget()
// when what was shown is lost (the window was resized or uncovered) or must be drawn anyway.
class RepaintGate {
  public:
    // True when `next` differs from what was shown last; it is then taken as shown.
    bool ShouldShow(const DisplayList& next);
    void Forget() { known = false; }

    static bool Same(const DrawOp& a, const DrawOp& b);

  private:
    DisplayList shown;
    bool known = false;
};

}  // namespace app
