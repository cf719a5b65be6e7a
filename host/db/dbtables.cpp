// Symbol tables and records: lookups, adding, iteration, block contents, the
// BLOCK/ENDBLK objects, the record classes' DXF groups and linetype files.
#include "host/db/dbtables.h"

#include "host/db/dbraw.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// Angles are radians in memory and degrees in the DXF groups. Reading divides by this factor and
// writing multiplies by it, so 45 in a file is held as about 0.785.
constexpr double kDegrees = 180.0 / kge::kPi;

// Parses into 64 bits first, so a number beyond the int range is refused instead of being cut
// down: 4294967297 fails rather than turning into 1. On failure v is not touched, so a field
// passed in directly keeps its earlier value and the caller can keep the group as it was read.
bool readInt(const AcDbDxfGroup& g, int& v) {
    std::int64_t i = 0;
    if (!AcDbDxfFiler::parseInt(g, i) || i < INT32_MIN || i > INT32_MAX) return false;
    v = static_cast<int>(i);
    return true;
}

bool readReal(const AcDbDxfGroup& g, double& v) { return AcDbDxfFiler::parseReal(g, v); }
}  // namespace

// --- Records ---

ACRX_DEFINE_ABSTRACT_MEMBERS(AcDbSymbolTableRecord, AcDbObject)

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const wchar_t* name) {
    if (!name || !korIsValidSymbolName(name)) return Acad::eInvalidInput;
    if (AcDbDatabase* db = database()) {
        // The duplicate check needs an owning table, so a record that has not been added yet
        // passes here and is checked by AcDbSymbolTable::add instead. Erased records do not block
        // a name, since getAt passes over them. Comparing the id found with this record's own lets
        // a record be given the name it already has.
        if (const auto* table = AcDbSymbolTable::cast(db->objectPointer(ownerId()))) {
            AcDbObjectId other;
            if (table->getAt(name, other) == Acad::eOk && other != objectId()) return Acad::eDuplicateRecordName;
        }
    }
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_name = name;
    return Acad::eOk;
}

// Replaces the whole flag word (group 70). Callers that change a single bit, such as the layer's
// freeze and lock setters, have to pass the other bits along.
Acad::ErrorStatus AcDbSymbolTableRecord::setFlags(int flags) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    m_flags = flags;
    return Acad::eOk;
}

// The copy overrides here follow one pattern: the base class copies its part first, then the class
// adds its own fields. The cast is unchecked, so the target must be of the same class as the
// source. A new field has to be added to its class's override, or copies lose it.
void AcDbSymbolTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    auto* t = static_cast<AcDbSymbolTableRecord*>(target);
    t->m_name = m_name;
    t->m_flags = m_flags;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // The marker is peeked at before it is taken, so when it is absent the next group stays in the
    // filer for the derived class to read.
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbSymbolTableRecord") filer->next(g);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbSymbolTableRecord");
    return Acad::eOk;
}

// The reading loop shared by the record classes. It takes the name (2) and the flags (70) itself,
// so handle never sees those codes. A group for which handle returns false goes to unmodeled in
// the order it arrived, and dxfOutFields writes it back from there. A handler must therefore
// return true only for a group whose value it has stored or can rebuild.
void AcDbSymbolTableRecord::readSegment(AcDbDxfFiler* filer, const char* marker,
                                        const std::function<bool(const AcDbDxfGroup&)>& handle,
                                        AcDbDxfGroups& unmodeled) {
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == marker) filer->next(g);
    while (filer->next(g)) {
        if (g.code == 2) {
            m_name = AcDbDxfFiler::toWide(g);
        } else if (g.code == 70) {
            if (!readInt(g, m_flags)) unmodeled.push_back(g);
        } else if (!handle(g)) {
            unmodeled.push_back(g);
        }
    }
}

// Opens the class segment for layers, linetypes, text styles and registered applications. Block
// table records write these groups themselves, because their layout id (340) stands between the
// name and the flags.
void AcDbSymbolTableRecord::writeSegmentStart(AcDbDxfFiler* filer, const char* marker) const {
    filer->writeGroup(100, marker);
    filer->writeString(2, m_name);
    filer->writeInt(70, m_flags);
}

// --- Block table records ---

ACRX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, L"BLOCK_RECORD")

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;

// Takes an entity in one of two states. One with a null id is new and is added to the database
// with this record as its owner. One that already has an id is only linked: it must belong to the
// same database and not yet have a place in a block. In both cases the id is then appended to the
// end of m_entities, so list order is the order of appending.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent) {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    if (!ent) return Acad::eNullEntityPointer;
    // Tested before anything is changed, so a record not open for write leaves both the entity and
    // the list as they were. It is also why the result of assertWriteEnabled at the end can be
    // ignored.
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (ent->objectId().isNull()) {
        const Acad::ErrorStatus es = db->addOwnedObject(id, ent, objectId());
        if (es != Acad::eOk) return es;
    } else {
        if (ent->database() != db) return Acad::eWrongDatabase;
        if (db->entityOrder(ent->objectId()) >= 0) return Acad::eAlreadyInDb;
        ent->setOwnerId(objectId());
        id = ent->objectId();
    }
    m_entities.append(id);
    db->noteEntityAppended(id);
    assertWriteEnabled();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* ent) {
    AcDbObjectId id;
    return appendAcDbEntity(id, ent);
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const {
    // The iterator is allocated here and belongs to the caller, who deletes it. It is given the
    // block's id rather than a pointer to this record.
    it = new AcDbBlockTableRecordIterator(objectId(), atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& p) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_origin = p;
    return es;
}

Acad::ErrorStatus AcDbBlockTableRecord::setBlockFlags(int flags) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_blockFlags = flags;
    return es;
}

