#pragma once

#include <cstddef>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a GameObject relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner(owner) {}

    GameObject* gameObject() const { return owner; }
    Transform* parent() const { return parentTransform; }
    const std::vector<Transform*>& children() const { return childList; }
    int childCount() const { return static_cast<int>(childList.size()); }
    Transform* GetChild(int index) const { return childList.at(index); }
    // Room for `count` children, for a builder that knows how many it adds.
    void ReserveChildren(size_t count) { childList.reserve(count); }

    // worldPositionStays keeps the world position, rotation and (as far as it can) scale.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    // Written directly by callers, which works because no world value is cached.
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // The local z axis turned into world space; scale plays no part.
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }

  private:
    friend class GameObject;
    friend class World;
    // Where the transform sits in the world, worked out in one walk up the parents.
    struct Placement {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        Vector3 At(Vector3 local) const {
            return position + rotation * Vector3::Scale(scale, local);
        }
        Vector3 Into(Vector3 world) const {
            return Vector3::Divide(rotation.Inverse() * (world - position), scale);
        }
    };
    Placement WorldPlacement() const;

    void Detach();

    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
};

}  // namespace engine
