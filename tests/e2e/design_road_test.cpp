// The design road through korcad, as a planner takes it on the sample
// floor plan: the demo's system placed and cabled, then the commands that
// read and rewrite it (cgsm, ptos, s2p, the cable edits, alt). Each road is
// a script run by korcad, saved, and reopened here with the plug-in to see
// what the commands left.
#include "tests/kor02/placement/cables_fixture.h"
#include "tests/support/korspawn.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace cabletest;

namespace {

const fs::path kFloorPlan = KOR_BINARY_DIR "/samples/floorplan.dxf";
const fs::path kDemo = KOR_SOURCE_DIR "/samples/demo.scr";

// A crossing window of 20 units around the point: picks the device placed
// there.
std::string around(double x, double y) {
    std::ostringstream out;
    out << "C\n" << x - 10 << ',' << y - 10 << '\n' << x + 10 << ',' << y + 10 << '\n';
    return out.str();
}

class DesignRoadTest : public CablesTest {
protected:
    // Runs korcad on the floor plan with the script (the demo's placing and
    // cabling first when asked), saves, and opens the saved drawing.
    void drive(const std::string& lines, bool onDemo = true, const fs::path& drawing = kFloorPlan) {
        const fs::path script = tempDir() / "road.scr", dxf = tempDir() / "road.dxf";
        {
            std::ofstream out(script, std::ios::binary);
            if (onDemo) out << demoWithoutLevels();
            out << lines;
        }
        const KorProgramRun run =
            korRunProgram({KOR_KORCAD, drawing.string(), "--script", script.string(), "--system-dir",
                           (tempDir() / "system").string(), "--library-dir", libraryDir().string(), "--save",
                           dxf.string()});
        output = run.out + run.err;
        ASSERT_EQ(run.exitStatus, 0) << output;
        openDrawing(dxf);
    }

