// The common combinations' pictures that the build draws into the system
// folder's ICON folder: one per built-in layout, loadable by the picture
// chooser at the size of its buttons' pictures, each matching its stored
// reference picture (tests/kor02/tools/golden/combo). KOR_UPDATE_GOLDEN=1
// writes the references from the pictures built; look at each before
// committing.
#include "kor02/tools/combo.h"
#include "kor02/tools/dlgchooser.h"
#include "tests/host/render/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The picture names of every pattern table, in table order.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    for (int points = 2; points <= 6; ++points) {
        int rows = 0;
        const ComboPatternEntry* table = ComboPatternTable(points, rows);
        for (int r = 0; r < rows; ++r) names.push_back(fs::path(table[r].m_szPicture).stem().string());
    }
    return names;
}

// The picture as the chooser loads it; empty when it does not load or is
// not a 24-bit picture.
TestPicture loadAsTheChooserDoes(const fs::path& path) {
    TestPicture picture;
    CFile file;
    if (!file.Open(CString(path.wstring().c_str()), CFile::modeRead | CFile::shareDenyWrite)) return picture;
    HGLOBAL dib = LoadBmpFile(file);
    file.Close();
    if (!dib) return picture;
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes, sizeof header);
    if (header.biSize == sizeof header && header.biBitCount == 24 && header.biHeight > 0) {
        picture.width = GetDibWidth(bytes);
        picture.height = GetDibHeight(bytes);
        const BYTE* pixels = GetDibPixels(bytes);
        const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < picture.height; ++y) {
            const BYTE* row = pixels + static_cast<size_t>(picture.height - 1 - y) * stride;
            for (int x = 0; x < picture.width; ++x) {
                picture.rgb.push_back(row[3 * x + 2]);
                picture.rgb.push_back(row[3 * x + 1]);
                picture.rgb.push_back(row[3 * x]);
            }
        }
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
    return picture;
}

bool writePng(const TestPicture& picture, const fs::path& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            row[x] = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    const bool written = cairo_surface_write_to_png(s, path.string().c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return written;
}

class ComboPicture : public ::testing::TestWithParam<std::string> {};

TEST_P(ComboPicture, MatchesItsReference) {
    const fs::path built = fs::path(KOR_BINARY_DIR) / "bin/system/ICON" / (GetParam() + ".bmp");
    const TestPicture picture = loadAsTheChooserDoes(built);
    ASSERT_TRUE(picture.valid()) << "the chooser cannot load " << built;
    // A chooser button is 136 x 118 pixels and draws its picture 5 pixels in
    // from left and right and 2 from top and bottom: unstretched at this size.
    EXPECT_EQ(picture.width, 126);
    EXPECT_EQ(picture.height, 114);

    const fs::path golden = fs::path(KOR_SOURCE_DIR) / "tests/kor02/tools/golden/combo" / (GetParam() + ".png");
    const char* update = std::getenv("KOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(writePng(picture, golden));
        GTEST_SKIP() << "reference picture written: " << golden;
    }
    const TestPicture reference = readPng(golden);
    ASSERT_TRUE(reference.valid()) << "no reference picture " << golden << " (see the top of this file)";
    EXPECT_LT(meanDifference(picture, reference), 1.0) << built;
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, ComboPicture, ::testing::ValuesIn(pictureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
