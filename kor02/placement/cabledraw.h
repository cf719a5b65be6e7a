// Drawing a feeder cable: the polyline picked point by point or shaped L, Z
// or Z1 from two picks with a dragged bend, the devices found at its two
// ends, and the hand-over to the link building that makes it a cable.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/ed/edjig.h"
#include "kordb/vqpreview.h"

class CFeederBuilder;

// Draws the cable in the builder's drawing mode and makes it a cable linked
// to the devices at its ends. 1 and the polyline's name in cable when a
// polyline was drawn; 0 when the user drew nothing.
int CommitFeeder(CFeederBuilder& builder, ads_name cable);

// Defines the library's blocks, then draws in the mode (0 point by point,
// 1 L, 2 Z, 3 Z1). 1 when a polyline was added; 0 for any other mode.
int DrawCable(int drawMode, ads_name polyline, ads_name startDevice, ads_name endDevice);

// Picks points until Enter; 1 when a polyline of two or more vertices was
// added. Each device output is written only when a device is found.
int DrawPolylinePointByPoint(ads_name polyline, ads_name startDevice, ads_name endDevice);

// Two picks and a dragged bend, in the shapes L, Z and Z1.
int DrawCableL(ads_name polyline, ads_name startDevice, ads_name endDevice);
int DrawCableZ(ads_name polyline, ads_name startDevice, ads_name endDevice);
int DrawCableZ1(ads_name polyline, ads_name startDevice, ads_name endDevice);

// The preview of the shaped modes.
class CCablePerpLine : public VQPerpLine {
public:
    using VQPerpLine::VQPerpLine;
    ~CCablePerpLine() override;
};

// The drag of the bend of a shaped cable.
class CCableDragJig : public AcEdJig {
public:
    CCableDragJig() = default;
    ~CCableDragJig() override;

    DragStatus sampler() override;
    bool update() override;
    AcDbEntity* entity() const override;

    // Drags the bend until a pick or a cancel. On a pick the preview's
    // polyline goes to model space (its id to id, null when the preview
    // held none) and the result is 1; on a cancel 0 and nothing is added.
    int DragAndCommit(CCablePerpLine* preview, AcDbObjectId& id);

    CCablePerpLine* m_pPreview = nullptr;
    AcGePoint3d m_ptCurrent;
    AcGePoint3d m_ptLast;
};
