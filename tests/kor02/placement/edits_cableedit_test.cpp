// The cable editing commands run as scripts: the vertex edits of exll,
// avll, dvll and upll with their edge cases, the cable's own re-linking
// after an edit, and bll breaking cables at their crossings with the links
// and labels of the pieces.
#include "tests/kor02/placement/edits_support.h"

#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/model/korclasses.h"
#include "kordb/kordb.h"
#include "host/dxf/dxffile.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <string>

namespace {

// Tests here build polylines, cables and devices in a drawing, feed a command script to run(),
// then read vertices and records back by id. The vertex edits change the polyline in place, so the
// id taken before the run still names the result. bll instead erases the crossed cables and makes
// new ones, so their pieces have no known id and are looked up by shape with cableThrough. Devices
// are placed after the cables, because placing one beside a cable's end is what links the two.
class CableEditTest : public EditsTest {
protected:
    // The cable whose vertices are the points; null when there is none.
    AcDbObjectId cableThrough(const std::vector<AcGePoint2d>& points) const {
        // SameVertices compares in order, so the points must run in the cable's own direction: a
        // piece drawn from (-1000,0) to (0,0) is not found as (0,0), (-1000,0). Of two cables with
        // the same shape the first one listed is returned.
        for (const AcDbObjectId& id : cables())
            if (SameVertices(vertices(id), points)) return id;
        // Callers assert that the id is not null before they read a record through it.
        return AcDbObjectId::kNull;
    }
};

// The script holds the command name followed by its answers in the order they are asked. The
// expected list is the whole polyline after the run, so a cancelled or refused edit repeats the
// starting points.
struct VertexEditRow {
    const wchar_t* name;
    std::vector<AcGePoint2d> polyline;
    std::vector<std::wstring> script;
    std::vector<AcGePoint2d> expected;
};

// The pick decides which end or vertex is edited. With ends at 0 and 1000, a pick at 900 extends
// the end, one at 100 the start, and the tie at 500 goes to the start. The 77 in the first row is
// an elevation and leaves no trace in the flat result. For upll the vertex moves to a square
// corner between its neighbours: (1000,100) between (0,0) and (2000,1000) could go to (2000,0) or
// (0,1000), about 1005 and 1345 away, and the rows expect the closer one.
const VertexEditRow kVertexEdits[] = {
    {L"exll at the nearer end", {{0, 0}, {1000, 0}}, {L"exll", L"900,0", L"1500,200,77"},
     {{0, 0}, {1000, 0}, {1500, 200}}},
    {L"exll at the start", {{0, 0}, {1000, 0}}, {L"exll", L"100,0", L"-500,0"}, {{-500, 0}, {0, 0}, {1000, 0}}},
    {L"exll picked half way extends the start", {{0, 0}, {1000, 0}}, {L"exll", L"500,0", L"-500,300"},
     {{-500, 300}, {0, 0}, {1000, 0}}},
    {L"exll cancelled", {{0, 0}, {1000, 0}}, {L"exll", L"900,0", L"*CANCEL*"}, {{0, 0}, {1000, 0}}},
    {L"avll in the second segment", {{0, 0}, {1000, 0}, {1000, 1000}}, {L"avll", L"1000,500", L"1200,500"},
     {{0, 0}, {1000, 0}, {1200, 500}, {1000, 1000}}},
    {L"avll cancelled", {{0, 0}, {1000, 0}}, {L"avll", L"500,0", L"*CANCEL*"}, {{0, 0}, {1000, 0}}},
    {L"dvll at the corner", {{0, 0}, {1000, 0}, {1000, 1000}}, {L"dvll", L"990,0"}, {{0, 0}, {1000, 1000}}},
    {L"dvll on two vertices", {{0, 0}, {1000, 0}}, {L"dvll", L"900,0"}, {{0, 0}, {1000, 0}}},
    {L"upll on three vertices", {{0, 0}, {1000, 100}, {2000, 1000}}, {L"upll", L"1000,100"},
     {{0, 0}, {2000, 0}, {2000, 1000}}},
    {L"upll to the other corner", {{0, 0}, {100, 1000}, {1000, 2000}}, {L"upll", L"100,1000"},
     {{0, 0}, {0, 2000}, {1000, 2000}}},
    {L"upll nearest inner vertex", {{0, 0}, {1000, 100}, {2000, 1000}, {3000, 1100}}, {L"upll", L"2000,1000"},
     {{0, 0}, {1000, 100}, {1000, 1100}, {3000, 1100}}},
    {L"upll on two vertices", {{0, 0}, {1000, 100}}, {L"upll", L"500,50"}, {{0, 0}, {1000, 100}}},
};

}  // namespace

