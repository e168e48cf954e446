#include "engine/SqlitePrefsBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <system_error>

#include "engine/DurableFolder.h"
#include "engine/Log.h"

namespace engine {

namespace {

// These numbers are written to the kind column, so changing one would make existing rows read back
// as another type.
enum Kind : int { KIND_STRING = 0, KIND_INT = 1, KIND_FLOAT = 2 };

// Names and texts are stored as raw 16-bit units so that no code unit is ever altered.
std::u16string UnitsFromBlob(const void* data, int bytes) {
    // Halving rounds down, so an odd trailing byte is dropped: 5 bytes give 2 units and 4 copied
    // bytes. SQLite returns a null pointer for an empty blob, which is why the copy is skipped at
    // 0.
    std::u16string out(static_cast<size_t>(bytes) / 2, u'\0');
    if (bytes > 0)
        std::memcpy(out.data(), data, out.size() * 2);
    return out;
}

// Where a file this process has open is now, found among its open files by identity;
// empty when it has no name left (removed) or cannot be found.
std::filesystem::path OpenFilePath(dev_t device, ino_t inode) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || info.st_dev != device ||
            info.st_ino != inode || info.st_nlink == 0)
            continue;
        std::error_code linkError;
        auto target = std::filesystem::read_symlink(it->path(), linkError);
        if (!linkError && target.is_absolute())
            return target;
    }
    return {};
}

}  // namespace

SqlitePrefsBackend::Statement::Statement(sqlite3* db, const char* sql,
                                         const std::filesystem::path& path) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        // The message is copied out first, because later SQLite calls may overwrite the buffer it
        // lives in.
        std::string message = sqlite3_errmsg(db);
        // A throwing constructor gets no destructor call, so the statement is released here;
        // finalizing a null one does nothing.
        sqlite3_finalize(stmt);
        throw PrefsStoreError(path.string() + ": " + message);
    }
}

SqlitePrefsBackend::Statement::~Statement() {
    sqlite3_finalize(stmt);
}

SqlitePrefsBackend::SqlitePrefsBackend(const std::filesystem::path& file) : path(file) {
    // SQLite counts the memory it holds under a process-wide lock on every allocation, a
    // save's statements allocate several times, and nothing here reads the count. Only
    // possible before SQLite's first use in the process; later it is refused, harmlessly.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    std::error_code ec;
    const bool created = !std::filesystem::exists(file, ec);
    // No mutex of its own: the connection is used from the owner's thread only (MakeDurable
    // syncs through a descriptor of its own).
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw PrefsStoreError("cannot open preference store " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        Prepare();
        if (created) {
            MakeDurable();
            SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
        }
    } catch (...) {
        Finalize();
        throw;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
    }
}

void SqlitePrefsBackend::Prepare() {
    // A save rewrites a few units of texts thousands of units long, and SQLite logs each page
    // it changes whole: smaller pages log less. Only a new file takes it; an existing store
    // keeps the page size it was made with.
    Exec("PRAGMA page_size=" + std::to_string(NEW_FILE_PAGE_SIZE));
    Exec("PRAGMA journal_mode=WAL");
    // NORMAL keeps every committed flush across a killed process; only power loss may
    // take back the last flushes, never leave half of one.
    Exec("PRAGMA synchronous=NORMAL");
    Exec(
        "CREATE TABLE IF NOT EXISTS prefs (name BLOB PRIMARY KEY, kind INTEGER NOT NULL, "
        "value) WITHOUT ROWID");
    // Prepared once: a save happens several times a second, and parsing the same
    // statements each time was a good part of its cost.
    begin.emplace(db, "BEGIN IMMEDIATE", path);
    commit.emplace(db, "COMMIT", path);
    rollback.emplace(db, "ROLLBACK", path);
    clear.emplace(db, "DELETE FROM prefs", path);
    // A record is updated where it stands rather than replaced: SQLite then rewrites only
    // the pages of a same-sized text that changed, where a replace frees and rewrites all.
    update.emplace(db, "UPDATE prefs SET kind = ?2, value = ?3 WHERE name = ?1", path);
    insert.emplace(db, "INSERT INTO prefs (name, kind, value) VALUES (?1, ?2, ?3)", path);
    remove.emplace(db, "DELETE FROM prefs WHERE name = ?", path);
}

SqlitePrefsBackend::~SqlitePrefsBackend() {
    Finalize();
}

void SqlitePrefsBackend::Finalize() {
    {
        std::lock_guard lock(logMutex);
        if (logFd >= 0)
            ::close(logFd);
        logFd = -1;
    }
    if (inTransaction && rollback)
        sqlite3_step(rollback->get());
    inTransaction = false;
    begin.reset();
    commit.reset();
    rollback.reset();
    clear.reset();
    update.reset();
    insert.reset();
    remove.reset();
    sqlite3_close(db);
    db = nullptr;
}

void SqlitePrefsBackend::Step(Statement& statement) {
    sqlite3_stmt* s = statement.get();
    const int rc = sqlite3_step(s);
    // Reset before the check, so that the statement can be run again even after a failure. It
    // keeps the bound values.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw PrefsStoreError("preference store " + path.string() + ": " + sqlite3_errmsg(db));
}

