// Text layout with pango: every text is laid out at one em size and put on
// the page by a matrix (anchor, rotation, mirroring, width factor, oblique,
// alignment), runs handed over one by one so that each keeps its colour,
// underlines and fraction bars drawn as rectangles and stacked fractions set
// as inline boxes that the engine fills with their two parts. A text's
// height is that of its capital letters, as drawings give it.
#include "host/render/textengine.h"

#include "host/db/dbutf8.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The em size texts are laid out at, in layout units.
constexpr double kLayoutSize = 100.0;
// Size of the parts of a stacked fraction, relative to the text around it.
constexpr double kStackScale = 0.7;
// Layout widths beyond this (layout units) do not fit pango's integers.
constexpr double kMaxLayoutWidth = 1.0e6;

double units(int pangoUnits) { return pangoUnits / double(PANGO_SCALE); }
int pangoUnits(double v) { return static_cast<int>(std::lround(v * PANGO_SCALE)); }

PangoFontDescription* font(double size, bool bold, bool italic) {
    PangoFontDescription* f = pango_font_description_from_string(kKorTextFont);
    pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(f, PANGO_WEIGHT_BOLD);
    if (italic) pango_font_description_set_style(f, PANGO_STYLE_ITALIC);
    return f;
}

void insert(PangoAttrList* attrs, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(attrs, a);
}

// A layout of plain text in one font.
PangoLayout* plainLayout(PangoContext* ctx, const std::wstring& text, double size, bool bold, bool italic) {
    PangoLayout* lay = pango_layout_new(ctx);
    PangoFontDescription* f = font(size, bold, italic);
    pango_layout_set_font_description(lay, f);
    pango_font_description_free(f);
    const std::string utf8 = korWideToUtf8(text);
    pango_layout_set_text(lay, utf8.c_str(), static_cast<int>(utf8.size()));
    return lay;
}

double layoutWidth(PangoLayout* lay) {
    PangoRectangle logical;
    pango_layout_get_extents(lay, nullptr, &logical);
    return units(logical.width);
}

// A stacked fraction's two parts (and the slash of a diagonal one).
struct StackBox {
    size_t span = 0;
    double em = 0.0;  // of the text around the stack
    PangoLayout* top = nullptr;
    PangoLayout* bottom = nullptr;
    PangoLayout* slash = nullptr;
    double width = 0.0;
};

// The block laid out: the layout, where each span starts in its bytes, and
// the stacks it holds.
struct Laid {
    PangoLayout* lay = nullptr;
    std::vector<guint> spanStart;
    std::vector<StackBox> stacks;
    Laid() = default;
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    ~Laid() {
        for (StackBox& s : stacks) {
            for (PangoLayout* l : {s.top, s.bottom, s.slash})
                if (l) g_object_unref(l);
        }
        if (lay) g_object_unref(lay);
    }
    size_t spanAt(int byte) const {
        const auto it = std::upper_bound(spanStart.begin(), spanStart.end(), static_cast<guint>(byte));
        return it == spanStart.begin() ? 0 : static_cast<size_t>(it - spanStart.begin() - 1);
    }
    const StackBox* stackOf(size_t span) const {
        for (const StackBox& s : stacks)
            if (s.span == span) return &s;
        return nullptr;
    }
};

bool usableScale(double s) { return std::isfinite(s) && s > 0.0; }

// The height of capital letters at the layout's em size, in layout units:
// the ink of an "H".
double capHeight(PangoContext* ctx) {
    static const double cap = [ctx] {
        PangoLayout* lay = plainLayout(ctx, L"H", kLayoutSize, false, false);
        PangoRectangle ink;
        pango_layout_get_extents(lay, &ink, nullptr);
        g_object_unref(lay);
        const double h = units(ink.height);
        return h > 0.0 ? h : 0.7 * kLayoutSize;
    }();
    return cap;
}

// Hands over the runs of one layout whose top left lies at (ox, oy).
void emitRuns(const KorTextBlock& block, const Laid& laid, PangoLayout* lay, double ox, double oy,
              const KorTextSpan* only, KorTextSink& sink);

