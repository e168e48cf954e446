/*
 * Drives the life of objects, components and coroutines through the frame, with Step() as the
 * driver. Components are queued as they attach, wake and become due for Start; each phase takes
 * its queue away before calling out, so callbacks can queue more work for later. Destruction has
 * two stages: marking stops an object's routines at once, while OnDestroy and freeing wait for
 * DestroyMarked(). Routines are likewise flagged as stopped first and their entries erased later.
 * Raw pointers are held in many lists, so whatever frees an object must first drop it from all of
 * them.
 */
#include "engine/World.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"

namespace engine {

namespace {
// A function-local static is initialised on first use, so the pointer is ready even for a World
// built during static initialisation.
World*& CurrentWorld() {
    static World* world = nullptr;
    return world;
}
// Float frame times add up with rounding; a wait this close to its end is over.
constexpr double TIME_EPSILON = 1e-6;

// The preference store's saves of one frame reach storage in one commit as the frame ends.
class FrameOfPrefs {
  public:
    FrameOfPrefs() : store(PlatformPrefs::Shared()) { store->BeginFrame(); }
    ~FrameOfPrefs() {
        // An exception leaving a destructor would end the process, so a failed commit is logged
        // instead.
        try {
            store->EndFrame();
        } catch (const std::exception& e) {
            Log::Error(std::string("preference store: the frame's saves were not written: ") +
                       e.what());
        }
    }
    FrameOfPrefs(const FrameOfPrefs&) = delete;
    FrameOfPrefs& operator=(const FrameOfPrefs&) = delete;

  private:
    std::shared_ptr<PrefsStore> store;
};

// A pause, a quit and a scene change keep everything saved so far, even across power loss.
void MakeSavesDurable(const char* when) {
    try {
        PlatformPrefs::MakeDurable();
    } catch (const std::exception& e) {
        Log::Error(std::string("preference store: the saves were not kept ") + when + ": " +
                   e.what());
    }
}
}  // namespace

// Remembers the world that was current before, so that a nested world can hand the role back when
// it ends.
World::World() : tweenManager(clock), sceneManager(*this), previous(CurrentWorld()) {
    CurrentWorld() = this;
}

World::~World() {
    // Tweens and coroutine frames go first, while the components they may refer to still exist.
    // OnDestroy then runs across all objects before any is freed.
    tweenManager.KillAll();
    for (auto& entry : routines)
        if (!entry->stopped && entry->root)
            entry->root.destroy();
    routines.clear();
    for (auto& object : objects) {
        if (!object)
            continue;
        for (auto& c : object->components)
            if (c->awoken && !c->destroyed) {
                c->destroyed = true;
                c->OnDestroy();
            }
    }
    objects.clear();
    // A newer world may be current by now; in that case its claim is left alone.
    if (CurrentWorld() == this)
        CurrentWorld() = previous;
}

World& World::Current() {
    if (!CurrentWorld())
        throw std::logic_error("no engine World exists");
    return *CurrentWorld();
}

bool World::HasCurrent() {
    return CurrentWorld() != nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, Transform* parent) {
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = objects.back().get();
    object->serial = nextObjectSerial++;
    // The slot is the object's index in `objects`; RemoveDestroyed() uses it to free the object
    // without a search, and CompactObjects() must keep it right.
    object->slot = objects.size() - 1;
    object->scene = sceneManager.GetActiveScene().handle;
    if (parent) {
        object->transform()->SetParent(parent, false);
        // The parent's scene wins over the active one, so a child added to an object with scene -1
        // gets -1 too.
        object->scene = parent->gameObject()->scene;
    }
    return object;
}

std::vector<GameObject*> World::Objects() const {
    std::vector<GameObject*> out;
    // With nothing marked and no empty slots, every entry is live and the checks can be skipped.
    // Either way the caller gets a copy of the pointers, which stays iterable if objects are
    // created meanwhile.
    if (destroyPendingCount == 0 && objectHoles == 0) {
        out.resize(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            out[i] = objects[i].get();
        return out;
    }
    out.reserve(objects.size());
    for (auto& o : objects)
        if (o && !o->IsDestroyed())
            out.push_back(o.get());
    return out;
}

void World::DontDestroyOnLoad(GameObject* object) {
    // The scene mark is set on the whole tree from its root, even when the call names a child deep
    // inside it.
    Transform* root = object->transform();
    while (root->parent())
        root = root->parent();
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->scene = -1;
        for (auto* c : t->children())
            stack.push_back(c);
    }
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->IsDestroyed())
        return;
    if (delaySeconds > 0) {
        // The due time is on the scaled clock: a delay of 2 asked at time 10 falls due at 12, and
        // a time scale of 0 holds it back.
        delayedDestroys.push_back({object, clock.time + delaySeconds});
        return;
    }
    MarkDestroyed(object);
}