// Bit 2 of the block flags answers at once, without looking at the entities. When it is not set,
// the entities are searched for a live ATTDEF, which covers a block whose flags were never updated
// after one was appended. That search is linear in the size of the block.
bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
    if (m_blockFlags & 2) return true;
    AcDbDatabase* db = database();
    if (!db) return false;
    for (const AcDbObjectId& id : m_entities) {
        const AcDbObject* obj = db->objectPointer(id);
        if (obj && !obj->isErased() && std::wstring_view(obj->isA()->dxfName()) == L"ATTDEF") return true;
    }
    return false;
}

bool AcDbBlockTableRecord::isLayout() const {
    // A layout id is enough by itself; otherwise the name decides. Model space must match in full,
    // while paper space matches on its first 12 characters, the length of "*Paper_Space", so that
    // numbered ones such as "*Paper_Space0" count too.
    return !m_layoutId.isNull() || korNameEquals(m_name, L"*Model_Space") ||
           (m_name.size() >= 12 && korNameEquals(std::wstring_view(m_name).substr(0, 12), L"*Paper_Space"));
}

Acad::ErrorStatus AcDbBlockTableRecord::setLayoutId(AcDbObjectId id) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_layoutId = id;
    return es;
}

Acad::ErrorStatus AcDbBlockTableRecord::setPathName(const wchar_t* path) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    // A null path is stored as an empty string, so m_pathName can be set back to empty by passing
    // null. setComments does the same.
    if (es == Acad::eOk) m_pathName = path ? path : L"";
    return es;
}

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const wchar_t* text) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_comments = text ? text : L"";
    return es;
}

// Erases a BLOCK/ENDBLK object that another one replaces.
static void eraseReplaced(AcDbObjectId old, AcDbObjectId replacement) {
    // Setting the same object again must not erase it, hence the comparison with the replacement.
    // If the old object cannot be opened for write it is left as it is and the replacement still
    // goes ahead.
    if (old.isNull() || old == replacement) return;
    AcDbObject* obj = nullptr;
    if (acdbOpenAcDbObject(obj, old, AcDb::kForWrite) == Acad::eOk) {
        obj->erase();
        obj->close();
    }
}

// Links the BLOCK object and takes over the data it read from the file. From then on the record
// holds the values that count: AcDbBlockBegin::dxfOutFields asks the record for them. The object
// must already be in this record's database, since it is looked up by id.
Acad::ErrorStatus AcDbBlockTableRecord::setBlockBegin(AcDbObjectId id) {
    AcDbDatabase* db = database();
    const auto* begin = db ? AcDbBlockBegin::cast(db->objectPointer(id)) : nullptr;
    if (!begin) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    // Must come before m_begin is overwritten, because m_begin holds the id of the object to
    // erase.
    eraseReplaced(m_begin, id);
    m_begin = id;
    // A name the record already has wins over the one in BLOCK. The origin, flags, path and
    // comments are overwritten without such a test.
    if (m_name.empty()) m_name = begin->readName();
    m_origin = begin->readOrigin();
    m_blockFlags = begin->readFlags();
    m_pathName = begin->readPathName();
    m_comments = begin->readComments();
    return Acad::eOk;
}

// Works like setBlockBegin, except that ENDBLK has no values to hand over, so only the link
// changes.
Acad::ErrorStatus AcDbBlockTableRecord::setBlockEnd(AcDbObjectId id) {
    AcDbDatabase* db = database();
    if (!db || !AcDbBlockEnd::cast(db->objectPointer(id))) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    eraseReplaced(m_end, id);
    m_end = id;
    return Acad::eOk;
}

// Creates only what is missing, so calling it again on a record that has both objects changes
// nothing. The record must already be in a database, because both objects are added there with
// this record's id as their owner. AcDbSymbolTable::add calls it for new block records, but not
// for those it merely links.
Acad::ErrorStatus AcDbBlockTableRecord::createBlockBeginEnd() {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk) return es;
    if (m_begin.isNull()) {
        auto* begin = new AcDbBlockBegin();
        db->addOwnedObject(m_begin, begin, objectId());
        begin->close();
    }
    if (m_end.isNull()) {
        auto* end = new AcDbBlockEnd();
        db->addOwnedObject(m_end, end, objectId());
        end->close();
    }
    return Acad::eOk;
}

void AcDbBlockTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    // The entity list, the BLOCK and ENDBLK ids and the layout id are not copied. They name
    // objects that go with the source record, and a copy holding them would share those objects
    // with it.
    auto* t = static_cast<AcDbBlockTableRecord*>(target);
    t->m_origin = m_origin;
    t->m_blockFlags = m_blockFlags;
    t->m_pathName = m_pathName;
    t->m_comments = m_comments;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // readSegment deals with the name and the flags, which leaves the layout id (340) as the one
    // group handled here. The rest is kept in m_unmodeled.
    readSegment(filer, "AcDbBlockTableRecord", [&](const AcDbDxfGroup& g) {
        if (g.code != 340) return false;
        m_layoutId = filer->resolveHandle(g);
        return true;
    }, m_unmodeled);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbBlockTableRecord");
    filer->writeString(2, m_name);
    // A record without a layout writes no 340 at all, rather than a null handle.
    if (!m_layoutId.isNull()) filer->writeObjectId(340, m_layoutId);
    filer->writeInt(70, m_flags);
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

// --- Id list cursor ---

