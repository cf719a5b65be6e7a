// Dictionaries, xrecords and groups, with their DXF groups.
#include "host/db/dbdict.h"

#include "host/db/database.h"

#include <cwctype>
#include <map>

namespace {
std::wstring upperKey(std::wstring_view s) {
    std::wstring u(s);
    for (wchar_t& c : u) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return u;
}
}  // namespace

// --- Dictionary ---

ACRX_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, L"DICTIONARY")

bool AcDbDictionary::entryLive(const Entry& e) const {
    // An entry whose object is not loaded yet (a forward reference) counts as live.
    AcDbDatabase* db = e.id.database();
    const AcDbObject* obj = db ? db->objectPointer(e.id) : nullptr;
    return !obj || !obj->isErased();
}

int AcDbDictionary::findKey(std::wstring_view key) const {
    const auto it = m_index.find(upperKey(key));
    return it == m_index.end() ? -1 : it->second;
}

void AcDbDictionary::rebuildIndex() {
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(upperKey(m_entries[i].key), static_cast<int>(i));
}

Acad::ErrorStatus AcDbDictionary::getAt(const wchar_t* key, AcDbObjectId& id) const {
    id = AcDbObjectId();
    const int i = key ? findKey(key) : -1;
    if (i < 0 || !entryLive(m_entries[static_cast<size_t>(i)])) return Acad::eKeyNotFound;
    id = m_entries[static_cast<size_t>(i)].id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const wchar_t* key, AcDbObject*& obj, AcDb::OpenMode mode) const {
    obj = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getAt(key, id);
    return es != Acad::eOk ? es : acdbOpenAcDbObject(obj, id, mode);
}

