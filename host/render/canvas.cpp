// The cairo/pango drawing surface: palette, view transform, clipped strokes
// and fills, text layout, and writing the recorded page as PNG, SVG or PDF.
#include "host/render/canvas.h"

#include "host/db/dbutf8.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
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
constexpr std::array<std::uint8_t, 6> kGreys = {51, 80, 105, 130, 190, 255};
// Value levels of the ten shades of each hue: five values, each full and pale.
constexpr std::array<double, 5> kShadeValues = {255.0, 189.0, 129.0, 104.0, 79.0};

// Component fractions of a fully saturated hue (degrees) in red, green, blue.
std::array<double, 3> hueFractions(double hue) {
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
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const AcGePoint2d start{a.x + t0 * dx, a.y + t0 * dy};
    const AcGePoint2d end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

// Sutherland-Hodgman against the four sides of the box.
std::vector<AcGePoint2d> clipPolygon(const ClipBox& box, std::vector<AcGePoint2d> poly) {
    for (int side = 0; side < 4 && !poly.empty(); ++side) {
        auto in = [&](const AcGePoint2d& p) {
            switch (side) {
            case 0: return p.x >= box.x0;
            case 1: return p.x <= box.x1;
            case 2: return p.y >= box.y0;
            default: return p.y <= box.y1;
            }
        };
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

bool finitePoint(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void setColor(cairo_t* cr, const KorRgb& c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Texts smaller than this (page units) are not legible and are not drawn;
// larger ones than the limit are beyond any page and not laid out at all.
constexpr double kMinTextHeight = 0.5;
constexpr double kMaxTextHeight = 1.0e4;

}  // namespace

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
    const double usableW = std::max(pageWidth - 2.0 * margin, 1.0);
    const double usableH = std::max(pageHeight - 2.0 * margin, 1.0);
    const double w = std::abs(worldMax.x - worldMin.x);
    const double h = std::abs(worldMax.y - worldMin.y);
    double scale = 1.0;
    if (w > 0.0 && h > 0.0) scale = std::min(usableW / w, usableH / h);
    else if (w > 0.0) scale = usableW / w;
    else if (h > 0.0) scale = usableH / h;
    const AcGePoint2d centre{(worldMin.x + worldMax.x) / 2.0, (worldMin.y + worldMax.y) / 2.0};
    const AcGePoint2d origin{centre.x - pageWidth / 2.0 / scale, centre.y - pageHeight / 2.0 / scale};
    return KorViewTransform(scale, origin, pageHeight);
}

struct KorCanvas::Impl {
    cairo_surface_t* recording = nullptr;
    cairo_t* cr = nullptr;
    PangoContext* pango = nullptr;
    ClipBox clip{};

    ~Impl() {
        if (pango) g_object_unref(pango);
        if (cr) cairo_destroy(cr);
        // Finished first: cairo's SVG surface keeps a reference to a
        // recording painted into it, and finishing frees what was drawn
        // even so.
        if (recording) {
            cairo_surface_finish(recording);
            cairo_surface_destroy(recording);
        }
    }

    // A layout of the block's spans at the current cairo transform.
    PangoLayout* layout(const KorTextBlock& block) {
        pango_cairo_update_context(cr, pango);
        PangoLayout* lay = pango_layout_new(pango);
        PangoFontDescription* font = pango_font_description_from_string(kKorTextFont);
        pango_font_description_set_absolute_size(font, block.height * PANGO_SCALE);
        pango_layout_set_font_description(lay, font);
        pango_font_description_free(font);

        std::string text;
        PangoAttrList* attrs = pango_attr_list_new();
        for (const KorTextSpan& span : block.spans) {
            const auto start = static_cast<guint>(text.size());
            text += korWideToUtf8(span.text);
            const auto end = static_cast<guint>(text.size());
            PangoAttribute* fg = pango_attr_foreground_new(static_cast<guint16>(span.color.r * 257),
                                                           static_cast<guint16>(span.color.g * 257),
                                                           static_cast<guint16>(span.color.b * 257));
            fg->start_index = start;
            fg->end_index = end;
            pango_attr_list_insert(attrs, fg);
            if (span.heightScale != 1.0 && std::isfinite(span.heightScale) && span.heightScale > 0.0) {
                const double size = std::min(block.height * span.heightScale, kMaxTextHeight);
                PangoAttribute* sz = pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE));
                sz->start_index = start;
                sz->end_index = end;
                pango_attr_list_insert(attrs, sz);
            }
        }
        pango_layout_set_text(lay, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_attributes(lay, attrs);
        pango_attr_list_unref(attrs);
        if (block.wrapWidth > 0.0 && block.wrapWidth < 1.0e6) {
            pango_layout_set_width(lay, static_cast<int>(block.wrapWidth * PANGO_SCALE));
            pango_layout_set_wrap(lay, PANGO_WRAP_WORD_CHAR);
        }
        switch (block.hAlign) {
        case KorTextHAlign::kLeft: pango_layout_set_alignment(lay, PANGO_ALIGN_LEFT); break;
        case KorTextHAlign::kCenter: pango_layout_set_alignment(lay, PANGO_ALIGN_CENTER); break;
        case KorTextHAlign::kRight: pango_layout_set_alignment(lay, PANGO_ALIGN_RIGHT); break;
        }
        return lay;
    }
};

KorCanvas::KorCanvas(int width, int height)
    : m_impl(std::make_unique<Impl>()), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    const cairo_rectangle_t extents{0.0, 0.0, static_cast<double>(m_width), static_cast<double>(m_height)};
    m_impl->recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    m_impl->cr = cairo_create(m_impl->recording);
    m_impl->clip = {-kClipReach, -kClipReach, m_width + kClipReach, m_height + kClipReach};

    // Unhinted outlines at fractional positions: text keeps its size and
    // place at any scale, and pictures are the same on every machine.
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    m_impl->pango = pango_font_map_create_context(fonts);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_impl->pango, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(m_impl->pango, FALSE);
}

KorCanvas::~KorCanvas() = default;

void KorCanvas::clear(const KorRgb& color) {
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

void KorCanvas::strokePolyline(const std::vector<AcGePoint2d>& points, bool closed, const KorRgb& color,
                               double lineWidth, const std::vector<double>& dashes) {
    if (points.size() < 2 && !(points.size() == 1 && closed)) return;
    if (!std::all_of(points.begin(), points.end(), finitePoint)) return;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, lineWidth > 0.0 && std::isfinite(lineWidth) ? lineWidth : 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (!dashes.empty()) {
        std::vector<double> pattern;
        double total = 0.0;
        for (size_t i = 0; i < dashes.size(); ++i) {
            double d = std::isfinite(dashes[i]) ? std::abs(dashes[i]) : 0.0;
            // A dot is drawn as a dash as long as the line is wide.
            if (i % 2 == 0 && d == 0.0) d = std::max(lineWidth, 1.0);
            pattern.push_back(d);
            total += d;
        }
        if (total > 0.0) cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), 0.0);
    }
    const ClipBox& box = m_impl->clip;
    if (std::all_of(points.begin(), points.end(), [&](const AcGePoint2d& p) { return box.inside(p); })) {
        cairo_move_to(cr, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
        if (closed) cairo_close_path(cr);
    } else {
        // Far outside the page: only the pieces near it are drawn.
        const size_t n = closed ? points.size() : points.size() - 1;
        for (size_t i = 0; i < n; ++i) {
            AcGePoint2d a = points[i], b = points[(i + 1) % points.size()];
            if (!clipSegment(box, a, b)) continue;
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void KorCanvas::fillPolygon(const std::vector<AcGePoint2d>& points, const KorRgb& color) {
    if (points.size() < 3 || !std::all_of(points.begin(), points.end(), finitePoint)) return;
    const std::vector<AcGePoint2d> poly = clipPolygon(m_impl->clip, points);
    if (poly.size() < 3) return;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, poly[0].x, poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i].x, poly[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

AcGeVector2d KorCanvas::measureText(const KorTextBlock& block) {
    if (!(block.height >= kMinTextHeight && block.height <= kMaxTextHeight)) return {};
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    PangoLayout* lay = m_impl->layout(block);
    PangoRectangle logical;
    pango_layout_get_extents(lay, nullptr, &logical);
    g_object_unref(lay);
    cairo_restore(cr);
    const double wf = std::isfinite(block.widthFactor) && block.widthFactor > 0.0 ? block.widthFactor : 1.0;
    return {logical.width / double(PANGO_SCALE) * wf, logical.height / double(PANGO_SCALE)};
}

void KorCanvas::drawText(const KorTextBlock& block) {
    if (!(block.height >= kMinTextHeight && block.height <= kMaxTextHeight)) return;
    if (!finitePoint(block.anchor) || !std::isfinite(block.rotation)) return;
    const ClipBox& box = m_impl->clip;
    if (!box.inside(block.anchor)) return;
    const double wf = std::isfinite(block.widthFactor) && block.widthFactor > 0.0 ? block.widthFactor : 1.0;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_translate(cr, block.anchor.x, block.anchor.y);
    // The page's Y runs down, so a counter-clockwise turn is a negative one.
    cairo_rotate(cr, -block.rotation);
    // The layout is made before the width factor is applied: pango sizes a
    // font under an unevenly scaled matrix by its mean scale, which would
    // shrink the stretch; cairo then stretches the outlines exactly.
    PangoLayout* lay = m_impl->layout(block);
    cairo_scale(cr, wf, 1.0);

    PangoRectangle logical;
    pango_layout_get_extents(lay, nullptr, &logical);
    const double firstBaseline = pango_layout_get_baseline(lay) / double(PANGO_SCALE);
    PangoLayoutIter* iter = pango_layout_get_iter(lay);
    while (pango_layout_iter_next_line(iter)) {
    }
    const double lastBaseline = pango_layout_iter_get_baseline(iter) / double(PANGO_SCALE);
    pango_layout_iter_free(iter);

    // Offsets of the layout's top left corner from the anchor. A wrapped
    // block aligns on its wrap width, a free one on its text.
    double x = 0.0;
    const bool wrapped = pango_layout_get_width(lay) > 0;
    const double left = wrapped ? 0.0 : logical.x / double(PANGO_SCALE);
    const double width = wrapped ? pango_layout_get_width(lay) / double(PANGO_SCALE) : logical.width / double(PANGO_SCALE);
    switch (block.hAlign) {
    case KorTextHAlign::kLeft: x = -left; break;
    case KorTextHAlign::kCenter: x = -left - width / 2.0; break;
    case KorTextHAlign::kRight: x = -left - width; break;
    }
    // The text's top is one height above the first baseline.
    const double top = firstBaseline - block.height;
    double y = 0.0;
    switch (block.vAlign) {
    case KorTextVAlign::kBaseline: y = -firstBaseline; break;
    case KorTextVAlign::kTop: y = -top; break;
    case KorTextVAlign::kMiddle: y = -(top + lastBaseline) / 2.0; break;
    case KorTextVAlign::kBottom: y = -(logical.y + logical.height) / double(PANGO_SCALE); break;
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, lay);
    g_object_unref(lay);
    cairo_restore(cr);
}

Acad::ErrorStatus KorCanvas::finish(const std::filesystem::path& out, KorPictureFormat format) {
    std::filesystem::path temp = out;
    temp += ".part";
    const std::string tempName = temp.string();
    cairo_surface_t* target = nullptr;
    switch (format) {
    case KorPictureFormat::kPng: target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height); break;
    case KorPictureFormat::kSvg: target = cairo_svg_surface_create(tempName.c_str(), m_width, m_height); break;
    case KorPictureFormat::kPdf: target = cairo_pdf_surface_create(tempName.c_str(), m_width, m_height); break;
    }
    cairo_surface_flush(m_impl->recording);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, m_impl->recording, 0.0, 0.0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (format == KorPictureFormat::kPng) status = cairo_surface_write_to_png(target, tempName.c_str());
    cairo_surface_finish(target);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(target);
    cairo_surface_destroy(target);
    std::error_code ec;
    if (status != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(temp, ec);
        return Acad::eFileAccessErr;
    }
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Acad::eFileAccessErr;
    }
    return Acad::eOk;
}
