#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

class World;

struct Scene {
    int buildIndex = -1;
    std::string name;
    int handle = 0;
};

// An asynchronous scene load. It becomes ready some frames after it was asked for and
// replaces the scene at the end of that frame.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
};

// The app's scene list (build indexes in registration order) and scene switching.
// A scene is a function that creates and wires its objects.
class SceneManager {
  public:
    using Builder = std::function<void(World&)>;

    explicit SceneManager(World& world) : world(world) {}

    int AddScene(std::string name, Builder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(list.size()); }

    // Replaces the current scene now; for the first scene of a run.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    const Scene& GetActiveScene() const { return active; }

    // Raised after a new scene's objects have woken.
    Event<const Scene&> sceneLoaded;
    // Frames a load takes before it replaces the scene.
    int loadFrames = 1;

  private:
    friend class World;
    void ReplaceIfReady();
    void Replace(int buildIndex);

    World& world;
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::vector<Entry> list;
    Scene active;
    int nextHandle = 1;
    struct Pending {
        int buildIndex;
        int64_t readyFrame;
        std::shared_ptr<AsyncOperation> op;
    };
    std::unique_ptr<Pending> pending;
};

}  // namespace engine
