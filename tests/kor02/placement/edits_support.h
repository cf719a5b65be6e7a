// The fixture of the cable editing and automatic insertion tests: the
// device fixture plus cables with labels, plain polylines and a look at
// the whole record of a cable.
#pragma once

#include "tests/kor02/placement/devices_support.h"

#include <vector>

class EditsTest : public DevicesTest {
protected:
    // A cable (as makeCable) that also has its label.
    AcDbObjectId makeLabelledCable(const std::vector<AcGePoint2d>& points);
    // A polyline through the points without any data object.
    static AcDbObjectId makePlainPolyline(const std::vector<AcGePoint2d>& points);
    // The cable's label, null when it has none.
    static AcDbObjectId labelOf(AcDbObjectId cable);
    static bool isErased(AcDbObjectId id);
    // The cable kind, -1 when the entity carries no cable.
    static long cableKind(AcDbObjectId id);
    // The ids of every model-space polyline carrying a cable, in drawing order.
    std::vector<AcDbObjectId> cables() const;
};

// Whether the vertices are the points, each within 1e-6.
::testing::AssertionResult SameVertices(const std::vector<AcGePoint2d>& actual,
                                        const std::vector<AcGePoint2d>& expected);
