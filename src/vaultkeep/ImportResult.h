#pragma once

#include <cstdint>

namespace vaultkeep {

// What an import of a save file came to. ImportFile gives Loaded to BackupDamaged; the
// vaultkeep tool prints the code, exits with it, and adds StoreDamaged for a stored image
// that does not load (it then imports nothing). A refused file name counts as NoFile,
// whether or not a backup was asked for.
enum class ImportResult : int32_t {
    Loaded = 0,         // the file, or else its backup, was loaded into the bank
    NoFile = 1,         // the file does not exist (no backup check asked)
    FileDamaged = 2,    // the file fails its checks (no backup check asked)
    NoBackup = 3,       // the file is missing or fails its checks, and there is no backup
    BackupDamaged = 4,  // the file is missing or fails its checks, and so does its backup
    StoreDamaged = 5,   // the stored image is damaged; nothing was imported
};

}  // namespace vaultkeep
