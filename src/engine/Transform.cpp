/*
 * Derives world position, rotation and scale on demand by walking up the parent chain, and turns
 * world values back into local ones for the setters. Nothing is cached, so a changed ancestor
 * shows at the next read. SetParent and Detach keep the parent pointer and the child list in step.
 */
#include "engine/Transform.h"

#include <algorithm>

namespace engine {

Vector3 Transform::position() const {
    return parentTransform ? parentTransform->TransformPoint(localPosition) : localPosition;
}

Quaternion Transform::rotation() const {
    return parentTransform ? parentTransform->rotation() * localRotation : localRotation;
}

Vector3 Transform::lossyScale() const {
    return parentTransform ? Vector3::Scale(parentTransform->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotation, then translation; InverseTransformPoint undoes them in reverse order.
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return Vector3::Divide(rotation().Inverse() * (world - position()), lossyScale());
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
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parentTransform = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform)
        return;
    // The walk starts at newParent itself, so parenting a transform to itself is refused too.
    for (auto* p = newParent; p; p = p->parentTransform)
        if (p == this)
            return;  // would make a cycle
    // Read before the parent changes, because all three are computed through it.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    Detach();
    parentTransform = newParent;
    if (newParent)
        newParent->childList.push_back(this);
    if (worldPositionStays) {
        // The setters convert through parentTransform, which must already be the new one.
        SetPosition(worldPos);
        SetRotation(worldRot);
        localScale = newParent ? Vector3::Divide(worldScale, newParent->lossyScale()) : worldScale;
    }
}

}  // namespace engine
