// The property commands on selections: what each sets, what it counts and
// prints, what a cancelled question leaves, and the display switches.
#include "tests/kor02/tools/tools_fixture.h"

#include "host/db/dbtables.h"
#include "kor01/arxtools.h"
#include "kor02/model/korclasses.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include <algorithm>

namespace {

class PropCommandsTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        splitter = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
        antenna = placeDevice(L"天线", {6000, 0, 0}, 0, 4, 10000);
        for (int i = 0; i < 3; ++i) cables.push_back(makeCable({{-3000.0, 3000.0 + 1000 * i}, {9000.0, 3000.0 + 1000 * i}}));
    }
    KorHostRun command(const std::vector<std::wstring>& answers, const wchar_t* name) {
        return run(join(join({name}, window(-20000, -20000, 20000, 20000)), answers));
    }
    // A medium line among the selected objects.
    AcDbObjectId mediumLine() {
        AcGePoint3dArray points;
        points.append(AcGePoint3d(-2000, -3000, 0));
        points.append(AcGePoint3d(2000, -3000, 0));
        const AcDbObjectId id = GUARXTOOLS.MakePolyline(points);
        CKorJzLine medium;
        medium.SetSafeName(id);
        EXPECT_EQ(medium.UpdateXdata(), Acad::eOk);
        return id;
    }
    static bool hasTagged(const std::vector<std::wstring>& attrs, const std::wstring& prefix) {
        return std::any_of(attrs.begin(), attrs.end(), [&](const std::wstring& a) { return a.rfind(prefix, 0) == 0; });
    }
    AcDbObjectId splitter, antenna;
    std::vector<AcDbObjectId> cables;
};

}  // namespace

TEST_F(PropCommandsTest, FloorOfDevicesAndCables) {
    const KorHostRun r = command({L"5"}, L"mmf");
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"成功设置2个器件和3条溃线的楼层")) << r;
    for (const AcDbObjectId& id : cables) EXPECT_EQ(cableField(id, &CKorLine::m_nFloor), 5);
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_nFloor), 5);
    const std::vector<std::wstring> shown = attributes(splitter);
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"CODE=PS0-#5"), shown.end());
    // The antenna shows its code in its port label, not in a CODE attribute.
    const std::vector<std::wstring> ant = attributes(antenna);
    EXPECT_FALSE(std::any_of(ant.begin(), ant.end(), [](const std::wstring& a) { return a.rfind(L"CODE=ANT", 0) == 0; }));
    EXPECT_TRUE(std::any_of(ant.begin(), ant.end(), [](const std::wstring& a) { return a.find(L"=ANT0-#5") != std::wstring::npos; }));
    // A cancelled question changes nothing and prints nothing.
    const KorHostRun cancelled = command({L"*CANCEL*"}, L"mmf");
    EXPECT_FALSE(cancelled.contains(L"成功设置"));
    EXPECT_EQ(cableField(cables[0], &CKorLine::m_nFloor), 5);
}

TEST_F(PropCommandsTest, StatusCountsOnlyCablesAndDevices) {
    mediumLine();
    struct Case {
        const wchar_t* answer;
        long status;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"w", 4, L"成功设置2个器件和3条溃线的状态为移位"},
        {L"", 0, L"成功设置2个器件和3条溃线的状态为新增"},
        {L"Y", 2, L"成功设置2个器件和3条溃线的状态为原有"},
    };
    for (const Case& c : cases) {
        const KorHostRun r = command({c.answer}, L"mst");
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_TRUE(r.contains(c.message)) << r;
        EXPECT_EQ(cableField(cables[2], &CKorLine::m_nStatus), c.status);
        EXPECT_EQ(deviceField(antenna, &CKorNote::m_nStatus), c.status);
    }
}

TEST_F(PropCommandsTest, LabelPositionAndDistance) {
    mediumLine();
    struct Case {
        std::vector<std::wstring> answers;
        int position;
        double distance;
    };
    const Case cases[] = {
        {{L"M"}, 0, 2000.0},
        {{L"n"}, 1, 2000.0},
        {{L"S", L"1500"}, 2, 1500.0},
        {{L"", L""}, 3, 2000.0},
        {{L"E", L"700"}, 3, 700.0},
    };
    for (const Case& c : cases) {
        const KorHostRun r = command(c.answers, L"mld");
        ASSERT_TRUE(r.ok()) << r;
        // Every selected object is counted, the medium line too.
        EXPECT_TRUE(r.contains(L"成功设置4条溃线的标注位置")) << r;
        EXPECT_EQ(cableField(cables[1], &CKorLine::m_nLabelPos), c.position);
        EXPECT_DOUBLE_EQ(cableField(cables[1], &CKorLine::m_dLabelDist), c.distance);
        EXPECT_TRUE(cableField(cables[1], &CKorLine::m_idLabel).isValid());
    }
    // Escape at the distance question changes nothing.
    const KorHostRun r = command({L"S", L"*CANCEL*"}, L"mld");
    EXPECT_FALSE(r.contains(L"成功设置"));
    EXPECT_EQ(cableField(cables[1], &CKorLine::m_nLabelPos), 3);
    EXPECT_DOUBLE_EQ(cableField(cables[1], &CKorLine::m_dLabelDist), 700.0);
}

