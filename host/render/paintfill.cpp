// Filled areas on the page: hatches (solid, gradient as their first colour,
// and patterns: the hatch's own line families clipped to its boundary,
// islands by the hatch style), solids and traces, 3D faces, and wipeouts
// that mask what was drawn before them with the background colour.
#include "host/render/painter.h"

#include <algorithm>
#include <cmath>

namespace korrender {

namespace {

// Pattern lines closer than this on the page are not told apart: the area
// is given the pattern's tone instead (its colour half over the background).
constexpr double kMinPatternSpacing = 0.75;
// Most lines of one pattern family, and most dashes of one hatch, drawn.
constexpr long kMaxPatternLines = 200000;
constexpr long kMaxPatternDashes = 2000000;

using Ring = std::vector<AcGePoint2d>;

KorRgb blend(const KorRgb& a, const KorRgb& b) {
    return {static_cast<std::uint8_t>((a.r + b.r) / 2), static_cast<std::uint8_t>((a.g + b.g) / 2),
            static_cast<std::uint8_t>((a.b + b.b) / 2)};
}

// The lines of one pattern family inside the rings (even-odd), dashed,
// within the band of the plane [vLow, vHigh] across the family's direction
// that the page covers. Each drawn piece goes to emit as two plane points;
// a dot is a piece of length dotLength; dashes repeating within minPeriod
// are drawn as a solid line. Returns false when the family's lines lie
// closer than minSpacing (then nothing is emitted).
template <typename Emit>
bool patternFamily(const std::vector<Ring>& rings, const AcDbHatch::PatternLine& family, double minSpacing,
                   double minPeriod, double vLow, double vHigh, double dotLength, long& dashBudget, Emit emit) {
    const AcGeVector2d dir{std::cos(family.angle), std::sin(family.angle)};
    const AcGeVector2d perp{-dir.y, dir.x};
    double spacing = family.offset.x * perp.x + family.offset.y * perp.y;
    double shift = family.offset.x * dir.x + family.offset.y * dir.y;
    if (!std::isfinite(spacing) || !std::isfinite(shift)) return true;
    if (spacing < 0.0) {
        spacing = -spacing;
        shift = -shift;
    }
    // Offsets along the lines only put every line on one: nothing to repeat.
    if (!(spacing > 1e-9 * std::hypot(family.offset.x, family.offset.y))) return true;
    if (spacing < minSpacing) return false;
    const double u0 = family.basePoint.x * dir.x + family.basePoint.y * dir.y;
    const double v0 = family.basePoint.x * perp.x + family.basePoint.y * perp.y;

    // The boundary's edges in (u along the lines, v across them), by lowest v.
    struct Edge {
        double ua, va, ub, vb;
    };
    std::vector<Edge> edges;
    double vMin = INFINITY, vMax = -INFINITY;
    for (const Ring& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const AcGePoint2d& a = ring[i];
            const AcGePoint2d& b = ring[(i + 1) % ring.size()];
            Edge e{a.x * dir.x + a.y * dir.y, a.x * perp.x + a.y * perp.y, b.x * dir.x + b.y * dir.y,
                   b.x * perp.x + b.y * perp.y};
            if (e.va == e.vb) continue;
            if (e.va > e.vb) {
                std::swap(e.ua, e.ub);
                std::swap(e.va, e.vb);
            }
            vMin = std::min(vMin, e.va);
            vMax = std::max(vMax, e.vb);
            edges.push_back(e);
        }
    }
    vMin = std::max(vMin, vLow);
    vMax = std::min(vMax, vHigh);
    if (edges.empty() || !(vMax >= vMin)) return true;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.va < b.va; });
    const double kFirst = std::ceil((vMin - v0) / spacing), kLast = std::floor((vMax - v0) / spacing);
    if (kLast - kFirst > kMaxPatternLines) return false;

    double period = 0.0;
    for (double d : family.dashes) period += std::isfinite(d) ? std::abs(d) : 0.0;
    const bool dashed = !family.dashes.empty() && period >= minPeriod && period > 0.0;
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    size_t next = 0;
    for (double k = kFirst; k <= kLast && dashBudget > 0; ++k) {
        const double v = v0 + k * spacing;
        while (next < edges.size() && edges[next].va <= v) active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->vb <= v; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active) crossings.push_back(e->ua + (v - e->va) * (e->ub - e->ua) / (e->vb - e->va));
        std::sort(crossings.begin(), crossings.end());
        auto at = [&](double u) { return AcGePoint2d{dir.x * u + perp.x * v, dir.y * u + perp.y * v}; };
        const double origin = u0 + k * shift;
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            const double a = crossings[c], b = crossings[c + 1];
            if (!dashed) {
                emit(at(a), at(b));
                --dashBudget;
                continue;
            }
            // The dash sequence from the repeat that holds a.
            double pos = origin + std::floor((a - origin) / period) * period;
            for (size_t i = 0; pos < b && dashBudget > 0; i = (i + 1) % family.dashes.size()) {
                const double d = family.dashes[i];
                const double len = std::isfinite(d) ? std::abs(d) : 0.0;
                if (d > 0.0) {
                    const double s = std::max(pos, a), e = std::min(pos + len, b);
                    if (e > s) {
                        emit(at(s), at(e));
                        --dashBudget;
                    }
                } else if (d == 0.0 && pos >= a && pos <= b) {
                    emit(at(pos), at(std::min(pos + dotLength, b)));
                    --dashBudget;
                }
                pos += len;
            }
        }
    }
    return true;
}

}  // namespace

