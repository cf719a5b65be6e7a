// Exporting real drawings through korcad, as a user does: the picture frames
// what is drawn (a plan with stale header extents and invisible definitions
// far away still fills it), and what the picture leaves out is said on the
// command line, one line per kind.
#include "tests/host/render/picture.h"
#include "tests/support/korspawn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

KorProgramRun exportWithKorcad(const fs::path& drawing, const fs::path& picture, const fs::path& dir) {
    return korRunProgram({KOR_KORCAD, drawing.string(), "--export", picture.string(), "--no-default-modules",
                          "--system-dir", (dir / "system").string(), "--library-dir", (dir / "library").string()});
}

// The share of the picture's width and height that drawn pixels span.
std::pair<double, double> drawnSpan(const TestPicture& p) {
    int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            if (px[0] > 230 && px[1] > 230 && px[2] > 230) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {0.0, 0.0};
    return {double(x1 - x0 + 1) / p.width, double(y1 - y0 + 1) / p.height};
}

TEST(KorcadExport, APlanWithStaleExtentsFillsThePicture) {
    const fs::path dir = testOutputDir("korcad-plan");
    const fs::path picture = dir / "plan.png";
    const KorProgramRun r =
        exportWithKorcad(fs::path(KOR_FIXTURE_DIR) / "tarch_floorplan_gbk_AC1015.dxf", picture, dir);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("not drawn"), std::string::npos) << r.out;
    const TestPicture p = readPng(picture);
    ASSERT_EQ(p.width, 1024);
    ASSERT_EQ(p.height, 768);
    // The plan is wider than the picture: it spans the width inside the margins.
    const auto [w, h] = drawnSpan(p);
    EXPECT_GT(w, 0.9);
    EXPECT_GT(h, 0.5);
}

TEST(KorcadExport, SaysWhatThePictureLeavesOut) {
    const fs::path dir = testOutputDir("korcad-leftout");
    for (const char* name : {"sample.png", "sample.svg", "sample.pdf"}) {
        const KorProgramRun r = exportWithKorcad(fs::path(KOR_FIXTURE_DIR) / "acadsharp_sample_AC1018.dxf",
                                                 dir / name, dir);
        ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
        for (const char* line : {"2 3DSOLID entities are not drawn in the picture.",
                                 "1 REGION entity is not drawn in the picture.",
                                 "1 SHAPE entity is not drawn in the picture.",
                                 "1 PDFUNDERLAY entity is not drawn in the picture."})
            EXPECT_NE(r.out.find(line), std::string::npos) << name << ": " << r.out;
        EXPECT_EQ(r.out.find("HATCH"), std::string::npos) << r.out;
        EXPECT_GT(fs::file_size(dir / name), 1000u) << name;
    }
}

}  // namespace
