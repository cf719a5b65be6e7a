// The command mm: which selections offer which layouts, and the devices and
// connected cables a chosen layout builds beside the connection points.
#include "tests/kor02/tools/tools_fixture.h"

#include "host/dxf/dxffile.h"
#include "host/ed/edcmd.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/tools/combo.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <map>

namespace {

class ComboBuildTest : public ToolsTest {
protected:
    // The ids come back in the order of the given points, so tests can take points[0] as the lower
    // one.
    std::vector<AcDbObjectId> connectionPoints(const std::vector<AcGePoint2d>& at) {
        std::vector<AcDbObjectId> ids;
        for (const AcGePoint2d& p : at) ids.push_back(placeDevice(L"连接点", {p.x, p.y, 0}, 0, 1, 10000));
        return ids;
    }
    KorHostRun mm(const std::vector<std::wstring>& chooser) {
        // The window reaches from x -1000 to 1000 and y -30000 to 30000. Devices on the y axis are
        // picked up, while an obstacle at x 9500 lies outside the selection.
        return run(join(join({L"mm"}, window(-1000, -30000, 1000, 30000)), chooser));
    }
    // Block name -> count of the device blocks in the drawing.
    std::map<std::wstring, int> blocks() {
        std::map<std::wstring, int> out;
        for (const AcDbObjectId& id : entitiesOfType(L"INSERT")) {
            AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
            if (ref) ++out[ref->blockName()];
        }
        return out;
    }
    std::vector<AcDbObjectId> cables() {
        std::vector<AcDbObjectId> out;
        for (const AcDbObjectId& id : entitiesOfType(L"LWPOLYLINE"))
            if (readCable(id).present) out.push_back(id);
        return out;
    }
};

}  // namespace

TEST_F(ComboBuildTest, BuildsASplitterFeedingTwoPoints) {
    const std::vector<AcDbObjectId> points = connectionPoints({{0, 0}, {0, 5000}});
    const KorHostRun r = mm({L"@dblclick 1045"});
    ASSERT_TRUE(r.ok()) << r;
    const std::map<std::wstring, int> made = blocks();
    // Two of the three connection points are the selected ones; the third comes with the layout.
    // Three cables join these three points to the splitter.
    EXPECT_EQ(made, (std::map<std::wstring, int>{{L"连接点", 3}, {L"二功分器", 1}})) << r;
    const std::vector<AcDbObjectId> feeders = cables();
    ASSERT_EQ(feeders.size(), 3u);
    for (const AcDbObjectId& id : feeders) {
        const CableRecord c = readCable(id);
        EXPECT_TRUE(c.startDevice.isValid() && c.endDevice.isValid()) << "both ends linked";
        EXPECT_GE(c.startPort, 0);
        EXPECT_GE(c.endPort, 0);
        // Straight or with one right-angled corner.
        const std::vector<AcGePoint2d> v = vertices(id);
        // Each piece must keep either x or y, within a small tolerance for rounding.
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_TRUE(std::abs(v[i].x - v[i - 1].x) < 1e-6 || std::abs(v[i].y - v[i - 1].y) < 1e-6);
    }
    // Each selected point is fed by a cable now, on its port facing the
    // combination.
    for (const AcDbObjectId& id : points) {
        const DeviceRecord d = readDevice(id);
        int linked = 0;
        for (const DeviceRecord::Port& port : d.ports) {
            if (!port.linked) continue;
            ++linked;
            EXPECT_TRUE(port.cable.isValid());
            // The combination is built to the right of the points, so the port in use must lie
            // right of the point's own position.
            EXPECT_GT(port.position.x, position(id).x);
        }
        EXPECT_EQ(linked, 1);
    }
    // The splitter stands one grid step to the right of the points.
    for (const AcDbObjectId& id : entitiesOfType(L"INSERT")) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        if (ref->blockName() != L"二功分器") continue;
        // The bounds lie 5000 either side of 10000, so the check does not depend on the exact
        // place.
        EXPECT_GT(ref->position().x, 5000);
        EXPECT_LT(ref->position().x, 15000);
        const DeviceRecord d = readDevice(id);
        EXPECT_EQ(d.kind, 2);
        EXPECT_EQ(d.subKind, 8);
    }
}

