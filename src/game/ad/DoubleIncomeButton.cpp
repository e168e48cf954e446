/*
 * Runs a timed income boost from a rewarded ad to its expiry. A click asks for the ad, and its
 * reward callback enters StartDouble, which stores the flag and the time before FromStartDouble
 * switches the bank and the screen over. Awake joins at FromStartDouble when the store still holds
 * a boost, so a resumed one raises no events. Update then counts `timeValue` down, saves it at
 * intervals and ends in StopDouble, which deletes both keys.
 */
#include "game/ad/DoubleIncomeButton.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/GameEvents.h"
#include "game/bank/Bank.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/RewardedAdManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {
constexpr const char* OWNER = "DoubleIncomeButton";
}

void DoubleIncomeButton::Awake() {
    // Every reference is checked, so that each missing one is named.
    bool complete = ENGINE_REQUIRE_WIRED(OWNER, bank);
    // The check stands left of `&&`: on the right, a false `complete` would short-circuit it and
    // its message.
    complete = ENGINE_REQUIRE_WIRED(OWNER, txt) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, thisButton) && complete;
    wired = ENGINE_REQUIRE_WIRED(OWNER, adIcon) && complete;
    if (!wired)
        return;
    if (Vaultkeep::GetInt(KeyIsDouble, 0) != 1)
        return;
    // The last save may hold zero or less; the boost then still turns on here, and the first
    // Update ends it.
    timeValue = Vaultkeep::GetFloat(KeyTimer, FallbackTime);
    FromStartDouble();
}

void DoubleIncomeButton::ButtonAction() {
    if (!wired)
        return;  // reported when the button woke
    // Set before the mediation check, so a click counts as pending even when no ad can be shown.
    isClick = true;
    StartCoroutine(ClearClickLater());
    auto* mediation = Brevalt::SDK::BrevaltSDKMediationManager::Instance;
    if (!mediation || !mediation->RewardedManager)
        return;
    mediation->RewardedManager->ShowRewardedAd(AD_REASON, alive.Guard([this] { StartDouble(); }));
}

engine::Routine DoubleIncomeButton::ClearClickLater() {
    co_await engine::WaitForSeconds(ClickPendingTime);
    isClick = false;
}

void DoubleIncomeButton::StartDouble() {
    if (!wired)
        return;
    // The time is replaced, not added to: with 40 s left and a 180 s boost, the clock restarts at
    // 180, not 220.
    timeValue = boostSeconds;
    timerToSave = 0;
    Vaultkeep::SetInt(KeyIsDouble, 1);
    SaveDoubleTimer();
    FromStartDouble();
    if (gameEvents) {
        gameEvents->rewardPaid.Invoke({RewardKind::Boost, boostSeconds});
        gameEvents->boostStarted.Invoke({boostSeconds});
    }
}

void DoubleIncomeButton::FromStartDouble() {
    if (!wired)
        return;
    ShowBoost(true);
    DisplayTime(timeValue);
}

void DoubleIncomeButton::StopDouble() {
    if (!wired)
        return;
    ShowBoost(false);
    // Without the flag the next Awake reads the default 0 and resumes nothing.
    Vaultkeep::DeleteKey(KeyIsDouble);
    Vaultkeep::DeleteKey(KeyTimer);
    Vaultkeep::Save();
    if (gameEvents)
        gameEvents->boostEnded.Invoke({});
}

void DoubleIncomeButton::ShowBoost(bool running) {
    isDouble = running;
    // The bank doubles by its own copy of the flag, so both must change together.
    bank->isDouble = running;
    txt->gameObject()->SetActive(running);
    // The button stays locked while a boost runs.
    thisButton->interactable = !running;
    adIcon->SetActive(!running);
}

void DoubleIncomeButton::SaveDoubleTimer() {
    Vaultkeep::SetFloat(KeyTimer, timeValue);
    Vaultkeep::Save();
}

void DoubleIncomeButton::DisplayTime(float timeToDisplay) {
    if (!wired)
        return;
    // The last frame may overrun below zero; the clock never shows a negative time.
    const float shown = std::max(timeToDisplay, 0.0f);
    const auto minutes = static_cast<long long>(std::floor(shown / 60));
    // Both parts round down: 125.7 s gives 2 minutes and 5 seconds, shown as "02:05".
    const auto seconds = static_cast<long long>(std::floor(std::fmod(shown, 60.0f)));
    // Every frame of a boost: two digits each, written without a format call.
    if (minutes < 100 && seconds < 100) {
        const char text[] = {
            static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
            static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
        // The array has no terminating zero, so the length must be passed.
        txt->text.assign(text, sizeof text);
        return;
    }
    txt->text = fmt::format("{:02}:{:02}", minutes, seconds);
}

void DoubleIncomeButton::Update() {
    if (!isDouble)
        return;
    // Tested before the subtraction, so the frame that crosses zero still shows 00:00 and the
    // boost ends on the next Update.
    if (!(timeValue > 0)) {
        StopDouble();
        return;
    }
    const float frame = world().time().unscaledDeltaTime;
    timeValue -= frame;
    DisplayTime(timeValue);
    timerToSave += frame;
    if (timerToSave >= SaveInterval) {
        SaveDoubleTimer();
        timerToSave = 0;
    }
}

}  // namespace game
