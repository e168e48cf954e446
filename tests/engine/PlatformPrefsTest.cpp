#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/PlatformPrefs.h"
#include "engine/SqlitePrefsBackend.h"

using namespace engine;

namespace {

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

}  // namespace

TEST(PlatformPrefsTest, TypedRecordsReadBackAndWrongKindsGiveTheDefault) {
    ScopedMemoryPrefs prefs;
    PlatformPrefs::SetString(u"name", u"value");
    PlatformPrefs::SetInt(u"count", 7);
    PlatformPrefs::SetFloat(u"ratio", 0.25f);
    EXPECT_EQ(PlatformPrefs::GetString(u"name"), u"value");
    EXPECT_EQ(PlatformPrefs::GetInt(u"count"), 7);
    EXPECT_EQ(PlatformPrefs::GetFloat(u"ratio"), 0.25f);
    EXPECT_EQ(PlatformPrefs::GetInt(u"name", -1), -1);
    EXPECT_EQ(PlatformPrefs::GetString(u"missing", u"dflt"), u"dflt");
    PlatformPrefs::DeleteKey(u"count");
    EXPECT_FALSE(PlatformPrefs::HasKey(u"count"));
    EXPECT_EQ(prefs.Backend().commits, 0);  // nothing reaches storage before a flush
    PlatformPrefs::Save();
    EXPECT_EQ(prefs.Backend().records.size(), 2u);
}

TEST(PlatformPrefsTest, SqliteStoreKeepsEveryCodeUnitIncludingUnpairedSurrogates) {
    TempFolder dir;
    const std::u16string name{u'k', char16_t(0xDC01), u'\0', u'x'};
    const std::u16string value{char16_t(0xD800), u'a', char16_t(0xDFFF), char16_t(0xFFFF)};
    {
        auto store = OpenSqlite(dir.path / "prefs.sqlite3");
        store.SetString(name, value);
        store.SetInt(u"i", -5);
        store.SetFloat(u"f", 0.1f);
        store.Save();
    }
    auto reopened = OpenSqlite(dir.path / "prefs.sqlite3");
    EXPECT_EQ(reopened.GetString(name), value);
    EXPECT_EQ(reopened.GetInt(u"i"), -5);
    EXPECT_EQ(reopened.GetFloat(u"f"), 0.1f);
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
    EXPECT_EQ(reopened.GetString(u"chunk0"), u"old0");
    EXPECT_EQ(reopened.GetString(u"chunk1"), u"old1");
    EXPECT_FALSE(reopened.HasKey(u"chunk2"));
}

TEST(PlatformPrefsTest, AFailedFlushIsWrittenWholeByTheNextOne) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    {
        PrefsStore store(std::make_unique<SqlitePrefsBackend>(file));
        auto& backend = static_cast<SqlitePrefsBackend&>(store.Backend());
        store.SetString(u"kept", u"old");
        store.Save();
        backend.afterEachWrite = [](size_t) { throw std::runtime_error("disk full"); };
        store.SetString(u"kept", u"new");
        store.DeleteKey(u"kept");
        store.SetInt(u"added", 3);
        EXPECT_THROW(store.Save(), std::runtime_error);
        EXPECT_TRUE(store.HasPendingWrites());
        backend.afterEachWrite = nullptr;
        store.Save();
    }
    auto reopened = OpenSqlite(file);
    EXPECT_FALSE(reopened.HasKey(u"kept"));
    EXPECT_EQ(reopened.GetInt(u"added"), 3);
}

TEST(PlatformPrefsTest, RewritingTheSameValueIsNoChange) {
    ScopedMemoryPrefs prefs;
    PlatformPrefs::SetString(u"image", u"same text");
    PlatformPrefs::SetFloat(u"money", 1.5f);
    PlatformPrefs::Save();
    PlatformPrefs::SetString(u"image", u"same text");
    PlatformPrefs::SetFloat(u"money", 1.5f);
    PlatformPrefs::DeleteKey(u"never written");
    EXPECT_FALSE(PlatformPrefs::Store().HasPendingWrites());

    // Back to the stored value after a change still has to reach the disk.
    PlatformPrefs::SetFloat(u"money", 2.0f);
    PlatformPrefs::SetFloat(u"money", 1.5f);
    PlatformPrefs::SetInt(u"image", 7);  // same name, another kind
    PlatformPrefs::Save();
    EXPECT_EQ(prefs.Backend().commits, 2);
    EXPECT_EQ(std::get<int32_t>(prefs.Backend().records.at(u"image")), 7);
    EXPECT_EQ(std::get<float>(prefs.Backend().records.at(u"money")), 1.5f);
}

TEST(PlatformPrefsTest, DeleteAllThenWritesCommitTogether) {
    TempFolder dir;
    const auto file = dir.path / "prefs.sqlite3";
    {
        auto store = OpenSqlite(file);
        store.SetString(u"a", u"1");
        store.Save();
        store.DeleteAll();
        store.SetInt(u"b", 2);
        store.Save();
    }
    auto reopened = OpenSqlite(file);
    EXPECT_FALSE(reopened.HasKey(u"a"));
    EXPECT_EQ(reopened.GetInt(u"b"), 2);
}

TEST(PlatformPrefsTest, UnopenableFileIsAClearError) {
    try {
        OpenSqlite("/nonexistent-folder/x/prefs.sqlite3");
        FAIL() << "expected an error";
    } catch (const PrefsStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x/prefs.sqlite3"),
                  std::string::npos);
    }
}