bool AcDbDictionary::has(const wchar_t* key) const {
    AcDbObjectId id;
    return getAt(key, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId id) const {
    for (const Entry& e : m_entries)
        if (e.id == id && entryLive(e)) return true;
    return false;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, std::wstring& key) const {
    for (const Entry& e : m_entries) {
        if (e.id == id) {
            key = e.key;
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

int AcDbDictionary::numEntries() const {
    int n = 0;
    for (const Entry& e : m_entries)
        if (entryLive(e)) ++n;
    return n;
}

Acad::ErrorStatus AcDbDictionary::setAt(const wchar_t* key, AcDbObject* obj, AcDbObjectId& id) {
    if (!key || !*key) return Acad::eInvalidInput;
    if (!obj) return Acad::eNullObjectPointer;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (obj->objectId().isNull()) {
        const Acad::ErrorStatus es = db->addOwnedObject(id, obj, objectId());
        if (es != Acad::eOk) return es;
    } else {
        if (obj->database() != db) return Acad::eWrongDatabase;
        id = obj->objectId();
        obj->setOwnerId(objectId());
    }
    assertWriteEnabled();
    const int i = findKey(key);
    if (i >= 0) {
        Entry& e = m_entries[static_cast<size_t>(i)];
        const AcDbObjectId old = e.id;
        e.id = id;
        AcDbObject* oldObj = db->objectPointer(old);
        if (old != id && oldObj && oldObj->ownerId() == objectId() && !oldObj->isErased()) {
            AcDbObject* opened = nullptr;
            if (acdbOpenAcDbObject(opened, old, AcDb::kForWrite) == Acad::eOk) {
                opened->erase();
                opened->close();
            }
        }
        return Acad::eOk;
    }
    m_entries.push_back({key, id, m_hardOwner ? 360 : 350});
    m_index.emplace(upperKey(key), static_cast<int>(m_entries.size() - 1));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const wchar_t* key, AcDbObjectId& removedId) {
    const int i = key ? findKey(key) : -1;
    if (i < 0) return Acad::eKeyNotFound;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    removedId = m_entries[static_cast<size_t>(i)].id;
    m_entries.erase(m_entries.begin() + i);
    rebuildIndex();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const wchar_t* key) {
    AcDbObjectId id;
    return remove(key, id);
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
    std::wstring key;
    if (nameAt(id, key) != Acad::eOk) return Acad::eKeyNotFound;
    return remove(key.c_str());
}

Acad::ErrorStatus AcDbDictionary::setName(const wchar_t* oldKey, const wchar_t* newKey) {
    if (!newKey || !*newKey) return Acad::eInvalidInput;
    const int i = oldKey ? findKey(oldKey) : -1;
    if (i < 0) return Acad::eKeyNotFound;
    const int other = findKey(newKey);
    if (other >= 0 && other != i) return Acad::eDuplicateKey;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_entries[static_cast<size_t>(i)].key = newKey;
    rebuildIndex();
    return Acad::eOk;
}

AcDbDictionaryIterator* AcDbDictionary::newIterator() const { return new AcDbDictionaryIterator(this); }

Acad::ErrorStatus AcDbDictionary::setHardOwnership(bool hard) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_hardOwner = hard;
    m_hasHardOwnerGroup = true;
    for (Entry& e : m_entries) e.code = hard ? 360 : 350;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::setMergeStyle(AcDb::DuplicateRecordCloning style) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_mergeStyle = style;
    return es;
}

void AcDbDictionary::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    auto* t = static_cast<AcDbDictionary*>(target);
    t->m_hardOwner = m_hardOwner;
    t->m_hasHardOwnerGroup = m_hasHardOwnerGroup;
    t->m_mergeStyle = m_mergeStyle;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbDictionary") filer->next(g);
    std::wstring key;
    bool haveKey = false;
    while (filer->next(g)) {
        std::int64_t v = 0;
        if (g.code == 100) {
            // A subclass after the dictionary (ACDBDICTIONARYWDFLT): kept as read.
            m_unmodeled.push_back(g);
            while (filer->next(g)) m_unmodeled.push_back(g);
            break;
        }
        if (g.code == 3) {
            key = AcDbDxfFiler::toWide(g);
            haveKey = true;
        } else if ((g.code == 350 || g.code == 360) && haveKey) {
            const AcDbObjectId id = filer->resolveHandle(g);
            if (!id.isNull() && findKey(key) < 0) {
                m_entries.push_back({key, id, g.code});
                m_index.emplace(upperKey(key), static_cast<int>(m_entries.size() - 1));
            } else if (!id.isNull()) {
                filer->reportProblem("duplicate dictionary key \"" + korWideToUtf8(key) + "\" ignored");
            }
            haveKey = false;
        } else if (g.code == 280 && AcDbDxfFiler::parseInt(g, v)) {
            m_hardOwner = v != 0;
            m_hasHardOwnerGroup = true;
        } else if (g.code == 281 && AcDbDxfFiler::parseInt(g, v) && v >= 0 && v <= 5) {
            m_mergeStyle = static_cast<AcDb::DuplicateRecordCloning>(v);
        } else {
            m_unmodeled.push_back(g);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbDictionary");
    if (m_hasHardOwnerGroup) filer->writeInt(280, m_hardOwner ? 1 : 0);
    filer->writeInt(281, m_mergeStyle);
    AcDbDxfGroups trailing;
    for (const AcDbDxfGroup& g : m_unmodeled) {
        if (!trailing.empty() || g.code == 100) trailing.push_back(g);
        else filer->writeGroup(g.code, g.text);
    }
    for (const Entry& e : m_entries) {
        AcDbDatabase* db = e.id.database();
        const AcDbObject* obj = db ? db->objectPointer(e.id) : nullptr;
        if (!obj || obj->isErased()) continue;  // dangling or erased entries are not written
        filer->writeString(3, e.key);
        filer->writeObjectId(e.code, e.id);
    }
    filer->writeGroups(trailing);
    return Acad::eOk;
}

AcDbDictionaryIterator::AcDbDictionaryIterator(const AcDbDictionary* dict) : m_entries(dict->m_entries) {
    skipDead();
}

void AcDbDictionaryIterator::skipDead() {
    while (m_pos < m_entries.size() && !m_entries[m_pos].id.isValid()) ++m_pos;
}

bool AcDbDictionaryIterator::done() const { return m_pos >= m_entries.size(); }

bool AcDbDictionaryIterator::next() {
    if (done()) return false;
    ++m_pos;
    skipDead();
    return !done();
}

const wchar_t* AcDbDictionaryIterator::name() const { return done() ? L"" : m_entries[m_pos].key.c_str(); }
AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : m_entries[m_pos].id; }

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) const {
    obj = nullptr;
    if (done()) return Acad::eInvalidIndex;
    return acdbOpenAcDbObject(obj, m_entries[m_pos].id, mode);
}

// --- Xrecord ---

ACRX_DEFINE_MEMBERS(AcDbXrecord, AcDbObject, L"XRECORD")

Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** chain) const {
    if (!chain) return Acad::eInvalidInput;
    *chain = korGroupsToRb(m_data);
    return Acad::eOk;
}

resbuf* AcDbXrecord::rbChain() const { return korGroupsToRb(m_data); }

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf* chain) {
    AcDbDxfGroups data;
    Acad::ErrorStatus es = korRbToGroups(chain, data);
    if (es != Acad::eOk) return es;
    for (const AcDbDxfGroup& g : data)
        if (g.code == 5 || g.code == 100 || g.code == 102 || g.code >= 1000) return Acad::eInvalidInput;
    es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_data = std::move(data);
    return Acad::eOk;
}

