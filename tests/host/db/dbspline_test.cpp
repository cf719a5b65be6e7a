// Splines: evaluation of B-splines of any degree (rational, periodic),
// sampling to a chord tolerance, interpolation of fit points, the DXF groups
// written back in place, transforms by any matrix, curve queries, extents
// and intersections.
#include "host/db/dbellipse.h"
#include "host/db/dbspline.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Nothing is checked here, so a test can build bad curves on purpose and ask isValid about them.
// Leaving out the weights makes the curve non-rational: byDefinition below reads an empty list as
// weight 1 for each control point.
kdb::Nurbs curve(int degree, std::vector<double> knots, std::vector<AcGePoint3d> pts, std::vector<double> w = {}) {
    kdb::Nurbs c;
    c.degree = degree;
    c.knots = std::move(knots);
    c.controlPoints = std::move(pts);
    c.weights = std::move(w);
    return c;
}

// The point by the definition: the sum of the control points weighted by
// the basis functions (Cox-de Boor recursion), divided by the weights' sum.
AcGePoint3d byDefinition(const kdb::Nurbs& c, double t) {
    // A std::function, because the lambda calls itself through its own name. basis(i, p) reads the
    // knots u[i] to u[i + p + 1], so a curve needs as many knots as control points plus degree
    // plus one; with fewer this reads past the end.
    std::function<double(size_t, int)> basis = [&](size_t i, int p) -> double {
        const std::vector<double>& u = c.knots;
        if (p == 0) {
            // Spans are half open, so at the end of a clamped knot list no span would hold t and
            // the sums would be 0 / 0. The span that ends at t is therefore counted too: for knots
            // {0,0,0,0,1,1,1,1} and t = 1 that is i = 3. If the end is an inner knot, like 7 in
            // the periodic case, the spans on both sides count, each basis value doubles, and the
            // division by wsum cancels it.
            const bool last = t == c.endParam() && u[i] < t && u[i + 1] == t;
            return (u[i] <= t && t < u[i + 1]) || last ? 1.0 : 0.0;
        }
        double a = 0.0, b = 0.0;
        // A repeated knot makes the denominator zero. The term then counts as 0, the usual
        // convention for 0 / 0 in this recursion; without the test a clamped end would produce
        // NaN.
        if (u[i + static_cast<size_t>(p)] > u[i]) a = (t - u[i]) / (u[i + static_cast<size_t>(p)] - u[i]) * basis(i, p - 1);
        if (u[i + static_cast<size_t>(p) + 1] > u[i + 1])
            b = (u[i + static_cast<size_t>(p) + 1] - t) / (u[i + static_cast<size_t>(p) + 1] - u[i + 1]) * basis(i + 1, p - 1);
        return a + b;
    };
    AcGeVector3d sum;
    double wsum = 0.0;
    for (size_t i = 0; i < c.controlPoints.size(); ++i) {
        // The weight enters both sums, so scaling the whole list of weights by one factor leaves
        // the point unchanged.
        const double w = (c.weights.empty() ? 1.0 : c.weights[i]) * basis(i, c.degree);
        sum += c.controlPoints[i].asVector() * w;
        wsum += w;
    }
    return AcGePoint3d::kOrigin + sum / wsum;
}

// The distance from p to the chords of a curve's sampling.
double distanceToSampling(const std::vector<AcGePoint3d>& pts, const AcGePoint3d& p) {
    // With fewer than two points the loop never runs and the huge start value is returned, so an
    // empty sampling fails the callers' checks instead of passing as distance 0.
    double best = 1e300;
    for (size_t i = 1; i < pts.size(); ++i)
        best = std::min(best, p.distanceTo(kge::closestPointOnSegment(p, pts[i - 1], pts[i])));
    return best;
}

struct Case {
    const char* name;
    kdb::Nurbs c;
};

