// The desktop window under a private X server: what it shows, the mouse as the finger, the
// developer keys, `mintpress play --script` with screenshots, and how a run ends.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "WindowDemoScene.h"
#include "WindowTestSupport.h"
#include "app/GameApp.h"
#include "app/ProgramRun.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/present/SettingsPanel.h"
#include "app/sdl/GameWindow.h"
#include "app/sdl/WindowFrontEnd.h"
#include "app/window/PlayLog.h"
#include "app/window/WindowPreferences.h"
#include "engine/Input.h"
#include "engine/PlatformPrefs.h"
#include "engine/SqlitePrefsBackend.h"
#include "game/haptics/VibrationManager.h"
#include "services/SimulatedDevice.h"

// The leak checker's suppressions for this test program (see VirtualDisplay).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its exact, unmangled name. That is why it has C linkage and
    // sits outside the unnamed namespace below, where it would get internal linkage and not be
    // found.
    return windowtest::VirtualDisplay::LIBRARY_LEAKS;
}

namespace {

using windowtest::Picture;

// Seconds handed to each hand-driven `Frame` call, so 60 calls make one second, the same step the
// scripted runs use when they turn `wait` into frames.
constexpr double FRAME = 1.0 / 60;

// The size is exactly half of a 1080 x 1920 canvas. `PicX`, `PicY` and the pixel regions written
// as plain numbers in the tests below all depend on it, so changing it means recomputing them.
app::WindowSettings PhoneWindow() {
    app::WindowSettings s;
    s.width = 540;
    s.height = 960;
    return s;
}

// Canvas point -> picture pixel, for a 540 x 960 window (half the canvas).
int PicX(float canvasX) {
    // The cast drops the fraction, so two neighbouring canvas units can land on one pixel: 200 and
    // 201 both give 100.
    return static_cast<int>(canvasX / 2);
}
// Canvas y grows upwards from the bottom edge while picture rows count down from the top, hence
// the subtraction. For example, canvas y 1600 becomes row (1920 - 1600) / 2 = 160, and 160 becomes
// row 880.
int PicY(float canvasY) {
    return static_cast<int>((1920 - canvasY) / 2);
}

// Adding 0.5 before the cast rounds to the nearest step instead of down: a channel of 0.5 gives
// 127.5 + 0.5 = 128. Channels are expected in the range 0 to 1, as nothing is clamped here.
Picture::Rgb Byte(engine::Color c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// Remembers what the world's pointer did and what the app was told.
class Probe : public engine::Component {
  public:
    // The press is polled once per update, so a test has to run a frame after pushing a button
    // event before these fields change. The position is recorded on the press only; later movement
    // leaves `lastDown` alone.
    void Update() override {
        if (world().input().wentDown()) {
            ++downs;
            lastDown = world().input().position();
        }
    }
    // Every notice is kept in order, not just the last one, so a test can also detect a doubled or
    // an extra pause.
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    int downs = 0;
    engine::Vector2 lastDown;
    std::vector<bool> pauses;
};

// Only queues the event; the game learns of it when a later frame reads the queue. Coordinates are
// window pixels from the top left, so callers convert canvas points with `PicX` and `PicY` first.
// SDL copies the event, so the local variable may go out of scope.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Sends the key going down and no release, with no modifiers or scancode set. The keys under test
// therefore have to act on the press and be recognised by their key symbol alone.
void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Picks the lines of one type and checks on the way that the whole text is JSON Lines. The last
// argument of `parse` turns exceptions off, so a bad line, even a blank one, is reported as a test
// failure and skipped while the rest is still read. Empty text gives an empty list.
std::vector<nlohmann::json> JsonLines(const std::string& text, const std::string& type) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
        if (!j.is_discarded() && j["type"] == type)
            out.push_back(j);
    }
    return out;
}

// The exit code starts at -1, which no test expects, so a result that was not filled in cannot
// pass for a successful run.
struct PlayResult {
    int exitCode = -1;
    std::string out, err;
    std::string log;  // the data folder's log file
};

// Runs `mintpress play` in a fresh data folder; stdout and stderr apart. The JSON lines come
// on stdout unless `logToStdout` is false.
PlayResult Play(const std::string& name, const std::string& script, const std::string& args = "",
                const std::string& environment = "", bool logToStdout = true) {
    // The folder holds the script, the stderr text and the game's data together, so one removal at
    // the end clears the whole run.
    const auto dir = windowtest::FreshFolder(name);
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // on disk before the program starts to read it.
    std::ofstream(dir / "script.txt") << script;
    // Changing to the source folder lets tests pass relative paths such as
    // config/device/consent-form.json. The environment text stands directly before the program, so
    // it affects this one run only, and stderr goes to a file to keep it out of the captured
    // output.
    const std::string command =
        std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + environment + " " + MINTPRESS_BIN +
        " play --data-dir " + (dir / "data").string() + " --script " +
        (dir / "script.txt").string() + " " + args + (logToStdout ? " --log-stdout" : "") + " 2>" +
        (dir / "err.txt").string();
    const auto output = testrun::RunShell(command);
    PlayResult r;
    r.out = output.text;
    r.exitCode = output.exitCode;
    std::ifstream err(dir / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    // A log file that does not exist simply reads as an empty string.
    std::ifstream log(dir / "data" / app::PlayLog::FILE_NAME);
    r.log.assign(std::istreambuf_iterator<char>(log), {});
    // Both files must be read before this. Anything a test wants to look at afterwards, such as a
    // screenshot, has to be written outside this folder.
    std::filesystem::remove_all(dir);
    return r;
}

std::string Shell(const std::string& command) {
    return testrun::RunShell(command).text;
}

}  // namespace

