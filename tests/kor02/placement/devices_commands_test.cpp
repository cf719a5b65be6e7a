// The device placement commands run as scripts through the host: block,
// rotation, kind, sub-kind, layer and upright attributes of every command,
// the turn and its cancel, the missing block, the library loaded once, and
// a placement that links a free cable end.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"
#include "kor01/arxtools.h"
#include "kor02/placement/devices.h"
#include "tests/support/korspawn.h"

#include <cmath>

namespace {

// Quarter, half and three quarter turns in radians, counter-clockwise from the x axis, exact
// enough for the 1e-9 comparisons below.
constexpr double kQ = 1.5707963267948966, kH = 3.141592653589793, kT = 4.71238898038469;

// One command and what it must leave. A row with turn set asks for a second point that fixes the
// rotation, so its script needs one more pick than the others.
struct PlacementRow {
    const wchar_t* command;
    const wchar_t* block;
    double rotation;
    int kind, subKind;
    const wchar_t* layer;
    bool turn;
};

// The rows with turn set expect rotation 0 because EveryCommandPlacesItsRow makes its second pick
// level with the insertion point and to the right of it. Other picks would turn these devices, as
// TurnFollowsTheSecondPick shows.
const PlacementRow kRows[] = {
    {L"cpt", L"连接点", 0, 1, 10000, L"连接点", false},
    {L"gf2", L"二功分器", 0, 2, 8, L"功分器", false},
    {L"gf2t", L"二功分器", kQ, 2, 8, L"功分器", false},
    {L"gf2l", L"二功分器", kH, 2, 8, L"功分器", false},
    {L"gf2b", L"二功分器", kT, 2, 8, L"功分器", false},
    {L"gf2r", L"二功分器", 0, 2, 8, L"功分器", true},
    {L"gf3", L"三功分器", 0, 2, 9, L"功分器", false},
    {L"gf3t", L"三功分器", kQ, 2, 9, L"功分器", false},
    {L"gf3l", L"三功分器", kH, 2, 9, L"功分器", false},
    {L"gf3b", L"三功分器", kT, 2, 9, L"功分器", false},
    {L"gf3r", L"三功分器", 0, 2, 9, L"功分器", true},
    {L"gf4", L"四功分器", 0, 2, 10, L"功分器", false},
    {L"gf4t", L"四功分器", kQ, 2, 10, L"功分器", false},
    {L"gf4l", L"四功分器", kH, 2, 10, L"功分器", false},
    {L"gf4b", L"四功分器", kT, 2, 10, L"功分器", false},
    {L"gf4r", L"四功分器", 0, 2, 10, L"功分器", true},
    {L"oht", L"向上耦合器", 0, 3, 11, L"偶合器", false},
    {L"ohr", L"向右耦合器", 0, 3, 14, L"偶合器", false},
    {L"ohb", L"向下耦合器", 0, 3, 12, L"偶合器", false},
    {L"ohl", L"向左耦合器", 0, 3, 13, L"偶合器", false},
    {L"ohro", L"向上耦合器", 0, 3, 11, L"偶合器", true},
    {L"tx", L"天线", 0, 4, 21, L"天线", false},
    {L"ogsm", L"信号源", 0, 0, 0, L"信号源", false},
    {L"ocdma", L"信号源", 0, 0, 1, L"信号源", false},
    {L"otd", L"信号源", 0, 0, 2, L"信号源", false},
    {L"owcdma", L"信号源", 0, 0, 3, L"信号源", false},
    {L"ocdma2", L"信号源", 0, 0, 4, L"信号源", false},
    {L"ophs", L"信号源", 0, 0, 5, L"信号源", false},
    {L"odcs", L"信号源", 0, 0, 6, L"信号源", false},
    {L"owlan", L"信号源", 0, 0, 7, L"信号源", false},
    {L"gfgsm", L"干放", 0, 7, 0, L"其它器件", false},
    {L"gfcdma", L"干放", 0, 7, 1, L"其它器件", false},
    {L"gftd", L"干放", 0, 7, 2, L"其它器件", false},
    {L"gfwcdma", L"干放", 0, 7, 3, L"其它器件", false},
    {L"gfcdma2", L"干放", 0, 7, 4, L"其它器件", false},
    {L"gfphs", L"干放", 0, 7, 5, L"其它器件", false},
    {L"gfdcs", L"干放", 0, 7, 6, L"其它器件", false},
    {L"gfwlan", L"干放", 0, 7, 7, L"其它器件", false},
    {L"hl2", L"二合路器", 0, 5, 15, L"合路器", false},
    {L"hl3", L"三合路器", 0, 5, 16, L"合路器", false},
    {L"hl4", L"四合路器", 0, 5, 17, L"合路器", false},
    {L"fl2", L"二分路器", 0, 6, 18, L"分路器", false},
    {L"fl3", L"三分路器", 0, 6, 19, L"分路器", false},
    {L"fl4", L"四分路器", 0, 6, 20, L"分路器", false},
    {L"dq", L"两进两出电桥", 0, 9, 10000, L"电桥", false},
    {L"dq12", L"一进两出电桥", 0, 9, 10000, L"电桥", false},
    {L"dq21", L"两进一出电桥", 0, 9, 10000, L"电桥", false},
    {L"fz", L"负载", 0, 10, 10000, L"其它器件", false},
    {L"saij", L"衰减器", 0, 8, 10000, L"衰减器", false},
};

class DevicePlacementTest : public DevicesTest {};

// The one block reference in the drawing, or a failure.
AcDbObjectId onlyInsert(const std::vector<AcDbObjectId>& inserts) {
    EXPECT_EQ(inserts.size(), 1u);
    return inserts.empty() ? AcDbObjectId::kNull : inserts.front();
}

}  // namespace

