// The device outline (the block's extents rectangle in its own frame,
// turned with the block) and the classification of the device's ports by
// the outline edge that the ray from the insertion point toward each port
// leaves through.
#include "kor02/diagram/outline.h"

#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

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
    if (AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        const double rotation = block->rotation();
        const AcGePoint3d position = block->position();
        if (block->upgradeOpen() == Acad::eOk) {
            block->transformBy(AcGeMatrix3d::rotation(-rotation, AcGeVector3d::kZAxis, position));
            AcDbExtents extents;
            GUARXTOOLS.GetBlockReferenceExtent(block, extents);
            const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
            auto* rectangle = new AcDbPolyline(4);
            rectangle->addVertexAt(0, AcGePoint2d(lo.x, lo.y), 0.0, -1.0, -1.0);
            rectangle->addVertexAt(1, AcGePoint2d(hi.x, lo.y), 0.0, -1.0, -1.0);
            rectangle->addVertexAt(2, AcGePoint2d(hi.x, hi.y), 0.0, -1.0, -1.0);
            rectangle->addVertexAt(3, AcGePoint2d(lo.x, hi.y), 0.0, -1.0, -1.0);
            rectangle->setClosed(true);
            const AcGeMatrix3d back = AcGeMatrix3d::rotation(rotation, AcGeVector3d::kZAxis, position);
            rectangle->transformBy(back);
            block->transformBy(back);
            outline = rectangle;
        }
    }
    entity->close();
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
