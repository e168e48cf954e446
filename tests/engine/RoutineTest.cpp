/*
 * Runs component coroutines against a real World and checks when they resume, when they stop and
 * how many remain. Each test first declares a World, because GameObject::Create is given none and
 * still has to find one. It then starts routines on a component and moves time by hand with
 * world.Step, whose argument is unscaled seconds. Results are read from counters, logs or
 * RoutineCount once the steps are done.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Counts how often each kind of wait ends.
class Waiter : public Component {
  public:
    int scaledTicks = 0;
    int realTicks = 0;
    // Loops forever, so only being stopped from outside ends it. The counter goes up after the
    // wait, so it counts finished waits and not ones that have only begun.
    Routine Scaled() {
        for (;;) {
            co_await WaitForSeconds(1.0f);
            ++scaledTicks;
        }
    }
    Routine Real() {
        for (;;) {
            co_await WaitForSecondsRealtime(1.0f);
            ++realTicks;
        }
    }
};

struct ScaleCase {
    float timeScale;
    int scaledTicksAfter4RealSeconds;
};

class RoutineTimeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

}  // namespace

// Both routines begin their first wait before the scale is set, so the scale must also act on
// waits already pending. 400 steps of 0.01 make 4 real seconds; at scale 2 a scaled wait takes 50
// steps, which gives 8 ticks, while the real one still ticks 4 times.
TEST_P(RoutineTimeScaleTest, ScaledWaitsFollowTheTimeScaleRealWaitsDoNot) {
    World world;
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartCoroutine(w->Scaled());
    w->StartCoroutine(w->Real());
    world.time().timeScale = GetParam().timeScale;
    for (int i = 0; i < 400; ++i)
        world.Step(0.01f);
    EXPECT_EQ(w->realTicks, 4);
    EXPECT_EQ(w->scaledTicks, GetParam().scaledTicksAfter4RealSeconds);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, RoutineTimeScaleTest,
                         ::testing::Values(ScaleCase{0.0f, 0}, ScaleCase{1.0f, 4},
                                           ScaleCase{2.0f, 8}));

TEST(RoutineTest, RunsAtOnceUpToItsFirstWaitAndNeverResumesInTheSameFrame) {
    World world;
    std::vector<int> steps;
    struct C : Component {};
    auto* c = GameObject::Create("c")->AddComponent<C>();
    // The coroutine reaches its captures through the lambda object, so the lambda must be a named
    // local that outlives the routine, not a temporary.
    auto body = [&]() -> Routine {
        steps.push_back(1);
        // A wait of zero seconds is already due, yet it must still give up the rest of the frame.
        co_await WaitForSeconds(0);
        steps.push_back(2);
    };
    c->StartCoroutine(body());
    EXPECT_EQ(steps, std::vector<int>{1});
    world.Step(0.01f);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST(RoutineTest, DeactivationStopsTheRoutineForGood) {
    World world;
    auto* object = GameObject::Create("w");
    auto* w = object->AddComponent<Waiter>();
    w->StartCoroutine(w->Scaled());
    // 1.5 seconds: one wait has ended and the second is half done when the object is switched off.
    for (int i = 0; i < 150; ++i)
        world.Step(0.01f);
    EXPECT_EQ(w->scaledTicks, 1);
    object->SetActive(false);
    object->SetActive(true);
    // Three more seconds would add ticks if reactivation resumed or restarted the routine.
    for (int i = 0; i < 300; ++i)
        world.Step(0.01f);
    EXPECT_EQ(w->scaledTicks, 1);
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST(RoutineTest, DeactivatingAParentStopsRoutinesOfItsChildren) {
    World world;
    auto* parent = GameObject::Create("parent");
    auto* w = GameObject::Create("child", parent->transform())->AddComponent<Waiter>();
    w->StartCoroutine(w->Scaled());
    // Only the parent is switched off, and no step follows, so the child's routine must be gone by
    // the time SetActive returns.
    parent->SetActive(false);
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST(RoutineTest, AwaitingAnotherRoutineRunsItToItsEnd) {
    World world;
    std::vector<std::string> log;
    struct C : Component {};
    auto* c = GameObject::Create("c")->AddComponent<C>();
    auto inner = [&]() -> Routine {
        log.push_back("inner start");
        co_await NextFrame{};
        co_await NextFrame{};
        log.push_back("inner end");
    };
    auto outer = [&]() -> Routine {
        // The inner routine starts within StartCoroutine, with no frame lost. When it ends in the
        // second step, the outer one goes on in that same frame.
        co_await inner();
        log.push_back("outer after");
    };
    c->StartCoroutine(outer());
    world.Step(0.01f);
    EXPECT_EQ(log, std::vector<std::string>{"inner start"});
    world.Step(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer after"}));
}

TEST(RoutineTest, ARoutineMayDestroyItsOwnObject) {
    World world;
    struct C : Component {
        Routine SelfDestruct() {
            co_await NextFrame{};
            GameObject::Destroy(gameObject());
            // Destruction waits for the end of the frame, so the object is still there to be
            // deactivated. This call stops the very routine that is executing it: the body runs on
            // to its next co_await and must not be resumed from there.
            gameObject()->SetActive(false);
            co_await NextFrame{};
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<C>();
    c->StartCoroutine(c->SelfDestruct());
    world.Step(0.01f);
    world.Step(0.01f);
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_EQ(world.RoutineCount(), 0u);
}

// End-of-frame waits begun in any phase resume in the end-of-frame phase they are due in:
// a wait begun during that phase belongs to the next frame.
TEST(RoutineTest, EndOfFrameWaitsResumeOncePerFrame) {
    World world;
    std::vector<int64_t> frames;
    struct C : Component {};
    auto* c = GameObject::Create("c")->AddComponent<C>();
    auto body = [&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await WaitForEndOfFrame{};
            frames.push_back(world.time().frameCount);
        }
    };
    c->StartCoroutine(body());
    for (int i = 0; i < 5; ++i)
        world.Step(0.01f);
    // If a wait begun in the end-of-frame phase ended in that same phase, this would read 1, 1, 1.
    // The two extra steps show that nothing is added after the loop ends.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
}

// Deactivation stops what is still running even after another routine of the same
// component has finished.
TEST(RoutineTest, DeactivationStopsTheRestAfterOneRoutineFinished) {
    World world;
    auto* object = GameObject::Create("w");
    auto* w = object->AddComponent<Waiter>();
    auto once = []() -> Routine { co_await NextFrame{}; };
    w->StartCoroutine(once());
    w->StartCoroutine(w->Scaled());
    world.Step(0.01f);
    world.Step(0.01f);
    // The short routine has ended, while the scaled wait has used only 0.02 of its second.
    EXPECT_EQ(world.RoutineCount(), 1u);
    object->SetActive(false);
    EXPECT_EQ(world.RoutineCount(), 0u);
}
