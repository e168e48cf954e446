/*
 * Follows the bank's rows out to the platform's records and back. A save joins the rows into one
 * JSON list, adds its MD5, scrambles the text, cuts it into chunk records and writes a count
 * record; a load undoes these steps and checks each. Restart() drops the bank but not the stored
 * records, so the next access has to load them. The tests compare records with ones built
 * independently, damage them on purpose, interrupt a write, and check what the bank, the log and
 * the inspection report then hold.
 */
#include <functional>
#include <random>

#include "VaultkeepFixture.h"
#include "engine/SqlitePrefsBackend.h"
#include "engine/Text.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::testing {
namespace {

using V = Vaultkeep;
using detail::ScrambleKeys;

// The scramble written out longhand, to hold the store's version against.
std::u16string Scrambled(std::u16string_view text, int64_t key) {
    std::u16string out(text);
    // Unit i is XORed with key + i % 99 + 1, cut to 16 bits. With key 32539 the first mask is
    // 32540, and unit 99 gets that mask again. XOR undoes itself, so the same call also
    // unscrambles. Adding in 64 bits keeps INT32_MAX + 99 from overflowing.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] ^= static_cast<char16_t>((key + static_cast<int64_t>(i % 99) + 1) & 0xFFFF);
    return out;
}

class PersistenceTest : public VaultkeepTest {
  public:
    // The same two keys the tests run the store under, so that the helpers can find and read its
    // records directly.
    ScrambleKeys keys{TEST_KEYS.key1, TEST_KEYS.key2};

    std::u16string Chunk(int32_t n) const {
        return engine::PlatformPrefs::GetString(detail::ChunkName(n, keys));
    }
    bool HasChunk(int32_t n) const {
        return engine::PlatformPrefs::HasKey(detail::ChunkName(n, keys));
    }
    std::u16string CountName() const { return detail::CountName(keys); }
    // The count's text is scrambled with the content key, while the record's name uses a key of
    // its own.
    std::string CountText() const {
        return engine::ToUtf8(
            detail::EnDecrypt(engine::PlatformPrefs::GetString(CountName()), keys.ContentKey()));
    }
    void SetChunk(int32_t n, std::u16string_view value) {
        engine::PlatformPrefs::SetString(detail::ChunkName(n, keys), value);
        engine::PlatformPrefs::Save();
    }
    // Stores an image of the given flat string list, as a writer would.
    void StoreStrings(const std::vector<std::string>& strings) {
        // The list alternates row names and row texts. The digest is computed here, so the image
        // as a whole is sound even when the rows inside it are not.
        const std::string json = detail::SerializeWJson(strings);
        std::u16string text = engine::FromUtf8(json + "<¦%¦>" + detail::GetMd5Hash(json));
        // Scrambles the buffer in place; the end marker is not part of it.
        detail::EnDecrypt(text.data(), text.size(), keys.ContentKey());
        detail::WritePrefsImage(engine::PlatformPrefs::Store(), text, keys);
        engine::PlatformPrefs::Save();
    }
    // Counts since the log was last cleared, so tests that do not clear it see the number add up
    // across loads.
    int Warnings() const { return log.Count("<Hack_Error>: Registry was modified!"); }
};

TEST_F(PersistenceTest, SaveWritesOneScrambledChunkAndACountRecord) {
    V::SetInt("Printers", 3);
    V::Save();

    const std::string json =
        R"({"data":["int$Printers","Printers<¦§¦>{\"data\":3}","int$Printers_sys","68b54a14a746d72970aea946b96a9942"]})";
    const std::u16string bankText = engine::FromUtf8(json + "<¦%¦>" + detail::GetMd5Hash(json));
    // The marker is added after scrambling and stays readable, so the end of an image can be
    // recognised without the keys.
    EXPECT_EQ(Chunk(0), Scrambled(bankText, keys.ContentKey()) + u"<¦@¦>");
    // The count, "_" and the MD5 of the count's digits.
    EXPECT_EQ(CountText(), "1_c4ca4238a0b923820dcc509a6f75849b");
    EXPECT_EQ(CountName(), Scrambled(u"rsv_linex", TEST_KEYS.key2));
    // A chunk's name has a key that depends on its number: (n + 1 + key1) / 2. With key1 = 48271,
    // chunk 0 gets 48272 / 2 = 24136.
    const int64_t chunkKey = (0 + 1 + TEST_KEYS.key1) / 2;
    EXPECT_EQ(detail::ChunkName(0, keys), Scrambled(u"rsv_line0", chunkKey));
    EXPECT_EQ(prefs.Backend().records.size(), 2u);
    // Chunk and count record go out in a single commit, which is what lets an interrupted save
    // leave the earlier image in place.
    EXPECT_EQ(prefs.Backend().commits, 1);

    Restart();
    EXPECT_EQ(V::GetInt("Printers"), 3);
}

