// The diagram tree built from small plans of library devices joined by
// drawn cables: breadth-first order, through and side outputs, leaves,
// cables that end free or at a block without device data, and plans whose
// links lead back into the tree.
#include "kor02/diagram/blockports.h"
#include "kor02/diagram/systree.h"
#include "tests/kor02/placement/cables_fixture.h"

#include "kor01/arxtools.h"

using namespace cabletest;

namespace {

// Draws small plans of device blocks and cables, lets BuildDeviceTree walk them from a source id
// and compares the resulting tree with the plan. Each test places devices first, draws cables
// whose ends fall on their ports, sometimes rewrites a cable's recorded link by hand, and then
// builds. Devices are compared through the plan ids they carry, so a single comparison covers both
// membership and order. The last test leaves the tree aside and checks the port measures and the
// coupler name rule on single blocks.
class TreeBuildTest : public CablesTest {
protected:
    // Holds what one build returns and frees it on scope exit, also when an ASSERT leaves the test
    // early. FreeDeviceTree is given just devices and links; root and leaves are further pointers
    // to tree devices and are not freed by themselves.
    struct Tree {
        SysDevice* root = nullptr;
        std::vector<SysDevice*> leaves, devices;
        std::vector<SysLink*> links;
        ~Tree() { FreeDeviceTree(devices, links); }
    };
    static void build(AcDbObjectId source, Tree& tree) {
        BuildDeviceTree(source, tree.root, tree.leaves, tree.devices, tree.links);
    }
    // Turns the list into plan ids in the same order, so that a wrong order fails a comparison as
    // surely as a missing device.
    static std::vector<AcDbObjectId> planIds(const std::vector<SysDevice*>& list) {
        std::vector<AcDbObjectId> ids;
        for (const SysDevice* d : list) ids.push_back(d->planDevice);
        return ids;
    }
};

TEST_F(TreeBuildTest, SplitterFeedingTwoAntennas) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId splitter = place(L"二功分器", 2, 8, {5000, 0, 0});
    const AcDbObjectId upper = place(L"天线", 4, 10000, {10000, 2000, 0});
    const AcDbObjectId lower = place(L"天线", 4, 10000, {10000, -2000, 0});
    // The feed stops at x 4700, 300 left of the splitter's insertion point, and the branches start
    // 300 to its right at y 100 and -100. These are the port places, so moving the splitter means
    // moving the cable ends too.
    const AcDbObjectId feed = cable({{0, 0}, {4700, 0}});
    cable({{5300, 100}, {8000, 100}, {8000, 2000}, {10000, 2000}});
    cable({{5300, -100}, {8000, -100}, {8000, -2000}, {10000, -2000}});

    Tree t;
    build(source, t);
    EXPECT_EQ(planIds(t.devices), (std::vector<AcDbObjectId>{source, splitter, upper, lower}));
    EXPECT_EQ(planIds(t.leaves), (std::vector<AcDbObjectId>{upper, lower}));
    // Four devices in a tree need three links, one leading into each device but the root. The
    // check is an ASSERT because links[0] is read next.
    ASSERT_EQ(t.links.size(), 3u);
    EXPECT_EQ(t.links[0]->planCable, feed);
    // No cable leads into the root, so it has neither an entry port nor an input port.
    EXPECT_EQ(t.root->entryPort, -1);
    EXPECT_EQ(t.root->inputPort, nullptr);
    EXPECT_EQ(t.root->kind, 0);

    const SysDevice* p = t.devices[1];
    EXPECT_EQ(p->kind, 2);
    EXPECT_EQ(p->subKind, 8);
    EXPECT_EQ(p->entryPort, 0);
    EXPECT_DOUBLE_EQ(p->blockPortDepth, 100.0);  // the lower output 100 below the insertion point
    ASSERT_EQ(p->ports.size(), 3u);
    EXPECT_EQ(p->ports[0], p->inputPort);
    EXPECT_EQ(p->throughOutputs.size(), 2u);
    EXPECT_EQ(p->sideOutput, nullptr);
    // Checks the pointers in both directions: a link ends at the input port of the device it leads
    // to, and both of its ports point back to it.
    for (const SysLink* link : t.links) {
        EXPECT_EQ(link->to, link->to->owner->inputPort);
        EXPECT_EQ(link->from->link, link);
        EXPECT_EQ(link->to->link, link);
    }
    // An antenna is entered by its one port, which therefore counts as input and leaves no output
    // to expand.
    for (int i : {2, 3}) {
        ASSERT_EQ(t.devices[i]->ports.size(), 1u);
        EXPECT_EQ(t.devices[i]->ports[0]->kind, kSysPortInput);
        EXPECT_EQ(t.devices[i]->ports[0]->owner, t.devices[i]);
    }
}