void World::MarkDestroyed(GameObject* object) {
    // The early return keeps destroyPendingCount exact and the object in one batch, for example
    // when a child is marked before its parent.
    if (object->destroyPending)
        return;
    object->destroyPending = true;
    ++destroyPendingCount;
    markedForDestroy.push_back(object);
    for (auto& c : object->components)
        StopRoutinesOf(c.get());
    for (auto* child : object->transform()->children())
        MarkDestroyed(child->gameObject());
}

void World::DestroyMarked() {
    // An OnDestroy may mark further objects. They land in the emptied list and form the next
    // batch, until a round marks nothing.
    while (!markedForDestroy.empty()) {
        auto batch = std::move(markedForDestroy);
        markedForDestroy.clear();
        for (auto* object : batch) {
            for (auto& c : object->components) {
                if (c->awoken && !c->destroyed) {
                    // Set before the call so that the component already counts as destroyed inside
                    // its own OnDestroy, and StartRoutine() refuses it as an owner.
                    c->destroyed = true;
                    c->OnDestroy();
                }
                // Components that never woke get no OnDestroy but still need the flag, because
                // RemoveDestroyed() filters its lists by it.
                c->destroyed = true;
            }
        }
        // Marking stopped the routines of that moment; this second pass catches those started
        // since, whose entries would otherwise keep a pointer to a freed owner.
        for (auto* object : batch)
            for (auto& c : object->components)
                StopRoutinesOf(c.get());
        tweenManager.KillTargets(batch);
        RemoveDestroyed(batch);
    }
    CompactRoutines();
}

// Frees the batch's objects after dropping every reference to them and their components.
// Only the batch goes: an object that an OnDestroy marked is freed with the next batch,
// after its own OnDestroy.
void World::RemoveDestroyed(const std::vector<GameObject*>& batch) {
    std::erase_if(delayedDestroys, [](const DelayedDestroy& d) { return d.object->IsDestroyed(); });
    std::erase_if(pendingStart, [](Component* c) { return c->destroyed; });
    std::erase_if(pendingAwake, [](Component* c) { return c->destroyed; });
    std::erase_if(updaters, [](Component* c) { return c->destroyed; });

    for (auto* object : batch)
        for (auto& c : object->components) {
            // Slots are emptied rather than erased, so the stored indices of all other components
            // stay valid.
            updateOrder[c->updateSlot] = nullptr;
            ++componentHoles;
        }
    // Children are destroyed with their parents, so detach them all before freeing; the
    // newest first, so that each leaves from the end of its parent's list.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it)
        (*it)->transform()->Detach();
    for (auto* object : batch) {
        objects[object->slot].reset();
        ++objectHoles;
    }
    destroyPendingCount -= batch.size();
    CompactObjects();
}

void World::CompactObjects() {
    constexpr size_t FEW = 64;
    // Gaps are closed when there are more than 64 and they fill over half the list: with 130
    // slots, 65 holes are left alone and 66 trigger it. Each survivor then gets its new index, as
    // later removals rely on it.
    if (componentHoles > FEW && componentHoles * 2 > updateOrder.size()) {
        std::erase(updateOrder, nullptr);
        for (size_t i = 0; i < updateOrder.size(); ++i)
            updateOrder[i]->updateSlot = i;
        componentHoles = 0;
    }
    if (objectHoles > FEW && objectHoles * 2 > objects.size()) {
        std::erase(objects, nullptr);
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->slot = i;
        objectHoles = 0;
    }
}