TEST_F(PersistenceTest, ScrambleMasksRepeatEveryNinetyNineUnits) {
    // XOR with zero gives the mask itself, so the output shows the masks directly.
    const std::u16string zeros(200, u'\0');
    for (int32_t key : {0, 1000, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(key);
        const std::u16string masks = detail::EnDecrypt(zeros, key);
        EXPECT_EQ(masks, Scrambled(zeros, key));
        // The key is made unsigned before adding, because INT32_MAX + 1 would overflow as a signed
        // sum. That key gives 0x80000000, whose low 16 bits make the first mask 0.
        EXPECT_EQ(masks[0], static_cast<char16_t>(static_cast<uint32_t>(key) + 1));
        EXPECT_EQ(masks[98], static_cast<char16_t>(static_cast<uint32_t>(key) + 99));
        EXPECT_EQ(masks[99], masks[0]);
        EXPECT_EQ(detail::EnDecrypt(detail::EnDecrypt(u"any text ¦", key), key), u"any text ¦");
    }
}

// The scramble of a UTF-8 text is the mask over its code units, whatever mix of ASCII
// runs (taken sixteen bytes at a time), wider characters, surrogate pairs and bytes that
// are not UTF-8 falls across the block edges and the 99-unit period.
TEST_F(PersistenceTest, ScrambleOfATextMasksItsCodeUnits) {
    const std::string ascii = "{\"data\":[\"int$Printers\",\"Printers\"]}0123456789abcdef";
    // The last two are a surrogate encoded on its own and an emoji cut off after three of its four
    // bytes.
    std::vector<std::string> texts = {"", "a", "<¦§¦>", "\xff", "\xED\xA0\x80", "\xF0\x9F\x98"};
    // Lengths on both sides of the 16-byte block and of the 99-unit period.
    for (size_t length : {15, 16, 17, 31, 98, 99, 100, 250}) {
        std::string run;
        while (run.size() < length)
            run += ascii[run.size() % ascii.size()];
        texts.push_back(run);
        // Each odd piece is put after, before and between ASCII runs, so it falls at different
        // offsets within a block and within the mask period.
        for (const char* wide : {"¦", "<¦§¦>", "€", "😀", "\xff", "\xED\xB0\x80", "\xC2"}) {
            texts.push_back(run + wide + run);
            texts.push_back(wide + run + wide + run.substr(0, length / 2) + wide);
        }
    }
    for (int32_t key : {0, 32539, -1, INT32_MAX}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            const std::u16string units = engine::FromUtf8(text);
            EXPECT_EQ(detail::Scramble(text, key), Scrambled(units, key));
            // Compared with the converted units and not with the input, because bytes that are not
            // UTF-8 do not come back as they were.
            EXPECT_EQ(detail::Unscramble(detail::Scramble(text, key), key), engine::ToUtf8(units));
        }
    }
}

