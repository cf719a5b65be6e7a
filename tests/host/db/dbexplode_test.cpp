// Explode of block references scaled unevenly: circles and arcs come out as
// ellipses and elliptical arcs, polylines with arcs as their segments,
// skewed nested references as their contents; nothing is left out or
// placed wrongly.
#include "host/db/database.h"
#include "host/db/dbellipse.h"
#include "host/db/dbents.h"
#include "host/db/dbhatch.h"
#include "host/db/dbtables.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

class DbExplode : public kortest::WorkingDatabase {
protected:
    // The tests pass raw pointers from new and do not delete them afterwards: the entities belong
    // to the block from here on.
    AcDbObjectId addBlock(const wchar_t* name, std::vector<AcDbEntity*> ents) {
        return kortest::addBlock(db.get(), name, ents);
    }
};

// A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees: the second
// side runs counterclockwise about (4, 2) with radius 2 and reaches (6, 2). The polyline is left
// open, so it has three segments and not four.
AcDbPolyline* bulgedPolyline() {
    auto* p = new AcDbPolyline();
    p->addVertexAt(0, {0, 0}, 0.0);
    p->addVertexAt(1, {4, 0}, 1.0);  // a half circle to (4, 4)
    p->addVertexAt(2, {4, 4}, 0.0);
    p->addVertexAt(3, {0, 4}, 0.0);
    return p;
}

// Points along a curve (world).
std::vector<AcGePoint3d> along(const AcDbCurve* c, int n = 12) {
    // c must not be null. A curve that gives no parameter range yields an empty list.
    std::vector<AcGePoint3d> out;
    double a = 0.0, b = 0.0;
    if (c->getStartParam(a) != Acad::eOk || c->getEndParam(b) != Acad::eOk) return out;
    for (int i = 0; i <= n; ++i) {
        AcGePoint3d p;
        // The product is taken in double before the division, so i / n is not cut to an integer.
        // With n = 24 this gives 25 points, both ends included; a point that cannot be evaluated
        // is left out.
        if (c->getPointAtParam(a + (b - a) * i / n, p) == Acad::eOk) out.push_back(p);
    }
    return out;
}

double distanceToParts(const AcDbVoidPtrArray& parts, const AcGePoint3d& p) {
    // Stays at 1e300 when no part is a curve or none gives a closest point, so the caller's upper
    // bound fails instead of passing on nothing.
    double best = 1e300;
    for (void* v : parts) {
        const AcDbCurve* c = AcDbCurve::cast(static_cast<AcDbEntity*>(v));
        AcGePoint3d q;
        if (c && c->getClosestPointTo(p, q) == Acad::eOk) best = std::min(best, q.distanceTo(p));
    }
    return best;
}

