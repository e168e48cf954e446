/*
 * Exercises the file side of the preference store: exporting chosen keys to a save file with an
 * optional backup, then importing, cloning, renaming and deleting such files. A typical test sets
 * values through the static store, exports them, simulates a new process and imports, so that the
 * values read back must have travelled through the file. The two ways of restarting are not
 * interchangeable: an import merges into a bank that is already loaded but takes the place of one
 * that is not. Other tests put folders or links in the way to force failures, and the last ones
 * step a World to see on which frame a timed request takes effect.
 */
#include <algorithm>
#include <fstream>
#include <sstream>

#include "VaultkeepFixture.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/VaultkeepComponent.h"

namespace vaultkeep::testing {
namespace {

namespace fs = std::filesystem;
using V = Vaultkeep;

// Binary mode keeps the bytes untranslated. A path that cannot be opened gives an empty string,
// not an error, so a comparison of two files proves something only if they are known to exist.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the parent folders first, because an ofstream does not, and replaces whatever the file
// held before.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class SaveFilesTest : public VaultkeepTest {
  protected:
    // Flips the lowest bit of the middle byte, so the length stays the same and only the content
    // is wrong: in a file of 101 bytes, byte 50 changes. The file must exist and not be empty.
    void Corrupt(const fs::path& path) {
        std::string bytes = ReadFile(path);
        bytes[bytes.size() / 2] ^= 0x01;
        WriteFile(path, bytes);
    }
    // A fresh process that has already read its own (empty) preference image.
    void RestartLoaded() {
        Restart();
        // The answer does not matter; the call is made because looking up a key loads the bank.
        // Without it the next import would be the first load and would replace the bank instead of
        // merging.
        V::HasKey("");
    }
};

TEST_F(SaveFilesTest, ExportThenImportIntoAnotherProcess) {
    V::SetFloat("Money", 12.5f);
    V::SetInt("Level", 3);
    V::SetString("Other", "not exported");
    // The key list picks what goes into the file, and the last argument asks for a backup beside
    // it. Nothing is saved to the preferences here, so after the restart the file is the only
    // source of these values.
    V::ExportFile("Profile1.sav", {"Money", "Level"}, true);

    EXPECT_TRUE(fs::is_regular_file(Saves() / "profile1.sav"));
    EXPECT_TRUE(fs::is_regular_file(Saves() / "profile1.bak"));
    EXPECT_EQ(ReadFile(Saves() / "profile1.sav"), ReadFile(Saves() / "profile1.bak"));
    EXPECT_TRUE(V::DoLocalFileExist("Profile1.sav", false));

    Restart();
    // The name is given in a third spelling, which still finds profile1.sav because the file name
    // is lower-cased on import as well as on export.
    EXPECT_EQ(V::ImportFile("PROFILE1.sav", false), ImportResult::Loaded);
    EXPECT_EQ(V::GetFloat("Money"), 12.5f);
    EXPECT_EQ(V::GetInt("Level"), 3);
    EXPECT_FALSE(V::HasKey("Other"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveFilesTest, ExportCreatesSubFoldersAndLowerCasesOnlyTheFileName) {
    V::SetInt("stage", 3);
    V::ExportFile("Levels/Level3.dat", {"stage"}, false);
    EXPECT_TRUE(fs::is_regular_file(Saves() / "Levels" / "level3.dat"));
    EXPECT_FALSE(fs::exists(Saves() / "Levels" / "level3.bak"));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Saves() / "Levels"), fs::directory_iterator()),
              1);
}

// Covers both ways to end up with nothing to write: a key that has no value, and an empty key
// list. Neither may leave an empty file or an empty backup behind.
TEST_F(SaveFilesTest, ExportOfKeysWithoutValuesWritesNothing) {
    V::SetInt("a", 1);
    V::ExportFile("none.sav", {"missing"}, true);
    V::ExportFile("none.sav", {}, true);
    EXPECT_FALSE(fs::exists(Saves() / "none.sav"));
    EXPECT_FALSE(fs::exists(Saves() / "none.bak"));
}

