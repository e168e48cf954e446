/*
 * Checks the order in which a World wakes, starts, updates, draws and destroys its objects, and
 * how scenes, prefabs and component lookups fit into that. Components and callbacks append their
 * calls to one shared journal, and the tests compare it with the exact sequence expected. The
 * fixture supplies a World and empties the journal before each test. Many tests clear the journal
 * again after their setup, so that only the calls under test remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Shared by the components and callbacks in this file. It outlives each test's World, so whatever
// one test leaves behind must be cleared before the next.
std::vector<std::string> journal;

// Records every lifecycle call with its own name.
class Probe : public Component {
  public:
    // Inside the parentheses tag is the parameter, which hides the member, so the argument is
    // moved into the member. AddComponent passes its own arguments on to this constructor.
    explicit Probe(std::string tag) : tag(std::move(tag)) {}
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void Update() override { journal.push_back(tag + ".Update"); }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override {
        journal.push_back(tag + (paused ? ".Pause(true)" : ".Pause(false)"));
    }
    std::string tag;
};

// The test framework builds a new fixture object for each test, so every test gets its own World.
// It exists before the test body runs, as GameObject::Create needs.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override { journal.clear(); }
    World world;
};

}  // namespace

// Awake runs while the component is being added, before any step. The first step runs both Starts
// before either Update, so an Update can rely on what the other component set up in Start.
TEST_F(WorldTest, ComponentsWakeThenStartNextFrameThenUpdateInCreationOrder) {
    auto* a = GameObject::Create("a");
    a->AddComponent<Probe>("a");
    auto* b = GameObject::Create("b");
    b->AddComponent<Probe>("b");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "b.Awake"}));
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start",
                                                 "a.Update", "b.Update", "a.Update", "b.Update"}));
}

// One component that writes into the journal from each phase of one frame.
class PhaseProbe : public Component {
  public:
    void Start() override {
        // Started in frame 1, so the NextFrame at the head of each routine ends in frame 2, the
        // frame the test looks at.
        StartCoroutine(Waits());
        StartCoroutine(EndOfFrame());
    }
    void Update() override {
        // Limits the entry and the tween to frame 2, so the frames before and after it add nothing
        // from here.
        if (world().time().frameCount == 2) {
            journal.push_back("update");
            // Its duration is shorter than one step, so it completes the first time it is
            // advanced.
            world()
                .tweens()
                .Float(
                    gameObject(), [] { return 0.0f; }, [](float) {}, 1, 0.001f)
                ->OnComplete([] { journal.push_back("tween"); });
        }
    }
    Routine Waits() {
        co_await NextFrame{};
        journal.push_back("routine");
    }
    Routine EndOfFrame() {
        // Without this wait the routine would resume at the end of frame 1, before the journal of
        // frame 2 begins.
        co_await NextFrame{};
        co_await WaitForEndOfFrame{};
        journal.push_back("endOfFrame");
    }
};

TEST_F(WorldTest, OneFrameRunsNotificationsUpdateRoutinesTweensDrawEndOfFrameInOrder) {
    GameObject::Create("p")->AddComponent<PhaseProbe>();
    world.Step(0.01f);  // Start
    // Set after the first step, so the frame that only starts the component leaves no draw entry.
    world.onDraw = [] { journal.push_back("draw"); };
    world.Post([] { journal.push_back("notification"); });
    world.Step(0.01f);
    // The tween made in this frame moves first in the next one.
    EXPECT_EQ(journal, (std::vector<std::string>{"notification", "update", "routine", "draw",
                                                 "endOfFrame"}));
    world.Step(0.01f);
    EXPECT_EQ(journal.back(), "draw");
    // The third step adds only the tween's completion and the draw, which shows that tweens move
    // before drawing.
    EXPECT_EQ(journal[journal.size() - 2], "tween");
}

TEST_F(WorldTest, PrefabIsWiredBeforeItWakes) {
    struct Wired : Component {
        Component* peer = nullptr;
        bool peerAtAwake = false;
        // Records whether the link was already there when Awake ran, since looking afterwards
        // could not tell the order.
        void Awake() override { peerAtAwake = peer != nullptr; }
    };
    Prefab prefab([](World& w, Transform* parent) {
        auto* root = w.CreateObject("root", parent);
        auto* wired = root->AddComponent<Wired>();
        auto* child = w.CreateObject("child", root->transform());
        // The link is made after Wired was added. On a live object Awake would already have run
        // inside AddComponent, so a prefab must hold it back until this function has returned.
        wired->peer = child->AddComponent<Probe>("child");
        return root;
    });
    auto* made = prefab.Instantiate(world);
    EXPECT_TRUE(made->GetComponent<Wired>()->peerAtAwake);
}

TEST_F(WorldTest, InactiveObjectWakesWhenFirstActivated) {
    auto* o = GameObject::Create("slot");
    // Must come before the component is added, or Awake would run at once. While the object stays
    // inactive, a whole step must leave no entry.
    o->SetActive(false);
    o->AddComponent<Probe>("slot");
    world.Step(0.1f);
    EXPECT_TRUE(journal.empty());
    o->SetActive(true);
    world.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"slot.Awake", "slot.Start", "slot.Update"}));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    auto* parent = GameObject::Create("parent");
    parent->AddComponent<Probe>("parent");
    auto* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Probe>("child");
    world.Step(0.1f);
    journal.clear();
    GameObject::Destroy(parent);
    // Destroy only marks the objects: both still count until the step ends.
    EXPECT_EQ(world.ObjectCount(), 2u);
    world.Step(0.1f);
    EXPECT_EQ(world.ObjectCount(), 0u);
    // No Update entry appears, because marked objects are skipped even though they still exist
    // during the frame. The parent's OnDestroy comes before the child's.
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.OnDestroy", "child.OnDestroy"}));
}

TEST_F(WorldTest, DelayedDestroyUsesScaledTime) {
    auto* o = GameObject::Create("o");
    GameObject::Destroy(o, 0.5f);
    // Set after the delayed Destroy, so the delay must follow the current scale. Each step adds
    // 0.05 scaled seconds, and the tenth reaches 0.5.
    world.time().timeScale = 0.5f;
    for (int i = 0; i < 9; ++i)
        world.Step(0.1f);  // 0.45 scaled seconds
    EXPECT_EQ(world.ObjectCount(), 1u);
    world.Step(0.1f);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(WorldTest, SceneLoadKeepsSurvivorsReplacesTheRestAndNotifies) {
    std::vector<std::string> loaded;
    world.scenes().AddScene("first", [](World& w) {
        w.CreateObject("stays")->AddComponent<Probe>("stays");
        w.CreateObject("goes")->AddComponent<Probe>("goes");
    });
    world.scenes().AddScene("second",
                            [](World& w) { w.CreateObject("new")->AddComponent<Probe>("new"); });
    world.scenes().sceneLoaded.AddListener([&](const Scene& s) {
        loaded.push_back(s.name);
        journal.push_back("sceneLoaded");
    });
    // The index follows the order of the AddScene calls. The objects exist as soon as this
    // returns, since the next line already picks the first of them, which is the one named stays.
    world.scenes().LoadScene(0);
    GameObject::DontDestroyOnLoad(world.Objects()[0]);
    world.Step(0.1f);
    journal.clear();

    auto op = world.scenes().LoadSceneAsync(1);
    // An assertion that ends the test, because the next line dereferences the operation.
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    // The swap happens late in this step: both old objects get their usual Update first, and only
    // then is the old scene taken down and the new one built.
    world.Step(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(world.scenes().GetActiveScene().buildIndex, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"first", "second"}));
    std::vector<std::string> names;
    for (auto* o : world.Objects())
        names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"stays", "new"}));
    // The new scene wakes before the notification and starts in the next frame.
    const std::vector<std::string> afterLoad{"stays.Update", "goes.Update", "goes.OnDestroy",
                                             "new.Awake", "sceneLoaded"};
    EXPECT_EQ(journal, afterLoad);
    world.Step(0.1f);
    EXPECT_EQ(journal.back(), "new.Update");
    // The last three entries are new.Start, stays.Update and new.Update. Starts come before all
    // updates, and the survivor, being older, updates before the new object.
    EXPECT_EQ(journal[journal.size() - 3], "new.Start");
}

TEST_F(WorldTest, PauseReachesActiveComponents) {
    GameObject::Create("a")->AddComponent<Probe>("a");
    auto* off = GameObject::Create("off");
    off->AddComponent<Probe>("off");
    off->SetActive(false);
    // Drops the two Awake entries. The deactivated object must then add nothing when the pause
    // arrives.
    journal.clear();
    world.SetApplicationPaused(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Pause(true)"}));
}

TEST_F(WorldTest, FindFirstObjectByTypeSkipsInactiveUnlessAsked) {
    auto* hidden = GameObject::Create("hidden");
    hidden->AddComponent<Probe>("hidden");
    hidden->SetActive(false);
    // Inactive objects are left out unless the argument asks for them, so a null result does not
    // mean that no such component exists.
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(), nullptr);
    EXPECT_NE(world.FindFirstObjectByType<Probe>(true), nullptr);
}

// Whatever the class tree, a component with an Update of its own updates every frame, in
// creation order, and one without never disturbs that order.
TEST_F(WorldTest, EveryComponentWithItsOwnUpdateUpdatesInCreationOrder) {
    // Has no Update in its own body but inherits a real one, so it must be updated like its base.
    struct Inherits : Probe {
        using Probe::Probe;
    };
    struct Silent : Component {};
    struct Later : Component {
        // Disables itself before its first frame, so it is created in the middle of the order but
        // does not update yet.
        void Awake() override { SetEnabled(false); }
        void Update() override { journal.push_back("later.Update"); }
    };
    auto* o = GameObject::Create("o");
    o->AddComponent<Silent>();
    o->AddComponent<Probe>("own");
    auto* later = o->AddComponent<Later>();
    o->AddComponent<Silent>();
    GameObject::Create("p")->AddComponent<Inherits>("inherited");
    world.Step(0.1f);
    world.Step(0.1f);
    // Once enabled it must take the place given by its creation, between the other two, and not
    // join at the end.
    later->SetEnabled(true);
    journal.clear();
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"own.Update", "later.Update", "inherited.Update",
                                        "own.Update", "later.Update", "inherited.Update"}));
}

// An OnDestroy that destroys another object: that object's own OnDestroy runs, then it goes.
TEST_F(WorldTest, AnObjectDestroyedFromOnDestroyGoesAfterItsOwnOnDestroy) {
    struct TakesPeer : Probe {
        using Probe::Probe;
        GameObject* peer = nullptr;
        void OnDestroy() override {
            // Journals its own entry before asking for the peer's destruction, so the expected
            // order starts with first.OnDestroy.
            Probe::OnDestroy();
            // Called while the world is already destroying objects, so the list of marked objects
            // grows during that work. The peer and its child must still go in the same step.
            GameObject::Destroy(peer);
        }
    };
    auto* peer = GameObject::Create("peer");
    peer->AddComponent<Probe>("peer");
    GameObject::Create("peerChild", peer->transform())->AddComponent<Probe>("peerChild");
    auto* first = GameObject::Create("first");
    first->AddComponent<TakesPeer>("first")->peer = peer;
    auto* bystander = GameObject::Create("bystander");
    bystander->AddComponent<Probe>("bystander");
    world.Step(0.1f);
    GameObject::Destroy(first);
    journal.clear();
    // The peer and its child are not marked until the end of the frame, so they still update here,
    // while the object already marked does not.
    world.Step(0.1f);
    // A marked object no longer updates.
    EXPECT_EQ(journal, (std::vector<std::string>{"peer.Update", "peerChild.Update",
                                                 "bystander.Update", "first.OnDestroy",
                                                 "peer.OnDestroy", "peerChild.OnDestroy"}));
    ASSERT_EQ(world.Objects(), std::vector<GameObject*>{bystander});
    journal.clear();
    // One more step shows that nothing destroyed is still in the update order.
    world.Step(0.1f);
    EXPECT_EQ(journal, std::vector<std::string>{"bystander.Update"});
}

// Destroying some of many objects keeps the rest, and their update order, as they were.
TEST_F(WorldTest, DestroyingSomeObjectsKeepsTheOthersInOrder) {
    std::vector<GameObject*> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(GameObject::Create("o" + std::to_string(i)));
        all.back()->AddComponent<Probe>(std::to_string(i));
    }
    world.Step(0.1f);
    for (int i : {6, 1, 2})  // out of creation order
        GameObject::Destroy(all[i]);
    world.Step(0.1f);
    journal.clear();
    world.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"0.Update", "3.Update", "4.Update", "5.Update",
                                                 "7.Update"}));
    // After the step, entries 1, 2 and 6 of the vector point at objects that no longer exist. Only
    // the surviving entries may be used.
    EXPECT_EQ(world.Objects(), (std::vector<GameObject*>{all[0], all[3], all[4], all[5], all[7]}));
}

// A lookup made before a component is added finds it afterwards; base types find the first
// component of their kind.
TEST_F(WorldTest, GetComponentSeesComponentsAddedAfterALookup) {
    struct Inherits : Probe {
        using Probe::Probe;
    };
    struct Other : Component {};
    auto* o = GameObject::Create("o");
    // Both lookups miss on purpose: a miss that was remembered must not hide the components added
    // later.
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(o->GetComponent<Component>(), nullptr);
    auto* other = o->AddComponent<Other>();
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    auto* inherits = o->AddComponent<Inherits>("inherits");
    // Asking for the base type finds a component of a derived type.
    EXPECT_EQ(o->GetComponent<Probe>(), inherits);
    EXPECT_EQ(o->GetComponent<Inherits>(), inherits);
    EXPECT_EQ(o->GetComponent<Component>(), other);
    EXPECT_EQ(o->GetComponent<Other>(), other);
    o->AddComponent<Probe>("second");
    // The component added first wins, even though the later one is exactly the type asked for.
    EXPECT_EQ(o->GetComponent<Probe>(), inherits);
}

// Enough removals for the world to close its gaps, between frames and mixed with new
// objects: the survivors keep their order, count, updates, lookups and pauses.
TEST_F(WorldTest, ManyRemovalsKeepTheSurvivorsInOrder) {
    std::vector<GameObject*> kept;
    int made = 0;
    auto make = [&] {
        auto* o = GameObject::Create("o" + std::to_string(made));
        // The object's name is built before the number goes up, so object and tag share it.
        o->AddComponent<Probe>(std::to_string(made++));
        return o;
    };
    // Each round adds 100 objects behind the survivors and destroys 90 of them, so gaps open among
    // old and new entries alike. After three rounds 30 are left, numbered 3, 13, 23 and so on to
    // 293.
    for (int round = 0; round < 3; ++round) {
        std::vector<GameObject*> batch;
        for (int i = 0; i < 100; ++i)
            batch.push_back(make());
        world.Step(0.1f);
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 3)
                kept.push_back(batch[i]);
            else
                GameObject::Destroy(batch[i]);
        }
        world.Step(0.1f);
        // The kept list is filled in creation order, so equality checks both which objects survive
        // and their order, after every round.
        EXPECT_EQ(world.Objects(), kept);
        EXPECT_EQ(world.ObjectCount(), kept.size());
    }
    journal.clear();
    world.Step(0.1f);
    std::vector<std::string> updates;
    for (auto* o : kept)
        updates.push_back(o->GetComponent<Probe>()->tag + ".Update");
    EXPECT_EQ(journal, updates);
    // The lookup must give the oldest survivor, number 3, and not stop at an emptied place before
    // it.
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(), kept.front()->GetComponent<Probe>());
    journal.clear();
    world.SetApplicationPaused(true);
    // One entry for each survivor: a removed component still being called, or a survivor skipped,
    // would change the count.
    EXPECT_EQ(journal.size(), kept.size());
    EXPECT_EQ(journal.front(), "3.Pause(true)");
}
