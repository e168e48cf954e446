/*
 * Ties an object to its world. Creation, destruction and survival across loads are passed on to
 * World, while the object owns its components and carries activation changes down the transform
 * tree.
 */
#include "engine/GameObject.h"

#include "engine/World.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object, float delaySeconds) {
    if (object)
        object->world().Destroy(object, delaySeconds);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (object)
        object->world().DontDestroyOnLoad(object);
}

GameObject::GameObject(World& world, std::string name)
    : owningWorld(world), objectName(std::move(name)), ownTransform(this) {}

// Children are not destroyed here; they only lose their pointer to this parent.
GameObject::~GameObject() {
    ownTransform.Detach();
    for (auto* child : ownTransform.childList)
        child->parentTransform = nullptr;
}

void GameObject::SetActive(bool active) {
    if (active == selfActive)
        return;
    // Read before the flag changes. Under an inactive parent the result is the same before and
    // after, so nothing is propagated.
    const bool wasActive = activeInHierarchy();
    selfActive = active;
    if (wasActive != activeInHierarchy())
        PropagateActivation(wasActive);
}

void GameObject::PropagateActivation(bool wasActive) {
    // Children that are themselves inactive do not change state with their parent.
    for (auto& c : components) {
        if (wasActive)
            owningWorld.Deactivate(c.get());
        else
            owningWorld.Activate(c.get());
    }
    // Loops over a copy, so the child list may change during the calls.
    for (auto* child : std::vector<Transform*>(ownTransform.children()))
        if (child->gameObject()->selfActive)
            child->gameObject()->PropagateActivation(wasActive);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner = this;
    components.push_back(std::move(component));
    // Earlier lookup results do not account for the new component.
    lookups.clear();
    // Comes last, so the world receives a component that already has its owner and its place in
    // the list.
    owningWorld.Attach(this, raw);
}

}  // namespace engine
