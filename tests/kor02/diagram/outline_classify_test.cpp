// The device outline of a turned block, made of the block's own geometry
// whatever its texts, and the classification of ports by the outline edge
// their ray leaves through.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/dbtables.h"
#include "kor01/arxtools.h"
#include "kor02/diagram/outline.h"
#include "kor02/model/kornote.h"

#include <memory>

namespace {

// The array holds bare pointers, so this struct owns the ports and deletes them when a case ends.
// A port's place in the list is the index that the entry argument and the expected lists of the
// cases refer to.
struct Ports {
    AcArray<CKorPort*> list;
    explicit Ports(const std::vector<AcGePoint2d>& at) {
        for (const auto& p : at) {
            auto* port = new CKorPort;
            port->m_ptPos = AcGePoint3d(p.x, p.y, 0);
            list.append(port);
        }
    }
    ~Ports() {
        for (auto* p : list) delete p;
    }
};

// Edge k runs from corner k to corner k + 1, and closing the polyline adds the edge from the last
// corner back to corner 0. The order of the corners therefore decides the edge numbers.
std::unique_ptr<AcDbPolyline> rectangle(const std::vector<AcGePoint2d>& corners) {
    auto p = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < corners.size(); ++i) p->addVertexAt(i, corners[i]);
    p->setClosed(true);
    return p;
}

// Copies the indexes in their order, so a comparison checks the order as well as the members.
std::vector<int> vec(const AcDbIntArray& a) { return std::vector<int>(a.begin(), a.end()); }

class OutlineTest : public DevicesTest {
protected:
    // A block definition of the entities, which it takes over.
    AcDbObjectId defineBlock(const wchar_t* name, const std::vector<AcDbEntity*>& entities) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db()->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* record = new AcDbBlockTableRecord();
        record->setName(name);
        AcDbObjectId id;
        // The record joins the table before it gets its entities, so they are appended to a record
        // that already belongs to the database. It stays open after the table is closed.
        EXPECT_EQ(table->add(id, record), Acad::eOk);
        table->close();
        for (AcDbEntity* entity : entities) {
            EXPECT_EQ(record->appendAcDbEntity(entity), Acad::eOk);
            // Once appended, an entity belongs to the database: it is closed here, not deleted,
            // and callers must not delete it either.
            entity->close();
        }
        record->close();
        return id;
    }
    // Puts a reference to a block from defineBlock into model space, turned by radians and scaled
    // alike on the three axes. Only the id leaves the function, with both the reference and the
    // space closed, so later code can open them again.
    AcDbObjectId insert(AcDbObjectId block, const AcGePoint3d& at, double rotation, double scale) {
        auto* ref = new AcDbBlockReference(at, block);
        ref->setRotation(rotation);
        ref->setScaleFactors(AcGeScale3d(scale, scale, scale));
        AcDbObjectId id;
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(space->appendAcDbEntity(id, ref), Acad::eOk);
        ref->close();
        space->close();
        return id;
    }
};

// The outline's corners, vertex 0 to 3.
std::vector<AcGePoint2d> cornersOf(AcDbObjectId block) {
    AcDbPolyline* outline = nullptr;
    GetDeviceOutline(block, outline);
    std::vector<AcGePoint2d> corners;
    // No outline becomes an empty list, which a test can tell from a rectangle by its size.
    if (!outline) return corners;
    for (unsigned int k = 0; k < outline->numVerts(); ++k) {
        AcGePoint2d p;
        outline->getPointAt(k, p);
        corners.push_back(p);
    }
    // The caller owns the polyline that GetDeviceOutline hands back.
    delete outline;
    return corners;
}

// Corners are compared by index, so the same rectangle started from another vertex fails. The size
// check leaves this helper before the loop could read past the shorter list.
void expectCorners(const std::vector<AcGePoint2d>& got, const std::vector<AcGePoint2d>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-6) << "vertex " << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-6) << "vertex " << k;
    }
}

}  // namespace

