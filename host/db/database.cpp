// The drawing database: slots and handles, open/close bookkeeping, reactor
// notifications, header variables, the default drawing, the C interface's
// entity names and the R-tree of model-space extents.
#include "host/db/database.h"

#include "host/db/dbannot.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/dbraw.h"
#include "host/db/dbtables.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cwctype>
#include <unordered_map>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using KorBPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using KorBBox = bg::model::box<KorBPoint>;
using KorBValue = std::pair<KorBBox, std::uint32_t>;

// Keeps a drawing's objects in numbered slots; an object id is a database serial plus a slot
// number, and a handle map leads from file handles to slots. Adding an object gives it a slot,
// leaves it open for write and tells the reactors; opening and closing then go through the slot's
// counters. Closing a changed entity queues it for the spatial index, which catches up only when a
// window or nearest query runs. Tables, header variables and the C functions are built on these
// parts. Objects belong to their slots and die with the database.
struct AcDbDatabase::Slot {
    // Null while the slot is only reserved, for a handle that was referred to before its object
    // arrived.
    AcDbObject* obj = nullptr;
    std::uint64_t handle = 0;
    std::int64_t order = -1;  // creation order in its block, for entities
    // One writer excludes readers; readers and notifiers may coexist.
    std::uint16_t readers = 0;
    std::uint16_t notifiers = 0;
    bool writer = false;
    bool isNew = false;
    bool isOpen() const { return writer || readers > 0 || notifiers > 0; }
};

// Handles to slots. Handles are mostly small and dense (a drawing numbers
// its objects from 1 up), so those go in a table indexed by handle value;
// the few far beyond the count of objects go in a hash map, which keeps a
// file's stray huge handle from sizing the table.
struct AcDbDatabase::HandleMap {
    // Zero can mean none because slot 0 never holds an object.
    std::vector<std::uint32_t> dense;  // slot by handle value, 0 for none
    std::unordered_map<std::uint64_t, std::uint32_t> sparse;
    // Counts reserved handles as well as those with objects; setHandseed starts new handles above
    // it.
    std::uint64_t maxHandle = 0;

    std::uint32_t find(std::uint64_t h) const {
        // A handle within the table is answered from the table alone, so no such handle may stay
        // behind in the map.
        if (h < dense.size()) return dense[h];
        const auto it = sparse.find(h);
        return it == sparse.end() ? 0 : it->second;
    }
    void add(std::uint64_t h, std::uint32_t slot, size_t slotCount) {
        maxHandle = std::max(maxHandle, h);
        if (h < dense.size()) {
            dense[h] = slot;
            return;
        }
        // The limit grows with the drawing. With 100 slots it is 1224: handle 1200 extends the
        // table, handle 5000 goes to the map until the table reaches it.
        if (h < 2 * slotCount + 1024) {
            // Growing by at least half keeps a run of rising handles from resizing each time: a
            // table of 1000 that needs handle 1000 becomes 1500 long.
            dense.resize(std::max<size_t>(h + 1, dense.size() + dense.size() / 2), 0);
            dense[h] = slot;
            // Handles that fit the table now move in from the map.
            for (auto it = sparse.begin(); it != sparse.end();) {
                // Without this move find() would read 0 from the table for a handle that is in the
                // map, and its object would seem to be missing.
                if (it->first < dense.size()) {
                    dense[it->first] = it->second;
                    it = sparse.erase(it);
                } else {
                    ++it;
                }
            }
            return;
        }
        // An existing entry would be kept, not replaced; newSlot's callers make sure first that
        // the handle is free.
        sparse.emplace(h, slot);
    }
};

// The R-tree over the xy boxes of model-space entities, with the work still owed to it. Changes
// only queue slot numbers; flushSpatial measures them, so an entity edited many times between two
// queries is measured once.
struct AcDbDatabase::Spatial {
    bgi::rtree<KorBValue, bgi::rstar<16>> tree;
    std::vector<std::uint32_t> pending;
    // Per slot: waiting in pending, held by the tree, and the box it holds.
    std::vector<char> isPending;
    std::vector<char> indexed;
    // Kept because removing a value from the tree needs the very box it was inserted with, and the
    // entity has changed by then.
    std::vector<KorBBox> boxes;
    void cover(size_t slots) {
        if (isPending.size() >= slots) return;
        // Spare room keeps the arrays from growing with each new object: 100 slots give 166
        // entries.
        const size_t n = slots + slots / 2 + 16;
        isPending.resize(n, 0);
        indexed.resize(n, 0);
        boxes.resize(n);
    }
    // An entity of a block definition changed: every model-space reference
    // is measured again at the next query.
    bool blockContentChanged = false;
};

// Opening for read past this count fails with eAtMaxReaders.
static constexpr std::uint16_t kMaxReaders = 256;

// Databases by serial number. A destroyed database leaves a null entry that is not used again, so
// an old id cannot come to mean an object of a later database.
static std::vector<AcDbDatabase*>& databaseRegistry() {
    static std::vector<AcDbDatabase*> registry(1, nullptr);  // serial 0 is the null id
    return registry;
}

// One instance for the whole process, created at the first call.
AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return &services;
}

AcDbDatabase* AcDbDatabase::fromSerial(std::uint32_t serial) {
    const auto& reg = databaseRegistry();
    return serial < reg.size() ? reg[serial] : nullptr;
}

// The serial is the registry's length before this database joins it, which makes it the index of
// its own entry. Without buildDefault the database starts with no tables, ready for a file's
// contents.
AcDbDatabase::AcDbDatabase(bool buildDefault)
    : m_serial(static_cast<std::uint32_t>(databaseRegistry().size())),
      m_handles(std::make_unique<HandleMap>()),
      m_spatial(std::make_unique<Spatial>()) {
    databaseRegistry().push_back(this);
    // Slot 0 is a placeholder, so that slot number 0 can stand for a null id.
    m_slots.resize(1);
    if (buildDefault) buildDefaultDrawing();
}

AcDbDatabase::~AcDbDatabase() {
    // The loop runs over a copy, so a reactor may remove itself from the list in its goodbye. The
    // objects still exist at this point.
    const auto reactors = m_reactors;
    for (AcDbDatabaseReactor* r : reactors) r->goodbye(this);
    // Done before the objects are deleted: from here on fromSerial gives null for this database,
    // also to code that runs in their destructors.
    databaseRegistry()[m_serial] = nullptr;
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    // Erased objects are still in their slots and are deleted here with the rest; a reserved slot
    // holds null, which delete ignores.
    for (Slot& s : m_slots) {
        delete s.obj;
        s.obj = nullptr;
    }
}

// --- Slots and handles ---

AcDbDatabase::Slot* AcDbDatabase::slotOf(const AcDbObject* obj) const {
    // Null means the object is not held by this database; the callers take that as nothing to
    // track and mostly answer eOk.
    const AcDbObjectId id = obj->m_id;
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return nullptr;
    Slot* s = const_cast<Slot*>(&m_slots[id.slot()]);
    // The id alone is not enough: the slot must hold this very object.
    return s->obj == obj ? s : nullptr;
}

