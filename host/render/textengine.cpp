// Text layout: every character takes the advance the database's text model
// gives it (kdb::charAdvance times the height), so a text drawn here fills
// exactly the box that the host's extents, alignment, fit and wrapping give
// it. Lines are broken, aligned and stacked here by that model; pango only
// shapes the lines and picks the glyphs. As on Chinese drawings (a small
// Latin font with a big font for CJK), narrow characters are drawn with
// their capitals at the text height and wide ones square, at an em of the
// text height; each glyph is stretched along the baseline only where its
// own advance differs from the model's. The laid-out text is put on the page
// by one matrix (anchor, rotation, mirroring, width factor, oblique).
#include "host/render/textengine.h"

#include "host/db/dbents.h"
#include "host/db/dbutf8.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace {

// The em size narrow characters are laid out at, in layout units.
constexpr double kLayoutSize = 100.0;
// Size of the parts of a stacked fraction, relative to the text around it:
// one over the other, and side by side about a slash.
constexpr double kStackScale = 0.7;
constexpr double kDiagonalScale = 0.5;
// Held by a stacked fraction's place in the text pango shapes.
constexpr wchar_t kStackMark = 0xFFFC;

double units(int pangoUnits) { return pangoUnits / double(PANGO_SCALE); }
int pangoUnits(double v) { return static_cast<int>(std::lround(v * PANGO_SCALE)); }

PangoFontDescription* font(double size) {
    PangoFontDescription* f = pango_font_description_from_string(kKorTextFont);
    pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
    return f;
}

// What every text is measured against, in layout units: the capitals'
// height (the text height), and the font's ascent, descent, underline and
// strike-through at the layout's em size.
struct Metrics {
    double cap = 0.0, ascent = 0.0, descent = 0.0;
    double underline = 0.0, underlineThickness = 0.0, strike = 0.0, strikeThickness = 0.0;
};

const Metrics& metrics(PangoContext* ctx) {
    static const Metrics m = [ctx] {
        Metrics r;
        // The ink of an "H", taken ten times larger for its fractions of a unit.
        PangoLayout* lay = pango_layout_new(ctx);
        PangoFontDescription* f = font(10.0 * kLayoutSize);
        pango_layout_set_font_description(lay, f);
        pango_font_description_free(f);
        pango_layout_set_text(lay, "H", 1);
        PangoRectangle ink;
        pango_layout_get_extents(lay, &ink, nullptr);
        g_object_unref(lay);
        r.cap = ink.height > 0 ? units(ink.height) / 10.0 : 0.7 * kLayoutSize;
        f = font(kLayoutSize);
        PangoFontMetrics* fm = pango_context_get_metrics(ctx, f, nullptr);
        pango_font_description_free(f);
        r.ascent = units(pango_font_metrics_get_ascent(fm));
        r.descent = units(pango_font_metrics_get_descent(fm));
        r.underline = units(pango_font_metrics_get_underline_position(fm));
        r.underlineThickness = std::max(units(pango_font_metrics_get_underline_thickness(fm)), 1.0);
        r.strike = units(pango_font_metrics_get_strikethrough_position(fm));
        r.strikeThickness = std::max(units(pango_font_metrics_get_strikethrough_thickness(fm)), 1.0);
        pango_font_metrics_unref(fm);
        return r;
    }();
    return m;
}

// A character as the text model measures it.
struct Char {
    wchar_t c = 0;         // as shown
    size_t span = 0;       // of the block, or the stack it is part of
    double advance = 0.0;  // in text heights, with its height scale
    double scale = 1.0;    // the height scale it is drawn at
    bool wide = false;     // drawn square
    bool stack = false;    // the place of its span's stacked fraction
};

// Characters that pango would break a line at, or cannot take, are shown
// as spaces: lines are broken here, at "\n" only.
wchar_t shown(wchar_t c) {
    if (c == L'\n' || c == L'\t') return c;
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) return L' ';
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return c;
}