bool Painter::drawFill(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen) {
    if (const auto* hatch = AcDbHatch::cast(ent)) {
        drawHatch(hatch, ctx, layer, pen);
    } else if (const auto* trace = AcDbTrace::cast(ent)) {
        // Corners 0, 1, 3, 2 go round the shape.
        std::vector<AcGePoint3d> corners(4);
        for (int i = 0; i < 4; ++i) trace->getPointAt(i, corners[static_cast<size_t>(i)]);
        std::swap(corners[2], corners[3]);
        std::vector<AcGePoint2d> poly;
        for (const AcGePoint3d& c : corners) {
            if (!finite(c)) return true;
            poly.push_back(page(ctx, c));
        }
        m_target.fillPolygon(poly, pen.color);
        // Also seen edge on (a shape of no area) it shows as its outline.
        stroke(poly, true, {pen.color, {}, pen.width});
    } else if (const auto* face = AcDbFace::cast(ent)) {
        std::vector<AcGePoint2d> poly;
        for (int i = 0; i < 4; ++i) {
            AcGePoint3d c;
            face->getVertexAt(i, c);
            if (!finite(c)) return true;
            poly.push_back(page(ctx, c));
        }
        m_target.fillPolygon(poly, pen.color);
        for (int i = 0; i < 4; ++i) {
            bool visible = true;
            face->isEdgeVisibleAt(i, visible);
            if (visible) stroke({poly[static_cast<size_t>(i)], poly[static_cast<size_t>((i + 1) % 4)]}, false, pen);
        }
    } else if (const auto* wipeout = AcDbWipeout::cast(ent)) {
        std::vector<AcGePoint2d> poly;
        for (const AcGePoint3d& c : wipeout->boundary()) {
            if (!finite(c)) return true;
            poly.push_back(page(ctx, c));
        }
        m_target.fillPolygon(poly, m_background);
    } else {
        return false;
    }
    return true;
}

