// Building a parsed combination: the devices on a grid beside the selected
// connection points, typed by the links they carry, and a cable along each
// link from port to port, joined onto a cable a connection point already
// had.
#include "kor02/tools/combo.h"

#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/korscope.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/merge.h"
#include "kordb/kordb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

void CopyCableData(AcDbObjectId source, AcDbObjectId destination) {
    VQDefEntity* from = GUEntity.OpenDefEntity(source, 1, false);
    if (!from) return;
    VQDefEntity* to = from->IsKindOf(&CKorLine::classCKorLine) ? GUEntity.OpenDefEntity(destination, 1, false) : nullptr;
    if (to && to->IsKindOf(&CKorLine::classCKorLine)) {
        to->ModGradeOpen(2);
        const auto* s = static_cast<const CKorLine*>(from);
        auto* d = static_cast<CKorLine*>(to);
        d->m_nLabelMode = s->m_nLabelMode;
        d->m_bProportional = s->m_bProportional;
        d->m_dScale = s->m_dScale;
        d->m_dFixLength = s->m_dFixLength;
        d->m_nDecimals = s->m_nDecimals;
        d->m_strLabelText = s->m_strLabelText;
        d->m_strTextStyle = s->m_strTextStyle;
        d->m_dTextSize = s->m_dTextSize;
        d->m_dLabelDist = s->m_dLabelDist;
        d->m_nLabelPos = s->m_nLabelPos;
        d->m_nLabelSide = s->m_nLabelSide;
        d->m_dReserveLen = s->m_dReserveLen;
        d->m_bShowLabel = s->m_bShowLabel;
        d->m_bShowLoss = s->m_bShowLoss;
        d->m_arrLossNets = s->m_arrLossNets;
        d->m_nCableKind = s->m_nCableKind;
        d->m_nStatus = s->m_nStatus;
        d->m_nExtra = s->m_nExtra;
        d->m_dExtra = s->m_dExtra;
        d->m_nFloor = s->m_nFloor;
    }
    if (to) to->CloseDefEntity();
    from->CloseDefEntity();
}

namespace {

// The ports of a device of the build and which of them are taken.
struct PlacedDevice {
    AcDbObjectId id;
    AcGePoint3d centre;
    std::vector<AcGePoint3d> ports;
    std::vector<bool> taken;
};

// One selected connection point as the build sees it.
struct ConnectionPoint {
    PlacedDevice device;   // its ports, those linked already taken
    AcGePoint3d position;  // of its first port
    AcDbObjectId cable;    // the cable of its first linked port, or null
    AcGePoint3d cableEnd;  // where that cable ends on it
};

// Reads the connection points that have ports; a link to one of the
// selected cables is cleared on the way.
std::vector<ConnectionPoint> readConnectionPoints(const AcDbObjectIdArray& ids, const AcDbObjectIdArray& cables) {
    std::vector<ConnectionPoint> points;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        CKorNote* note = CKorNote::Cast(object);
        if (note && !note->m_arrPorts.isEmpty()) {
            ConnectionPoint point;
            point.device.id = id;
            point.device.centre = note->GetInsertPt();
            point.position = note->m_arrPorts[0]->m_ptPos;
            for (CKorPort* port : note->m_arrPorts) {
                if (port->m_idCable.isValid() && cables.contains(port->m_idCable)) {
                    note->ModGradeOpen(2);
                    port->m_idCable = AcDbObjectId::kNull;
                    port->m_bLinked = 0;
                }
                const bool linked = port->m_bLinked && port->m_idCable.isValid();
                if (linked && point.cable.isNull()) {
                    point.cable = port->m_idCable;
                    point.cableEnd = port->m_ptPos;
                }
                point.device.ports.push_back(port->m_ptPos);
                point.device.taken.push_back(linked);
            }
            points.push_back(point);
        }
        object->CloseDefEntity();
    }
    // Bottom up, then left to right: row y of the grid is the y-th point.
    std::stable_sort(points.begin(), points.end(), [](const ConnectionPoint& a, const ConnectionPoint& b) {
        if (std::fabs(a.position.y - b.position.y) > 1e-6) return a.position.y < b.position.y;
        return a.position.x < b.position.x;
    });
    return points;
}

