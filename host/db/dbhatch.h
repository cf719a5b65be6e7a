// Hatches (HATCH): boundary paths, solid or pattern fill, gradients. Kept as
// their groups with the geometry parsed (dbkept.h).
//
// The boundary lies in the hatch's object coordinate system (normal 210) at
// its elevation: 2D points (x, y) stand for the world point
//     kdb::ocsToWcs(normal()) * (x, y, elevation()).
// Angles are in radians here (the file gives degrees).
#pragma once

#include "host/db/dbellipse.h"
#include "host/db/dbkept.h"
#include "host/db/dbspline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kdb {
class CrossingWindow;
}

class AcDbHatch : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbHatch)
    // DXF 75: which loops are filled. Normal: alternate from the outside
    // in (islands left open, islands in islands filled); outer: only the
    // outermost area; ignore: every loop filled, islands ignored.
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    // DXF 92 bits.
    enum LoopType {
        kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16,
        kNotClosed = 32, kSelfIntersecting = 64, kTextIsland = 128, kDuplicate = 256
    };
    enum EdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
    // DXF 76.
    enum PatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };

    // A vertex of a polyline path: the bulge belongs to the segment from
    // this vertex to the next.
    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
    };
    // An edge of an edge path, in the direction the boundary runs.
    struct Edge {
        EdgeType type = kLine;
        // kLine: from start to end.
        AcGePoint2d start, end;
        // kCirArc: the circle; the arc runs from startAngle to endAngle,
        // counter-clockwise when ccw, clockwise otherwise. These are the
        // angles of the arc's first and last points (the file stores a
        // clockwise arc's angles negated; they are not negated here).
        // kEllArc: the same with majorAxis (from the center) and
        // minorRatio, and the angles measured from the major axis.
        AcGePoint2d center;
        double radius = 0.0;
        AcGeVector2d majorAxis;
        double minorRatio = 1.0;
        double startAngle = 0.0, endAngle = 0.0;
        bool ccw = true;
        // kSpline: the B-spline (z = 0), and its fit data when the file
        // gives it.
        kdb::Nurbs spline;
        bool rational = false, periodic = false;
        std::vector<AcGePoint2d> fitPoints;
        AcGeVector2d startTangent, endTangent;
        bool hasTangents = false;
    };
    struct Loop {
        int type = 0;  // LoopType bits
        bool isPolyline() const { return (type & kPolyline) != 0; }
        // Polyline path (isPolyline): vertices, closed by its flag 73 (the
        // closing segment runs from the last vertex back to the first).
        std::vector<Vertex> vertices;
        bool closed = true;
        // Edge path: the edges in order.
        std::vector<Edge> edges;
        // The boundary objects the loop was made from (97 / 330), as handles.
        std::vector<AcDbHandle> sourceObjects;
    };
    // A line family of the pattern, as the hatch stores it (already scaled
    // and rotated): lines at angle through basePoint, repeated by offset (an
    // OCS vector; its part along the line shifts each line's dashes), dashes
    // positive for a drawn dash, negative for a gap, zero for a dot; no
    // dashes for a solid line.
    struct PatternLine {
        double angle = 0.0;
        AcGePoint2d basePoint;
        AcGeVector2d offset;
        std::vector<double> dashes;
    };
    // A colour of a gradient: its colour index, and the true colour (24-bit
    // RGB, 0xRRGGBB) when the file gives one.
    struct GradientColor {
        int colorIndex = 7;
        bool hasRgb = false;
        std::uint32_t rgb = 0;
    };

    AcDbHatch() = default;

    double elevation() const { return m_d.elevation; }
    AcGeVector3d normal() const { return m_d.normal; }
    // The pattern name (2): "SOLID", "ANSI31", ...
    const std::wstring& patternName() const { return m_d.patternName; }
    bool isSolidFill() const { return m_d.solidFill; }
    HatchStyle hatchStyle() const { return m_d.style; }
    PatternType patternType() const { return m_d.patternType; }
    double patternAngle() const { return m_d.patternAngle; }
    double patternScale() const { return m_d.patternScale; }

    int numLoops() const { return static_cast<int>(m_d.loops.size()); }
    const std::vector<Loop>& loops() const { return m_d.loops; }
    const Loop& loopAt(int index) const { return m_d.loops[static_cast<size_t>(index)]; }
    // A loop as a closed outline in the OCS: points along its segments and
    // edges in order (arcs, ellipses and splines as chords no farther than
    // tolerance from them), the first point not repeated at the end.
    std::vector<AcGePoint2d> loopOutline(int index, double tolerance) const;
    // Of the loops' outlines, those that are filled by the style: normal
    // fills alternately from the outside in (every loop, even-odd); outer
    // fills the outermost area only (loops nested at most once); ignore
    // fills the outermost loops whole. The area is then the even-odd rule
    // over the loops returned.
    static std::vector<std::vector<AcGePoint2d>> filledLoops(std::vector<std::vector<AcGePoint2d>> loops,
                                                             HatchStyle style);

    // The pattern's line families (empty for a solid fill).
    const std::vector<PatternLine>& patternLines() const { return m_d.patternLines; }
    // Seed points (98 / 10, 20) in the OCS.
    const std::vector<AcGePoint2d>& seedPoints() const { return m_d.seeds; }

    // A gradient fill (450 non-zero): its name (470, "LINEAR" ...), its
    // colours (the first is what a flat drawing shows) and its angle.
    bool isGradient() const { return m_d.gradient; }
    const std::wstring& gradientName() const { return m_d.gradientName; }
    const std::vector<GradientColor>& gradientColors() const { return m_d.gradientColors; }
    double gradientAngle() const { return m_d.gradientAngle; }

    // Any affine transform moves the boundary, the seed points and the
    // pattern with it. Under an uneven scale circular arcs become elliptical
    // ones, and a polyline path with bulges becomes an edge path of lines
    // and elliptical arcs.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // The boundary's extents (what is drawn).
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // Crossing selection by what is drawn: the window meets a boundary
    // loop, or lies in the filled area (islands by the hatch style) and,
    // for a pattern, meets one of its lines' dashes there.
    bool crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    // How closely the loops' outlines follow their edges: a millionth of the
    // hatch's size; 0 when there are no loops.
    double outlineTolerance() const;
    // Whether a drawn dash of the pattern meets the window, which lies
    // wholly in the filled area (toWorld: from the hatch's plane).
    bool patternMeets(const kdb::CrossingWindow& window, const AcGeMatrix3d& toWorld) const;

    // Where the values a transform changes stand among the groups (the
    // index of a point's or pair's x group, of a value's group).
    struct Slots {
        int elevation = -1, normal = -1, patternAngle = -1, patternScale = -1, gradientAngle = -1;
        std::vector<int> points;   // 2D OCS points (x, y = code + 10)
        std::vector<int> pairs;    // pattern base points (43, 44)
        std::vector<int> vectors;  // ellipse axes, spline tangents (x, y = code + 10)
        std::vector<int> offsets;  // pattern offsets (45, 46)
        std::vector<int> bulges;
        struct Line {
            int angle = -1;
            std::vector<int> dashes;
        };
        std::vector<Line> lines;
        // A circular or elliptical edge: the groups from its 72 to its 73,
        // which a transform writes anew.
        struct Arc {
            size_t type = 0, ccw = 0;
            int edge = 0, loop = 0;
        };
        std::vector<Arc> arcs;
        // Per loop: the groups from its 92 up to its 97.
        struct Range {
            size_t first = 0, end = 0;
        };
        std::vector<Range> loops;
    };
    struct Data {
        double elevation = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        std::wstring patternName;
        bool solidFill = false;
        HatchStyle style = kNormal;
        PatternType patternType = kPreDefined;
        double patternAngle = 0.0, patternScale = 1.0;
        std::vector<Loop> loops;
        std::vector<PatternLine> patternLines;
        std::vector<AcGePoint2d> seeds;
        bool gradient = false;
        std::wstring gradientName;
        std::vector<GradientColor> gradientColors;
        double gradientAngle = 0.0;
        Slots slots;
    } m_d;
};
