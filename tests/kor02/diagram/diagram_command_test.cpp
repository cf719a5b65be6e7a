// The commands ptos and s2p on small plans of library devices: where the
// diagram's blocks and branches land, what the diagram cables carry, the
// twin ids, several sources one above the other, the branch shapes of each
// mode, and the numbers and levels brought back to the plan.
#include "kor02/diagram/branches.h"
#include "kor02/settings/designoptions.h"
#include "tests/kor02/placement/cables_fixture.h"
#include "tests/support/korspawn.h"

#include "host/db/database.h"
#include "host/dxf/dxffile.h"
#include "host/render/render.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace cabletest;

namespace {

// The names follow the plan, not the diagram. In the diagrams tested below, the upper antenna's
// twin sits on the lowest row and the lower antenna's twin above it.
struct Plan {
    AcDbObjectId source, splitter, upper, lower;
    AcDbObjectId feed, toUpper, toLower;
};

class DiagramCommandTest : public CablesTest {
protected:
    void SetUp() override {
        CablesTest::SetUp();
        // theOptions is shared by the whole program, so the values a test changes are kept here
        // and put back in TearDown.
        m_mode = theOptions.m_nSysMode;
        m_xx = theOptions.m_dXx;
        m_yy = theOptions.m_dYy;
    }
    void TearDown() override {
        theOptions.m_nSysMode = m_mode;
        theOptions.m_dXx = m_xx;
        theOptions.m_dYy = m_yy;
        CablesTest::TearDown();
    }

    // Source at (0, y), a two-way splitter at (5000, y), antennas above
    // and below on the right.
    Plan splitterPlan(double y = 0.0) {
        Plan p;
        // The two numbers after the block name are the device's kind and sub-kind; the splitter's
        // 2 and 8 are checked again on its twin.
        p.source = place(L"信号源", 0, 0, {0, y, 0});
        p.splitter = place(L"二功分器", 2, 8, {5000, y, 0});
        p.upper = place(L"天线", 4, 10000, {10000, y + 2000, 0});
        p.lower = place(L"天线", 4, 10000, {10000, y - 2000, 0});
        // Cables end at port positions, not always at a block's insertion point. The splitter at x
        // 5000 takes its feed at 4700 and gives its outputs at 5300, 100 above and below the
        // middle. Moving a device without its cable ends would break the link.
        p.feed = cable({{0, y}, {4700, y}});
        p.toUpper = cable({{5300, y + 100}, {8000, y + 100}, {8000, y + 2000}, {10000, y + 2000}});
        p.toLower = cable({{5300, y - 100}, {8000, y - 100}, {8000, y - 2000}, {10000, y - 2000}});
        return p;
    }

    // ptos choosing the sources in the window, diagram at the point.
    KorHostRun ptos(const std::wstring& from, const std::wstring& to, const std::wstring& at) {
        // The answers are given in the order of the questions: the selection window with its two
        // corners, an empty line that ends the selection, then the diagram's point.
        return run({L"ptos", L"C", from, to, L"", at});
    }

