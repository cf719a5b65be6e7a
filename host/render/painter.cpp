// The painter: the walk through model space and its block references, the
// properties each entity is drawn with, and the curves: lines, arcs,
// circles, polylines, points and lines without end.
#include "host/render/painter.h"

#include "host/db/dbtables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwctype>
#include <memory>

namespace korrender {

namespace {

// Upper bound that arcSegments puts on one arc. Past it the chords grow longer than the flatness
// asks for, but a hugely magnified circle cannot demand millions of points.
constexpr int kMaxArcSegments = 2048;
// Nesting of block references deeper than this is not drawn (a bad file can
// make a block contain itself).
constexpr int kMaxBlockDepth = 32;
// Half the size of the cross that marks a point, in page units.
constexpr double kPointArm = 3.0;
// The heaviest lineweight, 2.11 mm, in hundredths of a millimetre.
constexpr int kMaxLineWeight = 211;
// Lineweights are shown as on a screen of 96 pixels to the inch.
constexpr double kPixelsPerMillimetre = 96.0 / 25.4;

// The arc of a polyline segment with a bulge: centre, radius, start angle, sweep.
struct BulgeArc {
    // The start angle and sweep are in radians. The sweep is signed: positive runs
    // counterclockwise from the first vertex, negative clockwise.
    AcGePoint2d center;
    double radius = 0.0, start = 0.0, sweep = 0.0;
};
// The bulge is the tangent of a quarter of the arc's angle, so four times its arctangent is the
// sweep. From (0,0) to (2,0) with bulge 1 the sweep is pi, the centre (1,0), the radius 1 and the
// start angle pi, so the arc passes below the chord through (1,-1). False means there is no arc to
// use, and the caller then draws a straight segment.
bool bulgeArc(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, BulgeArc& arc) {
    const AcGeVector2d chord = b - a;
    const double c = chord.length();
    // The comparisons are negated so that NaN fails them too. A zero chord must stop here, because
    // its length is divided by below.
    if (!(std::abs(bulge) > 1e-12) || !(c > 0.0) || !std::isfinite(bulge)) return false;
    arc.sweep = 4.0 * std::atan(bulge);
    const double half = arc.sweep / 2.0;
    const AcGeVector2d left{-chord.y / c, chord.x / c};
    const AcGePoint2d mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    // The centre lies on the chord's perpendicular bisector, a signed distance to the left. With a
    // chord of 2 and a sweep of 90 degrees, tan(45 degrees) is 1 and the centre is 1 to the left.
    // A negative bulge makes the tangent negative and puts it on the right; a sweep beyond a half
    // turn also changes the side.
    arc.center = mid + left * (c / 2.0 / std::tan(half));
    arc.radius = a.distanceTo(arc.center);
    arc.start = std::atan2(a.y - arc.center.y, a.x - arc.center.x);
    return true;
}

}  // namespace

// Converts one character at a time, so the length never changes. The result serves for comparing
// names and as a cache key, not for display.
std::wstring upperName(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

bool finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The largest factor by which the transform stretches a vector of the XY plane.
double maxStretch(const AcGeMatrix3d& m) {
    const double sx = (m * AcGeVector3d::kXAxis).length();
    const double sy = (m * AcGeVector3d::kYAxis).length();
    return std::max(sx, sy);
}

// drawInfinite divides by this to take a page radius back into block units. The smaller stretch
// gives the larger radius: with scales 2 and 0.5, a radius of 10 becomes 20. A block flattened
// along X or Y gives zero, which the caller must reject before dividing.
double minStretch(const AcGeMatrix3d& m) {
    const double sx = (m * AcGeVector3d::kXAxis).length();
    const double sy = (m * AcGeVector3d::kYAxis).length();
    return std::min(sx, sy);
}

// Number of chords for an arc of the given page radius and sweep.
int arcSegments(double pageRadius, double sweep) {
    const double s = std::abs(sweep);
    // At or below the flatness a single chord is close enough. The test also keeps the arccosine's
    // argument below between 0 and 1, and a NaN radius ends here as well.
    if (!(pageRadius > kFlatness) || !std::isfinite(s)) return 1;
    // A chord spanning angle t strays from its arc by r(1 - cos(t/2)); setting that equal to the
    // flatness gives the widest step allowed. For a radius 200 times the flatness the step is
    // about 0.2 radians, so a full circle takes 32 chords.
    const double step = 2.0 * std::acos(1.0 - kFlatness / pageRadius);
    // For a very large radius the step can round to zero; the floor keeps the quotient finite, and
    // the clamp then limits the count.
    const double n = std::ceil(s / std::max(step, 1e-6));
    return static_cast<int>(std::clamp(n, 1.0, double(kMaxArcSegments)));
}

Painter::Painter(AcDbDatabase* db, KorPaintTarget& target, const KorViewTransform& view, const KorRgb& background,
                 double pageWidth, double pageHeight, bool measuring)
    : m_db(db), m_target(target), m_view(view), m_lightBackground(korIsLightBackground(background)),
      m_pageWidth(pageWidth), m_pageHeight(pageHeight), m_measuring(measuring), m_background(background) {
    m_ltscale = std::abs(db->ltscale());
    std::int64_t v = 0;
    // A header variable comes as a list of groups. One that does not parse as an integer leaves
    // the member at its initial value.
    for (const AcDbDxfGroup& g : db->headerVariable("$LWDISPLAY"))
        if (AcDbDxfFiler::parseInt(g, v)) m_showLineWeights = v != 0;
    // Only a real weight from 0 to the maximum is accepted. lineWeightOf falls back on this
    // default without checking it again, so a negative code must not get in.
    for (const AcDbDxfGroup& g : db->headerVariable("$LWDEFAULT"))
        if (AcDbDxfFiler::parseInt(g, v) && v >= 0 && v <= kMaxLineWeight) m_defaultLineWeight = static_cast<int>(v);
}

// The order of the tests matters: -1 takes the layer's weight, and -2, whether from the entity or
// its layer, takes the enclosing reference's. What is still negative or too heavy, such as -3,
// becomes the default. The by-block weight was resolved when the reference was entered, so one
// step is enough at any depth.
int Painter::lineWeightOf(int entityWeight, const LayerInfo& layer, const Context& ctx) const {
    int w = entityWeight;
    if (w == -1) w = layer.lineWeight;
    if (w == -2) w = ctx.byBlockLineWeight;
    if (w < 0 || w > kMaxLineWeight) w = m_defaultLineWeight;
    return w;
}

double Painter::pageLineWidth(int lineWeight) const {
    if (!m_showLineWeights) return 1.0;
    return std::max(1.0, lineWeight / 100.0 * kPixelsPerMillimetre);
}

// Looks each layer up once and keeps the answer. A layer that cannot be read is stored too, with
// LayerInfo's defaults, so it is not tried again. A cached entry is not refreshed here, so a later
// change to the layer record does not show.
const LayerInfo& Painter::layerInfo(AcDbObjectId layerId) {
    auto found = m_layers.find(layerId);
    if (found != m_layers.end()) return found->second;
    LayerInfo info;
    ReadAccess<AcDbLayerTableRecord> layer(m_db, layerId);
    if (const AcDbLayerTableRecord* rec = layer.get()) {
        info.off = rec->isOff();
        info.frozen = rec->isFrozen();
        // DXF writes the colour of a switched-off layer as a negative number, so the sign is
        // dropped. The colour still matters then, because a reference on such a layer goes on to
        // draw its block. Values outside 1 to 255 become 7.
        const int c = std::abs(rec->colorIndex());
        info.color = (c >= 1 && c <= 255) ? c : 7;
        info.linetype = rec->linetypeName();
        info.lineWeight = rec->lineWeight();
    }
    return m_layers.emplace(layerId, std::move(info)).first->second;
}

// An entity on layer 0 inside a block behaves as if it were on the layer of the reference. That
// layer was itself resolved this way, so it passes down through nested blocks of layer 0 content.
// The result can still be null when the name is not found either.
AcDbObjectId Painter::effectiveLayer(const AcDbEntity* ent, const Context& ctx) {
    if (!ctx.inheritedLayer.isNull() && korNameEquals(ent->layer(), L"0")) return ctx.inheritedLayer;
    AcDbObjectId id = ent->layerId();
    if (id.isNull()) id = m_db->findRecord(KorTableKind::kLayer, ent->layer());
    return id;
}

// Index 0 means by block and 256 by layer; other values outside 1 to 255 are treated as by layer.
// The by-block colour in the context is already a resolved index.
int Painter::colorIndexOf(int entityColor, const LayerInfo& layer, const Context& ctx) const {
    if (entityColor == 0) return ctx.byBlockColor;
    if (entityColor == 256 || entityColor < 0 || entityColor > 256) return layer.color;
    return entityColor;
}

// The two special names are matched without regard to case, and an empty name counts as by layer.
// A real name is returned in its own spelling.
std::wstring Painter::linetypeOf(const AcDbEntity* ent, const LayerInfo& layer, const Context& ctx) const {
    const std::wstring name = upperName(ent->linetype());
    if (name.empty() || name == L"BYLAYER") return layer.linetype;
    if (name == L"BYBLOCK") return ctx.byBlockLinetype;
    return ent->linetype();
}

// The record's dashes in drawing units (positive drawn, negative blank, zero
// a dot); empty for a continuous or unknown linetype.
const std::vector<double>& Painter::linetypeDashes(const std::wstring& name) {
    // Keyed by the upper-case name, so spellings that differ only in case share one entry. An
    // unknown name is cached as an empty list and is not searched for again.
    const std::wstring key = upperName(name);
    auto found = m_linetypes.find(key);
    if (found != m_linetypes.end()) return found->second;
    std::vector<double> dashes;
    ReadAccess<AcDbLinetypeTableRecord> lt(m_db, m_db->findRecord(KorTableKind::kLinetype, name));
    if (const AcDbLinetypeTableRecord* rec = lt.get()) {
        for (int i = 0; i < rec->numDashes(); ++i) dashes.push_back(rec->dashLengthAt(i));
    }
    return m_linetypes.emplace(key, std::move(dashes)).first->second;
}

// The entity's linetype as a page dash pattern for KorCanvas: drawn and
// blank lengths alternating, starting with a drawn one; empty for solid.
std::vector<double> Painter::pageDashes(const AcDbEntity* ent, const LayerInfo& layer, const Context& ctx) {
    const std::vector<double>& raw = linetypeDashes(linetypeOf(ent, layer, ctx));
    if (raw.empty()) return {};
    // Four factors take a dash to the page: the drawing's scale, the entity's own, the block's
    // stretch and the zoom. A product of zero or one that is not finite means a solid line.
    const double scale = m_ltscale * std::abs(ent->linetypeScale()) * maxStretch(ctx.xform) * m_view.scale();
    if (!(scale > 0.0) || !std::isfinite(scale)) return {};
    // Runs of one kind are merged so that drawn and blank alternate.
    std::vector<double> merged;
    std::vector<bool> drawn;
    for (double d : raw) {
        if (!std::isfinite(d)) return {};
        // A dot has length zero and counts as drawn. With a total scale of 10, dashes 0.5, -0.25,
        // 0, -0.25 become 5, 2.5, 0, 2.5.
        const bool isDrawn = d >= 0.0;
        if (!drawn.empty() && drawn.back() == isDrawn) {
            merged.back() += std::abs(d) * scale;
        } else {
            merged.push_back(std::abs(d) * scale);
            drawn.push_back(isDrawn);
        }
    }
    // Start with a drawn length and end with a blank one.
    if (!drawn.front()) {
        std::rotate(merged.begin(), merged.begin() + 1, merged.end());
        std::rotate(drawn.begin(), drawn.begin() + 1, drawn.end());
    }
    // When a pattern begins and ends drawn, the two lengths meet as it repeats, so the last is
    // added to the first. At scale 1, dashes 1, -0.5, 2 become 3, 0.5.
    if (merged.size() > 1 && drawn.back()) {
        merged.front() += merged.back();
        merged.pop_back();
        drawn.pop_back();
    }
    if (merged.size() < 2) return {};  // all drawn, or all blank
    double total = 0.0;
    for (double d : merged) total += d;
    // A pattern too short to make out on the page is drawn solid, which also spares the canvas a
    // flood of tiny dashes.
    if (total < kMinPatternLength) return {};
    return merged;
}

// The chain holds the blocks now being drawn, from the outermost inward. A block found in it
// contains itself and is skipped. Since the block is taken off again at the end, the same block
// may be placed any number of times side by side.
void Painter::drawBlock(AcDbObjectId blockId, const Context& ctx, std::vector<AcDbObjectId>& chain) {
    if (ctx.depth > kMaxBlockDepth || std::find(chain.begin(), chain.end(), blockId) != chain.end()) return;
    AcDbObjectIdArray ids;
    {
        // The identifiers are copied out inside this scope, so the block's own read guard is gone
        // before the recursion into its entities begins.
        ReadAccess<AcDbBlockTableRecord> block(m_db, blockId);
        if (!block.get()) return;
        ids = block.get()->entityIds();
    }
    chain.push_back(blockId);
    for (const AcDbObjectId& id : ids) {
        ReadAccess<AcDbEntity> ent(m_db, id);
        if (ent.get() && !ent.get()->isErased()) drawEntity(ent.get(), ctx, chain);
    }
    chain.pop_back();
}

// Decides whether an entity shows, resolves its layer, colour, linetype and weight against the
// context, and then offers it to the drawing methods in turn. References leave early, since their
// content resolves its own properties through drawPlacedBlock.
void Painter::drawEntity(const AcDbEntity* ent, const Context& ctx, std::vector<AcDbObjectId>& chain) {
    if (ent->visibility() == AcDb::kInvisible) return;
    const AcDbObjectId layerId = effectiveLayer(ent, ctx);
    const LayerInfo layer = layerInfo(layerId);
    // Frozen is tested before references branch off, so a frozen layer hides the whole block. The
    // test for a layer that is off comes after, so the content of a reference on such a layer
    // still gets its own layer tests.
    if (layer.frozen) return;
    if (const auto* ref = AcDbBlockReference::cast(ent)) {
        drawReference(ref, ctx, layer, layerId, chain);
        return;
    }
    const Pen pen{rgb(colorIndexOf(ent->colorIndex(), layer, ctx)), pageDashes(ent, layer, ctx),
                  pageLineWidth(lineWeightOf(ent->lineWeight(), layer, ctx))};
    // Dimensions and tables drawn through their blocks show as references do:
    // what lies on other layers shows also when their own layer is off.
    const auto* drawnThroughBlock = KorBlockDrawnEntity::cast(ent);
    if (layer.off && !(drawnThroughBlock && !drawnThroughBlock->blockTableRecord().isNull())) return;
    // The first method to return true ends the chain, so true means recognised, not necessarily
    // drawn. A measuring pass stops at the last operand and leaves the count of undrawn entities
    // alone.
    if (drawGeometry(ent, ctx, layer, pen) || drawFill(ent, ctx, layer, pen) ||
        drawAnnotation(ent, ctx, layer, layerId, pen, chain) || drawRawEntity(ent, ctx, layer, pen) || m_measuring)
        return;
    // Counted once per entity, also when its block is placed many times.
    if (m_leftOutSeen.insert(ent->objectId()).second) ++m_leftOut[ent->dxfTypeName()];
}

// Returns true for each type it recognises, even when it chooses to draw nothing, so that the
// entity is not counted as left out. The order of the casts matters: attributes and attribute
// definitions are also texts, so they must be tested before AcDbText or their own rules would be
// passed over.
bool Painter::drawGeometry(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen) {
    if (const auto* attr = AcDbAttribute::cast(ent)) {
        if (!attr->isInvisible()) drawText(attr, ctx, pen.color);
    } else if (const auto* def = AcDbAttributeDefinition::cast(ent)) {
        // A definition shows its tag in model space; inside a block the
        // references show their attributes instead.
        if (ctx.depth == 0 && !def->isInvisible()) drawText(def, ctx, pen.color, def->tag());
    } else if (const auto* text = AcDbText::cast(ent)) {
        drawText(text, ctx, pen.color);
    } else if (const auto* mtext = AcDbMText::cast(ent)) {
        drawMText(mtext, ctx, pen.color, layer);
    } else if (const auto* line = AcDbLine::cast(ent)) {
        const AcGePoint3d a = line->startPoint(), b = line->endPoint();
        if (finite(a) && finite(b)) stroke({page(ctx, a), page(ctx, b)}, false, pen);
    } else if (const auto* circle = AcDbCircle::cast(ent)) {
        drawArc(circle->center(), circle->normal(), circle->radius(), 0.0, 2.0 * kPi, ctx, pen);
    } else if (const auto* arc = AcDbArc::cast(ent)) {
        drawArc(arc->center(), arc->normal(), arc->radius(), arc->startAngle(), arc->totalAngle(), ctx, pen);
    } else if (const auto* ray = AcDbRay::cast(ent)) {
        // This branch serves rays and construction lines alike; the second cast tells whether the
        // line runs both ways.
        drawInfinite(ray->basePoint(), ray->unitDir(), AcDbXline::cast(ent) != nullptr, ctx, pen);
    } else if (const auto* pline = AcDbPolyline::cast(ent)) {
        std::vector<PolyVertex> verts(pline->numVerts());
        for (unsigned int i = 0; i < pline->numVerts(); ++i) {
            pline->getPointAt(i, verts[i].pt);
            pline->getBulgeAt(i, verts[i].bulge);
            pline->getWidthsAt(i, verts[i].startWidth, verts[i].endWidth);
        }
        // The elevation is applied first, along the polyline's own normal, and then the plane is
        // turned into world coordinates. Swapping the factors would move a tilted polyline along
        // the world's Z axis instead.
        const AcGeMatrix3d toWorld = kdb::ocsToWcs(pline->normal()) *
                                     AcGeMatrix3d::translation({0.0, 0.0, pline->elevation()});
        drawPolyline(verts, pline->isClosed(), pline->hasPlinegen(), toWorld, ctx, pen);
    } else if (const auto* pline2d = AcDb2dPolyline::cast(ent)) {
        // Flag 16 marks a polygon mesh and 64 a polyface mesh. Their vertices form a grid or a
        // list of corners, not one run of segments, so they must leave before the code below.
        if (pline2d->polylineFlags() & (16 | 64)) {
            drawMesh(pline2d, ctx, pen);
            return true;
        }
        if (pline2d->is3d()) {
            // 3D polylines: their pieces, seen from above.
            std::vector<AcGePoint2d> pts;
            for (const kdb::CurvePiece& piece : pline2d->pieces()) {
                // Only the first piece adds its start point; a later one is taken to begin where
                // the one before it ended.
                if (pts.empty()) pts.push_back(page(ctx, piece.pointAt(piece.p0)));
                pts.push_back(page(ctx, piece.pointAt(piece.p1)));
            }
            stroke(pts, false, pen);
            return true;
        }
        std::vector<PolyVertex> verts;
        std::unique_ptr<AcDbObjectIterator> it(pline2d->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            const auto* v = AcDb2dVertex::cast(it->entity());
            if (!v || v->isErased() || (v->vertexFlags() & 16)) continue;  // spline frame points are not drawn
            PolyVertex pv{{v->position().x, v->position().y}, v->bulge(), v->startWidth(), v->endWidth()};
            // A vertex without widths of its own takes the polyline's default widths.
            if (pv.startWidth == 0.0 && pv.endWidth == 0.0) {
                pv.startWidth = pline2d->defaultStartWidth();
                pv.endWidth = pline2d->defaultEndWidth();
            }
            verts.push_back(pv);
        }
        const AcGeMatrix3d toWorld = kdb::ocsToWcs(pline2d->normal()) *
                                     AcGeMatrix3d::translation({0.0, 0.0, pline2d->elevation()});
        // Flag 128 asks for the linetype to run on across the vertices.
        drawPolyline(verts, pline2d->isClosed(), (pline2d->polylineFlags() & 128) != 0, toWorld, ctx, pen);
    } else if (const auto* ellipse = AcDbEllipse::cast(ent)) {
        const kdb::EllipseArc arc = ellipse->arc();
        strokeWorld(arc.sample(chordTolerance(ctx)), arc.isFull(), ctx, pen);
    } else if (const auto* spline = AcDbSpline::cast(ent)) {
        // A spline whose data make no curve is not drawn.
        if (spline->curve().isValid()) strokeWorld(spline->sample(chordTolerance(ctx)), spline->isClosed(), ctx, pen);
    } else if (const auto* point = AcDbPoint::cast(ent)) {
        // Definition points of dimensions are never shown.
        if (!finite(point->position()) || korNameEquals(point->layer(), L"DEFPOINTS")) return true;
        const AcGePoint2d p = page(ctx, point->position());
        // The cross is always solid, as its arms are short enough to vanish in the gap of a dash
        // pattern. Its size is added after the change to page units, so it stays the same at any
        // zoom.
        const Pen solid{pen.color, {}, pen.width};
        stroke({{p.x - kPointArm, p.y}, {p.x + kPointArm, p.y}}, false, solid);
        stroke({{p.x, p.y - kPointArm}, {p.x, p.y + kPointArm}}, false, solid);
    } else {
        return false;
    }
    return true;
}

// Draws a block inside a context made from its owner. The by-block values are resolved here in the
// owner's context, so a nested reference coloured by block hands on the colour from further out.
// The context is returned because drawReference uses it again for the attributes.
Context Painter::drawPlacedBlock(AcDbObjectId blockId, const AcGeMatrix3d& blockToParent, const AcDbEntity* owner,
                                 const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                                 std::vector<AcDbObjectId>& chain) {
    Context inner;
    // A point in the block goes through the block's placement first and the parent's transform
    // after it, so the factors cannot be swapped.
    inner.xform = ctx.xform * blockToParent;
    inner.inheritedLayer = layerId;
    inner.byBlockColor = colorIndexOf(owner->colorIndex(), layer, ctx);
    inner.byBlockLinetype = linetypeOf(owner, layer, ctx);
    inner.byBlockLineWeight = lineWeightOf(owner->lineWeight(), layer, ctx);
    inner.depth = ctx.depth + 1;
    drawBlock(blockId, inner, chain);
    return inner;
}

void Painter::drawReference(const AcDbBlockReference* ref, const Context& ctx, const LayerInfo& layer,
                            AcDbObjectId layerId, std::vector<AcDbObjectId>& chain) {
    // The block transform puts the block's base point on the reference's position.
    Context attrs = drawPlacedBlock(ref->blockTableRecord(), ref->blockTransform(), ref, ctx, layer, layerId, chain);
    // Attributes are placed in the world already; they take the reference's
    // properties by block as the block's own entities do.
    attrs.xform = ctx.xform;
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    if (!it) return;
    for (it->start(); !it->done(); it->step()) {
        // Attributes come after the block and lie over it. They go through drawEntity, so their
        // own layer and visibility still count.
        const AcDbEntity* attr = it->entity();
        if (attr && !attr->isErased()) drawEntity(attr, attrs, chain);
    }
}

// One point that is not finite drops the whole curve, and nothing has been stroked by then.
void Painter::strokeWorld(const std::vector<AcGePoint3d>& pts, bool closed, const Context& ctx, const Pen& pen) {
    std::vector<AcGePoint2d> page;
    page.reserve(pts.size());
    for (const AcGePoint3d& p : pts) {
        if (!finite(p)) return;
        page.push_back(this->page(ctx, p));
    }
    // A closed curve may repeat its first point at the end. The repeat is removed because the
    // stroke closes the outline itself. With two points or fewer the curve is stroked open.
    if (closed && page.size() > 2 && page.front().distanceTo(page.back()) < 1e-9) page.pop_back();
    stroke(page, closed && page.size() > 2, pen);
}

double Painter::chordTolerance(const Context& ctx) const {
    // Turns the page flatness into the curve's own units: with a block stretch of 2 and a view
    // scale of 4 it is divided by 8.
    const double t = kFlatness / (maxStretch(ctx.xform) * m_view.scale());
    // Zero asks the curve for its own default.
    return std::isfinite(t) && t > 0.0 ? t : 0.0;
}

void Painter::drawMesh(const AcDb2dPolyline* mesh, const Context& ctx, const Pen& pen) {
    std::vector<AcGePoint3d> points;
    std::vector<std::array<int, 4>> faces;
    std::unique_ptr<AcDbObjectIterator> it(mesh->vertexIterator());
    for (it->start(); !it->done(); it->step()) {
        const auto* v = AcDb2dVertex::cast(it->entity());
        if (!v || v->isErased()) continue;
        // A polyface mesh's face records hold corner numbers, not a position.
        if ((v->vertexFlags() & 128) && !(v->vertexFlags() & 64)) {
            faces.push_back({v->faceVertexAt(0), v->faceVertexAt(1), v->faceVertexAt(2), v->faceVertexAt(3)});
        } else {
            points.push_back(v->position());
        }
    }
    const int flags = mesh->polylineFlags();
    if (flags & 16) {
        // A polygon mesh: M rows of N vertices, each row and column a line.
        const int m = mesh->meshMCount(), n = mesh->meshNCount();
        // The sizes come from the drawing and must be checked before they are used as indices.
        // They are widened before multiplying, so a large product does not overflow an int.
        if (m < 1 || n < 1 || static_cast<size_t>(m) * static_cast<size_t>(n) > points.size()) return;
        for (int i = 0; i < m; ++i) {
            // Vertices are stored row by row: with M = 3 and N = 4 the second row is 4 to 7, and
            // the second column is 1, 5, 9. Flag 32 closes the rows and flag 1 the columns.
            std::vector<AcGePoint3d> row(points.begin() + i * n, points.begin() + (i + 1) * n);
            strokeWorld(row, (flags & 32) != 0, ctx, pen);
        }
        for (int j = 0; j < n; ++j) {
            std::vector<AcGePoint3d> column;
            for (int i = 0; i < m; ++i) column.push_back(points[static_cast<size_t>(i * n + j)]);
            strokeWorld(column, (flags & 1) != 0, ctx, pen);
        }
        return;
    }
    // A polyface mesh: each face's visible edges (a negative corner number
    // hides the edge that starts there).
    for (const auto& face : faces) {
        std::vector<int> corners;
        // Unused corners are zero, as the fourth one of a triangle is, and are dropped so that the
        // last real corner joins back to the first.
        for (int c : face)
            if (c != 0) corners.push_back(c);
        for (size_t k = 0; k < corners.size(); ++k) {
            const int a = corners[k], b = corners[(k + 1) % corners.size()];
            const size_t ia = static_cast<size_t>(std::abs(a)) - 1, ib = static_cast<size_t>(std::abs(b)) - 1;
            // Only the sign of the starting corner hides an edge. Corners 1, 2, -3, 4 draw 1-2,
            // 2-3 and 4-1 but not 3-4. Corner numbers beyond the points read are skipped.
            if (a < 0 || ia >= points.size() || ib >= points.size() || corners.size() < 2) continue;
            strokeWorld({points[ia], points[ib]}, false, ctx, pen);
        }
    }
}

void Painter::drawArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double start,
                      double sweep, const Context& ctx, const Pen& pen) {
    if (!finite(center) || !(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(start) ||
        !std::isfinite(sweep))
        return;
    // Only the directions come from the normal: the angles are measured in the tilted plane, while
    // the centre is used as it stands.
    const AcGeMatrix3d ocs = kdb::ocsToWcs(normal);
    const AcGeVector3d xAxis = ocs * AcGeVector3d::kXAxis, yAxis = ocs * AcGeVector3d::kYAxis;
    // At least eight chords are used, so even a tiny circle keeps a round outline.
    const int n = std::max(arcSegments(radius * maxStretch(ctx.xform) * m_view.scale(), sweep), 8);
    std::vector<AcGePoint2d> pts;
    pts.reserve(static_cast<size_t>(n) + 1);
    // A full turn leaves out its last point, which would repeat the first, and is closed by the
    // stroke. With eight chords a circle has 8 points and an open arc 9.
    const bool full = std::abs(sweep) >= 2.0 * kPi - 1e-12;
    for (int i = 0; i <= (full ? n - 1 : n); ++i) {
        const double a = start + sweep * i / n;
        pts.push_back(page(ctx, center + xAxis * (radius * std::cos(a)) + yAxis * (radius * std::sin(a))));
    }
    stroke(pts, full, pen);
}

void Painter::drawInfinite(const AcGePoint3d& base, const AcGeVector3d& dir, bool bothWays, const Context& ctx,
                           const Pen& pen) {
    if (m_measuring) return;  // no extent: they do not widen the view
    const double len = dir.length();
    if (!finite(base) || !(len > 0.0) || !std::isfinite(len)) return;
    const AcGeVector3d u = dir / len;
    // Only the part inside a circle around the page is drawn: the circle's
    // centre and radius taken back into the block's coordinates.
    const AcGePoint2d c = m_view.toWorld({m_pageWidth / 2.0, m_pageHeight / 2.0});
    // The radius is the page's whole diagonal, twice what reaches the corners from the centre, so
    // the cut ends fall well outside the page.
    const double r = std::hypot(m_pageWidth, m_pageHeight) / m_view.scale();
    const double stretch = minStretch(ctx.xform);
    if (!(stretch > 0.0)) return;
    const AcGePoint3d cBlock = ctx.xform.inverse() * AcGePoint3d(c.x, c.y, 0.0);
    const double rBlock = r / stretch;
    // The circle's centre projected on the line. With the base at the origin, direction X, centre
    // (5,3) and radius 10, this is 5 and the line runs from -5 to 15; a ray starts at 0 instead. A
    // ray that leads away from the page ends up with t1 below t0 and is not drawn.
    const double tMid = (cBlock - base).dotProduct(u);
    double t0 = tMid - rBlock, t1 = tMid + rBlock;
    if (!bothWays) t0 = std::max(t0, 0.0);
    if (!(t1 > t0)) return;
    stroke({page(ctx, base + u * t0), page(ctx, base + u * t1)}, false, pen);
}

// Chooses one of three ways: a stroke per segment, one stroke for the whole, or filled shapes for
// a wide polyline. Vertices are in the polyline's own plane, and a vertex's bulge and widths
// belong to the segment that starts there.
void Painter::drawPolyline(const std::vector<PolyVertex>& verts, bool closed, bool continuousPattern,
                           const AcGeMatrix3d& toWorld, const Context& ctx, const Pen& pen) {
    const size_t n = verts.size();
    if (n == 0) return;
    for (const PolyVertex& v : verts) {
        if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.bulge) ||
            !std::isfinite(v.startWidth) || !std::isfinite(v.endWidth))
            return;
    }
    const AcGeMatrix3d full = ctx.xform * toWorld;
    const double pageScale = maxStretch(full) * m_view.scale();
    Context local = ctx;
    local.xform = full;
    auto toPage = [&](const AcGePoint2d& p) { return page(local, AcGePoint3d(p.x, p.y, 0.0)); };
    // An empty list has returned already, so n - 1 cannot wrap. A single open vertex gives no
    // segments.
    const size_t segments = closed ? n : n - 1;

