// Hatches: their boundary paths, pattern and gradient among the kept groups,
// outlines of the loops, transforms and extents.
#include "host/db/dbhatch.h"

#include "host/db/dbcrossing.h"
#include "host/db/dbentsio.h"
#include "host/db/dbkeptio.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles are held in radians in the parsed edges and pattern lines, but groups 50 to 53 carry
// degrees. The gradient angle (460) is the exception: it is taken over without conversion.
constexpr double kDegPerRad = 180.0 / kge::kPi;

using Edge = AcDbHatch::Edge;

// The 2D affine map of a transform in the hatch's plane: p' = a p + t.
struct Map2d {
    // The default is the identity. The elevation is the z of the target plane and takes no part in
    // point() or vector().
    double a00 = 1, a01 = 0, a10 = 0, a11 = 1;
    double tx = 0, ty = 0;
    double elevation = 0;

    AcGePoint2d point(const AcGePoint2d& p) const {
        return {a00 * p.x + a01 * p.y + tx, a10 * p.x + a11 * p.y + ty};
    }
    // Directions and offsets leave out tx and ty; sending them through point() would add the
    // translation to them.
    AcGeVector2d vector(const AcGeVector2d& v) const { return {a00 * v.x + a01 * v.y, a10 * v.x + a11 * v.y}; }
    double det() const { return a00 * a11 - a01 * a10; }
    bool mirrors() const { return det() < 0.0; }
    // A rotation, a uniform scale and maybe a mirror: circles stay circles.
    bool similar() const {
        // The columns are the images of the X and Y axes. Circles survive when both have the same
        // length and stay perpendicular: a scale by (2, 2) or (2, -2) passes, (2, 1) and a shear
        // do not. The tolerance grows with the size of the map.
        const double l0 = std::hypot(a00, a10), l1 = std::hypot(a01, a11);
        const double tol = 1e-9 * std::max(1.0, std::max(l0, l1));
        return std::fabs(l0 - l1) <= tol && std::fabs(a00 * a01 + a10 * a11) <= tol * std::max(1.0, l0 * l1);
    }
    // For a similar map this is its scale factor. For any other it is the square root of the area
    // factor: stretching by 4 and 1 gives 2.
    double scale() const { return std::sqrt(std::fabs(det())); }
    // The 3D matrix of the map in the plane z = 0.
    AcGeMatrix3d matrix() const {
        AcGeMatrix3d m;
        m.entry[0][0] = a00;
        m.entry[0][1] = a01;
        m.entry[1][0] = a10;
        m.entry[1][1] = a11;
        m.entry[0][3] = tx;
        m.entry[1][3] = ty;
        return m;
    }
};

// The map from the hatch's OCS (at its elevation) to the OCS of the new
// normal, for a world transform.
Map2d planeMap(const AcGeMatrix3d& xform, const AcGeVector3d& normal, const AcGeVector3d& newNormal,
               double elevation) {
    // Read from right to left: out of the old object system into the world, through the transform,
    // then into the system of the new normal.
    const AcGeMatrix3d m = kdb::wcsToOcs(newNormal) * xform * kdb::ocsToWcs(normal);
    Map2d r;
    r.a00 = m.entry[0][0];
    r.a01 = m.entry[0][1];
    r.a10 = m.entry[1][0];
    r.a11 = m.entry[1][1];
    // The translation is taken from the point at the hatch's elevation rather than from the
    // matrix's last column, because a tilting or shearing transform can turn height into a shift
    // within the plane. With +Z normals, moving an elevation of 2 by (5, 0, 3) gives tx 5 and
    // elevation 5.
    const AcGePoint3d o = m * AcGePoint3d(0.0, 0.0, elevation);
    r.tx = o.x;
    r.ty = o.y;
    r.elevation = o.z;
    return r;
}

double directionAngle(const AcGeVector2d& v) { return std::atan2(v.y, v.x); }

// The part of its circle or ellipse that an arc edge covers, as an
// elliptical arc (counter-clockwise, whatever the edge's direction).
kdb::EllipseArc edgeArc(const Edge& e) {
    // A circular arc is treated as an ellipse of ratio 1 whose major axis lies along +X, so its
    // angles count from the X axis and those of an elliptical arc from its major axis.
    const bool circle = e.type == AcDbHatch::kCirArc;
    const double ratio = circle ? 1.0 : e.minorRatio;
    const AcGeVector2d major = circle ? AcGeVector2d(e.radius, 0.0) : e.majorAxis;
    kdb::EllipseArc arc;
    arc.center = kdb::to3d(e.center);
    arc.major = AcGeVector3d(major.x, major.y, 0.0);
    arc.minor = AcGeVector3d(-major.y, major.x, 0.0) * ratio;
    // A clockwise edge covers the same points as the counter-clockwise arc from its end to its
    // start, so the two angles change places. The direction is lost here, and callers restore it
    // from e.ccw.
    const double from = e.ccw ? e.startAngle : e.endAngle;
    // An arc whose ends meet is its whole circle.
    double sweep = kge::normalizeAngle(e.ccw ? e.endAngle - e.startAngle : e.startAngle - e.endAngle);
    // An edge from 0 to 360 degrees is meant as a full turn, but the normalized difference is 0
    // and would otherwise describe an arc without length.
    if (sweep == 0.0) sweep = 2.0 * kge::kPi;
    // The angles are directions seen from the center, while EllipseArc works with ellipse
    // parameters. The two differ as soon as the ratio is not 1.
    arc.start = kdb::ellipseParamAtAngle(from, ratio);
    arc.end = kdb::ellipseParamAtAngle(from + sweep, ratio);
    return arc;
}