TEST_F(CableEditTest, VertexEditsOfPlainPolylinesAndCables) {
    // Each row runs twice, on a bare polyline and on a cable, because the edit must give the same
    // vertices whether or not the polyline carries cable data.
    for (const VertexEditRow& row : kVertexEdits) {
        for (const bool cable : {false, true}) {
            // Rows reuse the same coordinates, so a polyline left from the previous case would lie
            // under the next pick point.
            newDrawing();
            const AcDbObjectId id = cable ? makeCable(row.polyline) : makePlainPolyline(row.polyline);
            const KorHostRun r = run(row.script);
            // A cancelled or refused edit also has to end as a successful run; only the vertices
            // tell it from a completed one. Row names are plain ASCII, which makes the narrowing
            // copy for the message lossless.
            EXPECT_TRUE(r.ok()) << std::string(row.name, row.name + wcslen(row.name)) << r;
            EXPECT_TRUE(SameVertices(vertices(id), row.expected))
                << std::string(row.name, row.name + wcslen(row.name)) << (cable ? " (cable)" : "");
        }
    }
}

TEST_F(CableEditTest, NewVerticesTakeTheWidthTheVerticesShare) {
    const AcDbObjectId id = makePlainPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
    {
        // The block closes the polyline again before the commands run, since they have to open the
        // same entity for writing.
        AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForWrite);
        for (unsigned int i = 0; i < pline->numVerts(); ++i) pline->setWidthsAt(i, 50.0, 50.0);
    }
    // The same pick that extends the end of a two-vertex polyline extends the start here: the
    // polyline is 2000 long, and the pick lies 900 from the start and 1100 from the end.
    ASSERT_TRUE(run({L"exll", L"900,0", L"-500,-300"}).ok());
    // After the first edit the polyline has four vertices and the pick lies on its last segment,
    // so the new vertex goes in at index 3, before (1000,1000).
    ASSERT_TRUE(run({L"avll", L"1000,500", L"1200,500"}).ok());
    ASSERT_TRUE(SameVertices(vertices(id), {{-500, -300}, {0, 0}, {1000, 0}, {1200, 500}, {1000, 1000}}));
    AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead);
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        // Starting from 0 keeps a failed read from passing as the expected 50.
        double start = 0.0, end = 0.0;
        pline->getWidthsAt(i, start, end);
        EXPECT_EQ(start, 50.0) << "vertex " << i;
        EXPECT_EQ(end, 50.0) << "vertex " << i;
    }
}

// A polyline of two vertices keeps both: dvll says why and changes
// nothing, for a cable its links and label too.
TEST_F(CableEditTest, DvllRefusesToLeaveOneVertex) {
    // The plain polyline lies 5000 above the cable, so each pick can reach just one of them.
    const AcDbObjectId plain = makePlainPolyline({{0, 5000}, {1000, 5000}});
    const AcDbObjectId cable = makeLabelledCable({{-3000, 0}, {-300, 0}});
    const AcDbObjectId device = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    const CableRecord before = readCable(cable);
    // The rest of the test means something only if placing the device linked the cable's end, so
    // this is asserted before anything is edited.
    ASSERT_EQ(before.endDevice, device);
    const AcDbObjectId label = labelOf(cable);
    // std::pair turns the two string literals of different length into plain pointers, which gives
    // both elements the one type the braced list needs.
    for (const auto& [id, pick] : {std::pair{plain, L"900,5000"}, std::pair{cable, L"-400,0"}}) {
        // The shape is read here, after the device was placed, so the comparison holds even if
        // linking moved the cable's end.
        const std::vector<AcGePoint2d> shape = vertices(id);
        const KorHostRun r = run({L"dvll", pick});
        EXPECT_TRUE(r.ok()) << r;
        EXPECT_TRUE(r.contains(L"多段线至少要保留两个顶点,不能再删除顶点!")) << r;
        EXPECT_TRUE(SameVertices(vertices(id), shape));
    }
    const CableRecord after = readCable(cable);
    EXPECT_EQ(after.endDevice, device);
    EXPECT_EQ(after.endPort, before.endPort);
    // A link is stored on both sides: the cable names device and port, and that port names the
    // cable. Both must survive the refusal.
    EXPECT_EQ(readDevice(device).ports[static_cast<size_t>(before.endPort)].cable, cable);
    EXPECT_EQ(labelOf(cable), label);
    EXPECT_FALSE(isErased(label));
}