TEST_F(SaveFilesTest, ExportWithKindsTakesExactlyThoseEntries) {
    V::SetInt("Level", 2);
    V::SetFloat("Level", 0.5f);
    V::SetString("Name", "x");
    // The two lists pair up by position: Level is taken as a float and Name as a string. The int
    // also stored under Level has to stay out of the file.
    V::ExportFile("k.sav", {"Level", "Name"}, {KeyEx::kFloat, KeyEx::kString}, false);
    RestartLoaded();
    EXPECT_EQ(V::ImportFile("k.sav", false), ImportResult::Loaded);
    // Each value takes two rows, one named kind$key and a companion with the suffix _sys, so two
    // exported entries give four rows. No int$Level appears.
    EXPECT_EQ(RowNames(),
              (std::vector<std::string>{"flo$Level", "flo$Level_sys", "str$Name", "str$Name_sys"}));
}

// An export by kinds before the first load must not replace the file with an empty image.
TEST_F(SaveFilesTest, ExportWithKindsBeforeTheFirstLoadLoadsFirst) {
    V::SetInt("Level", 2);
    V::Save();
    Restart();
    // This export is the first use of the store after the restart, so it has to load the saved
    // bank itself before it can find Level.
    V::ExportFile("k.sav", {"Level"}, {KeyEx::kInt}, false);
    RestartLoaded();
    // The saved image holds Level as well, so it is the Loaded code that shows the file was
    // written with real content.
    EXPECT_EQ(V::ImportFile("k.sav", false), ImportResult::Loaded);
    EXPECT_EQ(V::GetInt("Level"), 2);
}

class SaveFileKeysTest : public SaveFilesTest,
                         public ::testing::WithParamInterface<VaultkeepConfig> {};

// The file is the scrambled text in UTF-8, a lone surrogate as its three-byte form: no
// marker, no byte-order mark, and every unit reads back.
TEST_P(SaveFileKeysTest, FileHoldsTheScrambledTextLosslessly) {
    V::Configure(GetParam());
    // The bytes ED B0 80 are the lone surrogate U+DC00 in three-byte form, which strict UTF-8
    // forbids. The emoji beside it is a proper surrogate pair, so both cases go through the same
    // text.
    V::SetString("name", "text \xED\xB0\x80 😀");
    V::ExportFile("p.sav", {"name"}, false);
    const std::string bytes = ReadFile(Saves() / "p.sav");
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const auto units = engine::TryFromUtf8(bytes);
    ASSERT_TRUE(units.has_value());
    // The marker is five UTF-16 units long, hence the 5. Text with fewer units would make substr
    // throw and fail the test.
    EXPECT_NE(units->substr(units->size() - 5), u"<¦@¦>");
    // Only this key pair is expected to leave unpaired surrogates in the scrambled text itself,
    // which is what makes the three-byte form necessary in the file. For the other pair nothing is
    // claimed.
    if (GetParam().key1 == SURROGATE_KEYS.key1) {
        EXPECT_FALSE(engine::IsWellFormedUtf16(*units));
    }

    Restart();
    EXPECT_EQ(V::ImportFile("p.sav", false), ImportResult::Loaded);
    EXPECT_EQ(V::GetString("name"), "text \xED\xB0\x80 😀");
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveFileKeysTest, ::testing::Values(TEST_KEYS, SURROGATE_KEYS),
                         KeyPairName);

// Sets up one file for each kind of damage: good has an intact backup, both has a damaged one,
// nobak has none, and lost has a backup but no main file.
TEST_F(SaveFilesTest, ImportResultCodes) {
    V::SetInt("Level", 5);
    V::ExportFile("good.sav", {"Level"}, true);
    V::ExportFile("both.sav", {"Level"}, true);
    V::ExportFile("nobak.sav", {"Level"}, false);
    Corrupt(Saves() / "good.sav");
    Corrupt(Saves() / "both.sav");
    Corrupt(Saves() / "both.bak");
    Corrupt(Saves() / "nobak.sav");
    fs::copy_file(Saves() / "good.bak", Saves() / "lost.bak");

    struct Case {
        const char* file;
        bool checkForBackup;
        ImportResult code;
    };
    // The same file gives different codes depending on the flag: both.sav is FileDamaged when the
    // backup is not consulted and BackupDamaged when it is. An absent file likewise moves from
    // NoFile to NoBackup.
    const Case cases[] = {
        {"absent.sav", false, ImportResult::NoFile},
        {"absent.sav", true, ImportResult::NoBackup},
        {"good.sav", false, ImportResult::FileDamaged},
        {"nobak.sav", true, ImportResult::NoBackup},
        {"both.sav", true, ImportResult::BackupDamaged},
        {"both.sav", false, ImportResult::FileDamaged},
    };
    for (const Case& c : cases) {
        RestartLoaded();
        EXPECT_EQ(V::ImportFile(c.file, c.checkForBackup), c.code) << c.file;
        // A last index of -1 means the bank is empty, so a failed import has let no part of a
        // damaged file in.
        EXPECT_EQ(Bank().LastIndex(), -1) << c.file;
    }
    EXPECT_TRUE(log.Lines().empty());

    // This loop has to come after the table above: importing with the backup repairs good.sav on
    // disk, and the FileDamaged case would then no longer hold.
    for (const char* file : {"good.sav", "lost.sav"}) {
        RestartLoaded();
        EXPECT_EQ(V::ImportFile(file, true), ImportResult::Loaded) << file;
        EXPECT_EQ(V::GetInt("Level"), 5) << file;
        // The backup was copied over the damaged or missing file.
        EXPECT_EQ(V::ImportFile(file, false), ImportResult::Loaded) << file;
    }
}

