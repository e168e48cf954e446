#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Recycling.h"
#include "engine/Transform.h"

namespace engine {

class World;

// An object of a scene: a name, a transform, an active flag and components. Objects are
// owned by their World; destruction is deferred to the end of the frame, and a destroyed
// object's children go with it.
class GameObject : public Recycled {
  public:
    // Creates an object in the current world's active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    static void Destroy(GameObject* object, float delaySeconds = 0);
    // Keeps the object (with its children) across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return objectName; }
    void SetName(std::string name) { objectName = std::move(name); }
    Transform* transform() { return &ownTransform; }
    const Transform* transform() const { return &ownTransform; }
    World& world() const { return owningWorld; }

    bool activeSelf() const { return selfActive; }
    // Inline: update passes and object searches ask it of every object, every frame.
    bool activeInHierarchy() const {
        for (const GameObject* o = this;;) {
            if (!o->selfActive)
                return false;
            const Transform* up = o->ownTransform.parent();
            if (!up)
                return true;
            o = up->gameObject();
        }
    }
    void SetActive(bool active);

    // Marked for destruction at the end of this frame (or already gone from play).
    bool IsDestroyed() const { return destroyPending; }
    int sceneHandle() const { return scene; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        // A class that keeps Component's Update never joins the world's update pass.
        if constexpr (requires {
                          requires std::same_as<decltype(&T::Update), void (Component::*)()>;
                      })
            raw->updates = false;
        Attach(std::move(component));
        return raw;
    }

    // The answer for each type is kept until the next AddComponent: lookups over every
    // object of a scene then cost no casts after the first.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const auto& lookup : lookups)
            if (lookup.type == type)
                return static_cast<T*>(lookup.found);
        T* found = nullptr;
        for (auto& c : components)
            if ((found = dynamic_cast<T*>(c.get())))
                break;
        lookups.push_back({type, found});
        return found;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>())
            return t;
        for (auto* child : ownTransform.children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

  private:
    friend class World;
    friend class TweenManager;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation(bool wasActive);

    World& owningWorld;
    std::string objectName;
    Transform ownTransform;
    std::vector<std::unique_ptr<Component>> components;
    struct Lookup {
        const std::type_info* type;
        void* found;
    };
    mutable std::vector<Lookup> lookups;
    bool selfActive = true;
    bool destroyPending = false;
    int scene = 0;
    uint64_t serial = 0;    // creation order across the world
    size_t slot = 0;        // index in the world's list of objects
    size_t liveTweens = 0;  // tweens bound to it that the tween manager still holds
};

template <class T>
T* Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}

}  // namespace engine
