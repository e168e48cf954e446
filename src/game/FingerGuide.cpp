/*
 * Removes a hint on the first press and, through a stored preference, at wake in later runs.
 */
#include "game/FingerGuide.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlatformPrefs.h"

namespace game {

void FingerGuide::Awake() {
    if (engine::PlatformPrefs::HasKey(SEEN_KEY)) {
        dismissed = true;
        engine::GameObject::Destroy(gameObject());
    }
}

void FingerGuide::Update() {
    if (dismissed || !engine::Input::GetMouseButtonDown(0))
        return;
    // Update can still run during the delay, so the flag stops a second press repeating this.
    dismissed = true;
    engine::PlatformPrefs::SetString(SEEN_KEY, u"OK");
    engine::GameObject::Destroy(gameObject(), HIDE_DELAY);
}

}  // namespace game