TEST_F(PersistenceTest, DerivedKeysWrapAndTruncateTowardZero) {
    struct Case {
        int32_t key1, key2, content, chunk0, chunk4;
    };
    // The content key is (key1 + key2) / 2: 48271 + 16807 = 65078 gives 32539. For -7 and 2 the
    // sum -5 gives -2, not -3. INT32_MAX + 1 wraps to INT32_MIN before it is halved. Records
    // already stored can be found only if these results stay exactly the same.
    const Case cases[] = {
        {48271, 16807, 32539, 24136, 24138},
        {-7, 2, -2, -3, -1},
        {INT32_MAX, 1, INT32_MIN / 2, INT32_MIN / 2, INT32_MIN / 2 + 2},
    };
    for (const Case& c : cases) {
        const ScrambleKeys k{c.key1, c.key2};
        EXPECT_EQ(k.ContentKey(), c.content) << c.key1;
        EXPECT_EQ(k.ChunkKey(0), c.chunk0) << c.key1;
        EXPECT_EQ(k.ChunkKey(4), c.chunk4) << c.key1;
        EXPECT_EQ(k.CountNameKey(), c.key2);
    }
}

class KeyPairTest : public VaultkeepTest, public ::testing::WithParamInterface<VaultkeepConfig> {};

// Through the SQLite store and back in a new process: scrambled units of any value, lone
// surrogates included, survive.
TEST_P(KeyPairTest, ImageSurvivesTheSqliteStore) {
    const VaultkeepConfig pair = GetParam();
    // Comes before the first set, so the save and both loads use the pair under test.
    V::Configure(pair);
    const auto file = dataDir / "prefs.sqlite3";
    engine::PlatformPrefs::Install(
        std::make_shared<engine::PrefsStore>(std::make_unique<engine::SqlitePrefsBackend>(file)));
    // The three bytes ED A0 80 stand for a lone surrogate. They must survive as they are, unlike
    // stray bytes such as \xFF, which are replaced.
    const std::string text = "lone \xED\xA0\x80 pair 😀 ¦";
    V::SetString("name", text);
    V::SetFloat("Money", 12.5f);
    V::SetVector3Array("path", {{1, 2, 3}});
    V::Save();

    // A new store object on the same file, so what is read below comes from SQLite and not from
    // records still in memory.
    engine::PlatformPrefs::Install(
        std::make_shared<engine::PrefsStore>(std::make_unique<engine::SqlitePrefsBackend>(file)));
    Restart();
    EXPECT_EQ(V::GetString("name"), text);
    EXPECT_EQ(V::GetFloat("Money"), 12.5f);
    EXPECT_EQ(V::GetVector3Array("path"), (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_TRUE(log.Lines().empty());

    // Makes sure this pair does what it was picked for: its chunk and its count name really are
    // ill-formed UTF-16, so the test covers storing such text.
    if (pair.key1 == SURROGATE_KEYS.key1 && pair.key2 == SURROGATE_KEYS.key2) {
        const ScrambleKeys k{pair.key1, pair.key2};
        EXPECT_FALSE(
            engine::IsWellFormedUtf16(engine::PlatformPrefs::GetString(detail::ChunkName(0, k))));
        EXPECT_FALSE(engine::IsWellFormedUtf16(detail::CountName(k)));
    }
}

// Besides the ordinary pair, these cover negative keys and sums that wrap: INT32_MAX twice adds up
// to -2 in 32 bits, for a content key of -1.
INSTANTIATE_TEST_SUITE_P(Keys, KeyPairTest,
                         ::testing::Values(TEST_KEYS, SURROGATE_KEYS, VaultkeepConfig{-91, -70000},
                                           VaultkeepConfig{INT32_MAX, INT32_MAX}),
                         KeyPairName);

TEST_F(PersistenceTest, ChunksHoldTenThousandUnitsAndTheLastEndsWithTheMarker) {
    V::SetString("s", "");
    V::Save();
    // Units an image takes with an empty value, less the five of the end marker. Each "x" adds
    // exactly one unit, since the digests keep their length.
    const size_t base = Chunk(0).size() - 5;
    for (size_t extra : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(extra);
        // Fills the image to exactly 10000 units, then to 10001.
        const std::string value(10000 - base + extra, 'x');
        V::SetString("s", value);
        V::Save();
        if (extra == 0) {
            // The marker does not count towards the limit: a full chunk that is also the last
            // holds 10000 + 5 units.
            EXPECT_EQ(Chunk(0).size(), 10005u);
            EXPECT_EQ(CountText().substr(0, 2), "1_");
        } else {
            EXPECT_EQ(Chunk(0).size(), 10000u);
            // The one unit left over plus the five of the marker.
            EXPECT_EQ(Chunk(1).size(), 6u);
            EXPECT_EQ(Chunk(1).substr(1), u"<¦@¦>");
            EXPECT_EQ(CountText().substr(0, 2), "2_");
        }
        Restart();
        EXPECT_EQ(V::GetString("s"), value);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PersistenceTest, ChunksOfALongerEarlierImageGoAtTheNextLoad) {
    // With the rows' other text this is a little over 45000 units, so chunks 0 to 4; the 25000
    // below need chunks 0 to 2.
    V::SetString("s", std::string(45000, 'x'));
    V::Save();
    ASSERT_TRUE(HasChunk(4));
    V::SetString("s", std::string(25000, 'y'));
    V::Save();
    // The shorter save leaves the surplus records alone. The count record says three chunks, and
    // the next load removes what lies beyond it.
    EXPECT_TRUE(HasChunk(3));
    EXPECT_TRUE(HasChunk(4));

    Restart();
    EXPECT_EQ(V::GetString("s"), std::string(25000, 'y'));
    EXPECT_FALSE(HasChunk(3));
    EXPECT_FALSE(HasChunk(4));
    EXPECT_TRUE(HasChunk(2));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PersistenceTest, NothingStoredLeavesTheBankEmptyAndLoaded) {
    // The lookup triggers the load; an empty store counts as loaded, not as damaged.
    EXPECT_FALSE(V::HasKey("anything"));
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Bank().LastIndex(), -1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PersistenceTest, FirstLoadSizesTheTableAndIgnoresAnOddString) {
    // Seven strings make three pairs; the seventh has no text to go with it and is dropped.
    StoreStrings({"a", "1", "b", "2", "c", "3", "orphan"});
    V::HasKey("x");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Bank().RowCount(), 100);

    std::vector<std::string> many;
    // 75 pairs are 150 strings, for which the first load makes a table of 200 rows.
    for (int i = 0; i < 75; ++i) {
        many.push_back(std::to_string(i));
        many.push_back("t");
    }
    StoreStrings(many);
    Restart();
    V::HasKey("x");
    EXPECT_EQ(Bank().LastIndex(), 74);
    EXPECT_EQ(Bank().RowCount(), 200);
}

TEST_F(PersistenceTest, SaveOfSomeKeysStoresOnlyThoseAndKeepsTheBank) {
    V::SetFloat("Money", 3);
    V::SetInt("Level", 2);
    V::Save();
    // Replaces the stored image with one holding Money alone. The bank in memory keeps its four
    // rows, so Level is lost only at the restart.
    V::Save({"Money"});
    EXPECT_EQ(Bank().LastIndex(), 3);

    Restart();
    EXPECT_EQ(V::GetFloat("Money"), 3.0f);
    EXPECT_FALSE(V::HasKey("Level"));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"flo$Money", "flo$Money_sys"}));
}