// The device a cell becomes, by the links that touch it.
void classifyCell(CComboCell* cell, const CArray<CComboLink*, CComboLink*>& links) {
    std::vector<int> sides;
    std::vector<int> enteringSides;
    int outputsBelow = 0;
    for (INT_PTR i = 0; i < links.GetSize(); ++i) {
        const CComboLink* link = links[i];
        if (link->m_pFirst == cell) {
            sides.push_back(link->m_nFirstSide);
            if (link->m_pSecond && link->m_pSecond->m_nY < cell->m_nY) ++outputsBelow;
        } else if (link->m_pSecond == cell) {
            sides.push_back(link->m_nSecondSide);
            enteringSides.push_back(link->m_nSecondSide);
        }
    }
    auto enters = [&](int side) { return std::find(enteringSides.begin(), enteringSides.end(), side) != enteringSides.end(); };
    auto become = [cell](const wchar_t* block, int kind, int subKind) {
        cell->m_strBlockName = block;
        cell->m_nKind = kind;
        cell->m_nSubKind = subKind;
    };
    auto splitter = [&](const wchar_t* block, int subKind) {
        become(block, 2, subKind);
        cell->m_bSplitter = 1;
    };
    cell->m_strBlockName.Empty();
    switch (sides.size()) {
    case 1: become(L"连接点", 1, 10000); break;
    case 3:
        if (sides[0] == sides[1] || sides[0] == sides[2] || sides[1] == sides[2]) {
            splitter(L"二功分器", 8);
        } else {
            cell->m_nKind = 3;
            if (enters(kSidePlusX)) {
                const bool up = std::find(sides.begin(), sides.end(), kSidePlusY) != sides.end();
                become(up ? L"向上耦合器" : L"向下耦合器", 3, up ? 11 : 12);
            } else if (enters(kSidePlusY)) {
                become(L"向右耦合器", 3, 14);
            } else if (enters(kSideMinusY)) {
                become(L"向右耦合器", 3, 13);
            }
        }
        break;
    case 4: splitter(L"三功分器", 9); break;
    case 5: splitter(L"四功分器", 10); break;
    default:
        break;  // no device of this shape: the cell is left out
    }
    if (cell->m_bSplitter) cell->m_nOutputsBelow = outputsBelow;
}

PlacedDevice readPlaced(AcDbObjectId id) {
    PlacedDevice placed;
    placed.id = id;
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (CKorNote* note = CKorNote::Cast(object)) {
        for (const CKorPort* port : note->m_arrPorts) placed.ports.push_back(port->m_ptPos);
    }
    if (object) object->CloseDefEntity();
    AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
    if (block) placed.centre = block->position();
    placed.taken.assign(placed.ports.size(), false);
    return placed;
}

// The free port furthest out on the side, nearer the far end on a tie;
// -1 when every port is taken.
int choosePort(const PlacedDevice& device, int side, const AcGePoint3d& farEnd) {
    int best = -1;
    double bestReach = 0.0, bestDistance = 0.0;
    for (size_t i = 0; i < device.ports.size(); ++i) {
        if (device.taken[i]) continue;
        const AcGeVector3d offset = device.ports[i] - device.centre;
        double reach = 0.0;
        switch (side) {
        case kSidePlusX: reach = offset.x; break;
        case kSideMinusX: reach = -offset.x; break;
        case kSidePlusY: reach = offset.y; break;
        case kSideMinusY: reach = -offset.y; break;
        default: reach = -device.ports[i].distanceTo(farEnd); break;
        }
        const double distance = device.ports[i].distanceTo(farEnd);
        if (best < 0 || reach > bestReach + 1e-6 || (std::fabs(reach - bestReach) <= 1e-6 && distance < bestDistance)) {
            best = static_cast<int>(i);
            bestReach = reach;
            bestDistance = distance;
        }
    }
    return best;
}

