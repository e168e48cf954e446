/*
 * Turns the connectivity watchdog's state into a card over its offline panel. PaintOfflinePanel
 * asks OfflineNoticeOf for the texts, which come from OfflineCountdownText and OfflineAdvice, and
 * draws them unless a higher layer covers the panel. Nothing is kept between calls: the watchdog
 * is looked up in the world each time. The times are game seconds, so the countdown follows the
 * world's clock and not the wall clock.
 */
#include "app/present/OfflineCountdown.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "sdk/internet/InternetManager.h"

namespace app {

namespace {

constexpr engine::Color CARD{0.12f, 0.13f, 0.18f, 1};
constexpr engine::Color HEADER{0.72f, 0.24f, 0.24f, 1};
constexpr engine::Color SHADOW{0, 0, 0, 0.4f};
constexpr engine::Color WHITE{1, 1, 1, 1};
constexpr engine::Color GOLD{1, 0.78f, 0.3f, 1};
constexpr engine::Color PROSE{0.82f, 0.84f, 0.9f, 1};
constexpr float CARD_WIDTH = 900, CARD_HEIGHT = 800, HEADER_HEIGHT = 150, CORNER = 36;

// Rounds up, so 6.2 reads 7, and never goes below 0. The small subtraction keeps a value a hair
// above a whole number, such as 7.0000001, from reading 8.
long WholeSeconds(double seconds) {
    return std::max(0L, static_cast<long>(std::ceil(seconds - 1e-6)));
}

const Brevalt::SDK::InternetManager* Watchdog(const engine::World& world) {
    return world.FindFirstObjectByType<Brevalt::SDK::InternetManager>(true);
}

// True also means that the watchdog and its panel are not null; GraceRuns and OfflineNoticeOf rely
// on this before they use the pointer.
bool PanelShown(const Brevalt::SDK::InternetManager* watchdog) {
    return watchdog && watchdog->uiPanel && watchdog->uiPanel->activeInHierarchy();
}

// A layer above the panel's own (a full-screen ad) hides the card with the panel.
bool CoveredAbove(const engine::World& world, const engine::GameObject* panel) {
    int order = 0;  // the panel's tree's, which its outermost rectangle holds
    for (const engine::Transform* t = panel->transform(); t; t = t->parent())
        if (const auto* r = t->gameObject()->GetComponent<engine::RectTransform>())
            order = r->sortingOrder;
    const engine::Vector2 centre{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy())
            continue;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        // The order must be strictly higher, so rectangles on the panel's own layer do not count.
        // The centre test lets through a full-width strip along the top or bottom, which leaves
        // the card in view.
        if (rect && rect->enabled() && rect->sortingOrder > order &&
            rect->ScreenRect().width >= static_cast<float>(engine::Screen::width()) - 1 &&
            rect->ScreenRect().Contains(centre))
            return true;
    }
    return false;
}

bool GraceRuns(const Brevalt::SDK::InternetManager* watchdog) {
    return PanelShown(watchdog) && watchdog->useGracePeriod && watchdog->gracePeriodActive();
}

}  // namespace

std::optional<std::string> OfflineCountdownText(const engine::World& world) {
    const auto* watchdog = Watchdog(world);
    if (!GraceRuns(watchdog))
        return std::nullopt;
    const double left = static_cast<double>(watchdog->gracePeriodEndsAt()) - world.time().time;
    return "The game closes in " + std::to_string(WholeSeconds(left)) + " s";
}

// Gives the panel even while it is hidden; null means there is no watchdog or it has no panel.
const engine::GameObject* OfflinePanel(const engine::World& world) {
    const auto* watchdog = Watchdog(world);
    return watchdog ? watchdog->uiPanel : nullptr;
}

