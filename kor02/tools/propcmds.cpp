// The property commands mmf, mst, mld, mlt, sdp, hdp, scode, hcode, stype,
// htype, szymap and hzymap.
#include "kor02/tools/propcmds.h"

#include "host/db/dbtables.h"
#include "host/ed/edget.h"
#include "host/ed/edprint.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/kormodule.h"
#include "kor02/tools/erasers.h"
#include "kordb/kordb.h"

#include <cwctype>

// CloseDefEntityReactor returns the switch's former value, and that value is what gets restored,
// so scopes nest: one opened while notifications are already suspended saves 1 and puts back 1.
// Without the suspension, an attribute edit made during a command could notify a second data
// object, read from the stored record, while the command's own copy still holds unsaved changes.
CToolCommandScope::CToolCommandScope() : m_previousSuspension(GUEntity.CloseDefEntityReactor(1)) {}

// This body runs before m_resources is destroyed, so the switch is restored while the module's
// resources are still current.
CToolCommandScope::~CToolCommandScope() { GUEntity.CloseDefEntityReactor(m_previousSuspension); }

AcDbObjectIdArray SelectDesignObjects(const wchar_t* entityTypes) {
    // The -3 and 1001 pair restricts the selection to entities carrying KORAPPNAME data, so
    // ordinary blocks and polylines are left out. The chain belongs to this function and is
    // released once the selection is made.
    resbuf* filter = acutBuildList(RTDXF0, entityTypes, -3, 1001, L"KORAPPNAME", 0);
    AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
    acutRelRb(filter);
    return ids;
}

namespace {

constexpr const wchar_t* kDevicesAndCables = L"INSERT,LWPOLYLINE";
constexpr const wchar_t* kCables = L"LWPOLYLINE";
constexpr const wchar_t* kDevices = L"INSERT";

// Decides by the class of the data object, not by the entity type; the static_casts to CKorLine
// below depend on this test.
bool isCable(const VQDefEntity* object) { return object->IsKindOf(&CKorLine::classCKorLine) != 0; }

// Each selected data object opened in the mode, handed to change, closed.
template <class Change>
void forEachDataObject(const AcDbObjectIdArray& ids, int mode, Change change) {
    for (const AcDbObjectId& id : ids) {
        // Mode 2 makes CloseDefEntity store the record, while mode 1 discards the object unless
        // ModGradeOpen(2) was called meanwhile. Null comes back for an erased entity or one
        // without a readable record of a registered class, and it is skipped.
        VQDefEntity* object = GUEntity.OpenDefEntity(id, mode, false);
        if (!object) continue;
        change(object);
        // Closing normally deletes the object, so change must not keep the pointer.
        object->CloseDefEntity();
    }
}

// The device's code shown again: an antenna's code is part of its port
// labels, every other kind has its CODE attribute.
void refreshDeviceCode(CKorNote* device) {
    if (device->m_nKind == 4) {
        device->UpdatePortAttributes();
    } else {
        device->UpdateCodeAttribute();
    }
}

// acedInitGet with the command's own keyword list; the host's error 3 when
// it is refused, before anything has changed.
void initKeywords(const wchar_t* keywords) {
    // Flag 0 leaves Enter allowed, which the presets rely on.
    if (acedInitGet(0, keywords) != RTNORM) throw static_cast<Acad::ErrorStatus>(3);
}

bool keywordIs(const wchar_t* answer, const wchar_t* keyword) { return CString(answer).CompareNoCase(keyword) == 0; }

// Asks the keyword with the preset answer; false when it is neither a
// keyword nor Enter. Enter leaves the preset.
bool askKeyword(const wchar_t* keywords, const wchar_t* prompt, const wchar_t* preset, wchar_t (&answer)[133]) {
    initKeywords(keywords);
    // The buffer holds 133 characters with the terminator, so a preset must be shorter than that.
    wcscpy(answer, preset);
    const int rc = acedGetKword(prompt, answer);
    return rc == RTNORM || rc == RTNONE;
}

// The label distance asked for positions 2 and 3; false on cancel.
bool askLabelDistance(double& distance) {
    ads_real answer = 0.0;
    const int rc = acedGetDist(nullptr, L"\n指定距离:<2000>", &answer);
    // Enter gives RTNONE and leaves the caller's distance alone, so the 2000 shown in the prompt
    // has to match the value mld starts with.
    if (rc == RTNORM) distance = answer;
    return rc == RTNORM || rc == RTNONE;
}

// The display commands: every selected data object opened for reading and
// given to the cable or device change, which upgrades it when it changes it.
template <class CableChange, class DeviceChange>
void displayCommand(const wchar_t* entityTypes, CableChange onCable, DeviceChange onDevice) {
    CToolCommandScope scope;
    const AcDbObjectIdArray ids = SelectDesignObjects(entityTypes);
    if (ids.isEmpty()) return;
    // Opening in mode 1 means that an object whose display is already as wanted is closed without
    // its record being rewritten.
    forEachDataObject(ids, 1, [&](VQDefEntity* object) {
        if (isCable(object)) {
            onCable(static_cast<CKorLine*>(object));
        } else if (CKorNote* device = CKorNote::Cast(object)) {
            onDevice(device);
        }
    });
}

void noCableChange(CKorLine*) {}

void switchGainLayer(bool off) {
    AcDbObjectId layerId;
    // A drawing without this layer is left as it is, with no message.
    if (GUARXTOOLS.nameToSymbolId(AcDbLayerTableRecord::desc(), L"增益图形", layerId) != Acad::eOk) return;
    AcDbObject* object = GUARXTOOLS.openAcDbObject(layerId, AcDb::kForWrite);
    if (!object) return;
    if (AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(object)) layer->setIsOff(off);
    object->close();
}

}  // namespace

