/*
 * Damages stored preference records and save files, then checks that loading rejects them without
 * changing what is stored or held in the bank. The helpers edit records beneath the store but use
 * its own name, digest and scrambling functions, so an image can be right in every respect but
 * one. The usual order is save, damage, Restart, then look: without the Restart the bank would
 * still hold the values from before the damage. Further tests cover what can be read back from
 * damaged records and how many damaged images are kept.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "VaultkeepFixture.h"
#include "engine/Text.h"
#include "vaultkeep/DamagedImages.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/PrefsRecordsJson.h"
#include "vaultkeep/StoredImage_internal.h"
#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::testing {
namespace {

namespace fs = std::filesystem;
using V = Vaultkeep;
using detail::ScrambleKeys;

// Public members, because the damage functions in the case table are lambdas that take the fixture
// by reference.
class DamagedImageTest : public VaultkeepTest {
  public:
    // Must match the keys the store runs with; otherwise the helpers would compute other record
    // names and leave the real image untouched.
    ScrambleKeys keys{TEST_KEYS.key1, TEST_KEYS.key2};

    std::u16string Chunk(int32_t n) const {
        return engine::PlatformPrefs::GetString(detail::ChunkName(n, keys));
    }
    // Goes straight to the preferences and past the bank, so the image's digest is not brought up
    // to date with the change.
    void SetChunk(int32_t n, std::u16string_view value) {
        engine::PlatformPrefs::SetString(detail::ChunkName(n, keys), value);
        engine::PlatformPrefs::Save();
    }
    // Writes a count record that passes its own check: 1 is stored as "1_" followed by the digest
    // of "1".
    void SetCount(int32_t count) {
        const std::string text = std::to_string(count);
        SetCountText(text + "_" + detail::GetMd5Hash(text));
    }
    // The count record holding `text` (normally "<count>_<digest of count>"), scrambled.
    void SetCountText(const std::string& text) {
        engine::PlatformPrefs::SetString(
            detail::CountName(keys), detail::EnDecrypt(engine::FromUtf8(text), keys.ContentKey()));
        engine::PlatformPrefs::Save();
    }
    void DropChunk(int32_t n) {
        engine::PlatformPrefs::DeleteKey(detail::ChunkName(n, keys));
        engine::PlatformPrefs::Save();
    }
    // An image of one chunk holding `units` scrambled as the writer would, with its marker.
    void StoreOneChunk(const std::u16string& units) {
        // The marker is added after scrambling, so it stands in the record as plain text.
        SetChunk(0,
                 detail::EnDecrypt(units, keys.ContentKey()) + std::u16string(detail::END_MARKER));
        SetCount(1);
        // A two-chunk image may have been stored before; its second chunk must not outlive a count
        // of 1.
        DropChunk(1);
    }
    int Warnings() const { return log.Count("<Hack_Error>: Registry was modified!"); }
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string ReadKept(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whatever the damage, the first load ends with an empty bank and never throws, leaves the
// stored records as they were (a process that saves nothing still flushes when it quits),
// and the next save leaves an image that loads cleanly.
TEST_F(DamagedImageTest, DamagedStoredImagesLoadEmptyAndTheNextSaveRepairsThem) {
    struct Case {
        const char* name;
        std::function<void(DamagedImageTest&)> damage;
        // Whether the load must report damage. It also decides whether the next save keeps the old
        // records, and the load counts as successful exactly when this is false.
        bool warns;
    };
    const Case cases[] = {
        {"bit flips across the first chunk",
         [](DamagedImageTest& t) {
             std::u16string c = t.Chunk(0);
             // A fixed seed gives the same damage in every run. Each step flips one of the 16 bits
             // of one unit.
             std::mt19937 random(7);
             for (int i = 0; i < 16; ++i)
                 c[random() % c.size()] ^= static_cast<char16_t>(1u << (random() % 16));
             t.SetChunk(0, c);
         },
         true},
        {"flip inside the bank digest",
         [](DamagedImageTest& t) {
             std::u16string c = t.Chunk(1);
             // The image ends with the digest and then the marker, so this is the third unit from
             // the digest's end. The rows stay intact and only the digest comparison can notice.
             c[c.size() - detail::END_MARKER.size() - 3] ^= 0x20;
             t.SetChunk(1, c);
         },
         true},
        {"truncated first chunk",
         [](DamagedImageTest& t) { t.SetChunk(0, t.Chunk(0).substr(0, 4000)); }, true},
        {"truncated last chunk that keeps its marker",
         [](DamagedImageTest& t) {
             const std::u16string c = t.Chunk(1);
             // With the marker put back the chunk still looks finished, so the loss has to be
             // found by other means.
             t.SetChunk(1, c.substr(0, c.size() / 2) + std::u16string(detail::END_MARKER));
         },
         true},
        {"wrong bank digest",
         [](DamagedImageTest& t) {
             // Well-formed rows with a digest taken over the text plus one space: everything
             // parses and only the digest disagrees.
             const std::string json =
                 detail::SerializeWJson(std::vector<std::string>{"int$a", "a<¦§¦>{\"data\":1}"});
             t.StoreOneChunk(engine::FromUtf8(json + "<¦%¦>" + detail::GetMd5Hash(json + " ")));
         },
         true},
        {"garbage text",
         [](DamagedImageTest& t) {
             std::u16string units(3000, u'\0');
             std::mt19937 random(11);
             // Keeps the low 16 bits of each random number, so zeros and unpaired surrogates can
             // occur.
             for (char16_t& u : units)
                 u = static_cast<char16_t>(random());
             t.SetChunk(0, units + std::u16string(detail::END_MARKER));
             t.SetCount(1);
             t.DropChunk(1);
         },
         true},
        {"chunk record of a megabyte",
         [](DamagedImageTest& t) { t.StoreOneChunk(std::u16string(1 << 20, u'{')); }, true},
        {"missing chunk record", [](DamagedImageTest& t) { t.DropChunk(1); }, true},
        // A count that fails its digest must not decide which chunks are stale.
        {"count record with a wrong digest",
         [](DamagedImageTest& t) { t.SetCountText("1_" + detail::GetMd5Hash("2")); }, true},
        {"count record that is not a number",
         [](DamagedImageTest& t) { t.SetCountText("two_" + detail::GetMd5Hash("two")); }, true},
        {"count record of garbage", [](DamagedImageTest& t) { t.SetCountText("\x7f\x01#"); }, true},
        // Without its count record nothing reads as stored.
        {"missing count record",
         [](DamagedImageTest& t) {
             // The chunks stay behind, yet this counts as an empty store and not as damage: no
             // warning, and nothing is kept at the next save.
             engine::PlatformPrefs::DeleteKey(detail::CountName(t.keys));
             engine::PlatformPrefs::Save();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own preferences. Restart comes after the swap so that the store does
        // not carry the previous case's bank into them.
        engine::ScopedMemoryPrefs fresh;
        Restart();
        V::SetInt("Level", 9);
        // Long enough to spill into a second chunk, which several cases damage; the assertion
        // after the save confirms it.
        V::SetString("pad", std::string(12000, 'p'));
        V::Save();
        ASSERT_FALSE(Chunk(1).empty());
        c.damage(*this);
        // Taken before anything loads the damaged image, as the reference for both the untouched
        // records and the kept copy. Clearing the log limits the warning count to the coming load.
        const auto damaged = fresh.Backend().records;
        log.Clear();

        Restart();
        EXPECT_FALSE(V::HasKey("Level"));
        // An index of -1 means no rows at all, so no part of the damaged image got in.
        EXPECT_EQ(Bank().LastIndex(), -1);
        EXPECT_EQ(Warnings() > 0, c.warns);
        EXPECT_EQ(Loaded(), !c.warns);
        // Flushes the preferences without a store save, as a quitting process would; the records
        // must still equal the damaged ones.
        engine::PlatformPrefs::Save();
        EXPECT_TRUE(fresh.Backend().records == damaged);
        EXPECT_TRUE(DamagedImages::List(dataDir).empty()) << "kept before anything saved over it";

        // The first save over the damaged image keeps its records first, and says so once.
        V::SetInt("Level", 1);
        V::Save();
        // The second save replaces an image that is already healthy, so the single kept file and
        // single warning expected below show that keeping is not repeated.
        V::Save();
        EXPECT_TRUE(V::InspectStoredImage().Healthy());
        const auto kept = DamagedImages::List(dataDir);
        ASSERT_EQ(kept.size(), c.warns ? 1u : 0u);
        std::vector<std::string> keptWarnings;
        // A line logged at the wrong level goes in as an empty string: it still counts, but then
        // fails the text check.
        for (const auto& line : log.Lines())
            if (line.text.starts_with("<Vaultkeep Warning>"))
                keptWarnings.push_back(line.level == engine::LogLevel::Warning ? line.text : "");
        ASSERT_EQ(keptWarnings.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_NE(keptWarnings[0].find("the stored image was damaged and is replaced by a new "
                                           "one; its records were kept in " +
                                           kept[0].string()),
                      std::string::npos)
                << keptWarnings[0];
            // A map makes the comparison independent of the order of records in the file; names
            // and values must match exactly.
            std::map<std::u16string, engine::PrefValue> records;
            for (auto& record : RecordsFromJson(ReadKept(kept[0])))
                records[record.name] = record.value;
            EXPECT_TRUE(records == damaged);
            // The data folder is shared by all cases, unlike the preferences, so a file left here
            // would be counted in the next one.
            fs::remove(kept[0]);
        }
        const int warnings = Warnings();
        Restart();
        // 1 is the value saved after the damage, where the lost image held 9. With "pad" gone too,
        // nothing of the old image has come back.
        EXPECT_EQ(V::GetInt("Level"), 1);
        EXPECT_FALSE(V::HasKey("pad"));
        EXPECT_EQ(Warnings(), warnings);
        EXPECT_EQ(log.Count("<Vaultkeep Error>"), 0);
        V::Save();
        EXPECT_TRUE(DamagedImages::List(dataDir).empty()) << "kept a healthy image";
    }
}

// An image an earlier build wrote with the digest separator inside a value cannot be
// loaded, but its rows can all be read back from the kept records; a flipped unit leaves
// at least the unscrambled text to read.
TEST_F(DamagedImageTest, KeptRecordsShowWhatCanStillBeRead) {
    // The note's value contains the digest separator, so the stored text holds it twice, and the
    // image does not load although its digest is computed correctly.
    const std::string json = R"({"data":["str$note","note<¦§¦>{\"data\":\"a<¦%¦>b\"}",)"
                             R"("int$Level","Level<¦§¦>{\"data\":7}"]})";
    StoreOneChunk(engine::FromUtf8(json + "<¦%¦>" + detail::GetMd5Hash(json)));
    // A copy of the records taken before the bank is touched; the inspection works from this copy
    // alone.
    const auto records = engine::PlatformPrefs::Store().Records();
    EXPECT_FALSE(V::HasKey("Level"));
    StoredImageReport report = V::InspectImageRecords(records);
    EXPECT_FALSE(report.loads);
    ASSERT_EQ(report.salvagedRows.size(), 2u);
    // The separator inside the value survives, so the salvage does not cut the text at its first
    // occurrence.
    EXPECT_EQ(report.salvagedRows[0].text, "note<¦§¦>{\"data\":\"a<¦%¦>b\"}");
    EXPECT_EQ(report.salvagedRows[1].name, "int$Level");

    // The array is never closed and the second string breaks off, so no whole row can be read and
    // only the raw text is reported.
    StoreOneChunk(engine::FromUtf8("{\"data\":[\"int$Level\",\"Lev<¦%¦>7"));
    report = V::InspectImageRecords(engine::PlatformPrefs::Store().Records());
    EXPECT_TRUE(report.salvagedRows.empty());
    EXPECT_EQ(report.unscrambledText, "{\"data\":[\"int$Level\",\"Lev<¦%¦>7");
    // The store's own inspection never salvages: a damaged image is not a source of values.
    EXPECT_TRUE(V::InspectStoredImage().salvagedRows.empty());
}

// Damage after damage keeps only the newest few, each under the time it was kept.
TEST_F(DamagedImageTest, OnlyTheNewestKeptImagesStay) {
    // Gathers every name ever seen, in the order of appearance, because the oldest files are
    // deleted while the loop runs.
    std::vector<std::string> names;
    // Two rounds more than may be kept, so exactly two files have to go.
    for (size_t i = 0; i < DamagedImages::MOST_KEPT + 2; ++i) {
        V::SetInt("Round", static_cast<int32_t>(i));
        V::Save();
        // Cutting the first chunk to 20 units damages the image just saved; after the Restart, the
        // next save finds it and keeps its records.
        SetChunk(0, Chunk(0).substr(0, 20));
        Restart();
        V::Save();
        for (const auto& path : DamagedImages::List(dataDir))
            if (std::find(names.begin(), names.end(), path.filename().string()) == names.end())
                names.push_back(path.filename().string());
    }
    // Rounds can follow each other very quickly, so this also requires that files kept close
    // together get different names.
    ASSERT_EQ(names.size(), DamagedImages::MOST_KEPT + 2) << ::testing::PrintToString(names);
    std::vector<std::string> left;
    for (const auto& path : DamagedImages::List(dataDir))
        left.push_back(path.filename().string());
    // With a limit of n, n + 2 names were seen and those from index 2 on remain. The comparison
    // also requires List to go from oldest to newest.
    EXPECT_EQ(left, std::vector<std::string>(names.end() - DamagedImages::MOST_KEPT, names.end()));
    for (const std::string& name : names)
        EXPECT_TRUE(name.starts_with(DamagedImages::FILE_PREFIX)) << name;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are out before the next read.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A damaged save file never reaches the bank: the import gives its code and the bank, loaded
// with other values, stays as it was.
TEST_F(DamagedImageTest, DamagedSaveFilesImportWithTheirCodeAndLeaveTheBank) {
    V::SetInt("Level", 5);
    V::SetString("name", "file");
    V::ExportFile("slot.sav", {"Level", "name"}, true);
    // Held in memory because the loop overwrites the file: it supplies the truncated case and the
    // intact backup.
    const std::string good = ReadFile(Saves() / "slot.sav");

    const std::string json =
        detail::SerializeWJson(std::vector<std::string>{"int$Level", "Level<¦§¦>{\"data\":5}"});
    // Scrambled just like a real file, but with the digest of a longer text, so only the digest
    // check can reject it.
    const std::string wrongDigest = engine::ToUtf8(
        detail::Scramble(json + "<¦%¦>" + detail::GetMd5Hash(json + "x"), keys.ContentKey()));
    std::string garbage(2000, '\0');
    std::mt19937 random(3);
    for (char& b : garbage)
        b = static_cast<char>(random());
    struct Damage {
        const char* name;
        std::string bytes;
    };
    const Damage damages[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", garbage},
        {"wrong digest", wrongDigest},
        {"empty", ""},
    };
    struct Variant {
        bool backupDamaged;
        bool checkForBackup;
        ImportResult code;
    };
    // The first variant has a good backup but does not ask for it, so the file's damage is the
    // answer. The second asks and finds the backup damaged as well.
    const Variant variants[] = {{false, false, ImportResult::FileDamaged},
                                {true, true, ImportResult::BackupDamaged}};

    for (const Damage& d : damages) {
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(d.name) + (v.checkForBackup ? " with backup" : ""));
            WriteFile(Saves() / "slot.sav", d.bytes);
            WriteFile(Saves() / "slot.bak", v.backupDamaged ? d.bytes : good);
            Restart();
            // Differs from the 5 in the file, and Money is not in the file at all, so an
            // overwritten row and a cleared bank would both show.
            V::SetInt("Level", 1);
            V::SetFloat("Money", 2.5f);
            const auto before = Rows();
            EXPECT_EQ(V::ImportFile("slot.sav", v.checkForBackup), v.code);
            EXPECT_EQ(Rows(), before);
        }
        SCOPED_TRACE(std::string(d.name) + " without backup");
        WriteFile(Saves() / "slot.sav", d.bytes);
        // Asking for a backup that does not exist gives its own code, not the one for a damaged
        // file.
        fs::remove(Saves() / "slot.bak");
        Restart();
        V::SetInt("Level", 1);
        const auto before = Rows();
        EXPECT_EQ(V::ImportFile("slot.sav", true), ImportResult::NoBackup);
        EXPECT_EQ(Rows(), before);
    }
    // Damage in a save file is not reported as a change to the stored image.
    EXPECT_EQ(log.Count("Registry was modified!"), 0);
}

}  // namespace
}  // namespace vaultkeep::testing