namespace kdb {

// Moves the index on until it stands on an entry that is not deleted or has run off either end. In
// a list A, B, C with B deleted, an index of 1 becomes 2 going forward and 0 going backward. The
// direction must match that of the move just made, or the cursor would return to where it came
// from. With skipDeleted false the index stays put.
void IdListCursor::skip(bool forward, bool skipDeleted) {
    const AcDbObjectIdArray* ids = list();
    if (!ids || !skipDeleted) return;
    while (m_index >= 0 && m_index < ids->length() && m_deleted((*ids)[m_index])) m_index += forward ? 1 : -1;
}

// Starting at the end of an empty list gives index -1, and starting at its beginning gives 0 with
// length 0. done() treats both as finished, so an empty list needs no case of its own.
void IdListCursor::start(bool atBeginning, bool skipDeleted) {
    const AcDbObjectIdArray* ids = list();
    m_index = atBeginning ? 0 : (ids ? ids->length() - 1 : -1);
    skip(atBeginning, skipDeleted);
}

// Asks for the list again on each call instead of remembering its length. A list that has become
// shorter or is no longer there therefore ends the iteration rather than being read past its end.
bool IdListCursor::done() const {
    const AcDbObjectIdArray* ids = list();
    return !ids || m_index < 0 || m_index >= ids->length();
}

// Does nothing once the cursor is done. A cursor that has run off the end does not come back by
// stepping the other way; it takes start or a successful seek.
void IdListCursor::step(bool forward, bool skipDeleted) {
    if (done()) return;
    m_index += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

Acad::ErrorStatus IdListCursor::getId(AcDbObjectId& id) const {
    if (done()) return Acad::eInvalidIndex;
    id = (*list())[m_index];
    return Acad::eOk;
}

// Places the cursor on the id even if that entry is deleted, since skip is not called here. When
// the id is not in the list the position stays as it was.
Acad::ErrorStatus IdListCursor::seek(AcDbObjectId id) {
    const AcDbObjectIdArray* ids = list();
    const int i = ids ? ids->find(id) : -1;
    if (i < 0) return Acad::eKeyNotFound;
    m_index = i;
    return Acad::eOk;
}

}  // namespace kdb

// --- Block iterator ---

namespace {
// The list function given to the cursor: it finds the block from its id and returns a pointer to
// the record's own list, not a copy. Null, for an id without a database or one that is not a block
// table record, makes the cursor report that it is done.
const AcDbObjectIdArray* blockEntities(AcDbObjectId block) {
    AcDbDatabase* db = block.database();
    const auto* btr = db ? AcDbBlockTableRecord::cast(db->objectPointer(block)) : nullptr;
    return btr ? &btr->entityIds() : nullptr;
}

bool isErasedEntity(AcDbObjectId id) { return id.isErased(); }
}  // namespace

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(AcDbObjectId block, bool atBeginning, bool skipDeleted)
    : m_cursor(block, blockEntities, isErasedEntity) {
    start(atBeginning, skipDeleted);
}

// Sets ent to null before anything can fail, so a finished iterator gives a null pointer along
// with the error. An iterator that does not skip deleted entities can stand on an erased one, and
// openErased is passed on for that case.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErased) const {
    ent = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getEntityId(id);
    return es != Acad::eOk ? es : acdbOpenAcDbEntity(ent, id, mode, openErased);
}

// --- BLOCK / ENDBLK ---

ACRX_DEFINE_MEMBERS(AcDbBlockBegin, AcDbEntity, L"BLOCK")
ACRX_DEFINE_MEMBERS(AcDbBlockEnd, AcDbEntity, L"ENDBLK")

Acad::ErrorStatus AcDbBlockBegin::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbBlockBegin") filer->next(g);
    while (filer->next(g)) {
        bool ok = true;
        switch (g.code) {
        case 2: m_name = AcDbDxfFiler::toWide(g); break;
        // Group 3 carries the name a second time. It is used only while no name has been read, and
        // a group 2 that comes later still replaces it.
        case 3: if (m_name.empty()) m_name = AcDbDxfFiler::toWide(g); break;
        case 70: ok = readInt(g, m_flags); break;
        case 10: ok = readReal(g, m_origin.x); break;
        case 20: ok = readReal(g, m_origin.y); break;
        case 30: ok = readReal(g, m_origin.z); break;
        case 1: m_pathName = AcDbDxfFiler::toWide(g); break;
        case 4: m_comments = AcDbDxfFiler::toWide(g); break;
        // Groups that are not specific to BLOCK are offered to the entity base class. What that
        // refuses, along with a number above that could not be read, is kept in m_unmodeled.
        default: ok = readEntityGroup(g); break;
        }
        if (!ok) m_unmodeled.push_back(g);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockBegin::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    AcDbDatabase* db = database();
    // When the owner is a block table record its values are written, because setters such as
    // setOrigin and setBlockFlags change the record and not this object. The fields read by
    // dxfInFields serve only when there is no such owner.
    const auto* btr = db ? AcDbBlockTableRecord::cast(db->objectPointer(ownerId())) : nullptr;
    const std::wstring name = btr ? std::wstring(btr->name()) : m_name;
    filer->writeGroup(100, "AcDbBlockBegin");
    filer->writeString(2, name);
    filer->writeInt(70, btr ? btr->blockFlags() : m_flags);
    filer->writePoint(10, btr ? btr->origin() : m_origin);
    // The same name is written under both 2 and 3, matching the two groups that dxfInFields
    // accepts.
    filer->writeString(3, name);
    filer->writeString(1, btr ? std::wstring(btr->pathName()) : m_pathName);
    const std::wstring comments = btr ? std::wstring(btr->comments()) : m_comments;
    if (!comments.empty()) filer->writeString(4, comments);
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

void AcDbBlockBegin::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    auto* t = static_cast<AcDbBlockBegin*>(target);
    t->m_name = m_name;
    t->m_pathName = m_pathName;
    t->m_comments = m_comments;
    t->m_origin = m_origin;
    t->m_flags = m_flags;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbBlockEnd::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    if (p && p->code == 100 && p->text == "AcDbBlockEnd") filer->next(g);
    while (filer->next(g))
        if (!readEntityGroup(g)) m_unmodeled.push_back(g);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockEnd::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbBlockEnd");
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

void AcDbBlockEnd::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    static_cast<AcDbBlockEnd*>(target)->m_unmodeled = m_unmodeled;
}