// Shows how the state of the bank decides what an import does. The saved image holds a and b,
// while the file holds only a.
TEST_F(SaveFilesTest, ImportMergesIntoALoadedBankAndReplacesAnUnloadedOne) {
    V::SetInt("a", 1);
    V::ExportFile("a.sav", {"a"}, false);
    V::SetInt("b", 2);
    V::Save();

    Restart();
    ASSERT_EQ(V::ImportFile("a.sav", false), ImportResult::Loaded);
    EXPECT_FALSE(V::HasKey("b"));  // the file was the first load

    Restart();
    // Setting a value loads the saved image first, so b is already in memory when the file
    // arrives, and the import adds to the bank without dropping b or c.
    V::SetInt("c", 3);
    ASSERT_EQ(V::ImportFile("a.sav", false), ImportResult::Loaded);
    EXPECT_TRUE(V::HasKey("a") && V::HasKey("b") && V::HasKey("c"));
}

TEST_F(SaveFilesTest, NamesOutsideTheSaveFolderAreRefused) {
    V::SetInt("a", 1);
    fs::create_directories(Saves());
    // A link inside the save folder that leads out of it. The name link/escape.sav contains no
    // dots to climb with, so the path has to be resolved to see where it ends.
    fs::create_symlink(dataDir, Saves() / "link");
    for (std::string name :
         {"../escape.sav", "sub/../../escape.sav", "/tmp/escape.sav", "link/escape.sav"}) {
        SCOPED_TRACE(name);
        // The literal only marks the absolute case. It is replaced by a path in the test's own
        // folder, so the checks below look exactly where a wrong write would land.
        if (name[0] == '/')
            name = (dataDir / "escape.sav").string();
        log.Clear();
        V::ExportFile(name, {"a"}, true);
        EXPECT_FALSE(fs::exists(dataDir / "escape.sav"));
        EXPECT_FALSE(fs::exists(dataDir / "escape.bak"));
        // One refused export logs one error, although a backup was asked for too. The log was
        // cleared just before, so earlier rounds do not count.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        // Puts a file where the name leads, so the calls below cannot fail merely because there is
        // nothing there.
        WriteFile(dataDir / "escape.sav", "x");
        // A refused name gives NoFile even with the backup flag set, unlike an absent file inside
        // the folder, which gives NoBackup.
        EXPECT_EQ(V::ImportFile(name, true), ImportResult::NoFile);
        EXPECT_FALSE(V::DoLocalFileExist(name, true));
        EXPECT_FALSE(V::CloneSaveFile(name, "copy.sav"));
        EXPECT_FALSE(V::RenameSaveFile(name, "moved.sav"));
        V::DeleteSaveFile(name);
        EXPECT_TRUE(fs::exists(dataDir / "escape.sav"));
        // Removed again so that the next name's export is checked against a folder without the
        // file.
        fs::remove(dataDir / "escape.sav");
    }
    EXPECT_FALSE(fs::exists(Saves() / "copy.sav"));
    EXPECT_FALSE(fs::exists(Saves() / "moved.sav"));
}

