// The connection assignment search: the enumeration order, the rejection
// of maps that cross the outline twice or cross each other, the small-shift
// preference, the port rules, the collectors, and the pruned search
// checked against the exhaustive enumeration on many random cases.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/database.h"

#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/assign.h"
#include "kor02/placement/cableend.h"
#include "kordb/kordb.h"

#include <memory>
#include <random>

namespace {

// One search's inputs, owning everything.
struct Scene {
    // The arrays hold plain pointers that the scene owns. Markers and ports are filled together by
    // marker(), so index i means the same place in both and one scene can serve both searches.
    CableEndArray ends;
    PointMarkerArray markers;
    DeviceOutlinePieces outline;
    PortArray ports;

    Scene() = default;
    // Copying is ruled out because two scenes holding the same pointers would both delete them.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Deletes the end objects but not their cable polylines, which live in the drawing. The
    // outline entities and markers were never added to a drawing, so they are the scene's to
    // delete.
    ~Scene() {
        for (auto* e : ends) delete e;
        for (auto* m : markers) delete m;
        for (auto* c : outline) delete c;
        for (auto* p : ports) delete p;
    }

    // The rectangle from lo to hi as one closed polyline, or as four lines.
    void box(AcGePoint2d lo, AcGePoint2d hi, bool asLines = false) {
        // Corners run from lo along the bottom, up to hi and back along the top. In the four-line
        // form the index (i + 1) % 4 joins the last corner to the first; in the polyline form
        // setClosed supplies that edge.
        const AcGePoint2d c[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        if (asLines) {
            for (int i = 0; i < 4; ++i) {
                const AcGePoint2d a = c[i], b = c[(i + 1) % 4];
                outline.append(new AcDbLine(AcGePoint3d(a.x, a.y, 0), AcGePoint3d(b.x, b.y, 0)));
            }
            return;
        }
        auto* p = new AcDbPolyline;
        for (unsigned int i = 0; i < 4; ++i) p->addVertexAt(i, c[i]);
        p->setClosed(true);
        outline.append(p);
    }
    void marker(double x, double y) {
        markers.append(new AcDbPoint(AcGePoint3d(x, y, 0)));
        auto* port = new CKorPort;
        port->m_ptPos = AcGePoint3d(x, y, 0);
        ports.append(port);
    }
    // A cable polyline in the drawing whose end at vertex (0 or the last)
    // takes part.
    void end(const std::vector<AcGePoint2d>& points, bool atStart) {
        AcGePoint3dArray pts;
        for (const auto& p : points) pts.append(AcGePoint3d(p.x, p.y, 0));
        auto* e = new CCableEnd;
        e->m_idLine = GUARXTOOLS.MakePolyline(pts);
        // The vertex is either 0 or the last index: three points with atStart false give vertex 2.
        e->m_nVertex = atStart ? 0 : static_cast<int>(points.size()) - 1;
        ends.append(e);
    }
};

AcDbIntArray ints(std::initializer_list<int> v) {
    AcDbIntArray a;
    for (int i : v) a.append(i);
    return a;
}

std::vector<int> vec(const AcDbIntArray& a) { return std::vector<int>(a.begin(), a.end()); }

class AssignSearchTest : public DevicesTest {};

}  // namespace

TEST(AssignOrder, MapsComeInLexicographicOrder) {
    AcDbIntArray a = ints({0, 1});
    // The starting map is already the first one, so it is recorded before the first step. Two ends
    // on three targets give 3 * 2 = 6 maps, and the function answers false after the last.
    std::vector<std::vector<int>> seen = {vec(a)};
    while (NextInjectiveAssignment(a, 3)) seen.push_back(vec(a));
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}));
    a = ints({0, 1, 2});
    // Counting starts at 1 for the map already in a; three ends on five targets give 5 * 4 * 3 =
    // 60.
    int count = 1;
    while (NextInjectiveAssignment(a, 5)) ++count;
    EXPECT_EQ(count, 60);
}

