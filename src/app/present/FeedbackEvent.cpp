/*
 * Gives each feedback kind its fixed lower-case name, as a string literal the caller need not
 * free.
 */
#include "app/present/FeedbackEvent.h"

namespace app {

const char* FeedbackKindName(FeedbackKind kind) {
    switch (kind) {
        case FeedbackKind::Stamp:
            return "stamp";
        case FeedbackKind::Tap:
            return "tap";
        case FeedbackKind::Purchase:
            return "purchase";
        case FeedbackKind::Merge:
            return "merge";
        case FeedbackKind::LevelUp:
            return "level up";
        case FeedbackKind::Reward:
            return "reward";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace app
