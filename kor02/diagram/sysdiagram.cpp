// The diagram driver: the commands ptos and s2p, one diagram per source
// (tree, layout, row adjustment, branches, cables, device blocks with their
// twin ids on the plan) and the diagram cable made from a plan cable.
#include "kor02/diagram/sysdiagram.h"

#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "host/ed/edget.h"
#include "kor01/arxtools.h"
#include "kor02/diagram/blockports.h"
#include "kor02/diagram/branches.h"
#include "kor02/diagram/layout.h"
#include "kor02/diagram/systree.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/koropened.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/cableend.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/kormodule.h"
#include "kordb/kordb.h"

#include <memory>

namespace {

// Antennas show their code in their port label rather than in a CODE text.
constexpr int kAntenna = 4;

// The entity's data object when it is of the class, else null (closed).
template <typename T>
KorOpened<T> openAs(AcDbObjectId id, int mode, const VQRuntimeClass* cls) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode, false);
    if (object && !object->IsKindOf(cls)) {
        object->CloseDefEntity();
        object = nullptr;
    }
    return KorOpened<T>(static_cast<T*>(object));
}

// The block references carrying the application's data that the user selects.
AcDbObjectIdArray selectDevices(const wchar_t* prompt) {
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", -3, 1001, L"KORAPPNAME", 0);
    AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(filter, prompt);
    acutRelRb(filter);
    return ids;
}

AcGePoint2d shifted(const AcGePoint2d& point, const AcGePoint2d& offset) {
    return {point.x + offset.x, point.y + offset.y};
}

// A through output whose fed device never took part in the row adjustment
// (it is not expanded, or has such a device below it) has heard no
// position; its branch goes to where the layout put that device.
void completeFarPositions(const std::vector<SysDevice*>& devices) {
    for (SysDevice* device : devices) {
        for (SysPort* output : device->throughOutputs) {
            if (!output->placed && output->link && output->link->to && output->link->to->owner) {
                output->farPosition = output->link->to->owner->position;
            }
        }
    }
}

// The side branches of one device: from the device down or up to the fed
// device's row, then across to it.
void drawSideBranches(const SysDevice* device, const AcGePoint2d& offset, std::vector<DiagramCableRecord*>& records) {
    for (SysPort* port : device->ports) {
        if (port->kind != kSysPortSide || !port->link || !port->link->to || !port->link->to->owner) continue;
        const AcGePoint2d fed = port->link->to->owner->position;
        const AcDbObjectId polyline =
            AddDiagramPolyline({device->position, {device->position.x, fed.y}, fed}, offset);
        records.push_back(new DiagramCableRecord{port->link->planCable, polyline});
        port->diagramPolyline = polyline;
        port->link->to->diagramPolyline = polyline;
    }
}

// The device's through outputs by fed row, highest first, ties in list order.
std::vector<SysPort*> outputsByRow(const SysDevice* device) {
    std::vector<SysPort*> sorted;
    for (SysPort* port : device->throughOutputs) {
        auto at = sorted.begin();
        while (at != sorted.end() && (*at)->farPosition.y >= port->farPosition.y) ++at;
        sorted.insert(at, port);
    }
    return sorted;
}

void drawThroughBranches(const SysDevice* device, int mode, const AcGePoint2d& offset,
                         std::vector<DiagramCableRecord*>& records) {
    const std::vector<SysPort*> outputs = outputsByRow(device);
    switch (mode) {
    case kSysModeUp: DrawBranchesUp(device, outputs, offset, records); break;
    case kSysModeSymmetric: DrawBranchesSymmetric(device, outputs, offset, records); break;
    case kSysModeNarrow:
    case kSysModeSpread: DrawBranchesNarrow(device, outputs, offset, records); break;
    default: break;
    }
}

