// Block references (INSERT): placement by the block transform, attributes as
// owned sub-entities, extents and explode through the block definition.
#include "host/db/dbentsio.h"

#include "host/db/database.h"
#include "host/db/dbannot.h"
#include "host/db/dbellipse.h"
#include "host/db/dbtables.h"
#include "host/db/resbuf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Nested references are measured recursively. A block that (wrongly)
// contains a reference to itself, directly or through other blocks, is not
// measured again inside itself; nesting stops at this depth.
constexpr size_t kMaxNesting = 32;
thread_local std::vector<AcDbObjectId> tMeasuring;

struct NestingGuard {
    explicit NestingGuard(AcDbObjectId block)
        : refused(tMeasuring.size() >= kMaxNesting ||
                  std::find(tMeasuring.begin(), tMeasuring.end(), block) != tMeasuring.end()) {
        if (!refused) tMeasuring.push_back(block);
    }
    ~NestingGuard() {
        if (!refused) tMeasuring.pop_back();
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    const bool refused;
};

const AcDbBlockTableRecord* recordOf(AcDbObjectId id) {
    AcDbDatabase* db = id.database();
    const AcDbBlockTableRecord* rec = db ? AcDbBlockTableRecord::cast(db->objectPointer(id)) : nullptr;
    return rec && !rec->isErased() ? rec : nullptr;
}

// Opens a resident sub-entity for write (held ones need no open); null
// result with false when it cannot be opened.
bool openSub(AcDbObjectId id, AcDbObject*& opened) {
    opened = nullptr;
    return id.isNull() || acdbOpenAcDbObject(opened, id, AcDb::kForWrite) == Acad::eOk;
}

// A circle or an arc as the elliptical arc it is, with its properties and
// extended data; null for any other entity.
std::unique_ptr<AcDbEllipse> asEllipse(const AcDbEntity* e) {
    const AcDbCircle* circle = AcDbCircle::cast(e);
    const AcDbArc* arc = AcDbArc::cast(e);
    if (!circle && !arc) return nullptr;
    const AcGeVector3d n = circle ? circle->normal() : arc->normal();
    const double r = circle ? circle->radius() : arc->radius();
    // The major axis along the OCS X axis: the ellipse's parameters are
    // then the arc's angles.
    const AcGeVector3d major = kdb::ocsToWcs(n) * AcGeVector3d(r, 0.0, 0.0);
    auto ellipse = std::make_unique<AcDbEllipse>();
    const Acad::ErrorStatus es =
        circle ? ellipse->set(circle->center(), n, major, 1.0)
               : ellipse->set(arc->center(), n, major, 1.0, arc->startAngle(), arc->startAngle() + arc->totalAngle());
    if (es != Acad::eOk) return nullptr;
    ellipse->setPropertiesFrom(e);
    if (resbuf* x = e->xData()) {
        ellipse->setXData(x);
        acutRelRb(x);
    }
    return ellipse;
}

// Places a copy of a block's entity by the block transform m. One that
// cannot follow m as it is (a circle or an arc under a non-uniform scale)
// becomes an ellipse; one whose pieces can (a polyline with arcs, a nested
// reference that the scale skews, a dimension) is placed as its pieces. Anything else
// that cannot follow is left out rather than placed wrongly.
void placeCopy(const AcDbEntity* e, const AcGeMatrix3d& m, AcDbVoidPtrArray& entitySet, size_t depth = 0) {
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
    if (copy && copy->transformBy(m) == Acad::eOk) {
        entitySet.append(copy.release());
        return;
    }
    if (std::unique_ptr<AcDbEllipse> ellipse = asEllipse(e)) {
        if (ellipse->transformBy(m) == Acad::eOk) entitySet.append(ellipse.release());
        return;
    }
    AcDbVoidPtrArray parts;
    const bool drawnByBlock = AcDbBlockReference::cast(e) || KorBlockDrawnEntity::cast(e);
    if ((!drawnByBlock && (depth > 0 || !AcDbCurve::cast(e))) || depth >= kMaxNesting ||
        e->explode(parts) != Acad::eOk) {
        for (void* p : parts) delete static_cast<AcDbEntity*>(p);
        return;
    }
    for (void* p : parts) {
        std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
        placeCopy(part.get(), m, entitySet, depth + 1);
    }
}

}  // namespace

