// Device link building: the scope guard's candidate list, a cable made
// between two devices and linked at both ends on both sides, and a cable
// from a device without a free port.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/database.h"

#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/links.h"
#include "kordb/kordb.h"

namespace {

// CreateCableBetweenDevices works on ads_name values while the fixture works on object ids, so the
// helpers convert one to the other and the tests convert the resulting cable back before reading
// records.
class LinksBuildTest : public DevicesTest {
protected:
    // A bare polyline (no data object yet).
    static ads_namep polylineName(const std::vector<AcGePoint2d>& points, ads_name name) {
        // The caller supplies the name array and gets the same array back, so the call can stand
        // directly in an argument list. The array must outlive that use.
        AcGePoint3dArray pts;
        for (const auto& p : points) pts.append(AcGePoint3d(p.x, p.y, 0));
        acdbGetAdsName(name, GUARXTOOLS.MakePolyline(pts));
        return name;
    }
    static ads_namep nameOf(AcDbObjectId id, ads_name name) {
        acdbGetAdsName(name, id);
        return name;
    }
};

}  // namespace

TEST_F(LinksBuildTest, ScopeGuardWithAnEmptyListLeavesPortsFree) {
    const AcDbObjectId cable = makeCable({{-3000, 0}, {-400, 0}});
    AcDbObjectId device;
    {
        // The guard is in force only inside this block, which therefore has to contain the
        // placement. Its list names no cable, so the nearby cable end at (-400,0) is not a
        // candidate for linking.
        CCableScopeGuard guard{AcDbObjectIdArray()};
        device = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    }
    const DeviceRecord note = readDevice(device);
    ASSERT_EQ(note.ports.size(), 3u);
    for (const auto& p : note.ports) EXPECT_EQ(p.linked, 0);
    // The cable's end must also stay where it was drawn, not be pulled to a port.
    EXPECT_TRUE(vertices(cable)[1].isEqualTo({-400, 0}));
    EXPECT_EQ(readCable(cable).endPort, -1);
}

TEST_F(LinksBuildTest, CableBetweenTwoDevicesIsLinkedOnBothSides) {
    const AcDbObjectId left = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    const AcDbObjectId right = placeDevice(L"天线", {3000, 0, 0}, 0, 4, 10000);
    ads_name pl, a, b, cable = {0, 0};
    CFeederBuilder builder;
    // The polyline starts at (300,100), where the left device has its port 1, and ends at the
    // antenna's insertion point, its port 0. The new cable's name comes back in the last argument.
    CreateCableBetweenDevices(builder, polylineName({{300, 100}, {1500, 100}, {1500, 0}, {3000, 0}}, pl),
                              nameOf(left, a), nameOf(right, b), cable);
    AcDbObjectId id;
    acdbGetObjectId(id, cable);
    ASSERT_FALSE(id.isNull());
    const CableRecord line = readCable(id);
    ASSERT_TRUE(line.present);
    EXPECT_EQ(line.startDevice, left);
    EXPECT_EQ(line.startPort, 1);
    EXPECT_EQ(line.endDevice, right);
    EXPECT_EQ(line.endPort, 0);
    const DeviceRecord l = readDevice(left), r = readDevice(right);
    // The cable's record was checked above; here each device's port must name the same cable.
    EXPECT_EQ(l.ports[1].cable, id);
    EXPECT_EQ(l.ports[1].linked, 1);
    EXPECT_EQ(r.ports[0].cable, id);
}

TEST_F(LinksBuildTest, CableFromADeviceWithoutFreePortStaysFree) {
    const AcDbObjectId device = placeDevice(L"负载", {0, 0, 0}, 0, 10, 10000);
    const AcDbObjectId elsewhere = makeCable({{9000, 9000}, {9500, 9000}});
    VQDefEntity* object = GUEntity.OpenDefEntity(device, 2, false);
    ASSERT_NE(object, nullptr);
    // Marking each port as taken by a distant cable leaves the device nothing to offer.
    for (CKorPort* p : static_cast<CKorNote*>(object)->m_arrPorts) {
        p->m_bLinked = 1;
        p->m_idCable = elsewhere;
    }
    object->CloseDefEntity();
    // The zero name passed for the second device means that there is none at that end.
    ads_name pl, a, none = {0, 0}, cable = {0, 0};
    CFeederBuilder builder;
    CreateCableBetweenDevices(builder, polylineName({{-150, 0}, {-2000, 0}}, pl), nameOf(device, a), none, cable);
    AcDbObjectId id;
    acdbGetObjectId(id, cable);
    const CableRecord line = readCable(id);
    ASSERT_TRUE(line.present);
    // Lack of a free port does not stop the cable from being made; it only leaves both ends at -1.
    EXPECT_EQ(line.startPort, -1);
    EXPECT_EQ(line.endPort, -1);
}

// A cable between neighbours lies inside both devices' windows: its start
// still goes to the first device and its end to the second.
TEST_F(LinksBuildTest, ShortCableBetweenNeighboursIsLinkedAtBothEnds) {
    const AcDbObjectId left = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    const AcDbObjectId right = placeDevice(L"天线", {600, 100, 0}, 0, 4, 10000);
    ads_name pl, a, b, cable = {0, 0};
    CFeederBuilder builder;
    // The cable is just 300 long, from the left device's port 1 at (300,100) to the antenna at
    // (600,100), so a choice by nearness alone could confuse the ends.
    CreateCableBetweenDevices(builder, polylineName({{300, 100}, {600, 100}}, pl), nameOf(left, a), nameOf(right, b),
                              cable);
    AcDbObjectId id;
    acdbGetObjectId(id, cable);
    const CableRecord line = readCable(id);
    ASSERT_TRUE(line.present);
    EXPECT_EQ(line.startDevice, left);
    EXPECT_EQ(line.startPort, 1);
    EXPECT_EQ(line.endDevice, right);
    EXPECT_EQ(line.endPort, 0);
    EXPECT_EQ(readDevice(left).ports[1].cable, id);
    EXPECT_EQ(readDevice(right).ports[0].cable, id);
}
