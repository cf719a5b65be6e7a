// The spatial index over model-space extents: window, crossing and nearest
// queries, the index following every change (append, modify, erase,
// unerase, a block definition's content, a reference's attributes), and the
// crossing test by each entity's own geometry, kind by kind.
#include "dbcore_testent.h"
#include "dbkinds_testing.h"
#include "host/db/dbannot.h"
#include "host/db/dbents.h"
#include "host/db/dbfill.h"
#include "host/db/dbhatch.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A crossing window and what it takes.
struct CrossingRow {
    const char* name;
    double x0, y0, x1, y1;
    std::vector<AcDbObjectId> expected;
};

void expectCrossings(const AcDbDatabase& db, const std::vector<CrossingRow>& rows) {
    for (const CrossingRow& r : rows) {
        SCOPED_TRACE(r.name);
        const AcDbObjectIdArray found = db.entitiesCrossing({r.x0, r.y0, 0}, {r.x1, r.y1, 0});
        EXPECT_EQ(std::vector<AcDbObjectId>(found.begin(), found.end()), r.expected);
        // The corners may come the other way round.
        const AcDbObjectIdArray swapped = db.entitiesCrossing({r.x1, r.y1, 0}, {r.x0, r.y0, 0});
        EXPECT_EQ(std::vector<AcDbObjectId>(swapped.begin(), swapped.end()), r.expected);
    }
}

AcDbObjectId append(AcDbDatabase& db, AcDbEntity* ent) {
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    return id;
}

// An entity read from its groups, appended to model space.
template <class T>
AcDbObjectId appendRead(AcDbDatabase& db, const AcDbDxfGroups& groups) {
    auto* e = new T();
    AcDbDxfFiler r(&db, groups, 1021);
    EXPECT_EQ(e->dxfInFields(&r), Acad::eOk);
    EXPECT_TRUE(r.problems().empty()) << (r.problems().empty() ? "" : r.problems()[0]);
    return append(db, e);
}

// A crossing window takes what lies inside it or whose own geometry meets
// its boundary: a window inside a room leaves the room's outline alone,
// though it lies inside the outline's extents.
TEST(DbCrossing, TakesEntitiesByTheirOwnGeometry) {
    AcDbDatabase db;
    auto add = [&](AcDbEntity* ent) { return append(db, ent); };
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

    expectCrossings(db, {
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
    });
}

// A loop of a hatch: a square (x0, y0, x1, y1) as a polyline path, or a
// circle (cx, cy, r) as one arc edge.
struct HatchLoop {
    bool circle;
    double a, b, c, d;
};
// A line family of a pattern (angle in degrees).
struct HatchFamily {
    double angle;
    AcGePoint2d base;
    AcGeVector2d offset;
    std::vector<double> dashes;
};

// The groups of a hatch: solid without families, in the plane of normal
// (0, 0, normalZ).
AcDbDxfGroups hatchGroups(const std::vector<HatchLoop>& loops, int style, const std::vector<HatchFamily>& families,
                          double normalZ = 1.0) {
    const bool solid = families.empty();
    AcDbDxfFiler w(nullptr, 1021);
    w.writeGroup(100, "AcDbEntity");
    w.writeGroup(8, "0");
    w.writeGroup(100, "AcDbHatch");
    w.writePoint(10, AcGePoint3d::kOrigin);
    w.writePoint(210, AcGePoint3d(0, 0, normalZ));
    w.writeGroup(2, solid ? "SOLID" : "USER");
    w.writeInt(70, solid ? 1 : 0);
    w.writeInt(71, 0);
    w.writeInt(91, static_cast<int>(loops.size()));
    for (const HatchLoop& l : loops) {
        if (l.circle) {
            w.writeInt(92, 1);
            w.writeInt(93, 1);
            w.writeInt(72, 2);
            w.writePoint(10, AcGePoint3d(l.a, l.b, 0), false);
            w.writeReal(40, l.c);
            w.writeReal(50, 0.0);
            w.writeReal(51, 360.0);
            w.writeInt(73, 1);
        } else {
            w.writeInt(92, 2);
            w.writeInt(72, 0);
            w.writeInt(73, 1);
            w.writeInt(93, 4);
            for (const AcGePoint3d& p : {AcGePoint3d(l.a, l.b, 0), AcGePoint3d(l.c, l.b, 0), AcGePoint3d(l.c, l.d, 0),
                                         AcGePoint3d(l.a, l.d, 0)})
                w.writePoint(10, p, false);
        }
        w.writeInt(97, 0);
    }
    w.writeInt(75, style);
    w.writeInt(76, solid ? 1 : 0);
    if (!solid) {
        w.writeReal(52, 0.0);
        w.writeReal(41, 1.0);
        w.writeInt(77, 0);
        w.writeInt(78, static_cast<int>(families.size()));
        for (const HatchFamily& f : families) {
            w.writeReal(53, f.angle);
            w.writeReal(43, f.base.x);
            w.writeReal(44, f.base.y);
            w.writeReal(45, f.offset.x);
            w.writeReal(46, f.offset.y);
            w.writeInt(79, static_cast<int>(f.dashes.size()));
            for (double d : f.dashes) w.writeReal(49, d);
        }
    }
    w.writeInt(98, 0);
    return w.takeGroups();
}

