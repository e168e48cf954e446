/*
 * Records in a coroutine's promise what it waits for as it suspends. Timed and conditional waits
 * go through SetWait, while awaiting another routine links the two promises and starts the child.
 */
#include "engine/Routine.h"

#include "engine/World.h"

namespace engine {

namespace {
void SetWait(Routine::Handle h, RoutineWait::Kind kind, double until = 0,
             std::function<bool()> condition = {}) {
    auto& t = World::Current().time();
    // The current frame is stored so that the scheduler can tell a wait begun in this frame.
    h.promise().wait = RoutineWait{kind, until, t.frameCount, std::move(condition)};
}
}  // namespace

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    awaiting.promise().wait = RoutineWait{};
    awaiting.promise().wait.kind = RoutineWait::Kind::Child;
    awaiting.promise().child = handle;
    handle.promise().parent = awaiting;
    // Returning the child's handle transfers control straight into it; its final suspend later
    // resumes the parent through the link set above.
    return handle;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::NextFrame);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::EndOfFrame);
    World::Current().endOfFrameWaiting = true;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    // The deadline is absolute: 2 seconds awaited at time 10 ends at 12.
    SetWait(h, RoutineWait::Kind::ScaledSeconds, World::Current().time().time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::RealSeconds,
            World::Current().time().realtimeSinceStartup + seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    SetWait(h, RoutineWait::Kind::Until, 0, condition);
}

}  // namespace engine
