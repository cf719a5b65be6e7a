// Jigs driven by the script: "drag x,y" lines are cursor positions, the
// next other line the final answer.
#include "edtest.h"

#include "host/ed/edjig.h"

#include <cmath>
#include <numbers>
#include <ostream>

namespace {

// How FollowJig asks for its value. The last two acquire a single real, which the sampler packs
// into the x of a point, so all four kinds share one value, one comparison and one column in the
// table.
enum class Acquire { kPoint, kPointFromBase, kDist, kAngle };

// Follows the cursor with a point, distance or angle and counts updates.
class FollowJig : public AcEdJig {
public:
    explicit FollowJig(Acquire how) : m_how(how) {}
    DragStatus sampler() override {
        // Passed by every kind except kPoint. The expected numbers depend on it: the point 13,4
        // lies 3 across and 4 up from here, so the distance is 5, and 10,5 lies straight above, so
        // the angle is pi/2.
        const AcGePoint3d base(10, 0, 0);
        DragStatus st = kNormal;
        AcGePoint3d p;
        double v = 0;
        switch (m_how) {
        case Acquire::kPoint: st = acquirePoint(p); break;
        case Acquire::kPointFromBase: st = acquirePoint(p, base); break;
        case Acquire::kDist: st = acquireDist(v, base); break;
        case Acquire::kAngle: st = acquireAngle(v, base); break;
        }
        // Leaves before m_value is touched, so a keyword, Enter or cancel keeps the point of the
        // last drag.
        if (st != kNormal) return st;
        if (m_how == Acquire::kDist || m_how == Acquire::kAngle) p = AcGePoint3d(v, 0, 0);
        // An unchanged value answers kNoChange, which brings no update. m_hasValue lets the first
        // value through even when it equals what m_value holds at the start. In
        // samePositionNoUpdate 1,1 comes three times and only the first one counts.
        if (m_hasValue && p == m_value) return kNoChange;
        m_value = p;
        m_hasValue = true;
        return kNormal;
    }
    bool update() override {
        // Keeps a tally separate from updatesDone(), so the test can compare the base class's
        // count with the calls that really arrived here.
        m_updated.push_back(m_value);
        return true;
    }
    AcGePoint3d m_value;
    bool m_hasValue = false;
    std::vector<AcGePoint3d> m_updated;

private:
    Acquire m_how;
};

struct JigCase {
    const char* name;
    Acquire how;
    int controls;
    std::vector<std::wstring> answers;
    AcEdJig::DragStatus status;
    AcGePoint3d value;  // the value after the drag, for kNormal
    // Counts the drag lines that were accepted as positions, not the final answer. The final
    // answer can still cause an update: dragsThenPicks has 2 samples but 3 updates.
    int samples;
    int updates;
    // Answers in the row that the prompt turns down and asks for again. The test only
    // distinguishes zero from more than zero.
    int refused;
};
// Shown by the test runner (and so by ctest) as the case's name.
void PrintTo(const JigCase& c, std::ostream* os) { *os << c.name; }

// Without kAccept3dCoordinates the z of 3,4,9 is dropped, with it the 9 stays. In distNoZero both
// the typed 0 and the point 10,0 are refused, because that point is the base itself and its
// distance is 0.
const JigCase kJig[] = {
    {"dragsThenPicks", Acquire::kPoint, 0, {L"drag 1,1", L"DRAG 2,2", L"5,5"}, AcEdJig::kNormal, {5, 5, 0}, 2, 3, 0},
    {"pickWithoutDrags", Acquire::kPoint, 0, {L"3,4"}, AcEdJig::kNormal, {3, 4, 0}, 0, 1, 0},
    {"samePositionNoUpdate", Acquire::kPoint, 0, {L"drag 1,1", L"drag 1,1", L"1,1"}, AcEdJig::kNormal, {1, 1, 0}, 2, 1, 0},
    {"relativeToLastPoint", Acquire::kPoint, 0, {L"@1,2"}, AcEdJig::kNormal, {1, 2, 0}, 0, 1, 0},
    {"keywordFirst", Acquire::kPoint, 0, {L"drag 1,1", L"base"}, AcEdJig::kKW1, {1, 1, 0}, 1, 1, 0},
    {"keywordSecond", Acquire::kPoint, 0, {L"U"}, AcEdJig::kKW2, {}, 0, 0, 0},
    {"enterAccepted", Acquire::kPoint, AcEdJig::kNullResponseAccepted, {L""}, AcEdJig::kNull, {}, 0, 0, 0},
    {"enterRefused", Acquire::kPoint, 0, {L"", L"2,2"}, AcEdJig::kNormal, {2, 2, 0}, 0, 1, 1},
    {"otherText", Acquire::kPoint, AcEdJig::kAcceptOtherInputString, {L"hello"}, AcEdJig::kOther, {}, 0, 0, 0},
    {"garbageRefused", Acquire::kPoint, 0, {L"hello", L"drag nowhere", L"1,1"}, AcEdJig::kNormal, {1, 1, 0}, 0, 1, 2},
    {"escape", Acquire::kPoint, 0, {L"drag 1,1", L"*CANCEL*"}, AcEdJig::kCancel, {1, 1, 0}, 1, 1, 0},
    {"endOfScript", Acquire::kPoint, 0, {L"drag 1,1"}, AcEdJig::kCancel, {1, 1, 0}, 1, 1, 0},
    {"pointFromBaseFlat", Acquire::kPointFromBase, 0, {L"3,4,9"}, AcEdJig::kNormal, {3, 4, 0}, 0, 1, 0},
    {"pointKeeps3d", Acquire::kPointFromBase, AcEdJig::kAccept3dCoordinates, {L"3,4,9"}, AcEdJig::kNormal, {3, 4, 9}, 0, 1, 0},
    {"distFromBase", Acquire::kDist, 0, {L"drag 10,3", L"13,4"}, AcEdJig::kNormal, {5, 0, 0}, 1, 2, 0},
    {"distTyped", Acquire::kDist, 0, {L"7.5"}, AcEdJig::kNormal, {7.5, 0, 0}, 0, 1, 0},
    {"distNoZero", Acquire::kDist, AcEdJig::kNoZeroResponseAccepted, {L"0", L"10,0", L"2"}, AcEdJig::kNormal, {2, 0, 0}, 0, 1, 2},
    {"distNoNegative", Acquire::kDist, AcEdJig::kNoNegativeResponseAccepted, {L"-1", L"1"}, AcEdJig::kNormal, {1, 0, 0}, 0, 1, 1},
    {"angleFromBase", Acquire::kAngle, 0, {L"10,5"}, AcEdJig::kNormal, {std::numbers::pi / 2, 0, 0}, 0, 1, 0},
    {"angleTypedDegrees", Acquire::kAngle, 0, {L"180"}, AcEdJig::kNormal, {std::numbers::pi, 0, 0}, 0, 1, 0},
};

class JigDrag : public EdTest, public ::testing::WithParamInterface<JigCase> {};

TEST_P(JigDrag, FollowsDragLinesAndTheFinalAnswer) {
    const JigCase& c = GetParam();
    FollowJig jig(c.how);
    // No row expects kModeless, so the status check fails if the body never runs.
    AcEdJig::DragStatus status = AcEdJig::kModeless;
    // The body does not run here but inside run(), when the script reaches PROBE. It holds jig and
    // status by reference, so both must be declared before it and still exist during the run.
    probe([&] {
        jig.setDispPrompt(L"\nPlace it [%ls]: ", L"Base/Undo");
        jig.setKeywordList(L"Base Undo");
        jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(c.controls));
        status = jig.drag();
    });
    std::vector<std::wstring> lines{L"PROBE"};
    lines.insert(lines.end(), c.answers.begin(), c.answers.end());
    const KorHostRun r = run(lines);
    EXPECT_EQ(status, c.status) << r;
    EXPECT_EQ(jig.samplesTaken(), c.samples) << r;
    EXPECT_EQ(jig.updatesDone(), c.updates) << r;
    EXPECT_EQ(static_cast<int>(jig.m_updated.size()), c.updates) << r;
    // Rows that end otherwise also list a value, but it is not compared.
    if (c.status == AcEdJig::kNormal) {
        EXPECT_NEAR(jig.m_value.x, c.value.x, 1e-12) << r;
        EXPECT_NEAR(jig.m_value.y, c.value.y, 1e-12) << r;
        EXPECT_NEAR(jig.m_value.z, c.value.z, 1e-12) << r;
    }
    EXPECT_TRUE(r.contains(L"Place it [Base/Undo]: ")) << r;
    // Only refused answers make the run not ok. A cancel does not: escape and endOfScript have
    // refused 0 and must still report ok.
    EXPECT_EQ(r.ok(), c.refused == 0) << r;
}

INSTANTIATE_TEST_SUITE_P(Table, JigDrag, ::testing::ValuesIn(kJig),
                         [](const auto& info) { return std::string(info.param.name); });

// A jig whose drag is cancelled cancels its command; outside a drag the
// acquire functions answer kCancel.
TEST_F(EdTest, JigCancelCancelsTheCommandAndAcquireNeedsADrag) {
    // Asked before any drag has started, so there is no input to read.
    FollowJig jig(Acquire::kPoint);
    AcGePoint3d p;
    EXPECT_EQ(jig.acquirePoint(p), AcEdJig::kCancel);
    // Must exist before the run, since its constructor adds the reactor that collects the events.
    EventLog log;
    // The body ignores what drag() returns, yet the log must show a cancel and no end event. The
    // cancel therefore reaches the command without help from its code.
    probe([&] { jig.drag(); });
    const KorHostRun r = run({L"PROBE", L"drag 1,1", L"^C"});
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"start PROBE", L"cancel PROBE"})) << r;
}

}  // namespace
