// Automatic insertion: the choice of device and turn from the directions
// of the cable ends, the grouping of cable ends into junctions, aib
// inserting and linking the fitted device, and alt's jumpers.
#include "tests/kor02/placement/edits_support.h"

#include "host/db/dbents.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/autoinsert.h"
#include "kordb/kordb.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Unit vector in the drawing plane, counter-clockwise from the x axis.
AcGeVector3d towards(double degrees) {
    const double a = degrees * kPi / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
}

// When fits is false the columns after it are placeholders and are not compared.
struct ChoiceRow {
    const char* name;
    std::vector<double> directions;  // degrees, each from the junction along its cable
    bool fits;
    FittedDevice::Block block;
    int kind, subKind;
    double rotation;
};

// A coupler is turned by its branch direction less 90 degrees: a branch at 270 gives 180, one at 0
// gives -90, the same as 270. A splitter is turned by the direction of the end that lies apart
// plus 180: 200 gives 380, which is 20. The rows at 81 and 80 degrees hold the limit between the
// two devices. Two, three or four ends opposite the single one select sub-kind 8, 9 or 10.
const ChoiceRow kChoices[] = {
    {"T, branch up", {180, 0, 90}, true, FittedDevice::kCoupler, 3, 11, 0.0},
    {"T, branch down", {0, 180, 270}, true, FittedDevice::kCoupler, 3, 11, kPi},
    {"T, branch first and to the right", {0, 90, 270}, true, FittedDevice::kCoupler, 3, 11, 1.5 * kPi},
    {"branch at 81 degrees", {0, 180, 81}, true, FittedDevice::kCoupler, 3, 11, 81.0 * kPi / 180.0 - kPi / 2},
    {"branch at 80 degrees", {0, 180, 80}, true, FittedDevice::kTwoWay, 2, 8, 0.0},
    {"Y from the left", {180, 45, -45}, true, FittedDevice::kTwoWay, 2, 8, 0.0},
    {"Y from the right", {0, 135, 225}, true, FittedDevice::kTwoWay, 2, 8, kPi},
    {"four ends, one apart", {180, 60, 0, -60}, true, FittedDevice::kThreeWay, 2, 9, 0.0},
    {"five ends, one apart", {200, 60, 20, -20, -60}, true, FittedDevice::kFourWay, 2, 10, 20.0 * kPi / 180.0},
    {"three ends close together", {0, 30, 60}, false, FittedDevice::kCoupler, 0, 0, 0.0},
    {"four ends in a cross", {0, 90, 180, 270}, false, FittedDevice::kCoupler, 0, 0, 0.0},
    {"two ends", {0, 180}, false, FittedDevice::kCoupler, 0, 0, 0.0},
    {"six ends", {180, 50, 25, 0, -25, -50}, false, FittedDevice::kCoupler, 0, 0, 0.0},
};

// Compares angles as turns, taking the shorter way round. Thus -90 and 270 degrees differ by 0,
// and a remainder just short of a full turn, left by rounding, also counts as nearly 0.
double turnDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(d, 2 * kPi - d);
}

class AutoInsertTest : public EditsTest {
protected:
    // The block references of the drawing, in drawing order.
    std::vector<AcDbObjectId> devices() const { return entitiesOfType(L"INSERT"); }
};

}  // namespace

// A plain TEST without the fixture: the choice depends on the direction vectors alone and needs no
// drawing.
TEST(FittedDeviceChoice, DeviceAndTurnFollowTheEndDirections) {
    for (const ChoiceRow& row : kChoices) {
        AcArray<AcGeVector3d> d;
        for (double degrees : row.directions) d.append(towards(degrees));
        FittedDevice device;
        ASSERT_EQ(ChooseFittedDevice(d, device), row.fits) << row.name;
        // Without a fit there is no device to compare.
        if (!row.fits) continue;
        EXPECT_EQ(device.block, row.block) << row.name;
        EXPECT_EQ(device.kind, row.kind) << row.name;
        EXPECT_EQ(device.subKind, row.subKind) << row.name;
        EXPECT_LT(turnDifference(device.rotation, row.rotation), 1e-9) << row.name << " " << device.rotation;
    }
}