// PointsAndDerivativesAsDefined takes the quarter circle as element 3 and the periodic curve as
// the last one. Put new cases between those two, or adjust the indices there.
std::vector<Case> cases() {
    // The middle weight that makes a quadratic an exact quarter circle is cos 45 degrees. At t =
    // 0.5 the weighted basis values are 0.25, 0.354 and 0.25, so x = (0.25 + 0.354) / 0.854 =
    // 0.707, and y is the same.
    const double h = std::sqrt(0.5);
    return {
        {"cubic Bezier", curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}})},
        {"clamped cubic of four spans",
         curve(3, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4},
               {{0, 0, 0}, {1, 3, 0}, {2, -1, 0}, {4, 4, 1}, {6, 0, 0}, {7, 2, 0}, {9, 1, 0}})},
        {"uneven knots with a double knot",
         curve(3, {0, 0, 0, 0, 0.5, 2, 2, 5, 5, 5, 5},
               {{0, 0, 0}, {1, 3, 0}, {2, -1, 0}, {4, 4, 0}, {6, 0, 0}, {7, 2, 0}, {9, 1, 0}})},
        {"rational quarter circle", curve(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, h, 1})},
        {"rational with far weights", curve(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                                            {{0, 0, 0}, {2, 5, 0}, {4, -3, 0}, {6, 5, 0}, {8, 0, 0}},
                                            {1, 4, 0.25, 2, 1})},
        {"degree one", curve(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}})},
        {"quintic", curve(5, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
                          {{0, 0, 0}, {1, 4, 0}, {2, -4, 0}, {3, 4, 0}, {4, -4, 0}, {5, 0, 0}})},
        {"periodic, wrapped control points", curve(3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                                   {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0},
                                                    {4, 4, 0}})},
    };
}

TEST(DbSplineCurve, PointsAndDerivativesAsDefined) {
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.c.isValid());
        const double a = k.c.startParam(), b = k.c.endParam();
        for (int i = 0; i <= 40; ++i) {
            // The last step, i = 40, lands on the end parameter itself, the value that needs the
            // special case in byDefinition.
            const double t = a + (b - a) * i / 40;
            EXPECT_LE(k.c.pointAt(t).distanceTo(byDefinition(k.c, t)), 1e-12) << t;
            // The derivative against central differences inside a span.
            const double e = 1e-6;
            // pointAt would be asked for a point outside the parameter range, so the two ends get
            // no derivative check.
            if (t - e < a || t + e > b) continue;
            const AcGeVector3d fd = (k.c.pointAt(t + e) - k.c.pointAt(t - e)) / (2 * e);
            const AcGeVector3d d = k.c.derivAt(t);
            bool atKnot = false;
            // The derivative may jump at a knot, and the central difference would then average
            // both sides. In the degree one case it is (5, 5) before t = 1 and (5, -5) after it,
            // while the difference quotient gives (5, 0).
            for (double u : k.c.knots) atKnot = atKnot || std::fabs(u - t) < 2 * e;
            if (!atKnot) {
                // The bound is relative for long derivatives and absolute for those shorter than
                // 1, where a relative bound would ask more than the difference quotient can give.
                EXPECT_LE((fd - d).length(), 1e-5 * std::max(1.0, d.length())) << t;
            }
        }
    }
    // The rational quarter is a circle's quarter exactly.
    const kdb::Nurbs q = cases()[3].c;
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(q.pointAt(i / 10.0).distanceTo(AcGePoint3d::kOrigin), 1.0, 1e-15);
    // The periodic curve closes on itself, smoothly.
    const kdb::Nurbs p = cases().back().c;
    // The last three control points repeat the first three and the knots are evenly spaced, so the
    // same three points with the same basis values act at both ends.
    EXPECT_LE(p.pointAt(p.startParam()).distanceTo(p.pointAt(p.endParam())), 1e-12);
    EXPECT_LE((p.derivAt(p.startParam()) - p.derivAt(p.endParam())).length(), 1e-12);
    // Invalid data: too few knots, a decreasing knot, a zero weight.
    EXPECT_FALSE(curve(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}).isValid());
    // Three points of degree one need five knots and there are five, so the step from 2 down to 1
    // is what makes this invalid. The next curve has its four knots in order as well, which leaves
    // the zero weight as the cause.
    EXPECT_FALSE(curve(1, {0, 0, 2, 1, 3}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}).isValid());
    EXPECT_FALSE(curve(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}}, {1, 0}).isValid());
}