TEST_F(AssignSearchTest, EqualCostsKeepTheFirstMap) {
    // Ends whose cables do not open cost nothing: every map costs the same.
    Scene s;
    for (int i = 0; i < 3; ++i) s.marker(i * 10.0, 0);
    // The ends keep their default line id, so no cable is found for them. With all costs equal,
    // the result must be the first map in the order, 0 and 1.
    for (int i = 0; i < 2; ++i) s.ends.append(new CCableEnd);
    ASSERT_EQ(SearchMarkerAssignment(s.ends, s.markers, s.outline), 1);
    EXPECT_EQ(s.ends[0]->m_nTarget, 0);
    EXPECT_EQ(s.ends[1]->m_nTarget, 1);
}

TEST_F(AssignSearchTest, OutlineCrossedTwiceIsRejectedEvenWhenCheapest) {
    // Down into the top edge: the bottom marker needs a shift of 2 (cost a
    // hundredth) but its cable runs through the block.
    Scene s;
    s.box({-300, -200}, {300, 200});
    s.marker(0, -200);
    s.marker(250, 200);
    s.end({{-1000, 700}, {2, 700}, {2, 250}}, false);
    double cost = 0;
    EXPECT_EQ(EvaluateMarkerAssignment(s.ends, s.markers, s.outline, ints({0}), cost), 0);
    ASSERT_EQ(EvaluateMarkerAssignment(s.ends, s.markers, s.outline, ints({1}), cost), 1);
    // The 500 equals the length of the last segment once the end sits on the marker: from y = 700
    // down to y = 200.
    EXPECT_NEAR(cost, 500.0, 1e-9);
    ASSERT_EQ(SearchMarkerAssignment(s.ends, s.markers, s.outline), 1);
    EXPECT_EQ(s.ends[0]->m_nTarget, 1);
    const auto pts = vertices(s.ends[0]->m_idLine);
    // The bend moves sideways along with the end, from x = 2 to x = 250, so the last segment stays
    // vertical.
    EXPECT_TRUE(pts[1].isEqualTo({250, 700}));
    EXPECT_TRUE(pts[2].isEqualTo({250, 200}));
}

TEST_F(AssignSearchTest, CrossingCablesAreRejected) {
    Scene s;
    s.box({-300, -200}, {300, 200});
    // Marker 0 is the upper one, but the first cable comes from below and the second from above.
    // The map 0, 1 makes them cross at (-475, 0); the map 1, 0 keeps the first cable below the
    // second.
    s.marker(-300, 100);
    s.marker(-300, -100);
    s.end({{-1000, -300}, {-350, 50}}, false);
    s.end({{-1000, 300}, {-350, -50}}, false);
    double cost = 0;
    EXPECT_EQ(EvaluateMarkerAssignment(s.ends, s.markers, s.outline, ints({0, 1}), cost), 0);
    EXPECT_EQ(EvaluateMarkerAssignment(s.ends, s.markers, s.outline, ints({1, 0}), cost), 1);
    ASSERT_EQ(SearchMarkerAssignment(s.ends, s.markers, s.outline), 1);
    EXPECT_EQ(s.ends[0]->m_nTarget, 1);
    EXPECT_EQ(s.ends[1]->m_nTarget, 0);
}

TEST_F(AssignSearchTest, SmallShiftCostsAHundredth) {
    Scene s;
    s.box({-300, -200}, {300, 200});
    s.marker(300, 150);
    s.marker(0, 200);
    s.end({{-1000, 700}, {3, 700}, {3, 250}}, false);
    double cost = 0;
    ASSERT_EQ(EvaluateMarkerAssignment(s.ends, s.markers, s.outline, ints({1}), cost), 1);
    // The last segment is again 700 - 200 = 500 long, but the end moves sideways by only 3, so a
    // hundredth of it counts: 5.
    EXPECT_NEAR(cost, 5.0, 1e-9);
    AcDbIntArray best;
    ASSERT_EQ(FindMarkerAssignment(s.ends, s.markers, s.outline, best), 1);
    EXPECT_EQ(vec(best), std::vector<int>{1});
}

