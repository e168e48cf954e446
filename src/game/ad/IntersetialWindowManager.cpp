/*
 * Cycles a paid offer through waiting, open and dismissed. Start launches the first wait, and
 * Offer fixes the price, opens the panel and pauses the level. The window leaves that state only
 * through Close, called directly or by GiveRW once the ad has paid, and Close starts the next
 * wait. `open` lets one offer be dismissed only once, while `repeatCounter` holds the one repeat
 * wait that may be running.
 */
#include "game/ad/IntersetialWindowManager.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/GameEvents.h"
#include "game/MoneyFormat.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/bank/Bank.h"
#include "game/level/LevelManager.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/RewardedAdManager.h"

namespace game {

namespace {
constexpr const char* OWNER = "IntersetialWindowManager";
}

void IntersetialWindowManager::Awake() {
    // Every reference is checked, so that each missing one is named.
    bool complete = ENGINE_REQUIRE_WIRED(OWNER, levelManager);
    // Each check comes before `&&`, so an earlier failure cannot skip it.
    complete = ENGINE_REQUIRE_WIRED(OWNER, bank) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, panel) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, moneyText) && complete;
    wired = ENGINE_REQUIRE_WIRED(OWNER, doubleIncome) && complete;
}

void IntersetialWindowManager::Start() {
    if (!wired)
        return;
    StartCoroutine(FirstOffer());
}

engine::Routine IntersetialWindowManager::FirstOffer() {
    co_await engine::WaitForSecondsRealtime(tuning.firstOfferAfter);
    if (doubleIncome->isDouble) {
        StartAgainCounter();
        co_return;
    }
    if (doubleIncome->isClick)
        co_return;
    Offer(FirstShowTime);
}

void IntersetialWindowManager::StartAgainCounter() {
    if (!wired)
        return;
    // One counter at a time, so that offers never come closer than the repeat delay.
    if (repeatCounter)
        StopCoroutine(repeatCounter);
    repeatCounter = StartCoroutine(RepeatCounter());
}

engine::Routine IntersetialWindowManager::RepeatCounter() {
    co_await engine::WaitForSecondsRealtime(tuning.repeatAfter);
    // Cleared before StartAgainCounter can run below, which would otherwise stop the very routine
    // that is executing.
    repeatCounter = 0;
    if (doubleIncome->isDouble || doubleIncome->isClick) {
        StartAgainCounter();
        co_return;
    }
    Offer(RepeatShowTime);
}

void IntersetialWindowManager::Offer(float showTime) {
    // Fixed when the offer opens, so the sum shown is the sum GiveRW pays: level 3 at 2500 per
    // level gives 7500, shown as "$7.5K".
    price = static_cast<float>(levelManager->CurrentLevel()) * tuning.rewardPerLevel;
    moneyText->text = std::string("$").append(FormatMoney(price));
    panel->SetActive(true);
    TweenPanel(OpenScale, showTime, engine::Ease::OutBack);
    levelManager->isPause = true;
    open = true;
}

void IntersetialWindowManager::GetAction() {
    auto* mediation = Brevalt::SDK::BrevaltSDKMediationManager::Instance;
    if (!mediation || !mediation->RewardedManager)
        return;
    mediation->RewardedManager->ShowRewardedAd(AD_REASON, alive.Guard([this] { GiveRW(); }));
}

void IntersetialWindowManager::GiveRW() {
    if (!wired)
        return;  // reported when the window woke
    // The bank adds and saves the sum before the event goes out, so listeners hear only of money
    // already stored.
    bank->AddMoneyRW(price);
    if (gameEvents)
        gameEvents->rewardPaid.Invoke({RewardKind::Money, price});
    Close();
}

void IntersetialWindowManager::Close() {
    // A second dismissal of the same offer would start a second counter.
    if (!open)
        return;
    open = false;
    TweenPanel(0, HideTime, engine::Ease::InBack);
    // The countdown resumes at once, while the panel is still shrinking.
    levelManager->isPause = false;
    StartAgainCounter();
}

void IntersetialWindowManager::TweenPanel(float scale, float duration, engine::Ease ease) {
    // An earlier tween may still be running, and two would drive the same scale at once.
    if (panelTween)
        panelTween->Kill();
    panelTween = world().tweens().Scale(panel->transform(), {scale, scale, scale}, duration);
    panelTween->SetEase(ease);
    // Only Close passes zero; the panel must stay active until the shrink completes, or the
    // animation would not be seen.
    if (scale == 0) {
        engine::GameObject* hidden = panel;
        panelTween->OnComplete([hidden] { hidden->SetActive(false); });
    }
}

std::string IntersetialWindowManager::FormatMoney(float value) {
    // The qualified name matters: unqualified, it would find this member first and recurse without
    // end.
    return game::FormatMoney(value);
}

}  // namespace game