TEST(ClassifyDevicePorts, Cases) {
    // Edge 0 is the bottom, 1 the right, 2 the top and 3 the left. For an entry on edge 3, ports
    // on edge 3 are "same", those on edge 1, two edges away, are "through", and those on edges 0
    // and 2 are "side".
    const auto box = rectangle({{-300, -150}, {300, -150}, {300, 150}, {-300, 150}});
    // The same box turned a quarter turn about the insertion point.
    const auto turned = rectangle({{150, -300}, {150, 300}, {-150, 300}, {-150, -300}});
    struct Case {
        const char* what;
        const AcDbPolyline* outline;
        std::vector<AcGePoint2d> ports;
        AcGePoint2d insertion;
        // Index of the input in the ports, or -1 for none.
        int entry;
        // Expected indexes. The entry itself is in none of the three lists, nor is a port lying on
        // the insertion point, which gives no direction for a ray.
        std::vector<int> same, through, side;
    };
    // In the coupler case the rays from (0, 0) leave through edge 3 for the entry, edge 1 for port
    // 1 and edge 2 for port 2, hence through {1} and side {2}. In the case of the missing ray, the
    // entry ray runs along y = 5000, far above the box, so there is no entry edge to compare with
    // and the other ports count as through.
    const Case cases[] = {
        {"splitter: outputs opposite the input", box.get(), {{-300, 0}, {300, 100}, {300, -100}}, {0, 0}, 0,
         {}, {1, 2}, {}},
        {"coupler: main output through, coupled output side", box.get(), {{-300, 0}, {300, 0}, {0, 150}}, {0, 0},
         0, {}, {1}, {2}},
        {"coupler turned a quarter", turned.get(), {{0, -300}, {0, 300}, {-150, 0}}, {0, 0}, 0, {}, {1}, {2}},
        {"entry on the right", box.get(), {{-300, 0}, {300, 0}, {0, 150}}, {0, 0}, 1, {}, {0}, {2}},
        {"no entry: all through", nullptr, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {0, 0}, -1, {},
         {0, 1, 2, 3, 4}, {}},
        {"entry ray misses: the others through", box.get(), {{1000, 5000}, {300, 0}, {-300, 0}}, {0, 5000}, 0,
         {}, {1, 2}, {}},
        {"two ports beside the entry", box.get(), {{-300, 0}, {-300, 100}, {-300, -100}, {300, 0}}, {0, 0}, 0,
         {1, 2}, {3}, {}},
        {"port at the insertion point", box.get(), {{-300, 0}, {0, 0}, {300, 0}}, {0, 0}, 0, {}, {2}, {}},
        {"corners: (x1, y0) is edge 1, (x0, y0) edge 0", box.get(), {{-300, 0}, {300, -150}, {-300, -150}},
         {0, 0}, 0, {}, {1}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ports ports(c.ports);
        // Declared inside the loop, so each case starts with empty lists.
        AcDbIntArray same, through, side;
        ClassifyDevicePorts(c.outline, ports.list, AcGePoint3d(c.insertion.x, c.insertion.y, 0), c.entry, same,
                            through, side);
        EXPECT_EQ(vec(same), c.same);
        EXPECT_EQ(vec(through), c.through);
        EXPECT_EQ(vec(side), c.side);
    }
}

TEST_F(OutlineTest, OutlineFollowsTheBlocksTurn) {
    const AcDbObjectId straight = placeDevice(L"向上耦合器", {0, 0, 0}, 0.0, 3, 11);
    const AcDbObjectId turned = placeDevice(L"向上耦合器", {5000, 1000, 0}, 1.5707963267948966, 3, 11);
    AcDbPolyline* a = nullptr;
    AcDbPolyline* b = nullptr;
    GetDeviceOutline(straight, a);
    GetDeviceOutline(turned, b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isClosed());
    ASSERT_EQ(b->numVerts(), 4u);
    // Vertex k of the turned outline is vertex k of the straight one turned
    // a quarter about the insertion point and moved with it.
    for (unsigned int k = 0; k < 4; ++k) {
        AcGePoint2d p, q;
        a->getPointAt(k, p);
        b->getPointAt(k, q);
        // A quarter turn takes (x, y) to (-y, x) before the move: a corner at (-300, -150) would
        // land at (5150, 700).
        EXPECT_NEAR(q.x, 5000 - p.y, 1e-6) << k;
        EXPECT_NEAR(q.y, 1000 + p.x, 1e-6) << k;
    }
    // Vertices 0 and 2 are the lower left and upper right corners of the unturned block. The
    // bounds are one-sided: the outline must reach at least x = -300 and y = 150, with a little
    // room for rounding.
    AcGePoint2d lo, hi;
    a->getPointAt(0, lo);
    a->getPointAt(2, hi);
    EXPECT_LT(lo.x, -300.0 + 1e-9);
    EXPECT_GT(hi.y, 150.0 - 1e-9);
    delete a;
    delete b;
    {
        // Reading the outline must leave the reference's own turn and position as they were. The
        // inner scope closes the block again before readDevice is called on it.
        AcDbObjectPointer<AcDbBlockReference> block(turned, AcDb::kForRead);
        ASSERT_TRUE(block);
        EXPECT_NEAR(block->rotation(), 1.5707963267948966, 1e-12);
        EXPECT_NEAR(block->position().x, 5000.0, 1e-9);
    }
    // The classification of the turned coupler's own ports.
    const DeviceRecord device = readDevice(turned);
    ASSERT_EQ(device.ports.size(), 3u);
    // The earlier outline is already deleted, so b can take a new one, which is deleted at the end
    // of the test.
    GetDeviceOutline(turned, b);
    AcArray<CKorPort*> list;
    for (const auto& p : device.ports) {
        auto* port = new CKorPort;
        port->m_ptPos = p.position;
        list.append(port);
    }
    AcDbIntArray same, through, side;
    // Port 0 is taken as the input. The outline's vertices turn with the block, so its edge
    // numbers, and with them the classes, are those of an unturned coupler.
    ClassifyDevicePorts(b, list, AcGePoint3d(5000, 1000, 0), 0, same, through, side);
    EXPECT_EQ(vec(through), std::vector<int>{1});
    EXPECT_EQ(vec(side), std::vector<int>{2});
    for (auto* p : list) delete p;
    delete b;
}

TEST_F(OutlineTest, NoOutlineForOtherEntities) {
    const AcDbObjectId cable = makeCable({{0, 0}, {100, 0}});
    // A non-null start value, never dereferenced, shows that the function itself writes null
    // instead of leaving the argument alone. It is set again before the second call because the
    // first one has cleared it.
    AcDbPolyline* outline = reinterpret_cast<AcDbPolyline*>(1);
    GetDeviceOutline(cable, outline);
    EXPECT_EQ(outline, nullptr);
    outline = reinterpret_cast<AcDbPolyline*>(1);
    GetDeviceOutline(AcDbObjectId::kNull, outline);
    EXPECT_EQ(outline, nullptr);
}

// The outline is the rectangle of the symbol drawn in the block: the code,
// type and level texts around it, however long they grow, do not count, so
// a port keeps its side when levels are written.
TEST_F(OutlineTest, OutlineOfLibraryBlocksIgnoresTheirTexts) {
    struct Case {
        const wchar_t* block;
        int kind, subKind;
        AcGePoint2d at;
        double rotation;
        std::vector<AcGePoint2d> corners;
    };
    // Corners are in world coordinates, starting from the block's own lower left. For the second
    // row that corner is (-300, -400) in the block, and the quarter turn takes it to (400, -300),
    // the first corner listed.
    const Case cases[] = {
        {L"二功分器", 2, 8, {6000, 7500}, 0.0, {{5700, 7300}, {6300, 7300}, {6300, 7700}, {5700, 7700}}},
        {L"四功分器", 2, 10, {0, 0}, 1.5707963267948966, {{400, -300}, {400, 300}, {-400, 300}, {-400, -300}}},
        {L"天线", 4, 10000, {-3000, 100}, 0.0, {{-3200, -100}, {-2800, -100}, {-2800, 300}, {-3200, 300}}},
        {L"信号源", 0, 0, {0, 5000}, 3.141592653589793, {{300, 5200}, {-300, 5200}, {-300, 4800}, {300, 4800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const AcDbObjectId device = placeDevice(c.block, {c.at.x, c.at.y, 0}, c.rotation, c.kind, c.subKind);
        ASSERT_TRUE(device.isValid());
        expectCorners(cornersOf(device), c.corners);
        // Level texts on every port, as a level walk writes them.
        {
            VQDefEntity* object = GUEntity.OpenDefEntity(device, 2, false);
            // The cast below relies on this class check.
            ASSERT_TRUE(object && object->IsKindOf(&CKorNote::classCKorNote));
            for (CKorPort* port : static_cast<CKorNote*>(object)->m_arrPorts) {
                port->AddLevel(0, -123.456);
                port->UpdateAttribute();
            }
            // The object is closed before the outline is read again, so the second reading sees
            // the block with its level texts written.
            object->CloseDefEntity();
        }
        expectCorners(cornersOf(device), c.corners);
    }
}

// A block from another writer: its curves, point markers and nested blocks
// make the outline, placed by the reference's scale; its plain texts,
// multiline texts and attribute definitions do not. A block of texts alone
// has no outline.
TEST_F(OutlineTest, OutlineTakesTheDefinitionsGeometryOnly) {
    auto* box = new AcDbPolyline();
    box->addVertexAt(0, {-100, -50});
    box->addVertexAt(1, {100, -50});
    box->addVertexAt(2, {100, 50});
    box->addVertexAt(3, {-100, 50});
    box->setClosed(true);
    // Defined first, because the nested reference needs its id. The circle of radius 10, inserted
    // at (0, 120), reaches up to y = 130.
    const AcDbObjectId knob = defineBlock(L"KNOB", {new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 10)});
    auto* nested = new AcDbBlockReference({0, 120, 0}, knob);
    auto* note = new AcDbMText();
    note->setContents(L"a note far to the left");
    note->setLocation({-2000, 0, 0});
    // If this note counted, the left edge would move from x = 800 to -3000 or beyond, as 1000 + 2
    // * -2000 = -3000.
    note->setTextHeight(300);
    const AcDbObjectId device = defineBlock(
        L"OTHER", {box, new AcDbPoint({130, 0, 0}), new AcDbText({150, 0, 0}, L"OUT PORT", AcDbObjectId::kNull, 80),
                   note, new AcDbAttributeDefinition({500, 500, 0}, L"", L"CODE", L"CODE"), nested});
    const AcDbObjectId ref = insert(device, {1000, 1000, 0}, 0.0, 2.0);
    // In the block the geometry spans x from -100 to 130, the point marker, and y from -50 to 130,
    // the top of the nested circle. Doubled and moved by 1000, that gives 800 to 1260 and 900 to
    // 1260.
    expectCorners(cornersOf(ref), {{800, 900}, {1260, 900}, {1260, 1260}, {800, 1260}});

    const AcDbObjectId texts = defineBlock(L"TEXTS", {new AcDbText({0, 0, 0}, L"T", AcDbObjectId::kNull, 80)});
    EXPECT_TRUE(cornersOf(insert(texts, {0, 0, 0}, 0.0, 1.0)).empty());
}
