// Whole roads on floor plans, each as a planner would take it: korcad runs a
// script from roads/ on a drawing and saves it; the saved drawing must pass
// ezdxf's audit and, reopened with the plug-in, have every link recorded on
// both sides with each cable end on its port.
#include "tests/e2e/roadcheck.h"

#include "host/db/database.h"
#include "host/render/render.h"
#include "tests/support/korhosttest.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kRoads = KOR_ROADS_DIR;
const fs::path kFloorPlan = KOR_BINARY_DIR "/samples/floorplan.dxf";
const fs::path kChinesePlan = KOR_FIXTURE_DIR "/tarch_floorplan_gbk_AC1015.dxf";

class RoadTest : public KorHostTest {
protected:
    // Runs korcad on the drawing with the script, saves to name.dxf and
    // exports name.png in the temporary folder, checks the exit status and
    // the audit, and reopens the saved drawing with the plug-in.
    RoadSurvey drive(const fs::path& drawing, const fs::path& script, const std::string& name) {
        const fs::path dxf = tempDir() / (name + ".dxf"), png = tempDir() / (name + ".png");
        const KorProgramRun run = korRunProgram({KOR_KORCAD, drawing.string(), "--script", script.string(),
                                                 "--system-dir", (tempDir() / "system").string(), "--library-dir",
                                                 (tempDir() / "library").string(), "--save", dxf.string(), "--export",
                                                 png.string()});
        output = run.out + run.err;
        EXPECT_EQ(run.exitStatus, 0) << output;
        EXPECT_TRUE(fs::exists(png) && fs::file_size(png) > 0);
        if (!fs::exists(dxf)) {
            ADD_FAILURE() << "nothing saved: " << output;
            return {};
        }
        if (korEzdxfAvailable()) {
            std::string report;
            EXPECT_TRUE(korEzdxfAuditPasses(dxf, report)) << report;
        }
        openDrawing(dxf);
        if (!loaded) {
            loaded = loadModule(KOR_BINARY_DIR "/bin/libKor02.so");
            EXPECT_TRUE(loaded);
        }
        return SurveyRoad();
    }
    bool said(const std::string& text) const { return output.find(text) != std::string::npos; }

    std::string output;
    bool loaded = false;
};

// The office floor: the demo's system, turned devices, cables point by point,
// in L and in Z, the host's edits, the link commands, the automatic jumper
// and splitter, the system diagram and back, numbering, alignment, the
// property dialogs and sheets, and a copy to two more floors.
TEST_F(RoadTest, OfficeFloorFromPlacementToFloorCopy) {
    const RoadSurvey s = drive(kFloorPlan, kRoads / "office.scr", "office");
    EXPECT_TRUE(s.faults.empty()) << s;
    EXPECT_TRUE(said("成功建立起连接关系")) << "the stretched jumper end reached the new antenna\n" << output;
    for (const char* dialog : {"\"馈线属性\"", "\"器件属性\"", "\"基本设置\"", "\"衰减值设置\"", "\"楼层复制\""})
        EXPECT_TRUE(said(dialog)) << dialog;
    // Three floors of 12 cables and 16 devices, and the diagram's 5 and 6.
    EXPECT_EQ(s.cables, 3 * 12 + 5) << s;
    EXPECT_EQ(s.devices, 3 * 16 + 6) << s;
    // Per floor only the far ends stay free: the automatic jumper's end on
    // the cable it reaches and the outer ends of the three cables that got
    // their splitter.
    EXPECT_EQ(s.freeEnds.size(), 3u * 4u) << s;
    // Numbering gave each floor's devices one number each, and the copies
    // carry their floor.
    std::set<std::wstring> codes(s.codes.begin(), s.codes.end());
    for (const wchar_t* code : {L"XH1-#1", L"ANT9-#1", L"T3-#1", L"ANT9-#2", L"PS3-#3"})
        EXPECT_TRUE(codes.contains(code)) << code;
    EXPECT_EQ(std::count(s.codes.begin(), s.codes.end(), L"ANT1-#3"), 1);
    // Every antenna of the plan and its copies got its level; the diagram
    // twins carry none.
    EXPECT_EQ(s.antennaLevels.size(), 3u * 3u);
}

