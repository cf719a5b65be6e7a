// The twelve cable commands as whole-command scripts: the four drawing
// modes, the kind and length a new cable gets, drawings that end without a
// cable, and a cable drawn between two devices.
#include "tests/kor02/placement/cables_fixture.h"

#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kor02/placement/cabledraw.h"

#include <gmock/gmock.h>

using namespace cabletest;

namespace {

// Feeds each command a list of typed answers, then inspects the drawing and the data object stored
// on the new cable. The answers and the expected vertices sit in two parallel tables indexed by
// drawing mode, so one input serves all three cable kinds. Tests call draw where exactly one new
// polyline must appear, and run where none may remain or the printed messages matter.
// wbn::m_nDrawMode decides how the length is obtained and must be set before the command runs; the
// fixture starts it at 0 and restores it afterwards.
struct ModeCase {
    const wchar_t* command;
    int kind;
    int mode;
};

// Mode 0 takes points until an empty answer; the others take both ends, then a pick that places
// the bend, with a drag before it that only moves the preview. The mode is used as an index
// unchecked, so it must be 0 to 3. The table is static because a reference into it is returned.
const std::vector<std::wstring>& modeAnswers(int mode) {
    static const std::vector<std::vector<std::wstring>> answers = {
        {L"0,0", L"5000,0", L"5000,3000", L""},
        {L"0,0", L"4000,3000", L"drag 3000,500", L"4000,0"},
        {L"0,0", L"4000,3000", L"drag 1000,1000", L"2000,1500"},
        {L"0,0", L"4000,3000", L"drag 1000,1000", L"2000,1500"},
    };
    return answers[static_cast<size_t>(mode)];
}

// Modes 2 and 3 get the same pick (2000, 1500) but use different halves of it: mode 2 runs its
// middle leg along x = 2000, mode 3 along y = 1500.
const std::vector<AcGePoint3d>& modeVertices(int mode) {
    static const std::vector<std::vector<AcGePoint3d>> vertices = {
        {{0, 0, 0}, {5000, 0, 0}, {5000, 3000, 0}},
        {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}},
        {{0, 0, 0}, {2000, 0, 0}, {2000, 3000, 0}, {4000, 3000, 0}},
        {{0, 0, 0}, {0, 1500, 0}, {4000, 1500, 0}, {4000, 3000, 0}},
    };
    return vertices[static_cast<size_t>(mode)];
}

// Sums the legs, giving 0 for fewer than two points. Mode 2 gives 2000 + 3000 + 2000 = 7000.
double pathLength(const std::vector<AcGePoint3d>& points) {
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) length += points[i - 1].distanceTo(points[i]);
    return length;
}

class CableCommandsTest : public CablesTest {};

TEST_F(CableCommandsTest, EachCommandDrawsItsModeAndKind) {
    const ModeCase cases[] = {
        {L"line12", 0, 0}, {L"line12L", 0, 1}, {L"line12Z", 0, 2}, {L"line12Z1", 0, 3},
        {L"line78", 1, 0}, {L"line78L", 1, 1}, {L"line78Z", 1, 2}, {L"line78Z1", 1, 3},
        {L"linet", 2, 0},  {L"linetL", 2, 1},  {L"linetZ", 2, 2},  {L"linetZ1", 2, 3},
    };
    const wchar_t* layers[] = {L"12线", L"78线", L"跳线"};
    // Differs from the fixture's 1.0, so finding 1.25 on the cable shows that the scale was taken
    // from this setting.
    wbn::m_dLineScale = 1.25;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(korEdToUtf8(c.command));
        newDrawing();
        const AcDbObjectId id = draw(c.command, modeAnswers(c.mode));
        ASSERT_FALSE(id.isNull());
        const std::vector<AcGePoint3d> vertices = verticesOf(id);
        ASSERT_EQ(vertices.size(), modeVertices(c.mode).size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_TRUE(vertices[i].isEqualTo(modeVertices(c.mode)[i])) << "vertex " << i;
        }
        EXPECT_EQ(layerOf(id), layers[c.kind]);
        // No temporary line or preview is left behind.
        EXPECT_TRUE(entitiesOf(AcDbLine::desc()).empty());
        Opened<CKorLine> line = openCable(id);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->m_nCableKind, c.kind);
        EXPECT_EQ(line->m_nStatus, 0);
        const double length = pathLength(modeVertices(c.mode));
        // Both lengths are the drawn length; the scale of 1.25 is stored beside them and not
        // multiplied in.
        EXPECT_DOUBLE_EQ(line->m_dFixLength, length);
        EXPECT_DOUBLE_EQ(line->m_dShowLength, length);
        EXPECT_EQ(line->m_bProportional, 1);
        EXPECT_DOUBLE_EQ(line->m_dScale, 1.25);
        EXPECT_EQ(line->m_nLabelMode, 1);
        EXPECT_TRUE(line->m_idLabel.isValid());
    }
}

