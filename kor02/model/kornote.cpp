// The device data object and its ports: construction, the device record
// with its ports and levels, display name, the small lookups of device
// kinds, and the port level lookup.
#include "kor02/model/kornote.h"

#include "kor02/model/korclasses.h"
#include "kordb/vqentity.h"

#include <algorithm>
#include <new>

namespace {

// Items of a port group before its cable id and levels: name, position,
// linked flag, port type, level count.
constexpr int kPortHeaderItems = 5;
// Each level is stored as a pair, first the network and then the value, so a level needs two
// items.
constexpr int kLevelItems = 2;

// A stored count, cut to what the rest of the record can really hold.
int usableCount(const VQReadFiler* filer, int count, int itemsPerEntry) {
    // Zero and negative counts both mean no entries, so the loops in ReadFields never see a
    // negative bound.
    if (count <= 0) return 0;
    if (filer->CountFits(count, itemsPerEntry)) return count;
    // Whole entries only, rounded down: with 11 items left and two items per level, a stored count
    // of 400 becomes 5.
    return filer->RemainingItems() / itemsPerEntry;
}

}  // namespace

CKorNote* CKorNote::Open(AcDbObjectId id, int mode) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode, false);
    CKorNote* device = Cast(object);
    // An object of another class is closed here, because the caller only gets null and would have
    // no handle left to close it with.
    if (object && !device) object->CloseDefEntity();
    return device;
}

// --- ports ---

CKorPort::~CKorPort() {
    // The port owns its levels. Copying a port is deleted in the class, so no second port can free
    // the same entries.
    for (PortLevel* level : m_arrLevels) delete level;
}

// Searches in the order of appending. The level pointer may be null, which turns the call into a
// plain test for the network.
int CKorPort::GetLevel(long network, double* level) const {
    for (const PortLevel* entry : m_arrLevels) {
        if (entry->m_nNetwork == network) {
            if (level) *level = entry->m_dLevel;
            return 1;
        }
    }
    return 0;
}

// No search for an entry of the same network comes first. If there is one, GetLevel goes on
// returning the older entry.
void CKorPort::AddLevel(long network, double level) {
    auto* entry = new PortLevel();
    entry->m_nNetwork = network;
    entry->m_dLevel = level;
    m_arrLevels.append(entry);
}

// --- device ---

const VQRuntimeClass* CKorNote::GetRuntimeClass() const { return &classCKorNote; }
// A failed allocation of the object gives null here instead of throwing.
VQObject* CKorNote::CreateObject() { return new (std::nothrow) CKorNote(); }

CKorNote::~CKorNote() {
    for (CKorPort* port : m_arrPorts) delete port;
}

// The device keeps ownership of the returned port. Its index in the list is the port number that
// cables store for their ends, so new ports go to the end and existing numbers stay valid.
CKorPort* CKorNote::AddPort(const AcGePoint3d& position) {
    auto* port = new CKorPort();
    port->m_ptPos = position;
    port->m_pOwner = this;
    m_arrPorts.append(port);
    return port;
}

CString CKorNote::GetShowName() {
    switch (m_nKind) {
    case 1: return L"信号源(接入点)";
    case 2:
        // Only sub-kinds 8, 9 and 10 have a name here; a splitter of any other sub-kind gets an
        // empty text, not the one for unknown devices.
        switch (m_nSubKind) {
        case 8: return L"二功分";
        case 9: return L"三功分";
        case 10: return L"四功分";
        default: return L"";
        }
    case 3: return L"耦合器";
    case 4: return L"天线";
    case 5: return L"合路器";
    case 6: return L"分路器";
    case 7: return L"干放";
    case 8: return L"衰减器";
    case 9: return L"电桥";
    default: return L"未知器件";
    }
}

// The order of the items is the record format. ReadFields takes them back by position, so a field
// added or moved here must change there in the same way.
int CKorNote::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    filer->WriteItem(m_nKind);
    filer->WriteItem(m_nSubKind);
    filer->WriteItem(m_nConstruction);
    filer->WriteItem(m_nDbValue);
    filer->WriteItem(m_dMaxGain);
    filer->WriteItem(m_nReserved);
    filer->WriteItem(m_dReserved);
    filer->WriteItem(m_nStatus);
    filer->WriteItem(m_nFloor);
    filer->WriteItem(m_nSerial);
    filer->WriteItem(m_idDiagramCopy);
    // The two track points differ only in the flag: the first stays as written while the second
    // follows the block's transforms. Their difference after a move is what ObjectModified looks
    // for.
    filer->WriteItem(m_ptPrevTrack, 0);
    filer->WriteItem(m_ptTrack, 1);
    filer->WriteItem(m_bShowCode);
    filer->WriteItem(m_bShowLevels);
    filer->WriteItem(m_bShowType);
    filer->WriteItem(static_cast<int>(m_arrPorts.length()));
    for (const CKorPort* port : m_arrPorts) {
        filer->WriteItem(port->m_strName);
        filer->WriteItem(port->m_ptPos, 1);
        filer->WriteItem(port->m_bLinked);
        filer->WriteItem(port->m_nPortType);
        // The id is written for linked ports only. The reader decides by the linked flag, so the
        // flag has to come before it.
        if (port->m_bLinked) filer->WriteItem(port->m_idCable);
        filer->WriteItem(static_cast<int>(port->m_arrLevels.length()));
        for (const PortLevel* level : port->m_arrLevels) {
            filer->WriteItem(level->m_nNetwork);
            filer->WriteItem(level->m_dLevel);
        }
    }
    return RTNORM;
}

