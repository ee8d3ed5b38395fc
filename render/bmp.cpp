// Bitmap files: our reader for uncompressed 8-, 24- and 32-bit pictures and the 24-bit writer
// of screenshots.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/durable.h"
#include "core/errors.h"
#include "core/readfile.h"
#include "render/draw.h"

namespace korvat {

namespace {

// A file's bytes, read into memory that is not blanked first (it is overwritten at once).
struct FileBytes {
    std::unique_ptr<uint8_t[]> bytes;
    size_t count = 0;
    explicit FileBytes(size_t n) : bytes(new uint8_t[n]), count(n) {}
    size_t size() const { return count; }
    uint8_t* data() { return bytes.get(); }
    const uint8_t* data() const { return bytes.get(); }
    uint8_t operator[](size_t at) const { return bytes[at]; }
};

// Low byte first, whatever the machine's own order: the bytes 36 00 (hex) give 54. Reads at and at
// + 1, so both must lie inside the buffer; nothing here checks that.
uint32_t u16(const FileBytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8;
}
uint32_t u32(const FileBytes& b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

[[noreturn]] void badPicture(const std::filesystem::path& file) {
    raiseError(kErrInvalidCall, file.string());
}

// With sides of at most 32768, w * h stays within 2^30 and a row within 131072 bytes, so the
// loader's 64-bit sums cannot overflow.
constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = kMaxSurfacePixels;
constexpr uintmax_t kMaxFile = uintmax_t(kMaxPixels) * 4 + (1u << 20);  // larger files are not pictures of ours

}  // namespace

Surface loadBitmapSurface(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder, or a name whose status cannot be read, also counts as not found.
    if (!std::filesystem::is_regular_file(file, ec)) raiseError(kErrFileNotFound, file.string());
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > kMaxFile) badPicture(file);
    FileBytes b(static_cast<size_t>(size));
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) raiseError(kErrPathFileAccess, file.string());
        in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
        // A short read would leave the tail of the buffer uninitialised, and the code below would
        // take it for data.
        if (static_cast<size_t>(in.gcount()) != b.size()) raiseError(kErrPathFileAccess, file.string());
    }
    // 14 bytes of file header and 40 of picture header: from here the fixed fields, all below byte
    // 54, can be read unchecked.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') badPicture(file);
    const uint32_t offset = u32(b, 10);
    const uint32_t hsize = u32(b, 14);
    // The upper limit also keeps 14 + hsize so small that the later 32-bit sums cannot wrap.
    if (hsize < 40 || hsize > 1024 || 14 + static_cast<size_t>(hsize) > b.size()) badPicture(file);
    const int64_t w = static_cast<int32_t>(u32(b, 18));
    // Goes through int32_t to keep the sign, then is widened, so that negating even -2147483648
    // fits.
    const int64_t hraw = static_cast<int32_t>(u32(b, 22));
    const bool topdown = hraw < 0;
    const int64_t h = topdown ? -hraw : hraw;
    const uint32_t planes = u16(b, 26), bpp = u16(b, 28), compression = u32(b, 30);
    if (planes != 1 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        badPicture(file);
    if (bpp != 8 && bpp != 24 && bpp != 32) badPicture(file);
    if (compression == 3 && bpp == 32) {
        // Bit fields: only the plain byte order of blue, green, red.
        const size_t masks = hsize >= 52 ? 54 : 14 + hsize;
        // A header of 52 bytes or more has the masks inside it at byte 54, a shorter one right
        // behind it. The length test comes first so that u32 stays inside the buffer.
        if (masks + 12 > b.size() || u32(b, masks) != 0xFF0000u || u32(b, masks + 4) != 0xFF00u ||
            u32(b, masks + 8) != 0xFFu)
            badPicture(file);
    } else if (compression != 0) {
        badPicture(file);
    }
    // Zeroed, so a pixel index beyond a short palette comes out black.
    uint32_t palette[256] = {};
    if (bpp == 8) {
        uint32_t count = u32(b, 46);
        if (count == 0 || count > 256) count = 256;
        const size_t at = 14 + hsize;
        if (at + 4 * static_cast<size_t>(count) > b.size()) badPicture(file);
        // Entries lie as blue, green, red and a spare byte: 10 20 30 00 (hex) reads as 0x302010,
        // already the surface's pixel form.
        for (uint32_t i = 0; i < count; ++i) palette[i] = u32(b, at + 4 * i) & 0xFFFFFFu;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    const int64_t rowsize = ((w * bpp + 31) / 32) * 4;
    // This test covers the row reads below: the pixels start behind the header and the last padded
    // row ends inside the file.
    if (offset < 14 + hsize || offset + rowsize * h > static_cast<int64_t>(b.size())) badPicture(file);

    // Each pixel is written once: rows are made in a small buffer and appended, so the picture's
    // memory is never blanked first.
    Surface s;
    s.w = static_cast<int>(w);
    s.h = static_cast<int>(h);
    s.set = true;
    s.px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::vector<uint32_t> line(static_cast<size_t>(w));
    for (int64_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up unless the height was negative: with h = 3, y = 0 takes stored
        // row 2.
        const uint8_t* row = b.data() + offset + (topdown ? y : h - 1 - y) * rowsize;
        uint32_t* out = line.data();
        switch (bpp) {
            case 8:
                for (int64_t x = 0; x < w; ++x) out[x] = palette[row[x]];
                break;
            case 24:
                for (int64_t x = 0; x < w; ++x)
                    out[x] = row[3 * x] | row[3 * x + 1] << 8 | static_cast<uint32_t>(row[3 * x + 2]) << 16;
                break;
            default:
                for (int64_t x = 0; x < w; ++x)
                    out[x] = row[4 * x] | row[4 * x + 1] << 8 | static_cast<uint32_t>(row[4 * x + 2]) << 16;
                break;
        }
        s.px.insert(s.px.end(), line.begin(), line.end());
    }
    return s;
}

bool writeScreenshotBmp(const Surface& s, const std::filesystem::path& file, std::string* why) {
    auto fail = [&](const std::error_code& ec) {
        if (why) *why = writeFailureText(ec);
        return false;
    };
    // The copy loop indexes px by w and h, so their product must match its real size.
    if (s.w <= 0 || s.h <= 0 || s.px.size() != static_cast<size_t>(s.w) * s.h)
        return fail(std::make_error_code(std::errc::invalid_argument));
    // The same padding as in the loader, counted in bytes: 5 pixels give (15 + 3) / 4 * 4 = 16.
    const uint64_t rowsize = (static_cast<uint64_t>(s.w) * 3 + 3) / 4 * 4;
    const uint64_t image = rowsize * static_cast<uint64_t>(s.h);
    if (image + 54 > 0xFFFFFFFFu) return fail(std::make_error_code(std::errc::file_too_large));
    // The zeros serve as row padding and as the header fields not set below, compression among
    // them.
    std::vector<uint8_t> out(54 + image, 0);
    uint8_t* hd = out.data();
    // 19778 is 0x4D42, which put16 stores as 'B' and then 'M'.
    put16(hd + 0, 19778);
    put32(hd + 2, static_cast<uint32_t>(54 + image));
    put32(hd + 10, 54);
    put32(hd + 14, 40);
    put32(hd + 18, static_cast<uint32_t>(s.w));
    // A positive height declares bottom-up rows, hence the s.h - 1 - y in the copy loop.
    put32(hd + 22, static_cast<uint32_t>(s.h));
    put16(hd + 26, 1);
    put16(hd + 28, 24);
    put32(hd + 34, static_cast<uint32_t>(image));
    put32(hd + 38, 2835);
    put32(hd + 42, 2835);
    for (int y = 0; y < s.h; ++y) {
        const uint32_t* src = s.px.data() + static_cast<size_t>(s.h - 1 - y) * s.w;
        uint8_t* row = out.data() + 54 + static_cast<size_t>(y) * rowsize;
        for (int x = 0; x < s.w; ++x) {
            row[3 * x] = static_cast<uint8_t>(src[x]);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
    }
    // Only a file takes the place of a file: a folder (even an empty one), a pipe or a device
    // under the name is refused and left alone.
    std::error_code ec;
    // Looks at a link itself, not at its target. A link passes here, and is_directory, which
    // follows it, then refuses one that leads to a folder. A status error refuses nothing yet.
    const auto st = std::filesystem::symlink_status(file, ec);
    if (!ec && st.type() != std::filesystem::file_type::not_found &&
        st.type() != std::filesystem::file_type::regular && st.type() != std::filesystem::file_type::symlink)
        return fail(std::make_error_code(std::errc::invalid_argument));
    if (std::filesystem::is_directory(file, ec)) return fail(std::make_error_code(std::errc::is_a_directory));
    // Written beside the name and renamed over it once complete on the disk.
    return guardProc([&] { replaceFile(file, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), ".neu"); },
                     [&](const GameError& e) {
                         if (why) *why = e.reason();
                     });
}

}  // namespace korvat