// The points of an edge from its start to its end.
void edgePoints(const Edge& e, double tol, std::vector<AcGePoint2d>& out) {
    // Consecutive edges share their joint, so a point equal to the last one is dropped. Since out
    // is passed on from edge to edge, this also works across edges.
    auto add = [&](const AcGePoint2d& p) {
        if (out.empty() || !out.back().isEqualTo(p)) out.push_back(p);
    };
    switch (e.type) {
        case AcDbHatch::kLine:
            add(e.start);
            add(e.end);
            return;
        case AcDbHatch::kCirArc:
        case AcDbHatch::kEllArc: {
            // The arc's points counter-clockwise, then in the edge's direction.
            const kdb::EllipseArc arc = edgeArc(e);
            std::vector<AcGePoint3d> pts = arc.sample(tol);
            if (!e.ccw) std::reverse(pts.begin(), pts.end());
            for (const AcGePoint3d& p : pts) add({p.x, p.y});
            return;
        }
        case AcDbHatch::kSpline:
            // A spline without a usable curve adds no points. parseGroups has already reported it
            // and kept its groups.
            if (e.spline.isValid())
                for (const AcGePoint3d& p : e.spline.sample(tol)) add({p.x, p.y});
            return;
    }
}

// Points along a bulged segment from a to b (b itself left out).
void bulgePoints(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double tol, std::vector<AcGePoint2d>& out) {
    // The start point goes out first, so a straight or zero-length segment still contributes its
    // vertex. The end is the start of the next segment, or the vertex that closes the loop.
    out.push_back(a);
    const AcGeVector2d chord = b - a;
    const double c = chord.length();
    if (bulge == 0.0 || !(c > 0.0)) return;
    // A bulge is the tangent of a quarter of the arc's sweep and is negative for a clockwise arc.
    // From (0, 0) to (2, 0) with bulge 1 the sweep is a half turn, the radius 1 and the center (1,
    // 0).
    const double sweep = 4.0 * std::atan(bulge);
    const double r = c / (2.0 * std::fabs(std::sin(sweep / 2.0)));
    const AcGeVector2d left(-chord.y / c, chord.x / c);
    const AcGePoint2d mid(a.x + chord.x / 2.0, a.y + chord.y / 2.0);
    // The signed tangent picks the side of the chord: the center lies to the left for bulges
    // between 0 and 1, and crosses to the right when the arc exceeds a half turn. Negative bulges
    // mirror this.
    const AcGePoint2d center = mid + left * (c / 2.0 / std::tan(sweep / 2.0));
    const double start = std::atan2(a.y - center.y, a.x - center.x);
    // A chord over this angle departs from the arc by at most tol. With r 1 and tol 0.5 the step
    // is 120 degrees, so a half circle takes 2 pieces and one point in between. A radius within
    // tol uses half turns, which also keeps the acos argument in range.
    const double step = r > tol ? 2.0 * std::acos(1.0 - tol / r) : kge::kPi;
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6))), 1, 1 << 16);
    for (int i = 1; i < n; ++i) {
        const double t = start + sweep * i / n;
        out.push_back({center.x + r * std::cos(t), center.y + r * std::sin(t)});
    }
}

// The stored angles (50, 51, in degrees) of an arc edge that runs from the
// actual angle start (degrees) over sweep degrees, in the sense ccw.
void storedAngles(double start, double sweep, bool ccw, double& s50, double& s51) {
    // A clockwise arc is stored with negated angles. From 90 down to 30 degrees, start 90 and
    // sweep 60 give -90, brought to 270, and 330 for the end; parseGroups negates them back to
    // -270 and -330, the same directions.
    s50 = ccw ? start : -start;
    // The inner fmod can return a negative value, so a turn is added and the remainder taken
    // again. An angle already within 0 to 360 skips this and keeps its exact value.
    if (s50 < 0.0 || s50 >= 360.0) s50 = std::fmod(std::fmod(s50, 360.0) + 360.0, 360.0);
    s51 = s50 + sweep;
}

}  // namespace

ACRX_DEFINE_MEMBERS(AcDbHatch, KorKeptEntity, L"HATCH")

void AcDbHatch::addSubclassMarkers(AcDbDxfGroups& groups) const {
    groups.insert(groups.begin(), {100, "AcDbHatch"});
}

