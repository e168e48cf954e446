/*
 * Builds a PNG in memory from a signature and three chunks, then writes it to disk by way of a
 * temporary file. Encode copies the rows into one filtered byte run, wraps that in stored deflate
 * blocks with a zlib header and checksum, and frames it as IDAT between IHDR and IEND. The chunk
 * writer and the zlib wrapper rely on the two public checksum methods.
 */
#include "app/sdl/PngEncoder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace app {

namespace {

// A stored block gives its length in 16 bits, so this is the most one block can carry.
constexpr size_t MAX_STORED_BLOCK = 65535;

// Entry n is what byte n leaves after eight shift steps, lowest bit first, so Crc32 can take a
// whole byte per lookup. The table is built on first use.
const std::array<uint32_t, 256>& CrcTable() {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// PNG numbers put the highest byte first: 300 becomes 00 00 01 2C.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length field counts the data alone, but the checksum covers the type and the data. An empty
// chunk such as IEND therefore still takes 12 bytes.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, PngEncoder::Crc32(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of the filtered scanlines (filter type 0 on every row).
std::vector<uint8_t> StoredZlibStream(int width, int height, const uint8_t* rgb, size_t pitch) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        // Only rowBytes are copied from each row, so padding within the pitch never reaches the
        // picture.
        const uint8_t* row = rgb + pitch * y;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    std::vector<uint8_t> z;
    // Every block adds 5 header bytes; the 16 spare bytes cover the last block's header, the 2
    // bytes in front and the 4-byte checksum.
    z.reserve(raw.size() + raw.size() / MAX_STORED_BLOCK * 5 + 16);
    z.push_back(0x78);  // deflate, 32K window
    z.push_back(0x01);  // no preset dictionary; the header's check bits make 0x7801 % 31 == 0
    size_t at = 0;
    do {
        const size_t n = std::min(MAX_STORED_BLOCK, raw.size() - at);
        const bool last = at + n == raw.size();
        // The lowest bit marks the final block, and the two type bits above it stay zero for
        // "stored".
        z.push_back(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the other numbers here: 301 is
        // written as 2D 01 D2 FE.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    // The checksum is taken over the raw rows with their filter bytes, not over the block headers.
    PutBigEndian(z, PngEncoder::Adler32(raw.data(), raw.size()));
    return z;
}

}  // namespace

// The inversion on entry undoes the one on exit, so passing an earlier result as crc continues the
// checksum over the next piece.
uint32_t PngEncoder::Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t PngEncoder::Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    constexpr uint32_t MOD = 65521;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        // 5552 bytes is the most that cannot overflow 32 bits before the modulo.
        const size_t n = std::min<size_t>(size, 5552);
        for (size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= MOD;
        b %= MOD;
        data += n;
        size -= n;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> PngEncoder::Encode(int width, int height, const uint8_t* rgb, size_t pitch) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a PNG picture needs a positive width and height");
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlibStream(width, height, rgb, pitch));
    PutChunk(out, "IEND", {});
    return out;
}

// A size that Encode rejects leaves here as an exception; only file errors come back as text.
std::optional<std::string> PngEncoder::WriteFile(const std::filesystem::path& file, int width,
                                                 int height, const uint8_t* rgb, size_t pitch) {
    const auto bytes = Encode(width, height, rgb, pitch);
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    auto temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The check follows the flush, because a full disk may show only when buffered bytes are
        // written out. A file that never opened is caught here too.
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return file.string() + ": cannot write the picture";
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is taken first, since the removal below overwrites ec.
        const std::string reason = ec.message();
        std::filesystem::remove(temporary, ec);
        return file.string() + ": cannot write the picture (" + reason + ")";
    }
    return std::nullopt;
}

}  // namespace app
