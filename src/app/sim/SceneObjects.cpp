/*
 * Answers lookups of banks, printer rows, level managers, boost buttons and upgrade buttons from
 * lists filled by a single walk over the world's objects. Each lookup first calls Sync, which
 * refills the lists when the world's address or the active scene's handle differs from the last
 * look. Whether a component is active is read at the time of asking, so the lists need no update
 * when objects are switched on or off.
 */
#include "app/sim/SceneObjects.h"

#include "game/ad/DoubleIncomeButton.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

template <class T>
void Collect(engine::GameObject* object, std::vector<T*>& into) {
    if (auto* found = object->GetComponent<T>())
        into.push_back(found);
}

template <class T>
T* FirstActive(const std::vector<T*>& list) {
    for (auto* component : list)
        if (component->gameObject()->activeInHierarchy())
            return component;
    return nullptr;
}

}  // namespace

void SceneObjects::Forget() {
    world = nullptr;
}

void SceneObjects::Sync(GameApp& app) {
    engine::World& current = app.world();
    const int handle = current.scenes().GetActiveScene().handle;
    // world is only compared and never followed, so it may outlive the World it points to.
    if (world == &current && scene == handle)
        return;
    world = &current;
    scene = handle;
    banks.clear();
    rows.clear();
    levels.clear();
    boosts.clear();
    upgrades.clear();
    named.clear();
    for (auto* object : current.Objects()) {
        Collect(object, banks);
        Collect(object, rows);
        Collect(object, levels);
        Collect(object, boosts);
        Collect(object, upgrades);
    }
}

game::Bank* SceneObjects::ActiveBank(GameApp& app) {
    Sync(app);
    return FirstActive(banks);
}

game::PrintersManager* SceneObjects::ActiveRow(GameApp& app) {
    Sync(app);
    return FirstActive(rows);
}

game::LevelManager* SceneObjects::ActiveLevels(GameApp& app) {
    Sync(app);
    return FirstActive(levels);
}

game::DoubleIncomeButton* SceneObjects::ActiveBoost(GameApp& app) {
    Sync(app);
    return FirstActive(boosts);
}

const std::vector<game::UpgradeButton*>& SceneObjects::Upgrades(GameApp& app) {
    Sync(app);
    return upgrades;
}

const std::vector<engine::GameObject*>& SceneObjects::Named(GameApp& app, std::string_view name) {
    Sync(app);
    for (const auto& [text, objects] : named)
        if (text == name)
            return objects;
    std::vector<engine::GameObject*> objects;
    for (auto* object : app.world().Objects())
        if (object->name() == name)
            objects.push_back(object);
    // A name with no match is stored too, as an empty list, so asking again costs no second walk.
    // Growing named can move the stored pairs, which is why an earlier reference ends here.
    return named.emplace_back(std::string(name), std::move(objects)).second;
}

}  // namespace app