// ---------------------------------------------------------------- lifecycle

void World::Attach(GameObject* object, Component* component) {
    component->order = nextComponentOrder++;
    component->updateSlot = updateOrder.size();
    updateOrder.push_back(component);
    if (component->updates)
        updaters.push_back(component);
    // During a build the component just queues up; EndBuild() decides whether it wakes.
    if (buildDepth > 0) {
        pendingAwake.push_back(component);
        return;
    }
    if (object->activeInHierarchy())
        Wake(component);
}

void World::Wake(Component* c) {
    if (c->awoken || c->destroyed)
        return;
    // Set before Awake() so that activation from inside it cannot wake the component a second
    // time.
    c->awoken = true;
    c->Awake();
    // Checked after Awake(), which may have disabled the component or deactivated its object.
    if (c->isActiveAndEnabled()) {
        c->OnEnable();
        if (!c->started)
            pendingStart.push_back(c);
    }
}

void World::Activate(Component* c) {
    if (buildDepth > 0 && !c->awoken)
        return;  // EndBuild wakes it
    if (!c->awoken) {
        Wake(c);
        return;
    }
    // A component that was awake before gets OnEnable again, but is queued for Start only if Start
    // has not yet run.
    if (c->isEnabled && !c->destroyed) {
        c->OnEnable();
        if (!c->started)
            pendingStart.push_back(c);
    }
}

void World::Deactivate(Component* c) {
    // Routines stop even if the component never woke or is disabled; OnDisable has stricter
    // conditions.
    StopRoutinesOf(c);
    if (c->awoken && c->isEnabled && !c->destroyed)
        c->OnDisable();
}

void World::EndBuild() {
    if (--buildDepth > 0)
        return;
    // The depth is already zero here, so components attached during these Awake calls wake
    // directly instead of joining the batch. Those on inactive objects are dropped from the queue
    // and wake through Activate().
    auto batch = std::move(pendingAwake);
    pendingAwake.clear();
    for (auto* c : batch)
        if (c->owner->activeInHierarchy())
            Wake(c);
}

void World::SetApplicationPaused(bool value) {
    paused = value;
    // Iterates over a copy, since a handler may attach components and reallocate the list; empty
    // slots are skipped.
    for (auto* c : std::vector<Component*>(updateOrder))
        if (c && c->awoken && !c->destroyed && c->isActiveAndEnabled())
            c->OnApplicationPause(value);
    if (value)
        MakeSavesDurable("at the pause");
}

void World::Quit() {
    if (quitDone)
        return;
    // Set first, so a handler that calls Quit() again returns at once.
    quitDone = true;
    for (auto* c : std::vector<Component*>(updateOrder))
        if (c && c->awoken && !c->destroyed && c->isActiveAndEnabled())
            c->OnApplicationQuit();
    MakeSavesDurable("at the quit");
}

void World::RequestQuit(int code) {
    quitWanted = true;
    requestedExitCode = code;
}

void World::Post(std::function<void()> notification) {
    std::lock_guard lock(postMutex);
    posted.push_back(std::move(notification));
}

// ---------------------------------------------------------------- frame

