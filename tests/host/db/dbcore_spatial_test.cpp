// The spatial index over model-space extents: window, crossing and nearest
// queries, the index following every change (append, modify, erase,
// unerase, a block definition's content, a reference's attributes), and the
// crossing test by each entity's own geometry.
#include "dbcore_testent.h"
#include "host/db/dbents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DbSpatial : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<AcDbDatabase>();
        a = korAddTestBox(db.get(), 0, 0, 1, 1);
        b = korAddTestBox(db.get(), 2, 0, 3, 1);
        c = korAddTestBox(db.get(), 0.5, 0.5, 2.5, 0.8);  // spans from a to b
    }
    static std::vector<AcDbObjectId> ids(const AcDbObjectIdArray& arr) { return {arr.begin(), arr.end()}; }
    std::vector<AcDbObjectId> inside(double x0, double y0, double x1, double y1) const {
        return ids(db->entitiesInside({x0, y0, 0}, {x1, y1, 0}));
    }
    std::vector<AcDbObjectId> crossing(double x0, double y0, double x1, double y1) const {
        return ids(db->entitiesCrossing({x0, y0, 0}, {x1, y1, 0}));
    }
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId a, b, c;
};

TEST_F(DbSpatial, WindowAndCrossingQueries) {
    struct Row {
        const char* name;
        double x0, y0, x1, y1;
        std::vector<AcDbObjectId> window, cross;
    };
    const std::vector<Row> rows = {
        {"around a only", -1, -1, 1.5, 2, {a}, {a, c}},
        {"corners given the other way round", 1.5, 2, -1, -1, {a}, {a, c}},
        {"around everything, in creation order", -1, -1, 4, 2, {a, b, c}, {a, b, c}},
        {"touching b's edge", 3, 0, 4, 1, {}, {b}},
        {"exactly b's extents", 2, 0, 3, 1, {b}, {b, c}},
        {"inside c only, crossing it", 1.2, 0.6, 1.8, 0.7, {}, {c}},
        {"empty space", 10, 10, 20, 20, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(inside(r.x0, r.y0, r.x1, r.y1), r.window);
        EXPECT_EQ(crossing(r.x0, r.y0, r.x1, r.y1), r.cross);
    }
}

TEST_F(DbSpatial, NearestByDistanceThenCreationOrder) {
    struct Row {
        double x, y;
        int count;
        std::vector<AcDbObjectId> expected;
    };
    const Row rows[] = {
        {5, 0.5, 1, {b}},
        {5, 0.5, 2, {b, c}},
        {1.5, 0.65, 3, {c, a, b}},  // inside c; a and b tie at 0.5
        {1.5, -5, 3, {a, b, c}},    // a and b tie again: creation order; c is at 5.5
        {1.5, -5, 1, {a}},        // of a tie, the first created
        {0, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " x" << r.count);
        EXPECT_EQ(ids(db->entitiesNearest({r.x, r.y, 0}, r.count)), r.expected);
    }
}

TEST_F(DbSpatial, FollowsAppendModifyEraseAndUnerase) {
    EXPECT_EQ(inside(9, 9, 12, 12), std::vector<AcDbObjectId>{});
    {
        AcDbObjectPointer<KorTestBox> box(a, AcDb::kForWrite);
        ASSERT_EQ(box->set(10, 10, 11, 11), Acad::eOk);
        // Queries during the open see the last closed state.
        EXPECT_EQ(inside(-1, -1, 1.5, 2), std::vector<AcDbObjectId>{a});
    }
    EXPECT_EQ(inside(-1, -1, 1.5, 2), std::vector<AcDbObjectId>{});
    EXPECT_EQ(inside(9, 9, 12, 12), std::vector<AcDbObjectId>{a});
    {
        AcDbObjectPointer<KorTestBox> box(a, AcDb::kForWrite);
        ASSERT_EQ(box->transformBy(AcGeMatrix3d::translation({-10, -10, 0})), Acad::eOk);
    }
    EXPECT_EQ(inside(-1, -1, 1.5, 2), std::vector<AcDbObjectId>{a});

    {
        AcDbObjectPointer<KorTestBox> box(b, AcDb::kForWrite);
        ASSERT_EQ(box->erase(), Acad::eOk);
    }
    EXPECT_EQ(crossing(-1, -1, 4, 2), (std::vector<AcDbObjectId>{a, c}));
    EXPECT_EQ(ids(db->entitiesNearest({5, 0.5, 0}, 1)), std::vector<AcDbObjectId>{c});
    {
        AcDbObjectPointer<KorTestBox> box(b, AcDb::kForWrite, true);
        ASSERT_EQ(box->erase(false), Acad::eOk);
    }
    EXPECT_EQ(crossing(-1, -1, 4, 2), (std::vector<AcDbObjectId>{a, b, c}));

    const AcDbObjectId d = korAddTestBox(db.get(), 3.5, 0, 3.9, 1);
    EXPECT_EQ(inside(3.2, -1, 4, 2), std::vector<AcDbObjectId>{d});

    // An entity of another block is not in model space's index.
    auto* def = new AcDbBlockTableRecord();
    ASSERT_EQ(def->setName(L"DEF"), Acad::eOk);
    AcDbObjectId defId;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForWrite);
        ASSERT_EQ(table->add(defId, def), Acad::eOk);
    }
    auto* inDef = new KorTestBox(3.5, 0, 3.9, 1);
    ASSERT_EQ(def->appendAcDbEntity(inDef), Acad::eOk);
    inDef->close();
    def->close();
    EXPECT_EQ(inside(3.2, -1, 4, 2), std::vector<AcDbObjectId>{d});
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(DbSpatial, ReferencesFollowTheirBlockAndAttributes) {
    auto* def = new AcDbBlockTableRecord();
    ASSERT_EQ(def->setName(L"UNIT"), Acad::eOk);
    AcDbObjectId defId;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForWrite);
        ASSERT_EQ(table->add(defId, def), Acad::eOk);
    }
    auto* part = new KorTestBox(0, 0, 1, 1);
    AcDbObjectId partId;
    ASSERT_EQ(def->appendAcDbEntity(partId, part), Acad::eOk);
    part->close();
    def->close();

    AcDbObjectId refId, attrId;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        auto* ref = new AcDbBlockReference({100, 0, 0}, defId);
        ASSERT_EQ(ms->appendAcDbEntity(refId, ref), Acad::eOk);
        auto* attr = new AcDbAttribute({100, 2, 0}, L"AB", L"TAG");
        attr->setHeight(1.0);
        ASSERT_EQ(ref->appendAttribute(attrId, attr), Acad::eOk);
        attr->close();
        ref->close();
    }
    // Block part (100..101, 0..1) and attribute (100..101.2, 2..3).
    EXPECT_EQ(inside(99, -1, 102, 4), std::vector<AcDbObjectId>{refId});
    EXPECT_EQ(inside(99, -1, 101.1, 4), std::vector<AcDbObjectId>{});

    {  // A longer attribute text widens the reference.
        AcDbObjectPointer<AcDbAttribute> attr(attrId, AcDb::kForWrite);
        ASSERT_EQ(attr->setTextString(L"ABCDEFGH"), Acad::eOk);
    }
    EXPECT_EQ(inside(99, -1, 102, 4), std::vector<AcDbObjectId>{});
    EXPECT_EQ(inside(99, -1, 105, 4), std::vector<AcDbObjectId>{refId});

    {  // A change in the block definition moves every reference's extents.
        AcDbObjectPointer<KorTestBox> box(partId, AcDb::kForWrite);
        ASSERT_EQ(box->set(0, -20, 1, -19), Acad::eOk);
    }
    EXPECT_EQ(inside(99, -1, 105, 4), std::vector<AcDbObjectId>{});
    EXPECT_EQ(crossing(99, -20, 102, -19.5), std::vector<AcDbObjectId>{refId});

    {  // So does a new base point of the block.
        AcDbObjectPointer<AcDbBlockTableRecord> block(defId, AcDb::kForWrite);
        ASSERT_EQ(block->setOrigin({0, -20, 0}), Acad::eOk);
    }
    EXPECT_EQ(crossing(99, -20, 102, -19.5), std::vector<AcDbObjectId>{});
    EXPECT_EQ(crossing(99, 0, 102, 0.5), std::vector<AcDbObjectId>{refId});
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(DbSpatial, AnEntityOwningItselfDoesNotLoop) {
    // What a damaged file can leave: an entity whose owner handle is its own.
    {
        AcDbObjectPointer<KorTestBox> box(a, AcDb::kForWrite);
        ASSERT_EQ(box->setOwnerId(a), Acad::eOk);
        ASSERT_EQ(box->set(0, 0, 2, 2), Acad::eOk);
    }
    // Not in model space any more: out of the index, and nothing hangs.
    EXPECT_EQ(crossing(-1, -1, 4, 2), (std::vector<AcDbObjectId>{b, c}));
}