    // The demo's devices and cables, without its closing cgsm.
    static std::string demoWithoutLevels() {
        std::ifstream in(kDemo, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        return text.substr(0, text.find("\ncgsm\n") + 1);
    }

    // The device block whose insertion point is at (x, y); null when none.
    static AcDbObjectId deviceAt(double x, double y) {
        for (AcDbObjectId id : entitiesOf(AcDbBlockReference::desc())) {
            AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
            if (ref && ref->position().distanceTo(AcGePoint3d(x, y, 0)) < 1e-6) return id;
        }
        return AcDbObjectId();
    }
    static AcGePoint3d positionOf(AcDbObjectId block) {
        AcDbObjectPointer<AcDbBlockReference> ref(block, AcDb::kForRead);
        return ref ? ref->position() : AcGePoint3d(1e99, 1e99, 0);
    }
    static AcDbObjectId twinOf(AcDbObjectId planDevice) {
        Opened<CKorNote> note = openDevice(planDevice);
        return note ? note->m_idDiagramCopy : AcDbObjectId();
    }

    // The GSM level of every device port that has one, "x,y port: level".
    static std::map<std::string, double> portLevels() {
        std::map<std::string, double> levels;
        for (AcDbObjectId id : entitiesOf(AcDbBlockReference::desc())) {
            VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
            if (!object) continue;
            if (object->IsKindOf(&CKorNote::classCKorNote)) {
                const auto* note = static_cast<const CKorNote*>(object);
                const AcGePoint3d at = positionOf(id);
                for (int i = 0; i < note->m_arrPorts.length(); ++i) {
                    double level = 0.0;
                    if (note->m_arrPorts[i]->GetLevel(0, &level))
                        levels[std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " port " +
                               std::to_string(i)] = level;
                }
            }
            object->CloseDefEntity();
        }
        return levels;
    }

    std::string output;
};

// The demo's plan devices, by their insertion points.
struct DemoDevice {
    const char* what;
    double x, y;
};
const DemoDevice kDemoDevices[] = {{"source", 3000, 3000},      {"splitter", 6000, 7500},
                                   {"coupler", 18000, 7400},     {"splitter's antenna", 7000, 12500},
                                   {"manager's antenna", 25000, 4500}, {"office antenna", 18000, 13000}};

// Levels written by cgsm leave every port on its side of the device: the
// diagram drawn after cgsm is the diagram drawn without it.
TEST_F(DesignRoadTest, DiagramAfterLevelsKeepsEveryBranchOnItsRow) {
    const std::string ptos = "ptos\n" + around(3000, 3000) + "\n5000,-20000\n";
    struct Expected {
        const char* what;
        double x, y, twinX, twinY;
    };
    const Expected expected[] = {{"coupler", 18000, 7400, 15000, -20000},
                                 {"splitter's antenna", 7000, 12500, 21000, -18000}};
    std::vector<AcGePoint3d> without;
    for (const bool levels : {false, true}) {
        SCOPED_TRACE(levels ? "after cgsm" : "without cgsm");
        ASSERT_NO_FATAL_FAILURE(drive((levels ? "cgsm\n" + around(3000, 3000) + "\n" : std::string()) + ptos));
        for (const Expected& e : expected) {
            const AcGePoint3d twin = positionOf(twinOf(deviceAt(e.x, e.y)));
            EXPECT_NEAR(twin.x, e.twinX, 1e-6) << e.what;
            EXPECT_NEAR(twin.y, e.twinY, 1e-6) << e.what;
        }
        for (size_t i = 0; i < std::size(kDemoDevices); ++i) {
            const DemoDevice& d = kDemoDevices[i];
            const AcGePoint3d twin = positionOf(twinOf(deviceAt(d.x, d.y)));
            if (!levels) without.push_back(twin);
            else EXPECT_TRUE(twin.isEqualTo(without[i])) << d.what;
        }
    }
}

// cgsm run again on the same plan gives the same levels, and each cable's
// label states the loss that the walk took along it: the level drop from
// the port the cable leaves to the port it enters.
TEST_F(DesignRoadTest, LevelsAgainAreTheSameLevelsAndLabelsStateTheirLoss) {
    const std::string cgsm = "cgsm\n" + around(3000, 3000) + "\n";
    ASSERT_NO_FATAL_FAILURE(drive(cgsm));
    const std::map<std::string, double> once = portLevels();
    ASSERT_NO_FATAL_FAILURE(drive(cgsm + cgsm));
    const std::map<std::string, double> twice = portLevels();
    ASSERT_EQ(once.size(), twice.size());
    for (const auto& [port, level] : once) {
        ASSERT_TRUE(twice.contains(port)) << port;
        EXPECT_NEAR(twice.at(port), level, 1e-9) << port;
    }
    int labelled = 0;
    for (AcDbObjectId id : entitiesOf(AcDbPolyline::desc())) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            const auto* line = static_cast<const CKorLine*>(object);
            const double from = gsmLevel(line->m_idStartNote, line->m_nStartPort);
            const double to = gsmLevel(line->m_idEndNote, line->m_nEndPort);
            AcDbObjectPointer<AcDbMText> label(line->m_idLabel, AcDb::kForRead);
            ASSERT_TRUE(label);
            const std::wstring text = label->contents();
            const size_t at = text.find(L';');
            ASSERT_NE(at, std::wstring::npos) << "no loss on the label";
            const double stated = std::stod(text.substr(at + 1));
            EXPECT_NEAR(stated, std::fabs(from - to), 0.05 + 1e-9) << korEdToUtf8(text);
            ++labelled;
        }
        object->CloseDefEntity();
    }
    EXPECT_EQ(labelled, 5);
}

