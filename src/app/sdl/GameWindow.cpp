/*
 * Runs the desktop window: takes SDL events, steps the world, shows what it drew and paces the
 * frames. Frame is the driver; the world's draw callback leads back into Paint, which fills the
 * display list and replays it on the canvas only if the repaint gate finds it worth showing. Paint
 * and Frame share the drewThisFrame flag, and the canvas view set by the last UpdateView also maps
 * the mouse to canvas points. HoldFrameRate records the frame times from which Paint works out the
 * frame rate.
 */
#include "app/sdl/GameWindow.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/window/FontLocator.h"
#include "app/window/PngWriter.h"
#include "app/window/WindowError.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr int DEFAULT_HEIGHT = 960;
constexpr int SMALLEST_HEIGHT = 320;

std::string SdlError(const std::string& what) {
    return what + ": " + SDL_GetError();
}

// Phone-shaped, as tall as the display comfortably allows, up to half the canvas.
void DefaultSize(int& width, int& height) {
    // The video subsystem must be running, since the display is asked for its usable area. A
    // usable height of 800 gives 800 - 64 = 736, and on a 9:16 canvas a width of 414; a very low
    // display still gets 320. If the query fails, 960 stands.
    int h = DEFAULT_HEIGHT;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
        h = std::min(h, usable.h - 64);
    h = std::max(h, SMALLEST_HEIGHT);
    height = h;
    width = h * engine::Screen::width() / engine::Screen::height();
}

// A null driver counts as drawing nowhere, the same as an empty name.
bool DrawsNowhere(const char* driver) {
    const std::string name = driver ? driver : "";
    return name.empty() || name == "offscreen" || name == "dummy";
}

// Without a display SDL quietly picks a driver that draws nowhere; a window nobody can see
// would play on forever. Asking for such a driver by name (SDL_VIDEODRIVER) is allowed.
// When DISPLAY is set, X11 is tried once more by name, for its own reason of failing.
void StartVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(SdlError("cannot open a window (is a display available?)"));
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked && *asked) || !DrawsNowhere(driver))
        return;
    // Taken before the subsystem is shut down, because the final message still names this driver.
    const std::string fellBackOn = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::string why = "DISPLAY and WAYLAND_DISPLAY name no display that answers";
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        // The hint forces X11 for this one attempt and is cleared right after, whether it worked
        // or not, so it does not bind later starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        if (started)
            return;
        why = std::string("the X display ") + display + " does not answer: " + SDL_GetError();
    }
    // Video is already shut down at this point, so the caller has nothing to undo.
    throw WindowError("cannot open a window: no display found (" + why + "; SDL's \"" + fellBackOn +
                      "\" driver would show nothing); run it in a desktop session or under "
                      "xvfb-run, or use mintpress run --headless");
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text takes 15 characters and a terminator, well within the buffer.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

}  // namespace

GameWindow::GameWindow(engine::World& world, services::SimulatedDevice& device,
                       WindowSettings given)
    : world(world), settings(std::move(given)), screen(world, device) {
    // Fonts are looked for before SDL starts, so a failure here leaves nothing to shut down.
    const FontFiles fonts = FontLocator::Find(settings.fontFile);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    StartVideo();
    // The destructor does not run when a constructor throws, so each failure from here on has to
    // undo the earlier steps itself.
    if (TTF_Init() != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError(std::string("cannot start the font renderer: ") + TTF_GetError());
    }
    int width = settings.width, height = settings.height;
    // One unusable dimension replaces both: 500 by 0 becomes the default size, not 500 wide.
    if (width <= 0 || height <= 0)
        DefaultSize(width, height);
    window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Software rendering is the fallback where no accelerated renderer can be made.
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    try {
        // The message is built before the handler below runs, so SDL's error text is read ahead of
        // the clean-up calls.
        if (!window || !renderer)
            throw WindowError(SdlError("cannot open a window"));
        SDL_SetWindowMinimumSize(window, SMALLEST_HEIGHT * 9 / 16, SMALLEST_HEIGHT);
        canvas = std::make_unique<SdlCanvas>(renderer, fonts);
    } catch (...) {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        TTF_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
    // Frame handles events before its first paint, and the mouse needs a view by then.
    UpdateView();
    world.onDraw = [this] { Paint(); };
}

GameWindow::~GameWindow() {
    // The callback holds `this`, so it must be gone before the window is. The rest is released in
    // reverse order of creation; the canvas is reset by hand because, as a member, it would
    // otherwise outlive the renderer it was made on.
    world.onDraw = nullptr;
    canvas.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::Frame(double seconds) {
    PumpEvents();
    // Paint sets this from inside world.Step; if it stays false, nothing new was drawn and the
    // picture on show is left alone.
    drewThisFrame = false;
    world.Step(seconds);
    if (drewThisFrame) {
        SDL_RenderPresent(renderer);
        ++shownCount;
    }
    HoldFrameRate();
}

void GameWindow::UpdateView() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    canvasView = CanvasView::Fit(w, h, engine::Screen::width(), engine::Screen::height());
}

void GameWindow::Paint(bool force) {
    const CanvasView before = canvasView;
    UpdateView();
    // After a change of view the same display list lands on other pixels, so what was shown before
    // no longer counts.
    if (force || canvasView.x != before.x || canvasView.y != before.y ||
        canvasView.width != before.width || canvasView.height != before.height)
        repaint.Forget();
    if (recentFrames.size() > 1) {
        // n time stamps enclose n - 1 frames: 61 stamps spanning one second give 60. With fewer
        // than two stamps the last figure is kept.
        const double span = static_cast<double>(recentFrames.back() - recentFrames.front()) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
        screen.SetFramesPerSecond(span > 0 ? static_cast<float>((recentFrames.size() - 1) / span)
                                           : 0);
    }
    // The list is filled on every call, even when it is not replayed, so lastPainted() is current
    // either way.
    screen.Paint(painted, *canvas, canvasView);
    if (!repaint.ShouldShow(painted))
        return;
    canvas->Replay(painted, canvasView);
    drewThisFrame = true;
}

engine::Vector2 GameWindow::WindowToOutput(int x, int y) const {
    // On high-density displays the renderer has more pixels than the window has points.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // A window 540 points wide with 1080 pixels of output turns x = 100 into 200. The lower bound
    // of 1 prevents a division by zero.
    return {static_cast<float>(x) * ow / std::max(1, ww),
            static_cast<float>(y) * oh / std::max(1, wh)};
}

void GameWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closing = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    closing = true;
                // The window's contents may be lost or have a new size, so the next paint must be
                // shown even if the game has not changed.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    repaint.Forget();
                break;
            case SDL_KEYDOWN:
                // Key repeats are dropped except for these two keys, so holding another key
                // presses it once.
                if (!e.key.repeat || e.key.keysym.sym == SDLK_PLUS ||
                    e.key.keysym.sym == SDLK_MINUS)
                    HandleKey(e.key.keysym.sym);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    HandleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (auto p = canvasView.ToCanvas(WindowToOutput(e.motion.x, e.motion.y)))
                    screen.PointerMove(*p);
                break;
            default:
                break;
        }
    }
}