void Painter::drawHatch(const AcDbHatch* hatch, const Context& ctx, const LayerInfo& layer, const Pen& pen) {
    // The boundary in the hatch's plane, then on the page.
    const AcGeMatrix3d toWorld = kdb::ocsToWcs(hatch->normal()) *
                                 AcGeMatrix3d::translation({0.0, 0.0, hatch->elevation()});
    const AcGeMatrix3d full = ctx.xform * toWorld;
    const double stretch = maxStretch(full) * m_view.scale();
    if (!(stretch > 0.0) || !std::isfinite(stretch)) return;
    const double tolerance = kFlatness / stretch;
    std::vector<Ring> loops;
    for (int i = 0; i < hatch->numLoops(); ++i) {
        Ring ring = hatch->loopOutline(i, tolerance);
        if (ring.size() < 3) continue;
        if (!std::all_of(ring.begin(), ring.end(), [](const AcGePoint2d& p) {
                return std::isfinite(p.x) && std::isfinite(p.y);
            }))
            continue;
        loops.push_back(std::move(ring));
    }
    const std::vector<Ring> filled = AcDbHatch::filledLoops(std::move(loops), hatch->hatchStyle());
    if (filled.empty()) return;
    Context plane = ctx;
    plane.xform = full;
    auto onPage = [&](const AcGePoint2d& p) { return page(plane, AcGePoint3d(p.x, p.y, 0.0)); };
    std::vector<std::vector<AcGePoint2d>> pageRings;
    for (const Ring& ring : filled) {
        std::vector<AcGePoint2d>& out = pageRings.emplace_back();
        out.reserve(ring.size());
        for (const AcGePoint2d& p : ring) out.push_back(onPage(p));
    }

    if (hatch->isGradient()) {
        KorRgb c = pen.color;
        if (!hatch->gradientColors().empty()) {
            const AcDbHatch::GradientColor& first = hatch->gradientColors().front();
            c = first.hasRgb ? KorRgb{static_cast<std::uint8_t>(first.rgb >> 16),
                                      static_cast<std::uint8_t>(first.rgb >> 8), static_cast<std::uint8_t>(first.rgb)}
                             : rgb(colorIndexOf(first.colorIndex, layer, ctx));
        }
        m_target.fillArea(pageRings, c, KorFillRule::kEvenOdd);
        return;
    }
    // What is measured is the boundary; a pattern draws inside it.
    if (hatch->isSolidFill() || hatch->patternLines().empty() || m_measuring) {
        if (hatch->isSolidFill() || m_measuring) m_target.fillArea(pageRings, pen.color, KorFillRule::kEvenOdd);
        return;
    }

    // The band of the plane that the page covers, for each family's direction.
    AcGeMatrix3d toPlane = full.inverse();
    std::vector<AcGePoint2d> pageCorners;
    for (const AcGePoint2d& c : {AcGePoint2d{0.0, 0.0}, AcGePoint2d{m_pageWidth, 0.0},
                                 AcGePoint2d{m_pageWidth, m_pageHeight}, AcGePoint2d{0.0, m_pageHeight}}) {
        const AcGePoint2d w = m_view.toWorld(c);
        const AcGePoint3d p = toPlane * AcGePoint3d(w.x, w.y, 0.0);
        pageCorners.push_back({p.x, p.y});
    }
    const Pen solid{pen.color, {}, pen.width};
    long budget = kMaxPatternDashes;
    for (const AcDbHatch::PatternLine& family : hatch->patternLines()) {
        if (!std::isfinite(family.angle) || !std::isfinite(family.basePoint.x) || !std::isfinite(family.basePoint.y))
            continue;
        const double perpX = -std::sin(family.angle), perpY = std::cos(family.angle);
        double vLow = INFINITY, vHigh = -INFINITY;
        for (const AcGePoint2d& c : pageCorners) {
            vLow = std::min(vLow, c.x * perpX + c.y * perpY);
            vHigh = std::max(vHigh, c.x * perpX + c.y * perpY);
        }
        const bool drawn = patternFamily(filled, family, kMinPatternSpacing / stretch, kMinPatternLength / stretch,
                                         vLow, vHigh, 1.0 / stretch,
                                         budget, [&](const AcGePoint2d& a, const AcGePoint2d& b) {
                                             stroke({onPage(a), onPage(b)}, false, solid);
                                         });
        if (!drawn) {
            // Too fine to draw line by line: the area in the pattern's tone.
            m_target.fillArea(pageRings, blend(pen.color, m_background), KorFillRule::kEvenOdd);
            return;
        }
    }
}

}  // namespace korrender
