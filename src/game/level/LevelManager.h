#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "game/EconomyTuning.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class GameEvents;

// The level timer of the game scene. Each level is a real-time countdown whose length
// grows with the level number (as shipped, 60 s for levels 1-3 up to 1200 s from level 71
// on); it
// stands still while `isPause` is set (the reward window). When it runs out the level's
// completion is reported (its lifetime-value event, or the plain completion event when it
// has none), the next level starts full, is reported and is saved. Level and remaining
// time ("CurrentLevel", "RemainingTime") are saved at every level change, pause and quit,
// and resumed at the next start; a first run reports the start of level 1 at once. The
// last level number is replayed, never wrapped.
class LevelManager : public engine::Component {
  public:
    static constexpr const char* LevelKey = "CurrentLevel";
    static constexpr const char* TimeKey = "RemainingTime";

    engine::Slider* progressBar = nullptr;  // optional
    engine::Text* levelText = nullptr;      // optional
    // Set and cleared by the reward window.
    bool isPause = false;
    LevelTuning levelLengths = EconomyTuning::Shipped().levels;
    // Hears of every level reached; optional.
    GameEvents* gameEvents = nullptr;

    // The length of `level` by `lengths` (the shipped table by default).
    static float GetLevelDuration(int32_t level,
                                  const LevelTuning& lengths = EconomyTuning::Shipped().levels);

    void InitializeLevel(int32_t level, float startRemaining);
    void NextLevel();
    void SaveProgress();
    void LoadProgress();
    void SendLevelCompleteEvent();

    // 1 - remaining / duration, clamped to 0..1.
    float Progress() const;
    int32_t CurrentLevel() const { return currentLevel; }
    float CurrentLevelDuration() const { return currentLevelDuration; }
    float RemainingTime() const { return remainingTime; }

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    int32_t currentLevel = 1;
    float currentLevelDuration = 60;
    float remainingTime = 60;
    bool progressLoaded = false;
};

}  // namespace game
