#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The font files the window draws its texts with.
struct FontFiles {
    std::filesystem::path regular;
    std::filesystem::path bold;
};

// Finds the fonts: the --font setting first, then the MINTPRESS_FONT environment value
// (either one font for every text), else DejaVu Sans (regular and bold) in the system's
// font folders. A setting that names no readable file is an error, not a fallback; so
// is finding no font at all (the message says what was tried and how to fix it).
class FontLocator {
  public:
    static const std::vector<std::filesystem::path>& SystemFolders();

    // Throws WindowError.
    static FontFiles Find(const std::filesystem::path& setting, const char* environmentValue,
                          const std::vector<std::filesystem::path>& systemFolders);
    // With the real environment and the system folders.
    static FontFiles Find(const std::filesystem::path& setting);
};

}  // namespace app
