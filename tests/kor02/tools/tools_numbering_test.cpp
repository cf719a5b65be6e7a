// Numbering devices in plan order: the reading orders, the line cut
// measured from each line's first device, the groups by kind, floor and
// status, and the settings that number nothing.
#include "tests/kor02/tools/tools_fixture.h"

#include "kor02/model/kornote.h"
#include "kor02/settings/designoptions.h"

#include <algorithm>

namespace {

class NumberingTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        saved[0] = theOptions.m_nCodeOrderMode;
        saved[1] = theOptions.m_isCodeOrderFloor;
        saved[2] = theOptions.m_isCodeOrderStatus;
    }
    void TearDown() override {
        theOptions.m_nCodeOrderMode = saved[0];
        theOptions.m_isCodeOrderFloor = saved[1];
        theOptions.m_isCodeOrderStatus = saved[2];
        ToolsTest::TearDown();
    }
    struct Spot {
        double x, y;
        int floor = 1;
        int status = 0;
        const wchar_t* block = L"天线";
        int kind = 4;
        int subKind = 10000;
    };
    std::vector<AcDbObjectId> place(const std::vector<Spot>& spots) {
        std::vector<AcDbObjectId> ids;
        for (const Spot& s : spots) {
            const AcDbObjectId id = placeDevice(s.block, {s.x, s.y, 0}, 0, s.kind, s.subKind);
            editDevice(id, [&](CKorNote& note) {
                note.m_nFloor = s.floor;
                note.m_nStatus = s.status;
                note.m_nSerial = 0;
            });
            ids.push_back(id);
        }
        return ids;
    }
    std::vector<int> numberAll(const std::vector<AcDbObjectId>& ids) {
        const KorHostRun r = run(join({L"codeor"}, window(-100000, -100000, 100000, 100000)));
        EXPECT_TRUE(r.ok()) << r;
        std::vector<int> serials;
        for (const AcDbObjectId& id : ids) serials.push_back(deviceField(id, &CKorNote::m_nSerial));
        return serials;
    }
    int saved[3] = {};
};

}  // namespace

TEST_F(NumberingTest, ReadingOrders) {
    struct Case {
        int mode;
        std::vector<Spot> spots;
        std::vector<int> serials;
    };
    // A square of four: top-left, top-right, bottom-left, bottom-right.
    const std::vector<Spot> square = {{0, 5000}, {5000, 5000}, {0, 0}, {5000, 0}};
    const Case cases[] = {
        {0, {{0, 0}, {5000, 0}, {0, 5000}}, {2, 3, 1}},
        {0, square, {1, 2, 3, 4}},
        {1, square, {1, 3, 2, 4}},
        {2, square, {2, 1, 4, 3}},
        {3, square, {3, 1, 4, 2}},
        {4, square, {4, 2, 3, 1}},
        {5, square, {4, 3, 2, 1}},
        {6, square, {2, 4, 1, 3}},
        {7, square, {3, 4, 1, 2}},
        // Rows are cut at 1000 from the row's first device.
        {0, {{5000, 0}, {0, 900}}, {2, 1}},
        {0, {{5000, 0}, {0, 1000}}, {2, 1}},
        {0, {{0, 0}, {5000, 1000}}, {2, 1}},
        {0, {{0, 0}, {5000, 900}}, {1, 2}},
        {0, {{0, 1600}, {5000, 800}, {2000, 0}}, {1, 2, 3}},
        {0, {{5000, 1600}, {0, 800}, {2000, 0}}, {2, 1, 3}},
        {1, {{0, 0}, {500, 3000}}, {2, 1}},
        // Outside 0 to 7 nothing is numbered.
        {8, square, {0, 0, 0, 0}},
        {-1, square, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        newDrawing();
        theOptions.m_nCodeOrderMode = c.mode;
        const std::vector<AcDbObjectId> ids = place(c.spots);
        const std::vector<std::wstring> before = attributes(ids[0]);
        EXPECT_EQ(numberAll(ids), c.serials) << "mode " << c.mode << ", first at " << c.spots[0].x << ","
                                             << c.spots[0].y;
        if (c.serials[0] == 0) {
            EXPECT_EQ(attributes(ids[0]), before);
        }
    }
}

TEST_F(NumberingTest, GroupsByKindFloorAndStatus) {
    theOptions.m_nCodeOrderMode = 0;
    const std::vector<Spot> spots = {
        {0, 9000, 1}, {3000, 9000, 2}, {6000, 9000, 1}, {9000, 9000, 2},
        {0, 0, 1, 0, L"向上耦合器", 3, 11}, {3000, 0, 1, 0, L"连接点", 1, 10000},
        {6000, 0, 1, 2}, {9000, 0, 1, 0, L"连接点", 1, 10000},
    };
    struct Case {
        int byFloor, byStatus;
        std::vector<int> serials;
    };
    const Case cases[] = {
        {1, 0, {1, 1, 2, 2, 1, 1, 3, 2}},
        {0, 0, {1, 2, 3, 4, 1, 1, 5, 2}},
        {1, 1, {1, 1, 2, 2, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        newDrawing();
        theOptions.m_isCodeOrderFloor = c.byFloor;
        theOptions.m_isCodeOrderStatus = c.byStatus;
        const std::vector<AcDbObjectId> ids = place(spots);
        EXPECT_EQ(numberAll(ids), c.serials) << c.byFloor << c.byStatus;
        // Each numbered device shows its new code at once: the antenna in
        // its port label, the coupler in its CODE attribute.
        const std::vector<std::wstring> antenna = attributes(ids[2]);
        EXPECT_TRUE(std::any_of(antenna.begin(), antenna.end(), [&](const std::wstring& a) {
            return a.find(L"=ANT" + std::to_wstring(c.serials[2]) + L"-#1") != std::wstring::npos;
        })) << antenna.size();
        const std::vector<std::wstring> coupler = attributes(ids[4]);
        EXPECT_NE(std::find(coupler.begin(), coupler.end(), L"CODE=T1-#1"), coupler.end());
    }
}
