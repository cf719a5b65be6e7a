// Ellipses: their DXF groups read and written back in place, transforms by
// any matrix (an uneven scale keeps an ellipse an ellipse), the curve
// queries, exact extents, intersections with the other curves, and crossing
// selection of ellipses and splines by their curves.
#include "host/db/database.h"
#include "host/db/dbellipse.h"
#include "host/db/dbspline.h"
#include "host/db/dbtables.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads an ellipse from the groups after its 0 group.
std::unique_ptr<AcDbEllipse> readEllipse(const AcDbDxfGroups& groups, std::vector<std::string>* problems = nullptr) {
    auto e = std::make_unique<AcDbEllipse>();
    AcDbDxfFiler r(nullptr, groups, 1021);
    EXPECT_EQ(e->dxfInFields(&r), Acad::eOk);
    if (problems) *problems = r.problems();
    return e;
}

// Positions in this list matter: index 12 is the ratio, which the rows below change or insert in
// front of. The defaults give a whole ellipse, from 0 to 2 pi, with its major axis along -x.
AcDbDxfGroups ellipseGroups(const char* params = "0.0", const char* end = "6.283185307179586") {
    return {{100, "AcDbEntity"}, {8, "0"},   {100, "AcDbEllipse"}, {10, "68.00051689353697"},
            {20, "4.185210497355278"}, {30, "0.0"}, {11, "-5.101255306291786"}, {21, "0.0"},
            {31, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"},
            {40, "0.6403727385155383"}, {41, params}, {42, end}};
}

TEST(DbEllipseDxf, GroupsGoBackInTheirPlace) {
    struct Row {
        const char* name;
        AcDbDxfGroups in;
        AcDbDxfGroups out;  // empty: the same as in
        size_t problems;
    };
    AcDbDxfGroups withUnknown = ellipseGroups();
    withUnknown.insert(withUnknown.begin() + 12, {73, "5"});
    AcDbDxfGroups withUnknownOut = ellipseGroups();
    withUnknownOut.push_back({73, "5"});
    AcDbDxfGroups badRatio = ellipseGroups();
    // The reader corrects a ratio above one and reports a problem, whereas set() refuses such a
    // ratio, as the next test shows.
    badRatio[12].text = "1.5";
    AcDbDxfGroups badRatioOut = ellipseGroups();
    badRatioOut[12].text = "1.0";
    // The arc from 5.5 to 1.0 must come back with these very numbers, so its end may not be
    // written as 1.0 plus a full turn.
    const std::vector<Row> rows = {
        {"a whole ellipse as a drawing has it", ellipseGroups(), {}, 0},
        {"an arc", ellipseGroups("0.5", "2.5"), {}, 0},
        {"an arc across the start of the turn", ellipseGroups("5.5", "1.0"), {}, 0},
        {"an unknown group goes to the end of its section", withUnknown, withUnknownOut, 0},
        {"a ratio above one is reported and taken as one", badRatio, badRatioOut, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> problems;
        const auto e = readEllipse(r.in, &problems);
        EXPECT_EQ(problems.size(), r.problems);
        const AcDbDxfGroups& want = r.out.empty() ? r.in : r.out;
        const AcDbDxfGroups got = kortest::entityGroups(e.get());
        kortest::expectSameGroups(got, want);
    }
}

TEST(DbEllipseDxf, FieldsAndAngles) {
    const auto e = readEllipse(ellipseGroups("0.5", "2.5"));
    EXPECT_DOUBLE_EQ(e->center().x, 68.00051689353697);
    EXPECT_DOUBLE_EQ(e->majorAxis().x, -5.101255306291786);
    EXPECT_DOUBLE_EQ(e->radiusRatio(), 0.6403727385155383);
    EXPECT_DOUBLE_EQ(e->startParam(), 0.5);
    EXPECT_DOUBLE_EQ(e->endParam(), 2.5);
    EXPECT_FALSE(e->isClosed());
    // The minor axis is normal x major, as long as the ratio says.
    EXPECT_NEAR(e->minorAxis().y, -5.101255306291786 * 0.6403727385155383, 1e-12);
    // Angles and parameters convert both ways, turn by turn.
    for (double a : {0.0, 0.3, kPi / 2, 2.0, kPi, 4.0, 2 * kPi, 7.0}) {
        // The turn is kept: 7.0 comes back as 7.0 and not as 7.0 - 2 pi = 0.717. The check below
        // measures the angle to a real point, which knows no turns, so there the expected angle is
        // normalized.
        EXPECT_NEAR(e->angleAtParam(e->paramAtAngle(a)), a, 1e-12) << a;
        const AcGePoint3d p = e->arc().pointAt(e->paramAtAngle(a));
        const AcGeVector3d d = p - e->center();
        EXPECT_NEAR(e->majorAxis().normal().angleTo(d, e->normal()), kge::normalizeAngle(a), 1e-9) << a;
    }
    // Made from angles: an arc from 30 to 120 degrees of the geometric angle.
    AcDbEllipse made({1, 2, 0}, AcGeVector3d::kZAxis, {2, 0, 0}, 0.5, kPi / 6, 2 * kPi / 3);
    AcGePoint3d s;
    ASSERT_EQ(made.getStartPoint(s), Acad::eOk);
    // Parameter and angle differ: with ratio 0.5, tan(30 degrees) / 0.5 = 1.155 gives a parameter
    // of about 49 degrees. The point there, (1.31, 0.76) from the center, lies on the 30 degree
    // ray.
    EXPECT_NEAR(std::atan2(s.y - 2, s.x - 1), kPi / 6, 1e-12);
    EXPECT_NEAR(made.startAngle(), kPi / 6, 1e-12);
    EXPECT_NEAR(made.endAngle(), 2 * kPi / 3, 1e-12);
    EXPECT_EQ(made.set({0, 0, 0}, AcGeVector3d::kZAxis, {0, 0, 1}, 0.5), Acad::eInvalidInput);
    EXPECT_EQ(made.set({0, 0, 0}, AcGeVector3d::kZAxis, {1, 0, 0}, 1.5), Acad::eInvalidInput);
}

// make returns a new object that the caller owns. Calling it twice gives two equal ellipses, one
// to transform and one to compare with.
struct Shape {
    const char* name;
    std::function<AcDbEllipse*()> make;
};

std::vector<Shape> shapes() {
    return {
        {"whole", [] { return new AcDbEllipse({3, 4, 0}, AcGeVector3d::kZAxis, {4, 3, 0}, 0.4); }},
        {"arc", [] { return new AcDbEllipse({3, 4, 0}, AcGeVector3d::kZAxis, {0, 5, 0}, 0.6, 0.5, 4.0); }},
        {"arc about -Z", [] {
             auto* e = new AcDbEllipse();
             e->set({-2, 1, 0}, -AcGeVector3d::kZAxis, {3, 0, 0}, 0.5, 1.0, 2.5);
             return e;
         }},
    };
}

struct Move {
    const char* name;
    AcGeMatrix3d m;
};

std::vector<Move> moves() {
    AcGeMatrix3d uneven;
    // entry takes row and column, and column 3 holds the translation, so (3,4) goes to (2 * 3 + 1,
    // 0.5 * 4) = (7,2). The shear below takes (3,4) to (3 + 0.7 * 4, 4) = (5.8,4).
    uneven.entry[0][0] = 2.0;
    uneven.entry[1][1] = 0.5;
    uneven.entry[0][3] = 1.0;
    AcGeMatrix3d shear;
    shear.entry[0][1] = 0.7;
    return {
        {"move", AcGeMatrix3d::translation({10, -5, 0})},
        {"rotate", AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis, {1, 1, 0})},
        {"scale", AcGeMatrix3d::scaling(2.5, {1, 1, 0})},
        {"uneven scale", uneven},
        {"shear", shear},
        {"mirror", AcGeMatrix3d::mirroring({0, 0, 0}, {1, 2, 0})},
        {"tilt out of the plane", AcGeMatrix3d::rotation(0.4, AcGeVector3d::kXAxis)},
    };
}

TEST(DbEllipseTransform, TheImageOfEveryPointIsOnTheNewEllipse) {
    for (const Shape& s : shapes()) {
        for (const Move& mv : moves()) {
            SCOPED_TRACE(std::string(s.name) + " / " + mv.name);
            std::unique_ptr<AcDbEllipse> before(s.make()), after(s.make());
            ASSERT_EQ(after->transformBy(mv.m), Acad::eOk);
            // The images of the old axes need not serve as the new ones. In the shape "arc" the
            // major axis of 5 along y and the minor of 3 along x become 2.5 and 6 under the uneven
            // scale, so they have to change places, for a ratio of 2.5 / 6 = 0.417.
            EXPECT_LE(after->radiusRatio(), 1.0);
            EXPECT_NEAR(after->majorAxis().dotProduct(after->normal()), 0.0, 1e-9);
            const kdb::EllipseArc a = before->arc();
            const double size = after->majorAxis().length();
            for (int i = 0; i <= 16; ++i) {
                const AcGePoint3d p = mv.m * a.pointAt(a.start + (a.end - a.start) * i / 16);
                double t = 0.0;
                // Finding a parameter shows that the image lies on the new curve and within its
                // range; going back from the parameter to a point shows that it is the right one.
                EXPECT_EQ(after->getParamAtPoint(p, t), Acad::eOk) << i;
                AcGePoint3d q;
                after->getPointAtParam(t, q);
                EXPECT_LE(q.distanceTo(p), 1e-9 * size) << i;
            }
            // The ends map onto the ends (a mirror exchanges them).
            AcGePoint3d s0, e0, s1, e1;
            before->getStartPoint(s0);
            before->getEndPoint(e0);
            after->getStartPoint(s1);
            after->getEndPoint(e1);
            s0 = mv.m * s0;
            e0 = mv.m * e0;
            // On a closed ellipse the two ends coincide, so same and swapped would both hold; the
            // check below is therefore kept to arcs.
            const bool same = s1.distanceTo(s0) < 1e-9 * size && e1.distanceTo(e0) < 1e-9 * size;
            const bool swapped = s1.distanceTo(e0) < 1e-9 * size && e1.distanceTo(s0) < 1e-9 * size;
            EXPECT_EQ(after->isClosed(), before->isClosed());
            if (!before->isClosed()) {
                EXPECT_TRUE(same || swapped);
                // A mirror reverses the sense of travel. With its ends exchanged, the arc still
                // runs the positive way about its normal.
                EXPECT_EQ(swapped, mv.m.isMirroring());
            }
            // Areas scale with the determinant in the plane.
            double a0 = 0.0, a1 = 0.0;
            before->getArea(a0);
            after->getArea(a1);
            // The cross product of the axes' images over that of the axes is the area factor in
            // the ellipse's plane: 2.5 * 2.5 = 6.25 for the scale, 2 * 0.5 = 1 for the uneven one
            // and 1 for the shear.
            const double det = (mv.m * before->majorAxis()).crossProduct(mv.m * before->minorAxis()).length() /
                               before->majorAxis().crossProduct(before->minorAxis()).length();
            EXPECT_NEAR(a1, a0 * det, 1e-9 * a1);
        }
    }
}

TEST(DbEllipseTransform, AMoveChangesOnlyTheCenterAndAMirrorKeepsTheDrawingFlat) {
    std::unique_ptr<AcDbEllipse> e(shapes()[1].make());
    const AcDbDxfGroups before = kortest::entityGroups(e.get());
    e->transformBy(AcGeMatrix3d::translation({1.5, 0, 0}));
    const AcDbDxfGroups after = kortest::entityGroups(e.get());
    ASSERT_EQ(before.size(), after.size());
    // The move is along x, so group 10 alone may differ. Comparing texts shows that the other
    // numbers are not even rounded anew.
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].code != 10) {
            EXPECT_EQ(before[i].text, after[i].text) << before[i].code;
        }
    e->transformBy(AcGeMatrix3d::mirroring({0, 0, 0}, {0, 1, 0}));
    // A normal of -Z could describe the mirrored arc as well; the test wants +Z kept, with the
    // ends exchanged instead.
    EXPECT_EQ(e->normal(), AcGeVector3d::kZAxis);
}

