// Solids, traces, 3D faces and wipeouts: their geometry among their kept
// groups, transforms and extents.
#include "host/db/dbfill.h"

#include "host/db/dbentsio.h"
#include "host/db/dbutf8.h"
#include "host/db/dbkeptio.h"

#include <cmath>

namespace {

// Extents of world points.
Acad::ErrorStatus extentsOf(const std::vector<AcGePoint3d>& pts, AcDbExtents& extents) {
    // A wipeout whose boundary has fewer than three corners arrives here without points. The
    // caller's extents then stay untouched, because the result is built in a local and copied only
    // on success.
    if (pts.empty()) return Acad::eInvalidExtents;
    AcDbExtents ext;
    for (const AcGePoint3d& p : pts) ext.addPoint(p);
    extents = ext;
    return Acad::eOk;
}

// Puts marker in front of groups that have none (R12 input).
void prependMarker(AcDbDxfGroups& groups, const char* marker) { groups.insert(groups.begin(), {100, marker}); }

}  // namespace

// --- AcDbTrace and AcDbSolid ---

ACRX_DEFINE_MEMBERS(AcDbTrace, KorKeptEntity, L"TRACE")
ACRX_DEFINE_MEMBERS(AcDbSolid, AcDbTrace, L"SOLID")

Acad::ErrorStatus AcDbTrace::parseGroups(AcDbDxfFiler* problems) {
    // Starting from a fresh Data drops the corners and positions of an earlier parse. The
    // cornerAt, normalAt and thicknessAt values index keptGroups(), and -1 marks a group the input
    // did not give.
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, korWideToUtf8(dxfTypeName()));
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        // c.next() has already moved past g, so for the thickness index() - 1 is the position of g
        // itself. That position is recorded only when the value parsed.
        if (g.code >= 10 && g.code <= 13) m_d.cornerAt[g.code - 10] = c.point(g, m_d.corners[g.code - 10]);
        else if (g.code == 39 && c.real(g, m_d.thickness)) m_d.thicknessAt = static_cast<int>(c.index()) - 1;
        else if (g.code == 210) m_d.normalAt = c.vector(g, m_d.normal);
    }
    // A missing corner among the first three is reported but does not fail the parse; it keeps its
    // default value and a cornerAt of -1.
    for (int i = 0; i < 3; ++i)
        if (m_d.cornerAt[i] < 0) c.problem("corner " + std::to_string(10 + i) + " is missing");
    // Three corners: the fourth is the third.
    if (m_d.cornerAt[3] < 0) m_d.corners[3] = m_d.corners[2];
    if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
    return Acad::eOk;
}

void AcDbTrace::addSubclassMarkers(AcDbDxfGroups& groups) const { prependMarker(groups, "AcDbTrace"); }

Acad::ErrorStatus AcDbTrace::getPointAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index > 3) return Acad::eInvalidIndex;
    // The corners are held as the file gives them, in the system of the normal, so they need this
    // conversion before they can be compared with world points.
    point = kdb::ocsToWcsPoint(m_d.corners[index], m_d.normal);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTrace::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // Corners leave the old object system through m_d.normal and enter the new one through n.
    // Using one normal for both steps would misplace them whenever the transform tilts the plane.
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    std::vector<GroupEdit> edits;
    for (int i = 0; i < 4; ++i) {
        // An implied fourth corner has no group to edit. It needs none, since parsing repeats the
        // third corner, which is moved here.
        if (m_d.cornerAt[i] < 0) continue;
        const AcGePoint3d w = xform * kdb::ocsToWcsPoint(m_d.corners[i], m_d.normal);
        edits.push_back(pointEdit(static_cast<size_t>(m_d.cornerAt[i]), kdb::wcsToOcsPoint(w, n)));
    }
    // Thickness runs along the normal, so it takes the length of the transformed unit normal as
    // its factor: a uniform scale by 2 turns 0.5 into 1.0.
    if (m_d.thicknessAt >= 0)
        edits.push_back(realEdit(static_cast<size_t>(m_d.thicknessAt), m_d.thickness * (xform * m_d.normal).length()));
    // Without a 210 group the normal is +Z. When the result is tilted a group has to be added at
    // the end, or the corners just written for n would be read in the wrong system.
    if (m_d.normalAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.normalAt), n));
    else if (!kdb::isPlusZ(n)) edits.push_back(insertPointEdit(keptGroups().size(), 210, AcGePoint3d(n.x, n.y, n.z)));
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbTrace::getGeomExtents(AcDbExtents& extents) const {
    std::vector<AcGePoint3d> pts;
    for (int i = 0; i < 4; ++i) pts.push_back(kdb::ocsToWcsPoint(m_d.corners[i], m_d.normal));
    return extentsOf(pts, extents);
}

// The positions in m_d only make sense with the kept groups they index, so the base class part is
// copied along with them. The cast requires target to be of this class.
void AcDbTrace::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbTrace*>(target)->m_d = m_d;
}

// --- AcDbFace ---

ACRX_DEFINE_MEMBERS(AcDbFace, KorKeptEntity, L"3DFACE")

