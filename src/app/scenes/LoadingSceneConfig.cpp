/*
 * Reads the loading scene's numbers as doubles and then narrows them to the float fields; the
 * defaults in c stand in for absent ones.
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
    // An absent section is fine, but one that is present must be an object.
    if (scene.Has(SECTION))
        scene.RequireObject(SECTION);
    scene.OnlyFields(SECTION, {"barStart", "totalMB", "duration"});
    const double bar = scene.Number("loading.barStart", c.barStart, engine::Bounds::From(0, 1));
    const double total =
        scene.Number("loading.totalMB", c.totalMB, engine::Bounds::From(0, MAX_TOTAL));
    const double duration = scene.Number("loading.duration", c.duration);
    c.barStart = static_cast<float>(bar);
    c.totalMB = static_cast<float>(total);
    c.duration = static_cast<float>(duration);
    return c;
}

}  // namespace app