// The cables of the drawing whose polyline runs along y = 7400 (the
// corridor), with their typed or measured lengths, by their start x.
std::map<int, double> corridorLengths() {
    std::map<int, double> lengths;
    for (AcDbObjectId id : entitiesOf(AcDbPolyline::desc())) {
        const std::vector<AcGePoint3d> points = verticesOf(id);
        if (points.size() != 2 || std::fabs(points[0].y - 7400) > 1e-6 || std::fabs(points[1].y - 7400) > 1e-6)
            continue;
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine))
            lengths[int(std::min(points[0].x, points[1].x))] = static_cast<CKorLine*>(object)->m_dFixLength;
        object->CloseDefEntity();
    }
    return lengths;
}

void expectLengths(const std::map<int, double>& got, const std::map<int, double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [x, length] : want) {
        ASSERT_TRUE(got.contains(x)) << "no cable from x " << x;
        EXPECT_NEAR(got.at(x), length, 1e-6) << "cable from x " << x;
    }
}

// A corridor feeder typed as 30 m in its property dialog, broken by a
// crossing cable and merged again: the pieces share the 30 m by their drawn
// lengths, the merged cable is 30 m again, and cgsm takes 3 dB along it.
TEST_F(DesignRoadTest, TypedLengthSurvivesBreakingAndMerging) {
    const std::string typed = "DBLCLK 10000,7400\n@check 12017 0\n@set 12018 30\n@ok\n";
    const std::string broken = "line12\n9000,5000\n9000,9000\n\nbll\n" + around(9000, 7400) + "\n";
    ASSERT_NO_FATAL_FAILURE(drive(typed + broken));
    expectLengths(corridorLengths(), {{6300, 30000.0 * 2700 / 11400}, {9000, 30000.0 * 8700 / 11400}});

    const std::string merged = "ull\n8500,7400\n9500,7400\ncgsm\n" + around(3000, 3000) + "\n";
    ASSERT_NO_FATAL_FAILURE(drive(typed + broken + merged));
    expectLengths(corridorLengths(), {{6300, 30000.0}});
    Opened<CKorNote> splitter = openDevice(deviceAt(6000, 7500));
    ASSERT_TRUE(splitter);
    double out = 0.0;
    ASSERT_TRUE(splitter->m_arrPorts[2]->GetLevel(0, &out));
    EXPECT_NEAR(gsmLevel(deviceAt(18000, 7400), 0), out - 3.0, 1e-9);
}

// dvll on the corridor feeder, a cable of two vertices: refused with a
// message, the cable keeps its shape and both links.
TEST_F(DesignRoadTest, VertexOfATwoVertexCableIsNotDeleted) {
    ASSERT_NO_FATAL_FAILURE(drive("dvll\n10000,7400\n"));
    EXPECT_NE(output.find("多段线至少要保留两个顶点,不能再删除顶点!"), std::string::npos) << output;
    int corridor = 0;
    for (AcDbObjectId id : entitiesOf(AcDbPolyline::desc())) {
        const std::vector<AcGePoint3d> points = verticesOf(id);
        if (points.empty() || std::fabs(points[0].y - 7400) > 1e-6 || std::fabs(points[0].x - 6300) > 1e-6) continue;
        ++corridor;
        ASSERT_EQ(points.size(), 2u);
        EXPECT_TRUE(points[1].isEqualTo(AcGePoint3d(17700, 7400, 0)));
        Opened<CKorLine> line = openCable(id);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->m_idStartNote, deviceAt(6000, 7500));
        EXPECT_EQ(line->m_idEndNote, deviceAt(18000, 7400));
    }
    EXPECT_EQ(corridor, 1);
}

