// A DXF drawing exported at its extents and compared with its reference
// picture, for the picture tests of small and real drawings.
#pragma once

#include "host/db/database.h"
#include "host/dxf/dxffile.h"
#include "host/render/render.h"
#include "tests/host/render/picture.h"

#include <map>
#include <memory>
#include <string>

// Reads a DXF drawing (with cleanRead, one the reader finds nothing wrong
// with), exports it at its extents to width x height, checks what the
// picture leaves out, and compares it with the reference picture NAME.
inline void expectDrawingPicture(const std::filesystem::path& dxf, const std::string& name, int width, int height,
                                 const std::map<std::wstring, int>& leftOut, bool cleanRead) {
    auto db = std::make_unique<AcDbDatabase>(false);
    KorDxfReport read;
    ASSERT_EQ(korReadDxf(db.get(), dxf, &read), Acad::eOk);
    if (cleanRead) {
        EXPECT_TRUE(read.empty()) << read.toString();
    }
    KorRenderOptions options;
    options.width = width;
    options.height = height;
    const auto out = testOutputDir(name) / (name + ".png");
    KorRenderReport report;
    ASSERT_EQ(korExportDrawing(db.get(), out, options, &report), Acad::eOk);
    EXPECT_EQ(report.leftOut, leftOut);
    expectGolden(out, name);
}