TEST_F(DbExplode, UnevenScalesKeepEveryPieceInPlace) {
    struct Row {
        const char* name;
        // A function and not a list, because the block keeps the entities it is given: a second
        // call makes an equal set to compare the parts with.
        std::function<std::vector<AcDbEntity*>()> content;
        // What the parts are, by class name, in order.
        std::vector<std::wstring> uneven, even;
    };
    const std::vector<Row> rows = {
        {"a circle", [] { return std::vector<AcDbEntity*>{new AcDbCircle({1, 1, 0}, AcGeVector3d::kZAxis, 2.0)}; },
         {L"AcDbEllipse"}, {L"AcDbCircle"}},
        {"an arc", [] { return std::vector<AcDbEntity*>{new AcDbArc({1, 1, 0}, 2.0, 0.5, 2.5)}; },
         {L"AcDbEllipse"}, {L"AcDbArc"}},
        {"an arc about -Z", [] {
             // About -Z the arc runs clockwise as seen from +Z, so a part that lost the normal
             // would lie elsewhere and fail the distance checks.
             return std::vector<AcDbEntity*>{new AcDbArc({1, 1, 0}, -AcGeVector3d::kZAxis, 2.0, 0.5, 2.5)};
         }, {L"AcDbEllipse"}, {L"AcDbArc"}},
        {"a polyline with a bulge", [] { return std::vector<AcDbEntity*>{bulgedPolyline()}; },
         {L"AcDbLine", L"AcDbEllipse", L"AcDbLine"}, {L"AcDbPolyline"}},
        {"lines and an ellipse", [] {
             return std::vector<AcDbEntity*>{new AcDbLine({0, 0, 0}, {3, 1, 0}),
                                             new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {2, 1, 0}, 0.3)};
         }, {L"AcDbLine", L"AcDbEllipse"}, {L"AcDbLine", L"AcDbEllipse"}},
    };
    // An uneven scale, and one combined with a turn of the reference.
    for (double rotation : {0.0, kPi / 6}) {
        for (const Row& r : rows) {
            for (bool uneven : {true, false}) {
                SCOPED_TRACE(std::string(r.name) + (uneven ? " uneven" : " even") + " turned " +
                             std::to_string(rotation));
                // The loops add 20 blocks to one database; the name follows the slot count so that
                // the blocks do not share one.
                const std::wstring name = L"B" + std::to_wstring(db->numSlots());
                const AcDbObjectId block = addBlock(name.c_str(), r.content());
                AcDbBlockReference ref({10, 20, 0}, block);
                // With 3.0 and 0.5 the circle of radius 2 gets semi-axes 6 and 1; with 2.0
                // throughout it stays a circle, of radius 4.
                ref.setScaleFactors(uneven ? AcGeScale3d(3.0, 0.5, 1.0) : AcGeScale3d(2.0));
                ref.setRotation(rotation);
                const AcGeMatrix3d m = ref.blockTransform();
                AcDbVoidPtrArray parts;
                // The reference is outside the drawing: it finds its block by id.
                ASSERT_EQ(ref.explode(parts), Acad::eOk);
                std::vector<std::wstring> kinds;
                for (void* p : parts) kinds.push_back(static_cast<AcDbEntity*>(p)->isA()->name());
                // The names are compared as a list, so a missing, extra or swapped part fails as
                // well as one of the wrong kind.
                EXPECT_EQ(kinds, uneven ? r.uneven : r.even);
                // Every point of the block's curves lands on a part.
                std::vector<std::unique_ptr<AcDbEntity>> originals;
                for (AcDbEntity* e : r.content()) originals.emplace_back(e);
                // The block's points go through m into the world, where the parts lie. This finds
                // a piece that was left out, but not a part that runs on past the ends of its
                // curve; the loop after it finds that.
                for (const auto& e : originals)
                    for (const AcGePoint3d& p : along(AcDbCurve::cast(e.get()), 24))
                        EXPECT_LE(distanceToParts(parts, m * p), 1e-9);
                // And every part's points come from the block's curves.
                for (void* v : parts)
                    for (const AcGePoint3d& p : along(AcDbCurve::cast(static_cast<AcDbEntity*>(v)), 24)) {
                        // The nearest point is looked up in the block's coordinates and then taken
                        // back through m to be measured in the world. An uneven scale does not
                        // keep nearest points nearest, but for a point on the curve the distance
                        // is zero either way.
                        double best = 1e300;
                        for (const auto& e : originals) {
                            AcGePoint3d q;
                            const AcDbCurve* c = AcDbCurve::cast(e.get());
                            const AcGePoint3d back = m.inverse() * p;
                            if (c->getClosestPointTo(back, q) == Acad::eOk) best = std::min(best, (m * q).distanceTo(p));
                        }
                        EXPECT_LE(best, 1e-6);
                    }
                // The exploded parts are new entities that belong to the caller, so they are
                // deleted here.
                for (void* p : parts) delete static_cast<AcDbEntity*>(p);
            }
        }
    }
}

