#pragma once

#include <filesystem>
#include <system_error>

namespace engine {

// Syncs a folder's entries (files made, renamed or removed in it) to storage; throws
// std::system_error when the folder cannot be opened or synced.
void SyncFolder(const std::filesystem::path& folder);

// Creates the folder and its missing parents, each one's entry synced in its parent, so that
// a power loss right after cannot take the new folder back. ec tells a failure.
void CreateFoldersDurably(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace engine
