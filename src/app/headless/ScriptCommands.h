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

    void Add(std::string name, std::string usage, Handler handler);
    const Handler* Find(const std::string& name) const;
    std::string Usage() const;

  private:
    struct Entry {
        std::string usage;
        Handler handler;
    };
    std::map<std::string, Entry> commands;
};

// Adds the fields of one part of the game to a state line; absent parts add nothing.
using StateReporter = std::function<void(nlohmann::ordered_json& state, GameApp& app)>;

// `press NAME` targets: a button's object name in the active scene is its press name.
std::optional<std::string> PressButton(const std::string& name, GameApp& app);

}  // namespace app