void mmf() {
    CToolCommandScope scope;
    const AcDbObjectIdArray ids = SelectDesignObjects(kDevicesAndCables);
    if (ids.isEmpty()) return;
    int floor = 0;
    // Enter gives RTNONE here, so it ends the command just as cancel does, and the initial 0 is
    // never applied.
    if (acedGetInt(L"\n请输入楼层值:", &floor) != RTNORM) return;
    int devices = 0, cables = 0;
    forEachDataObject(ids, 2, [&](VQDefEntity* object) {
        if (isCable(object)) {
            static_cast<CKorLine*>(object)->m_nFloor = floor;
            ++cables;
        } else if (CKorNote* device = CKorNote::Cast(object)) {
            // Assigned before the refresh, so that the code is rebuilt with the new floor in
            // place.
            device->m_nFloor = floor;
            refreshDeviceCode(device);
            ++devices;
        }
    });
    acutPrintf(L"\n成功设置%d个器件和%d条溃线的楼层", devices, cables);
}

void mst() {
    CToolCommandScope scope;
    const AcDbObjectIdArray ids = SelectDesignObjects(kDevicesAndCables);
    if (ids.isEmpty()) return;
    wchar_t answer[133];
    if (!askKeyword(L"x g y l w", L"\n指定状态[新增<x>/更换<g>/原有<y>/利旧<l>/移位<w>]:<x>", L"x", answer)) return;
    // The row index is the number stored in m_nStatus: answering l matches row 3 and stores 3.
    // Reordering the rows would change the meaning of statuses already saved in drawings, so new
    // ones belong at the end, with the loop bound raised to match.
    static const struct {
        const wchar_t* keyword;
        const wchar_t* word;
    } kStatuses[] = {{L"x", L"新增"}, {L"g", L"更换"}, {L"y", L"原有"}, {L"l", L"利旧"}, {L"w", L"移位"}};
    int status = 0;
    for (int i = 0; i < 5; ++i) {
        if (keywordIs(answer, kStatuses[i].keyword)) {
            status = i;
            break;
        }
    }
    int devices = 0, cables = 0;
    forEachDataObject(ids, 2, [&](VQDefEntity* object) {
        if (isCable(object)) {
            static_cast<CKorLine*>(object)->m_nStatus = status;
            ++cables;
        } else if (CKorNote* device = CKorNote::Cast(object)) {
            device->m_nStatus = status;
            ++devices;
        }
    });
    acutPrintf(L"\n成功设置%d个器件和%d条溃线的状态为%s", devices, cables, kStatuses[status].word);
}

void mld() {
    CToolCommandScope scope;
    const AcDbObjectIdArray ids = SelectDesignObjects(kCables);
    if (ids.isEmpty()) return;
    wchar_t answer[133];
    if (!askKeyword(L"M N S E",
                    L"\n指定模式[线中点<M>/最长段中点<N>/离开始端一定距离<S>/离结束端一定距离<E>]:<E>", L"E",
                    answer)) {
        return;
    }
    // Positions are 0 for M, 1 for N, 2 for S and 3 for E. Answering S and then 1500 stores
    // position 2 with distance 1500; M and N ask for no distance and store 2000 with the position.
    double distance = 2000.0;
    int position = 3;
    if (keywordIs(answer, L"E")) {
        // Cancelling here leaves before any cable is opened, so none is changed.
        if (!askLabelDistance(distance)) return;
    } else if (keywordIs(answer, L"N")) {
        position = 1;
    } else if (keywordIs(answer, L"S")) {
        if (!askLabelDistance(distance)) return;
        position = 2;
    } else {
        position = 0;
    }
    forEachDataObject(ids, 2, [&](VQDefEntity* object) {
        if (!isCable(object)) return;
        auto* cable = static_cast<CKorLine*>(object);
        cable->m_nLabelPos = position;
        cable->m_dLabelDist = distance;
        // Comes after both fields are set, because the label is placed from them.
        cable->UpdateLabel();
    });
    acutPrintf(L"\n成功设置%d条溃线的标注位置", ids.length());
}