TEST(WindowTest, TheDemoSceneLooksLikeItsSceneAndUi) {
    REQUIRE_X_SERVER();
    engine::World world;
    services::SimulatedDevice device{services::DeviceProfile{}};
    auto scene = demo::Build(world);
    app::GameWindow window(world, device, PhoneWindow());
    // Started before the first frame, so that the three frames below have particles to move and
    // draw.
    scene.sparks->Play();
    for (int i = 0; i < 3; ++i)
        window.Frame(FRAME);
    const auto file = windowtest::ScreenshotFolder() / "demo-scene.png";
    // `Screenshot` gives back something that tests true on failure, so a false result is the
    // success case.
    ASSERT_FALSE(window.Screenshot(file));
    auto pic = windowtest::ReadPng(file);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->width, 540);
    ASSERT_EQ(pic->height, 960);

    // The camera's background above the scene, between the slider and the printers.
    EXPECT_LT(pic->FractionUnlike(20, PicY(1600), 500, 20, Byte(demo::BACKGROUND)), 0.01);
    // The money bar is dark with its text on it.
    const int barTop = PicY(1920 - 20), barLeft = PicX(40);
    // The share of pixels that differ clearly from the bar's dark grey, in a strip of 460 x 60
    // pixels starting at (20, 15). The lower limit shows that text is there, the upper one that
    // the strip is still mostly bar.
    const double moneyInk =
        pic->FractionUnlike(barLeft, barTop + 5, 500 - 2 * barLeft, 60, {24, 24, 24}, 30);
    EXPECT_GT(moneyInk, 0.03) << "the money text is drawn";
    EXPECT_LT(moneyInk, 0.6) << "on the dark bar";
    // The printers: each in its colour, lit, in the middle of the picture.
    int coloured = 0;
    // Sampling every fourth pixel gives 100 rows of 135, or 13,500 samples, of which 500 must be
    // coloured. A sample counts when one channel clearly exceeds both others, so grey and white
    // areas add nothing whatever their brightness.
    for (int y = 300; y < 700; y += 4)
        for (int x = 0; x < 540; x += 4) {
            const auto p = pic->At(x, y);
            coloured += (p.r > p.g + 60 && p.r > p.b + 60) || (p.g > p.r + 60 && p.g > p.b + 40) ||
                        (p.b > p.r + 60 && p.b > p.g + 40);
        }
    EXPECT_GT(coloured, 500) << "the printer boxes show in their colours";
    // The disabled button is darker than an enabled one; both carry a caption.
    auto mean = [&](float cx) {
        // This is a plain sum, not divided by the pixel count. The results can still be compared
        // because both boxes have the same size: 260 x 140 canvas units, or 130 x 70 pixels.
        long sum = 0;
        for (int y = PicY(230); y < PicY(90); ++y)
            for (int x = PicX(cx - 130); x < PicX(cx + 130); ++x) {
                auto p = pic->At(x, y);
                sum += p.r + p.g + p.b;
            }
        return sum;
    };
    // The disabled button is the one centred at canvas x 880, and it must be at least a fifth
    // darker than the enabled one at 200.
    EXPECT_LT(mean(880), mean(200) * 0.8);
    EXPECT_GT(pic->FractionUnlike(PicX(80), PicY(200), 120, 40, Byte(demo::BUTTON), 40), 0.05);

    // A picture of the same moment taken by ImageMagick's reading agrees with ours.
    if (std::filesystem::exists("/usr/bin/convert")) {
        // Without this step, a mistake in `ReadPng` that matched one in the PNG writer would go
        // unnoticed; here a second decoder has to agree on the size and on one pixel.
        const auto p = pic->At(270, PicY(1600));
        char expected[64];
        std::snprintf(expected, sizeof expected, "540 960 %d,%d,%d", p.r, p.g, p.b);
        const std::string at = "p{270," + std::to_string(PicY(1600)) + "}";
        // ImageMagick's fx values run from 0 to 1, so they are scaled to 255 and rounded to match
        // the integers printed above. Its error text is merged into the output, so a failed
        // conversion shows up in the mismatch message.
        const std::string seen =
            Shell("/usr/bin/convert " + file.string() + " -format '%w %h %[fx:round(255*" + at +
                  ".r)],%[fx:round(255*" + at + ".g)],%[fx:round(255*" + at + ".b)]' info: 2>&1");
        EXPECT_EQ(seen, expected);
    }
}

TEST(WindowTest, TheMouseIsTheFinger) {
    REQUIRE_X_SERVER();
    engine::World world;
    services::SimulatedDevice device{services::DeviceProfile{}};
    auto scene = demo::Build(world);
    auto* probe = world.CreateObject("Probe")->AddComponent<Probe>();
    app::GameWindow window(world, device, PhoneWindow());
    int clicks = 0;
    // The listener holds a reference to `clicks`, so the counter has to outlive every frame that
    // can deliver a click.
    scene.buttons[0]->onClick.AddListener([&] { ++clicks; });
    window.Frame(FRAME);

    // A press on the add_printer button (canvas 200, 160) and on the play field.
    PushMouse(SDL_MOUSEBUTTONDOWN, PicX(200), PicY(160));
    // Press and release are given a frame each, so the pointer is seen going down before it is
    // seen going up.
    window.Frame(FRAME);
    PushMouse(SDL_MOUSEBUTTONUP, PicX(200), PicY(160));
    window.Frame(FRAME);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->downs, 1) << "the game sees the pointer too (and asks the UI about it)";
    // One window pixel covers two canvas units, so a position that went through whole pixels can
    // be off by up to about 2; the tolerance of 2.5 allows for that and little more.
    EXPECT_NEAR(probe->lastDown.x, 200, 2.5);
    EXPECT_NEAR(probe->lastDown.y, 160, 2.5);

    // A press at pixel (270, 460), away from the buttons: the world must count it, while the
    // button's click count stays where it was.
    PushMouse(SDL_MOUSEBUTTONDOWN, PicX(540), PicY(1000));
    window.Frame(FRAME);
    PushMouse(SDL_MOUSEBUTTONUP, PicX(540), PicY(1000));
    window.Frame(FRAME);
    EXPECT_EQ(probe->downs, 2);
    EXPECT_NEAR(probe->lastDown.y, 1000, 2.5);
    EXPECT_EQ(clicks, 1);
}

