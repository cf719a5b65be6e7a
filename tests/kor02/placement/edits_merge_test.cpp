// The cable merge: the joined shape with its square last corner for every
// pair of joined ends, the far-end links moved onto the surviving cable,
// arcs straightened, and the merges that must leave both cables alone.
#include "tests/kor02/placement/edits_support.h"

#include "host/db/dbents.h"
#include "kor02/model/korline.h"
#include "kor02/placement/merge.h"
#include "kordb/kordb.h"

namespace {

// Tests build two cables whose ends nearly meet, join them through merge() or the ull command, and
// read the first cable's record afterwards. The first cable is the one that survives: it keeps its
// id and takes over the shape and far-end link of the second, which is erased together with its
// label.
class MergeTest : public EditsTest {
protected:
    // Writes the link into the cable's record only; the device's port is not told. The cast is
    // unchecked, so the id must belong to a cable.
    static void linkStart(AcDbObjectId cable, AcDbObjectId device, int port) {
        // Callers that change the data object pass 2 as the mode, those that only read it pass 1.
        // The pointer is not used after CloseDefEntity.
        VQDefEntity* object = GUEntity.OpenDefEntity(cable, 2, false);
        auto* line = static_cast<CKorLine*>(object);
        line->m_idStartNote = device;
        line->m_nStartPort = port;
        object->CloseDefEntity();
    }
    // Each point is the pick on its cable and selects the end to be joined, the one nearer to it.
    void merge(AcDbObjectId a, const AcGePoint3d& pa, AcDbObjectId b, const AcGePoint3d& pb) {
        // The guard needs a name: an unnamed temporary would be destroyed before MergeCables is
        // called.
        const VQDefEntityReactorManager suspended(1);
        MergeCables(a, pa, b, pb);
    }
};

// The first cable ends at (1000,0), the second starts 50 below and 30 to
// the right: the merged cable turns down square at the first's end and
// meets the second's line at the joint's projection.
const std::vector<AcGePoint2d> kMerged = {{0, 0}, {1000, 0}, {1000, -50}, {2000, -50}};

struct JoinRow {
    std::vector<AcGePoint2d> first, second;
};

// All rows draw the same two lines and differ only in direction. The picks at x = 900 and x = 1100
// stay the same, 100 and 70 from the gap, so the joined ends are the same places each time and one
// expected shape serves all four. The second cable's joint (1030,-50) is projected to x = 1000,
// which gives the corner (1000,-50).
const JoinRow kJoinRows[] = {
    {{{0, 0}, {1000, 0}}, {{1030, -50}, {2000, -50}}},  // end to start
    {{{1000, 0}, {0, 0}}, {{1030, -50}, {2000, -50}}},  // start to start
    {{{0, 0}, {1000, 0}}, {{2000, -50}, {1030, -50}}},  // end to end
    {{{1000, 0}, {0, 0}}, {{2000, -50}, {1030, -50}}},  // start to end
};

}  // namespace

TEST_F(MergeTest, EveryPairOfJoinedEndsGivesTheSameSquareShape) {
    for (const JoinRow& row : kJoinRows) {
        newDrawing();
        const AcDbObjectId a = makeLabelledCable(row.first);
        const AcDbObjectId b = makeLabelledCable(row.second);
        // The label id must be read before the merge, while the second cable still has a record to
        // hold it.
        const AcDbObjectId bLabel = labelOf(b);
        ASSERT_FALSE(bLabel.isNull());
        merge(a, {900, 0, 0}, b, {1100, -50, 0});
        // The merged cable runs from the first cable's far end to the second's. Where the first
        // was drawn from (1000,0) to (0,0), its vertex order is therefore turned round.
        EXPECT_TRUE(SameVertices(vertices(a), kMerged));
        EXPECT_TRUE(isErased(b));
        EXPECT_TRUE(isErased(bLabel));
        EXPECT_FALSE(labelOf(a).isNull());
        EXPECT_FALSE(isErased(labelOf(a)));
    }
}

