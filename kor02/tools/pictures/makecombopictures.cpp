// Build-time drawing of the common combinations' pictures: each built-in
// layout built by the plug-in's own builder, from the same parsed pattern
// that mm builds, in a scratch drawing on a column of connection points,
// then drawn without its texts as a 24-bit Windows bitmap the size of a
// chooser button's picture. Picture and built combination therefore show
// the same devices, turns and cables.
//
//   makecombopictures FOLDER LIBRARY SCRATCH
//       writes FOLDER/2_0.bmp ... FOLDER/6_3.bmp, taking the block library
//       from LIBRARY/template.dxf; SCRATCH holds the scratch system folder.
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
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The chooser's buttons are 91 x 79 dialog units of a 9-point font, 136 x
// 118 pixels; their pictures are drawn 5 pixels in from left and right and
// 2 from top and bottom.
constexpr int kWidth = 126;
constexpr int kHeight = 114;
// A tighter grid than mm's own, so that the devices show at this size; the
// builder lays out the same devices, turns and cables on it.
constexpr double kSpacing = 2500.0;
constexpr double kPointPitch = 1500.0;

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The PNG as a bottom-up 24-bit bitmap file; false when it cannot be read
// or written.
bool pngToBitmap(const fs::path& png, const fs::path& bmp) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.string().c_str());
    const bool read = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    std::vector<std::uint8_t> out;
    if (read) {
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
        const std::uint32_t pixels = rowBytes * static_cast<std::uint32_t>(h);
        put16(out, 0x4D42);
        put32(out, 14 + 40 + pixels);
        put32(out, 0);
        put32(out, 14 + 40);
        put32(out, 40);
        put32(out, static_cast<std::uint32_t>(w));
        put32(out, static_cast<std::uint32_t>(h));
        put16(out, 1);
        put16(out, 24);
        put32(out, 0);
        put32(out, pixels);
        put32(out, 2835);
        put32(out, 2835);
        put32(out, 0);
        put32(out, 0);
        for (int y = h - 1; y >= 0; --y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                out.push_back(static_cast<std::uint8_t>(row[x]));
                out.push_back(static_cast<std::uint8_t>(row[x] >> 8));
                out.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            }
            for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < rowBytes; ++pad) out.push_back(0);
        }
    }
    cairo_surface_destroy(s);
    if (!read) return false;
    FILE* f = std::fopen(bmp.string().c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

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

// Builds the layout on points points in a new drawing and draws it to the
// bitmap; false, with a message, when it cannot.
bool drawLayout(const ComboPatternEntry& row, int points, const fs::path& folder) {
    const std::string name = fs::path(row.m_szPicture).stem().string();
    auto db = std::make_unique<AcDbDatabase>(true);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    AcDbObjectIdArray ids;
    const CCableScopeGuard noCables{AcDbObjectIdArray()};
    for (int k = 0; k < points; ++k) {
        ads_name device = {0, 0};
        if (!InsertDeviceBlock(CString(L"连接点"), AcGePoint3d(0.0, k * kPointPitch, 0.0), 0.0, 1.0, device)) {
            std::fprintf(stderr, "makecombopictures: no connection point block in the library\n");
            return false;
        }
        SetDeviceType(1, 10000, device);
        AcDbObjectId id;
        acdbGetObjectId(id, device);
        ids.append(id);
    }
    CComboBuilder builder;
    builder.ParsePattern(row.m_szPattern);
    int made = 0;
    {
        const VQDefEntityReactorManager suspended(1);
        builder.BuildCombination(ids, kSpacing, ids, &made);
    }
    if (builder.m_nUnresolvedLinks > 0 || made != builder.m_arrLinks.GetSize()) {
        std::fprintf(stderr, "makecombopictures: %s built %d of its %d cables\n", name.c_str(), made,
                     static_cast<int>(builder.m_arrLinks.GetSize()));
        return false;
    }
    eraseTexts(db.get());
    KorRenderOptions options;
    options.width = kWidth;
    options.height = kHeight;
    if (const auto extents = korDrawingExtents(db.get())) {
        const double margin = 0.06 * std::max(extents->corner2.x - extents->corner1.x, extents->corner2.y - extents->corner1.y);
        options.window = KorWorldWindow{{extents->corner1.x - margin, extents->corner1.y - margin},
                                        {extents->corner2.x + margin, extents->corner2.y + margin}};
    }
    const fs::path png = folder / (name + ".png"), bmp = folder / (name + ".bmp");
    const bool drawn = korExportDrawing(db.get(), png, options) == Acad::eOk && pngToBitmap(png, bmp);
    std::error_code ec;
    fs::remove(png, ec);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    if (!drawn) std::fprintf(stderr, "makecombopictures: cannot write %s\n", bmp.string().c_str());
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makecombopictures FOLDER LIBRARY SCRATCH\n");
        return 2;
    }
    const fs::path folder = argv[1], scratch = argv[3];
    std::error_code ec;
    fs::create_directories(scratch / "system", ec);
    korEdSetHostFolders((scratch / "system").string(), argv[2]);
    for (int points = 2; points <= 6; ++points) {
        int rows = 0;
        const ComboPatternEntry* table = ComboPatternTable(points, rows);
        for (int r = 0; r < rows; ++r)
            if (!drawLayout(table[r], points, folder)) return 1;
    }
    return 0;
}
