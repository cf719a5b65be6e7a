// Geometry value types: angles, transforms, intersections, closest points.
#include "host/ge/ge.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPi = kge::kPi;

TEST(GeVector, AngleToAboutZIsCounterClockwiseInZeroToTwoPi) {
    struct Case { AcGeVector3d from, to; double expected; };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, kPi / 2},
        {{1, 0, 0}, {0, -1, 0}, 3 * kPi / 2},
        {{1, 0, 0}, {-1, 0, 0}, kPi},
        {{1, 0, 0}, {1, 0, 0}, 0.0},
        {{0, 1, 0}, {1, 0, 0}, 3 * kPi / 2},
        {{1, 1, 0}, {-1, 1, 0}, kPi / 2},
    };
    for (const auto& c : cases) {
        // The third argument fixes the side the angle is measured from. From +Y to +X the shorter
        // turn is a quarter clockwise, so about +Z the answer is 3/2 pi and not -pi/2.
        const double a = c.from.angleTo(c.to, AcGeVector3d::kZAxis);
        EXPECT_NEAR(a, c.expected, 1e-12);
        // The range is half open: equal vectors must give 0 and not a full turn, which the fourth
        // row reaches.
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kPi);
    }
    // Looking down -Z reverses the sense.
    EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d::kYAxis, -AcGeVector3d::kZAxis), 3 * kPi / 2, 1e-12);
}

TEST(GeMatrix, TransformsPointsAndVectors) {
    // Each row checks a point and a vector through the same matrix, because they differ:
    // translating by (5, -2, 1) moves the point (1, 1, 0) to (6, -1, 1) but leaves the vector (1,
    // 0, 0) as it is.
    struct Case { const char* name; AcGeMatrix3d m; AcGePoint3d in, outPoint; AcGeVector3d vin, outVector; };
    const Case cases[] = {
        {"translate", AcGeMatrix3d::translation({5, -2, 1}), {1, 1, 0}, {6, -1, 1}, {1, 0, 0}, {1, 0, 0}},
        {"rotate about point", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, {1, 1, 0}),
         {2, 1, 0}, {1, 2, 0}, {1, 0, 0}, {0, 1, 0}},
        {"scale about point", AcGeMatrix3d::scaling(2, {1, 1, 0}), {2, 3, 0}, {3, 5, 0}, {1, 1, 0}, {2, 2, 0}},
        {"mirror across x=y", AcGeMatrix3d::mirroring({0, 0, 0}, {1, 1, 0}), {2, 0, 0}, {0, 2, 0},
         {1, 0, 0}, {0, 1, 0}},
        {"mirror across y=1", AcGeMatrix3d::mirroring({0, 1, 0}, {5, 1, 0}), {3, 3, 0}, {3, -1, 0},
         {0, 1, 0}, {0, -1, 0}},
        {"product applies right first",
         AcGeMatrix3d::translation({10, 0, 0}) * AcGeMatrix3d::rotation(kPi, AcGeVector3d::kZAxis),
         {1, 0, 0}, {9, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AcGePoint3d p = c.m * c.in;
        const AcGeVector3d v = c.m * c.vin;
        // A fresh AcGeTol is passed here, so this check does not depend on the global tolerance
        // that the two-argument-free form of isEqualTo reads.
        EXPECT_TRUE(p.isEqualTo(c.outPoint, AcGeTol())) << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR((v - c.outVector).length(), 0.0, 1e-12);
        // Undoing the matrix on its own result must give the input back, which checks inverse()
        // for each kind of transform in the table, the product included.
        EXPECT_TRUE((c.m.inverse() * p).isEqualTo(c.in)) << "inverse";
    }
    // A mirror reverses handedness and a rotation keeps it; that is the difference the two calls
    // must tell apart.
    EXPECT_TRUE(AcGeMatrix3d::mirroring({0, 0, 0}, {1, 0, 0}).isMirroring());
    EXPECT_FALSE(AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis).isMirroring());
    EXPECT_NEAR(AcGeMatrix3d::scaling(3.0).scale(), 3.0, 1e-12);
}

TEST(GeTol, SetEqualPointGovernsPointEquality) {
    AcGeTol tol;
    tol.setEqualPoint(0.5);
    EXPECT_TRUE(AcGePoint3d(0, 0, 0).isEqualTo({0.4, 0, 0}, tol));
    EXPECT_FALSE(AcGePoint3d(0, 0, 0).isEqualTo({0.6, 0, 0}, tol));
    // The global tolerance is shared by the whole process, so it is saved first and put back
    // before the last check. Left at 1.0, it would make later tests accept points that lie far
    // apart.
    const AcGeTol saved = AcGeContext::gTol;
    AcGeContext::gTol.setEqualPoint(1.0);
    EXPECT_TRUE(AcGePoint3d(0, 0, 0).isEqualTo({0.9, 0, 0}));
    AcGeContext::gTol = saved;
    EXPECT_FALSE(AcGePoint3d(0, 0, 0).isEqualTo({0.9, 0, 0}));
}

TEST(GeLines, InfiniteLineIntersection) {
    // The directions need not have unit length, and the point in the last field is read only when
    // a hit is expected.
    struct Case { AcGePoint2d p1; AcGeVector2d d1; AcGePoint2d p2; AcGeVector2d d2; bool hits; AcGePoint2d at; };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {5, -3}, {0, 1}, true, {5, 0}},
        {{0, 0}, {1, 1}, {4, 0}, {-1, 1}, true, {2, 2}},
        {{0, 0}, {2, 0}, {10, 0}, {1, 0}, false, {}},  // collinear
        {{0, 0}, {1, 0}, {0, 1}, {-3, 0}, false, {}},  // parallel
        {{0, 0}, {0, 0}, {0, 1}, {1, 0}, false, {}},   // null direction
        {{1, 1}, {1, 0}, {3, 7}, {0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        const auto r = kge::intersectLines(c.p1, c.d1, c.p2, c.d2);
        // This has to be an ASSERT: the next step dereferences the optional, which must not happen
        // when it is empty.
        ASSERT_EQ(r.has_value(), c.hits);
        if (c.hits) {
            EXPECT_TRUE(r->isEqualTo(c.at, AcGeTol()));
        }
    }
}

TEST(GeSegment, ClosestPointIsClampedToTheEnds) {
    struct Case { AcGePoint3d p, a, b, expected; };
    // The foot of the perpendicular is held between the ends: for x = 15 on a segment from 0 to 10
    // the answer is x = 10. In the last row both ends coincide, so there is no direction to
    // project on and that one point is the answer.
    const Case cases[] = {
        {{5, 5, 0}, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}},
        {{-5, 5, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {{15, -5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}},
        {{3, 4, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(kge::closestPointOnSegment(c.p, c.a, c.b).isEqualTo(c.expected));
}

}  // namespace
