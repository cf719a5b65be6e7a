// Geometry of cable ends: the record of one end taking part in a
// connection search, the searches for a free port or a device around a
// point, the square end move of a cable polyline, and the clean-up of
// point lists and polylines, and the temporary mark drawn on an end.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/ge/ge.h"

class CKorLine;

// One cable end collected for a connection search.
class CCableEnd {
public:
    CCableEnd() = default;

    CKorLine* m_pLine = nullptr;
    AcDbObjectId m_idLine;
    // The vertex next to the end vertex.
    AcGePoint2d m_ptNext;
    // Neighbour minus end vertex, z 0.
    AcGeVector3d m_vecDir;
    // 0 for the start, the last index for the end.
    int m_nVertex = 0;
    // The port or marker the search gave this end.
    int m_nTarget = -1;
};

// Half the side of the square searched around a point, drawing units.
constexpr double SearchWindowHalfSize = 500.0;

// Drops every point that repeats an earlier one within 1e-4 in x and y.
void RemoveDuplicatePoints(AcGePoint3dArray& points);

// Merges vertical and horizontal runs of a polyline open for write.
void RemoveCollinearVertices(AcDbPolyline* pline);

// The nearest free port of the devices crossing the search square around
// point; 1 and device and port set, else 0 (outputs untouched).
int FindNearestFreePort(const AcGePoint3d& point, AcDbObjectId& device, int& port);

// The device nearest to point among those crossing the search square, by
// the distance from point to the device's nearest port (to its insertion
// point when it has none); of equal distances the first found. 1 and
// device set, else 0.
int FindDeviceNear(const AcGePoint3d& point, ads_name device);

// Draws a temporary square of side 2 * halfSide centred on at, in color:
// the mark shown on a port or a link end until the next regeneration.
void DrawEndMark(const AcGePoint3d& at, double halfSide, int color);

// Moves vertex (0 or the last) of a polyline open for write onto target,
// moving its neighbour so that a square corner stays square. 1 when the
// neighbour moved less than 10 units in x and y, else 0.
int MoveCableEndOrtho(AcDbPolyline* cable, int vertex, const AcGePoint3d& target);