void emitStack(const KorTextBlock& block, const Laid& laid, const StackBox& stack, const KorTextSpan& span,
               double x, double baseline, KorTextSink& sink) {
    KorTextSpan plain = span;
    plain.stack.reset();
    plain.underline = plain.overline = plain.strikethrough = false;
    const double em = stack.em;
    auto place = [&](PangoLayout* part, double left, double partBaseline) {
        emitRuns(block, laid, part, left, partBaseline - units(pango_layout_get_baseline(part)), &plain, sink);
    };
    const double topW = layoutWidth(stack.top), bottomW = layoutWidth(stack.bottom);
    if (span.stack->style == KorTextStack::Style::kDiagonal) {
        place(stack.top, x, baseline - 0.3 * em);
        place(stack.slash, x + topW, baseline);
        place(stack.bottom, x + topW + layoutWidth(stack.slash), baseline);
        return;
    }
    // One part over the other about a bar at half the height of a digit.
    const double bar = baseline - 0.35 * em;
    const double gap = 0.08 * em;
    const double partDescent = 0.12 * em * kStackScale;
    const double partAscent = 0.75 * em * kStackScale;
    place(stack.top, x + (stack.width - topW) / 2.0, bar - gap - partDescent);
    place(stack.bottom, x + (stack.width - bottomW) / 2.0, bar + gap + partAscent);
    if (span.stack->style == KorTextStack::Style::kBar)
        sink.rect(x + 0.05 * em, bar - 0.03 * em, stack.width - 0.1 * em, 0.06 * em, span.color);
}

void emitRuns(const KorTextBlock& block, const Laid& laid, PangoLayout* lay, double ox, double oy,
              const KorTextSpan* only, KorTextSink& sink) {
    PangoLayoutIter* it = pango_layout_get_iter(lay);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run) continue;  // the end of a line
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(it, nullptr, &logical);
        const double x = ox + units(logical.x);
        const double baseline = oy + units(pango_layout_iter_get_baseline(it));
        const size_t index = only ? 0 : laid.spanAt(run->item->offset);
        const KorTextSpan& span = only ? *only : block.spans[index];
        if (!only && span.stack) {
            if (const StackBox* stack = laid.stackOf(index)) emitStack(block, laid, *stack, span, x, baseline, sink);
            continue;
        }
        sink.glyphs(run->item->analysis.font, run->glyphs, x, baseline, span.color);
        if (!(span.underline || span.overline || span.strikethrough)) continue;
        PangoFontMetrics* m = pango_font_get_metrics(run->item->analysis.font, nullptr);
        const double width = units(logical.width);
        const double thick = std::max(units(pango_font_metrics_get_underline_thickness(m)), 1.0);
        if (span.underline)
            sink.rect(x, baseline - units(pango_font_metrics_get_underline_position(m)), width, thick, span.color);
        if (span.overline) {
            // Just above the tallest glyphs (ideographs reach nine tenths of the em).
            PangoFontDescription* d = pango_font_describe_with_absolute_size(run->item->analysis.font);
            const double em = units(pango_font_description_get_size(d));
            pango_font_description_free(d);
            sink.rect(x, baseline - 0.95 * em, width, thick, span.color);
        }
        if (span.strikethrough) {
            const double st = std::max(units(pango_font_metrics_get_strikethrough_thickness(m)), 1.0);
            sink.rect(x, baseline - units(pango_font_metrics_get_strikethrough_position(m)), width, st, span.color);
        }
        pango_font_metrics_unref(m);
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
}

