#include "game/ad/DoubleIncomeButton.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/base_system/Bank.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/RewardedAdManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

void DoubleIncomeButton::Awake() {
    if (Vaultkeep::GetInt(KeyIsDouble, 0) != 1)
        return;
    timeValue = Vaultkeep::GetFloat(KeyTimer, FallbackTime);
    FromStartDouble();
}

void DoubleIncomeButton::ButtonAction() {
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
    timeValue = boostSeconds;
    timerToSave = 0;
    Vaultkeep::SetInt(KeyIsDouble, 1);
    SaveDoubleTimer();
    FromStartDouble();
}

void DoubleIncomeButton::FromStartDouble() {
    isDouble = true;
    if (bank)
        bank->isDouble = true;
    if (txt)
        txt->gameObject()->SetActive(true);
    DisplayTime(timeValue);
    if (thisButton)
        thisButton->interactable = false;
    if (adIcon)
        adIcon->SetActive(false);
}

void DoubleIncomeButton::StopDouble() {
    isDouble = false;
    if (bank)
        bank->isDouble = false;
    if (txt)
        txt->gameObject()->SetActive(false);
    Vaultkeep::DeleteKey(KeyIsDouble);
    Vaultkeep::DeleteKey(KeyTimer);
    Vaultkeep::Save();
    if (thisButton)
        thisButton->interactable = true;
    if (adIcon)
        adIcon->SetActive(true);
}

void DoubleIncomeButton::SaveDoubleTimer() {
    Vaultkeep::SetFloat(KeyTimer, timeValue);
    Vaultkeep::Save();
}

void DoubleIncomeButton::DisplayTime(float timeToDisplay) {
    if (!txt)
        return;
    // The last frame may overrun below zero; the clock never shows a negative time.
    const float shown = std::max(timeToDisplay, 0.0f);
    const auto minutes = static_cast<long long>(std::floor(shown / 60));
    const auto seconds = static_cast<long long>(std::floor(std::fmod(shown, 60.0f)));
    txt->text = fmt::format("{:02}:{:02}", minutes, seconds);
}

void DoubleIncomeButton::Update() {
    if (!isDouble)
        return;
    if (!(timeValue > 0)) {
        StopDouble();
        return;
    }
    const float frame = engine::Time::unscaledDeltaTime();
    timeValue -= frame;
    DisplayTime(timeValue);
    timerToSave += frame;
    if (timerToSave >= SaveInterval) {
        SaveDoubleTimer();
        timerToSave = 0;
    }
}

}  // namespace game