TEST_F(DevicePlacementTest, EveryCommandPlacesItsRow) {
    for (const PlacementRow& row : kRows) {
        // Copies the wide command name character by character, which works because the command
        // names are plain ASCII.
        SCOPED_TRACE(std::string(row.command, row.command + wcslen(row.command)));
        // onlyInsert counts the references of the whole model space, so a device left over from
        // the previous row would fail this one.
        newDrawing();
        // The drag line moves the cursor without picking. The position checked below is 1000,2000,
        // so a command that took the dragged point 700,900 for its insertion point would fail.
        std::vector<std::wstring> lines = {row.command, L"drag 700,900", L"1000,2000"};
        // The drag to 1500,2500 lies 45 degrees up from the insertion point, but the pick at
        // 1600,2000 lies straight to the right. The expected rotation of 0 therefore shows that
        // the angle seen while dragging does not stay.
        if (row.turn) lines.insert(lines.end(), {L"drag 1500,2500", L"1600,2000"});
        const KorHostRun r = run(lines);
        ASSERT_TRUE(r.ok()) << r;
        const AcDbObjectId id = onlyInsert(entitiesOfType(L"INSERT"));
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->blockName(), row.block);
        EXPECT_NEAR(block->rotation(), row.rotation, 1e-9);
        EXPECT_NEAR(block->position().x, 1000.0, 1e-9);
        EXPECT_NEAR(block->position().y, 2000.0, 1e-9);
        EXPECT_STREQ(block->layer(), row.layer);
        // Texts of a block turned by a half or three quarter turn read
        // upright; the others keep the block's own rotation.
        const double upright = row.rotation > kQ + 1e-9 ? row.rotation - kH : row.rotation;
        int attributes = 0;
        AcDbObjectIterator* it = block->attributeIterator();
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            ASSERT_TRUE(attribute);
            // Traced for the turns: three quarters gives 4.712 - 3.142 = 1.571, a half gives 0,
            // and a quarter stays 1.571 because the 1e-9 margin keeps it out of the correction.
            // The numbers are compared as they stand, so an angle stored a full turn higher would
            // fail.
            EXPECT_NEAR(attribute->rotation(), upright, 1e-9) << std::wstring(attribute->tag()).size();
            ++attributes;
        }
        // The iterator belongs to the caller of attributeIterator.
        delete it;
        // The connection point, kind 1, is the one device allowed to have no attributes. For the
        // rest, a count of zero would mean that the rotation check above had tested nothing.
        if (row.kind != 1) {
            EXPECT_GT(attributes, 0);
        }
        // Ends this read before readDevice opens the same entity by its id.
        block.close();
        const DeviceRecord device = readDevice(id);
        ASSERT_TRUE(device.present);
        // An unfilled DeviceRecord holds -1 in both fields, so the signal source rows, which
        // expect kind 0, cannot match by default.
        EXPECT_EQ(device.kind, row.kind);
        EXPECT_EQ(device.subKind, row.subKind);
        EXPECT_FALSE(device.ports.empty());
    }
}