TEST_F(CableCommandsTest, DrawingsThatEndWithoutACable) {
    const std::vector<std::vector<std::wstring>> scripts = {
        {L"line12", L""},                                                  // no first point
        {L"line12", L"0,0", L""},                                          // one point and Enter
        {L"line12", L"0,0", L"1000,0", L"2000,500", L"*CANCEL*"},         // cancelled after points
        {L"line78L", L"0,0", L"*CANCEL*"},                                 // no second point
        {L"line78L", L"0,0", L"4000,3000", L"drag 100,100", L"*CANCEL*"},  // cancelled drag
        {L"linetZ1", L"*CANCEL*"},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(korEdToUtf8(script.back()) + " after " + std::to_string(script.size()) + " lines");
        newDrawing();
        // Goes through run because draw would record a failure when no polyline appears.
        run(script);
        EXPECT_TRUE(entitiesOf(AcDbPolyline::desc()).empty());
        EXPECT_TRUE(entitiesOf(AcDbLine::desc()).empty());
    }
}

TEST_F(CableCommandsTest, PicksLoseTheirZ) {
    const AcDbObjectId id = draw(L"line12", {L"0,0,500", L"3000,0,700", L"3000,2000,-50", L""});
    // If no cable was made this loop checks nothing, but draw has already recorded the failure.
    for (const AcGePoint3d& p : verticesOf(id)) EXPECT_EQ(p.z, 0.0);
}

TEST_F(CableCommandsTest, EnterDoesNotEndTheBendDrag) {
    // The empty answer is refused, hence the final true, and the drag goes on until 1000,200
    // places the bend. A Z cable has four vertices.
    const AcDbObjectId id = draw(L"line12Z", {L"0,0", L"4000,3000", L"", L"1000,200"}, true);
    EXPECT_EQ(verticesOf(id).size(), 4u);
}

TEST_F(CableCommandsTest, UnknownDrawModeAsksNothing) {
    ads_name pline = {0, 0}, start = {0, 0}, end = {0, 0};
    // Mode 4 is one past the last valid mode, so the call returns 0 and leaves the names as they
    // were.
    EXPECT_EQ(DrawCable(4, pline, start, end), 0);
    EXPECT_EQ(pline[0], 0);
}

TEST_F(CableCommandsTest, TypedLengthMustBePositive) {
    wbn::m_nDrawMode = 1;
    struct Case {
        std::vector<std::wstring> answers;
        double length;
    };
    // Lengths are typed in metres and stored in millimetres: 25 becomes 25000, and Enter alone
    // gives 10000. The drawn 3000 plays no part. In the last case 0 and -3 are refused before 2.5
    // is taken.
    const Case cases[] = {
        {{L""}, 10000.0},
        {{L"25"}, 25000.0},
        {{L"0", L"-3", L"2.5"}, 2500.0},
    };
    for (const Case& c : cases) {
        newDrawing();
        // The empty answer here ends the picking of points; whatever follows goes to the length
        // prompt.
        std::vector<std::wstring> answers{L"0,0", L"3000,0", L""};
        answers.insert(answers.end(), c.answers.begin(), c.answers.end());
        const AcDbObjectId id = draw(L"line78", answers, c.answers.size() > 1);
        Opened<CKorLine> line = openCable(id);
        ASSERT_TRUE(line);
        EXPECT_DOUBLE_EQ(line->m_dFixLength, c.length);
        EXPECT_DOUBLE_EQ(line->m_dShowLength, c.length);
        // The typed length is shown as it is.
        EXPECT_EQ(line->m_bProportional, 0);
        EXPECT_DOUBLE_EQ(line->m_dScale, 1.1);
    }
}