TEST(DbEllipseCurve, QueriesAreExactOnTheEllipse) {
    // x^2/16 + y^2/4 = 1 about (1, 2).
    AcDbEllipse whole({1, 2, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5);
    AcDbEllipse quarter({1, 2, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5, 0.0, kPi / 2);
    AcGePoint3d p;
    ASSERT_EQ(whole.getPointAtParam(kPi / 2, p), Acad::eOk);
    EXPECT_NEAR(p.distanceTo({1, 4, 0}), 0.0, 1e-12);
    EXPECT_EQ(quarter.getPointAtParam(kPi, p), Acad::eInvalidInput);
    double t = 0.0;
    ASSERT_EQ(whole.getParamAtPoint({1 + 4 * std::cos(2.0), 2 + 2 * std::sin(2.0), 0}, t), Acad::eOk);
    EXPECT_NEAR(t, 2.0, 1e-12);
    // The center is not on the curve. The point (1,0) in the next check is on the whole ellipse,
    // at 3 pi / 2, but outside the quarter.
    EXPECT_EQ(whole.getParamAtPoint({1, 2, 0}, t), Acad::eInvalidInput);
    EXPECT_EQ(quarter.getParamAtPoint({1, 0, 0}, t), Acad::eInvalidInput);
    AcGeVector3d d;
    ASSERT_EQ(whole.getFirstDeriv(0.0, d), Acad::eOk);
    EXPECT_NEAR((d - AcGeVector3d(0, 2, 0)).length(), 0.0, 1e-12);

    // Length: a circle's is exact; an ellipse's against a fine polygon.
    AcDbEllipse circle({0, 0, 0}, AcGeVector3d::kZAxis, {3, 0, 0}, 1.0);
    double len = 0.0;
    circle.getDistAtParam(2 * kPi, len);
    EXPECT_NEAR(len, 6 * kPi, 1e-10);
    // The chords cut the curve short, so the polygon is slightly too small; with 200000 of them
    // the shortfall is well below the 1e-7 allowed.
    double polygon = 0.0;
    const kdb::EllipseArc a = whole.arc();
    for (int i = 0; i < 200000; ++i)
        polygon += a.pointAt(2 * kPi * i / 200000).distanceTo(a.pointAt(2 * kPi * (i + 1) / 200000));
    whole.getDistAtParam(2 * kPi, len);
    EXPECT_NEAR(len, polygon, 1e-7);
    double back = 0.0;
    ASSERT_EQ(whole.getParamAtDist(len / 3, back), Acad::eOk);
    double again = 0.0;
    whole.getDistAtParam(back, again);
    EXPECT_NEAR(again, len / 3, 1e-9);
    EXPECT_EQ(whole.getParamAtDist(len * 1.1, back), Acad::eInvalidInput);

    // The closest point is where the offset is normal to the curve.
    struct Near {
        const char* name;
        const AcDbEllipse* curve;
        AcGePoint3d from;
        bool extend;
        AcGePoint3d expected;
    };
    // The quarter runs from (5,2) to (1,4), so the closest it comes to (-9,2) is its end at (1,4).
    // Extended to the whole ellipse, it reaches the left vertex at (1 - 4, 2) = (-3,2).
    const std::vector<Near> nears = {
        {"outside the end of the major axis", &whole, {9, 2, 0}, false, {5, 2, 0}},
        {"above the minor axis", &whole, {1, 9, 0}, false, {1, 4, 0}},
        {"past the quarter's end: its end", &quarter, {-9, 2, 0}, false, {1, 4, 0}},
        {"past the quarter's end, extended", &quarter, {-9, 2, 0}, true, {-3, 2, 0}},
    };
    for (const Near& n : nears) {
        SCOPED_TRACE(n.name);
        AcGePoint3d q;
        ASSERT_EQ(n.curve->getClosestPointTo(n.from, q, n.extend), Acad::eOk);
        EXPECT_NEAR(q.distanceTo(n.expected), 0.0, 1e-9);
    }
    AcGePoint3d q;
    // No simple expected point exists for (3,3), so the result is tested by its properties: it
    // lies on the curve, and the offset to it is perpendicular to the tangent there.
    whole.getClosestPointTo({3, 3, 0}, q);
    double tq = 0.0;
    ASSERT_EQ(whole.getParamAtPoint(q, tq), Acad::eOk);
    whole.getFirstDeriv(tq, d);
    EXPECT_NEAR((AcGePoint3d(3, 3, 0) - q).dotProduct(d.normal()), 0.0, 1e-9);

    double area = 0.0;
    whole.getArea(area);
    EXPECT_NEAR(area, 8 * kPi, 1e-12);
    AcDbEllipse half({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5, 0.0, kPi);
    half.getArea(area);
    EXPECT_NEAR(area, 4 * kPi, 1e-12);
}

TEST(DbEllipseCurve, ExtentsAreExact) {
    struct Row {
        const char* name;
        AcDbEllipse* e;
        AcGePoint3d min, max;
    };
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    // Half-widths of an ellipse with axes 4, 2 turned by 30 degrees.
    const double hx = std::sqrt(16 * c * c + 4 * s * s), hy = std::sqrt(16 * s * s + 4 * c * c);
    // The turned ellipse reaches sqrt(16 * 0.75 + 4 * 0.25) = sqrt(13) in x and sqrt(7) in y. The
    // quarter passes parameter 0, so its largest x is 4, at the middle, and not the 1.79 of its
    // ends; extents taken from the ends alone would be too small.
    const std::vector<Row> rows = {
        {"turned whole", new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4 * c, 4 * s, 0}, 0.5), {-hx, -hy, 0},
         {hx, hy, 0}},
        {"upper half", new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5, 0.0, kPi), {-4, 0, 0},
         {4, 2, 0}},
        // The ends lie on the 45 degree rays, where x = y = 4 / sqrt(5).
        {"quarter across the turn", new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5, -kPi / 4, kPi / 4),
         {4 / std::sqrt(5.0), -4 / std::sqrt(5.0), 0}, {4, 4 / std::sqrt(5.0), 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<AcDbEllipse> e(r.e);
        AcDbExtents ext;
        ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
        EXPECT_NEAR(ext.minPoint().distanceTo(r.min), 0.0, 1e-12);
        EXPECT_NEAR(ext.maxPoint().distanceTo(r.max), 0.0, 1e-12);
    }
}

TEST(DbEllipseIntersect, WithTheOtherCurvesOnTheCurvesThemselves) {
    // x^2/16 + y^2/4 = 1.
    auto ellipse = [] { return new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5); };
    // The ellipse goes up to y = 2, so the top and bottom sides miss it. The sides at x = 3 and x
    // = -3 cut it at y = 2 * sqrt(7 / 16) = 1.32 and at -1.32.
    auto square = [] {
        auto* p = new AcDbPolyline();
        const AcGePoint2d pts[] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
        for (unsigned i = 0; i < 4; ++i) p->addVertexAt(i, pts[i]);
        p->setClosed(true);
        return p;
    };
    const double y3 = 2 * std::sqrt(1 - 9.0 / 16);  // where x = 3
    struct Row {
        const char* name;
        std::function<AcDbEntity*()> other;
        std::vector<AcGePoint3d> expected;
        // Where curves touch, the point is found to about the square root
        // of the precision.
        bool touching = false;
    };
    // For the arc, putting y^2 = 4 - x^2 / 4 into (x - 4)^2 + y^2 = 4 gives 0.75 x^2 - 8 x + 16 =
    // 0 with the roots 8/3 and 8, of which 8 is off the ellipse. The turned ellipse is met where x
    // and y are both 4 / sqrt(5) = 1.79 in size.
    const std::vector<Row> rows = {
        {"a line across", [] { return new AcDbLine({-5, 1, 0}, {5, 1, 0}); },
         {{-4 * std::sqrt(0.75), 1, 0}, {4 * std::sqrt(0.75), 1, 0}}},
        {"a line just under the top", [] { return new AcDbLine({-5, 1.99, 0}, {5, 1.99, 0}); },
         {{-4 * std::sqrt(1 - 1.99 * 1.99 / 4), 1.99, 0}, {4 * std::sqrt(1 - 1.99 * 1.99 / 4), 1.99, 0}}},
        {"a line just over the top, where the chords do not reach", [] {
             return new AcDbLine({-5, 2.00001, 0}, {5, 2.00001, 0});
         }, {}},
        {"a circle touching inside at the ends of the minor axis",
         [] { return new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 2.0); }, {{0, 2, 0}, {0, -2, 0}}, true},
        {"an arc crossing the ellipse", [] { return new AcDbArc({4, 0, 0}, 2.0, kPi / 2, 3 * kPi / 2); },
         {{8.0 / 3, 2 * std::sqrt(1 - 4.0 / 9), 0}, {8.0 / 3, -2 * std::sqrt(1 - 4.0 / 9), 0}}},
        {"a crossing window's edges", square, {{3, y3, 0}, {3, -y3, 0}, {-3, y3, 0}, {-3, -y3, 0}}},
        {"an ellipse turned a quarter", [] { return new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {0, 4, 0}, 0.5); },
         {{1.6 * std::sqrt(1.25), 1.6 * std::sqrt(1.25), 0}, {-1.6 * std::sqrt(1.25), 1.6 * std::sqrt(1.25), 0},
          {1.6 * std::sqrt(1.25), -1.6 * std::sqrt(1.25), 0}, {-1.6 * std::sqrt(1.25), -1.6 * std::sqrt(1.25), 0}}},
    };
    // Found on the chords, the points are then followed onto both curves.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<AcDbEntity> e(ellipse()), other(r.other());
        for (bool reversed : {false, true}) {
            AcGePoint3dArray pts;
            ASSERT_EQ(reversed ? other->intersectWith(e.get(), AcDb::kOnBothOperands, pts)
                               : e->intersectWith(other.get(), AcDb::kOnBothOperands, pts),
                      Acad::eOk);
            // The count is checked too, so a point reported twice fails even if it is in the right
            // place. Curves that do not meet still return eOk, with no points.
            ASSERT_EQ(pts.length(), static_cast<int>(r.expected.size())) << reversed;
            for (const AcGePoint3d& want : r.expected) {
                double best = 1e9;
                // The order of the points is left open, so an expected point is matched with the
                // nearest one found.
                for (const AcGePoint3d& p : pts) best = std::min(best, p.distanceTo(want));
                EXPECT_LE(best, r.touching ? 1e-5 : 1e-9) << reversed;
            }
        }
    }
}

}  // namespace

