#pragma once

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace testsupport {

// Files and folders a test program made in the temporary folder, removed when the program
// ends (ctest runs each test in a process of its own). A forked child that exits leaves them
// to the process that made them.
class TemporaryPaths {
  public:
    static void RemoveAtExit(const std::filesystem::path& path) {
        auto& self = Instance();
        std::lock_guard lock(self.mutex);
        self.paths.push_back(path);
    }

    TemporaryPaths(const TemporaryPaths&) = delete;
    TemporaryPaths& operator=(const TemporaryPaths&) = delete;
    ~TemporaryPaths() {
        if (::getpid() != owner)
            return;
        std::error_code ignored;
        for (const auto& path : paths)
            std::filesystem::remove_all(path, ignored);
    }

  private:
    TemporaryPaths() = default;
    static TemporaryPaths& Instance() {
        static TemporaryPaths paths;
        return paths;
    }

    const pid_t owner = ::getpid();
    std::mutex mutex;
    std::vector<std::filesystem::path> paths;
};

}  // namespace testsupport