TEST(WindowTest, TheDeveloperKeys) {
    REQUIRE_X_SERVER();
    engine::World world;
    services::SimulatedDevice device{services::DeviceProfile{}};
    demo::Build(world);
    auto* probe = world.CreateObject("Probe")->AddComponent<Probe>();
    auto settings = PhoneWindow();
    // The S key's picture, taken with the overlay shown, is kept for people to look at.
    settings.screenshotFolder = windowtest::ScreenshotFolder() / "overlay";
    // Pictures left by an earlier run would break the check further down that one key press makes
    // exactly one file.
    std::filesystem::remove_all(settings.screenshotFolder);
    app::GameWindow window(world, device, settings);
    // Network and ads are set to on explicitly, because the keys switch the current state over and
    // the checks below expect the first press to turn each of them off.
    device.SetNetworkReachable(true);
    device.SetAdsFill(true);
    window.Frame(FRAME);
    // The frame is what takes the key from the queue and repaints, so after each call both the
    // state and `lastPainted` are up to date.
    auto press = [&](SDL_Keycode key) {
        PushKey(key);
        window.Frame(FRAME);
    };

    EXPECT_FALSE(window.overlayShown());
    press(SDLK_F1);
    EXPECT_TRUE(window.overlayShown());
    bool overlayDrawn = false;
    // The painted operations carry their text, so the overlay's wording can be checked exactly,
    // without reading it from pixels.
    for (auto& op : window.lastPainted().ops())
        overlayDrawn = overlayDrawn || op.text == "network on";
    EXPECT_TRUE(overlayDrawn);

    press(SDLK_n);
    EXPECT_FALSE(device.networkReachable());
    press(SDLK_a);
    // One press of the A key has to switch off both kinds of ad.
    EXPECT_FALSE(device.adsFill("rewarded"));
    EXPECT_FALSE(device.adsFill("interstitial"));
    bool statusShown = false;
    for (auto& op : window.lastPainted().ops())
        statusShown = statusShown || op.text == "network off";
    EXPECT_TRUE(statusShown) << "the overlay follows the device";

    // The steps build on each other, so their order matters. Each press doubles or halves the
    // current speed: 1 to 2, 2 to 4, then back to 2, to 1 and finally to 0.5. The equals key works
    // as plus, and the keypad's minus works like the ordinary one.
    const struct {
        SDL_Keycode key;
        float timeScale;
    } speeds[] = {
        {SDLK_PLUS, 2}, {SDLK_EQUALS, 4}, {SDLK_MINUS, 2}, {SDLK_MINUS, 1}, {SDLK_KP_MINUS, 0.5f}};
    for (auto& s : speeds) {
        press(s.key);
        EXPECT_FLOAT_EQ(world.time().timeScale, s.timeScale);
    }

    // The same key pauses and resumes, so frames must go on reading keys while the app is paused.
    // Comparing the whole list also shows that nothing else in this test caused a pause notice.
    press(SDLK_p);
    press(SDLK_p);
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));

    press(SDLK_s);
    std::vector<std::filesystem::path> shots;
    // The key chooses the file name itself, so the test lists the folder instead of looking for a
    // known path.
    for (auto& e : std::filesystem::directory_iterator(settings.screenshotFolder))
        shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_TRUE(windowtest::ReadPng(shots[0]));

    press(SDLK_F1);
    EXPECT_FALSE(window.overlayShown());
    EXPECT_FALSE(window.closeRequested());
    // Escape comes last and only the request is checked here; acting on it is left to whoever
    // drives the frames.
    press(SDLK_ESCAPE);
    EXPECT_TRUE(window.closeRequested());
}

TEST(WindowTest, QuitOrClosingTheWindowEndsTheRunAndFlushesSaves) {
    REQUIRE_X_SERVER();
    struct Case {
        const char* what;
        const char* script;
        bool closeWindow;
    };
    // Both scripts have a `state` after the point where the run must end, so a state line in the
    // output means the run carried on. In the second, `wait 100` would take 6000 frames, far above
    // the limit of 60 checked below.
    const Case cases[] = {
        {"quit", "frames 3\nquit\nstate\n", false},
        {"the window closed", "wait 100\nstate\n", true},
    };
    for (const auto& c : cases) {
        app::AppOptions options;
        options.dataDir = windowtest::FreshFolder("end") / "data";
        int code = -1;
        std::ostringstream out;
        int64_t frames = 0;
        {
            app::GameApp game(options, app::DesktopPlatform());
            app::WindowFrontEnd frontEnd(game, out, PhoneWindow());
            // Written while the game is alive and not saved explicitly, so it can reach the disk
            // only through the saving done by the time the run and the shutdown are over.
            engine::PlatformPrefs::SetString(u"window-test", u"unsaved until the end");
            // The close event is queued before `Run` starts, so it is already waiting when the
            // long `wait` begins.
            if (c.closeWindow) {
                SDL_Event e{};
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
            }
            std::istringstream script(c.script);
            code = frontEnd.Run(&script);
            // Read inside the block, because the world is gone once the block ends.
            frames = game.world().time().frameCount;
        }
        EXPECT_EQ(code, 0) << c.what;
        EXPECT_TRUE(JsonLines(out.str(), "state").empty()) << c.what << ": the run must end there";
        EXPECT_LT(frames, 60) << c.what;
        // Opened only after the game has been destroyed, so the value is read from the file and
        // not from the game's own memory.
        engine::SqlitePrefsBackend stored(options.dataDir / "prefs.sqlite3");
        EXPECT_EQ(stored.LoadAll().count(u"window-test"), 1u) << c.what << ": saves flushed";
    }
}

