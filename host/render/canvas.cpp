// The drawing surface: palette, view transform, and the page drawn straight
// into its target: a cairo image for PNG, the streamed page writers for SVG
// and PDF. Strokes and fills far off the page are dropped or clipped first.
#include "host/render/canvas.h"

#include "host/render/textengine.h"
#include "host/render/vectorout.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <system_error>

namespace {

// Palette entries that are not part of the hue ramps.
constexpr std::array<KorRgb, 10> kFirstColors = {{
    {255, 255, 255},  // 0 is not a colour; index 7's white stands in
    {255, 0, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 255, 255},
    {0, 0, 255},
    {255, 0, 255},
    {255, 255, 255},
    {65, 65, 65},
    {128, 128, 128},
}};
// Indices 250 to 255, from dark to light, used for all three channels.
constexpr std::array<std::uint8_t, 6> kGreys = {51, 80, 105, 130, 190, 255};
// Value levels of the ten shades of each hue: five values, each full and pale.
constexpr std::array<double, 5> kShadeValues = {255.0, 189.0, 129.0, 104.0, 79.0};

// Component fractions of a fully saturated hue (degrees) in red, green, blue.
std::array<double, 3> hueFractions(double hue) {
    // Picks one of six 60-degree sectors; in each, one channel is full, one is empty and the third
    // rises or falls with f. Hue 30 is sector 0 with f 0.5, giving 1, 0.5, 0.
    const int sector = static_cast<int>(hue / 60.0) % 6;
    const double f = (hue - 60.0 * std::floor(hue / 60.0)) / 60.0;
    switch (sector) {
    case 0: return {1.0, f, 0.0};
    case 1: return {1.0 - f, 1.0, 0.0};
    case 2: return {0.0, 1.0, f};
    case 3: return {0.0, 1.0 - f, 1.0};
    case 4: return {f, 0.0, 1.0};
    default: return {1.0, 0.0, 1.0 - f};
    }
}

// Page coordinates are clipped to this box around the page before they reach
// cairo, whose fixed-point coordinates overflow far from the origin.
constexpr double kClipReach = 1.0e5;

struct ClipBox {
    double x0, y0, x1, y1;
    bool inside(const AcGePoint2d& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Liang-Barsky: the part of segment a-b inside the box, if any.
bool clipSegment(const ClipBox& box, AcGePoint2d& a, AcGePoint2d& b) {
    // The kept part of the segment as a range of its parameter, 0 at a and 1 at b. For a box from
    // 0 to 10, the segment from (-5, 5) to (15, 5) narrows to 0.25 to 0.75, that is (0, 5) to (10,
    // 5).
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: outside it nothing is left, otherwise the side sets no limit.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, which can raise the start; a
        // positive one means it leaves, which can lower the end.
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both ends are worked out before a is overwritten, as each depends on the original a.
    const AcGePoint2d start{a.x + t0 * dx, a.y + t0 * dy};
    const AcGePoint2d end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

// Sutherland-Hodgman against the four sides of the box.
std::vector<AcGePoint2d> clipPolygon(const ClipBox& box, std::vector<AcGePoint2d> poly) {
    // Each pass cuts the result of the one before by a single side. Cutting the triangle (-4, 0),
    // (4, 0), (4, 8) at x = 0 leaves (0, 4), (0, 0), (4, 0), (4, 8).
    for (int side = 0; side < 4 && !poly.empty(); ++side) {
        auto in = [&](const AcGePoint2d& p) {
            switch (side) {
            case 0: return p.x >= box.x0;
            case 1: return p.x <= box.x1;
            case 2: return p.y >= box.y0;
            default: return p.y <= box.y1;
            }
        };
        // Where the line a-b meets the current side. It is called with one point inside and one
        // outside, so the divisor is not zero.
        auto cross = [&](const AcGePoint2d& a, const AcGePoint2d& b) {
            double t;
            switch (side) {
            case 0: t = (box.x0 - a.x) / (b.x - a.x); break;
            case 1: t = (box.x1 - a.x) / (b.x - a.x); break;
            case 2: t = (box.y0 - a.y) / (b.y - a.y); break;
            default: t = (box.y1 - a.y) / (b.y - a.y); break;
            }
            return AcGePoint2d{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        std::vector<AcGePoint2d> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const AcGePoint2d& cur = poly[i];
            const AcGePoint2d& prev = poly[(i + poly.size() - 1) % poly.size()];
            if (in(cur)) {
                if (!in(prev)) out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (in(prev)) {
                out.push_back(cross(prev, cur));
            }
        }
        poly = std::move(out);
    }
    return poly;
}

// NaN would slip through the comparisons of the clipping code, so the drawing methods test their
// points first.
bool finitePoint(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void setColor(cairo_t* cr, const KorRgb& c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Texts smaller than this (page units) are not legible and are not drawn;
// larger ones than the limit are beyond any page and not laid out at all.
constexpr double kMinTextHeight = 0.5;
constexpr double kMaxTextHeight = 1.0e4;

}  // namespace

// Indices 1 to 9 and 250 to 255 come from tables, and anything outside 1 to 255 is white. The rest
// is 24 hues of ten shades: 35 is hue 30, shade 5, value 129 and low 86, which gives 129, 107, 86.
KorRgb korAciColor(int index) {
    if (index < 1 || index > 255) return kFirstColors[7];
    if (index < 10) return kFirstColors[static_cast<size_t>(index)];
    if (index >= 250) return {kGreys[index - 250], kGreys[index - 250], kGreys[index - 250]};
    const double hue = (index / 10 - 1) * 15.0;
    const int shade = index % 10;
    const double value = kShadeValues[static_cast<size_t>(shade / 2)];
    // Pale shades run from two thirds of the value up to the value.
    const double low = (shade % 2) ? value * 2.0 / 3.0 : 0.0;
    const auto f = hueFractions(hue);
    auto channel = [&](double frac) { return static_cast<std::uint8_t>(low + (value - low) * frac); };
    return {channel(f[0]), channel(f[1]), channel(f[2])};
}

bool korIsLightBackground(const KorRgb& c) {
    // Weighs the channels by how bright they look, with half of 255 as the limit: pure green
    // reaches about 150 and is light, pure red about 76 and is dark.
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 127.5;
}

std::optional<KorPictureFormat> korPictureFormatFor(const std::filesystem::path& path) {
    std::wstring ext = path.extension().wstring();
    for (auto& ch : ext) ch = static_cast<wchar_t>(std::towlower(ch));
    if (ext == L".png") return KorPictureFormat::kPng;
    if (ext == L".svg") return KorPictureFormat::kSvg;
    if (ext == L".pdf") return KorPictureFormat::kPdf;
    return std::nullopt;
}

KorViewTransform KorViewTransform::fit(const AcGePoint2d& worldMin, const AcGePoint2d& worldMax, double pageWidth,
                                       double pageHeight, double margin) {
    // At least 1, so that margins wider than the page cannot give a zero or negative scale.
    const double usableW = std::max(pageWidth - 2.0 * margin, 1.0);
    const double usableH = std::max(pageHeight - 2.0 * margin, 1.0);
    const double w = std::abs(worldMax.x - worldMin.x);
    const double h = std::abs(worldMax.y - worldMin.y);
    double scale = 1.0;
    // The smaller ratio keeps the whole drawing on the page. A drawing without width or height is
    // scaled by the other extent, and a single point keeps 1.
    if (w > 0.0 && h > 0.0) scale = std::min(usableW / w, usableH / h);
    else if (w > 0.0) scale = usableW / w;
    else if (h > 0.0) scale = usableH / h;
    const AcGePoint2d centre{(worldMin.x + worldMax.x) / 2.0, (worldMin.y + worldMax.y) / 2.0};
    // The world point at the page's low corner, half a page from the centre. World (0, 0) to (100,
    // 50) on a page of 220 by 120 with margin 10 gives scale 2, centre (50, 25) and origin (-5,
    // -5).
    const AcGePoint2d origin{centre.x - pageWidth / 2.0 / scale, centre.y - pageHeight / 2.0 / scale};
    return KorViewTransform(scale, origin, pageHeight);
}

// State behind KorCanvas. Either image, cr and pngFile are in use or writer is, which is why fill
// and stroke ask for writer first.
struct KorCanvas::Impl {
    KorPictureFormat format = KorPictureFormat::kPng;
    // The picture is written to temp and renamed to out by finish.
    std::filesystem::path out, temp;
    cairo_surface_t* image = nullptr;  // PNG
    cairo_t* cr = nullptr;
    std::FILE* pngFile = nullptr;
    std::unique_ptr<KorVectorWriter> writer;  // SVG and PDF
    KorTextEngine text;
    ClipBox clip{};
    // The page with room for line widths: what lies wholly outside is not drawn.
    ClipBox page{};
    // failed is set when the target cannot be opened or cairo cannot start; done is set by finish.
    // Either one turns further drawing calls into no-ops.
    bool failed = false;
    bool done = false;
    KorPagePath path;  // reused for each element

    // Also covers a canvas dropped without finish, whose partial file is removed. The context goes
    // before its surface, and the writer before the file it was given.
    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (image) cairo_surface_destroy(image);
        if (pngFile) std::fclose(pngFile);
        writer.reset();
        if (!done && !temp.empty()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
        }
    }

    bool drawing() const { return !failed && !done; }

    // Replays the stored path in cairo. The operations and points are separate lists, and k moves
    // on by what each operation uses: one point for a move or line, three for a curve, none for a
    // close.
    void cairoPath() {
        const auto& pts = path.points();
        size_t k = 0;
        cairo_new_path(cr);
        for (const KorPagePath::Op op : path.ops()) {
            switch (op) {
            case KorPagePath::Op::kMove: cairo_move_to(cr, pts[k].x, pts[k].y); ++k; break;
            case KorPagePath::Op::kLine: cairo_line_to(cr, pts[k].x, pts[k].y); ++k; break;
            case KorPagePath::Op::kCurve:
                cairo_curve_to(cr, pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, pts[k + 2].x, pts[k + 2].y);
                k += 3;
                break;
            case KorPagePath::Op::kClose: cairo_close_path(cr); break;
            }
        }
    }

    void fill(const KorRgb& color, KorFillRule rule) {
        if (path.empty()) return;
        if (writer) {
            writer->fill(path, color, rule);
            return;
        }
        cairoPath();
        setColor(cr, color);
        cairo_set_fill_rule(cr, rule == KorFillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }

    void stroke(const KorStrokeStyle& style) {
        if (path.empty()) return;
        if (writer) {
            writer->stroke(path, style);
            return;
        }
        cairoPath();
        setColor(cr, style.color);
        cairo_set_line_width(cr, style.width);
        // Set for each stroke, because the dash setting stays on the context: an empty list turns
        // off the pattern of an earlier line.
        cairo_set_dash(cr, style.dashes.data(), static_cast<int>(style.dashes.size()), 0.0);
        cairo_stroke(cr);
    }
};

namespace {

// Whether the box of the points, widened by reach, meets the box.
bool meets(const ClipBox& box, const std::vector<AcGePoint2d>& points, double reach) {
    // Starts from the first point, so the list must not be empty.
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const AcGePoint2d& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return x1 + reach >= box.x0 && x0 - reach <= box.x1 && y1 + reach >= box.y0 && y0 - reach <= box.y1;
}

// The matrix that draws a glyph run from (x, y) of the layout, stretched
// along its baseline, onto the page.
cairo_matrix_t runMatrix(const cairo_matrix_t& toPage, double x, double y, double stretch) {
    // cairo applies each newly added step before the existing ones, so a glyph point is stretched
    // first, then moved to (x, y), then mapped to the page.
    cairo_matrix_t m = toPage;
    cairo_matrix_translate(&m, x, y);
    cairo_matrix_scale(&m, stretch, 1.0);
    return m;
}

// Text runs drawn into the canvas's pixels.
class PixelText final : public KorTextSink {
public:
    explicit PixelText(cairo_t* cr) : m_cr(cr) {}
    void begin(const cairo_matrix_t& toPage) override { m_toPage = toPage; }
    void glyphs(PangoFont* font, PangoGlyphString* glyphs, double x, double y, double stretch,
                const KorRgb& color) override {
        const cairo_matrix_t m = runMatrix(m_toPage, x, y, stretch);
        cairo_set_matrix(m_cr, &m);
        setColor(m_cr, color);
        cairo_move_to(m_cr, 0.0, 0.0);
        pango_cairo_show_glyph_string(m_cr, font, glyphs);
    }
    void rect(double x, double y, double w, double h, const KorRgb& color) override {
        cairo_set_matrix(m_cr, &m_toPage);
        setColor(m_cr, color);
        cairo_rectangle(m_cr, x, y, w, h);
        cairo_fill(m_cr);
    }

private:
    cairo_t* m_cr;
    cairo_matrix_t m_toPage{};
};

// Text runs turned into filled outlines on the page for a page writer.
class OutlineText final : public KorTextSink {
public:
    OutlineText(cairo_t* scratch, KorVectorWriter& writer) : m_cr(scratch), m_writer(writer) {}
    void begin(const cairo_matrix_t& toPage) override { m_toPage = toPage; }
    void glyphs(PangoFont* font, PangoGlyphString* glyphs, double x, double y, double stretch,
                const KorRgb& color) override {
        // The outline is taken at the layout's size and mapped onto the page
        // here: cairo gives no outline for glyphs of a few pixels.
        cairo_new_path(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_move_to(m_cr, 0.0, 0.0);
        pango_cairo_glyph_string_path(m_cr, font, glyphs);
        cairo_path_t* outline = cairo_copy_path(m_cr);
        cairo_new_path(m_cr);
        const cairo_matrix_t toPage = runMatrix(m_toPage, x, y, stretch);
        auto at = [&](const cairo_path_data_t& d) {
            double px = d.point.x, py = d.point.y;
            cairo_matrix_transform_point(&toPage, &px, &py);
            return AcGePoint2d{px, py};
        };
        KorPagePath path;
        // cairo stores a header followed by its points, and length counts both: a curve takes four
        // items, with its points at d[1] to d[3].
        for (int i = 0; i < outline->num_data; i += outline->data[i].header.length) {
            const cairo_path_data_t* d = &outline->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: path.moveTo(at(d[1])); break;
            case CAIRO_PATH_LINE_TO: path.lineTo(at(d[1])); break;
            case CAIRO_PATH_CURVE_TO: path.curveTo(at(d[1]), at(d[2]), at(d[3])); break;
            case CAIRO_PATH_CLOSE_PATH: path.close(); break;
            }
        }
        cairo_path_destroy(outline);
        // A run of spaces leaves only the starting point.
        if (path.ops().size() > 1) m_writer.fill(path, color, KorFillRule::kNonZero);
    }
    void rect(double x, double y, double w, double h, const KorRgb& color) override {
        KorPagePath path;
        // Corners are mapped one by one, since a rotating matrix turns the rectangle into one that
        // width and height cannot describe.
        const double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            double px = xs[i], py = ys[i];
            cairo_matrix_transform_point(&m_toPage, &px, &py);
            if (i == 0) path.moveTo({px, py});
            else path.lineTo({px, py});
        }
        path.close();
        m_writer.fill(path, color, KorFillRule::kNonZero);
    }

private:
    cairo_t* m_cr;
    KorVectorWriter& m_writer;
    cairo_matrix_t m_toPage{};
};

// A short write is reported as an error, which makes finish fail rather than leave a cut-off
// picture.
cairo_status_t writePng(void* file, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

KorCanvas::KorCanvas(int width, int height, const std::filesystem::path& out, KorPictureFormat format)
    : m_impl(std::make_unique<Impl>()), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    Impl& d = *m_impl;
    d.format = format;
    d.out = out;
    d.temp = out;
    // For plan.png this is plan.png.part, in the same folder, so that finish can rename it into
    // place.
    d.temp += ".part";
    d.clip = {-kClipReach, -kClipReach, m_width + kClipReach, m_height + kClipReach};
    d.page = {0.0, 0.0, static_cast<double>(m_width), static_cast<double>(m_height)};
    // The file is made first, so that a picture that cannot be written is not drawn.
    std::FILE* file = std::fopen(d.temp.string().c_str(), "wb");
    if (!file) {
        d.failed = true;
        d.temp.clear();  // nothing of ours to remove
        return;
    }
    if (format != KorPictureFormat::kPng) {
        d.writer = KorVectorWriter::create(format, file, m_width, m_height);
        return;
    }
    d.pngFile = file;
    d.image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    d.cr = cairo_create(d.image);
    cairo_set_line_join(d.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(d.cr, CAIRO_LINE_CAP_BUTT);
    // A context made on a failed surface carries its error, so one test covers both.
    d.failed = cairo_status(d.cr) != CAIRO_STATUS_SUCCESS;
}

KorCanvas::~KorCanvas() = default;

Acad::ErrorStatus KorCanvas::status() const { return m_impl->failed ? Acad::eFileAccessErr : Acad::eOk; }

void KorCanvas::clear(const KorRgb& color) {
    if (!m_impl->drawing()) return;
    KorPagePath& path = m_impl->path;
    path.clear();
    path.moveTo({0.0, 0.0});
    path.lineTo({double(m_width), 0.0});
    path.lineTo({double(m_width), double(m_height)});
    path.lineTo({0.0, double(m_height)});
    path.close();
    m_impl->fill(color, KorFillRule::kNonZero);
}

void KorCanvas::strokePolyline(const std::vector<AcGePoint2d>& points, bool closed, const KorRgb& color,
                               double lineWidth, const std::vector<double>& dashes) {
    if (!m_impl->drawing()) return;
    if (points.size() < 2 && !(points.size() == 1 && closed)) return;
    if (!std::all_of(points.begin(), points.end(), finitePoint)) return;
    KorStrokeStyle style{color, lineWidth > 0.0 && std::isfinite(lineWidth) ? lineWidth : 1.0, {}};
    // The reach makes room for the line's own width, so a thick line just off the page is kept.
    if (!meets(m_impl->page, points, style.width + 1.0)) return;
    if (!dashes.empty()) {
        // Lengths are taken without sign; even places are dashes and odd ones gaps. With width 2,
        // the pattern 5, -3, 0, -3 becomes 5, 3, 2, 3.
        double total = 0.0;
        for (size_t i = 0; i < dashes.size(); ++i) {
            double d = std::isfinite(dashes[i]) ? std::abs(dashes[i]) : 0.0;
            // A dot is drawn as a dash as long as the line is wide.
            if (i % 2 == 0 && d == 0.0) d = std::max(style.width, 1.0);
            style.dashes.push_back(d);
            total += d;
        }
        if (!(total > 0.0)) style.dashes.clear();
    }
    KorPagePath& path = m_impl->path;
    path.clear();
    const ClipBox& box = m_impl->clip;
    // Drawn in one piece, so that corners are joined and the dash pattern runs on.
    if (std::all_of(points.begin(), points.end(), [&](const AcGePoint2d& p) { return box.inside(p); })) {
        path.moveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        if (closed) path.close();
    } else {
        // Far outside the page: only the pieces near it are drawn.
        const size_t n = closed ? points.size() : points.size() - 1;
        // A closed line has one more segment, from the last point to the first. Each remaining
        // piece starts with its own move, because clipped neighbours need not touch.
        for (size_t i = 0; i < n; ++i) {
            AcGePoint2d a = points[i], b = points[(i + 1) % points.size()];
            if (!clipSegment(box, a, b)) continue;
            path.moveTo(a);
            path.lineTo(b);
        }
    }
    m_impl->stroke(style);
}

void KorCanvas::fillArea(const std::vector<std::vector<AcGePoint2d>>& rings, const KorRgb& color, KorFillRule rule) {
    if (!m_impl->drawing()) return;
    // The rings go into one path and are filled together, so that the fill rule can turn inner
    // rings into holes.
    KorPagePath& path = m_impl->path;
    path.clear();
    for (const std::vector<AcGePoint2d>& ring : rings) {
        if (ring.size() < 3 || !std::all_of(ring.begin(), ring.end(), finitePoint)) continue;
        // A ring wholly off the page cannot affect the filling on it, so it is left out.
        if (!meets(m_impl->page, ring, 1.0)) continue;
        const std::vector<AcGePoint2d> poly = clipPolygon(m_impl->clip, ring);
        if (poly.size() < 3) continue;
        path.moveTo(poly[0]);
        for (size_t i = 1; i < poly.size(); ++i) path.lineTo(poly[i]);
        path.close();
    }
    m_impl->fill(color, rule);
}

AcGeVector2d KorCanvas::measureText(const KorTextBlock& block) { return m_impl->text.measure(block); }

void KorCanvas::drawText(const KorTextBlock& block) {
    if (!m_impl->drawing()) return;
    // Written as a positive test so that a NaN height is refused too.
    if (!(block.height >= kMinTextHeight && block.height <= kMaxTextHeight)) return;
    const auto box = m_impl->text.outline(block);
    if (!box || !meets(m_impl->page, std::vector<AcGePoint2d>(box->begin(), box->end()), 1.0)) return;
    if (m_impl->writer) {
        // Outlines are built on the text engine's scratch context, as there is no cr with a page
        // writer.
        OutlineText sink(m_impl->text.m_impl->scratch, *m_impl->writer);
        m_impl->text.m_impl->render(block, sink);
        return;
    }
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    PixelText sink(cr);
    m_impl->text.m_impl->render(block, sink);
    cairo_restore(cr);
}

Acad::ErrorStatus KorCanvas::finish() {
    Impl& d = *m_impl;
    // A second call fails, even after a first one that succeeded.
    if (d.done) return Acad::eFileAccessErr;
    bool ok = !d.failed;
    if (d.writer) {
        // The call stands before ok in the expression, so that the writer is ended after an
        // earlier failure too; the same holds for fclose below.
        ok = d.writer->finish() && ok;
        d.writer.reset();
    } else if (d.pngFile) {
        if (ok) {
            cairo_surface_flush(d.image);
            ok = cairo_surface_write_to_png_stream(d.image, writePng, d.pngFile) == CAIRO_STATUS_SUCCESS;
        }
        // Buffered data can still fail to reach the file here, so the result counts.
        ok = std::fclose(d.pngFile) == 0 && ok;
        d.pngFile = nullptr;
    }
    std::error_code ec;
    if (ok) {
        // Comes after the picture is complete, so that a failed one does not replace an existing
        // file at out.
        std::filesystem::rename(d.temp, d.out, ec);
        ok = !ec;
    }
    if (!ok && !d.temp.empty()) std::filesystem::remove(d.temp, ec);
    // Stops further drawing and tells the destructor that the temporary file is dealt with.
    d.done = true;
    return ok ? Acad::eOk : Acad::eFileAccessErr;
}