// The demo's system, then a crossing cable broken with it, extended, the
// antenna cable's two pieces merged back, and the corridor cable dragged
// off the coupler by its end grip: links follow every piece and every drag.
TEST_F(RoadTest, CablesBrokenMergedAndDraggedOff) {
    const fs::path script = tempDir() / "cables.scr";
    {
        std::ofstream out(script, std::ios::binary);
        for (const fs::path& part : {fs::path(KOR_SOURCE_DIR "/samples/demo.scr"), kRoads / "cables.scr"})
            out << std::ifstream(part, std::ios::binary).rdbuf();
    }
    const RoadSurvey s = drive(kFloorPlan, script, "cables");
    EXPECT_TRUE(s.faults.empty()) << s;
    EXPECT_TRUE(said("断开连接关系")) << output;
    // Five cables and the crossing one, broken into two pieces each, the
    // antenna cable merged again.
    EXPECT_EQ(s.cables, 7) << s;
    EXPECT_EQ(s.linkedPorts, 10) << s;
    // Free: the crossing cable's extended start and its two ends at the
    // break, and the corridor cable's dragged end.
    std::multiset<std::string> free;
    for (const std::string& end : s.freeEnds) free.insert(end.substr(end.find(" at ")));
    EXPECT_EQ(free, (std::multiset<std::string>{" at (4000,10000)", " at (7000,10000)", " at (7000,10000)",
                                               " at (17000,9000)"}))
        << s;
}

// The Chinese residential plan: a system placed and levelled, the coupler
// moved by the host; then a second korcad run on the saved drawing moves
// the splitter, propagates again and shows the links: the reopened links
// still make the cables follow.
TEST_F(RoadTest, ChinesePlanSavedAndReopenedKeepsItsLinks) {
    const RoadSurvey first = drive(kChinesePlan, kRoads / "tarch.scr", "tarch");
    EXPECT_TRUE(first.faults.empty()) << first;
    EXPECT_TRUE(first.freeEnds.empty()) << first;
    EXPECT_EQ(first.linkedPorts, 10) << first;
    EXPECT_EQ(first.antennaLevels.size(), 3u);

    const RoadSurvey again = drive(tempDir() / "tarch.dxf", kRoads / "tarch-reopen.scr", "reopened");
    EXPECT_TRUE(again.faults.empty()) << again;
    EXPECT_TRUE(again.freeEnds.empty()) << again;
    EXPECT_EQ(again.linkedPorts, 10) << again;
    const bool splitterMoved = std::any_of(again.ports.begin(), again.ports.end(), [](const std::string& p) {
        return p.find("at (14300,6700) linked") != std::string::npos;
    });
    EXPECT_TRUE(splitterMoved) << again;
    EXPECT_EQ(again.antennaLevels.size(), 3u);
}

// The README's picture: the demo road exported at 1600 x 1000 over the
// devices. KOR_UPDATE_DEMO_PICTURE=1 writes it to docs/demo.png.
TEST_F(RoadTest, DemoPictureOfTheDevices) {
    const RoadSurvey s = drive(kFloorPlan, KOR_SOURCE_DIR "/samples/demo.scr", "demo");
    EXPECT_TRUE(s.faults.empty()) << s;
    KorRenderOptions options;
    options.width = 1600;
    options.height = 1000;
    options.window = KorWorldWindow{{-1000, -2000}, {31000, 16000}};
    const bool update = std::getenv("KOR_UPDATE_DEMO_PICTURE") != nullptr;
    const fs::path out = update ? fs::path(KOR_SOURCE_DIR "/docs/demo.png") : tempDir() / "window.png";
    ASSERT_EQ(korExportDrawing(db(), out, options), Acad::eOk);
    // The PNG header names the size asked for.
    std::ifstream png(out, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(be32(16), 1600);
    EXPECT_EQ(be32(20), 1000);
}

}  // namespace
