// Device link building: the fresh device record of a block with one port
// per point marker and the cable ends around it linked to the best markers,
// the linking of given cables (or of their named ends) to a device's free
// ports, and a new cable between two devices.
#include "kor02/placement/links.h"

#include "host/db/resbuf.h"
#include "host/ed/edss.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/assign.h"
#include "kor02/placement/cableend.h"
#include "kor02/placement/feederbuilder.h"
#include "kordb/kordb.h"

#include <utility>

namespace {

// The pieces of an exploded device block: its point markers in explode
// order and its curves; everything else is deleted at once. Owns them.
struct DevicePieces {
    // Links devices and cables by geometry: a device block is exploded, its points serve as port
    // markers, and the cable ends in a window around it are matched to them. RebuildDeviceLinks
    // starts from a fresh record and stores both sides itself, while ConnectCablesToDevice fills
    // the free ports of an open device and leaves storing to its caller. CreateCableBetweenDevices
    // uses the latter for each of its two devices and stores the new cable last.
    PointMarkerArray markers;
    DeviceOutlinePieces outline;

    DevicePieces() = default;
    // The destructor deletes the pieces, so a copy would delete the same entities a second time.
    DevicePieces(const DevicePieces&) = delete;
    DevicePieces& operator=(const DevicePieces&) = delete;
    ~DevicePieces() {
        for (AcDbPoint* p : markers) delete p;
        for (AcDbCurve* c : outline) delete c;
    }

    void take(const AcDbBlockReference* block) {
        AcDbVoidPtrArray pieces;
        // Exploding creates new entities outside the drawing that belong to the caller, so each
        // must end up in one of the two lists or be deleted.
        block->explode(pieces);
        for (void* raw : pieces) {
            auto* entity = static_cast<AcDbEntity*>(raw);
            if (AcDbPoint* point = AcDbPoint::cast(entity)) {
                markers.append(point);
            } else if (AcDbPolyline::cast(entity) || AcDbLine::cast(entity) || AcDb2dPolyline::cast(entity) ||
                       AcDbArc::cast(entity) || AcDbCircle::cast(entity)) {
                outline.append(AcDbCurve::cast(entity));
            } else {
                delete entity;
            }
        }
    }
};

// The search window around a device: its extents grown by a tenth of
// their width on every side.
void growWindow(const AcDbExtents& extents, AcGePoint3d& lower, AcGePoint3d& upper) {
    const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // The width sets the margin in both directions. A device from (0, 0) to (200, 80) gives 20,
    // hence a window from (-20, -20) to (220, 100).
    const double d = (hi.x - lo.x) / 10.0;
    lower = AcGePoint3d(lo.x - d, lo.y - d, 0.0);
    upper = AcGePoint3d(hi.x + d, hi.y + d, 0.0);
}

void deleteEnds(CableEndArray& ends) {
    for (CCableEnd* end : ends) delete end;
    ends.removeAll();
}

// Records the device and port at the end of the cable that the record names.
void linkCableEnd(CKorLine* line, const CCableEnd* end, const AcDbObjectId& device) {
    // Vertex 0 is the cable's start; any other vertex number is taken as its end. The target is
    // the index of the port.
    if (end->m_nVertex == 0) {
        line->m_idStartNote = device;
        line->m_nStartPort = end->m_nTarget;
    } else {
        line->m_idEndNote = device;
        line->m_nEndPort = end->m_nTarget;
    }
}

void linkPorts(CKorNote* note, const CableEndArray& ends) {
    for (const CCableEnd* end : ends) {
        // The target is used as an index without a check, so the ports must stand in the same
        // order as the targets the search was given.
        CKorPort* port = note->m_arrPorts[end->m_nTarget];
        port->m_bLinked = 1;
        port->m_idCable = end->m_idLine;
    }
}

AcDbObjectIdArray candidateCables(const AcGePoint3d& lower, const AcGePoint3d& upper) {
    // With the flag set, the prepared list replaces the search and the window is ignored here. The
    // caller then tests each cable's ends against the window itself.
    if (theCandidateFlag) return theCandidateCables;
    AcDbObjectIdArray ids;
    resbuf* filter = acutBuildList(RTDXF0, L"LWPOLYLINE", 0);
    ads_name ss = {0, 0};
    // A crossing selection also returns polylines that only pass through the window, so this is a
    // preselection and not yet a list of ends.
    if (acedSSGet(L"c", &upper, &lower, filter, ss) == RTNORM) {
        GUARXTOOLS.ss2Array(ss, ids);
        acedSSFree(ss);
    }
    acutRelRb(filter);
    return ids;
}

}  // namespace