void appendChars(std::vector<Char>& out, std::wstring_view text, size_t span, double scale) {
    for (const wchar_t c : text) {
        const double advance = kdb::charAdvance(c);
        out.push_back({shown(c), span, advance * scale, scale, advance >= 1.0, false});
    }
}

double modelAdvance(std::wstring_view text) {
    double sum = 0.0;
    for (const wchar_t c : text) sum += kdb::charAdvance(c);
    return sum;
}

double spanScale(const KorTextSpan& span) {
    return std::isfinite(span.heightScale) && span.heightScale > 0.0 ? std::min(span.heightScale, 1.0e3) : 1.0;
}

// A line of the block: its characters, its width, the largest height scale
// in it, and where it lies in the layout (its left end and its baseline;
// the first baseline is at 0, Y runs down).
struct Line {
    size_t begin = 0, end = 0;
    double width = 0.0;
    double scale = 1.0;
    double x = 0.0, baseline = 0.0;
};

// Breaks the paragraph chars[begin, end) into lines no wider than limit
// (text heights) as the database wraps a multiline text: at spaces and on
// either side of a wide character, the spaces at a break and at the start
// of a line dropped, a word longer than the limit on a line of its own.
void wrapParagraph(const std::vector<Char>& chars, size_t begin, size_t end, double limit, std::vector<Line>& lines) {
    auto space = [&](size_t i) { return chars[i].c == L' '; };
    size_t lineBegin = begin, lineEnd = begin;
    bool open = false;
    double width = 0.0;
    for (size_t t = begin; t < end;) {
        size_t u = t + 1;
        if (!chars[t].wide && !space(t))
            while (u < end && !chars[u].wide && !space(u)) ++u;
        if (open && !space(t)) {
            double wider = width;
            for (size_t i = t; i < u; ++i) wider += chars[i].advance;
            if (wider > limit) {
                while (lineEnd > lineBegin && space(lineEnd - 1)) --lineEnd;
                lines.push_back({lineBegin, lineEnd});
                open = false;
            }
        }
        if (!open && space(t)) {
            t = u;
            continue;
        }
        if (!open) {
            lineBegin = t;
            width = 0.0;
            open = true;
        }
        for (size_t i = t; i < u; ++i) width += chars[i].advance;
        lineEnd = u;
        t = u;
    }
    lines.push_back(open ? Line{lineBegin, lineEnd} : Line{end, end});
}

