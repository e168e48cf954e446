#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/DataFolderLock.h"
#include "engine/Subscription.h"
#include "vaultkeep/StoredImageReport.h"

namespace vaultkeep::tool {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
// A writing command while a running game holds the data folder (sysexits' EX_TEMPFAIL:
// try again once the game has quit). Apart from every import result code.
inline constexpr int EXIT_FOLDER_IN_USE = 75;

// What a command does to the data folder: reads it, writes save files only (export), or
// writes the preference store (set, delete, import, records --import).
enum class Access { Read, WriteFiles, WriteStore };

struct ToolOptions {
    std::filesystem::path dataDir;
    // Empty: config/product.json here, else beside the executable's ../../config/.
    std::filesystem::path productFile;
    std::filesystem::path executable;
};

// The vaultkeep commands over one data folder: its preference store (prefs.sqlite3) and
// its save files (Saves/). Results go to `out`, messages and the store's log to `err`.
// Commands that write refuse to run over a stored image that does not load, so the tool
// never replaces a damaged image that might still be repaired. A command that writes the
// store holds the data folder shared (so never beside a running game, which holds it
// whole) and does its load, change and save in one transaction of the store, so that two
// tools at once cannot lose each other's writes.
class VaultkeepTool {
  public:
    VaultkeepTool(std::ostream& out, std::ostream& err);
    VaultkeepTool(const VaultkeepTool&) = delete;
    VaultkeepTool& operator=(const VaultkeepTool&) = delete;

    // Installs the store and, when needed, the product's scramble keys. EXIT_OK, or (after
    // a message) EXIT_FAILED or EXIT_FOLDER_IN_USE.
    int Open(const ToolOptions& options, Access access, bool needsKeys);

    int Dump();
    int Get(const std::string& kind, const std::string& key);
    // VALUE is the text itself for str, unless strAsJson; else the value's JSON text.
    int Set(const std::string& kind, const std::string& key, const std::string& value,
            bool strAsJson = false);
    int Delete(const std::string& key);
    int Export(const std::string& file, const std::vector<std::string>& keys, bool backup);
    int Import(const std::string& file, bool backup);
    int Records();
    int ImportRecords(const std::string& file);
    // The records kept from damaged images in the data folder, or what one of them holds.
    int ListDamaged();
    int ShowDamaged(const std::string& file);

  private:
    bool ImageLoads();
    // Says why and returns true for a key name that collides with the store's own rows.
    bool KeyNameRefused(const std::string& key);
    // The same for an image (of a save file, or of records to write) that holds such rows.
    bool CollidingRowsRefused(const StoredImageReport& report, const std::string& what);
    std::filesystem::path FindProductFile(const ToolOptions& options);

    std::ostream& out;
    std::ostream& err;
    std::filesystem::path dataDir;
    std::optional<engine::DataFolderLock> folderLock;
    bool keysConfigured = false;
    bool logMuted = false;
    int errors = 0;
    int warnings = 0;
    engine::Subscription logSink;  // last: ended before what it counts
};

}  // namespace vaultkeep::tool