void RebuildDeviceLinks(const ads_name device, int anyEnd) {
    VQDefEntityReactorManager suspended(1);
    DevicePieces pieces;
    AcGePoint3d position;
    double rotation = 0.0;
    AcDbExtents extents;
    bool haveExtents = false;
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(device, AcDb::kForRead);
    if (!entity) return;
    if (const AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
        position = block->position();
        rotation = block->rotation();
        pieces.take(block);
        if (!pieces.markers.isEmpty()) haveExtents = GUARXTOOLS.GetBlockReferenceExtent(block, extents) != 0;
    }
    entity->close();
    // A block without point markers leaves here before anything is written, so the data it already
    // carries stays as it is.
    if (pieces.markers.isEmpty()) return;

    AcDbObjectId deviceId;
    acdbGetObjectId(deviceId, device);
    CKorNote note;
    note.SetSafeName(device);
    // Adding ports in marker order makes port i belong to marker i, which linkPorts relies on when
    // it uses a marker's index as a port index.
    for (const AcDbPoint* marker : pieces.markers) note.AddPort(marker->position());

    if (haveExtents) {
        AcGePoint3d lower, upper;
        growWindow(extents, lower, upper);
        CableEndArray ends;
        for (const AcDbObjectId& cable : candidateCables(lower, upper))
            CollectCableEndInWindow(cable, lower, upper, ends, anyEnd);
        if (SearchMarkerAssignment(ends, pieces.markers, pieces.outline)) {
            for (const CCableEnd* end : ends) {
                VQDefEntity* object = GUEntity.OpenDefEntity(end->m_idLine, 2, false);
                if (!object) continue;
                if (object->IsKindOf(&CKorLine::classCKorLine)) {
                    auto* line = static_cast<CKorLine*>(object);
                    linkCableEnd(line, end, deviceId);
                    line->RefreshEndPoints();
                    line->UpdateLabel();
                }
                object->CloseDefEntity();
            }
            linkPorts(&note, ends);
        }
        deleteEnds(ends);
    }
    // Reached without extents or without an assignment too; the device then gets its fresh record
    // with all ports free. UpdateXdata comes last so that it stores the links, position and
    // rotation together.
    note.SetInsertPt(position);
    note.SetRotateAngle(rotation);
    note.UpdateXdata();
}

void ConnectCablesToDevice(CKorNote* device, const AcArray<CKorLine*>& cables, CableEndChoice choice) {
    if (!device) return;
    // Checks for a free port first, which spares a fully linked device the exploding and the
    // search.
    bool anyFree = false;
    for (const CKorPort* port : device->m_arrPorts)
        if (port->m_bLinked == 0) anyFree = true;
    if (!anyFree) return;

    VQDefEntityReactorManager suspended(1);
    const AcDbObjectId deviceId = device->GetSafeName();
    DevicePieces pieces;
    AcDbExtents extents;
    bool haveExtents = false;
    if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(deviceId, AcDb::kForRead)) {
        if (const AcDbBlockReference* block = AcDbBlockReference::cast(entity)) {
            pieces.take(block);
            haveExtents = GUARXTOOLS.GetBlockReferenceExtent(block, extents) != 0;
        }
        entity->close();
    }
    // Also covers a device that could not be opened or is not a block reference, since the flag is
    // set only inside both tests.
    if (!haveExtents) return;
    AcGePoint3d lower, upper;
    growWindow(extents, lower, upper);
    CableEndArray ends;
    for (CKorLine* line : cables) CollectFreeCableEnd(line, lower, upper, ends, choice);
    if (SearchPortAssignment(ends, device->m_arrPorts, pieces.outline)) {
        device->ModGradeOpen(2);
        // The records point at the caller's own cable objects, so these links exist only in memory
        // until the caller stores the cables.
        for (const CCableEnd* end : ends) linkCableEnd(end->m_pLine, end, deviceId);
        linkPorts(device, ends);
    }
    deleteEnds(ends);
}

void CreateCableBetweenDevices(const CFeederBuilder& builder, const ads_name polyline, const ads_name firstDevice,
                               const ads_name secondDevice, ads_name cable) {
    VQDefEntityReactorManager suspended(1);
    CKorLine line;
    if (!line.InitFromPolyline(polyline, &builder)) return;
    // The start belongs to the first device and the end to the second, so
    // a cable shorter than the devices' windows is linked too.
    AcArray<CKorLine*> cables;
    // The list holds the address of the local cable, so both passes of the loop add their link to
    // the same object.
    cables.append(&line);
    for (const auto& [device, end] :
         {std::pair{firstDevice, CableEndChoice::kStart}, std::pair{secondDevice, CableEndChoice::kEnd}}) {
        VQDefEntity* object = GUEntity.OpenDefEntity(device, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorNote::classCKorNote))
            ConnectCablesToDevice(static_cast<CKorNote*>(object), cables, end);
        object->CloseDefEntity();
    }
    // Stored once, after both devices had their turn, so the record holds both links. The name is
    // handed out only after that.
    line.UpdateXdata();
    acdbGetAdsName(cable, line.GetSafeName());
}
