// Texts on the page: single-line texts with their alignment, width factor,
// oblique angle and mirroring, attributes and attribute definitions, and
// multiline texts with their formatting codes, line spacing and columns.
#include "host/render/painter.h"

#include "host/db/dbtables.h"
#include "host/db/resbuf.h"
#include "host/render/textcodes.h"

#include <algorithm>
#include <cmath>

namespace korrender {

namespace {

// Baseline to baseline of a multiline text at line spacing 1, in text heights.
constexpr double kMTextLineDistance = 5.0 / 3.0;

// The column layout a multiline text keeps in its extended data
// (ACAD_MTEXT_COLUMN_INFO of the application "ACAD"): width and gutter when
// the text is set in columns.
bool xdataColumns(const AcDbEntity* ent, double& width, double& gutter) {
    // The loop below has no early return, because the chain that xData hands over is released
    // once, after it.
    resbuf* xdata = ent->xData(L"ACAD");
    bool inside = false, columns = false;
    width = gutter = 0.0;
    for (resbuf* rb = xdata; rb; rb = rb->rbnext) {
        // Only pairs between the BEGIN and END strings count, so numbers elsewhere in the same
        // extended data are not mistaken for column settings.
        if (rb->restype == 1000 && rb->resval.rstring) {
            const std::wstring_view s(rb->resval.rstring);
            if (s == L"ACAD_MTEXT_COLUMN_INFO_BEGIN") inside = true;
            else if (s == L"ACAD_MTEXT_COLUMN_INFO_END") inside = false;
            continue;
        }
        // Inside, each value follows a 1070 naming its group code.
        if (!inside || rb->restype != 1070 || !rb->rbnext) continue;
        // The pairs 75 then 1, 48 then 60.0, 49 then 5.0 give columns on, width 60 and gutter 5. A
        // value of an unexpected type is not taken, and the loop then looks at it as a possible
        // group code.
        const int code = rb->resval.rint;
        const resbuf* value = rb->rbnext;
        if (code == 75 && value->restype == 1070) columns = value->resval.rint != 0;
        else if (code == 48 && value->restype == 1040) width = value->resval.rreal;
        else if (code == 49 && value->restype == 1040) gutter = value->resval.rreal;
        else continue;
        // Steps over the value just used. Otherwise the 1070 holding the value of code 75 would be
        // read as a group code itself.
        rb = rb->rbnext;
    }
    acutRelRb(xdata);
    // The gutter may be zero but the width may not. Both can already hold numbers when the result
    // is false, so a caller must not use them then.
    return columns && width > 0.0 && std::isfinite(width) && std::isfinite(gutter);
}

}  // namespace

// Reads the width factor and oblique angle of a style on first use and answers from m_styles
// afterwards. A style that cannot be opened is stored too, with the defaults of StyleInfo, so it
// is not opened again for each text.
const Painter::StyleInfo& Painter::styleInfo(AcDbObjectId styleId) {
    auto found = m_styles.find(styleId);
    if (found != m_styles.end()) return found->second;
    StyleInfo info;
    ReadAccess<AcDbTextStyleTableRecord> style(m_db, styleId);
    if (const AcDbTextStyleTableRecord* rec = style.get()) {
        if (rec->xScale() > 0.0 && std::isfinite(rec->xScale())) info.widthFactor = rec->xScale();
        if (std::isfinite(rec->obliquingAngle())) info.oblique = rec->obliquingAngle();
    }
    return m_styles.emplace(styleId, info).first->second;
}

// Lays out one single-line text as a single block. Its baseline and up vectors go through the
// entity's own coordinate system and then the block transform, and the page size, stretch and
// mirroring are read off the transformed vectors. A non-null replacement is shown instead of the
// entity's own string.
void Painter::drawText(const AcDbText* text, const Context& ctx, const KorRgb& color, const wchar_t* replacement) {
    const double height = text->height();
    // The negated comparison also turns away a NaN height, which height <= 0.0 would let through.
    if (!(height > 0.0) || !std::isfinite(height)) return;
    const std::wstring shown = korDecodeTextCodes(replacement ? replacement : text->textString());
    if (shown.empty()) return;
    const AcGeMatrix3d ocs = kdb::ocsToWcs(text->normal());
    const int h = text->horizontalMode(), v = text->verticalMode();
    // Left baseline text hangs from its position, other justifications from the alignment point.
    // Aligned (3) and fit (5) start at the position and need the alignment point as their far end.
    AcGePoint3d anchor = (h == 0 && v == 0) ? text->position() : text->alignmentPoint();
    if (h == 3 || h == 5) anchor = text->position();
    if (!finite(anchor)) return;

    const double rot = text->rotation();
    AcGeVector3d dir = ocs * AcGeVector3d(std::cos(rot), std::sin(rot), 0.0);
    const AcGeVector3d up = ocs * AcGeVector3d(-std::sin(rot), std::cos(rot), 0.0);
    const AcGeVector3d dirWorld = ctx.xform * dir, upWorld = ctx.xform * up;
    // Taking the length of the transformed up vector brings in the scale of every enclosing block
    // placement.
    const double pageHeight = upWorld.length() * height * m_view.scale();
    // Stretch of the glyphs along the baseline from a non-uniformly scaled block.
    const double along = dirWorld.length() * m_view.scale();
    const double widthFactor = text->widthFactor() > 0.0 ? text->widthFactor() : 1.0;

    KorTextBlock block;
    block.spans = {{shown, color}};
    block.height = pageHeight;
    // The ratio reduces to the length of dirWorld over that of upWorld. Unrotated text in a block
    // scaled 2 in X and 1 in Y gets twice its width factor; under uniform scaling the ratio is 1.
    block.widthFactor = widthFactor * (pageHeight > 0.0 ? along * height / pageHeight : 1.0);
    block.oblique = text->oblique();
    block.backwards = text->isMirroredInX();
    // A block placed mirrored shows its texts mirrored: upside down about the baseline.
    const bool flipped = dirWorld.x * upWorld.y - dirWorld.y * upWorld.x < 0.0;
    block.upsideDown = text->isMirroredInY() != flipped;
    if (h == 3 || h == 5) {
        // Aligned and fit texts run from the position to the alignment point:
        // aligned scales the whole text to that length, fit only its width.
        const AcGePoint3d end = text->alignmentPoint();
        const AcGePoint2d p0 = page(ctx, anchor), p1 = page(ctx, end);
        const double length = p0.distanceTo(p1);
        if (finite(end) && length > 0.0) {
            dir = (end - anchor).normal();
            // The measure depends on the height, width factor and oblique angle, so these must be
            // set before this call.
            const double natural = m_target.measureText(block).x;
            if (natural > 0.0) {
                // With a natural length of 40 and 60 between the points, fit multiplies the width
                // factor by 1.5 and aligned the height by 1.5. If the points coincide or nothing
                // can be measured, the text keeps its own size.
                if (h == 5) block.widthFactor *= length / natural;
                else block.height *= length / natural;
            }
        }
    }
    block.anchor = page(ctx, anchor);
    // Must come after the aligned and fit step, which replaces dir with the direction between the
    // two points, so that their stored rotation has no effect.
    block.rotation = pageAngle(ctx, dir);
    switch (h) {
    case 1: case 4: block.hAlign = KorTextHAlign::kCenter; break;
    case 2: block.hAlign = KorTextHAlign::kRight; break;
    default: block.hAlign = KorTextHAlign::kLeft; break;
    }
    // Middle (4) is centred vertically and aligned and fit sit on the baseline, whatever the
    // vertical mode says; the other modes follow v.
    switch (h == 4 ? 2 : (h == 3 || h == 5) ? 0 : v) {
    case 1: block.vAlign = KorTextVAlign::kBottom; break;
    case 2: block.vAlign = KorTextVAlign::kMiddle; break;
    case 3: block.vAlign = KorTextVAlign::kTop; break;
    default: block.vAlign = KorTextVAlign::kBaseline; break;
    }
    m_target.drawText(block);
}

void Painter::drawMText(const AcDbMText* text, const Context& ctx, const KorRgb& color, const LayerInfo& layer) {
    MTextParams m;
    const std::wstring contents = text->contentsString();
    m.contents = contents;
    m.location = text->location();
    m.direction = text->direction();
    m.normal = text->normal();
    m.height = text->textHeight();
    m.width = text->width();
    m.attachment = static_cast<int>(text->attachment());
    m.lineSpacing = text->lineSpacingFactor();
    m.style = text->textStyle();
    // Zeroing both on failure matters because drawMTextContent takes any positive column width as
    // a sign that the text is set in columns.
    if (!xdataColumns(text, m.columnWidth, m.gutter)) m.columnWidth = m.gutter = 0.0;
    drawMTextContent(m, ctx, color, layer);
}

// Parses the contents into styled runs, sorts them into columns as spans, then draws one block per
// column. The blocks share size, style and alignment and differ in their spans and anchor.
void Painter::drawMTextContent(const MTextParams& m, const Context& ctx, const KorRgb& color, const LayerInfo& layer) {
    if (!(m.height > 0.0) || !std::isfinite(m.height) || !finite(m.location)) return;
    // The text split at its column breaks; without columns a break is a new line.
    std::vector<std::vector<KorTextSpan>> columns(1);
    const bool inColumns = m.columnWidth > 0.0;
    for (const KorMTextRun& run : korParseMText(m.contents, m.height)) {
        KorRgb c = color;
        // The true colour is tested first because a run can carry both: the \c code sets it
        // without clearing an earlier colour index.
        if (run.trueColor >= 0) {
            c = {static_cast<std::uint8_t>(run.trueColor >> 16), static_cast<std::uint8_t>(run.trueColor >> 8),
                 static_cast<std::uint8_t>(run.trueColor)};
        } else if (run.colorIndex != KorMTextRun::kInherit) {
            c = rgb(colorIndexOf(run.colorIndex, layer, ctx));
        }
        // Looks up columns.back() at each call, so spans go to the new column as soon as a break
        // has added one.
        auto addSpan = [&](std::wstring piece) {
            KorTextSpan& span = columns.back().emplace_back(std::move(piece), c, run.heightScale);
            span.bold = run.bold;
            span.italic = run.italic;
            span.underline = run.underline;
            span.overline = run.overline;
            span.strikethrough = run.strikethrough;
            span.stack = run.stack;
        };
        if (run.stack) {
            addSpan({});
            continue;
        }
        size_t start = 0;
        for (size_t brk; (brk = run.text.find(KorMTextRun::kColumnBreak, start)) != std::wstring::npos; start = brk + 1) {
            // A run "a", break, "b" puts "a" in one column and "b" in the next; without columns it
            // gives the spans "a\n" and "b", both in the only column.
            addSpan(run.text.substr(start, brk - start) + (inColumns ? L"" : L"\n"));
            if (inColumns) columns.emplace_back();
        }
        addSpan(run.text.substr(start));
    }

    AcGeVector3d dir = m.direction;
    // A zero or non-finite direction cannot be normalised, so the text then runs along the X axis.
    if (dir.isZeroLength() || !std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z))
        dir = AcGeVector3d::kXAxis;
    dir = dir.normal();
    const AcGeVector3d up = m.normal.crossProduct(dir).normal();
    const AcGeVector3d dirWorld = ctx.xform * dir, upWorld = ctx.xform * up;
    const StyleInfo& style = styleInfo(m.style);
    const double pageHeight = upWorld.length() * m.height * m_view.scale();
    const double along = dirWorld.length() * m_view.scale();
    // Attachment points count row by row from the top left. Attachment 6 gives a = 5, so column 5
    // % 3 = 2 (right) and row 5 / 3 = 1 (middle).
    const int a = std::clamp(m.attachment, 1, 9) - 1;
    static constexpr KorTextHAlign kColumns[] = {KorTextHAlign::kLeft, KorTextHAlign::kCenter, KorTextHAlign::kRight};
    static constexpr KorTextVAlign kRows[] = {KorTextVAlign::kTop, KorTextVAlign::kMiddle, KorTextVAlign::kBottom};
    const double wrap = inColumns ? m.columnWidth : m.width;
    for (size_t i = 0; i < columns.size(); ++i) {
        KorTextBlock block;
        block.spans = std::move(columns[i]);
        // Happens only when the contents gave no runs at all, since a span is added after every
        // break.
        if (block.spans.empty()) continue;
        block.height = pageHeight;
        block.widthFactor = style.widthFactor * (pageHeight > 0.0 ? along * m.height / pageHeight : 1.0);
        block.oblique = style.oblique;
        // The wrap width is taken to the page and divided by the width factor: 100 units at 2 page
        // units each with a factor of 0.8 give 250. A missing or unusable width becomes 0.
        block.wrapWidth = wrap > 0.0 && std::isfinite(wrap) ? wrap * along / block.widthFactor : 0.0;
        const double spacing = m.lineSpacing > 0.0 && std::isfinite(m.lineSpacing) ? m.lineSpacing : 1.0;
        block.lineDistance = kMTextLineDistance * spacing;
        block.upsideDown = dirWorld.x * upWorld.y - dirWorld.y * upWorld.x < 0.0;
        // Columns are offset in drawing units along the text direction, before the page transform.
        // With width 60 and gutter 5, the third column starts 130 from the location.
        const AcGePoint3d origin = m.location + dir * (static_cast<double>(i) * (m.columnWidth + m.gutter));
        block.anchor = page(ctx, origin);
        block.rotation = pageAngle(ctx, dir);
        block.hAlign = kColumns[a % 3];
        block.vAlign = kRows[a / 3];
        m_target.drawText(block);
    }
}

}  // namespace korrender