TEST_F(ComboBuildTest, KeepsTheCableAPointAlreadyHas) {
    const std::vector<AcDbObjectId> points = connectionPoints({{0, 0}, {0, 5000}});
    // A cable from the left into the lower point's left port.
    DeviceRecord lower = readDevice(points[0]);
    // The leftmost port is searched for by position, so the test does not rely on the order in
    // which a connection point lists its ports.
    const auto left = std::min_element(lower.ports.begin(), lower.ports.end(), [](const auto& a, const auto& b) {
        return a.position.x < b.position.x;
    });
    const AcDbObjectId old = makeCable({{-8000, left->position.y}, {left->position.x, left->position.y}});
    // A link is recorded on both sides: the cable names its device and port, and the port names
    // its cable. Both edits are needed for the port to count as taken.
    editCable(old, [&](CKorLine& line) {
        line.m_idEndNote = points[0];
        line.m_nEndPort = static_cast<int>(left - lower.ports.begin());
    });
    editDevice(points[0], [&](CKorNote& note) {
        note.m_arrPorts[static_cast<int>(left - lower.ports.begin())]->m_bLinked = 1;
        note.m_arrPorts[static_cast<int>(left - lower.ports.begin())]->m_idCable = old;
    });
    ASSERT_TRUE(mm({L"@dblclick 1045"}).ok());
    // The layout adds its three cables to the one that was there.
    EXPECT_EQ(cables().size(), 4u);
    EXPECT_EQ(readCable(old).endDevice, points[0]);
    // This replaces the ports that the iterator left points into, so left must not be used from
    // here on.
    lower = readDevice(points[0]);
    for (const DeviceRecord::Port& port : lower.ports) EXPECT_TRUE(port.linked);
}