// A right-angled path between two ports, leaving the first along its side.
AcGePoint3dArray cablePath(const AcGePoint3d& from, int side, const AcGePoint3d& to) {
    AcGePoint3dArray points;
    points.append(from);
    if (std::fabs(from.x - to.x) > 1e-6 && std::fabs(from.y - to.y) > 1e-6) {
        const bool horizontalFirst = side == kSidePlusX || side == kSideMinusX;
        points.append(horizontalFirst ? AcGePoint3d(to.x, from.y, 0.0) : AcGePoint3d(from.x, to.y, 0.0));
    }
    points.append(to);
    return points;
}

// Frees the connection point's end of its cable and its port, so that the
// cable can be merged there.
void releaseLink(const ConnectionPoint& point) {
    VQDefEntity* object = GUEntity.OpenDefEntity(point.cable, 2, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) {
        auto* line = static_cast<CKorLine*>(object);
        if (line->m_idStartNote == point.device.id) {
            line->m_idStartNote = AcDbObjectId::kNull;
            line->m_nStartPort = -1;
        }
        if (line->m_idEndNote == point.device.id) {
            line->m_idEndNote = AcDbObjectId::kNull;
            line->m_nEndPort = -1;
        }
    }
    if (object) object->CloseDefEntity();
    VQDefEntity* device = GUEntity.OpenDefEntity(point.device.id, 2, false);
    if (CKorNote* note = CKorNote::Cast(device)) note->DisconnectLine(point.cable);
    if (device) device->CloseDefEntity();
}

// Links the port of the device to the cable; nothing for a null device.
void linkPort(AcDbObjectId device, int port, AcDbObjectId cable) {
    if (device.isNull()) return;
    VQDefEntity* object = GUEntity.OpenDefEntity(device, 2, false);
    if (CKorNote* note = CKorNote::Cast(object); note && port < note->m_arrPorts.length()) {
        note->m_arrPorts[port]->m_bLinked = 1;
        note->m_arrPorts[port]->m_idCable = cable;
    }
    if (object) object->CloseDefEntity();
}

// Makes the polyline a cable with the builder's defaults whose ends are
// linked to the given ports (a null device leaves that end free); the
// cable's id, or null when the polyline could not take it.
AcDbObjectId makeCable(const CFeederBuilder& builder, AcDbObjectId polylineId, AcDbObjectId startDevice, int startPort,
                       AcDbObjectId endDevice, int endPort) {
    ads_name polyline;
    if (acdbGetAdsName(polyline, polylineId) != Acad::eOk) return AcDbObjectId::kNull;
    CKorLine line;
    if (!line.InitFromPolyline(polyline, &builder)) return AcDbObjectId::kNull;
    if (startDevice.isValid()) {
        line.m_idStartNote = startDevice;
        line.m_nStartPort = startPort;
    }
    if (endDevice.isValid()) {
        line.m_idEndNote = endDevice;
        line.m_nEndPort = endPort;
    }
    line.UpdateLabel();
    if (line.UpdateXdata() != Acad::eOk) return AcDbObjectId::kNull;
    linkPort(startDevice, startPort, polylineId);
    linkPort(endDevice, endPort, polylineId);
    return polylineId;
}

}  // namespace

