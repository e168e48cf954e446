/*
 * Exercises PrefsStore, the static PlatformPrefs calls in front of it, and the SQLite and
 * in-memory backends beneath it. Writes gather in the store until Save hands them to the backend
 * as one commit, so many tests write, save, let the store go, and open another on the same storage
 * to see what was kept. The typed contract tests run the same round trips on both backends. Other
 * tests make a flush fail partway by throwing from the afterEachWrite hook, let two writers share
 * one file, remove the file under an open store, or open files with different page sizes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "engine/Log.h"

#include "engine/PlatformPrefs.h"
#include "engine/SqlitePrefsBackend.h"

using namespace engine;

namespace {

// A folder for one test, emptied on creation and removed on destruction. It must be created while
// a test is running, because current_test_info() is null otherwise. Declare it before any store
// that uses it, so that the store is destroyed first.
class TempFolder {
  public:
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("mintpress-prefs-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

PrefsStore OpenSqlite(const std::filesystem::path& file) {
    return PrefsStore(std::make_unique<SqlitePrefsBackend>(file));
}

// Storage that outlives each store opened on it, as a file does: a store opened again reads
// what the last one committed. One kind for each backend the game can run on.
struct SqliteStorage {
    TempFolder dir;
    std::unique_ptr<PrefsBackend> Open() {
        return std::make_unique<SqlitePrefsBackend>(dir.path / "prefs.sqlite3");
    }
};

struct MemoryStorage {
    // A store owns its backend and destroys it, which would take the records along. This forwarder
    // is what the store owns instead, while the real backend stays in MemoryStorage and must
    // outlive every store opened on it.
    class Borrowed : public PrefsBackend {
      public:
        explicit Borrowed(MemoryPrefsBackend& kept) : kept(kept) {}
        std::map<std::u16string, PrefValue> LoadAll() override { return kept.LoadAll(); }
        void Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) override {
            kept.Commit(deleteAllFirst, changes);
        }

      private:
        MemoryPrefsBackend& kept;
    };
    MemoryPrefsBackend kept;
    std::unique_ptr<PrefsBackend> Open() { return std::make_unique<Borrowed>(kept); }
};

template <class Storage>
class PrefsBackendContractTest : public ::testing::Test {
  protected:
    PrefsStore Open() { return PrefsStore(storage.Open()); }
    // A member of the fixture, so it outlives the stores that a test body opens and closes.
    Storage storage;
};

// Puts Sqlite or Memory into the suite names in place of GoogleTest's default type index.
struct StorageName {
    template <class Storage>
    static std::string GetName(int) {
        return std::is_same_v<Storage, SqliteStorage> ? "Sqlite" : "Memory";
    }
};

using Backends = ::testing::Types<SqliteStorage, MemoryStorage>;
TYPED_TEST_SUITE(PrefsBackendContractTest, Backends, StorageName);

}  // namespace

TYPED_TEST(PrefsBackendContractTest, EveryKindAndEveryCodeUnitReadsBackAfterReopening) {
    // A lone low surrogate and an embedded zero: converting the name to UTF-8 would damage the
    // first, and treating it as a C string would cut it off after two units.
    const std::u16string name{u'k', char16_t(0xDC01), u'\0', u'x'};
    const std::u16string value{char16_t(0xD800), u'a', char16_t(0xDFFF), char16_t(0xFFFF)};
    {
        auto store = this->Open();
        store.SetString(name, value);
        store.SetString(u"empty", u"");
        store.SetInt(u"i", -5);
        store.SetInt(u"max", INT32_MAX);
        store.SetFloat(u"f", 0.1f);
        store.Save();
    }
    auto reopened = this->Open();
    EXPECT_EQ(reopened.GetString(name), value);
    // An empty text is a record of its own and not the same as a missing one, so its presence is
    // checked before its value.
    ASSERT_TRUE(reopened.HasKey(u"empty"));
    EXPECT_EQ(reopened.Get(u"empty"), PrefValue(std::u16string()));
    // Comparing whole PrefValues checks the stored kind as well as the value, so an integer that
    // came back as a float would fail.
    EXPECT_EQ(reopened.Get(u"i"), PrefValue(int32_t{-5}));
    EXPECT_EQ(reopened.GetInt(u"max"), INT32_MAX);
    EXPECT_EQ(reopened.Get(u"f"), PrefValue(0.1f));
    EXPECT_EQ(reopened.Records().size(), 5u);
}

TYPED_TEST(PrefsBackendContractTest, LaterFlushesReplaceAndDeleteWhatEarlierOnesWrote) {
    {
        auto store = this->Open();
        // A long text replaced by a short one shows that nothing of the old value remains after
        // the second flush.
        store.SetString(u"image", std::u16string(3000, u'a'));
        store.SetString(u"kind", u"text");
        store.SetInt(u"gone", 1);
        store.Save();
        store.SetString(u"image", u"short");
        // The name stays and the kind changes from text to float, so the flush has to replace the
        // kind along with the value.
        store.SetFloat(u"kind", 2.5f);
        store.DeleteKey(u"gone");
        store.Save();
    }
    auto reopened = this->Open();
    EXPECT_EQ(reopened.GetString(u"image"), u"short");
    EXPECT_EQ(reopened.Get(u"kind"), PrefValue(2.5f));
    EXPECT_FALSE(reopened.HasKey(u"gone"));
    EXPECT_EQ(reopened.Records().size(), 2u);
}

TYPED_TEST(PrefsBackendContractTest, DeleteAllThenWritesCommitTogether) {
    {
        auto store = this->Open();
        store.SetString(u"a", u"1");
        store.Save();
        store.DeleteAll();
        // Written after DeleteAll but before the flush, so the backend must delete first and write
        // second. In the other order b would be lost too.
        store.SetInt(u"b", 2);
        store.Save();
    }
    auto reopened = this->Open();
    EXPECT_FALSE(reopened.HasKey(u"a"));
    EXPECT_EQ(reopened.GetInt(u"b"), 2);
    EXPECT_FALSE(reopened.Backend().StorageLost());
}

TEST(PlatformPrefsTest, TypedRecordsReadBackAndWrongKindsGiveTheDefault) {
    ScopedMemoryPrefs prefs;
    PlatformPrefs::SetString(u"name", u"value");
    PlatformPrefs::SetInt(u"count", 7);
    PlatformPrefs::SetFloat(u"ratio", 0.25f);
    EXPECT_EQ(PlatformPrefs::GetString(u"name"), u"value");
    EXPECT_EQ(PlatformPrefs::GetInt(u"count"), 7);
    EXPECT_EQ(PlatformPrefs::GetFloat(u"ratio"), 0.25f);
    // A record of another kind counts as absent for the typed getter: name holds text, so the
    // caller's default of -1 comes back.
    EXPECT_EQ(PlatformPrefs::GetInt(u"name", -1), -1);
    EXPECT_EQ(PlatformPrefs::GetString(u"missing", u"dflt"), u"dflt");
    PlatformPrefs::DeleteKey(u"count");
    EXPECT_FALSE(PlatformPrefs::HasKey(u"count"));
    EXPECT_EQ(prefs.Backend().commits, 0);  // nothing reaches storage before a flush
    PlatformPrefs::Save();
    // Three names were set and count was deleted again before the flush, which leaves name and
    // ratio.
    EXPECT_EQ(prefs.Backend().records.size(), 2u);
}

TEST(PlatformPrefsTest, AFlushThatDoesNotCommitLeavesThePreviousStateWhole) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    {
        auto store = OpenSqlite(file);
        store.SetString(u"chunk0", u"old0");
        store.SetString(u"chunk1", u"old1");
        store.Save();
    }
    {
        auto backend = std::make_unique<SqlitePrefsBackend>(file);
        // Throws once two changes have gone into the open transaction, so the flush stops with
        // part of its work written but not committed.
        backend->afterEachWrite = [](size_t written) {
            if (written == 2)
                throw std::runtime_error("killed mid-flush");
        };
        PrefsStore store(std::move(backend));
        store.SetString(u"chunk0", u"new0");
        store.SetString(u"chunk1", u"new1");
        store.DeleteKey(u"chunk1");
        store.SetString(u"chunk2", u"new2");
        EXPECT_THROW(store.Save(), std::runtime_error);
    }
    auto reopened = OpenSqlite(file);
    // The old texts must be back even for changes that were written before the exception; a flush
    // counts as a whole or not at all.
    EXPECT_EQ(reopened.GetString(u"chunk0"), u"old0");
    EXPECT_EQ(reopened.GetString(u"chunk1"), u"old1");
    EXPECT_FALSE(reopened.HasKey(u"chunk2"));
}

TEST(PlatformPrefsTest, AFailedFlushIsWrittenWholeByTheNextOne) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    {
        PrefsStore store(std::make_unique<SqlitePrefsBackend>(file));
        // The hook belongs to the SQLite backend, while Backend() returns the base type. The cast
        // is valid because the line above created exactly that type. The store owns the backend,
        // so the reference is good only while the store lives.
        auto& backend = static_cast<SqlitePrefsBackend&>(store.Backend());
        store.SetString(u"kept", u"old");
        store.Save();
        backend.afterEachWrite = [](size_t) { throw std::runtime_error("disk full"); };
        store.SetString(u"kept", u"new");
        // The later delete must win over the pending text for the same name, also when both are
        // carried over to the next flush.
        store.DeleteKey(u"kept");
        store.SetInt(u"added", 3);
        EXPECT_THROW(store.Save(), std::runtime_error);
        EXPECT_TRUE(store.HasPendingWrites());
        backend.afterEachWrite = nullptr;
        // No write is made between the two saves, so everything this one commits was kept from the
        // failed one.
        store.Save();
    }
    auto reopened = OpenSqlite(file);
    EXPECT_FALSE(reopened.HasKey(u"kept"));
    EXPECT_EQ(reopened.GetInt(u"added"), 3);
}

TEST(PlatformPrefsTest, MovedAndInPlaceWritesSurviveAFailedFlush) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    // All the image texts are 3000 units long, so that a later one can be written over an earlier
    // one in the same buffer.
    const std::u16string second(3000, u'b'), third(3000, u'c');
    {
        PrefsStore store(std::make_unique<SqlitePrefsBackend>(file));
        auto& backend = static_cast<SqlitePrefsBackend&>(store.Backend());
        store.SetString(u"image", std::u16string(3000, u'a'));
        store.Save();
        backend.afterEachWrite = [](size_t) { throw std::runtime_error("disk full"); };
        std::u16string moved = second;
        // Hands the buffer itself to the store. After the failed flush the caller no longer has
        // the text, so the store must still hold it.
        store.SetString(u"image", std::move(moved));
        store.SetString(u"tail", u"t");
        EXPECT_THROW(store.Save(), std::runtime_error);
        EXPECT_TRUE(store.HasPendingWrites());
        EXPECT_EQ(store.GetString(u"image"), second);
        store.SetString(u"image", std::u16string_view(third));  // over the pending text
        backend.afterEachWrite = nullptr;
        store.Save();
        EXPECT_FALSE(store.HasPendingWrites());
    }
    auto reopened = OpenSqlite(file);
    EXPECT_EQ(reopened.GetString(u"image"), third);
    // Set once, before the failure, and never again: it arrives only if the failed flush's other
    // changes stay pending.
    EXPECT_EQ(reopened.GetString(u"tail"), u"t");
}

TEST(PlatformPrefsTest, ACommittedTextIsNotChangedByLaterWritesBeforeTheirFlush) {
    ScopedMemoryPrefs prefs;
    const std::u16string first(500, u'a'), second(500, u'b');
    PlatformPrefs::Store().SetString(u"image", std::u16string(first));
    PlatformPrefs::Save();
    PlatformPrefs::SetString(u"image", second);  // same length: written over in place
    // The store already holds the second text, but the backend must still show the first. A buffer
    // shared between them would let the unsaved write leak into committed records.
    EXPECT_EQ(std::get<std::u16string>(prefs.Backend().records.at(u"image")), first);
    PlatformPrefs::Save();
    EXPECT_EQ(std::get<std::u16string>(prefs.Backend().records.at(u"image")), second);
    PlatformPrefs::Store().SetString(u"image", std::u16string(first));
    // The same check for a text moved into the store: it is visible to readers at once, but
    // reaches the backend only with a flush.
    EXPECT_EQ(std::get<std::u16string>(prefs.Backend().records.at(u"image")), second);
    EXPECT_EQ(PlatformPrefs::GetString(u"image"), first);
}

TEST(PlatformPrefsTest, RewritingTheSameValueIsNoChange) {
    ScopedMemoryPrefs prefs;
    PlatformPrefs::SetString(u"image", u"same text");
    PlatformPrefs::SetFloat(u"money", 1.5f);
    PlatformPrefs::Save();
    PlatformPrefs::SetString(u"image", u"same text");
    PlatformPrefs::SetFloat(u"money", 1.5f);
    // Deleting a name that has no record changes nothing, so it must not leave a pending write
    // either.
    PlatformPrefs::DeleteKey(u"never written");
    EXPECT_FALSE(PlatformPrefs::Store().HasPendingWrites());

    // Back to the stored value after a change still has to reach the disk.
    PlatformPrefs::SetFloat(u"money", 2.0f);
    PlatformPrefs::SetFloat(u"money", 1.5f);
    PlatformPrefs::SetInt(u"image", 7);  // same name, another kind
    PlatformPrefs::Save();
    // One commit for each of the two Save calls; the writes between them cause none of their own.
    EXPECT_EQ(prefs.Backend().commits, 2);
    EXPECT_EQ(std::get<int32_t>(prefs.Backend().records.at(u"image")), 7);
    EXPECT_EQ(std::get<float>(prefs.Backend().records.at(u"money")), 1.5f);
}

TEST(PlatformPrefsTest, UnopenableFileIsAClearError) {
    try {
        OpenSqlite("/nonexistent-folder/x/prefs.sqlite3");
        FAIL() << "expected an error";
    } catch (const PrefsStoreError& e) {
        // The message has to name the file, so that a user can tell which path could not be
        // opened.
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x/prefs.sqlite3"),
                  std::string::npos);
    }
}

// Each writer loads, changes and saves inside one transaction of its own, so two of them
// on one file cannot lose each other's change.
TEST(PlatformPrefsTest, ReadModifyWriteInOneTransactionLosesNoWrite) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    {
        auto store = OpenSqlite(file);
        store.SetInt(u"count", 0);
        store.Save();
    }
    const auto increment = [&file] {
        auto backend = std::make_unique<SqlitePrefsBackend>(file);
        // Must come before the store is built, because the store loads its records then. Starting
        // the transaction later would let another writer commit between the load and the save.
        backend->BeginWriteTransaction();
        auto store = std::make_unique<PrefsStore>(std::move(backend));
        store->SetInt(u"count", store->GetInt(u"count") + 1);
        return store;
    };
    // Has read 0 and holds an unsaved 1, with its transaction still open.
    auto first = increment();
    std::thread second([&] {
        auto other = increment();
        other->Save();
    });
    // The second writer waits on the first, whose load it must see.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Commits 1 and ends the transaction. Only then can the thread start its own, load 1 and save
    // 2; if it had loaded earlier, both would write 1 and the final count would be 1.
    first->Save();
    second.join();
    EXPECT_EQ(OpenSqlite(file).GetInt(u"count"), 2);

    // A transaction that writes nothing ends with its store.
    { auto idle = increment(); }
    // Would be held up if the idle store's transaction were still open. It loads 2, since the idle
    // store's 3 was never saved, and so the file ends at 3 and not 4.
    auto after = increment();
    after->Save();
    EXPECT_EQ(OpenSqlite(file).GetInt(u"count"), 3);
}

// Saves into a file that was removed or replaced under the store would be lost without a
// word: the first flush after it says so once, and the store remembers it.
TEST(PlatformPrefsTest, AStoreFileRemovedOrReplacedIsReportedOnceAtTheNextFlush) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        TempFolder dir;
        // A folder below the temporary one, so it can be removed and made again without touching
        // what TempFolder owns.
        const auto folder = dir.path / "data";
        std::filesystem::create_directories(folder);
        PrefsStore store(std::make_unique<SqlitePrefsBackend>(folder / "prefs.sqlite3"));
        store.SetInt(u"a", 1);
        store.Save();
        EXPECT_FALSE(store.Backend().StorageLost());

        // The store still has its file open. On POSIX systems an unlinked file lives on until it
        // is closed, so writes to it can go on succeeding without reaching the path.
        std::filesystem::remove_all(folder);
        if (replaced) {
            std::filesystem::create_directories(folder);
            // A temporary store puts a different file at the same path, so checking only that the
            // path exists would not notice the loss.
            OpenSqlite(folder / "prefs.sqlite3");
        }
        LogCapture log;
        // Two flushes after the loss, with a new value each time so that both have something to
        // write. The single log line expected below shows that the second does not repeat the
        // report.
        for (int value = 2; value <= 3; ++value) {
            store.SetInt(u"a", value);
            store.Save();
        }
        EXPECT_TRUE(store.Backend().StorageLost());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find((folder / "prefs.sqlite3").string()), std::string::npos)
            << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("was removed or replaced"), std::string::npos)
            << log.Lines()[0].text;
    }
}

namespace {

// One PRAGMA's answer from the file as plain SQLite reads it.
std::string PragmaOf(const std::filesystem::path& file, const char* pragma) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, (std::string("PRAGMA ") + pragma).c_str(),
            [](void* out, int, char** values, char**) {
                static_cast<std::string*>(out)->assign(values[0] ? values[0] : "");
                // A nonzero return makes sqlite3_exec stop with SQLITE_ABORT. Its result is
                // ignored here, as the answer has already been copied.
                return 1;  // the first row is enough
            },
            &answer, nullptr);
    }
    // SQLite usually hands out a handle even when opening fails, and it still has to be closed;
    // closing a null one does nothing.
    sqlite3_close(db);
    return answer;
}

// A store as an earlier build made it, with 4096-byte pages and one record. With `inLog`
// its changes are still in the write-ahead log, as a killed game leaves them.
void MakeStoreOfAnEarlierBuild(const std::filesystem::path& file, bool inLog) {
    // Built in a folder of its own, so that closing this connection works on the original files
    // and leaves the copies as they were taken.
    const auto made = file.parent_path() / "made";
    std::filesystem::create_directories(made);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((made / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    // The page size has to be set before WAL mode and the first table, because it cannot change
    // afterwards in WAL mode. Turning automatic checkpoints off keeps the changes in the log until
    // the connection closes.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; "
                           "PRAGMA wal_autocheckpoint=0; CREATE TABLE prefs (name BLOB PRIMARY "
                           "KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID; INSERT INTO prefs "
                           "VALUES (X'6F006C006400', 1, 7)",  // "old" in 16-bit units
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    if (inLog) {
        // Copied while the connection is open, because closing the last one moves the log into the
        // main file and deletes it. The shared-memory file is not needed: SQLite rebuilds it from
        // the log.
        for (const char* suffix : {"", "-wal"})
            std::filesystem::copy_file(made / (std::string("prefs.sqlite3") + suffix),
                                       file.string() + suffix);
        sqlite3_close(db);
    } else {
        // Here the close comes first, so that the log is folded in and the main file alone holds
        // the record.
        sqlite3_close(db);
        std::filesystem::copy_file(made / "prefs.sqlite3", file);
    }
    std::filesystem::remove_all(made);
}

}  // namespace

// A new store takes the small pages a save's few changed units log cheaply; a store of an
// earlier build keeps its own pages (a written file's page size never changes) and reads and
// writes as before, also when its last changes were still in the log.
TEST(PlatformPrefsTest, ANewStoreTakesTheSmallPagesAndAnEarlierOneKeepsItsOwn) {
    // 30000 units take 60000 bytes in memory, about 15 pages of 4096 bytes. Each is a lone
    // surrogate, so a conversion to UTF-8 on the way would also show.
    const std::u16string longText(30000, u'\xd800');  // spills over several pages
    {
        TempFolder dir;
        const auto file = dir.path / "prefs.sqlite3";
        {
            PrefsStore store = OpenSqlite(file);
            store.SetString(u"long", longText);
            store.Save();
        }
        EXPECT_EQ(PragmaOf(file, "page_size"),
                  std::to_string(SqlitePrefsBackend::NEW_FILE_PAGE_SIZE));
        EXPECT_EQ(OpenSqlite(file).GetString(u"long"), longText);
    }
    for (const bool inLog : {false, true}) {
        SCOPED_TRACE(inLog ? "changes in the log" : "changes in the file");
        TempFolder dir;
        const auto file = dir.path / "prefs.sqlite3";
        MakeStoreOfAnEarlierBuild(file, inLog);
        {
            PrefsStore store = OpenSqlite(file);
            // In the round with changes in the log, 7 can be read only if opening the store also
            // picks up the copied log.
            EXPECT_EQ(store.GetInt(u"old"), 7);
            store.SetString(u"long", longText);
            store.SetInt(u"old", 8);
            store.Save();
        }
        EXPECT_EQ(PragmaOf(file, "page_size"), "4096");
        // SQLite answers with the single row ok when it finds no damage, so this also covers the
        // pages written by the save above.
        EXPECT_EQ(PragmaOf(file, "integrity_check"), "ok");
        PrefsStore again = OpenSqlite(file);
        EXPECT_EQ(again.GetInt(u"old"), 8);
        EXPECT_EQ(again.GetString(u"long"), longText);
    }
}