// The automatic connection refuses a whole block when one branch turns
// inside it (a branch's step is a small part of a column, less than half a
// wide block). Each branch still free at the block then takes the free port
// nearest to the branch's second vertex, the one that tells where the
// branch heads.
void linkRefusedBranches(const SysDevice* device, AcDbObjectId block) {
    const VQDefEntityReactorManager suspended(1);
    const KorOpened<CKorNote> note = openAs<CKorNote>(block, 1, &CKorNote::classCKorNote);
    if (!note) return;
    for (const SysPort* port : device->ports) {
        if (!port->diagramPolyline.isValid()) continue;
        const KorOpened<CKorLine> cable = openAs<CKorLine>(port->diagramPolyline, 1, &CKorLine::classCKorLine);
        if (!cable) continue;
        // Every branch runs from the feeding device to the fed one.
        const bool atStart = port->kind != kSysPortInput;
        const AcDbObjectId& linkedDevice = atStart ? cable->m_idStartNote : cable->m_idEndNote;
        const int linkedPort = atStart ? cable->m_nStartPort : cable->m_nEndPort;
        if (linkedDevice.isValid() && linkedPort >= 0) continue;
        int chosen = -1;
        {
            AcDbObjectPointer<AcDbPolyline> polyline(port->diagramPolyline, AcDb::kForWrite);
            if (!polyline || polyline->numVerts() < 2) continue;
            const int last = static_cast<int>(polyline->numVerts()) - 1;
            AcGePoint3d heading;
            polyline->getPointAt(static_cast<unsigned int>(atStart ? 1 : last - 1), heading);
            double best = 0.0;
            for (int i = 0; i < note->m_arrPorts.length(); ++i) {
                const CKorPort* candidate = note->m_arrPorts[i];
                if (candidate->m_bLinked) continue;
                const double distance = AcGePoint2d(candidate->m_ptPos.x, candidate->m_ptPos.y)
                                            .distanceTo(AcGePoint2d(heading.x, heading.y));
                if (chosen < 0 || distance < best) chosen = i, best = distance;
            }
            if (chosen < 0) return;
            MoveCableEndOrtho(polyline.object(), atStart ? 0 : last, note->m_arrPorts[chosen]->m_ptPos);
        }
        cable->ModGradeOpen(2);
        note->ModGradeOpen(2);
        (atStart ? cable->m_idStartNote : cable->m_idEndNote) = block;
        (atStart ? cable->m_nStartPort : cable->m_nEndPort) = chosen;
        cable->RefreshEndPoints();
        cable->UpdateLabel();
        note->m_arrPorts[chosen]->m_bLinked = 1;
        note->m_arrPorts[chosen]->m_idCable = port->diagramPolyline;
    }
}

// The diagram block of one device, typed like the plan device, numbered
// with its serial number and floor (so that the diagram shows the device's
// code and s2p brings back only what the diagram changed) and linked to the
// device's own diagram polylines; the plan device records it as its twin.
void insertDiagramBlock(const SysDevice* device, const AcGePoint2d& offset) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(device->planDevice, AcDb::kForRead);
    if (!entity) return;
    const AcDbBlockReference* planBlock = AcDbBlockReference::cast(entity);
    AcDbObjectId diagramBlock;
    if (planBlock) {
        const AcGePoint2d at = shifted(device->position, offset);
        CString name;
        GUARXTOOLS.symbolIdToName(planBlock->blockTableRecord(), name);
        NormalizeCouplerName(name);
        AcDbObjectIdArray candidates;
        for (const SysPort* port : device->ports) {
            if (port->diagramPolyline.isValid()) candidates.append(port->diagramPolyline);
        }
        const CCableScopeGuard scope(candidates);
        ads_name inserted = {0, 0};
        if (InsertDeviceBlock(name, AcGePoint3d(at.x, at.y, 0.0), 0.0, 1.0, inserted)) {
            // A device the tree could not read has no kind to copy.
            if (device->kind >= 0) SetDeviceType(device->kind, device->subKind, inserted);
            acdbGetObjectId(diagramBlock, inserted);
            linkRefusedBranches(device, diagramBlock);
        }
    }
    entity->close();
    if (diagramBlock.isNull()) return;
    const VQDefEntityReactorManager suspended(1);
    KorOpened<CKorNote> note = openAs<CKorNote>(device->planDevice, 2, &CKorNote::classCKorNote);
    if (!note) return;
    note->m_idDiagramCopy = diagramBlock;
    if (KorOpened<CKorNote> twin = openAs<CKorNote>(diagramBlock, 2, &CKorNote::classCKorNote)) {
        twin->m_nSerial = note->m_nSerial;
        twin->m_nFloor = note->m_nFloor;
        if (twin->m_nKind == kAntenna)
            twin->UpdatePortAttributes();
        else
            twin->UpdateCodeAttribute();
    }
}

}  // namespace

void MakeDiagramCable(const AcDbObjectId* planCable, const AcDbObjectId* diagramPolyline) {
    const KorOpened<CKorLine> plan = openAs<CKorLine>(*planCable, 1, &CKorLine::classCKorLine);
    if (!plan) return;
    ads_name polyline = {0, 0};
    if (acdbGetAdsName(polyline, *diagramPolyline) != Acad::eOk) return;
    CKorLine cable;
    const CFeederBuilder builder;
    if (!cable.InitFromPolyline(polyline, &builder)) return;
    cable.m_nLabelMode = 1;
    cable.m_bProportional = 0;
    cable.m_dFixLength = plan->m_dShowLength;
    cable.m_nDecimals = plan->m_nDecimals;
    cable.m_dLabelDist = theOptions.m_dXx * 0.5;
    cable.m_nLabelPos = 3;
    cable.m_nLabelSide = 0;
    cable.m_nCableKind = plan->m_nCableKind;
    cable.m_nStatus = plan->m_nStatus;
    cable.m_nExtra = plan->m_nExtra;
    cable.m_dExtra = plan->m_dExtra;
    cable.m_nFloor = plan->m_nFloor;
    cable.ApplyCableStyle();
    cable.UpdateXdata();
}

