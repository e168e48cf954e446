/*
 * Works out which effects to play by comparing two snapshots of the game, since nothing here is
 * notified of events. Read gathers the values from the scene's objects, and Next compares them
 * with the snapshot kept from the previous call. Money has several sources, so taps and rewards
 * are accounted for first and only the unexplained rest counts as a stamped payout.
 */
#include "app/sdl/SoundCues.h"

#include "engine/Rendering.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/TapMoney.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

// Money below this is float rounding, not a payout.
constexpr float SMALLEST_PAYOUT = 0.5f;

template <class T>
T* Find(engine::World& world) {
    return world.FindFirstObjectByType<T>(true);
}

}  // namespace

std::optional<GameSnapshot> GameSnapshot::Read(engine::World& world) {
    // The bank decides whether there is a game at all; any other part may be absent and leaves its
    // default value.
    auto* bank = Find<game::Bank>(world);
    if (!bank)
        return std::nullopt;
    GameSnapshot s;
    s.money = bank->money;
    s.boost = bank->isDouble;
    s.tapValue = bank->isDouble ? 2.0f : 1.0f;
    if (auto* tap = Find<game::TapMoney>(world); tap && tap->clickEffect)
        s.taps = tap->clickEffect->playCount;
    if (auto* row = Find<game::PrintersManager>(world))
        s.printers = row->printersCount;
    if (auto* level = Find<game::LevelManager>(world))
        s.level = level->CurrentLevel();
    if (auto* window = Find<game::IntersetialWindowManager>(world)) {
        s.rewardWindowOpen = window->IsOpen();
        s.rewardWindowPrice = window->price;
    }
    return s;
}

std::vector<SoundCue> SoundCues::Next(const std::optional<GameSnapshot>& now) {
    std::vector<SoundCue> cues;
    if (!now || !last) {
        // Storing an empty snapshot forgets the old game, so the first frame after a return is
        // silent as well.
        last = now;
        return cues;
    }
    const GameSnapshot& was = *last;
    const float gained = now->money - was.money;
    const int taps = now->taps - was.taps;
    if (taps > 0)
        cues.push_back(SoundCue::Tap);

    float rewarded = 0;
    const bool boostStarted = now->boost && !was.boost;
    // Closing the window is not enough: the money must have arrived in the same frame. With a
    // price of 100, a gain of 99.6 passes and a gain of 20 does not.
    const bool windowPaid = was.rewardWindowOpen && !now->rewardWindowOpen &&
                            was.rewardWindowPrice > 0 &&
                            gained >= was.rewardWindowPrice - SMALLEST_PAYOUT;
    if (windowPaid)
        rewarded = was.rewardWindowPrice;
    if (boostStarted || windowPaid)
        cues.push_back(SoundCue::Reward);

    const bool merged = now->printers < was.printers;
    // A merge rules out a purchase, so money spent in a merging frame gives one sound, not two.
    const bool bought = !merged && (gained < 0 || now->printers > was.printers);
    if (merged)
        cues.push_back(SoundCue::Merge);
    else if (bought)
        cues.push_back(SoundCue::Purchase);

    // Three taps at 2 explain 6 of a gain of 16; the remaining 10 sounds as a stamp. Frames with a
    // merge or purchase are skipped, as spending distorts the gain.
    const float tapped = taps > 0 ? static_cast<float>(taps) * now->tapValue : 0;
    if (!merged && !bought && gained - tapped - rewarded > SMALLEST_PAYOUT)
        cues.push_back(SoundCue::Stamp);
    if (now->level > was.level)
        cues.push_back(SoundCue::LevelUp);
    // Must stay after the last comparison, because the reference to the old snapshot points into
    // this member.
    last = now;
    return cues;
}

}  // namespace app
