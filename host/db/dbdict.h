// Dictionaries (named entries in insertion order, the named-object
// dictionary and its nested dictionaries), xrecords (data as result-buffer
// chains) and groups (ordered entity sets named by the ACAD_GROUP dictionary).
#pragma once

#include "host/db/database.h"
#include "host/db/dbmain.h"
#include "host/db/resbuf.h"

#include <string>
#include <unordered_map>

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDictionary)

    // Lookups, case-insensitive; eKeyNotFound when absent or erased.
    Acad::ErrorStatus getAt(const wchar_t* key, AcDbObjectId& id) const;
    Acad::ErrorStatus getAt(const wchar_t* key, AcDbObject*& obj, AcDb::OpenMode mode) const;
    bool has(const wchar_t* key) const;
    bool has(AcDbObjectId id) const;
    // The key of an entry; eKeyNotFound when the object is not an entry.
    Acad::ErrorStatus nameAt(AcDbObjectId id, std::wstring& key) const;
    int numEntries() const;

    // Adds or replaces an entry. An object not yet in the database is added
    // to this dictionary's database (and left open for write: the caller
    // closes it); this dictionary becomes its owner. A replaced entry's object
    // owned by this dictionary is erased. The dictionary must be open for
    // write; eInvalidInput for an empty key.
    Acad::ErrorStatus setAt(const wchar_t* key, AcDbObject* obj, AcDbObjectId& id);
    // Removes an entry without erasing its object.
    Acad::ErrorStatus remove(const wchar_t* key);
    Acad::ErrorStatus remove(const wchar_t* key, AcDbObjectId& removedId);
    Acad::ErrorStatus remove(AcDbObjectId id);
    // Renames an entry; eDuplicateKey when the new key is taken.
    Acad::ErrorStatus setName(const wchar_t* oldKey, const wchar_t* newKey);

    // Entries in insertion order, erased objects skipped. The caller deletes it.
    AcDbDictionaryIterator* newIterator() const;

    // Whether entries are hard-owned (written with 360 instead of 350).
    bool isHardOwner() const { return m_hardOwner; }
    Acad::ErrorStatus setHardOwnership(bool hard);
    // Duplicate-record cloning (DXF 281).
    AcDb::DuplicateRecordCloning mergeStyle() const { return m_mergeStyle; }
    Acad::ErrorStatus setMergeStyle(AcDb::DuplicateRecordCloning style);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    friend class AcDbDictionaryIterator;
    struct Entry {
        std::wstring key;
        AcDbObjectId id;
        int code = 350;  // 350 soft, 360 hard owner
    };
    int findKey(std::wstring_view key) const;
    bool entryLive(const Entry& e) const;
    void rebuildIndex();
    std::vector<Entry> m_entries;
    std::unordered_map<std::wstring, int> m_index;  // upper-case key -> entry
    bool m_hardOwner = false;
    bool m_hasHardOwnerGroup = false;
    AcDb::DuplicateRecordCloning m_mergeStyle = AcDb::kDrcIgnore;
    AcDbDxfGroups m_unmodeled;
};

class AcDbDictionaryIterator {
public:
    bool done() const;
    bool next();  // false when it moves past the last entry
    const wchar_t* name() const;
    AcDbObjectId objectId() const;
    Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode) const;

private:
    friend class AcDbDictionary;
    explicit AcDbDictionaryIterator(const AcDbDictionary* dict);
    void skipDead();
    std::vector<AcDbDictionary::Entry> m_entries;  // a snapshot: safe when the dictionary changes
    size_t m_pos = 0;
};

// An object holding arbitrary data groups (DXF "XRECORD").
class AcDbXrecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbXrecord)

    // A copy of the data as a chain (null when empty) that the caller frees.
    Acad::ErrorStatus rbChain(resbuf** chain) const;
    resbuf* rbChain() const;
    // Replaces the data; eInvalidInput for a node type that cannot be stored.
    Acad::ErrorStatus setFromRbChain(const resbuf* chain);
    // The data as DXF groups.
    const AcDbDxfGroups& dataGroups() const { return m_data; }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    int m_cloning = 1;
    bool m_hasCloning = false;
    AcDbDxfGroups m_data;
};

// An ordered set of entities. Its name is its key in the group dictionary.
// A group is a persistent reactor of each member; adding or removing members
// changes the group only, not the members (no objectModified for them).
class AcDbGroup : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbGroup)
    AcDbGroup() = default;
    explicit AcDbGroup(const wchar_t* description, bool selectable = true);

    // The key of this group in its owner dictionary (empty when not named).
    std::wstring name() const;
    Acad::ErrorStatus getName(std::wstring& name) const { name = this->name(); return Acad::eOk; }
    // Renames the group in its dictionary.
    Acad::ErrorStatus setName(const wchar_t* name);
    const wchar_t* description() const { return m_description.c_str(); }
    Acad::ErrorStatus setDescription(const wchar_t* text);
    bool isSelectable() const { return m_selectable; }
    Acad::ErrorStatus setSelectable(bool selectable);
    bool isAnonymous() const { return m_anonymous; }
    Acad::ErrorStatus setAnonymous();

    // Members. append/insertAt: eDuplicateKey when already a member,
    // eInvalidInput for an id that names no entity of the group's database.
    Acad::ErrorStatus append(AcDbObjectId id);
    Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
    Acad::ErrorStatus insertAt(int index, AcDbObjectId id);
    Acad::ErrorStatus remove(AcDbObjectId id);  // eNotInGroup when not a member
    Acad::ErrorStatus removeAt(int index);
    Acad::ErrorStatus clear();
    bool has(const AcDbEntity* ent) const;
    bool has(AcDbObjectId id) const;
    // Live members in order.
    int numEntities() const;
    int allEntityIds(AcDbObjectIdArray& ids) const;
    // Every member id as stored, erased ones included.
    const AcDbObjectIdArray& memberIds() const { return m_members; }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    Acad::ErrorStatus checkMember(AcDbObjectId id) const;
    void linkMember(AcDbObjectId id, bool add) const;
    std::wstring m_description;
    bool m_selectable = true;
    bool m_anonymous = false;
    AcDbObjectIdArray m_members;
    AcDbDxfGroups m_unmodeled;
};

// Adds a new unnamed group of the members to the database's group
// dictionary under the first free key of "*A1", "*A2" ...; the null id when
// the dictionary cannot be opened or takes no new entry.
AcDbObjectId korAddUnnamedGroup(AcDbDatabase* db, const wchar_t* description, bool selectable,
                                const AcDbObjectIdArray& members);
