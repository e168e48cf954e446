// The save store's costs: a game-sized save against the floor of digesting and scrambling
// its bytes, against a plain SQLite write of the same bytes and against rewriting a JSON
// file; saves and first loads as the bank grows; lookups and writes on a large bank.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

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
// The bank of a game with all fifty printers bought.
constexpr int FULL_GAME_ROWS = 208;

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

// The same on the bank of a game with all fifty printers, against BM_DigestScrambleFloor/208.
void BM_SetFloatSave_MemoryFullGame(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(FULL_GAME_ROWS);
    SetFloatAndSave(state);
}
BENCHMARK(BM_SetFloatSave_MemoryFullGame);

std::filesystem::path ScratchFolder() {
    auto folder = std::filesystem::temp_directory_path() /
                  std::string("mintpress-bench-").append(std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The bank of the given size in a fresh SQLite store, one changed row before each save.
void SetFloatAndSaveIntoSqlite(benchmark::State& state, int rows);

void BM_SetFloatSave_Sqlite(benchmark::State& state) {
    SetFloatAndSaveIntoSqlite(state, GAME_ROWS);
}
BENCHMARK(BM_SetFloatSave_Sqlite)->Unit(benchmark::kMicrosecond);

// The bytes a save of the game's bank puts into the preference store.
std::string GameImageBytes() {
    auto store = MemoryStore();
    FreshStore(store);
    FillBank(GAME_ROWS);
    Vaultkeep::Save();
    std::string bytes;
    for (auto& record : store->Records())
        if (auto* text = std::get_if<std::u16string>(&record.value))
            bytes.append(reinterpret_cast<const char*>(text->data()), text->size() * 2);
    engine::PlatformPrefs::Install(MemoryStore());
    return bytes;
}

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Reference: the same bytes as one blob, one transaction, the store's own settings, every
// statement prepared once. Nothing can write them into SQLite for much less.
void BM_PlainSqliteBlobWrite(benchmark::State& state) {
    const auto folder = ScratchFolder();
    std::string bytes = GameImageBytes();
    sqlite3* db = nullptr;
    Check(sqlite3_open((folder / "blob.sqlite3").c_str(), &db), db);
    Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    Check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
    Check(sqlite3_exec(db,
                       "CREATE TABLE blobs (name BLOB PRIMARY KEY, kind INTEGER NOT NULL, value) "
                       "WITHOUT ROWID",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *begin, *write, *commit;
    Check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO blobs VALUES (x'00', 0, ?)", -1, &write,
                             nullptr),
          db);
    Check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db);
    for (auto _ : state) {
        ++bytes[bytes.size() / 2];  // a save always carries a change
        for (sqlite3_stmt* s : {begin, write, commit}) {
            if (s == write)
                sqlite3_bind_blob(write, 1, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_STATIC);
            Check(sqlite3_step(s), db);
            sqlite3_reset(s);
        }
    }
    for (sqlite3_stmt* s : {begin, write, commit})
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainSqliteBlobWrite)->Unit(benchmark::kMicrosecond);

// Reference: the bank as a JSON file rewritten through a temporary file and a rename on
// every save. Argument 1 also syncs the file before the rename.
void BM_JsonFileRewrite(benchmark::State& state) {
    const auto folder = ScratchFolder();
    const bool sync = state.range(0) != 0;
    FreshStore(MemoryStore());
    FillBank(GAME_ROWS);
    const auto& bank = detail::State().keyBank;
    const auto file = folder / "bank.json";
    const auto temporary = folder / ".bank.json.tmp";
    float money = 0;
    for (auto _ : state) {
        Vaultkeep::SetFloat("Money", money += 1.5f);
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        for (int32_t i = 0; i <= bank.LastIndex(); ++i)
            json[bank.At(i).name] = bank.At(i).text;
        const std::string text = json.dump();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            (sync && ::fsync(fd) != 0) || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), file.c_str()) != 0) {
            state.SkipWithError("could not rewrite the file");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_JsonFileRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bank text of the current bank, as Save() builds it.
std::string CurrentBankText() {
    const auto& bank = detail::State().keyBank;
    std::vector<std::string_view> pairs;
    for (int32_t i = 0; i <= bank.LastIndex(); ++i)
        pairs.push_back(bank.PairJson(i));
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
BENCHMARK(BM_DigestScrambleFloor)->Arg(GAME_ROWS)->Arg(FULL_GAME_ROWS)->Arg(1000)->Arg(10000);

void BM_Save_Memory(benchmark::State& state) {
    FreshStore(MemoryStore());
    FillBank(static_cast<int>(state.range(0)));
    const size_t bytes = CurrentBankText().size();
    for (auto _ : state)
        Vaultkeep::Save();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
// The growth table's bank sizes.
void BankSizes(benchmark::internal::Benchmark* b) {
    for (int rows : {100, 300, 1000, 3000, 10000})
        b->Arg(rows);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Save_Memory)->Arg(GAME_ROWS)->Arg(FULL_GAME_ROWS)->Apply(BankSizes);

void SetFloatAndSaveIntoSqlite(benchmark::State& state, int rows) {
    const auto folder = ScratchFolder();
    FreshStore(std::make_shared<engine::PrefsStore>(
        std::make_unique<engine::SqlitePrefsBackend>(folder / "prefs.sqlite3")));
    FillBank(rows);
    const size_t bytes = CurrentBankText().size();
    SetFloatAndSave(state);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    engine::PlatformPrefs::Install(MemoryStore());
    std::filesystem::remove_all(folder);
}

// The same growth into SQLite, a change of one row before each save as in the game.
void BM_Save_Sqlite(benchmark::State& state) {
    SetFloatAndSaveIntoSqlite(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Save_Sqlite)->Apply(BankSizes);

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

void BM_SetInt(benchmark::State& state) {
    FreshStore(MemoryStore());
    const int rows = static_cast<int>(state.range(0));
    FillBank(rows);
    const std::string key = std::string("PrinterSlot").append(std::to_string(rows / 2 - 1));
    int32_t value = 0;
    for (auto _ : state)
        Vaultkeep::SetInt(key, ++value);
}
BENCHMARK(BM_SetInt)->Arg(GAME_ROWS)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