// Reads the kept groups in three passes with one cursor: the header up to the path count, the
// boundary paths in their strict order, then style, pattern, seeds and gradient in any order.
// Besides the values it fills m_d.slots with the positions of the groups that transformBy edits. A
// wrong order or count fails with eBadDxfSequence, whereas a malformed value may just leave its
// default.
Acad::ErrorStatus AcDbHatch::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    Slots& s = m_d.slots;
    kdb::KeptCursor c(keptGroups(), problems, "HATCH");
    // The groups before the boundary.
    int loopCount = -1;
    // The header stops at 91 because codes such as 10 mean something else afterwards: here 10
    // holds the elevation point, later it holds vertices, centers and seeds.
    while (!c.atEnd() && loopCount < 0) {
        const AcDbDxfGroup& g = c.next();
        switch (g.code) {
            case 10: {
                AcGePoint3d p;
                const int at = c.point(g, p);
                m_d.elevation = p.z;
                // The z of the elevation point sits two groups after its x. The slot is set only
                // when a 30 group is really there, so that transformBy never overwrites some other
                // group.
                if (at + 2 < static_cast<int>(keptGroups().size()) && keptGroups()[static_cast<size_t>(at) + 2].code == 30)
                    s.elevation = at + 2;
                break;
            }
            case 210: s.normal = c.vector(g, m_d.normal); break;
            case 2: m_d.patternName = AcDbDxfFiler::toWide(g); break;
            case 70: {
                int v = 0;
                if (c.integer(g, v)) m_d.solidFill = v != 0;
                break;
            }
            case 91:
                // A negative count is refused here. It could not be told from the -1 that means no
                // count was read.
                if (!c.integer(g, loopCount) || loopCount < 0) c.setBroken("bad boundary path count (91)");
                break;
            default: break;
        }
        if (c.broken()) return Acad::eBadDxfSequence;
    }
    if (loopCount < 0) {
        c.setBroken("no boundary path count (91)");
        return Acad::eBadDxfSequence;
    }
    if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;

    // The boundary paths.
    for (int li = 0; li < loopCount; ++li) {
        Loop loop;
        // Taken before the 92 group is consumed, so the loop's range includes its type;
        // edgePathGroups writes that group anew.
        const size_t loopFirst = c.index();
        if (!c.expectInt(92, loop.type)) return Acad::eBadDxfSequence;
        if (loop.isPolyline()) {
            int hasBulge = 0, closed = 1, count = 0;
            if (!c.expectInt(72, hasBulge) || !c.expectInt(73, closed) || !c.expectInt(93, count) || count < 0)
                return Acad::eBadDxfSequence;
            loop.closed = closed != 0;
            for (int i = 0; i < count; ++i) {
                Vertex v;
                int at = -1;
                if (!c.expectPoint2d(10, v.point, &at)) return Acad::eBadDxfSequence;
                s.points.push_back(at);
                if (c.peekCode() == 42) {
                    // index() still points at the 42 group here because it is read only
                    // afterwards. Where a group has already been consumed, the code uses index() -
                    // 1.
                    s.bulges.push_back(static_cast<int>(c.index()));
                    c.real(c.next(), v.bulge);
                }
                loop.vertices.push_back(v);
            }
        } else {
            int count = 0;
            if (!c.expectInt(93, count) || count < 0) return Acad::eBadDxfSequence;
            for (int i = 0; i < count; ++i) {
                Edge e;
                // An arc edge is rewritten as a whole, from its 72 to its 73, so the position of
                // the type is remembered before it is read.
                const size_t typeAt = c.index();
                int type = 0;
                if (!c.expectInt(72, type)) return Acad::eBadDxfSequence;
                int at = -1;
                switch (type) {
                    case kLine:
                        e.type = kLine;
                        if (!c.expectPoint2d(10, e.start, &at)) return Acad::eBadDxfSequence;
                        s.points.push_back(at);
                        if (!c.expectPoint2d(11, e.end, &at)) return Acad::eBadDxfSequence;
                        s.points.push_back(at);
                        break;
                    case kCirArc:
                    case kEllArc: {
                        e.type = static_cast<EdgeType>(type);
                        double s50 = 0.0, s51 = 0.0;
                        int ccw = 1;
                        if (!c.expectPoint2d(10, e.center)) return Acad::eBadDxfSequence;
                        if (type == kEllArc) {
                            AcGePoint2d axis;
                            if (!c.expectPoint2d(11, axis)) return Acad::eBadDxfSequence;
                            e.majorAxis = axis.asVector();
                            if (!c.expectReal(40, e.minorRatio)) return Acad::eBadDxfSequence;
                        } else if (!c.expectReal(40, e.radius)) {
                            return Acad::eBadDxfSequence;
                        }
                        if (!c.expectReal(50, s50) || !c.expectReal(51, s51)) return Acad::eBadDxfSequence;
                        const size_t ccwAt = c.index();
                        if (!c.expectInt(73, ccw)) return Acad::eBadDxfSequence;
                        // A clockwise arc's angles are stored negated.
                        e.ccw = ccw != 0;
                        // Stored 270 and 330 with 73 = 0 become -270 and -330 degrees, which are
                        // the directions 90 and 30 passed clockwise. From here on the angles are
                        // actual ones, and ccw alone gives the direction.
                        e.startAngle = (e.ccw ? s50 : -s50) / kDegPerRad;
                        e.endAngle = (e.ccw ? s51 : -s51) / kDegPerRad;
                        // The edge has not been appended yet, so the current size of loop.edges is
                        // the index it will get. Its center and axis are left out of s.points
                        // because transformBy replaces the whole range.
                        s.arcs.push_back({typeAt, ccwAt, static_cast<int>(loop.edges.size()), li});
                        break;
                    }
                    case kSpline: {
                        e.type = kSpline;
                        int rational = 0, periodic = 0, knots = 0, points = 0;
                        if (!c.expectInt(94, e.spline.degree) || !c.expectInt(73, rational) ||
                            !c.expectInt(74, periodic) || !c.expectInt(95, knots) || !c.expectInt(96, points) ||
                            knots < 0 || points < 0)
                            return Acad::eBadDxfSequence;
                        e.rational = rational != 0;
                        e.periodic = periodic != 0;
                        for (int k = 0; k < knots; ++k) {
                            double v = 0.0;
                            if (!c.expectReal(40, v)) return Acad::eBadDxfSequence;
                            e.spline.knots.push_back(v);
                        }
                        for (int k = 0; k < points; ++k) {
                            AcGePoint2d p;
                            if (!c.expectPoint2d(10, p, &at)) return Acad::eBadDxfSequence;
                            s.points.push_back(at);
                            e.spline.controlPoints.push_back(kdb::to3d(p));
                            if (c.peekCode() == 42) {
                                double w = 1.0;
                                c.real(c.next(), w);
                                e.spline.weights.push_back(w);
                            }
                        }
                        // Newer files give fit data here (97 with its fit
                        // points and tangents); older ones go on with the
                        // path's boundary objects, also counted by 97.
                        const size_t after = c.index() + 1;
                        // The group after the 97 decides what it counts. A fit point (11), a
                        // tangent (12) or a second 97 means that this one belongs to the spline;
                        // otherwise it is the path's count of boundary objects and has to stay
                        // unread.
                        const int following =
                            after < keptGroups().size() ? keptGroups()[after].code : -1;
                        if (c.peekCode() == 97 && (following == 11 || following == 12 || following == 97)) {
                            int fits = 0;
                            c.expectInt(97, fits);
                            // The loop also stops at the first group that is not a fit point, so a
                            // count that is too high does not swallow the tangents.
                            for (int k = 0; k < fits && c.peekCode() == 11; ++k) {
                                AcGePoint2d p;
                                s.points.push_back(c.point2d(c.next(), p));
                                e.fitPoints.push_back(p);
                            }
                            // The tangents are directions, so their positions go into s.vectors
                            // and are mapped without translation, unlike the fit points.
                            for (int code : {12, 13}) {
                                if (c.peekCode() != code) continue;
                                AcGePoint2d v;
                                s.vectors.push_back(c.point2d(c.next(), v));
                                (code == 12 ? e.startTangent : e.endTangent) = v.asVector();
                                e.hasTangents = true;
                            }
                        }
                        // Weights must match the control points one to one. A list with gaps
                        // cannot be assigned to points, so the curve is then used without weights.
                        if (e.spline.weights.size() != e.spline.controlPoints.size()) e.spline.weights.clear();
                        if (!e.spline.isValid())
                            c.problem("a spline edge's control points and knots make no curve");
                        break;
                    }
                    default:
                        // The groups of an unknown edge type have no known length, so the next
                        // edge cannot be found and the parse ends.
                        c.setBroken("unknown edge type " + std::to_string(type) + " (72)");
                        return Acad::eBadDxfSequence;
                }
                loop.edges.push_back(std::move(e));
            }
        }
        // The range ends before the 97, so when transformBy replaces a path its boundary object
        // count and handles stay as they were.
        s.loops.push_back({loopFirst, c.index()});
        int sources = 0;
        if (!c.expectInt(97, sources) || sources < 0) return Acad::eBadDxfSequence;
        // Fewer handles than announced are accepted; the first group that is not a 330 is left for
        // the next path or the style pass.
        for (int i = 0; i < sources && c.peekCode() == 330; ++i)
            loop.sourceObjects.push_back(AcDbDxfFiler::parseHandle(c.next()));
        m_d.loops.push_back(std::move(loop));
    }

    // Style, pattern, seeds and gradient.
    int lineCount = -1;
    int seedCount = -1;
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        int v = 0;
        switch (g.code) {
            case 75:
                // Values outside 0 to 2 are clamped before the cast, so the enum holds only one of
                // the three styles: 7 becomes 2.
                if (c.integer(g, v)) m_d.style = static_cast<HatchStyle>(std::clamp(v, 0, 2));
                break;
            case 76:
                if (c.integer(g, v)) m_d.patternType = static_cast<PatternType>(std::clamp(v, 0, 2));
                break;
            case 52: {
                double d = 0.0;
                if (c.real(g, d)) m_d.patternAngle = d / kDegPerRad;
                s.patternAngle = static_cast<int>(c.index()) - 1;
                break;
            }
            case 41:
                c.real(g, m_d.patternScale);
                s.patternScale = static_cast<int>(c.index()) - 1;
                break;
            case 78:
                if (!c.integer(g, lineCount) || lineCount < 0) {
                    c.setBroken("bad pattern line count (78)");
                    return Acad::eBadDxfSequence;
                }
                for (int i = 0; i < lineCount; ++i) {
                    PatternLine line;
                    Slots::Line slot;
                    double deg = 0.0;
                    int at = -1;
                    // The slots of a pattern line are filled next to the line itself, so
                    // s.lines[i] belongs to m_d.patternLines[i]. Its angle and dashes are edited
                    // together because the dashes stretch along that angle.
                    if (!c.expectReal(53, deg, &slot.angle)) return Acad::eBadDxfSequence;
                    line.angle = deg / kDegPerRad;
                    if (!c.expectReal(43, line.basePoint.x, &at) || !c.expectReal(44, line.basePoint.y))
                        return Acad::eBadDxfSequence;
                    // Only the position of the x is kept. The 44 was required right behind the 43,
                    // so transformBy may write the y at the next position; the same holds for 45
                    // and 46.
                    s.pairs.push_back(at);
                    if (!c.expectReal(45, line.offset.x, &at) || !c.expectReal(46, line.offset.y))
                        return Acad::eBadDxfSequence;
                    s.offsets.push_back(at);
                    int dashes = 0;
                    if (!c.expectInt(79, dashes) || dashes < 0) return Acad::eBadDxfSequence;
                    for (int k = 0; k < dashes; ++k) {
                        double d = 0.0;
                        if (!c.expectReal(49, d, &at)) return Acad::eBadDxfSequence;
                        line.dashes.push_back(d);
                        slot.dashes.push_back(at);
                    }
                    m_d.patternLines.push_back(std::move(line));
                    s.lines.push_back(std::move(slot));
                }
                break;
            case 98:
                if (!c.integer(g, seedCount) || seedCount < 0) {
                    c.setBroken("bad seed point count (98)");
                    return Acad::eBadDxfSequence;
                }
                // Seeds are points in the hatch's plane like the vertices, so they share s.points.
                // A count higher than the points present ends at the first other group.
                for (int i = 0; i < seedCount && c.peekCode() == 10; ++i) {
                    AcGePoint2d p;
                    s.points.push_back(c.point2d(c.next(), p));
                    m_d.seeds.push_back(p);
                }
                break;
            case 450:
                if (c.integer(g, v)) m_d.gradient = v != 0;
                break;
            case 460: {
                double d = 0.0;
                if (c.real(g, d)) m_d.gradientAngle = d;
                s.gradientAngle = static_cast<int>(c.index()) - 1;
                break;
            }
            // Each 463 opens a new gradient color, and the 63 and 421 groups after it fill in the
            // latest one. Those that come before the first 463 have no color to go to and are
            // passed over, though they remain among the kept groups.
            case 463: m_d.gradientColors.emplace_back(); break;
            case 63:
                if (!m_d.gradientColors.empty() && c.integer(g, v)) m_d.gradientColors.back().colorIndex = v;
                break;
            case 421:
                if (!m_d.gradientColors.empty() && c.integer(g, v)) {
                    m_d.gradientColors.back().hasRgb = true;
                    // Keeps the low 24 bits, the three color bytes: 0x01FF8000 becomes 0xFF8000.
                    m_d.gradientColors.back().rgb = static_cast<std::uint32_t>(v) & 0xFFFFFFu;
                }
                break;
            case 470: m_d.gradientName = AcDbDxfFiler::toWide(g); break;
            default: break;
        }
    }
    return Acad::eOk;
}

