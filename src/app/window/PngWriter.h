#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Writes 8-bit RGB pictures as compressed PNG files through libpng. A file is written
// through a temporary beside it and renamed into place, so a reader never sees half a
// picture and a failed write leaves nothing behind.
class PngWriter {
  public:
    // `rgb` holds `height` rows of `width` pixels, `pitch` bytes apart. Empty on failure.
    static std::vector<uint8_t> Encode(int width, int height, const uint8_t* rgb, size_t pitch);
    // Returns an error text naming the file on failure.
    static std::optional<std::string> WriteFile(const std::filesystem::path& file, int width,
                                                int height, const uint8_t* rgb, size_t pitch);
};

}  // namespace app
