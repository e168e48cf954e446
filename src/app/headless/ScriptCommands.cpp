#include "app/headless/ScriptCommands.h"

#include <algorithm>
#include <sstream>

#include "app/GameApp.h"
#include "engine/ClosestName.h"
#include "engine/UI.h"

namespace app {

void ScriptCommands::Add(std::string name, std::string usage, Handler handler) {
    if (!commands.count(name))
        order.push_back(name);
    commands[std::move(name)] = Entry{std::move(usage), std::move(handler)};
}

// Points into the map's own entry, so adding other commands later does not invalidate it.
const ScriptCommands::Handler* ScriptCommands::Find(const std::string& name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : &it->second.handler;
}

namespace {

struct UsageParts {
    std::string syntax, text;
};

UsageParts SplitUsage(const std::string& usage) {
    const auto gap = usage.find("  ");
    if (gap == std::string::npos)
        return {usage, ""};
    const auto text = usage.find_first_not_of(' ', gap);
    return {usage.substr(0, gap), text == std::string::npos ? "" : usage.substr(text)};
}

// `text` in lines of at most `width` columns (a longer word stands alone), each after
// `indent` blanks but the first, which goes on after `first` (`indent` columns wide).
std::string Wrapped(const std::string& first, const std::string& text, size_t indent,
                    size_t width) {
    std::string out = first, line;
    size_t column = first.size();
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (column > indent && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        }
        if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out + "\n";
}

}  // namespace

std::string ScriptCommands::Usage(size_t width) const {
    // A syntax longer than this takes a line of its own, with what it does below.
    constexpr size_t WIDEST_COLUMN = 20;
    size_t column = 0;
    for (const auto& name : order)
        if (const size_t n = SplitUsage(commands.at(name).usage).syntax.size(); n <= WIDEST_COLUMN)
            column = std::max(column, n);
    const size_t indent = 2 + column + 2;
    std::string out;
    for (const auto& name : order) {
        const auto [syntax, text] = SplitUsage(commands.at(name).usage);
        if (text.empty())
            out += "  " + syntax + "\n";
        else if (syntax.size() > column)
            out += "  " + syntax + "\n" + Wrapped(std::string(indent, ' '), text, indent, width);
        else
            out += Wrapped("  " + syntax + std::string(column - syntax.size() + 2, ' '), text,
                           indent, width);
    }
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