TEST_F(TreeBuildTest, CouplerGivesAThroughAndASideOutput) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    place(L"向上耦合器", 3, 11, {5000, 0, 0});
    const AcDbObjectId main = place(L"天线", 4, 10000, {10000, 0, 0});
    const AcDbObjectId coupled = place(L"天线", 4, 10000, {5000, 3000, 0});
    cable({{0, 0}, {4700, 0}});
    cable({{5300, 0}, {10000, 0}});
    // Starts 150 above the coupler's insertion point, at its side output, while the main line
    // passes straight through from x 4700 to 5300.
    cable({{5000, 150}, {5000, 3000}});

    Tree t;
    build(source, t);
    ASSERT_EQ(t.devices.size(), 4u);
    const SysDevice* c = t.devices[1];
    ASSERT_EQ(c->throughOutputs.size(), 1u);
    ASSERT_NE(c->sideOutput, nullptr);
    EXPECT_EQ(c->sideOutput->kind, kSysPortSide);
    // Following port, link and owner proves that each output leads to the right antenna; a swap of
    // through and side output would keep the device count at four.
    EXPECT_EQ(c->throughOutputs[0]->link->to->owner->planDevice, main);
    EXPECT_EQ(c->sideOutput->link->to->owner->planDevice, coupled);
    EXPECT_EQ(c->ports.back(), c->sideOutput);  // side outputs after through outputs
}

TEST_F(TreeBuildTest, FreeCableEndsAndTheSourceAlone) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    {
        // The inner scope frees this tree before the plan grows, and the second build starts with
        // an empty Tree.
        Tree t;
        build(source, t);
        EXPECT_EQ(t.devices.size(), 1u);
        EXPECT_EQ(planIds(t.leaves), std::vector<AcDbObjectId>{source});  // expanded, no child
    }
    const AcDbObjectId splitter = place(L"二功分器", 2, 8, {5000, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 100, 0});
    cable({{0, 0}, {4700, 0}});
    cable({{5300, 100}, {10000, 100}});
    cable({{5300, -100}, {7000, -100}});  // ends free
    Tree t;
    build(source, t);
    EXPECT_EQ(planIds(t.devices), (std::vector<AcDbObjectId>{source, splitter, antenna}));
    // The splitter has two outputs in the plan, but the cable that ends free yields neither a
    // child nor a through output, so one remains.
    EXPECT_EQ(t.devices[1]->throughOutputs.size(), 1u);
    EXPECT_EQ(planIds(t.leaves), std::vector<AcDbObjectId>{antenna});
}

TEST_F(TreeBuildTest, BlockWithoutDeviceDataIsAChildButNotExpanded) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId c = cable({{0, 0}, {5000, 0}});
    AcDbObjectId definition;
    // This test never calls place for the antenna, so its block definition has to be in the
    // drawing already for the lookup to succeed.
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"天线", definition), Acad::eOk);
    const AcDbObjectId bare = GUARXTOOLS.addToModelSpace(new AcDbBlockReference({5000, 0, 0}, definition), true);
    {
        // The link to the bare reference is written by hand on the cable's side, as the block has
        // no device record to hold the other side. The scope ends before the build reads the
        // cable.
        Opened<CKorLine> line = openCable(c, 2);
        ASSERT_TRUE(line);
        line->m_idEndNote = bare;
        line->m_nEndPort = 0;
    }
    Tree t;
    build(source, t);
    ASSERT_EQ(planIds(t.devices), (std::vector<AcDbObjectId>{source, bare}));
    // The source has a child and the bare block is not expanded, so neither counts as a leaf.
    // Being childless is not enough to be one.
    EXPECT_TRUE(t.leaves.empty());
    // The one port is the input through which the cable arrives; kind stays at -1 because there is
    // no record to take it from.
    EXPECT_EQ(t.devices[1]->ports.size(), 1u);
    EXPECT_EQ(t.devices[1]->kind, -1);
}

