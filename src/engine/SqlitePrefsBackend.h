#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

#include "engine/PrefsBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The desktop preference store: one SQLite file in WAL mode, one transaction per flush,
// so a crash leaves either the whole flush or none of it. A commit is not synced (a killed
// process keeps it; a power loss may take it back until MakeDurable syncs the log). A new
// file's entry is synced in its folder before the constructor returns. Each flush first checks that
// the file is still the one it opened; the first time it is not (the file or its folder was removed
// or replaced), that goes to the error log once and StorageLost() stays true.
class SqlitePrefsBackend : public PrefsBackend {
  public:
    // Opens or creates the file; throws PrefsStoreError naming the file on failure.
    explicit SqlitePrefsBackend(const std::filesystem::path& file);
    // The page size of a file this backend creates.
    static constexpr int NEW_FILE_PAGE_SIZE = 2048;
    ~SqlitePrefsBackend() override;
    SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
    SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

    std::map<std::u16string, PrefValue> LoadAll() override;
    void Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) override;
    bool StorageLost() override;
    bool HasDurableStorage() const override { return true; }
    void MakeDurable() override;

    // Takes the write lock now (waiting on other writers like a flush does), so that the
    // next LoadAll and the next Commit run in one transaction: no other writer can land
    // between what was read and what is written. Ended by that Commit, or rolled back
    // when the backend is destroyed first.
    void BeginWriteTransaction();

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
    void Exec(const std::string& sql);
    void Step(Statement& statement);
    void Bind(Statement& statement, const PrefChange& change);
    void Finalize();

    std::filesystem::path path;
    sqlite3* db = nullptr;
    bool inTransaction = false;
    // The file this store opened, to tell it from a later one under the same path.
    dev_t device = 0;
    ino_t inode = 0;
    bool lost = false;
    // The write-ahead log, opened on its own to sync it beside the connection's writes.
    std::mutex logMutex;
    int logFd = -1;
    std::optional<Statement> begin, commit, rollback, clear, update, insert, remove;
};

}  // namespace engine
