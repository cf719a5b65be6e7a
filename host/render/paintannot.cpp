// Annotations on the page: dimensions and tables through their blocks,
// dimensions whose block is missing from their definition points (lines,
// arrows and the measurement by their style), leaders and multileaders with
// their arrows, text and block content.
#include "host/render/painter.h"

#include "host/db/dbspline.h"
#include "host/db/dbtables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korrender {

namespace {

// The DIMSTYLE groups of the sizes, and the header variables that stand in
// for a style that does not give them.
struct DimVar {
    // The DXF group code that holds the value in a dimension style's record.
    int code;
    // The header variable asked when the style has no usable value under the code.
    const char* header;
};
constexpr DimVar kDimScale{40, "$DIMSCALE"}, kDimTextHeight{140, "$DIMTXT"}, kDimArrow{41, "$DIMASZ"},
    kDimGap{147, "$DIMGAP"}, kDimExtension{44, "$DIMEXE"}, kDimOffset{42, "$DIMEXO"}, kDimDecimals{271, "$DIMDEC"},
    kDimTextAbove{77, "$DIMTAD"};

// Reads the first group with the given code. If that one does not parse or is not finite the
// result is false, even when a later group repeats the code, and value keeps what it held.
bool groupReal(const AcDbDxfGroups& groups, int code, double& value) {
    for (const AcDbDxfGroup& g : groups) {
        if (g.code != code) continue;
        double v = 0.0;
        if (!AcDbDxfFiler::parseReal(g, v) || !std::isfinite(v)) return false;
        value = v;
        return true;
    }
    return false;
}

// The measurement as the dimension shows it: "<>" in the dimension's text
// stands for it, an empty text is it alone, a single space is no text.
std::wstring dimensionText(const std::wstring& text, double value, int decimals, const wchar_t* prefix,
                           const wchar_t* suffix) {
    if (text == L" ") return {};
    char buf[64];
    // The decimals are held to 0..8 and snprintf cuts the number at 63 characters, so buf stays
    // terminated. With 2 decimals, 12.345678 gives "12.35".
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 8), value);
    const std::wstring measured = prefix + std::wstring(buf, buf + std::char_traits<char>::length(buf)) + suffix;
    if (text.empty()) return measured;
    std::wstring out = text;
    // One "<>" is replaced, the first; the text around it stays. "<> typ" with 12.50 measured
    // becomes "12.50 typ".
    const size_t at = out.find(L"<>");
    if (at != std::wstring::npos) out.replace(at, 2, measured);
    return out;
}

// Scales a vector to length 1. A length that is zero, infinite or NaN gives the fallback, so
// callers get a usable direction from coincident points.
AcGeVector3d unit(const AcGeVector3d& v, const AcGeVector3d& fallback) {
    const double len = v.length();
    return len > 0.0 && std::isfinite(len) ? v / len : fallback;
}

// An angle turned so that text along it reads from left to right or upwards.
double readable(double angle) {
    // remainder brings the angle into -180..180 degrees, then half a turn is added or taken off to
    // land above -90 and up to 90. 135 becomes -45, and -90 becomes 90. The small tolerance keeps
    // a vertical text from flipping through rounding.
    double a = std::remainder(angle, 2.0 * kPi);
    if (a > kPi / 2.0 + 1e-9) a -= kPi;
    if (a <= -kPi / 2.0 + 1e-9) a += kPi;
    return a;
}

}  // namespace