void World::Step(double dt) {
    // Written as a negation so that NaN becomes zero along with negative values.
    if (!(dt > 0))
        dt = 0;
    const FrameOfPrefs frameOfPrefs;
    // 1. time; the clocks add up in double so that long runs do not drift
    clock.frameCount++;
    clock.unscaledDeltaTime = static_cast<float>(dt);
    clock.deltaTime = static_cast<float>(dt * clock.timeScale);
    clock.time += dt * clock.timeScale;
    clock.unscaledTime += dt;
    clock.realtimeSinceStartup += dt;
    // 2. outside-service notifications
    DeliverNotifications();
    // 3. input
    pointer.Sample();
    // 4., 5.
    RunStarts();
    // Starts have just run, so a component gets its first Update in the same frame as its Start.
    RunUpdates();
    // 6. routines
    ResumeRoutines(false);
    // 7. tweens
    tweenManager.Advance(clock.deltaTime, clock.unscaledDeltaTime, clock.frameCount);
    // 8. draw
    if (onDraw)
        onDraw();
    // 9. end of frame
    ResumeRoutines(true);
    // 10. destruction and scene replacement
    for (auto& d : std::vector<DelayedDestroy>(delayedDestroys))
        if (clock.time + TIME_EPSILON >= d.due)
            MarkDestroyed(d.object);
    std::erase_if(delayedDestroys, [](const DelayedDestroy& d) { return d.object->IsDestroyed(); });
    // Runs before the scene replacement, so objects marked during the frame are gone before a new
    // scene comes in.
    DestroyMarked();
    const int sceneBefore = sceneManager.GetActiveScene().handle;
    sceneManager.ReplaceIfReady();
    if (sceneManager.GetActiveScene().handle != sceneBefore)
        MakeSavesDurable("at the scene change");
}

void World::DeliverNotifications() {
    // Most frames have nothing posted; an empty deque still costs two allocations.
    {
        std::lock_guard lock(postMutex);
        if (posted.empty())
            return;
        // The swap empties `posted` under the lock, and callbacks run after it is released. They
        // may therefore call Post(), whose notification waits for the next delivery.
        delivering.swap(posted);
    }
    // A notification that steps the world in turn must not run this batch again.
    auto batch = std::move(delivering);
    delivering.clear();
    for (auto& n : batch)
        n();
}

void World::RunStarts() {
    auto batch = std::move(pendingStart);
    pendingStart.clear();
    for (auto* c : batch) {
        // A component disabled and enabled again before its Start is queued twice; the second
        // entry finds it started and is skipped.
        if (c->started || c->destroyed || !c->awoken)
            continue;
        if (!c->isActiveAndEnabled())
            continue;  // re-queued when it becomes active
        c->started = true;
        c->Start();
    }
}

void World::RunUpdates() {
    // Most components (texts, images, buttons, renderers) never update; each leaves the
    // pass after its first call, so a frame does not visit thousands of them.
    const size_t count = updaters.size();
    bool anyLeft = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = updaters[i];
        if (c->started && !c->destroyed && c->isActiveAndEnabled()) {
            c->Update();
            // Removal waits until the loop is over, so the indices hold during the pass.
            anyLeft |= !c->updates;
        }
    }
    if (anyLeft)
        std::erase_if(updaters, [](Component* c) { return !c->updates; });
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component* owner, Routine routine) {
    // Zero means that nothing was started; real ids begin at 1.
    if (!routine.Valid())
        return 0;
    if (!owner || owner->destroyed || !owner->owner->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (owner ? owner->owner->name() : std::string("?")) + "' is inactive!");
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId++;
    entry->owner = owner;
    entry->root = routine.Release();
    RoutineEntry* raw = entry.get();
    ++owner->liveRoutines;
    // The entry is registered before its first resume, so the routine can already be stopped while
    // it runs up to its first wait. That first stretch runs inside this call.
    routines.push_back(std::move(entry));
    routineById[raw->id] = raw;
    const RoutineId id = raw->id;
    ResumeEntry(*raw);
    return id;
}