TEST(DbSplineCurve, ChordsStayWithinTheTolerance) {
    for (const Case& k : cases()) {
        for (double tol : {0.1, 1e-3, 1e-5}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(tol));
            const std::vector<double> ts = k.c.chordParams(tol);
            ASSERT_GE(ts.size(), 2u);
            // Compared exactly: a polyline built from these parameters has to begin and end at the
            // curve's own ends, not merely near them.
            EXPECT_EQ(ts.front(), k.c.startParam());
            EXPECT_EQ(ts.back(), k.c.endParam());
            double worst = 0.0;
            for (size_t i = 1; i < ts.size(); ++i) {
                // A repeated parameter would give a chord of no length, and a decreasing one would
                // run back along the curve.
                ASSERT_GT(ts[i], ts[i - 1]);
                const AcGePoint3d a = k.c.pointAt(ts[i - 1]), b = k.c.pointAt(ts[i]);
                // Seven points inside each chord are probed. j = 0 and j = 8 are left out because
                // they are the chord's own ends, where the distance is zero.
                for (int j = 1; j < 8; ++j) {
                    const AcGePoint3d on = k.c.pointAt(ts[i - 1] + (ts[i] - ts[i - 1]) * j / 8);
                    worst = std::max(worst, on.distanceTo(kge::closestPointOnSegment(on, a, b)));
                }
            }
            // The measured gap may exceed the tolerance by 5 percent: for 0.1 a gap of 0.105 still
            // passes.
            EXPECT_LE(worst, tol * 1.05);
        }
    }
}

TEST(DbSplineCurve, FitPointsAreInterpolated) {
    struct Row {
        const char* name;
        std::vector<AcGePoint3d> fit;
        bool tangents;
    };
    const std::vector<Row> rows = {
        {"two points", {{0, 0, 0}, {10, 0, 0}}, false},
        {"three points", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, false},
        {"a wall's curve", {{0, 0, 0}, {3, 1, 0}, {7, 1.5, 0}, {12, 0, 0}, {15, -4, 0}}, false},
        {"with end tangents", {{0, 0, 0}, {3, 1, 0}, {7, 1.5, 0}, {12, 0, 0}}, true},
        {"a repeated point is taken once", {{0, 0, 0}, {3, 1, 0}, {3, 1, 0}, {7, 0, 0}}, false},
    };
    // st has length 1 but en has length 1.414. That is why en is normalised in the dot product
    // below and st is not, and it shows that a given tangent need not be a unit vector.
    const AcGeVector3d st(0, 1, 0), en(1, -1, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const kdb::Nurbs c = kdb::interpolateFitPoints(r.fit, 3, r.tangents ? &st : nullptr, r.tangents ? &en : nullptr);
        ASSERT_TRUE(c.isValid());
        // The parameter at which the curve meets a fit point is not known here, so the distance is
        // taken to a fine polygon. That polygon may itself be 1e-7 off the curve, hence the
        // doubled bound.
        for (const AcGePoint3d& p : r.fit) EXPECT_LE(distanceToSampling(c.sample(1e-7), p), 2e-7);
        EXPECT_LE(c.pointAt(c.startParam()).distanceTo(r.fit.front()), 1e-12);
        EXPECT_LE(c.pointAt(c.endParam()).distanceTo(r.fit.back()), 1e-12);
        if (r.tangents) {
            // For unit vectors a dot product of 1 means the same direction and sense; a tangent
            // running backwards would give -1. The length of the derivative is left open.
            EXPECT_NEAR(c.derivAt(c.startParam()).normal().dotProduct(st), 1.0, 1e-12);
            EXPECT_NEAR(c.derivAt(c.endParam()).normal().dotProduct(en.normal()), 1.0, 1e-12);
        }
    }
    // The repeated point is taken once, which leaves a single point and no curve. The caller
    // learns this from isValid, as there is no status to look at.
    EXPECT_FALSE(kdb::interpolateFitPoints({{1, 1, 0}, {1, 1, 0}}, 3, nullptr, nullptr).isValid());
}

