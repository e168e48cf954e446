#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vaultkeep {

// A stored image that fails its checks cannot be loaded, and the game then starts over and
// saves a new image in its place. Before that first save, the damaged image's preference
// records are kept as a file in the data folder, in the form `vaultkeep records` prints,
// so that support can look into them (`vaultkeep damaged`) and recover a player's progress.
// The file is named by the time it was kept; only the newest few are kept.
class DamagedImages {
  public:
    DamagedImages() = delete;

    static constexpr const char* FILE_PREFIX = "damaged-image-";
    static constexpr const char* FILE_SUFFIX = ".json";
    static constexpr size_t MOST_KEPT = 5;

    // The kept files of a data folder, oldest first.
    static std::vector<std::filesystem::path> List(const std::filesystem::path& dataFolder);

    // Called with the warning each time an image is kept (it also goes to the log), for a
    // front end that shows it on standard error. Empty: none.
    static void SetNotice(std::function<void(const std::string& warning)> notice);
};

}  // namespace vaultkeep
