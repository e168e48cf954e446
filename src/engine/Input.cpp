#include "engine/Input.h"

#include "engine/World.h"

namespace engine {

void Input::QueuePointerDown(Vector2 p) {
    queued.push_back({Kind::Down, p});
}
void Input::QueuePointerUp(Vector2 p) {
    queued.push_back({Kind::Up, p});
}
void Input::QueuePointerMove(Vector2 p) {
    queued.push_back({Kind::Move, p});
}

void Input::Sample() {
    downThisFrame = false;
    upThisFrame = false;
    // A down and an up queued in the same frame are spread over two frames, so that the
    // game sees the press before the release.
    while (!queued.empty()) {
        const Event e = queued.front();
        if (e.kind == Kind::Down) {
            // Stopping leaves this event at the front, with later ones waiting behind it. Down,
            // Up, Down queued together therefore take three calls of Sample, one each.
            if (downThisFrame || upThisFrame)
                break;
            downThisFrame = true;
            isHeld = true;
        } else if (e.kind == Kind::Up) {
            if (upThisFrame || downThisFrame)
                break;
            upThisFrame = true;
            isHeld = false;
        }
        // Moves are applied without a limit, so the last one before a stop sets the position.
        pointer = e.point;
        queued.pop_front();
    }
}

namespace {
int screenWidth = 1080;
int screenHeight = 1920;
}  // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}
void Screen::SetSize(int w, int h) {
    // Each side is at least 1: SetSize(0, -5) gives 1 by 1.
    screenWidth = w > 0 ? w : 1;
    screenHeight = h > 0 ? h : 1;
}

}  // namespace engine