TEST_F(TreeBuildTest, LinksLeadingBackIntoTheTreeEndTheWalk) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId splitter = place(L"二功分器", 2, 8, {5000, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 100, 0});
    const AcDbObjectId feed = cable({{0, 0}, {4700, 0}});
    cable({{5300, 100}, {10000, 100}});
    const AcDbObjectId loop = cable({{5300, -100}, {6000, -100}, {6000, -1000}, {4000, -1000}});
    // The feed records no port at the splitter, so every splitter port
    // (its input too) counts as an output; the loop cable has the splitter
    // at both ends.
    {
        Opened<CKorLine> line = openCable(feed, 2);
        // Chooses the end that names the splitter, so the edit does not depend on the direction in
        // which the feed is recorded.
        ASSERT_TRUE(line);
        (line->m_idEndNote == splitter ? line->m_nEndPort : line->m_nStartPort) = -1;
    }
    {
        Opened<CKorLine> line = openCable(loop, 2);
        ASSERT_TRUE(line);
        line->m_idEndNote = splitter;
        line->m_nEndPort = 2;
    }
    Tree t;
    build(source, t);
    EXPECT_EQ(planIds(t.devices), (std::vector<AcDbObjectId>{source, splitter, antenna}));
    // The feed and the antenna's cable make two links. The loop would lead to the splitter again,
    // which is already in the tree, so it adds neither link nor device.
    EXPECT_EQ(t.links.size(), 2u);
    EXPECT_EQ(planIds(t.leaves), std::vector<AcDbObjectId>{antenna});
}

// A source that is a cable still yields a root, but one without ports. Unlike a source device with
// no cables, it is not listed as a leaf.
TEST_F(TreeBuildTest, NotACKorNoteSourceGivesABareRoot) {
    const AcDbObjectId line = cable({{0, 0}, {5000, 0}});
    Tree t;
    build(line, t);
    ASSERT_EQ(t.devices.size(), 1u);
    EXPECT_TRUE(t.root->ports.empty());
    EXPECT_TRUE(t.leaves.empty());
}

TEST_F(TreeBuildTest, BlockPortMeasures) {
    struct Case {
        const wchar_t* block;
        double depth;
        std::vector<double> gaps;
    };
    // Splitter outputs at 100 and -100 give depth 100 and one gap of 200. Four outputs spaced 200
    // apart give three gaps, with the lowest 300 below the insertion point.
    const Case cases[] = {
        {L"二功分器", 100.0, {200.0}},           // one input on the left, two outputs on the right
        {L"四功分器", 300.0, {200.0, 200.0, 200.0}},
        {L"向右耦合器", 0.0, {600.0}},  // depth measured on the up coupler; gaps on its own block
        {L"天线", 0.0, {}},
        {L"二合路器", 100.0, {200.0}},            // two inputs in the first column
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(korEdToUtf8(k.block));
        // Every row gets kind 2 and sub-kind 8, even the antenna, so the expected measures follow
        // from the block and not from the device record.
        const AcDbObjectId id = place(k.block, 2, 8, {1000, 1000, 0}, 0.7);
        EXPECT_DOUBLE_EQ(GetBlockPortDepth(id), k.depth);
        std::vector<double> gaps;
        GetBlockPortGaps(id, gaps);
        EXPECT_EQ(gaps, k.gaps);
    }
    const AcDbObjectId notBlock = cable({{0, 0}, {5000, 0}});
    std::vector<double> gaps;
    GetBlockPortGaps(notBlock, gaps);
    EXPECT_TRUE(gaps.empty());
    EXPECT_DOUBLE_EQ(GetBlockPortDepth(notBlock), 0.0);

    for (const auto& [name, expected] : std::vector<std::pair<CString, CString>>{
             {L"向右耦合器", L"向上耦合器"}, {L"X耦合Y", L"向上耦合器"}, {L"二功分器", L"二功分器"}}) {
        // The name is rewritten in place, hence the copy. The result is 1 for the splitter as
        // well, whose name stays as it is, so it does not tell whether anything changed.
        CString text = name;
        EXPECT_EQ(NormalizeCouplerName(text), 1);
        EXPECT_EQ(std::wstring(text), std::wstring(expected));
    }
}

}  // namespace