    // The link is kept on the plan device, so this returns the twin from the latest ptos run. A
    // device that cannot be opened gives a null id.
    static AcDbObjectId twinOf(AcDbObjectId planDevice) {
        Opened<CKorNote> note = openDevice(planDevice);
        return note ? note->m_idDiagramCopy : AcDbObjectId();
    }
    static AcGePoint3d positionOf(AcDbObjectId block) {
        AcDbObjectPointer<AcDbBlockReference> ref(block, AcDb::kForRead);
        // The far-off point makes a position check fail with a readable difference when the block
        // cannot be opened.
        return ref ? ref->position() : AcGePoint3d(1e99, 1e99, 0);
    }
    // This relies on entitiesOf listing later entities after earlier ones, so that whatever
    // follows the old count is new.
    static std::vector<AcDbObjectId> newer(const std::vector<AcDbObjectId>& all, size_t before) {
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

private:
    int m_mode = 0;
    double m_xx = 0, m_yy = 0;
};

void expectNear(const AcGePoint3d& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

TEST_F(DiagramCommandTest, DrawsTheSplitterPlanAsADiagram) {
    const Plan p = splitterPlan();
    {
        // The block closes the cable again before ptos has to read it. The numbers differ from one
        // another, so a field copied into the wrong place shows up in the checks at the end.
        Opened<CKorLine> plan = openCable(p.toLower, 2);
        ASSERT_TRUE(plan);
        plan->m_nCableKind = 1;
        plan->m_nStatus = 2;
        plan->m_nFloor = 4;
        plan->m_nDecimals = 2;
        plan->m_nExtra = 9;
        plan->m_dExtra = 1.5;
    }
    // The plan has blocks and polylines of its own. The counts taken before the command let
    // newer() pick out the ones the diagram added.
    const size_t plines = entitiesOf(AcDbPolyline::desc()).size();
    const size_t blocks = entitiesOf(AcDbBlockReference::desc()).size();
    // The window holds the source alone. The splitter and the antennas enter the diagram because
    // the command follows the cables from there.
    const KorHostRun r = ptos(L"-10,-10", L"10,10", L"0,-20000");
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(r.output.find(L"找不到"), std::wstring::npos) << r;

    const std::vector<AcDbObjectId> diagramBlocks = newer(entitiesOf(AcDbBlockReference::desc()), blocks);
    const std::vector<AcDbObjectId> branches = newer(entitiesOf(AcDbPolyline::desc()), plines);
    ASSERT_EQ(diagramBlocks.size(), 4u);
    ASSERT_EQ(branches.size(), 3u);

    // Up mode: the splitter 100 (its port depth) above its lower child's
    // row, the source on the splitter's row at the picked x.
    expectNear(positionOf(twinOf(p.source)), 0, -19900, "source");
    // Columns are 6000 apart and the pick lies 2000 into the first one, so the splitter lands at 0
    // - 2000 + 6000 = 4000 and the antennas at 10000. The lowest row is the picked y of -20000;
    // the second leaf is 1000 higher.
    expectNear(positionOf(twinOf(p.splitter)), 4000, -19900, "splitter");
    expectNear(positionOf(twinOf(p.upper)), 10000, -20000, "first output's antenna");
    expectNear(positionOf(twinOf(p.lower)), 10000, -19000, "second output's antenna");
    for (AcDbObjectId plan : {p.source, p.splitter, p.upper, p.lower}) {
        EXPECT_NE(std::find(diagramBlocks.begin(), diagramBlocks.end(), twinOf(plan)), diagramBlocks.end());
    }
    {
        Opened<CKorNote> twin = openDevice(twinOf(p.splitter));
        ASSERT_TRUE(twin);
        EXPECT_EQ(twin->m_nKind, 2);
        EXPECT_EQ(twin->m_nSubKind, 8);
    }
    // Every diagram block takes its own diagram cables, the splitter too
    // (its stepped branch turns inside the block).
    for (AcDbObjectId plan : {p.source, p.splitter, p.upper, p.lower}) {
        // The links are tested from the twin's side: every port must hold a cable that was drawn
        // in this run, not the plan cable of its original.
        Opened<CKorNote> twin = openDevice(twinOf(plan));
        Opened<CKorNote> planNote = openDevice(plan);
        ASSERT_TRUE(twin && planNote);
        ASSERT_EQ(twin->m_arrPorts.length(), planNote->m_arrPorts.length());
        for (int i = 0; i < twin->m_arrPorts.length(); ++i) {
            SCOPED_TRACE("port " + std::to_string(i));
            EXPECT_TRUE(twin->m_arrPorts[i]->m_bLinked);
            EXPECT_NE(std::find(branches.begin(), branches.end(), twin->m_arrPorts[i]->m_idCable), branches.end());
        }
    }
    {
        // The splitter's upper port takes the branch to the upper row.
        Opened<CKorNote> splitterTwin = openDevice(twinOf(p.splitter));
        Opened<CKorLine> branch = openCable(splitterTwin->m_arrPorts[1]->m_idCable);
        ASSERT_TRUE(branch);
        // Both ends of the link are checked: the port names the branch, and the branch names the
        // splitter's twin, port 1 and the antenna's twin.
        EXPECT_EQ(branch->m_idStartNote, twinOf(p.splitter));
        EXPECT_EQ(branch->m_nStartPort, 1);
        EXPECT_EQ(branch->m_idEndNote, twinOf(p.lower));
        const std::vector<AcGePoint3d> vertices = verticesOf(splitterTwin->m_arrPorts[1]->m_idCable);
        expectNear(vertices.front(), splitterTwin->m_arrPorts[1]->m_ptPos.x, splitterTwin->m_arrPorts[1]->m_ptPos.y,
                   "branch starts at the port");
    }
    EXPECT_EQ(layerOf(twinOf(p.splitter)), L"功分器");

    // Each branch is a cable standing for its plan cable.
    for (AcDbObjectId branch : branches) {
        Opened<CKorLine> line = openCable(branch);
        ASSERT_TRUE(line);
        // A branch does not take its length from its drawn size. It carries a fixed length, copied
        // from the shown length of the plan cable.
        EXPECT_EQ(line->m_bProportional, 0);
        EXPECT_EQ(line->m_nLabelPos, 3);
        EXPECT_EQ(line->m_nLabelSide, 0);
        EXPECT_DOUBLE_EQ(line->m_dLabelDist, 3000.0);
    }
    // The first branch is the source's; its length is the feed's shown length.
    Opened<CKorLine> feed = openCable(p.feed);
    Opened<CKorLine> first = openCable(branches[0]);
    ASSERT_TRUE(feed && first);
    EXPECT_DOUBLE_EQ(first->m_dFixLength, feed->m_dShowLength);
    // The source may be at either end of the branch, so the test does not depend on the direction
    // in which it was drawn.
    EXPECT_TRUE(first->m_idStartNote == twinOf(p.source) || first->m_idEndNote == twinOf(p.source));

    // The branch to the lower antenna's twin carries its plan cable's kind,
    // status, floor, decimals and reserve fields.
    Opened<CKorNote> lowerTwin = openDevice(twinOf(p.lower));
    ASSERT_TRUE(lowerTwin);
    // An antenna has its cable at port 0, which leads from the twin to the branch that stands for
    // toLower.
    const AcDbObjectId branch = lowerTwin->m_arrPorts[0]->m_idCable;
    Opened<CKorLine> copied = openCable(branch);
    Opened<CKorLine> plan = openCable(p.toLower);
    ASSERT_TRUE(copied && plan);
    EXPECT_EQ(copied->m_nCableKind, 1);
    EXPECT_EQ(copied->m_nStatus, 2);
    EXPECT_EQ(copied->m_nFloor, 4);
    EXPECT_EQ(copied->m_nDecimals, 2);
    EXPECT_EQ(copied->m_nExtra, 9);
    EXPECT_DOUBLE_EQ(copied->m_dExtra, 1.5);
    EXPECT_DOUBLE_EQ(copied->m_dFixLength, plan->m_dShowLength);
    EXPECT_EQ(layerOf(branch), L"78线");
}

TEST_F(DiagramCommandTest, SecondRunRepointsTheTwinsAndSourcesStack) {
    const Plan a = splitterPlan();
    // The second plan lies 8000 lower and joins its source directly to one antenna, so its chain
    // is one device shorter than the first.
    const AcDbObjectId source2 = place(L"信号源", 0, 0, {0, -8000, 0});
    const AcDbObjectId antenna2 = place(L"天线", 4, 10000, {10000, -8000, 0});
    cable({{0, -8000}, {10000, -8000}});

    // The window reaches from y -8010 to 10 and so takes in both sources in one run.
    ASSERT_TRUE(ptos(L"-10,-8010", L"10,10", L"0,-20000").ok());
    const AcDbObjectId firstTwin = twinOf(a.source);
    // Selection order is drawing order here: the splitter plan first.
    const AcGePoint3d highest = positionOf(twinOf(a.lower));
    // The second diagram starts one row of 1000 above the top leaf of the first: -19000 gives
    // -18000.
    expectNear(positionOf(twinOf(antenna2)), highest.x, highest.y + 1000, "second diagram's lowest leaf");
    // The leaves line up on the right at x 10000, so the shorter chain starts further right, at
    // 10000 - 6000 + 2000 = 6000.
    expectNear(positionOf(twinOf(source2)), highest.x - 6000 + 2000, highest.y + 1000, "second source");

    // This window takes the first source alone. Its plan devices must now name the new blocks, and
    // the source sits at y 100 because the splitter's row is 100 above the picked point.
    ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"50000,0").ok());
    EXPECT_NE(twinOf(a.source), firstTwin);
    expectNear(positionOf(twinOf(a.source)), 50000, 100, "source of the newer diagram");
}

TEST_F(DiagramCommandTest, NoSourceOrNoPointDrawsNothing) {
    splitterPlan();
    const size_t plines = entitiesOf(AcDbPolyline::desc()).size();
    // This window lies close to the plan but holds no device, so the selection ends without a
    // source. The next run does find the source, and its question for the point is cancelled.
    KorHostRun r = run({L"ptos", L"W", L"-400,-300", L"-200,-200", L""});
    EXPECT_TRUE(r.ok()) << r;
    r = run({L"ptos", L"W", L"-10,-10", L"10,10", L"", L"*CANCEL*"});
    EXPECT_EQ(entitiesOf(AcDbPolyline::desc()).size(), plines);
}

TEST_F(DiagramCommandTest, RowsAndBranchesByMode) {
    struct Case {
        // The number of vertices tells the branch shapes apart: a stepped branch leaves the port
        // sideways and turns twice, giving 4; a dropped one goes straight up or down from its
        // start and turns once, giving 3.
        int mode;
        double splitterY, firstY, secondY;
        size_t higherBranchVertices;
    };
    // In modes 1 and 2 the splitter's 500 is the middle of the rows 0 and 1000. In mode 3 the rows
    // are only 200 apart, so the middle is 100.
    const Case cases[] = {
        {0, 100, 0, 1000, 4},    // 100 (the port depth) above the lower child
        {1, 500, 0, 1000, 4},    // centred, stepped branches
        {2, 500, 0, 1000, 3},    // centred, dropped branches
        {3, 100, 0, 200, 3},     // children spread like the splitter's outputs
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode));
        // Each mode starts from an empty drawing, so the window finds one source and no blocks of
        // an earlier diagram.
        newDrawing();
        theOptions.m_nSysMode = k.mode;
        const Plan p = splitterPlan();
        const size_t plines = entitiesOf(AcDbPolyline::desc()).size();
        // The source point lands on the pick: with the pick at one third of
        // a column the diagram keeps its own coordinates.
        ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"2000,0").ok());
        expectNear(positionOf(twinOf(p.splitter)), 6000, k.splitterY, "splitter");
        expectNear(positionOf(twinOf(p.source)), 2000, k.splitterY, "source");
        expectNear(positionOf(twinOf(p.upper)), 12000, k.firstY, "first output's antenna");
        expectNear(positionOf(twinOf(p.lower)), 12000, k.secondY, "second output's antenna");
        const std::vector<AcDbObjectId> branches = newer(entitiesOf(AcDbPolyline::desc()), plines);
        ASSERT_EQ(branches.size(), 3u);
        // The splitter's higher branch (drawn first) ends at the antenna.
        const std::vector<AcGePoint3d> higher = verticesOf(branches[1]);
        ASSERT_EQ(higher.size(), k.higherBranchVertices);
        expectNear(higher.back(), 12000, k.secondY, "end of the higher branch");
    }
}