TEST_F(AssignSearchTest, PortRules) {
    Scene s;
    s.box({-300, -200}, {300, 200});
    s.marker(-300, 0);
    s.marker(300, 0);
    s.end({{-1000, 0}, {-400, 0}}, false);
    s.end({{1000, 0}, {400, 0}}, false);
    // Links port 0 by hand, which leaves a single free port.
    s.ports[0]->m_bLinked = 1;
    // One free port for two ends: nothing is tried and nothing moves.
    EXPECT_EQ(SearchPortAssignment(s.ends, s.ports, s.outline), 0);
    EXPECT_TRUE(vertices(s.ends[0]->m_idLine)[1].isEqualTo({-400, 0}));
    // A map onto a linked port is infeasible; the cost counts twice the
    // distance the end moves.
    double cost = 0;
    EXPECT_EQ(EvaluatePortAssignment(s.ends, s.ports, s.outline, ints({0, 1}), cost), 0);
    s.ports[0]->m_bLinked = 0;
    ASSERT_EQ(EvaluatePortAssignment(s.ends, s.ports, s.outline, ints({0, 1}), cost), 1);
    // Each end contributes 1000 - 300 = 700 for its last segment and twice the 100 it moves from
    // 400 to 300, so the total is 1800.
    EXPECT_NEAR(cost, 700.0 + 200.0 + 700.0 + 200.0, 1e-9);
    ASSERT_EQ(SearchPortAssignment(s.ends, s.ports, s.outline), 1);
    EXPECT_EQ(s.ends[0]->m_nTarget, 0);
    EXPECT_TRUE(vertices(s.ends[1]->m_idLine)[1].isEqualTo({300, 0}));
}

TEST_F(AssignSearchTest, CollectorsTakeOneEndAloneInTheWindow) {
    const AcGePoint3d lo(-400, -300, 0), hi(400, 300, 0);
    // The four cables cover the cases: both ends in the window, none, the start alone, the end
    // alone. The last one ends at x = 400, exactly on the border, and still counts as inside.
    const AcDbObjectId inside = makeCable({{-100, 0}, {100, 0}});
    const AcDbObjectId outside = makeCable({{-2000, 0}, {-1000, 0}});
    const AcDbObjectId startIn = makeCable({{-350, 10}, {-350, 900}, {-900, 900}});
    const AcDbObjectId endIn = makeCable({{2000, 0}, {1000, 0}, {400, 0}});
    CableEndArray ends;
    for (AcDbObjectId id : {inside, outside, startIn, endIn}) CollectCableEndInWindow(id, lo, hi, ends, 0);
    ASSERT_EQ(ends.length(), 2);
    EXPECT_EQ(ends[0]->m_idLine, startIn);
    EXPECT_EQ(ends[0]->m_nVertex, 0);
    // The neighbouring vertex is the next one for a start and the one before for an end, so it is
    // the point where the cable comes from in both cases.
    EXPECT_TRUE(ends[0]->m_ptNext.isEqualTo({-350, 900}));
    EXPECT_EQ(ends[1]->m_nVertex, 2);
    EXPECT_TRUE(ends[1]->m_ptNext.isEqualTo({1000, 0}));
    // The collectors append objects that the caller has to delete. The array is emptied as well,
    // because the calls below append to it and the old pointers are dead.
    for (auto* e : ends) delete e;
    ends.removeAll();

    // A linked end is taken only with the any-end flag.
    VQDefEntity* object = GUEntity.OpenDefEntity(startIn, 2, false);
    ASSERT_NE(object, nullptr);
    auto* line = static_cast<CKorLine*>(object);
    // A non-null id and a port number are enough to make the end count as linked; another cable's
    // id serves here.
    line->m_idStartNote = endIn;
    line->m_nStartPort = 0;
    // The change has to be closed before the collectors open the same cable again.
    object->CloseDefEntity();
    EXPECT_EQ(CollectCableEndInWindow(startIn, lo, hi, ends, 0), 0);
    EXPECT_EQ(CollectCableEndInWindow(startIn, lo, hi, ends, 1), 1);
    EXPECT_EQ(CollectFreeCableEndDir(endIn, lo, hi, ends), 1);
    // One end comes from the any-end call and one from the direction call; the two refused or
    // earlier results leave nothing behind.
    ASSERT_EQ(ends.length(), 2);
    // The direction runs from the end to its neighbour, 1000 - 400 = 600, and is not brought to
    // unit length.
    EXPECT_TRUE(ends[1]->m_vecDir.isEqualTo(AcGeVector3d(600, 0, 0)));
    for (auto* e : ends) delete e;
}