TEST_F(ComboBuildTest, JoinsOntoTheCableOfAPointWithoutAFreePort) {
    const std::vector<AcDbObjectId> points = connectionPoints({{0, 0}, {0, 5000}});
    // Every port of the lower point is taken, the first by a cable whose
    // record the new piece takes over.
    const DeviceRecord lower = readDevice(points[0]);
    std::vector<AcDbObjectId> old;
    for (size_t i = 0; i < lower.ports.size(); ++i) {
        const AcGePoint3d at = lower.ports[i].position;
        // Each cable comes up from below and starts 1000 further down than the one before, at
        // 8000, then 9000. The far end thus tells which cable was joined.
        old.push_back(makeCable({{at.x, at.y - 8000.0 - 1000.0 * i}, {at.x, at.y}}));
        editCable(old.back(), [&](CKorLine& line) {
            line.m_idEndNote = points[0];
            line.m_nEndPort = static_cast<int>(i);
            // The kind and status serve as marks: a new cable that carries them must have taken
            // them over from an old one.
            line.m_nCableKind = 2;
            line.m_nStatus = 3;
        });
        editDevice(points[0], [&](CKorNote& note) {
            note.m_arrPorts[static_cast<int>(i)]->m_bLinked = 1;
            note.m_arrPorts[static_cast<int>(i)]->m_idCable = old.back();
        });
    }
    const KorHostRun r = mm({L"@dblclick 1045"});
    ASSERT_TRUE(r.ok()) << r;
    // Three new pieces, one of them merged with the first old cable.
    const std::vector<AcDbObjectId> all = cables();
    // Merging replaces two cables with one, hence the minus one: with two old cables, 3 + 2 - 1 =
    // 4.
    EXPECT_EQ(all.size(), 3u + old.size() - 1);
    // The merged cable is a new entity and the old one is gone, so its id no longer leads to a
    // cable record.
    EXPECT_FALSE(readCable(old[0]).present);
    int takenOver = 0;
    for (const AcDbObjectId& id : all) {
        if (std::find(old.begin(), old.end(), id) != old.end()) continue;
        if (cableField(id, &CKorLine::m_nStatus) != 3) continue;
        ++takenOver;
        EXPECT_EQ(cableField(id, &CKorLine::m_nCableKind), 2);
        // It runs from the splitter down to the old cable's far end.
        const std::vector<AcGePoint2d> v = vertices(id);
        // The lower of the two ends is taken because the direction of the merged polyline does not
        // matter. 8000 below the port is where the first old cable began.
        EXPECT_NEAR(std::min(v.front().y, v.back().y), lower.ports[0].position.y - 8000.0, 1e-6);
    }
    EXPECT_EQ(takenOver, 1);
    // Only the audit of the written file needs ezdxf; the checks above have already run when the
    // test is skipped here.
    if (!korEzdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed";
    const auto file = tempDir() / "combination.dxf";
    ASSERT_EQ(korWriteDxf(db(), file, nullptr), Acad::eOk);
    std::string report;
    EXPECT_TRUE(korEzdxfAuditPasses(file, report)) << report;
}

TEST_F(ComboBuildTest, OffersTheLayoutsForTheNumberOfPoints) {
    // Four points and two antennas: the antennas drop out and the eighth
    // four-point layout is there to choose; a ninth is not.
    connectionPoints({{0, 0}, {0, 5000}, {0, 10000}, {0, 15000}});
    placeDevice(L"天线", {0, 20000, 0}, 0, 4, 10000);
    placeDevice(L"天线", {0, -20000, 0}, 0, 4, 10000);
    // 1056 is the slot after the last layout, so the double-click on it chooses nothing and the
    // dialog still needs the Cancel.
    const KorHostRun none = mm({L"@dblclick 1056", L"@cancel"});
    EXPECT_TRUE(cables().empty()) << none;
    const KorHostRun r = mm({L"@dblclick 1055"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(cables().size(), 7u) << r;
    // A block name that is missing from the map reads as 0, so a wrong layout shows up as a failed
    // count.
    EXPECT_EQ(blocks()[L"二功分器"], 1) << r;
    EXPECT_EQ(blocks()[L"向右耦合器"], 2) << r;
}

TEST_F(ComboBuildTest, OtherCountsAndCancelBuildNothing) {
    connectionPoints({{0, 0}});
    // A single point offers no layout, so the command ends without a dialog and needs no answers
    // for one.
    const KorHostRun one = mm({});
    EXPECT_TRUE(one.ok()) << one;
    EXPECT_FALSE(one.contains(L"Dialog")) << one;
    // This point joins the first one in the same drawing, so the next selection holds two points
    // and the dialog does open.
    connectionPoints({{0, 3000}});
    const KorHostRun cancelled = mm({L"@cancel"});
    EXPECT_TRUE(cancelled.ok()) << cancelled;
    // OK without a chosen picture builds nothing either.
    const KorHostRun noChoice = mm({L"@click 1045", L"@ok"});
    EXPECT_TRUE(noChoice.ok()) << noChoice;
    EXPECT_TRUE(cables().empty());
    EXPECT_EQ(blocks()[L"连接点"], 2);
}

TEST_F(ComboBuildTest, APatternThatLostLinksSaysSoAndBuildsNothing) {
    // Its entry and its two links name (1,1), which its cells lack.
    const std::vector<AcDbObjectId> points = connectionPoints({{0, 0}, {0, 5000}});
    korEdAddHostCommand(L"KORCOMBO", L"KORCOMBO", 0, [&points] {
        CComboBuilder builder;
        builder.ParsePattern(L"1;1&1&-1 %1;0&0;0&0;1% 1;1;3!0;0;1 & 1;1;3!0;1;1");
        AcDbObjectIdArray ids;
        for (const AcDbObjectId& id : points) ids.append(id);
        // Starting at -1 makes the printed 0 proof that BuildCombination set the count itself.
        int made = -1;
        builder.BuildCombination(ids, 10000.0, ids, &made);
        acutPrintf(L"\nmade %d", made);
    });
    const KorHostRun r = run({L"KORCOMBO"});
    ASSERT_TRUE(r.ok()) << r;
    // The three links reported are the entry and the two links that name the absent cell.
    EXPECT_TRUE(r.contains(L"\n组合样式有误: 有3条连线指向样式中没有的位置, 未建立组合!")) << r;
    EXPECT_TRUE(r.contains(L"made 0")) << r;
    EXPECT_TRUE(cables().empty());
    EXPECT_EQ(blocks(), (std::map<std::wstring, int>{{L"连接点", 2}}));
}

TEST_F(ComboBuildTest, KeepsClearOfTheDevicesAndCablesAroundIt) {
    // An antenna where the cable to the upper point would turn, and another
    // planner's cable along the row of the lower point.
    connectionPoints({{0, 0}, {0, 4000}});
    // Being outside the selection window, the antenna is only an obstacle and takes no part in
    // choosing the layout.
    const AcDbObjectId antenna = placeDevice(L"天线", {9500, 2000, 0}, 0, 4, 10000);
    const AcDbObjectId other = makeCable({{3000, 0}, {6000, 0}});
    const KorHostRun r = mm({L"@dblclick 1045"});
    ASSERT_TRUE(r.ok()) << r;
    AcDbExtents body;
    {
        AcDbObjectPointer<AcDbBlockReference> ref(antenna, AcDb::kForRead);
        ASSERT_EQ(ref->getGeomExtents(body), Acad::eOk);
    }
    int built = 0;
    for (const AcDbObjectId& id : cables()) {
        // The obstacle cable has a cable record too and would otherwise be tested against itself.
        if (id == other) continue;
        ++built;
        const CableRecord c = readCable(id);
        EXPECT_TRUE(c.startDevice.isValid() && c.endDevice.isValid());
        const std::vector<AcGePoint2d> v = vertices(id);
        for (size_t i = 1; i < v.size(); ++i) {
            const AcGePoint2d a = v[i - 1], b = v[i];
            // Compares the box around the piece with the antenna's extents. For a horizontal or
            // vertical piece that box is the piece itself, and the strict comparisons let a cable
            // touch the edge.
            const bool across = std::max(a.x, b.x) > body.minPoint().x && std::min(a.x, b.x) < body.maxPoint().x &&
                                std::max(a.y, b.y) > body.minPoint().y && std::min(a.y, b.y) < body.maxPoint().y;
            EXPECT_FALSE(across) << "through the antenna: (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
            // Only a piece lying on the row y = 0 can run along the other cable. One from x 0 to
            // 9000 overlaps the stretch from 3000 to 6000; one that ends at 3000 merely touches
            // it.
            const bool along = std::fabs(a.y) < 1e-6 && std::fabs(b.y) < 1e-6 && std::max(a.x, b.x) > 3000 &&
                               std::min(a.x, b.x) < 6000;
            EXPECT_FALSE(along) << "along the other cable: (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
        }
    }
    // Going round the obstacles must not cost a cable, and the count also shows that the loop had
    // pieces to check.
    EXPECT_EQ(built, 3);
}
