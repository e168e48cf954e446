#pragma once

#include <deque>

#include "engine/Math.h"

namespace engine {

// The primary pointer (first touch or left mouse button). Front ends queue raw events;
// the frame samples them once, so "went down this frame" holds for exactly one frame.
// Positions are screen points with the origin at the bottom left.
class Input {
  public:
    void QueuePointerDown(Vector2 screenPoint);
    void QueuePointerUp(Vector2 screenPoint);
    void QueuePointerMove(Vector2 screenPoint);
    // Applies the events queued since the last frame; at most one down and one up a frame.
    void Sample();

    bool wentDown() const { return downThisFrame; }
    bool wentUp() const { return upThisFrame; }
    bool held() const { return isHeld; }
    Vector2 position() const { return pointer; }

  private:
    enum class Kind { Down, Up, Move };
    struct Event {
        Kind kind;
        Vector2 point;
    };
    std::deque<Event> queued;
    bool downThisFrame = false;
    bool upThisFrame = false;
    bool isHeld = false;
    Vector2 pointer;
};

// The screen (window or headless canvas) in pixels.
class Screen {
  public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace engine