TEST(WindowTest, TheWatchdogShowsTheOfflinePanelThenClosesTheWindow) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("watchdog");
    auto scene = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/scene.json"));
    // This is a reference into `scene`, so the edits below change the document that is then
    // written out. All other settings stay as in the shipped scene.
    auto& watchdog = scene["startup"]["internetManager"];
    watchdog["isInternetCheckerEnabled"] = true;
    // Short times keep the test quick: a check every half second finds the lost network soon, and
    // the app closes 2 s later.
    watchdog["checkInterval"] = 0.5;
    watchdog["gracePeriod"] = 2;
    std::ofstream(dir / "scene.json") << scene.dump();

    app::AppOptions options;
    options.dataDir = dir / "data";
    options.sceneFile = dir / "scene.json";
    options.deviceFile = std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/device/default.json";
    const auto online = windowtest::ScreenshotFolder() / "game-online.png";
    const auto offline = windowtest::ScreenshotFolder() / "game-offline-panel.png";
    std::ostringstream out;
    int code = -1;
    int64_t frames = 0;
    std::optional<std::string> reason;
    std::vector<std::string> countdown;  // the panel's closing line at each `countdown`
    {
        app::GameApp game(options, app::DesktopPlatform());
        app::WindowFrontEnd frontEnd(game, out, PhoneWindow());
        // A test-only command, added before `Run` so the script can use it. It lets the script
        // itself choose the moments at which the panel's text is read; returning no value means
        // the command succeeded.
        frontEnd.runner().commands().Add(
            "countdown", "", [&](const auto&, app::CommandContext&) -> std::optional<std::string> {
                std::string line;
                // Matches on the start of the text, since the number after it changes. Without
                // such an operation in the last frame `line` stays empty, which is how the online
                // case is told apart.
                for (auto& op : frontEnd.window().lastPainted().ops())
                    if (op.text.rfind("The game closes in ", 0) == 0)
                        line = op.text;
                countdown.push_back(line);
                return std::nullopt;
            });
        // The network goes off at 0.5 s, and the two later readings fall 0.9 s and 1.5 s after
        // that. The closing `wait 30` gives the watchdog ample time to act, and the final `state`
        // must not be reached.
        std::istringstream script("wait 0.5\nscreenshot " + online.string() +
                                  "\ncountdown\nnetwork off\nwait 0.9\ncountdown\nwait 0.6\n"
                                  "screenshot " +
                                  offline.string() + "\ncountdown\nwait 30\nstate\n");
        code = frontEnd.Run(&script);
        // The reason is copied out here because the front end does not outlive the block.
        reason = frontEnd.endReason();
        frames = game.world().time().frameCount;
    }
    EXPECT_EQ(code, app::WindowFrontEnd::EXIT_CLOSED_OFFLINE) << "a status of its own";
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("connectivity watchdog"), std::string::npos) << *reason;
    // Online: no countdown. Offline: the seconds left of the 2 s grace period, counting down.
    ASSERT_EQ(countdown.size(), 3u);
    EXPECT_EQ(countdown[0], "");
    EXPECT_EQ(countdown[1], "The game closes in 2 s");
    EXPECT_EQ(countdown[2], "The game closes in 1 s");
    EXPECT_TRUE(JsonLines(out.str(), "state").empty()) << "the app closed before the script's end";
    // Six seconds of frames. Played to its end, the script would need 32 s, or 1920 frames.
    EXPECT_LT(frames, 6 * 60);
    bool finished = false;
    // The close must also appear in the log as a call to Android's own task-ending method, so it
    // went the way it would on a phone.
    for (auto& call : JsonLines(out.str(), "call"))
        finished = finished || (call["sdk"] == "android" && call["op"] == "finishAndRemoveTask");
    EXPECT_TRUE(finished);

    auto before = windowtest::ReadPng(online);
    auto after = windowtest::ReadPng(offline);
    ASSERT_TRUE(before && after);
    // The panel's message sits in the middle of the screen, white on the dark panel.
    const int x0 = PicX(90), y0 = PicY(960 + 200), w = PicX(990) - x0, h = PicY(960 - 200) - y0;
    // The region is 450 x 200 pixels from (45, 380), around the centre of the picture, and is
    // compared with the same place while online.
    EXPECT_GT(after->FractionChanged(*before, x0, y0, w, h), 0.02);
    int bright = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            auto p = after->At(x, y);
            bright += p.r > 200 && p.g > 200 && p.b > 200;
        }
    // At least 900 of the region's 90,000 pixels must be near white.
    EXPECT_GT(bright, w * h / 100) << "the offline message is readable";
    // The game's button bar stays under the panel.
    int lit = 0;
    // Counts pixels whose channels average more than 100 in the 130 rows where the button bar
    // normally is. The limit below comes to 351 of 70,200 pixels, or half a percent, which a bar
    // drawn on top would exceed.
    for (int y = 820; y < 950; ++y)
        for (int x = 0; x < after->width; ++x) {
            auto p = after->At(x, y);
            lit += p.r + p.g + p.b > 3 * 100;
        }
    EXPECT_LT(lit, after->width * 130 / 200) << "the panel draws over the HUD";
}