// A spline as AutoCAD writes it (from the drawings of the fixtures).
AcDbDxfGroups splineGroups() {
    // The tests edit this list by position: 6 holds the flags (70), 9 the control point count
    // (73), 13 to 20 the knots, and the control points start at 21 with three groups each. Adding
    // or removing a group shifts those places.
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"},
            {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}, {42, "1e-09"}, {43, "1e-10"},
            {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"},
            {10, "250.4587907832241"}, {20, "1.157147022223159"}, {30, "0.0"},
            {10, "254.7137711095261"}, {20, "11.98610420237003"}, {30, "0.0"},
            {10, "259.3879640869438"}, {20, "1.234244352797873"}, {30, "0.0"},
            {10, "259.2245511100041"}, {20, "11.0186273898506"}, {30, "0.0"}};
}

// A failed read is noted by EXPECT but the spline is still returned, so callers can inspect it.
// The filer has no database; what it reports is copied out for callers that pass a list.
std::unique_ptr<AcDbSpline> readSpline(const AcDbDxfGroups& g, std::vector<std::string>* problems = nullptr) {
    auto s = std::make_unique<AcDbSpline>();
    AcDbDxfFiler r(nullptr, g, 1021);
    EXPECT_EQ(s->dxfInFields(&r), Acad::eOk);
    if (problems) *problems = r.problems();
    return s;
}