void SqlitePrefsBackend::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw PrefsStoreError("preference store " + path.string() + ": " + message);
    }
}

std::map<std::u16string, PrefValue> SqlitePrefsBackend::LoadAll() {
    std::map<std::u16string, PrefValue> out;
    // Runs on the same connection as the writes, so after BeginWriteTransaction it reads inside
    // that transaction. Leaving the function finalizes the statement and so ends the read.
    Statement statement(db, "SELECT name, kind, value FROM prefs", path);
    sqlite3_stmt* stmt = statement.get();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto name = UnitsFromBlob(sqlite3_column_blob(stmt, 0), sqlite3_column_bytes(stmt, 0));
        switch (sqlite3_column_int(stmt, 1)) {
            case KIND_STRING:
                out[name] =
                    UnitsFromBlob(sqlite3_column_blob(stmt, 2), sqlite3_column_bytes(stmt, 2));
                break;
            case KIND_INT:
                out[name] = static_cast<int32_t>(sqlite3_column_int(stmt, 2));
                break;
            case KIND_FLOAT:
                // Floats are stored as doubles, which hold every finite float exactly, so
                // narrowing gives the same number back.
                out[name] = static_cast<float>(sqlite3_column_double(stmt, 2));
                break;
            default:
                break;  // a kind this build does not know is left alone
        }
    }
    return out;
}

bool SqlitePrefsBackend::StorageLost() {
    if (lost)
        return true;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
        return false;
    lost = true;
    if (const auto now = OpenFilePath(device, inode); !now.empty())
        Log::Error("preference store " + path.string() + " was moved to " + now.string() +
                   " while it was open (was its folder renamed?): the saves from now on go "
                   "there, and a game started on " +
                   path.parent_path().string() + " will not find them");
    else
        Log::Error("preference store " + path.string() +
                   " was removed or replaced while it was open: the saves from now on are lost");
    return true;
}

void SqlitePrefsBackend::MakeDurable() {
    // Committed pages wait in the write-ahead log until a checkpoint. The log is synced
    // through a descriptor of its own, so that a sync never waits for the connection (nor
    // the connection for it); the log keeps its file while this connection is open.
    std::lock_guard lock(logMutex);
    bool opened = false;
    if (logFd < 0) {
        const std::string log = path.string() + "-wal";
        logFd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        if (logFd < 0) {
            if (errno == ENOENT)
                return;  // no log yet: every commit is in the database file
            throw PrefsStoreError("preference store " + path.string() + ": cannot open " + log +
                                  " (" + std::strerror(errno) + ")");
        }
        opened = true;
    }
    if (::fdatasync(logFd) != 0)
        throw PrefsStoreError("preference store " + path.string() + ": cannot sync its log (" +
                              std::strerror(errno) + ")");
    // The log's own entry in the folder, the first time.
    if (opened) {
        try {
            SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
        } catch (const std::system_error& e) {
            throw PrefsStoreError("preference store " + path.string() + ": " + e.what());
        }
    }
}

void SqlitePrefsBackend::BeginWriteTransaction() {
    if (inTransaction)
        return;
    Step(*begin);
    // Set after the step, so a begin that throws leaves the flag false.
    inTransaction = true;
}

void SqlitePrefsBackend::Bind(Statement& statement, const PrefChange& change) {
    sqlite3_stmt* s = statement.get();
    sqlite3_clear_bindings(s);
    const auto nameBytes = static_cast<int>(change.name.size() * 2);
    sqlite3_bind_blob(s, 1, change.name.data(), nameBytes, SQLITE_STATIC);
    if (!change.value)
        return;
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::u16string>) {
                sqlite3_bind_int(s, 2, KIND_STRING);
                sqlite3_bind_blob(s, 3, v.data(), static_cast<int>(v.size() * 2), SQLITE_STATIC);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                sqlite3_bind_int(s, 2, KIND_INT);
                sqlite3_bind_int(s, 3, v);
            } else {
                sqlite3_bind_int(s, 2, KIND_FLOAT);
                sqlite3_bind_double(s, 3, v);
            }
        },
        *change.value);
}

void SqlitePrefsBackend::Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) {
    StorageLost();
    if (!inTransaction)
        Step(*begin);
    inTransaction = false;
    try {
        if (deleteAllFirst)
            Step(*clear);
        size_t written = 0;
        for (auto& change : changes) {
            if (!change.value) {
                Bind(*remove, change);
                Step(*remove);
            } else {
                Bind(*update, change);
                Step(*update);
                if (sqlite3_changes(db) == 0) {
                    Bind(*insert, change);
                    Step(*insert);
                }
            }
            ++written;
            if (afterEachWrite)
                afterEachWrite(written);
        }
        Step(*commit);
    } catch (...) {
        sqlite3_step(rollback->get());
        sqlite3_reset(rollback->get());
        throw;
    }
}

}  // namespace engine