// Resolves a style name to sizes ready for drawing and keeps the result in m_dimStyles under the
// upper-case name. A later call that finds the entry returns it without reading the style or the
// header again.
const Painter::DimStyleInfo& Painter::dimStyleInfo(const std::wstring& name) {
    const std::wstring key = upperName(name);
    auto found = m_dimStyles.find(key);
    if (found != m_dimStyles.end()) return found->second;
    AcDbDxfGroups groups;
    {
        ReadAccess<AcDbRawSymbolTableRecord> rec(m_db, m_db->findRecord(KorTableKind::kDimStyle, name));
        // A style that is not found leaves groups empty, so each size below comes from the header
        // or the defaults.
        if (rec.get()) groups = rec.get()->rawGroups();
    }
    // Drawings in metric units default to the metric sizes.
    int measurement = 0;
    for (const AcDbDxfGroup& g : m_db->headerVariable("$MEASUREMENT")) {
        std::int64_t v = 0;
        if (AcDbDxfFiler::parseInt(g, v)) measurement = static_cast<int>(v);
    }
    // Looks a size up in three places: the style's own group, the header variable, then the metric
    // or imperial default.
    auto value = [&](const DimVar& var, double metric, double imperial) {
        double v = 0.0;
        if (groupReal(groups, var.code, v)) return v;
        const AcDbDxfGroups header = m_db->headerVariable(var.header);
        // A header variable is stored under a group code of its own, not the style's, so the code
        // of its first group is used. An empty variable is searched with code 0, finds nothing and
        // falls through to the default.
        if (groupReal(header, header.empty() ? 0 : header.front().code, v)) return v;
        return measurement == 1 ? metric : imperial;
    };
    DimStyleInfo info;
    double scale = value(kDimScale, 1.0, 1.0);
    // A scale of zero or less would collapse or reverse the sizes, so it counts as 1.
    if (!(scale > 0.0)) scale = 1.0;
    // The five lengths are stored already multiplied by the scale, so callers must not apply it
    // again: a height of 2.5 at scale 2 is kept as 5. The decimals and the text position are not
    // lengths and stay unscaled.
    info.textHeight = value(kDimTextHeight, 2.5, 0.18) * scale;
    info.arrowSize = value(kDimArrow, 2.5, 0.18) * scale;
    info.gap = value(kDimGap, 0.625, 0.09) * scale;
    info.extension = value(kDimExtension, 1.25, 0.18) * scale;
    info.offset = value(kDimOffset, 0.625, 0.0625) * scale;
    info.decimals = static_cast<int>(value(kDimDecimals, 2.0, 4.0));
    info.textAbove = value(kDimTextAbove, 1.0, 0.0) != 0.0;
    return m_dimStyles.emplace(key, info).first->second;
}

// Turns a packed colour into RGB. The top byte tells the kind: the layer's colour, the enclosing
// block's colour, a true colour in the low three bytes, or a colour index in the lowest byte.
// 0xC2FF8000 is red 255, green 128, blue 0. Another top byte gives the fallback.
KorRgb Painter::packedColor(std::int32_t packed, const KorRgb& fallback, const LayerInfo& layer,
                            const Context& ctx) const {
    // Made unsigned before shifting: these values are negative as signed integers, and the shift
    // would carry the sign into the kind.
    const auto bits = static_cast<std::uint32_t>(packed);
    switch (bits >> 24) {
    case 0xC0: return rgb(layer.color);
    case 0xC1: return rgb(ctx.byBlockColor);
    case 0xC2:
        return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits)};
    case 0xC3: return rgb(colorIndexOf(static_cast<int>(bits & 0xFF), layer, ctx));
    default: return fallback;
    }
}

// Fills a triangle with its point at tip, looking along dir, as long as size and a third as wide.
// For tip (0,0), dir (1,0) and size 6 the back corners are (-6,1) and (-6,-1). The length of dir
// does not matter, but a zero one draws nothing.
void Painter::drawArrow(const AcGePoint3d& tip, const AcGeVector3d& dir, double size, const Context& ctx,
                        const Pen& pen) {
    const double len = dir.length();
    // The negated comparisons also reject NaN, which a plain "<= 0" would let through.
    if (!finite(tip) || !(len > 0.0) || !(size > 0.0) || !std::isfinite(size) || !std::isfinite(len)) return;
    const AcGeVector3d u = dir / len;
    const AcGeVector3d side = AcGeVector3d(-u.y, u.x, 0.0) * (size / 6.0);
    const AcGePoint3d back = tip - u * size;
    m_target.fillPolygon({page(ctx, tip), page(ctx, back + side), page(ctx, back - side)}, pen.color);
}

