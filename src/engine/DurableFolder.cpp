/*
 * Makes new folders last through a power loss by calling fsync on the folders that hold their
 * entries. CreateFoldersDurably notes which levels are missing, creates them, then has SyncFolder
 * sync each one's parent, turning its exception into an error code.
 */
#include "engine/DurableFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace engine {

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + folder.string());
    const int rc = ::fsync(fd);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw std::system_error(error, std::generic_category(), "cannot sync " + folder.string());
}

void CreateFoldersDurably(const std::filesystem::path& folder, std::error_code& ec) {
    ec.clear();
    const auto absolute = std::filesystem::absolute(folder, ec);
    if (ec)
        return;
    auto start = absolute.lexically_normal();
    if (start.filename().empty())
        start = start.parent_path();  // a trailing separator
    // Must be gathered before the folders are created, when the missing levels can still be told
    // apart. If only /data exists, /data/a/b gives b then a, and the syncs go to /data, then
    // /data/a.
    std::vector<std::filesystem::path> missing;
    for (auto at = start; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        if (std::filesystem::exists(at, ec) || ec)
            break;
        missing.push_back(at);
    }
    std::filesystem::create_directories(absolute, ec);
    if (ec)
        return;
    // Outermost first: each entry is synced in a folder that itself is already kept.
    try {
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            SyncFolder(it->parent_path());
    } catch (const std::system_error& e) {
        ec = e.code();
    }
}

}  // namespace engine
