// The page's entry points. The QA mode: a script of the headless commands runs against the
// packed configuration on a throwaway store in memory, and its JSON lines come back as text,
// the same lines `mintpress run --headless` writes. The player's game: one run whose
// preferences live in IndexedDB (IndexedDbPrefsBackend), stepped by the page's frames and
// paused while the page is hidden, painted on the page's canvas each frame and played with
// its pointer (mouse or touch).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "IndexedDbPrefsBackend.h"
#include "WebAudio.h"
#include "WebCanvas.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/headless/HeadlessRunner.h"
#include "app/headless/ScriptCommands.h"
#include "app/present/GameScreen.h"
#include "app/present/SoundBoard.h"
#include "app/present/SoundCues.h"
#include "engine/ConfigError.h"
#include "engine/Input.h"
#include "engine/PlatformPrefs.h"
#include "game/haptics/VibrationManager.h"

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
// Milliseconds the last step spent drawing (-1 when it drew nothing), and of those the
// canvas's replay of the display list.
double lastPaintMs = -1;
double lastReplayMs = 0;

// The settings panel's save entries go to the page's own export and import
// (player-platform.js): 0 export, 1 import.
// clang-format off
EM_JS(void, page_settings_entry, (int which), {
  window.mintpressPlatform.settingsEntry(which);
});
// clang-format on

// What the player sees, touches and hears: the game's screen painted on the page's canvas,
// and its sound effects after each frame.
class PlayerScreen {
  public:
    explicit PlayerScreen(app::GameApp& game)
        : game(game), screen(game.world(), game.simulated().device) {
        soundBoard.SetMuted(!web::WebAudio::SoundOnSetting());
        auto& panel = screen.settingsGear();
        panel.sound.state = [this]() -> std::optional<bool> { return !soundBoard.isMuted(); };
        panel.sound.toggle = [this] {
            soundBoard.SetMuted(!soundBoard.isMuted());
            web::WebAudio::SetSoundOnSetting(!soundBoard.isMuted());
        };
        panel.vibration.state = [this]() -> std::optional<bool> {
            auto* gate = this->game.world().FindFirstObjectByType<game::VibrationManager>(true);
            return gate ? std::optional<bool>(!gate->isOff) : std::nullopt;
        };
        panel.vibration.toggle = [this] { app::PressButton("vibration", this->game); };
        panel.entries = {{"Export save", [] { page_settings_entry(0); }},
                         {"Import save", [] { page_settings_entry(1); }}};
        UpdateView();
        game.world().onDraw = [this] { Paint(); };
    }
    ~PlayerScreen() { game.world().onDraw = nullptr; }
    PlayerScreen(const PlayerScreen&) = delete;
    PlayerScreen& operator=(const PlayerScreen&) = delete;

    // A primary pointer's event at a pixel of the canvas: 0 down, 1 move, 2 up.
    void Pointer(int kind, float x, float y) {
        const engine::Vector2 output{x, y};
        switch (kind) {
            case 0:
                // a press on the bars is not on the phone
                if (auto p = view.ToCanvas(output))
                    screen.PointerDown(*p);
                break;
            case 1:
                if (auto p = view.ToCanvas(output))
                    screen.PointerMove(*p);
                break;
            default:
                screen.PointerUp(view.ToCanvasClamped(output));
                break;
        }
    }

    void Press(app::GameScreen::Key key) { screen.Press(key); }

    // After each frame of `seconds`: its sounds, and the frame rate the overlay shows.
    void AfterFrame(double seconds) {
        recentFrames.push_back(seconds);
        recentSeconds += seconds;
        while (recentFrames.size() > 1 && recentSeconds - recentFrames.front() >= 1) {
            recentSeconds -= recentFrames.front();
            recentFrames.pop_front();
        }
        if (recentSeconds > 0)
            screen.SetFramesPerSecond(static_cast<float>(recentFrames.size() / recentSeconds));
        for (app::SoundCue cue : cues.Next())
            soundBoard.Play(cue);
        cues.Follow(game.world());
    }

    const app::CanvasView& canvasView() const { return view; }
    const app::SoundBoard& sound() const { return soundBoard; }