// --- Layers ---

ACRX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, L"LAYER")

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_off = off;
    return es;
}

// Frozen is bit 1 and locked is bit 4 of the flags, and the other bits are carried over. Thawing a
// layer whose flags are 5 leaves 4, so it stays locked. The write check is made in setFlags.
Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    return setFlags(frozen ? (m_flags | 1) : (m_flags & ~1));
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsLocked(bool locked) {
    return setFlags(locked ? (m_flags | 4) : (m_flags & ~4));
}

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(int color) {
    // Zero has to be refused: group 62 marks a layer as off by the sign of its color, and zero has
    // no negative form. The range is the same as the one accepted on reading.
    if (color < 1 || color > 255) return Acad::eOutOfRange;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_color = color;
    return es;
}

// The layer stores its linetype by name, so the id is looked up on each call. A layer that is not
// in a database yet is resolved against the working database. The result is a null id when there
// is no database to ask.
AcDbObjectId AcDbLayerTableRecord::linetypeObjectId() const {
    AcDbDatabase* db = database();
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    return db ? db->findRecord(KorTableKind::kLinetype, m_linetype) : AcDbObjectId();
}

// Only the linetype's name is kept from the id. An erased linetype, or an id that is not a
// linetype, is refused before the write check.
Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    AcDbDatabase* db = id.database();
    const auto* lt = db ? AcDbLinetypeTableRecord::cast(db->objectPointer(id)) : nullptr;
    if (!lt || lt->isErased()) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_linetype = lt->name();
    return es;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plot) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) {
        m_plottable = plot;
        // Makes dxfOutFields write group 290 from now on. A layer read without that group and
        // never changed here is written without it again.
        m_hasPlotGroup = true;
    }
    return es;
}

void AcDbLayerTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    auto* t = static_cast<AcDbLayerTableRecord*>(target);
    t->m_color = m_color;
    t->m_off = m_off;
    t->m_plottable = m_plottable;
    t->m_hasPlotGroup = m_hasPlotGroup;
    t->m_linetype = m_linetype;
    t->m_unmodeled = m_unmodeled;
}

// The lineweight has no field of its own. dxfInFields has no case for group 370, so it lands in
// m_unmodeled and is looked up there, with -3 as the answer when it is absent. Adding a case for
// 370 to the reader would break this lookup.
int AcDbLayerTableRecord::lineWeight() const { return korDxfGroupInt(m_unmodeled, 370, -3); }

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(int weight) {
    return korSetLineWeightGroup(this, m_unmodeled, weight);
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    readSegment(filer, "AcDbLayerTableRecord", [&](const AcDbDxfGroup& g) {
        int v = 0;
        switch (g.code) {
        case 62:
            // The sign of group 62 is the on/off state and its size is the color: -7 means color 7
            // on a layer that is off. Zero and anything beyond 255 either way is refused, which
            // leaves both fields unchanged and keeps the group in m_unmodeled.
            if (!readInt(g, v) || v == 0 || v < -255 || v > 255) return false;
            m_off = v < 0;
            m_color = std::abs(v);
            return true;
        case 6: m_linetype = AcDbDxfFiler::toWide(g); return true;
        case 290:
            if (!readInt(g, v)) return false;
            m_plottable = v != 0;
            m_hasPlotGroup = true;
            return true;
        default: return false;
        }
    }, m_unmodeled);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    writeSegmentStart(filer, "AcDbLayerTableRecord");
    filer->writeInt(62, m_off ? -m_color : m_color);
    filer->writeString(6, m_linetype);
    if (m_hasPlotGroup) filer->writeInt(290, m_plottable ? 1 : 0);
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

// --- Linetypes ---

ACRX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, L"LTYPE")

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const wchar_t* text) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_comments = text ? text : L"";
    return es;
}

// The length is stored as given and is not checked against the dashes. Whoever changes the dashes
// sets it as well, as acdbLoadLineTypeFile does.
Acad::ErrorStatus AcDbLinetypeTableRecord::setPatternLength(double length) {
    if (!std::isfinite(length) || length < 0.0) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_patternLength = length;
    return es;
}

// Has to be called before setDashLengthAt, which accepts only indexes that exist. A smaller count
// drops dashes from the end, together with the extra groups stored in them.
Acad::ErrorStatus AcDbLinetypeTableRecord::setNumDashes(int count) {
    if (count < 0 || count > 12) return Acad::eOutOfRange;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_dashes.resize(static_cast<size_t>(count));
    return es;
}

double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
    // An index out of range gives 0.0, which is also the length of a dot, so callers compare with
    // numDashes() when the difference matters.
    return index >= 0 && index < numDashes() ? m_dashes[static_cast<size_t>(index)].length : 0.0;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
    if (index < 0 || index >= numDashes()) return Acad::eInvalidIndex;
    // Negative lengths are accepted on purpose, because in a linetype pattern they are the gaps;
    // only infinities and NaN are refused.
    if (!std::isfinite(length)) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_dashes[static_cast<size_t>(index)].length = length;
    return es;
}

void AcDbLinetypeTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    auto* t = static_cast<AcDbLinetypeTableRecord*>(target);
    t->m_comments = m_comments;
    t->m_patternLength = m_patternLength;
    t->m_alignment = m_alignment;
    t->m_dashes = m_dashes;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // The dashes are appended one by one below, so any that are already there have to go first or
    // a second read would add to them.
    m_dashes.clear();
    readSegment(filer, "AcDbLinetypeTableRecord", [&](const AcDbDxfGroup& g) {
        double d = 0.0;
        // Each group 49 opens a new dash, and the groups that follow belong to it until the next
        // 49. The sequence 49 0.5, 74 0, 49 -0.25, 74 0 gives two dashes with one extra group
        // each.
        if (g.code == 49) {
            if (!readReal(g, d)) return false;
            m_dashes.push_back({d, {}});
            return true;
        }
        // Once a dash is open this comes before the switch, so a code such as 40 or 72 is read as
        // a header value only ahead of the first 49. After that it is stored with its dash.
        if (!m_dashes.empty()) {
            m_dashes.back().extra.push_back(g);
            return true;
        }
        switch (g.code) {
        case 3: m_comments = AcDbDxfFiler::toWide(g); return true;
        case 72: return readInt(g, m_alignment);
        case 73: return true;  // the dash count follows from the 49 groups
        case 40: return readReal(g, m_patternLength);
        default: return false;
        }
    }, m_unmodeled);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    writeSegmentStart(filer, "AcDbLinetypeTableRecord");
    filer->writeString(3, m_comments);
    filer->writeInt(72, m_alignment);
    filer->writeInt(73, numDashes());
    filer->writeReal(40, m_patternLength);
    // The kept groups must be written before the first 49. After it they would be taken as part of
    // a dash the next time the file is read.
    filer->writeGroups(m_unmodeled);
    for (const Dash& d : m_dashes) {
        filer->writeReal(49, d.length);
        // A dash made in memory has no extra groups, so a plain 74 of zero is written for it. A
        // dash read from a file writes back exactly the groups that followed its 49.
        if (d.extra.empty()) filer->writeInt(74, 0);
        else filer->writeGroups(d.extra);
    }
    return Acad::eOk;
}

// --- Text styles ---

ACRX_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, L"STYLE")

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const wchar_t* name) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_fileName = name ? name : L"";
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const wchar_t* name) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_bigFont = name ? name : L"";
    return es;
}

// Sizes are zero or more, the width factor more than zero, the oblique
// angle within the 85 degrees either way that text can lean.
Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
    if (!std::isfinite(size) || size < 0.0) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_textSize = size;
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size) {
    if (!std::isfinite(size) || size < 0.0) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_priorSize = size;
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_xScale = scale;
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
    constexpr double kMaxOblique = 85.0 * kge::kPi / 180.0;
    // The small allowance admits an angle meant to be exactly 85 degrees whose conversion to
    // radians was rounded slightly upward. Negative angles have the same limit, because the
    // absolute value is tested.
    if (!std::isfinite(angle) || std::fabs(angle) > kMaxOblique + 1e-12) return Acad::eInvalidInput;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_oblique = angle;
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFlagBits(int flags) {
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk) m_genFlags = flags;
    return es;
}

void AcDbTextStyleTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    auto* t = static_cast<AcDbTextStyleTableRecord*>(target);
    t->m_fileName = m_fileName;
    t->m_bigFont = m_bigFont;
    t->m_textSize = m_textSize;
    t->m_priorSize = m_priorSize;
    t->m_xScale = m_xScale;
    t->m_oblique = m_oblique;
    t->m_genFlags = m_genFlags;
    t->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    readSegment(filer, "AcDbTextStyleTableRecord", [&](const AcDbDxfGroup& g) {
        double d = 0.0;
        switch (g.code) {
        case 40: return readReal(g, m_textSize);
        case 41: return readReal(g, m_xScale);
        case 42: return readReal(g, m_priorSize);
        case 50:
            if (!readReal(g, d)) return false;
            // Group 50 is in degrees, so 15 in the file is stored as about 0.262; dxfOutFields
            // multiplies it back.
            m_oblique = d / kDegrees;
            return true;
        case 71: return readInt(g, m_genFlags);
        case 3: m_fileName = AcDbDxfFiler::toWide(g); return true;
        case 4: m_bigFont = AcDbDxfFiler::toWide(g); return true;
        default: return false;
        }
    }, m_unmodeled);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    writeSegmentStart(filer, "AcDbTextStyleTableRecord");
    filer->writeReal(40, m_textSize);
    filer->writeReal(41, m_xScale);
    filer->writeReal(50, m_oblique * kDegrees);
    filer->writeInt(71, m_genFlags);
    filer->writeReal(42, m_priorSize);
    filer->writeString(3, m_fileName);
    filer->writeString(4, m_bigFont);
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

// --- Registered applications ---

ACRX_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, L"APPID")

void AcDbRegAppTableRecord::copyFieldsTo(AcDbObject* target) const {
    AcDbSymbolTableRecord::copyFieldsTo(target);
    static_cast<AcDbRegAppTableRecord*>(target)->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    // The handler refuses each group it is offered, so all but the name and the flags are kept as
    // read and written back by dxfOutFields.
    readSegment(filer, "AcDbRegAppTableRecord", [](const AcDbDxfGroup&) { return false; }, m_unmodeled);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    writeSegmentStart(filer, "AcDbRegAppTableRecord");
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

// --- Tables ---

ACRX_DEFINE_ABSTRACT_MEMBERS(AcDbSymbolTable, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbTextStyleTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbViewportTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbViewTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbUCSTable, AcDbSymbolTable, L"")
ACRX_DEFINE_MEMBERS(AcDbDimStyleTable, AcDbSymbolTable, L"")

bool AcDbBlockTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return AcDbBlockTableRecord::cast(r); }
// The cast gives null for a record of another class, which turns into false. add asks this before
// it links or adds anything, so a table holds only its own kind of record.
bool AcDbLayerTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return AcDbLayerTableRecord::cast(r); }
bool AcDbLinetypeTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return AcDbLinetypeTableRecord::cast(r); }
bool AcDbTextStyleTable::acceptsRecord(const AcDbSymbolTableRecord* r) const {
    return AcDbTextStyleTableRecord::cast(r);
}
bool AcDbRegAppTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return AcDbRegAppTableRecord::cast(r); }