ACRX_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, L"INSERT")

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord) {
    m_d.position = position;
    m_d.block = blockTableRecord;
    if (const AcDbBlockTableRecord* rec = recordOf(blockTableRecord)) m_d.blockName = rec->name();
}

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    if (m_d.block.isNull() && !m_d.blockName.empty() && database())
        m_d.block = database()->findRecord(KorTableKind::kBlock, m_d.blockName);
    return m_d.block;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
    const AcDbBlockTableRecord* rec = recordOf(id);
    if (!rec) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.block = id;
    m_d.blockName = rec->name();
    return Acad::eOk;
}

std::wstring AcDbBlockReference::blockName() const {
    if (const AcDbBlockTableRecord* rec = recordOf(blockTableRecord())) return rec->name();
    return m_d.blockName;
}

AcGePoint3d AcDbBlockReference::position() const { return kdb::ocsToWcsPoint(m_d.position, m_d.normal); }
double AcDbBlockReference::rotation() const { return m_d.rotationDeg / kdb::kDegPerRad; }

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.position, kdb::wcsToOcsPoint(p, m_d.normal));
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double r) {
    return kdb::setField(this, m_d.rotationDeg, r * kdb::kDegPerRad);
}

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
    if (s.sx == 0.0 || s.sy == 0.0 || s.sz == 0.0) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.scale, s);
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& n) {
    return kdb::setNormal(this, m_d.normal, n, {&m_d.position});
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    AcGePoint3d base;
    if (const AcDbBlockTableRecord* rec = recordOf(blockTableRecord())) base = rec->origin();
    return AcGeMatrix3d::translation(position().asVector()) * kdb::ocsToWcs(m_d.normal) *
           AcGeMatrix3d::rotation(rotation(), AcGeVector3d::kZAxis) * m_d.scale.matrix() *
           AcGeMatrix3d::translation(-base.asVector());
}

Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& m) {
    AcGePoint3d base;
    if (const AcDbBlockTableRecord* rec = recordOf(blockTableRecord())) base = rec->origin();
    const AcGeVector3d x = m * AcGeVector3d::kXAxis, y = m * AcGeVector3d::kYAxis, z = m * AcGeVector3d::kZAxis;
    if (x.isZeroLength() || y.isZeroLength() || z.isZeroLength()) return Acad::eInvalidInput;
    // Only rotations, scalings and mirrors fit a reference: the axes must stay square.
    if (std::fabs(x.dotProduct(y)) > 1e-9 * x.length() * y.length()) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    const AcGeVector3d n = kdb::transformNormal(AcGeMatrix3d(), z);
    const AcGeMatrix3d toOcs = kdb::wcsToOcs(n);
    AcGeVector3d xo = toOcs * x;
    const AcGeVector3d yo = toOcs * y;
    // A mirror shows as a negative X scale.
    const bool mirror = xo.crossProduct(yo).z < 0.0;
    double sx = x.length();
    if (mirror) {
        sx = -sx;
        xo = -xo;
    }
    m_d.normal = n;
    m_d.rotationDeg = kge::normalizeAngle(std::atan2(xo.y, xo.x)) * kdb::kDegPerRad;
    m_d.scale = AcGeScale3d(sx, y.length(), z.length());
    m_d.position = kdb::wcsToOcsPoint(m * base, n);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    return m_attrs.append(this, id, attribute);
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attribute) {
    AcDbObjectId id;
    return appendAttribute(id, attribute);
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
    m_attrs.sync(this);
    return new AcDbObjectIterator(m_attrs.ids(true), m_attrs.entities(true));
}

bool AcDbBlockReference::hasAttributes() const { return !m_attrs.empty(); }

Acad::ErrorStatus AcDbBlockReference::setSequenceEnd(AcDbSequenceEnd* end) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    return m_attrs.setEnd(this, end);
}

AcDbObjectId AcDbBlockReference::sequenceEndId() const {
    m_attrs.sync(this);
    return m_attrs.endId();
}

