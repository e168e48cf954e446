#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Encodes 8-bit RGB pictures as PNG. The image data goes into stored (uncompressed)
// deflate blocks, so no compression library is needed and every decoder reads the file;
// a window-sized screenshot is a few megabytes.
class PngEncoder {
  public:
    // `rgb` holds `height` rows of `width` pixels, `pitch` bytes apart.
    static std::vector<uint8_t> Encode(int width, int height, const uint8_t* rgb, size_t pitch);
    // Writes through a temporary file beside the target; returns an error text on failure.
    static std::optional<std::string> WriteFile(const std::filesystem::path& file, int width,
                                                int height, const uint8_t* rgb, size_t pitch);

    // The checksums the format is built on (CRC-32 of ISO 3309, Adler-32 of RFC 1950).
    static uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
    static uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
};

}  // namespace app