namespace {

TEST(DbEllipseCrossing, AWindowTakesTheCurveOnlyWhereItMeetsIt) {
    AcDbDatabase db;
    // x^2/16 + y^2/4 = 1, and a spline arching from (-4, -4) over (0, 0).
    auto* ellipse = new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5);
    // The top of the spline is at its middle, where the control points weigh 1/4, 1/2 and 1/4: y =
    // -1 + 2 - 1 = 0. The curve follows y = -x^2 / 4.
    auto* spline = new AcDbSpline(2, false, false, false, AcGePoint3dArray{{-4, -4, 0}, {0, 4, 0}, {4, -4, 0}}, {}, {});
    AcDbObjectId e, s;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
        ms->appendAcDbEntity(e, ellipse);
        ellipse->close();
        ms->appendAcDbEntity(s, spline);
        spline->close();
    }
    struct Row {
        const char* name;
        AcGePoint3d a, b;
        std::vector<AcDbObjectId> found;
    };
    // The first window lies within the ellipse's box, which ends at (4,2), but its corner nearest
    // the center gives 3.6^2 / 16 + 1.6^2 / 4 = 1.45, above 1 and so outside the curve. In the
    // third window, for x from -1 to 1, the spline stays above y = -0.26 and the ellipse's lower
    // side below -1.9, so both miss it.
    const std::vector<Row> rows = {
        {"in the corner of the ellipse's box, off the curve", {3.6, 1.6, 0}, {3.9, 1.9, 0}, {}},
        {"across the ellipse's right end", {3.9, -0.1, 0}, {4.1, 0.1, 0}, {e}},
        {"inside the ellipse, away from both curves", {-1, -1.5, 0}, {1, -1, 0}, {}},
        {"over the spline's top", {-0.1, -0.1, 0}, {0.1, 0.1, 0}, {s}},
        {"across both", {-0.1, 1.9, 0}, {0.1, 2.1, 0}, {e}},
        {"around everything", {-5, -5, 0}, {5, 5, 0}, {e, s}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const AcDbObjectIdArray got = db.entitiesCrossing(r.a, r.b);
        // The ids are compared as a list, so the order counts: the ellipse was appended first and
        // has to come first.
        EXPECT_EQ(std::vector<AcDbObjectId>(got.begin(), got.end()), r.found);
    }
}

}  // namespace
