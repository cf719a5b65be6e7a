// The tree layout and the row adjustment on diagram trees built by hand:
// columns from heights, the longest chain on row 0, the order of branches
// and rows, and the rows each layout mode derives from a device's outputs.
#include "kor02/diagram/layout.h"
#include "kor02/settings/designoptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A tree made of records the way the tree builder makes them.
class HandTree {
public:
    HandTree() { root = device(-1); }
    ~HandTree() { FreeDeviceTree(devices, links); }

    // A child fed through a new output of the kind.
    SysDevice* child(SysDevice* parent, int kind) {
        auto* output = new SysPort;
        output->kind = kind;
        output->owner = parent;
        auto* input = new SysPort;
        auto* link = new SysLink{AcDbObjectId(), output, input};
        output->link = input->link = link;
        links.push_back(link);
        parent->ports.push_back(output);
        if (kind == kSysPortThrough) parent->throughOutputs.push_back(output);
        else parent->sideOutput = output;
        SysDevice* made = device(0);
        made->ports.push_back(input);
        made->inputPort = input;
        input->owner = made;
        return made;
    }
    // The leaf list in breadth-first order: devices without outputs, but
    // those marked as not expanded.
    std::vector<SysDevice*> leaves() const {
        std::vector<SysDevice*> result;
        std::vector<SysDevice*> level{root};
        while (!level.empty()) {
            std::vector<SysDevice*> next;
            for (SysDevice* d : level) {
                bool hasChild = false;
                for (const SysPort* p : d->ports) {
                    if (p->kind != kSysPortInput) {
                        next.push_back(p->link->to->owner);
                        hasChild = true;
                    }
                }
                if (!hasChild && !unexpanded(d)) result.push_back(d);
            }
            level.swap(next);
        }
        return result;
    }
    void markUnexpanded(SysDevice* d) { m_unexpanded.push_back(d); }

    SysDevice* root = nullptr;
    std::vector<SysDevice*> devices;
    std::vector<SysLink*> links;

private:
    SysDevice* device(int entry) {
        auto* d = new SysDevice;
        d->entryPort = entry;
        devices.push_back(d);
        return d;
    }
    bool unexpanded(const SysDevice* d) const {
        for (const SysDevice* u : m_unexpanded) {
            if (u == d) return true;
        }
        return false;
    }
    std::vector<SysDevice*> m_unexpanded;
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = {theOptions.m_dXx, theOptions.m_dYy}; }
    void TearDown() override {
        theOptions.m_dXx = m_saved[0];
        theOptions.m_dYy = m_saved[1];
    }

private:
    std::vector<double> m_saved;
};

void expectAt(const SysDevice* d, double x, double y, const char* name) {
    EXPECT_DOUBLE_EQ(d->position.x, x) << name;
    EXPECT_DOUBLE_EQ(d->position.y, y) << name;
}

// Source S, splitter P feeding antenna A1 and coupler C, C feeding A3
// through and A4 from its side.
struct WorkedTree {
    HandTree tree;
    SysDevice *s, *p, *a1, *c, *a3, *a4;
    WorkedTree() {
        s = tree.root;
        p = tree.child(s, kSysPortThrough);
        a1 = tree.child(p, kSysPortThrough);
        c = tree.child(p, kSysPortThrough);
        a3 = tree.child(c, kSysPortThrough);
        a4 = tree.child(c, kSysPortSide);
    }
};

TEST_F(LayoutTest, WorkedExamplePlacesTheDeepestChainOnRowZero) {
    theOptions.m_dXx = 6000.0;
    theOptions.m_dYy = 1000.0;
    WorkedTree w;
    const std::vector<SysDevice*> leaves = w.tree.leaves();
    ASSERT_EQ(leaves, (std::vector<SysDevice*>{w.a1, w.a3, w.a4}));
    LayoutDeviceTree(w.s, leaves);
    EXPECT_EQ(w.s->height, 3);
    EXPECT_EQ(w.p->height, 2);
    EXPECT_EQ(w.c->height, 1);
    EXPECT_EQ(w.p->ports[1]->level, 1);  // output to A1
    EXPECT_EQ(w.p->ports[2]->level, 2);  // output to C
    EXPECT_EQ(FindDeepestLeaf(w.s), w.a3);
    expectAt(w.a3, 18000, 0, "A3");
    expectAt(w.c, 12000, 0, "C");
    expectAt(w.a4, 18000, 1000, "A4");
    expectAt(w.p, 6000, 0, "P");
    expectAt(w.a1, 18000, 2000, "A1");
    expectAt(w.s, 0, 0, "S");
}

TEST_F(LayoutTest, ChainAndFractionalRowStep) {
    theOptions.m_dXx = 6000.0;
    theOptions.m_dYy = 1000.7;
    HandTree tree;
    SysDevice* d = tree.child(tree.root, kSysPortThrough);
    SysDevice* a = tree.child(d, kSysPortThrough);
    // Three more leaves beside the chain: each takes the next row, the
    // accumulator growing by the truncated step.
    SysDevice* b1 = tree.child(d, kSysPortThrough);
    SysDevice* b2 = tree.child(d, kSysPortThrough);
    SysDevice* b3 = tree.child(d, kSysPortThrough);
    LayoutDeviceTree(tree.root, tree.leaves());
    expectAt(tree.root, 0, 0, "S");
    expectAt(d, 6000, 0, "D");
    expectAt(a, 12000, 0, "A");
    // Equal levels: the later port comes first in the branch order.
    EXPECT_DOUBLE_EQ(b3->position.y, 1000.7);
    EXPECT_DOUBLE_EQ(b2->position.y, 2000.7);
    EXPECT_DOUBLE_EQ(b1->position.y, 3000.7);
}

