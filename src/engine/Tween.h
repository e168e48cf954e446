#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Time.h"

namespace engine {

class GameObject;
class Graphic;
class RectTransform;
class Slider;
class Transform;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce
};
// The library's ease when none is set.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

float EaseValue(Ease ease, float t);

// One running animation of a value over time, bound to a target object: it dies with
// the target and never calls back once the target is destroyed. The start value is taken
// when the tween starts (after its delay).
class Tween {
  public:
    Tween& SetEase(Ease value) {
        ease = value;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay = seconds;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        onComplete = std::move(callback);
        return *this;
    }
    // true: advances in real time, whatever the time scale.
    Tween& SetUpdate(bool unscaledTime) {
        unscaled = unscaledTime;
        return *this;
    }
    void Kill();
    bool IsActive() const { return !killed && !completed; }
    bool IsComplete() const { return completed; }
    GameObject* target() const { return targetObject; }
    float duration() const { return length; }

  private:
    friend class TweenManager;
    GameObject* targetObject = nullptr;
    float length = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = DEFAULT_EASE;
    bool unscaled = false;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool released = false;  // no longer counted in its target's liveTweens
    int64_t createdFrame = 0;
    // The transform tweens keep their values here rather than in callbacks: a note's
    // journey makes a dozen of them, and each callback would be an allocation.
    enum class Motion : uint8_t { Callbacks, Vector, LocalY, Rotation, Jump };
    Motion motion = Motion::Callbacks;
    int jumps = 1;
    Transform* transform = nullptr;
    Vector3 Transform::*field = nullptr;
    Vector3 fromVector, toVector;
    Quaternion toRotation;
    SlerpArc rotationArc;  // from the start value to toRotation
    float height = 0;
    std::function<void()> begin;             // captures the start value
    std::function<void(float eased)> apply;  // sets the value for eased progress 0..1
    std::function<void()> onComplete;
};

using TweenRef = std::shared_ptr<Tween>;

// Advances every live tween once a frame, in creation order; a tween created in a frame
// first moves in the next one. Completion callbacks run as their tweens complete.
class TweenManager {
  public:
    // `clock` is the owning World's: a tween remembers the frame it was made in.
    explicit TweenManager(const TimeState& clock) : clock(clock) {}

    TweenRef Add(GameObject* target, float duration, std::function<void()> begin,
                 std::function<void(float)> apply);
    void Advance(float scaledDelta, float unscaledDelta, int64_t frame);
    void KillTarget(const GameObject* target);
    // The same for many targets, in one pass.
    void KillTargets(const std::vector<GameObject*>& targets);
    void KillAll() {
        tweens.clear();
        holes = 0;
    }
    size_t Count() const { return tweens.size() - holes; }

    // The tweens the game uses. Each takes its target's current value as the start.
    TweenRef LocalMove(Transform* t, Vector3 to, float duration);
    TweenRef LocalMoveY(Transform* t, float to, float duration);
    // Rotates along the shortest way to the local rotation.
    TweenRef LocalRotate(Transform* t, Quaternion to, float duration);
    // Moves to `to` along `jumps` arcs that rise `height` above the straight path.
    TweenRef LocalJump(Transform* t, Vector3 to, float height, int jumps, float duration);
    TweenRef Scale(Transform* t, Vector3 to, float duration);
    // A float held elsewhere, bound to `target`.
    TweenRef Float(GameObject* target, std::function<float()> get, std::function<void(float)> set,
                   float to, float duration);
    TweenRef ColorTo(GameObject* target, std::function<Color()> get, std::function<void(Color)> set,
                     Color to, float duration);
    // Of the UI's own values (made in UI.cpp).
    TweenRef AnchorPosX(RectTransform* rect, float to, float duration);
    TweenRef SliderValue(Slider* slider, float to, float duration);
    TweenRef GraphicColor(Graphic* graphic, Color to, float duration);

  private:
    TweenRef Vector(Transform* t, Vector3 Transform::*field, Vector3 to, float duration);
    TweenRef AddMotion(Transform* t, Tween::Motion motion, float duration);
    static void BeginMotion(Tween& tween);
    static void ApplyMotion(Tween& tween, float eased);
    static void Release(Tween& tween);
    static void Step(Tween& tween, float scaledDelta, float unscaledDelta, int64_t frame);
    void Drop(size_t index);
    void RemoveInactive();
    void CloseHoles();

    const TimeState& clock;
    // In creation order; a dropped tween leaves an empty slot until enough pile up.
    std::vector<TweenRef> tweens;
    size_t holes = 0;
    bool advancing = false;
};

}  // namespace engine
