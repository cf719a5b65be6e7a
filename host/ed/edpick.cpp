// The distance of a picked point from an entity: curves by their nearest
// point, everything else by its extents box (a point inside counts as on it).
#include "host/ed/edinternal.h"

#include "host/db/dbents.h"

#include <algorithm>
#include <cmath>
#include <limits>

double kored::pickDistance(const AcDbEntity* ent, const AcGePoint3d& point) {
    if (const AcDbCurve* curve = AcDbCurve::cast(ent)) {
        AcGePoint3d onCurve;
        if (curve->getClosestPointTo(point, onCurve) == Acad::eOk) return std::hypot(onCurve.x - point.x, onCurve.y - point.y);
    }
    AcDbExtents ext;
    if (ent->getGeomExtents(ext) != Acad::eOk || !ext.isValid()) return std::numeric_limits<double>::infinity();
    const double dx = std::max({ext.minPoint().x - point.x, 0.0, point.x - ext.maxPoint().x});
    const double dy = std::max({ext.minPoint().y - point.y, 0.0, point.y - ext.maxPoint().y});
    return std::hypot(dx, dy);
}
