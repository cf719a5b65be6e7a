// Inside the renderer: the painter that walks model space and turns each
// entity into strokes, fills and texts on a paint target (the picture, or
// the pass that measures what is drawn), with layer, colour, linetype and
// lineweight resolved the way the host displays them.
#pragma once

#include "host/db/database.h"
#include "host/db/dbannot.h"
#include "host/db/dbents.h"
#include "host/db/dbfill.h"
#include "host/db/dbhatch.h"
#include "host/render/canvas.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korrender {

inline constexpr double kPi = 3.14159265358979323846;
// Largest distance in page units between a curve and the chords drawn for it.
inline constexpr double kFlatness = 0.2;
// A dash pattern (of a linetype or a hatch's line) shorter than this on the
// page is drawn solid, as its dashes would not be told apart.
inline constexpr double kMinPatternLength = 3.0;

// Where the properties an entity takes "by block" come from, and the
// transform from the block's coordinates to the world.
struct Context {
    AcGeMatrix3d xform;
    // The layer that entities on layer "0" take inside a block; null at the top.
    AcDbObjectId inheritedLayer;
    int byBlockColor = 7;
    std::wstring byBlockLinetype = L"Continuous";
    int byBlockLineWeight = -3;
    int depth = 0;
};

struct LayerInfo {
    bool off = false;
    bool frozen = false;
    int color = 7;
    std::wstring linetype = L"Continuous";
    int lineWeight = -3;
};

// How one entity is drawn: its colour, and its line pattern and width on the page.
struct Pen {
    KorRgb color;
    std::vector<double> dashes;  // page units, drawn first; empty for solid
    double width = 1.0;          // page units
};

// A vertex of a polyline in its object coordinate system.
struct PolyVertex {
    AcGePoint2d pt;
    double bulge = 0.0;
    double startWidth = 0.0, endWidth = 0.0;
};

// A multiline text to lay out: what MTEXT, multileaders and dimensions
// without their block show.
struct MTextParams {
    std::wstring_view contents;
    AcGePoint3d location;
    AcGeVector3d direction = AcGeVector3d::kXAxis;  // world
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    double height = 0.0;
    double width = 0.0;  // 0: lines are not wrapped
    int attachment = 1;  // 1..9: top left to bottom right
    double lineSpacing = 1.0;
    AcDbObjectId style;
    // Columns: their count is set by the column breaks in the text.
    double columnWidth = 0.0, gutter = 0.0;
};

// Entities a command holds open for write are read in place: the display
// shows the drawing as it is, mid-command too.
template <typename T>
class ReadAccess {
public:
    ReadAccess(AcDbDatabase* db, AcDbObjectId id) : m_holder(id, AcDb::kForRead) {
        m_obj = m_holder.object();
        if (!m_obj && m_holder.openStatus() == Acad::eWasOpenForWrite) m_obj = T::cast(db->objectPointer(id));
    }
    const T* get() const { return m_obj; }

private:
    AcDbObjectPointer<T> m_holder;
    const T* m_obj = nullptr;
};

bool finite(const AcGePoint3d& p);
// A name in capitals, for the case-blind lookups of table names.
std::wstring upperName(std::wstring_view s);
// The largest and smallest factor by which the transform stretches a vector of the XY plane.
double maxStretch(const AcGeMatrix3d& m);
double minStretch(const AcGeMatrix3d& m);
// Number of chords for an arc of the given page radius and sweep.
int arcSegments(double pageRadius, double sweep);

class Painter {
public:
    // With measuring, the painter draws for a pass that only measures what
    // is drawn: lines without end (rays, construction lines) are left out.
    Painter(AcDbDatabase* db, KorPaintTarget& target, const KorViewTransform& view, const KorRgb& background,
            double pageWidth, double pageHeight, bool measuring);

    void drawBlock(AcDbObjectId blockId, const Context& ctx, std::vector<AcDbObjectId>& chain);
    void drawTempVector(const AcGePoint3d& from, const AcGePoint3d& to, int colorIndex, bool highlight);