TEST_F(DiagramCommandTest, UnknownModeDrawsNoThroughBranchButBlocksAndSides) {
    // 7 is none of the modes tested above. Branches that run straight on depend on the mode, while
    // side branches and blocks are drawn without regard to it.
    theOptions.m_nSysMode = 7;
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    place(L"向上耦合器", 3, 11, {5000, 0, 0});
    const AcDbObjectId coupled = place(L"天线", 4, 10000, {5000, 3000, 0});
    place(L"天线", 4, 10000, {10000, 0, 0});
    cable({{0, 0}, {4700, 0}});
    cable({{5300, 0}, {10000, 0}});
    // This cable starts at the coupler's side port, 150 above its middle; the other two use the
    // ports at 4700 and 5300.
    cable({{5000, 150}, {5000, 3000}});
    const size_t plines = entitiesOf(AcDbPolyline::desc()).size();
    const size_t blocks = entitiesOf(AcDbBlockReference::desc()).size();
    ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"0,-20000").ok());
    const std::vector<AcDbObjectId> branches = newer(entitiesOf(AcDbPolyline::desc()), plines);
    // Three plan cables give one branch here: the two along the main line are left out, yet all
    // four devices still get their blocks.
    ASSERT_EQ(branches.size(), 1u);  // the coupler's side branch only
    EXPECT_EQ(newer(entitiesOf(AcDbBlockReference::desc()), blocks).size(), 4u);
    EXPECT_TRUE(openCable(branches[0]));
    const std::vector<AcGePoint3d> side = verticesOf(branches[0]);
    ASSERT_EQ(side.size(), 3u);
    const AcGePoint3d twin = positionOf(twinOf(coupled));
    expectNear(side[2], twin.x, twin.y, "side branch ends at the coupled antenna");
    // The turning point is already on the antenna's row, so the last leg is level.
    EXPECT_NEAR(side[1].y, twin.y, 1e-6);
    EXPECT_TRUE(twinOf(source).isValid());
}

