#pragma once

#include <string_view>

#include "vaultkeep/KeyList_internal.h"

namespace vaultkeep::detail {

// Fills the bank from a bank text: as the first load it replaces the bank, later it merges
// its rows in. False, with the bank unchanged, when the text fails its checks.
bool DataToBank(std::string_view bankText);

// Loads the stored image from the preference store, whatever has been loaded before.
void LoadBankKeys();
// Loads it before the first access.
void LoadHook();

// Flushes the preference store, or holds the flush back while a SaveBatch is open.
void Flush();

enum class Target { Prefs, File };

// Writes the listed rows to the preference store (an empty list deletes its image) or to
// a save file, and its backup when makeBackup.
void SaveInfo(const KeyList& keyList, Target target, std::string_view fileName, bool makeBackup);

}  // namespace vaultkeep::detail
