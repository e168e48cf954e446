/*
 * Loads save files into the bank, writes bank rows out to them, and looks up, clones, renames and
 * deletes the files together with their backups. An import reads a file, unscrambles its text and
 * hands it to DataToBank, trying the backup when the main file fails and the caller allows it.
 * Exports only choose the rows; SaveInfo does the writing. The other file operations resolve the
 * caller's name to a path first and stop when none comes back.
 */
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Text.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/VaultkeepPersistence_internal.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

using namespace detail;

namespace {

// Loaded, NoFile or FileDamaged.
ImportResult TryToLoadFile(const std::string& path) {
    const ScrambleKeys* keys = Keys();
    std::optional<std::string> bytes = ReadWholeFile(PathFileToLowerCase(path));
    // Tested before the keys, so an absent file reports NoFile even when the store has no keys
    // yet.
    if (!bytes)
        return ImportResult::NoFile;
    if (!keys)
        return ImportResult::FileDamaged;
    // A view into bytes, which has to stay alive until the text has been converted.
    std::string_view text = *bytes;
    // These three bytes are the UTF-8 byte order mark; left in, they would be unscrambled as part
    // of the content. On a shorter file substr gives what there is, and nothing matches.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // DataToBank leaves the bank unchanged when it returns false, so a damaged main file does not
    // disturb the backup attempt that may follow.
    return DataToBank(Unscramble(engine::FromUtf8(text), keys->ContentKey()))
               ? ImportResult::Loaded
               : ImportResult::FileDamaged;
}

}  // namespace

void Vaultkeep::ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           bool makeBackup) {
    SaveInfo(GenBankKeyList(keysToExport), Target::File, fileName, makeBackup);
}

void Vaultkeep::ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           const std::vector<KeyEx>& types, bool makeBackup) {
    // Before the first load the bank is empty and the export would replace the file with
    // an empty image.
    LoadHook();
    SaveInfo(GenBankKeyList(keysToExport, types), Target::File, fileName, makeBackup);
}

// The two backup results appear only with checkForBackup. With it set, a missing main file and a
// missing backup give NoBackup, not NoFile.
ImportResult Vaultkeep::ImportFile(std::string_view fileName, bool checkForBackup) {
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return ImportResult::NoFile;
    if (!IsFile(*path) && !checkForBackup)
        return ImportResult::NoFile;
    const ImportResult result = TryToLoadFile(*path);
    if (result == ImportResult::Loaded || !checkForBackup)
        return result;
    const std::string backup = BackupPath(*path, BACKUP_EXTENSION);
    // The same loader serves both files, so its results are renamed here to tell the caller that
    // the backup failed, not the main file.
    if (const ImportResult backupResult = TryToLoadFile(backup);
        backupResult != ImportResult::Loaded)
        return backupResult == ImportResult::NoFile ? ImportResult::NoBackup
                                                    : ImportResult::BackupDamaged;
    std::string error;
    // Puts the good backup in the main file's place. The bank is already filled by now, so a
    // failed copy is logged and the import still counts as Loaded.
    if (!CopyFileAtomically(backup, *path, error))
        engine::Log::Error("<Vaultkeep Error>: the backup was loaded but not restored: " + error);
    return ImportResult::Loaded;
}

bool Vaultkeep::DoLocalFileExist(std::string_view fileName, bool checkForBackupToo) {
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return false;
    if (IsFile(*path))
        return true;
    return checkForBackupToo && IsFile(BackupPath(*path, BACKUP_EXTENSION));
}

bool Vaultkeep::CloneSaveFile(std::string_view fileNameOrigin, std::string_view fileNameTarget) {
    const std::optional<std::string> origin = ResolveSaveFile(fileNameOrigin);
    const std::optional<std::string> target = ResolveSaveFile(fileNameTarget);
    if (!origin || !target)
        return false;
    std::string error;
    if (!CopyFileAtomically(*origin, *target, error)) {
        engine::Log::Info("<MISSING FILE ERROR>:" + std::string(fileNameOrigin) +
                          " could not be cloned because it doesn't exist.");
        return false;
    }
    const std::string originBackup = BackupPath(*origin, BACKUP_EXTENSION);
    // A backup is optional: a clone without one is a success.
    if (!IsFile(originBackup))
        return true;
    const std::string targetBackup = BackupPath(*target, BACKUP_EXTENSION);
    // Two names may lead to one backup path, and then there is nothing to copy.
    if (originBackup == targetBackup)
        return true;
    if (!CopyFileAtomically(originBackup, targetBackup, error)) {
        engine::Log::Info("<COPY ERROR>:" + std::string(fileNameOrigin) +
                          " might not have been cloned because it doesn't exist or is being "
                          "used by another process.");
        // The main file has already been copied at this point, so false does not mean that the
        // target is untouched.
        return false;
    }
    return true;
}

bool Vaultkeep::RenameSaveFile(std::string_view sourceFile, std::string_view newName) {
    const std::optional<std::string> source = ResolveSaveFile(sourceFile);
    const std::optional<std::string> target = ResolveSaveFile(newName);
    if (!source || !target)
        return false;
    if (!IsFile(*source))
        return false;
    const std::string sourceBackup = BackupPath(*source, BACKUP_EXTENSION);
    const std::string targetBackup = BackupPath(*target, BACKUP_EXTENSION);
    // False when there is no backup, or when both names share one backup path and it can stay
    // where it is.
    const bool moveBackup = IsFile(sourceBackup) && sourceBackup != targetBackup;
    // Moving onto an existing file would silently destroy it.
    const bool replaces =
        (*source != *target && IsFile(*target)) || (moveBackup && IsFile(targetBackup));
    if (replaces) {
        engine::Log::Error("<Vaultkeep Error>: " + std::string(sourceFile) +
                           " was not renamed because " + std::string(newName) + " already exists.");
        return false;
    }
    std::string error;
    // The order matters: || and && try the backup only once the main file has moved.
    if (!MoveFile(*source, *target, error) ||
        (moveBackup && !MoveFile(sourceBackup, targetBackup, error))) {
        engine::Log::Error("<Vaultkeep Error>: " + error);
        return false;
    }
    return true;
}

void Vaultkeep::DeleteSaveFile(std::string_view fileName) {
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return;
    RemoveFile(*path);
    // The backup has to go too, or a later ImportFile with checkForBackup would bring the deleted
    // save back.
    RemoveFile(BackupPath(*path, BACKUP_EXTENSION));
}

std::string Vaultkeep::PathFileToLowerCase(std::string_view path) {
    // The detail:: prefix is needed: the bare name would find this member and call itself without
    // end.
    return detail::PathFileToLowerCase(path);
}

}  // namespace vaultkeep