// Lays out the block's spans; false when there is nothing to lay out.
bool layOut(PangoContext* ctx, const KorTextBlock& block, Laid& laid) {
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    for (size_t i = 0; i < block.spans.size(); ++i) {
        const KorTextSpan& span = block.spans[i];
        const double scale = usableScale(span.heightScale) ? std::min(span.heightScale, 1.0e3) : 1.0;
        const double em = kLayoutSize * scale;
        const auto start = static_cast<guint>(text.size());
        laid.spanStart.push_back(start);
        if (span.stack) {
            StackBox box;
            box.span = i;
            box.em = em;
            const double partSize = em * kStackScale;
            box.top = plainLayout(ctx, span.stack->top, partSize, span.bold, span.italic);
            box.bottom = plainLayout(ctx, span.stack->bottom, partSize, span.bold, span.italic);
            const double topW = layoutWidth(box.top), bottomW = layoutWidth(box.bottom);
            if (span.stack->style == KorTextStack::Style::kDiagonal) {
                box.slash = plainLayout(ctx, L"/", partSize, span.bold, span.italic);
                box.width = topW + layoutWidth(box.slash) + bottomW;
            } else {
                box.width = std::max(topW, bottomW) + 0.1 * em;
            }
            // An object replacement character holds the stack's place in the line.
            text += "\xEF\xBF\xBC";
            const PangoRectangle rect{0, pangoUnits(-0.9 * em), pangoUnits(box.width), pangoUnits(1.2 * em)};
            insert(attrs, pango_attr_shape_new(&rect, &rect), start, static_cast<guint>(text.size()));
            laid.stacks.push_back(box);
        } else {
            text += korWideToUtf8(span.text);
        }
        const auto end = static_cast<guint>(text.size());
        if (end == start) continue;
        insert(attrs, pango_attr_size_new_absolute(pangoUnits(em)), start, end);
        if (span.bold) insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD), start, end);
        if (span.italic) insert(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
    }
    if (text.empty()) {
        pango_attr_list_unref(attrs);
        return false;
    }
    laid.lay = pango_layout_new(ctx);
    PangoFontDescription* f = font(kLayoutSize, false, false);
    pango_layout_set_font_description(laid.lay, f);
    pango_layout_set_text(laid.lay, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(laid.lay, attrs);
    pango_attr_list_unref(attrs);

    const double wrap = block.wrapWidth * capHeight(ctx) / block.height;
    if (block.wrapWidth > 0.0 && std::isfinite(wrap) && wrap < kMaxLayoutWidth) {
        pango_layout_set_width(laid.lay, pangoUnits(wrap));
        pango_layout_set_wrap(laid.lay, PANGO_WRAP_WORD);
    }
    switch (block.hAlign) {
    case KorTextHAlign::kLeft: pango_layout_set_alignment(laid.lay, PANGO_ALIGN_LEFT); break;
    case KorTextHAlign::kCenter: pango_layout_set_alignment(laid.lay, PANGO_ALIGN_CENTER); break;
    case KorTextHAlign::kRight: pango_layout_set_alignment(laid.lay, PANGO_ALIGN_RIGHT); break;
    }
    if (block.lineDistance > 0.0 && std::isfinite(block.lineDistance)) {
        PangoFontMetrics* m = pango_context_get_metrics(ctx, f, nullptr);
        const double natural = units(pango_font_metrics_get_height(m));
        pango_font_metrics_unref(m);
        if (natural > 0.0)
            pango_layout_set_line_spacing(laid.lay,
                                          static_cast<float>(block.lineDistance * capHeight(ctx) / natural));
    }
    pango_font_description_free(f);
    return true;
}

// The matrix from layout units to the page, and the layout's logical box.
struct Placement {
    cairo_matrix_t toPage;
    PangoRectangle logical;
};

