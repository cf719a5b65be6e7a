// The drawing surface: colour palette, view transform, strokes with dashes,
// CJK text, the three file formats, and text code decoding.
#include "host/render/canvas.h"
#include "host/render/textcodes.h"
#include "tests/host/render/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(RenderPalette, StandardRows) {
    struct Row { int index; KorRgb rgb; };
    const Row rows[] = {
        {1, {255, 0, 0}},     {2, {255, 255, 0}},   {3, {0, 255, 0}},     {4, {0, 255, 255}},
        {5, {0, 0, 255}},     {6, {255, 0, 255}},   {7, {255, 255, 255}}, {8, {65, 65, 65}},
        {9, {128, 128, 128}}, {10, {255, 0, 0}},    {11, {255, 170, 170}}, {12, {189, 0, 0}},
        {13, {189, 126, 126}}, {14, {129, 0, 0}},   {16, {104, 0, 0}},    {18, {79, 0, 0}},
        {20, {255, 63, 0}},   {21, {255, 191, 170}}, {30, {255, 127, 0}},  {40, {255, 191, 0}},
        {50, {255, 255, 0}},  {60, {191, 255, 0}},  {90, {0, 255, 0}},    {130, {0, 255, 255}},
        {140, {0, 191, 255}}, {170, {0, 0, 255}},   {210, {255, 0, 255}}, {240, {255, 0, 63}},
        {250, {51, 51, 51}},  {251, {80, 80, 80}},  {252, {105, 105, 105}},
        {253, {130, 130, 130}}, {254, {190, 190, 190}}, {255, {255, 255, 255}},
    };
    for (const Row& r : rows) {
        const KorRgb c = korAciColor(r.index);
        EXPECT_EQ(c, r.rgb) << "index " << r.index << " gave " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // Not colours: BYBLOCK, BYLAYER and garbage fall back to the foreground.
    for (int bad : {0, 256, -5, 1000}) EXPECT_EQ(korAciColor(bad), korAciColor(7)) << bad;
    EXPECT_TRUE(korIsLightBackground({255, 255, 255}));
    EXPECT_FALSE(korIsLightBackground({0, 0, 0}));
    EXPECT_FALSE(korIsLightBackground({33, 40, 48}));
}

TEST(RenderView, FitKeepsAspectCentresAndPutsYUp) {
    struct Case {
        AcGePoint2d min, max;
        double w, h, margin;
        double scale;
        AcGePoint2d pageOfMin, pageOfMax;
    };
    const Case cases[] = {
        // Wider than the page: the width fills it inside the margins.
        {{0, 0}, {100, 10}, 160, 120, 10, 1.4, {10, 67}, {150, 53}},
        // Taller: the height does.
        {{-50, -50}, {50, 50}, 160, 120, 10, 1.0, {30, 110}, {130, 10}},
        // A horizontal line: fitted by its width.
        {{0, 5}, {70, 5}, 160, 120, 10, 2.0, {10, 60}, {150, 60}},
        // A single point at scale 1 in the middle.
        {{3, 4}, {3, 4}, 160, 120, 10, 1.0, {80, 60}, {80, 60}},
    };
    for (const Case& c : cases) {
        const KorViewTransform v = KorViewTransform::fit(c.min, c.max, c.w, c.h, c.margin);
        EXPECT_NEAR(v.scale(), c.scale, 1e-12);
        const AcGePoint2d a = v.toPage(c.min), b = v.toPage(c.max);
        EXPECT_NEAR(a.x, c.pageOfMin.x, 1e-9);
        EXPECT_NEAR(a.y, c.pageOfMin.y, 1e-9);
        EXPECT_NEAR(b.x, c.pageOfMax.x, 1e-9);
        EXPECT_NEAR(b.y, c.pageOfMax.y, 1e-9);
        const AcGePoint2d back = v.toWorld(v.toPage({12.5, -7.25}));
        EXPECT_NEAR(back.x, 12.5, 1e-9);
        EXPECT_NEAR(back.y, -7.25, 1e-9);
    }
}