// Appending may move all slots in memory, so a Slot pointer or reference must not be kept across
// this call. The slot starts without an object.
std::uint32_t AcDbDatabase::newSlot(AcDbHandle handle) {
    const auto slot = static_cast<std::uint32_t>(m_slots.size());
    m_slots.emplace_back();
    m_slots.back().handle = handle.value();
    if (!handle.isNull()) {
        // The new slot is already counted in the size passed, which sets how far the handle table
        // may grow.
        m_handles->add(handle.value(), slot, m_slots.size());
        // Handles given out later stay above one taken from a file: after handle 500 the next is
        // at least 501.
        m_nextHandle = std::max(m_nextHandle, handle.value() + 1);
    }
    return slot;
}

// Puts the object into its slot and leaves it open for write, so whoever added it has to close it.
// It counts once in m_openCount until then.
void AcDbDatabase::placeObject(std::uint32_t slot, AcDbObject* obj, bool isNew) {
    Slot& s = m_slots[slot];
    s.obj = obj;
    s.isNew = isNew;
    s.writer = true;
    ++m_openCount;
    obj->m_id = AcDbObjectId::fromParts(m_serial, slot);
    // Setting up a new object is not a change; only what is done from now until close is reported
    // as one.
    obj->m_modified = false;
    if (const auto* table = AcDbSymbolTable::cast(obj)) {
        // The first table of a kind becomes the drawing's table for it; a second one gets a slot
        // but does not replace it.
        if (tableId(table->kind()).isNull()) setTableId(table->kind(), obj->m_id);
    }
}

// Adds an object under a fresh handle. The owner is set before any reactor hears of the object,
// and on an error nothing has been changed.
Acad::ErrorStatus AcDbDatabase::addOwnedObject(AcDbObjectId& id, AcDbObject* obj, AcDbObjectId owner) {
    if (!obj) return Acad::eNullObjectPointer;
    if (!obj->m_id.isNull()) return Acad::eAlreadyInDb;
    const AcDbHandle handle = handseed();
    const std::uint32_t slot = newSlot(handle);
    // newSlot only ever raises m_nextHandle. Once the search has wrapped and found, say, handle
    // 80, this brings it down to 81, so that the next search does not start at the top again.
    m_nextHandle = handle.value() + 1;
    placeObject(slot, obj, true);
    obj->m_ownerId = owner;
    id = obj->m_id;
    // Comes before the notice, so the application names are in the table when the reactors look at
    // the object.
    registerXDataApplications(obj);
    notifyAppended(obj);
    return Acad::eOk;
}

void AcDbDatabase::registerXDataApplications(const AcDbObject* obj) {
    // Extended data set while the object was outside any database (or in
    // another one) may name applications this drawing does not have yet;
    // every 1001 name of a drawing is in its APPID table.
    if (obj->m_xdata.empty() || tableId(KorTableKind::kRegApp).isNull()) return;
    for (const AcDbDxfGroup& g : obj->m_xdata.unpack()) {
        if (g.code != 1001) continue;
        const std::wstring name = korUtf8ToWide(g.text);
        // The validity test comes first because it refuses an empty name, which has no name[0] to
        // look at. Names already registered are passed over, so a repeated 1001 group adds one
        // record.
        if (!korIsValidSymbolName(name) || name[0] == L'*' || !findRecord(KorTableKind::kRegApp, name).isNull())
            continue;
        auto* rec = new AcDbRegAppTableRecord();
        rec->setName(name.c_str());
        AcDbObjectId appId;
        // A record the table did not take still belongs to this function.
        if (appendRecord(KorTableKind::kRegApp, rec, appId) != Acad::eOk) delete rec;
    }
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* obj) {
    // The owner is whatever the object already carries; a null object passes through and gets its
    // error from addOwnedObject.
    return addOwnedObject(id, obj, obj ? obj->m_ownerId : AcDbObjectId());
}

// Adds an object under the handle its file gives. If something referred to that handle earlier,
// the reserved slot is filled, and the ids handed out for it then lead to this object. The object
// is not marked new, and the applications of its extended data are not registered here.
Acad::ErrorStatus AcDbDatabase::addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle) {
    if (!obj) return Acad::eNullObjectPointer;
    if (!obj->m_id.isNull()) return Acad::eAlreadyInDb;
    if (handle.isNull()) return Acad::eInvalidInput;
    std::uint32_t slot = m_handles->find(handle.value());
    if (slot) {
        // Only a slot that already holds an object is a clash.
        if (m_slots[slot].obj) return Acad::eHandleExists;
    } else {
        slot = newSlot(handle);
    }
    placeObject(slot, obj, false);
    id = obj->m_id;
    notifyAppended(obj);
    return Acad::eOk;
}

// With createIfNotFound an unknown handle reserves an empty slot, which allows references to
// objects not read yet. Until the object arrives objectPointer gives null for the id and opening
// it fails with eKeyNotFound.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle) {
    id = AcDbObjectId();
    if (handle.isNull()) return Acad::eInvalidInput;
    if (const std::uint32_t slot = m_handles->find(handle.value())) {
        id = AcDbObjectId::fromParts(m_serial, slot);
        return Acad::eOk;
    }
    if (!createIfNotFound) return Acad::eKeyNotFound;
    id = AcDbObjectId::fromParts(m_serial, newSlot(handle));
    return Acad::eOk;
}

AcDbHandle AcDbDatabase::handseed() const {
    // Past the top the search goes on from the wrap handle, and the second
    // time from 1: a range of 2^63 handles always has a free one.
    int wraps = 0;
    // Finds the handle but does not take it: two calls in a row give the same one until an object
    // is added.
    for (std::uint64_t h = m_nextHandle;; ++h) {
        if (h == 0 || h > kMaxHandle) h = wraps++ == 0 ? m_wrapHandle : 1;
        // A reserved handle counts as taken, though no object has come for it.
        if (!m_handles->find(h)) return AcDbHandle(h);
    }
}

void AcDbDatabase::setHandseed(AcDbHandle seed) {
    // A seed below the handles in use, once they reach the top, is where
    // the search for free handles goes on: a drawing saved after the top
    // was taken gives new handles from where it left off.
    if (!seed.isNull() && seed.value() <= kMaxHandle) m_wrapHandle = seed.value();
    // With handles up to 256 in use, a seed of 32 gives 257 as the next handle and keeps 32 for
    // the wrap. A null seed leaves the wrap handle alone and still gives at least 1.
    m_nextHandle = std::max<std::uint64_t>({seed.value(), m_handles->maxHandle + 1, 1});
}

void AcDbDatabase::reserveObjects(size_t count) {
    // Capacity only; numSlots and the handles in use do not change.
    m_slots.reserve(m_slots.size() + count);
    // Handles from a file are mostly dense from 1 up, as are new ones.
    m_handles->dense.reserve(std::max<std::uint64_t>(m_handles->maxHandle, m_nextHandle) + count + 1);
}

// Slot 0 is left out of the count.
size_t AcDbDatabase::numSlots() const { return m_slots.size() - 1; }