TEST_F(AutoInsertTest, EndsCloserThanTheMergeDistanceShareAJunction) {
    struct Row {
        double secondStart;
        int junctions;
    };
    // The gap runs from the first cable's end at 0 to the second one's start. At exactly 1000 the
    // four ends stay four junctions; at 999.9 the two inner ones merge and three remain, so the
    // limit itself does not merge.
    for (const Row& row : {Row{1000.0, 4}, Row{999.9, 3}}) {
        newDrawing();
        AcDbObjectIdArray ids;
        ids.append(makeCable({{-5000, 0}, {0, 0}}));
        ids.append(makeCable({{row.secondStart, 0}, {6000, 0}}));
        const AcGePoint3dArray junctions = FindCableJunctions(ids);
        ASSERT_EQ(junctions.length(), row.junctions) << row.secondStart;
        // Junctions come in the order of the cable ends, so index 1 is the first cable's end.
        // After a merge the junction stays on that end and does not move to the midpoint at
        // 499.95.
        EXPECT_TRUE(junctions[1].isEqualTo({0, 0, 0}));
    }
}

TEST_F(AutoInsertTest, AibInsertsATurnedCouplerAtATAndLinksIt) {
    const AcDbObjectId left = makeCable({{-3000, 0}, {0, 0}});
    const AcDbObjectId right = makeCable({{3000, 0}, {0, 0}});
    // The cable arrives from below, so its direction seen from the junction is 270 degrees and the
    // coupler must be turned by 270 - 90 = 180.
    const AcDbObjectId branch = makeCable({{0, -3000}, {0, 0}});
    // The empty line ends the selection that ALL has filled.
    const KorHostRun r = run({L"aib", L"ALL", L""});
    ASSERT_TRUE(r.ok()) << r;
    const std::vector<AcDbObjectId> inserted = devices();
    ASSERT_EQ(inserted.size(), 1u);
    const DeviceRecord note = readDevice(inserted[0]);
    EXPECT_EQ(note.kind, 3);
    EXPECT_EQ(note.subKind, 11);
    {
        AcDbObjectPointer<AcDbBlockReference> block(inserted[0], AcDb::kForRead);
        EXPECT_EQ(block->blockName(), L"向上耦合器");
        EXPECT_LT(turnDifference(block->rotation(), kPi), 1e-9);
        EXPECT_TRUE(block->position().isEqualTo({0, 0, 0}));
    }
    // A port holds one cable id, so if three different cables are each found on their own port,
    // the three ports are different as well.
    for (const AcDbObjectId& cable : {left, right, branch}) {
        const CableRecord line = readCable(cable);
        EXPECT_EQ(line.endDevice, inserted[0]);
        // Stops before an unlinked end, port -1, or a number past the list is used as an index.
        ASSERT_GE(line.endPort, 0);
        ASSERT_LT(static_cast<size_t>(line.endPort), note.ports.size());
        const DeviceRecord::Port& port = note.ports[static_cast<size_t>(line.endPort)];
        EXPECT_EQ(port.cable, cable);
        // The cables were drawn to the origin, so their last vertex must have been moved out to
        // the port.
        const AcGePoint2d end = vertices(cable).back();
        EXPECT_LT(end.distanceTo({port.position.x, port.position.y}), 1e-6);
    }
}

