// Cable-end geometry: the point and vertex clean-ups, the square end move
// (with its zero-length and parallel cases), and the searches for the
// nearest free port and the nearest device.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/database.h"

#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"
#include "kordb/kordb.h"

#include <cmath>
#include <memory>

namespace {

// Runs the cable-end functions on hand-made input and compares the outcome with tables of expected
// values. The plain tests work on polylines held only in memory: one is built from 2D points, the
// function under test edits it in place, and its vertices are read back. The NearSearchTest cases
// need a drawing, so they place devices and cables first and then search around a probe point.
// Those searches answer with 1 or 0 and fill output arguments only on success.
std::unique_ptr<AcDbPolyline> polyline(const std::vector<AcGePoint2d>& points) {
    auto p = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < points.size(); ++i) p->addVertexAt(i, points[i]);
    return p;
}

std::vector<AcGePoint2d> verticesOf(const AcDbPolyline& p) {
    std::vector<AcGePoint2d> out;
    for (unsigned int i = 0; i < p.numVerts(); ++i) {
        AcGePoint2d v;
        p.getPointAt(i, v);
        out.push_back(v);
    }
    return out;
}

}  // namespace

TEST(CableEndGeometry, RemoveDuplicatePointsKeepsFirstOccurrences) {
    // The second repeats the first (another z); the fourth repeats the
    // second, which is itself a repeat, but not the first.
    AcGePoint3dArray points;
    points.append(AcGePoint3d(1, 2, 0));
    points.append(AcGePoint3d(1.00005, 2.00009, 7));
    points.append(AcGePoint3d(40, 2, 0));
    // From the first point this one is 0.00014 off in x and 0.00017 in y, but from the second only
    // 0.00009 and 0.00008. It goes only if points are also compared with ones that are repeats
    // themselves.
    points.append(AcGePoint3d(1.00014, 2.00017, 0));
    // Stays: it is 0.0002 from the first point in y, 0.00011 from the second in y and 0.00014 from
    // the fourth in x, each more than the 0.00009 that still counted as equal.
    points.append(AcGePoint3d(1, 2.0002, 0));
    RemoveDuplicatePoints(points);
    ASSERT_EQ(points.length(), 3);
    // The second point has z 7, so a z of 0 proves that the earlier of the two survived.
    EXPECT_EQ(points[0].z, 0.0);
    EXPECT_EQ(points[1].x, 40.0);
    EXPECT_EQ(points[2].y, 2.0002);
}