AcDbSequenceEnd* AcDbBlockReference::sequenceEnd() const {
    m_attrs.sync(this);
    return m_attrs.end();
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = setBlockTransform(xform * blockTransform()); es != Acad::eOk) return es;
    m_attrs.sync(this);
    const std::vector<AcDbObjectId> ids = m_attrs.ids(true);
    const std::vector<AcDbEntity*> ents = m_attrs.entities(true);
    for (size_t i = 0; i < ents.size(); ++i) {
        AcDbObject* opened = nullptr;
        if (!openSub(ids[i], opened)) continue;
        ents[i]->transformBy(xform);
        if (opened) opened->close();
    }
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
    const NestingGuard guard(blockTableRecord());
    if (guard.refused) return Acad::eInvalidExtents;
    AcDbExtents ext;
    const AcGeMatrix3d m = blockTransform();
    if (const AcDbBlockTableRecord* rec = recordOf(blockTableRecord())) {
        AcDbDatabase* db = rec->database();
        for (const AcDbObjectId& id : rec->entityIds()) {
            const AcDbEntity* e = AcDbEntity::cast(db->objectPointer(id));
            if (!e || e->isErased() || AcDbAttributeDefinition::cast(e)) continue;
            std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
            AcDbExtents part;
            if (copy && copy->transformBy(m) == Acad::eOk && copy->getGeomExtents(part) == Acad::eOk) ext.addExt(part);
        }
    }
    for (AcDbEntity* a : m_attrs.entities()) {
        const AcDbAttribute* attr = AcDbAttribute::cast(a);
        AcDbExtents part;
        if (attr && !attr->isInvisible() && attr->getGeomExtents(part) == Acad::eOk) ext.addExt(part);
    }
    if (!ext.isValid()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGripPoints(AcGePoint3dArray& points) const {
    points.append(position());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (indices.isEmpty()) return Acad::eOk;
    for (int i : indices)
        if (i != 0) return Acad::eInvalidIndex;
    return transformBy(AcGeMatrix3d::translation(offset));
}

Acad::ErrorStatus kdb::placeBlockContents(AcDbObjectId block, const AcGeMatrix3d& m, AcDbVoidPtrArray& entitySet) {
    const AcDbBlockTableRecord* rec = recordOf(block);
    if (!rec) return Acad::eNotApplicable;
    // A block that holds itself, directly or through others, is not placed
    // again inside itself.
    const NestingGuard guard(block);
    if (guard.refused) return Acad::eNotApplicable;
    AcDbDatabase* db = rec->database();
    for (const AcDbObjectId& id : rec->entityIds()) {
        const AcDbEntity* e = AcDbEntity::cast(db->objectPointer(id));
        if (!e || e->isErased() || AcDbAttributeDefinition::cast(e)) continue;
        placeCopy(e, m, entitySet);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const {
    if (const Acad::ErrorStatus es = kdb::placeBlockContents(blockTableRecord(), blockTransform(), entitySet);
        es != Acad::eOk)
        return es;
    for (AcDbEntity* a : m_attrs.entities()) {
        const AcDbAttribute* attr = AcDbAttribute::cast(a);
        if (!attr || attr->isInvisible()) continue;
        AcDbText* text = new AcDbText();
        text->setPropertiesFrom(attr);
        text->m_t = attr->m_t;
        text->m_t.kept.clear();
        entitySet.append(text);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "INSERT");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 2: m_d.blockName = AcDbDxfFiler::toWide(g); break;
            case 10: r.point(g, m_d.position); break;
            case 41: r.real(g, m_d.scale.sx); break;
            case 42: r.real(g, m_d.scale.sy); break;
            case 43: r.real(g, m_d.scale.sz); break;
            case 50: r.real(g, m_d.rotationDeg); break;
            case 66: break;  // "attributes follow": the attributes themselves say so
            case 210:
                r.vector(g, m_d.normal);
                if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
                break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    if (!r.markers().empty()) m_d.marker = r.markers().front();
    if (m_d.blockName.empty()) filer->reportProblem("INSERT: no block name (2)");
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    const std::string marker = m_d.marker.empty() ? "AcDbBlockReference" : m_d.marker;
    kdb::writeMarker(filer, marker);
    if (hasAttributes()) filer->writeInt(66, 1);
    filer->writeString(2, blockName());
    filer->writePoint(10, m_d.position);
    if (m_d.scale.sx != 1.0) filer->writeReal(41, m_d.scale.sx);
    if (m_d.scale.sy != 1.0) filer->writeReal(42, m_d.scale.sy);
    if (m_d.scale.sz != 1.0) filer->writeReal(43, m_d.scale.sz);
    if (m_d.rotationDeg != 0.0) filer->writeReal(50, m_d.rotationDeg);
    kdb::writeKept(filer, m_d.kept, marker, true);
    kdb::writeNormal(filer, m_d.normal);
    kdb::writeForeignKept(filer, m_d.kept, {marker});
    return Acad::eOk;
}

void AcDbBlockReference::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    AcDbBlockReference* t = static_cast<AcDbBlockReference*>(target);
    t->m_d = m_d;
    m_attrs.cloneInto(t->m_attrs);
}