// The block laid out by the model, in layout units: its characters, its
// lines, the width its lines align in, and its logical box.
struct Layout {
    std::vector<Char> chars;
    std::vector<Line> lines;
    double alignWidth = 0.0;
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

double stackAdvance(const KorTextStack& stack) {
    // As wide as its wider part at the height of the text around it.
    return std::max(modelAdvance(stack.top), modelAdvance(stack.bottom));
}

bool layOut(const Metrics& m, const KorTextBlock& block, Layout& out) {
    for (size_t i = 0; i < block.spans.size(); ++i) {
        const KorTextSpan& span = block.spans[i];
        const double scale = spanScale(span);
        if (span.stack) out.chars.push_back({kStackMark, i, stackAdvance(*span.stack) * scale, scale, false, true});
        else appendChars(out.chars, span.text, i, scale);
    }
    if (out.chars.empty()) return false;

    const double limit = block.wrapWidth / block.height;
    const bool wrapped = block.wrapWidth > 0.0 && std::isfinite(limit);
    for (size_t begin = 0; begin <= out.chars.size();) {
        size_t end = begin;
        while (end < out.chars.size() && out.chars[end].c != L'\n') ++end;
        if (wrapped) wrapParagraph(out.chars, begin, end, limit, out.lines);
        else out.lines.push_back({begin, end});
        begin = end + 1;
    }

    double widest = 0.0;
    for (size_t i = 0; i < out.lines.size(); ++i) {
        Line& line = out.lines[i];
        double width = 0.0, scale = 0.0;
        for (size_t c = line.begin; c < line.end; ++c) {
            width += out.chars[c].advance;
            scale = std::max(scale, out.chars[c].scale);
        }
        // An empty line is as tall as the line break that ends or starts it.
        if (line.begin == line.end)
            scale = line.begin < out.chars.size() ? out.chars[line.begin].scale : out.chars.back().scale;
        line.width = width * m.cap;
        line.scale = scale;
        widest = std::max(widest, line.width);
    }
    out.alignWidth = wrapped ? limit * m.cap : widest;

    // Baseline to baseline: the block's line distance, or the font's, for
    // the taller of the two lines.
    const double pitch = block.lineDistance > 0.0 && std::isfinite(block.lineDistance) ? block.lineDistance * m.cap
                                                                                       : m.ascent + m.descent;
    const double align = block.hAlign == KorTextHAlign::kLeft ? 0.0 : block.hAlign == KorTextHAlign::kCenter ? 0.5 : 1.0;
    out.left = out.alignWidth;
    out.right = 0.0;
    for (size_t i = 0; i < out.lines.size(); ++i) {
        Line& line = out.lines[i];
        if (i > 0) {
            const Line& above = out.lines[i - 1];
            line.baseline = above.baseline + pitch * std::max(above.scale, line.scale);
        }
        line.x = (out.alignWidth - line.width) * align;
        out.left = std::min(out.left, line.x);
        out.right = std::max(out.right, line.x + line.width);
    }
    out.top = -m.ascent * out.lines.front().scale;
    out.bottom = out.lines.back().baseline + m.descent * out.lines.back().scale;
    return true;
}

double widthFactor(const KorTextBlock& block) {
    return std::isfinite(block.widthFactor) && block.widthFactor > 0.0 ? block.widthFactor : 1.0;
}

// The matrix from layout units to the page.
cairo_matrix_t placement(const Metrics& m, const KorTextBlock& block, const Layout& lay) {
    // Offsets of the layout's origin from the anchor.
    double x = 0.0;
    switch (block.hAlign) {
    case KorTextHAlign::kLeft: break;
    case KorTextHAlign::kCenter: x = -lay.alignWidth / 2.0; break;
    case KorTextHAlign::kRight: x = -lay.alignWidth; break;
    }
    // The text's top is its height (of capitals) above the first baseline.
    double y = 0.0;
    switch (block.vAlign) {
    case KorTextVAlign::kBaseline: break;
    case KorTextVAlign::kTop: y = m.cap; break;
    case KorTextVAlign::kMiddle: y = (m.cap - lay.lines.back().baseline) / 2.0; break;
    case KorTextVAlign::kBottom: y = -lay.bottom; break;
    }

    const double k = block.height / m.cap;
    const double wf = widthFactor(block);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, block.anchor.x, block.anchor.y);
    // The page's Y runs down, so a counter-clockwise turn is a negative one.
    cairo_matrix_rotate(&matrix, -block.rotation);
    cairo_matrix_scale(&matrix, (block.backwards ? -1.0 : 1.0) * k * wf, (block.upsideDown ? -1.0 : 1.0) * k);
    const double slant = std::isfinite(block.oblique) ? std::tan(std::clamp(block.oblique, -1.4, 1.4)) : 0.0;
    if (slant != 0.0) {
        cairo_matrix_t shear;
        cairo_matrix_init(&shear, 1.0, 0.0, -slant, 1.0, 0.0, 0.0);
        cairo_matrix_multiply(&matrix, &shear, &matrix);
    }
    cairo_matrix_translate(&matrix, x, y);
    return matrix;
}

