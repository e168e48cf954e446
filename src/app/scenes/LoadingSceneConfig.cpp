/*
 * Overlays the optional "loading" section on the struct's defaults, checking each number as a
 * double and narrowing it to float only once all three have passed.
 */
#include "app/scenes/LoadingSceneConfig.h"

#include <cmath>

namespace app {

namespace {
constexpr const char* SECTION = "loading";
constexpr double MAX_TOTAL = 1e12;  // shown as a whole number
}  // namespace

LoadingSceneConfig LoadingSceneConfig::Read(const ConfigFile& scene) {
    LoadingSceneConfig c;
    if (scene.Has(SECTION))
        scene.RequireObject(SECTION);
    scene.OnlyFields(SECTION, {"barStart", "totalMB", "duration"});
    const double bar = scene.Number("loading.barStart", c.barStart);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(bar >= 0 && bar <= 1))
        scene.Fail("loading.barStart", "must be 0 to 1");
    const double total = scene.Number("loading.totalMB", c.totalMB);
    if (!(total >= 0 && total <= MAX_TOTAL))
        scene.Fail("loading.totalMB", "must be 0 to 1000000000000");
    const double duration = scene.Number("loading.duration", c.duration);
    // NaN compares false with 1e9 and would get past the magnitude test alone, hence isfinite.
    if (!std::isfinite(duration) || std::abs(duration) > 1e9)
        scene.Fail("loading.duration", "must be a number of seconds");
    c.barStart = static_cast<float>(bar);
    c.totalMB = static_cast<float>(total);
    c.duration = static_cast<float>(duration);
    return c;
}

}  // namespace app