TEST_F(MergeTest, UllMergesThePickedCables) {
    const AcDbObjectId a = makeLabelledCable({{0, 0}, {1000, 0}});
    const AcDbObjectId b = makeLabelledCable({{1030, -50}, {2000, -50}});
    // The command takes the two picks as answers and must reach the same result as the direct
    // call, with the first pick surviving.
    const KorHostRun r = run({L"ull", L"900,0", L"1100,-50"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(SameVertices(vertices(a), kMerged));
    EXPECT_TRUE(isErased(b));
}

TEST_F(MergeTest, SecondFarEndLinkMovesToTheMergedCable) {
    const AcDbObjectId a = makeCable({{0, 0}, {1000, 0}});
    const AcDbObjectId b = makeCable({{1030, -50}, {2700, -50}});
    // The device stands 300 to the right of the second cable's end at (2700,-50), and placing it
    // there links that end.
    const AcDbObjectId device = placeDevice(L"二功分器", {3000, -50, 0}, 0, 2, 8);
    const CableRecord before = readCable(b);
    ASSERT_EQ(before.endDevice, device);
    // The port is used as an index below, so the -1 of a free end must be ruled out first.
    ASSERT_GE(before.endPort, 0);

    merge(a, {900, 0, 0}, b, {1100, -50, 0});
    const CableRecord merged = readCable(a);
    EXPECT_EQ(merged.endDevice, device);
    EXPECT_EQ(merged.endPort, before.endPort);
    EXPECT_TRUE(merged.startDevice.isNull());
    const DeviceRecord note = readDevice(device);
    ASSERT_GT(note.ports.size(), static_cast<size_t>(before.endPort));
    // The device's side has to be moved as well; otherwise its port would go on naming the erased
    // cable.
    EXPECT_EQ(note.ports[static_cast<size_t>(before.endPort)].cable, a);
    EXPECT_TRUE(isErased(b));
}

TEST_F(MergeTest, JoinedStartKeepsTheFirstCablesEndLinkAtTheNewStart) {
    const AcDbObjectId device = placeDevice(L"二功分器", {-5000, 0, 0}, 0, 2, 8);
    // This cable is drawn towards (0,0), so it is joined at its start and its far end is its end.
    // Merging turns it round, and the link has to move from the end fields to the start fields.
    const AcDbObjectId a = makeCable({{1000, 0}, {0, 0}});
    VQDefEntity* object = GUEntity.OpenDefEntity(a, 2, false);
    // The device stands 5000 away, so the link is written straight into the record instead of
    // coming from placement.
    static_cast<CKorLine*>(object)->m_idEndNote = device;
    static_cast<CKorLine*>(object)->m_nEndPort = 0;
    object->CloseDefEntity();
    const AcDbObjectId b = makeCable({{1030, -50}, {2000, -50}});

    merge(a, {900, 0, 0}, b, {1100, -50, 0});
    const CableRecord merged = readCable(a);
    EXPECT_TRUE(SameVertices(vertices(a), kMerged));
    EXPECT_EQ(merged.startDevice, device);
    EXPECT_EQ(merged.startPort, 0);
    // The far end of the second cable is free, so the old end link must not stay behind here after
    // being copied to the start.
    EXPECT_TRUE(merged.endDevice.isNull());
    EXPECT_EQ(merged.endPort, -1);
}

TEST_F(MergeTest, ArcOfTheSecondCableBecomesStraight) {
    const AcDbObjectId a = makeCable({{0, 0}, {1000, 0}});
    const AcDbObjectId b = makeCable({{1030, -50}, {1500, -50}, {2000, -50}});
    {
        AcDbObjectPointer<AcDbPolyline> pline(b, AcDb::kForWrite);
        // A bulge is the tangent of a quarter of the arc's angle, so 1.0 makes the segment from
        // (1500,-50) to (2000,-50) a half circle.
        pline->setBulgeAt(1, 1.0);
    }
    merge(a, {900, 0, 0}, b, {1100, -50, 0});
    // Once the arc is straight, (1500,-50) lies on the line between its neighbours and is dropped,
    // which leaves the usual four vertices.
    EXPECT_TRUE(SameVertices(vertices(a), kMerged));
    AcDbObjectPointer<AcDbPolyline> pline(a, AcDb::kForRead);
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        // Starting from 1.0 keeps a failed read from passing as a straight segment.
        double bulge = 1.0;
        pline->getBulgeAt(i, bulge);
        EXPECT_EQ(bulge, 0.0) << "vertex " << i;
    }
}

TEST_F(MergeTest, MergesThatMustNotHappenLeaveBothCables) {
    const std::vector<AcGePoint2d> first = {{0, 0}, {1000, 0}}, second = {{1030, -50}, {2000, -50}};
    // The second cable's joined end is linked.
    {
        const AcDbObjectId a = makeCable(first);
        const AcDbObjectId b = makeCable(second);
        // The second cable is joined at its start, so a device there would end up in the middle of
        // the merged cable, where no link can be stored.
        linkStart(b, placeDevice(L"二功分器", {-5000, 5000, 0}, 0, 2, 8), 0);
        merge(a, {900, 0, 0}, b, {1100, -50, 0});
        EXPECT_TRUE(SameVertices(vertices(a), first));
        EXPECT_FALSE(isErased(b));
    }
    // The first pick is a polyline without cable data.
    {
        newDrawing();
        const AcDbObjectId a = makePlainPolyline(first);
        const AcDbObjectId b = makeCable(second);
        ASSERT_TRUE(run({L"ull", L"900,0", L"1100,-50"}).ok());
        EXPECT_TRUE(SameVertices(vertices(a), first));
        EXPECT_FALSE(isErased(b));
    }
    // The same cable picked twice.
    {
        newDrawing();
        const AcDbObjectId a = makeCable(first);
        // The picks lie near opposite ends of one cable. Joining it to itself would mean erasing
        // the cable that is meant to survive.
        merge(a, {900, 0, 0}, a, {100, 0, 0});
        EXPECT_TRUE(SameVertices(vertices(a), first));
        EXPECT_FALSE(isErased(a));
    }
}

TEST_F(MergeTest, JoinRefusesAnUnknownMode) {
    AcDbPolyline first, second;
    first.addVertexAt(0, {0, 0});
    first.addVertexAt(1, {10, 0});
    second.addVertexAt(0, {20, 0});
    second.addVertexAt(1, {30, 0});
    // A refused join returns 0 and must leave both polylines as they were, so the vertex counts
    // are checked too. The polylines are locals that belong to no drawing.
    EXPECT_EQ(JoinPolylines(&first, &second, 4, {10, 0, 0}), 0);
    EXPECT_EQ(JoinPolylines(&first, &second, -1, {10, 0, 0}), 0);
    EXPECT_EQ(first.numVerts(), 2u);
    EXPECT_EQ(second.numVerts(), 2u);
}

// The merged cable stands for both: typed lengths add up (a measured
// second cable adds what it measures), a measured first cable measures the
// merged polyline.
TEST_F(MergeTest, TypedLengthsAddUp) {
    // A proportional value of 0 marks a typed length, held in fixLength; 1 marks a measured one,
    // whose fixLength must be ignored.
    struct Side {
        int proportional;
        double fixLength;
    };
    struct Case {
        const char* name;
        Side first, second;
        double merged;
    };
    // The 5.0 is a decoy that must not reach any sum. The second cable measures 2000 - 1030 = 970,
    // so typed and measured gives 30970. With a measured first cable the merged polyline counts,
    // 1000 + 50 + 1000 = 2050, and the typed 20000 is dropped.
    const Case cases[] = {
        {"both typed", {0, 30000.0}, {0, 20000.0}, 50000.0},
        {"typed and measured", {0, 30000.0}, {1, 5.0}, 30000.0 + 970.0},
        {"measured and typed", {1, 5.0}, {0, 20000.0}, 2050.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newDrawing();
        const AcDbObjectId a = makeCable({{0, 0}, {1000, 0}});
        const AcDbObjectId b = makeCable({{1030, -50}, {2000, -50}});
        for (auto [id, side] : {std::pair{a, c.first}, std::pair{b, c.second}}) {
            VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
            ASSERT_TRUE(object && object->IsKindOf(&CKorLine::classCKorLine));
            auto* line = static_cast<CKorLine*>(object);
            line->m_bProportional = side.proportional;
            // A scale of 1 makes the measured length equal to the drawn one.
            line->m_dScale = 1.0;
            line->m_dFixLength = side.fixLength;
            object->CloseDefEntity();
        }
        merge(a, {900, 0, 0}, b, {1100, -50, 0});
        ASSERT_TRUE(isErased(b));
        VQDefEntity* object = GUEntity.OpenDefEntity(a, 1, false);
        ASSERT_TRUE(object && object->IsKindOf(&CKorLine::classCKorLine));
        // The stored and the shown length must agree after the merge, so both are compared.
        EXPECT_NEAR(static_cast<CKorLine*>(object)->m_dFixLength, c.merged, 1e-6);
        EXPECT_NEAR(static_cast<CKorLine*>(object)->m_dShowLength, c.merged, 1e-6);
        object->CloseDefEntity();
    }
}
