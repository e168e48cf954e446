/*
 * Forwards each static clock query to the TimeState of the world that is current at the time of
 * the call, so nothing is stored here.
 */
#include "engine/Time.h"

#include "engine/World.h"

namespace engine {

float Time::deltaTime() {
    return World::Current().time().deltaTime;
}
float Time::unscaledDeltaTime() {
    return World::Current().time().unscaledDeltaTime;
}
float Time::timeScale() {
    return World::Current().time().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0; there is no upper limit.
    World::Current().time().timeScale = scale < 0 ? 0 : scale;
}
double Time::time() {
    return World::Current().time().time;
}
double Time::unscaledTime() {
    return World::Current().time().unscaledTime;
}
double Time::realtimeSinceStartup() {
    return World::Current().time().realtimeSinceStartup;
}
int64_t Time::frameCount() {
    return World::Current().time().frameCount;
}

}  // namespace engine
