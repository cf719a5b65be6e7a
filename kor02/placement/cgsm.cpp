// The command cgsm and its walk. The walk keeps its pending cables on an
// explicit stack, pushed so that they come off in the order a recursive
// walk would take them, so a long chain of devices cannot exhaust the
// call stack; the visited devices are a hash set.
#include "kor02/placement/cgsm.h"

#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kordb/kordb.h"
#include "kordb/vqrecord.h"
#include "kor02/diagram/outline.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kor02/tools/erasers.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kGsm = 0;
constexpr double kFixedOutputLevel = 33.0;
constexpr double kMetresPerUnit = 0.001;

// Device kinds the level rules tell apart.
constexpr int kSignalSource = 0;
constexpr int kConnectionPoint = 1;
constexpr int kCoupler = 3;
constexpr int kSplitter = 6;
constexpr int kTrunkAmplifier = 7;
constexpr int kAttenuator = 8;
constexpr int kBridge = 9;

// The devices the current walk has entered; emptied by each cgsm.
std::unordered_set<AcDbObjectId> theVisitedDevices;

// One cable still to walk: the device it is left from and the level there.
struct PendingCable {
    AcDbObjectId cable;
    AcDbObjectId fromDevice;
    double level;
};

CKorNote* asNote(VQDefEntity* object) {
    return object && object->IsKindOf(&CKorNote::classCKorNote) ? static_cast<CKorNote*>(object) : nullptr;
}

// Walks one cable: refreshes it and, when it leads into a device not
// entered yet through one of that device's ports, sets the device's levels
// and appends the cables of its outputs, in output order, to next.
void walkCable(const PendingCable& step, int network, std::vector<PendingCable>& next) {
    VQDefEntity* object = GUEntity.OpenDefEntity(step.cable, 2);
    if (!object) return;
    if (!object->IsKindOf(&CKorLine::classCKorLine)) {
        object->CloseDefEntity();
        return;
    }
    auto* line = static_cast<CKorLine*>(object);
    const double farLevel = PropagateCableLevel(line, network, step.level);
    const bool leftFromStart = line->m_idStartNote == step.fromDevice;
    const AcDbObjectId device = leftFromStart ? line->m_idEndNote : line->m_idStartNote;
    const int entry = leftFromStart ? line->m_nEndPort : line->m_nStartPort;
    line->CloseDefEntity();

    if (theVisitedDevices.contains(device)) return;
    VQDefEntity* deviceObject = GUEntity.OpenDefEntity(device, 1);
    if (!deviceObject) return;
    CKorNote* note = asNote(deviceObject);
    // A cable end that names no port of the device does not lead into it.
    if (!note || entry < 0 || entry >= note->m_arrPorts.length()) {
        deviceObject->CloseDefEntity();
        return;
    }
    theVisitedDevices.insert(device);
    note->ModGradeOpen(2);
    AcDbIntArray outputs;
    CalcDeviceOutputLevels(note, network, entry, farLevel, outputs);
    for (int index : outputs) {
        const CKorPort* port = note->m_arrPorts[index];
        double level = 0.0;
        if (port->m_idCable.isValid() && port->GetLevel(network, &level)) next.push_back({port->m_idCable, device, level});
    }
    note->CloseDefEntity();
}

// The other device on the port's cable; null when it cannot be read.
AcDbObjectId farDeviceOf(const CKorPort* port, AcDbObjectId self) {
    AcDbObjectId other;
    if (VQDefEntity* object = GUEntity.OpenDefEntity(port->m_idCable, 1)) {
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            const auto* line = static_cast<const CKorLine*>(object);
            other = line->m_idStartNote == self ? line->m_idEndNote : line->m_idStartNote;
        }
        object->CloseDefEntity();
    }
    return other;
}

// A splitter does not feed a trunk amplifier of another network.
bool feedsForeignAmplifier(const CKorPort* port, AcDbObjectId self, int network) {
    const AcDbObjectId other = farDeviceOf(port, self);
    if (other.isNull()) return false;
    bool foreign = false;
    if (VQDefEntity* object = GUEntity.OpenDefEntity(other, 1)) {
        if (const CKorNote* note = asNote(object)) {
            foreign = note->m_nKind == kTrunkAmplifier && note->m_nSubKind != NetworkIndexFromValue(network);
        }
        object->CloseDefEntity();
    }
    return foreign;
}

PortLevel* levelEntry(CKorPort* port, int network, double levelIn) {
    for (PortLevel* level : port->m_arrLevels) {
        if (level->m_nNetwork == network) return level;
    }
    port->AddLevel(network, levelIn);
    return port->m_arrLevels.last();
}

