#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

class GameApp;
class HeadlessRunner;

// What a script command can do: drive the app, run frames, print a line.
struct CommandContext {
    GameApp& app;
    HeadlessRunner& runner;
};

// The script commands of the automation interface. A handler returns an error text when
// its line cannot run (bad arguments, nothing to act on), which stops the script.
class ScriptCommands {
  public:
    using Handler = std::function<std::optional<std::string>(const std::vector<std::string>& args,
                                                             CommandContext& context)>;

    // `usage` is the command's syntax, two blanks, then what it does ("wait S  run frames
    // until ..."); the help text is made of them. A name added again replaces the first.
    void Add(std::string name, std::string usage, Handler handler);
    const Handler* Find(const std::string& name) const;
    // One entry per command in the order they were added: the syntax in a column of its
    // own, what it does beside it, wrapped to `width` columns.
    std::string Usage(size_t width = 92) const;

  private:
    struct Entry {
        std::string usage;
        Handler handler;
    };
    std::map<std::string, Entry> commands;
    std::vector<std::string> order;
};

// Adds the fields of one part of the game to a state line; absent parts add nothing.
using StateReporter = std::function<void(nlohmann::ordered_json& state, GameApp& app)>;

// What the parts of the game add to a headless run: script commands and state-line fields.
class ScriptParts {
  public:
    ScriptCommands& commands() { return table; }
    const ScriptCommands& commands() const { return table; }
    void AddStateReporter(StateReporter reporter) { reporters.push_back(std::move(reporter)); }
    const std::vector<StateReporter>& stateReporters() const { return reporters; }

  private:
    ScriptCommands table;
    std::vector<StateReporter> reporters;
};

// Every script command and state-line field of a headless run, in the help text's order.
ScriptParts HeadlessScriptParts();

// `press NAME` targets: a button's object name in the active scene is its press name.
std::optional<std::string> PressButton(const std::string& name, GameApp& app);

}  // namespace app
