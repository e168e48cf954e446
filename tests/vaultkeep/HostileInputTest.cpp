// Stored data edited to hurt: each case is a small edit that once cost the game far more
// memory or time than the data it came with (found while fuzzing the store's readers).
#include <functional>

#include "VaultkeepFixture.h"
#include "engine/Text.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/StoredImage_internal.h"
#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::testing {
namespace {

using V = Vaultkeep;

class HostileInputTest : public VaultkeepTest {
  public:
    detail::ScrambleKeys keys{TEST_KEYS.key1, TEST_KEYS.key2};

    // The count record holding `text` ("<count>_<digest of count>" when sound), scrambled.
    void SetCountText(const std::string& text) {
        engine::PlatformPrefs::SetString(
            detail::CountName(keys), detail::EnDecrypt(engine::FromUtf8(text), keys.ContentKey()));
        engine::PlatformPrefs::Save();
    }
    void SetCount(int32_t count) {
        const std::string text = std::to_string(count);
        SetCountText(text + "_" + detail::GetMd5Hash(text));
    }
};

// An edited count record once gave one problem per chunk it named: a count of a million
// made every start-up list a million missing chunks (150 MB and half a second). What loads
// stays as it was: only the chunks the image has count.
TEST_F(HostileInputTest, MissingChunksAreReportedAsOneRangeHoweverManyTheCountNames) {
    struct Case {
        const char* name;
        std::function<void(HostileInputTest&)> damage;
        std::vector<StoredImageReport::Problem> problems;
        int32_t value;  // what GetInt("a") gives after the load
        bool warns;     // "Registry was modified!"
    };
    const Case cases[] = {
        {"a count of a million without its digest",
         [](HostileInputTest& t) { t.SetCountText("1000000"); },
         {{"count record (rsv_linex)", "does not split into count and digest"},
          {"chunk records 1 to 999999 (rsv_line1 to rsv_line999999)", "are missing"}},
         1,
         true},
        {"a sound count of a million over a one-chunk image",
         [](HostileInputTest& t) { t.SetCount(1000000); },
         {{"chunk records 1 to 999999 (rsv_line1 to rsv_line999999)", "are missing"}},
         1,
         false},
        {"no chunk at all under a count of a million",
         [](HostileInputTest& t) {
             engine::PlatformPrefs::DeleteKey(detail::ChunkName(0, t.keys));
             t.SetCount(1000000);
         },
         {{"chunk records 0 to 999999 (rsv_line0 to rsv_line999999)", "are missing"}},
         -1,
         false},
        {"one chunk missing between two",
         [](HostileInputTest& t) {
             engine::PlatformPrefs::SetString(detail::ChunkName(2, t.keys), u"x");
             t.SetCount(3);
         },
         {{"chunk record 1 (rsv_line1)", "is missing"},
          {"chunk record 2 (rsv_line2)", "does not end with the end marker"},
          {"chunk records 0 to 2 (rsv_line0 to rsv_line2)",
           "the digest of the bank text does not match"}},
         -1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PlatformPrefs::DeleteAll();
        Restart();
        V::SetInt("a", 1);
        V::Save();
        c.damage(*this);

        const StoredImageReport report = V::InspectStoredImage();
        ASSERT_EQ(report.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(report.problems[i].record, c.problems[i].record);
            EXPECT_EQ(report.problems[i].check, c.problems[i].check);
        }
        Restart();
        log.Clear();
        EXPECT_EQ(V::GetInt("a", -1), c.value);
        EXPECT_EQ(log.Contains("<Hack_Error>: Registry was modified!"), c.warns);
    }
}

// A 2-D table's later rows may be shorter than its first, their cells then being defaults:
// a value row of a megabyte once asked for ten billion cells and the game died reading it.
// A table with more cells than its text has bytes is now damaged; every table the store
// writes has fewer.
TEST_F(HostileInputTest, ATableThatClaimsMoreCellsThanItsTextHoldsReadsAsDamaged) {
    const std::string firstRow = detail::SerializeWJson(std::vector<std::string>(100000, "1"));
    std::vector<std::string> rows(100000, "x");
    rows[0] = firstRow;
    const std::string text = "grid<¦§¦>" + detail::SerializeWJson(rows);
    EditRow("inta2d$grid", text);
    EditRow("inta2d$grid_sys", detail::GetMd5Hash(text));
    V::HasKey("grid");  // the (empty) stored image is loaded first, so the rows stay

    const Array2D<int32_t> table = V::GetIntArray2D("grid");
    EXPECT_EQ(table.Rows(), 0);
    EXPECT_TRUE(log.Contains("<Hack_Error>: grid entry is corrupted"));

    // A ragged table within its text still reads, short rows filled with defaults.
    const std::vector<std::string> ragged{
        detail::SerializeWJson(std::vector<std::string>{"1", "2"}), "x"};
    const std::string raggedText = "small<¦§¦>" + detail::SerializeWJson(ragged);
    EditRow("inta2d$small", raggedText);
    EditRow("inta2d$small_sys", detail::GetMd5Hash(raggedText));
    const Array2D<int32_t> small = V::GetIntArray2D("small");
    ASSERT_EQ(small.Rows(), 2);
    ASSERT_EQ(small.Columns(), 2);
    EXPECT_EQ(small.At(0, 1), 2);
    EXPECT_EQ(small.At(1, 0), 0);
}

// Values may hold any text, the store's own separators too: such a value once made the
// whole image fail its split at the next load, and the game started from zero.
TEST_F(HostileInputTest, ValuesHoldingTheSeparatorsReadBackAndLeaveTheImageWhole) {
    const std::string texts[] = {"a<¦%¦>b", "<¦§¦>", "x<¦@¦>", "¦<¦%¦><¦§¦>¦"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        engine::PlatformPrefs::DeleteAll();
        Restart();
        V::SetInt("level", 7);
        V::SetString("name", text);
        V::SetStringArray("names", {text, "plain"});
        Array2D<std::string> table(1, 2);
        table.At(0, 0) = text;
        V::SetStringArray2D("table", table);
        V::Save();

        Restart();
        log.Clear();
        EXPECT_EQ(V::GetInt("level"), 7);
        EXPECT_EQ(V::GetString("name"), text);
        EXPECT_EQ(V::GetStringArray("names"), (std::vector<std::string>{text, "plain"}));
        const Array2D<std::string> readTable = V::GetStringArray2D("table");
        ASSERT_EQ(readTable.Rows(), 1);
        EXPECT_EQ(readTable.At(0, 0), text);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        const StoredImageReport report = V::InspectStoredImage();
        EXPECT_TRUE(report.Healthy());
        for (const auto& row : report.rows)
            EXPECT_EQ(row.text.find("<¦%¦>"), std::string::npos) << row.text;
    }
}

// Images written before separators were escaped hold "¦" as it is; they still read.
TEST_F(HostileInputTest, ValuesWrittenWithoutEscapesStillRead) {
    const std::string text = "name<¦§¦>{\"data\":\"a¦b<¦c\"}";
    EditRow("str$name", text);
    EditRow("str$name_sys", detail::GetMd5Hash(text));
    V::Save();
    Restart();
    EXPECT_EQ(V::GetString("name"), "a¦b<¦c");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(HostileInputTest, KeyNamesHoldingASeparatorAreRefused) {
    V::SetInt("kept", 1);
    V::Save();
    const std::u16string before = engine::PlatformPrefs::GetString(detail::ChunkName(0, keys));
    for (const std::string key : {"a<¦%¦>b", "a<¦§¦>b"}) {
        SCOPED_TRACE(key);
        log.Clear();
        V::SetInt(key, 2);
        V::SetString(key, "x");
        V::Save();
        EXPECT_FALSE(V::HasKey(key));
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find("<Vaultkeep Error>: the key name \"" + key + "\""),
                  std::string::npos)
            << log.Lines()[0].text;
        EXPECT_EQ(engine::PlatformPrefs::GetString(detail::ChunkName(0, keys)), before);
    }
    Restart();
    EXPECT_EQ(V::GetInt("kept"), 1);
}

}  // namespace
}  // namespace vaultkeep::testing
