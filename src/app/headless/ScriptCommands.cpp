/*
 * Keeps the table of script commands and carries out button presses by object name. The runner
 * looks a handler up with Find and calls it itself. PressButton acts on the first matching button
 * that is active, and only when there is none does it gather the scene's button names for an error
 * text that helps the script's author.
 */
#include "app/headless/ScriptCommands.h"

#include <algorithm>

#include "app/GameApp.h"
#include "engine/ClosestName.h"
#include "engine/UI.h"

namespace app {

// Adding a name again replaces the earlier usage and handler.
void ScriptCommands::Add(std::string name, std::string usage, Handler handler) {
    commands[std::move(name)] = Entry{std::move(usage), std::move(handler)};
}

// Points into the map's own entry, so adding other commands later does not invalidate it.
const ScriptCommands::Handler* ScriptCommands::Find(const std::string& name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : &it->second.handler;
}

// Lists the commands sorted by name, the map's order, not in the order they were added.
std::string ScriptCommands::Usage() const {
    std::string out;
    for (auto& [name, entry] : commands)
        out += "  " + entry.usage + "\n";
    return out;
}

namespace {

// The buttons of the scene, by object name in creation order, each name once.
struct ButtonNames {
    std::vector<std::string> shown, hidden;
};

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

ButtonNames SceneButtonNames(GameApp& app) {
    ButtonNames names;
    for (auto* object : app.world().Objects())
        if (object->GetComponent<engine::Button>())
            AddOnce(object->activeInHierarchy() ? names.shown : names.hidden, object->name());
    // A name shown on one object and hidden on another can be pressed.
    std::erase_if(names.hidden, [&](const std::string& name) {
        // Runs after the whole scene has been sorted, since the shown object may come later than
        // its hidden namesake.
        return std::find(names.shown.begin(), names.shown.end(), name) != names.shown.end();
    });
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string NoSuchButton(const std::string& name, GameApp& app) {
    const ButtonNames names = SceneButtonNames(app);
    std::string text = "no button \"" + name + "\" is shown in this scene (shown: " +
                       (names.shown.empty() ? "none" : Joined(names.shown));
    if (!names.hidden.empty())
        text += "; hidden: " + Joined(names.hidden);
    text += ")";
    if (const auto hint = engine::ClosestName(name, names.shown))
        text += "; did you mean \"" + *hint + "\"?";
    return text;
}

}  // namespace

std::optional<std::string> PressButton(const std::string& name, GameApp& app) {
    for (auto* object : app.world().Objects()) {
        // Names need not be unique, so a hidden object, or below one without a button, does not
        // end the search.
        if (object->name() != name || !object->activeInHierarchy())
            continue;
        if (auto* button = object->GetComponent<engine::Button>()) {
            // A press on a disabled button does nothing, as on the phone.
            button->PointerDown();
            button->Click();
            button->PointerUp();
            // Returns after the first press, so one command presses one button even if several
            // share the name.
            return std::nullopt;
        }
    }
    return NoSuchButton(name, app);
}

}  // namespace app