TEST_F(CableEditTest, ExtendedEndLeavesItsDeviceThroughTheCablesOwnReaction) {
    const AcDbObjectId cable = makeCable({{-3000, 0}, {-300, 0}});
    const AcDbObjectId device = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
    ASSERT_EQ(readCable(cable).endDevice, device);
    // The pick is 100 from the linked end, so that end is extended, to a point 3000 below the
    // device. The script holds no unlinking step, yet both sides of the link must be cleared
    // afterwards.
    ASSERT_TRUE(run({L"exll", L"-400,0", L"-300,-3000"}).ok());
    const CableRecord after = readCable(cable);
    EXPECT_TRUE(after.endDevice.isNull());
    // A port of -1 goes with the null device as the mark of a free end.
    EXPECT_EQ(after.endPort, -1);
    for (const auto& port : readDevice(device).ports) EXPECT_EQ(port.linked, 0);
}

TEST_F(CableEditTest, BllSplitsAnXIntoFourCablesKeepingOuterLinks) {
    const AcDbObjectId a = makeLabelledCable({{-1000, 0}, {1000, 0}});
    const AcDbObjectId b = makeLabelledCable({{0, -1000}, {0, 1000}});
    const AcDbObjectId antenna = placeDevice(L"天线", {-1000, 0, 0}, 0, 4, 10000);
    ASSERT_EQ(readCable(a).startDevice, antenna);
    // The label ids are taken before bll runs, while the cables that hold them still exist.
    const AcDbObjectId labels[] = {labelOf(a), labelOf(b)};

    ASSERT_TRUE(run({L"bll", L"ALL", L""}).ok());
    EXPECT_TRUE(isErased(a));
    EXPECT_TRUE(isErased(b));
    for (const AcDbObjectId& label : labels) EXPECT_TRUE(isErased(label));
    // The cables cross once, at (0,0), so each gives two pieces.
    ASSERT_EQ(cables().size(), 4u);

    // Pieces keep the direction of the cable they come from, so the antenna is still at the start
    // of this one and the crossing is its free end.
    const AcDbObjectId linked = cableThrough({{-1000, 0}, {0, 0}});
    ASSERT_FALSE(linked.isNull());
    EXPECT_EQ(readCable(linked).startDevice, antenna);
    EXPECT_EQ(readCable(linked).endPort, -1);
    // The antenna's port must name the new piece; the id of the erased cable would leave it
    // pointing at nothing usable.
    EXPECT_EQ(readDevice(antenna).ports.at(0).cable, linked);
    // The remaining three pieces have no device at either end. Meeting at the crossing does not
    // link them to one another.
    for (const std::vector<AcGePoint2d>& free : std::vector<std::vector<AcGePoint2d>>{
             {{0, 0}, {1000, 0}}, {{0, -1000}, {0, 0}}, {{0, 0}, {0, 1000}}}) {
        const AcDbObjectId piece = cableThrough(free);
        ASSERT_FALSE(piece.isNull());
        EXPECT_TRUE(readCable(piece).startDevice.isNull());
        EXPECT_TRUE(readCable(piece).endDevice.isNull());
    }
    for (const AcDbObjectId& piece : cables()) {
        EXPECT_FALSE(labelOf(piece).isNull());
        // A label id alone proves little, as it could still name an erased label, so the entity
        // itself is checked too.
        EXPECT_FALSE(isErased(labelOf(piece)));
    }
}

TEST_F(CableEditTest, BllCableCrossingTwoOthersLeavesAFreeMiddlePiece) {
    const AcDbObjectId a = makeCable({{-2000, 0}, {2000, 0}});
    makeCable({{-1000, -1000}, {-1000, 1000}});
    makeCable({{1000, -1000}, {1000, 1000}});
    const AcDbObjectId left = placeDevice(L"天线", {-2000, 0, 0}, 0, 4, 10000);
    const AcDbObjectId right = placeDevice(L"天线", {2000, 0, 0}, 0, 4, 10000);
    ASSERT_EQ(readCable(a).endDevice, right);

    ASSERT_TRUE(run({L"bll", L"ALL", L""}).ok());
    // The long cable is cut at x = -1000 and x = 1000 into three pieces and the two it crosses
    // into two each: 3 + 2 + 2 = 7.
    EXPECT_EQ(cables().size(), 7u);
    const AcDbObjectId first = cableThrough({{-2000, 0}, {-1000, 0}});
    const AcDbObjectId middle = cableThrough({{-1000, 0}, {1000, 0}});
    const AcDbObjectId last = cableThrough({{1000, 0}, {2000, 0}});
    ASSERT_FALSE(first.isNull() || middle.isNull() || last.isNull());
    EXPECT_EQ(readCable(first).startDevice, left);
    EXPECT_TRUE(readCable(first).endDevice.isNull());
    // Both ends of the middle piece are crossings, so it must inherit neither the left nor the
    // right device.
    EXPECT_TRUE(readCable(middle).startDevice.isNull());
    EXPECT_TRUE(readCable(middle).endDevice.isNull());
    EXPECT_TRUE(readCable(last).startDevice.isNull());
    EXPECT_EQ(readCable(last).endDevice, right);
    EXPECT_EQ(readDevice(right).ports.at(0).cable, last);
}