// A hatch is taken where its boundary meets the window, or where the window
// lies in its filled area: a solid fill anywhere there (islands by the
// hatch style), a pattern only where one of its lines' dashes meets it.
TEST(DbCrossing, HatchesByTheirBoundaryAndWhatTheyFill) {
    AcDbDatabase db;
    // Squares 0..100, 30..70 and 45..55 nested, at x 0, 200 and 400.
    auto nested = [&](double x, int style) {
        return appendRead<AcDbHatch>(db, hatchGroups({{false, x, 0, x + 100, 100},
                                                      {false, x + 30, 30, x + 70, 70},
                                                      {false, x + 45, 45, x + 55, 55}},
                                                     style, {}));
    };
    const AcDbObjectId normal = nested(0, AcDbHatch::kNormal);
    const AcDbObjectId outer = nested(200, AcDbHatch::kOuter);
    const AcDbObjectId ignore = nested(400, AcDbHatch::kIgnore);
    // A solid disc, and a square seen from below (its plane's x runs to the west).
    const AcDbObjectId disc = appendRead<AcDbHatch>(db, hatchGroups({{true, 700, 50, 50, 0}}, 0, {}));
    const AcDbObjectId below = appendRead<AcDbHatch>(db, hatchGroups({{false, 10, 200, 20, 210}}, 0, {}, -1.0));
    // Patterns over 0..100 x 400..500 (each 200 further east): lines every
    // 10 along x; the same dashed 5 on, 5 off; dashed, each line's dashes
    // shifted 5 from the last's; lines at 45 degrees 10 apart.
    auto pattern = [&](double x, const HatchFamily& f) {
        return appendRead<AcDbHatch>(db, hatchGroups({{false, x, 400, x + 100, 500}}, 0, {f}));
    };
    const AcDbObjectId lines = pattern(0, {0, {0, 400}, {0, 10}, {}});
    const AcDbObjectId dashed = pattern(200, {0, {200, 400}, {0, 10}, {5, -5}});
    const AcDbObjectId shifted = pattern(400, {0, {400, 400}, {5, 10}, {5, -5}});
    const double r = std::sqrt(0.5) * 10;
    const AcDbObjectId slanted = pattern(600, {45, {600, 400}, {-r, r}, {}});

    expectCrossings(db, {
        {"in the filled ring: normal", 10, 10, 20, 20, {normal}},
        {"in the island: normal", 33, 33, 40, 40, {}},
        {"in the island's island: normal", 48, 48, 52, 52, {normal}},
        {"across the island's edge: normal", 25, 50, 35, 52, {normal}},
        {"in the filled ring: outer", 210, 10, 220, 20, {outer}},
        {"in the island: outer", 233, 33, 240, 40, {}},
        {"in the island's island: outer", 248, 48, 252, 52, {}},
        {"across the island's island's edge: outer", 240, 50, 250, 52, {outer}},
        {"in the island: ignore", 433, 33, 440, 40, {ignore}},
        {"in the island's island: ignore", 448, 48, 452, 52, {ignore}},
        {"inside the disc", 690, 40, 710, 60, {disc}},
        {"in the disc's box, off the disc", 740, 90, 748, 98, {}},
        {"on the square seen from below", -18, 202, -12, 208, {below}},
        {"where the square would lie seen from above", 12, 202, 18, 208, {}},
        {"between two pattern lines", 10, 412, 20, 418, {}},
        {"across a pattern line", 10, 415, 20, 425, {lines}},
        {"across the pattern's edge", -5, 412, 5, 418, {lines}},
        {"on a dashed line, in a gap", 206, 408, 209, 412, {}},
        {"on a dashed line, across a dash", 211, 408, 214, 412, {dashed}},
        {"on a shifted line, across a dash", 406, 408, 409, 412, {shifted}},
        {"on a shifted line, in a gap", 411, 408, 414, 412, {}},
        {"between slanted lines", 650, 462, 652, 464, {}},
        {"across a slanted line", 650, 463, 652, 466, {slanted}},
    });
}

