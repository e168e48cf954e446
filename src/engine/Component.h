#pragma once

#include <cstdint>
#include <string>

#include "engine/Recycling.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

using RoutineId = uint64_t;

// A behaviour attached to a GameObject. The world calls Awake once when the object is
// first active (after the scene or template that made it is wired), Start before its first
// Update, Update every frame while it is active and enabled, and OnDestroy when it goes.
// Routines started on a component stop when its object is deactivated or destroyed.
class Component : public Recycled {
  public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component without an Update of its own leaves the world's update pass.
    virtual void Update() { updates = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    World& world() const;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // Active and enabled, with an active object.
    bool isActiveAndEnabled() const;

    // Runs the routine now up to its first wait; the scheduler resumes it after that.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    uint64_t order = 0;     // creation order across the world
    size_t updateSlot = 0;  // index in the world's list of components
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool destroyed = false;
    bool updates = true;
    int liveRoutines = 0;  // routines started on it and not yet stopped or finished
};

}  // namespace engine
