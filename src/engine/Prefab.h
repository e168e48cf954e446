#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

// An object template: a function that builds and wires one object tree in the given
// World. Instantiate wakes the new objects only after the whole tree is built.
class Prefab {
  public:
    using Builder = std::function<GameObject*(World&, Transform* parent)>;

    Prefab() = default;
    explicit Prefab(Builder builder) : builder(std::move(builder)) {}
    explicit operator bool() const { return static_cast<bool>(builder); }

    GameObject* Instantiate(World& world, Transform* parent = nullptr) const {
        World::BuildScope scope(world);
        return builder(world, parent);
    }

  private:
    Builder builder;
};

}  // namespace engine