// The index is zero-based over the real slots: with three objects, index 2 is slot 3 and index 3
// gives a null id. A reserved slot yields its id too.
AcDbObjectId AcDbDatabase::idAtSlot(size_t index) const {
    return index + 1 < m_slots.size() ? AcDbObjectId::fromParts(m_serial, static_cast<std::uint32_t>(index + 1))
                                      : AcDbObjectId();
}

void AcDbDatabase::forEachObject(const std::function<void(AcDbObjectId)>& visit) const {
    // Going by index and reading the size anew lets visit add objects; those are visited as well.
    // Erased objects are included.
    for (size_t i = 1; i < m_slots.size(); ++i)
        if (m_slots[i].obj) visit(AcDbObjectId::fromParts(m_serial, static_cast<std::uint32_t>(i)));
}

// Ignores whether the object is open or erased, so the internal lookups work whatever state it is
// in. Callers that care must test isErased themselves.
AcDbObject* AcDbDatabase::objectPointer(AcDbObjectId id) const {
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return nullptr;
    return m_slots[id.slot()].obj;
}

AcDbHandle AcDbDatabase::handleOf(AcDbObjectId id) const {
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return AcDbHandle();
    // A reserved slot has a handle before it has an object, so references to missing objects keep
    // theirs.
    return AcDbHandle(m_slots[id.slot()].handle);
}

AcDbObjectIdArray AcDbDatabase::openObjectIds() const {
    AcDbObjectIdArray ids;
    for (size_t i = 1; i < m_slots.size(); ++i)
        if (m_slots[i].obj && m_slots[i].isOpen()) ids.append(AcDbObjectId::fromParts(m_serial, static_cast<std::uint32_t>(i)));
    return ids;
}

// --- Open and close ---

Acad::ErrorStatus AcDbDatabase::openSlot(std::uint32_t slot, AcDbObject*& obj, AcDb::OpenMode mode, bool openErased) {
    // Cleared first, so the caller holds null after any failure.
    obj = nullptr;
    if (slot == 0 || slot >= m_slots.size() || !m_slots[slot].obj) return Acad::eKeyNotFound;
    Slot& s = m_slots[slot];
    if (s.obj->m_erased && !openErased) return Acad::eWasErased;
    // m_openCount counts open objects, not opens: a second reader leaves it as it is.
    const bool wasOpen = s.isOpen();
    switch (mode) {
    case AcDb::kForRead:
        // Reading is refused only by a writer or a full count; an object open for notify can still
        // be read.
        if (s.writer) return Acad::eWasOpenForWrite;
        if (s.readers >= kMaxReaders) return Acad::eAtMaxReaders;
        ++s.readers;
        break;
    case AcDb::kForWrite:
        if (s.writer) return Acad::eWasOpenForWrite;
        if (s.readers) return Acad::eWasOpenForRead;
        // Writing needs the object to itself, and the three refusals name what stands in the way:
        // a writer, readers or notifiers.
        if (s.notifiers) return Acad::eWasOpenForNotify;
        s.writer = true;
        // Cleared so that finishWrite reports what this opening changed and nothing older.
        s.obj->m_modified = false;
        break;
    case AcDb::kForNotify:
        // Granted whatever else is open, even beside a writer.
        ++s.notifiers;
        break;
    }
    if (!wasOpen) ++m_openCount;
    obj = s.obj;
    // The reactors are called after the state is complete and before the caller gets to change
    // anything, so they see the object as it was. The list is copied because they may add or
    // remove reactors.
    if (mode == AcDb::kForWrite) {
        const auto reactors = m_reactors;
        for (AcDbDatabaseReactor* r : reactors) r->objectOpenedForModify(this, obj);
    }
    return Acad::eOk;
}

// Ends a write: drops the writer, tells the reactors if something changed, and queues what the
// spatial index must measure again. Shared by closeSlot and downgradeSlot, which adjust the
// remaining state afterwards.
void AcDbDatabase::finishWrite(std::uint32_t slot, AcDbObject* obj) {
    m_slots[slot].writer = false;
    // Opening for write and changing nothing causes no notice and no work for the index.
    if (!obj->m_modified) return;
    obj->m_modified = false;
    // Reactors may read the object while they hear of the change.
    ++m_slots[slot].notifiers;
    const auto reactors = m_reactors;
    for (AcDbDatabaseReactor* r : reactors) r->objectModified(this, obj);
    // The slot is looked up again by number because a reactor may have added objects and so moved
    // the slots. The raised count has meanwhile refused openings for write and kept the object
    // counted as open.
    --m_slots[slot].notifiers;
    if (obj->isKindOf(AcDbEntity::desc())) noteExtentsChanged(obj->m_id);
    // A block definition's base point places every reference to it.
    else if (AcDbBlockTableRecord::cast(obj) && obj->m_id != modelSpaceId()) m_spatial->blockContentChanged = true;
}