TEST_F(CableEditTest, BllCableTouchingAnotherIsReplacedByACopyWithBothLinks) {
    const AcDbObjectId a = makeLabelledCable({{-1000, 0}, {0, 0}});
    const AcDbObjectId b = makeCable({{0, -1000}, {0, 1000}});
    const AcDbObjectId antenna = placeDevice(L"天线", {-1000, 0, 0}, 0, 4, 10000);
    const AcDbObjectId oldLabel = labelOf(a);

    ASSERT_TRUE(run({L"bll", L"ALL", L""}).ok());
    // The first cable ends on the second without passing through it, so it has nothing to be cut
    // into. It is still replaced by a new cable of the same shape, and an id kept from before the
    // run is no longer usable.
    EXPECT_TRUE(isErased(a));
    EXPECT_TRUE(isErased(b));
    EXPECT_TRUE(isErased(oldLabel));
    // One copy of the first cable plus two halves of the second.
    EXPECT_EQ(cables().size(), 3u);
    const AcDbObjectId copy = cableThrough({{-1000, 0}, {0, 0}});
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(readCable(copy).startDevice, antenna);
    EXPECT_FALSE(labelOf(copy).isNull());
    EXPECT_FALSE(cableThrough({{0, -1000}, {0, 0}}).isNull());
    EXPECT_FALSE(cableThrough({{0, 0}, {0, 1000}}).isNull());
}

TEST_F(CableEditTest, BllLeavesMediumLinesWhole) {
    const AcDbObjectId cable = makeCable({{-1000, 0}, {1000, 0}});
    const AcDbObjectId wall = makePlainPolyline({{0, -1000}, {0, 1000}});
    {
        // The wall crosses the cable at (0,0) and would cut it if it were a cable. Writing the
        // medium data onto it is what exempts both from bll.
        CKorJzLine medium;
        medium.SetSafeName(wall);
        ASSERT_EQ(medium.UpdateXdata(), Acad::eOk);
    }
    ASSERT_TRUE(run({L"bll", L"ALL", L""}).ok());
    EXPECT_FALSE(isErased(cable));
    EXPECT_FALSE(isErased(wall));
    // Counting all polylines, not just cables, also catches pieces added beside the two originals.
    EXPECT_EQ(entitiesOfType(L"LWPOLYLINE").size(), 2u);
}

TEST_F(CableEditTest, BrokenAndMergedAgainDrawingPassesTheIndependentCheck) {
    makeLabelledCable({{-1000, 0}, {1000, 0}});
    makeLabelledCable({{0, -1000}, {0, 1000}});
    const AcDbObjectId antenna = placeDevice(L"天线", {-1000, 0, 0}, 0, 4, 10000);
    ASSERT_TRUE(run({L"bll", L"ALL", L""}).ok());
    const AcDbObjectId left = cableThrough({{-1000, 0}, {0, 0}});
    const AcDbObjectId right = cableThrough({{0, 0}, {1000, 0}});
    ASSERT_FALSE(left.isNull() || right.isNull());

    // The picks lie on either side of the old crossing. The first one names the cable that
    // survives, so the left piece keeps its id and its antenna link while the right one is erased.
    ASSERT_TRUE(run({L"ull", L"-100,0", L"100,0"}).ok());
    EXPECT_TRUE(isErased(right));
    // The halves lie on one line, so no vertex remains at (0,0).
    EXPECT_TRUE(SameVertices(vertices(left), {{-1000, 0}, {1000, 0}}));
    EXPECT_EQ(readCable(left).startDevice, antenna);
    EXPECT_EQ(readDevice(antenna).ports.at(0).cable, left);
    // bll made four pieces and ull joined two of them.
    EXPECT_EQ(cables().size(), 3u);

    const std::filesystem::path file = tempDir() / "edited.dxf";
    ASSERT_EQ(korWriteDxf(db(), file, nullptr), Acad::eOk);
    // The ezdxf audit runs only where that tool is available; elsewhere the test still covers the
    // edits and the writing of the file.
    if (korEzdxfAvailable()) {
        std::string report;
        EXPECT_TRUE(korEzdxfAuditPasses(file, report)) << report;
    }
}
