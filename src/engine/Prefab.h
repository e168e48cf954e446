#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

// An object template: a function that builds and wires one object tree. Instantiate
// wakes the new objects only after the whole tree is built.
class Prefab {
  public:
    using Builder = std::function<GameObject*(World&, Transform* parent)>;

    Prefab() = default;
    explicit Prefab(Builder builder) : builder(std::move(builder)) {}
    explicit operator bool() const { return static_cast<bool>(builder); }

    GameObject* Instantiate(Transform* parent = nullptr) const {
        World& world = World::Current();
        World::BuildScope scope(world);
        return builder(world, parent);
    }

  private:
    Builder builder;
};

}  // namespace engine
