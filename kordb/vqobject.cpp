// The class registry and the framework's own class records. The records of
// the framework's classes are defined and registered here, in one
// translation unit, so that their order is fixed.
#include "kordb/vqobject.h"

#include "kordb/vqentity.h"

#include <string>
#include <unordered_map>

VQRuntimeClass* _gPEndClass = nullptr;

namespace {

// Class name -> record, so that lookups do not depend on the list staying
// intact; the list itself is kept as the modules expect it.
std::unordered_map<std::wstring, const VQRuntimeClass*>& registry() {
    static std::unordered_map<std::wstring, const VQRuntimeClass*> map;
    return map;
}

bool inList(const VQRuntimeClass* record) {
    for (const VQRuntimeClass* p = _gPEndClass; p; p = p->m_pNextClass)
        if (p == record) return true;
    return false;
}

}  // namespace

VQClassInit::VQClassInit(VQRuntimeClass* record) {
    if (!record || !record->m_lpszClassName) return;
    if (!inList(record)) {
        record->m_pNextClass = _gPEndClass;
        _gPEndClass = record;
    }
    registry()[record->m_lpszClassName] = record;
}

void VQClassWithdraw(VQRuntimeClass* record) {
    if (!record || !inList(record)) return;
    VQRuntimeClass** link = &_gPEndClass;
    while (*link != record) link = &(*link)->m_pNextClass;
    *link = record->m_pNextClass;
    record->m_pNextClass = nullptr;
    if (!record->m_lpszClassName) return;
    auto& map = registry();
    const auto it = map.find(record->m_lpszClassName);
    if (it == map.end() || it->second != record) return;
    map.erase(it);
    // The list runs from the latest registration back, so the first match
    // is the one that registered last.
    for (const VQRuntimeClass* p = _gPEndClass; p; p = p->m_pNextClass) {
        if (p->m_lpszClassName && std::wstring_view(p->m_lpszClassName) == record->m_lpszClassName) {
            map[p->m_lpszClassName] = p;
            break;
        }
    }
}

const VQRuntimeClass* VQFindRuntimeClass(std::wstring_view className) {
    const auto& map = registry();
    const auto it = map.find(std::wstring(className));
    return it == map.end() ? nullptr : it->second;
}

bool VQRuntimeClass::IsDerivedFrom(const VQRuntimeClass* base) const {
    if (!base) return false;
    for (const VQRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == base) return true;
    return false;
}

VQObject* VQRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

int VQObject::IsKindOf(const VQRuntimeClass* cls) const {
    const VQRuntimeClass* mine = GetRuntimeClass();
    return mine && mine->IsDerivedFrom(cls) ? 1 : 0;
}

// The framework's records, bases first.
VQRuntimeClass VQObject::classVQObject = {L"VQObject", L"", nullptr, {0, 0, 0, 0}, nullptr, {0, 0}, nullptr, 0};
VQRuntimeClass VQAttObject::classVQAttObject = {
    L"VQAttObject", L"VQObject", &VQObject::classVQObject, {0, 0, 0, 0}, nullptr, {0, 0}, nullptr, 0};
VQRuntimeClass VQDefEntity::classVQDefEntity = {
    L"VQDefEntity", L"VQAttObject", &VQAttObject::classVQAttObject, {0, 0, 0, 0}, nullptr, {0, 0}, nullptr, 0};
VQRuntimeClass VQDataEntity::classVQDataEntity = {
    L"VQDataEntity", L"VQDefEntity", &VQDefEntity::classVQDefEntity, {0, 0, 0, 0}, nullptr, {0, 0}, nullptr, 0};
VQRuntimeClass VQDicSubRecord::classVQDicSubRecord = {
    L"VQDicSubRecord", L"VQAttObject", &VQAttObject::classVQAttObject, {0, 0, 0, 0}, nullptr, {0, 0}, nullptr, 0};

static const VQClassInit kInitVQObject(&VQObject::classVQObject);
static const VQClassInit kInitVQAttObject(&VQAttObject::classVQAttObject);
static const VQClassInit kInitVQDefEntity(&VQDefEntity::classVQDefEntity);
static const VQClassInit kInitVQDataEntity(&VQDataEntity::classVQDataEntity);
static const VQClassInit kInitVQDicSubRecord(&VQDicSubRecord::classVQDicSubRecord);

const VQRuntimeClass* VQObject::GetRuntimeClass() const { return &classVQObject; }
const VQRuntimeClass* VQAttObject::GetRuntimeClass() const { return &classVQAttObject; }
const VQRuntimeClass* VQDefEntity::GetRuntimeClass() const { return &classVQDefEntity; }
const VQRuntimeClass* VQDataEntity::GetRuntimeClass() const { return &classVQDataEntity; }
const VQRuntimeClass* VQDicSubRecord::GetRuntimeClass() const { return &classVQDicSubRecord; }
