// The crossing test of a selection window (internal to host/db), shared by
// the entity kinds' crossesWindow: the window widened by its tolerance, and
// whether paths, curve pieces, filled areas and boxes meet it in the XY
// plane.
#pragma once

#include "host/db/dbents.h"

#include <vector>

namespace kdb {

using XYRing = std::vector<AcGePoint2d>;

class CrossingWindow {
public:
    // The rectangle with corners lo and hi, in either order, widened by a
    // tolerance relative to the size of its coordinates, so that a corner
    // on a floor plan's line meets it wherever the plan lies.
    CrossingWindow(const AcGePoint2d& lo, const AcGePoint2d& hi);

    bool holds(const AcGePoint2d& p) const { return p.x >= m_x0 && p.x <= m_x1 && p.y >= m_y0 && p.y <= m_y1; }
    AcGePoint2d centre() const { return {(m_x0 + m_x1) / 2.0, (m_y0 + m_y1) / 2.0}; }
    double tolerance() const { return m_tol; }
    // The window's corners, counter-clockwise from the lower left.
    XYRing corners() const { return {{m_x0, m_y0}, {m_x1, m_y0}, {m_x1, m_y1}, {m_x0, m_y1}}; }

    // The part of the line origin + dir * t inside the window: [t0, t1]
    // narrowed to it; false when none of it is inside.
    bool clipLine(const AcGePoint2d& origin, const AcGeVector2d& dir, double& t0, double& t1) const;
    bool meetsSegment(const AcGePoint2d& a, const AcGePoint2d& b) const;
    // A path through the points, back to the first when closed; a single
    // point meets the window when it lies inside.
    bool meetsPath(const XYRing& points, bool closed) const;
    bool meetsPath(const std::vector<AcGePoint3d>& points, bool closed) const;
    bool meetsPiece(const CurvePiece& piece) const;
    // An area filled by the even-odd rule over the rings: the window meets
    // one of their edges, or lies inside the area.
    bool meetsArea(const std::vector<XYRing>& rings) const;
    bool meetsBox(const AcDbExtents& box) const;

private:
    bool meetsArc(const CurvePiece& c) const;

    double m_x0, m_y0, m_x1, m_y1;
    double m_tol;
};

// Even-odd containment of a point in the area of the rings.
bool insideRings(const std::vector<XYRing>& rings, const AcGePoint2d& p);

// The points in the XY plane (their z dropped).
XYRing toXY(const std::vector<AcGePoint3d>& points);

}  // namespace kdb
