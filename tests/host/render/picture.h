// Reading pictures back in tests: pixels of a PNG file, and the comparison of
// a rendered picture with its stored reference.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TestPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, row by row

    bool valid() const { return width > 0 && height > 0; }
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The picture in a PNG file; an empty picture when it cannot be read.
inline TestPicture readPng(const std::filesystem::path& path) {
    TestPicture pic;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.string().c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        pic.width = cairo_image_surface_get_width(s);
        pic.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        pic.rgb.reserve(static_cast<size_t>(pic.width) * pic.height * 3);
        for (int y = 0; y < pic.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < pic.width; ++x) {
                pic.rgb.push_back(static_cast<std::uint8_t>(row[x] >> 16));
                pic.rgb.push_back(static_cast<std::uint8_t>(row[x] >> 8));
                pic.rgb.push_back(static_cast<std::uint8_t>(row[x]));
            }
        }
    }
    cairo_surface_destroy(s);
    return pic;
}

// Mean absolute difference per channel (0..255); a large value when the
// sizes differ.
inline double meanDifference(const TestPicture& a, const TestPicture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 255.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / a.rgb.size();
}

// The first bytes of a file.
inline std::string fileStart(const std::filesystem::path& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string s(count, '\0');
    in.read(s.data(), static_cast<std::streamsize>(count));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

// Mean absolute difference per channel allowed against a reference picture:
// room for anti-aliasing and font rasteriser differences, far below what a
// missing, moved or recoloured entity makes.
inline constexpr double kGoldenTolerance = 0.6;

// Compares a rendered picture with its reference tests/host/render/golden/
// NAME.png, or stores it as the reference when KOR_UPDATE_GOLDEN=1.
inline void expectGolden(const std::filesystem::path& rendered, const std::string& name) {
    const auto golden = std::filesystem::path(KOR_SOURCE_DIR) / "tests/host/render/golden" / (name + ".png");
    const char* update = std::getenv("KOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::copy_file(rendered, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference picture written: " << golden;
    }
    const TestPicture reference = readPng(golden);
    ASSERT_TRUE(reference.valid()) << "no reference picture " << golden << " (see the top of the test file)";
    EXPECT_LT(meanDifference(readPng(rendered), reference), kGoldenTolerance) << "rendered: " << rendered;
}

// A fresh folder for one test's files under the build folder.
inline std::filesystem::path testOutputDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KOR_BINARY_DIR) / "test-output" / "render" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
