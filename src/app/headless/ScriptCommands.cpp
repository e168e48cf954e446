#include "app/headless/ScriptCommands.h"

#include "app/GameApp.h"
#include "engine/UI.h"

namespace app {

void ScriptCommands::Add(std::string name, std::string usage, Handler handler) {
    commands[std::move(name)] = Entry{std::move(usage), std::move(handler)};
}

const ScriptCommands::Handler* ScriptCommands::Find(const std::string& name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : &it->second.handler;
}

std::string ScriptCommands::Usage() const {
    std::string out;
    for (auto& [name, entry] : commands)
        out += "  " + entry.usage + "\n";
    return out;
}

std::optional<std::string> PressButton(const std::string& name, GameApp& app) {
    for (auto* object : app.world().Objects()) {
        if (object->name() != name || !object->activeInHierarchy())
            continue;
        if (auto* button = object->GetComponent<engine::Button>()) {
            // A press on a disabled button does nothing, as on the phone.
            button->PointerDown();
            button->Click();
            button->PointerUp();
            return std::nullopt;
        }
    }
    return "no button \"" + name + "\" is shown in this scene";
}

}  // namespace app
