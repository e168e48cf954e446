#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/PrefsBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The desktop preference store: one SQLite file in WAL mode, one transaction per flush,
// so a crash leaves either the whole flush or none of it.
class SqlitePrefsBackend : public PrefsBackend {
  public:
    // Opens or creates the file; throws PrefsStoreError naming the file on failure.
    explicit SqlitePrefsBackend(const std::filesystem::path& file);
    ~SqlitePrefsBackend() override;
    SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
    SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

    std::map<std::u16string, PrefValue> LoadAll() override;
    void Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) override;

    // Test hook: called after each written change inside the transaction; throwing from
    // it aborts the flush the way a crash would.
    std::function<void(size_t written)> afterEachWrite;

  private:
    class Statement {
      public:
        Statement(sqlite3* db, const char* sql, const std::filesystem::path& path);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* get() { return stmt; }

      private:
        sqlite3_stmt* stmt = nullptr;
    };

    void Prepare();
    void Exec(const char* sql);
    void Step(Statement& statement);
    void Finalize();

    std::filesystem::path path;
    sqlite3* db = nullptr;
    std::optional<Statement> begin, commit, rollback, clear, upsert, remove;
};

}  // namespace engine