// Lines of characters shaped by pango, one pango line each: the layout, and
// the byte in its text where each character starts.
struct Shaped {
    PangoLayout* lay = nullptr;
    std::vector<guint> bytes;
    std::vector<const Char*> chars;
    Shaped() = default;
    Shaped(const Shaped&) = delete;
    Shaped& operator=(const Shaped&) = delete;
    ~Shaped() {
        if (lay) g_object_unref(lay);
    }
    // The characters that start in the bytes [from, to).
    std::span<const Char* const> at(int from, int to) const {
        const auto a = std::lower_bound(bytes.begin(), bytes.end(), static_cast<guint>(from));
        const auto b = std::lower_bound(a, bytes.end(), static_cast<guint>(to));
        return {chars.data() + (a - bytes.begin()), static_cast<size_t>(b - a)};
    }
};

void insert(PangoAttrList* attrs, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(attrs, a);
}

void shape(PangoContext* ctx, const Metrics& m, const KorTextBlock& block,
           std::span<const std::span<const Char>> lines, Shaped& out) {
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    // Runs of one span at one em size.
    guint runStart = 0;
    const Char* runChar = nullptr;
    double runEm = 0.0;
    auto endRun = [&] {
        const auto end = static_cast<guint>(text.size());
        if (runChar && end > runStart) {
            insert(attrs, pango_attr_size_new_absolute(pangoUnits(runEm)), runStart, end);
            const KorTextSpan& span = block.spans[runChar->span];
            if (span.bold) insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD), runStart, end);
            if (span.italic) insert(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), runStart, end);
        }
        runStart = end;
        runChar = nullptr;
    };
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) {
            endRun();
            text += '\n';
            runStart = static_cast<guint>(text.size());
        }
        for (const Char& ch : lines[l]) {
            const double em = (ch.wide ? m.cap : kLayoutSize) * ch.scale;
            if (!runChar || em != runEm || ch.span != runChar->span) {
                endRun();
                runChar = &ch;
                runEm = em;
            }
            const auto start = static_cast<guint>(text.size());
            out.bytes.push_back(start);
            out.chars.push_back(&ch);
            korUtf8Append(text, static_cast<char32_t>(ch.c));
            if (ch.stack) {
                const double w = ch.advance * m.cap, h = m.cap * ch.scale;
                const PangoRectangle rect{0, pangoUnits(-h), pangoUnits(w), pangoUnits(h)};
                insert(attrs, pango_attr_shape_new(&rect, &rect), start, static_cast<guint>(text.size()));
            }
        }
    }
    endRun();
    out.lay = pango_layout_new(ctx);
    PangoFontDescription* f = font(kLayoutSize);
    pango_layout_set_font_description(out.lay, f);
    pango_font_description_free(f);
    pango_layout_set_text(out.lay, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(out.lay, attrs);
    pango_attr_list_unref(attrs);
}

struct Emitter {
    PangoContext* ctx;
    const Metrics& m;
    const KorTextBlock& block;
    KorTextSink& sink;

    void line(const Shaped& shaped, PangoLayoutLine* line, double x, double baseline, bool decorate);
    void stack(const Char& ch, double x, double baseline);
    // A piece of text in one span at the height scale, its left end at x.
    void part(const std::wstring& text, size_t span, double scale, double x, double baseline);
};