// Each save reuses the rows it wrote before; a changed, moved or re-added row must not.
TEST_F(PersistenceTest, EverySaveWritesTheBankAsItIsNow) {
    V::SetInt("a", 1);
    V::SetString("b", "two");
    V::SetFloat("c", 3);
    V::Save();
    V::DeleteKey("a");  // the last rows move into the gap
    V::SetString("b", "zwei");
    V::SetInt("a", 10);
    V::Save();

    Restart();
    EXPECT_EQ(V::GetString("b"), "zwei");
    EXPECT_EQ(V::GetFloat("c"), 3.0f);
    EXPECT_EQ(V::GetInt("a"), 10);
    // The deletion moved flo$c_sys and then flo$c into the gap, b was replaced where it stood, and
    // the new a went to the end. The loaded order shows that the save wrote the rows as they now
    // lie.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"flo$c_sys", "flo$c", "str$b", "str$b_sys",
                                                    "int$a", "int$a_sys"}));
    EXPECT_EQ(Warnings(), 0);
}

// A save writes only what changed since the last one into the text it digests and
// scrambles. Whatever the bank went through in between (rows rewritten longer or shorter,
// added, moved by a deletion, many at once, replaced by a load or merged from one), the
// records must be those a save of the rows alone writes: chunk for chunk and the count.
TEST_F(PersistenceTest, EverySaveStoresTheRecordsOfTheRowsAsTheyAre) {
    const auto expectSavedAsRows = [&](const std::string& step) {
        SCOPED_TRACE(step);
        std::vector<std::string> pairs;
        for (const auto& [name, text] : Rows())
            detail::KeyBank::AppendPairJson(pairs.emplace_back(), name, text);
        // The views point into the strings of pairs, so they are made only after that vector has
        // stopped growing.
        const std::vector<std::string_view> views(pairs.begin(), pairs.end());
        engine::PrefsStore expected(std::make_unique<engine::MemoryPrefsBackend>());
        detail::WritePrefsImage(expected,
                                detail::Scramble(detail::BankText(views), keys.ContentKey()), keys);
        // At least one chunk and the count; without this an empty expectation would pass the loop
        // below unnoticed.
        ASSERT_GE(expected.Records().size(), 2u);
        // Goes through the expected records only, because chunks of a longer earlier image may
        // still be in the store until a load removes them.
        for (const auto& record : expected.Records())
            ASSERT_EQ(engine::PlatformPrefs::Store().Get(record.name), record.value);
    };
    // Texts of every width, a lone surrogate and bytes that are not UTF-8 among them.
    const std::string odd[] = {"plain", "é¦§", "😀 x", "\xED\xA0\x80", "\xff\xfe", "\"q\"\\"};
    // A fixed seed, so a failing round number leads back to the same sequence of steps.
    std::mt19937 random(77);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 300; ++round) {
        // Just 40 names over 300 rounds, so keys repeat and both overwriting and deleting hit
        // existing rows.
        const std::string key = "k" + std::to_string(pick(40));
        switch (pick(9)) {
            case 0:
            case 1:
                V::SetInt(key, static_cast<int32_t>(random()));
                break;
            case 2:
                V::SetString(key, odd[pick(std::size(odd))] + std::string(pick(3) * 40, 'w'));
                break;
            case 3:
                V::DeleteKey(key);
                break;
            case 4:
                // Adds or changes a row with no check row beside it, so value and check rows need
                // not come in pairs.
                EditRow("raw" + std::to_string(pick(5)), odd[pick(std::size(odd))]);
                break;
            case 5:  // more rows changed than the save rewrites one by one
                for (int i = 0; i < 12; ++i)
                    V::SetFloat("f" + std::to_string(pick(20)), static_cast<float>(random()));
                break;
            case 6:  // past one chunk
                // Either empty or 12000 units, so the image moves across the 10000-unit chunk
                // limit in both directions.
                V::SetString("long", std::string(pick(2) * 12000, 'L'));
                break;
            case 7:
                Restart();
                V::GetInt("k0");  // the load replaces the bank
                break;
            default:
                V::ForceLoadPrefs();  // merges the stored rows into the bank
                break;
        }
        // Saving an empty loaded bank deletes the image, which leaves no records to compare.
        if (Bank().LastIndex() < 0)
            continue;
        V::Save();
        expectSavedAsRows("round " + std::to_string(round));
    }
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PersistenceTest, SavingAnEmptyLoadedBankDeletesTheImage) {
    V::SetInt("a", 1);
    V::Save();
    V::DeleteKey("a");
    V::Save();
    // The count record goes along with the chunk, so the next start finds nothing stored and
    // nothing damaged.
    EXPECT_TRUE(prefs.Backend().records.empty());
}

