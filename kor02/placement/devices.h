// Bringing device blocks into the drawing: the placement of one device by
// dragging (and optionally turning) its preview, the direct insertion at a
// point, the block library that supplies missing definitions, and the
// upright alignment of a turned device's attribute texts.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/ed/edjig.h"
#include "host/mfc/afx.h"
#include "kordb/vqpreview.h"

// Drags the device to its place, types it and turns its texts upright.
// 1 and the new block reference in device when one was placed, else 0.
int InsertDevice(int kind, int subKind, double rotation, const CString& blockName, int turn, ads_name device);

// Lets the user drag a preview of the block (and turn it when turn is 1),
// adds the block reference with its attributes and attaches a fresh device
// data object linked to the free cable ends around it. 1 and device set
// when it was placed; 0 when the block is missing, the drag was cancelled
// or model space refused the block reference.
int InsertDeviceWithPreview(const CString& blockName, double rotation, double scale, int turn, ads_name device);

// The same without dragging: the block reference goes to point. The caller
// types the device itself.
int InsertDeviceBlock(const CString& blockName, const AcGePoint3d& point, double rotation, double scale,
                      ads_name device);

// Brings the library drawing's block definitions into the working drawing
// once (under the block "template").
void LoadBlockLibrary();

// Turns the attribute texts of a device turned by more than a quarter turn
// back by a half turn. Always 0.
int AlignBlockAttributes(const ads_name device);

// The drag preview of one placement: the block's geometry without texts.
class CDevicePreviewGroup : public PnxGroupEntity {
public:
    CDevicePreviewGroup() = default;
    ~CDevicePreviewGroup() override;
};

// The drag of one placement and, with the turn flag, the turn after it.
class CDeviceDragJig : public AcEdJig {
public:
    CDeviceDragJig() = default;
    ~CDeviceDragJig() override;

    DragStatus sampler() override;
    bool update() override;
    AcDbEntity* entity() const override;

    // Drags the preview (and turns it), moves the block reference where it
    // was dropped, adds it to model space with its attributes and appends
    // its id to ids. 1 when the drags ended with picks, 0 on cancel.
    int DragAndCommit(CDevicePreviewGroup* preview, AcDbBlockReference* blockRef, const AcGePoint3d& basePoint,
                      AcDbObjectIdArray& ids);

    AcGePoint3d m_ptBase;
    AcGePoint3d m_ptLast;
    AcGePoint3d m_ptCurrent;
    CDevicePreviewGroup* m_pPreview = nullptr;
    AcGeMatrix3d m_matScale;
    AcGeMatrix3d m_matRotate;
    int m_bTurn = 0;
    int m_bTurning = 0;
    AcGePoint3d m_ptTurnCentre;

private:
    // Drags until a pick (kNormal) or a cancel (kCancel).
    DragStatus dragUntilPick();
};