// Draws the entity if it is one of the annotation kinds and tells the caller whether it was taken.
// True does not promise visible output, since the drawing methods return early on unusable points.
bool Painter::drawAnnotation(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                             const Pen& pen, std::vector<AcDbObjectId>& chain) {
    if (const auto* drawn = KorBlockDrawnEntity::cast(ent)) {
        const AcDbObjectId block = drawn->blockTableRecord();
        if (!block.isNull()) {
            drawPlacedBlock(block, drawn->blockTransform(), ent, ctx, layer, layerId, chain);
            return true;
        }
        // A dimension whose block is missing is drawn from its points; a
        // table has nothing else to show.
        const auto* dim = AcDbDimension::cast(ent);
        // False here leaves a table without a block to the caller.
        if (!dim) return false;
        drawDimensionByPoints(dim, ctx, layer, pen);
    } else if (const auto* leader = AcDbLeader::cast(ent)) {
        drawLeader(leader, ctx, pen);
    } else if (const auto* mleader = AcDbMLeader::cast(ent)) {
        drawMLeader(mleader, ctx, layer, layerId, pen, chain);
    } else {
        return false;
    }
    return true;
}

// Each case fetches its points, draws lines and arrows, and sets the value, the text position and
// the text direction; the shared tail then draws the text. A needed point that is absent or not
// finite ends the method before anything is drawn.
void Painter::drawDimensionByPoints(const AcDbDimension* dim, const Context& ctx, const LayerInfo& layer,
                                    const Pen& pen) {
    const DimStyleInfo& style = dimStyleInfo(dim->dimensionStyleName());
    // Dimension lines and arrows keep the pen's colour and width but drop its dashes.
    const Pen solid{pen.color, {}, pen.width};
    auto point = [&](int code, AcGePoint3d& p) { return dim->definitionPoint(code, p) && finite(p); };
    auto line = [&](const AcGePoint3d& a, const AcGePoint3d& b) { strokeWorld({a, b}, false, ctx, solid); };
    const AcGeMatrix3d ocs = kdb::ocsToWcs(dim->normal());
    // Where the text goes (its middle), and along which direction it runs.
    AcGePoint3d textAt;
    AcGeVector3d along = ocs * AcGeVector3d::kXAxis;
    // A negative measurement counts as not stored; each case then computes the value from its own
    // points.
    double value = dim->measurement();
    const wchar_t* prefix = L"";
    const wchar_t* suffix = L"";
    int decimals = style.decimals;
    bool placed = false;

    AcGePoint3d p10, p13, p14, p15, p16;
    switch (dim->dimensionType()) {
    case AcDbDimension::kRotated:
    case AcDbDimension::kAligned: {
        if (!point(10, p10) || !point(13, p13) || !point(14, p14)) return;
        // An aligned dimension runs along the line between its two measured points; a rotated one
        // has its angle in the plane given by the normal. Coincident points leave an aligned one
        // on that plane's X axis.
        const AcGeVector3d d =
            dim->dimensionType() == AcDbDimension::kAligned
                ? unit(p14 - p13, along)
                : ocs * AcGeVector3d(std::cos(dim->rotation()), std::sin(dim->rotation()), 0.0);
        // Both measured points are projected onto the dimension line through p10. With p10 (0,5),
        // p13 (0,0), p14 (4,3) and d (1,0), the feet are (0,5) and (4,5), so the value computed
        // below is 4 and not the direct distance 5.
        const AcGePoint3d a = p10 + d * (p13 - p10).dotProduct(d);
        const AcGePoint3d b = p10 + d * (p14 - p10).dotProduct(d);
        for (const auto& [origin, foot] : {std::pair{p13, a}, std::pair{p14, b}}) {
            const AcGeVector3d n = foot - origin;
            // The extension line starts the style's offset away from the measured point and runs
            // past the dimension line. A point nearer than the offset gets none, as the line would
            // start beyond its foot.
            if (n.length() > style.offset) {
                const AcGeVector3d u = n.normal();
                line(origin + u * style.offset, foot + u * style.extension);
            }
        }
        line(a, b);
        // Each arrow points away from the other end, so the tips touch the extension lines from
        // inside.
        drawArrow(a, a - b, style.arrowSize, ctx, solid);
        drawArrow(b, b - a, style.arrowSize, ctx, solid);
        if (value < 0.0) value = a.distanceTo(b);
        along = d;
        // Without a text position the text sits on the middle of the line,
        // above it when the style says so.
        const AcGeVector3d up = unit(dim->normal().crossProduct(d), AcGeVector3d::kYAxis);
        // textAt is the middle of the text, so half the height is added to the gap: 0.625 + 1.25 =
        // 1.875 above the line with the metric defaults at scale 1.
        textAt = a + (b - a) / 2.0 + (style.textAbove ? up * (style.gap + style.textHeight / 2.0) : AcGeVector3d());
        placed = true;
        break;
    }
    case AcDbDimension::kRadius:
    case AcDbDimension::kDiameter: {
        if (!point(10, p10) || !point(15, p15)) return;
        // The line joins the two points directly. A radius has its arrow at p15; a diameter has a
        // second one at p10.
        line(p15, p10);
        drawArrow(p15, p15 - p10, style.arrowSize, ctx, solid);
        if (dim->dimensionType() == AcDbDimension::kDiameter) {
            drawArrow(p10, p10 - p15, style.arrowSize, ctx, solid);
            prefix = L"\u00D8";
        } else {
            prefix = L"R";
        }
        if (value < 0.0) value = p15.distanceTo(p10);
        along = unit(p15 - p10, along);
        textAt = p10 + (p15 - p10) / 2.0;
        placed = true;
        break;
    }
    case AcDbDimension::kAngular:
    case AcDbDimension::kAngular3Point: {
        // The vertex and a point on each side, and a point on the arc.
        AcGePoint3d c, s1, s2, onArc;
        if (dim->dimensionType() == AcDbDimension::kAngular3Point) {
            if (!point(15, c) || !point(13, s1) || !point(14, s2) || !point(10, onArc)) return;
        } else {
            if (!point(13, p13) || !point(14, p14) || !point(15, p15) || !point(10, p10) || !point(16, p16)) return;
            // The lines 13-14 and 15-10 meet at the vertex.
            const AcGeVector3d d1 = p14 - p13, d2 = p10 - p15;
            // The cross product of the two directions in X and Y. Near zero the lines are parallel
            // and have no vertex, and the division below would blow up.
            const double den = d1.x * d2.y - d1.y * d2.x;
            if (std::abs(den) < 1e-12) return;
            // How far along 13-14 the crossing lies, as a fraction of d1. For p13 (0,0), p14
            // (2,0), p15 (1,-1) and p10 (1,1), den is 4 and t is 0.5, which puts the vertex at
            // (1,0).
            const double t = ((p15.x - p13.x) * d2.y - (p15.y - p13.y) * d2.x) / den;
            c = p13 + d1 * t;
            s1 = p14;
            s2 = p10;
            onArc = p16;
        }
        const double r = c.distanceTo(onArc);
        double a1 = std::atan2(s1.y - c.y, s1.x - c.x), a2 = std::atan2(s2.y - c.y, s2.x - c.x);
        const double am = std::atan2(onArc.y - c.y, onArc.x - c.x);
        // The counter-clockwise turn between two angles, from 0 up to but not including a full
        // turn. From 350 to 10 degrees the difference is -340, and adding 360 gives 20.
        auto ccw = [](double from, double to) { return std::fmod(std::fmod(to - from, 2 * kPi) + 2 * kPi, 2 * kPi); };
        // The arc between the two sides that passes the arc point.
        if (ccw(a1, am) > ccw(a1, a2)) std::swap(a1, a2);
        // Must follow the swap. With sides at 0 and 90 degrees and the arc point at 180, the start
        // becomes 90 and the sweep 270, which passes the arc point.
        const double sweep = ccw(a1, a2);
        drawArc(c, AcGeVector3d::kZAxis, r, a1, sweep, ctx, solid);
        const AcGePoint3d e1 = c + AcGeVector3d(std::cos(a1), std::sin(a1), 0.0) * r;
        const AcGePoint3d e2 = c + AcGeVector3d(std::cos(a1 + sweep), std::sin(a1 + sweep), 0.0) * r;
        // The arrows lie along the tangent and point out of the sweep: clockwise at its start,
        // counter-clockwise at its end.
        drawArrow(e1, AcGeVector3d(std::sin(a1), -std::cos(a1), 0.0), style.arrowSize, ctx, solid);
        drawArrow(e2, AcGeVector3d(-std::sin(a1 + sweep), std::cos(a1 + sweep), 0.0), style.arrowSize, ctx, solid);
        if (value < 0.0) value = sweep;
        // Both the stored measurement and the sweep are in radians here, so the conversion comes
        // after the fallback: a quarter turn shows as 90.
        value *= 180.0 / kPi;
        suffix = L"\u00B0";
        // Angles are shown in whole degrees, whatever decimals the style gives.
        decimals = 0;
        const double mid = a1 + sweep / 2.0;
        along = AcGeVector3d(-std::sin(mid), std::cos(mid), 0.0);
        textAt = c + AcGeVector3d(std::cos(mid), std::sin(mid), 0.0) * (r + style.gap + style.textHeight / 2.0);
        placed = true;
        break;
    }
    case AcDbDimension::kOrdinate: {
        if (!point(10, p10) || !point(13, p13) || !point(14, p14)) return;
        line(p13, p14);
        // Bit 64 of the flags marks an ordinate that measures X; without it the dimension measures
        // Y. The value is the distance from p10 along that axis.
        const bool ofX = (dim->dimensionFlags() & 64) != 0;
        if (value < 0.0) value = std::abs(ofX ? p13.x - p10.x : p13.y - p10.y);
        along = unit(p14 - p13, along);
        textAt = p14 + along * (style.textHeight * 2.0);
        placed = true;
        break;
    }
    }
    // A dimension type without a case above has set no text position and shows nothing.
    if (!placed) return;
    AcGePoint3d given;
    // A text position stored with the dimension replaces the computed one, while the text
    // direction is kept.
    if (point(11, given)) textAt = given;
    const std::wstring shown = dimensionText(dim->dimensionText(), value, decimals, prefix, suffix);
    if (shown.empty()) return;
    MTextParams m;
    m.contents = shown;
    m.location = textAt;
    // A text rotation other than zero is taken as it is; otherwise the text follows the dimension
    // line, turned so that it is not upside down.
    const double angle = dim->textRotation() != 0.0 ? dim->textRotation() : readable(std::atan2(along.y, along.x));
    m.direction = AcGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    m.normal = dim->normal();
    m.height = style.textHeight;
    // Attachment 5 centres the text on textAt both ways, which the positions computed above rely
    // on.
    m.attachment = 5;
    drawMTextContent(m, ctx, pen.color, layer);
}

