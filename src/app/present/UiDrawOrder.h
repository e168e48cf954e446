#pragma once

#include <vector>

#include "engine/World.h"

namespace app {

// The active UI objects (those with a RectTransform) in the order they are drawn. Each UI
// tree (a RectTransform with none above it) is drawn whole, parents before children and
// children in their order; trees go by their sorting order, then by creation order. So a
// child covers its parent, a later tree covers an earlier one, and the pointer hits the
// last object drawn at its point.
std::vector<engine::GameObject*> UiDrawOrder(const engine::World& world);

}  // namespace app