// Hands over the glyphs of a shaped line from its left end at x, each
// cluster of glyphs stretched to the advance of its characters, in pieces
// of one span and one stretch.
void Emitter::line(const Shaped& shaped, PangoLayoutLine* pl, double x, double baseline, bool decorate) {
    const char* text = pango_layout_get_text(shaped.lay);
    std::vector<double> stretch;
    std::vector<int> width;
    std::vector<const Char*> owner;
    for (GSList* r = pl->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoGlyphString* glyphs = run->glyphs;
        const auto n = static_cast<size_t>(glyphs->num_glyphs);
        stretch.assign(n, 1.0);
        width.assign(n, 0);
        owner.assign(n, nullptr);
        double last = 1.0;
        PangoGlyphItemIter it;
        for (gboolean more = pango_glyph_item_iter_init_start(&it, run, text); more;
             more = pango_glyph_item_iter_next_cluster(&it)) {
            const auto cluster = shaped.at(it.start_index, it.end_index);
            if (cluster.empty()) continue;
            const bool ltr = it.start_glyph <= it.end_glyph;
            const auto lo = static_cast<size_t>(ltr ? it.start_glyph : it.end_glyph + 1);
            const auto hi = static_cast<size_t>(ltr ? it.end_glyph : it.start_glyph + 1);
            double target = 0.0, natural = 0.0;
            for (const Char* ch : cluster) target += ch->advance * m.cap;
            for (size_t g = lo; g < hi; ++g) natural += units(glyphs->glyphs[g].geometry.width);
            // A cluster without advance of its own (a mark, a joiner) takes
            // the stretch before it and its advance on its last glyph.
            const double s = natural > 0.0 ? target / natural : last;
            for (size_t g = lo; g < hi; ++g) {
                stretch[g] = s;
                width[g] = glyphs->glyphs[g].geometry.width;
                owner[g] = cluster.front();
            }
            if (!(natural > 0.0) && hi > lo) width[hi - 1] += pangoUnits(target / s);
            last = s;
        }
        for (size_t g = 0; g < n;) {
            const Char* ch = owner[g];
            size_t e = g + 1;
            if (ch && !ch->stack)
                while (e < n && owner[e] && !owner[e]->stack && owner[e]->span == ch->span && stretch[e] == stretch[g])
                    ++e;
            double advance = 0.0;
            for (size_t i = g; i < e; ++i) advance += units(width[i]);
            advance *= stretch[g];
            if (ch && ch->stack) {
                stack(*ch, x, baseline);
            } else if (ch) {
                const KorTextSpan& span = block.spans[ch->span];
                PangoGlyphString* piece = pango_glyph_string_new();
                pango_glyph_string_set_size(piece, static_cast<gint>(e - g));
                for (size_t i = g; i < e; ++i) {
                    piece->glyphs[i - g] = glyphs->glyphs[i];
                    piece->glyphs[i - g].geometry.width = width[i];
                    piece->log_clusters[i - g] = glyphs->log_clusters[i];
                }
                sink.glyphs(run->item->analysis.font, piece, x, baseline, stretch[g], span.color);
                pango_glyph_string_free(piece);
                if (decorate) {
                    const double s = ch->scale;
                    if (span.underline)
                        sink.rect(x, baseline - m.underline * s, advance, m.underlineThickness * s, span.color);
                    // Just above the tallest glyphs, the ascenders of the Latin letters.
                    if (span.overline)
                        sink.rect(x, baseline - 0.95 * kLayoutSize * s, advance, m.underlineThickness * s, span.color);
                    if (span.strikethrough)
                        sink.rect(x, baseline - m.strike * s, advance, m.strikeThickness * s, span.color);
                }
            }
            x += advance;
            g = e;
        }
    }
}

void Emitter::part(const std::wstring& text, size_t span, double scale, double x, double baseline) {
    std::vector<Char> chars;
    appendChars(chars, text, span, scale);
    if (chars.empty()) return;
    const std::span<const Char> one(chars);
    Shaped shaped;
    shape(ctx, m, block, std::span(&one, 1), shaped);
    line(shaped, pango_layout_get_line_readonly(shaped.lay, 0), x, baseline, false);
}

