// Floor copy: the stack of copies with their floors, the empty range, the
// picked interval and the OK button's states in the dialog.
#include "tests/kor02/tools/tools_fixture.h"

#include "host/db/database.h"
#include "host/ed/edget.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include <filesystem>

namespace {

class FloorCopyTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The framed floor: a frame 20000 by 10000 from (-1000, -1000), one
        // device and one cable inside.
        AcGePoint3dArray frame;
        for (const AcGePoint3d& p : {AcGePoint3d(-1000, -1000, 0), AcGePoint3d(19000, -1000, 0),
                                     AcGePoint3d(19000, 9000, 0), AcGePoint3d(-1000, 9000, 0)})
            frame.append(p);
        GUARXTOOLS.MakePolyline(frame);
        device = placeDevice(L"二功分器", {5000, 4000, 0}, 0, 2, 8);
        antenna = placeDevice(L"天线", {12000, 4000, 0}, 0, 4, 10000);
        cable = makeCable({{6000, 2000}, {11000, 2000}});
    }
    static std::vector<std::wstring> pickFloor() {
        return join({L"@click 227"}, window(-1500, -1500, 19500, 9500));
    }
    // The model-space block references and cables, by their data object.
    std::vector<AcDbObjectId> devicesNamed(const wchar_t* block) {
        std::vector<AcDbObjectId> out;
        for (const AcDbObjectId& id : entitiesOfType(L"INSERT")) {
            AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
            if (ref && ref->blockName() == block) out.push_back(id);
        }
        return out;
    }
    AcDbObjectId device, antenna, cable;
};

}  // namespace

TEST_F(FloorCopyTest, StacksCopiesUpwardWithTheirFloors) {
    const int osmode = GUARXTOOLS.GetVar(L"OSMODE");
    const KorHostRun r = run(join(join({L"mfcopy", L"@set 207 2", L"@set 208 4", L"@set 226 3000"}, pickFloor()), {L"@ok"}));
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(GUARXTOOLS.GetVar(L"OSMODE"), osmode);
    const std::vector<AcDbObjectId> splitters = devicesNamed(L"二功分器");
    ASSERT_EQ(splitters.size(), 4u) << r;
    for (int floor = 2; floor <= 4; ++floor) {
        const AcDbObjectId copy = splitters[static_cast<size_t>(floor - 1)];
        EXPECT_NEAR(position(copy).y, 4000 + 13000.0 * (floor - 1), 1e-6);
        EXPECT_NEAR(position(copy).x, 5000, 1e-6);
        EXPECT_EQ(deviceField(copy, &CKorNote::m_nFloor), floor);
        const std::vector<std::wstring> attrs = attributes(copy);
        EXPECT_NE(std::find(attrs.begin(), attrs.end(), L"CODE=PS0-#" + std::to_wstring(floor)), attrs.end());
    }
    // The antennas show their floor in their port labels.
    const std::vector<AcDbObjectId> antennas = devicesNamed(L"天线");
    ASSERT_EQ(antennas.size(), 4u);
    const std::vector<std::wstring> top = attributes(antennas.back());
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [](const std::wstring& a) {
        return a.rfind(L"CODE", 0) != 0 && a.find(L"=ANT0-#4") != std::wstring::npos;
    }));
    // The cables too; the framed floor keeps its own.
    std::vector<int> floors;
    for (const AcDbObjectId& id : entitiesOfType(L"LWPOLYLINE")) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) floors.push_back(static_cast<CKorLine*>(object)->m_nFloor);
        object->CloseDefEntity();
    }
    EXPECT_EQ(floors, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(deviceField(device, &CKorNote::m_nFloor), 1);
}

TEST_F(FloorCopyTest, EmptyRangeCopiesNothing) {
    GUARXTOOLS.SetVar(L"OSMODE", 5);
    const size_t before = entitiesOfType(L"INSERT").size();
    const KorHostRun r = run(join(join({L"mfcopy", L"@set 207 5", L"@set 208 3"}, pickFloor()), {L"@ok"}));
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(entitiesOfType(L"INSERT").size(), before);
    EXPECT_EQ(GUARXTOOLS.GetVar(L"OSMODE"), 5);
}

TEST_F(FloorCopyTest, FromAPickedBasePoint) {
    // Without the upward box OK waits for a base point; ticking the box again
    // and clearing it keeps OK enabled as long as there is a selection.
    const std::filesystem::path png = tempDir() / "floorcopy.png";
    const KorHostRun r = run(join(join({L"mfcopy", L"@check 229 0"}, pickFloor()),
                                  {L"@show", L"@click 228", L"40000,0", L"@show", L"@click 229", L"@show",
                                   L"@click 229", L"@picture " + png.wstring(), L"@show", L"@set 208 2", L"@ok"}));
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(std::filesystem::exists(png));
    std::vector<bool> okEnabled;
    const std::wstring okLine = L"1 default button \"确定\"";
    for (size_t at = r.output.find(okLine); at != std::wstring::npos; at = r.output.find(okLine, at + 1))
        okEnabled.push_back(r.output.compare(at + okLine.size(), 9, L" disabled") != 0);
    EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, true, true})) << r;
    const std::vector<AcDbObjectId> splitters = devicesNamed(L"二功分器");
    ASSERT_EQ(splitters.size(), 3u) << r;
    // Copies from (40000, 0), one floor height apart (interval 0).
    EXPECT_NEAR(position(splitters[1]).x, 46000, 1e-6);
    EXPECT_NEAR(position(splitters[1]).y, 5000, 1e-6);
    EXPECT_NEAR(position(splitters[2]).y, 15000, 1e-6);
}

TEST_F(FloorCopyTest, PickedIntervalIsCutToAWholeNumber) {
    const KorHostRun r = run({L"mfcopy", L"@click 230", L"0,0", L"0,2999.7", L"@show", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"226 edit = \"2999\"")) << r;
}