TEST(DbSplineDxf, GroupsGoBackInTheirPlace) {
    AcDbDxfGroups rational = splineGroups();
    rational[6].text = "12";  // planar, rational
    // Each insertion is at 21, just after the last knot, and pushes the earlier ones back. The
    // weights therefore end up in reverse: 1.0, 2.0, 0.5, 1.0.
    for (const char* w : {"1.0", "0.5", "2.0", "1.0"}) rational.insert(rational.begin() + 21, {41, w});
    AcDbDxfGroups inlineWeights = splineGroups();
    inlineWeights[6].text = "12";
    // Runs from the last point to the first so that an insertion does not move the places still to
    // come. Point i ends before 24 + 3 * i: point 0 takes 21 to 23, and for i = 3 the place is 33,
    // the end of the list.
    for (int i = 3; i >= 0; --i) inlineWeights.insert(inlineWeights.begin() + 24 + 3 * i, {41, i == 1 ? "3.0" : "1.0"});
    // Three fit points with a start tangent (0, 1, 0) and an end tangent (1, 0, 0), and no knots
    // or control points at all. The computed curve must not leak into the output as such groups.
    const AcDbDxfGroups fitOnly = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"}, {70, "8"}, {71, "3"},
                                   {72, "0"}, {73, "0"}, {74, "3"}, {42, "1e-10"}, {43, "1e-10"}, {44, "1e-10"},
                                   {12, "0.0"}, {22, "1.0"}, {32, "0.0"}, {13, "1.0"}, {23, "0.0"}, {33, "0.0"},
                                   {11, "0.0"}, {21, "0.0"}, {31, "0.0"}, {11, "5.0"}, {21, "3.0"}, {31, "0.0"},
                                   {11, "10.0"}, {21, "0.0"}, {31, "0.0"}};
    // An empty out stands for "the same groups as in", so a row spells out its output just where
    // reading corrects something.
    struct Row {
        const char* name;
        AcDbDxfGroups in, out;
        size_t problems;
    };
    AcDbDxfGroups badCount = splineGroups();
    // Group 73 now announces five control points while four follow.
    badCount[9].text = "5";
    const std::vector<Row> rows = {
        {"control points as AutoCAD writes them", splineGroups(), {}, 0},
        {"weights after the knots", rational, {}, 0},
        {"weights after each control point", inlineWeights, {}, 0},
        {"fit points and tangents only", fitOnly, {}, 0},
        {"a wrong control point count is reported and written right", badCount, splineGroups(), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> problems;
        const auto s = readSpline(r.in, &problems);
        EXPECT_EQ(problems.size(), r.problems);
        // Holds for the fit-only row too: its curve has to be computed from the fit points, since
        // no control points were read.
        EXPECT_TRUE(s->curve().isValid());
        const AcDbDxfGroups& want = r.out.empty() ? r.in : r.out;
        const AcDbDxfGroups got = kortest::entityGroups(s.get());
        kortest::expectSameGroups(got, want);
    }
    // The fields of the rational one, and the fit spline's curve through its points.
    const auto r = readSpline(inlineWeights);
    EXPECT_TRUE(r->isRational());
    EXPECT_EQ(r->degree(), 3);
    ASSERT_EQ(r->weights().size(), 4u);
    // The second weight is the odd one out, so a reader that pairs weights with the wrong control
    // points is caught here.
    EXPECT_EQ(r->weights()[1], 3.0);
    const auto f = readSpline(fitOnly);
    // The count covers control points that were stored, not those of the curve worked out from the
    // fit points.
    EXPECT_EQ(f->numControlPoints(), 0);
    AcGeVector3d t;
    ASSERT_TRUE(f->startFitTangent(t));
    EXPECT_EQ(t, AcGeVector3d(0, 1, 0));
    EXPECT_LE(distanceToSampling(f->sample(1e-7), {5, 3, 0}), 2e-7);
    // Data that makes no curve is reported: two control points for a cubic.
    const AcDbDxfGroups none = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"}, {70, "8"}, {71, "3"},
                                {72, "6"}, {73, "2"}, {74, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"},
                                {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}};
    std::vector<std::string> problems;
    // The announced counts match what follows, six knots and two points, so no count is reported
    // and the one problem is the missing curve: a cubic needs at least four control points. The
    // read itself still returns eOk.
    EXPECT_FALSE(readSpline(none, &problems)->curve().isValid());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("make no curve"), std::string::npos);
}

TEST(DbSplineTransform, AnyMatrixMapsTheCurveOntoItsImage) {
    AcGeMatrix3d uneven;
    // Maps (x, y) to (3x, 0.25y + 2), so (4, 8) goes to (12, 4). Different factors on the two axes
    // catch code that assumes a single scale.
    uneven.entry[0][0] = 3.0;
    uneven.entry[1][1] = 0.25;
    uneven.entry[1][3] = 2.0;
    const std::vector<std::pair<const char*, AcGeMatrix3d>> moves = {
        {"move", AcGeMatrix3d::translation({-3, 7, 0})},
        {"rotate", AcGeMatrix3d::rotation(1.1, AcGeVector3d::kZAxis, {2, 2, 0})},
        {"uneven scale", uneven},
        {"mirror", AcGeMatrix3d::mirroring({0, 0, 0}, {1, 1, 0})},
    };
    for (const auto& [name, m] : moves) {
        SCOPED_TRACE(name);
        for (const AcDbDxfGroups& g : {splineGroups()}) {
            // transformBy works in place, so a second spline from the same groups keeps the
            // original shape to compare with.
            const auto before = readSpline(g), after = readSpline(g);
            ASSERT_EQ(after->transformBy(m), Acad::eOk);
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                // An affine map applied to the control points moves each curve point by the same
                // map and keeps its parameter, so both splines can be compared at the same t.
                EXPECT_LE(after->evalPoint(t).distanceTo(m * before->evalPoint(t)), 1e-9) << t;
            }
            // Each of these matrices maps the XY plane onto itself. The mirror is the telling one:
            // a normal rebuilt as the cross product of the mapped axes would come out as -Z.
            EXPECT_EQ(after->normal(), AcGeVector3d::kZAxis);
        }
        AcDbSpline fit(AcGePoint3dArray{{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}, {0, 1, 0}, {1, 0, 0});
        fit.transformBy(m);
        AcGePoint3d p;
        fit.getFitPointAt(1, p);
        EXPECT_LE(p.distanceTo(m * AcGePoint3d(5, 3, 0)), 1e-12);
        AcGeVector3d t;
        fit.startFitTangent(t);
        // The uneven scale shortens (0, 1, 0) to (0, 0.25, 0), yet the stored tangent must be a
        // unit vector again: t is not normalised here, so a parallel but shorter one would fail.
        EXPECT_NEAR(t.dotProduct((m * AcGeVector3d(0, 1, 0)).normal()), 1.0, 1e-12);
    }
}