  private:
    void UpdateView() {
        int width = 0, height = 0;
        web::WebCanvas::OutputSize(width, height);
        view = app::CanvasView::Fit(std::max(width, 1), std::max(height, 1),
                                    engine::Screen::width(), engine::Screen::height());
    }
    void Paint() {
        const double start = emscripten_get_now();
        UpdateView();
        screen.Paint(painted, canvas, view);
        const double replay = emscripten_get_now();
        canvas.Replay(painted, view);
        const double end = emscripten_get_now();
        lastPaintMs = end - start;
        lastReplayMs = end - replay;
    }

    app::GameApp& game;
    app::GameScreen screen;
    web::WebCanvas canvas;
    app::DisplayList painted;
    app::CanvasView view;
    web::WebAudio audio;
    app::SoundBoard soundBoard{audio};
    app::SoundCues cues;
    std::deque<double> recentFrames;
    double recentSeconds = 0;
};

std::unique_ptr<PlayerScreen> playerScreen;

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
        playerScreen = std::make_unique<PlayerScreen>(*player);
        player->Start();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        playerScreen.reset();
        player.reset();
        return 2;
    }
}

EMSCRIPTEN_KEEPALIVE void mintpress_play_step(double seconds) {
    lastPaintMs = -1;
    lastReplayMs = 0;
    if (!player || player->world().quitRequested())
        return;
    player->Step(seconds);
    if (playerScreen)
        playerScreen->AfterFrame(seconds);
}

// For the page's frame log (page.js) and its benchmark: the last step's drawing, and its replay.
EMSCRIPTEN_KEEPALIVE double mintpress_play_paint_ms() {
    return lastPaintMs;
}

EMSCRIPTEN_KEEPALIVE double mintpress_play_replay_ms() {
    return lastReplayMs;
}

// Ends the player's game, its saves flushed into the store (the app closed, or a save about to
// be imported).
EMSCRIPTEN_KEEPALIVE void mintpress_play_stop() {
    playerScreen.reset();
    player.reset();
}

// The page hidden (tab switched, phone locked) is the app's pause; shown again, its resume.
EMSCRIPTEN_KEEPALIVE void mintpress_play_pause(int paused) {
    if (player)
        player->world().SetApplicationPaused(paused != 0);
}

// The primary pointer at a pixel of the canvas: `kind` 0 down, 1 move, 2 up (or cancelled).
EMSCRIPTEN_KEEPALIVE void mintpress_play_pointer(int kind, float x, float y) {
    if (playerScreen)
        playerScreen->Pointer(kind, x, y);
}

// A developer key, by its GameScreen::Key number (page.js maps the keyboard as the desktop
// window does).
EMSCRIPTEN_KEEPALIVE void mintpress_play_key(int key) {
    using Key = app::GameScreen::Key;
    if (playerScreen && key >= static_cast<int>(Key::Overlay) &&
        key <= static_cast<int>(Key::Pause))
        playerScreen->Press(static_cast<Key>(key));
}

// What the page's tests look at: whether the game runs, is paused or has asked to close, how
// many records the store held when the game started, where the game's canvas sits on the
// page's canvas, the sound effects asked for and played, and the game's state line as `state`
// prints it.
EMSCRIPTEN_KEEPALIVE char* mintpress_play_state() {
    nlohmann::ordered_json state{{"running", player != nullptr},
                                 {"paused", player && player->world().applicationPaused()},
                                 {"closed", player && player->world().quitRequested()},
                                 {"recordsAtStart", recordsAtStart}};
    if (playerScreen) {
        const auto& view = playerScreen->canvasView();
        state["view"] = {{"x", view.x},
                         {"y", view.y},
                         {"width", view.width},
                         {"height", view.height},
                         {"canvasWidth", view.canvasWidth},
                         {"canvasHeight", view.canvasHeight}};
        auto& sounds = state["sounds"] = nlohmann::ordered_json::object();
        for (app::SoundCue cue : app::ALL_SOUND_CUES)
            sounds[app::SoundCueName(cue)] = {
                {"requested", playerScreen->sound().requestedCount(cue)},
                {"played", playerScreen->sound().playedCount(cue)}};
        std::ostringstream unused;
        state["game"] = app::HeadlessRunner(*player, unused).StateLine();
    }
    return Copy(state.dump());
}

}  // extern "C"

int main() {
    // The runtime stays up for the page's calls.
    emscripten_exit_with_live_runtime();
}
