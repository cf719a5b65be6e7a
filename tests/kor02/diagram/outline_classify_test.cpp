// The device outline of a turned block and the classification of ports by
// the outline edge their ray leaves through.
#include "tests/kor02/placement/devices_support.h"

#include "kor01/arxtools.h"
#include "kor02/diagram/outline.h"
#include "kor02/model/kornote.h"

#include <memory>

namespace {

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

std::unique_ptr<AcDbPolyline> rectangle(const std::vector<AcGePoint2d>& corners) {
    auto p = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < corners.size(); ++i) p->addVertexAt(i, corners[i]);
    p->setClosed(true);
    return p;
}

std::vector<int> vec(const AcDbIntArray& a) { return std::vector<int>(a.begin(), a.end()); }

class OutlineTest : public DevicesTest {};

}  // namespace

TEST(ClassifyDevicePorts, Cases) {
    const auto box = rectangle({{-300, -150}, {300, -150}, {300, 150}, {-300, 150}});
    // The same box turned a quarter turn about the insertion point.
    const auto turned = rectangle({{150, -300}, {150, 300}, {-150, 300}, {-150, -300}});
    struct Case {
        const char* what;
        const AcDbPolyline* outline;
        std::vector<AcGePoint2d> ports;
        AcGePoint2d insertion;
        int entry;
        std::vector<int> same, through, side;
    };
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
        EXPECT_NEAR(q.x, 5000 - p.y, 1e-6) << k;
        EXPECT_NEAR(q.y, 1000 + p.x, 1e-6) << k;
    }
    AcGePoint2d lo, hi;
    a->getPointAt(0, lo);
    a->getPointAt(2, hi);
    EXPECT_LT(lo.x, -300.0 + 1e-9);
    EXPECT_GT(hi.y, 150.0 - 1e-9);
    delete a;
    delete b;
    {
        AcDbObjectPointer<AcDbBlockReference> block(turned, AcDb::kForRead);
        ASSERT_TRUE(block);
        EXPECT_NEAR(block->rotation(), 1.5707963267948966, 1e-12);
        EXPECT_NEAR(block->position().x, 5000.0, 1e-9);
    }
    // The classification of the turned coupler's own ports.
    const DeviceRecord device = readDevice(turned);
    ASSERT_EQ(device.ports.size(), 3u);
    GetDeviceOutline(turned, b);
    AcArray<CKorPort*> list;
    for (const auto& p : device.ports) {
        auto* port = new CKorPort;
        port->m_ptPos = p.position;
        list.append(port);
    }
    AcDbIntArray same, through, side;
    ClassifyDevicePorts(b, list, AcGePoint3d(5000, 1000, 0), 0, same, through, side);
    EXPECT_EQ(vec(through), std::vector<int>{1});
    EXPECT_EQ(vec(side), std::vector<int>{2});
    for (auto* p : list) delete p;
    delete b;
}

TEST_F(OutlineTest, NoOutlineForOtherEntities) {
    const AcDbObjectId cable = makeCable({{0, 0}, {100, 0}});
    AcDbPolyline* outline = reinterpret_cast<AcDbPolyline*>(1);
    GetDeviceOutline(cable, outline);
    EXPECT_EQ(outline, nullptr);
    outline = reinterpret_cast<AcDbPolyline*>(1);
    GetDeviceOutline(AcDbObjectId::kNull, outline);
    EXPECT_EQ(outline, nullptr);
}