// Takes back one opening, looking for the writer first, then a reader, then a notifier. An object
// that no slot of this database holds has no state here and closes with eOk.
Acad::ErrorStatus AcDbDatabase::closeSlot(AcDbObject* obj) {
    Slot* s = slotOf(obj);
    if (!s) return Acad::eOk;
    const std::uint32_t slot = obj->m_id.slot();
    if (s->writer) finishWrite(slot, obj);
    else if (s->readers) --s->readers;
    else if (s->notifiers) --s->notifiers;
    else return Acad::eNotOpenForRead;
    // Uses the number and not s, which finishWrite may have left dangling through its reactors.
    if (!m_slots[slot].isOpen()) --m_openCount;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::upgradeSlot(AcDbObject* obj) {
    Slot* s = slotOf(obj);
    if (!s) return Acad::eOk;
    if (s->writer) return Acad::eWasOpenForWrite;
    // An object open only for notify cannot be raised to write, and one that is not open at all
    // has nothing to raise.
    if (s->readers == 0) return s->notifiers ? Acad::eWasOpenForNotify : Acad::eNotOpenForRead;
    // The single reader is taken to be the caller; a second one would see the object change while
    // reading.
    if (s->readers > 1) return Acad::eWasOpenForRead;
    // The read becomes the write, so the object stays open and m_openCount needs no change.
    s->readers = 0;
    s->writer = true;
    obj->m_modified = false;
    const auto reactors = m_reactors;
    for (AcDbDatabaseReactor* r : reactors) r->objectOpenedForModify(this, obj);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::downgradeSlot(AcDbObject* obj) {
    Slot* s = slotOf(obj);
    if (!s) return Acad::eOk;
    if (!s->writer) return Acad::eWasNotOpenForWrite;
    const std::uint32_t slot = obj->m_id.slot();
    finishWrite(slot, obj);
    // The caller goes on as the one reader. The object never counted as closed, so m_openCount
    // stays right.
    m_slots[slot].readers = 1;
    return Acad::eOk;
}

bool AcDbObject::isReadEnabled() const {
    const AcDbDatabase* db = database();
    const auto* s = db ? db->slotOf(this) : nullptr;
    // An object held by no database may be read and written freely, so a missing slot answers true
    // here and in isWriteEnabled.
    return !s || s->isOpen();
}

bool AcDbObject::isWriteEnabled() const {
    const AcDbDatabase* db = database();
    const auto* s = db ? db->slotOf(this) : nullptr;
    return !s || s->writer;
}

bool AcDbObject::isNotifyEnabled() const {
    const AcDbDatabase* db = database();
    const auto* s = db ? db->slotOf(this) : nullptr;
    // Notify exists only for objects in a database, so here a missing slot answers false.
    return s && s->notifiers > 0;
}

bool AcDbObject::isNewObject() const {
    const AcDbDatabase* db = database();
    const auto* s = db ? db->slotOf(this) : nullptr;
    return !s || s->isNew;
}

// --- Reactors ---

void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor) {
    // Null and repeated reactors are ignored, so one added twice hears each event once.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

Acad::ErrorStatus AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor) {
    const auto it = std::find(m_reactors.begin(), m_reactors.end(), reactor);
    if (it == m_reactors.end()) return Acad::eKeyNotFound;
    m_reactors.erase(it);
    return Acad::eOk;
}

void AcDbDatabase::notifyAppended(const AcDbObject* obj) {
    const auto reactors = m_reactors;
    for (AcDbDatabaseReactor* r : reactors) r->objectAppended(this, obj);
}

void AcDbDatabase::notifyErased(const AcDbObject* obj, bool erased) {
    // While erasures are held, the id and the new state are queued; sendHeldErasures delivers them
    // later in the same order. The id is kept, not the pointer, and is looked up again then.
    if (m_erasureHolds > 0) {
        m_heldErasures.emplace_back(obj->objectId(), erased);
        return;
    }
    const auto reactors = m_reactors;
    for (AcDbDatabaseReactor* r : reactors) r->objectErased(this, obj, erased);
}

// Sends the notices queued at index from and later and leaves earlier ones waiting: with five held
// and from at 3, the last two go out.
void AcDbDatabase::sendHeldErasures(size_t from) {
    if (from >= m_heldErasures.size()) return;
    // Taken first: a reactor may erase more, which it then hears at once.
    const std::vector<std::pair<AcDbObjectId, bool>> held(m_heldErasures.begin() + static_cast<std::ptrdiff_t>(from),
                                                          m_heldErasures.end());
    m_heldErasures.resize(from);
    for (const auto& [id, erased] : held) {
        // Open for read while the reactors hear of it, unless it is open
        // for write elsewhere.
        AcDbObject* obj = nullptr;
        // The last argument admits erased objects, which most of these are; without it the open
        // would fail with eWasErased.
        const bool opened = acdbOpenAcDbObject(obj, id, AcDb::kForRead, true) == Acad::eOk;
        if (!opened) obj = objectPointer(id);
        if (!obj) continue;
        const auto reactors = m_reactors;
        for (AcDbDatabaseReactor* r : reactors) r->objectErased(this, obj, erased);
        // Only an opening made here is closed; one made elsewhere belongs to its holder.
        if (opened) obj->close();
    }
}

// --- Tables and dictionaries ---

template <typename T>
static Acad::ErrorStatus openTable(AcDbObjectId id, T*& table, AcDb::OpenMode mode) {
    table = nullptr;
    // A drawing without the table or dictionary is reported as eNullObjectId.
    if (id.isNull()) return Acad::eNullObjectId;
    return acdbOpenObject(table, id, mode);
}

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode m) { return openTable(blockTableId(), t, m); }
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode m) { return openTable(layerTableId(), t, m); }
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) {
    return openTable(linetypeTableId(), t, m);
}
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode m) {
    return openTable(textStyleTableId(), t, m);
}
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode m) { return openTable(regAppTableId(), t, m); }

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
    return openTable(m_nod, dict, mode);
}

// Looks a key up in the named objects dictionary without opening it, so it works while the
// dictionary is open for write. A drawing without that dictionary gives a null id.
static AcDbObjectId nodEntry(const AcDbDatabase* db, const wchar_t* key) {
    const auto* nod = AcDbDictionary::cast(db->objectPointer(db->namedObjectsDictionaryId()));
    AcDbObjectId id;
    if (nod) nod->getAt(key, id);
    return id;
}

AcDbObjectId AcDbDatabase::groupDictionaryId() const { return nodEntry(this, L"ACAD_GROUP"); }
AcDbObjectId AcDbDatabase::layoutDictionaryId() const { return nodEntry(this, L"ACAD_LAYOUT"); }

Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
    return openTable(groupDictionaryId(), dict, mode);
}

// Searches the table in order and returns the first record that is not erased and whose name
// matches without regard to case. It works on open tables too, and gives a null id when the table
// itself is missing. The cost grows with the length of the table.
AcDbObjectId AcDbDatabase::findRecord(KorTableKind kind, std::wstring_view name) const {
    const auto* table = AcDbSymbolTable::cast(objectPointer(tableId(kind)));
    if (!table) return AcDbObjectId();
    for (const AcDbObjectId& id : table->recordIds()) {
        const auto* rec = AcDbSymbolTableRecord::cast(objectPointer(id));
        if (rec && !rec->isErased() && korNameEquals(rec->name(), name)) return id;
    }
    return AcDbObjectId();
}

AcDbObjectId AcDbDatabase::modelSpaceId() const {
    const auto* cached = AcDbBlockTableRecord::cast(objectPointer(m_modelSpaceCache));
    // The cached id is tested at each call, so after the record is erased or renamed the block
    // table is searched again. The cache spares that search for the spatial code, which asks
    // often.
    if (cached && !cached->isErased() && korNameEquals(cached->name(), L"*Model_Space")) return m_modelSpaceCache;
    m_modelSpaceCache = findRecord(KorTableKind::kBlock, L"*Model_Space");
    return m_modelSpaceCache;
}

AcDbObjectId AcDbDatabase::paperSpaceId() const { return findRecord(KorTableKind::kBlock, L"*Paper_Space"); }
AcDbObjectId AcDbDatabase::byLayerLinetype() const { return findRecord(KorTableKind::kLinetype, L"ByLayer"); }
AcDbObjectId AcDbDatabase::byBlockLinetype() const { return findRecord(KorTableKind::kLinetype, L"ByBlock"); }
AcDbObjectId AcDbDatabase::continuousLinetype() const { return findRecord(KorTableKind::kLinetype, L"Continuous"); }

// Adds a record to a table and closes both. The table must be free to open for write. On success
// the drawing owns the record; on failure it remains the caller's to delete.
Acad::ErrorStatus AcDbDatabase::appendRecord(KorTableKind kind, AcDbSymbolTableRecord* rec, AcDbObjectId& id) {
    AcDbSymbolTable* table = nullptr;
    Acad::ErrorStatus es = openTable(tableId(kind), table, AcDb::kForWrite);
    if (es != Acad::eOk) return es;
    es = table->add(id, rec);
    if (es == Acad::eOk) rec->close();
    table->close();
    return es;
}

// --- Header ---

AcDbDxfGroups AcDbDatabase::headerVariable(std::string_view name) const {
    // The header is one flat list in which a code 9 group names a variable and the groups up to
    // the next code 9 are its values. From 9 $LTSCALE, 40 1.0, 9 $TEXTSTYLE, asking for $LTSCALE
    // gives the single group 40 1.0. An unknown name gives an empty list.
    AcDbDxfGroups values;
    for (size_t i = 0; i < m_header.size(); ++i) {
        if (m_header[i].code != 9 || m_header[i].text != name) continue;
        for (size_t k = i + 1; k < m_header.size() && m_header[k].code != 9; ++k) values.push_back(m_header[k]);
        break;
    }
    return values;
}