// Places the whole table in one drawing, without newDrawing between rows, so that a single file
// carries the output of every command.
TEST_F(DevicePlacementTest, DrawingWithEveryDeviceOpensElsewhere) {
    if (!korEzdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed";
    double x = 0;
    for (const PlacementRow& row : kRows) {
        // to_wstring writes six decimals, so the second row is placed at "1500.000000,0".
        std::vector<std::wstring> lines = {row.command, std::to_wstring(x) + L",0"};
        // This pick lies straight above the insertion point, so the turning devices are written
        // with a quarter turn here.
        if (row.turn) lines.push_back(std::to_wstring(x) + L",1000");
        ASSERT_TRUE(run(lines).ok());
        // Keeps neighbouring devices 1500 apart along the x axis.
        x += 1500;
    }
    const auto file = tempDir() / "devices.dxf";
    ASSERT_EQ(korWriteDxf(db(), file, nullptr), Acad::eOk);
    std::string report;
    EXPECT_TRUE(korEzdxfAuditPasses(file, report)) << report;
}

TEST_F(DevicePlacementTest, TurnFollowsTheSecondPick) {
    struct Case {
        const wchar_t* command;
        const wchar_t* pick;
        double rotation;
        int subKind;
    };
    // The angle runs from the insertion point 1000,2000 to the pick: straight up is a quarter
    // turn, left a half, down three quarters. A splitter keeps its sub-kind when turned. The
    // coupler drawn upwards, 11, takes the code of the direction it then faces: a quarter turn
    // makes it face left, 13, the same code as ohl; a half gives 12 as ohb, and three quarters 14
    // as ohr.
    const Case cases[] = {
        {L"gf2r", L"1000,3000", kQ, 8},
        {L"gf3r", L"0,2000", kH, 9},
        {L"ohro", L"1000,3000", kQ, 13},
        {L"ohro", L"0,2000", kH, 12},
        {L"ohro", L"1000,1000", kT, 14},
    };
    for (const Case& c : cases) {
        newDrawing();
        const KorHostRun r = run({c.command, L"1000,2000", c.pick});
        ASSERT_TRUE(r.ok()) << r;
        const AcDbObjectId id = onlyInsert(entitiesOfType(L"INSERT"));
        {
            // The inner scope closes the reference before readDevice opens it again.
            AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
            ASSERT_TRUE(block);
            EXPECT_NEAR(block->rotation(), c.rotation, 1e-9);
        }
        EXPECT_EQ(readDevice(id).subKind, c.subKind);
    }
}

TEST_F(DevicePlacementTest, CancelInEitherDragLeavesNothing) {
    // The scripts stop in the first drag, at the first prompt, during the second drag, and at the
    // second prompt before the cursor has moved. In the last two cases the insertion point is
    // already given, and still no device may stay.
    const std::vector<std::vector<std::wstring>> scripts = {
        {L"gf2", L"drag 10,10", L"*CANCEL*"},
        {L"gf2r", L"*CANCEL*"},
        {L"gf2r", L"1000,1000", L"drag 1200,1300", L"*CANCEL*"},
        {L"gf3r", L"1000,1000", L"*CANCEL*"},
        {L"gf4r", L"1000,1000", L"*CANCEL*"},
        {L"ohro", L"1000,1000", L"*CANCEL*"},
    };
    for (const auto& script : scripts) {
        newDrawing();
        const KorHostRun r = run(script);
        EXPECT_TRUE(r.problems.empty());
        EXPECT_TRUE(entitiesOfType(L"INSERT").empty()) << r;
        // This text begins the missing block message tested in
        // MissingBlockIsReportedAndNothingPlaced; a cancel must not be mistaken for that failure.
        EXPECT_FALSE(r.contains(L"找不到")) << r;
    }
}

TEST_F(DevicePlacementTest, EnterDoesNotEndTheDrag) {
    // The host refuses the empty answer (a script reports the line) and the
    // drag goes on to the pick.
    const KorHostRun r = run({L"gf2", L"", L"500,600"});
    EXPECT_TRUE(r.contains(L"Requires a point.")) << r;
    // If nothing was placed, onlyInsert passes the null id on and the open fails at the next
    // check.
    AcDbObjectPointer<AcDbBlockReference> block(onlyInsert(entitiesOfType(L"INSERT")), AcDb::kForRead);
    ASSERT_TRUE(block);
    EXPECT_NEAR(block->position().x, 500.0, 1e-9);
}

TEST_F(DevicePlacementTest, MissingBlockIsReportedAndNothingPlaced) {
    // A drawing that has "template" but not the device block: the library
    // is not read again.
    {
        // The scope ends the write open of the block table before the command runs and has to look
        // names up in it.
        AcDbObjectPointer<AcDbBlockTable> table(db()->blockTableId(), AcDb::kForWrite);
        ASSERT_TRUE(table);
        // Once added, the record belongs to the database, so it is closed and not deleted.
        auto* record = new AcDbBlockTableRecord;
        record->setName(L"template");
        ASSERT_EQ(table->add(record), Acad::eOk);
        record->close();
    }
    const KorHostRun r = run({L"gf2", L"1000,1000"});
    EXPECT_TRUE(r.contains(L"\n找不到相关图块信息!")) << r;
    EXPECT_TRUE(entitiesOfType(L"INSERT").empty());
    AcDbObjectId id;
    // Looks the name up directly: the block must still be absent after the command, which a late
    // read of the library would have changed.
    EXPECT_NE(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"二功分器", id), Acad::eOk);
}

