// Class records, factories and registration of the seven data classes, and
// the record convention (the fields and records of the medium line, the
// link record and the frame records are in kormedium.cpp, korlinkrecord.cpp
// and korframe.cpp). The records are registered from one function so
// that their order does not depend on the order in which the language
// builds the statics of different files.
#include "kor02/model/korclasses.h"

#include <iterator>
#include <new>

namespace {

bool g_registered = false;

// Fills a record's load-time fields as the framework expects them and
// hands it to the framework.
void registerClass(VQRuntimeClass& record, VQRuntimeClass* base, VQObject* (*factory)()) {
    record.m_pBaseClass = base;
    for (std::uintptr_t& word : record.m_reserved1) word = 0;
    record.m_pNextClass = _gPEndClass;
    for (std::uintptr_t& word : record.m_reserved2) word = 0;
    record.m_pfnCreateObject = factory;
    record.m_reserved3 = 0;
    VQClassInit init(&record);
}

// The records in registration order.
struct ClassEntry {
    VQRuntimeClass* record;
    VQRuntimeClass* base;
    VQObject* (*factory)();
};

const ClassEntry kClasses[] = {
    {&CKorJzLine::classCKorJzLine, &VQDataEntity::classVQDataEntity, &CKorJzLine::CreateObject},
    {&CKorLine::classCKorLine, &VQDataEntity::classVQDataEntity, &CKorLine::CreateObject},
    {&KorLinkLineDicRecord::classKorLinkLineDicRecord, &VQDicSubRecord::classVQDicSubRecord,
     &KorLinkLineDicRecord::CreateObject},
    {&CKorNote::classCKorNote, &VQDataEntity::classVQDataEntity, &CKorNote::CreateObject},
    {&KorSysBreakLine::classKorSysBreakLine, &VQDataEntity::classVQDataEntity, &KorSysBreakLine::CreateObject},
    {&KorTkDicRecord::classKorTkDicRecord, &VQDicSubRecord::classVQDicSubRecord, &KorTkDicRecord::CreateObject},
    {&KorTkEntity::classKorTkEntity, &VQDataEntity::classVQDataEntity, &KorTkEntity::CreateObject},
};

}  // namespace

void KorWriteRecordVersion(VQWriteFiler* filer) { filer->WriteItem(kKorRecordVersion); }

bool KorReadRecordVersion(VQReadFiler* filer) {
    long version = 0;
    return filer->ReadItem(version) == Acad::eOk && version == kKorRecordVersion;
}

void KorRegisterDataClasses() {
    if (g_registered) return;
    for (const ClassEntry& entry : kClasses) registerClass(*entry.record, entry.base, entry.factory);
    g_registered = true;
}

void KorUnregisterDataClasses() {
    if (!g_registered) return;
    for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it) VQClassWithdraw(it->record);
    g_registered = false;
}

// The class names are constant data; the other fields are filled when the
// classes are registered.
VQRuntimeClass CKorJzLine::classCKorJzLine = {L"CKorJzLine", L"VQDataEntity", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass CKorLine::classCKorLine = {L"CKorLine", L"VQDataEntity", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass KorLinkLineDicRecord::classKorLinkLineDicRecord = {
    L"KorLinkLineDicRecord", L"VQDicSubRecord", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass CKorNote::classCKorNote = {L"CKorNote", L"VQDataEntity", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass KorSysBreakLine::classKorSysBreakLine = {
    L"KorSysBreakLine", L"VQDataEntity", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass KorTkDicRecord::classKorTkDicRecord = {
    L"KorTkDicRecord", L"VQDicSubRecord", nullptr, {}, nullptr, {}, nullptr, 0};
VQRuntimeClass KorTkEntity::classKorTkEntity = {L"KorTkEntity", L"VQDataEntity", nullptr, {}, nullptr, {}, nullptr, 0};

// --- CKorJzLine ---

const VQRuntimeClass* CKorJzLine::GetRuntimeClass() const { return &classCKorJzLine; }
VQObject* CKorJzLine::CreateObject() { return new (std::nothrow) CKorJzLine(); }

// --- KorLinkLineDicRecord ---

const VQRuntimeClass* KorLinkLineDicRecord::GetRuntimeClass() const { return &classKorLinkLineDicRecord; }
VQObject* KorLinkLineDicRecord::CreateObject() { return new (std::nothrow) KorLinkLineDicRecord(); }

// --- KorSysBreakLine ---

const VQRuntimeClass* KorSysBreakLine::GetRuntimeClass() const { return &classKorSysBreakLine; }
VQObject* KorSysBreakLine::CreateObject() { return new (std::nothrow) KorSysBreakLine(); }

int KorSysBreakLine::WriteFields(VQWriteFiler*) { return RTNORM; }
int KorSysBreakLine::ReadFields(VQReadFiler*) { return RTNORM; }

// --- KorTkDicRecord ---

const VQRuntimeClass* KorTkDicRecord::GetRuntimeClass() const { return &classKorTkDicRecord; }
VQObject* KorTkDicRecord::CreateObject() { return new (std::nothrow) KorTkDicRecord(); }

// --- KorTkEntity ---

const VQRuntimeClass* KorTkEntity::GetRuntimeClass() const { return &classKorTkEntity; }
VQObject* KorTkEntity::CreateObject() { return new (std::nothrow) KorTkEntity(); }
