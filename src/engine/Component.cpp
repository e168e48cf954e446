/*
 * Passes a component's requests on to its object and world, and turns changes of the enabled flag
 * into OnEnable and OnDisable calls.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

Transform* Component::transform() const {
    return owner->transform();
}
World& Component::world() const {
    return owner->world();
}

bool Component::isActiveAndEnabled() const {
    return isEnabled && owner && !owner->IsDestroyed() && owner->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (value == isEnabled)
        return;
    // Read before the flag changes, because isActiveAndEnabled depends on it.
    const bool wasLive = isActiveAndEnabled() && awoken;
    isEnabled = value;
    // Before Awake only the flag is stored, with no callback.
    if (!owner || !awoken)
        return;
    if (wasLive && !value)
        OnDisable();
    else if (!wasLive && isActiveAndEnabled()) {
        OnEnable();
        // A component that was disabled until now may still be owed its Start.
        if (!started)
            world().pendingStart.push_back(this);
    }
}

RoutineId Component::StartCoroutine(Routine routine) {
    return world().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    world().StopRoutine(id);
}
void Component::StopAllCoroutines() {
    world().StopRoutinesOf(this);
}

}  // namespace engine
