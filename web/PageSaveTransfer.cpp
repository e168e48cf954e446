// The settings' save export and import on the page: the same save file, checks and result
// codes as the vaultkeep tool's export and import, over the page's own preference store.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IndexedDbPrefsBackend.h"
#include "VaultkeepTool.h"
#include "engine/Application.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/VaultkeepConfig.h"

namespace {

namespace fs = std::filesystem;

// The player's data folder (WebMain.cpp) and a file name of our own in its Saves/.
constexpr const char* DATA_FOLDER = "/player";
constexpr const char* TRANSFER_FILE = "transfer.sav";

std::vector<uint8_t> exported;

fs::path TransferPath() {
    return fs::path(DATA_FOLDER) / "Saves" / TRANSFER_FILE;
}

// The store as the tool opens it when no game runs: the page's records and the product's keys.
void OpenStore() {
    engine::Application::SetPersistentDataPath(DATA_FOLDER);
    engine::PlatformPrefs::Install(
        std::make_shared<engine::PrefsStore>(std::make_unique<web::IndexedDbPrefsBackend>()));
    vaultkeep::Vaultkeep::Configure(
        vaultkeep::VaultkeepConfig::FromProductFile("/config/product.json"));
}

void ToConsole(const std::ostringstream& err) {
    if (!err.str().empty())
        std::fprintf(stderr, "%s", err.str().c_str());
}

}  // namespace

extern "C" {

// Every key of the bank into one save file: 0 and its bytes (mintpress_save_bytes/size), else
// the tool's failure status with the reason on the console. A running game's bank is exported
// as it stands; without one the stored image is.
EMSCRIPTEN_KEEPALIVE int mintpress_save_export(int gameRunning) {
    exported.clear();
    std::ostringstream out, err;
    int status = 1;
    try {
        if (!gameRunning)
            OpenStore();
        // A key test loads a bank that is not loaded yet (a game just started) and leaves a
        // loaded one as it stands.
        vaultkeep::Vaultkeep::HasKey("Money");
        std::vector<std::string> keys;
        for (const std::string& shown : vaultkeep::Vaultkeep::GetKeyBankKeyNames())
            keys.push_back(shown.rfind("- ", 0) == 0 ? shown.substr(2) : shown);
        vaultkeep::tool::VaultkeepTool tool(out, err);
        status = keys.empty() ? 1 : tool.Export(TRANSFER_FILE, keys, false);
        if (keys.empty())
            err << "vaultkeep: nothing is saved yet; no file written\n";
        if (status == 0) {
            std::ifstream in(TransferPath(), std::ios::binary);
            exported.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    } catch (const std::exception& e) {
        err << "vaultkeep: " << e.what() << "\n";
        status = 1;
    }
    std::error_code ec;
    fs::remove(TransferPath(), ec);
    ToConsole(err);
    return status;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* mintpress_save_bytes() {
    return exported.data();
}

EMSCRIPTEN_KEEPALIVE int mintpress_save_size() {
    return static_cast<int>(exported.size());
}

// Loads a save file into the page's store as the tool's import does, and returns its result
// code (0 loaded ... 5 the stored image is damaged). The caller ends the game first, so that
// no running game saves its bank over the import, and starts it again afterwards.
EMSCRIPTEN_KEEPALIVE int mintpress_save_import(const uint8_t* data, int size) {
    std::ostringstream out, err;
    int code = 1;
    try {
        std::error_code ec;
        fs::create_directories(TransferPath().parent_path(), ec);
        {
            std::ofstream file(TransferPath(), std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(data), size);
        }
        OpenStore();
        vaultkeep::tool::VaultkeepTool tool(out, err);
        code = tool.Import(TRANSFER_FILE, false);
    } catch (const std::exception& e) {
        err << "vaultkeep: " << e.what() << "\n";
        code = 1;
    }
    std::error_code ec;
    fs::remove(TransferPath(), ec);
    ToConsole(err);
    return code;
}

}  // extern "C"
