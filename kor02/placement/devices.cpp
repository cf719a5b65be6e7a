// Device block insertion: the drag (and turn) of a device's preview, the
// direct insertion at a point, the block library, and the upright
// attribute texts of a turned device.
#include "kor02/placement/devices.h"

#include "host/db/dbtables.h"
#include "host/ed/edprint.h"
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/links.h"
#include "kordb/kordb.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kQuarterTurn = 1.5707963267948966;
// A little above three quarter turns, so that a block turned by exactly
// 3 pi / 2 has its texts set upright too.
constexpr double kThreeQuarterTurnBound = 4.712398980384689;

// The block definition's id, taking it from the library when the drawing
// lacks it; false (after the message) when it stays missing.
bool findDeviceBlock(const CString& blockName, AcDbObjectId& blockId) {
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), blockName, blockId) == Acad::eOk) return true;
    // LoadBlockLibrary reports nothing back, so the second lookup is what shows whether the block
    // has arrived.
    LoadBlockLibrary();
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), blockName, blockId) == Acad::eOk) return true;
    acutPrintf(L"\n找不到相关图块信息!");
    return false;
}

}  // namespace

CDevicePreviewGroup::~CDevicePreviewGroup() = default;

CDeviceDragJig::~CDeviceDragJig() = default;

AcEdJig::DragStatus CDeviceDragJig::sampler() {
    const DragStatus status = acquirePoint(m_ptCurrent);
    // update() leaves in m_ptLast the point the preview stands at, so an unmoved cursor is
    // reported as no change and causes no redraw.
    if (status == kNormal && m_ptCurrent == m_ptLast) return kNoChange;
    return status;
}

bool CDeviceDragJig::update() {
    // The preview is moved in steps, from the last point to the current one: a cursor going from 0
    // to 10 to 25 gives the steps 0 to 10 and 10 to 25. m_ptLast must therefore advance after the
    // step, not before it.
    if (m_pPreview) {
        if (m_bTurning)
            m_pPreview->SetRotate(m_ptTurnCentre, m_ptLast, m_ptCurrent);
        else
            m_pPreview->SetPoint(m_ptLast, m_ptCurrent);
    }
    m_ptLast = m_ptCurrent;
    return true;
}

AcDbEntity* CDeviceDragJig::entity() const { return m_pPreview; }

// Any status other than a cancel or a normal pick starts the drag again, so callers have just
// these two outcomes to tell apart.
AcEdJig::DragStatus CDeviceDragJig::dragUntilPick() {
    while (true) {
        const DragStatus status = drag();
        if (status == kCancel || status == kNormal) return status;
    }
}

// Returns 0 on a cancel and 1 otherwise, even when model space refused the reference; an id in ids
// is the sign of success. Without one the caller still owns blockRef. The preview stays the
// caller's in every case.
int CDeviceDragJig::DragAndCommit(CDevicePreviewGroup* preview, AcDbBlockReference* blockRef,
                                  const AcGePoint3d& basePoint, AcDbObjectIdArray& ids) {
    m_pPreview = preview;
    m_ptBase = basePoint;
    m_ptLast = basePoint;
    m_ptCurrent = basePoint;
    if (dragUntilPick() == kCancel) return 0;
    // The translation is taken before the turn, because the second drag overwrites m_ptCurrent
    // with the point that only gives the direction.
    const AcGeMatrix3d translation = AcGeMatrix3d::translation(m_ptCurrent - m_ptBase);
    if (m_bTurn) {
        m_ptTurnCentre = m_ptLast;
        m_bTurning = 1;
        if (dragUntilPick() == kCancel) return 0;
        const AcGeVector3d towards = m_ptCurrent - m_ptTurnCentre;
        // With the z axis as reference the angle runs counter-clockwise over the full circle, so a
        // pick straight below the centre gives three quarter turns, not one. A pick on the centre
        // has no direction and adds no turn.
        const double angle = towards.isZeroLength() ? 0.0 : AcGeVector3d::kXAxis.angleTo(towards, AcGeVector3d::kZAxis);
        blockRef->setRotation(blockRef->rotation() + angle);
        // The matrix gets the same extra angle as the reference, since makeAttributes places the
        // attributes by the matrices.
        m_matRotate = m_matRotate * AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin);
    }
    blockRef->transformBy(translation);
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(blockRef, false, nullptr);
    if (id.isNull()) return 1;
    // The reference is still open after joining model space and is closed only once its attributes
    // are made.
    GUARXTOOLS.makeAttributes(blockRef->blockTableRecord(), blockRef, translation, m_matScale, m_matRotate);
    ids.append(id);
    blockRef->close();
    return 1;
}