TEST(WindowTest, PlayShowsTheConsentFormUntilItIsAnswered) {
    REQUIRE_X_SERVER();
    const auto shots = windowtest::ScreenshotFolder();
    const std::string form = (shots / "game-consent-form.png").string();
    const std::string loaded = (shots / "game-after-consent.png").string();
    // Old pictures are removed first, so a run that fails to write them cannot pass on files from
    // an earlier one.
    std::filesystem::remove(form);
    std::filesystem::remove(loaded);
    auto r = Play("play",
                  "frames 2\nstate\nwait 1\nscreenshot " + form +
                      "\npress consent_accept\nwait 2\nstate\nscreenshot " + loaded + "\n",
                  "--device config/device/consent-form.json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto states = JsonLines(r.out, "state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["frame"], 2);
    // 2 frames, then 1 s and 2 s of waiting: 2 + 60 + 120 = 182. The screenshot and the button
    // press must therefore not use up frames of their own.
    EXPECT_EQ(states[1]["frame"], 182) << "the same frames of 1/60 s as headless";
    EXPECT_EQ(states[0]["scene"], 0);
    EXPECT_FALSE(JsonLines(r.out, "log").empty()) << "the same JSON lines as headless";

    auto formShot = windowtest::ReadPng(form);
    auto loadedShot = windowtest::ReadPng(loaded);
    ASSERT_TRUE(formShot && loadedShot);
    for (auto* pic : {&*formShot, &*loadedShot}) {
        // Cross-multiplying checks the 9:16 shape in whole numbers; 540 x 960 gives 8640 on both
        // sides. The window's size is not fixed by this test, so the regions below are worked out
        // from the picture's width and height.
        EXPECT_EQ(pic->width * 16, pic->height * 9) << "phone-shaped";
        // The whole canvas is painted: the game's view, not the window's black bars.
        EXPECT_GT(pic->FractionUnlike(0, 0, pic->width, 2, {0, 0, 0}, 2), 0.99);
        EXPECT_GT(pic->FractionUnlike(0, pic->height - 2, pic->width, 2, {0, 0, 0}, 2), 0.99);
    }
    // The form: a light page with its blue consent button; gone once accepted.
    const int w = formShot->width, h = formShot->height;
    EXPECT_LT(formShot->FractionUnlike(w / 10, h / 20, w * 8 / 10, h / 20, {247, 247, 247}, 10),
              0.05);
    int ink = 0;  // the title is dark on the light page
    // The title's rows are given for a picture 960 high and scaled to the real height.
    for (int y = h * 140 / 960; y < h * 220 / 960; ++y)
        for (int x = w / 10; x < w * 9 / 10; ++x) {
            auto p = formShot->At(x, y);
            ink += p.r + p.g + p.b < 3 * 90;
        }
    EXPECT_GT(ink, w * h / 400) << "the form's text is readable";
    // Sampled a quarter of the width left of the centre; in a 540 x 960 picture that is pixel
    // (135, 655).
    const auto button = formShot->At(w / 2 - w / 4, h / 2 + h * 350 / 1920);
    EXPECT_GT(button.b, button.r + 60) << "the consent button";
    EXPECT_GT(loadedShot->FractionChanged(*formShot, 0, 0, w, h), 0.5);
}

TEST(WindowTest, PlayTakesScreenshotsOfTheGameAsItIsPlayed) {
    REQUIRE_X_SERVER();
    const auto folder = windowtest::ScreenshotFolder();
    const std::string shot[3] = {(folder / "game-after-loading.png").string(),
                                 (folder / "game-after-buying-a-printer.png").string(),
                                 (folder / "game-reward-window.png").string()};
    for (auto& f : shot)
        std::filesystem::remove(f);
    std::string script = "wait 1.5\nstate\nscreenshot " + shot[0] + "\n";
    // The taps earn the price of the second printer, so they must come before the press on
    // add_printer.
    for (int i = 0; i < 12; ++i)
        script += "tap\n";
    // The reward window is offered 4 s after the game scene starts.
    script += "press add_printer\nwait 0.5\nstate\nscreenshot " + shot[1] +
              "\nwait 3\nstate\nscreenshot " + shot[2] + "\npress reward_close\nwait 0.5\nstate\n";
    // An economy file with the offer moved to 4 s, so the reward window opens within this short
    // script.
    const auto economy = windowtest::EarlyOfferEconomy(windowtest::FreshFolder("game-economy"), 4);
    auto r = Play("game", script, "--economy " + economy.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto states = JsonLines(r.out, "state");
    // In script order: after loading, after the purchase, with the reward window open, and after
    // it was closed.
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0]["scene"], 1) << "loaded";
    EXPECT_EQ(states[1]["printersCount"], 2);
    EXPECT_EQ(states[2]["rewardWindow"]["open"], true);
    EXPECT_EQ(states[3]["rewardWindow"]["open"], false);

    std::optional<Picture> pics[3];
    for (int i = 0; i < 3; ++i) {
        pics[i] = windowtest::ReadPng(shot[i]);
        ASSERT_TRUE(pics[i]) << shot[i];
        ASSERT_EQ(pics[i]->width, 540);
        ASSERT_EQ(pics[i]->height, 960);
    }
    // Regions of a 540 x 960 picture: the money text at the top, the play field, the
    // button bar at the bottom.
    struct Box {
        int x, y, w, h;
    };
    // The bar starts at row 815, slightly above the buttons, and `printerButton` lies within it.
    // The field ends at row 720, so changes in it do not mix with those of the bar.
    const Box money{150, 10, 240, 90}, field{40, 300, 460, 420}, bar{0, 815, 540, 135},
        printerButton{10, 820, 100, 125};
    // Gives the share of a box that differs between shots `a` and `b`. The parameter `r` is the
    // box and hides the play result of the same name.
    auto changed = [&](int a, int b, Box r) {
        return pics[b]->FractionChanged(*pics[a], r.x, r.y, r.w, r.h);
    };
    // The background colour is taken from the picture itself, at the left edge above the button
    // bar, so the two checks below do not depend on a fixed colour.
    const auto background = pics[0]->At(5, 770);
    EXPECT_GT(pics[0]->FractionUnlike(bar.x, bar.y, bar.w, bar.h, background), 0.5)
        << "the upgrade buttons";
    EXPECT_GT(pics[0]->FractionUnlike(money.x, money.y, money.w, money.h, background), 0.01)
        << "the money text";
    EXPECT_GT(changed(0, 1, field), 0.03) << "a second printer";
    EXPECT_GT(changed(0, 1, money), 0.005) << "money spent and earned";
    EXPECT_GT(changed(0, 1, printerButton), 0.005) << "the printer button's new count and price";
    EXPECT_GT(changed(1, 2, field), 0.3) << "the reward window over the play field";
    // Together with the line before, this bounds the window from both sides: over 30% of the field
    // changes, but under 0.5% of the button.
    EXPECT_LT(changed(1, 2, printerButton), 0.005) << "the window leaves the button bar uncovered";
}

