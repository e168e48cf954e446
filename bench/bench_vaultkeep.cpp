// The save store's costs: a game-sized save against the floor of digesting and scrambling
// its bytes, saves and first loads as the bank grows, and lookups on a large bank.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/PlatformPrefs.h"
#include "engine/SqlitePrefsBackend.h"
#include "engine/Text.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/StoredImage_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace {

using vaultkeep::Vaultkeep;
namespace detail = vaultkeep::detail;

constexpr vaultkeep::VaultkeepConfig KEYS{48271, 16807};
constexpr int GAME_ROWS = 60;

void FreshStore(std::shared_ptr<engine::PrefsStore> store) {
    engine::PlatformPrefs::Install(std::move(store));
    Vaultkeep::Configure(KEYS);
    detail::ResetStore();
}

std::shared_ptr<engine::PrefsStore> MemoryStore() {
    return std::make_shared<engine::PrefsStore>(std::make_unique<engine::MemoryPrefsBackend>());
}

// Rows shaped like the game's: a money float, printer slots, prices, level state.
void FillBank(int rows) {
    Vaultkeep::SetFloat("Money", 1234.5f);
    for (int key = 1; key < rows / 2; ++key) {
        const std::string name = std::string("PrinterSlot").append(std::to_string(key));
        if (key % 3 == 0)
            Vaultkeep::SetFloat(name, key * 1.25f);
        else
            Vaultkeep::SetInt(name, key);
    }
}

void SetFloatAndSave(benchmark::State& state) {
    float money = 0;
    for (auto _ : state) {
        Vaultkeep::SetFloat("Money", money += 1.5f);
        Vaultkeep::Save();
    }
}

void BM_SetFloatSave_Memory(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(GAME_ROWS);
    SetFloatAndSave(state);
}
BENCHMARK(BM_SetFloatSave_Memory);

void BM_SetFloatSave_Sqlite(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() /
                        std::string("mintpress-bench-").append(std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    FreshStore(std::make_shared<engine::PrefsStore>(
        std::make_unique<engine::SqlitePrefsBackend>(folder / "prefs.sqlite3")));
    FillBank(GAME_ROWS);
    SetFloatAndSave(state);
    engine::PlatformPrefs::Install(MemoryStore());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SetFloatSave_Sqlite)->Unit(benchmark::kMicrosecond);

// The bank text of the current bank, as Save() builds it.
std::string CurrentBankText() {
    const auto& bank = detail::State().keyBank;
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    for (int32_t i = 0; i <= bank.LastIndex(); ++i)
        pairs.emplace_back(bank.At(i).name, bank.At(i).text);
    return detail::BankText(pairs);
}

// What any save must at least do: one digest of the bank's JSON and one scramble pass.
void BM_DigestScrambleFloor(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(static_cast<int>(state.range(0)));
    const std::string text = CurrentBankText();
    const std::string_view json = std::string_view(text).substr(0, text.find("<¦%¦>"));
    std::u16string units = engine::FromUtf8(text);
    const int32_t key = detail::ScrambleKeys{KEYS.key1, KEYS.key2}.ContentKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::GetMd5Hash(json));
        detail::EnDecrypt(units.data(), units.size(), key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DigestScrambleFloor)->Arg(GAME_ROWS)->Arg(1000)->Arg(10000);

void BM_Save_Memory(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(static_cast<int>(state.range(0)));
    const size_t bytes = CurrentBankText().size();
    for (auto _ : state)
        Vaultkeep::Save();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Save_Memory)->Arg(GAME_ROWS)->Arg(1000)->Arg(10000);

void BM_FirstLoad(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(static_cast<int>(state.range(0)));
    Vaultkeep::Save();
    const size_t bytes = CurrentBankText().size();
    for (auto _ : state) {
        detail::ResetStore();
        benchmark::DoNotOptimize(Vaultkeep::HasKey("Money"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FirstLoad)->Arg(GAME_ROWS)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    FreshStore(MemoryStore());
    const int rows = static_cast<int>(state.range(0));
    FillBank(rows);
    // The last int a scan from row 0 would reach.
    const std::string key = std::string("PrinterSlot").append(std::to_string(rows / 2 - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(Vaultkeep::GetInt(key, -1));
}
BENCHMARK(BM_GetInt)->Arg(GAME_ROWS)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
