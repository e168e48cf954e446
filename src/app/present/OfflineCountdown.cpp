#include "app/present/OfflineCountdown.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "sdk/internet/InternetManager.h"

namespace app {

namespace {

constexpr float FONT_SIZE = 48;
constexpr float BELOW_CENTRE = 290;  // under the panel's message, in panel points
constexpr engine::Color COLOUR{1, 0.78f, 0.3f, 1};

}  // namespace

std::optional<std::string> OfflineCountdownText(const engine::World& world) {
    const auto* watchdog = world.FindFirstObjectByType<Brevalt::SDK::InternetManager>(true);
    if (!watchdog || !watchdog->uiPanel || !watchdog->uiPanel->activeInHierarchy() ||
        !watchdog->useGracePeriod || !watchdog->gracePeriodActive())
        return std::nullopt;
    const double left = static_cast<double>(watchdog->gracePeriodEndsAt()) - world.time().time;
    const long seconds = std::max(0L, static_cast<long>(std::ceil(left - 1e-6)));
    return "The game closes in " + std::to_string(seconds) + " s";
}

const engine::GameObject* OfflinePanel(const engine::World& world) {
    const auto* watchdog = world.FindFirstObjectByType<Brevalt::SDK::InternetManager>(true);
    return watchdog ? watchdog->uiPanel : nullptr;
}

void PaintOfflineCountdown(const engine::World& world, const engine::GameObject* object,
                           const engine::RectTransform::Rect& r, DisplayList& list) {
    if (!object || object != OfflinePanel(world))
        return;
    const auto text = OfflineCountdownText(world);
    if (!text)
        return;
    const float scale = std::fabs(object->transform()->lossyScale().y);
    const float centreY = r.y + r.height / 2;
    list.AddText(
        {r.x, centreY - (BELOW_CENTRE + FONT_SIZE) * scale, r.width, FONT_SIZE * 1.6f * scale},
        *text, FONT_SIZE * scale, COLOUR);
}

}  // namespace app
