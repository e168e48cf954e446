/*
 * Turns game events into short-lived screen effects: rising sums, flying notes, bursts, label
 * pops, button flashes and a level banner. Observe has to come before painting in a frame: it sets
 * `now`, subscribes again when the World or its GameEvents changed, eases the camera and drops
 * what has expired. The event handlers record effects with a start time and pass a FeedbackEvent
 * on to listeners. The paint methods are const and work out each shape from `now` minus that
 * start. Some starts lie in the future, so an age can be negative.
 */
#include "app/present/GameFeedback.h"

#include <algorithm>
#include <cmath>

#include "app/present/ParticleBurst.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/bank/Bank.h"
#include "game/printer/PrinterManager.h"

namespace app {

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

constexpr size_t KEPT_HISTORY = 100;
constexpr float FLOAT_RISE = 110;
constexpr float FLOAT_SIZE = 46;
constexpr float BIG_FLOAT_SIZE = 64;
constexpr float DROP_HEIGHT = 2.5f;
// From the balance's centre to the lump sum's: under the level's name and bar.
constexpr float REWARD_BELOW = 290;
constexpr Color GAIN{0.55f, 1, 0.55f, 1};
constexpr Color GOLD{1, 0.84f, 0.25f, 1};
constexpr Color NOTE_GREEN{0.7f, 0.9f, 0.66f, 1};
constexpr Color BANNER_PANEL{0.13f, 0.16f, 0.27f, 0.97f};
constexpr Color SHADOW{0, 0, 0, 0.35f};
constexpr Color WHITE{1, 1, 1, 1};

Vector2 Centre(const engine::RectTransform::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Falls back to the middle of the screen for a null object or one without a RectTransform, so
// callers always get a point to show feedback at.
Vector2 CentreOf(const engine::GameObject* object) {
    if (const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr)
        return Centre(rect->ScreenRect());
    return {engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
}

Color Faded(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

// Fast at first, then slowing: 0.5 gives 0.75. Expects 0 to 1, which callers ensure by clamping.
float EaseOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

// Slow at both ends: 0.25 gives about 0.16 and 0.5 gives 0.5.
float EaseInOut(float t) {
    return t * t * (3 - 2 * t);
}

// The face a note shows once stamped (its denomination), or -1 before the stamp.
int ShownFace(const engine::GameObject* note) {
    const auto& faces = note->transform()->children();
    for (size_t k = 0; k < faces.size(); ++k)
        if (faces[k]->gameObject()->activeSelf())
            return static_cast<int>(k);
    return -1;
}

bool IsNote(const engine::GameObject* object) {
    const auto* r = object->GetComponent<engine::Renderer>();
    return r && r->shape == engine::MeshShape::Note;
}

}  // namespace

double GameFeedback::Life(const Floating& f) {
    return f.kind == FloatKind::Reward ? REWARD_FLOAT_SECONDS : FLOAT_SECONDS;
}

// Reads the World's clock directly, because an event may arrive after the World's time has moved
// on but before Observe has refreshed `now`.
double GameFeedback::Now() const {
    return watched ? watched->time().realtimeSinceStartup : now;
}

// The event is stored before listeners are told, and the trimming takes from the front, so the
// reference they get is to the newest entry in `seen`.
void GameFeedback::Emit(FeedbackKind kind, std::string text, Vector2 at) {
    seen.push_back({kind, std::move(text), at});
    while (seen.size() > KEPT_HISTORY)
        seen.pop_front();
    onFeedback.Invoke(seen.back());
}

// Starts every float as a Stamp without an amount or a source; callers then fill in the rest
// through floating.back(). Trimming drops the oldest, so the new one stays at the back.
void GameFeedback::Float(std::string text, Vector2 at, float size) {
    floating.push_back({std::move(text), at, Now(), size, FloatKind::Stamp, 0, 0, {}, {}});
    while (floating.size() > MOST_FLOATING)
        floating.pop_front();
}

// Drops the subscriptions and every running effect, since several are keyed by or point to objects
// of the World being left. The history in `seen` is kept.
void GameFeedback::Forget() {
    listening.clear();
    source = 0;
    floating.clear();
    flights.clear();
    pops.clear();
    labelPops.clear();
    emphasis.clear();
    mergedAt = -1;
    viewKnown = easing = false;
    dropSince.clear();
    flashSince.clear();
    banner.clear();
    bannerSince = -1;
    popSince = -1;
}

void GameFeedback::Listen(const engine::World& world, game::GameEvents* events) {
    Forget();
    watched = &world;
    if (!events)
        return;
    source = events->serial;
    listening.push_back(events->tapped.Subscribe([this](const auto& e) { OnTapped(e); }));
    listening.push_back(events->notePrinted.Subscribe([this](const auto& e) { OnNotePrinted(e); }));
    listening.push_back(events->purchased.Subscribe([this](const auto& e) { OnPurchased(e); }));
    listening.push_back(events->merged.Subscribe([this](const auto& e) { OnMerged(e); }));
    listening.push_back(events->printerAdded.Subscribe(
        [this](const game::PrinterAdded& e) { dropSince[e.printer] = Now(); }));
    listening.push_back(events->levelUp.Subscribe([this](const auto& e) { OnLevelUp(e); }));
    listening.push_back(events->rewardPaid.Subscribe([this](const auto& e) { OnRewardPaid(e); }));
}

// Moves `shownView` towards the World's camera over VIEW_EASE_SECONDS instead of jumping with it.
// The first camera seen, or the first after a time without one, is taken over at once.
void GameFeedback::FollowCamera(const engine::World& world) {
    const auto camera = ScenePainter::CameraViewpoint(world);
    if (!camera) {
        viewKnown = easing = false;
        return;
    }
    if (!viewKnown) {
        viewKnown = true;
        shownView = easeTo = *camera;
        return;
    }
    // Compared with the ease's target and not with `shownView`, so a camera that stands still does
    // not restart the ease in each frame.
    const bool moved = (camera->position - easeTo.position).Length() > 1e-4f ||
                       engine::Quaternion::Angle(camera->rotation, easeTo.rotation) > 0.2f;
    if (moved) {
        // Starting from the view now shown keeps the picture continuous when the camera moves
        // again in the middle of an ease.
        easeFrom = shownView;
        easeTo = *camera;
        // the notes of a merge fly in the view they started in
        easeStart = std::max(now, mergedAt >= 0 ? mergedAt + FLIGHT_SECONDS : now);
        easing = true;
    }
    if (!easing)
        return;
    const double t = (now - easeStart) / VIEW_EASE_SECONDS;
    if (t >= 1) {
        shownView = easeTo;
        easing = false;
        return;
    }
    // After a merge the start may still lie ahead; `t` is then negative and the old view is held
    // until the notes have landed.
    const float k = t <= 0 ? 0 : EaseInOut(static_cast<float>(t));
    shownView = {Vector3::Lerp(easeFrom.position, easeTo.position, k),
                 engine::Quaternion::Slerp(easeFrom.rotation, easeTo.rotation, k)};
}

void GameFeedback::Observe(const engine::World& world) {
    now = world.time().realtimeSinceStartup;
    auto* events = world.FindFirstObjectByType<game::GameEvents>(true);
    // A missing GameEvents counts as serial 0, so a World without one is listened to once and not
    // again in each frame.
    if ((events ? events->serial : 0) != source || &world != watched)
        Listen(world, events);
    const auto* bank = world.FindFirstObjectByType<game::Bank>(true);
    doubling = bank && bank->isDouble;
    FollowCamera(world);
    // Listen has already cleared the other effects in this case; only the offsets are left to
    // drop.
    if (!events) {
        offsets.clear();
        return;
    }
    std::erase_if(floating, [&](const Floating& f) { return now - f.since > Life(f); });
    std::erase_if(flights, [&](const Flight& f) { return now - f.since > FLIGHT_SECONDS; });
    // Merges stamp these two kinds FLIGHT_SECONDS ahead. Their age is negative until then, so they
    // are kept while waiting to start.
    std::erase_if(pops, [&](const Pop& p) { return now - p.since > POP_LAND_SECONDS; });
    std::erase_if(labelPops, [&](const LabelPop& p) { return now - p.since > LABEL_POP_SECONDS; });
    emphasis.clear();
    for (const auto& pop : labelPops) {
        const double t = (now - pop.since) / LABEL_POP_SECONDS;
        // Half a sine wave: the emphasis grows from 0 to 1 at the middle of the pop and returns to
        // 0.
        if (t > 0 && t < 1)
            emphasis[pop.label] = static_cast<float>(std::sin(t * 3.14159265358979));
    }
    FollowView();
    offsets.clear();
    for (auto it = dropSince.begin(); it != dropSince.end();) {
        const double t = (now - it->second) / DROP_SECONDS;
        if (t >= 1) {
            it = dropSince.erase(it);
            continue;
        }
        // The share of the fall still to go. Halfway through DROP_SECONDS it is 1 - 0.75 = 0.25,
        // which puts the printer 0.625 units above its place.
        const float left = 1 - EaseOut(static_cast<float>(std::max(0.0, t)));
        offsets[it->first] = {0, DROP_HEIGHT * left, 0};
        ++it;
    }
}

// Keeps floats beside the world point they belong to while the view eases, by projecting that
// point again and adding the screen distance stored when the float was made. Floats without a
// source, such as a reward's, stay where they are.
void GameFeedback::FollowView() {
    if (!easing || !watched)
        return;
    for (auto& f : floating)
        if (f.source)
            if (const auto p = ScenePainter::Project(*watched, *f.source, &shownView))
                f.at = {p->x + f.fromSource.x, p->y + f.fromSource.y};
}

// Tells how far something drawn at `near` for the World's own camera has to move to fit the eased
// view. If the nearest printer projects to (500, 300) through the camera and to (540, 310) in the
// eased view, the result is (40, 10). It is zero when no ease runs or no printer can serve as
// anchor.
Vector2 GameFeedback::ViewShift(Vector2 near) const {
    if (!easing || !watched)
        return {};
    // the printer the point shows nearest to, through the camera, is what it stays beside
    std::optional<Vector3> anchor;
    float best = 0;
    for (const auto* object : watched->Objects()) {
        const auto* printer =
            object->IsDestroyed() ? nullptr : object->GetComponent<game::PrinterManager>();
        // a printer whose value shows
        if (!printer || !printer->txt || !printer->txt->gameObject()->activeInHierarchy())
            continue;
        const Vector3 p = object->transform()->position();
        const auto at = ScenePainter::Project(*watched, p);
        if (!at)
            continue;
        // The squared distance is enough for finding the nearest, so no root is taken.
        const float d = (at->x - near.x) * (at->x - near.x) + (at->y - near.y) * (at->y - near.y);
        if (!anchor || d < best) {
            anchor = p;
            best = d;
        }
    }
    if (!anchor)
        return {};
    const auto from = ScenePainter::Project(*watched, *anchor);
    const auto to = ScenePainter::Project(*watched, *anchor, &shownView);
    if (!from || !to)
        return {};
    return {to->x - from->x, to->y - from->y};
}

// Adds a sum to a recent float of the same kind and row, or starts a new one, so that quick
// earnings do not pile up as overlapping texts. Taps share one float wherever they land. Stamps
// share one when their rows lie closer than the larger text size: rows at 300 and 330 with size 46
// do.
void GameFeedback::FloatInRow(FloatKind kind, float amount, Vector2 at, float size, float rowY,
                              std::optional<Vector3> source) {
    const auto sameRow = [&](const Floating& f) {
        return f.kind == kind &&
               (kind == FloatKind::Tap || std::fabs(f.rowY - rowY) < std::max(f.size, size));
    };
    const auto it = std::find_if(floating.begin(), floating.end(), sameRow);
    // Joining leaves `since` alone, so a float that keeps gaining sums still ends on time. Past
    // the joining window the old float is removed and the new one takes its place.
    if (it != floating.end() && Now() - it->since < FLOAT_JOINS_SECONDS) {
        it->amount += amount;
        it->text = "+$" + game::Bank::FormatMoney(it->amount);
        return;
    }
    if (it != floating.end())
        floating.erase(it);
    Float("+$" + game::Bank::FormatMoney(amount), at, size);
    floating.back().kind = kind;
    floating.back().amount = amount;
    floating.back().rowY = rowY;
    if (source)
        if (const auto p = ScenePainter::Project(*watched, *source, viewpoint())) {
            floating.back().source = source;
            // The screen distance from the projected source, which FollowView adds back after
            // projecting it again.
            floating.back().fromSource = {at.x - p->x, at.y - p->y};
        }
}

// The balance pops even when the tapped point cannot be projected; the float and the feedback
// event are then left out.
void GameFeedback::OnTapped(const game::Tapped& e) {
    popSince = Now();
    const auto point = ScenePainter::Project(*watched, e.at, viewpoint());
    if (!point)
        return;
    FloatInRow(FloatKind::Tap, e.amount, {point->x, point->y + 30}, FLOAT_SIZE, 0, e.at);
    Emit(FeedbackKind::Tap, "+$" + game::Bank::FormatMoney(e.amount), *point);
}

void GameFeedback::OnNotePrinted(const game::NotePrinted& e) {
    popSince = Now();
    const auto point = ScenePainter::Project(*watched, e.at, viewpoint());
    if (!point)
        return;
    const float scale = ScenePainter::LabelScale(*watched, e.at, viewpoint());
    // the row is where the printer stands, wherever on it the note is
    const engine::Transform* printer = e.note ? e.note->transform() : nullptr;
    // Climbs from the note to the nearest parent holding a PrinterManager. With no such parent,
    // the note's own point gives the row.
    while (printer && !printer->gameObject()->GetComponent<game::PrinterManager>())
        printer = printer->parent();
    const auto row =
        printer ? ScenePainter::Project(*watched, printer->position(), viewpoint()) : point;
    FloatInRow(FloatKind::Stamp, e.amount, {point->x, point->y + 40 * scale}, FLOAT_SIZE * scale,
               row ? row->y : point->y, e.at);
    Emit(FeedbackKind::Stamp, "+$" + game::Bank::FormatMoney(e.amount), *point);
}

void GameFeedback::OnPurchased(const game::Purchased& e) {
    flashSince[e.button] = Now();
    Emit(FeedbackKind::Purchase, e.upgrade, CentreOf(e.button));
}

// Records the flights from the closed printers, then the burst and label pop that follow the
// landing. Kept printers take the closed ones in turn: with three closed and two kept, the third
// flies to the first kept. With none kept there are no flights, and the event is placed at the
// middle of the screen.
void GameFeedback::OnMerged(const game::Merged& e) {
    const Vector3 lift{0, 1.2f, 0};
    // the pooled notes go to the printers that hold them now
    if (!e.kept.empty())
        for (size_t k = 0; k < e.closed.size(); ++k)
            flights.push_back({e.closed[k] + lift, e.kept[k % e.kept.size()] + lift, Now()});
    // Stamped ahead so that the burst starts when the flights end. The seed is stored with the
    // pop, so every frame paints with the same one.
    for (size_t k = 0; k < e.kept.size(); ++k)
        pops.push_back({e.kept[k] + lift, Now() + FLIGHT_SECONDS,
                        ParticleBurstSeed("merge", static_cast<int>(seen.size() + k))});
    // and each of those printers shows its new value as they land
    for (const auto* object : watched->Objects()) {
        const auto* printer =
            object->IsDestroyed() ? nullptr : object->GetComponent<game::PrinterManager>();
        if (!printer || !printer->txt)
            continue;
        const Vector3 p = object->transform()->position();
        // The event carries positions and not objects, so the printers are recognised by where
        // they stand, with a small tolerance for float error.
        if (std::any_of(e.kept.begin(), e.kept.end(),
                        [&](const Vector3& at) { return (at - p).Length() < 1e-3f; }))
            labelPops.push_back({printer->txt, Now() + FLIGHT_SECONDS});
    }
    // FollowCamera reads this to hold the camera's ease until the notes have landed.
    mergedAt = Now();
    const auto point = e.kept.empty()
                           ? std::nullopt
                           : ScenePainter::Project(*watched, e.kept.front(), viewpoint());
    Emit(FeedbackKind::Merge, "merge", point.value_or(CentreOf(nullptr)));
}

// A second level-up replaces the text and restarts the banner; banners do not queue.
void GameFeedback::OnLevelUp(const game::LevelUp& e) {
    banner = "LEVEL " + std::to_string(e.level);
    bannerSince = Now();
    Emit(FeedbackKind::LevelUp, banner,
         {engine::Screen::width() / 2.0f, engine::Screen::height() * 0.62f});
}

// A boost pays no sum, so it only sends the event. Any other reward pops the balance and replaces
// an earlier reward float, which leaves one lump sum counting at a time.
void GameFeedback::OnRewardPaid(const game::RewardPaid& e) {
    if (e.kind == game::RewardKind::Boost) {
        const auto* boost = watched->FindFirstObjectByType<game::DoubleIncomeButton>(true);
        Emit(FeedbackKind::Reward, "x2 INCOME", CentreOf(boost ? boost->gameObject() : nullptr));
        return;
    }
    popSince = Now();
    const auto* bank = watched->FindFirstObjectByType<game::Bank>(true);
    const Vector2 at =
        bank && bank->moneyText ? CentreOf(bank->moneyText->gameObject()) : CentreOf(nullptr);
    const std::string text = "+$" + game::Bank::FormatMoney(e.amount);
    std::erase_if(floating, [](const Floating& f) { return f.kind == FloatKind::Reward; });
    Float(text, {at.x, at.y - REWARD_BELOW}, BIG_FLOAT_SIZE);
    floating.back().kind = FloatKind::Reward;
    floating.back().amount = e.amount;
    Emit(FeedbackKind::Reward, text, at);
}

// Gives 1 outside a pop and swells to 1.14 at its middle. A negative `popSince` means that nothing
// has popped yet.
float GameFeedback::MoneyTextScale() const {
    if (popSince < 0)
        return 1;
    const double t = (now - popSince) / POP_SECONDS;
    if (t < 0 || t >= 1)
        return 1;
    return 1 + 0.14f * static_cast<float>(std::sin(t * 3.14159265358979));
}

// Full strength at the purchase, fading evenly to 0 over FLASH_SECONDS; 0 for a button that was
// not bought from.
float GameFeedback::Flash(const engine::GameObject* button) const {
    const auto it = flashSince.find(button);
    if (it == flashSince.end())
        return 0;
    const double t = (now - it->second) / FLASH_SECONDS;
    return t < 0 || t >= 1 ? 0 : static_cast<float>(1 - t);
}

void GameFeedback::PaintScene(const engine::World& world, DisplayList& list) const {
    for (const auto& f : flights) {
        const float t =
            EaseOut(static_cast<float>(std::clamp((now - f.since) / FLIGHT_SECONDS, 0.0, 1.0)));
        Vector3 p = Vector3::Lerp(f.from, f.to, t);
        // The added height peaks at 2.5 * 4 * 0.25 = 2.5 units when `t` is 0.5. As `t` is already
        // eased, that comes about 29% into the flight.
        p.y += 2.5f * 4 * t * (1 - t);  // an arc
        const auto at = ScenePainter::Project(world, p, viewpoint());
        if (!at)
            continue;
        const float ppu = ScenePainter::PixelsPerUnit(world, p, viewpoint());
        // The minimum sizes keep notes visible from a far camera: 100 pixels per unit gives 55 by
        // 30, while 20 gives the floor of 24 by 12.
        const float w = std::max(24.0f, 0.55f * ppu), h = std::max(12.0f, 0.3f * ppu);
        for (int k = 0; k < 3; ++k) {
            const engine::RectTransform::Rect r{at->x - w / 2 + k * 6.0f, at->y - h / 2 + k * 5.0f,
                                                w, h};
            list.AddRect({r.x + 3, r.y - 3, w, h}, SHADOW, 3);
            list.AddRect(r, NOTE_GREEN, 3);
        }
    }
    // the printer that took the notes pops as they land
    for (const auto& pop : pops) {
        // Negative while the notes are still in the air, and the check below then skips the burst.
        const double t = (now - pop.since) / POP_LAND_SECONDS;
        const auto at = ScenePainter::Project(world, pop.at, viewpoint());
        if (t < 0 || t >= 1 || !at)
            continue;
        const float reach =
            std::max(80.0f, 1.4f * ScenePainter::PixelsPerUnit(world, pop.at, viewpoint()));
        AddParticleBurst(list, *at, reach, reach * 0.12f, GOLD, static_cast<float>(t), pop.seed);
    }
    if (doubling)
        for (const auto* note : world.Objects()) {
            if (note->IsDestroyed() || !note->activeInHierarchy() || !IsNote(note) ||
                ShownFace(note) < 0)
                continue;
            const auto at =
                ScenePainter::Project(world, note->transform()->position(), viewpoint());
            if (!at)
                continue;
            const engine::RectTransform::Rect r{at->x + 22, at->y + 8, 52, 32};
            list.AddRect(r, GOLD, 10);
            list.AddText(r, "x2", 24, {0.2f, 0.12f, 0, 1});
        }
    // Painted last so that the sums lie over the notes and bursts. Reward floats are left to
    // PaintBanner.
    for (const auto& f : floating)
        if (f.kind != FloatKind::Reward)
            PaintFloat(f, list);
}

void GameFeedback::PaintFloat(const Floating& f, DisplayList& list) const {
    const double age = now - f.since;
    const float t = static_cast<float>(std::clamp(age / Life(f), 0.0, 1.0));
    // Opaque for the first 60% of its life, then fading evenly: at 0.8 the alpha is 0.5.
    const float alpha = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
    const float size = f.size;
    std::string text = f.text;
    // Smaller texts rise less: size 46 climbs 110 pixels, size 23 climbs 55.
    float rise = FLOAT_RISE * size / FLOAT_SIZE * EaseOut(t);
    if (f.kind == FloatKind::Reward) {
        // it stays below the balance and counts up to the sum paid
        rise = 0;
        const float counted =
            EaseOut(static_cast<float>(std::clamp(age / REWARD_COUNT_SECONDS, 0.0, 1.0)));
        // A sum of 1000 shows 750 halfway through the count, since the count is eased. The final
        // text is the stored one, so rounding down cannot alter the sum shown at the end.
        if (counted < 1)
            text = "+$" + game::Bank::FormatMoney(std::floor(f.amount * counted));
    }
    // A width estimated from the byte count: "+$12" at size 46 gets 4 * 34.5 + 40 = 178 pixels.
    const float width = size * 0.75f * static_cast<float>(text.size()) + 40;
    // For a reward `at` is the middle of the box, which is 1.5 sizes high; for the others it is
    // the bottom edge.
    const float bottom = f.kind == FloatKind::Reward ? f.at.y - size * 0.75f : f.at.y;
    const engine::RectTransform::Rect box{f.at.x - width / 2, bottom + rise, width, size * 1.5f};
    list.AddText({box.x + 3, box.y - 3, box.width, box.height}, text, size,
                 Faded({0, 0, 0, 0.6f}, alpha));
    list.AddText(box, text, size,
                 Faded(f.kind == FloatKind::Reward ? GOLD
                       : doubling                  ? GOLD
                                                   : GAIN,
                       alpha));
}

// Restarts a banner that has not run out. Called in each frame, it keeps the banner at time 0,
// where its size is zero and nothing is drawn, so the whole animation plays once the calls stop. A
// finished banner is not brought back.
void GameFeedback::HoldBanner() {
    if (!banner.empty() && bannerSince >= 0 && now - bannerSince < BANNER_SECONDS)
        bannerSince = now;
}

void GameFeedback::PaintBanner(DisplayList& list) const {
    // a lump sum counts up over the HUD, below the balance
    for (const auto& f : floating)
        if (f.kind == FloatKind::Reward)
            PaintFloat(f, list);
    if (banner.empty() || bannerSince < 0)
        return;
    const double t = (now - bannerSince) / BANNER_SECONDS;
    if (t < 0 || t >= 1)
        return;
    // The panel and its texts grow to full size over the first 12% of the time and fade over the
    // last 20%: at 0.9 the alpha is 0.5.
    const float grow = t < 0.12 ? EaseOut(static_cast<float>(t / 0.12)) : 1;
    const float alpha = t > 0.8 ? static_cast<float>(1 - (t - 0.8) / 0.2) : 1;
    const float w = 760 * grow, h = 220 * grow;
    const float cx = engine::Screen::width() / 2.0f, cy = engine::Screen::height() * 0.62f;
    const engine::RectTransform::Rect panel{cx - w / 2, cy - h / 2, w, h};
    list.AddRect({panel.x + 8, panel.y - 10, w, h}, Faded(SHADOW, alpha), 36);
    list.AddRect(panel, Faded(BANNER_PANEL, alpha), 36);
    list.AddText({panel.x, panel.y + h * 0.52f, w, h * 0.42f}, "LEVEL UP!", 48 * grow,
                 Faded(GOLD, alpha));
    list.AddText({panel.x, panel.y + h * 0.08f, w, h * 0.5f}, banner, 96 * grow,
                 Faded(WHITE, alpha));
}

}  // namespace app