double afterLoss(double levelIn, double loss) {
    return loss >= 0.0 ? levelIn - loss : kFixedOutputLevel;  // a NaN loss fails the test too
}

}  // namespace

double PropagateCableLevel(CKorLine* cable, int network, double levelIn) {
    // The loss is taken on the length the label is about to state, so a
    // second walk finds the same length and gives the same levels.
    cable->RefreshLengths();
    const double lossPerMetre = GetCableLossPerMetre(static_cast<int>(cable->m_nCableKind), network);
    const double levelOut = levelIn - lossPerMetre * cable->m_dFixLength * kMetresPerUnit;
    if (!cable->m_arrLossNets.contains(network)) cable->m_arrLossNets.append(network);
    cable->UpdateLabel();
    return levelOut;
}

void CalcDeviceOutputLevels(CKorNote* device, int network, int entry, double levelIn, AcDbIntArray& outputs) {
    const AcDbObjectId self = device->GetSafeName();
    EraseLabelAttributes(self);
    AcDbPolyline* outline = nullptr;
    GetDeviceOutline(self, outline);
    if (!outline) return;
    AcDbIntArray same, through, side;
    ClassifyDevicePorts(outline, device->m_arrPorts, device->GetInsertPt(), entry, same, through, side);
    delete outline;

    AcDbIntArray processed = through;
    processed.append(entry);
    processed.append(side);
    for (int index : processed) {
        if (index < 0 || index >= device->m_arrPorts.length()) continue;
        CKorPort* port = device->m_arrPorts[index];
        if (!port->m_idCable.isValid()) continue;
        if (device->m_nKind == kSplitter && feedsForeignAmplifier(port, self, network)) continue;
        PortLevel* level = levelEntry(port, network, levelIn);
        const int kind = device->m_nKind;
        if (index == entry) {
            level->m_dLevel = levelIn;
        } else if (kind == kCoupler && side.length() == 1 && side.first() == index) {
            level->m_dLevel = afterLoss(levelIn, device->m_nDbValue);
        } else if (kind == kAttenuator || kind == kBridge) {
            level->m_dLevel = afterLoss(levelIn, device->m_nDbValue);
        } else if (kind == kCoupler) {
            level->m_dLevel =
                afterLoss(levelIn, theOptions.GetLoss(network, 1, kCoupler, device->m_nDbValue, device->m_nConstruction));
        } else if (kind == kTrunkAmplifier) {
            level->m_dLevel = kFixedOutputLevel;
        } else {
            level->m_dLevel =
                afterLoss(levelIn, theOptions.GetLoss(network, 1, kind, device->m_nSubKind, device->m_nConstruction));
        }
        if (index != entry) outputs.append(index);
        port->UpdateAttribute();
    }
}

void PropagateLevelAlongCable(AcDbObjectId cable, AcDbObjectId fromDevice, int network, double level) {
    std::vector<PendingCable> pending{{cable, fromDevice, level}};
    std::vector<PendingCable> next;
    while (!pending.empty()) {
        const PendingCable step = pending.back();
        pending.pop_back();
        next.clear();
        walkCable(step, network, next);
        // The first output comes off the stack first.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
}

std::size_t CountVisitedDevices() { return theVisitedDevices.size(); }

void cgsm() {
    const VQDefEntityReactorManager suspend(1);
    theVisitedDevices.clear();

    CString pointLayer, sourceLayer;
    GetDeviceKindName(kConnectionPoint, pointLayer);
    GetDeviceKindName(kSignalSource, sourceLayer);
    const CString layers = pointLayer + L"," + sourceLayer;
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", 8, static_cast<const wchar_t*>(layers), -3, 1001, kKorAppName, 0);
    const AcDbObjectIdArray selected = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
    acutRelRb(filter);
    if (selected.isEmpty()) return;

    VQDefEntity* object = GUEntity.OpenDefEntity(selected.first(), 1);
    if (!object) return;
    const CKorNote* start = asNote(object);
    const bool gsmSource = start && start->m_nKind == kSignalSource && start->m_nSubKind == kGsm;
    if (!gsmSource && !(start && start->m_nKind == kConnectionPoint)) {
        object->CloseDefEntity();
        return;
    }
    // Entered first, so that a ring of cables back to it ends there.
    const AcDbObjectId startId = selected.first();
    theVisitedDevices.insert(startId);
    for (const CKorPort* port : start->m_arrPorts) {
        double level = 0.0;
        // A port without a GSM level has nothing to hand on.
        if (port->m_idCable.isValid() && port->GetLevel(kGsm, &level)) {
            PropagateLevelAlongCable(port->m_idCable, startId, kGsm, level);
        }
    }
    object->CloseDefEntity();
}