// Ports are appended without clearing the list, so the object should have none yet. Each way out
// returns RTNORM, so the result does not reveal a short record.
int CKorNote::ReadFields(VQReadFiler* filer) {
    if (!KorReadRecordVersion(filer)) return RTNORM;
    filer->ReadItem(m_nKind);
    filer->ReadItem(m_nSubKind);
    // An antenna ends up with sub-kind 21 or 22 and nothing else; the initial value 10000, for
    // instance, becomes 21.
    if (m_nKind == 4 && m_nSubKind != 22) m_nSubKind = 21;
    filer->ReadItem(m_nConstruction);
    filer->ReadItem(m_nDbValue);
    filer->ReadItem(m_dMaxGain);
    filer->ReadItem(m_nReserved);
    filer->ReadItem(m_dReserved);
    filer->ReadItem(m_nStatus);
    filer->ReadItem(m_nFloor);
    filer->ReadItem(m_nSerial);
    filer->ReadItem(m_idDiagramCopy);
    filer->ReadItem(m_ptPrevTrack, 0);
    filer->ReadItem(m_ptTrack, 1);
    filer->ReadItem(m_bShowCode);
    filer->ReadItem(m_bShowLevels);
    filer->ReadItem(m_bShowType);
    int portCount = 0;
    if (filer->ReadItem(portCount) != Acad::eOk) return RTNORM;
    // A damaged or truncated record keeps the ports read in full before the
    // damage, each with the levels read before it.
    portCount = usableCount(filer, portCount, kPortHeaderItems);
    for (int i = 0; i < portCount; ++i) {
        auto* port = new CKorPort();
        port->m_pOwner = this;
        filer->ReadItem(port->m_strName);
        filer->ReadItem(port->m_ptPos, 1);
        filer->ReadItem(port->m_bLinked);
        filer->ReadItem(port->m_nPortType);
        if (port->m_bLinked) {
            filer->ReadItem(port->m_idCable);
            // A linked flag without a valid cable makes the port free again. The id item has been
            // consumed by then, so the level count is still read from its right place.
            if (!port->m_idCable.isValid()) port->m_bLinked = 0;
        }
        int levelCount = 0;
        filer->ReadItem(levelCount);
        // One check covers all header reads above. The port is not in the list yet, so nobody else
        // would free it.
        if (filer->Status() != Acad::eOk) {
            delete port;
            break;
        }
        // From here the device owns the port, and damage among the levels can simply end the
        // loops.
        m_arrPorts.append(port);
        levelCount = usableCount(filer, levelCount, kLevelItems);
        for (int j = 0; j < levelCount; ++j) {
            long network = 0;
            double level = 0.0;
            filer->ReadItem(network);
            filer->ReadItem(level);
            // Checked after both reads, so a pair of which only the network could be read is not
            // added.
            if (filer->Status() != Acad::eOk) break;
            port->AddLevel(network, level);
        }
        if (filer->Status() != Acad::eOk) break;
    }
    return RTNORM;
}

bool CKorNote::GetDeviceCode(CString& code) const {
    const wchar_t* format = nullptr;
    switch (m_nKind) {
    case 0: format = L"XH%d-#%d"; break;
    case 2: format = L"PS%d-#%d"; break;
    case 3: format = L"T%d-#%d"; break;
    case 4: format = L"ANT%d-#%d"; break;
    case 5: format = L"HL%d-#%d"; break;
    case 6: format = L"FL%d-#%d"; break;
    case 7: format = L"GF%d-#%d"; break;
    case 8: format = L"AT%d-#%d"; break;
    case 9: format = L"T%d-#%d"; break;
    case 10: format = L"LD%d-#%d"; break;
    default: return false;
    }
    // The serial number comes first and the floor second: kind 2 with serial 12 on floor 3 gives
    // "PS12-#3".
    code.Format(format, m_nSerial, m_nFloor);
    return true;
}

// --- lookups ---

void GetDeviceKindName(int kind, CString& name) {
    // SetDeviceType uses this text as the layer name, so changing a text here sends devices to
    // another layer.
    switch (kind) {
    case 0: name = L"信号源"; break;
    case 1: name = L"连接点"; break;
    case 2: name = L"功分器"; break;
    case 3: name = L"偶合器"; break;
    case 4: name = L"天线"; break;
    case 5: name = L"合路器"; break;
    case 6: name = L"分路器"; break;
    case 8: name = L"衰减器"; break;
    case 9: name = L"电桥"; break;
    default: name = L"其它器件"; break;
    }
}

double GetCableLossPerMetre(int, int) { return 0.1; }

int NetworkIndexFromValue(int value) { return value >= 0 && value <= 7 ? value : -1; }