// A known variable keeps its place in the header and gets new values; an unknown one is added at
// the end. The values must contain no code 9 group, which would start another variable.
void AcDbDatabase::setHeaderVariable(std::string_view name, AcDbDxfGroups values) {
    for (size_t i = 0; i < m_header.size(); ++i) {
        if (m_header[i].code != 9 || m_header[i].text != name) continue;
        size_t end = i + 1;
        while (end < m_header.size() && m_header[end].code != 9) ++end;
        // erase returns the place where the old values stood, so the new ones land right behind
        // the name even if their number differs.
        const auto at = m_header.erase(m_header.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                       m_header.begin() + static_cast<std::ptrdiff_t>(end));
        m_header.insert(at, values.begin(), values.end());
        return;
    }
    m_header.push_back({9, std::string(name)});
    m_header.insert(m_header.end(), values.begin(), values.end());
}

std::wstring AcDbDatabase::headerString(std::string_view name, int code) const {
    // The first group with the code wins; a variable that is missing or lacks the code gives an
    // empty string.
    for (const AcDbDxfGroup& g : headerVariable(name))
        if (g.code == code) return AcDbDxfFiler::toWide(g);
    return std::wstring();
}

AcDbObjectId AcDbDatabase::clayer() const {
    const AcDbObjectId id = findRecord(KorTableKind::kLayer, headerString("$CLAYER", 8));
    // A header naming a layer that is missing or erased falls back to layer 0.
    return id.isNull() ? findRecord(KorTableKind::kLayer, L"0") : id;
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId) {
    // The cast refuses ids of anything but a layer, and null ids with them.
    const auto* rec = AcDbLayerTableRecord::cast(objectPointer(layerId));
    if (!rec || rec->isErased()) return Acad::eInvalidInput;
    AcDbDxfFiler w(this, 1021);
    w.writeString(8, rec->name());
    setHeaderVariable("$CLAYER", w.takeGroups());
    return Acad::eOk;
}

double AcDbDatabase::ltscale() const {
    for (const AcDbDxfGroup& g : headerVariable("$LTSCALE")) {
        double v = 0.0;
        // Text that is not a number, zero and negative values are passed over, and the scale is
        // then 1.
        if (g.code == 40 && AcDbDxfFiler::parseReal(g, v) && v > 0.0) return v;
    }
    return 1.0;
}

Acad::ErrorStatus AcDbDatabase::setLtscale(double scale) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;
    AcDbDxfFiler w(this, 1021);
    w.writeReal(40, scale);
    setHeaderVariable("$LTSCALE", w.takeGroups());
    return Acad::eOk;
}

int AcDbDatabase::insunits() const {
    for (const AcDbDxfGroup& g : headerVariable("$INSUNITS")) {
        std::int64_t v = 0;
        // A value outside 0 to 24 in a file reads as 0, the same range setInsunits enforces.
        if (g.code == 70 && AcDbDxfFiler::parseInt(g, v) && v >= 0 && v <= 24) return static_cast<int>(v);
    }
    return 0;
}

Acad::ErrorStatus AcDbDatabase::setInsunits(int units) {
    if (units < 0 || units > 24) return Acad::eOutOfRange;
    setHeaderVariable("$INSUNITS", {{70, std::to_string(units)}});
    return Acad::eOk;
}

AcDbObjectId AcDbDatabase::textstyle() const {
    const AcDbObjectId id = findRecord(KorTableKind::kTextStyle, headerString("$TEXTSTYLE", 7));
    // The result is null only when Standard is missing as well.
    return id.isNull() ? findRecord(KorTableKind::kTextStyle, L"Standard") : id;
}

// --- Spatial index ---

std::int64_t AcDbDatabase::entityOrder(AcDbObjectId id) const {
    // An object that is not an entity of a block has -1 as well, the value its slot started with.
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return -1;
    return m_slots[id.slot()].order;
}

void AcDbDatabase::noteEntityAppended(AcDbObjectId id) {
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return;
    // The counter runs over the whole database, so within one block the numbers rise but may have
    // gaps. acdbEntNext relies on that rise for its binary search.
    m_slots[id.slot()].order = m_nextOrder++;
    // Sub-entities given to a polyline or a block reference before it joined
    // the database join it now, with their SEQEND: every handle is assigned
    // when the entity is appended, none during a save.
    if (const AcDbObject* obj = m_slots[id.slot()].obj) {
        // Called for what it does; the id it returns is not needed.
        if (const auto* pline = AcDb2dPolyline::cast(obj)) pline->sequenceEndId();
        else if (const auto* ref = AcDbBlockReference::cast(obj)) ref->sequenceEndId();
        else if (auto* drawn = KorBlockDrawnEntity::cast(obj)) drawn->joinDatabase();
    }
    noteExtentsChanged(id);
}

void AcDbDatabase::noteExtentsChanged(AcDbObjectId id) {
    if (id.dbSerial() != m_serial || id.slot() == 0 || id.slot() >= m_slots.size()) return;
    Spatial& sp = *m_spatial;
    // The index arrays lag behind the slots and must cover them before being read by slot number
    // below.
    sp.cover(m_slots.size());
    // A sub-entity (an attribute, a vertex) changes its owner's extents; an
    // entity of a block definition those of the block's references. Owners
    // are followed a few levels up only: a damaged file may make an entity
    // its own owner.
    constexpr int kMaxOwnerLevels = 4;
    AcDbObjectId cur = id;
    for (int level = 0; level < kMaxOwnerLevels; ++level) {
        // For an attribute in model space the first round queues the attribute, the second its
        // block reference; the block record above is no entity and ends the walk. The flag keeps a
        // slot from being queued twice.
        if (!sp.isPending[cur.slot()]) {
            sp.isPending[cur.slot()] = 1;
            sp.pending.push_back(cur.slot());
        }
        const AcDbObject* obj = m_slots[cur.slot()].obj;
        const AcDbObjectId owner = obj ? obj->ownerId() : AcDbObjectId();
        if (owner.dbSerial() != m_serial || owner.slot() == 0 || owner.slot() >= m_slots.size() || owner == cur)
            return;
        const AcDbObject* ownerObj = m_slots[owner.slot()].obj;
        if (!AcDbEntity::cast(ownerObj)) {
            // The cached id is compared first because it costs nothing; the full lookup runs only
            // when that does not settle it. Model space is left out since its entities are indexed
            // themselves.
            if (owner != m_modelSpaceCache && AcDbBlockTableRecord::cast(ownerObj) && owner != modelSpaceId())
                sp.blockContentChanged = true;
            return;
        }
        cur = owner;
    }
}