// Gives the loop in the hatch's own plane, without the elevation and without repeating the first
// point at the end; an index out of range gives an empty ring. Callers bring the points into the
// world with the normal and the elevation.
std::vector<AcGePoint2d> AcDbHatch::loopOutline(int index, double tolerance) const {
    std::vector<AcGePoint2d> out;
    if (index < 0 || index >= numLoops()) return out;
    const Loop& loop = m_d.loops[static_cast<size_t>(index)];
    if (loop.isPolyline()) {
        const size_t n = loop.vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            // The last vertex of an open polyline starts no segment, so only its point is added
            // and its bulge is ignored. In a closed one it runs back to vertex 0.
            if (last && !loop.closed) {
                out.push_back(loop.vertices[i].point);
                break;
            }
            bulgePoints(loop.vertices[i].point, loop.vertices[last ? 0 : i + 1].point, loop.vertices[i].bulge, tolerance,
                        out);
        }
    } else {
        for (const Edge& e : loop.edges) edgePoints(e, tolerance, out);
    }
    while (out.size() > 1 && out.back().isEqualTo(out.front())) out.pop_back();
    return out;
}

double AcDbHatch::outlineTolerance() const {
    // The loops' defining points say how large the hatch is.
    AcDbExtents rough;
    for (const Loop& loop : m_d.loops) {
        for (const Vertex& v : loop.vertices) rough.addPoint(kdb::to3d(v.point));
        for (const Edge& e : loop.edges) {
            rough.addPoint(kdb::to3d(e.start));
            const double reach = e.type == kCirArc ? e.radius : e.type == kEllArc ? e.majorAxis.length() : 0.0;
            rough.addPoint(kdb::to3d(e.center - AcGeVector2d(reach, reach)));
            rough.addPoint(kdb::to3d(e.center + AcGeVector2d(reach, reach)));
            for (const AcGePoint3d& p : e.spline.controlPoints) rough.addPoint(p);
        }
    }
    // Without any defining point there is nothing to measure, and the zero tells getGeomExtents
    // and crossesWindow to stop.
    if (!rough.isValid()) return 0.0;
    // One millionth of the diagonal: 100 units give 1e-4. The lower bound keeps the result above
    // zero when all points coincide, so such a hatch is not mistaken for one without loops.
    return std::max(rough.minPoint().distanceTo(rough.maxPoint()), 1e-9) * 1e-6;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
    const double tolerance = outlineTolerance();
    // Written as a negated comparison so that a NaN tolerance, from broken coordinates, is turned
    // away as well.
    if (!(tolerance > 0.0)) return Acad::eInvalidExtents;
    const AcGeMatrix3d toWorld = kdb::ocsToWcs(m_d.normal);
    AcDbExtents ext;
    for (int i = 0; i < numLoops(); ++i)
        for (const AcGePoint2d& p : loopOutline(i, tolerance)) ext.addPoint(toWorld * kdb::to3d(p, m_d.elevation));
    if (!ext.isValid()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

namespace {

// Pattern lines across one window beyond this many are not followed one by
// one: lines that fine show as the pattern's tone, which fills the window.
constexpr double kMaxWindowLines = 1e6;

bool finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether a drawn dash or dot of the sequence (positive a dash, negative a
// gap, zero a dot; repeating every period > 0 from parameter 0) lies in
// [t0, t1], which is shorter than the period.
bool dashMeets(const std::vector<double>& dashes, double period, double t0, double t1) {
    // Starts at the beginning of the repeat that contains t0. With dashes {2, -1}, a stretch from
    // 4.5 to 5.2 starts at 3 and meets the dash 3 to 5, while 5.2 to 5.8 falls into the gap 5 to 6
    // and gives false.
    double pos = std::floor(t0 / period) * period;
    for (size_t i = 0; pos <= t1; i = (i + 1) % dashes.size()) {
        const double d = dashes[i];
        const double len = std::isfinite(d) ? std::fabs(d) : 0.0;
        // A dot has length 0 and counts only when it lies within the stretch. A non-finite entry
        // takes no length and is never drawn, which agrees with how patternMeets adds up the
        // period.
        if (std::isfinite(d) && d >= 0.0 && pos + len >= t0) return true;
        pos += len;
    }
    return false;
}

}  // namespace

// Drops the loops that the style leaves out. With three nested squares kNormal keeps all, kOuter
// the outer two, which bound the outermost area, and the remaining style only the outermost.
std::vector<kdb::XYRing> AcDbHatch::filledLoops(std::vector<kdb::XYRing> loops, HatchStyle style) {
    if (style == kNormal || loops.size() < 2) return loops;
    std::vector<kdb::XYRing> kept;
    for (size_t i = 0; i < loops.size(); ++i) {
        // The depth is the number of other loops around this one, judged by its first vertex. The
        // rings must not be empty because front() is called; crossesWindow passes only rings of
        // three points or more.
        int depth = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && kdb::insideRings({loops[j]}, loops[i].front())) ++depth;
        if (depth == 0 || (style == kOuter && depth == 1)) kept.push_back(loops[i]);
    }
    return kept;
}

// Tests the hatch against a window in the world XY plane in order of cost: first the loop
// outlines, then whether the window lies in a filled area, and only then the pattern lines.
bool AcDbHatch::crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const {
    const double tolerance = outlineTolerance();
    if (!(tolerance > 0.0)) return false;
    const kdb::CrossingWindow window(lo, hi);
    const AcGeMatrix3d toWorld = kdb::ocsToWcs(m_d.normal) * AcGeMatrix3d::translation({0.0, 0.0, m_d.elevation});
    std::vector<kdb::XYRing> rings;
    for (int i = 0; i < numLoops(); ++i) {
        kdb::XYRing ring;
        for (const AcGePoint2d& p : loopOutline(i, tolerance)) {
            const AcGePoint3d w = toWorld * kdb::to3d(p);
            ring.emplace_back(w.x, w.y);
        }
        // A loop with a point that is not finite cannot be tested, so it is left out and the
        // others are still tried.
        if (!std::all_of(ring.begin(), ring.end(), [](const AcGePoint2d& p) { return finite(p); })) continue;
        if (window.meetsPath(ring, true)) return true;
        // Rings of one or two points enclose nothing. They may still meet the window as a path,
        // but they are not used to decide what is inside.
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    // No loop meets the window: it lies wholly inside one area of the hatch.
    if (!kdb::insideRings(filledLoops(std::move(rings), m_d.style), window.centre())) return false;
    if (m_d.gradient || m_d.solidFill) return true;
    return patternMeets(window, toWorld);
}

bool AcDbHatch::patternMeets(const kdb::CrossingWindow& window, const AcGeMatrix3d& toWorld) const {
    const kdb::XYRing corners = window.corners();
    for (const PatternLine& family : m_d.patternLines) {
        // A family with gaps only draws nothing. An empty dash list is a continuous line, so it
        // counts as drawn.
        const bool drawn = family.dashes.empty() || std::any_of(family.dashes.begin(), family.dashes.end(), [](double d) {
                               return std::isfinite(d) && d >= 0.0;
                           });
        if (!drawn || !std::isfinite(family.angle) || !finite(family.basePoint)) continue;
        // The family in the XY plane: lines through base + k * offset along
        // dir, with the parameter along dir in the hatch's own lengths.
        const AcGePoint3d b = toWorld * kdb::to3d(family.basePoint);
        const AcGeVector3d d = toWorld * AcGeVector3d(std::cos(family.angle), std::sin(family.angle), 0.0);
        const AcGeVector3d o = toWorld * AcGeVector3d(family.offset.x, family.offset.y, 0.0);
        const AcGePoint2d base(b.x, b.y);
        const AcGeVector2d dir(d.x, d.y), offset(o.x, o.y), across(-d.y, d.x);
        // The spacing is the offset measured across the lines, scaled by the length of dir. That
        // scale cancels below, where the corners are measured with the same across vector.
        const double spacing = across.dotProduct(offset);
        // Offsets along the lines put every line on one, which draws nothing
        // to repeat; a plane seen edge on draws its lines as points.
        if (!(std::fabs(spacing) > 1e-9 * offset.length() * across.length()) || !finite(base)) continue;
        double low = INFINITY, high = -INFINITY;
        for (const AcGePoint2d& c : corners) {
            low = std::min(low, across.dotProduct(c - base) / spacing);
            high = std::max(high, across.dotProduct(c - base) / spacing);
        }
        const double first = std::ceil(low), last = std::floor(high);
        if (!(last >= first)) continue;
        if (last - first > kMaxWindowLines) return true;
        // The lengths of dashes and gaps add up to one repeat. It stays 0 when the list holds only
        // dots of no length, and the line is then taken as continuous.
        double period = 0.0;
        for (double dash : family.dashes) period += std::isfinite(dash) ? std::fabs(dash) : 0.0;
        for (double k = first; k <= last; ++k) {
            double t0 = -INFINITY, t1 = INFINITY;
            // clipLine narrows t0 and t1 to the part of the line within the window. As dir is not
            // normalized, they are in the hatch's own lengths and can be compared with the dashes
            // directly.
            if (!window.clipLine(base + offset * k, dir, t0, t1)) continue;
            // A solid line, or a chord as long as the dash sequence, holds a drawn part.
            if (family.dashes.empty() || !(period > 0.0) || t1 - t0 >= period) return true;
            if (dashMeets(family.dashes, period, t0, t1)) return true;
        }
    }
    return false;
}

namespace {

// Goes through the filer's own writer, so that the text of a new value has the form used for other
// written numbers. One call writes one group, which front() picks up.
AcDbDxfGroup realGroup(int code, double v) {
    AcDbDxfFiler w(nullptr, 1021);
    w.writeReal(code, v);
    return w.takeGroups().front();
}

// The groups of an arc edge (from its 72 to its 73) after the map: s50 and
// s51 are its stored angles (degrees).
AcDbDxfGroups arcEdgeGroups(const Edge& e, const Map2d& m, double s50, double s51) {
    const auto real = realGroup;
    // The sweep comes from the stored angles, which grow along the edge in either direction
    // because clockwise ones are negated: 270 to 330 gives 60. An end below its start has passed
    // 360, so 350 to 10 gives -340 and then 20.
    double sweep = s51 - s50;
    if (sweep <= 0.0) sweep += 360.0;
    const AcGePoint2d center = m.point(e.center);
    // A mirror reverses the direction, so the flag changes exactly when the map mirrors.
    const bool ccw = e.ccw != m.mirrors();
    AcDbDxfGroups out;
    if (m.similar()) {
        // Circles stay circles; ellipses keep their angles from the major
        // axis, which a mirror turns the other way along with the direction.
        double n50 = s50, n51 = s51;
        if (e.type == AcDbHatch::kCirArc) {
            // The image of the X axis gives the rotation. A mirror makes angles run backwards from
            // it: x to -x gives a rotation of 180, so a start at 30 moves to 150.
            const double rot = directionAngle(m.vector(AcGeVector2d::kXAxis)) * kDegPerRad;
            const double start = e.startAngle * kDegPerRad;
            storedAngles(m.mirrors() ? rot - start : rot + start, sweep, ccw, n50, n51);
            // Without a rotation or mirror the angles do not change, so the stored ones are used
            // and no rounding from the trip through radians gets into them.
            if (rot == 0.0 && !m.mirrors()) n50 = s50, n51 = s51;
        }
        out.push_back({72, std::to_string(static_cast<int>(e.type))});
        out.push_back(real(10, center.x));
        out.push_back(real(20, center.y));
        if (e.type == AcDbHatch::kEllArc) {
            const AcGeVector2d axis = m.vector(e.majorAxis);
            out.push_back(real(11, axis.x));
            out.push_back(real(21, axis.y));
            out.push_back(real(40, e.minorRatio));
        } else {
            out.push_back(real(40, e.radius * m.scale()));
        }
        out.push_back(real(50, n50));
        out.push_back(real(51, n51));
        out.push_back({73, ccw ? "1" : "0"});
        return out;
    }
    // Any other map: the image of the arc is an elliptical arc.
    kdb::EllipseArc arc = edgeArc(e);
    // A stretch or shear does not keep angles, so new ones cannot be computed from s50 and s51.
    // The arc is mapped as a curve and its angles are then read off the result.
    arc.transformBy(m.matrix());
    // The angles to be written assume a minor axis counter-clockwise from the major one. When the
    // map has turned it the other way, flipping the axis negates the parameters: 0.2 to 1.0
    // becomes -1.0 to -0.2, the same points with start still below end.
    if (arc.major.crossProduct(arc.minor).z < 0.0) {
        arc.minor = -arc.minor;
        const double span = arc.end - arc.start;
        arc.start = -arc.end;
        arc.end = arc.start + span;
    }
    // The cap keeps rounding from producing a ratio slightly above 1 when both axes come out
    // equally long.
    const double newRatio = std::min(1.0, arc.minor.length() / arc.major.length());
    const double from = kdb::ellipseAngleAtParam(arc.start, newRatio) * kDegPerRad;
    const double to = kdb::ellipseAngleAtParam(arc.end, newRatio) * kDegPerRad;
    double n50 = 0.0, n51 = 0.0;
    // Counter-clockwise it runs from..to; clockwise to..from.
    storedAngles(ccw ? from : to, to - from, ccw, n50, n51);
    out.push_back({72, "3"});
    out.push_back(real(10, arc.center.x));
    out.push_back(real(20, arc.center.y));
    out.push_back(real(11, arc.major.x));
    out.push_back(real(21, arc.major.y));
    out.push_back(real(40, newRatio));
    out.push_back(real(50, n50));
    out.push_back(real(51, n51));
    out.push_back({73, ccw ? "1" : "0"});
    return out;
}

// The groups of a polyline path with bulges (from its 92 to its last
// vertex) as an edge path after a map that does not keep circles circular:
// lines, and elliptical arcs where the bulges were.
AcDbDxfGroups edgePathGroups(const AcDbHatch::Loop& loop, const Map2d& m) {
    // The path loses its polyline bit, because the groups that follow are edges; the other type
    // bits stay. The edge count is filled in at the end, when the skipped segments are known.
    AcDbDxfGroups out{{92, std::to_string(loop.type & ~AcDbHatch::kPolyline)}, {93, "0"}};
    const size_t n = loop.vertices.size();
    int edges = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const AcGePoint2d a = loop.vertices[i].point, b = loop.vertices[last ? 0 : i + 1].point;
        // Coinciding vertices make no edge, and skipping them keeps the chord length below from
        // being a divisor of zero.
        if (a.isEqualTo(b)) continue;
        // The closing segment is written even for an open path, as a straight line, so that the
        // edges form a closed ring.
        const double bulge = last && !loop.closed ? 0.0 : loop.vertices[i].bulge;
        ++edges;
        if (bulge == 0.0) {
            const AcGePoint2d p = m.point(a), q = m.point(b);
            out.insert(out.end(), {{72, "1"}, realGroup(10, p.x), realGroup(20, p.y), realGroup(11, q.x),
                                   realGroup(21, q.y)});
            continue;
        }
        // The bulge's arc, counter-clockwise for a positive bulge.
        const AcGeVector2d chord = b - a;
        const double c = chord.length(), sweep = 4.0 * std::atan(bulge);
        const AcGeVector2d left(-chord.y / c, chord.x / c);
        // The arc is built in the unmapped plane as a circular edge, so that arcEdgeGroups can map
        // it the way it maps edges that came from the file.
        Edge e;
        e.type = AcDbHatch::kCirArc;
        e.center = AcGePoint2d(a.x + chord.x / 2.0, a.y + chord.y / 2.0) + left * (c / 2.0 / std::tan(sweep / 2.0));
        e.radius = e.center.distanceTo(a);
        e.ccw = bulge > 0.0;
        const double start = std::atan2(a.y - e.center.y, a.x - e.center.x);
        e.startAngle = start;
        e.endAngle = start + sweep;
        double s50 = 0.0, s51 = 0.0;
        // storedAngles expects a positive sweep with the direction given separately, whereas the
        // sweep of a negative bulge is negative; hence the absolute value.
        storedAngles(start * kDegPerRad, std::fabs(sweep) * kDegPerRad, e.ccw, s50, s51);
        const AcDbDxfGroups arc = arcEdgeGroups(e, m, s50, s51);
        out.insert(out.end(), arc.begin(), arc.end());
    }
    out[1].text = std::to_string(edges);
    return out;
}

}  // namespace

// Plans every change as an edit of the kept groups, using the positions in m_d.slots, and applies
// them in one call. The positions and the texts read through g belong to the groups as parsed, so
// nothing may be applied before the last edit is collected.
Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform) {
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    const Map2d m = planeMap(xform, m_d.normal, n, m_d.elevation);
    // A transform that flattens the hatch's plane to a line or point leaves no area and no usable
    // arc axes, so it is refused before any edit is made.
    if (std::fabs(m.det()) <= 1e-300) return Acad::eInvalidInput;
    const bool similar = m.similar();
    const Slots& s = m_d.slots;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The loops that stop being polyline paths, written anew as a whole.
    std::vector<size_t> rewritten;
    // A bulge can only describe a circular arc. When circles do not stay circles, a polyline path
    // with a bulge has to become an edge path, while paths with straight segments only need their
    // points moved.
    if (!similar)
        for (size_t i = 0; i < m_d.loops.size(); ++i)
            for (const Vertex& v : m_d.loops[i].vertices)
                if (v.bulge != 0.0) {
                    rewritten.push_back(i);
                    break;
                }
    const AcDbDxfGroups& g = keptGroups();
    // Reads the number from the kept group itself rather than from the parsed fields; a text that
    // does not parse counts as 0.
    auto value = [&](int at) {
        double v = 0.0;
        AcDbDxfFiler::parseReal(g[static_cast<size_t>(at)], v);
        return v;
    };
    // A point's y follows its x (code + 10, or + 1 for a pattern line's
    // pairs); a point the file gave without one has y 0.
    auto pairOf = [&](int at) {
        const size_t i = static_cast<size_t>(at);
        AcGePoint2d p(value(at), 0.0);
        if (i + 1 < g.size() && (g[i + 1].code == g[i].code + 10 || g[i + 1].code == g[i].code + 1))
            p.y = value(at + 1);
        return p;
    };
    std::vector<GroupEdit> edits;
    for (int at : s.points) edits.push_back(pointEdit(static_cast<size_t>(at), kdb::to3d(m.point(pairOf(at)))));
    for (int at : s.vectors) {
        const AcGeVector2d v = m.vector(pairOf(at).asVector());
        edits.push_back(vectorEdit(static_cast<size_t>(at), AcGeVector3d(v.x, v.y, 0.0)));
    }
    // A pattern line's base point has codes 43 and 44, not the x and x + 10 of an ordinary point,
    // so its coordinates are written as two separate reals.
    for (int at : s.pairs) {
        const AcGePoint2d p = m.point(pairOf(at));
        edits.push_back(realEdit(static_cast<size_t>(at), p.x));
        edits.push_back(realEdit(static_cast<size_t>(at) + 1, p.y));
    }
    // Offsets are distances between neighboring lines, so they go through vector(): a pure move
    // leaves them alone.
    for (int at : s.offsets) {
        const AcGeVector2d v = m.vector(pairOf(at).asVector());
        edits.push_back(realEdit(static_cast<size_t>(at), v.x));
        edits.push_back(realEdit(static_cast<size_t>(at) + 1, v.y));
    }
    // A mirror turns each arc to the other side of its direction of travel, which for a bulge is a
    // change of sign.
    if (m.mirrors())
        for (int at : s.bulges) edits.push_back(realEdit(static_cast<size_t>(at), -value(at)));
    // A direction's new angle (degrees) and the factor lengths along it take.
    auto turned = [&](double deg, double* stretch) {
        // A direction is mapped as a unit vector, and its length afterwards is the stretch along
        // it. Doubling y only keeps a line at 90 degrees, but its dashes grow from 0.5 to 1.0,
        // while dashes at 0 degrees stay.
        const AcGeVector2d d = m.vector(AcGeVector2d(std::cos(deg / kDegPerRad), std::sin(deg / kDegPerRad)));
        if (stretch) *stretch = d.length();
        // directionAngle returns values from -180 to 180, so even a pure move would rewrite 270 as
        // -90 without the exit below.
        const double rot = directionAngle(m.vector(AcGeVector2d::kXAxis)) * kDegPerRad;
        // Unchanged directions keep their value exactly.
        if (rot == 0.0 && !m.mirrors() && similar) return deg;
        return directionAngle(d) * kDegPerRad;
    };
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const Slots::Line& line = s.lines[i];
        double stretch = 1.0;
        edits.push_back(realEdit(static_cast<size_t>(line.angle), turned(value(line.angle), &stretch)));
        // With a stretch of exactly 1 the dashes keep their text as read.
        if (stretch != 1.0)
            for (int at : line.dashes) edits.push_back(realEdit(static_cast<size_t>(at), value(at) * stretch));
    }
    if (s.patternAngle >= 0)
        edits.push_back(realEdit(static_cast<size_t>(s.patternAngle), turned(value(s.patternAngle), nullptr)));
    // One number cannot express different factors in two directions, so the scale takes the map's
    // mean factor, the square root of its area factor.
    if (s.patternScale >= 0 && m.scale() != 1.0)
        edits.push_back(realEdit(static_cast<size_t>(s.patternScale), value(s.patternScale) * m.scale()));
    if (s.gradientAngle >= 0) {
        // turned() works in degrees but this group is in radians, so the value is converted on the
        // way in and back again on the way out.
        const double deg = value(s.gradientAngle) * kDegPerRad;
        edits.push_back(realEdit(static_cast<size_t>(s.gradientAngle), turned(deg, nullptr) / kDegPerRad));
    }
    for (const Slots::Arc& a : s.arcs) {
        const Edge& e = m_d.loops[static_cast<size_t>(a.loop)].edges[static_cast<size_t>(a.edge)];
        double s50 = 0.0, s51 = 0.0;
        // Picks up the raw 50 and 51 values between the edge's type and direction groups.
        // arcEdgeGroups needs them as stored, with the negation of clockwise arcs still in place,
        // besides the actual angles in e.
        for (size_t i = a.type; i <= a.ccw; ++i) {
            if (g[i].code == 50) AcDbDxfFiler::parseReal(g[i], s50);
            if (g[i].code == 51) AcDbDxfFiler::parseReal(g[i], s51);
        }
        // Replaces the groups from 72 to 73 inclusive. The new ones may differ in number, as a
        // circular arc turned into an elliptical one gains the two axis groups.
        edits.push_back({a.type, a.ccw - a.type + 1, arcEdgeGroups(e, m, s50, s51)});
    }
    for (size_t i : rewritten) {
        const Slots::Range r = s.loops[i];
        // The point and bulge edits collected above for this path would aim at groups that the
        // replacement removes, so they are dropped before it is added.
        std::erase_if(edits, [&](const GroupEdit& e) { return e.at >= r.first && e.at < r.end; });
        edits.push_back({r.first, r.end - r.first, edgePathGroups(m_d.loops[i], m)});
    }
    if (s.elevation >= 0 && m.elevation != m_d.elevation)
        edits.push_back(realEdit(static_cast<size_t>(s.elevation), m.elevation));
    if (s.normal >= 0) edits.push_back(vectorEdit(static_cast<size_t>(s.normal), n));
    // The base class part runs only after the groups were edited successfully, so an error here
    // returns without it.
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

// m_d includes the slots, which are positions in the kept groups. Both have to reach target
// together, or a later transformBy on the copy would edit the wrong groups.
void AcDbHatch::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbHatch*>(target)->m_d = m_d;
}
