// The bitmap reader: Windows bitmap files and packed device-independent
// bitmaps decoded to 32-bit pixels. Every size in a header is checked
// against the bytes at hand before anything is read.
#include "host/win/internal.h"

#include <cerrno>
#include <cstring>

namespace {

// Turns uncompressed Windows bitmaps into opaque 32-bit pixels with the top row first. The entry
// points differ only in how they find the header and the pixels; the header checks, colour table
// lookup and row loop are shared in decode(). A file is read whole into memory, its file header is
// checked, and the rest goes on as header, table and pixel pointer. A failed check ends the work
// through refuse(), before the image is touched.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Built byte by byte, so p needs no alignment and the host's byte order does not matter. The casts
// come before the shifts so that a high byte of 0x80 or more never lands in the sign bit of an
// int.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a check can leave with one return statement. The caller may pass null for
// why when it does not want the reason.
bool refuse(std::wstring* why, const std::wstring& text) {
    if (why) *why = text;
    return false;
}

// The header and colour table lie in the `size` bytes at dib; the pixels at
// `bits` (bitsSize bytes) or, when bits is null, right after the table.
bool decode(const void* dib, size_t size, const void* bits, size_t bitsSize, KorImage* image,
            std::wstring* why) {
    const auto* p = static_cast<const unsigned char*>(dib);
    if (!p || size < 4) return refuse(why, L"bitmap header is short");
    const uint32_t headerSize = le32(p);
    // The 12-byte header has 16-bit sizes and 3-byte colour entries. The three longer ones share
    // the layout of their first 40 bytes, so one set of offsets reads them all.
    if (headerSize != 12 && headerSize != 40 && headerSize != 108 && headerSize != 124)
        return refuse(why, L"unknown bitmap header size " + std::to_wstring(headerSize));
    // From here the reads at fixed offsets stay inside the header that was given.
    if (size < headerSize) return refuse(why, L"bitmap header is short");

    const bool core = headerSize == 12;
    int64_t width, height;
    unsigned bitCount, planes;
    uint32_t compression = 0, colorsUsed = 0;
    if (core) {
        width = le16(p + 4);
        height = le16(p + 6);
        planes = le16(p + 8);
        bitCount = le16(p + 10);
    } else {
        // Width and height are signed in the longer headers. They are widened to 64 bits so that
        // negating the lowest 32-bit height cannot overflow.
        width = static_cast<int32_t>(le32(p + 4));
        height = static_cast<int32_t>(le32(p + 8));
        planes = le16(p + 12);
        bitCount = le16(p + 14);
        compression = le32(p + 16);
        colorsUsed = le32(p + 32);
    }
    // A negative height means that the first stored row is the top one; otherwise rows are stored
    // from the bottom up.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // These limits also bound the products below: at most 2^30 pixels, or 2^32 bytes at 32 bits
    // per pixel, which 64-bit arithmetic holds.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return refuse(why, L"bitmap size " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                               L" is out of range");
    if (planes != 1) return refuse(why, L"bitmap has " + std::to_wstring(planes) + L" planes");
    // With BI_RGB alone accepted, 16-bit pixels have the fixed 5-5-5 layout and no colour masks
    // need reading. A 12-byte header has no such field and passes with 0.
    if (compression != BI_RGB)
        return refuse(why, L"compressed bitmaps (compression " + std::to_wstring(compression) +
                               L") are not supported");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return refuse(why, L"bitmap has " + std::to_wstring(bitCount) + L" bits per pixel");
    const unsigned depth = bitCount;

    uint64_t colors = 0;
    // A count of zero stands for the full table, 256 entries at 8 bits; a 12-byte header has no
    // count and gets the full table too.
    if (depth <= 8) colors = (!core && colorsUsed) ? colorsUsed : (1u << depth);
    else if (!core) colors = colorsUsed;  // optional table of a true-colour bitmap
    // A table shorter than the depth allows is accepted, since color() covers the indexes past its
    // end.
    if (depth <= 8 && colors > (1u << depth))
        return refuse(why, L"colour table of " + std::to_wstring(colors) + L" entries for " +
                               std::to_wstring(depth) + L" bits per pixel");
    const uint64_t entrySize = core ? 3 : 4;
    const uint64_t tableBytes = colors * entrySize;
    // Computed in 64 bits, so a huge colour count cannot wrap round and pass. It also keeps size -
    // pixelStart below from going under zero.
    if (headerSize + tableBytes > size) return refuse(why, L"colour table is larger than the bitmap data");

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * depth + 31) / 32) * 4;
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    const uint64_t pixelStart = headerSize + tableBytes;
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    uint64_t available = bitsSize;
    if (!pixels) {
        pixels = p + pixelStart;
        available = size - pixelStart;
    }
    // This one comparison covers the reads in the pixel loop, which has no checks of its own.
    if (pixelBytes > available)
        return refuse(why, L"bitmap data is shorter than its " + std::to_wstring(width) + L" x " +
                               std::to_wstring(height) + L" pixels");

    const unsigned char* table = p + headerSize;
    // Entries are stored blue, green, red. An index beyond the table gives opaque black.
    auto color = [&](uint64_t index) -> uint32_t {
        if (index >= colors) return 0xFF000000u;
        const unsigned char* e = table + index * entrySize;
        return 0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    };
    // With a null image the call only validates, as all checks are done by now.
    if (!image) return true;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.assign(static_cast<size_t>(width * height), 0);
    for (int64_t row = 0; row < height; ++row) {
        const unsigned char* line = pixels + stride * static_cast<uint64_t>(row);
        // For a bottom-up bitmap of height 3, stored row 0 goes to output row 2.
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* out = image->pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            switch (depth) {
            // The leftmost pixel is the highest bit: pixel 9 is in byte 1, shifted right by 6.
            case 1: v = color((line[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: v = color((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
            case 8: v = color(line[x]); break;
            case 16: {
                const uint16_t w = le16(line + x * 2);
                const uint32_t r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
                // Five bits become eight by repeating the top bits below, so that 31 gives 255 and
                // not 248, and 16 gives 132.
                v = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                break;
            }
            case 24: {
                const unsigned char* q = line + x * 3;
                v = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
                break;
            }
            default: {
                const unsigned char* q = line + x * 4;
                // The fourth byte is ignored; the result is opaque whatever it holds.
                v = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
                break;
            }
            }
            out[x] = v;
        }
    }
    return true;
}

}  // namespace

bool korDecodeDib(const void* dib, size_t size, KorImage* image, std::wstring* why) {
    return decode(dib, size, nullptr, 0, image, why);
}

bool korDecodeDibParts(const void* info, const void* bits, KorImage* image, std::wstring* why) {
    // Null bits must stop here, because decode() would take them to mean pixels that follow the
    // colour table.
    if (!info || !bits) return refuse(why, L"no bitmap");
    size_t infoSize = korGlobalBytesFrom(info);
    size_t bitsSize = korGlobalBytesFrom(bits);
    // Memory of the caller's own (a resource, a stack buffer) has no known
    // end: it is taken to be as long as its header says.
    constexpr size_t unbounded = size_t(1) << 31;
    if (!infoSize) infoSize = unbounded;
    if (!bitsSize) bitsSize = unbounded;
    return decode(info, infoSize, bits, bitsSize, image, why);
}

bool korDecodeBmp(const void* data, size_t size, KorImage* image, std::wstring* why) {
    const auto* p = static_cast<const unsigned char*>(data);
    constexpr size_t fileHeader = sizeof(BITMAPFILEHEADER);
    if (!p || size < fileHeader) return refuse(why, L"bitmap file header is short");
    if (le16(p) != 0x4D42) return refuse(why, L"not a bitmap file (no \"BM\" type)");
    // A file cut inside its headers is reported as such, before its declared
    // length is compared with what is there.
    if (size < fileHeader + 4 || size < fileHeader + le32(p + fileHeader))
        return refuse(why, L"bitmap header is short");
    const uint32_t fileSize = le32(p + 2);
    const uint32_t offBits = le32(p + 10);
    // A declared length of zero is let through, and so is a file longer than it declares.
    if (fileSize != 0 && fileSize > size)
        return refuse(why, L"bitmap file says " + std::to_wstring(fileSize) + L" bytes but holds " +
                               std::to_wstring(size));
    const size_t headerEnd = fileHeader + le32(p + fileHeader);
    // With a 40-byte header the lowest offset accepted is 14 + 40 = 54.
    if (offBits != 0 && (offBits < headerEnd || offBits > size))
        return refuse(why, L"bitmap pixel offset " + std::to_wstring(offBits) + L" lies outside the file");
    // The pixels start where the file header says; without an offset they
    // follow the colour table.
    const void* bits = offBits != 0 ? p + offBits : nullptr;
    // An offset equal to the file size leaves 0 bytes, which decode() refuses as too short.
    const size_t bitsSize = offBits != 0 ? size - offBits : 0;
    return decode(p + fileHeader, size - fileHeader, bits, bitsSize, image, why);
}

bool korReadBmpFile(const std::wstring& path, KorImage* image, std::wstring* why) {
    FILE* f = std::fopen(korPlatformPath(path).c_str(), "rb");
    if (!f) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        return refuse(why, L"cannot open " + path + L": " + korFromUtf8(std::strerror(err)));
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Tested after each block, so memory passes the 1 GiB limit by no more than one 64 KiB
        // buffer.
        if (bytes.size() > (size_t(1) << 30)) {
            std::fclose(f);
            return refuse(why, path + L": bitmap file is too large");
        }
    }
    std::fclose(f);
    std::wstring reason;
    // The reason is collected locally so that the path can be put in front of it, even when why is
    // null.
    if (!korDecodeBmp(bytes.data(), bytes.size(), image, &reason)) return refuse(why, path + L": " + reason);
    return true;
}
