/*
 * Walks the object tree depth first, parents before children, and collects what is to be drawn
 * from back to front.
 */
#include "app/sdl/UiDrawOrder.h"

#include "engine/UI.h"

namespace app {

namespace {

void Visit(engine::GameObject* object, std::vector<engine::GameObject*>& out) {
    // Hides the whole subtree, since the children are not visited either.
    if (object->IsDestroyed() || !object->activeSelf())
        return;
    // An object without a RectTransform is left out, but its children are still visited.
    if (object->GetComponent<engine::RectTransform>())
        out.push_back(object);
    for (auto* child : object->transform()->children())
        Visit(child->gameObject(), out);
}

}  // namespace

std::vector<engine::GameObject*> UiDrawOrder(const engine::World& world) {
    std::vector<engine::GameObject*> out;
    for (auto* object : world.Objects())
        if (!object->transform()->parent())
            Visit(object, out);
    return out;
}

}  // namespace app