bool place(PangoContext* ctx, const KorTextBlock& block, const Laid& laid, Placement& p) {
    const double cap = capHeight(ctx);
    PangoRectangle logical;
    pango_layout_get_extents(laid.lay, nullptr, &logical);
    p.logical = logical;
    const double firstBaseline = units(pango_layout_get_baseline(laid.lay));
    PangoLayoutIter* iter = pango_layout_get_iter(laid.lay);
    while (pango_layout_iter_next_line(iter)) {
    }
    const double lastBaseline = units(pango_layout_iter_get_baseline(iter));
    pango_layout_iter_free(iter);

    // Offsets of the layout's top left corner from the anchor. A wrapped
    // block aligns on its wrap width, a free one on its text.
    const bool wrapped = pango_layout_get_width(laid.lay) > 0;
    const double left = wrapped ? 0.0 : units(logical.x);
    const double width = wrapped ? units(pango_layout_get_width(laid.lay)) : units(logical.width);
    double x = 0.0;
    switch (block.hAlign) {
    case KorTextHAlign::kLeft: x = -left; break;
    case KorTextHAlign::kCenter: x = -left - width / 2.0; break;
    case KorTextHAlign::kRight: x = -left - width; break;
    }
    // The text's top is its height (of capitals) above the first baseline.
    const double top = firstBaseline - cap;
    double y = 0.0;
    switch (block.vAlign) {
    case KorTextVAlign::kBaseline: y = -firstBaseline; break;
    case KorTextVAlign::kTop: y = -top; break;
    case KorTextVAlign::kMiddle: y = -(top + lastBaseline) / 2.0; break;
    case KorTextVAlign::kBottom: y = -units(logical.y + logical.height); break;
    }

    const double k = block.height / cap;
    const double wf = usableScale(block.widthFactor) ? block.widthFactor : 1.0;
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, block.anchor.x, block.anchor.y);
    // The page's Y runs down, so a counter-clockwise turn is a negative one.
    cairo_matrix_rotate(&m, -block.rotation);
    cairo_matrix_scale(&m, (block.backwards ? -1.0 : 1.0) * k * wf, (block.upsideDown ? -1.0 : 1.0) * k);
    const double slant = std::isfinite(block.oblique) ? std::tan(std::clamp(block.oblique, -1.4, 1.4)) : 0.0;
    if (slant != 0.0) {
        cairo_matrix_t shear;
        cairo_matrix_init(&shear, 1.0, 0.0, -slant, 1.0, 0.0, 0.0);
        cairo_matrix_multiply(&m, &shear, &m);
    }
    cairo_matrix_translate(&m, x, y);
    p.toPage = m;
    return true;
}

bool validBlock(const KorTextBlock& block) {
    return usableScale(block.height) && std::isfinite(block.anchor.x) && std::isfinite(block.anchor.y) &&
           std::isfinite(block.rotation) && !block.spans.empty();
}

}  // namespace

KorTextEngine::Impl::Impl() {
    // Unhinted outlines at fractional positions: text keeps its size and
    // place at any scale, and pictures are the same on every machine.
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    pango = pango_font_map_create_context(fonts);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(pango, FALSE);
    scratchSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    scratch = cairo_create(scratchSurface);
}

KorTextEngine::Impl::~Impl() {
    if (scratch) cairo_destroy(scratch);
    if (scratchSurface) cairo_surface_destroy(scratchSurface);
    if (pango) g_object_unref(pango);
}

bool KorTextEngine::Impl::render(const KorTextBlock& block, KorTextSink& sink) {
    if (!validBlock(block)) return false;
    Laid laid;
    if (!layOut(pango, block, laid)) return false;
    Placement p;
    place(pango, block, laid, p);
    sink.begin(p.toPage);
    emitRuns(block, laid, laid.lay, 0.0, 0.0, nullptr, sink);
    return true;
}

KorTextEngine::KorTextEngine() : m_impl(std::make_unique<Impl>()) {}
KorTextEngine::~KorTextEngine() = default;

AcGeVector2d KorTextEngine::measure(const KorTextBlock& block) {
    if (!validBlock(block)) return {};
    Laid laid;
    if (!layOut(m_impl->pango, block, laid)) return {};
    PangoRectangle logical;
    pango_layout_get_extents(laid.lay, nullptr, &logical);
    const double k = block.height / capHeight(m_impl->pango);
    const double wf = usableScale(block.widthFactor) ? block.widthFactor : 1.0;
    return {units(logical.width) * k * wf, units(logical.height) * k};
}

std::optional<std::array<AcGePoint2d, 4>> KorTextEngine::outline(const KorTextBlock& block) {
    if (!validBlock(block)) return std::nullopt;
    Laid laid;
    if (!layOut(m_impl->pango, block, laid)) return std::nullopt;
    Placement p;
    place(m_impl->pango, block, laid, p);
    const double x0 = units(p.logical.x), y0 = units(p.logical.y);
    const double x1 = x0 + units(p.logical.width), y1 = y0 + units(p.logical.height);
    std::array<AcGePoint2d, 4> corners;
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_matrix_transform_point(&p.toPage, &x, &y);
        corners[static_cast<size_t>(i)] = {x, y};
    }
    return corners;
}