void Painter::drawLeader(const AcDbLeader* leader, const Context& ctx, const Pen& pen) {
    std::vector<AcGePoint3d> pts = leader->vertices();
    // One bad vertex drops the whole leader, its arrow included. The check also ensures the two
    // vertices the arrow needs.
    if (pts.size() < 2 || !std::all_of(pts.begin(), pts.end(), finite)) return;
    if (leader->isSplined() && pts.size() > 2) {
        const kdb::Nurbs curve = kdb::interpolateFitPoints(pts, 3, nullptr, nullptr);
        // If no valid curve comes out, the straight segments are drawn instead.
        if (curve.isValid()) pts = curve.sample(chordTolerance(ctx));
    }
    strokeWorld(pts, false, ctx, pen);
    if (leader->hasArrowHead()) {
        const DimStyleInfo& style = dimStyleInfo(leader->dimensionStyleName());
        // The direction comes from the leader's own first two vertices, not from the sampled curve
        // in pts.
        drawArrow(leader->vertexAt(0), leader->vertexAt(0) - leader->vertexAt(1), style.arrowSize, ctx,
                  {pen.color, {}, pen.width});
    }
}

void Painter::drawMLeader(const AcDbMLeader* mleader, const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                          const Pen& pen, std::vector<AcDbObjectId>& chain) {
    // The leader lines may have a colour of their own and keep the pen's dashes; the arrows share
    // that colour but are drawn solid.
    const Pen lines{packedColor(mleader->leaderLineColor(), pen.color, layer, ctx), pen.dashes, pen.width};
    const Pen arrows{lines.color, {}, pen.width};
    const AcDbObjectId arrowBlock = mleader->arrowSymbolId();
    AcGePoint3d arrowBase;
    if (!arrowBlock.isNull()) {
        ReadAccess<AcDbBlockTableRecord> block(m_db, arrowBlock);
        if (block.get()) arrowBase = block.get()->origin();
    }
    for (const AcDbMLeader::Leader& leader : mleader->leaders()) {
        for (const AcDbMLeader::LeaderLine& line : leader.lines) {
            std::vector<AcGePoint3d> pts = line.vertices;
            // The stored vertices stop short of the landing point, so it is added to join the line
            // to the dogleg.
            if (leader.hasLastLeaderPoint) pts.push_back(leader.lastLeaderPoint);
            // A bad line is skipped by itself; the other lines and the content are still drawn.
            if (pts.size() < 2 || !std::all_of(pts.begin(), pts.end(), finite)) continue;
            if (mleader->leaderLineType() == AcDbMLeader::kInVisibleLeader) continue;
            // The curve goes into a copy, because the arrow below takes its direction from the
            // first two points of pts.
            std::vector<AcGePoint3d> drawn = pts;
            if (mleader->leaderLineType() == AcDbMLeader::kSplineLeader && pts.size() > 2) {
                const kdb::Nurbs curve = kdb::interpolateFitPoints(pts, 3, nullptr, nullptr);
                if (curve.isValid()) drawn = curve.sample(chordTolerance(ctx));
            }
            strokeWorld(drawn, false, ctx, lines);
            const AcGeVector3d dir = pts[0] - pts[1];
            if (arrowBlock.isNull()) {
                drawArrow(pts[0], dir, mleader->arrowSize(), ctx, arrows);
            } else if (dir.length() > 0.0) {
                // An arrowhead block points along +X from its base point at unit size.
                const AcGeMatrix3d place = AcGeMatrix3d::translation(pts[0].asVector()) *
                                           AcGeMatrix3d::rotation(std::atan2(dir.y, dir.x), AcGeVector3d::kZAxis) *
                                           AcGeMatrix3d::scaling(mleader->arrowSize()) *
                                           AcGeMatrix3d::translation(-arrowBase.asVector());
                // The factors of place apply from right to left: base point to the origin, scale,
                // turn, then move to the tip. At arrow size 4 and a direction straight up, a block
                // point one unit along +X from the base lands 4 above the tip.
                drawPlacedBlock(arrowBlock, place, mleader, ctx, layer, layerId, chain);
            }
        }
        // The dogleg is drawn once for each leader, however many lines meet at its landing point.
        if (mleader->enableDogleg() && leader.hasLastLeaderPoint && leader.doglegLength > 0.0 &&
            mleader->leaderLineType() != AcDbMLeader::kInVisibleLeader) {
            const AcGePoint3d end = leader.lastLeaderPoint + unit(leader.doglegVector, AcGeVector3d::kXAxis) *
                                                                 leader.doglegLength;
            strokeWorld({leader.lastLeaderPoint, end}, false, ctx, lines);
        }
    }
    if (mleader->hasMText()) {
        MTextParams m;
        m.contents = mleader->textContents();
        m.location = mleader->textLocation();
        m.direction = mleader->textDirection();
        m.normal = mleader->textNormal();
        m.height = mleader->textHeight();
        m.width = mleader->textWidth();
        m.attachment = mleader->textAttachment();
        m.lineSpacing = mleader->textLineSpacingFactor();
        m.style = mleader->textStyleId();
        // The text has its own packed colour and falls back to the pen's, not to that of the
        // leader lines.
        drawMTextContent(m, ctx, packedColor(mleader->textColor(), pen.color, layer, ctx), layer);
    }
    // Tested apart from the text, so a multileader that has both shows both.
    if (mleader->hasBlock() && !mleader->blockContentId().isNull())
        drawPlacedBlock(mleader->blockContentId(), mleader->blockTransform(), mleader, ctx, layer, layerId, chain);
}

}  // namespace korrender
