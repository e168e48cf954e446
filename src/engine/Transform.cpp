/*
 * Works out where a transform sits in the world from the local values along its chain of parents,
 * and moves transforms between parents. World values are not cached: each query climbs to the root
 * and composes on the way back, so an edited local value shows at the next read. SetParent and
 * Detach change the child's parent link and the parent's child list together.
 */
#include "engine/Transform.h"

#include <algorithm>

namespace engine {

Transform::Placement Transform::WorldPlacement() const {
    if (!parentTransform)
        return {localPosition, localRotation, localScale};
    const Placement up = parentTransform->WorldPlacement();
    return {up.At(localPosition), up.rotation * localRotation,
            Vector3::Scale(up.scale, localScale)};
}

Vector3 Transform::position() const {
    return parentTransform ? parentTransform->WorldPlacement().At(localPosition) : localPosition;
}

Quaternion Transform::rotation() const {
    return parentTransform ? parentTransform->rotation() * localRotation : localRotation;
}

// Multiplies scales axis by axis and ignores rotation, so under a rotated, unevenly scaled parent
// it is only an approximation.
Vector3 Transform::lossyScale() const {
    return parentTransform ? Vector3::Scale(parentTransform->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return WorldPlacement().At(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return WorldPlacement().Into(world);
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parentTransform ? parentTransform->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quaternion world) {
    localRotation = parentTransform ? parentTransform->rotation().Inverse() * world : world;
}

void Transform::Detach() {
    if (!parentTransform)
        return;
    // Leaving children are most often the newest.
    auto& siblings = parentTransform->childList;
    const auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    // base() of a reverse iterator points one past its element, hence the std::next before
    // erasing.
    if (it != siblings.rend())
        siblings.erase(std::next(it).base());
    parentTransform = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform)
        return;
    // A cycle would make the climb in WorldPlacement endless, so such a request leaves everything
    // unchanged.
    for (auto* p = newParent; p; p = p->parentTransform)
        if (p == this)
            return;  // would make a cycle
    if (!worldPositionStays) {
        Detach();
        parentTransform = newParent;
        if (newParent)
            newParent->childList.push_back(this);
        return;
    }
    // Read before Detach, which clears the parent this depends on.
    const Placement world = WorldPlacement();
    Detach();
    parentTransform = newParent;
    if (!newParent) {
        localPosition = world.position;
        localRotation = world.rotation;
        localScale = world.scale;
        return;
    }
    newParent->childList.push_back(this);
    const Placement up = newParent->WorldPlacement();
    // Undoes the new parent's placement: with an unrotated parent at x 10 and scale 2, world x 14
    // becomes local 2.
    localPosition = up.Into(world.position);
    localRotation = up.rotation.Inverse() * world.rotation;
    localScale = Vector3::Divide(world.scale, up.scale);
}

}  // namespace engine