    // Points along segment i at fractions 0..1, with the half width there.
    struct Sample {
        AcGePoint2d pt;
        AcGeVector2d left;  // unit normal to the left of the direction of travel
        double halfWidth;
    };
    auto sampleSegment = [&](size_t i) {
        const PolyVertex& a = verts[i];
        const PolyVertex& b = verts[(i + 1) % n];
        std::vector<Sample> out;
        BulgeArc arc;
        if (bulgeArc(a.pt, b.pt, a.bulge, arc)) {
            const int steps = arcSegments(arc.radius * pageScale, arc.sweep);
            const double sense = arc.sweep > 0.0 ? 1.0 : -1.0;
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps;
                const double ang = arc.start + arc.sweep * t;
                const AcGeVector2d radial{std::cos(ang), std::sin(ang)};
                // Going counterclockwise, left points to the centre, against the radius; going
                // clockwise it points outward. The width changes evenly along the sweep: from 1 to
                // 3 it is 2 halfway, a half width of 1.
                out.push_back({arc.center + radial * arc.radius, radial * -sense,
                               (a.startWidth + (a.endWidth - a.startWidth) * t) / 2.0});
            }
        } else {
            AcGeVector2d d = b.pt - a.pt;
            const double len = d.length();
            // A segment without length has no direction, so a fixed normal stands in for the
            // division by zero.
            const AcGeVector2d left = len > 0.0 ? AcGeVector2d{-d.y / len, d.x / len} : AcGeVector2d{0.0, 1.0};
            out.push_back({a.pt, left, a.startWidth / 2.0});
            out.push_back({b.pt, left, a.endWidth / 2.0});
        }
        return out;
    };

    bool wide = false;
    for (size_t i = 0; i < segments; ++i) {
        // One segment at least a page unit wide sends the whole polyline down the filling path. A
        // width of 0.02 at a page scale of 40 is 0.8 and stays a thin stroke.
        if (std::max(std::abs(verts[i].startWidth), std::abs(verts[i].endWidth)) * pageScale >= 1.0) wide = true;
    }
    if (!wide && !pen.dashes.empty() && !continuousPattern) {
        // Without linetype generation the pattern starts again at each vertex.
        for (size_t i = 0; i < segments; ++i) {
            std::vector<AcGePoint2d> pts;
            for (const Sample& k : sampleSegment(i)) pts.push_back(toPage(k.pt));
            stroke(pts, false, pen);
        }
        return;
    }
    if (!wide) {
        // A thin polyline is one stroke, so that its linetype runs on across vertices.
        std::vector<AcGePoint2d> pts;
        for (size_t i = 0; i < segments; ++i) {
            const std::vector<Sample> s = sampleSegment(i);
            // Later segments skip their first sample, which is the vertex the segment before has
            // already added.
            for (size_t k = (i == 0 ? 0 : 1); k < s.size(); ++k) pts.push_back(toPage(s[k].pt));
        }
        if (segments == 0) pts.push_back(toPage(verts[0].pt));
        // The last sample of a closed polyline is its first vertex again. Two vertices joined
        // straight both ways leave two points, which are stroked once as an open line.
        if (closed && pts.size() > 1) pts.pop_back();
        stroke(pts, closed && pts.size() > 2, pen);
        return;
    }

    // A wide polyline: each segment filled between its two edges, and the
    // wedges at the vertices between wide segments filled (a bevel join).
    std::vector<std::vector<Sample>> samples(segments);
    // Sampled in advance, because a join needs the start of the next segment, and on a closed
    // polyline the last segment needs that of the first.
    for (size_t i = 0; i < segments; ++i) samples[i] = sampleSegment(i);
    auto isWide = [&](size_t i) { return verts[i].startWidth != 0.0 || verts[i].endWidth != 0.0; };
    auto edge = [](const Sample& s, double side) { return s.pt + s.left * (s.halfWidth * side); };
    for (size_t i = 0; i < segments; ++i) {
        const std::vector<Sample>& s = samples[i];
        if (!isWide(i)) {
            std::vector<AcGePoint2d> pts;
            for (const Sample& k : s) pts.push_back(toPage(k.pt));
            stroke(pts, false, {pen.color, {}, pen.width});
            continue;
        }
        std::vector<AcGePoint2d> poly;
        // Out along the left edge and back along the right, so the points form one ring. From
        // (0,0) to (10,0) with width 2 it is (0,1), (10,1), (10,-1), (0,-1).
        for (const Sample& k : s) poly.push_back(toPage(edge(k, 1.0)));
        for (auto k = s.rbegin(); k != s.rend(); ++k) poly.push_back(toPage(edge(*k, -1.0)));
        m_target.fillPolygon(poly, pen.color);
        const size_t next = i + 1;
        if (next < segments || (closed && segments > 1)) {
            const size_t j = next % segments;
            if (!isWide(j)) continue;
            const Sample& end = s.back();
            const Sample& start = samples[j].front();
            // Both sides get their triangle, so there is no need to work out which way the
            // polyline turns. Where the direction does not change and the widths match, the
            // triangles collapse to nothing.
            for (double side : {1.0, -1.0}) {
                m_target.fillPolygon({toPage(end.pt), toPage(edge(end, side)), toPage(edge(start, side))}, pen.color);
            }
        }
    }
}

// Takes world points straight to the target, with no block transform, layer or linetype. The
// height is dropped, a colour outside 1 to 255 becomes 7, and highlighting is a pattern of 4 drawn
// and 3 blank page units.
void Painter::drawTempVector(const AcGePoint3d& from, const AcGePoint3d& to, int colorIndex, bool highlight) {
    if (!finite(from) || !finite(to)) return;
    const int index = (colorIndex >= 1 && colorIndex <= 255) ? colorIndex : 7;
    std::vector<double> dashes;
    if (highlight) dashes = {4.0, 3.0};
    m_target.strokePolyline({m_view.toPage({from.x, from.y}), m_view.toPage({to.x, to.y})}, false, rgb(index), 1.0,
                            dashes);
}

}  // namespace korrender