// A backup stands in for its file: it is written only once the file was, and a name that
// names no file (it once wrote "Saves/.bak") is refused like a name outside the folder.
TEST_F(SaveFilesTest, ABackupIsWrittenOnlyAfterItsFileAndEmptyNamesAreRefused) {
    V::SetInt("a", 1);
    // A folder with the file's name makes the write of the main file fail, while the path of the
    // backup stays free to be written.
    fs::create_directories(Saves() / "slot.sav");
    log.Clear();
    V::ExportFile("slot.sav", {"a"}, true);
    EXPECT_FALSE(fs::exists(Saves() / "slot.bak"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("cannot write"), std::string::npos) << log.Lines()[0].text;

    for (const std::string name : {"", "Levels/", ".", "Levels/.."}) {
        SCOPED_TRACE(name);
        log.Clear();
        V::ExportFile(name, {"a"}, true);
        V::ExportFile(name, {"a"}, {KeyEx::kInt}, true);
        EXPECT_FALSE(fs::exists(Saves() / ".bak"));
        EXPECT_FALSE(fs::exists(Saves() / "Levels" / ".bak"));
        EXPECT_FALSE(fs::exists(Saves() / "..bak"));
        // One line for each of the two exports, by keys and by keys with kinds: both forms have to
        // refuse the name.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_NE(log.Lines()[0].text.find("names no file; refused"), std::string::npos)
            << log.Lines()[0].text;
        EXPECT_EQ(V::ImportFile(name, false), V::ImportFile(name, true));
        EXPECT_FALSE(V::DoLocalFileExist(name, true));
    }
}

// The same on the writing side of a copy or a move: whatever the name, nothing lands
// outside the save folder and the source stays where it was.
TEST_F(SaveFilesTest, TargetNamesOutsideTheSaveFolderAreRefused) {
    // Moves the data folder one level down so that even a name climbing two levels stays in sight:
    // from dataDir/data/Saves, ../../out.sav lands in dataDir, which the listing below walks.
    const fs::path data = dataDir / "data";
    engine::Application::SetPersistentDataPath(data);
    V::SetInt("a", 1);
    V::ExportFile("inside.sav", {"a"}, true);
    // With sub present, names such as sub/../../out.sav pass through a folder that really exists.
    fs::create_directories(data / "Saves" / "sub");
    const std::string names[] = {
        "../out.sav", "../../out.sav", "sub/../../out.sav",           "./../../out.sav",
        "..",         "sub/../..",     (dataDir / "out.sav").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        V::ExportFile(name, {"a"}, true);
        V::ExportFile(name, {"a"}, {KeyEx::kInt}, true);
        EXPECT_FALSE(V::CloneSaveFile("inside.sav", name));
        EXPECT_FALSE(V::RenameSaveFile("inside.sav", name));
        EXPECT_TRUE(V::DoLocalFileExist("inside.sav", false));
    }
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir))
        entries.push_back(entry.path().lexically_relative(dataDir).string());
    // Directory iteration has no fixed order, so the entries are sorted before they are compared
    // with the full expected list.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"data", "data/Saves", "data/Saves/inside.bak",
                                                 "data/Saves/inside.sav", "data/Saves/sub"}));
}

TEST_F(SaveFilesTest, CloneCopiesTheFileAndItsBackup) {
    V::SetInt("a", 1);
    V::ExportFile("a.sav", {"a"}, true);
    EXPECT_TRUE(V::CloneSaveFile("a.sav", "B.sav"));
    EXPECT_EQ(ReadFile(Saves() / "b.sav"), ReadFile(Saves() / "a.sav"));
    EXPECT_EQ(ReadFile(Saves() / "b.bak"), ReadFile(Saves() / "a.bak"));

    EXPECT_FALSE(V::CloneSaveFile("gone.sav", "c.sav"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "<MISSING FILE ERROR>:gone.sav could not be cloned because it "
                             "doesn't exist."));
    EXPECT_FALSE(fs::exists(Saves() / "c.sav"));

    // The same backup for both names: nothing more to copy.
    EXPECT_TRUE(V::CloneSaveFile("a.sav", "a.dat"));
    EXPECT_TRUE(fs::exists(Saves() / "a.dat"));

    // A backup that cannot be written: the main file is copied, the call reports failure.
    fs::create_directories(Saves() / "d.bak");
    // False therefore does not mean that nothing changed: the main file may already have been
    // copied.
    EXPECT_FALSE(V::CloneSaveFile("a.sav", "d.sav"));
    EXPECT_TRUE(fs::exists(Saves() / "d.sav"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "<COPY ERROR>:a.sav might not have been cloned because it doesn't "
                             "exist or is being used by another process."));
}