Acad::ErrorStatus AcDbFace::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "3DFACE");
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        // Corners of a face are world points, so no normal is looked for and transformBy can apply
        // the matrix to them directly.
        if (g.code >= 10 && g.code <= 13) m_d.cornerAt[g.code - 10] = c.point(g, m_d.corners[g.code - 10]);
        else if (g.code == 70) c.integer(g, m_d.flags);
    }
    for (int i = 0; i < 3; ++i)
        if (m_d.cornerAt[i] < 0) c.problem("corner " + std::to_string(10 + i) + " is missing");
    if (m_d.cornerAt[3] < 0) m_d.corners[3] = m_d.corners[2];
    return Acad::eOk;
}

void AcDbFace::addSubclassMarkers(AcDbDxfGroups& groups) const { prependMarker(groups, "AcDbFace"); }

Acad::ErrorStatus AcDbFace::getVertexAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index > 3) return Acad::eInvalidIndex;
    point = m_d.corners[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(int index, bool& visible) const {
    if (index < 0 || index > 3) return Acad::eInvalidIndex;
    // A set bit hides the edge: with flags 5 (1 + 4) the edges from vertices 0 and 2 are
    // invisible, and those from 1 and 3 are visible.
    visible = (m_d.flags & (1 << index)) == 0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    std::vector<GroupEdit> edits;
    for (int i = 0; i < 4; ++i)
        if (m_d.cornerAt[i] >= 0) edits.push_back(pointEdit(static_cast<size_t>(m_d.cornerAt[i]), xform * m_d.corners[i]));
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbFace::getGeomExtents(AcDbExtents& extents) const {
    return extentsOf({m_d.corners[0], m_d.corners[1], m_d.corners[2], m_d.corners[3]}, extents);
}

void AcDbFace::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbFace*>(target)->m_d = m_d;
}

// --- AcDbWipeout ---

ACRX_DEFINE_MEMBERS(AcDbWipeout, KorKeptEntity, L"WIPEOUT")

Acad::ErrorStatus AcDbWipeout::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "WIPEOUT");
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        switch (g.code) {
            case 10: m_d.originAt = c.point(g, m_d.origin); break;
            case 11: m_d.uAt = c.vector(g, m_d.u); break;
            case 12: m_d.vAt = c.vector(g, m_d.v); break;
            // The size, clip type and clip vertices get no recorded position. They are in pixels
            // of the frame, so a transform changes only the origin, u and v, and the boundary
            // follows.
            case 13: c.point2d(g, m_d.size); break;
            case 71: c.integer(g, m_d.clipType); break;
            case 14: {
                AcGePoint2d p;
                c.point2d(g, p);
                m_d.clip.push_back(p);
                break;
            }
            default: break;
        }
    }
    if (m_d.originAt < 0 || m_d.uAt < 0 || m_d.vAt < 0) c.problem("the frame (10, 11, 12) is incomplete");
    return Acad::eOk;
}

void AcDbWipeout::addSubclassMarkers(AcDbDxfGroups& groups) const { prependMarker(groups, "AcDbWipeout"); }

std::vector<AcGePoint3d> AcDbWipeout::boundary() const {
    std::vector<AcGePoint2d> pix = m_d.clip;
    // Two opposite corners become four in ring order: (-0.5, -0.5) and (9.5, 4.5) add (9.5, -0.5)
    // and (-0.5, 4.5).
    if (pix.size() == 2 && m_d.clipType == 1) {
        const AcGePoint2d a = pix[0], b = pix[1];
        pix = {a, {b.x, a.y}, b, {a.x, b.y}};
    }
    // A polygon may repeat its first vertex at the end; the result promises an unrepeated one.
    if (pix.size() > 1 && pix.front().isEqualTo(pix.back())) pix.pop_back();
    // No boundary: the whole frame.
    if (pix.empty()) {
        // Pixel centers have whole coordinates, so the frame reaches half a pixel beyond them: a
        // size of 10 by 5 runs from -0.5 to 9.5 and from -0.5 to 4.5.
        const double w = m_d.size.x - 0.5, h = m_d.size.y - 0.5;
        pix = {{-0.5, -0.5}, {w, -0.5}, {w, h}, {-0.5, h}};
    }
    if (pix.size() < 3) return {};
    // Pixel (x, y) counts from the upper left pixel's center; the frame's
    // origin is the lower left corner.
    std::vector<AcGePoint3d> out;
    // The y axis is turned over here. With 5 rows, y = -0.5 gives 5 v above the origin (the top
    // edge) and y = 4.5 gives 0 (the bottom edge).
    for (const AcGePoint2d& p : pix)
        out.push_back(m_d.origin + m_d.u * (p.x + 0.5) + m_d.v * (m_d.size.y - 0.5 - p.y));
    return out;
}

Acad::ErrorStatus AcDbWipeout::transformBy(const AcGeMatrix3d& xform) {
    const AcGeVector3d u = xform * m_d.u, v = xform * m_d.v;
    // Parallel or zero pixel vectors would leave a frame without area, so such a transform is
    // refused before anything is edited.
    if (u.crossProduct(v).isZeroLength()) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    std::vector<GroupEdit> edits;
    if (m_d.originAt >= 0) edits.push_back(pointEdit(static_cast<size_t>(m_d.originAt), xform * m_d.origin));
    if (m_d.uAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.uAt), u));
    if (m_d.vAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.vAt), v));
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbWipeout::getGeomExtents(AcDbExtents& extents) const { return extentsOf(boundary(), extents); }

void AcDbWipeout::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbWipeout*>(target)->m_d = m_d;
}