// Brings the tree up to date with the queued changes; each query calls it before it looks. It is
// const because callers see no change in the drawing, only in the index behind m_spatial.
void AcDbDatabase::flushSpatial() const {
    Spatial& sp = *m_spatial;
    const AcDbObjectId ms = modelSpaceId();
    if (sp.blockContentChanged) {
        sp.blockContentChanged = false;
        for (std::uint32_t slot = 1; slot < m_slots.size(); ++slot) {
            const AcDbObject* obj = m_slots[slot].obj;
            // Only references placed directly in model space are queued, as only those have boxes
            // in the tree. One that contains the changed block deeper down is among them, because
            // all of them are taken.
            if (!obj || obj->ownerId() != ms || !AcDbBlockReference::cast(obj)) continue;
            sp.cover(m_slots.size());
            if (sp.isPending[slot]) continue;
            sp.isPending[slot] = 1;
            sp.pending.push_back(slot);
        }
    }
    if (sp.pending.empty()) return;
    // An empty tree with more than 64 entities to add, as after reading a file, is built in one
    // go, which is faster and packs better than single inserts.
    const bool bulk = sp.tree.empty() && sp.pending.size() > 64;
    std::vector<KorBValue> values;
    for (const std::uint32_t slot : sp.pending) {
        sp.isPending[slot] = 0;
        // The old box goes out before the entity is looked at, so one that has been erased, moved
        // to another block or lost its extents does not stay findable.
        if (sp.indexed[slot]) {
            sp.tree.remove(KorBValue(sp.boxes[slot], slot));
            sp.indexed[slot] = 0;
        }
        const Slot& s = m_slots[slot];
        const auto* ent = AcDbEntity::cast(s.obj);
        // Attributes and vertices are queued but drop out here, since their owner is an entity and
        // not model space; their owner was queued with them.
        if (!ent || ent->isErased() || s.order < 0 || ent->ownerId() != ms) continue;
        AcDbExtents ext;
        if (ent->getGeomExtents(ext) != Acad::eOk || !ext.isValid()) continue;
        const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
        // NaN or infinite corners would upset the comparisons the tree is arranged by. Only x and
        // y count, as the index is flat.
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) continue;
        const KorBBox box(KorBPoint(lo.x, lo.y), KorBPoint(hi.x, hi.y));
        sp.boxes[slot] = box;
        sp.indexed[slot] = 1;
        if (bulk) values.emplace_back(box, slot);
        else sp.tree.insert(KorBValue(box, slot));
    }
    sp.pending.clear();
    // Replaces a tree that was empty to begin with, so nothing is lost.
    if (bulk) sp.tree = bgi::rtree<KorBValue, bgi::rstar<16>>(values.begin(), values.end());
}

AcDbObjectIdArray AcDbDatabase::sortedByOrder(std::vector<std::uint32_t> slots) const {
    std::sort(slots.begin(), slots.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_slots[a].order < m_slots[b].order; });
    // The number only reserves room; the ids are appended below.
    AcDbObjectIdArray ids(static_cast<int>(slots.size()));
    for (const std::uint32_t s : slots) ids.append(AcDbObjectId::fromParts(m_serial, s));
    return ids;
}

