// The drag previews: a group of entities moved and turned as one, and the
// cable preview's polyline in its three shapes.
#include "kordb/vqpreview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<AcGePoint2d> vertices(const AcDbPolyline* pl) {
    std::vector<AcGePoint2d> pts;
    for (unsigned int i = 0; pl && i < pl->numVerts(); ++i) {
        AcGePoint2d p;
        pl->getPointAt(i, p);
        pts.push_back(p);
    }
    return pts;
}

TEST(KordbPreview, GroupMovesAndTurnsItsEntities) {
    PnxGroupEntity group;
    auto* line = new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(20, 0, 0));
    ASSERT_TRUE(group.AddEntity(line));
    EXPECT_FALSE(group.AddEntity(nullptr));
    group.SetPoint(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0));
    EXPECT_NEAR(line->startPoint().x, 15, 1e-12);
    EXPECT_NEAR(line->startPoint().y, 5, 1e-12);
    // A quarter turn about (5, 5): from the +x direction to the +y direction.
    group.SetRotate(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 5, 0), AcGePoint3d(5, 9, 0));
    EXPECT_NEAR(line->startPoint().x, 5, 1e-9);
    EXPECT_NEAR(line->startPoint().y, 15, 1e-9);
    // A direction of zero length turns nothing.
    group.SetRotate(AcGePoint3d(5, 5, 0), AcGePoint3d(5, 5, 0), AcGePoint3d(5, 9, 0));
    EXPECT_NEAR(line->startPoint().y, 15, 1e-9);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(group.explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 1);
    delete static_cast<AcDbEntity*>(pieces[0]);
}

TEST(KordbPreview, PerpLineShapesRunFromTheFirstPickToTheSecond) {
    struct Case {
        int shape;
        AcGePoint2d mid;
        std::vector<AcGePoint2d> expected;
    };
    const AcGePoint2d a(0, 0), b(100, 50);
    const Case cases[] = {
        {VQPerpLine::kL, {90, 10}, {{0, 0}, {100, 0}, {100, 50}}},
        {VQPerpLine::kL, {10, 40}, {{0, 0}, {0, 50}, {100, 50}}},
        {VQPerpLine::kZ, {30, 0}, {{0, 0}, {30, 0}, {30, 50}, {100, 50}}},
        {VQPerpLine::kZ1, {0, 20}, {{0, 0}, {0, 20}, {100, 20}, {100, 50}}},
        {7, {90, 10}, {{0, 0}, {100, 0}, {100, 50}}},  // an unknown shape is L
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        VQPerpLine line(a, b, c.shape);
        line.SetMidPoint(c.mid);
        const auto pts = vertices(line.Polyline());
        ASSERT_EQ(pts.size(), c.expected.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].x, c.expected[i].x, 1e-12);
            EXPECT_NEAR(pts[i].y, c.expected[i].y, 1e-12);
        }
    }
    // Picks on one horizontal: the bend collapses into a straight line.
    VQPerpLine straight(a, AcGePoint2d(100, 0), VQPerpLine::kL);
    EXPECT_EQ(vertices(straight.Polyline()).size(), 2u);
    std::unique_ptr<AcDbPolyline> taken(straight.TakePolyline());
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(straight.Polyline(), nullptr);
}

}  // namespace