TEST(RenderFormat, FromExtension) {
    EXPECT_EQ(korPictureFormatFor("a/b.png"), KorPictureFormat::kPng);
    EXPECT_EQ(korPictureFormatFor("b.SVG"), KorPictureFormat::kSvg);
    EXPECT_EQ(korPictureFormatFor("c.Pdf"), KorPictureFormat::kPdf);
    EXPECT_FALSE(korPictureFormatFor("d.dxf"));
    EXPECT_FALSE(korPictureFormatFor("png"));
}

// Counts pixels of one row between x0 and x1 that are darker than mid grey.
int darkPixels(const TestPicture& p, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += p.at(x, y)[0] < 128 && p.at(x, y)[1] < 128;
    return n;
}

TEST(RenderCanvas, StrokesFillsAndDashesLandWhereGiven) {
    const auto dir = testOutputDir("canvas");
    KorCanvas canvas(100, 60, dir / "c.png", KorPictureFormat::kPng);
    canvas.clear({255, 255, 255});
    canvas.strokePolyline({{10, 10.5}, {90, 10.5}}, false, {0, 0, 0}, 1.0);
    canvas.strokePolyline({{10, 30.5}, {90, 30.5}}, false, {0, 0, 0}, 1.0, {10.0, 10.0});
    canvas.fillPolygon({{40, 40}, {60, 40}, {60, 55}, {40, 55}}, {255, 0, 0});
    // Far off the page: clipped, not an overflow across the page.
    canvas.strokePolyline({{-1e12, 50.5}, {1e12, 50.5}}, false, {0, 0, 255}, 1.0);
    ASSERT_EQ(canvas.finish(), Acad::eOk);

    const TestPicture p = readPng(dir / "c.png");
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 60);
    EXPECT_EQ(darkPixels(p, 10, 0, 100), 80);
    EXPECT_EQ(darkPixels(p, 20, 0, 100), 0);
    // Dashes of 10 with gaps of 10 from x = 10: 40 drawn pixels, the gaps blank.
    EXPECT_EQ(darkPixels(p, 30, 0, 100), 40);
    EXPECT_EQ(darkPixels(p, 30, 21, 29), 0);
    EXPECT_EQ(darkPixels(p, 30, 11, 19), 8);
    EXPECT_EQ(p.at(50, 45)[0], 255);
    EXPECT_EQ(p.at(50, 45)[1], 0);
    EXPECT_EQ(p.at(50, 50)[2], 255);
    EXPECT_EQ(p.at(5, 50)[0], 0);
    EXPECT_EQ(p.at(95, 50)[0], 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.png.part"));
}

// The rows and columns of a picture that hold ink (darker than mid grey).
struct InkBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
InkBox inkOf(const TestPicture& p) {
    InkBox b;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y)[0] >= 128) continue;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

TEST(RenderCanvas, TextHeightIsThatOfCapitalsAndCjkIsInItsFont) {
    const auto dir = testOutputDir("text");
    // A text's height is that of its capital letters: an "H" on the baseline
    // reaches the height above it.
    {
        KorCanvas canvas(100, 60, dir / "h.png", KorPictureFormat::kPng);
        canvas.clear({255, 255, 255});
        KorTextBlock block;
        block.height = 30.0;
        block.spans = {{L"H", {0, 0, 0}}};
        block.anchor = {10, 45};
        canvas.drawText(block);
        ASSERT_EQ(canvas.finish(), Acad::eOk);
        const InkBox ink = inkOf(readPng(dir / "h.png"));
        EXPECT_EQ(ink.y1, 44);
        EXPECT_NEAR(ink.y0, 15, 1);
    }
    KorCanvas canvas(200, 100, dir / "t.png", KorPictureFormat::kPng);
    KorTextBlock block;
    block.height = 20.0;
    block.spans = {{L"中文字", {0, 0, 0}}};
    // CJK ideographs are one em wide each; the font's capitals are 733/1000 of its em.
    const double em = 20.0 / 0.733;
    const AcGeVector2d size = canvas.measureText(block);
    EXPECT_NEAR(size.x, 3.0 * em, 1.0);
    block.widthFactor = 0.5;
    EXPECT_NEAR(canvas.measureText(block).x, 1.5 * em, 1.0);

    canvas.clear({255, 255, 255});
    block.widthFactor = 1.0;
    block.anchor = {100, 50};
    block.hAlign = KorTextHAlign::kCenter;
    block.vAlign = KorTextVAlign::kMiddle;
    canvas.drawText(block);
    ASSERT_EQ(canvas.finish(), Acad::eOk);
    // Centred across the anchor, and about half the capitals' height above
    // and below it (ideographs reach a little below the baseline).
    const InkBox ink = inkOf(readPng(dir / "t.png"));
    EXPECT_GE(ink.x0, 100 - 1.5 * em);
    EXPECT_LE(ink.x1, 100 + 1.5 * em);
    EXPECT_GT(ink.x1 - ink.x0, 2.6 * em);
    EXPECT_GE(ink.y0, 50 - 10 - 0.2 * em);
    EXPECT_LE(ink.y1, 50 + 10 + 0.2 * em);
}

