/*
 * Carries out the commands of a command-line tool over one data folder, each returning the
 * process's exit status. Open must succeed first: it sets the process-wide data path, installs the
 * preference store and, where wanted, configures the scramble keys that the commands then reach
 * through static Vaultkeep calls. Set, Delete, Export and Import first check that the stored image
 * loads and refuse to go on if it does not. The store's failures arrive largely as log lines, so a
 * sink counts them and commands turn the counts into their status. ImportRecords and the
 * damaged-image commands work on raw records instead.
 */
#include "VaultkeepTool.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ToolJson.h"
#include "ToolValues.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/SqlitePrefsBackend.h"
#include "vaultkeep/DamagedImages.h"
#include "vaultkeep/PrefsRecordsJson.h"
#include "vaultkeep/Vaultkeep.h"

namespace vaultkeep::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* PREFS_FILE = "prefs.sqlite3";
constexpr const char* PRODUCT_FILE = "config/product.json";

// Puts quotes around the text without escaping what is inside, so the result is for messages only;
// JSON output goes through JsonText.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a new one. The last return serves only a value outside the listed ones.
const char* ImportMeaning(ImportResult result) {
    switch (result) {
        case ImportResult::Loaded:
            return "loaded";
        case ImportResult::NoFile:
            return "the file does not exist";
        case ImportResult::FileDamaged:
            return "the file fails its checks";
        case ImportResult::NoBackup:
            return "the file is missing or fails its checks, and there is no backup";
        case ImportResult::BackupDamaged:
            return "the file is missing or fails its checks, and so does its backup";
        case ImportResult::StoreDamaged:
            return "the stored image is damaged";
    }
    return "unknown result";
}

// The message for a key name whose rows would be another key's check rows, or empty.
std::string KeyNameCollision(const std::string& key) {
    // For Money_sys the owner is Money. The sentence carries no program prefix and no newline,
    // because one caller puts it after its own prefix and the other after the words "holds".
    const auto owner = KeyNameCollidesWith(key);
    if (!owner)
        return {};
    return "the key name " + Quoted(key) +
           " ends with \"_sys\": its rows would be the check "
           "rows of " +
           Quoted(*owner) + ", which the store keeps for itself";
}

}  // namespace

// Callers ask this before they change anything, which is what makes the words "nothing was
// written" true.
bool VaultkeepTool::KeyNameRefused(const std::string& key) {
    const std::string collision = KeyNameCollision(key);
    if (collision.empty())
        return false;
    err << "vaultkeep: " << collision << "; nothing was written\n";
    return true;
}

// Rows of such keys came from edited data or earlier tools; writing them would undo the
// check rows of the keys they collide with.
bool VaultkeepTool::CollidingRowsRefused(const StoredImageReport& report, const std::string& what) {
    if (report.collidingKeys.empty())
        return false;
    // One colliding key is enough to refuse the whole image, so only the first is named; others
    // may remain after that one is dealt with.
    err << "vaultkeep: " << what << " holds " << KeyNameCollision(report.collidingKeys.front())
        << "; nothing was written\n";
    return true;
}

// The sink keeps a pointer to this object, so the object must not be copied or moved while
// subscribed, and the subscription has to end before the members it uses.
VaultkeepTool::VaultkeepTool(std::ostream& out, std::ostream& err) : out(out), err(err) {
    logSink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& text) {
        // Muted lines are neither printed nor counted, so a trial read made under logMuted cannot
        // change the command's exit status.
        if (logMuted)
            return;
        if (level == engine::LogLevel::Error) {
            ++errors;
            // Inside the lambda a plain err would name the constructor's parameter, which is not
            // captured; this-> reaches the member.
            this->err << "error: ";
        } else if (level == engine::LogLevel::Warning) {
            this->err << "warning: ";
        }
        // Tests for a prefix: rfind with position 0 can match only at the start. The counter
        // follows this prefix, not the level, so an ordinary Warning line is printed but not
        // counted, and an Error line with the prefix raises both counters.
        if (text.rfind("<Hack_Error>:", 0) == 0)
            ++warnings;
        this->err << text << "\n";
    });
}

