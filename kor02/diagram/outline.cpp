// The device outline (the rectangle around the block's own geometry in its
// own frame, turned with the block) and the classification of the device's
// ports by the outline edge that the ray from the insertion point toward
// each port leaves through.
#include "kor02/diagram/outline.h"

#include "host/db/dbtables.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Adds the extents of the block definition's geometry placed by transform:
// its curves, point markers and nested blocks, but none of its texts. The
// texts of a device block (its code, type and level texts, attributes or
// not) grow as the design is worked on; a port's side must not change with
// them. path holds the definitions being measured, so a block that holds
// itself ends.
void addGeometryExtents(AcDbObjectId blockRecord, const AcGeMatrix3d& transform, std::vector<AcDbObjectId>& path,
                        AcDbExtents& extents) {
    for (const AcDbObjectId& id : path)
        if (id == blockRecord) return;
    AcDbObjectPointer<AcDbBlockTableRecord> record(blockRecord, AcDb::kForRead);
    if (!record) return;
    path.push_back(blockRecord);
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (record->newIterator(raw) == Acad::eOk) {
        const std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk) continue;
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (!entity || AcDbText::cast(entity.object()) || AcDbMText::cast(entity.object())) continue;
            if (const AcDbBlockReference* nested = AcDbBlockReference::cast(entity.object())) {
                addGeometryExtents(nested->blockTableRecord(), transform * nested->blockTransform(), path, extents);
                continue;
            }
            std::unique_ptr<AcDbEntity> placed(AcDbEntity::cast(entity->clone()));
            AcDbExtents part;
            if (placed && placed->transformBy(transform) == Acad::eOk && placed->getGeomExtents(part) == Acad::eOk &&
                part.isValid())
                extents.addExt(part);
        }
    }
    path.pop_back();
}

// The edge (0 bottom, 1 right, 2 top, 3 left in the block's frame) that the
// ray from the insertion point toward the port meets first; -1 when none.
int portEdge(const AcDbPolyline* outline, const AcGePoint3d& insertionPoint, const AcGePoint3d& port) {
    if (!outline) return -1;
    const AcGeVector3d direction = port - insertionPoint;
    if (direction.isZeroLength()) return -1;
    auto ray = std::make_unique<AcDbRay>();
    ray->setBasePoint(insertionPoint);
    if (ray->setUnitDir(direction.normal(AcGeContext::gTol)) != Acad::eOk) return -1;
    AcGePoint3dArray points;
    outline->intersectWith(ray.get(), AcDb::kOnBothOperands, points);
    if (points.isEmpty()) return -1;
    double param = 0.0;
    if (outline->getParamAtPoint(points[0], param) != Acad::eOk || !std::isfinite(param)) return -1;
    return static_cast<int>(param);
}

}  // namespace

void GetDeviceOutline(AcDbObjectId blockId, AcDbPolyline*& outline) {
    outline = nullptr;
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(blockId, AcDb::kForRead);
    if (!entity) return;
    AcDbExtents extents;
    double rotation = 0.0;
    AcGePoint3d position;
    if (const AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        rotation = block->rotation();
        position = block->position();
        // Measured in the block's own frame: placed as the block is, but unturned.
        const AcGeMatrix3d unturned =
            AcGeMatrix3d::rotation(-rotation, AcGeVector3d::kZAxis, position) * block->blockTransform();
        std::vector<AcDbObjectId> path;
        addGeometryExtents(block->blockTableRecord(), unturned, path, extents);
    }
    entity->close();
    if (!extents.isValid()) return;
    const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    auto* rectangle = new AcDbPolyline(4);
    rectangle->addVertexAt(0, AcGePoint2d(lo.x, lo.y), 0.0, -1.0, -1.0);
    rectangle->addVertexAt(1, AcGePoint2d(hi.x, lo.y), 0.0, -1.0, -1.0);
    rectangle->addVertexAt(2, AcGePoint2d(hi.x, hi.y), 0.0, -1.0, -1.0);
    rectangle->addVertexAt(3, AcGePoint2d(lo.x, hi.y), 0.0, -1.0, -1.0);
    rectangle->setClosed(true);
    rectangle->transformBy(AcGeMatrix3d::rotation(rotation, AcGeVector3d::kZAxis, position));
    outline = rectangle;
}

void ClassifyDevicePorts(const AcDbPolyline* outline, const AcArray<CKorPort*>& ports,
                         const AcGePoint3d& insertionPoint, int entry, AcDbIntArray& same, AcDbIntArray& through,
                         AcDbIntArray& side) {
    const int count = ports.length();
    if (entry == -1) {
        for (int i = 0; i < count; ++i) through.append(i);
        return;
    }
    const int entryEdge =
        entry >= 0 && entry < count ? portEdge(outline, insertionPoint, ports[entry]->m_ptPos) : -1;
    for (int i = 0; i < count; ++i) {
        if (i == entry) continue;
        if (entryEdge == -1) {
            through.append(i);
            continue;
        }
        const int edge = portEdge(outline, insertionPoint, ports[i]->m_ptPos);
        if (edge == -1) continue;
        if (edge == entryEdge) {
            same.append(i);
            continue;
        }
        const int d = std::abs(edge - entryEdge);
        if (d == 2)
            through.append(i);
        else if (d == 1 || d == 3)
            side.append(i);
    }
}
