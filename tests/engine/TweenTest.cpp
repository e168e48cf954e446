/*
 * Checks the tweens owned by world.tweens(): the values they write, when they start and end, and
 * which completion callbacks run. Creating a tween returns a handle on which ease, delay and
 * callback are chained, and world.Step then advances it. Tests that check a value midway use a
 * linear ease, so the expected number is plain proportion. The ease curves and the rotation arc
 * are also tested directly, without stepping a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

using namespace engine;

TEST(TweenTest, LocalMoveReachesTheTargetAndCallsBackOnce) {
    World world;
    auto* o = GameObject::Create("o");
    int calls = 0;
    world.tweens()
        .LocalMove(o->transform(), {1, 2, 3}, 0.1f)
        ->SetEase(Ease::Linear)
        .OnComplete([&] { ++calls; });
    world.Step(0.05f);
    // 0.05 of 0.1 seconds is half the way, so x is half of 1. Midway values allow for rounding,
    // but the final position below must equal the target exactly.
    EXPECT_NEAR(o->transform()->localPosition.x, 0.5f, 1e-5f);
    // Steps well past the end, so a callback that repeated or a tween that stayed in the list
    // would show.
    for (int i = 0; i < 5; ++i)
        world.Step(0.05f);
    EXPECT_EQ(o->transform()->localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world.tweens().Count(), 0u);
}

TEST(TweenTest, ATweenWhoseTargetIsDestroyedNeverCallsBack) {
    World world;
    auto* o = GameObject::Create("o");
    bool called = false;
    world.tweens().Scale(o->transform(), {2, 2, 2}, 0.1f)->OnComplete([&] { called = true; });
    world.Step(0.05f);
    // The target goes when the tween is half done. The tween must leave the list without counting
    // as complete.
    GameObject::Destroy(o);
    for (int i = 0; i < 10; ++i)
        world.Step(0.05f);
    EXPECT_FALSE(called);
    EXPECT_EQ(world.tweens().Count(), 0u);
}

// Each transform tween writes its own value and leaves the others; the start is read when
// the tween starts, after its delay.
TEST(TweenTest, TransformTweensMoveOnlyTheirOwnValue) {
    World world;
    auto* o = GameObject::Create("o");
    Transform* t = o->transform();
    t->localPosition = {1, 2, 3};
    world.tweens().Scale(t, {3, 3, 3}, 0.1f)->SetDelay(0.1f).SetEase(Ease::Linear);
    world.tweens().LocalMoveY(t, 4.0f, 0.2f)->SetEase(Ease::Linear);
    world.Step(0.05f);
    t->localScale = {2, 2, 2};  // changed during the scale's delay
    world.Step(0.05f);
    world.Step(0.05f);
    // The scale tween starts at 0.1 s, so at 0.15 s it is half done: halfway from the 2 written
    // during the delay to 3 is 2.5.
    EXPECT_NEAR(t->localScale.x, 2.5f, 1e-5f);
    // The move has no delay: 0.15 of 0.2 seconds takes y three quarters of the way from 2 to 4, to
    // 3.5.
    EXPECT_NEAR(t->localPosition.y, 2.0f + 2.0f * 0.15f / 0.2f, 1e-5f);
    EXPECT_EQ(t->localPosition.x, 1.0f);
    EXPECT_EQ(t->localPosition.z, 3.0f);
    for (int i = 0; i < 4; ++i)
        world.Step(0.05f);
    EXPECT_EQ(t->localScale, (Vector3{3, 3, 3}));
    EXPECT_EQ(t->localPosition, (Vector3{1, 4, 3}));
}

TEST(TweenTest, DestroyingOneTargetLeavesTheOthersTweensRunning) {
    World world;
    auto* gone = GameObject::Create("gone");
    auto* kept = GameObject::Create("kept");
    bool goneCalled = false, keptCalled = false;
    world.tweens().LocalMove(gone->transform(), {1, 0, 0}, 0.2f)->OnComplete([&] {
        goneCalled = true;
    });
    world.tweens().LocalMove(kept->transform(), {1, 0, 0}, 0.2f)->OnComplete([&] {
        keptCalled = true;
    });
    world.Step(0.05f);
    GameObject::Destroy(gone);
    world.Step(0.05f);
    // Checked while the surviving tween is only half done, so the one left in the list is still
    // running.
    EXPECT_EQ(world.tweens().Count(), 1u);
    for (int i = 0; i < 4; ++i)
        world.Step(0.05f);
    EXPECT_FALSE(goneCalled);
    EXPECT_TRUE(keptCalled);
    EXPECT_EQ(kept->transform()->localPosition, (Vector3{1, 0, 0}));
}

TEST(TweenTest, DelayAndStartValueTakenWhenTheTweenStarts) {
    World world;
    auto* o = GameObject::Create("o");
    world.tweens().LocalMoveY(o->transform(), 1.0f, 0.1f)->SetDelay(0.1f).SetEase(Ease::Linear);
    world.Step(0.05f);
    o->transform()->localPosition.y = 0.5f;  // moved by someone else during the delay
    world.Step(0.05f);
    world.Step(0.05f);
    // The tween has run for 0.05 of its 0.1 seconds, so y is halfway between the 0.5 set during
    // the delay and the target 1.
    EXPECT_NEAR(o->transform()->localPosition.y, 0.75f, 1e-5f);
}

TEST(TweenTest, JumpRisesByItsHeightAtTheMiddleAndLands) {
    World world;
    auto* o = GameObject::Create("o");
    o->transform()->localPosition = {0, 0, -2};
    world.tweens().LocalJump(o->transform(), Vector3::zero(), 0.5f, 1, 1.0f)->SetEase(Ease::Linear);
    world.Step(0.5f);
    // Both ends have y at 0, so the whole 0.5 comes from the jump, added to the straight move that
    // has brought z from -2 to -1.
    EXPECT_NEAR(o->transform()->localPosition.y, 0.5f, 1e-5f);
    EXPECT_NEAR(o->transform()->localPosition.z, -1.0f, 1e-5f);
    world.Step(0.5f);
    EXPECT_EQ(o->transform()->localPosition, Vector3::zero());
}

// The turn goes from 350 up through 360 and not back down through 180. Half of the 10 degree arc
// is 5, which reads back as 355; the long way round would give 175.
TEST(TweenTest, RotationTakesTheShortestWay) {
    World world;
    auto* o = GameObject::Create("o");
    o->transform()->localRotation = Quaternion::Euler(0, 350, 0);
    world.tweens().LocalRotate(o->transform(), Quaternion::identity(), 1.0f)->SetEase(Ease::Linear);
    world.Step(0.5f);
    // Halfway along the 10 degree arc, not the 350 degree one.
    EXPECT_NEAR(o->transform()->localRotation.EulerAngles().y, 355.0f, 0.01f);
}

// The tween created first lasts 0.3 s and the second 0.1 s, so creation order and completion order
// differ. The setters do nothing because only the callbacks matter here.
TEST(TweenTest, CompletionCallbacksRunInTheOrderTweensComplete) {
    World world;
    auto* o = GameObject::Create("o");
    std::vector<int> order;
    world.tweens()
        .Float(
            o, [] { return 0.0f; }, [](float) {}, 1, 0.3f)
        ->OnComplete([&] { order.push_back(1); });
    world.tweens()
        .Float(
            o, [] { return 0.0f; }, [](float) {}, 1, 0.1f)
        ->OnComplete([&] { order.push_back(2); });
    for (int i = 0; i < 6; ++i)
        world.Step(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(TweenTest, EasesStartAtZeroAndEndAtOne) {
    // Walks the enum by number, so its values must be contiguous with Linear first and InOutBounce
    // last. An ease placed after InOutBounce would not be checked.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f, 1e-5f) << e;
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
}

// The rotation tween's arc, worked out once, gives what a fresh spherical interpolation
// gives for each step, to the bit: notes' poses feed the game's output.
TEST(TweenTest, SlerpArcMatchesAFreshInterpolationBitForBit) {
    // Spells out the interpolation independently of the engine. The results are compared to the
    // bit, so even regrouping these float operations could change the rounding and break the
    // match.
    const auto reference = [](Quaternion a, Quaternion b, float t) {
        float c = Quaternion::Dot(a, b);
        // A quaternion and its negation are the same rotation. Flipping one when the dot product
        // is negative picks the shorter arc.
        if (c < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            c = -c;
        }
        // For nearly equal rotations the sine below is close to zero and dividing by it loses
        // precision, so the parts are blended linearly and normalized instead.
        if (c > 0.9995f)
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t}
                .Normalized();
        const float theta = std::acos(c), s = std::sin(theta);
        const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                          a.w * wa + b.w * wb};
    };
    const Quaternion turned = Quaternion::Euler(10, 70, -20);
    // The pairs reach each branch. Turning from 170 to -170 degrees has a dot product of about
    // -0.985, so it is flipped and then goes through the sines as a 20 degree turn. The pair of
    // length 2 has a dot product of 4, for which acos would give NaN, so it must take the linear
    // branch.
    const struct {
        Quaternion from, to;
    } arcs[] = {
        {Quaternion::identity(), Quaternion::identity()},
        {Quaternion{-0.0f, 0, 0, 1}, Quaternion{-0.0f, 0, 0, 1}},  // -0 must become +0
        {turned, turned},
        {Quaternion{0, 0, 0, 2}, Quaternion{0, 0, 0, 2}},  // not of unit length
        {Quaternion::identity(), turned},
        {turned, Quaternion{-turned.x, -turned.y, -turned.z, -turned.w}},  // the same, negated
        {Quaternion::Euler(0, 0.01f, 0), Quaternion::identity()},          // nearly the same
        {Quaternion::Euler(0, 170, 0), Quaternion::Euler(0, -170, 0)},
    };
    // Copied, not bit_cast: the page's standard library has no std::bit_cast.
    const auto bits = [](Quaternion q) {
        // Comparing bit patterns tells -0 from +0, which a float comparison treats as equal.
        std::vector<uint32_t> out(4);
        const float parts[] = {q.x, q.y, q.z, q.w};
        std::memcpy(out.data(), parts, sizeof parts);
        return out;
    };
    for (const auto& arc : arcs) {
        const SlerpArc stepped(arc.from, arc.to);
        // Values of t below 0 and above 1 must extrapolate, not clamp, since overshooting eases
        // such as OutBack produce them.
        for (float t : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f, -0.2f, 1.3f}) {
            EXPECT_EQ(bits(stepped.At(t)), bits(reference(arc.from, arc.to, t))) << t;
            EXPECT_EQ(bits(Quaternion::Slerp(arc.from, arc.to, t)),
                      bits(reference(arc.from, arc.to, t)));
        }
        // A NaN must come through even when both ends are equal, so no shortcut may return the
        // start without using t.
        EXPECT_TRUE(std::isnan(stepped.At(NAN).w));
    }
}

// Tweens that end leave the list in the pass that ends them, including those a callback
// kills behind or ahead of the pass, and many of them leave the rest in creation order.
TEST(TweenTest, EndedAndKilledTweensLeaveAndTheRestKeepTheirOrder) {
    World world;
    auto* o = GameObject::Create("o");
    std::vector<int> completed;
    std::vector<TweenRef> refs;
    // Odd tweens last 0.05 s and even ones 0.5 s, so the first step ends every second entry of the
    // list.
    for (int i = 0; i < 200; ++i) {
        refs.push_back(world.tweens().Float(
            o, [] { return 0.0f; }, [](float) {}, 1, i % 2 ? 0.05f : 0.5f));
        refs.back()->OnComplete([&completed, i] { completed.push_back(i); });
    }
    // Both are even and so still running in the first step. Tween 1 kills 190 before the pass
    // reaches it; tween 199 kills 10 after the pass has gone by.
    TweenRef behind = refs[10], ahead = refs[190];
    // This takes the place of the callback set in the loop, so it has to record its own number. If
    // both ran, 1 would appear twice below.
    refs[1]->OnComplete([&] {
        completed.push_back(1);
        ahead->Kill();
    });
    refs[199]->OnComplete([&] {
        completed.push_back(199);
        behind->Kill();
    });
    world.Step(0.1f);  // the odd ones (0.05 s) complete
    std::vector<int> odd;
    for (int i = 1; i < 200; i += 2)
        odd.push_back(i);
    EXPECT_EQ(completed, odd);
    // Read straight after the step: 200 less 100 completed and 2 killed is 98, so none may linger
    // until a later pass.
    EXPECT_EQ(world.tweens().Count(), 98u);  // 100 even ones, two of them killed
    completed.clear();
    for (int i = 0; i < 6; ++i)
        world.Step(0.1f);
    std::vector<int> even;
    for (int i = 0; i < 200; i += 2)
        if (i != 10 && i != 190)
            even.push_back(i);
    // Killed tweens do not call back, so 10 and 190 are missing while the others complete in
    // creation order.
    EXPECT_EQ(completed, even);
    EXPECT_EQ(world.tweens().Count(), 0u);
}
