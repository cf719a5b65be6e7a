// Objects, entities and symbol-table records kept as their DXF groups.
#include "host/db/dbraw.h"

// --- Raw objects ---

ACRX_DEFINE_MEMBERS(AcDbRawObject, AcDbObject, L"")

AcDbRawObject::AcDbRawObject(std::wstring dxfType, AcDbDxfGroups groups)
    : m_type(std::move(dxfType)), m_groups(std::move(groups)) {}

// Needs the object open for write. If that check fails, its status is returned and the old groups
// stay in place.
Acad::ErrorStatus AcDbRawObject::setRawGroups(AcDbDxfGroups groups) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_groups = std::move(groups);
    return es;
}

// The base class reads its own groups first, so the loop keeps what is left in the filer, in input
// order. Swapping the two steps would put the object-level groups into m_groups.
Acad::ErrorStatus AcDbRawObject::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    AcDbDxfGroup g;
    while (filer->next(g)) m_groups.push_back(std::move(g));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRawObject::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroups(m_groups);
    return Acad::eOk;
}

// The cast is unchecked: target must itself be an AcDbRawObject.
void AcDbRawObject::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    auto* t = static_cast<AcDbRawObject*>(target);
    t->m_type = m_type;
    t->m_groups = m_groups;
}

// --- Raw entities ---

ACRX_DEFINE_MEMBERS(AcDbRawEntity, AcDbEntity, L"")

Acad::ErrorStatus AcDbRawEntity::transformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }

Acad::ErrorStatus AcDbRawEntity::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // Input without subclass markers (R12) may place the common entity
    // groups anywhere; they are taken wherever they stand, so that the
    // entity reads back the same once it is written with its markers.
    bool marked = false;
    // The base call has already moved the filer on, so the marker is looked for among the groups
    // before the current position.
    for (size_t i = 0; i < filer->position() && !marked; ++i)
        marked = filer->groups()[i].code == 100 && filer->groups()[i].text == "AcDbEntity";
    AcDbDxfGroup g;
    while (filer->next(g)) {
        // While no marker has been seen, a group that readEntityGroup accepts goes into the
        // entity's own fields and is not kept raw, so it is not written twice. The first group 100
        // ends this: from there on the same codes belong to a subclass and are kept.
        if (!marked && g.code != 100 && readEntityGroup(g)) continue;
        if (g.code == 100) marked = true;
        m_groups.push_back(std::move(g));
    }
    return Acad::eOk;
}

// The common entity groups go out first through the base class, then the raw ones, which matches
// the split made on reading.
Acad::ErrorStatus AcDbRawEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroups(m_groups);
    return Acad::eOk;
}

void AcDbRawEntity::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    auto* t = static_cast<AcDbRawEntity*>(target);
    t->m_type = m_type;
    t->m_groups = m_groups;
}

// The result comes from new and passes to the caller. It holds just the type name; its groups
// arrive later through dxfInFields.
AcDbObject* korNewRawObject(std::wstring_view dxfType, bool isEntity) {
    if (isEntity) return new AcDbRawEntity(std::wstring(dxfType));
    return new AcDbRawObject(std::wstring(dxfType), {});
}

// --- Raw symbol-table records ---

ACRX_DEFINE_MEMBERS(AcDbRawSymbolTableRecord, AcDbSymbolTableRecord, L"")

AcDbRawSymbolTableRecord::AcDbRawSymbolTableRecord(std::wstring recordType, AcDbDxfGroups groups)
    : m_type(std::move(recordType)), m_groups(std::move(groups)) {
    takeNameAndFlags();
}

// Copies the name and flags out of the raw groups, which keep them too. A group 70 that does not
// parse leaves m_flags unchanged.
void AcDbRawSymbolTableRecord::takeNameAndFlags() {
    for (const AcDbDxfGroup& g : m_groups) {
        std::int64_t v = 0;
        if (g.code == 2) m_name = AcDbDxfFiler::toWide(g);
        else if (g.code == 70 && AcDbDxfFiler::parseInt(g, v)) m_flags = static_cast<int>(v);
    }
}

// Keeps the name in two places in step: m_name through the base class, and the group 2 that
// dxfOutFields writes. A name the base refuses changes no group.
Acad::ErrorStatus AcDbRawSymbolTableRecord::setName(const wchar_t* name) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::setName(name);
    if (es != Acad::eOk) return es;
    // A scratch filer turns the name into a group in the form that writing uses.
    AcDbDxfFiler w(nullptr, 1021);
    w.writeString(2, m_name);
    const AcDbDxfGroup named = w.takeGroups().front();
    for (AcDbDxfGroup& g : m_groups) {
        if (g.code == 2) {
            g = named;
            return Acad::eOk;
        }
    }
    // A record that had no name group gets one at the end.
    m_groups.push_back(named);
    return Acad::eOk;
}

// Calls AcDbObject and not the direct base class, because name and flags are taken from the raw
// groups once all of them are in.
Acad::ErrorStatus AcDbRawSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    AcDbDxfGroup g;
    while (filer->next(g)) m_groups.push_back(std::move(g));
    takeNameAndFlags();
    return Acad::eOk;
}

// Name and flags go out as part of m_groups, so AcDbSymbolTableRecord is passed over here as well.
Acad::ErrorStatus AcDbRawSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroups(m_groups);
    return Acad::eOk;
}

void AcDbRawSymbolTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    auto* t = static_cast<AcDbRawSymbolTableRecord*>(target);
    t->m_type = m_type;
    t->m_groups = m_groups;
}