void AcDbXrecord::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    auto* t = static_cast<AcDbXrecord*>(target);
    t->m_cloning = m_cloning;
    t->m_hasCloning = m_hasCloning;
    t->m_data = m_data;
}

Acad::ErrorStatus AcDbXrecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbXrecord") filer->next(g);
    p = filer->peek();
    std::int64_t v = 0;
    if (p && p->code == 280 && AcDbDxfFiler::parseInt(*p, v)) {
        filer->next(g);
        m_cloning = static_cast<int>(v);
        m_hasCloning = true;
    }
    while (filer->next(g)) m_data.push_back(g);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbXrecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbXrecord");
    filer->writeInt(280, m_cloning);
    filer->writeGroups(m_data);
    return Acad::eOk;
}

// --- Group ---

ACRX_DEFINE_MEMBERS(AcDbGroup, AcDbObject, L"GROUP")

AcDbGroup::AcDbGroup(const wchar_t* description, bool selectable)
    : m_description(description ? description : L""), m_selectable(selectable) {}

std::wstring AcDbGroup::name() const {
    AcDbDatabase* db = database();
    const auto* dict = db ? AcDbDictionary::cast(db->objectPointer(ownerId())) : nullptr;
    std::wstring key;
    if (dict) dict->nameAt(objectId(), key);
    return key;
}

Acad::ErrorStatus AcDbGroup::setName(const wchar_t* name) {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    AcDbDictionary* dict = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(dict, ownerId(), AcDb::kForWrite);
    if (es != Acad::eOk) return es;
    es = dict->setName(this->name().c_str(), name);
    dict->close();
    return es;
}

Acad::ErrorStatus AcDbGroup::setDescription(const wchar_t* text) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_description = text ? text : L"";
    return es;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_selectable = selectable;
    return es;
}

Acad::ErrorStatus AcDbGroup::setAnonymous() {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_anonymous = true;
    return es;
}

Acad::ErrorStatus AcDbGroup::checkMember(AcDbObjectId id) const {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    if (id.database() != db || !AcDbEntity::cast(db->objectPointer(id)) || !id.isValid()) return Acad::eInvalidInput;
    if (m_members.contains(id)) return Acad::eDuplicateKey;
    return Acad::eOk;
}

// The group follows its members as their persistent reactor. The member is
// changed directly, not opened: membership is not a change of the member.
void AcDbGroup::linkMember(AcDbObjectId id, bool add) const {
    AcDbDatabase* db = database();
    AcDbObject* member = db ? db->objectPointer(id) : nullptr;
    if (!member) return;
    if (add) member->addPersistentReactor(objectId());
    else member->removePersistentReactor(objectId());
}