void mlt() {
    CToolCommandScope scope;
    const AcDbObjectIdArray ids = SelectDesignObjects(kCables);
    if (ids.isEmpty()) return;
    wchar_t answer[133];
    if (!askKeyword(L"12 78 t", L"\n指定线型[1/2线<12>/7/8线<78>/跳线<t>]:<12>", L"12", answer)) return;
    // Stored kinds are 0 for 12, 1 for 78 and 2 for t.
    long kind = 0;
    if (keywordIs(answer, L"78")) {
        kind = 1;
    } else if (keywordIs(answer, L"t")) {
        kind = 2;
    }
    forEachDataObject(ids, 2, [&](VQDefEntity* object) {
        if (!isCable(object)) return;
        auto* cable = static_cast<CKorLine*>(object);
        cable->m_nCableKind = kind;
        cable->ApplyCableStyle();
    });
    acutPrintf(L"\n成功设置%d条溃线的线型", ids.length());
}

void sdp() {
    displayCommand(
        kDevicesAndCables,
        [](CKorLine* cable) {
            if (cable->m_bShowLoss) return;
            // Only sets the open mode; the record is written later, when forEachDataObject closes
            // the cable.
            cable->ModGradeOpen(2);
            cable->m_bShowLoss = 1;
            cable->UpdateLabel();
        },
        [](CKorNote* device) {
            if (device->m_bShowLevels) return;
            for (CKorPort* port : device->m_arrPorts) {
                // The upgrade and the flag sit behind this test, so a device with no cabled port
                // stays unmodified and a later sdp can still act on it. With cables on two of
                // three ports, two labels are rewritten; repeating the upgrade does no harm.
                if (!port->m_idCable.isValid()) continue;
                device->ModGradeOpen(2);
                device->m_bShowLevels = 1;
                // The port's label is written anew, not added to what it showed.
                EraseAttributesTagged(device->GetSafeName(), port->m_strName);
                port->UpdateAttribute();
            }
        });
}

void hdp() {
    displayCommand(
        kDevicesAndCables,
        [](CKorLine* cable) {
            if (!cable->m_bShowLoss) return;
            cable->ModGradeOpen(2);
            cable->m_bShowLoss = 0;
            cable->UpdateLabel();
        },
        [](CKorNote* device) {
            if (!device->m_bShowLevels) return;
            device->ModGradeOpen(2);
            device->m_bShowLevels = 0;
            // An antenna's port labels also carry its code, so they are rebuilt with the levels
            // flag off; erasing them would lose the code too.
            if (device->m_nKind == 4) {
                device->UpdatePortAttributes();
            } else {
                EraseLabelAttributes(device->GetSafeName());
            }
        });
}

void scode() {
    displayCommand(kDevices, noCableChange, [](CKorNote* device) {
        if (device->m_bShowCode) return;
        device->ModGradeOpen(2);
        // The flag must be set before the refresh, which draws from the device's current state.
        device->m_bShowCode = 1;
        refreshDeviceCode(device);
    });
}

void hcode() {
    displayCommand(kDevices, noCableChange, [](CKorNote* device) {
        if (!device->m_bShowCode) return;
        device->ModGradeOpen(2);
        device->m_bShowCode = 0;
        // The port labels are shared with the levels, so an antenna's are rebuilt without the code
        // instead of being erased.
        if (device->m_nKind == 4) {
            device->UpdatePortAttributes();
        } else {
            EraseCodeAttribute(device->GetSafeName());
        }
    });
}

void stype() {
    displayCommand(kDevices, noCableChange, [](CKorNote* device) {
        if (device->m_bShowType) return;
        device->ModGradeOpen(2);
        device->m_bShowType = 1;
        // For kind 4 only the flag is stored, and no attribute is touched.
        if (device->m_nKind != 4) device->UpdateTypeAttribute();
    });
}

void htype() {
    displayCommand(kDevices, noCableChange, [](CKorNote* device) {
        if (!device->m_bShowType) return;
        device->ModGradeOpen(2);
        device->m_bShowType = 0;
        if (device->m_nKind != 4) EraseTypeAttribute(device->GetSafeName());
    });
}

// The argument is the layer's off state, so false shows the graphics. Neither layer command
// selects anything or opens a data object, so they need no CToolCommandScope.
void szymap() { switchGainLayer(false); }

void hzymap() { switchGainLayer(true); }
