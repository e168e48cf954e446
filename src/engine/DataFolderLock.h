#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace engine {

class DataFolderLockError : public std::runtime_error {
  public:
    DataFolderLockError(const std::string& what, bool held)
        : std::runtime_error(what), heldElsewhere(held) {}
    // True when another process holds the folder; false when the folder cannot be locked.
    bool held() const { return heldElsewhere; }

  private:
    bool heldElsewhere;
};

// An advisory lock on a data folder, taken on the folder itself: no file in it can be
// deleted or replaced to let a second holder in, and taking it needs no write access and
// creates nothing. A running game holds it exclusively for its whole run; a tool holds it
// shared while it writes the store, so tools may write side by side but never beside a
// game. The system drops the lock when its process ends, however it ends, so a killed game
// never leaves the folder locked. The lock follows the folder when it is renamed.
class DataFolderLock {
  public:
    enum class Mode { Exclusive, Shared };
    // How long a game or the tool waits out another holder: a tool's write, or a killed
    // game that the system has not yet reaped.
    static constexpr std::chrono::milliseconds SHORT_PATIENCE{1000};

    // Takes the lock, retrying for up to `patience` while another holds it; throws
    // DataFolderLockError when that runs out (saying how long it waited) or the folder
    // cannot be opened.
    static DataFolderLock Acquire(const std::filesystem::path& folder, Mode mode,
                                  std::chrono::milliseconds patience = {});

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // How long Acquire waited for another holder to let go; zero when the folder was free.
    std::chrono::milliseconds waited() const { return waitedFor; }

  private:
    DataFolderLock(int fd, std::chrono::milliseconds waited) : fd(fd), waitedFor(waited) {}
    int fd = -1;
    std::chrono::milliseconds waitedFor{};
};

// "1 s", "0.25 s": a wait as a person reads it.
std::string DescribeWait(std::chrono::milliseconds wait);

}  // namespace engine