Acad::ErrorStatus AcDbGroup::insertAt(int index, AcDbObjectId id) {
    if (index < 0 || index > m_members.length()) return Acad::eInvalidIndex;
    Acad::ErrorStatus es = checkMember(id);
    if (es != Acad::eOk) return es;
    es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_members.insertAt(index, id);
    linkMember(id, true);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) { return insertAt(m_members.length(), id); }

Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
    for (const AcDbObjectId& id : ids) {
        const Acad::ErrorStatus es = checkMember(id);
        if (es != Acad::eOk) return es;
    }
    for (const AcDbObjectId& id : ids) {
        const Acad::ErrorStatus es = append(id);
        if (es != Acad::eOk) return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
    const int i = m_members.find(id);
    if (i < 0) return Acad::eNotInGroup;
    return removeAt(i);
}

Acad::ErrorStatus AcDbGroup::removeAt(int index) {
    if (index < 0 || index >= m_members.length()) return Acad::eInvalidIndex;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    const AcDbObjectId id = m_members[index];
    m_members.removeAt(index);
    linkMember(id, false);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::clear() {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    for (const AcDbObjectId& id : m_members) linkMember(id, false);
    m_members.removeAll();
    return Acad::eOk;
}

bool AcDbGroup::has(const AcDbEntity* ent) const { return ent && has(ent->objectId()); }
bool AcDbGroup::has(AcDbObjectId id) const { return !id.isNull() && m_members.contains(id) && id.isValid(); }

int AcDbGroup::numEntities() const {
    int n = 0;
    for (const AcDbObjectId& id : m_members)
        if (id.isValid()) ++n;
    return n;
}

int AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
    ids.removeAll();
    for (const AcDbObjectId& id : m_members)
        if (id.isValid()) ids.append(id);
    return ids.length();
}

void AcDbGroup::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    auto* t = static_cast<AcDbGroup*>(target);
    t->m_description = m_description;
    t->m_selectable = m_selectable;
    t->m_anonymous = m_anonymous;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbGroup::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbGroup") filer->next(g);
    while (filer->next(g)) {
        std::int64_t v = 0;
        if (g.code == 300) {
            m_description = AcDbDxfFiler::toWide(g);
        } else if (g.code == 70 && AcDbDxfFiler::parseInt(g, v)) {
            m_anonymous = v != 0;
        } else if (g.code == 71 && AcDbDxfFiler::parseInt(g, v)) {
            m_selectable = v != 0;
        } else if (g.code == 340) {
            const AcDbObjectId id = filer->resolveHandle(g);
            if (!id.isNull() && !m_members.contains(id)) m_members.append(id);
        } else {
            m_unmodeled.push_back(g);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbGroup");
    filer->writeString(300, m_description);
    filer->writeInt(70, m_anonymous ? 1 : 0);
    filer->writeInt(71, m_selectable ? 1 : 0);
    filer->writeGroups(m_unmodeled);
    for (const AcDbObjectId& id : m_members)
        if (id.isValid()) filer->writeObjectId(340, id);
    return Acad::eOk;
}

AcDbObjectId korAddUnnamedGroup(AcDbDatabase* db, const wchar_t* description, bool selectable,
                                const AcDbObjectIdArray& members) {
    AcDbDictionary* dict = nullptr;
    if (!db || db->getGroupDictionary(dict, AcDb::kForWrite) != Acad::eOk || !dict) return AcDbObjectId::kNull;
    // Names run *A1, *A2, ...; the search for a free one starts after the
    // last name this session gave in that dictionary, so adding n groups
    // does not cost n squared lookups. A name taken meanwhile (a group read
    // or pasted in) is still skipped.
    static std::map<AcDbObjectId, int> nextNumber;
    int& next = nextNumber[dict->objectId()];
    if (next < 1) next = 1;
    std::wstring key;
    for (;; ++next) {
        key = L"*A" + std::to_wstring(next);
        if (!dict->has(key.c_str())) break;
    }
    ++next;
    auto* group = new AcDbGroup(description, selectable);
    AcDbObjectId groupId;
    if (dict->setAt(key.c_str(), group, groupId) != Acad::eOk) {
        delete group;
        dict->close();
        return AcDbObjectId::kNull;
    }
    dict->close();
    group->setAnonymous();
    for (const AcDbObjectId& m : members) group->append(m);
    group->close();
    return groupId;
}