TEST_F(DiagramCommandTest, BranchTablesOfTheThreeStyles) {
    // The tables are fixed numbers, so the column width must not depend on the option's current
    // value.
    theOptions.m_dXx = 6000.0;
    struct Case {
        int style;  // 0 up, 1 symmetric, 2 narrow
        // The rows run from the highest output to the lowest and are given before the offset is
        // added. Row 1500 with the offset's 500 ends at y 2000.
        std::vector<double> childRows;
        std::vector<std::vector<AcGePoint2d>> branches;
    };
    // In the first table the ports lie 200 and 100 above and below the offset's y of 500. The
    // outer branches turn at x 1180, the inner ones at 1380. With the turns exchanged, the inner
    // branch climbing from 600 to 1000 would cross the outer one at 700. A single output is a
    // straight line: the up style puts it on the child's row, -1000 + 500 = -500, the symmetric
    // style on the offset's own 500.
    const Case cases[] = {
        {1, {1500, 500, -500, -1500},
         {{{1000, 700}, {1180, 700}, {1180, 2000}, {7000, 2000}},
          {{1000, 600}, {1380, 600}, {1380, 1000}, {7000, 1000}},
          {{1000, 400}, {1380, 400}, {1380, 0}, {7000, 0}},
          {{1000, 300}, {1180, 300}, {1180, -1000}, {7000, -1000}}}},
        {0, {-1000}, {{{1000, -500}, {7000, -500}}}},
        {1, {-1000}, {{{1000, 500}, {7000, 500}}}},
        {0, {1000, 0, -1000},
         {{{1000, 700}, {1180, 700}, {1180, 1500}, {7000, 1500}},
          {{1000, 600}, {1380, 600}, {1380, 500}, {7000, 500}},
          {{1000, -500}, {7000, -500}}}},
        {2, {1000, 0, -1000},
         {{{1000, 600}, {1000, 1500}, {7000, 1500}}, {{1000, 500}, {7000, 500}}, {{1000, 400}, {1000, -500}, {7000, -500}}}},
        {2, {1500, 500, -500, -1500},
         {{{1000, 700}, {1000, 2000}, {7000, 2000}},
          {{1000, 600}, {1060, 600}, {1060, 1000}, {7000, 1000}},
          {{1000, 400}, {1060, 400}, {1060, 0}, {7000, 0}},
          {{1000, 300}, {1000, -1000}, {7000, -1000}}}},
        {0, {4, 3, 2, 1, 0}, {}},  // five outputs: nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("style " + std::to_string(k.style) + ", " + std::to_string(k.childRows.size()) + " outputs");
        SysDevice device;
        // The vectors get their full size at once because links and ports point at each other's
        // elements; growing one later would move them and leave those pointers dangling.
        std::vector<SysPort> outputs(k.childRows.size()), inputs(k.childRows.size());
        std::vector<SysLink> links(k.childRows.size());
        std::vector<SysPort*> list;
        for (size_t i = 0; i < outputs.size(); ++i) {
            outputs[i].kind = kSysPortThrough;
            outputs[i].farPosition = AcGePoint2d(6000, k.childRows[i]);
            links[i] = {AcDbObjectId(), &outputs[i], &inputs[i]};
            // Both ports refer back to their link, so the drawing function, which is given only
            // the outputs, can also reach the far input port.
            outputs[i].link = inputs[i].link = &links[i];
            list.push_back(&outputs[i]);
        }
        std::vector<DiagramCableRecord*> records;
        const AcGePoint2d offset(1000, 500);
        // The drawing functions append one record per branch to the list, in the order of the
        // outputs; the comparisons below use the same index for both.
        if (k.style == 0) DrawBranchesUp(&device, list, offset, records);
        if (k.style == 1) DrawBranchesSymmetric(&device, list, offset, records);
        if (k.style == 2) DrawBranchesNarrow(&device, list, offset, records);
        ASSERT_EQ(records.size(), k.branches.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(outputs[i].diagramPolyline, records[i]->diagramPolyline);
            // The new polyline is stored at both ends of the link, so it can be found from the
            // device on either side.
            EXPECT_EQ(inputs[i].diagramPolyline, records[i]->diagramPolyline);
            const std::vector<AcGePoint3d> got = verticesOf(records[i]->diagramPolyline);
            ASSERT_EQ(got.size(), k.branches[i].size()) << "branch " << i;
            for (size_t v = 0; v < got.size(); ++v) expectNear(got[v], k.branches[i][v].x, k.branches[i][v].y, "vertex");
            // The functions hand over plain pointers, and the caller has to delete them.
            delete records[i];
        }
        if (k.branches.empty()) {
            // More outputs than the style has a table for draw nothing, and the ports must not
            // name a polyline either.
            for (const SysPort& output : outputs) EXPECT_TRUE(output.diagramPolyline.isNull());
        }
    }
}