void World::ResumeEntry(RoutineEntry& entry) {
    // The innermost child is the one that waits: if the root awaits A and A awaits B, B is
    // resumed.
    Routine::Handle leaf = entry.root;
    while (leaf.promise().child)
        leaf = leaf.promise().child;
    // Clears the finished wait, so that the old condition is not tested again.
    leaf.promise().wait = RoutineWait{};
    entry.running++;
    leaf.resume();
    entry.running--;
    // The routine was stopped while running. Its frame could not be freed under it, so the
    // outermost resume does that here.
    if (entry.stopped) {
        if (entry.running == 0 && entry.root) {
            entry.root.destroy();
            entry.root = {};
        }
        return;
    }
    if (entry.root.done()) {
        if (auto error = entry.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine failed: ") + e.what());
            } catch (...) {
                Log::Error("Routine failed");
            }
        }
        entry.stopped = true;
        --entry.owner->liveRoutines;
        entry.root.destroy();
        entry.root = {};
        routinesDirty = true;
    }
}

void World::StopRoutine(RoutineId id) {
    auto it = routineById.find(id);
    if (it == routineById.end())
        return;
    RoutineEntry& entry = *it->second;
    if (entry.stopped)
        return;
    // The entry itself stays in the list, flagged, so loops over `routines` can call this;
    // CompactRoutines() erases it later.
    entry.stopped = true;
    --entry.owner->liveRoutines;
    routinesDirty = true;
    if (entry.running == 0 && entry.root) {
        entry.root.destroy();
        entry.root = {};
    }
}

void World::StopRoutinesOf(const Component* owner) {
    // The live count spares a scan of every routine for owners that have none.
    if (!owner || owner->liveRoutines == 0)
        return;
    for (auto& entry : routines)
        if (entry->owner == owner && !entry->stopped)
            StopRoutine(entry->id);
}

size_t World::RoutineCount() const {
    size_t n = 0;
    for (auto& entry : routines)
        if (!entry->stopped)
            ++n;
    return n;
}

void World::ResumeRoutines(bool endOfFrame) {
    if (endOfFrame) {
        if (!endOfFrameWaiting)
            return;
        // Waits begun during this pass belong to the next frame's pass.
        endOfFrameWaiting = false;
    }
    const int64_t frame = clock.frameCount;
    // Kept for its capacity; a routine that steps the world in turn gets its own list.
    std::vector<RoutineEntry*> ready = std::move(readyRoutines);
    ready.clear();
    // Ready routines are collected first and resumed afterwards, because a resumed routine may
    // start others and grow the list being scanned.
    for (auto& entry : routines) {
        if (entry->stopped)
            continue;
        Routine::Handle leaf = entry->root;
        while (leaf.promise().child)
            leaf = leaf.promise().child;
        const RoutineWait& w = leaf.promise().wait;
        using K = RoutineWait::Kind;
        bool go = false;
        if (endOfFrame) {
            go = w.kind == K::EndOfFrame;
        } else if (frame > w.sinceFrame) {
            // A wait with sinceFrame 7 is first considered in frame 8, so even a wait of zero
            // seconds lasts until the next frame.
            switch (w.kind) {
                case K::NextFrame:
                    go = true;
                    break;
                case K::ScaledSeconds:
                    // A wait until 2.0 ends at time 1.9999995, since adding the epsilon passes
                    // 2.0.
                    go = clock.time + TIME_EPSILON >= w.until;
                    break;
                case K::RealSeconds:
                    go = clock.realtimeSinceStartup + TIME_EPSILON >= w.until;
                    break;
                case K::Until:
                    // An empty condition counts as met, and calling it would throw.
                    go = !w.condition || w.condition();
                    break;
                default:
                    break;
            }
        }
        if (go)
            ready.push_back(entry.get());
    }
    // Entries are never freed during the pass (CompactRoutines runs at the end of frame).
    for (auto* entry : ready)
        if (!entry->stopped)
            ResumeEntry(*entry);
    readyRoutines = std::move(ready);
}

void World::CompactRoutines() {
    if (!routinesDirty)
        return;
    routinesDirty = false;
    std::erase_if(routines, [this](const std::unique_ptr<RoutineEntry>& e) {
        // An entry still on the call stack is kept, because ResumeEntry() reads it after the
        // coroutine returns.
        if (!e->stopped || e->running > 0)
            return false;
        routineById.erase(e->id);
        return true;
    });
}

}  // namespace engine