TEST_F(AutoInsertTest, AibInsertsTwoWaySplitterAtAY) {
    // Seen from the origin the ends point to 180, 45 and -45 degrees. No two of them form a
    // straight line, so the result is a splitter with its input to the left and no turn.
    makeCable({{-3000, 0}, {0, 0}});
    makeCable({{2000, 2000}, {0, 0}});
    makeCable({{2000, -2000}, {0, 0}});
    ASSERT_TRUE(run({L"aib", L"ALL", L""}).ok());
    const std::vector<AcDbObjectId> inserted = devices();
    ASSERT_EQ(inserted.size(), 1u);
    const DeviceRecord note = readDevice(inserted[0]);
    EXPECT_EQ(note.kind, 2);
    EXPECT_EQ(note.subKind, 8);
    {
        AcDbObjectPointer<AcDbBlockReference> block(inserted[0], AcDb::kForRead);
        EXPECT_EQ(block->blockName(), L"二功分器");
        EXPECT_LT(turnDifference(block->rotation(), 0.0), 1e-9);
    }
    int linked = 0;
    // Adds one for every port that is not free; all three must be taken.
    for (const auto& port : note.ports) linked += port.linked != 0;
    EXPECT_EQ(linked, 3);
}

TEST_F(AutoInsertTest, AibLeavesJunctionsWithoutAFittingDeviceAlone) {
    // One end of three is linked already, so two free ends remain.
    makeCable({{-3000, 0}, {0, 0}});
    makeCable({{3000, 0}, {0, 0}});
    // The antenna stands well away from the junction and serves as the device that the third cable
    // is linked to. It is also the single device expected at the end.
    const AcDbObjectId elsewhere = placeDevice(L"天线", {0, -8000, 0}, 0, 4, 10000);
    const AcDbObjectId linkedAtJunction = makeCable({{0, -3000}, {0, 0}});
    {
        // Opened in mode 2 because the link is written straight into the cable's fields. Without
        // it the three ends would form the same T as in the coupler test and receive a device.
        VQDefEntity* object = GUEntity.OpenDefEntity(linkedAtJunction, 2, false);
        auto* line = static_cast<CKorLine*>(object);
        line->m_idEndNote = elsewhere;
        line->m_nEndPort = 0;
        object->CloseDefEntity();
    }
    // Ends farther from the junction than the search square reach.
    makeCable({{10000, 0}, {20000, 0}});
    // This end and the next lie 500 off in both x and y from the end at 20000,0. That is about 707
    // away, less than the merge distance of 1000, and still no device may be inserted.
    makeCable({{20500, 500}, {20500, 5000}});
    makeCable({{20500, -500}, {20500, -5000}});
    ASSERT_TRUE(run({L"aib", L"ALL", L""}).ok());
    EXPECT_EQ(devices().size(), 1u);
}

TEST_F(AutoInsertTest, AltGivesAnUnlinkedDeviceAJumperToTheNearestCable) {
    const AcDbObjectId device = placeDevice(L"天线", {0, 0, 0}, 0, 4, 10000);
    // The farther cable is made first, so taking the first cable found instead of the nearest
    // would give the wrong result.
    const AcDbObjectId far = makeCable({{-2000, 900}, {2000, 900}});
    const AcDbObjectId near = makeCable({{-2000, -700}, {2000, -700}});
    // A device with a linked port takes no part.
    makeCable({{5000, 3000}, {5000, 0}});
    // The cable above already ends at this point, so placing the antenna links the two; the next
    // line makes sure of it before alt runs.
    const AcDbObjectId busy = placeDevice(L"天线", {5000, 0, 0}, 0, 4, 10000);
    ASSERT_EQ(readDevice(busy).ports.at(0).linked, 1);
    ASSERT_EQ(cables().size(), 3u);

    const KorHostRun r = run({L"alt", L"ALL", L""});
    ASSERT_TRUE(r.ok()) << r;
    const std::vector<AcDbObjectId> all = cables();
    ASSERT_EQ(all.size(), 4u);
    // Entities come in drawing order, so the newest cable is the last one.
    const AcDbObjectId jumper = all.back();
    EXPECT_EQ(cableKind(jumper), 2);
    {
        VQDefEntity* object = GUEntity.OpenDefEntity(jumper, 1, false);
        ASSERT_NE(object, nullptr);
        // A jumper carries a fixed length of 10000, whatever the distance it spans in the drawing.
        EXPECT_DOUBLE_EQ(static_cast<CKorLine*>(object)->m_dFixLength, 10000.0);
        object->CloseDefEntity();
    }
    const std::vector<AcGePoint2d> v = vertices(jumper);
    ASSERT_EQ(v.size(), 2u);
    // The jumper ends at the point of the near cable closest to the device, straight below it at
    // 0,-700.
    EXPECT_TRUE(v[1].isEqualTo({0, -700}));
    const CableRecord line = readCable(jumper);
    EXPECT_EQ(line.startDevice, device);
    EXPECT_GE(line.startPort, 0);
    // This end meets a cable and not a device, so no device is recorded for it.
    EXPECT_TRUE(line.endDevice.isNull());
    EXPECT_EQ(readDevice(device).ports.at(0).cable, jumper);
    // The jumper only touches the cable: neither existing cable gains a vertex or is moved.
    EXPECT_TRUE(SameVertices(vertices(near), {{-2000, -700}, {2000, -700}}));
    EXPECT_TRUE(SameVertices(vertices(far), {{-2000, 900}, {2000, 900}}));
}