TEST_F(DiagramCommandTest, PlanUpdateCopiesNumbersFloorsAndLevels) {
    const Plan p = splitterPlan();
    ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"0,-20000").ok());
    {
        // The twin is changed in a block of its own, so that it is closed again before s2p opens
        // it.
        Opened<CKorNote> twin = openDevice(twinOf(p.splitter), 2);
        ASSERT_TRUE(twin);
        twin->m_nSerial = 7;
        twin->m_nFloor = 3;
        for (CKorPort* port : twin->m_arrPorts) {
            // The port holds its levels as plain pointers, and cutting the list's length does not
            // free them. Clearing the list first also leaves the two levels added below as the
            // only ones in the twin.
            for (PortLevel* level : port->m_arrLevels) delete level;
            port->m_arrLevels.setLogicalLength(0);
        }
        twin->m_arrPorts[1]->AddLevel(0, 21.5);
        twin->m_arrPorts[1]->AddLevel(3, 19.0);
    }
    {
        Opened<CKorNote> plan = openDevice(p.splitter, 2);
        ASSERT_TRUE(plan);
        // This level has no match in the twin, whose port 0 was emptied. It must disappear, which
        // shows that the plan's list is replaced and not merged.
        plan->m_arrPorts[0]->AddLevel(0, 40.0);
    }
    // The window surrounds the splitter at (5000, 0), and s2p updates the selected devices from
    // their twins.
    const KorHostRun r = run({L"s2p", L"C", L"4990,-10", L"5010,10", L""});
    ASSERT_TRUE(r.ok()) << r;
    Opened<CKorNote> plan = openDevice(p.splitter);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->m_nSerial, 7);
    EXPECT_EQ(plan->m_nFloor, 3);
    EXPECT_TRUE(plan->m_arrPorts[0]->m_arrLevels.isEmpty());
    ASSERT_EQ(plan->m_arrPorts[1]->m_arrLevels.length(), 2);
    EXPECT_EQ(plan->m_arrPorts[1]->m_arrLevels[1]->m_nNetwork, 3);
    EXPECT_DOUBLE_EQ(plan->m_arrPorts[1]->m_arrLevels[1]->m_dLevel, 19.0);
    // The visible code is made again from the new numbers: serial 7 and floor 3 give PS7-#3.
    EXPECT_EQ(attributeText(p.splitter, L"CODE"), L"PS7-#3");

    // A twin with another port count gives its number and floor only.
    {
        Opened<CKorNote> source = openDevice(p.source, 2);
        ASSERT_TRUE(source);
        // The source has fewer ports than the splitter's twin, so its levels cannot be matched
        // port by port. The added level serves as a mark that the list was left alone.
        source->m_idDiagramCopy = twinOf(p.splitter);
        source->m_arrPorts[0]->AddLevel(5, 12.0);
    }
    // The splitter is still open for reading from the checks above and is closed before the next
    // command runs.
    plan.reset();
    ASSERT_TRUE(run({L"s2p", L"C", L"-10,-10", L"10,10", L""}).ok());
    {
        Opened<CKorNote> source = openDevice(p.source);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->m_nSerial, 7);
        EXPECT_EQ(source->m_nFloor, 3);
        // The source's eight preset levels and the one added stay.
        ASSERT_EQ(source->m_arrPorts[0]->m_arrLevels.length(), 9);
        EXPECT_DOUBLE_EQ(source->m_arrPorts[0]->m_arrLevels.last()->m_dLevel, 12.0);
    }

    // Nothing selected, or a device without a diagram: nothing printed.
    const KorHostRun none = run({L"s2p", L"W", L"-90000,-90000", L"-80000,-80000", L""});
    EXPECT_TRUE(none.ok()) << none;
    const AcDbObjectId alone = place(L"天线", 4, 10000, {30000, 0, 0});
    EXPECT_TRUE(run({L"s2p", L"C", L"29990,-10", L"30010,10", L""}).ok());
    // s2p only copies from an existing twin; it does not create one for a device that has none.
    EXPECT_FALSE(twinOf(alone).isValid());
}

