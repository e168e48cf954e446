#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaultkeep::detail {

// The save folder, "<persistent data folder>/Saves/".
std::string SaveFolder();

// The directory part joined with "/" to the last component lower-cased (Unicode lower
// case, independent of the process locale).
std::string PathFileToLowerCase(std::string_view path);

// Directory + "/" + file name without its last extension + "." + extension.
std::string BackupPath(std::string_view path, std::string_view extension);

// The on-disk path of a caller's save-file name. A name that is absolute or resolves
// outside the save folder is refused: logged at error level, nullopt.
std::optional<std::string> ResolveSaveFile(std::string_view fileName);

bool IsFile(const std::string& path);
std::optional<std::string> ReadWholeFile(const std::string& path);

// Temporary file in the same folder, flush to disk, rename over the target: a reader sees
// the old content or the new one, never a part. Creates missing folders. On failure
// `error` says why and the target is as it was.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
bool CopyFileAtomically(const std::string& from, const std::string& to, std::string& error);
bool MoveFile(const std::string& from, const std::string& to, std::string& error);
void RemoveFile(const std::string& path);

}  // namespace vaultkeep::detail