TEST(WindowTest, SimulatedAdsAreDrawnAsTheUserMeetsThem) {
    REQUIRE_X_SERVER();
    const auto folder = windowtest::ScreenshotFolder();
    const std::string shot[6] = {(folder / "ad-banner.png").string(),
                                 (folder / "ad-rewarded-countdown.png").string(),
                                 (folder / "ad-rewarded-later.png").string(),
                                 (folder / "ad-interstitial.png").string(),
                                 (folder / "ad-interstitial-closed.png").string(),
                                 (folder / "ad-rewarded-granted.png").string()};
    for (auto& f : shot)
        std::filesystem::remove(f);
    // The rewarded ad is bought at 3 s; the first interstitial comes 70 game seconds into its
    // countdown, sped up here (ads keep real time).
    const std::string script =
        "wait 3\nscreenshot " + shot[0] + "\npress double_income\nwait 0.5\nscreenshot " + shot[1] +
        "\nwait 2\nscreenshot " + shot[2] + "\nad rewarded reward\nwait 0.2\nscreenshot " +
        shot[5] + "\npress ad_close\ntimescale 10\nwait 6.6\ntimescale 1\nwait 0.5\nscreenshot " +
        shot[3] + "\npress ad_close\nwait 0.5\nscreenshot " + shot[4] + "\n";
    // The shots are not taken in index order: 5, the granted reward, comes before 3 and 4. At
    // tenfold speed the 6.6 s wait adds about 66 game seconds, and the waits at normal speed
    // supply the rest of the 70. Normal speed is restored before the interstitial is pictured.
    auto r = Play("ads", script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<Picture> pics[6];
    for (int i = 0; i < 6; ++i) {
        pics[i] = windowtest::ReadPng(shot[i]);
        ASSERT_TRUE(pics[i]) << shot[i];
        ASSERT_EQ(pics[i]->width, 540);
        ASSERT_EQ(pics[i]->height, 960);
    }
    const auto& banner = *pics[0];
    // Expected colours of the banner strip, the full-screen ad page and its close button, compared
    // with a tolerance of 14 so that small drawing differences do not matter.
    const Picture::Rgb strip{237, 237, 245}, page{15, 15, 23}, closeButton{217, 217, 224};
    // A 960 x 150 strip (320 x 50 points) just above the 280-high button bar.
    EXPECT_LT(banner.FractionUnlike(100, 752, 340, 40, strip, 14), 0.5) << "the banner strip";
    EXPECT_GT(banner.FractionUnlike(100, 752, 340, 40, strip, 14), 0.01) << "with its text";
    EXPECT_GT(banner.FractionUnlike(0, 820, 540, 130, strip, 14), 0.9)
        << "the button bar stays uncovered";
    // The 280-unit bar takes the lowest 140 pixels and so starts at row 820; the 150-unit strip
    // takes the 75 above it and starts at row 745. Rows 725 to 734 must therefore show the game,
    // while rows 752 to 791 above lie inside the strip.
    EXPECT_GT(banner.FractionUnlike(100, 725, 340, 10, strip, 14), 0.9) << "nothing above it";

    // Shots 1 and 3 are the rewarded ad and the interstitial, which share one page layout.
    for (int i : {1, 3}) {
        const auto& ad = *pics[i];
        EXPECT_LT(ad.FractionUnlike(0, 380, 540, 100, page, 14), 0.05)
            << shot[i] << ": a full-screen page over the game";
        EXPECT_LT(ad.FractionUnlike(0, 840, 540, 100, page, 14), 0.05)
            << shot[i] << ": over the banner and the button bar too";
        EXPECT_LT(ad.FractionUnlike(470, 30, 10, 10, closeButton, 14), 0.05)
            << shot[i] << ": the close button";
        const auto badge = ad.At(30, 35);
        EXPECT_TRUE(badge.r > 200 && badge.g > 150 && badge.b < 100) << shot[i] << ": AD";
        EXPECT_GT(ad.FractionUnlike(30, 320, 480, 60, page, 14), 0.03)
            << shot[i] << ": the network name";
    }
    const int countdown[4] = {140, 518, 260, 44};
    EXPECT_GT(
        pics[1]->FractionUnlike(countdown[0], countdown[1], countdown[2], countdown[3], page, 14),
        0.02)
        << "the rewarded ad counts down";
    // The two shots are 2 s apart, so the number shown must have changed. Only a few pixels of the
    // line differ, hence the low limit.
    EXPECT_GT(
        pics[2]->FractionChanged(*pics[1], countdown[0], countdown[1], countdown[2], countdown[3]),
        0.003)
        << "in whole seconds";
    EXPECT_LT(pics[2]->FractionChanged(*pics[1], 30, 320, 480, 60), 0.001)
        << "under the same network name";
    EXPECT_GT(pics[5]->FractionChanged(*pics[2], 30, 518, 480, 44), 0.05)
        << "then says the reward was granted";
    // The upper half must stay the same, which shows that only the message changed and that the ad
    // was not replaced by another page.
    EXPECT_LT(pics[5]->FractionChanged(*pics[2], 0, 0, 540, 480), 0.001) << "on the same page";
    EXPECT_LT(
        pics[3]->FractionUnlike(countdown[0], countdown[1], countdown[2], countdown[3], page, 14),
        0.001)
        << "an interstitial has no countdown";
    EXPECT_GT(pics[4]->FractionChanged(*pics[3], 0, 380, 540, 100), 0.3)
        << "the close button ends the interstitial";
}

// Each copy ends in a line break, so the result can be joined directly with other script lines.
// Zero times gives an empty string.
std::string Repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line + "\n";
    return out;
}

