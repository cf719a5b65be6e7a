// The seven persistent data classes of the design data model, their class
// records, factories and the record convention they share.
//
// Five ride on one drawing entity each (base VQDataEntity), two are records
// in a named dictionary (base VQDicSubRecord). Every record starts with the
// version 1001 written as a long; a reader reads its fields only after
// that version. A class's identity for IsKindOf tests is its class record,
// e.g. obj->IsKindOf(&CKorLine::classCKorLine). The cable and the device
// have their own headers.
#pragma once

#include "kordb/kordb.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

// The version that starts every data record.
inline constexpr long kKorRecordVersion = 1001;

// Writes the record version (a long).
void KorWriteRecordVersion(VQWriteFiler* filer);
// Reads the record version; true when it is 1001, so that the class's
// fields follow. Any other value, or no long at all, gives false.
bool KorReadRecordVersion(VQReadFiler* filer);

// Fills the seven class records and registers them with the framework, in
// the order CKorJzLine, CKorLine, KorLinkLineDicRecord, CKorNote,
// KorSysBreakLine, KorTkDicRecord, KorTkEntity. The module calls it once
// when it loads; a second call changes nothing.
void KorRegisterDataClasses();
// Withdraws the seven registrations, the last first. The records live in
// the module's memory, so the framework must not keep them once the module
// is unloaded: the module calls it before its memory goes away. A later
// KorRegisterDataClasses registers them afresh.
void KorUnregisterDataClasses();

// The number of radio networks (NetworkIndex 0 GSM ... 7 WLAN).
inline constexpr int kKorNetworkCount = 8;

// Medium (wall) line on a polyline: per network, in NetworkIndex order, the
// attenuation of the medium and an adjustment of it. Record: the version,
// then the two values of each network, GSM first.
class CKorJzLine : public VQDataEntity {
public:
    CKorJzLine();
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~CKorJzLine() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classCKorJzLine;

    // Gives the bound entity (SetSafeName first, entity closed) the medium
    // look when it is a polyline: layer "介质", colour 6, linetype scale
    // 1.0 and width 50.0 at every vertex. Other entities stay as they are.
    void ApplyLayer();

    double m_dMediumAtten[kKorNetworkCount];  // "介质衰减", 10.0
    double m_dAdjustAtten[kKorNetworkCount];  // "调整衰减", 0.0
};

// Cable link record in a named dictionary (dictionary name
// "KorLinkLineDicRecord", no key): the link and label data of a cable, in
// record order. Only the framework makes these, from stored records.
class KorLinkLineDicRecord : public VQDicSubRecord {
public:
    KorLinkLineDicRecord();
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorLinkLineDicRecord() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorLinkLineDicRecord;

    AcGePoint3d m_ptStart;        // written with flag 1
    AcGePoint3d m_ptEnd;          // written with flag 1
    AcDbObjectId m_idStartNote;
    AcDbObjectId m_idEndNote;
    int m_nStartPort = -1;
    int m_nEndPort = -1;
    AcDbObjectId m_idLabel;
    double m_dShowLength = -1.0;
    int m_bProportional = 1;
    double m_dScale = 1.1;
    double m_dFixLength = 5.0;
    int m_nDecimals = 0;
    int m_nLabelPos = 0;
    double m_dLabelDist = 0.0;
    int m_nLabelMode = 0;
    double m_dLength = 0.0;
    CString m_strTextStyle;
    double m_dTextSize = 750.0;
    CString m_strLabelText;
};

// System-diagram break line. Its record is empty: it writes and reads
// nothing, not even the version.
class KorSysBreakLine : public VQDataEntity {
public:
    KorSysBreakLine() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorSysBreakLine() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorSysBreakLine;
};

// Drawing-frame scale list, stored in the dictionary "KorDic" under the key
// "TkRecord". The constructor reads the working drawing's stored list, so
// once it returns both lists are filled (or empty) and index-aligned.
// Record: the version, the count (int), then per frame its id and scale.
class KorTkDicRecord : public VQDicSubRecord {
public:
    KorTkDicRecord();
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorTkDicRecord() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    // Appends the stored frames to the lists (it does not empty them).
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorTkDicRecord;

    AcDbObjectIdArray m_aFrameIds;    // frame block references, stored order
    AcGeDoubleArray m_aFrameScales;   // entry i is the scale of m_aFrameIds[i]
};

// Drawing-frame entity: one real value. Record: the version, the value.
class KorTkEntity : public VQDataEntity {
public:
    KorTkEntity() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorTkEntity() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorTkEntity;

    double m_dValue = 1.0;
};
