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

}  // namespace
}  // namespace vaultkeep::testing