void CComboBuilder::BuildCombination(const AcDbObjectIdArray& connectionPoints, double spacing,
                                     const AcDbObjectIdArray& selectedCables, int* made) {
    if (made) *made = 0;
    std::vector<ConnectionPoint> points = readConnectionPoints(connectionPoints, selectedCables);
    if (points.empty()) return;

    // Column x = 0 is the connection points; the grid runs to the right of
    // the rightmost one, row y at the y-th point (further rows a spacing
    // apart above and below).
    double baseX = points.front().position.x;
    for (const ConnectionPoint& p : points) baseX = std::max(baseX, p.position.x);
    auto rowY = [&](int y) {
        if (y < 0) return points.front().position.y + y * spacing;
        if (y >= static_cast<int>(points.size()))
            return points.back().position.y + (y - static_cast<int>(points.size()) + 1) * spacing;
        return points[static_cast<size_t>(y)].position.y;
    };

    std::map<const CComboCell*, PlacedDevice> placed;
    {
        CCableScopeGuard noCandidates{AcDbObjectIdArray()};
        LoadBlockLibrary();
        for (INT_PTR i = 0; i < m_arrCells.GetSize(); ++i) {
            CComboCell* cell = m_arrCells[i];
            if (cell->m_nX == 0) continue;
            classifyCell(cell, m_arrLinks);
            if (cell->m_strBlockName.IsEmpty()) continue;
            cell->m_ptPosition = AcGePoint2d(baseX + cell->m_nX * spacing, rowY(cell->m_nY));
            ads_name device = {0, 0};
            const AcGePoint3d at(cell->m_ptPosition.x, cell->m_ptPosition.y, 0.0);
            if (!InsertDeviceBlock(cell->m_strBlockName, at, 0.0, 1.0, device)) continue;
            SetDeviceType(cell->m_nKind, cell->m_nSubKind, device);
            cell->m_bVisited = 1;
            AcDbObjectId id;
            acdbGetObjectId(id, device);
            placed[cell] = readPlaced(id);
        }
    }

    // The end of a link at a cell: the device of the cell, or the connection
    // point of its row.
    struct End {
        PlacedDevice* device = nullptr;
        AcGePoint3d point;
        int port = -1;
        ConnectionPoint* connection = nullptr;
    };
    auto endAt = [&](const CComboCell* cell, End& end) {
        if (!cell) return false;
        if (cell->m_nX == 0) {
            if (cell->m_nY < 0 || cell->m_nY >= static_cast<int>(points.size())) return false;
            end.connection = &points[static_cast<size_t>(cell->m_nY)];
            end.device = &end.connection->device;
            return true;
        }
        const auto it = placed.find(cell);
        if (it == placed.end()) return false;
        end.device = &it->second;
        return true;
    };
    // The free port facing the link's side; a connection point without one
    // hands over the cable it has, which the new cable is joined onto.
    auto portOf = [](End& end, int side, const AcGePoint3d& farEnd) {
        end.port = choosePort(*end.device, side, farEnd);
        if (end.port >= 0) {
            end.point = end.device->ports[static_cast<size_t>(end.port)];
            return true;
        }
        if (!end.connection || end.connection->cable.isNull()) return false;
        end.point = end.connection->cableEnd;
        return true;
    };

    CFeederBuilder builder;
    AcDbObjectIdArray newCables;
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i) {
        const CComboLink* link = m_arrLinks[i];
        End a, b;
        if (!endAt(link->m_pFirst, a) || !endAt(link->m_pSecond, b)) continue;
        const AcGePoint3d aCentre = a.device->centre, bCentre = b.device->centre;
        if (!portOf(a, link->m_nFirstSide, bCentre) || !portOf(b, link->m_nSecondSide, aCentre)) continue;
        if (a.port >= 0) a.device->taken[static_cast<size_t>(a.port)] = true;
        if (b.port >= 0) b.device->taken[static_cast<size_t>(b.port)] = true;

        ConnectionPoint* joined = a.port < 0 ? a.connection : b.port < 0 ? b.connection : nullptr;
        if (joined) releaseLink(*joined);
        const AcDbObjectId polylineId = GUARXTOOLS.MakePolyline(cablePath(a.point, link->m_nFirstSide, b.point));
        if (polylineId.isNull()) continue;
        const AcDbObjectId cableId = makeCable(builder, polylineId, a.port >= 0 ? a.device->id : AcDbObjectId::kNull, a.port,
                                               b.port >= 0 ? b.device->id : AcDbObjectId::kNull, b.port);
        if (cableId.isNull()) continue;
        if (joined) {
            CopyCableData(joined->cable, cableId);
            MergeCables(cableId, joined->cableEnd, joined->cable, joined->cableEnd);
            joined->cable = AcDbObjectId::kNull;
        }
        newCables.append(cableId);
    }
    for (const AcDbObjectId& id : newCables) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
        if (object && object->IsKindOf(&CKorLine::classCKorLine)) static_cast<CKorLine*>(object)->ApplyCableStyle();
        if (object) object->CloseDefEntity();
    }
    if (made) *made = newCables.length();
}
