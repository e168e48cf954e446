#pragma once

#include <string>

#include "engine/Math.h"

namespace app {

// Something the player just did or got, as the window saw it happen.
enum class FeedbackKind { Stamp, Tap, Purchase, Merge, LevelUp, Reward };

struct FeedbackEvent {
    FeedbackKind kind;
    std::string text;    // what the window shows for it: "+$12", "LEVEL 5", the button's name
    engine::Vector2 at;  // canvas point it shows at
};

// "stamp", "tap", "purchase", "merge", "level up", "reward".
const char* FeedbackKindName(FeedbackKind kind);

// Told of every feedback event, on the window's thread, while the window paints the frame
// the event was first seen in. A listener (sound, haptics, a test) must not change the
// World from here.
class FeedbackListener {
  public:
    virtual ~FeedbackListener() = default;
    virtual void OnFeedback(const FeedbackEvent& event) = 0;
};

}  // namespace app
