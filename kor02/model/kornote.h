// The device data object CKorNote on a device block reference, its ports
// CKorPort with their per-network levels PortLevel, the device record, and
// what the device shows as block attributes (code, type text, port levels)
// and its type assignment with the naming of its ports by side.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/mfc/afx.h"
#include "kordb/kordb.h"

class CKorNote;

// One signal level at a port.
struct PortLevel {
    long m_nNetwork = 0;  // NetworkIndex
    double m_dLevel = 0.0;  // dBm
};

class CKorPort {
public:
    CKorPort() = default;
    ~CKorPort();
    CKorPort(const CKorPort&) = delete;
    CKorPort& operator=(const CKorPort&) = delete;

    // 1 and the level of the first entry of that network; 0 (level
    // untouched) when there is none.
    int GetLevel(long network, double* level) const;
    // Appends an entry (owned by the port).
    void AddLevel(long network, double level);
    // One text per level ("33.0/ ") with its network, then "dBm" after
    // the last one.
    void FormatLevels(CStringArray& texts, CArray<int, int>& networks) const;
    // Appends this port's attribute pieces to the owner's block reference;
    // earlier pieces are the caller's to erase. Nothing without an owner.
    void UpdateAttribute();

    int m_bLinked = 0;
    AcDbObjectId m_idCable;
    AcGePoint3d m_ptPos;
    long m_nPortType = 3;
    CString m_strName;
    AcArray<PortLevel*> m_arrLevels;
    CKorNote* m_pOwner = nullptr;
};

class CKorNote : public VQDataEntity {
public:
    CKorNote() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~CKorNote() override;
    CString GetShowName() override;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classCKorNote;
    // The object when it is a non-null CKorNote, else null.
    static CKorNote* Cast(VQObject* object);
    // The device record of the entity opened in mode (1 read, 2 write);
    // null, with nothing left open, when the entity carries none.
    static CKorNote* Open(AcDbObjectId id, int mode);

    // A new port owned by this device, appended to the port list.
    CKorPort* AddPort(const AcGePoint3d& position);
    // true and the device code ("PS12-#3"); false (text untouched) for
    // connection points and kinds without a code.
    bool GetDeviceCode(CString& code) const;
    // The CODE / TYPE attribute rewritten; 1 when its flag is off, else 0.
    int UpdateCodeAttribute();
    int UpdateTypeAttribute();
    // Every port attribute rewritten; 1 when the device has ports.
    int UpdatePortAttributes();

    // The block was transformed: every linked cable end follows its port.
    int ObjectModified() override;
    // The block was erased: the linked cables forget this device.
    void ObjectErased(const AcDbDatabase* db, const AcDbObject* obj, int erased) override;
    // Frees every port that names the cable; 1 when one did, else 0.
    int DisconnectLine(AcDbObjectId cable);
    // Frees every port whose cable does not confirm the link or is in the
    // exclusion list. Changes only this object.
    void ValidateLinks(const AcDbObjectIdArray& exclusions);
    // Links each free port to the first listed cable whose free start, or
    // else free end, lies on it. Both sides change in memory only.
    void ConnectLines(const AcArray<class CKorLine*>& cables);

    AcArray<CKorPort*> m_arrPorts;
    AcGePoint3d m_ptPrevTrack;  // stored as written
    AcGePoint3d m_ptTrack;      // follows the block's transforms
    int m_nKind = 0;            // DeviceKind
    int m_nSubKind = 10000;     // DeviceSubKind
    int m_nConstruction = 0;    // DeviceConstruction
    double m_dMaxGain = 0.0;
    int m_nDbValue = 5;
    int m_nReserved = 0;
    double m_dReserved = 0.0;
    int m_nStatus = 0;          // InstallStatus
    int m_nFloor = 1;
    int m_nSerial = 0;
    int m_bShowCode = 1;
    int m_bShowLevels = 1;
    int m_bShowType = 1;
    AcDbObjectId m_idDiagramCopy;
};

// The layer of a device kind ("信号源" ... "其它器件").
void GetDeviceKindName(int kind, CString& name);
// The cable loss per metre of the level propagation: 0.1 dB always.
double GetCableLossPerMetre(int cableKind, int network);
// The network index of a source's or trunk amplifier's sub-kind (0 to 7);
// -1 for any other value.
int NetworkIndexFromValue(int value);

// The type text of a kind: the network of a source or trunk amplifier, the
// dB value of a coupler, attenuator or bridge. Nonzero when the kind has one.
int FormatDeviceTypeText(int kind, int subKind, int dbValue, CString& text);
// Appends one attribute per non-constant definition tagged exactly so,
// transformed by third, then second, then first; the last appended is
// returned open for writing (the others are closed). 3 when the definition
// cannot be read, else 0.
int AppendAttributeFromDefinition(AcDbObjectId blockDefId, AcDbBlockReference* blockRef,
                                  AcDbAttribute** appended, const wchar_t* tag, const wchar_t* text,
                                  const AcGeMatrix3d& first, const AcGeMatrix3d& second,
                                  const AcGeMatrix3d& third);
// Erases the first attribute tagged so (ignoring case).
void EraseAttributeByTag(AcDbObjectId blockRefId, const wchar_t* tag);
// Erases every attribute tagged so (ignoring case).
void EraseAttributesTagged(AcDbObjectId blockRefId, const wchar_t* tag);
// Erases every attribute whose tag is neither "CODE" nor "TYPE".
void EraseLabelAttributes(AcDbObjectId blockRefId);

// Kind, sub-kind, layer, presets, port names and attributes of a device.
void SetDeviceType(int kind, int subKind, const ads_name device);
// Eight levels of 33.0 dBm, networks 0 to 7, appended to every port.
void SetDefaultSourceLevels(CKorNote* note);
// Every port named "OO".
void SetPortNamesNone(CKorNote* note);
// Port names by the kind and sub-kind of the device.
void AssignPortNamesByKind(CKorNote* note);
// Port names by side ("L0" ... "B3") for the sides in the mask (1 left,
// 2 right, 4 top, 8 bottom); a coupler's port on its named side gets type 4.
void AssignSidePortNames(CKorNote* note, int sideMask);
// Every port "L0" or "R0" by the nearer of the left and right sides.
void AssignLeftRightPortNames(CKorNote* note);
