#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace engine {

class DataFolderLockError : public std::runtime_error {
  public:
    DataFolderLockError(const std::string& what, bool held)
        : std::runtime_error(what), heldElsewhere(held) {}
    // True when another process holds the folder; false when the lock file is unusable.
    bool held() const { return heldElsewhere; }

  private:
    bool heldElsewhere;
};

// An advisory lock on a data folder, taken on a lock file of its own in the folder (never on
// the preference store's file, whose locking is SQLite's). A running game holds it
// exclusively for its whole run; a tool holds it shared while it writes the store, so tools
// may write side by side but never beside a game. The system drops the lock when its
// process ends, however it ends, so a killed game never leaves the folder locked.
class DataFolderLock {
  public:
    enum class Mode { Exclusive, Shared };
    static constexpr const char* FILE_NAME = "mintpress.lock";

    // Takes the lock, retrying for up to `patience` while another holds it; throws
    // DataFolderLockError when that runs out or the lock file cannot be opened.
    static DataFolderLock Acquire(const std::filesystem::path& folder, Mode mode,
                                  std::chrono::milliseconds patience = {});

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

  private:
    explicit DataFolderLock(int fd) : fd(fd) {}
    int fd = -1;
};

}  // namespace engine
