// The crossing test of a selection window: whether an entity's own geometry
// lies inside an XY rectangle or meets its boundary. Curves are tested
// piece by piece (straight pieces clipped to the rectangle, arcs by their
// points on its edges), so a crossing window inside a room does not take
// the room's outline; other entities by their extents box.
#include "host/db/dbentsio.h"

#include <algorithm>
#include <cmath>

using kdb::CurvePiece;

namespace {

struct Window {
    double x0, y0, x1, y1;  // x0 <= x1, y0 <= y1, widened by the tolerance

    bool holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The tolerance of the test: relative to the size of the coordinates, so a
// window corner on a floor plan's line meets it wherever the plan lies.
double toleranceFor(const AcGePoint2d& lo, const AcGePoint2d& hi) {
    const double size = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
    return 1e-9 * (1.0 + size);
}

// A straight piece meets the window when the part of its parameter range
// inside each slab (between x0 and x1, between y0 and y1) is common to both.
bool straightMeets(const CurvePiece& c, const Window& w) {
    double u0 = c.p0 - c.pBase, u1 = c.p1 - c.pBase;  // offsets from the base point
    auto clip = [&](double base, double d, double lo, double hi) {
        if (d == 0.0) return base >= lo && base <= hi;
        double a = (lo - base) / d, b = (hi - base) / d;
        if (a > b) std::swap(a, b);
        u0 = std::max(u0, a);
        u1 = std::min(u1, b);
        return u0 <= u1;
    };
    return clip(c.base.x, c.dir.x, w.x0, w.x1) && clip(c.base.y, c.dir.y, w.y0, w.y1);
}

// Whether the arc piece passes through the angle theta (radians).
bool arcPasses(const CurvePiece& c, double theta, double angleTol) {
    const double a0 = c.angBase + c.rate * (c.p0 - c.pBase);
    const double span = std::fabs(c.rate) * (c.p1 - c.p0);
    double d = c.rate > 0.0 ? kge::normalizeAngle(theta - a0) : kge::normalizeAngle(a0 - theta);
    if (d > 2.0 * kge::kPi - angleTol) d = 0.0;
    return d <= span + angleTol;
}

// An arc meets the window when its start lies inside or it passes a point
// of the window's boundary: a whole arc inside has its start inside, one
// partly inside leaves through an edge.
bool arcMeets(const CurvePiece& c, const Window& w, double tol) {
    if (c.rate == 0.0 || !std::isfinite(c.p0) || !std::isfinite(c.p1)) return false;
    const AcGePoint3d start = c.pointAt(c.p0);
    if (w.holds(start.x, start.y)) return true;
    const double r = c.radius, cx = c.center.x, cy = c.center.y;
    const double angleTol = r > 0.0 ? tol / r : 0.0;
    // The points of the circle on the line where one coordinate is fixed,
    // each tested against the edge's extent and the arc's sweep.
    auto edgeMeets = [&](double fixed, double centre, double otherCentre, double lo, double hi, bool vertical) {
        const double off = fixed - centre;
        if (std::fabs(off) > r + tol) return false;
        const double h = std::sqrt(std::max(0.0, r * r - off * off));
        for (const double along : {otherCentre - h, otherCentre + h}) {
            if (along < lo || along > hi) continue;
            const double theta = vertical ? std::atan2(along - cy, fixed - cx) : std::atan2(fixed - cy, along - cx);
            if (arcPasses(c, theta, angleTol)) return true;
        }
        return false;
    };
    return edgeMeets(w.x0, cx, cy, w.y0, w.y1, true) || edgeMeets(w.x1, cx, cy, w.y0, w.y1, true) ||
           edgeMeets(w.y0, cy, cx, w.x0, w.x1, false) || edgeMeets(w.y1, cy, cx, w.x0, w.x1, false);
}

Window windowOf(const AcGePoint2d& lo, const AcGePoint2d& hi, double tol) {
    return {std::min(lo.x, hi.x) - tol, std::min(lo.y, hi.y) - tol, std::max(lo.x, hi.x) + tol,
            std::max(lo.y, hi.y) + tol};
}

}  // namespace

bool AcDbEntity::crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const {
    AcDbExtents ext;
    if (getGeomExtents(ext) != Acad::eOk || !ext.isValid()) return false;
    const Window w = windowOf(lo, hi, toleranceFor(lo, hi));
    return ext.minPoint().x <= w.x1 && ext.maxPoint().x >= w.x0 && ext.minPoint().y <= w.y1 &&
           ext.maxPoint().y >= w.y0;
}

bool AcDbCurve::crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const {
    const double tol = toleranceFor(lo, hi);
    const Window w = windowOf(lo, hi, tol);
    for (const CurvePiece& c : pieces()) {
        if (c.isArc ? arcMeets(c, w, tol) : straightMeets(c, w)) return true;
    }
    return false;
}