// The viewport, view, UCS and dimension style tables share one record class, so the class alone
// does not tell their records apart. The type name is compared too: a raw record of type VIEW is
// accepted by the view table and refused by the UCS table.
static bool rawOfType(const AcDbSymbolTableRecord* r, const wchar_t* type) {
    return AcDbRawSymbolTableRecord::cast(r) && korNameEquals(r->dxfTypeName(), type);
}
bool AcDbViewportTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return rawOfType(r, L"VPORT"); }
bool AcDbViewTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return rawOfType(r, L"VIEW"); }
bool AcDbUCSTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return rawOfType(r, L"UCS"); }
bool AcDbDimStyleTable::acceptsRecord(const AcDbSymbolTableRecord* r) const { return rawOfType(r, L"DIMSTYLE"); }

const wchar_t* AcDbSymbolTable::tableName() const { return korTableName(kind()); }

// Searches the records in the order they were added and returns the first match, so the cost grows
// with the table. With getErased set, an erased record that comes earlier is returned even if a
// live one of the same name follows. id is null after a failure, and a table outside a database
// finds nothing.
Acad::ErrorStatus AcDbSymbolTable::getAt(const wchar_t* name, AcDbObjectId& id, bool getErased) const {
    id = AcDbObjectId();
    AcDbDatabase* db = database();
    if (!name || !db) return Acad::eKeyNotFound;
    for (const AcDbObjectId& rid : m_records) {
        const auto* rec = AcDbSymbolTableRecord::cast(db->objectPointer(rid));
        if (rec && (getErased || !rec->isErased()) && korNameEquals(rec->name(), name)) {
            id = rid;
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const wchar_t* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErased) const {
    rec = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getAt(name, id, openErased);
    // openErased is used twice, once to find the record and once to open it. An erased record
    // needs it in both steps.
    return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);
}

bool AcDbSymbolTable::has(const wchar_t* name) const {
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

// Being listed is not enough: the ids of erased records stay in m_records, so the id must also
// name a live object.
bool AcDbSymbolTable::has(AcDbObjectId id) const { return m_records.contains(id) && id.isValid(); }

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* rec) {
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    if (!rec) return Acad::eNullObjectPointer;
    // These checks come before both ways of adding, so a refusal up to here leaves the record and
    // the table unchanged.
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!acceptsRecord(rec)) return Acad::eWrongObjectType;
    if (!rec->objectId().isNull()) {
        // A record the file reader added with its handle: link it.
        if (rec->database() != db) return Acad::eWrongDatabase;
        if (m_records.contains(rec->objectId())) return Acad::eAlreadyInDb;
        // An owner that is already set is kept, and this table becomes the owner only when there
        // is none.
        if (rec->ownerId().isNull()) rec->setOwnerId(objectId());
        id = rec->objectId();
        m_records.append(id);
        assertWriteEnabled();
        return Acad::eOk;
    }
    // Name rules and duplicates are checked for new records only; a record that already has an id
    // has been linked and returned above. An erased record with the same name does not count as a
    // duplicate.
    if (!korIsValidSymbolName(rec->name())) return Acad::eInvalidInput;
    if (has(rec->name())) return Acad::eDuplicateRecordName;
    const Acad::ErrorStatus es = db->addOwnedObject(id, rec, objectId());
    if (es != Acad::eOk) return es;
    m_records.append(id);
    assertWriteEnabled();
    // Has to follow addOwnedObject, because createBlockBeginEnd needs the record's database and
    // its id to own the two objects.
    if (auto* btr = AcDbBlockTableRecord::cast(rec)) btr->createBlockBeginEnd();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec) {
    AcDbObjectId id;
    return add(id, rec);
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& it, bool atBeginning, bool skipDeleted) const {
    it = new AcDbSymbolTableIterator(objectId(), atBeginning, skipDeleted);
    return Acad::eOk;
}

void AcDbSymbolTable::copyFieldsTo(AcDbObject* target) const {
    AcDbObject::copyFieldsTo(target);
    // The record ids are left out, since those records belong to the source table. A copied table
    // starts without records.
    static_cast<AcDbSymbolTable*>(target)->m_unmodeled = m_unmodeled;
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer) {
    const AcDbDxfGroup* p = filer->peek();
    AcDbDxfGroup g;
    // The table name comes ahead of the common object groups, so it is taken off before the base
    // class reads them. Its value is not needed, as tableName() gets the name from the table's
    // kind.
    if (p && p->code == 2) filer->next(g);
    const Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    p = filer->peek();
    if (p && p->code == 100 && p->text == "AcDbSymbolTable") filer->next(g);
    // Drops a 70 only while nothing has been kept yet. From 70, 71, 70 the first is dropped as the
    // count, and the 71 and the second 70 are both kept in order.
    while (filer->next(g))
        if (g.code != 70 || !m_unmodeled.empty()) m_unmodeled.push_back(g);  // 70 is the record count
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeString(2, tableName());
    const Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return es;
    filer->writeGroup(100, "AcDbSymbolTable");
    // The count is taken from the live records at the time of writing, so it differs from the
    // length of m_records when some are erased.
    int live = 0;
    for (const AcDbObjectId& id : m_records)
        if (id.isValid()) ++live;
    filer->writeInt(70, live);
    // When a dimension style table is read, this marker is not recognized and goes into
    // m_unmodeled. It is added here only if nothing was kept; otherwise writeGroups already
    // supplies it and it would appear twice.
    if (kind() == KorTableKind::kDimStyle && m_unmodeled.empty()) filer->writeGroup(100, "AcDbDimStyleTable");
    filer->writeGroups(m_unmodeled);
    return Acad::eOk;
}