// A file named by the user is returned without a check, so a wrong name shows up as a load error
// instead of being quietly replaced by a default. An empty result means that no candidate exists.
fs::path VaultkeepTool::FindProductFile(const ToolOptions& options) {
    if (!options.productFile.empty())
        return options.productFile;
    fs::path here = fs::path(PRODUCT_FILE);
    std::error_code ec;
    if (fs::exists(here, ec))
        return here;
    // For an executable /p/bin/x/vaultkeep this gives /p/bin/x/../../config/product.json, which is
    // returned as /p/config/product.json. An empty executable path would turn it into a path
    // relative to the current folder, hence the test below.
    const fs::path beside = options.executable.parent_path() / "../.." / PRODUCT_FILE;
    if (!options.executable.empty() && fs::exists(beside, ec))
        return beside.lexically_normal();
    return {};
}

// The steps depend on their order: the folder must exist before it is locked, and the lock must be
// held before the store is opened, so that what is loaded cannot go stale under a game that starts
// meanwhile. Keys come last, as only some commands need them.
int VaultkeepTool::Open(const ToolOptions& options, Access access, bool needsKeys) {
    const bool writes = access != Access::Read;
    std::error_code ec;
    if (options.dataDir.empty()) {
        err << "vaultkeep: --data-dir must name a folder\n";
        return EXIT_FAILED;
    }
    if (!fs::is_directory(options.dataDir, ec)) {
        // Something other than a folder under this name is told apart from nothing at all, since
        // only the second can be cured by creating the folder.
        if (fs::exists(options.dataDir, ec)) {
            err << "vaultkeep: the data folder " << options.dataDir.string()
                << " is not a folder\n";
            return EXIT_FAILED;
        }
        // Reads must leave the disk as it was, so only writing commands go on to create the
        // folder. Export counts as writing here.
        if (!writes) {
            err << "vaultkeep: the data folder " << options.dataDir.string() << " does not exist\n";
            return EXIT_FAILED;
        }
        fs::create_directories(options.dataDir, ec);
        if (ec) {
            err << "vaultkeep: cannot create the data folder " << options.dataDir.string() << ": "
                << ec.message() << "\n";
            return EXIT_FAILED;
        }
    }
    engine::Application::SetPersistentDataPath(options.dataDir);
    dataDir = options.dataDir;

    // Only store writers take the lock; reads and export can run beside a game. The lock is kept
    // in a member, so it lasts beyond Open until the tool is destroyed.
    if (access == Access::WriteStore) {
        try {
            folderLock.emplace(engine::DataFolderLock::Acquire(
                options.dataDir, engine::DataFolderLock::Mode::Shared,
                engine::DataFolderLock::SHORT_PATIENCE));
            // Explains the pause to the user; nothing is said when the lock was had at once.
            if (folderLock->waited().count() > 0)
                err << "vaultkeep: waited " << engine::DescribeWait(folderLock->waited())
                    << " for the game holding the data folder " << options.dataDir.string()
                    << " to let go\n";
        } catch (const engine::DataFolderLockError& e) {
            // A lock held by someone else is worth a retry and gets its own status, 75. A failure
            // to take the lock for another reason is an ordinary failure, 1.
            if (!e.held()) {
                err << "vaultkeep: " << e.what() << "\n";
                return EXIT_FAILED;
            }
            err << "vaultkeep: " << e.what() << ", which keeps its saves in memory and would "
                << "undo this change; nothing was written (try again once the game has quit)\n";
            return EXIT_FOLDER_IN_USE;
        }
    }

    const fs::path prefsFile = options.dataDir / PREFS_FILE;
    try {
        // A read leaves a data folder without a store as it found it.
        if (!writes && !fs::exists(prefsFile, ec)) {
            // The memory backend starts empty, so a read command sees a store without records and
            // no database file is created. An export does not come this way, even when the file is
            // missing, because it counts as writing.
            engine::PlatformPrefs::Install(std::make_shared<engine::PrefsStore>(
                std::make_unique<engine::MemoryPrefsBackend>()));
        } else {
            auto backend = std::make_unique<engine::SqlitePrefsBackend>(prefsFile);
            // What the command loads is what it saves over: no other writer in between.
            if (access == Access::WriteStore)
                backend->BeginWriteTransaction();
            engine::PlatformPrefs::Install(
                std::make_shared<engine::PrefsStore>(std::move(backend)));
        }
    } catch (const std::exception& e) {
        // Covers both opening the database and starting the write transaction; either one leaves
        // no usable store, so the command must not run.
        err << "vaultkeep: " << e.what() << "\n";
        return EXIT_FAILED;
    }

    // Raw records need no keys, but with them the tool can check the image they make.
    const bool wantsKeys = needsKeys || access == Access::WriteStore;
    // There are three cases: keys required (most commands), keys merely useful (records --import,
    // which writes the store without needing them), and keys not wanted (plain records), which
    // ends here.
    if (!wantsKeys)
        return EXIT_OK;
    const fs::path product = FindProductFile(options);
    // Missing keys stop only a command that needs them. Otherwise keysConfigured stays false and
    // ImportRecords skips its check of the resulting image.
    if (product.empty() && !needsKeys)
        return EXIT_OK;
    if (product.empty()) {
        err << "vaultkeep: cannot find " << PRODUCT_FILE << " (looked in the current folder and "
            << "beside the executable); name it with --product FILE\n";
        return EXIT_FAILED;
    }
    try {
        Vaultkeep::Configure(VaultkeepConfig::FromProductFile(product));
        // Set only once Configure has returned, so a configuration that throws leaves it false.
        keysConfigured = true;
    } catch (const engine::ConfigError& e) {
        // A faulty product file is treated like an absent one when the keys are only useful, and
        // without a message.
        if (!needsKeys)
            return EXIT_OK;
        err << "vaultkeep: " << e.what() << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// The guard that commands run before changing or exporting anything. It inspects the image and
// reports, and leaves the repair to the user.
bool VaultkeepTool::ImageLoads() {
    const StoredImageReport report = Vaultkeep::InspectStoredImage();
    if (report.loads)
        return true;
    err << "vaultkeep: the stored image is damaged and was left as it is (`vaultkeep dump` "
           "says what is wrong)\n";
    return false;
}

// Rows go to the output only if the image loads, while problems are listed in either case. The
// status comes from Healthy(), not from loads, so the output alone does not tell whether the image
// passed.
int VaultkeepTool::Dump() {
    const StoredImageReport report = Vaultkeep::InspectStoredImage();
    if (report.loads) {
        out << "[";
        for (size_t i = 0; i < report.rows.size(); ++i) {
            nlohmann::ordered_json row{
                {"row", i}, {"name", report.rows[i].name}, {"text", report.rows[i].text}};
            // Writes the array by hand to keep one row on each line: the separator goes before
            // every row but the first, and with no rows the output is [].
            out << (i ? ",\n " : "") << JsonText(row);
        }
        out << "]\n";
    }
    for (auto& problem : report.problems)
        err << "vaultkeep: damaged image: " << problem.record << ": " << problem.check << "\n";
    return report.Healthy() ? EXIT_OK : EXIT_FAILED;
}

// An absent key is not a failure in itself: the note goes to the error stream, the default to the
// output, and the status depends on the counters alone.
int VaultkeepTool::Get(const std::string& kindName, const std::string& key) {
    const auto kind = ParseKind(kindName);
    if (!kind) {
        err << "vaultkeep: unknown kind " << Quoted(kindName) << " (kinds: " << KindList() << ")\n";
        return EXIT_USAGE;
    }
    if (!Vaultkeep::HasKey(key, *kind))
        err << "vaultkeep: " << Quoted(key) << " is absent (no " << kindName
            << " value is stored under it); printed the default\n";
    out << GetAsJson(*kind, key) << "\n";
    // This is the one command that also fails on warnings, so a prefixed log line makes the
    // printed value count as unreliable.
    return errors || warnings ? EXIT_FAILED : EXIT_OK;
}

// The kind is parsed before the store is touched, so a mistyped kind gives a usage error whatever
// state the image is in.
int VaultkeepTool::Set(const std::string& kindName, const std::string& key,
                       const std::string& value, bool strAsJson) {
    const auto kind = ParseKind(kindName);
    if (!kind) {
        err << "vaultkeep: unknown kind " << Quoted(kindName) << " (kinds: " << KindList() << ")\n";
        return EXIT_USAGE;
    }
    if (KeyNameRefused(key) || !ImageLoads())
        return EXIT_FAILED;
    try {
        SetFromText(*kind, key, value, strAsJson);
    } catch (const ValueError& e) {
        // Text that does not fit the kind is the caller's mistake, so it ends with the usage
        // status and before any save.
        err << "vaultkeep: cannot read " << Quoted(value) << " as a value of kind " << kindName
            << ": " << e.what() << "\n";
        return EXIT_USAGE;
    }
    // Checked before saving, so that a set which logged an error is not made permanent. The count
    // runs from the tool's construction, so an error logged during Open stops the save too.
    if (errors)
        return EXIT_FAILED;
    Vaultkeep::Save();
    return errors ? EXIT_FAILED : EXIT_OK;
}

int VaultkeepTool::Delete(const std::string& key) {
    if (KeyNameRefused(key) || !ImageLoads())
        return EXIT_FAILED;
    // Asks without a kind, since the deletion is not limited to one kind either. A key that holds
    // nothing is reported as a failure and the save is skipped.
    if (!Vaultkeep::HasKey(key)) {
        err << "vaultkeep: no value is stored under " << Quoted(key) << "\n";
        return EXIT_FAILED;
    }
    Vaultkeep::DeleteKey(key);
    Vaultkeep::Save();
    return errors ? EXIT_FAILED : EXIT_OK;
}

int VaultkeepTool::Export(const std::string& file, const std::vector<std::string>& keys,
                          bool backup) {
    // Every name is checked before anything else, so one refused key means that no file is written
    // at all.
    for (const std::string& key : keys)
        if (KeyNameRefused(key))
            return EXIT_FAILED;
    if (!ImageLoads())
        return EXIT_FAILED;
    bool any = false;
    // Absent keys are tolerated as long as one key holds a value: with A stored and B not, B is
    // reported and the file is still written. If none is stored, the export stops.
    for (const std::string& key : keys) {
        if (Vaultkeep::HasKey(key))
            any = true;
        else
            err << "vaultkeep: no value is stored under " << Quoted(key) << "; left out\n";
    }
    if (!any) {
        err << "vaultkeep: none of the keys holds a value; no file written\n";
        return EXIT_FAILED;
    }
    Vaultkeep::ExportFile(file, keys, backup);
    if (errors)
        return EXIT_FAILED;
    // The path goes through PathFileToLowerCase, so it can differ in case from the FILE argument.
    // Scripts should use the printed path.
    out << Vaultkeep::PathFileToLowerCase(engine::Application::persistentDataPath() + "/Saves/" +
                                          file)
        << "\n";
    return EXIT_OK;
}

// Failures use the numeric value of ImportResult both as the printed line and as the exit status,
// so those enum values are part of the command's interface.
int VaultkeepTool::Import(const std::string& file, bool backup) {
    if (!ImageLoads()) {
        out << static_cast<int>(ImportResult::StoreDamaged) << "\n";
        return static_cast<int>(ImportResult::StoreDamaged);
    }
    // What the import would load: the file, or else (asked for) its backup. A refused name
    // is the import's to report.
    logMuted = true;
    StoredImageReport loaded = Vaultkeep::InspectSaveFile(file);
    // The extension is replaced, not appended: the backup of slot1.sav is slot1.bak. It is looked
    // at only when the file itself does not load, the same order of preference as the import's.
    if (!loaded.loads && backup)
        loaded = Vaultkeep::InspectSaveFile(
            fs::path(file).replace_extension(Vaultkeep::BACKUP_EXTENSION).string());
    // Has to be switched off before the real import below, or that import's errors would be
    // neither shown nor counted.
    logMuted = false;
    if (CollidingRowsRefused(loaded, file)) {
        // Colliding rows have no result code of their own and are reported as a damaged file,
        // before the bank has been changed.
        const auto code = static_cast<int>(ImportResult::FileDamaged);
        out << code << "\n";
        return code;
    }
    // Load the stored image first, as the game has by the time it imports, so the file's
    // rows are merged into it rather than replacing it.
    Vaultkeep::ForceLoadPrefs();
    const ImportResult result = Vaultkeep::ImportFile(file, backup);
    const auto code = static_cast<int>(result);
    // The code is printed before the save and tells of the import alone; an error logged at any
    // point still shows in the exit status.
    out << code << "\n";
    if (result != ImportResult::Loaded) {
        err << "vaultkeep: " << file << ": " << ImportMeaning(result) << "\n";
        return code;
    }
    Vaultkeep::Save();
    return errors ? EXIT_FAILED : EXIT_OK;
}

// Reads the store directly, below the level of the image, so it works without keys and on an image
// that does not load.
int VaultkeepTool::Records() {
    out << RecordsToJson(engine::PlatformPrefs::Store().Records()) << "\n";
    return EXIT_OK;
}

// Does not ask ImageLoads first, unlike the other store writers: putting records back over a
// damaged image is one of its uses. Existing records that the input does not name are not cleared
// here.
int VaultkeepTool::ImportRecords(const std::string& file) {
    std::ostringstream text;
    if (file == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            err << "vaultkeep: cannot read " << file << "\n";
            return EXIT_FAILED;
        }
        text << in.rdbuf();
    }
    // The whole input is parsed before the first record is set, so malformed JSON leaves the store
    // untouched.
    std::vector<engine::PrefsStore::Record> records;
    try {
        records = RecordsFromJson(text.str());
    } catch (const RecordsError& e) {
        err << "vaultkeep: " << file << ": " << e.what() << "\n";
        return EXIT_FAILED;
    }
    auto& store = engine::PlatformPrefs::Store();
    for (auto& record : records) {
        // The type held by each record's value picks the setter, so an integer stays an integer
        // and is not stored as a float. Whatever is neither text nor int32_t goes to SetFloat, so
        // a new alternative in the variant needs its own branch.
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::u16string>)
                    store.SetString(record.name, v);
                else if constexpr (std::is_same_v<T, int32_t>)
                    store.SetInt(record.name, v);
                else
                    store.SetFloat(record.name, v);
            },
            record.value);
    }
    // Records that make up a stored image may hold rows no key may have.
    if (keysConfigured &&
        CollidingRowsRefused(Vaultkeep::InspectStoredImage(), "the image these records make"))
        return EXIT_FAILED;
    // Comes after the image check, which has to see the new records in the store but must be able
    // to stop them from being saved. Here a failure arrives as an exception, not through the error
    // count.
    try {
        store.Save();
    } catch (const std::exception& e) {
        err << "vaultkeep: " << e.what() << "\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

namespace {

// Records of a kept file, or why they cannot be read.
std::optional<std::vector<engine::PrefsStore::Record>> ReadKeptRecords(const fs::path& path,
                                                                       std::string& error) {
    // The error text is set only when nothing is returned; callers must not read it otherwise.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return RecordsFromJson(text.str());
    } catch (const RecordsError& e) {
        error = path.string() + ": " + e.what();
        return std::nullopt;
    }
}

nlohmann::ordered_json RowsJson(const std::vector<StoredImageReport::Row>& rows) {
    // Made an array explicitly, because a default JSON value is null and an empty list of rows
    // should print as [].
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < rows.size(); ++i)
        list.push_back({{"row", i}, {"name", rows[i].name}, {"text", rows[i].text}});
    return list;
}

}  // namespace