// A stacked fraction in its place from x: one part over the other about a
// bar at half the height of a digit, or the parts smaller and side by side,
// the first raised, about a slash.
void Emitter::stack(const Char& ch, double x, double baseline) {
    const KorTextSpan& span = block.spans[ch.span];
    const KorTextStack& st = *span.stack;
    const double width = ch.advance * m.cap;
    const double h = m.cap * ch.scale;
    if (st.style == KorTextStack::Style::kDiagonal) {
        const double s = ch.scale * kDiagonalScale;
        const double topW = modelAdvance(st.top) * m.cap * s, bottomW = modelAdvance(st.bottom) * m.cap * s;
        part(st.top, ch.span, s, x, baseline - h * (1.0 - kDiagonalScale));
        part(st.bottom, ch.span, s, x + width - bottomW, baseline);
        const double slash = kdb::charAdvance(L'/') * h;
        const double middle = x + topW + (width - topW - bottomW) / 2.0;
        part(L"/", ch.span, ch.scale, std::clamp(middle - slash / 2.0, x, x + width - slash), baseline);
        return;
    }
    const double em = kLayoutSize * ch.scale;
    const double s = ch.scale * kStackScale;
    const double topW = modelAdvance(st.top) * m.cap * s, bottomW = modelAdvance(st.bottom) * m.cap * s;
    const double bar = baseline - 0.35 * em;
    const double gap = 0.08 * em;
    const double partDescent = 0.12 * em * kStackScale;
    const double partAscent = 0.75 * em * kStackScale;
    part(st.top, ch.span, s, x + (width - topW) / 2.0, bar - gap - partDescent);
    part(st.bottom, ch.span, s, x + (width - bottomW) / 2.0, bar + gap + partAscent);
    if (st.style == KorTextStack::Style::kBar)
        sink.rect(x + 0.05 * em, bar - 0.03 * em, width - 0.1 * em, 0.06 * em, span.color);
}

bool validBlock(const KorTextBlock& block) {
    return std::isfinite(block.height) && block.height > 0.0 && std::isfinite(block.anchor.x) &&
           std::isfinite(block.anchor.y) && std::isfinite(block.rotation) && !block.spans.empty();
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
    const Metrics& m = metrics(pango);
    Layout lay;
    if (!layOut(m, block, lay)) return false;
    std::vector<std::span<const Char>> lines;
    for (const Line& line : lay.lines)
        lines.emplace_back(lay.chars.data() + line.begin, line.end - line.begin);
    Shaped shaped;
    shape(pango, m, block, lines, shaped);
    sink.begin(placement(m, block, lay));
    Emitter emit{pango, m, block, sink};
    GSList* pangoLines = pango_layout_get_lines_readonly(shaped.lay);
    for (const Line& line : lay.lines) {
        if (!pangoLines) break;
        emit.line(shaped, static_cast<PangoLayoutLine*>(pangoLines->data), line.x, line.baseline, true);
        pangoLines = pangoLines->next;
    }
    return true;
}

KorTextEngine::KorTextEngine() : m_impl(std::make_unique<Impl>()) {}
KorTextEngine::~KorTextEngine() = default;

AcGeVector2d KorTextEngine::measure(const KorTextBlock& block) {
    if (!validBlock(block)) return {};
    const Metrics& m = metrics(m_impl->pango);
    Layout lay;
    if (!layOut(m, block, lay)) return {};
    const double k = block.height / m.cap;
    const double wf = widthFactor(block);
    return {(lay.right - lay.left) * k * wf, (lay.bottom - lay.top) * k};
}

std::optional<std::array<AcGePoint2d, 4>> KorTextEngine::outline(const KorTextBlock& block) {
    if (!validBlock(block)) return std::nullopt;
    const Metrics& m = metrics(m_impl->pango);
    Layout lay;
    if (!layOut(m, block, lay)) return std::nullopt;
    const cairo_matrix_t toPage = placement(m, block, lay);
    std::array<AcGePoint2d, 4> corners;
    const double xs[4] = {lay.left, lay.right, lay.right, lay.left};
    const double ys[4] = {lay.bottom, lay.bottom, lay.top, lay.top};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_matrix_transform_point(&toPage, &x, &y);
        corners[static_cast<size_t>(i)] = {x, y};
    }
    return corners;
}
