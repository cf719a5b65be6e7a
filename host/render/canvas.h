// The drawing surface of the host's display: a page of a given size in pixels
// (points for SVG and PDF) drawn straight into its picture (a PNG's pixels in
// memory, an SVG or PDF file written as it is drawn), a world-to-page view
// transform with Y up, the AutoCAD Colour Index palette, and text laid out
// with pango in a CJK font.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"

#include <cstdint>
#include <filesystem>
#include <array>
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

// A stacked fraction in a text (numerator over denominator).
struct KorTextStack {
    enum class Style {
        kBar,        // one over the other with a horizontal bar
        kDiagonal,   // side by side, smaller, with a slash
        kTolerance,  // one over the other without a bar
    };
    std::wstring top, bottom;
    Style style = Style::kBar;
};

// A run of text in one colour and size within a text block; "\n" inside the
// text starts a new line. A run with a stack shows the stack in place of its
// text.
struct KorTextSpan {
    KorTextSpan() = default;
    KorTextSpan(std::wstring t, const KorRgb& c, double scale = 1.0)
        : text(std::move(t)), color(c), heightScale(scale) {}

    std::wstring text;
    KorRgb color;
    double heightScale = 1.0;  // relative to the block's height
    bool bold = false, italic = false;
    bool underline = false, overline = false, strikethrough = false;
    std::optional<KorTextStack> stack;
};

// Text to draw: the height is that of capital letters in page units (as a
// drawing's text height is), the rotation is
// counter-clockwise as seen on the page (as in the drawing), the width
// factor stretches the glyphs horizontally and the oblique angle slants
// them (radians, positive leaning right). With a wrap width (page units,
// before the width factor) lines break at words or between CJK characters.
// Mirroring turns the laid-out text about its anchor: backwards (left to
// right) and upside down.
struct KorTextBlock {
    std::vector<KorTextSpan> spans;
    AcGePoint2d anchor;  // page coordinates
    double height = 10.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    double wrapWidth = 0.0;
    // Distance between baselines as a multiple of the height; 0 for the
    // font's own line distance.
    double lineDistance = 0.0;
    bool backwards = false, upsideDown = false;
    KorTextHAlign hAlign = KorTextHAlign::kLeft;
    KorTextVAlign vAlign = KorTextVAlign::kBaseline;
};

// The font family every text is drawn in.
inline constexpr const char* kKorTextFont = "Noto Sans CJK SC";

// How a fill treats rings inside rings.
enum class KorFillRule {
    kNonZero,  // every ring adds to the area
    kEvenOdd,  // a ring inside another makes a hole, one inside that fills again
};

// Text laid out at any size: measured, outlined on the page, and drawn by
// the canvas. Texts are laid out at one size and scaled, so a text measures
// the same in proportion at every zoom and a tiny text can still be measured.
class KorTextEngine {
public:
    KorTextEngine();
    ~KorTextEngine();
    KorTextEngine(const KorTextEngine&) = delete;
    KorTextEngine& operator=(const KorTextEngine&) = delete;

    // Width and height of the text's ink-independent (logical) box in page
    // units at the block's height, before rotation, with the width factor;
    // zero for an empty text or a height that is not a positive number.
    AcGeVector2d measure(const KorTextBlock& block);
    // The corners of the logical box on the page, counter-clockwise from the
    // lower left as the text reads; empty for a text that has no box.
    std::optional<std::array<AcGePoint2d, 4>> outline(const KorTextBlock& block);

private:
    friend class KorCanvas;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Where drawn geometry goes, in page coordinates: a picture (KorCanvas), or
// a pass that measures what would be drawn.
class KorPaintTarget {
public:
    virtual ~KorPaintTarget() = default;
    // A polyline of the given line width. Dashes alternate drawn and blank
    // lengths in page units, starting with a drawn one; a drawn length of 0 is
    // a dot. No dashes: a solid line.
    virtual void strokePolyline(const std::vector<AcGePoint2d>& points, bool closed, const KorRgb& color,
                                double lineWidth, const std::vector<double>& dashes = {}) = 0;
    // The area bounded by the rings (each closed), filled by the rule.
    virtual void fillArea(const std::vector<std::vector<AcGePoint2d>>& rings, const KorRgb& color,
                          KorFillRule rule) = 0;
    void fillPolygon(const std::vector<AcGePoint2d>& points, const KorRgb& color) {
        fillArea({points}, color, KorFillRule::kNonZero);
    }
    virtual void drawText(const KorTextBlock& block) = 0;
    // As KorTextEngine::measure.
    virtual AcGeVector2d measureText(const KorTextBlock& block) = 0;
};

// One picture being drawn, straight into its target: a PNG is drawn in
// memory (its pixels only) and written by finish(); an SVG or PDF is written
// to the file while it is drawn. The file is written under a temporary name
// beside the target and renamed over it by finish(), so that a failed or
// abandoned export leaves no half-written file. Geometry far outside the
// page is dropped or clipped before it is drawn.
class KorCanvas final : public KorPaintTarget {
public:
    // A page of width x height pixels (points for SVG and PDF), each at least 1.
    KorCanvas(int width, int height, const std::filesystem::path& out, KorPictureFormat format);
    ~KorCanvas() override;
    KorCanvas(const KorCanvas&) = delete;
    KorCanvas& operator=(const KorCanvas&) = delete;

    // eOk, or eFileAccessErr when the file could not be created (drawing then
    // does nothing and finish() fails).
    Acad::ErrorStatus status() const;
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Paints the whole page.
    void clear(const KorRgb& color);
    void strokePolyline(const std::vector<AcGePoint2d>& points, bool closed, const KorRgb& color, double lineWidth,
                        const std::vector<double>& dashes = {}) override;
    void fillArea(const std::vector<std::vector<AcGePoint2d>>& rings, const KorRgb& color,
                  KorFillRule rule) override;
    void drawText(const KorTextBlock& block) override;
    AcGeVector2d measureText(const KorTextBlock& block) override;

    // Completes the file and puts it in place. eFileAccessErr when it cannot
    // be written (no file is left); the canvas draws nothing after.
    Acad::ErrorStatus finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width;
    int m_height;
};