// A kept file that cannot be read gets an "error" entry in place of its counts, so one bad file
// does not hide the others. The status is success even when nothing is kept.
int VaultkeepTool::ListDamaged() {
    const std::vector<fs::path> kept = DamagedImages::List(dataDir);
    out << "[";
    for (size_t i = 0; i < kept.size(); ++i) {
        nlohmann::ordered_json entry{{"file", kept[i].filename().string()},
                                     {"path", kept[i].string()}};
        std::string error;
        if (auto records = ReadKeptRecords(kept[i], error)) {
            const StoredImageReport report = Vaultkeep::InspectImageRecords(*records);
            entry["records"] = records->size();
            entry["loads"] = report.loads;
            // For an image that does not load, this counts the rows that could be salvaged;
            // "loads" tells the reader which of the two numbers it is.
            entry["rows"] = report.loads ? report.rows.size() : report.salvagedRows.size();
        } else {
            entry["error"] = error;
        }
        out << (i ? ",\n " : "") << JsonText(entry);
    }
    out << "]\n";
    if (kept.empty())
        err << "vaultkeep: no records of a damaged image are kept in " << dataDir.string() << "\n";
    return EXIT_OK;
}

int VaultkeepTool::ShowDamaged(const std::string& file) {
    // A bare name is looked up in the data folder, as ListDamaged prints it under "file". A name
    // with a slash is taken as a path, so ./x.json means the current folder.
    const fs::path path = file.find('/') == std::string::npos ? dataDir / file : fs::path(file);
    std::string error;
    const auto records = ReadKeptRecords(path, error);
    if (!records) {
        err << "vaultkeep: " << error << "\n";
        return EXIT_FAILED;
    }
    // Inspects the records from the file, not those in the installed store, so the current saves
    // play no part in the result.
    const StoredImageReport report = Vaultkeep::InspectImageRecords(*records);
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const auto& problem : report.problems)
        problems.push_back({{"record", problem.record}, {"check", problem.check}});
    nlohmann::ordered_json shown{
        {"file", path.string()},
        {"loads", report.loads},
        {"problems", problems},
        {"rows", RowsJson(report.loads ? report.rows : report.salvagedRows)}};
    // The field is left out when there is no text, so its absence means that none was recovered.
    if (!report.unscrambledText.empty())
        shown["text"] = report.unscrambledText;
    out << JsonText(shown) << "\n";
    return EXIT_OK;
}

}  // namespace vaultkeep::tool
