#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GameApp.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {
class Bank;
class DoubleIncomeButton;
class LevelManager;
class PrintersManager;
class UpgradeButton;
}  // namespace game

namespace app {

// What the bot and the milestone checks look at in the game, found once per scene instead of
// by a walk over every object at every look. All of it is made when a scene is built and
// lives as long as the scene: a look walks the world again only once the active scene has
// changed. A restarted game must be announced with Forget(), as its world may take the
// address of the last one. Lists keep creation order, and what an object is now (active,
// enabled, interactable) is asked at each look, so every answer is the one a walk would give.
// Objects made during play (notes, ad pages) are never kept.
class SceneObjects {
  public:
    void Forget();

    // The component of the first active object that has one, as
    // World::FindFirstObjectByType answers.
    game::Bank* ActiveBank(GameApp& app);
    game::PrintersManager* ActiveRow(GameApp& app);
    game::LevelManager* ActiveLevels(GameApp& app);
    game::DoubleIncomeButton* ActiveBoost(GameApp& app);
    // The upgrade button of every object that has one, active or not.
    const std::vector<game::UpgradeButton*>& Upgrades(GameApp& app);
    // The objects called `name`, active or not. A list holds until the next call.
    const std::vector<engine::GameObject*>& Named(GameApp& app, std::string_view name);

  private:
    void Sync(GameApp& app);

    const void* world = nullptr;
    int scene = 0;
    std::vector<game::Bank*> banks;
    std::vector<game::PrintersManager*> rows;
    std::vector<game::LevelManager*> levels;
    std::vector<game::DoubleIncomeButton*> boosts;
    std::vector<game::UpgradeButton*> upgrades;
    std::vector<std::pair<std::string, std::vector<engine::GameObject*>>> named;
};

}  // namespace app
