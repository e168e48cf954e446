/*
 * Subscribes to the game's events and turns each into a flag per cue, which Next() hands out and
 * clears. Several events of one kind between two calls therefore give one sound.
 */
#include "app/present/SoundCues.h"

#include "game/GameEvents.h"

namespace app {

void SoundCues::Listen(game::GameEvents* events) {
    // Sources are compared by serial, with 0 for none, so following the same scene again keeps its
    // subscriptions and pending flags.
    if ((events ? events->serial : 0) == source)
        return;
    // The handlers capture this; the old ones go before the flags are reset, so nothing from the
    // former source carries over.
    listening.clear();
    asked = {};
    source = events ? events->serial : 0;
    if (!events)
        return;
    listening.push_back(events->tapped.Subscribe([this](const auto&) { Ask(SoundCue::Tap); }));
    listening.push_back(
        events->notePrinted.Subscribe([this](const auto&) { Ask(SoundCue::Stamp); }));
    listening.push_back(
        events->purchased.Subscribe([this](const auto&) { Ask(SoundCue::Purchase); }));
    listening.push_back(events->merged.Subscribe([this](const auto&) { Ask(SoundCue::Merge); }));
    listening.push_back(events->levelUp.Subscribe([this](const auto&) { Ask(SoundCue::LevelUp); }));
    listening.push_back(
        events->rewardPaid.Subscribe([this](const auto&) { Ask(SoundCue::Reward); }));
}

void SoundCues::Follow(const engine::World& world) {
    Listen(world.FindFirstObjectByType<game::GameEvents>(true));
}

std::vector<SoundCue> SoundCues::Next() {
    auto& merge = asked[static_cast<size_t>(SoundCue::Merge)];
    auto& purchase = asked[static_cast<size_t>(SoundCue::Purchase)];
    if (merge)
        purchase = false;  // a bought merge sounds as the merge
    std::vector<SoundCue> cues;
    for (SoundCue cue : ALL_SOUND_CUES)
        if (asked[static_cast<size_t>(cue)])
            cues.push_back(cue);
    asked = {};
    return cues;
}

}  // namespace app
