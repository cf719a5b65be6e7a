// Aligning and spacing device blocks: targets, ties, attributes and the
// cable ends that follow a moved device.
#include "tests/kor02/tools/tools_fixture.h"

#include "host/ge/ge.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/links.h"

namespace {

class AlignTest : public ToolsTest {
protected:
    std::vector<AcDbObjectId> devicesAt(const std::vector<AcGePoint2d>& points) {
        std::vector<AcDbObjectId> ids;
        for (const AcGePoint2d& p : points) ids.push_back(placeDevice(L"二功分器", {p.x, p.y, 0}, 0, 2, 8));
        return ids;
    }
    // Each attribute's position relative to its block.
    static std::vector<AcGeVector3d> attributeOffsets(AcDbObjectId blockRef) {
        std::vector<AcGeVector3d> out;
        AcDbObjectPointer<AcDbBlockReference> block(blockRef, AcDb::kForRead);
        AcDbObjectIterator* it = block->attributeIterator();
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            out.push_back(attribute->position() - block->position());
        }
        delete it;
        return out;
    }
    KorHostRun command(const wchar_t* name) {
        return run(join({name}, window(-100000, -100000, 100000, 100000)));
    }
};

}  // namespace

TEST_F(AlignTest, AlignsToTheOutermostDevice) {
    struct Case {
        const wchar_t* command;
        std::vector<AcGePoint2d> expected;
    };
    const std::vector<AcGePoint2d> start = {{0, 0}, {3000, 500}, {6000, 1000}};
    const Case cases[] = {
        {L"nta", {{0, 1000}, {3000, 1000}, {6000, 1000}}},
        {L"nba", {{0, 0}, {3000, 0}, {6000, 0}}},
        {L"nla", {{0, 0}, {0, 500}, {0, 1000}}},
        {L"nra", {{6000, 0}, {6000, 500}, {6000, 1000}}},
    };
    for (const Case& c : cases) {
        newDrawing();
        const std::vector<AcDbObjectId> ids = devicesAt(start);
        const std::vector<AcGeVector3d> offsets = attributeOffsets(ids[0]);
        ASSERT_FALSE(offsets.empty());
        const KorHostRun r = command(c.command);
        ASSERT_TRUE(r.ok()) << r;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NEAR(position(ids[i]).x, c.expected[i].x, 1e-9) << c.command << " " << i;
            EXPECT_NEAR(position(ids[i]).y, c.expected[i].y, 1e-9) << c.command << " " << i;
        }
        // The attributes keep their places on the block.
        const std::vector<AcGeVector3d> moved = attributeOffsets(ids[0]);
        ASSERT_EQ(moved.size(), offsets.size());
        for (size_t k = 0; k < moved.size(); ++k) EXPECT_TRUE(moved[k].isEqualTo(offsets[k])) << c.command;
        // The record's tracked insertion point went along.
        readDeviceWith(ids[0], [&](const CKorNote& note) {
            EXPECT_NEAR(note.GetInsertPt().y, c.expected[0].y, 1e-6) << c.command;
        });
    }
}

TEST_F(AlignTest, SpreadsEvenlyBetweenTheOutermost) {
    {
        const std::vector<AcDbObjectId> ids = devicesAt({{0, 900}, {3000, 0}, {6000, 100}});
        ASSERT_TRUE(command(L"nve").ok());
        EXPECT_NEAR(position(ids[0]).y, 900, 1e-9);
        EXPECT_NEAR(position(ids[1]).y, 0, 1e-9);
        EXPECT_NEAR(position(ids[2]).y, 450, 1e-9);
        EXPECT_NEAR(position(ids[2]).x, 6000, 1e-9);
    }
    newDrawing();
    {
        const std::vector<AcDbObjectId> ids = devicesAt({{9000, 0}, {0, 3000}, {1000, 6000}, {3000, 9000}});
        ASSERT_TRUE(command(L"nhe").ok());
        EXPECT_NEAR(position(ids[2]).x, 3000, 1e-9);
        EXPECT_NEAR(position(ids[3]).x, 6000, 1e-9);
        EXPECT_NEAR(position(ids[3]).y, 9000, 1e-9);
        EXPECT_NEAR(position(ids[0]).x, 9000, 1e-9);
    }
    newDrawing();
    {
        // Two devices have nothing between them; one device is no selection.
        const std::vector<AcDbObjectId> ids = devicesAt({{0, 0}, {3000, 700}});
        ASSERT_TRUE(command(L"nve").ok());
        EXPECT_NEAR(position(ids[1]).y, 700, 1e-9);
        ASSERT_TRUE(run(join({L"nta"}, window(-1000, -1000, 1000, 1000))).ok());
        EXPECT_NEAR(position(ids[0]).y, 0, 1e-9);
    }
}

TEST_F(AlignTest, LinkedCableEndsFollowTheDevice) {
    const std::vector<AcDbObjectId> ids = devicesAt({{0, 0}, {20000, 3000}});
    const DeviceRecord a = readDevice(ids[0]);
    const DeviceRecord b = readDevice(ids[1]);
    ASSERT_FALSE(a.ports.empty());
    ASSERT_FALSE(b.ports.empty());
    AcGePoint3dArray points;
    points.append(a.ports.back().position);
    points.append(b.ports.front().position);
    const AcDbObjectId polyline = GUARXTOOLS.MakePolyline(points);
    ads_name pl, da, dbn, cable;
    acdbGetAdsName(pl, polyline);
    acdbGetAdsName(da, ids[0]);
    acdbGetAdsName(dbn, ids[1]);
    CFeederBuilder builder;
    CreateCableBetweenDevices(builder, pl, da, dbn, cable);
    AcDbObjectId cableId;
    acdbGetObjectId(cableId, cable);
    ASSERT_EQ(readCable(cableId).endDevice, ids[1]);

    ASSERT_TRUE(command(L"nba").ok());
    const DeviceRecord moved = readDevice(ids[1]);
    const std::vector<AcGePoint2d> shape = vertices(cableId);
    ASSERT_FALSE(shape.empty());
    EXPECT_NEAR(moved.ports.front().position.y, b.ports.front().position.y - 3000, 1e-6);
    EXPECT_NEAR(shape.back().y, moved.ports.front().position.y, 1e-6);
    EXPECT_NEAR(shape.back().x, moved.ports.front().position.x, 1e-6);
}