// `click X Y`: the left mouse button pressed and released at a canvas point, as a player
// clicks the window.
void AddClickCommand(app::WindowFrontEnd& frontEnd) {
    // Has to be called before `Run`, so the script knows the command. Each click takes two frames,
    // one for the press and one for the release, and the conversion to pixels holds only for the
    // `PhoneWindow` size.
    frontEnd.runner().commands().Add("click", "", [](const auto& args, app::CommandContext& ctx) {
        const float x = std::stof(args.at(0)), y = std::stof(args.at(1));
        PushMouse(SDL_MOUSEBUTTONDOWN, PicX(x), PicY(y));
        ctx.runner.RunFrames(1);
        PushMouse(SDL_MOUSEBUTTONUP, PicX(x), PicY(y));
        ctx.runner.RunFrames(1);
        return std::optional<std::string>();
    });
}

// Aims at the middle of the rectangle, so rounding to whole pixels cannot push the click over its
// edge.
std::string Click(const engine::RectTransform::Rect& r) {
    return "click " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2) +
           "\n";
}

TEST(WindowTest, ASessionAsksForItsSoundsAndTheGearMutesThemForTheNextRunToo) {
    REQUIRE_X_SERVER();
    using app::SoundCue;
    app::AppOptions options;
    options.dataDir = windowtest::FreshFolder("sound") / "data";
    // All three runs below share this data folder, which is how the settings of one reach the
    // next.
    const auto settingsFile = options.dataDir / app::WindowPreferences::FILE_NAME;
    std::ostringstream out;
    {
        app::GameApp game(options, app::DesktopPlatform());
        app::WindowFrontEnd frontEnd(game, out, PhoneWindow());
        // Checked first, because without a working audio device the counts of played sounds
        // further down would mean nothing.
        ASSERT_EQ(frontEnd.audio().problem(), "") << "SDL's dummy audio driver";
        AddClickCommand(frontEnd);
        // 12 taps buy a second printer, 35 more its merge; the first notes stamp meanwhile;
        // a rewarded ad starts the boost.
        std::istringstream script("wait 1.5\n" + Repeat("tap", 12) + "press add_printer\n" +
                                  Repeat("tap", 35) +
                                  "press merge\nwait 3\npress double_income\nwait 0.5\n"
                                  "ad rewarded reward\nwait 0.5\nad rewarded close\nwait 0.5\n");
        ASSERT_EQ(frontEnd.Run(&script), 0) << out.str().substr(0, 2000);
        auto& sound = frontEnd.sound();
        // 12 + 35 = 47: one sound asked for per tap. Requested counts what the game asked for,
        // played what was really started, and only the second is affected by muting.
        EXPECT_EQ(sound.requestedCount(SoundCue::Tap), 47);
        EXPECT_EQ(sound.requestedCount(SoundCue::Purchase), 1);
        EXPECT_EQ(sound.requestedCount(SoundCue::Merge), 1);
        EXPECT_EQ(sound.requestedCount(SoundCue::Reward), 1);
        // Only a lower limit, because the number of stamps depends on how long the printers have
        // been running.
        EXPECT_GE(sound.requestedCount(SoundCue::Stamp), 1);
        EXPECT_EQ(sound.requestedCount(SoundCue::LevelUp), 0) << "level 1 lasts 60 s";
        for (SoundCue cue : {SoundCue::Tap, SoundCue::Purchase, SoundCue::Merge, SoundCue::Reward,
                             SoundCue::Stamp})
            EXPECT_GT(sound.playedCount(cue), 0) << app::SoundCueName(cue);
    }
    // Checked after the block, so anything the shutdown might have written would be there already.
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "nothing changed, nothing written";

    // The gear's switches, clicked with the mouse: sound off, vibration off.
    const auto shot = windowtest::ScreenshotFolder() / "settings-panel.png";
    // Declared outside the block because the object it is read from is destroyed with the game.
    bool vibrationOff = false;
    {
        app::GameApp game(options, app::DesktopPlatform());
        app::WindowFrontEnd frontEnd(game, out, PhoneWindow());
        AddClickCommand(frontEnd);
        // The picture is taken while the panel is still open, since the first of the three field
        // clicks closes it. That leaves two clicks that reach the game, which explains the tap
        // count of 2 below.
        std::istringstream script("wait 1.5\n" + Click(app::SettingsPanel::GearButton()) +
                                  Click(app::SettingsPanel::SoundRow()) +
                                  Click(app::SettingsPanel::VibrationRow()) + "screenshot " +
                                  shot.string() + "\n" + Repeat("click 540 1000", 3));
        ASSERT_EQ(frontEnd.Run(&script), 0);
        EXPECT_TRUE(frontEnd.sound().isMuted());
        EXPECT_EQ(frontEnd.sound().requestedCount(SoundCue::Tap), 2)
            << "the first click on the field closes the open panel; the game never sees it";
        EXPECT_EQ(frontEnd.sound().playedCount(SoundCue::Tap), 0) << "muted";
        auto* gate = game.world().FindFirstObjectByType<game::VibrationManager>(true);
        vibrationOff = gate && gate->isOff;
    }
    EXPECT_TRUE(vibrationOff) << "the game's vibration button was pressed";
    // Read back after the run has ended, straight from the file the next run will load.
    const auto stored = nlohmann::json::parse(std::ifstream(settingsFile));
    EXPECT_EQ(stored["sound"], false);
    const auto pic = windowtest::ReadPng(shot);
    ASSERT_TRUE(pic);
    const auto panel = app::SettingsPanel::Panel();
    // The region is inset by 10 canvas units on each side to keep clear of the edges. Its height
    // goes through `PicX` too: a length only needs halving, whereas `PicY` would also flip it.
    EXPECT_LT(pic->FractionUnlike(PicX(panel.x + 10), PicY(panel.y + panel.height - 10),
                                  PicX(panel.width - 20), PicX(panel.height - 20), {20, 23, 31}, 8),
              0.6)
        << "the panel is drawn, opaque";

    // The next run starts muted; effects are still asked for, none plays.
    {
        app::GameApp game(options, app::DesktopPlatform());
        app::WindowFrontEnd frontEnd(game, out, PhoneWindow());
        // Tested before `Run`, when no script line has acted yet, so the muted state can only come
        // from the stored settings.
        EXPECT_TRUE(frontEnd.sound().isMuted());
        std::istringstream script("wait 1.5\n" + Repeat("tap", 3));
        ASSERT_EQ(frontEnd.Run(&script), 0);
        EXPECT_EQ(frontEnd.sound().requestedCount(SoundCue::Tap), 3);
        EXPECT_EQ(frontEnd.sound().playedCount(SoundCue::Tap), 0);
    }
}

