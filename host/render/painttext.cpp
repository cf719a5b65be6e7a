// Texts on the page: single-line texts with their alignment, width factor
// and style, attributes and attribute definitions, and multiline texts with
// their formatting codes.
#include "host/render/painter.h"

#include "host/render/textcodes.h"

#include <algorithm>
#include <cmath>

namespace korrender {

void Painter::drawText(const AcDbText* text, const Context& ctx, const KorRgb& color, const wchar_t* replacement) {
    const double height = text->height();
    if (!(height > 0.0) || !std::isfinite(height)) return;
    const std::wstring shown = korDecodeTextCodes(replacement ? replacement : text->textString());
    if (shown.empty()) return;
    const AcGeMatrix3d ocs = kdb::ocsToWcs(text->normal());
    const int h = text->horizontalMode(), v = text->verticalMode();
    AcGePoint3d anchor = (h == 0 && v == 0) ? text->position() : text->alignmentPoint();
    if (h == 3 || h == 5) anchor = text->position();
    if (!finite(anchor)) return;

    const double rot = text->rotation();
    AcGeVector3d dir = ocs * AcGeVector3d(std::cos(rot), std::sin(rot), 0.0);
    const AcGeVector3d up = ocs * AcGeVector3d(-std::sin(rot), std::cos(rot), 0.0);
    double pageHeight = (ctx.xform * up).length() * height * m_view.scale();
    // Stretch of the glyphs along the baseline from a non-uniformly scaled block.
    double along = (ctx.xform * dir).length() * m_view.scale();
    double widthFactor = text->widthFactor() > 0.0 ? text->widthFactor() : 1.0;

    KorTextBlock block;
    block.spans = {{shown, color}};
    block.height = pageHeight;
    block.widthFactor = widthFactor * (pageHeight > 0.0 ? along * height / pageHeight : 1.0);
    if (h == 3 || h == 5) {
        // Aligned and fit texts run from the position to the alignment point:
        // aligned scales the whole text to that length, fit only its width.
        const AcGePoint3d end = text->alignmentPoint();
        const AcGePoint2d p0 = page(ctx, anchor), p1 = page(ctx, end);
        const double length = p0.distanceTo(p1);
        if (finite(end) && length > 0.0) {
            dir = (end - anchor).normal();
            const double natural = m_target.measureText(block).x;
            if (natural > 0.0) {
                if (h == 5) block.widthFactor *= length / natural;
                else block.height *= length / natural;
            }
        }
    }
    block.anchor = page(ctx, anchor);
    block.rotation = pageAngle(ctx, dir);
    switch (h) {
    case 1: case 4: block.hAlign = KorTextHAlign::kCenter; break;
    case 2: block.hAlign = KorTextHAlign::kRight; break;
    default: block.hAlign = KorTextHAlign::kLeft; break;
    }
    switch (h == 4 ? 2 : (h == 3 || h == 5) ? 0 : v) {
    case 1: block.vAlign = KorTextVAlign::kBottom; break;
    case 2: block.vAlign = KorTextVAlign::kMiddle; break;
    case 3: block.vAlign = KorTextVAlign::kTop; break;
    default: block.vAlign = KorTextVAlign::kBaseline; break;
    }
    m_target.drawText(block);
}

void Painter::drawMText(const AcDbMText* text, const Context& ctx, const KorRgb& color, const LayerInfo& layer) {
    const double height = text->textHeight();
    if (!(height > 0.0) || !std::isfinite(height) || !finite(text->location())) return;
    KorTextBlock block;
    for (const KorMTextRun& run : korParseMText(text->contents(), height)) {
        KorRgb c = color;
        if (run.trueColor >= 0) {
            c = {static_cast<std::uint8_t>(run.trueColor >> 16), static_cast<std::uint8_t>(run.trueColor >> 8),
                 static_cast<std::uint8_t>(run.trueColor)};
        } else if (run.colorIndex != KorMTextRun::kInherit) {
            c = rgb(colorIndexOf(run.colorIndex, layer, ctx));
        }
        block.spans.emplace_back(run.text, c, run.heightScale);
    }
    if (block.spans.empty()) return;
    AcGeVector3d dir = text->direction();
    if (dir.isZeroLength()) dir = AcGeVector3d::kXAxis;
    const AcGeVector3d up = text->normal().crossProduct(dir).normal();
    block.height = (ctx.xform * up).length() * height * m_view.scale();
    block.wrapWidth = text->width() > 0.0 ? text->width() * (ctx.xform * dir.normal()).length() * m_view.scale() : 0.0;
    block.anchor = page(ctx, text->location());
    block.rotation = pageAngle(ctx, dir);
    const int a = std::clamp(static_cast<int>(text->attachment()), 1, 9) - 1;
    static constexpr KorTextHAlign kColumns[] = {KorTextHAlign::kLeft, KorTextHAlign::kCenter, KorTextHAlign::kRight};
    static constexpr KorTextVAlign kRows[] = {KorTextVAlign::kTop, KorTextVAlign::kMiddle, KorTextVAlign::kBottom};
    block.hAlign = kColumns[a % 3];
    block.vAlign = kRows[a / 3];
    m_target.drawText(block);
}

}  // namespace korrender
