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

// Medium (wall) line on a polyline.
class CKorJzLine : public VQDataEntity {
public:
    CKorJzLine() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~CKorJzLine() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classCKorJzLine;
};

// Cable link record in a named dictionary.
class KorLinkLineDicRecord : public VQDicSubRecord {
public:
    KorLinkLineDicRecord() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorLinkLineDicRecord() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorLinkLineDicRecord;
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

// Drawing-frame scale list in a named dictionary.
class KorTkDicRecord : public VQDicSubRecord {
public:
    KorTkDicRecord() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorTkDicRecord() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorTkDicRecord;
};

// Drawing-frame entity.
class KorTkEntity : public VQDataEntity {
public:
    KorTkEntity() = default;
    const VQRuntimeClass* GetRuntimeClass() const override;
    ~KorTkEntity() override = default;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    static VQObject* CreateObject();
    static VQRuntimeClass classKorTkEntity;
};