TEST(RenderCanvas, WritesSvgAndPdfAndReportsUnwritablePaths) {
    const auto dir = testOutputDir("formats");
    for (const auto& [name, format] : {std::pair{"a.svg", KorPictureFormat::kSvg}, std::pair{"a.pdf", KorPictureFormat::kPdf}}) {
        KorCanvas canvas(50, 40, dir / name, format);
        ASSERT_EQ(canvas.status(), Acad::eOk);
        canvas.clear({255, 255, 255});
        canvas.strokePolyline({{0, 0}, {50, 40}}, false, {255, 0, 0}, 1.0);
        ASSERT_EQ(canvas.finish(), Acad::eOk);
    }
    const std::string svg = fileStart(dir / "a.svg", 5);
    EXPECT_TRUE(svg == "<?xml" || svg.rfind("<svg", 0) == 0) << svg;
    EXPECT_EQ(fileStart(dir / "a.pdf", 4), "%PDF");

    for (auto format : {KorPictureFormat::kPng, KorPictureFormat::kSvg, KorPictureFormat::kPdf}) {
        KorCanvas canvas(50, 40, dir / "missing-folder" / "x.out", format);
        EXPECT_EQ(canvas.status(), Acad::eFileAccessErr);
        canvas.strokePolyline({{0, 0}, {50, 40}}, false, {255, 0, 0}, 1.0);
        EXPECT_EQ(canvas.finish(), Acad::eFileAccessErr);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t occurrences(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

// What every vector page gets: a red line, a dashed one, a blue square with
// a hole (even-odd), a text, and strokes and fills wholly off the page,
// which are not written at all.
void drawVectorPage(KorCanvas& canvas) {
    canvas.clear({255, 255, 255});
    canvas.strokePolyline({{5, 5}, {45, 5}}, false, {255, 0, 0}, 1.0);
    canvas.strokePolyline({{5, 10}, {45, 10}}, false, {0, 128, 0}, 2.0, {4.0, 2.0});
    canvas.fillArea({{{10, 15}, {40, 15}, {40, 35}, {10, 35}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}}, {0, 0, 255},
                    KorFillRule::kEvenOdd);
    KorTextBlock text;
    text.spans = {{L"Ag", {0, 0, 0}}};
    text.height = 8.0;
    text.anchor = {5, 39};
    canvas.drawText(text);
    // A text of a few pixels keeps its outlines too.
    text.spans = {{L"small", {128, 64, 0}}};
    text.height = 3.0;
    text.anchor = {25, 39};
    canvas.drawText(text);
    canvas.strokePolyline({{5000, 5000}, {6000, 5000}}, false, {255, 0, 255}, 1.0);
    canvas.fillPolygon({{-900, -900}, {-800, -900}, {-800, -800}}, {255, 0, 255});
}

// The page of drawVectorPage written in the format, as its file's bytes.
std::string vectorPage(const char* name, KorPictureFormat format) {
    const auto file = testOutputDir(name) / "page";
    KorCanvas canvas(50, 40, file, format);
    drawVectorPage(canvas);
    EXPECT_EQ(canvas.finish(), Acad::eOk);
    return fileText(file);
}

TEST(RenderCanvas, SvgPagesAreWrittenAsTheyAreDrawn) {
    const std::string svg = vectorPage("svg-page", KorPictureFormat::kSvg);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"50pt\" height=\"40pt\" viewBox=\"0 0 50 40\""), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find("<path d=\"M5 5L45 5\" fill=\"none\" stroke=\"#ff0000\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke=\"#008000\" stroke-width=\"2\" stroke-dasharray=\"4 2\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("fill=\"#0000ff\" fill-rule=\"evenodd\""), std::string::npos) << svg;
    // The texts' glyphs are outlines (curves), one path per run.
    for (const char* color : {"#000000", "#804000"}) {
        const size_t fill = svg.find(std::string("fill=\"") + color + "\"");
        ASSERT_NE(fill, std::string::npos) << color;
        const size_t start = svg.rfind("<path", fill);
        EXPECT_GT(occurrences(svg.substr(start, fill - start), "C"), 4u) << color;
    }
    // Background, two lines, the square and the texts' runs: nothing off the page.
    EXPECT_EQ(occurrences(svg, "<path"), 6u) << svg;
    EXPECT_EQ(svg.find("#ff00ff"), std::string::npos) << svg;
}

TEST(RenderCanvas, PdfPagesAreOneCompressedStreamWithAValidTable) {
    const std::string pdf = vectorPage("pdf-page", KorPictureFormat::kPdf);
    ASSERT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [0 0 50.00 40.00]"), std::string::npos);
    // The cross-reference table: each entry points at its object.
    const size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t xref = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(xref, 9, "xref\n0 6\n"), 0);
    for (int obj = 1; obj <= 5; ++obj) {
        const size_t offset = std::stoul(pdf.substr(xref + 9 + 20 * static_cast<size_t>(obj), 10));
        const std::string head = std::to_string(obj) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << obj;
    }
    // The page's stream: its length as object 5 says, inflated to the operators drawn.
    const size_t begin = pdf.find("stream\n") + 7, end = pdf.find("\nendstream");
    const size_t lengthAt = pdf.find("5 0 obj\n") + 8;
    EXPECT_EQ(std::stoul(pdf.substr(lengthAt)), end - begin);
    std::string content(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(content.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(content.data()), &size,
                         reinterpret_cast<const Bytef*>(pdf.data() + begin), static_cast<uLong>(end - begin)),
              Z_OK);
    content.resize(size);
    EXPECT_EQ(content.rfind("1 0 0 -1 0 40 cm", 0), 0u) << content;
    EXPECT_NE(content.find("1 0 0 RG\n5 5 m\n45 5 l\nS\n"), std::string::npos) << content;
    EXPECT_NE(content.find("[4 2] 0 d"), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 1 rg\n"), std::string::npos) << content;
    EXPECT_NE(content.find("f*\n"), std::string::npos) << content;
    EXPECT_NE(content.find(" c\n"), std::string::npos) << content;  // glyph outlines
    EXPECT_EQ(content.find("1 0 1 "), std::string::npos) << content;  // nothing off the page
}

TEST(RenderTextCodes, SingleLineControlCodes) {
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"45%%d", L"45\u00B0"},
        {L"%%p0.5", L"\u00B10.5"},
        {L"%%C100", L"\u00D8100"},
        {L"100%%%", L"100%"},
        {L"%%uunder%%u", L"under"},
        {L"%%065B", L"AB"},
        {L"\\U+4E2D\\U+6587", L"中文"},
        {L"50%", L"50%"},
        {L"%%", L"%%"},
        {L"\\U+12", L"\\U+12"},
    };
    for (const Case& c : cases) EXPECT_EQ(korDecodeTextCodes(c.in), c.out) << c.in;
}