TEST_F(SaveFilesTest, RenameMovesTheFileAndItsBackupButNeverOntoAnotherFile) {
    V::SetInt("a", 1);
    V::ExportFile("a.sav", {"a"}, true);
    const std::string content = ReadFile(Saves() / "a.sav");
    EXPECT_TRUE(V::RenameSaveFile("a.sav", "B.sav"));
    EXPECT_FALSE(fs::exists(Saves() / "a.sav"));
    EXPECT_FALSE(fs::exists(Saves() / "a.bak"));
    EXPECT_EQ(ReadFile(Saves() / "b.sav"), content);
    EXPECT_TRUE(fs::exists(Saves() / "b.bak"));

    EXPECT_FALSE(V::RenameSaveFile("a.sav", "c.sav"));

    // Occupies the target name. The rename must refuse it instead of overwriting, and b.sav has to
    // stay.
    V::ExportFile("c.sav", {"a"}, false);
    EXPECT_FALSE(V::RenameSaveFile("b.sav", "c.sav"));
    EXPECT_TRUE(fs::exists(Saves() / "b.sav"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "<Vaultkeep Error>: b.sav was not renamed because c.sav already "
                             "exists."));
    // Lower-cased, the target is b.sav itself, so the rule against existing targets must not stop
    // this call.
    EXPECT_TRUE(V::RenameSaveFile("b.sav", "B.SAV"));  // the same file
    EXPECT_TRUE(fs::exists(Saves() / "b.sav"));
}

TEST_F(SaveFilesTest, DeleteRemovesTheFileAndItsBackup) {
    V::SetInt("a", 1);
    V::ExportFile("a.sav", {"a"}, true);
    V::DeleteSaveFile("A.sav");
    EXPECT_FALSE(V::DoLocalFileExist("a.sav", true));
    // The file is already gone; deleting it again must simply do nothing.
    V::DeleteSaveFile("a.sav");
}

TEST_F(SaveFilesTest, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
    V::SetInt("a", 1);
    fs::create_directories(Saves() / "x.sav");
    V::ExportFile("x.sav", {"a"}, false);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    // The one entry is the folder x.sav made above, so the failed write has left no partly written
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Saves()), fs::directory_iterator()), 1);
}

// Lower-casing touches the last path component only, accented letters included, and leaves folder
// names alone. The backup name replaces just the last extension, so x.y.cfg gives x.y.bak, and a
// name without an extension gets one added.
TEST_F(SaveFilesTest, PathRules) {
    struct Case {
        const char* path;
        const char* lower;
        const char* backup;
    };
    const Case cases[] = {
        {"a/B/Profile1.SAV", "a/B/profile1.sav", "a/B/profile1.bak"},
        {"Notes", "notes", "notes.bak"},
        {"x.y.cfg", "x.y.cfg", "x.y.bak"},
        {"/data/Saves/ÉTÉ.Sav", "/data/Saves/été.sav", "/data/Saves/été.bak"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V::PathFileToLowerCase(c.path), c.lower);
        EXPECT_EQ(detail::BackupPath(V::PathFileToLowerCase(c.path), "bak"), c.backup);
    }
}

TEST_F(SaveFilesTest, CleaningTheBank) {
    V::SetInt("Level", 2);
    V::SetFloat("Money", 7);
    V::SetString("Name", "n");
    V::Save();
    // Repeated keys and keys that are not stored are accepted in the list. Both rows of a kept
    // value survive together.
    V::CleanBankExcludingKeys({"Money", "Money", "absent"});
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"flo$Money", "flo$Money_sys"}));
    // RowCount is the size of the table and not the number of rows in use: it is 100 while only
    // two are filled.
    EXPECT_EQ(Bank().RowCount(), 100);
    EXPECT_EQ(V::GetFloat("Money"), 7.0f);

    V::CleanBank();
    EXPECT_EQ(Bank().LastIndex(), -1);
    EXPECT_FALSE(V::HasKey("Level"));  // no reload
    Restart();
    EXPECT_TRUE(V::HasKey("Level"));  // the stored image was untouched
}