TEST_F(CableCommandsTest, RefusedLengthsAreAskedAgain) {
    wbn::m_nDrawMode = 1;
    // Calls run directly because the printed messages are needed, which draw does not return.
    const KorHostRun r = run({L"line12", L"0,0", L"3000,0", L"", L"0", L"-3", L"7"});
    // The script reports its first refused answer; the command goes on.
    EXPECT_FALSE(r.ok()) << r;
    EXPECT_EQ(entitiesOf(AcDbPolyline::desc()).size(), 1u);
    EXPECT_TRUE(r.contains(L"Value must be nonzero.")) << r;
    EXPECT_TRUE(r.contains(L"Value must be positive.")) << r;
}

// The cable end at (3000, 0) meets the antenna's port, so cancelling at the length prompt has to
// remove the polyline and also clear both the flag and the cable id on that port.
TEST_F(CableCommandsTest, CancelledLengthDeletesTheCableAndItsLinks) {
    wbn::m_nDrawMode = 1;
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {3000, 0, 0});
    run({L"line12", L"0,0", L"3000,0", L"", L"*CANCEL*"});
    EXPECT_TRUE(entitiesOf(AcDbPolyline::desc()).empty());
    Opened<CKorNote> note = openDevice(antenna);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->m_arrPorts[0]->m_bLinked, 0);
    EXPECT_FALSE(note->m_arrPorts[0]->m_idCable.isValid());
}

TEST_F(CableCommandsTest, OtherDrawModesMeasureButKeepTheBuilderScale) {
    // In this mode the length is measured, 2500 here, but the cable is not proportional and keeps
    // scale 1.1 although the setting is 1.5.
    wbn::m_nDrawMode = 2;
    wbn::m_dLineScale = 1.5;
    const AcDbObjectId id = draw(L"linet", {L"0,0", L"0,2500", L""});
    Opened<CKorLine> line = openCable(id);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->m_dFixLength, 2500.0);
    EXPECT_EQ(line->m_bProportional, 0);
    EXPECT_DOUBLE_EQ(line->m_dScale, 1.1);
}

TEST_F(CableCommandsTest, CableBetweenTwoDevicesLinksBothEndsOnBothSides) {
    // The splitter's upper output is at (300, 100); the antenna's port is its centre.
    struct Case {
        const wchar_t* command;
        AcGePoint3d antenna;
        std::vector<std::wstring> answers;
    };
    const Case cases[] = {
        {L"line12", {5000, 100, 0}, {L"300,100", L"5000,100", L""}},
        {L"line78L", {5000, 3000, 0}, {L"300,100", L"5000,3000", L"drag 4000,500", L"5000,100"}},
        {L"linetZ", {5000, 3000, 0}, {L"300,100", L"5000,3000", L"2000,1500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korEdToUtf8(c.command));
        newDrawing();
        const AcDbObjectId splitter = place(L"二功分器", 2, 8, {0, 0, 0});
        const AcDbObjectId antenna = place(L"天线", 4, 10000, c.antenna);
        const AcDbObjectId id = draw(c.command, c.answers);
        Opened<CKorLine> line = openCable(id);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->m_idStartNote, splitter);
        EXPECT_EQ(line->m_idEndNote, antenna);
        // A negative index would mean an unlinked end, and the value indexes the port array below,
        // so the test must stop here.
        ASSERT_GE(line->m_nStartPort, 0);
        EXPECT_EQ(line->m_nEndPort, 0);
        {
            Opened<CKorNote> note = openDevice(splitter);
            ASSERT_TRUE(note);
            const CKorPort* port = note->m_arrPorts[line->m_nStartPort];
            // The port number is not fixed in the test; it is checked through the position of the
            // port it names.
            EXPECT_TRUE(port->m_ptPos.isEqualTo({300, 100, 0}));
            EXPECT_NE(port->m_bLinked, 0);
            EXPECT_EQ(port->m_idCable, id);
        }
        {
            Opened<CKorNote> note = openDevice(antenna);
            ASSERT_TRUE(note);
            EXPECT_NE(note->m_arrPorts[0]->m_bLinked, 0);
            EXPECT_EQ(note->m_arrPorts[0]->m_idCable, id);
        }
        EXPECT_TRUE(verticesOf(id).front().isEqualTo({300, 100, 0}));
        EXPECT_TRUE(verticesOf(id).back().isEqualTo(c.antenna));
    }
}

}  // namespace
