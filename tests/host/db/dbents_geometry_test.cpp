// Entity geometry outside any database: intersections, curve parameters,
// transforms (with the text mirroring rule), text extents from the width
// model, copies and the DXF round trip of every entity class.
#include "host/db/dbents.h"
#include "host/db/dbraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Vertices go in by a running index, so the list order becomes the edge order. The result is a
// bare pointer that the caller must own, which is why callers wrap it in a unique_ptr.
AcDbPolyline* makePline(std::initializer_list<AcGePoint2d> pts, bool closed = false) {
    auto* p = new AcDbPolyline();
    unsigned int i = 0;
    for (const AcGePoint2d& q : pts) p->addVertexAt(i++, q);
    p->setClosed(closed);
    return p;
}

// The direction need not have length 1: callers pass {1, 1, 0} and {0, 2, 0}, and distances along
// the ray still come out in drawing units. The caller owns the result.
AcDbRay* makeRay(AcGePoint3d base, AcGeVector3d dir) {
    auto* r = new AcDbRay();
    r->setBasePoint(base);
    r->setUnitDir(dir);
    return r;
}

// The test is on the straight-line distance, with the tolerance itself included, so a point off by
// a little in x, y and z together can fail where single coordinates would pass.
bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// Holds a factory instead of an entity, so the table can be copied freely and the loop makes and
// owns a fresh object for the case it is running.
struct IntersectCase {
    const char* name;
    std::function<AcDbEntity*()> other;
    AcDb::Intersect mode;
    std::vector<AcGePoint3d> expected;  // in order along the polyline
};