// Each twin carries its plan device's serial number and floor and shows
// the code they make, so s2p with nothing changed changes nothing.
TEST_F(DiagramCommandTest, TwinsCarryThePlanNumbersAndFloors) {
    const Plan p = splitterPlan();
    // Every device gets a different serial number, so a twin that took its number from a neighbour
    // is noticed.
    const std::pair<AcDbObjectId, int> numbered[] = {{p.source, 1}, {p.splitter, 7}, {p.upper, 2}, {p.lower, 3}};
    for (const auto& [device, serial] : numbered) {
        Opened<CKorNote> note = openDevice(device, 2);
        ASSERT_TRUE(note);
        // Only the fields are set, not the code shown in the plan. The codes checked on the twins
        // must therefore have been made from the numbers.
        note->m_nSerial = serial;
        note->m_nFloor = 4;
    }
    ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"0,-20000").ok());
    for (const auto& [device, serial] : numbered) {
        Opened<CKorNote> twin = openDevice(twinOf(device));
        ASSERT_TRUE(twin);
        EXPECT_EQ(twin->m_nSerial, serial);
        EXPECT_EQ(twin->m_nFloor, 4);
    }
    EXPECT_EQ(attributeText(twinOf(p.splitter), L"CODE"), L"PS7-#4");
    // The antenna's attribute may hold more text than the code, so the test looks for the code
    // inside it instead of comparing the whole.
    EXPECT_NE(attributeText(twinOf(p.lower), L"OO").find(L"ANT3-#4"), std::wstring::npos);
    ASSERT_TRUE(run({L"s2p", L"C", L"-10,-10", L"10010,10", L""}).ok());
    for (const auto& [device, serial] : numbered) {
        Opened<CKorNote> note = openDevice(device);
        EXPECT_EQ(note->m_nSerial, serial);
        EXPECT_EQ(note->m_nFloor, 4);
    }
}

