/*
 * Turns 8-bit RGB rows into PNG bytes in memory and, in WriteFile, puts them on disk through a
 * temporary file. Encode reports failure as an empty vector, which WriteFile turns into an error
 * text; its nullopt means success.
 */
#include "app/window/PngWriter.h"

#include <png.h>

#include <fstream>
#include <system_error>

namespace app {

namespace {

png_image RgbImage(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return image;
}

}  // namespace

// `pitch` is the distance between row starts in bytes and may exceed width * 3 when rows are
// padded: a 10 pixel wide picture needs at least 30.
std::vector<uint8_t> PngWriter::Encode(int width, int height, const uint8_t* rgb, size_t pitch) {
    if (width <= 0 || height <= 0 || !rgb || pitch < static_cast<size_t>(width) * 3)
        return {};
    const auto stride = static_cast<png_int_32>(pitch);
    // The first call only measures; the second writes into a buffer of that size.
    png_image image = RgbImage(width, height);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> bytes(size);
    image = RgbImage(width, height);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The second call sets `size` to the bytes it really wrote, so the buffer is cut to that.
    bytes.resize(size);
    return bytes;
}

std::optional<std::string> PngWriter::WriteFile(const std::filesystem::path& file, int width,
                                                int height, const uint8_t* rgb, size_t pitch) {
    const auto bytes = Encode(width, height, rgb, pitch);
    if (bytes.empty())
        return file.string() + ": cannot encode the picture";
    // A failure here is not reported at once; it shows when the temporary file cannot be opened.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder and the
    // target's name never shows a half-written picture.
    auto temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they reach the disk, so the flush comes before the
        // check.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return file.string() + ": cannot write the picture";
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // Taken before the removal below, which overwrites `ec`.
        const std::string reason = ec.message();
        std::filesystem::remove(temporary, ec);
        return file.string() + ": cannot write the picture (" + reason + ")";
    }
    return std::nullopt;
}

}  // namespace app
