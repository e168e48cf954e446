#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <png.h>
#include <nlohmann/json.hpp>

#include "TemporaryPaths.h"

namespace windowtest {

// ------------------------------------------------------------------ pictures

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    struct Rgb {
        int r, g, b;
    };
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels in a box (left, top, width, height in picture pixels) unlike `colour`.
    double FractionUnlike(int x0, int y0, int w, int h, Rgb colour, int tolerance = 12) const {
        int unlike = 0, total = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgb p = At(x, y);
                ++total;
                if (std::abs(p.r - colour.r) > tolerance || std::abs(p.g - colour.g) > tolerance ||
                    std::abs(p.b - colour.b) > tolerance)
                    ++unlike;
            }
        return total ? static_cast<double>(unlike) / total : 0;
    }
    // Pixels of a box that differ between two pictures of the same size.
    double FractionChanged(const Picture& other, int x0, int y0, int w, int h) const {
        int changed = 0, total = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgb a = At(x, y), b = other.At(x, y);
                ++total;
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24)
                    ++changed;
            }
        return total ? static_cast<double>(changed) / total : 0;
    }
};

// Reads a PNG file as 8-bit RGB through libpng, whatever its colour type or compression.
// Fails the test on a file libpng cannot read.
inline std::optional<Picture> ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        ADD_FAILURE() << file << ": not a PNG file (" << image.message << ")";
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    Picture pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << file << ": damaged PNG (" << image.message << ")";
        png_image_free(&image);
        return std::nullopt;
    }
    return pic;
}

// ------------------------------------------------------------------ X server

// A private Xvfb for this test process (DISPLAY points at it while it lives). It dies with
// the process even when the test crashes.
class VirtualDisplay {
  public:
    static VirtualDisplay& Get() {
        static VirtualDisplay display;
        return display;
    }
    bool ok() const { return pid > 0; }
    const std::string& why() const { return failure; }

    ~VirtualDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

  private:
    VirtualDisplay() {
        // Software drawing: the same pixels on every machine, and no GL driver loaded.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "software", 1);
        // Sound is asked for and played, and heard by nobody.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        SuppressLibraryLeaksInChildren();
        int fds[2];
        if (::pipe(fds) != 0) {
            failure = "no pipe";
            return;
        }
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            failure = "cannot fork";
            ::close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            failure = "Xvfb did not start (install xvfb)";
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
            return;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    // Under the leak checker, SDL's one D-Bus connection (made when its X11 video starts)
    // is still held at exit; the programs the tests start are told to let it be.
    static void SuppressLibraryLeaksInChildren() {
        const auto file = std::filesystem::temp_directory_path() /
                          ("mintpress-window-" + std::to_string(::getpid()) + ".supp");
        std::ofstream(file) << LIBRARY_LEAKS;
        testsupport::TemporaryPaths::RemoveAtExit(file);
        std::string options = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
        options += (options.empty() ? "" : ":") + std::string("suppressions=") + file.string();
        ::setenv("LSAN_OPTIONS", options.c_str(), 1);
    }

    pid_t pid = -1;
    std::string failure;

  public:
    static constexpr const char* LIBRARY_LEAKS = "leak:libdbus-1.so\n";
};

#define REQUIRE_X_SERVER()                                                                \
    do {                                                                                  \
        if (!::windowtest::VirtualDisplay::Get().ok())                                    \
            GTEST_SKIP() << "no X server: " << ::windowtest::VirtualDisplay::Get().why(); \
    } while (0)

// ------------------------------------------------------------------ files

// Where the window tests leave their pictures: <build>/screenshots/window.
inline std::filesystem::path ScreenshotFolder() {
    auto folder =
        std::filesystem::path(MINTPRESS_BIN).parent_path().parent_path() / "screenshots" / "window";
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::filesystem::path FreshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("mintpress-window-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    testsupport::TemporaryPaths::RemoveAtExit(dir);
    return dir;
}

// The shipped economy with the reward window's first offer `seconds` after the game scene
// starts, written into `folder`: a test meets the window without waiting out the shipped delay.
inline std::filesystem::path EarlyOfferEconomy(const std::filesystem::path& folder,
                                               double seconds) {
    std::ifstream shipped(std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/economy.json");
    auto economy = nlohmann::json::parse(shipped);
    economy["rewardWindow"]["firstOfferAfter"] = seconds;
    auto file = folder / "early-offer-economy.json";
    std::ofstream(file) << economy.dump(2);
    return file;
}

}  // namespace windowtest
