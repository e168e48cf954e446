#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vaultkeep::tool {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

struct ToolOptions {
    std::filesystem::path dataDir;
    // Empty: config/product.json here, else beside the executable's ../../config/.
    std::filesystem::path productFile;
    std::filesystem::path executable;
};

// The vaultkeep commands over one data folder: its preference store (prefs.sqlite3) and
// its save files (Saves/). Results go to `out`, messages and the store's log to `err`.
// Commands that write refuse to run over a stored image that does not load, so the tool
// never replaces a damaged image that might still be repaired.
class VaultkeepTool {
  public:
    VaultkeepTool(std::ostream& out, std::ostream& err);
    ~VaultkeepTool();
    VaultkeepTool(const VaultkeepTool&) = delete;
    VaultkeepTool& operator=(const VaultkeepTool&) = delete;

    // Installs the store and, when needed, the product's scramble keys. False (after a
    // message) when that fails.
    bool Open(const ToolOptions& options, bool writes, bool needsKeys);

    int Dump();
    int Get(const std::string& kind, const std::string& key);
    int Set(const std::string& kind, const std::string& key, const std::string& value);
    int Delete(const std::string& key);
    int Export(const std::string& file, const std::vector<std::string>& keys, bool backup);
    int Import(const std::string& file, bool backup);
    int Records();
    int ImportRecords(const std::string& file);

  private:
    bool ImageLoads();
    std::filesystem::path FindProductFile(const ToolOptions& options);

    std::ostream& out;
    std::ostream& err;
    int sinkId;
    int errors = 0;
    int warnings = 0;
};

}  // namespace vaultkeep::tool
