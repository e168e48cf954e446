// Save-file import: Vaultkeep::ImportFile of a file and its backup under a scratch data
// folder, and the resolution of a save-file name.
//
// Input: one flags byte, then up to three parts cut at NUL bytes: the file, its backup, a
// save-file name.
//   flag bits 0 / 1: the file / the backup exists.
//   flag bits 2 / 3: the file's / the backup's part is the list part of a bank text: the
//     target adds its digest and scrambles it as an export would.
//   flag bit 4: import with checkForBackup. flag bit 5: the files start with a UTF-8 BOM.
// Checks: the result code is the documented one for what exists and what is sound; a
// failed import leaves the bank exactly as it was; a good one merges the file's rows into
// the bank and, from the backup, restores the file; what the bank then holds exports and
// imports again with code 0; a name either resolves inside the save folder or is refused.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>

#include "FuzzSupport.h"
#include "StoreValues.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/StoredImage_internal.h"

namespace {

using namespace vaultkeep;
namespace d = vaultkeep::detail;
namespace fs = std::filesystem;

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string Sealed(std::string_view list, const d::ScrambleKeys& keys) {
    std::string text = fuzz::Units(list);
    text += d::DIGEST_SEPARATOR;
    text += d::GetMd5Hash(fuzz::Units(list));
    return engine::ToUtf8(d::Scramble(text, keys.ContentKey()));
}

void WriteOrRemove(const fs::path& path, bool exists, const std::string& bytes) {
    std::error_code ec;
    fs::remove(path, ec);
    if (exists)
        std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The strings a file holds when it passes every check.
std::optional<std::vector<std::string>> Decoded(std::string_view bytes,
                                                const d::ScrambleKeys& keys) {
    if (bytes.starts_with(BOM))
        bytes.remove_prefix(BOM.size());
    std::vector<std::string> strings;
    if (d::DecodeBankText(d::Unscramble(engine::FromUtf8(bytes), keys.ContentKey()), strings))
        return std::nullopt;
    return strings;
}

std::map<std::string, std::string> FirstTexts(const fuzz::Rows& rows) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : rows)
        texts.emplace(name, text);
    return texts;
}

void CheckName(std::string_view name) {
    const std::optional<std::string> path = d::ResolveSaveFile(name);
    if (!path)
        return;
    // A path the system cannot resolve (a name too long, say) cannot be opened either.
    std::error_code ec;
    const std::string folder = fs::weakly_canonical(d::SaveFolder(), ec).string();
    const std::string target = fs::weakly_canonical(*path, ec).string();
    if (ec)
        return;
    fuzz::Require(target == folder || target.starts_with(folder + "/"),
                  "the save-file name \"" + std::string(name) + "\" resolved to " + target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const auto parts = fuzz::Split(fuzz::AsText(data + 1, size - 1), '\0', 3);

    static const fs::path dataFolder = fuzz::ScratchFolder() / "data";
    engine::Application::SetPersistentDataPath(dataFolder);
    const fs::path saves = dataFolder / "Saves";
    fs::create_directories(saves);

    engine::ScopedMemoryPrefs memoryPrefs;
    engine::LogCapture log;
    const VaultkeepConfig config = fuzz::KeyPair(0);
    const d::ScrambleKeys keys{config.key1, config.key2};
    Vaultkeep::Configure(config);
    Vaultkeep::SetInt("money", 120);
    Vaultkeep::SetString("player", "p1");

    const bool fileExists = flags & 1, backupExists = flags & 2;
    const bool checkForBackup = flags & 16;
    const std::string prefix = (flags & 32) ? std::string(BOM) : std::string();
    const std::string_view filePart = parts[0];
    const std::string_view backupPart = parts.size() > 1 ? parts[1] : std::string_view();
    const std::string fileBytes =
        prefix + ((flags & 4) ? Sealed(filePart, keys) : std::string(filePart));
    const std::string backupBytes =
        prefix + ((flags & 8) ? Sealed(backupPart, keys) : std::string(backupPart));
    WriteOrRemove(saves / "fuzz.sav", fileExists, fileBytes);
    WriteOrRemove(saves / "fuzz.bak", backupExists, backupBytes);

    const auto fileStrings = fileExists ? Decoded(fileBytes, keys) : std::nullopt;
    const auto backupStrings = backupExists ? Decoded(backupBytes, keys) : std::nullopt;
    int32_t expected;
    const std::vector<std::string>* loaded = nullptr;
    if (fileStrings) {
        expected = 0, loaded = &*fileStrings;
    } else if (!checkForBackup) {
        expected = fileExists ? 2 : 1;
    } else if (backupStrings) {
        expected = 0, loaded = &*backupStrings;
    } else {
        expected = backupExists ? 4 : 3;
    }

    const fuzz::Rows before = fuzz::BankRows();
    const auto result = static_cast<int32_t>(Vaultkeep::ImportFile("fuzz.sav", checkForBackup));
    fuzz::Require(result == expected,
                  "import gave " + std::to_string(result) + ", not " + std::to_string(expected));
    if (!loaded) {
        fuzz::Require(fuzz::BankRows() == before, "a failed import changed the bank");
    } else {
        std::map<std::string, std::string> merged = FirstTexts(before);
        for (size_t k = 0; k + 1 < loaded->size(); k += 2)
            merged[(*loaded)[k]] = (*loaded)[k + 1];
        fuzz::Require(FirstTexts(fuzz::BankRows()) == merged,
                      "an import did not merge the file's rows into the bank");
        if (loaded == &*backupStrings)
            fuzz::Require(ReadAll(saves / "fuzz.sav") == backupBytes,
                          "the backup was loaded but the file not restored from it");
    }

    // What the bank holds now goes out to a file and back in.
    const std::vector<std::string> keysToExport{"money", "player"};
    Vaultkeep::ExportFile("again.sav", keysToExport, true);
    fuzz::Require(Vaultkeep::ImportFile("again.sav", false) == ImportResult::Loaded,
                  "an exported file does not import");

    if (parts.size() > 2)
        CheckName(parts[2]);
    return 0;
}
