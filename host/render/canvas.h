// The drawing surface of the host's display: a page of a given size in pixels
// (points for SVG and PDF) on a cairo surface, a world-to-page view transform
// with Y up, the AutoCAD Colour Index palette, and text laid out with pango in
// a CJK font. The drawing renderer and the dialog pictures both draw on it.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct KorRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const KorRgb&) const = default;
};

// The standard palette of colour indices 1..255. Index 7 is the foreground
// colour: white here, the renderer turns it black on a light background.
// Indices outside 1..255 give index 7's white.
KorRgb korAciColor(int index);

// True when the colour is light enough that index 7 must be drawn black on it.
bool korIsLightBackground(const KorRgb& background);

enum class KorPictureFormat { kPng, kSvg, kPdf };

// The picture format named by a file's extension (".png", ".svg", ".pdf",
// without case); empty for any other extension.
std::optional<KorPictureFormat> korPictureFormatFor(const std::filesystem::path& path);

// World coordinates (Y up) to page coordinates (Y down, origin top left):
// page = (world - worldOrigin) * scale, with Y reversed about the page height.
class KorViewTransform {
public:
    KorViewTransform() = default;
    KorViewTransform(double scale, const AcGePoint2d& worldAtPageOrigin, double pageHeight)
        : m_scale(scale), m_origin(worldAtPageOrigin), m_pageHeight(pageHeight) {}

    // The largest scale at which the world rectangle fits the page inside the
    // margin on each side, centred. A rectangle of zero width or height is
    // fitted by its other side; a single point is shown at scale 1.
    static KorViewTransform fit(const AcGePoint2d& worldMin, const AcGePoint2d& worldMax, double pageWidth,
                                double pageHeight, double margin);

    double scale() const { return m_scale; }
    AcGePoint2d toPage(const AcGePoint2d& world) const {
        return {(world.x - m_origin.x) * m_scale, m_pageHeight - (world.y - m_origin.y) * m_scale};
    }
    AcGePoint2d toWorld(const AcGePoint2d& page) const {
        return {m_origin.x + page.x / m_scale, m_origin.y + (m_pageHeight - page.y) / m_scale};
    }

private:
    double m_scale = 1.0;
    AcGePoint2d m_origin;
    double m_pageHeight = 0.0;
};

// How a text block sits on its anchor point.
enum class KorTextHAlign { kLeft, kCenter, kRight };
enum class KorTextVAlign { kBaseline, kBottom, kMiddle, kTop };

// A run of text in one colour and size within a text block; "\n" inside the
// text starts a new line.
struct KorTextSpan {
    std::wstring text;
    KorRgb color;
    double heightScale = 1.0;  // relative to the block's height
};

// Text to draw: the height is the em size in page units, the rotation is
// counter-clockwise as seen on the page (as in the drawing), the width
// factor stretches the glyphs horizontally. With a wrap width (page units,
// before the width factor) lines break at words or between CJK characters.
struct KorTextBlock {
    std::vector<KorTextSpan> spans;
    AcGePoint2d anchor;  // page coordinates
    double height = 10.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double wrapWidth = 0.0;
    KorTextHAlign hAlign = KorTextHAlign::kLeft;
    KorTextVAlign vAlign = KorTextVAlign::kBaseline;
};

// The font family every text is drawn in.
inline constexpr const char* kKorTextFont = "Noto Sans CJK SC";

// One picture being drawn: the drawing is recorded and written to a file
// of any format by finish(). Geometry is given in page coordinates; page
// coordinates far outside the page are clipped before they reach cairo.
class KorCanvas {
public:
    // A page of width x height pixels (points for SVG and PDF), each at least 1.
    KorCanvas(int width, int height);
    ~KorCanvas();
    KorCanvas(const KorCanvas&) = delete;
    KorCanvas& operator=(const KorCanvas&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    void clear(const KorRgb& color);
    // A polyline of the given line width. Dashes alternate drawn and blank
    // lengths in page units, starting with a drawn one; a drawn length of 0 is
    // a dot. No dashes: a solid line.
    void strokePolyline(const std::vector<AcGePoint2d>& points, bool closed, const KorRgb& color,
                        double lineWidth, const std::vector<double>& dashes = {});
    void fillPolygon(const std::vector<AcGePoint2d>& points, const KorRgb& color);
    void drawText(const KorTextBlock& block);
    // Width and height of the text's ink-independent (logical) box in page
    // units at the block's height, before rotation, with the width factor.
    AcGeVector2d measureText(const KorTextBlock& block);

    // Writes the picture: PNG, SVG or PDF, by way of a temporary file beside
    // the target that is renamed over it, so that a failed export leaves no
    // half-written file. eFileAccessErr when the file cannot be written.
    Acad::ErrorStatus finish(const std::filesystem::path& out, KorPictureFormat format);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width;
    int m_height;
};
