// Cable-end geometry: the nearest free port and the nearest device around
// a point (one crossing selection of the search square, so a device that
// straddles the square's edge is found too), the square end move of a cable
// polyline, the clean-up of point lists and polylines, and the cast of a
// data object to a device.
#include "kor02/placement/cableend.h"

#include "host/db/resbuf.h"
#include "host/ed/edget.h"
#include "host/ed/edss.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kordb/kordb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Runs a crossing selection of device blocks over the search square around
// point and calls visit(entity name, device record) for each block that
// carries a device record, in selection order.
template <typename Visit>
void forEachDeviceNear(const AcGePoint3d& point, Visit visit) {
    // The filter list is released on both paths, while the selection set is freed only after
    // RTNORM, when there is one to free.
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", 0);
    // With the half size of 500, a point at (1000, 2000) gives the corners (1500, 2500) and (500,
    // 1500).
    const AcGePoint3d first(point.x + SearchWindowHalfSize, point.y + SearchWindowHalfSize, 0.0);
    const AcGePoint3d second(point.x - SearchWindowHalfSize, point.y - SearchWindowHalfSize, 0.0);
    ads_name ss = {0, 0};
    if (acedSSGet(L"C", &first, &second, filter, ss) == RTNORM) {
        long count = 0;
        acedSSLength(ss, &count);
        for (long i = 0; i < count; ++i) {
            ads_name entity = {0, 0};
            if (acedSSName(ss, i, entity) != RTNORM) continue;
            VQDefEntity* object = GUEntity.OpenDefEntity(entity, 1, false);
            if (!object) continue;
            // The record is open only while visit runs, so a visitor has to copy what it needs and
            // keep no pointer to the note or its ports.
            if (object->IsKindOf(&CKorNote::classCKorNote)) visit(entity, static_cast<const CKorNote*>(object));
            object->CloseDefEntity();
        }
        acedSSFree(ss);
    }
    acutRelRb(filter);
}

bool isFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

CKorNote* CKorNote::Cast(VQObject* object) {
    return object && object->IsKindOf(&CKorNote::classCKorNote) ? static_cast<CKorNote*>(object) : nullptr;
}

// Each point is compared with all earlier input points, dropped ones included, so close points
// chain: of x = 0, 0.00008 and 0.00016 at one y only the first stays, the third falling to the
// second. The order of the kept points does not change, and z is not compared.
void RemoveDuplicatePoints(AcGePoint3dArray& points) {
    AcGePoint3dArray kept;
    for (int i = 0; i < points.length(); ++i) {
        bool repeated = false;
        for (int j = 0; j < i && !repeated; ++j)
            repeated = std::fabs(points[i].x - points[j].x) < 1e-4 && std::fabs(points[i].y - points[j].y) < 1e-4;
        if (!repeated) kept.append(points[i]);
    }
    points = kept;
}

void RemoveCollinearVertices(AcDbPolyline* pline) {
    if (!pline) return;
    unsigned int i = 0;
    // The test for three vertices comes first because numVerts() is unsigned and the subtraction
    // would wrap below two. After a removal i stays, so the longer segment is tested against the
    // next vertex: (0,0), (5,0), (10,0), (10,8) loses (5,0), then keeps the corner at (10,0).
    // Slanted runs are left alone.
    while (pline->numVerts() >= 3 && i < pline->numVerts() - 2) {
        AcGePoint2d a, b, c;
        pline->getPointAt(i, a);
        pline->getPointAt(i + 1, b);
        pline->getPointAt(i + 2, c);
        const bool sameX = std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.x - c.x) < 1e-5;
        const bool sameY = std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.y - c.y) < 1e-5;
        if (sameX || sameY)
            pline->removeVertexAt(i + 1);
        else
            ++i;
    }
}

// The search square limits the devices, not their ports: a free port outside the square still
// competes when its block crosses the edge. The strict comparison lets the first of equally near
// ports win, and port is an index into that device's m_arrPorts.
int FindNearestFreePort(const AcGePoint3d& point, AcDbObjectId& device, int& port) {
    double best = 1e8;
    int found = 0;
    forEachDeviceNear(point, [&](const ads_name entity, const CKorNote* note) {
        for (int i = 0; i < note->m_arrPorts.length(); ++i) {
            const CKorPort* p = note->m_arrPorts[i];
            if (p->m_bLinked != 0) continue;
            const double d = p->m_ptPos.distanceTo(point);
            if (d < best) {
                best = d;
                acdbGetObjectId(device, entity);
                port = i;
                found = 1;
            }
        }
    });
    return found;
}