TEST(DbSplineCurve, QueriesExtentsAndIntersections) {
    const auto s = readSpline(splineGroups());
    double a = 0.0, b = 0.0;
    ASSERT_EQ(s->getStartParam(a), Acad::eOk);
    ASSERT_EQ(s->getEndParam(b), Acad::eOk);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.0);
    AcGePoint3d p;
    ASSERT_EQ(s->getPointAtParam(0.3, p), Acad::eOk);
    double t = 0.0;
    ASSERT_EQ(s->getParamAtPoint(p, t), Acad::eOk);
    EXPECT_NEAR(t, 0.3, 1e-9);
    // A point off the curve is refused rather than given the parameter of the nearest point;
    // finding that one is left to getClosestPointTo.
    EXPECT_EQ(s->getParamAtPoint(p + AcGeVector3d(0, 0.1, 0), t), Acad::eInvalidInput);
    // The range ends at 1, and a parameter beyond it is refused rather than clamped.
    EXPECT_EQ(s->getPointAtParam(1.5, p), Acad::eInvalidInput);
    // Length against a fine polygon, and back.
    double len = 0.0, polygon = 0.0;
    s->getDistAtParam(1.0, len);
    // The polygon's corners lie on the curve, so apart from rounding it can only be shorter than
    // the curve. With 100000 chords the difference stays below the bound.
    for (int i = 0; i < 100000; ++i) polygon += s->evalPoint(i / 1e5).distanceTo(s->evalPoint((i + 1) / 1e5));
    EXPECT_NEAR(len, polygon, 1e-6);
    // The parameter at half the length is in general not 0.5, so the result is checked by
    // measuring the length up to it.
    ASSERT_EQ(s->getParamAtDist(len / 2, t), Acad::eOk);
    double half = 0.0;
    s->getDistAtParam(t, half);
    EXPECT_NEAR(half, len / 2, 1e-9);
    // The closest point: the offset is normal to the curve.
    AcGePoint3d q;
    ASSERT_EQ(s->getClosestPointTo({256, 4, 0}, q), Acad::eOk);
    ASSERT_EQ(s->getParamAtPoint(q, t), Acad::eOk);
    AcGeVector3d d;
    s->getFirstDeriv(t, d);
    // Since d is normalised, the dot product is the length of the offset measured along the
    // tangent, and the bound is a distance.
    EXPECT_NEAR((AcGePoint3d(256, 4, 0) - q).dotProduct(d.normal()), 0.0, 1e-9);
    // Extents against a dense sampling.
    AcDbExtents ext;
    ASSERT_EQ(s->getGeomExtents(ext), Acad::eOk);
    AcDbExtents dense;
    for (int i = 0; i <= 100000; ++i) dense.addPoint(s->evalPoint(i / 1e5));
    EXPECT_LE(ext.minPoint().distanceTo(dense.minPoint()), 1e-5);
    EXPECT_LE(ext.maxPoint().distanceTo(dense.maxPoint()), 1e-5);
    // Intersections lie on both curves, found from either side.
    struct Row {
        const char* name;
        // Makes a new curve on each call and hands it to the caller, who keeps it in a unique_ptr
        // below.
        std::function<AcDbCurve*()> other;
        size_t count;
    };
    const std::vector<Row> rows = {
        {"a line along the middle crosses the S three times", [] { return new AcDbLine({249, 6.5, 0}, {261, 6.5, 0}); }, 3},
        {"a line beside it", [] { return new AcDbLine({249, 20, 0}, {261, 20, 0}); }, 0},
        {"a circle about its middle", [] { return new AcDbCircle({255, 6.5, 0}, AcGeVector3d::kZAxis, 3.0); }, 2},
        {"an ellipse", [] { return new AcDbEllipse({255, 6.5, 0}, AcGeVector3d::kZAxis, {6, 0, 0}, 0.2); }, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<AcDbCurve> other(r.other());
        // Either curve may be the one asked, and both ways must give the same number of points, so
        // the result cannot depend on which class starts the search.
        for (bool reversed : {false, true}) {
            AcGePoint3dArray pts;
            ASSERT_EQ(reversed ? other->intersectWith(s.get(), AcDb::kOnBothOperands, pts)
                               : s->intersectWith(other.get(), AcDb::kOnBothOperands, pts),
                      Acad::eOk);
            ASSERT_EQ(pts.length(), static_cast<int>(r.count)) << reversed;
            for (const AcGePoint3d& x : pts) {
                AcGePoint3d on;
                s->getClosestPointTo(x, on);
                EXPECT_LE(on.distanceTo(x), 1e-9);
                other->getClosestPointTo(x, on);
                EXPECT_LE(on.distanceTo(x), 1e-9);
            }
        }
    }
}