std::string OfflineAdvice(double now, double closesAt, double gracePeriod, double checkInterval) {
    const std::string every = std::to_string(WholeSeconds(checkInterval));
    if (closesAt < 0)
        return "The game looks for the network every " + every +
               " s and plays on once it finds it.";
    // The grace period began at a look; the next ones come each interval after it.
    const double began = closesAt - gracePeriod;
    // With a grace period of 10, an interval of 4 and closing at 110, the looks fall at 104 and
    // 108. At 105 the next is 100 + ceil(5 / 4) * 4 = 108, so the advice says 3 s; at 109 it would
    // be 112, after the close, and the last text is used.
    double next = began + checkInterval;
    // The interval is tested first because the next line divides by it.
    if (checkInterval > 0 && next < now)
        next = began + std::ceil((now - began) / checkInterval) * checkInterval;
    // The tolerance counts a look that falls on the closing moment itself, even if rounding puts
    // it slightly later.
    if (checkInterval > 0 && next <= closesAt + 1e-3)
        return "Turn the network on: the game looks again in " +
               std::to_string(WholeSeconds(next - now)) +
               " s, and a connection then keeps it open.";
    return "It looks for the network again only after that (every " + every +
           " s), so turning it on now will not keep it open. Start the game again once you are "
           "online: your progress is kept.";
}

std::optional<OfflineNotice> OfflineNoticeOf(const engine::World& world) {
    const auto* watchdog = Watchdog(world);
    if (!PanelShown(watchdog))
        return std::nullopt;
    OfflineNotice notice;
    const double now = world.time().time;
    // Stays negative without a grace period, which is how OfflineAdvice knows that nothing is
    // about to close.
    double closesAt = -1;
    if (GraceRuns(watchdog)) {
        closesAt = watchdog->gracePeriodEndsAt();
        // GraceRuns is the same test OfflineCountdownText makes, so the optional holds a value
        // here.
        notice.countdown = *OfflineCountdownText(world);
    }
    notice.advice = OfflineAdvice(now, closesAt, watchdog->gracePeriod, watchdog->checkInterval);
    return notice;
}

engine::RectTransform::Rect OfflineCardRect() {
    const float cx = engine::Screen::width() / 2.0f, cy = engine::Screen::height() / 2.0f;
    return {cx - CARD_WIDTH / 2, cy - CARD_HEIGHT / 2, CARD_WIDTH, CARD_HEIGHT};
}

void PaintOfflineCard(const OfflineNotice& notice, DisplayList& list) {
    const auto card = OfflineCardRect();
    // Canvas y grows upwards, so the header hangs from the card's top edge and the shadow's
    // negative y offset moves it down.
    const float top = card.y + card.height;
    list.AddRect({card.x + 10, card.y - 14, card.width, card.height}, SHADOW, CORNER);
    list.AddRect(card, CARD, CORNER);
    list.AddRect({card.x, top - HEADER_HEIGHT, card.width, HEADER_HEIGHT}, HEADER, CORNER);
    // square the header's lower corners
    list.AddRect({card.x, top - HEADER_HEIGHT, card.width, CORNER}, HEADER);
    list.AddText({card.x, top - HEADER_HEIGHT, card.width, HEADER_HEIGHT}, notice.title, 58, WHITE);
    const float inner = card.width - 100;
    // y is the lower edge of what has been laid out so far. The advice gets the rest: 410 high
    // below a countdown, 540 without one.
    float y = top - HEADER_HEIGHT - 40;
    if (!notice.countdown.empty()) {
        y -= 130;
        list.AddText({card.x + 50, y, inner, 130}, notice.countdown, 72, GOLD);
    }
    const float proseBottom = card.y + 40;
    list.AddText({card.x + 50, proseBottom, inner, y - 30 - proseBottom}, notice.advice, 44, PROSE,
                 false);
}

void PaintOfflinePanel(const engine::World& world, DisplayList& list) {
    const auto notice = OfflineNoticeOf(world);
    // The notice is tested first: having one proves that the panel exists, and CoveredAbove reads
    // the panel's transform without a null check.
    if (notice && !CoveredAbove(world, OfflinePanel(world)))
        PaintOfflineCard(*notice, list);
}

}  // namespace app