// Middle vertices of a horizontal or vertical run go, even several in a row: y values 0, 5, 9, 12
// become 0, 12. The diagonal through (5, 5) is just as straight but keeps its middle vertex, and a
// path of two vertices comes back unchanged.
TEST(CableEndGeometry, RemoveCollinearVerticesMergesOnlyAxisRuns) {
    struct Case {
        std::vector<AcGePoint2d> in, out;
    };
    const Case cases[] = {
        {{{0, 0}, {5, 0}, {10, 0}, {10, 5}}, {{0, 0}, {10, 0}, {10, 5}}},
        {{{0, 0}, {0, 5}, {0, 9}, {0, 12}, {4, 12}}, {{0, 0}, {0, 12}, {4, 12}}},
        {{{0, 0}, {5, 5}, {10, 10}}, {{0, 0}, {5, 5}, {10, 10}}},
        {{{0, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        auto p = polyline(c.in);
        RemoveCollinearVertices(p.get());
        const auto got = verticesOf(*p);
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].isEqualTo(c.out[i])) << i;
    }
}

// The end leg keeps its direction: its line is carried through the target and cut with the line of
// the next leg. Moving (0, 0) to (300, 0) puts the upright leg on x = 300, which meets y = 1000 at
// the new corner (300, 1000). Where there is no such crossing, and for an inner vertex, only the
// named vertex moves.
TEST(CableEndGeometry, MoveCableEndOrthoCases) {
    struct Case {
        const char* what;
        std::vector<AcGePoint2d> in;
        int vertex;
        AcGePoint3d target;
        // In the table 1 goes with a corner shifted by 5 or 4, and 0 with a shift of 300 or a
        // corner that stays. The 200 slid along the leg does not count.
        int result;
        std::vector<AcGePoint2d> out;
    };
    const Case cases[] = {
        {"two vertices: only the end", {{0, 0}, {1000, 0}}, 0, {50, 50, 0}, 0, {{50, 50}, {1000, 0}}},
        {"square corner, large shift", {{0, 0}, {0, 1000}, {2000, 1000}}, 0, {300, 0, 0}, 0,
         {{300, 0}, {300, 1000}, {2000, 1000}}},
        {"square corner, small shift", {{0, 0}, {0, 1000}, {2000, 1000}}, 0, {5, -200, 0}, 1,
         {{5, -200}, {5, 1000}, {2000, 1000}}},
        {"last vertex, small shift", {{0, 0}, {1000, 0}, {1000, 1000}}, 2, {1004, 1200, 0}, 1,
         {{0, 0}, {1004, 0}, {1004, 1200}}},
        {"parallel lines: no intersection", {{0, 0}, {1000, 0}, {2000, 0}}, 0, {0, 100, 0}, 0,
         {{0, 100}, {1000, 0}, {2000, 0}}},
        {"zero-length first segment", {{0, 0}, {0, 0}, {1000, 0}}, 0, {100, 100, 0}, 0,
         {{100, 100}, {0, 0}, {1000, 0}}},
        {"zero-length last segment", {{0, 0}, {1000, 0}, {1000, 0}}, 2, {1200, 50, 0}, 0,
         {{0, 0}, {1000, 0}, {1200, 50}}},
        {"inner vertex", {{0, 0}, {1000, 0}, {1000, 1000}}, 1, {500, 500, 0}, 0,
         {{0, 0}, {500, 500}, {1000, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = polyline(c.in);
        EXPECT_EQ(MoveCableEndOrtho(p.get(), c.vertex, c.target), c.result);
        const auto got = verticesOf(*p);
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // A zero-length leg has no direction, and dividing by its length would give NaN or
            // infinity; this check makes that outcome plain.
            EXPECT_TRUE(std::isfinite(got[i].x) && std::isfinite(got[i].y));
            EXPECT_NEAR(got[i].x, c.out[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, c.out[i].y, 1e-9) << i;
        }
    }
}

class NearSearchTest : public DevicesTest {};

TEST_F(NearSearchTest, NearestFreePortOverAllDevices) {
    const AcDbObjectId a = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    const AcDbObjectId b = placeDevice(L"二功分器", {800, 0, 0}, 0, 2, 8);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    struct Case {
        AcGePoint3d at;
        AcDbObjectId device;
        int port;
    };
    // The splitter's ports 0, 1 and 2 lie at (-300, 0), (300, 100) and (300, -100) from its
    // centre. From (350, 0) ports 1 and 2 of a are both about 112 away and b's entry 150, so the
    // lower index wins the tie.
    const Case cases[] = {{{350, 0, 0}, a, 1}, {{450, 0, 0}, b, 0}, {{1200, -120, 0}, b, 2}};
    for (const Case& c : cases) {
        AcDbObjectId device;
        int port = -7;
        ASSERT_EQ(FindNearestFreePort(c.at, device, port), 1);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(port, c.port);
    }
    // Every port of b linked (to a cable far away): the search goes on with a.
    const AcDbObjectId elsewhere = makeCable({{9000, 9000}, {9500, 9000}});
    VQDefEntity* object = GUEntity.OpenDefEntity(b, 2, false);
    ASSERT_NE(object, nullptr);
    for (CKorPort* p : static_cast<CKorNote*>(object)->m_arrPorts) {
        p->m_bLinked = 1;
        p->m_idCable = elsewhere;
    }
    // Ends the write access before the search reads the same device.
    object->CloseDefEntity();
    AcDbObjectId device;
    int port = -1;
    // Port 1 of a is about 180 away. If links were ignored, b's entry at only 50 would win again.
    ASSERT_EQ(FindNearestFreePort({450, 0, 0}, device, port), 1);
    EXPECT_EQ(device, a);
    EXPECT_EQ(port, 1);
    // Nothing around: outputs untouched.
    device = AcDbObjectId::kNull;
    port = -7;
    // The probe sits on the end of the cable drawn above, so the cable itself is not taken for a
    // device. The free ports of a, more than 12000 away, are out of reach.
    EXPECT_EQ(FindNearestFreePort({9000, 9000, 0}, device, port), 0);
    EXPECT_EQ(port, -7);
}

TEST_F(NearSearchTest, CastTellsDevicesFromOtherObjects) {
    const AcDbObjectId device = placeDevice(L"负载", {0, 0, 0}, 0, 10, 10000);
    const AcDbObjectId cable = makeCable({{2000, 0}, {3000, 0}});
    VQDefEntity* a = GUEntity.OpenDefEntity(device, 1, false);
    VQDefEntity* b = GUEntity.OpenDefEntity(cable, 1, false);
    EXPECT_EQ(CKorNote::Cast(a), a);
    EXPECT_EQ(CKorNote::Cast(b), nullptr);
    EXPECT_EQ(CKorNote::Cast(nullptr), nullptr);
    a->CloseDefEntity();
    b->CloseDefEntity();
}

TEST_F(NearSearchTest, DeviceStraddlingTheSquareIsNotHidden) {
    // The splitter crosses the square's left edge; a connection point lies
    // wholly inside it but its port is farther.
    const AcDbObjectId splitter = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    const AcDbObjectId point = placeDevice(L"连接点", {900, 0, 0}, 0, 1, 10000);
    ASSERT_FALSE(point.isNull());
    AcDbObjectId device;
    int port = -1;
    // The splitter's port 1 is about 224 from the probe, the connection point's nearer port at
    // (800, 0) is 300.
    ASSERT_EQ(FindNearestFreePort({500, 0, 0}, device, port), 1);
    EXPECT_EQ(device, splitter);
    EXPECT_EQ(port, 1);
}

TEST_F(NearSearchTest, FindDeviceNearGivesTheNearest) {
    const AcDbObjectId first = placeDevice(L"天线", {0, 0, 0}, 0, 4, 10000);
    const AcDbObjectId second = placeDevice(L"天线", {700, 0, 0}, 0, 4, 10000);
    struct Case {
        AcGePoint3d at;
        AcDbObjectId device;
    };
    for (const Case& c : {Case{{450, 0, 0}, second}, Case{{250, 0, 0}, first}, Case{{690, 10, 0}, second}}) {
        // Cleared on each pass, so a name left from the previous case cannot satisfy the
        // comparison.
        ads_name name = {0, 0};
        ASSERT_EQ(FindDeviceNear(c.at, name), 1);
        AcDbObjectId id;
        acdbGetObjectId(id, name);
        EXPECT_EQ(id, c.device);
    }
    ads_name name = {0, 0};
    // The nearer antenna is 4300 away, so the nearest device is reported only within a limited
    // range.
    EXPECT_EQ(FindDeviceNear({5000, 0, 0}, name), 0);
}