TEST(DbSplineDxf, MadeFromControlPointsOrFitPoints) {
    AcDbSpline made(3, false, false, false, AcGePoint3dArray{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}},
                    {}, {});
    EXPECT_TRUE(made.curve().isValid());
    EXPECT_TRUE(made.isPlanar());
    // No knots were passed, so the constructor has to supply them: five control points plus degree
    // 3 plus one makes nine.
    EXPECT_EQ(made.knots().size(), 9u);
    AcGePoint3d p;
    made.getStartPoint(p);
    EXPECT_EQ(p, AcGePoint3d(0, 0, 0));
    made.getEndPoint(p);
    EXPECT_EQ(p, AcGePoint3d(6, 1, 0));
    // Written and read back, it is the same curve.
    AcDbDxfGroups g = kortest::entityGroups(&made);
    const auto back = readSpline(g);
    // Compared exactly: the coordinates and knots pass through the text of the groups and must
    // come back as the same doubles.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(back->evalPoint(i / 4.0), made.evalPoint(i / 4.0));
    // Planar when the points lie in a plane, with that plane's normal.
    const AcDbSpline tilted(AcGePoint3dArray{{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {3, 3, 3}});
    EXPECT_TRUE(tilted.isPlanar());
    // The points satisfy x = z, so the normal lies along (1, 0, -1). The absolute value leaves
    // open which of the two opposite normals is stored.
    EXPECT_NEAR(std::fabs(tilted.normal().dotProduct(AcGeVector3d(1, 0, -1).normal())), 1.0, 1e-9);
    // The third point has z = 0 instead of 2, which takes it out of the plane x = z through the
    // other three.
    const AcDbSpline twisted(AcGePoint3dArray{{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 3, 3}});
    EXPECT_FALSE(twisted.isPlanar());
    // Four distinct corners, not wrapped by hand like the periodic case in cases(). The
    // constructor has to make the ends meet by itself.
    AcDbSpline closed(3, false, true, true, AcGePoint3dArray{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {}, {});
    ASSERT_TRUE(closed.curve().isValid());
    closed.getStartPoint(p);
    AcGePoint3d e;
    closed.getEndPoint(e);
    EXPECT_LE(p.distanceTo(e), 1e-12);
}

}  // namespace
