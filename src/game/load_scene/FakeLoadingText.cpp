/*
 * Counts a loading text up from zero to the total, one step per frame, in a coroutine that `Start`
 * launches. `Awake` must run first, because `Start` relies on its wiring check before the
 * coroutine touches the text.
 */
#include "game/load_scene/FakeLoadingText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/MoneyFormat.h"

namespace game {

std::string FakeLoadingText::LoadingText(float shown, float total) {
    return "Loading..." + FormatGrouped(static_cast<int64_t>(std::floor(shown))) + "/" +
           FormatGrouped(static_cast<int64_t>(std::floor(total)));
}

void FakeLoadingText::Awake() {
    wired = ENGINE_REQUIRE_WIRED("FakeLoadingText", _tmp);
}

void FakeLoadingText::Start() {
    StopAllCoroutines();
    if (!wired)
        return;
    StartCoroutine(Count());
}

engine::Routine FakeLoadingText::Count() {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += world().time().unscaledDeltaTime;
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        _tmp->text = LoadingText(totalMB * t, totalMB);
        co_await engine::NextFrame{};
    }
    // With a `duration` of 0 or less the loop and its division are skipped, so the total appears
    // at once.
    _tmp->text = LoadingText(totalMB, totalMB);
}

}  // namespace game