void BuildSystemDiagram(const AcDbObjectId* source, const AcGePoint2d& base, int first, int mode, AcGePoint2d* next) {
    SysDevice* root = nullptr;
    std::vector<SysDevice*> leaves, devices;
    std::vector<SysLink*> links;
    BuildDeviceTree(*source, root, leaves, devices, links);
    LayoutDeviceTree(root, leaves);
    AdjustDiagramRows(leaves, mode, devices);

    const double sourceShift = theOptions.m_dXx / 3;
    root->position.x += sourceShift;
    const AcGePoint2d localBase(base.x - sourceShift, base.y);

    const SysDevice* highest = nullptr;
    const SysDevice* lowest = nullptr;
    double highestY = -1.0e9, lowestY = 1.0e9;
    for (const SysDevice* leaf : leaves) {
        if (leaf->position.y > highestY) highestY = leaf->position.y, highest = leaf;
        if (leaf->position.y < lowestY) lowestY = leaf->position.y, lowest = leaf;
    }
    AcGePoint2d offset = localBase;
    if (!first && lowest) offset = AcGePoint2d(localBase.x - lowest->position.x, localBase.y - lowest->position.y);
    if (highest) {
        *next = AcGePoint2d(highest->position.x + offset.x + sourceShift, highest->position.y + offset.y + theOptions.m_dYy);
    }

    completeFarPositions(devices);
    std::vector<DiagramCableRecord*> records;
    for (const SysDevice* device : devices) {
        drawSideBranches(device, offset, records);
        if (!device->throughOutputs.empty()) drawThroughBranches(device, mode, offset, records);
    }
    {
        const VQDefEntityReactorManager suspended(1);
        for (const DiagramCableRecord* record : records) MakeDiagramCable(&record->planCable, &record->diagramPolyline);
    }
    for (const SysDevice* device : devices) insertDiagramBlock(device, offset);

    for (DiagramCableRecord* record : records) delete record;
    FreeDeviceTree(devices, links);
}

void ptos() {
    const KorModuleResourceScope resources;
    const AcDbObjectIdArray sources = selectDevices(L"\n请框选源头:");
    if (sources.isEmpty()) return;
    ads_point picked;
    if (acedGetPoint(nullptr, L"\n插入点:", picked) != RTNORM) return;
    AcGePoint2d next(0.0, 0.0), following(0.0, 0.0);
    BuildSystemDiagram(&sources[0], AcGePoint2d(picked[0], picked[1]), 1, theOptions.m_nSysMode, &next);
    for (int i = 1; i < sources.length(); ++i) {
        BuildSystemDiagram(&sources[i], next, 0, theOptions.m_nSysMode, &following);
        next = following;
    }
}

void s2p() {
    const VQDefEntityReactorManager suspended(1);
    const AcDbObjectIdArray devices = selectDevices(L"\n选择平面图对象:");
    for (const AcDbObjectId& id : devices) {
        const KorOpened<CKorNote> plan = openAs<CKorNote>(id, 1, &CKorNote::classCKorNote);
        if (!plan) continue;
        const KorOpened<CKorNote> twin = openAs<CKorNote>(plan->m_idDiagramCopy, 1, &CKorNote::classCKorNote);
        if (!twin) continue;
        plan->ModGradeOpen(2);
        plan->m_nSerial = twin->m_nSerial;
        plan->m_nFloor = twin->m_nFloor;
        if (plan->m_nKind == kAntenna) {
            plan->UpdatePortAttributes();
        } else {
            plan->UpdateCodeAttribute();
        }
        if (plan->m_arrPorts.length() == twin->m_arrPorts.length()) {
            for (int p = 0; p < plan->m_arrPorts.length(); ++p) {
                CKorPort* port = plan->m_arrPorts[p];
                for (PortLevel* level : port->m_arrLevels) delete level;
                port->m_arrLevels.setLogicalLength(0);
                for (const PortLevel* level : twin->m_arrPorts[p]->m_arrLevels) {
                    port->AddLevel(level->m_nNetwork, level->m_dLevel);
                }
            }
        }
    }
}