// A run's look in short: B bold, I italic, U underline, O overline, K
// strike-through, and a stack as [top^bottom], [top/bottom] or [top#bottom].
std::wstring looks(const KorMTextRun& r) {
    std::wstring s;
    if (r.bold) s += L'B';
    if (r.italic) s += L'I';
    if (r.underline) s += L'U';
    if (r.overline) s += L'O';
    if (r.strikethrough) s += L'K';
    if (r.stack) {
        const wchar_t sep = r.stack->style == KorTextStack::Style::kTolerance ? L'^'
                            : r.stack->style == KorTextStack::Style::kBar  ? L'/'
                                                                           : L'#';
        s += L"[" + r.stack->top + sep + r.stack->bottom + L"]";
    }
    return s;
}

TEST(RenderTextCodes, MultilineRuns) {
    struct Run { std::wstring text; int color; double scale; std::wstring looks = L""; };
    struct Case { const wchar_t* in; std::vector<Run> runs; };
    const int inh = KorMTextRun::kInherit;
    const Case cases[] = {
        {L"one\\Ptwo", {{L"one\ntwo", inh, 1.0}}},
        {L"a{\\C1;red}b", {{L"a", inh, 1.0}, {L"red", 1, 1.0}, {L"b", inh, 1.0}}},
        {L"{\\H2x;big}{\\H7.5;abs}", {{L"big", inh, 2.0}, {L"abs", inh, 3.0}}},
        {L"\\fSimSun|b0|i0;中文\\~x", {{L"中文\u00A0x", inh, 1.0}}},
        {L"\\\\U+4E2D \\{x\\}", {{L"\\U+4E2D {x}", inh, 1.0}}},
        {L"{\\C3;{\\C256;in}out", {{L"in", 256, 1.0}, {L"out", 3, 1.0}}},
        {L"\\C", {}},
        {L"\\H", {}},
        {L"\\C999;x}}", {{L"x", inh, 1.0}}},
        // Stacked fractions by their separator; escapes and codes inside.
        {L"\\S1^2;", {{L"", inh, 1.0, L"[1^2]"}}},
        {L"x\\S3/4;y", {{L"x", inh, 1.0}, {L"", inh, 1.0, L"[3/4]"}, {L"y", inh, 1.0}}},
        {L"4'-0{\\H1x;\\S1#4;}\"", {{L"4'-0", inh, 1.0}, {L"", inh, 1.0, L"[1#4]"}, {L"\"", inh, 1.0}}},
        {L"\\S%%p1\\/2^;", {{L"", inh, 1.0, L"[\u00B11/2^]"}}},
        // Font weight and slant from \f; \F names a shape font and keeps them.
        {L"\\fArial|b1|i1;bold{\\fArial|b0|i0;plain}\\Fromans;still",
         {{L"bold", inh, 1.0, L"BI"}, {L"plain", inh, 1.0}, {L"still", inh, 1.0, L"BI"}}},
        // Underline, overline and strike-through toggles.
        {L"\\U+4E2D%%d\\Lu\\l", {{L"中\u00B0", inh, 1.0}, {L"u", inh, 1.0, L"U"}}},
        {L"\\Oo\\o\\Kk\\k{\\Lg}n", {{L"o", inh, 1.0, L"O"}, {L"k", inh, 1.0, L"K"}, {L"g", inh, 1.0, L"U"},
                                   {L"n", inh, 1.0}}},
        // Column breaks, paragraph layout and other dropped codes.
        {L"a\\Nb\\pxqc;\\A1;\\Q15;\\T2;\\W0.8;c", {{L"a\fbc", inh, 1.0}}},
    };
    for (const Case& c : cases) {
        const auto runs = korParseMText(c.in, 2.5);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.in;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.in;
            EXPECT_EQ(runs[i].colorIndex, c.runs[i].color) << c.in;
            EXPECT_DOUBLE_EQ(runs[i].heightScale, c.runs[i].scale) << c.in;
            EXPECT_EQ(looks(runs[i]), c.runs[i].looks) << c.in;
        }
    }
}

}  // namespace
