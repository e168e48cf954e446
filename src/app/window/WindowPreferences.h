#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

// The window's own settings, kept between runs in "window-settings.json" in the data
// folder (apart from the game's save store): for now whether sound plays. A missing file
// means the defaults; a damaged one is reported once and read as the defaults, and is
// replaced at the next change. Members this version does not know are kept as they are.
class WindowPreferences {
  public:
    static constexpr const char* FILE_NAME = "window-settings.json";

    explicit WindowPreferences(std::filesystem::path file);

    bool soundOn() const;
    // Sets and writes the file at once (through a temporary beside it).
    void SetSoundOn(bool on);

    // Why the file could not be read or written, for one line on the terminal.
    const std::optional<std::string>& problem() const { return lastProblem; }
    const std::filesystem::path& file() const { return path; }

  private:
    void Write();

    std::filesystem::path path;
    nlohmann::json values = nlohmann::json::object();
    std::optional<std::string> lastProblem;
};

}  // namespace app