void GameWindow::HandleMouseButton(const SDL_MouseButtonEvent& e, bool down) {
    const auto output = WindowToOutput(e.x, e.y);
    if (!down) {
        // A release is clamped to the canvas instead of ignored, so a press that began on the
        // phone also ends when the button is let go over the bars.
        screen.PointerUp(canvasView.ToCanvasClamped(output));
        return;
    }
    // a press on the bars is not on the phone
    if (auto p = canvasView.ToCanvas(output))
        screen.PointerDown(*p);
}

void GameWindow::HandleKey(SDL_Keycode key) {
    using Key = GameScreen::Key;
    switch (key) {
        case SDLK_F1:
            screen.Press(Key::Overlay);
            break;
        case SDLK_n:
            screen.Press(Key::Network);
            break;
        case SDLK_a:
            screen.Press(Key::AdFill);
            break;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            screen.Press(Key::Faster);
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            screen.Press(Key::Slower);
            break;
        case SDLK_m:
            screen.Press(Key::Sound);
            break;
        case SDLK_p:
            screen.Press(Key::Pause);
            break;
        case SDLK_s: {
            // The name is fixed before the shot, since a successful one raises the counter in it.
            // The notice comes afterwards and so is not in its own picture.
            const auto file = NextScreenshotFile();
            const auto error = Screenshot(file);
            screen.ShowNotice(error ? "screenshot failed" : "saved " + file.filename().string());
            if (error)
                engine::Log::Warning("screenshot: " + *error);
            break;
        }
        case SDLK_ESCAPE:
            closing = true;
            break;
        default:
            break;
    }
}

std::filesystem::path GameWindow::NextScreenshotFile() const {
    // The counter keeps two shots within one second apart; after two successful ones the next name
    // ends in -3.
    return settings.screenshotFolder /
           ("mintpress-" + TimeStamp() + "-" + std::to_string(screenshotsTaken + 1) + ".png");
}

std::optional<std::string> GameWindow::Screenshot(const std::filesystem::path& file) {
    // A forced paint is needed because SDL does not promise that the back buffer survives a
    // present, and the pixels are read from there.
    Paint(true);
    const SDL_Rect area{canvasView.x, canvasView.y, canvasView.width, canvasView.height};
    // Three bytes per pixel without row padding: 540 by 960 gives a pitch of 1620 and 1,555,200
    // bytes.
    const size_t pitch = static_cast<size_t>(area.w) * 3;
    std::vector<uint8_t> pixels(pitch * area.h);
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGB24, pixels.data(),
                             static_cast<int>(pitch)) != 0)
        return SdlError("cannot read the window's pixels");
    auto error = PngWriter::WriteFile(file, area.w, area.h, pixels.data(), pitch);
    if (!error)
        ++screenshotsTaken;
    return error;
}

void GameWindow::HoldFrameRate() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 frame = frequency / static_cast<Uint64>(std::max(1, settings.framesPerSecond));
    Uint64 now = SDL_GetPerformanceCounter();
    // A delay of up to a quarter second is made up by shorter waits; beyond that the schedule
    // restarts from now instead of rushing through missed frames. The quarter is added rather than
    // subtracted because the counters are unsigned.
    if (nextFrameAt == 0 || now > nextFrameAt + frequency / 4)
        nextFrameAt = now;  // first frame, or too far behind to catch up
    // The deadline advances from the previous deadline, not from the current time, so small
    // oversleeps do not add up.
    nextFrameAt += frame;
    while ((now = SDL_GetPerformanceCounter()) < nextFrameAt) {
        // SDL_Delay may oversleep, so it is asked for one millisecond less: with 9.6 ms left,
        // `left` is 9 and it sleeps 8. The last stretch is polled with zero delays.
        const Uint64 left = (nextFrameAt - now) * 1000 / frequency;
        SDL_Delay(left > 1 ? static_cast<Uint32>(left - 1) : 0);
    }
    recentFrames.push_back(now);
    // Keeps about the last second of stamps, which makes the frame rate a one-second average.
    while (recentFrames.size() > 1 && recentFrames.back() - recentFrames.front() > frequency)
        recentFrames.pop_front();
}

}  // namespace app