// Accepts any two opposite corners: (5,1) and (2,8) give the box from (2,1) to (5,8).
static KorBBox windowBox(const AcGePoint3d& a, const AcGePoint3d& b) {
    return KorBBox(KorBPoint(std::min(a.x, b.x), std::min(a.y, b.y)), KorBPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

// The slots of the entities whose boxes the index finds for the predicate.
template <class Tree, class Predicate>
static std::vector<std::uint32_t> slotsWhere(const Tree& tree, const Predicate& predicate) {
    std::vector<KorBValue> hits;
    tree.query(predicate, std::back_inserter(hits));
    std::vector<std::uint32_t> slots;
    for (const auto& v : hits) slots.push_back(v.second);
    return slots;
}

AcDbObjectIdArray AcDbDatabase::entitiesInside(const AcGePoint3d& c1, const AcGePoint3d& c2) const {
    flushSpatial();
    // Boxes touching the window's edge from within count as inside. A box inside means the entity
    // is inside, so its geometry need not be asked.
    return sortedByOrder(slotsWhere(m_spatial->tree, bgi::covered_by(windowBox(c1, c2))));
}

AcDbObjectIdArray AcDbDatabase::entitiesCrossing(const AcGePoint3d& c1, const AcGePoint3d& c2) const {
    flushSpatial();
    std::vector<std::uint32_t> slots = slotsWhere(m_spatial->tree, bgi::intersects(windowBox(c1, c2)));
    // The index finds the boxes; the entity's own geometry decides.
    const AcGePoint2d lo(c1.x, c1.y), hi(c2.x, c2.y);
    // A diagonal line's box may overlap a window in its empty corner while the line itself passes
    // by; such entities are dropped here.
    std::erase_if(slots, [&](std::uint32_t slot) {
        const auto* ent = AcDbEntity::cast(m_slots[slot].obj);
        return !ent || !ent->crossesWindow(lo, hi);
    });
    return sortedByOrder(std::move(slots));
}

// Ranks entities by the distance from the point to their boxes, not to their geometry, so any
// entity whose box contains the point has distance 0. Equal distances go by creation order, oldest
// first.
AcDbObjectIdArray AcDbDatabase::entitiesNearest(const AcGePoint3d& point, int count) const {
    flushSpatial();
    AcDbObjectIdArray ids;
    if (count <= 0) return ids;
    const KorBPoint p(point.x, point.y);
    std::vector<KorBValue> hits;
    m_spatial->tree.query(bgi::nearest(p, static_cast<unsigned>(count)), std::back_inserter(hits));
    // Fewer hits than asked for means the tree gave all it has, and no tie was cut off.
    if (hits.size() == static_cast<size_t>(count)) {
        // The tree picks any of several entities tied at the farthest
        // distance; taking every entity within it makes the choice by
        // creation order.
        double reach = 0.0;
        // For one entity asked and two at distance 3, the tree may return the younger; reach is
        // then 3, the second query finds both, and the sort puts the older first.
        for (const auto& v : hits) reach = std::max(reach, bg::distance(p, v.first));
        // The square reaches beyond the circle at its corners, so it may bring in entities farther
        // away; the sort and the cut below remove them.
        const KorBBox around(KorBPoint(point.x - reach, point.y - reach), KorBPoint(point.x + reach, point.y + reach));
        hits.clear();
        m_spatial->tree.query(bgi::intersects(around), std::back_inserter(hits));
    }
    std::vector<std::pair<double, std::uint32_t>> ranked;
    for (const auto& v : hits) ranked.emplace_back(bg::distance(p, v.first), v.second);
    std::sort(ranked.begin(), ranked.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return m_slots[a.second].order < m_slots[b.second].order;
    });
    // Cut only after sorting, so the entities dropped are the farthest or, among ties, the
    // youngest.
    if (ranked.size() > static_cast<size_t>(count)) ranked.resize(static_cast<size_t>(count));
    for (const auto& r : ranked) ids.append(AcDbObjectId::fromParts(m_serial, r.second));
    return ids;
}

// --- The default drawing ---

namespace {
// Builds groups from (code, text) pairs.
AcDbDxfGroups groupsOf(std::initializer_list<std::pair<int, const char*>> items) {
    AcDbDxfGroups g;
    for (const auto& [code, text] : items) g.push_back({code, text});
    return g;
}
}  // namespace

void AcDbDatabase::buildDefaultDrawing() {
    // All tables are made before the first record, because appendRecord needs the table of its
    // kind to exist.
    static const KorTableKind kinds[] = {KorTableKind::kViewport, KorTableKind::kLinetype, KorTableKind::kLayer,
                                         KorTableKind::kTextStyle, KorTableKind::kView,     KorTableKind::kUCS,
                                         KorTableKind::kRegApp,   KorTableKind::kDimStyle, KorTableKind::kBlock};
    for (const KorTableKind kind : kinds) {
        AcDbSymbolTable* table = korNewSymbolTable(korTableName(kind));
        AcDbObjectId id;
        addAcDbObject(id, table);
        // Adding left the table open for write, and appendRecord could not open it again while it
        // was.
        table->close();
    }
    AcDbObjectId id;
    appendRecord(KorTableKind::kViewport,
                 new AcDbRawSymbolTableRecord(
                     L"VPORT",
                     groupsOf({{100, "AcDbSymbolTableRecord"}, {100, "AcDbViewportTableRecord"}, {2, "*Active"},
                               {70, "0"}, {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"}, {12, "0.0"},
                               {22, "0.0"}, {13, "0.0"}, {23, "0.0"}, {14, "0.5"}, {24, "0.5"}, {15, "0.5"},
                               {25, "0.5"}, {16, "0.0"}, {26, "0.0"}, {36, "1.0"}, {17, "0.0"}, {27, "0.0"},
                               {37, "0.0"}, {40, "1000.0"}, {41, "1.34"}, {42, "50.0"}, {43, "0.0"}, {44, "0.0"},
                               {50, "0.0"}, {51, "0.0"}, {71, "0"}, {72, "1000"}, {73, "1"}, {74, "3"}, {75, "0"},
                               {76, "0"}, {77, "0"}, {78, "0"}, {281, "0"}, {65, "0"}})),
                 id);
    // byBlockLinetype, byLayerLinetype and continuousLinetype look these records up by name.
    for (const wchar_t* name : {L"ByBlock", L"ByLayer", L"Continuous"}) {
        auto* lt = new AcDbLinetypeTableRecord();
        lt->setName(name);
        if (korNameEquals(name, L"Continuous")) lt->setComments(L"Solid line");
        appendRecord(KorTableKind::kLinetype, lt, id);
    }
    // The layer clayer falls back to; the style Standard below serves textstyle in the same way.
    auto* layer = new AcDbLayerTableRecord();
    layer->setName(L"0");
    appendRecord(KorTableKind::kLayer, layer, id);
    auto* style = new AcDbTextStyleTableRecord();
    style->setName(L"Standard");
    appendRecord(KorTableKind::kTextStyle, style, id);
    auto* app = new AcDbRegAppTableRecord();
    app->setName(L"ACAD");
    appendRecord(KorTableKind::kRegApp, app, id);
    appendRecord(KorTableKind::kDimStyle,
                 new AcDbRawSymbolTableRecord(
                     L"DIMSTYLE",
                     groupsOf({{100, "AcDbSymbolTableRecord"}, {100, "AcDbDimStyleTableRecord"}, {2, "Standard"},
                               {70, "0"}, {40, "1.0"}, {41, "2.5"}, {42, "0.625"}, {43, "3.75"}, {44, "1.25"},
                               {45, "0.0"}, {46, "0.0"}, {47, "0.0"}, {48, "0.0"}, {140, "2.5"}, {141, "2.5"},
                               {142, "0.0"}, {143, "0.03937007874"}, {144, "1.0"}, {145, "0.0"}, {146, "1.0"},
                               {147, "0.625"}, {71, "0"}, {72, "0"}, {73, "0"}, {74, "0"}, {75, "0"}, {76, "0"},
                               {77, "1"}, {78, "8"}, {170, "0"}, {171, "3"}, {172, "1"}, {173, "0"}, {174, "0"},
                               {175, "0"}, {176, "0"}, {177, "0"}, {178, "0"}, {271, "2"}, {272, "2"}, {274, "3"},
                               {278, "44"}, {283, "0"}, {284, "8"}})),
                 id);
    // Both block ids are kept, since each layout made below is tied to its block.
    AcDbObjectId spaces[2];
    const wchar_t* spaceNames[2] = {L"*Model_Space", L"*Paper_Space"};
    for (int i = 0; i < 2; ++i) {
        auto* btr = new AcDbBlockTableRecord();
        btr->setName(spaceNames[i]);
        appendRecord(KorTableKind::kBlock, btr, spaces[i]);
    }

    auto* nod = new AcDbDictionary();
    // The id goes straight into m_nod, which is how the database finds its dictionary from now on.
    addAcDbObject(m_nod, nod);
    AcDbObjectId groupDict, layoutDict;
    nod->setAt(L"ACAD_GROUP", new AcDbDictionary(), groupDict);
    // Only the id was kept for the new dictionary, so it is closed through its pointer; the layout
    // dictionary stays open for the two entries added below.
    objectPointer(groupDict)->close();
    nod->setAt(L"ACAD_LAYOUT", new AcDbDictionary(), layoutDict);
    auto* layouts = AcDbDictionary::cast(objectPointer(layoutDict));
    nod->close();

    const char* layoutNames[2] = {"Model", "Layout1"};
    for (int i = 0; i < 2; ++i) {
        // Raw groups refer to other objects by handle written in hexadecimal, so the block has to
        // exist before its layout.
        const std::string block = handleOf(spaces[i]).toHex();
        AcDbDxfGroups g = groupsOf({{100, "AcDbPlotSettings"}, {1, ""}, {2, "none_device"}, {4, ""}, {6, ""},
                                    {40, "0.0"}, {41, "0.0"}, {42, "0.0"}, {43, "0.0"}, {44, "0.0"}, {45, "0.0"},
                                    {46, "0.0"}, {47, "0.0"}, {48, "0.0"}, {49, "0.0"}, {140, "0.0"}, {141, "0.0"},
                                    {142, "1.0"}, {143, "1.0"}, {70, i == 0 ? "1024" : "0"}, {72, "1"}, {73, "0"},
                                    {74, "5"}, {7, ""}, {75, "16"}, {76, "0"}, {77, "2"}, {78, "300"},
                                    {147, "1.0"}, {148, "0.0"}, {149, "0.0"}, {100, "AcDbLayout"}});
        // The name has to follow the AcDbLayout marker: code 1 also occurs under AcDbPlotSettings,
        // and the marker before it decides which is meant.
        g.push_back({1, layoutNames[i]});
        const AcDbDxfGroups tail = groupsOf(
            {{70, "1"}, {71, i == 0 ? "0" : "1"}, {10, "0.0"}, {20, "0.0"}, {11, "420.0"}, {21, "297.0"},
             {12, "0.0"}, {22, "0.0"}, {32, "0.0"}, {14, "1e+20"}, {24, "1e+20"}, {34, "1e+20"}, {15, "-1e+20"},
             {25, "-1e+20"}, {35, "-1e+20"}, {146, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {16, "1.0"},
             {26, "0.0"}, {36, "0.0"}, {17, "0.0"}, {27, "1.0"}, {37, "0.0"}, {76, "1"}});
        g.insert(g.end(), tail.begin(), tail.end());
        g.push_back({330, block});
        auto* layout = new AcDbRawObject(L"LAYOUT", std::move(g));
        AcDbObjectId layoutId;
        layouts->setAt(korUtf8ToWide(layoutNames[i]).c_str(), layout, layoutId);
        layout->addPersistentReactor(layoutDict);
        layout->close();
        // The link goes both ways: the layout names its block in group 330, and the block keeps
        // the layout's id. The smart pointer closes the block at the end of each round.
        AcDbObjectPointer<AcDbBlockTableRecord> btr(spaces[i], AcDb::kForWrite);
        if (btr) btr->setLayoutId(layoutId);
    }
    layouts->close();

    // In the form headerVariable reads, a code 9 name followed by its values. $CLAYER and
    // $TEXTSTYLE name the layer and style created above, and $EXTMIN above $EXTMAX marks a drawing
    // with no extents yet.
    m_header = groupsOf({{9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {9, "$INSBASE"}, {10, "0.0"}, {20, "0.0"},
                         {30, "0.0"}, {9, "$EXTMIN"}, {10, "1e+20"}, {20, "1e+20"}, {30, "1e+20"}, {9, "$EXTMAX"},
                         {10, "-1e+20"}, {20, "-1e+20"}, {30, "-1e+20"}, {9, "$LIMMIN"}, {10, "0.0"}, {20, "0.0"},
                         {9, "$LIMMAX"}, {10, "420.0"}, {20, "297.0"}, {9, "$LTSCALE"}, {40, "1.0"},
                         {9, "$TEXTSTYLE"}, {7, "Standard"}, {9, "$CLAYER"}, {8, "0"}, {9, "$CELTYPE"},
                         {6, "ByLayer"}, {9, "$INSUNITS"}, {70, "0"}});
}

// --- The C interface ---

static const AcDbBlockTableRecord* workingModelSpace(AcDbDatabase*& db) {
    // db is set even when the result is null, and is null itself when there is no working
    // database.
    db = acdbHostApplicationServices()->workingDatabase();
    return db ? AcDbBlockTableRecord::cast(db->objectPointer(db->modelSpaceId())) : nullptr;
}

int acdbEntLast(ads_name result) {
    // Cleared first, so a failed call leaves a null name.
    result[0] = result[1] = 0;
    AcDbDatabase* db = nullptr;
    const AcDbBlockTableRecord* ms = workingModelSpace(db);
    if (!ms) return RTERROR;
    const AcDbObjectIdArray& ents = ms->entityIds();
    for (int i = ents.length() - 1; i >= 0; --i) {
        // Walks back from the newest entity past ids that are no longer valid.
        if (ents[i].isValid()) {
            acdbGetAdsName(result, ents[i]);
            return RTNORM;
        }
    }
    return RTERROR;
}

int acdbEntNext(const ads_name ent, ads_name result) {
    AcDbObjectId from;
    if (acdbGetObjectId(from, ent) != Acad::eOk) return RTERROR;
    // Cleared only after ent has been read, so a caller stepping through the drawing may pass the
    // same name for both.
    result[0] = result[1] = 0;
    AcDbDatabase* db = nullptr;
    const AcDbBlockTableRecord* ms = workingModelSpace(db);
    if (!ms) return RTERROR;
    const AcDbObjectIdArray& ents = ms->entityIds();
    int start = 0;
    // A null name starts at the first entity; otherwise the search begins just behind the given
    // one.
    if (!from.isNull()) {
        const std::int64_t order = db->entityOrder(from);
        if (order < 0) return RTERROR;
        // The list is in creation order, so a binary search finds the position. With orders 3, 5
        // and 9, an entity of order 5 is found at index 1 and the walk starts at 2.
        const auto it = std::lower_bound(ents.begin(), ents.end(), order, [db](const AcDbObjectId& id, std::int64_t o) {
            return db->entityOrder(id) < o;
        });
        // An entity of another block, say of order 6, lands on the neighbour of order 9 and is
        // refused because the ids differ.
        if (it == ents.end() || *it != from) return RTERROR;
        start = static_cast<int>(it - ents.begin()) + 1;
    }
    for (int i = start; i < ents.length(); ++i) {
        if (ents[i].isValid()) {
            acdbGetAdsName(result, ents[i]);
            return RTNORM;
        }
    }
    return RTERROR;
}

int acdbEntDel(const ads_name ent) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, ent) != Acad::eOk || id.isNull()) return RTERROR;
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true) != Acad::eOk) return RTERROR;
    // Deletes or restores: a second call on the same name brings the entity back. That is why the
    // open above admits erased entities.
    const Acad::ErrorStatus es = e->erase(!e->isErased());
    e->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}