TEST_F(PersistenceTest, SaveBeforeTheFirstLoadKeepsTheImage) {
    V::SetInt("Level", 9);
    V::Save();
    Restart();
    // The bank is empty here only because nothing has been loaded yet. Taking that for a bank the
    // player emptied would delete the image.
    V::Save();
    Restart();
    EXPECT_EQ(V::GetInt("Level"), 9);
}

TEST_F(PersistenceTest, EditedChunkFailsTheLoadUntilTheNextSave) {
    V::SetInt("Level", 9);
    V::Save();
    std::u16string chunk = Chunk(0);
    // One flipped bit is enough for the digest of the bank text to fail.
    chunk[10] ^= 1;
    SetChunk(0, chunk);

    Restart();
    EXPECT_EQ(V::GetInt("Level", -1), -1);
    EXPECT_EQ(Warnings(), 2);  // the value row's and the check row's lookups each load
    // A failed load leaves the bank marked as not loaded, so each lookup tries again and warns
    // again.
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(Bank().LastIndex(), -1);
    V::HasKey("Level");
    EXPECT_EQ(Warnings(), 3);

    V::SetInt("Level", 1);
    // Overwrites the damaged image with the bank's rows; the load after the restart adds no
    // warning.
    V::Save();
    EXPECT_EQ(Warnings(), 6);
    Restart();
    EXPECT_EQ(V::GetInt("Level"), 1);
    EXPECT_EQ(Warnings(), 6);
}