// --- Table iterator ---

namespace {
const AcDbObjectIdArray* tableRecords(AcDbObjectId table) {
    AcDbDatabase* db = table.database();
    const auto* t = db ? AcDbSymbolTable::cast(db->objectPointer(table)) : nullptr;
    return t ? &t->recordIds() : nullptr;
}

// A record is passed over once its id names no live object.
bool isGoneRecord(AcDbObjectId id) { return !id.isValid(); }
}  // namespace

// Uses the same cursor as the block iterator, given two functions for tables: one that finds the
// record list from the table's id and one that tells which ids to pass over.
AcDbSymbolTableIterator::AcDbSymbolTableIterator(AcDbObjectId table, bool atBeginning, bool skipDeleted)
    : m_cursor(table, tableRecords, isGoneRecord) {
    start(atBeginning, skipDeleted);
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                                     bool openErased) const {
    rec = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getRecordId(id);
    return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);
}

// --- Factories ---

static const wchar_t* const kTableNames[] = {L"VPORT", L"LTYPE", L"LAYER", L"STYLE", L"VIEW",
                                             L"UCS",   L"APPID", L"DIMSTYLE", L"BLOCK_RECORD"};

// The position in kTableNames is the numeric value of KorTableKind, so the names must stay in the
// order of the enum, with one entry for each value below kCount. Reordering either one alone would
// pair names with the wrong tables. kind is not touched when the name is unknown.
bool korTableKindFromName(std::wstring_view name, KorTableKind& kind) {
    for (int i = 0; i < static_cast<int>(KorTableKind::kCount); ++i) {
        if (korNameEquals(name, kTableNames[i])) {
            kind = static_cast<KorTableKind>(i);
            return true;
        }
    }
    return false;
}

// Gives an empty string, not null, for a value outside the enum's range, so the result can be used
// as a string without a test.
const wchar_t* korTableName(KorTableKind kind) {
    const int i = static_cast<int>(kind);
    return i >= 0 && i < static_cast<int>(KorTableKind::kCount) ? kTableNames[i] : L"";
}

// Returns a new table that the caller owns, or null for a name that is not a table. The switch
// names each kind, so a kind added to the enum needs a case here as well as a name in kTableNames.
AcDbSymbolTable* korNewSymbolTable(std::wstring_view tableName) {
    KorTableKind kind;
    if (!korTableKindFromName(tableName, kind)) return nullptr;
    switch (kind) {
    case KorTableKind::kViewport: return new AcDbViewportTable();
    case KorTableKind::kLinetype: return new AcDbLinetypeTable();
    case KorTableKind::kLayer: return new AcDbLayerTable();
    case KorTableKind::kTextStyle: return new AcDbTextStyleTable();
    case KorTableKind::kView: return new AcDbViewTable();
    case KorTableKind::kUCS: return new AcDbUCSTable();
    case KorTableKind::kRegApp: return new AcDbRegAppTable();
    case KorTableKind::kDimStyle: return new AcDbDimStyleTable();
    case KorTableKind::kBlock: return new AcDbBlockTable();
    case KorTableKind::kCount: break;
    }
    return nullptr;
}

AcDbSymbolTableRecord* korNewSymbolTableRecord(std::wstring_view type) {
    if (korNameEquals(type, L"BLOCK_RECORD")) return new AcDbBlockTableRecord();
    if (korNameEquals(type, L"LAYER")) return new AcDbLayerTableRecord();
    if (korNameEquals(type, L"LTYPE")) return new AcDbLinetypeTableRecord();
    if (korNameEquals(type, L"STYLE")) return new AcDbTextStyleTableRecord();
    if (korNameEquals(type, L"APPID")) return new AcDbRegAppTableRecord();
    // These types have no class of their own and are held as raw records. The type name set here
    // is what rawOfType compares when the record is added to a table, so without it the record
    // would be refused.
    for (const wchar_t* raw : {L"VPORT", L"VIEW", L"UCS", L"DIMSTYLE"}) {
        if (korNameEquals(type, raw)) {
            auto* rec = new AcDbRawSymbolTableRecord();
            rec->setDxfTypeName(raw);
            return rec;
        }
    }
    return nullptr;
}

// --- Linetype files ---

