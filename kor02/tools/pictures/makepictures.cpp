// Build-time generator of the directional antenna chooser's pictures: a
// wedge antenna (8-bit, with a colour table) and a half-disc antenna
// (24-bit), each radiating to one side, written as Windows bitmap files.
//
//   makepictures FOLDER     writes FOLDER/tx1.bmp and FOLDER/tx2.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kWidth = 88;
constexpr int kHeight = 76;
const Rgb kPaper{255, 255, 255};
const Rgb kBody{30, 70, 150};
const Rgb kWave{230, 120, 20};
const Rgb kMast{60, 60, 60};

// x, y in pixels, y down; the antenna faces right.
typedef std::function<Rgb(double x, double y)> Painter;

bool onWave(double x, double y, double cx, double cy) {
    const double dx = x - cx, dy = y - cy;
    if (dx <= 0 || std::fabs(dy) > dx * 0.8) return false;
    const double d = std::sqrt(dx * dx + dy * dy);
    for (int i = 1; i <= 3; ++i)
        if (std::fabs(d - 12.0 * i) < 1.6) return true;
    return false;
}

Rgb wedge(double x, double y) {
    const double cx = 30, cy = 38;
    if (std::fabs(x - 14) < 2 && y > 20 && y < 68) return kMast;
    // A triangle pointing right, its base on the mast.
    if (x >= 16 && x <= cx && std::fabs(y - cy) <= (cx - x) * 1.1) return kBody;
    if (onWave(x, y, cx, cy)) return kWave;
    return kPaper;
}

Rgb halfDisc(double x, double y) {
    const double cx = 18, cy = 38;
    if (std::fabs(x - 14) < 2 && y > 14 && y < 68) return kMast;
    if (x >= cx && std::hypot(x - cx, y - cy) <= 16) return kBody;
    if (onWave(x, y, cx + 16, cy)) return kWave;
    return kPaper;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The file and info headers of a bottom-up bitmap.
void headers(std::vector<uint8_t>& out, int bits, uint32_t colours, uint32_t pixelBytes) {
    const uint32_t offset = 14 + 40 + colours * 4;
    put16(out, 0x4D42);
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, kWidth);
    put32(out, kHeight);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
}

// An 8-bit picture whose colour table holds the painter's colours.
std::vector<uint8_t> paletted(const Painter& paint) {
    const std::vector<Rgb> table = {kPaper, kBody, kWave, kMast};
    const uint32_t stride = (kWidth + 3) & ~3u;
    std::vector<uint8_t> out;
    headers(out, 8, static_cast<uint32_t>(table.size()), stride * kHeight);
    for (const Rgb& c : table) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int row = kHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = paint(x + 0.5, row + 0.5);
            uint8_t index = 0;
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i].r == c.r && table[i].g == c.g && table[i].b == c.b) index = static_cast<uint8_t>(i);
            out.push_back(index);
        }
        for (uint32_t pad = kWidth; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> trueColour(const Painter& paint) {
    const uint32_t stride = (kWidth * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    headers(out, 24, 0, stride * kHeight);
    for (int row = kHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = paint(x + 0.5, row + 0.5);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = kWidth * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepictures FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!write(folder + "/tx1.bmp", paletted(wedge)) || !write(folder + "/tx2.bmp", trueColour(halfDisc))) {
        std::fprintf(stderr, "makepictures: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
