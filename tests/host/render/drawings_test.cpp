// The real drawings of tests/fixtures/dxf exported as a user of korcad
// exports them: each at a small size, compared with its reference picture
// (looked at against ezdxf's own drawing of the file before it was stored),
// and what each leaves out of its picture. Regenerate the pictures with
//   KOR_UPDATE_GOLDEN=1 ./build/bin/render_drawing_tests
// and look at each before keeping it.
#include "tests/host/render/drawingpicture.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

struct DrawingCase {
    const char* file;  // in tests/fixtures/dxf, without ".dxf"
    // What the picture leaves out: 3D solids and regions (their shape is
    // ACIS data), a shape (its shape file is not part of the drawing) and a
    // PDF underlay (its PDF is not either).
    std::map<std::wstring, int> leftOut;
};

void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.file; }

class RenderDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(RenderDrawing, MatchesReferencePictureAndSaysWhatItLeavesOut) {
    const DrawingCase& c = GetParam();
    expectDrawingPicture(std::filesystem::path(KOR_FIXTURE_DIR) / (std::string(c.file) + ".dxf"),
                         std::string("drawing-") + c.file, 400, 300, c.leftOut, false);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RenderDrawing,
    ::testing::Values(DrawingCase{"acadsharp_sample_AC1018", {{L"3DSOLID", 2}, {L"REGION", 1}, {L"SHAPE", 1},
                                                              {L"PDFUNDERLAY", 1}}},
                      DrawingCase{"barcelona_pavilion_plan_AC1027", {}},
                      DrawingCase{"barcelona_pavilion_plan_R12_freecad", {}},
                      DrawingCase{"house_plan_solvespace_AC1021", {}},
                      DrawingCase{"tarch_floorplan_gbk_AC1015", {}}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.file); });

}  // namespace
