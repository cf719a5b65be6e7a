// Inside the text engine: a laid-out text handed over as glyph runs and
// rectangles (underlines, fraction bars) in the coordinates of its layout,
// with the matrix that puts the layout on the page. The canvas draws them
// into its pixels or turns them into page paths.
#pragma once

#include "host/render/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

class KorTextSink {
public:
    virtual ~KorTextSink() = default;
    // Called once before the runs, with the layout-to-page matrix.
    virtual void begin(const cairo_matrix_t& toPage) = 0;
    // A glyph run whose baseline starts at (x, y) in layout coordinates.
    virtual void glyphs(PangoFont* font, PangoGlyphString* glyphs, double x, double y, const KorRgb& color) = 0;
    // A filled rectangle in layout coordinates.
    virtual void rect(double x, double y, double w, double h, const KorRgb& color) = 0;
};

struct KorTextEngine::Impl {
    Impl();
    ~Impl();
    // Lays the block out and hands its runs to the sink; false (and nothing
    // handed over) for a text with nothing to show.
    bool render(const KorTextBlock& block, KorTextSink& sink);

    PangoContext* pango = nullptr;
    // A surface of one pixel whose context turns glyph runs into outlines.
    cairo_surface_t* scratchSurface = nullptr;
    cairo_t* scratch = nullptr;
};