// alt on an antenna 200 units above one cable and 300 below another: the
// jumper runs to the nearer cable from the antenna's port, and both record
// the link.
TEST_F(DesignRoadTest, JumperFromANearAntennaIsLinkedToIt) {
    ASSERT_NO_FATAL_FAILURE(drive(
        "line12\n10000,2800\n14000,2800\n\nline12\n10000,3300\n14000,3300\n\ntx\n12000,3000\n"
        "alt\nC\n11000,2700\n13000,3400\n\n",
        false));
    const AcDbObjectId antenna = deviceAt(12000, 3000);
    Opened<CKorNote> note = openDevice(antenna);
    ASSERT_TRUE(note);
    const CKorPort* port = note->m_arrPorts[0];
    ASSERT_TRUE(port->m_bLinked);
    Opened<CKorLine> jumper = openCable(port->m_idCable);
    ASSERT_TRUE(jumper);
    EXPECT_EQ(jumper->m_nCableKind, 2);
    EXPECT_EQ(jumper->m_idStartNote, antenna);
    EXPECT_EQ(jumper->m_nStartPort, 0);
    const std::vector<AcGePoint3d> points = verticesOf(port->m_idCable);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].isEqualTo(port->m_ptPos));
    EXPECT_TRUE(points[1].isEqualTo(AcGePoint3d(12000, 2800, 0)));
}

int countOf(const AcRxClass* cls) { return static_cast<int>(entitiesOf(cls).size()); }

int groupCount() {
    AcDbDictionary* groups = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getGroupDictionary(groups, AcDb::kForRead) != Acad::eOk)
        return 0;
    const int n = groups->numEntries();
    groups->close();
    return n;
}

