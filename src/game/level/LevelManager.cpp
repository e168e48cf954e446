#include "game/level/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameEvents.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

namespace {

using Brevalt::SDK::BrevaltSDKEventsManager;
using Brevalt::SDK::LtvCollector;
using vaultkeep::Vaultkeep;

constexpr int32_t FIRST_LEVEL = 1;

// Levels of 0 or less fall outside the table's first two bands.
constexpr float NON_POSITIVE_LEVEL = 300;

std::string LevelName(int32_t level) {
    return std::to_string(level);
}

}  // namespace

float LevelManager::GetLevelDuration(int32_t level, const LevelTuning& lengths) {
    if (level <= 0)
        return NON_POSITIVE_LEVEL;
    return lengths.Duration(level);
}

void LevelManager::Start() {
    LoadProgress();
    InitializeLevel(currentLevel, remainingTime);
}

void LevelManager::Update() {
    if (isPause)
        return;
    remainingTime -= world().time().unscaledDeltaTime;
    if (remainingTime <= 0)
        NextLevel();
    if (progressBar)
        progressBar->SetValue(Progress());
}

// Before Start has loaded the stored progress there is nothing of this run to save, and
// saving would put level 1 over the stored level.
void LevelManager::OnApplicationPause(bool paused) {
    if (paused && progressLoaded)
        SaveProgress();
}

void LevelManager::OnApplicationQuit() {
    if (progressLoaded)
        SaveProgress();
}

void LevelManager::InitializeLevel(int32_t level, float startRemaining) {
    currentLevel = level;
    currentLevelDuration = GetLevelDuration(level, levelLengths);
    remainingTime = std::clamp(startRemaining, 0.0f, currentLevelDuration);
    if (levelText)
        levelText->text = fmt::format("LEVEL {}", currentLevel);
}

void LevelManager::NextLevel() {
    SendLevelCompleteEvent();
    // The last level number is played again rather than wrapped to a negative one.
    if (currentLevel < std::numeric_limits<int32_t>::max())
        ++currentLevel;
    BrevaltSDKEventsManager::Instance()->SendLevelStartEvents(LevelName(currentLevel));
    InitializeLevel(currentLevel, GetLevelDuration(currentLevel, levelLengths));
    SaveProgress();
    if (gameEvents)
        gameEvents->levelUp.Invoke({currentLevel});
}

void LevelManager::SendLevelCompleteEvent() {
    const std::string levelName = LevelName(currentLevel);
    // Without a collector no lifetime-value event can go out; the plain one still does.
    auto* collector = LtvCollector::Instance;
    if (!collector || !collector->SendLtvEvent(levelName))
        BrevaltSDKEventsManager::Instance()->SendLevelCompleteEvents(levelName);
}

void LevelManager::SaveProgress() {
    Vaultkeep::SetInt(LevelKey, currentLevel);
    Vaultkeep::SetFloat(TimeKey, remainingTime);
    Vaultkeep::Save();
}

void LevelManager::LoadProgress() {
    progressLoaded = true;
    if (!Vaultkeep::HasKey(LevelKey, vaultkeep::KeyEx::kInt) ||
        !Vaultkeep::HasKey(TimeKey, vaultkeep::KeyEx::kFloat)) {
        currentLevel = FIRST_LEVEL;
        remainingTime = GetLevelDuration(FIRST_LEVEL, levelLengths);
        BrevaltSDKEventsManager::Instance()->SendLevelStartEvents(LevelName(currentLevel));
        return;
    }
    currentLevel = std::max(Vaultkeep::GetInt(LevelKey, FIRST_LEVEL), FIRST_LEVEL);
    const float stored = Vaultkeep::GetFloat(TimeKey, GetLevelDuration(FIRST_LEVEL, levelLengths));
    // A NaN would pass the clamp and never count down: the level would never end.
    remainingTime = std::isnan(stored)
                        ? GetLevelDuration(currentLevel, levelLengths)
                        : std::clamp(stored, 0.0f, GetLevelDuration(currentLevel, levelLengths));
}

float LevelManager::Progress() const {
    if (currentLevelDuration <= 0)
        return 1;
    return std::clamp(1 - remainingTime / currentLevelDuration, 0.0f, 1.0f);
}

}  // namespace game
