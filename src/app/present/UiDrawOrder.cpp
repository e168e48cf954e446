/*
 * Gathers active UI objects into one list per tree by walking the hierarchy from its parentless
 * objects, then sorts the trees and joins their lists.
 */
#include "app/present/UiDrawOrder.h"

#include <algorithm>

#include "engine/UI.h"

namespace app {

namespace {

struct Tree {
    int sortingOrder;
    std::vector<engine::GameObject*> objects;
};

// `tree` is the index of the tree the object belongs to, or -1 above any UI.
void Collect(engine::GameObject* object, int tree, std::vector<Tree>& trees) {
    // Returning here skips the whole subtree, so children of an inactive object are left out too.
    if (object->IsDestroyed() || !object->activeSelf())
        return;
    if (auto* rect = object->GetComponent<engine::RectTransform>()) {
        if (tree < 0) {
            tree = static_cast<int>(trees.size());
            trees.push_back({rect->sortingOrder, {}});
        }
        // The tree is passed as an index because adding trees may move the vector's elements.
        trees[tree].objects.push_back(object);
    }
    for (auto* child : object->transform()->children())
        Collect(child->gameObject(), tree, trees);
}

}  // namespace

std::vector<engine::GameObject*> UiDrawOrder(const engine::World& world) {
    std::vector<Tree> trees;
    for (auto* object : world.Objects())
        if (!object->transform()->parent())
            Collect(object, -1, trees);
    // A stable sort keeps trees of equal sorting order as they were found.
    std::stable_sort(trees.begin(), trees.end(),
                     [](const Tree& a, const Tree& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<engine::GameObject*> out;
    for (auto& t : trees)
        out.insert(out.end(), t.objects.begin(), t.objects.end());
    return out;
}

}  // namespace app