// A crossing window takes what lies inside it or whose own geometry meets
// its boundary: a window inside a room leaves the room's outline alone,
// though it lies inside the outline's extents.
TEST(DbCrossing, TakesEntitiesByTheirOwnGeometry) {
    AcDbDatabase db;
    auto add = [&](AcDbEntity* ent) {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
        ent->close();
        return id;
    };
    // A 100 x 100 room whose right edge bulges out to x 150.
    auto* outline = new AcDbPolyline();
    for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(100, 100), AcGePoint2d(0, 100)})
        outline->addVertexAt(outline->numVerts(), p);
    outline->setBulgeAt(1, 1.0);
    outline->setClosed(true);
    const AcDbObjectId room = add(outline);
    const AcDbObjectId line = add(new AcDbLine({200, 0, 0}, {300, 100, 0}));
    const AcDbObjectId arc = add(new AcDbArc({500, 0, 0}, 50.0, 0.0, kge::kPi));  // the upper half
    const AcDbObjectId circle = add(new AcDbCircle({700, 0, 0}, AcGeVector3d::kZAxis, 50.0));
    const AcDbObjectId text = add(new AcDbText({900, 0, 0}, L"ABCD", AcDbObjectId::kNull, 10.0));
    auto* def = new AcDbBlockTableRecord();
    ASSERT_EQ(def->setName(L"RING"), Acad::eOk);
    AcDbObjectId defId;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
        ASSERT_EQ(table->add(defId, def), Acad::eOk);
    }
    auto* ring = new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 10.0);
    ASSERT_EQ(def->appendAcDbEntity(ring), Acad::eOk);
    ring->close();
    def->close();
    const AcDbObjectId ref = add(new AcDbBlockReference({1100, 0, 0}, defId));

    struct Row {
        const char* name;
        double x0, y0, x1, y1;
        std::vector<AcDbObjectId> expected;
    };
    const std::vector<Row> rows = {
        {"inside the room, off its edges", 20, 20, 40, 40, {}},
        {"across the room's left edge", -5, 40, 5, 60, {room}},
        {"inside the bulge, off its arc", 110, 40, 120, 60, {}},
        {"across the bulge's arc", 145, 45, 155, 55, {room}},
        {"in the line's box, beside it", 270, 0, 290, 20, {}},
        {"across the line", 240, 30, 260, 50, {line}},
        {"round the whole line", 190, -10, 310, 110, {line}},
        {"a corner on the line's end", 300, 100, 310, 110, {line}},
        {"under the arc, at its centre", 490, 0, 510, 10, {}},
        {"round the arc's end", 548, -2, 552, 2, {arc}},
        {"across the arc's top", 495, 45, 505, 55, {arc}},
        {"inside the circle", 690, -10, 710, 10, {}},
        {"across the circle", 745, -5, 755, 5, {circle}},
        {"inside the text's box", 905, 2, 910, 8, {text}},
        {"across the text's box", 920, 5, 930, 20, {text}},
        {"inside the block's ring: by the reference's extents", 1095, -5, 1105, 5, {ref}},
        {"round everything, in creation order", -10, -60, 1200, 110, {room, line, arc, circle, text, ref}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const AcDbObjectIdArray found = db.entitiesCrossing({r.x0, r.y0, 0}, {r.x1, r.y1, 0});
        EXPECT_EQ(std::vector<AcDbObjectId>(found.begin(), found.end()), r.expected);
        // The corners may come the other way round.
        const AcDbObjectIdArray swapped = db.entitiesCrossing({r.x1, r.y1, 0}, {r.x0, r.y0, 0});
        EXPECT_EQ(std::vector<AcDbObjectId>(swapped.begin(), swapped.end()), r.expected);
    }
}

}  // namespace
