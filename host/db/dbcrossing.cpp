// The crossing test of a selection window: whether an entity's own geometry
// lies inside an XY rectangle or meets its boundary. Curves are tested
// piece by piece (straight pieces clipped to the rectangle, arcs by their
// points on its edges), so a crossing window inside a room does not take
// the room's outline; filled areas by their edges and their inside; other
// entities by their extents box.
#include "host/db/dbcrossing.h"

#include <algorithm>
#include <cmath>

namespace kdb {

CrossingWindow::CrossingWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) {
    const double size = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
    m_tol = 1e-9 * (1.0 + size);
    m_x0 = std::min(lo.x, hi.x) - m_tol;
    m_y0 = std::min(lo.y, hi.y) - m_tol;
    m_x1 = std::max(lo.x, hi.x) + m_tol;
    m_y1 = std::max(lo.y, hi.y) + m_tol;
}

// The line meets the window where the parts of its parameter range inside
// each slab (between x0 and x1, between y0 and y1) overlap.
bool CrossingWindow::clipLine(const AcGePoint2d& origin, const AcGeVector2d& dir, double& t0, double& t1) const {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(dir.x) || !std::isfinite(dir.y))
        return false;
    auto clip = [&](double base, double d, double lo, double hi) {
        if (d == 0.0) return base >= lo && base <= hi;
        double a = (lo - base) / d, b = (hi - base) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    return clip(origin.x, dir.x, m_x0, m_x1) && clip(origin.y, dir.y, m_y0, m_y1);
}

bool CrossingWindow::meetsSegment(const AcGePoint2d& a, const AcGePoint2d& b) const {
    double t0 = 0.0, t1 = 1.0;
    return clipLine(a, b - a, t0, t1);
}

bool CrossingWindow::meetsPath(const XYRing& points, bool closed) const {
    if (points.size() == 1) return holds(points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (meetsSegment(points[i], points[i + 1])) return true;
    return closed && points.size() > 2 && meetsSegment(points.back(), points.front());
}

bool CrossingWindow::meetsPath(const std::vector<AcGePoint3d>& points, bool closed) const {
    return meetsPath(toXY(points), closed);
}

bool CrossingWindow::meetsPiece(const CurvePiece& c) const {
    if (c.isArc) return meetsArc(c);
    // Offsets from the piece's base point, so that far pieces keep their digits.
    double t0 = c.p0 - c.pBase, t1 = c.p1 - c.pBase;
    return clipLine({c.base.x, c.base.y}, {c.dir.x, c.dir.y}, t0, t1);
}

namespace {

// Whether the arc piece passes through the angle theta (radians).
bool arcPasses(const CurvePiece& c, double theta, double angleTol) {
    const double a0 = c.angBase + c.rate * (c.p0 - c.pBase);
    const double span = std::fabs(c.rate) * (c.p1 - c.p0);
    double d = c.rate > 0.0 ? kge::normalizeAngle(theta - a0) : kge::normalizeAngle(a0 - theta);
    if (d > 2.0 * kge::kPi - angleTol) d = 0.0;
    return d <= span + angleTol;
}

}  // namespace

// An arc meets the window when its start lies inside or it passes a point
// of the window's boundary: a whole arc inside has its start inside, one
// partly inside leaves through an edge.
bool CrossingWindow::meetsArc(const CurvePiece& c) const {
    if (c.rate == 0.0 || !std::isfinite(c.p0) || !std::isfinite(c.p1)) return false;
    const AcGePoint3d start = c.pointAt(c.p0);
    if (holds({start.x, start.y})) return true;
    const double r = c.radius, cx = c.center.x, cy = c.center.y;
    const double angleTol = r > 0.0 ? m_tol / r : 0.0;
    // The points of the circle on the line where one coordinate is fixed,
    // each tested against the edge's extent and the arc's sweep.
    auto edgeMeets = [&](double fixed, double centre, double otherCentre, double lo, double hi, bool vertical) {
        const double off = fixed - centre;
        if (std::fabs(off) > r + m_tol) return false;
        const double h = std::sqrt(std::max(0.0, r * r - off * off));
        for (const double along : {otherCentre - h, otherCentre + h}) {
            if (along < lo || along > hi) continue;
            const double theta = vertical ? std::atan2(along - cy, fixed - cx) : std::atan2(fixed - cy, along - cx);
            if (arcPasses(c, theta, angleTol)) return true;
        }
        return false;
    };
    return edgeMeets(m_x0, cx, cy, m_y0, m_y1, true) || edgeMeets(m_x1, cx, cy, m_y0, m_y1, true) ||
           edgeMeets(m_y0, cy, cx, m_x0, m_x1, false) || edgeMeets(m_y1, cy, cx, m_x0, m_x1, false);
}

// When no edge meets the window, the window lies wholly inside the area or
// wholly outside it: its centre tells which.
bool CrossingWindow::meetsArea(const std::vector<XYRing>& rings) const {
    for (const XYRing& ring : rings)
        if (meetsPath(ring, true)) return true;
    return insideRings(rings, centre());
}

bool CrossingWindow::meetsBox(const AcDbExtents& box) const {
    return box.isValid() && box.minPoint().x <= m_x1 && box.maxPoint().x >= m_x0 && box.minPoint().y <= m_y1 &&
           box.maxPoint().y >= m_y0;
}

bool insideRings(const std::vector<XYRing>& rings, const AcGePoint2d& p) {
    bool inside = false;
    for (const XYRing& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const AcGePoint2d& a = ring[i];
            const AcGePoint2d& b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

XYRing toXY(const std::vector<AcGePoint3d>& points) {
    XYRing out;
    out.reserve(points.size());
    for (const AcGePoint3d& p : points) out.emplace_back(p.x, p.y);
    return out;
}

}  // namespace kdb

bool AcDbEntity::crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const {
    AcDbExtents ext;
    if (getGeomExtents(ext) != Acad::eOk) return false;
    return kdb::CrossingWindow(lo, hi).meetsBox(ext);
}

bool AcDbCurve::crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const {
    const kdb::CrossingWindow w(lo, hi);
    for (const kdb::CurvePiece& c : pieces())
        if (w.meetsPiece(c)) return true;
    return false;
}
