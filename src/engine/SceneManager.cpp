/*
 * Registers scene builders by index and swaps the active scene, either at once or after a number
 * of frames. An asynchronous load only stores a request; ReplaceIfReady must be called repeatedly
 * to advance it and do the swap.
 */
#include "engine/SceneManager.h"

#include <stdexcept>

#include "engine/World.h"

namespace engine {

int SceneManager::AddScene(std::string name, Builder builder) {
    list.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(list.size()) - 1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings())
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    Replace(buildIndex);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings())
        return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    pending = std::make_unique<Pending>(
        Pending{buildIndex, world.time().frameCount + std::max(loadFrames, 0), op});
    op->progress = 0.1f;
    return op;
}

void SceneManager::ReplaceIfReady() {
    if (!pending)
        return;
    if (world.time().frameCount < pending->readyFrame) {
        // Progress climbs 0.1, 0.5, 0.9 and stays there until the swap is done.
        pending->op->progress = std::min(0.9f, pending->op->progress + 0.4f);
        return;
    }
    // Taken out first, so that a load requested by the builder or a sceneLoaded listener is not
    // lost.
    auto done = std::move(pending);
    Replace(done->buildIndex);
    done->op->progress = 1.0f;
    done->op->isDone = true;
}

void SceneManager::Replace(int buildIndex) {
    for (auto* object : world.Objects())
        if (object->sceneHandle() != -1 && !object->transform()->parent())
            world.MarkDestroyed(object);
    world.DestroyMarked();
    // Set before the builder runs, so it already sees the new scene as active.
    active = Scene{buildIndex, list[buildIndex].name, nextHandle++};
    {
        // The scope closes before sceneLoaded is raised, so listeners run after building has
        // ended.
        World::BuildScope scope(world);
        list[buildIndex].builder(world);
    }
    sceneLoaded.Invoke(active);
}

}  // namespace engine