// However near the cables lie, inside the device's own reach, the jumper
// starts on a free port of the device and both sides record the link.
TEST_F(AutoInsertTest, AltLinksTheJumperToTheDeviceWhateverItsSize) {
    struct Case {
        const char* name;
        const wchar_t* block;
        int kind, subKind;
        double nearDistance, farDistance;
    };
    // The near cable runs below the device and the far one above it, so the sign of the jumper's
    // end shows which was chosen.
    const Case cases[] = {
        {"antenna 200 and 300 from two cables", L"天线", 4, 10000, 200, 300},
        {"antenna whose cable passes over its edge", L"天线", 4, 10000, 150, 1000},
        {"splitter 250 below a cable", L"二功分器", 2, 8, 250, 2000},
        {"load 120 from a cable", L"负载", 10, 10000, 120, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newDrawing();
        const AcDbObjectId device = placeDevice(c.block, {0, 0, 0}, 0, c.kind, c.subKind);
        makeCable({{-2000, -c.nearDistance}, {2000, -c.nearDistance}});
        makeCable({{-2000, c.farDistance}, {2000, c.farDistance}});
        const KorHostRun r = run({L"alt", L"ALL", L""});
        ASSERT_TRUE(r.ok()) << r;
        const std::vector<AcDbObjectId> all = cables();
        // Two cables made here and one jumper; a second jumper to the far cable would give four.
        ASSERT_EQ(all.size(), 3u);
        const AcDbObjectId jumper = all.back();
        const std::vector<AcGePoint2d> v = vertices(jumper);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[1].y, -c.nearDistance, 1e-6);
        const CableRecord line = readCable(jumper);
        ASSERT_EQ(line.startDevice, device);
        ASSERT_GE(line.startPort, 0);
        const DeviceRecord note = readDevice(device);
        // The port number comes from the cable's record and is checked against the device's own
        // list before it is used as an index.
        ASSERT_LT(static_cast<size_t>(line.startPort), note.ports.size());
        const DeviceRecord::Port& port = note.ports[static_cast<size_t>(line.startPort)];
        EXPECT_EQ(port.linked, 1);
        EXPECT_EQ(port.cable, jumper);
        // The jumper must start on the port's point itself, not at the insertion point or the edge
        // of the block.
        EXPECT_TRUE(v[0].isEqualTo({port.position.x, port.position.y}));
        EXPECT_TRUE(line.endDevice.isNull());
    }
}

// With no cable to reach, alt must end normally, draw no jumper and print no "not found" message.
TEST_F(AutoInsertTest, AltWithoutCablesChangesNothing) {
    placeDevice(L"天线", {0, 0, 0}, 0, 4, 10000);
    const KorHostRun r = run({L"alt", L"ALL", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(cables().empty());
    EXPECT_EQ(r.output.find(L"找不到"), std::wstring::npos);
}