// The demo levelled and saved, then its file as a program that writes no
// group records on the members would write it: cgsm again finds every
// cable's label through the groups, so no label or group is added.
TEST_F(DesignRoadTest, LabelsOfADrawingFromAnotherWriterAreFound) {
    const std::string cgsm = "cgsm\n" + around(3000, 3000) + "\n";
    ASSERT_NO_FATAL_FAILURE(drive(cgsm));
    const int texts = countOf(AcDbMText::desc()), groups = groupCount();
    EXPECT_EQ(groups, 5);
    std::string text;
    {
        std::ifstream in(tempDir() / "road.dxf", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    int stripped = 0;
    for (size_t at = text.find("102\n{ACAD_REACTORS"); at != std::string::npos; at = text.find("102\n{ACAD_REACTORS")) {
        const size_t close = text.find("102\n}\n", at);
        ASSERT_NE(close, std::string::npos);
        text.erase(at, close + 6 - at);
        ++stripped;
    }
    EXPECT_GT(stripped, 0);
    const fs::path other = tempDir() / "other.dxf";
    std::ofstream(other, std::ios::binary) << text;
    ASSERT_NO_FATAL_FAILURE(drive(cgsm, false, other));
    EXPECT_EQ(countOf(AcDbMText::desc()), texts);
    EXPECT_EQ(groupCount(), groups);
}

// The demo numbered and set to floor 2, then ptos and s2p with nothing
// changed on the diagram: every diagram twin carries its plan device's
// number and floor, and the plan keeps them.
TEST_F(DesignRoadTest, DiagramRoundTripKeepsNumbersAndFloors) {
    const std::string plan = "W\n-1000,-1000\n31000,16000\n\n";
    const std::string numbered = "codeor\n" + plan + "mmf\n" + plan + "2\n";
    struct Number {
        int serial, floor;
        std::wstring code;
    };
    auto numberOf = [](AcDbObjectId device) {
        Opened<CKorNote> note = openDevice(device);
        CString code;
        if (note) note->GetDeviceCode(code);
        return note ? Number{note->m_nSerial, note->m_nFloor, std::wstring(code)} : Number{};
    };
    ASSERT_NO_FATAL_FAILURE(drive(numbered));
    std::vector<Number> before;
    for (const DemoDevice& d : kDemoDevices) before.push_back(numberOf(deviceAt(d.x, d.y)));
    EXPECT_EQ(before[0].code, L"XH1-#2");

    ASSERT_NO_FATAL_FAILURE(drive(numbered + "ptos\n" + around(3000, 3000) + "\n5000,-20000\ns2p\n" + plan));
    for (size_t i = 0; i < std::size(kDemoDevices); ++i) {
        SCOPED_TRACE(kDemoDevices[i].what);
        const AcDbObjectId device = deviceAt(kDemoDevices[i].x, kDemoDevices[i].y);
        const Number after = numberOf(device), twin = numberOf(twinOf(device));
        EXPECT_EQ(after.serial, before[i].serial);
        EXPECT_EQ(after.floor, 2);
        EXPECT_EQ(after.code, before[i].code);
        EXPECT_EQ(twin.serial, before[i].serial);
        EXPECT_EQ(twin.floor, 2);
    }
    // The diagram shows the real codes.
    EXPECT_EQ(attributeText(twinOf(deviceAt(6000, 7500)), L"CODE"), before[1].code);
    EXPECT_NE(attributeText(twinOf(deviceAt(25000, 4500)), L"OO").find(before[4].code), std::wstring::npos);
}

// A segment of a diagram branch, horizontal or vertical.
struct Segment {
    AcGePoint3d a, b;
};

// Whether two segments lie on one line and share more than a point.
bool overlap(const Segment& s, const Segment& t) {
    const bool horizontal = std::fabs(s.a.y - s.b.y) < 1e-6 && std::fabs(t.a.y - t.b.y) < 1e-6;
    const bool vertical = std::fabs(s.a.x - s.b.x) < 1e-6 && std::fabs(t.a.x - t.b.x) < 1e-6;
    if (horizontal && std::fabs(s.a.y - t.a.y) < 1e-6)
        return std::min(std::max(s.a.x, s.b.x), std::max(t.a.x, t.b.x)) -
                   std::max(std::min(s.a.x, s.b.x), std::min(t.a.x, t.b.x)) > 1e-6;
    if (vertical && std::fabs(s.a.x - t.a.x) < 1e-6)
        return std::min(std::max(s.a.y, s.b.y), std::max(t.a.y, t.b.y)) -
                   std::max(std::min(s.a.y, s.b.y), std::min(t.a.y, t.b.y)) > 1e-6;
    return false;
}

// A four-way splitter feeding four antennas, levelled and then drawn as a
// diagram: every output stays a through output, so no two feeders of the
// diagram run on one line.
TEST_F(DesignRoadTest, DiagramOfALevelledFourWaySplitterKeepsItsFeedersApart) {
    std::ostringstream script;
    script << "ogsm\n0,-30000\ngf4\n5000,-30000\n";
    for (int y : {-27000, -29000, -31000, -33000}) script << "tx\n10000," << y << "\n";
    script << "line78\n0,-30000\n4700,-30000\n\n";
    const int ports[] = {-29700, -29900, -30100, -30300}, bends[] = {8000, 8500, 8500, 8000},
              antennas[] = {-27000, -29000, -31000, -33000};
    for (int i = 0; i < 4; ++i)
        script << "line12\n5300," << ports[i] << "\n" << bends[i] << ',' << ports[i] << "\n" << bends[i] << ','
               << antennas[i] << "\n10000," << antennas[i] << "\n\n";
    script << "cgsm\n" << around(0, -30000) << "\nptos\n" << around(0, -30000) << "\n40000,-30000\n";
    ASSERT_NO_FATAL_FAILURE(drive(script.str(), false));

    std::vector<std::vector<Segment>> branches;
    for (AcDbObjectId id : entitiesOf(AcDbPolyline::desc())) {
        const std::vector<AcGePoint3d> points = verticesOf(id);
        if (points.empty() || points.front().x < 30000) continue;
        std::vector<Segment>& segments = branches.emplace_back();
        for (size_t i = 1; i < points.size(); ++i) segments.push_back({points[i - 1], points[i]});
    }
    EXPECT_EQ(branches.size(), 5u);
    for (size_t i = 0; i < branches.size(); ++i)
        for (size_t k = i + 1; k < branches.size(); ++k)
            for (const Segment& s : branches[i])
                for (const Segment& t : branches[k])
                    EXPECT_FALSE(overlap(s, t)) << "branches " << i << " and " << k << " from (" << s.a.x << ','
                                                << s.a.y << ") and (" << t.a.x << ',' << t.a.y << ')';
}

}  // namespace