TEST_F(PropCommandsTest, CableKindAndStyle) {
    const struct {
        const wchar_t* answer;
        long kind;
        const wchar_t* layer;
    } cases[] = {{L"78", 1, L"78线"}, {L"T", 2, L"跳线"}, {L"", 0, L"12线"}};
    mediumLine();
    for (const auto& c : cases) {
        const KorHostRun r = command({c.answer}, L"mlt");
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_TRUE(r.contains(L"成功设置4条溃线的线型")) << r;
        EXPECT_EQ(cableField(cables[0], &CKorLine::m_nCableKind), c.kind);
        AcDbObjectPointer<AcDbPolyline> pline(cables[0], AcDb::kForRead);
        EXPECT_EQ(std::wstring(pline->layer()), c.layer);
    }
}

TEST_F(PropCommandsTest, LevelDisplay) {
    // No linked cable: sdp keeps the device's levels hidden.
    editDevice(splitter, [](CKorNote& note) { note.m_bShowLevels = 0; });
    const std::vector<std::wstring> before = attributes(splitter);
    editCable(cables[0], [](CKorLine& line) { line.m_bShowLoss = 0; });
    ASSERT_TRUE(command({}, L"sdp").ok());
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowLevels), 0);
    EXPECT_EQ(attributes(splitter), before);
    EXPECT_EQ(cableField(cables[0], &CKorLine::m_bShowLoss), 1);

    // A port linked to a cable shows its levels again, once.
    editDevice(splitter, [&](CKorNote& note) {
        note.m_bShowLevels = 1;
        note.m_arrPorts.first()->m_bLinked = 1;
        note.m_arrPorts.first()->m_idCable = cables[0];
        note.m_arrPorts.first()->AddLevel(0, 12.0);
    });
    ASSERT_TRUE(command({}, L"hdp").ok());
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowLevels), 0);
    EXPECT_EQ(cableField(cables[1], &CKorLine::m_bShowLoss), 0);
    const std::vector<std::wstring> hidden = attributes(splitter);
    EXPECT_FALSE(std::any_of(hidden.begin(), hidden.end(), [](const std::wstring& a) { return a.find(L"12.0") != std::wstring::npos; }));
    ASSERT_TRUE(command({}, L"sdp").ok());
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowLevels), 1);
    const std::vector<std::wstring> shown = attributes(splitter);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::wstring& a) { return a.find(L"12.0") != std::wstring::npos; }), 1);
    ASSERT_TRUE(command({}, L"sdp").ok());
    EXPECT_EQ(attributes(splitter), shown);
}

TEST_F(PropCommandsTest, CodeAndTypeDisplay) {
    ASSERT_TRUE(hasTagged(attributes(splitter), L"CODE="));
    ASSERT_TRUE(command({}, L"hcode").ok());
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowCode), 0);
    EXPECT_FALSE(hasTagged(attributes(splitter), L"CODE="));
    const std::vector<std::wstring> antennaAttributes = attributes(antenna);
    EXPECT_FALSE(std::any_of(antennaAttributes.begin(), antennaAttributes.end(),
                             [](const std::wstring& a) { return a.find(L"ANT") != std::wstring::npos; }));
    ASSERT_TRUE(command({}, L"scode").ok());
    EXPECT_TRUE(hasTagged(attributes(splitter), L"CODE="));
    EXPECT_EQ(deviceField(antenna, &CKorNote::m_bShowCode), 1);

    // The antenna only takes the type flag; other kinds their TYPE text.
    const std::vector<std::wstring> antennaBefore = attributes(antenna);
    ASSERT_TRUE(command({}, L"htype").ok());
    EXPECT_EQ(deviceField(antenna, &CKorNote::m_bShowType), 0);
    EXPECT_EQ(attributes(antenna), antennaBefore);
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowType), 0);
    EXPECT_FALSE(hasTagged(attributes(splitter), L"TYPE="));
    ASSERT_TRUE(command({}, L"stype").ok());
    EXPECT_EQ(deviceField(antenna, &CKorNote::m_bShowType), 1);
    EXPECT_FALSE(hasTagged(attributes(antenna), L"TYPE="));
    EXPECT_EQ(deviceField(splitter, &CKorNote::m_bShowType), 1);
}

TEST_F(PropCommandsTest, GainLayerSwitch) {
    // Without the layer both do nothing.
    EXPECT_TRUE(run({L"hzymap"}).ok());
    ASSERT_EQ(GUARXTOOLS.addNewLayer(L"增益图形"), Acad::eOk);
    AcDbObjectId layerId;
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbLayerTableRecord::desc(), L"增益图形", layerId), Acad::eOk);
    auto isOff = [&] {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(layerId, AcDb::kForRead);
        return layer->isOff();
    };
    ASSERT_TRUE(run({L"hzymap"}).ok());
    EXPECT_TRUE(isOff());
    ASSERT_TRUE(run({L"szymap"}).ok());
    EXPECT_FALSE(isOff());
}
