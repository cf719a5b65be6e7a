// Build-time generator of the choosers' pictures, written as Windows
// bitmap files: for the directional antenna chooser a wedge antenna (8-bit,
// with a colour table) and a half-disc antenna (24-bit), each radiating to
// one side; for the common combinations each built-in layout, built by the
// plug-in's own combination builder from the same parsed pattern that mm
// builds, in a scratch drawing on a column of connection points, then drawn
// without its texts (24-bit) at the size of a chooser button's picture.
// Picture and built combination therefore show the same devices, turns and
// cables.
//
//   makepictures FOLDER LIBRARY SCRATCH
//       writes FOLDER/tx1.bmp, FOLDER/tx2.bmp and FOLDER/2_0.bmp ...
//       FOLDER/6_3.bmp, taking the block library from LIBRARY/template.dxf;
//       SCRATCH holds the scratch system folder.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/ed/edget.h"
#include "host/render/render.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/devices.h"
#include "kor02/tools/combo.h"
#include "kordb/kordb.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kAntennaWidth = 88;
constexpr int kAntennaHeight = 76;
// The chooser's buttons are 91 x 79 dialog units of a 9-point font, 136 x
// 118 pixels; their pictures are drawn 5 pixels in from left and right and
// 2 from top and bottom.
constexpr int kLayoutWidth = 126;
constexpr int kLayoutHeight = 114;
// A tighter grid than mm's own, so that the devices show at this size; the
// builder lays out the same devices, turns and cables on it.
constexpr double kLayoutSpacing = 2500.0;
constexpr double kLayoutPointPitch = 1500.0;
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
void headers(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t colours, uint32_t pixelBytes) {
    const uint32_t offset = 14 + 40 + colours * 4;
    put16(out, 0x4D42);
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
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
    const uint32_t stride = (kAntennaWidth + 3) & ~3u;
    std::vector<uint8_t> out;
    headers(out, kAntennaWidth, kAntennaHeight, 8, static_cast<uint32_t>(table.size()), stride * kAntennaHeight);
    for (const Rgb& c : table) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int row = kAntennaHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kAntennaWidth; ++x) {
            const Rgb c = paint(x + 0.5, row + 0.5);
            uint8_t index = 0;
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i].r == c.r && table[i].g == c.g && table[i].b == c.b) index = static_cast<uint8_t>(i);
            out.push_back(index);
        }
        for (uint32_t pad = kAntennaWidth; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> trueColour(const Painter& paint, int width, int height) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    headers(out, width, height, 24, 0, stride * static_cast<uint32_t>(height));
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x + 0.5, row + 0.5);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ---- the common combinations

// Leaves the devices' bodies and the cables: cable labels and attribute
// texts would be specks at this size.
void eraseTexts(AcDbDatabase* db) {
    const VQDefEntityReactorManager suspended(1);
    AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForRead);
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (!entity || entity->isErased()) continue;
        if (AcDbMText::cast(entity.object()) || AcDbText::cast(entity.object())) {
            entity->erase();
        } else if (AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object())) {
            std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
            for (it->start(); !it->done(); it->step()) {
                AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForWrite);
                if (attribute) attribute->erase();
            }
        }
    }
}

// The drawing as the host shows it, in pixels of the layout picture's size;
// empty when it cannot be drawn.
std::vector<Rgb> drawnPixels(AcDbDatabase* db, const fs::path& scratch) {
    KorRenderOptions options;
    options.width = kLayoutWidth;
    options.height = kLayoutHeight;
    if (const auto extents = korDrawingExtents(db)) {
        const double margin =
            0.06 * std::max(extents->corner2.x - extents->corner1.x, extents->corner2.y - extents->corner1.y);
        options.window = KorWorldWindow{{extents->corner1.x - margin, extents->corner1.y - margin},
                                        {extents->corner2.x + margin, extents->corner2.y + margin}};
    }
    const fs::path png = scratch / "layout.png";
    std::vector<Rgb> pixels;
    if (korExportDrawing(db, png, options) != Acad::eOk) return pixels;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.string().c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == kLayoutWidth &&
        cairo_image_surface_get_height(s) == kLayoutHeight) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < kLayoutHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < kLayoutWidth; ++x)
                pixels.push_back({static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                                  static_cast<uint8_t>(row[x])});
        }
    }
    cairo_surface_destroy(s);
    std::error_code ec;
    fs::remove(png, ec);
    return pixels;
}

// Builds the layout on points points in a new drawing and writes its
// picture; false, with a message, when it cannot.
bool drawLayout(const ComboPatternEntry& row, int points, const fs::path& folder, const fs::path& scratch) {
    const fs::path bmp = folder / row.m_szPicture;
    auto db = std::make_unique<AcDbDatabase>(true);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    AcDbObjectIdArray ids;
    {
        const CCableScopeGuard noCables{AcDbObjectIdArray()};
        for (int k = 0; k < points; ++k) {
            ads_name device = {0, 0};
            if (!InsertDeviceBlock(CString(L"连接点"), AcGePoint3d(0.0, k * kLayoutPointPitch, 0.0), 0.0, 1.0, device)) {
                std::fprintf(stderr, "makepictures: no connection point block in the library\n");
                return false;
            }
            SetDeviceType(1, 10000, device);
            AcDbObjectId id;
            acdbGetObjectId(id, device);
            ids.append(id);
        }
    }
    CComboBuilder builder;
    builder.ParsePattern(row.m_szPattern);
    int made = 0;
    {
        const VQDefEntityReactorManager suspended(1);
        builder.BuildCombination(ids, kLayoutSpacing, ids, &made);
    }
    if (builder.m_nUnresolvedLinks > 0 || made != builder.m_arrLinks.GetSize()) {
        std::fprintf(stderr, "makepictures: %s built %d of its %d cables\n", bmp.filename().string().c_str(), made,
                     static_cast<int>(builder.m_arrLinks.GetSize()));
        return false;
    }
    eraseTexts(db.get());
    const std::vector<Rgb> pixels = drawnPixels(db.get(), scratch);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    const Painter picture = [&pixels](double x, double y) {
        return pixels[static_cast<size_t>(y) * kLayoutWidth + static_cast<size_t>(x)];
    };
    if (pixels.empty() || !write(bmp.string(), trueColour(picture, kLayoutWidth, kLayoutHeight))) {
        std::fprintf(stderr, "makepictures: cannot write %s\n", bmp.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makepictures FOLDER LIBRARY SCRATCH\n");
        return 2;
    }
    const fs::path folder = argv[1], scratch = argv[3];
    if (!write((folder / "tx1.bmp").string(), paletted(wedge)) ||
        !write((folder / "tx2.bmp").string(), trueColour(halfDisc, kAntennaWidth, kAntennaHeight))) {
        std::fprintf(stderr, "makepictures: cannot write the pictures into %s\n", folder.string().c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(scratch / "system", ec);
    korEdSetHostFolders((scratch / "system").string(), argv[2]);
    for (int points = 2; points <= 6; ++points) {
        int rows = 0;
        const ComboPatternEntry* table = ComboPatternTable(points, rows);
        for (int r = 0; r < rows; ++r)
            if (!drawLayout(table[r], points, folder, scratch)) return 1;
    }
    return 0;
}