    // Kinds of entity met but not drawn, each with the number of entities.
    const std::map<std::wstring, int>& leftOut() const { return m_leftOut; }

private:
    void drawEntity(const AcDbEntity* ent, const Context& ctx, std::vector<AcDbObjectId>& chain);
    // Curves, texts and points; false when the entity is none of them.
    bool drawGeometry(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    void drawReference(const AcDbBlockReference* ref, const Context& ctx, const LayerInfo& layer,
                       AcDbObjectId layerId, std::vector<AcDbObjectId>& chain);
    // A block's entities placed by blockToParent inside ctx, taking what
    // they have by block from owner (a reference, dimension, table ...).
    // Returns the context the block was drawn in.
    Context drawPlacedBlock(AcDbObjectId blockId, const AcGeMatrix3d& blockToParent, const AcDbEntity* owner,
                            const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                            std::vector<AcDbObjectId>& chain);
    // Fills: hatches, solids, traces, 3D faces, wipeouts. False when the
    // entity is none of them.
    bool drawFill(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    void drawHatch(const AcDbHatch* hatch, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    // Annotations: dimensions, leaders, multileaders, tables. False when the
    // entity is none of them, or when it cannot be drawn.
    bool drawAnnotation(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                        const Pen& pen, std::vector<AcDbObjectId>& chain);
    // Kinds the database keeps as their groups: multilines, meshes, image
    // frames, feature control frames. False for any other.
    bool drawRawEntity(const AcDbEntity* ent, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    void drawDimensionByPoints(const AcDbDimension* dim, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    void drawLeader(const AcDbLeader* leader, const Context& ctx, const Pen& pen);
    void drawMLeader(const AcDbMLeader* mleader, const Context& ctx, const LayerInfo& layer, AcDbObjectId layerId,
                     const Pen& pen, std::vector<AcDbObjectId>& chain);
    // A closed filled arrowhead with its tip at tip, pointing along dir (world, in the block's coordinates).
    void drawArrow(const AcGePoint3d& tip, const AcGeVector3d& dir, double size, const Context& ctx, const Pen& pen);
    // A curve through points in the block's coordinates.
    void strokeWorld(const std::vector<AcGePoint3d>& pts, bool closed, const Context& ctx, const Pen& pen);
    // The largest distance in the block's units between a curve and its
    // chords that keeps within the page's flatness.
    double chordTolerance(const Context& ctx) const;
    // With continuousPattern (linetype generation) the linetype runs on
    // across the vertices; without, it starts again at each.
    void drawPolyline(const std::vector<PolyVertex>& verts, bool closed, bool continuousPattern,
                      const AcGeMatrix3d& toWorld, const Context& ctx, const Pen& pen);
    // Polygon and polyface meshes: their edges, seen from above.
    void drawMesh(const AcDb2dPolyline* mesh, const Context& ctx, const Pen& pen);
    // The text's own string, or shown in its place.
    void drawText(const AcDbText* text, const Context& ctx, const KorRgb& color, const wchar_t* shown = nullptr);
    void drawMText(const AcDbMText* text, const Context& ctx, const KorRgb& color, const LayerInfo& layer);
    void drawMTextContent(const MTextParams& mtext, const Context& ctx, const KorRgb& color, const LayerInfo& layer);
    void drawArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double start, double sweep,
                 const Context& ctx, const Pen& pen);
    void drawInfinite(const AcGePoint3d& base, const AcGeVector3d& dir, bool bothWays, const Context& ctx,
                      const Pen& pen);
    void stroke(const std::vector<AcGePoint2d>& pts, bool closed, const Pen& pen) {
        m_target.strokePolyline(pts, closed, pen.color, pen.width, pen.dashes);
    }

    // The width factor and oblique angle of a text style.
    struct StyleInfo {
        double widthFactor = 1.0;
        double oblique = 0.0;
    };
    const StyleInfo& styleInfo(AcDbObjectId styleId);
    // The sizes of a dimension style, scaled by its overall scale.
    struct DimStyleInfo {
        double textHeight = 2.5, arrowSize = 2.5, gap = 0.625, extension = 1.25, offset = 0.625;
        int decimals = 2;
        bool textAbove = false;
    };
    const DimStyleInfo& dimStyleInfo(const std::wstring& name);
    void drawTolerance(const std::wstring& contents, const AcGePoint3d& at, const AcGeVector3d& direction,
                       const DimStyleInfo& style, const Context& ctx, const LayerInfo& layer, const Pen& pen);
    // A colour as multileaders store it (by layer, by block, true colour or index).
    KorRgb packedColor(std::int32_t packed, const KorRgb& fallback, const LayerInfo& layer, const Context& ctx) const;
    AcDbObjectId effectiveLayer(const AcDbEntity* ent, const Context& ctx);
    const LayerInfo& layerInfo(AcDbObjectId layerId);
    int colorIndexOf(int entityColor, const LayerInfo& layer, const Context& ctx) const;
    std::wstring linetypeOf(const AcDbEntity* ent, const LayerInfo& layer, const Context& ctx) const;
    const std::vector<double>& linetypeDashes(const std::wstring& name);
    std::vector<double> pageDashes(const AcDbEntity* ent, const LayerInfo& layer, const Context& ctx);
    // The entity's lineweight resolved (by layer, by block, default), in
    // hundredths of a millimetre.
    int lineWeightOf(int entityWeight, const LayerInfo& layer, const Context& ctx) const;
    // The width on the page of lines of that weight: one pixel unless the
    // drawing shows lineweights.
    double pageLineWidth(int lineWeight) const;
    KorRgb rgb(int index) const {
        if (index == 7) return m_lightBackground ? KorRgb{0, 0, 0} : KorRgb{255, 255, 255};
        return korAciColor(index);
    }

    AcGePoint2d page(const Context& ctx, const AcGePoint3d& p) const {
        const AcGePoint3d w = ctx.xform * p;
        return m_view.toPage({w.x, w.y});
    }
    // The direction of a world vector on the page, as a counter-clockwise angle.
    double pageAngle(const Context& ctx, const AcGeVector3d& v) const {
        const AcGeVector3d w = ctx.xform * v;
        return std::atan2(w.y, w.x);
    }

    AcDbDatabase* m_db;
    KorPaintTarget& m_target;
    KorViewTransform m_view;
    bool m_lightBackground;
    double m_pageWidth, m_pageHeight;
    bool m_measuring;
    double m_ltscale = 1.0;
    // $LWDISPLAY and $LWDEFAULT.
    bool m_showLineWeights = false;
    int m_defaultLineWeight = 25;
    std::unordered_map<AcDbObjectId, LayerInfo> m_layers;
    std::map<std::wstring, std::vector<double>> m_linetypes;
    std::unordered_map<AcDbObjectId, StyleInfo> m_styles;
    std::map<std::wstring, DimStyleInfo> m_dimStyles;
    KorRgb m_background;
    std::map<std::wstring, int> m_leftOut;
    std::unordered_set<AcDbObjectId> m_leftOutSeen;
};

}  // namespace korrender