TEST_F(DbExplode, ASkewedNestedReferenceGivesItsContents) {
    const AcDbObjectId inner = addBlock(L"INNER", {new AcDbLine({0, 0, 0}, {1, 0, 0}),
                                                   new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1.0)});
    auto* nested = new AcDbBlockReference({5, 0, 0}, inner);
    // Under the outer X scale of 2 this turn sends the inner axes to (1.414, 0.707) and (-1.414,
    // 0.707). Their dot product is -1.5, so they are no longer at right angles, and scales with a
    // rotation cannot express that in a reference.
    nested->setRotation(kPi / 4);
    const AcDbObjectId outer = addBlock(L"OUTER", {nested, new AcDbLine({0, 0, 0}, {0, 1, 0})});
    AcDbBlockReference ref({0, 0, 0}, outer);
    ref.setScaleFactors(AcGeScale3d(2.0, 1.0, 1.0));
    AcDbVoidPtrArray parts;
    ASSERT_EQ(ref.explode(parts), Acad::eOk);
    std::vector<std::wstring> kinds;
    for (void* p : parts) kinds.push_back(static_cast<AcDbEntity*>(p)->isA()->name());
    // The nested reference's two parts stand where it stood in the outer block, ahead of the outer
    // line.
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"AcDbLine", L"AcDbEllipse", L"AcDbLine"}));
    // The nested line from (5, 0) at 45 degrees, stretched in X.
    const AcDbLine* line = AcDbLine::cast(static_cast<AcDbEntity*>(parts[0]));
    ASSERT_NE(line, nullptr);
    // The end (1, 0) turns to (0.707, 0.707), moves to (5.707, 0.707) and is stretched to (11.414,
    // 0.707).
    EXPECT_LE(line->endPoint().distanceTo({10 + 2 * std::sqrt(0.5), std::sqrt(0.5), 0}), 1e-12);
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
}

// In the groups, 93 = 1 announces one edge and 72 = 2 makes it a circular arc: center (1, 1),
// radius 2, from 0 to 360 degrees. The first 10, 20 and 30 are the hatch's elevation point and
// belong to no path.
TEST_F(DbExplode, HatchesFollowUnevenScales) {
    // A hatch of a circle edge: it comes out with an elliptical edge.
    const AcDbDxfGroups g = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"},
                             {30, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, "SOLID"}, {70, "1"},
                             {71, "0"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "2"}, {10, "1.0"}, {20, "1.0"},
                             {40, "2.0"}, {50, "0.0"}, {51, "360.0"}, {73, "1"}, {97, "0"}, {75, "0"}, {76, "1"},
                             {98, "0"}};
    auto* hatch = new AcDbHatch();
    AcDbDxfFiler r(nullptr, g, 1021);
    ASSERT_EQ(hatch->dxfInFields(&r), Acad::eOk);
    const AcDbObjectId block = addBlock(L"COLUMN", {hatch});
    AcDbBlockReference ref({0, 0, 0}, block);
    ref.setScaleFactors(AcGeScale3d(3.0, 1.0, 1.0));
    AcDbVoidPtrArray parts;
    ASSERT_EQ(ref.explode(parts), Acad::eOk);
    ASSERT_EQ(parts.length(), 1);
    const AcDbHatch* h = AcDbHatch::cast(static_cast<AcDbEntity*>(parts[0]));
    ASSERT_NE(h, nullptr);
    // The edge is taken by index next, so the test has to stop here if the path came out without
    // edges.
    ASSERT_EQ(h->loopAt(0).edges.size(), 1u);
    const AcDbHatch::Edge& e = h->loopAt(0).edges[0];
    EXPECT_EQ(e.type, AcDbHatch::kEllArc);
    // X grows threefold: the center (1, 1) goes to (3, 1), and the radius 2 becomes 6 along X and
    // stays 2 along Y, a ratio of 1/3.
    EXPECT_EQ(e.center, AcGePoint2d(3, 1));
    EXPECT_NEAR(e.majorAxis.length(), 6.0, 1e-12);
    EXPECT_NEAR(e.minorRatio, 1.0 / 3.0, 1e-12);
    AcDbExtents ext;
    ASSERT_EQ(h->getGeomExtents(ext), Acad::eOk);
    // The box is 3 - 6 to 3 + 6 in X and 1 - 2 to 1 + 2 in Y.
    EXPECT_LE(ext.minPoint().distanceTo({-3, -1, 0}), 1e-4);
    EXPECT_LE(ext.maxPoint().distanceTo({9, 3, 0}), 1e-4);
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
}

}  // namespace