// Every way a stored image can be damaged is reported as "Registry was modified!", once per
// failed check of one load.
TEST_F(PersistenceTest, DamagedImagesAreReported) {
    struct Case {
        const char* name;
        std::function<void(PersistenceTest&)> damage;
        // Warnings expected from one load; loads tells whether the rows still arrive. A warning
        // alone does not mean the image was refused.
        int warnings;
        bool loads;
    };
    auto setCount = [](PersistenceTest& t, const std::string& text) {
        engine::PlatformPrefs::SetString(
            t.CountName(), detail::EnDecrypt(engine::FromUtf8(text), t.keys.ContentKey()));
        engine::PlatformPrefs::Save();
    };
    auto lastChunk = [](PersistenceTest& t) { return t.Chunk(1); };
    const Case cases[] = {
        // The wrong count drops chunk 1 as stale; chunk 0 alone has no marker and no digest.
        {"count digest", [&](PersistenceTest& t) { setCount(t, "1_" + detail::GetMd5Hash("2")); },
         3, false},
        {"count without digest", [&](PersistenceTest& t) { setCount(t, "2"); }, 1, true},
        {"count not a number",
         [&](PersistenceTest& t) { setCount(t, "x_" + detail::GetMd5Hash("x")); }, 1, false},
        {"end marker",
         [&](PersistenceTest& t) {
             // The last five units are replaced, not removed. The text before them is intact, so
             // its digest matches and the image loads with one warning.
             const std::u16string c = lastChunk(t);
             t.SetChunk(1, c.substr(0, c.size() - 5) + u"<<<<<");
         },
         1, true},
        {"marker removed",
         [&](PersistenceTest& t) {
             const std::u16string c = lastChunk(t);
             // With the marker gone, the chunk's last five units are bank text. Besides the
             // missing marker, the digest now fails too.
             t.SetChunk(1, c.substr(0, c.size() - 5));
         },
         2, false},
        {"shorter than the marker",
         [&](PersistenceTest& t) {
             // A sound count of 1 keeps the count check quiet; the two units left in chunk 0
             // cannot even hold the five-unit marker.
             setCount(t, "1_" + detail::GetMd5Hash("1"));
             t.SetChunk(0, u"ab");
         },
         1, false},
        {"missing chunk",
         [](PersistenceTest& t) {
             engine::PlatformPrefs::DeleteKey(detail::ChunkName(0, t.keys));
             engine::PlatformPrefs::Save();
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own empty store, so damage from one cannot reach the next.
        engine::ScopedMemoryPrefs fresh;
        Restart();
        // 12000 units pass the 10000 limit, giving the two chunks that the damage functions rely
        // on.
        V::SetString("pad", std::string(12000, 'p'));
        V::SetInt("Level", 9);
        V::Save();
        ASSERT_TRUE(HasChunk(1));
        c.damage(*this);
        EXPECT_FALSE(V::InspectStoredImage().Healthy());
        // Clears whatever was logged before this point, so the count below belongs to the one
        // forced load.
        log.Clear();
        Restart();
        V::ForceLoadPrefs();
        EXPECT_EQ(Warnings(), c.warnings);
        EXPECT_EQ(Loaded(), c.loads);
        // Two keys make four rows, last index 3; a refused image leaves no partial rows behind.
        EXPECT_EQ(Bank().LastIndex(), c.loads ? 3 : -1);
    }
}

TEST_F(PersistenceTest, ForceLoadMergesTheStoredImageIntoTheBank) {
    V::SetInt("a", 1);
    V::SetInt("b", 2);
    V::Save();
    V::SetInt("a", 100);
    V::DeleteKey("b");
    V::SetInt("c", 3);
    // Stored rows win over those in the bank: a goes from 100 back to 1 and the deleted b returns.
    // Rows the image does not have, such as c, stay.
    V::ForceLoadPrefs();
    EXPECT_EQ(V::GetInt("a"), 1);
    EXPECT_EQ(V::GetInt("b"), 2);
    EXPECT_EQ(V::GetInt("c"), 3);
    EXPECT_TRUE(log.Lines().empty());
}

// A flush that dies half way leaves the previous image whole.
TEST_F(PersistenceTest, InterruptedSaveKeepsThePreviousImage) {
    const auto file = dataDir / "prefs.sqlite3";
    auto backend = std::make_unique<engine::SqlitePrefsBackend>(file);
    // Kept because the backend is moved into the store on the next line; it is valid as long as
    // that store stays installed.
    auto* sqlite = backend.get();
    engine::PlatformPrefs::Install(std::make_shared<engine::PrefsStore>(std::move(backend)));
    V::SetString("progress", std::string(15000, 'a'));
    V::Save();

    // The 30000-unit value needs four chunks and a count, so stopping after the second write
    // leaves the flush half done.
    sqlite->afterEachWrite = [](size_t written) {
        if (written == 2)
            throw std::runtime_error("power cut");
    };
    V::SetString("progress", std::string(30000, 'b'));
    V::Save();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "<Vaultkeep Error>: the save was not written: power cut"));

    // Opens the file afresh, as a new process would, to see what was really committed and not what
    // the first store still holds in memory.
    engine::PlatformPrefs::Install(
        std::make_shared<engine::PrefsStore>(std::make_unique<engine::SqlitePrefsBackend>(file)));
    Restart();
    EXPECT_EQ(V::GetString("progress"), std::string(15000, 'a'));
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PersistenceTest, InspectionNamesTheDamagedRecordAndCheck) {
    V::SetInt("a", 1);
    V::Save();
    StoredImageReport healthy = V::InspectStoredImage();
    EXPECT_TRUE(healthy.Healthy());
    ASSERT_EQ(healthy.rows.size(), 2u);
    EXPECT_EQ(healthy.rows[0].name, "int$a");

    std::u16string chunk = Chunk(0);
    // Changes the content but leaves the marker and the count alone, so exactly one check fails.
    chunk[3] ^= 1;
    SetChunk(0, chunk);
    StoredImageReport damaged = V::InspectStoredImage();
    EXPECT_FALSE(damaged.loads);
    ASSERT_EQ(damaged.problems.size(), 1u);
    EXPECT_EQ(damaged.problems[0].record, "chunk record 0 (rsv_line0)");
    EXPECT_EQ(damaged.problems[0].check, "the digest of the bank text does not match");
    EXPECT_TRUE(HasChunk(0));  // inspection changes nothing

    // The image's own digest is right, but the check row belongs to the text with 1, not 2. The
    // image therefore loads, and the report blames the row, not a chunk.
    StoreStrings(
        {"int$a", "a<¦§¦>{\"data\":2}", "int$a_sys", detail::GetMd5Hash("a<¦§¦>{\"data\":1}")});
    StoredImageReport edited = V::InspectStoredImage();
    EXPECT_TRUE(edited.loads);
    ASSERT_EQ(edited.problems.size(), 1u);
    EXPECT_EQ(edited.problems[0].record, "row 0 (int$a)");
}

}  // namespace
}  // namespace vaultkeep::testing