// Solids, traces, 3D faces and wipeouts are filled: taken by their edges
// and their inside, not by the rest of their box.
TEST(DbCrossing, FilledShapesByTheirOutline) {
    AcDbDatabase db;
    auto corners = [](std::initializer_list<AcGePoint3d> pts) {
        AcDbDxfFiler w(nullptr, 1021);
        int code = 10;
        for (const AcGePoint3d& p : pts) w.writePoint(code++, p);
        return w.takeGroups();
    };
    auto shape = [&](const char* marker, std::initializer_list<AcGePoint3d> pts, AcDbDxfGroups more = {}) {
        AcDbDxfGroups g = {{100, "AcDbEntity"}, {8, "0"}, {100, marker}};
        const AcDbDxfGroups c = corners(pts);
        g.insert(g.end(), c.begin(), c.end());
        g.insert(g.end(), more.begin(), more.end());
        return g;
    };
    // The square 0..10 given in the order solids keep their corners.
    const AcDbObjectId solid = appendRead<AcDbSolid>(db, shape("AcDbTrace", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
    const AcDbObjectId trace =
        appendRead<AcDbTrace>(db, shape("AcDbTrace", {{100, 0, 0}, {110, 0, 0}, {100, 10, 0}, {110, 10, 0}}));
    // A triangle whose long side is hidden.
    const AcDbObjectId face = appendRead<AcDbFace>(
        db, shape("AcDbFace", {{200, 0, 0}, {210, 0, 0}, {200, 10, 0}, {200, 10, 0}}, {{70, "2"}}));
    // A triangle of the lower left half of a 100 x 100 frame at (300, 0).
    const AcDbObjectId wipeout = appendRead<AcDbWipeout>(
        db, {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWipeout"}, {90, "0"},
             {10, "300.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
             {12, "0.0"}, {22, "1.0"}, {32, "0.0"}, {13, "100.0"}, {23, "100.0"}, {71, "2"}, {91, "3"},
             {14, "-0.5"}, {24, "99.5"}, {14, "99.5"}, {24, "99.5"}, {14, "-0.5"}, {24, "-0.5"}});

    expectCrossings(db, {
        {"inside the solid, by its left side", 1, 4, 2, 6, {solid}},
        {"across the solid's edge", -1, 5, 1, 6, {solid}},
        {"inside the trace", 104, 4, 106, 6, {trace}},
        {"inside the face", 201, 1, 203, 3, {face}},
        {"across the face's hidden side", 204, 4, 206, 6, {face}},
        {"in the face's box, beyond its hidden side", 207, 7, 209, 9, {}},
        {"inside the wipeout", 310, 10, 320, 20, {wipeout}},
        {"in the wipeout's box, off its triangle", 380, 80, 390, 90, {}},
    });
}

// Leaders are taken by their path: straight through the vertices, or the
// curve through them when splined; multileaders by their leader lines,
// doglegs and the text's box.
TEST(DbCrossing, LeadersByTheirPathAndMultileadersByLinesAndText) {
    AcDbDatabase db;
    const AcDbObjectId straight = appendRead<AcDbLeader>(db, kortest::leaderGroups("0"));
    // Through (100, 0), (110, 10), (120, 0): the curve runs 2.5 above the
    // straight path at x 105 (y 7.5).
    const AcDbObjectId curved =
        appendRead<AcDbLeader>(db, kortest::leaderGroups("0", {{{100, 0}, {110, 10}, {120, 0}}}, true));
    // From (1050.24, 8.18) to (1083.32, 23.24), a dogleg of 0.36 along x,
    // and a text 0.18 high from (1083.77, 23.35) down and to the right.
    const AcDbObjectId mleader = appendRead<AcDbMLeader>(db, kortest::mleaderGroups());

    expectCrossings(db, {
        {"across the first segment", 4, 1, 6, 3, {straight}},
        {"in the box, off the path", 1, 3, 3, 4.5, {}},
        {"round the hook's end", 12, 4.5, 13, 5.5, {straight}},
        {"on the curve, off the straight path", 104.5, 6.5, 105.5, 8.5, {curved}},
        {"on the straight path, off the curve", 104.5, 4.8, 105.5, 5.2, {}},
        {"across the leader line", 1066, 15, 1067.5, 16.5, {mleader}},
        {"in the box, off the leader line", 1060, 22, 1062, 23, {}},
        {"on the dogleg", 1083.4, 23.2, 1083.5, 23.28, {mleader}},
        {"inside the text's box", 1084, 23.2, 1084.2, 23.3, {mleader}},
    });
}

// Dimensions and tables are taken by what their blocks draw, placed where
// they stand (and moved with them); without a block by their extents.
TEST(DbCrossing, DimensionsAndTablesByTheirBlocks) {
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    kortest::addDefpointsLayer(&db);
    // The dimension of (0, 0)-(10, 0), its line 2 below, its text "10" over
    // the middle of the line, a definition point far off.
    kortest::addDimensionBlock(&db);
    const AcDbObjectId dim = appendRead<AcDbDimension>(db, kortest::dimensionGroups());
    // Without its block: by its definition points, moved 200 east.
    const AcDbObjectId bare = appendRead<AcDbDimension>(db, kortest::dimensionGroups("*D7"));
    {
        AcDbObjectPointer<AcDbDimension> d(bare, AcDb::kForWrite);
        ASSERT_EQ(d->transformBy(AcGeMatrix3d::translation({200, 0, 0})), Acad::eOk);
    }
    // A table of two columns (30 and 40 wide) and two rows (14 high in all)
    // at (774.87, 48.54), its block drawing the frame and the columns' divider.
    kortest::addBlock(&db, L"*T9",
                      {new AcDbLine({0, 0, 0}, {70, 0, 0}), new AcDbLine({0, -14, 0}, {70, -14, 0}),
                       new AcDbLine({0, 0, 0}, {0, -14, 0}), new AcDbLine({70, 0, 0}, {70, -14, 0}),
                       new AcDbLine({30, 0, 0}, {30, -14, 0})}, 1);
    const AcDbObjectId table = appendRead<AcDbTable>(db, kortest::tableGroups());
    const double tx = 774.8657236611279, ty = 48.53878603809858;

    expectCrossings(db, {
        {"across the dimension line", 4, -2.2, 4.5, -1.8, {dim}},
        {"between the lines, off the text", 1, -1, 2, -0.5, {}},
        {"on the text", 4.9, -1.2, 5.1, -1.0, {dim}},
        {"round the far definition point", -51, -51, -49, -49, {}},
        {"inside the bare dimension's points", 201, -1, 202, -0.5, {bare}},
        {"inside a cell", tx + 5, ty - 10, tx + 10, ty - 5, {}},
        {"across the columns' divider", tx + 29, ty - 8, tx + 31, ty - 6, {table}},
    });
    {
        AcDbObjectPointer<AcDbDimension> d(dim, AcDb::kForWrite);
        ASSERT_EQ(d->transformBy(AcGeMatrix3d::translation({100, 0, 0})), Acad::eOk);
    }
    expectCrossings(db, {
        {"across the moved dimension line", 104, -2.2, 104.5, -1.8, {dim}},
        {"where the dimension line was", 4, -2.2, 4.5, -1.8, {}},
    });
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

}  // namespace
