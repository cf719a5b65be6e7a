// Exporting the drawing as a picture, and the extents of what is drawn. A
// first pass measures what the painter would draw (the same walk, on a
// target that only widens a box) and fixes the view; the second draws
// straight into the picture.
#include "host/render/render.h"

#include "host/db/dbtables.h"
#include "host/ed/edget.h"
#include "host/ed/edprint.h"
#include "host/render/painter.h"

#include <algorithm>
#include <cmath>

using namespace korrender;

namespace {

constexpr int kMaxPictureSide = 16384;
// The page the extents are measured on when no picture is given: the
// measure only needs curves flattened finely enough for their box.
constexpr double kMeasurePage = 1024.0;
// The measuring pass is run again at the scale it found while the scale it
// found and the scale it ran at differ by more than this factor.
constexpr double kMeasureScaleTolerance = 2.0;
constexpr int kMaxMeasurePasses = 4;

// A paint target that keeps only the box of what is drawn on it.
class BoundsTarget final : public KorPaintTarget {
public:
    void strokePolyline(const std::vector<AcGePoint2d>& points, bool, const KorRgb&, double,
                        const std::vector<double>&) override {
        for (const AcGePoint2d& p : points) add(p);
    }
    void fillArea(const std::vector<std::vector<AcGePoint2d>>& rings, const KorRgb&, KorFillRule) override {
        for (const auto& ring : rings)
            for (const AcGePoint2d& p : ring) add(p);
    }
    void drawText(const KorTextBlock& block) override {
        if (const auto box = m_text.outline(block))
            for (const AcGePoint2d& p : *box) add(p);
    }
    AcGeVector2d measureText(const KorTextBlock& block) override { return m_text.measure(block); }

    bool empty() const { return !m_any; }
    AcGePoint2d min() const { return m_min; }
    AcGePoint2d max() const { return m_max; }

private:
    void add(const AcGePoint2d& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (!m_any) {
            m_min = m_max = p;
            m_any = true;
            return;
        }
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
    }
    KorTextEngine m_text;
    bool m_any = false;
    AcGePoint2d m_min, m_max;
};

bool validExtents(const AcDbExtents& e) { return e.isValid() && finite(e.minPoint()) && finite(e.maxPoint()); }

// The stored extents of the visible top-level model-space entities: the
// first guess of the view for the measuring pass.
std::optional<KorWorldWindow> storedExtents(AcDbDatabase* db) {
    AcDbExtents all;
    AcDbObjectIdArray ids;
    {
        ReadAccess<AcDbBlockTableRecord> model(db, db->modelSpaceId());
        if (!model.get()) return std::nullopt;
        ids = model.get()->entityIds();
    }
    for (const AcDbObjectId& id : ids) {
        ReadAccess<AcDbEntity> access(db, id);
        const AcDbEntity* ent = access.get();
        if (!ent || ent->isErased() || ent->visibility() == AcDb::kInvisible || AcDbRay::cast(ent)) continue;
        AcDbExtents e;
        if (ent->getGeomExtents(e) == Acad::eOk && validExtents(e)) all.addExt(e);
    }
    if (!all.isValid()) return std::nullopt;
    return KorWorldWindow{all.minPoint().convert2d(), all.maxPoint().convert2d()};
}

KorViewTransform fitWindow(const KorWorldWindow& w, double width, double height, double margin) {
    const AcGePoint2d lo{std::min(w.corner1.x, w.corner2.x), std::min(w.corner1.y, w.corner2.y)};
    const AcGePoint2d hi{std::max(w.corner1.x, w.corner2.x), std::max(w.corner1.y, w.corner2.y)};
    return KorViewTransform::fit(lo, hi, width, height, margin);
}

}  // namespace

std::optional<KorWorldWindow> korDrawingExtents(AcDbDatabase* db) {
    if (!db || db->modelSpaceId().isNull()) return std::nullopt;
    const KorWorldWindow guess = storedExtents(db).value_or(KorWorldWindow{{0.0, 0.0}, {1.0, 1.0}});
    KorViewTransform view = fitWindow(guess, kMeasurePage, kMeasurePage, 0.0);
    std::optional<KorWorldWindow> found;
    for (int pass = 0; pass < kMaxMeasurePasses; ++pass) {
        BoundsTarget bounds;
        Painter painter(db, bounds, view, KorRgb{255, 255, 255}, kMeasurePage, kMeasurePage, true);
        std::vector<AcDbObjectId> chain;
        painter.drawBlock(db->modelSpaceId(), Context{}, chain);
        if (bounds.empty()) return std::nullopt;
        // Page Y runs down: the page's lowest point is the world's highest.
        const AcGePoint2d a = view.toWorld(bounds.min()), b = view.toWorld(bounds.max());
        found = KorWorldWindow{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
        const KorViewTransform next = fitWindow(*found, kMeasurePage, kMeasurePage, 0.0);
        const double ratio = next.scale() / view.scale();
        if (ratio < kMeasureScaleTolerance && ratio > 1.0 / kMeasureScaleTolerance) break;
        view = next;
    }
    return found;
}

Acad::ErrorStatus korExportDrawing(AcDbDatabase* db, const std::filesystem::path& out,
                                   const KorRenderOptions& options, KorRenderReport* report) {
    if (!db) return Acad::eNoDatabase;
    const std::optional<KorPictureFormat> format = korPictureFormatFor(out);
    if (!format) return Acad::eInvalidInput;
    const int width = std::clamp(options.width, 1, kMaxPictureSide);
    const int height = std::clamp(options.height, 1, kMaxPictureSide);

    std::optional<KorWorldWindow> window = options.window;
    if (window && !(std::isfinite(window->corner1.x) && std::isfinite(window->corner1.y) &&
                    std::isfinite(window->corner2.x) && std::isfinite(window->corner2.y)))
        return Acad::eInvalidInput;
    if (!window) window = korDrawingExtents(db);
    if (!window) window = KorWorldWindow{};
    // A given window is shown edge to edge; the drawing's extents get a margin.
    const double margin = options.window ? 0.0 : std::max(2.0, 0.04 * std::min(width, height));
    const KorViewTransform view = fitWindow(*window, width, height, margin);

    KorCanvas canvas(width, height, out, *format);
    if (canvas.status() != Acad::eOk) return canvas.status();
    canvas.clear(options.background);
    Painter painter(db, canvas, view, options.background, width, height, false);
    std::vector<AcDbObjectId> chain;
    painter.drawBlock(db->modelSpaceId(), Context{}, chain);
    for (const KorGrVector& v : korEdGrVectors()) painter.drawTempVector(v.from, v.to, v.color, v.highlight);
    for (const KorTempVector& v : options.tempVectors) painter.drawTempVector(v.from, v.to, v.colorIndex, v.highlight);
    const Acad::ErrorStatus es = canvas.finish();
    if (es != Acad::eOk) return es;
    // What the picture leaves out is said, one line per kind.
    for (const auto& [kind, count] : painter.leftOut()) {
        korEdPrint(L"\n" + std::to_wstring(count) + L" " + kind +
                   (count == 1 ? L" entity is" : L" entities are") + L" not drawn in the picture.");
    }
    if (report) report->leftOut = painter.leftOut();
    return Acad::eOk;
}