TEST_F(LayoutTest, UnexpandedChildAndSideBranchComeLast) {
    theOptions.m_dXx = 1000.0;
    theOptions.m_dYy = 500.0;
    HandTree tree;
    SysDevice* c = tree.child(tree.root, kSysPortThrough);
    SysDevice* deep = tree.child(tree.root, kSysPortThrough);
    SysDevice* leaf = tree.child(deep, kSysPortThrough);
    SysDevice* bare = tree.child(c, kSysPortThrough);  // a block without device data
    tree.markUnexpanded(bare);
    SysDevice* sideHead = tree.child(c, kSysPortSide);
    SysDevice* sideLeaf = tree.child(sideHead, kSysPortThrough);
    LayoutDeviceTree(tree.root, tree.leaves());
    EXPECT_EQ(c->ports[1]->level, 0);  // toward the device that is not expanded
    EXPECT_EQ(c->ports[2]->level, 2);  // the side output
    EXPECT_EQ(tree.root->height, 3);
    // Side outputs are not followed, so the chain ends at c, which still has
    // outputs: c keeps its own column and its branches are placed like the
    // others, the through output before the side output.
    EXPECT_EQ(FindDeepestLeaf(tree.root), c);
    expectAt(c, 1000, 0, "C");
    expectAt(bare, 3000, 500, "bare");
    expectAt(sideHead, 2000, 1000, "side head");
    expectAt(sideLeaf, 3000, 1000, "side leaf");  // a subtree continues on its head's row
    expectAt(deep, 2000, 1500, "deep");
    expectAt(leaf, 3000, 1500, "leaf");
}

TEST_F(LayoutTest, RowsByModeOnTheWorkedExample) {
    theOptions.m_dXx = 6000.0;
    theOptions.m_dYy = 1000.0;
    struct Case {
        int mode;
        double c, p, s;
    };
    for (const Case& k : {Case{0, 0, 0, 0}, Case{1, 0, 1000, 1000}, Case{2, 0, 1000, 1000}, Case{5, 0, 0, 0}}) {
        SCOPED_TRACE("mode " + std::to_string(k.mode));
        WorkedTree w;
        const std::vector<SysDevice*> leaves = w.tree.leaves();
        LayoutDeviceTree(w.s, leaves);
        AdjustDiagramRows(leaves, k.mode, w.tree.devices);
        EXPECT_DOUBLE_EQ(w.c->position.y, k.c);
        EXPECT_DOUBLE_EQ(w.p->position.y, k.p);
        EXPECT_DOUBLE_EQ(w.s->position.y, k.s);
        // Through outputs heard their fed devices, whatever the mode.
        EXPECT_EQ(w.p->ports[1]->placed, 1);
        EXPECT_DOUBLE_EQ(w.p->ports[1]->farPosition.y, 2000.0);
        EXPECT_EQ(w.c->ports[2]->placed, 0);  // the side output
        EXPECT_DOUBLE_EQ(w.a4->position.y, 1000.0);
    }
}

TEST_F(LayoutTest, RowOfADeviceFromItsOutputs) {
    struct Case {
        int mode;
        std::vector<double> rows;
        double depth;
        double expected;
    };
    const Case cases[] = {
        {1, {0, 2000}, 0, 1000},
        {1, {0, 1000, 5000}, 0, 1000},  // three outputs: the middle one
        {2, {5000, 0, 1000}, 0, 1000},
        {1, {0, 1000, 2000, 5000}, 0, 2000},
        {0, {0, 2000}, 150, 150},
        {0, {2000, 700}, 0, 700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + ", " + std::to_string(k.rows.size()) + " outputs");
        HandTree tree;
        SysDevice* g = tree.child(tree.root, kSysPortThrough);
        g->blockPortDepth = k.depth;
        for (double y : k.rows) tree.child(g, kSysPortThrough)->position.y = y;
        std::vector<SysDevice*> leaves = tree.leaves();
        AdjustDiagramRows(leaves, k.mode, tree.devices);
        EXPECT_DOUBLE_EQ(g->position.y, k.expected);
        EXPECT_DOUBLE_EQ(tree.root->position.y, k.expected);
    }
}

TEST_F(LayoutTest, DeviceAboveAnUnexpandedOneKeepsItsRow) {
    HandTree tree;
    SysDevice* g = tree.child(tree.root, kSysPortThrough);
    g->position.y = 777;
    tree.root->position.y = 555;
    tree.child(g, kSysPortThrough)->position.y = 3000;
    tree.markUnexpanded(tree.child(g, kSysPortThrough));
    AdjustDiagramRows(tree.leaves(), 1, tree.devices);
    EXPECT_DOUBLE_EQ(g->position.y, 777);
    EXPECT_DOUBLE_EQ(tree.root->position.y, 555);
}

TEST_F(LayoutTest, EmptyTreePutsTheSourceAtTheOrigin) {
    HandTree tree;
    tree.root->position = AcGePoint2d(5, 5);
    LayoutDeviceTree(tree.root, {});
    expectAt(tree.root, 0, 0, "S");
    AdjustDiagramRows({}, 0, tree.devices);
    expectAt(tree.root, 0, 0, "S");
}

}  // namespace
