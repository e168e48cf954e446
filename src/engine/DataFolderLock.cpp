/*
 * Guards a folder with flock on a descriptor of the folder itself. Acquire opens it, tries the
 * lock without blocking until the deadline, and passes the descriptor to the returned object. From
 * then on the open descriptor is the lock: moving the object hands it over, and closing it lets
 * go. A descriptor of -1 marks an object that holds nothing.
 */
#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

}  // namespace

std::string DescribeWait(std::chrono::milliseconds wait) {
    const long long ms = wait.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000) {
        // Adding 1000 keeps the leading zeros: 50 ms becomes "1050", then "050", then "05", giving
        // "0.05 s". The remainder is not zero, so the trimming stops at a digit.
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& folder, Mode mode,
                                       std::chrono::milliseconds patience) {
    // Read access is enough for flock, and a folder cannot be swapped under an open handle.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw DataFolderLockError("cannot open the data folder " + folder.string() +
                                      " to lock it: " + std::strerror(errno),
                                  false);
    // LOCK_NB makes flock return at once with EWOULDBLOCK, which leaves the waiting to the loop
    // and its deadline.
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto started = Clock::now();
    // With no patience the deadline has already come, so a held folder fails without a sleep.
    const auto deadline = started + patience;
    bool waited = false;
    while (::flock(fd, operation) != 0) {
        // Saved at once, as later calls such as close may change errno.
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK && Clock::now() < deadline) {
            waited = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK) {
            std::string what =
                "the data folder " + folder.string() +
                (mode == Mode::Exclusive ? " is in use by another running game (or by "
                                           "vaultkeep writing to it)"
                                         : " is in use by a running game");
            if (patience.count() > 0)
                what += " (waited " + DescribeWait(patience) + " for it to let go)";
            throw DataFolderLockError(what, true);
        }
        throw DataFolderLockError(
            "cannot lock the data folder " + folder.string() + ": " + std::strerror(error), false);
    }
    return DataFolderLock(fd, waited ? Since(started) : std::chrono::milliseconds(0));
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd(other.fd), waitedFor(other.waitedFor) {
    // Otherwise the destructor of `other` would close the descriptor and drop the lock just moved.
    other.fd = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    // Moving onto itself would close the very descriptor it is to keep.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        waitedFor = other.waitedFor;
        other.fd = -1;
    }
    return *this;
}

// O_CLOEXEC in Acquire keeps programs this process executes from inheriting the descriptor and
// holding the lock past this close.
DataFolderLock::~DataFolderLock() {
    if (fd >= 0)
        ::close(fd);
}

}  // namespace engine
