/*
 * Ties a flock lock to an open file descriptor: Acquire opens the lock file, polls until the lock
 * is granted or patience runs out, and hands the descriptor to the returned object, whose
 * destructor closes it. Moving passes the descriptor on and leaves -1 behind, so it is closed
 * once.
 */
#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace engine {

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& folder, Mode mode,
                                       std::chrono::milliseconds patience) {
    const std::filesystem::path file = folder / FILE_NAME;
    // The folder must exist already, as only the file is created. O_CLOEXEC keeps programs started
    // by exec from inheriting the descriptor and with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw DataFolderLockError(
            "cannot open the lock file " + file.string() + ": " + std::strerror(errno), false);
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(fd, operation) != 0) {
        // Saved at once, since later calls such as close may change errno.
        const int error = errno;
        if (error == EINTR)
            continue;
        // Zero patience means a single try; 50 ms means tries at about 0, 20, 40 and 60 ms.
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw DataFolderLockError(
                "the data folder " + folder.string() +
                    (mode == Mode::Exclusive ? " is in use by another running game (or by "
                                               "vaultkeep writing to it)"
                                             : " is in use by a running game"),
                true);
        throw DataFolderLockError("cannot lock " + file.string() + ": " + std::strerror(error),
                                  false);
    }
    return DataFolderLock(fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd(other.fd) {
    other.fd = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // Lets go of the lock held here before taking over the other.
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd >= 0)
        ::close(fd);
}

}  // namespace engine