TEST(WindowTest, PlayKeepsTheTerminalQuietAndSaysWhyTheWatchdogEndedIt) {
    REQUIRE_X_SERVER();
    // The first check comes 60 game seconds in; then 10 s of grace.
    auto r = Play("quiet", "network off\ntimescale 16\nwait 8\nstate\n", "", "", false);
    // The close is due after 60 + 10 = 70 game seconds, about 4.4 s at sixteenfold speed. The
    // script waits 8 s, or 128 game seconds, so the watchdog acts well before `state` is reached.
    EXPECT_EQ(r.exitCode, app::WindowFrontEnd::EXIT_CLOSED_OFFLINE) << r.err;
    EXPECT_EQ(r.out, "") << "no JSON lines on the terminal";
    std::istringstream err(r.err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u) << r.err;
    // The slash at the end of the expected text requires an absolute path, which stays useful
    // whatever folder the player started from.
    EXPECT_EQ(lines.front().rfind("mintpress: log lines go to /", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("/data/play-log.jsonl"), std::string::npos) << lines.front();
    EXPECT_NE(r.err.find("mintpress: warning: InternetManager: Grace period expired, closing "
                         "app.\n"),
              std::string::npos)
        << r.err;
    // The leading line break makes sure the message starts a line of its own. The status named in
    // the text has to agree with the exit code checked above.
    EXPECT_NE(r.err.find("\nmintpress: the connectivity watchdog closed the game: the device "
                         "stayed offline past the grace period (exit status 4)\n"),
              std::string::npos)
        << r.err;
    // Counts the program's own messages by their prefix, so output from libraries on stderr does
    // not affect the limit below.
    const auto own = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("mintpress: ", 0) == 0;
    });
    EXPECT_LT(own, 20) << "repeated warnings are counted, not repeated: " << r.err;
    for (auto& line : lines)
        EXPECT_EQ(line.find("level\":\"info"), std::string::npos) << "no info lines: " << line;

    const auto logged = JsonLines(r.log, "log");
    // More lines in the file than the terminal may show, so whatever was held back there is still
    // recorded.
    EXPECT_GT(logged.size(), 20u) << "every line is in the file";
    EXPECT_TRUE(JsonLines(r.log, "state").empty()) << "closed before the script's end";
    bool finished = false;
    for (auto& call : JsonLines(r.log, "call"))
        finished = finished || call["op"] == "finishAndRemoveTask";
    EXPECT_TRUE(finished);
}

TEST(WindowTest, BadLinesAndBadSettingsGiveClearErrors) {
    struct Case {
        const char* what;
        const char* script;
        std::string args, environment;
        // 2 stands for a bad script line and 1 for a setting that keeps the run from starting. The
        // loop below uses the number to decide where to look for the message.
        int exitCode;
        const char* message;  // in the error line, or on stderr for a setting
        bool needsX;
    };
    const Case cases[] = {
        {"no file", "frames 1\nscreenshot\n", "", "", 2, "screenshot: takes one file name", true},
        {"not png", "screenshot shot.jpg\n", "", "", 2, "is not a .png file name", true},
        {"shared table", "fly\n", "", "", 2, "unknown command \"fly\"", true},
        {"no font", "quit\n", "--font /nowhere/font.ttf", "", 1, "/nowhere/font.ttf", false},
        {"no display", "quit\n", "", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", 1,
         "cannot open a window", false},
        // SDL would fall back on a driver that draws nowhere and play on unseen.
        {"no display, no driver asked for", "frames 1\n", "",
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 1, "no display found", false},
    };
    for (const auto& c : cases) {
        // Only the single case is skipped, not the whole test: the bad settings can be checked on
        // a machine without an X server.
        if (c.needsX && !windowtest::VirtualDisplay::Get().ok())
            continue;
        auto r = Play("errors", c.script, c.args, c.environment);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        // Script errors arrive as one JSON line on stdout, where a tool reading the log finds
        // them. Failures in starting up are plain text on stderr, so they are searched for there.
        if (c.exitCode == 2) {
            auto errors = JsonLines(r.out, "error");
            ASSERT_EQ(errors.size(), 1u) << c.what;
            EXPECT_NE(errors[0]["text"].get<std::string>().find(c.message), std::string::npos)
                << errors[0];
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        }
    }
}

#endif  // MINTPRESS_WINDOW
