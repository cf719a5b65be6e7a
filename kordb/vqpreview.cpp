// Drag previews: a group of entities and the shaped cable preview.
#include "kordb/vqpreview.h"

#include <cmath>

// Keeps drag geometry in memory and answers the host's calls from it. PnxGroupEntity passes each
// transform on to the entities it owns, and its moves and turns both go through transformBy.
// VQPerpLine instead stores three points and a shape number; its setters and transformBy end in
// rebuild, which derives a new polyline from them. In both classes explode hands out clones, so
// the caller's pieces are separate from those being dragged.
ACRX_DEFINE_ABSTRACT_MEMBERS(PnxGroupEntity, AcDbEntity)
ACRX_DEFINE_ABSTRACT_MEMBERS(VQPerpLine, AcDbEntity)

// --- PnxGroupEntity ---

bool PnxGroupEntity::AddEntity(AcDbEntity* ent) {
    // The group deletes what it holds, so an entity that has an object id must not get in.
    if (!ent || !ent->objectId().isNull()) return false;
    m_entities.emplace_back(ent);
    return true;
}

const AcDbEntity* PnxGroupEntity::EntityAt(int index) const {
    if (index < 0 || index >= NumEntities()) return nullptr;
    return m_entities[static_cast<size_t>(index)].get();
}

void PnxGroupEntity::SetPoint(const AcGePoint3d& from, const AcGePoint3d& to) {
    transformBy(AcGeMatrix3d::translation(to - from));
}

void PnxGroupEntity::SetRotate(const AcGePoint3d& center, const AcGePoint3d& from, const AcGePoint3d& to) {
    const AcGeVector3d a(from.x - center.x, from.y - center.y, 0.0);
    const AcGeVector3d b(to.x - center.x, to.y - center.y, 0.0);
    // With either point on the center in XY there is no direction to measure, so nothing turns.
    if (a.isZeroLength() || b.isZeroLength()) return;
    // From (1,0) to (0,1) about the origin this gives pi/2 - 0, a quarter turn counter-clockwise.
    const double angle = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
    transformBy(AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, center));
}

Acad::ErrorStatus PnxGroupEntity::transformBy(const AcGeMatrix3d& xform) {
    for (auto& ent : m_entities) ent->transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus PnxGroupEntity::getGeomExtents(AcDbExtents& extents) const {
    AcDbExtents all;
    for (const auto& ent : m_entities) {
        AcDbExtents e;
        if (ent->getGeomExtents(e) == Acad::eOk && e.isValid()) all.addExt(e);
    }
    // An empty group ends here, and the caller's box stays unwritten.
    if (!all.isValid()) return Acad::eInvalidExtents;
    extents = all;
    return Acad::eOk;
}

Acad::ErrorStatus PnxGroupEntity::explode(AcDbVoidPtrArray& entitySet) const {
    for (const auto& ent : m_entities) {
        AcDbObject* copy = ent->clone();
        if (copy) entitySet.append(copy);
    }
    return Acad::eOk;
}

AcDbObject* PnxGroupEntity::clone() const {
    auto* copy = new PnxGroupEntity();
    copyFieldsTo(copy);
    for (const auto& ent : m_entities)
        if (AcDbEntity* piece = AcDbEntity::cast(ent->clone())) copy->m_entities.emplace_back(piece);
    return copy;
}

// --- VQPerpLine ---

VQPerpLine::VQPerpLine(const AcGePoint2d& first, const AcGePoint2d& second, int shape)
    : m_first(first), m_second(second), m_mid(second), m_shape(shape >= kL && shape <= kZ1 ? shape : kL) {
    rebuild();
}

void VQPerpLine::SetFirstPoint(const AcGePoint2d& p) {
    m_first = p;
    rebuild();
}

void VQPerpLine::SetSecondPoint(const AcGePoint2d& p) {
    m_second = p;
    rebuild();
}

void VQPerpLine::SetShape(int shape) {
    m_shape = shape >= kL && shape <= kZ1 ? shape : kL;
    rebuild();
}

void VQPerpLine::SetMidPoint(const AcGePoint2d& p) {
    m_mid = p;
    rebuild();
}

void VQPerpLine::rebuild() {
    std::vector<AcGePoint2d> pts{m_first};
    switch (m_shape) {
    case kZ:
        pts.push_back({m_mid.x, m_first.y});
        pts.push_back({m_mid.x, m_second.y});
        break;
    case kZ1:
        pts.push_back({m_first.x, m_mid.y});
        pts.push_back({m_second.x, m_mid.y});
        break;
    default: {
        const AcGePoint2d c1(m_second.x, m_first.y), c2(m_first.x, m_second.y);
        // For picks (0,0) and (10,6) with the middle at (4,3), c1 (10,0) is about 6.7 away and c2
        // (0,6) is 5, so c2 wins. A tie goes to c1.
        pts.push_back(m_mid.distanceTo(c1) <= m_mid.distanceTo(c2) ? c1 : c2);
        break;
    }
    }
    pts.push_back(m_second);
    // Corners that coincide with a neighbour (straight picks) are dropped.
    std::vector<AcGePoint2d> kept;
    for (const AcGePoint2d& p : pts)
        if (kept.empty() || !kept.back().isEqualTo(p)) kept.push_back(p);
    // When all points coincide only one was kept; the second pick is added again to give the
    // polyline two vertices.
    if (kept.size() < 2) kept.push_back(m_second);
    m_pline = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < kept.size(); ++i) m_pline->addVertexAt(i, kept[i]);
}

Acad::ErrorStatus VQPerpLine::transformBy(const AcGeMatrix3d& xform) {
    auto move = [&](AcGePoint2d& p) {
        AcGePoint3d q(p.x, p.y, 0.0);
        q.transformBy(xform);
        p = q.convert2d();
    };
    move(m_first);
    move(m_second);
    move(m_mid);
    // The corners are derived again rather than moved, so the segments stay parallel to the axes
    // even after a rotation.
    rebuild();
    return Acad::eOk;
}

Acad::ErrorStatus VQPerpLine::getGeomExtents(AcDbExtents& extents) const {
    if (!m_pline) return Acad::eInvalidExtents;
    return m_pline->getGeomExtents(extents);
}

Acad::ErrorStatus VQPerpLine::explode(AcDbVoidPtrArray& entitySet) const {
    if (m_pline)
        if (AcDbObject* copy = m_pline->clone()) entitySet.append(copy);
    return Acad::eOk;
}

AcDbObject* VQPerpLine::clone() const {
    auto* copy = new VQPerpLine(m_first, m_second, m_shape);
    copyFieldsTo(copy);
    // The constructor puts the middle point on the second one, so without this call the clone
    // could bend elsewhere.
    copy->SetMidPoint(m_mid);
    return copy;
}
