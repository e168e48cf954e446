// One frame of the game scene at its busiest: fifty printers at the 0.5 s interval floor,
// each with a note on its path at any time, and the bank paying and saving the whole save
// store about a hundred times a second. Frames are the headless 1/60 s. Beside them, what a
// frame must at least cost: the digest and scramble of the full game's image, once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/present/GameScreen.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "game/bank/Bank.h"
#include "game/printer/PrinterManager.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/StoredImage_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace {

constexpr double FRAME = 1.0 / 60;
constexpr int PRINTERS = 50;

std::filesystem::path FreshDataFolder(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() /
               ("mintpress-bench-" + std::string(tag) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// A running game whose save store already holds a full row at the interval floor. A real
// player's bank has the money near its top (row 2): every payment's save then digests and
// scrambles the whole bank after it. With moneyFirst false the printers' rows come first.
std::unique_ptr<app::GameApp> BusyGame(const std::filesystem::path& data, bool onDisk,
                                       bool moneyFirst, int printers = PRINTERS,
                                       const std::function<void(app::GameApp&)>& beforeStart = {}) {
    app::AppOptions options;
    options.dataDir = data;
    // An ad network that never fills: no interstitial covers the scene part way through.
    options.deviceFile = app::FindConfigFile("config/device/no-fill.json");
    auto game = std::make_unique<app::GameApp>(
        options, onDisk ? app::DesktopPlatform() : app::MemoryPlatform());
    using vaultkeep::Vaultkeep;
    if (moneyFirst)
        Vaultkeep::SetFloat("Money", 0.0f);
    Vaultkeep::SetInt("Printers", printers);
    for (int i = 1; i <= printers; ++i) {
        Vaultkeep::SetFloat("Printer" + std::to_string(i) + "Timer", 0.5f);
        Vaultkeep::SetInt("Printer" + std::to_string(i) + "Value", 1 + i % 10);
    }
    Vaultkeep::Save();
    if (beforeStart)
        beforeStart(*game);
    game->Start();
    // Start-up, the scene switch, and enough play for every printer to have notes in flight.
    for (int i = 0; i < 5 * 60 && game->world().scenes().GetActiveScene().buildIndex != 1; ++i)
        game->Step(FRAME);
    for (int i = 0; i < 3 * 60; ++i)
        game->Step(FRAME);
    return game;
}

// Restarts the printers one after another over one print interval, as a player buys them
// over time: their stamps then fall into different frames.
void StaggerPrinters(app::GameApp& game) {
    std::vector<game::PrinterManager*> printers;
    for (auto* object : game.world().Objects())
        if (auto* printer = object->GetComponent<game::PrinterManager>();
            printer && object->activeInHierarchy())
            printers.push_back(printer);
    for (auto* printer : printers)
        printer->gameObject()->SetActive(false);
    const int interval = static_cast<int>(0.5 / FRAME);
    for (size_t i = 0, frame = 0; i < printers.size(); ++frame) {
        for (; i < printers.size() && i * interval < frame * printers.size(); ++i) {
            printers[i]->gameObject()->SetActive(true);
            printers[i]->StartWorking();
        }
        game.Step(FRAME);
    }
    for (int i = 0; i < 3 * 60; ++i)
        game.Step(FRAME);
}

// Texts a fixed share of their size wide per letter: a front end's measure without its fonts.
class PlainMeasure : public app::TextMeasure {
  public:
    std::optional<Size> Measure(const std::string& text, int pixelSize, bool, int, bool) override {
        return Size{static_cast<int>(text.size()) * pixelSize * 11 / 20, pixelSize * 6 / 5};
    }
};

// What a front end adds to each frame before its canvas draws: the game's screen painted
// into a display list (a page of 540 x 960 pixels).
struct PaintedScreen {
    std::unique_ptr<app::GameScreen> screen;
    app::DisplayList list;
    PlainMeasure measure;
    app::CanvasView view =
        app::CanvasView::Fit(540, 960, engine::Screen::width(), engine::Screen::height());
    std::chrono::steady_clock::duration painting{};
};

void RunFrames(benchmark::State& state, bool onDisk, bool moneyFirst = false,
               bool staggered = false, int printers = PRINTERS, PaintedScreen* painted = nullptr) {
    const auto quiet = engine::Log::AddSink([](engine::LogLevel, const std::string&) {});
    const auto data = FreshDataFolder(onDisk ? "disk" : "memory");
    {
        auto game = BusyGame(data, onDisk, moneyFirst, printers, [painted](app::GameApp& app) {
            if (!painted)
                return;
            painted->screen =
                std::make_unique<app::GameScreen>(app.world(), app.simulated().device);
            app.world().onDraw = [painted] {
                const auto start = std::chrono::steady_clock::now();
                painted->screen->Paint(painted->list, painted->measure, painted->view);
                painted->painting += std::chrono::steady_clock::now() - start;
            };
        });
        if (staggered)
            StaggerPrinters(*game);
        auto* bank = game->world().FindFirstObjectByType<game::Bank>();
        if (!bank) {
            state.SkipWithError("the game scene did not open");
        } else {
            const float before = bank->money;
            const auto flushesBefore = engine::PlatformPrefs::Store().counters();
            if (painted)
                painted->painting = {};
            for (auto _ : state)
                game->Step(FRAME);
            // The painting's share of each frame (wall time, as the page's clock gives it).
            if (painted)
                state.counters["paint_us"] =
                    std::chrono::duration<double, std::micro>(painted->painting).count() /
                    static_cast<double>(state.iterations());
            const auto flushes = engine::PlatformPrefs::Store().counters();
            const auto frames = static_cast<double>(state.iterations());
            // Images: the stored images the save store wrote; commits: those that reached
            // the preference store's backend.
            state.counters["images_per_frame"] =
                static_cast<double>(flushes.flushes - flushesBefore.flushes) / frames;
            state.counters["commits_per_frame"] =
                static_cast<double>(flushes.commits - flushesBefore.commits) / frames;
            state.counters["objects"] = static_cast<double>(game->world().ObjectCount());
            state.counters["bank_rows"] =
                static_cast<double>(vaultkeep::detail::State().keyBank.LastIndex() + 1);
            state.counters["paid_per_frame"] =
                (bank->money - before) / static_cast<double>(state.iterations());
        }
        game->world().onDraw = nullptr;
        game->Shutdown();
        if (painted)
            painted->screen.reset();
    }
    std::filesystem::remove_all(data);
}

void BM_GameFrameFiftyPrintersAtTheFloor(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_GameFrameFiftyPrintersAtTheFloor)->Unit(benchmark::kMicrosecond);

// The same without the disk: what the frame costs besides SQLite's commits.
void BM_GameFrameFiftyPrintersInMemory(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_GameFrameFiftyPrintersInMemory)->Unit(benchmark::kMicrosecond);

// The same with the money's rows at the top of the bank, as in a player's save.
void BM_GameFrameFiftyPrintersInMemoryMoneyFirst(benchmark::State& state) {
    RunFrames(state, false, true);
}
BENCHMARK(BM_GameFrameFiftyPrintersInMemoryMoneyFirst)->Unit(benchmark::kMicrosecond);

// Fifty printers that stamp at staggered moments, as in play: about every other frame
// pays, and each payment saves the whole store.
void BM_GameFrameFiftyStaggeredPrintersInMemory(benchmark::State& state) {
    RunFrames(state, false, true, true);
}
BENCHMARK(BM_GameFrameFiftyStaggeredPrintersInMemory)->Unit(benchmark::kMicrosecond);

void BM_GameFrameFiftyStaggeredPrintersSqlite(benchmark::State& state) {
    RunFrames(state, true, true, true);
}
BENCHMARK(BM_GameFrameFiftyStaggeredPrintersSqlite)->Unit(benchmark::kMicrosecond);

// The state the page's benchmark (bench/web-page-frame.mjs) imports into the page, by printer
// count: the money first, then the printers at the floor, all stamping together.
void BM_GameFramePrintersInMemory(benchmark::State& state) {
    RunFrames(state, false, true, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameFramePrintersInMemory)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_GameFramePrintersSqlite(benchmark::State& state) {
    RunFrames(state, true, true, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameFramePrintersSqlite)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same frames with the game's screen painted each frame, as the page paints it before its
// canvas replays the list.
void BM_GameFrameWithScreenPrintersInMemory(benchmark::State& state) {
    PaintedScreen painted;
    RunFrames(state, false, true, false, static_cast<int>(state.range(0)), &painted);
}
BENCHMARK(BM_GameFrameWithScreenPrintersInMemory)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);

// The floor of one save of the busy game's bank (208 rows): one digest of its JSON and one
// scramble pass, in memory. A frame is measured against it.
void BM_DigestScrambleOfTheFullGameImage(benchmark::State& state) {
    const auto quiet = engine::Log::AddSink([](engine::LogLevel, const std::string&) {});
    const auto data = FreshDataFolder("floor");
    {
        auto game = BusyGame(data, false, true);
        const auto& bank = vaultkeep::detail::State().keyBank;
        std::vector<std::string_view> pairs;
        for (int32_t i = 0; i <= bank.LastIndex(); ++i)
            pairs.push_back(bank.PairJson(i));
        const std::string text = vaultkeep::detail::BankText(pairs);
        const std::string_view json = std::string_view(text).substr(0, text.find("<¦%¦>"));
        std::u16string units = engine::FromUtf8(text);
        for (auto _ : state) {
            benchmark::DoNotOptimize(vaultkeep::detail::GetMd5Hash(json));
            vaultkeep::detail::EnDecrypt(units.data(), units.size(), 12345);
            benchmark::ClobberMemory();
        }
        state.counters["bank_rows"] = static_cast<double>(bank.LastIndex() + 1);
        game->Shutdown();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DigestScrambleOfTheFullGameImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