int acdbRegApp(const wchar_t* appName) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db || !appName || !korIsValidSymbolName(appName) || appName[0] == L'*') return RTERROR;
    // A name that is already registered counts as success, so applications may call this at each
    // start.
    if (!db->findRecord(KorTableKind::kRegApp, appName).isNull()) return RTNORM;
    auto* rec = new AcDbRegAppTableRecord();
    rec->setName(appName);
    AcDbObjectId id;
    if (db->appendRecord(KorTableKind::kRegApp, rec, id) != Acad::eOk) {
        delete rec;
        return RTERROR;
    }
    return RTNORM;
}

bool korIsValidSymbolName(std::wstring_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20) return false;
        // A star is allowed in front only: *Model_Space passes, A*B does not. Callers that
        // register application names refuse the leading star themselves.
        if (c == L'*' && i == 0) continue;
        if (std::wstring_view(L"<>/\\\":;?*|,=`").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

bool korNameEquals(std::wstring_view a, std::wstring_view b) {
    // Letters are compared one for one, so names of different length cannot match; case is
    // ignored, and Standard equals STANDARD.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

void korRegisterDatabaseClasses() {
    // The static initializer runs once however often the function is called. Each desc() is called
    // for its effect, and the result is dropped.
    static const bool done = [] {
        AcDbEntity::desc();
        AcDbBlockBegin::desc();
        AcDbBlockEnd::desc();
        AcDbBlockTableRecord::desc();
        AcDbLayerTableRecord::desc();
        AcDbLinetypeTableRecord::desc();
        AcDbTextStyleTableRecord::desc();
        AcDbRegAppTableRecord::desc();
        AcDbRawSymbolTableRecord::desc();
        AcDbBlockTable::desc();
        AcDbLayerTable::desc();
        AcDbLinetypeTable::desc();
        AcDbTextStyleTable::desc();
        AcDbRegAppTable::desc();
        AcDbViewportTable::desc();
        AcDbViewTable::desc();
        AcDbUCSTable::desc();
        AcDbDimStyleTable::desc();
        AcDbDictionary::desc();
        AcDbXrecord::desc();
        AcDbGroup::desc();
        AcDbRawObject::desc();
        AcDbRawEntity::desc();
        return true;
    }();
    (void)done;
}