namespace {
// One definition of a linetype file: a header line with the name and description, then a pattern
// line. valid stays false until a pattern has been parsed, so a header with no pattern after it is
// still found by name but cannot be loaded.
struct LinDefinition {
    std::wstring name, description;
    std::vector<double> dashes;
    bool valid = false;
};

// Carriage returns count as blanks here because the file is opened in binary mode, where lines
// ending in CR LF keep the CR after getline.
std::wstring trim(std::wstring s) {
    const auto b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos) return L"";
    const auto e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Parses "A,dash,dash,..." with complex [..] elements skipped.
bool parsePattern(const std::wstring& line, std::vector<double>& dashes) {
    std::wstring body = trim(line);
    if (body.size() < 2 || (body[0] != L'A' && body[0] != L'a') || body[1] != L',') return false;
    body = body.substr(2);
    std::wstring cleaned;
    int depth = 0;
    // Copies only what lies outside brackets, which also removes the commas inside them. From
    // .5,-.2,[GAS,STANDARD,S=.1],-.25 this leaves .5,-.2,,-.25, and the empty item is skipped
    // below, giving three dashes. A closing bracket without an opening one is dropped, while one
    // left open fails the line.
    for (const wchar_t c : body) {
        if (c == L'[') ++depth;
        else if (c == L']') { if (depth > 0) --depth; }
        else if (depth == 0) cleaned.push_back(c);
    }
    if (depth != 0) return false;
    std::wstringstream ss(cleaned);
    std::wstring item;
    while (std::getline(ss, item, L',')) {
        item = trim(item);
        if (item.empty()) continue;  // what is left of a complex element
        double v = 0.0;
        // The item is wrapped as a DXF group so that numbers here follow the same parsing rules as
        // those in drawings. One item that is not a number fails the whole pattern, though the
        // dashes already read stay in the vector.
        if (!AcDbDxfFiler::parseReal({0, korWideToUtf8(item)}, v)) return false;
        dashes.push_back(v);
    }
    // The same limit of 12 as in setNumDashes, so a pattern that passes here is not refused there
    // for its count.
    return !dashes.empty() && dashes.size() <= 12;
}
}  // namespace

// Reads the whole file into definitions first, then adds the one named, or each of them when the
// name is "*". Asking for one name reports a duplicate or a bad definition as an error. Asking for
// all passes over such definitions and goes on with the next. Without a database the working one
// is used.
Acad::ErrorStatus acdbLoadLineTypeFile(const wchar_t* ltname, const wchar_t* filename, AcDbDatabase* db) {
    if (!ltname || !*ltname || !filename || !*filename) return Acad::eInvalidInput;
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return Acad::eNoDatabase;
    std::ifstream in(korWideToUtf8(filename), std::ios::binary);
    if (!in) return Acad::eFileNotFound;

    std::vector<LinDefinition> defs;
    std::string raw;
    constexpr size_t kMaxLine = 4096;
    while (std::getline(in, raw)) {
        if (raw.size() > kMaxLine) raw.resize(kMaxLine);
        std::wstring line = trim(korUtf8ToWide(raw));
        // Converting from UTF-8 leaves a byte order mark as this character, and it would hide the
        // * or ; that the line begins with. The second trim removes blanks that stood behind it.
        if (!line.empty() && line[0] == 0xFEFF) line = trim(line.substr(1));
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'*') {
            LinDefinition d;
            const auto comma = line.find(L',');
            // The name lies between the star and the first comma: in "*DOT,Dots" the comma is at
            // 4, so three characters are taken from position 1. Without a comma the rest of the
            // line is the name and the description stays empty. Later commas belong to the
            // description.
            d.name = trim(line.substr(1, comma == std::wstring::npos ? std::wstring::npos : comma - 1));
            if (comma != std::wstring::npos) d.description = trim(line.substr(comma + 1));
            defs.push_back(std::move(d));
        } else if (!defs.empty() && defs.back().dashes.empty()) {
            // A pattern line goes to the latest header. Once that definition has dashes, further
            // lines are passed over until the next header, and lines before the first header are
            // ignored.
            defs.back().valid = parsePattern(line, defs.back().dashes);
        }
    }

    const bool all = std::wstring_view(ltname) == L"*";
    bool found = false, loaded = false;
    for (const LinDefinition& d : defs) {
        if (!all && !korNameEquals(d.name, ltname)) continue;
        found = true;
        // Looked up again for each definition, so when all are loaded a name that occurs twice in
        // the file is added the first time and passed over the second.
        if (!db->findRecord(KorTableKind::kLinetype, d.name).isNull()) {
            if (!all) return Acad::eDuplicateRecordName;
            continue;
        }
        // A header that starts with two stars gives a name that itself starts with one, and such a
        // name is not loaded.
        if (!d.valid || !korIsValidSymbolName(d.name) || d.name[0] == L'*') {
            if (!all) return Acad::eInvalidInput;
            continue;
        }
        auto* rec = new AcDbLinetypeTableRecord();
        rec->setName(d.name.c_str());
        rec->setComments(d.description.c_str());
        // The dashes must exist before their lengths are set in the loop below.
        rec->setNumDashes(static_cast<int>(d.dashes.size()));
        double length = 0.0;
        for (size_t i = 0; i < d.dashes.size(); ++i) {
            rec->setDashLengthAt(static_cast<int>(i), d.dashes[i]);
            // Gaps are negative but still take up length along the line, so absolute values are
            // added: 0.5 and -0.25 give 0.75.
            length += std::fabs(d.dashes[i]);
        }
        rec->setPatternLength(length);
        AcDbObjectId id;
        const Acad::ErrorStatus es = db->appendRecord(KorTableKind::kLinetype, rec, id);
        if (es != Acad::eOk) {
            // A record that was refused still belongs to this function and is deleted; one that
            // was accepted must not be. The error ends the loop even when all are being loaded,
            // and linetypes added before it stay in the database.
            delete rec;
            return es;
        }
        loaded = true;
        if (!all) return Acad::eOk;
    }
    // For a single name this is reached only if no definition matched, since a match returns from
    // inside the loop. For "*" a file without definitions ends here too, whereas one whose
    // linetypes are all present already counts as success.
    if (!found) return Acad::eKeyNotFound;
    return (loaded || all) ? Acad::eOk : Acad::eKeyNotFound;
}
