#pragma once

#include <string>

#include "engine/Math.h"

namespace app {

// Something the player just did or got, as the screen shows it.
enum class FeedbackKind { Stamp, Tap, Purchase, Merge, LevelUp, Reward };

struct FeedbackEvent {
    FeedbackKind kind;
    std::string text;    // what the screen shows for it: "+$12", "LEVEL 5", the button's name
    engine::Vector2 at;  // canvas point it shows at
};

// "stamp", "tap", "purchase", "merge", "level up", "reward".
const char* FeedbackKindName(FeedbackKind kind);

}  // namespace app
