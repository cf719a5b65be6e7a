// The rectangle around a device block's geometry in its own frame, turned
// with the block, and the sorting of the device's ports by the rectangle
// edge they face compared with the entry port's edge.
#pragma once

#include "host/db/acarray.h"
#include "host/db/dbents.h"
#include "host/db/dbmain.h"

class CKorPort;

// A new closed four-vertex polyline (the caller deletes it) around the
// block definition's geometry (no texts, attributes or attribute
// definitions) placed as the block is at rotation 0, turned by the block's
// rotation about its position; null when the id is not a block reference or
// the block has no geometry. The drawing is not touched.
void GetDeviceOutline(AcDbObjectId blockId, AcDbPolyline*& outline);

// Appends each port index other than entry to same (the entry's edge),
// through (the opposite edge) or side (a neighbouring edge). With entry -1
// every port is through and the outline is not used.
void ClassifyDevicePorts(const AcDbPolyline* outline, const AcArray<CKorPort*>& ports,
                         const AcGePoint3d& insertionPoint, int entry, AcDbIntArray& same, AcDbIntArray& through,
                         AcDbIntArray& side);