// Linked ports count here too, unlike in FindNearestFreePort. A device with ports 300 and 40 away
// is ranked at 40, even if its insertion point is only 10 away, and so beats a device without
// ports inserted 60 away.
int FindDeviceNear(const AcGePoint3d& point, ads_name device) {
    double best = std::numeric_limits<double>::infinity();
    int found = 0;
    forEachDeviceNear(point, [&](const ads_name entity, const CKorNote* note) {
        // A cable reaches a device at a port: the nearest port counts,
        // the insertion point for a device without ports.
        double distance = std::numeric_limits<double>::infinity();
        for (const CKorPort* p : note->m_arrPorts) distance = std::min(distance, p->m_ptPos.distanceTo(point));
        if (note->m_arrPorts.isEmpty()) distance = note->GetInsertPt().distanceTo(point);
        if (distance < best) {
            best = distance;
            device[0] = entity[0];
            device[1] = entity[1];
            found = 1;
        }
    });
    return found;
}

void DrawEndMark(const AcGePoint3d& at, double halfSide, int color) {
    const ads_point corners[4] = {{at.x - halfSide, at.y - halfSide, 0.0},
                                  {at.x + halfSide, at.y - halfSide, 0.0},
                                  {at.x + halfSide, at.y + halfSide, 0.0},
                                  {at.x - halfSide, at.y + halfSide, 0.0}};
    for (int i = 0; i < 4; ++i) acedGrDraw(corners[i], corners[(i + 1) % 4], color, 1);
}

// The arguments are checked before anything is changed. A result of 0 does not mean that the end
// stayed put: the end also moves when the neighbour is left alone or moves by 10 units or more.
int MoveCableEndOrtho(AcDbPolyline* cable, int vertex, const AcGePoint3d& target) {
    if (!cable) return 0;
    const AcGePoint2d target2d(target.x, target.y);
    const int count = static_cast<int>(cable->numVerts());
    if (vertex < 0 || vertex >= count || !std::isfinite(target.x) || !std::isfinite(target.y)) return 0;
    int result = 0;
    if (count >= 3 && (vertex == 0 || vertex == count - 1)) {
        // The three points are read inwards from the moved end: vertices 0, 1, 2 from the start,
        // or 4, 3, 2 from the end of a five-vertex cable.
        const int step = vertex == 0 ? 1 : -1;
        AcGePoint2d p0, p1, p2;
        cable->getPointAt(vertex, p0);
        cable->getPointAt(vertex + step, p1);
        cable->getPointAt(vertex + 2 * step, p2);
        const AcGeVector2d v1 = p0 - p1, v2 = p2 - p1;
        // A zero-length segment has no direction: no corner to keep square.
        if (!v1.isZeroLength() && !v2.isZeroLength() &&
            (std::fabs(v1.angleTo(v2) - kHalfPi) < 0.01 || std::fabs(p0.x - p1.x) < 1.0 ||
             std::fabs(p0.y - p1.y) < 1.0)) {
            // Both lines are infinite, so the new corner may lie beyond the old segments. The end
            // line keeps its direction but passes through target; the next segment keeps its line.
            // For (0,0), (100,0), (100,50) and target (0,5) the corner becomes (100,5) and the
            // result is 1; target (0,20) gives (100,20) and 0.
            AcDbXline endLine, nextLine;
            endLine.setBasePoint(AcGePoint3d(target.x, target.y, 0.0));
            endLine.setUnitDir(AcGeVector3d(v1.x, v1.y, 0.0));
            nextLine.setBasePoint(AcGePoint3d(p2.x, p2.y, 0.0));
            nextLine.setUnitDir(AcGeVector3d(v2.x, v2.y, 0.0));
            AcGePoint3dArray points;
            endLine.intersectWith(&nextLine, AcDb::kOnBothOperands, points);
            // Parallel lines yield no corner; the neighbour then stays and only the end vertex
            // moves.
            if (!points.isEmpty() && isFinite(points[0])) {
                const AcGePoint3d& corner = points[0];
                cable->setPointAt(vertex + step, AcGePoint2d(corner.x, corner.y));
                if (std::fabs(corner.x - p1.x) < 10.0 && std::fabs(corner.y - p1.y) < 10.0) result = 1;
            }
        }
    }
    cable->setPointAt(vertex, target2d);
    return result;
}
