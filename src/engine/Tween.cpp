/*
 * Moves every running tween forward once a frame: Advance walks the list, and Step adds the time,
 * takes the start value on the first run after the delay, eases the progress and writes the
 * result. Transform tweens are driven by BeginMotion and ApplyMotion from values kept in the
 * Tween, the others by their begin and apply callbacks. An ended tween leaves an empty slot, so
 * indexes hold while callbacks add more, and CloseHoles compacts the list afterwards. Add raises
 * the target's liveTweens and Release lowers it.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Recycling.h"
#include "engine/World.h"

namespace engine {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Four parabolas that meet at 1, at t = 1/d, 2/d and 2.5/d. Each shift of t centres a parabola on
// its own dip, whose depth is the constant added: 0.75, then 0.9375, then 0.984375. At t = 1 the
// last one gives 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

// Input outside 0..1 is clamped, but the result may leave that range: InBack at 0.5 gives about
// -0.088, and the elastic eases swing past both ends too.
float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * PI / 3,
                    c5 = 2 * PI / 4.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * PI / 2);
        case Ease::OutSine:
            return std::sin(t * PI / 2);
        case Ease::InOutSine:
            return -(std::cos(PI * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The InOut power eases join two mirrored halves at 0.5: here t = 0.25 gives 0.125 and
            // t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            // The power alone would give 2^-10 at t = 0, a small jump at the start, so the end
            // point is returned exactly.
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1)
                return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1)
                return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            if (t == 0 || t == 1)
                return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1)
                return t;
            return t < 0.5f
                       ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                       : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is none of the enumerators; it then acts as Linear.
    return t;
}

TweenRef TweenManager::Add(GameObject* target, float duration, std::function<void()> begin,
                           std::function<void(float)> apply) {
    auto tween = std::allocate_shared<Tween>(RecyclingAllocator<Tween>{});
    tween->targetObject = target;
    // A negative duration becomes zero, and a zero-length tween completes on the first step after
    // its delay.
    tween->length = std::max(duration, 0.0f);
    tween->begin = std::move(begin);
    tween->apply = std::move(apply);
    // Step leaves the tween alone until the frame number passes this one.
    tween->createdFrame = clock.frameCount;
    if (target)
        ++target->liveTweens;
    tweens.push_back(tween);
    return tween;
}

// The flag makes this count once per tween: KillTarget may release a tween whose slot Drop clears
// later. That second call returns before touching the target, which may be gone by then.
void TweenManager::Release(Tween& tween) {
    if (tween.released)
        return;
    tween.released = true;
    if (tween.targetObject)
        --tween.targetObject->liveTweens;
}

namespace {
// Kills on this thread; an Advance that saw none during its callbacks has already dropped
// every tween that ended.
thread_local uint64_t killsOnThisThread = 0;
}  // namespace

// Only marks the tween; its slot and its place in liveTweens are given up when a manager next
// sweeps or steps it. The counter tells an Advance under way to look again at slots it has passed.
void Tween::Kill() {
    killed = true;
    ++killsOnThisThread;
}

// Empties the slot instead of erasing it, so the indexes of a running pass stay right. Release
// comes first because the reset may destroy the tween.
void TweenManager::Drop(size_t index) {
    Release(*tweens[index]);
    tweens[index].reset();
    ++holes;
}

void TweenManager::RemoveInactive() {
    for (size_t i = 0; i < tweens.size(); ++i)
        if (tweens[i] && !tweens[i]->IsActive())
            Drop(i);
    CloseHoles();
}

void TweenManager::CloseHoles() {
    constexpr size_t FEW = 64;
    // Compacts only when holes are both more than 64 and over half the list, to spread the cost of
    // moving the rest: 65 holes in 100 slots are closed, 65 in 200 are left. The erase keeps
    // creation order.
    if (holes > FEW && holes * 2 > tweens.size()) {
        std::erase(tweens, nullptr);
        holes = 0;
    }
}

void TweenManager::Advance(float scaledDelta, float unscaledDelta, int64_t currentFrame) {
    // While this is set, KillTarget and KillTargets only mark and release, leaving the slots to
    // this pass.
    advancing = true;
    const uint64_t killsBefore = killsOnThisThread;
    // Fixed up front, so tweens added by callbacks during the pass are not visited in it.
    const size_t count = tweens.size();
    for (size_t i = 0; i < count; ++i) {
        if (!tweens[i])
            continue;
        // Step gets the tween itself, not its slot, so a callback that makes the vector grow does
        // not move the object in use.
        Step(*tweens[i], scaledDelta, unscaledDelta, currentFrame);
        // Callbacks may have added tweens (and moved the list), never removed any.
        if (!tweens[i]->IsActive())
            Drop(i);
    }
    advancing = false;
    if (killsOnThisThread != killsBefore)
        RemoveInactive();  // a callback killed tweens the pass had already left behind
    else
        CloseHoles();
}

void TweenManager::Step(Tween& tw, float scaledDelta, float unscaledDelta, int64_t currentFrame) {
    if (!tw.IsActive() || tw.createdFrame >= currentFrame)
        return;
    // Checked before any callback or write, since the transform and the callbacks may depend on
    // the destroyed target.
    if (tw.targetObject && tw.targetObject->IsDestroyed()) {
        tw.killed = true;
        return;
    }
    // Elapsed time includes the delay, and any time beyond the delay already counts towards the
    // motion in the same step.
    tw.elapsed += tw.unscaled ? unscaledDelta : scaledDelta;
    if (tw.elapsed < tw.delay)
        return;
    // The start value is read only now, so changes made to it during the delay are respected.
    if (!tw.started) {
        tw.started = true;
        if (tw.motion != Tween::Motion::Callbacks)
            BeginMotion(tw);
        else if (tw.begin)
            tw.begin();
    }
    // With a delay of 1, a length of 2 and 2 seconds elapsed, progress is 0.5.
    const float progress = tw.length > 0 ? (tw.elapsed - tw.delay) / tw.length : 1.0f;
    const bool done = progress >= 1.0f;
    // The last step passes exactly 1, not the eased value, so rounding in a curve cannot leave the
    // value short of its end.
    if (tw.motion != Tween::Motion::Callbacks)
        ApplyMotion(tw, done ? 1.0f : EaseValue(tw.ease, progress));
    else if (tw.apply)
        tw.apply(done ? 1.0f : EaseValue(tw.ease, progress));
    if (done) {
        // Set before the callback, so that code asking the tween from inside onComplete already
        // finds it complete. The target is checked again because apply may have destroyed it.
        tw.completed = true;
        if (tw.onComplete && !(tw.targetObject && tw.targetObject->IsDestroyed()))
            tw.onComplete();
    }
}

void TweenManager::KillTarget(const GameObject* target) {
    // Raised even when nothing matches; at worst a running pass makes one needless sweep.
    ++killsOnThisThread;
    for (auto& t : tweens)
        if (t && t->targetObject == target && !t->released) {
            // Releases at once, while the target can still be reached, even if the slot must wait
            // for the end of a pass.
            t->killed = true;
            Release(*t);
        }
    if (!advancing)
        RemoveInactive();
}

// Adds up liveTweens first, so targets without tweens cost no walk over the list. Otherwise the
// pointers are sorted and each candidate tween is looked up by binary search. The targets must be
// non-null and already marked destroyed: tweens of one that is not are left running.
void TweenManager::KillTargets(const std::vector<GameObject*>& targets) {
    size_t bound = 0;
    for (const auto* target : targets)
        bound += target->liveTweens;
    if (bound == 0)
        return;
    std::vector<const GameObject*> sorted(targets.begin(), targets.end());
    std::sort(sorted.begin(), sorted.end());
    ++killsOnThisThread;
    for (auto& t : tweens)
        if (t && !t->released && t->targetObject && t->targetObject->IsDestroyed() &&
            std::binary_search(sorted.begin(), sorted.end(), t->targetObject)) {
            t->killed = true;
            Release(*t);
        }
    if (!advancing)
        RemoveInactive();
}

// Bound to the transform's GameObject, so Step's check for a destroyed target also guards the raw
// transform pointer. The callbacks stay empty; the motion kind selects the work instead.
TweenRef TweenManager::AddMotion(Transform* t, Tween::Motion motion, float duration) {
    TweenRef tween = Add(t->gameObject(), duration, {}, {});
    tween->motion = motion;
    tween->transform = t;
    return tween;
}

void TweenManager::BeginMotion(Tween& tw) {
    Transform* t = tw.transform;
    switch (tw.motion) {
        case Tween::Motion::Vector:
            tw.fromVector = t->*tw.field;
            break;
        case Tween::Motion::LocalY:
            // Reads and later writes y alone, so another tween can move x and z at the same time.
            tw.fromVector.y = t->localPosition.y;
            break;
        case Tween::Motion::Rotation:
            // The arc is worked out once here and then only sampled each frame.
            tw.rotationArc = SlerpArc(t->localRotation, tw.toRotation);
            break;
        case Tween::Motion::Jump:
            tw.fromVector = t->localPosition;
            break;
        case Tween::Motion::Callbacks:
            break;
    }
}

void TweenManager::ApplyMotion(Tween& tw, float e) {
    Transform* t = tw.transform;
    switch (tw.motion) {
        case Tween::Motion::Vector:
            t->*tw.field = Vector3::Lerp(tw.fromVector, tw.toVector, e);
            break;
        case Tween::Motion::LocalY: {
            const float from = tw.fromVector.y, to = tw.toVector.y;
            t->localPosition.y = from + (to - from) * e;
            break;
        }
        case Tween::Motion::Rotation:
            t->localRotation = tw.rotationArc.At(e);
            break;
        case Tween::Motion::Jump: {
            const int jumps = tw.jumps;
            const float height = tw.height;
            // The fraction of the current hop, and the parabola 4p(1 - p) peaks at 1 halfway
            // through it. With 2 jumps, e = 0.25 gives phase 0.5 and the full height, and e = 0.5
            // gives phase 0, a landing. From e = 1 on the arc is flat, or an ease that overshoots
            // would begin another hop.
            const float phase = e * jumps - std::floor(e * jumps);
            const float arc = e >= 1.0f ? 0.0f : 4.0f * height * phase * (1.0f - phase);
            t->localPosition = Vector3::Lerp(tw.fromVector, tw.toVector, e) + Vector3{0, arc, 0};
            break;
        }
        case Tween::Motion::Callbacks:
            break;
    }
}

// The member pointer lets one motion kind serve both position and scale.
TweenRef TweenManager::Vector(Transform* t, Vector3 Transform::*field, Vector3 to, float duration) {
    TweenRef tween = AddMotion(t, Tween::Motion::Vector, duration);
    tween->field = field;
    tween->toVector = to;
    return tween;
}

TweenRef TweenManager::LocalMove(Transform* t, Vector3 to, float duration) {
    return Vector(t, &Transform::localPosition, to, duration);
}

TweenRef TweenManager::Scale(Transform* t, Vector3 to, float duration) {
    return Vector(t, &Transform::localScale, to, duration);
}

TweenRef TweenManager::LocalMoveY(Transform* t, float to, float duration) {
    TweenRef tween = AddMotion(t, Tween::Motion::LocalY, duration);
    tween->toVector.y = to;
    return tween;
}

TweenRef TweenManager::LocalRotate(Transform* t, Quaternion to, float duration) {
    TweenRef tween = AddMotion(t, Tween::Motion::Rotation, duration);
    tween->toRotation = to;
    return tween;
}

TweenRef TweenManager::LocalJump(Transform* t, Vector3 to, float height, int jumps,
                                 float duration) {
    TweenRef tween = AddMotion(t, Tween::Motion::Jump, duration);
    tween->toVector = to;
    tween->height = height;
    // With zero jumps the phase would stay 0 and the path would have no arc.
    tween->jumps = std::max(jumps, 1);
    return tween;
}

TweenRef TweenManager::Float(GameObject* target, std::function<float()> get,
                             std::function<void(float)> set, float to, float duration) {
    // Begin and apply are separate callbacks, so the start value sits in shared storage that both
    // hold. Step runs begin first, which fills it before apply reads it.
    auto from = std::make_shared<float>();
    return Add(
        target, duration, [get, from] { *from = get(); },
        [set, from, to](float e) { set(*from + (to - *from) * e); });
}

TweenRef TweenManager::ColorTo(GameObject* target, std::function<Color()> get,
                               std::function<void(Color)> set, Color to, float duration) {
    // Shared between the two callbacks as in Float.
    auto from = std::make_shared<Color>();
    return Add(
        target, duration, [get, from] { *from = get(); },
        [set, from, to](float e) { set(Color::Lerp(*from, to, e)); });
}

}  // namespace engine
