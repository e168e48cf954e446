/*
 * A stored key removes the hint at wake; otherwise the first press stores it and starts the
 * delayed destroy, and `dismissed` keeps later presses from repeating that.
 */
#include "game/FingerGuide.h"

#include "engine/GameObject.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"

namespace game {

void FingerGuide::Awake() {
    if (engine::PlatformPrefs::HasKey(SEEN_KEY)) {
        dismissed = true;
        engine::GameObject::Destroy(gameObject());
    }
}

void FingerGuide::Update() {
    if (dismissed || !world().input().wentDown())
        return;
    dismissed = true;
    engine::PlatformPrefs::SetString(SEEN_KEY, u"OK");
    engine::GameObject::Destroy(gameObject(), HIDE_DELAY);
}

}  // namespace game
