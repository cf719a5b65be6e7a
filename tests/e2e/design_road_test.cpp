// The design road through korcad, as a planner takes it on the sample
// floor plan: the demo's system placed and cabled, then the commands that
// read and rewrite it (cgsm, ptos, s2p, the cable edits, alt). Each road is
// a script run by korcad, saved, and reopened here with the plug-in to see
// what the commands left.
#include "tests/kor02/placement/cables_fixture.h"
#include "tests/support/korspawn.h"

#include "host/db/database.h"
#include "host/db/dbents.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace cabletest;

namespace {

const fs::path kFloorPlan = KOR_BINARY_DIR "/samples/floorplan.dxf";
const fs::path kDemo = KOR_SOURCE_DIR "/samples/demo.scr";

// Picks every device whose insertion point lies in the small square around
// the point, and the cable through a point: the windows the scripts use.
std::string around(double x, double y) {
    std::ostringstream out;
    out << "C\n" << x - 10 << ',' << y - 10 << '\n' << x + 10 << ',' << y + 10 << '\n';
    return out.str();
}

class DesignRoadTest : public CablesTest {
protected:
    // Runs korcad on the floor plan with the script (the demo's placing and
    // cabling first when asked), saves, and opens the saved drawing.
    void drive(const std::string& lines, bool onDemo = true) {
        const fs::path script = tempDir() / "road.scr", dxf = tempDir() / "road.dxf";
        {
            std::ofstream out(script, std::ios::binary);
            if (onDemo) out << demoWithoutLevels();
            out << lines;
        }
        const KorProgramRun run =
            korRunProgram({KOR_KORCAD, kFloorPlan.string(), "--script", script.string(), "--system-dir",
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

}  // namespace