TEST_F(SaveFilesTest, DeletingTheStoresRecordsKeepsOtherRecords) {
    // A record written directly to the platform preferences, which the store does not own.
    // DeleteAllVaultkeepKeys has to spare it, while DeleteAll further down removes it too.
    engine::PlatformPrefs::SetString(u"FingerGuide", u"1");
    V::SetInt("Level", 2);
    V::Save();
    V::DeleteAllVaultkeepKeys();
    EXPECT_EQ(Bank().LastIndex(), -1);
    EXPECT_EQ(prefs.Backend().records.size(), 1u);  // flushed: only FingerGuide is left
    EXPECT_TRUE(prefs.Backend().records.count(u"FingerGuide"));
    Restart();
    EXPECT_FALSE(V::HasKey("Level"));

    V::SetInt("Level", 2);
    V::Save();
    V::DeleteAll();
    EXPECT_TRUE(prefs.Backend().records.empty());
    EXPECT_EQ(Bank().LastIndex(), -1);
}

// Starts a timed import from inside a frame's Update, as game code would.
class ImportStarter : public engine::Component {
  public:
    void Update() override {
        if (started)
            return;
        started = true;
        VaultkeepComponent::instance()->StartCoroutine(
            VaultkeepComponent::WaitForImportFile("a.sav", false));
        // Read straight after the start, before another frame can run, to show that the status is
        // set at once. The member begins as Loaded, so seeing Pending proves that it was changed.
        statusAtStart = Vaultkeep::requestStatus;
    }
    bool started = false;
    RequestStatus statusAtStart = RequestStatus::Loaded;
};

TEST_F(SaveFilesTest, TimedRequestsRunTwoFramesLater) {
    engine::World world;
    V::SetInt("Level", 4);
    V::ExportFile("a.sav", {"Level"}, false);
    // Level was exported but never saved, so after this restart only the file holds it.
    RestartLoaded();

    auto* starter = engine::GameObject::Create("starter")->AddComponent<ImportStarter>();
    // The first step starts the request and must leave the bank alone; the import happens during
    // the second.
    world.Step(1.0 / 60);
    EXPECT_EQ(starter->statusAtStart, RequestStatus::Pending);
    EXPECT_EQ(V::requestStatus, RequestStatus::Pending);
    EXPECT_FALSE(V::HasKey("Level"));
    world.Step(1.0 / 60);
    EXPECT_EQ(V::requestStatus, RequestStatus::Loaded);
    EXPECT_EQ(V::GetInt("Level"), 4);

    V::SetInt("Level", 5);
    VaultkeepComponent::instance()->StartCoroutine(VaultkeepComponent::WaitForSave());
    EXPECT_EQ(V::requestStatus, RequestStatus::Pending);
    world.Step(1.0 / 60);
    // The export above wrote no preference records, so the store is empty until the save runs on
    // the second step and writes its two.
    EXPECT_TRUE(prefs.Backend().records.empty());
    world.Step(1.0 / 60);
    EXPECT_EQ(prefs.Backend().records.size(), 2u);
    // A timed save leaves the status at Pending even when it is done, so the status cannot be used
    // to wait for it.
    EXPECT_EQ(V::requestStatus, RequestStatus::Pending);
}

TEST_F(SaveFilesTest, TimedImportLeavesItsFailureCode) {
    engine::World world;
    VaultkeepComponent::instance()->StartCoroutine(
        VaultkeepComponent::WaitForImportFile("missing.sav", true));
    world.Step(1.0 / 60);
    EXPECT_EQ(V::requestStatus, RequestStatus::Pending);
    world.Step(1.0 / 60);
    // The request status carries the import code as a number: an absent file with the backup
    // allowed gives 3, as ImportResult::NoBackup does.
    EXPECT_EQ(static_cast<int32_t>(V::requestStatus), 3);
}

TEST_F(SaveFilesTest, InstanceIsOneComponentWhileItsObjectLives) {
    engine::World world;
    using C = VaultkeepComponent;
    C* first = C::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(C::instance(), first);
    engine::GameObject::Destroy(first->gameObject());
    world.Step(1.0 / 60);
    C* second = C::instance();
    ASSERT_NE(second, nullptr);
    // Checks that the object is alive instead of comparing addresses, since a new component may be
    // given the memory of the old one.
    EXPECT_FALSE(second->gameObject()->IsDestroyed());

    auto* own = engine::GameObject::Create("own")->AddComponent<C>();
    // An explicitly set component takes over even though the previous one is still alive.
    C::SetInstance(own);
    EXPECT_EQ(C::instance(), own);
}

}  // namespace
}  // namespace vaultkeep::testing