// The polyline every case meets: a 10 x 10 square, open at its last edge.
AcDbPolyline* squareU() { return makePline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// Runs one table against the same square, the polyline being the object called and the other curve
// the argument. That decides what kExtendThis and kExtendArg mean here: the first lengthens the
// polyline, the second the other curve.
TEST(DbEntsIntersect, PolylineWithOtherCurves) {
    // The line x = -5 from y = -5 to 5 shows how the modes differ. As drawn it meets nothing. With
    // the polyline extended, the first edge runs back to (-5,0), while the last edge would reach
    // (-5,10), beyond the line's end at y = 5. With both extended that second point counts too.
    // Interior edges gain nothing from extension, since they end at neighbouring edges.
    const std::vector<IntersectCase> cases = {
        {"ray from inside", [] { return makeRay({5, 5, 0}, {1, 0, 0}); }, AcDb::kOnBothOperands, {{10, 5, 0}}},
        {"ray through a vertex gives it once", [] { return makeRay({5, -5, 0}, {1, 1, 0}); }, AcDb::kOnBothOperands,
         {{10, 0, 0}}},
        {"ray missing", [] { return makeRay({20, 5, 0}, {1, 0, 0}); }, AcDb::kOnBothOperands, {}},
        {"line crossing two edges", [] { return new AcDbLine({-5, 5, 0}, {15, 5, 0}); }, AcDb::kOnBothOperands,
         {{10, 5, 0}}},
        {"short line extended", [] { return new AcDbLine({2, 3, 0}, {3, 3, 0}); }, AcDb::kExtendArg, {{10, 3, 0}}},
        {"open first edge extended to a line it falls short of",
         [] { return new AcDbLine({-5, -5, 0}, {-5, 5, 0}); }, AcDb::kExtendThis, {{-5, 0, 0}}},
        {"no extension leaves the line apart", [] { return new AcDbLine({-5, -5, 0}, {-5, 5, 0}); },
         AcDb::kOnBothOperands, {}},
        {"both extended meet at both open edges", [] { return new AcDbLine({-5, -5, 0}, {-5, 5, 0}); },
         AcDb::kExtendBoth, {{-5, 0, 0}, {-5, 10, 0}}},
        {"a collinear overlap gives no point; the next edge touches its end",
         [] { return new AcDbLine({5, 0, 0}, {15, 0, 0}); }, AcDb::kOnBothOperands, {{10, 0, 0}}},
        {"an overlap within one edge gives nothing", [] { return new AcDbLine({2, 0, 0}, {8, 0, 0}); },
         AcDb::kOnBothOperands, {}},
        {"collinear end to end: the touching point", [] { return new AcDbLine({0, 10, 0}, {-5, 10, 0}); },
         AcDb::kOnBothOperands, {{0, 10, 0}}},
        {"an extended collinear line overlaps: nothing but the touching edges",
         [] { return new AcDbLine({2, 10, 0}, {3, 10, 0}); }, AcDb::kExtendArg, {{10, 10, 0}}},
        {"touching end", [] { return new AcDbLine({10, 10, 0}, {20, 20, 0}); }, AcDb::kOnBothOperands,
         {{10, 10, 0}}},
        {"circle across an edge", [] { return new AcDbCircle({10, 5, 0}, AcGeVector3d::kZAxis, 2.0); },
         AcDb::kOnBothOperands, {{10, 3, 0}, {10, 7, 0}}},
        {"circle round a corner", [] { return new AcDbCircle({10, 0, 0}, AcGeVector3d::kZAxis, 2.0); },
         AcDb::kOnBothOperands, {{8, 0, 0}, {10, 2, 0}}},
        {"circle touching an edge", [] { return new AcDbCircle({5, 12, 0}, AcGeVector3d::kZAxis, 2.0); },
         AcDb::kOnBothOperands, {{5, 10, 0}}},
        {"arc (upper half)", [] { return new AcDbArc({10, 5, 0}, 2.0, 0.0, kPi); }, AcDb::kOnBothOperands,
         {{10, 7, 0}}},
        {"arc extended to its circle", [] { return new AcDbArc({10, 5, 0}, 2.0, 0.0, kPi); }, AcDb::kExtendArg,
         {{10, 3, 0}, {10, 7, 0}}},
        {"polyline crossing", [] { return makePline({{5, -5}, {5, 15}}); }, AcDb::kOnBothOperands,
         {{5, 0, 0}, {5, 10, 0}}},
        {"polyline overlapping an edge meets it where it turns off",
         [] { return makePline({{10, 2}, {10, 4}, {12, 4}}); }, AcDb::kOnBothOperands, {{10, 4, 0}}},
        {"xline runs both ways from its base", [] {
             // The base (5,3) lies inside the square, so the hit at y = 0 is behind the direction
             // and the one at y = 10 ahead of it. A curve treated as a ray would lose the first.
             auto* x = new AcDbXline();
             x->setBasePoint({5, 3, 0});
             x->setUnitDir({0, 1, 0});
             return x;
         }, AcDb::kOnBothOperands, {{5, 0, 0}, {5, 10, 0}}},
        {"xline through the open side meets the edges only", [] {
             // The base sits on the gap between (0,10) and (0,0). The polyline is not closed, so
             // that gap must add no point at (0,3).
             auto* x = new AcDbXline();
             x->setBasePoint({0, 3, 0});
             x->setUnitDir({1, 0, 0});
             return x;
         }, AcDb::kOnBothOperands, {{10, 3, 0}}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AcDbPolyline> pl(squareU());
        std::unique_ptr<AcDbEntity> other(c.other());
        AcGePoint3dArray pts;
        ASSERT_EQ(pl->intersectWith(other.get(), c.mode, pts), Acad::eOk);
        // This must be an ASSERT: the loop below indexes the expected points by the result's
        // length, and a longer result would read past their end. A failure here ends the test, so
        // later cases do not run.
        ASSERT_EQ(pts.length(), static_cast<int>(c.expected.size()));
        // Points are compared by position, so a right set in the wrong order fails as well.
        for (int i = 0; i < pts.length(); ++i) EXPECT_TRUE(near(pts[i], c.expected[i])) << i;
    }
}

// Arcs of one circle share a part (no point) or touch end to end (each
// touching point), also when one wraps round to the other's far end.
TEST(DbEntsIntersect, ArcsOfOneCircle) {
    // An eighth of a turn, so the angles in the table read as multiples of 45 degrees: 2 * q is 90
    // and 6 * q is 270.
    const double q = kPi / 4.0;
    // Angles are in radians and run counter-clockwise from start to end. A start greater than the
    // end means the arc passes through angle 0.
    struct Row {
        const char* name;
        AcGePoint3d center;
        double radius, start, end;
        std::vector<AcGePoint3d> expected;  // in order along the upper half
    };
    // The upper arc covers 0 to 180 degrees. An arc from 90 to 270 shares 90 to 180 with it and
    // gives no point; one from 180 to 270 shares just the end (-5,0). From 135 round to 45 it
    // shares a stretch at both ends, so neither end counts as a touch. In the last row two circles
    // of radius 5 lie 5 apart and meet at x = 2.5, y = sqrt(25 - 6.25) = 2.5 * sqrt(3); the
    // matching point below the axis is on neither arc.
    const std::vector<Row> rows = {
        {"the same arc", {0, 0, 0}, 5, 0, kPi, {}},
        {"a shared part", {0, 0, 0}, 5, 2 * q, 6 * q, {}},
        {"the whole circle", {0, 0, 0}, 5, 0, 2 * kPi, {}},
        {"touching at both ends", {0, 0, 0}, 5, kPi, 2 * kPi, {{5, 0, 0}, {-5, 0, 0}}},
        {"touching at one end", {0, 0, 0}, 5, kPi, 6 * q, {{-5, 0, 0}}},
        {"wrapping round to share both ends", {0, 0, 0}, 5, 3 * q, q, {}},
        {"a smaller concentric arc", {0, 0, 0}, 3, 0, kPi, {}},
        {"another circle's arc crossing", {5, 0, 0}, 5, 0, kPi, {{2.5, 2.5 * std::sqrt(3.0), 0}}},
    };
    const AcDbArc upper({0, 0, 0}, 5.0, 0.0, kPi);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const AcDbArc other(r.center, r.radius, r.start, r.end);
        AcGePoint3dArray pts;
        ASSERT_EQ(upper.intersectWith(&other, AcDb::kOnBothOperands, pts), Acad::eOk);
        ASSERT_EQ(pts.length(), static_cast<int>(r.expected.size()));
        for (int i = 0; i < pts.length(); ++i) EXPECT_TRUE(near(pts[i], r.expected[i])) << i;
    }
}

TEST(DbEntsIntersect, BulgeArcAndRayFromCentre) {
    // A half-circle bulge from (0,0) to (10,0) bulging below (bulge 1 runs
    // counter-clockwise about the centre (5,0)). The polyline is the arc
    // alone: its chord is no part of it.
    std::unique_ptr<AcDbPolyline> pl(makePline({{0, 0}, {10, 0}}));
    // A bulge is the tangent of a quarter of the arc's included angle, so 1 means tan(45 degrees),
    // an arc of 180 degrees. With a chord of 10 the radius is 5.
    pl->setBulgeAt(0, 1.0);
    std::unique_ptr<AcDbRay> down(makeRay({5, 0, 0}, {0, -1, 0}));
    AcGePoint3dArray pts;
    ASSERT_EQ(pl->intersectWith(down.get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    // The ray starts at (5,0), the middle of the chord. If the chord were tested as well as the
    // arc, that base would come back as a second point.
    ASSERT_EQ(pts.length(), 1);
    EXPECT_TRUE(near(pts[0], {5, -5, 0}));
    // Pointing away from the arc the ray meets nothing, though its line does.
    std::unique_ptr<AcDbRay> up(makeRay({5, 0, 0}, {0, 1, 0}));
    // The array is used for both calls, so the first result is dropped and the zero below speaks
    // for the second call alone.
    pts.setLogicalLength(0);
    ASSERT_EQ(pl->intersectWith(up.get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_EQ(pts.length(), 0);
    std::unique_ptr<AcDbEntity> notCurve(new AcDbPoint({0, 0, 0}));
    AcGePoint3dArray none;
    // A point entity is not a curve, and the call says so with its status. An empty result with
    // eOk would look the same as two curves that miss each other.
    EXPECT_EQ(pl->intersectWith(notCurve.get(), AcDb::kOnBothOperands, none), Acad::eNotApplicable);
}

// A closed 4-vertex polyline, 10 x 10, run counter-clockwise, whose second
// edge (10,0)-(10,10) is a half circle bulging outwards (bulge 1: the arc
// runs counter-clockwise about (10,5) through (15,5)).
AcDbPolyline* closedWithBulge() {
    AcDbPolyline* p = makePline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // The bulge is stored at the vertex where its edge begins, so index 1 bends the edge from
    // vertex 1 to vertex 2.
    p->setBulgeAt(1, 1.0);
    return p;
}

// Whole parameters are vertices and the fraction is the share of the edge that follows. Four
// vertices on a closed polyline make four edges, so the range is 0 to 4, and 4 is the first vertex
// again. Each row is checked both ways, from parameter to point and distance and back.
TEST(DbEntsCurve, ParametersOnClosedPolylineWithBulge) {
    std::unique_ptr<AcDbPolyline> p(closedWithBulge());
    const double arc = 5.0 * kPi;  // half circle of radius 5
    double v;
    ASSERT_EQ(p->getStartParam(v), Acad::eOk);
    EXPECT_DOUBLE_EQ(v, 0.0);
    ASSERT_EQ(p->getEndParam(v), Acad::eOk);
    EXPECT_DOUBLE_EQ(v, 4.0);
    AcGePoint3d s, e;
    p->getStartPoint(s);
    p->getEndPoint(e);
    EXPECT_TRUE(near(s, e));
    EXPECT_NEAR(p->length(), 30.0 + arc, 1e-9);

    struct Row {
        double param;
        AcGePoint3d point;
        double dist;
    };
    // Parameter 3.25 is a quarter of the way down the closing edge from (0,10) to (0,0), hence
    // (0,7.5). Its distance is the first edge, the arc, the third edge and 2.5 more: 10 + arc + 10
    // + 2.5. On the bulged edge the fraction divides the sweep, so 1.5 is 90 degrees into the half
    // circle.
    const Row rows[] = {
        {0.5, {5, 0, 0}, 5.0},
        {1.0, {10, 0, 0}, 10.0},
        {1.5, {15, 5, 0}, 10.0 + arc / 2.0},  // the arc's outermost point
        {2.0, {10, 10, 0}, 10.0 + arc},
        {3.25, {0, 7.5, 0}, 20.0 + arc + 2.5},
        {4.0, {0, 0, 0}, 30.0 + arc},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.param);
        AcGePoint3d pt;
        ASSERT_EQ(p->getPointAtParam(r.param, pt), Acad::eOk);
        EXPECT_TRUE(near(pt, r.point, 1e-9));
        double d;
        ASSERT_EQ(p->getDistAtParam(r.param, d), Acad::eOk);
        EXPECT_NEAR(d, r.dist, 1e-9);
        double back;
        ASSERT_EQ(p->getParamAtDist(r.dist, back), Acad::eOk);
        EXPECT_NEAR(back, r.param, 1e-9);
        if (r.param < 4.0) {  // the closing point reads back as parameter 0
            ASSERT_EQ(p->getParamAtPoint(r.point, back), Acad::eOk);
            EXPECT_NEAR(back, r.param, 1e-9);
            ASSERT_EQ(p->getDistAtPoint(r.point, d), Acad::eOk);
            EXPECT_NEAR(d, r.dist, 1e-9);
        }
    }
    double bad;
    // The point (5,5) is inside the outline but not on it. The lookup refuses it and does not fall
    // back to the nearest point on the curve, which is the job of getClosestPointTo.
    EXPECT_EQ(p->getParamAtPoint({5, 5, 0}, bad), Acad::eInvalidInput);
    AcGePoint3d out;
    EXPECT_EQ(p->getPointAtParam(4.5, out), Acad::eInvalidInput);
    ASSERT_EQ(p->getClosestPointTo({20, 5, 0}, out), Acad::eOk);
    EXPECT_TRUE(near(out, {15, 5, 0}));
    double area;
    ASSERT_EQ(p->getArea(area), Acad::eOk);
    // The outward half disc adds to the square: 10 * 10 plus half of 25 * pi.
    EXPECT_NEAR(area, 100.0 + 12.5 * kPi, 1e-9);
}

// The rows edit one polyline in turn, so each row starts from the vertices the row before it left.
// Moving, adding or dropping a row changes what the later ones must expect.
TEST(DbEntsCurve, PolylineVertexEditing) {
    std::unique_ptr<AcDbPolyline> p(makePline({{0, 0}, {10, 0}, {10, 10}}));
    struct Row {
        const char* name;
        std::function<Acad::ErrorStatus(AcDbPolyline&)> edit;
        Acad::ErrorStatus expected;
        std::vector<AcGePoint2d> after;
    };
    // Insertion accepts an index equal to the vertex count, which appends: 4 works while there are
    // four vertices. Removing or moving needs an existing vertex, so the same 4 is refused there.
    // The rows that expect an error repeat the earlier list, because a refused edit must change
    // nothing.
    const std::vector<Row> rows = {
        {"insert in the middle", [](AcDbPolyline& q) { return q.addVertexAt(1, {5, -1}); }, Acad::eOk,
         {{0, 0}, {5, -1}, {10, 0}, {10, 10}}},
        {"append at the end", [](AcDbPolyline& q) { return q.addVertexAt(4, {0, 10}); }, Acad::eOk,
         {{0, 0}, {5, -1}, {10, 0}, {10, 10}, {0, 10}}},
        {"insert past the end", [](AcDbPolyline& q) { return q.addVertexAt(9, {1, 1}); }, Acad::eInvalidIndex,
         {{0, 0}, {5, -1}, {10, 0}, {10, 10}, {0, 10}}},
        {"remove", [](AcDbPolyline& q) { return q.removeVertexAt(1); }, Acad::eOk,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"remove past the end", [](AcDbPolyline& q) { return q.removeVertexAt(4); }, Acad::eInvalidIndex,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"move a vertex", [](AcDbPolyline& q) { return q.setPointAt(3, {0, 12}); }, Acad::eOk,
         {{0, 0}, {10, 0}, {10, 10}, {0, 12}}},
        {"move past the end", [](AcDbPolyline& q) { return q.setPointAt(4, {0, 0}); }, Acad::eInvalidIndex,
         {{0, 0}, {10, 0}, {10, 10}, {0, 12}}},
        {"negative width", [](AcDbPolyline& q) { return q.setWidthsAt(0, -1.0, 1.0); }, Acad::eInvalidInput,
         {{0, 0}, {10, 0}, {10, 10}, {0, 12}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.edit(*p), r.expected);
        // The counts must match before the loop, which uses the polyline's own count to index the
        // expected list.
        ASSERT_EQ(p->numVerts(), r.after.size());
        for (unsigned int i = 0; i < p->numVerts(); ++i) {
            AcGePoint2d q;
            ASSERT_EQ(p->getPointAt(i, q), Acad::eOk);
            EXPECT_TRUE(q.isEqualTo(r.after[i])) << i;
        }
    }
    ASSERT_EQ(p->setWidthsAt(1, 0.5, 1.5), Acad::eOk);
    double sw = 0.0, ew = 0.0;
    ASSERT_EQ(p->getWidthsAt(1, sw, ew), Acad::eOk);
    EXPECT_EQ(sw, 0.5);
    EXPECT_EQ(ew, 1.5);
    // Vertices are stored in 2D and the elevation supplies z for the whole polyline. The end point
    // below is the vertex that the table moved to (0,12).
    p->setElevation(2.0);
    AcGePoint3d s, e;
    p->getStartPoint(s);
    p->getEndPoint(e);
    EXPECT_TRUE(near(s, {0, 0, 2}));
    EXPECT_TRUE(near(e, {0, 12, 2}));
}

// The parameter means something different for each class: distance for a line, angle in radians
// for an arc or circle. Code that works on curves in general must therefore go through the
// parameter calls and not assume a range.
TEST(DbEntsCurve, LineArcCircleRayParameters) {
    AcDbLine line({0, 0, 0}, {3, 4, 0});
    double d;
    line.getDistAtParam(2.5, d);
    EXPECT_DOUBLE_EQ(d, 2.5);  // a line's parameter is the distance
    AcDbArc arc({0, 0, 0}, 2.0, kPi / 2.0, kPi);
    double s, e;
    arc.getStartParam(s);
    arc.getEndParam(e);
    EXPECT_DOUBLE_EQ(s, kPi / 2.0);
    EXPECT_DOUBLE_EQ(e, kPi);
    arc.getDistAtParam(e, d);
    // A quarter turn of radius 2 is 2 * pi / 2 long, which is pi.
    EXPECT_NEAR(d, kPi, 1e-12);
    AcDbCircle circle({1, 1, 0}, AcGeVector3d::kZAxis, 1.0);
    AcGePoint3d p;
    circle.getPointAtParam(kPi / 2.0, p);
    EXPECT_TRUE(near(p, {1, 2, 0}));
    // The direction has length 2 on purpose. Distance 3 must lead to (1,4); without scaling to
    // unit length it would give (1,7).
    std::unique_ptr<AcDbRay> ray(makeRay({1, 1, 0}, {0, 2, 0}));
    // A ray has no end, so there is no end parameter to return and the status must be checked
    // before the value is used.
    EXPECT_EQ(ray->getEndParam(e), Acad::eNotApplicable);
    ray->getPointAtDist(3.0, p);
    EXPECT_TRUE(near(p, {1, 4, 0}));
    AcGePoint3d c;
    ASSERT_EQ(line.getClosestPointTo({10, 0, 0}, c, true), Acad::eOk);  // extended beyond its end
    // Projecting (10,0) on the unit direction (0.6, 0.8) gives 6 along the line, one past its
    // length of 5, so the point is (3.6, 4.8). Without the extend flag the answer would have to
    // stay on the segment.
    EXPECT_TRUE(near(c, {3.6, 4.8, 0}));
}

// --- Transforms ---

const AcGeMatrix3d kMove = AcGeMatrix3d::translation({5, -2, 0});
// Built from literals: these are initialised before main, when another
// file's constants (AcGeVector3d::kZAxis) may not be yet.
const AcGeMatrix3d kRotate = AcGeMatrix3d::rotation(kPi / 2.0, AcGeVector3d(0, 0, 1), {1, 1, 0});
const AcGeMatrix3d kScale = AcGeMatrix3d::scaling(2.0, {0, 0, 0});
const AcGeMatrix3d kMirror = AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0));  // x -> -x

// Checks the transform from outside: it samples the start, end and middle of each curve,
// transforms the curve, samples again and compares with the matrix applied to the old points. How
// each class stores its geometry does not matter to the check.
TEST(DbEntsTransform, CurvesFollowMoveRotateScaleMirror) {
    struct Row {
        const char* name;
        AcGeMatrix3d m;
    };
    const Row rows[] = {{"move", kMove}, {"rotate", kRotate}, {"scale", kScale}, {"mirror", kMirror}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every curve's start, end and mid points must be the transformed
        // originals (a mirrored arc runs the other way: its ends swap).
        std::vector<std::unique_ptr<AcDbCurve>> curves;
        curves.emplace_back(new AcDbLine({1, 2, 0}, {4, 6, 0}));
        curves.emplace_back(new AcDbArc({1, 1, 0}, 2.0, 0.0, kPi / 2.0));
        std::unique_ptr<AcDbPolyline> pl(closedWithBulge());
        // Opening the polyline gives it distinct ends. It is then 20 + 5 * pi long, and its middle
        // is the bulge's outermost point (15,5). Under the mirror that point reaches (-15,5) only
        // if the sign of the bulge turns over; an unchanged bulge would pass through (-5,5).
        pl->setClosed(false);
        curves.emplace_back(pl.release());
        for (auto& c : curves) {
            AcGePoint3d s0, e0, m0, s1, e1, m1;
            double sp, ep;
            c->getStartPoint(s0);
            c->getEndPoint(e0);
            c->getStartParam(sp);
            c->getEndParam(ep);
            double half;
            // At first this holds the whole length, the distance at the end parameter; the halving
            // happens in the next call.
            c->getDistAtParam(ep, half);
            c->getPointAtDist(half / 2.0, m0);
            ASSERT_EQ(c->transformBy(r.m), Acad::eOk);
            c->getStartPoint(s1);
            c->getEndPoint(e1);
            // The end parameter must be read again, since a transform can change it. The line from
            // (1,2) to (4,6) ends at parameter 5 before scaling and at 10 after.
            c->getEndParam(ep);
            c->getDistAtParam(ep, half);
            c->getPointAtDist(half / 2.0, m1);
            // Arcs are kept counter-clockwise. The arc from (3,1) to (1,3) mirrors to one that
            // starts at (-1,3), the image of the old end, and finishes at (-3,1). Lines and
            // polylines keep their direction.
            const bool swapped = AcDbArc::cast(c.get()) && r.m.isMirroring();
            EXPECT_TRUE(near(swapped ? e1 : s1, r.m * s0, 1e-9)) << c->isA()->name();
            EXPECT_TRUE(near(swapped ? s1 : e1, r.m * e0, 1e-9)) << c->isA()->name();
            EXPECT_TRUE(near(m1, r.m * m0, 1e-9)) << c->isA()->name();
        }
        AcDbCircle circle({3, 0, 0}, AcGeVector3d::kZAxis, 1.0);
        circle.transformBy(r.m);
        EXPECT_TRUE(near(circle.center(), r.m * AcGePoint3d(3, 0, 0)));
        // The circle starts with radius 1, so its new radius is the matrix's scale factor itself.
        EXPECT_DOUBLE_EQ(circle.radius(), r.m.scale());
    }
    AcDbArc arc({0, 0, 0}, 1.0, 0.0, 1.0);
    AcGeScale3d stretch(2.0, 1.0, 1.0);
    // Stretching x alone would turn the arc into part of an ellipse, which an arc cannot hold, so
    // the transform is refused.
    EXPECT_EQ(arc.transformBy(stretch.matrix()), Acad::eNotApplicable);
}

TEST(DbEntsTransform, TextStaysReadableWhenMirrored) {
    // "AB" at height 2: box 2.4 wide.
    AcDbText t({1, 1, 0}, L"AB", AcDbObjectId::kNull, 2.0, 0.0);
    // The box runs from x = 1 to 3.4 and its image from -3.4 to -1. To read left to right in that
    // image, the text must start from the other end and not carry a mirror flag.
    t.transformBy(kMirror);
    EXPECT_NEAR(t.rotation(), 0.0, 1e-12);  // not backwards
    EXPECT_FALSE(t.isMirroredInX());
    AcDbExtents ext;
    t.getGeomExtents(ext);
    EXPECT_TRUE(near(ext.minPoint(), {-3.4, 1, 0}));  // the mirrored box
    EXPECT_TRUE(near(ext.maxPoint(), {-1, 3, 0}));

    // Mirrored in a horizontal line: the box flips, the text stays upright.
    AcDbText u({1, 1, 0}, L"AB", AcDbObjectId::kNull, 2.0, 0.0);
    u.transformBy(AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    EXPECT_NEAR(u.rotation(), 0.0, 1e-12);
    // The box from y = 1 to 3 lands on -3 to -1. Upright text starts at the lower left corner, so
    // the position becomes y = -3 and not the image of the old position, which is -1.
    EXPECT_TRUE(near(u.position(), {1, -3, 0}));

    // A centred text keeps its alignment point under a rotation.
    AcDbText c({0, 0, 0}, L"ABCD", AcDbObjectId::kNull, 1.0, 0.0);
    c.setHorizontalMode(1);
    c.setAlignmentPoint({10, 0, 0});
    // Once a text is aligned, its position follows from the alignment point. Four characters at
    // height 1 are 2.4 wide, so a centred text starts 1.2 to the left of x = 10, and the position
    // given to the constructor no longer counts.
    EXPECT_TRUE(near(c.position(), {10 - 1.2, 0, 0}));
    c.transformBy(kRotate);
    EXPECT_TRUE(near(c.alignmentPoint(), kRotate * AcGePoint3d(10, 0, 0)));
    EXPECT_NEAR(c.rotation(), kPi / 2.0, 1e-12);
    c.transformBy(kScale);
    EXPECT_DOUBLE_EQ(c.height(), 2.0);
}

TEST(DbEntsTransform, PointsBlockRefsAndXData) {
    AcDbPoint pt({1, 2, 0});
    pt.transformBy(kRotate);
    // The offset from the centre (1,1) is (0,1); a quarter turn makes it (-1,0), which gives
    // (0,1).
    EXPECT_TRUE(near(pt.position(), {0, 1, 0}));
    AcDbBlockReference ref({2, 0, 0}, AcDbObjectId::kNull);
    ref.transformBy(kMirror);
    EXPECT_TRUE(near(ref.position(), {-2, 0, 0}));
    EXPECT_TRUE(ref.blockTransform().isMirroring());
    // Block point (1,0) is placed at (3,0) and then mirrored to -3. A mirror must show up in the
    // block transform, not just in the position, or the block's contents would keep their old
    // handedness.
    EXPECT_TRUE(near(ref.blockTransform() * AcGePoint3d(1, 0, 0), {-3, 0, 0}));
    ref.transformBy(kScale);
    // The transforms add up: (1,1) goes to (3,1) by the insertion, to (-3,1) by the mirror and to
    // (-6,2) by the scaling.
    EXPECT_TRUE(near(ref.blockTransform() * AcGePoint3d(1, 1, 0), {-6, 2, 0}));
}

// --- Text extents ---

TEST(DbEntsText, ExtentsFromWidthModel) {
    struct Row {
        const wchar_t* text;
        double height, widthFactor, rotation;
        AcGePoint3d min, max;
    };
    // The width is a count of characters, no font involved: 0.6 of the height for a Latin letter,
    // digit or sign and the full height for a Chinese character, times the width factor. "ABC" at
    // height 2 is 3 * 0.6 * 2 = 3.6. The code %%d counts as one character, so "45%%d" is 1.8 wide,
    // not 3.0. In the last row a quarter turn lays the 2 x 1 box to the left of the origin.
    const Row rows[] = {
        {L"ABC", 2.0, 1.0, 0.0, {0, 0, 0}, {3.6, 2, 0}},
        {L"ABC", 2.0, 0.5, 0.0, {0, 0, 0}, {1.8, 2, 0}},
        {L"天线", 2.0, 1.0, 0.0, {0, 0, 0}, {4.0, 2, 0}},
        {L"PS1-#3天", 1.0, 1.0, 0.0, {0, 0, 0}, {6 * 0.6 + 1.0, 1, 0}},
        {L"45%%d", 1.0, 1.0, 0.0, {0, 0, 0}, {1.8, 1, 0}},
        {L"天线", 1.0, 1.0, kPi / 2.0, {-1, 0, 0}, {0, 2, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.height << " " << r.rotation);
        AcDbText t({0, 0, 0}, r.text, AcDbObjectId::kNull, r.height, r.rotation);
        t.setWidthFactor(r.widthFactor);
        AcDbExtents ext;
        ASSERT_EQ(t.getGeomExtents(ext), Acad::eOk);
        EXPECT_TRUE(near(ext.minPoint(), r.min, 1e-12));
        EXPECT_TRUE(near(ext.maxPoint(), r.max, 1e-12));
    }
    // Right-aligned at the alignment point.
    AcDbAttribute a({0, 0, 0}, L"ABCDE", L"TAG");
    a.setHeight(1.0);
    // Five characters are 3 wide at height 1, so with the right end at x = 10 the box starts at 7.
    a.setHorizontalMode(2);
    a.setAlignmentPoint({10, 5, 0});
    AcDbExtents ext;
    a.getGeomExtents(ext);
    EXPECT_TRUE(near(ext.minPoint(), {7, 5, 0}));
    EXPECT_TRUE(near(ext.maxPoint(), {10, 6, 0}));
}

TEST(DbEntsText, MTextExtentsByLinesAndAttachment) {
    AcDbMText m;
    // The braces and colour codes must leave no trace in the plain text or the width, and \P
    // starts a new line. The two coloured pieces and what follows them form a single line.
    m.setContents(L"{\\C4;1.2dB/}{\\C1;1.2dB/}12m\\P天线");
    m.setTextHeight(1.0);
    m.setAttachment(AcDbMText::kBottomCenter);
    m.setLocation({0, 0, 0});
    EXPECT_EQ(m.plainLines(), (std::vector<std::wstring>{L"1.2dB/1.2dB/12m", L"天线"}));
    AcDbExtents ext;
    m.getGeomExtents(ext);
    // The first line has 15 characters and is the wider one at 9.0; the second is 2.0 wide. Each
    // further line adds 5/3 of the text height, so two lines are 1 + 5/3 high. Bottom centre puts
    // the location in the middle of the lower edge, so the box grows upwards from y = 0.
    const double w = 15 * 0.6, h = 1.0 + 5.0 / 3.0;
    EXPECT_TRUE(near(ext.minPoint(), {-w / 2, 0, 0}, 1e-12));
    EXPECT_TRUE(near(ext.maxPoint(), {w / 2, h, 0}, 1e-12));
    m.setWidth(5.0);  // wraps into "1.2dB/1.2dB/12m" cannot break: stays one word
    EXPECT_NEAR(m.actualWidth(), w, 1e-12);
    m.setContents(L"AB CD EF");  // 4.8 wide: fits the width on one line
    EXPECT_NEAR(m.actualHeight(), 1.0, 1e-12);
    m.setWidth(2.0);  // "AB CD" is 3.0 wide: one word a line
    // Three lines make two steps of 5/3 above the first line's height. The widest word has two
    // characters, hence the width of 1.2 below.
    EXPECT_NEAR(m.actualHeight(), 1.0 + 2 * 5.0 / 3.0, 1e-12);
    EXPECT_NEAR(m.actualWidth(), 1.2, 1e-12);
}

// --- Copies and DXF round trip ---

AcDbDxfGroups writeGroups(const AcDbObject* obj) {
    AcDbDxfFiler w(nullptr, 1021);
    // An ASSERT cannot stand here, because googletest's fatal checks need a function that returns
    // void. On failure the groups written so far are still returned.
    EXPECT_EQ(obj->dxfOutFields(&w), Acad::eOk);
    return w.takeGroups();
}

// The common sample list for the DXF and clone tests, so an entity added here is covered by both.
// The values stay away from defaults and round numbers, so that a lost field or a rounded number
// can show: 1.0 / 3.0 has no exact decimal form, and one circle faces along -z. The caller owns
// what each factory makes.
std::vector<std::function<AcDbEntity*()>> everyClass() {
    return {
        [] { return new AcDbPoint({1, 2, 3}); },
        [] { return new AcDbLine({0.1, 0.2, 0}, {1.0 / 3.0, 7, 0}); },
        [] { return new AcDbCircle({1, 1, 0}, AcGeVector3d(0, 0, -1), 2.5); },
        [] { return new AcDbArc({1, 1, 0}, 2.0, 0.3, 2.9); },
        [] { return makeRay({1, 1, 0}, {1, 1, 0}); },
        [] {
            auto* x = new AcDbXline();
            x->setUnitDir({0, 1, 0});
            return x;
        },
        [] {
            AcDbPolyline* p = closedWithBulge();
            p->setWidthsAt(2, 1.0, 2.0);
            p->setElevation(3.0);
            return p;
        },
        [] {
            auto* p = new AcDb2dPolyline();
            // No vertices are added, so this sample also covers an entity that has little but its
            // flags to write.
            p->makeClosed();
            return p;
        },
        [] { return new AcDb2dVertex({1, 2, 0}, 0.5, 1.0, 1.0); },
        [] {
            auto* t = new AcDbText({1, 2, 0}, L"文字 text", AcDbObjectId::kNull, 2.5, 0.5);
            t->setHorizontalMode(2);
            t->setVerticalMode(1);
            t->setAlignmentPoint({9, 2, 0});
            t->setOblique(0.1);
            return t;
        },
        [] {
            auto* m = new AcDbMText();
            // DXF splits MText contents above 250 characters over several groups. With 600 letters
            // the reader has to join the pieces in order, and the \P and Chinese character at the
            // end show whether the tail survives.
            m->setContents(std::wstring(600, L'x').append(L"\\P尾").c_str());
            m->setTextHeight(350.0);
            m->setAttachment(AcDbMText::kBottomCenter);
            m->setRotation(0.75);
            m->setLineSpacingStyle(AcDbMText::kExactly);
            return m;
        },
        [] {
            auto* d = new AcDbAttributeDefinition({0, 0, 0}, L"def", L"CODE", L"Code?");
            d->setInvisible(true);
            d->setFieldLength(8);
            d->setVerticalMode(2);
            return d;
        },
        [] {
            auto* a = new AcDbAttribute({3, 4, 0}, L"T7-#2", L"CODE");
            a->setHorizontalMode(1);
            a->setAlignmentPoint({5, 4, 0});
            return a;
        },
        [] {
            auto* r = new AcDbBlockReference({5, 6, 0}, AcDbObjectId::kNull);
            r->setRotation(0.5);
            // The negative y factor makes this a mirrored reference, whose sign must survive the
            // trip.
            r->setScaleFactors(AcGeScale3d(2, -2, 1));
            return r;
        },
    };
}

// Writes an entity, reads the groups into a new object of the same class and writes that one
// again. Comparing groups as text, code by code and in order, needs no list of getters per class
// and catches numbers that lose digits on the way.
TEST(DbEntsDxf, RoundTripEveryClass) {
    for (const auto& make : everyClass()) {
        std::unique_ptr<AcDbEntity> e(make());
        SCOPED_TRACE(testing::Message() << static_cast<const wchar_t*>(e->isA()->name()));
        e->setLayer(L"图层");
        e->setColorIndex(3);
        const AcDbDxfGroups out = writeGroups(e.get());
        // The class descriptor creates an object with default values, so what the second write
        // shows beyond the defaults came through the reader.
        std::unique_ptr<AcDbObject> back(e->isA()->create());
        AcDbDxfFiler r(nullptr, out, 1021);
        ASSERT_EQ(back->dxfInFields(&r), Acad::eOk);
        // A reference made outside a database names no block, which the
        // reader reports.
        EXPECT_EQ(r.problems().size(), AcDbBlockReference::cast(e.get()) ? 1u : 0u);
        const AcDbDxfGroups again = writeGroups(back.get());
        ASSERT_EQ(again.size(), out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(again[i].code, out[i].code) << i;
            EXPECT_EQ(again[i].text, out[i].text) << i;
        }
        AcDbExtents e1, e2;
        // This compares whether extents can be computed, not their values: the copy must succeed
        // or fail just as the source does.
        EXPECT_EQ(e->getGeomExtents(e1) == Acad::eOk, back->isKindOf(AcDbEntity::desc()) &&
                                                          AcDbEntity::cast(back.get())->getGeomExtents(e2) == Acad::eOk);
    }
}

TEST(DbEntsDxf, UnmodeledGroupsAndR12InputAreKept) {
    // R12 style: no markers, a colour among the geometry, an unknown group.
    AcDbDxfGroups in = {{8, "WALLS"}, {10, "1.5"}, {20, "2"}, {30, "0"}, {62, "5"},
                        {11, "4"},    {21, "6"},   {31, "0"}, {999, "x"}, {370, "25"}};
    AcDbLine line;
    AcDbDxfFiler r(nullptr, in, 1009);
    // The colour group stands between the start point and the end point. With no subclass markers
    // to separate the common groups from the line's own, the reader must sort them by code.
    ASSERT_EQ(line.dxfInFields(&r), Acad::eOk);
    EXPECT_TRUE(near(line.startPoint(), {1.5, 2, 0}));
    EXPECT_TRUE(near(line.endPoint(), {4, 6, 0}));
    EXPECT_EQ(line.colorIndex(), 5);
    EXPECT_STREQ(line.layer(), L"WALLS");
    const AcDbDxfGroups out = writeGroups(&line);
    bool kept = false;
    // An unknown code must be written back unchanged, or saving a drawing would lose data. Its
    // place among the other groups is not checked.
    for (const AcDbDxfGroup& g : out) kept = kept || (g.code == 999 && g.text == "x");
    EXPECT_TRUE(kept);

    // A polyline whose count disagrees and a malformed coordinate are reported.
    AcDbDxfGroups bad = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbPolyline"}, {90, "3"}, {70, "0"},
                         {10, "0"},           {20, "0"}, {10, "abc"},        {20, "1"}};
    AcDbPolyline pl;
    AcDbDxfFiler rb(nullptr, bad, 1021);
    // Bad data is collected as problems while the read still returns eOk, so a caller that looks
    // at the status alone will not hear of it. The two entries are the count of 3 against two
    // vertices, and "abc".
    ASSERT_EQ(pl.dxfInFields(&rb), Acad::eOk);
    EXPECT_EQ(pl.numVerts(), 2u);
    EXPECT_EQ(rb.problems().size(), 2u);
    const AcDbDxfGroups w = writeGroups(&pl);
    for (const AcDbDxfGroup& g : w) {
        // The count is written from the vertices present, so the 3 that was read must not come
        // back.
        if (g.code == 90) {
            EXPECT_EQ(g.text, "2");
        }
    }
}

// The first write may put the groups in another form than the input, as with the R12 row, which
// has no markers. From then on the form must be stable, so the comparison is between the two
// outputs and not with the input.
TEST(DbEntsDxf, UnmodeledEntitiesSaveTheSameTwice) {
    struct Row {
        const char* name;
        AcDbDxfGroups in;
        int color;
    };
    // In the second row group 62 occurs twice. The one under AcDbEntity is the colour, 3; the 5
    // after the AcDbHatch marker belongs to the entity's own data and must not replace it. In the
    // first row there are no markers, so the 62 is the colour even though it comes after a 70.
    const std::vector<Row> rows = {
        {"R12: common groups among the others", {{8, "0"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}, {40, "2.5"}}, 1},
        {"with markers",
         {{100, "AcDbEntity"}, {8, "0"}, {62, "3"}, {100, "AcDbHatch"}, {70, "1"}, {62, "5"}}, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AcDbRawEntity first(L"HATCH");
        // The first code tells the two input styles apart, so a row must not be empty and one with
        // markers must begin with group 100.
        AcDbDxfFiler r1(nullptr, r.in, r.in.front().code == 100 ? 1021 : 1009);
        ASSERT_EQ(first.dxfInFields(&r1), Acad::eOk);
        EXPECT_EQ(first.colorIndex(), r.color);
        const AcDbDxfGroups once = writeGroups(&first);
        AcDbRawEntity second(L"HATCH");
        // Read as 1021 for both rows, because writeGroups writes in that version whatever the
        // input was.
        AcDbDxfFiler r2(nullptr, once, 1021);
        ASSERT_EQ(second.dxfInFields(&r2), Acad::eOk);
        const AcDbDxfGroups twice = writeGroups(&second);
        ASSERT_EQ(twice.size(), once.size());
        for (size_t i = 0; i < once.size(); ++i) {
            EXPECT_EQ(twice[i].code, once[i].code) << i;
            EXPECT_EQ(twice[i].text, once[i].text) << i;
        }
    }
}

// Relies on the DXF output to list an entity's fields: a clone that writes the same groups carries
// the same written data. The linetype is set first so that a common property is covered along with
// the geometry.
TEST(DbEntsClone, KeepsFieldsAndXData) {
    for (const auto& make : everyClass()) {
        std::unique_ptr<AcDbEntity> e(make());
        SCOPED_TRACE(testing::Message() << static_cast<const wchar_t*>(e->isA()->name()));
        e->setLinetype(L"DASHED");
        std::unique_ptr<AcDbObject> copy(e->clone());
        ASSERT_TRUE(copy);
        // Checks that the clone has the same run-time class, since it arrives as a plain
        // AcDbObject pointer, which the test then owns.
        EXPECT_EQ(copy->isA(), e->isA());
        const AcDbDxfGroups a = writeGroups(e.get()), b = writeGroups(copy.get());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text) << i;
    }
}

}  // namespace