TEST_F(DevicePlacementTest, LibraryIsLoadedOnce) {
    ASSERT_TRUE(run({L"gf2", L"0,0"}).ok());
    AcDbObjectId first;
    // The first placement must bring in the "template" record, the mark by which a later command
    // knows that the library is there.
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"template", first), Acad::eOk);
    AcDbObjectIdArray before, after;
    GUARXTOOLS.collectSymbolIds(AcDbBlockTableRecord::desc(), before);
    ASSERT_TRUE(run({L"tx", L"3000,0"}).ok());
    GUARXTOOLS.collectSymbolIds(AcDbBlockTableRecord::desc(), after);
    // The antenna's block came in with the first load, so placing an antenna adds a reference but
    // no block record. A second load that added records would raise the count.
    EXPECT_EQ(before.length(), after.length());
    EXPECT_EQ(entitiesOfType(L"INSERT").size(), 2u);
}

TEST_F(DevicePlacementTest, PlacementLinksAFreeCableEnd) {
    // The splitter's input marker lies 300 left of its insertion point.
    const AcDbObjectId cable = makeCable({{-3000, 40}, {-420, 40}});
    ASSERT_TRUE(run({L"gf2", L"0,0"}).ok());
    const AcDbObjectId device = onlyInsert(entitiesOfType(L"INSERT"));
    const std::vector<AcGePoint2d> pts = vertices(cable);
    // The cable's end is moved to the marker, from -420,40 to -300,0, a distance of about 126.
    // Still two vertices means that no extra segment was added to bridge the gap.
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[1].x, -300.0, 1e-9);
    EXPECT_NEAR(pts[1].y, 0.0, 1e-9);
    const CableRecord line = readCable(cable);
    EXPECT_EQ(line.endDevice, device);
    EXPECT_EQ(line.endPort, 0);
    // The start, far away at -3000, stays free, which is recorded as port -1.
    EXPECT_EQ(line.startPort, -1);
    const DeviceRecord note = readDevice(device);
    ASSERT_EQ(note.ports.size(), 3u);
    // The link is held on both sides: the cable names the device and port 0, and port 0 names the
    // cable. The splitter's other ports stay free.
    EXPECT_EQ(note.ports[0].linked, 1);
    EXPECT_EQ(note.ports[0].cable, cable);
    EXPECT_EQ(note.ports[1].linked, 0);
}

TEST_F(DevicePlacementTest, RefusedBlockReferenceLeavesNothing) {
    // Model space held open for writing refuses the new reference.
    LoadBlockLibrary();
    AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForWrite);
    ASSERT_TRUE(space);
    ads_name name = {0, 0};
    // The library is loaded beforehand, so the 0 returned here comes from the refused reference
    // and not from a missing block.
    EXPECT_EQ(InsertDeviceBlock(CString(L"二功分器"), AcGePoint3d(0, 0, 0), 0.0, 1.0, name), 0);
    // entitiesOfType returns an empty list when it cannot open model space, so the space must be
    // closed first or the next check would pass without looking.
    space.close();
    EXPECT_TRUE(entitiesOfType(L"INSERT").empty());
}