TEST_F(DiagramCommandTest, DiagramDrawingSavesAndPasses) {
    // A splitter feeding an antenna and a coupler, the coupler an antenna
    // straight on and one from its side.
    place(L"信号源", 0, 0, {0, 0, 0});
    place(L"二功分器", 2, 8, {5000, 0, 0});
    place(L"天线", 4, 10000, {10000, -2000, 0});
    place(L"向上耦合器", 3, 11, {10000, 2000, 0});
    place(L"天线", 4, 10000, {15000, 2000, 0});
    place(L"天线", 4, 10000, {10000, 5000, 0});
    cable({{0, 0}, {4700, 0}});
    cable({{5300, -100}, {8000, -100}, {8000, -2000}, {10000, -2000}});
    cable({{5300, 100}, {8000, 100}, {8000, 2000}, {9700, 2000}});
    cable({{10300, 2000}, {15000, 2000}});
    cable({{10000, 2150}, {10000, 5000}});
    ASSERT_TRUE(ptos(L"-10,-10", L"10,10", L"0,-20000").ok());
    // Six plan devices and their six twins make twelve blocks.
    EXPECT_EQ(entitiesOf(AcDbBlockReference::desc()).size(), 12u);

    const std::filesystem::path out = tempDir() / "diagram.dxf";
    ASSERT_EQ(korWriteDxf(db(), out, nullptr), Acad::eOk);
    // The outside check of the DXF file runs where ezdxf is installed; elsewhere the test covers
    // the writing alone.
    if (korEzdxfAvailable()) {
        std::string report;
        EXPECT_TRUE(korEzdxfAuditPasses(out, report)) << report;
    }
    // KOR_DIAGRAM_PICTURE=FILE.png keeps a picture of the diagram for review.
    if (const char* picture = std::getenv("KOR_DIAGRAM_PICTURE")) {
        KorRenderOptions options;
        // The window is in drawing coordinates around the picked point (0, -20000), so the plan
        // near y 0 stays out of the picture.
        options.window = KorWorldWindow{{-1000, -21000}, {21000, -16500}};
        EXPECT_EQ(korExportDrawing(db(), picture, options), Acad::eOk);
    }
}

}  // namespace
