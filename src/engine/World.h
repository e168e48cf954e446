#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AliveToken.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

// One running engine: its objects, scenes, clock, routines, tweens, input and the queue of
// outside-service notifications. Step() runs one frame in this order: time, notifications,
// input, Start, Update, routines, tweens, draw, end-of-frame routines, destruction and
// scene replacement. Everything runs on the thread that calls Step(), except Post().
// The most recently constructed live World is World::Current().
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // --- objects
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject* object, float delaySeconds = 0);
    void DontDestroyOnLoad(GameObject* object);
    // Live objects in creation order.
    std::vector<GameObject*> Objects() const;
    size_t ObjectCount() const { return objects.size() - objectHoles; }
    template <class T>
    T* FindFirstObjectByType(bool includeInactive = false) const {
        for (auto& o : objects) {
            if (!o || o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy()))
                continue;
            if (auto* t = o->GetComponent<T>())
                return t;
        }
        return nullptr;
    }

    // While a BuildScope lives, Awake of new components waits until the outermost scope
    // ends, so that a scene or template is fully wired before any of it wakes.
    class BuildScope {
      public:
        explicit BuildScope(World& w) : world(w) { ++world.buildDepth; }
        ~BuildScope() { world.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        World& world;
    };

    // --- frame
    void Step(double unscaledDeltaSeconds);
    TimeState& time() { return clock; }
    const TimeState& time() const { return clock; }
    Input& input() { return pointer; }
    TweenManager& tweens() { return tweenManager; }
    SceneManager& scenes() { return sceneManager; }
    // The front end's drawing, run in the draw phase of each frame.
    std::function<void()> onDraw;

    // Queues a notification for delivery on the main thread at the start of the next
    // frame, in arrival order. Safe from any thread.
    void Post(std::function<void()> notification);

    // --- application lifecycle
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused; }
    // Raises OnApplicationQuit on every active component, once.
    void Quit();
    bool hasQuit() const { return quitDone; }
    // Asked by the game (the app closes itself); the front end ends the run.
    void RequestQuit(int exitCode = 0);
    bool quitRequested() const { return quitWanted; }
    int exitCode() const { return requestedExitCode; }
    // Guards a callback kept by something that may outlive this World.
    const AliveToken& lifetime() const { return alive; }

    // --- routines (Component::StartCoroutine is the usual door)
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component* owner);
    size_t RoutineCount() const;

  private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend struct WaitForEndOfFrame;

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        Routine::Handle root;
        int running = 0;
        bool stopped = false;
    };

    void Attach(GameObject* object, Component* component);
    void Wake(Component* component);
    void Activate(Component* component);
    void Deactivate(Component* component);
    void EndBuild();
    void MarkDestroyed(GameObject* object);
    void DeliverNotifications();
    void RunStarts();
    void RunUpdates();
    void ResumeRoutines(bool endOfFrame);
    void ResumeEntry(RoutineEntry& entry);
    void DestroyMarked();
    void RemoveDestroyed(const std::vector<GameObject*>& batch);
    void CompactRoutines();
    void CompactObjects();

    TimeState clock;
    Input pointer;
    TweenManager tweenManager;
    SceneManager sceneManager;

    // Both in creation order. A removed entry leaves an empty slot until so many pile up
    // that closing the gaps costs less than moving every newer entry at each removal.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> updateOrder;
    size_t objectHoles = 0;
    size_t componentHoles = 0;
    // The components of updateOrder that have an Update of their own, in the same order.
    std::vector<Component*> updaters;
    std::vector<Component*> pendingStart;
    std::vector<Component*> pendingAwake;
    std::vector<GameObject*> markedForDestroy;
    size_t destroyPendingCount = 0;  // objects marked and not yet removed
    struct DelayedDestroy {
        GameObject* object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys;
    int buildDepth = 0;
    uint64_t nextComponentOrder = 1;
    uint64_t nextObjectSerial = 1;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::unordered_map<RoutineId, RoutineEntry*> routineById;
    RoutineId nextRoutineId = 1;
    bool routinesDirty = false;
    // A routine began waiting for the end of a frame since the last end-of-frame pass.
    bool endOfFrameWaiting = false;
    std::vector<RoutineEntry*> readyRoutines;

    std::mutex postMutex;
    std::deque<std::function<void()>> posted;
    std::deque<std::function<void()>> delivering;

    bool paused = false;
    bool quitDone = false;
    bool quitWanted = false;
    int requestedExitCode = 0;
    World* previous = nullptr;
    AliveToken alive;  // last, so that it goes first
};

}  // namespace engine
