// The page's entry points. The QA mode: a script of the headless commands runs against the
// packed configuration on a throwaway store in memory, and its JSON lines come back as text,
// the same lines `mintpress run --headless` writes. The player's game: one run whose
// preferences live in IndexedDB (IndexedDbPrefsBackend), stepped by the page's frames and
// paused while the page is hidden; it draws nothing yet.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "IndexedDbPrefsBackend.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/ConfigError.h"
#include "engine/PlatformPrefs.h"

namespace {

// The packed profiles live in /config/device; only their plain names are taken, so that the
// page's address can name nothing else.
bool IsPackedProfile(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    std::error_code ec;
    return std::filesystem::is_regular_file("/config/device/" + name + ".json", ec);
}

std::string ErrorLine(const std::string& message) {
    return nlohmann::ordered_json{{"type", "error"}, {"message", message}}.dump() + "\n";
}

char* Copy(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::unique_ptr<app::GameApp> player;
size_t recordsAtStart = 0;

// The page holds the game to one tab with the browser's lock (page.js), so the folder in
// the page's memory needs no guard of its own.
class TabGuard : public app::DataFolderGuard {};

app::Platform PagePlatform(
    std::function<std::unique_ptr<engine::PrefsBackend>(const std::filesystem::path&)> openPrefs) {
    app::Platform platform;
    platform.openPrefs = std::move(openPrefs);
    platform.guardFolder = [](const std::filesystem::path&) {
        return std::make_unique<TabGuard>();
    };
    return platform;
}

}  // namespace

extern "C" {

// The JSON lines of the script, and at the end a line with the run's exit status. The caller
// frees the text. Each run has a new folder in memory and an in-memory preference store.
EMSCRIPTEN_KEEPALIVE char* mintpress_run_script(const char* script, const char* device) {
    static int runs = 0;
    // A QA run installs its own preference store: never beside the player's game.
    if (player)
        return Copy(ErrorLine("the QA mode needs a page opened with ?qa=1") +
                    R"({"type":"exit","status":2})" + "\n");
    const std::string profile = device ? device : "";
    if (!profile.empty() && !IsPackedProfile(profile))
        return Copy(ErrorLine("unknown device profile \"" + profile + "\"") +
                    R"({"type":"exit","status":2})" + "\n");
    std::ostringstream out;
    int status = 0;
    try {
        app::AppOptions options;
        options.dataDir = "/qa/run-" + std::to_string(++runs);
        if (!profile.empty())
            options.deviceFile = "/config/device/" + profile + ".json";
        std::filesystem::create_directories(options.dataDir);
        {
            app::GameApp game(options, PagePlatform([](const std::filesystem::path&) {
                                  return std::make_unique<engine::MemoryPrefsBackend>();
                              }));
            app::HeadlessRunner runner(game, out, 60);
            std::istringstream in(script ? script : "");
            status = game.ExitStatus(runner.Run(in));
        }
        std::error_code ec;
        std::filesystem::remove_all(options.dataDir, ec);
    } catch (const std::exception& e) {
        out << ErrorLine(e.what());
        status = 2;
    }
    out << nlohmann::ordered_json{{"type", "exit"}, {"status", status}}.dump() << "\n";
    return Copy(out.str());
}

// Starts the player's game on the records the page read from IndexedDB; 0 when it runs, 2
// with the reason on the console when it cannot.
EMSCRIPTEN_KEEPALIVE int mintpress_play_start(const char* device) {
    const std::string profile = device ? device : "";
    if (player)
        return 0;
    if (!profile.empty() && !IsPackedProfile(profile)) {
        std::fprintf(stderr, "unknown device profile \"%s\"\n", profile.c_str());
        return 2;
    }
    try {
        app::AppOptions options;
        options.dataDir = "/player";
        if (!profile.empty())
            options.deviceFile = "/config/device/" + profile + ".json";
        std::filesystem::create_directories(options.dataDir);
        player = std::make_unique<app::GameApp>(
            options, PagePlatform([](const std::filesystem::path&) {
                return std::make_unique<web::IndexedDbPrefsBackend>();
            }));
        recordsAtStart = engine::PlatformPrefs::Store().Backend().LoadAll().size();
        player->Start();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        player.reset();
        return 2;
    }
}

EMSCRIPTEN_KEEPALIVE void mintpress_play_step(double seconds) {
    if (player && !player->world().quitRequested())
        player->Step(seconds);
}

// Ends the player's game, its saves flushed into the store (the app closed, or a save about to
// be imported).
EMSCRIPTEN_KEEPALIVE void mintpress_play_stop() {
    player.reset();
}

// The page hidden (tab switched, phone locked) is the app's pause; shown again, its resume.
EMSCRIPTEN_KEEPALIVE void mintpress_play_pause(int paused) {
    if (player)
        player->world().SetApplicationPaused(paused != 0);
}

// What the page's tests look at: whether the game runs, is paused or has asked to close, and how
// many records the store held when the game started.
EMSCRIPTEN_KEEPALIVE char* mintpress_play_state() {
    nlohmann::ordered_json state{{"running", player != nullptr},
                                 {"paused", player && player->world().applicationPaused()},
                                 {"closed", player && player->world().quitRequested()},
                                 {"recordsAtStart", recordsAtStart}};
    return Copy(state.dump());
}

}  // extern "C"

int main() {
    // The runtime stays up for the page's calls.
    emscripten_exit_with_live_runtime();
}
