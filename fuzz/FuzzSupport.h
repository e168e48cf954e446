#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// What the fuzz targets share. A target checks properties of what it runs, and a broken
// one must reach libFuzzer as a crash: Require prints why and aborts. Nothing a target does
// outlives its process except its scratch folder, which lies under $TMPDIR.
namespace fuzz {

[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz property broken: %s\n", why.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool holds, const std::string& why) {
    if (!holds)
        Fail(why);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every `separator`; the last part takes the rest.
inline std::vector<std::string_view> Split(std::string_view text, char separator, size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        const size_t cut = text.find(separator);
        if (cut == std::string_view::npos)
            break;
        parts.push_back(text.substr(0, cut));
        text.remove_prefix(cut + 1);
    }
    parts.push_back(text);
    return parts;
}

// A folder of this process's own, created at first use and removed when it exits normally.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "mintpress-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("cannot create a scratch folder under " + base.string());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A file that lives in memory, reachable by a path, for loaders that take a file name.
class MemoryFile {
  public:
    MemoryFile() : fd(::memfd_create("mintpress-fuzz", 0)) {
        if (fd < 0)
            Fail("memfd_create failed");
    }
    ~MemoryFile() { ::close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the whole content.
    void Write(std::string_view bytes) {
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            Fail("cannot write the memory file");
    }
    std::filesystem::path Path() const { return "/proc/self/fd/" + std::to_string(fd); }

  private:
    int fd;
};

}  // namespace fuzz