int InsertDeviceWithPreview(const CString& blockName, double rotation, double scale, int turn, ads_name device) {
    VQDefEntityReactorManager suspended(1);
    AcDbObjectId blockId;
    if (!findDeviceBlock(blockName, blockId)) return 0;

    // The reference starts at the origin, which is also the base point of the drag, so the picked
    // point itself gives the translation.
    auto* blockRef = new AcDbBlockReference(AcGePoint3d::kOrigin, blockId);
    blockRef->setRotation(rotation);
    blockRef->setScaleFactors(AcGeScale3d(scale, scale, scale));

    auto* preview = new CDevicePreviewGroup;
    AcDbVoidPtrArray pieces;
    blockRef->explode(pieces);
    for (void* raw : pieces) {
        auto* piece = static_cast<AcDbEntity*>(raw);
        // The exploded pieces are new objects owned here. Texts, which include attribute
        // definitions, stay out of the preview and are deleted, as are pieces the group does not
        // accept.
        if (AcDbText::cast(piece) || !preview->AddEntity(piece)) delete piece;
    }

    CDeviceDragJig jig;
    jig.m_matScale = AcGeMatrix3d::scaling(scale, AcGePoint3d::kOrigin);
    jig.m_matRotate = AcGeMatrix3d::rotation(rotation, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin);
    jig.m_bTurn = turn;
    AcDbObjectIdArray ids;
    const int dragged = jig.DragAndCommit(preview, blockRef, AcGePoint3d::kOrigin, ids);
    delete preview;
    if (dragged != 1 || ids.isEmpty()) {
        // Cancelled, or refused by model space: the reference never joined
        // the drawing and is ours to delete.
        delete blockRef;
        return 0;
    }
    // From here on the reference belongs to the drawing and must no longer be deleted.
    if (acdbGetAdsName(device, ids.first()) != Acad::eOk) return 0;
    RebuildDeviceLinks(device, 0);
    return 1;
}

int InsertDeviceBlock(const CString& blockName, const AcGePoint3d& point, double rotation, double scale,
                      ads_name device) {
    VQDefEntityReactorManager suspended(1);
    AcDbObjectId blockId;
    if (!findDeviceBlock(blockName, blockId)) return 0;
    auto* blockRef = new AcDbBlockReference(point, blockId);
    blockRef->setRotation(rotation);
    blockRef->setScaleFactors(AcGeScale3d(scale, scale, scale));
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(blockRef, false, nullptr);
    if (id.isNull()) {
        delete blockRef;
        return 0;
    }
    // The attributes get the same point, scale and rotation as the reference, as separate matrices
    // about the origin: for a point at (100, 50) the translation is (100, 50).
    GUARXTOOLS.makeAttributes(blockId, blockRef, AcGeMatrix3d::translation(point - AcGePoint3d::kOrigin),
                              AcGeMatrix3d::scaling(scale, AcGePoint3d::kOrigin),
                              AcGeMatrix3d::rotation(rotation, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin));
    blockRef->close();
    if (acdbGetAdsName(device, id) != Acad::eOk) return 0;
    RebuildDeviceLinks(device, 0);
    return 1;
}

void LoadBlockLibrary() {
    AcDbObjectId templateId;
    // The block named template marks the library as loaded, so a name the library lacks does not
    // insert the file again on each call.
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"template", templateId) == Acad::eOk) return;
    const CString path = Pnx_GetSysPath() + L"\\template.dwg";
    GUARXTOOLS.InsertDwgFile(path, L"template", templateId, nullptr);
}

int AlignBlockAttributes(const ads_name device) {
    VQDefEntityReactorManager suspended(1);
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(device, AcDb::kForRead);
    if (!entity) return 0;
    if (const AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        const double r = block->rotation();
        AcDbObjectIterator* it = block->attributeIterator();
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            if (!attribute) continue;
            // Only texts that would read upside down are turned back by half a turn: a block at pi
            // gets texts at 0, one at 3 pi / 2 gets pi / 2. A block at exactly a quarter turn is
            // outside the range. Attributes are opened for read and upgraded only when they have
            // to change.
            if (r > kQuarterTurn && r < kThreeQuarterTurnBound && attribute->upgradeOpen() == Acad::eOk)
                attribute->setRotation(r - kPi);
        }
        // The iterator is the caller's to delete, and the block itself is closed below even when
        // the entity is no block reference.
        delete it;
    }
    entity->close();
    return 0;
}

int InsertDevice(int kind, int subKind, double rotation, const CString& blockName, int turn, ads_name device) {
    if (!InsertDeviceWithPreview(blockName, rotation, 1.0, turn, device)) return 0;
    SetDeviceType(kind, subKind, device);
    // The rotation is read from the finished block, not from the argument, so a turn the user gave
    // during the drag counts too.
    AlignBlockAttributes(device);
    return 1;
}
