#pragma once

#include <vector>

#include "engine/World.h"

namespace app {

// The active UI objects (those with a RectTransform) in the order they are drawn: root
// objects in creation order, each followed by its children in their order, so a child
// covers its parent and later roots cover earlier ones. The pointer hits the last one.
std::vector<engine::GameObject*> UiDrawOrder(const engine::World& world);

}  // namespace app