TEST_F(AssignSearchTest, PrunedSearchChoosesTheExhaustiveMap) {
    // A fixed seed gives the same cases on each run with the same standard library, so a reported
    // round number can be repeated.
    std::mt19937 rng(20261231);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    int foundMarkers = 0, notFound = 0, foundPorts = 0;
    for (int round = 0; round < 250; ++round) {
        newDrawing();
        Scene s;
        const double hw = std::round(uniform(200, 400)), hh = std::round(uniform(150, 350));
        s.box({-hw, -hh}, {hw, hh}, round % 2 == 1);
        // There are at least as many markers as ends, so a map always exists to be tried. At most
        // 5 * 4 * 3 = 60 maps keep the exhaustive search quick.
        const int n = pick(1, 3), m = pick(n, 5);
        for (int i = 0; i < m; ++i) {
            // The factor stays within 0.9 of the half size, which keeps markers on the edges but
            // away from the corners.
            const double t = std::round(uniform(-0.9, 0.9) * 100) / 100;
            switch (pick(0, 3)) {
            case 0: s.marker(-hw, t * hh); break;
            case 1: s.marker(hw, t * hh); break;
            case 2: s.marker(t * hw, hh); break;
            default: s.marker(t * hw, -hh); break;
            }
        }
        for (int i = 0; i < n; ++i) {
            // An end just outside the block, leaving it square or slanted.
            const double side = pick(0, 1) ? 1 : -1;
            AcGePoint2d endPt(side * (hw + uniform(20, 80)), std::round(uniform(-hh, hh)));
            std::vector<AcGePoint2d> pts = {endPt};
            AcGePoint2d p = endPt;
            const int bends = pick(1, 3);
            for (int k = 0; k < bends; ++k) {
                // The cable is built outwards from the block: even steps run away from it, one in
                // four of them slanted on average, and odd steps run vertically.
                if (k % 2 == 0)
                    p = {p.x + side * std::round(uniform(300, 900)), pick(0, 3) == 0 ? p.y + uniform(-200, 200) : p.y};
                else
                    p = {p.x, p.y + std::round(uniform(-900, 900))};
                pts.push_back(p);
            }
            const bool atStart = pick(0, 1) == 1;
            // The point at the block was added first, so the list is turned round when the cable's
            // last vertex is the end taking part.
            if (!atStart) std::reverse(pts.begin(), pts.end());
            s.end(pts, atStart);
        }
        // About one port in five is linked, so some rounds have too few free ports and the port
        // search has to answer 0.
        for (CKorPort* port : s.ports) port->m_bLinked = pick(0, 4) == 0;

        AcDbIntArray fast, slow;
        // All four searches run on the same scene, so finding a map must not move cables or links;
        // otherwise the later ones would see other input.
        const int f = FindMarkerAssignment(s.ends, s.markers, s.outline, fast);
        const int e = FindMarkerAssignmentExhaustive(s.ends, s.markers, s.outline, slow);
        ASSERT_EQ(f, e) << "round " << round;
        if (f) {
            // The maps are compared and not just their costs, so the pruned search must also
            // settle ties the way the exhaustive one does.
            EXPECT_EQ(vec(fast), vec(slow)) << "round " << round;
            ++foundMarkers;
        } else {
            ++notFound;
        }
        fast.removeAll();
        slow.removeAll();
        const int fp = FindPortAssignment(s.ends, s.ports, s.outline, fast);
        const int ep = FindPortAssignmentExhaustive(s.ends, s.ports, s.outline, slow);
        ASSERT_EQ(fp, ep) << "round " << round;
        if (fp) {
            EXPECT_EQ(vec(fast), vec(slow)) << "round " << round;
            ++foundPorts;
        }
    }
    // The cases cover both outcomes.
    EXPECT_GT(foundMarkers, 50);
    EXPECT_GT(foundPorts, 30);
    EXPECT_GT(notFound, 5);
}
