// The drawing database: the slots that ids name, handles, the open/close
// bookkeeping, database reactors, the working database, the raw HEADER and
// CLASSES sections with typed accessors for the variables the host models,
// the entity-name functions of the C interface and the spatial index over
// model-space entities.
//
// The database is single-threaded, as the host is: every call comes from the
// command loop.
#pragma once

#include "host/db/dbmain.h"
#include "host/db/dbutf8.h"
#include "host/db/resbuf.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AcDbSymbolTable;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbTextStyleTable;
class AcDbRegAppTable;
class AcDbViewportTable;
class AcDbViewTable;
class AcDbUCSTable;
class AcDbDimStyleTable;
class AcDbDictionary;

// Listens to every object of one database. The object passed is the one
// being changed; it may be read but not closed by the reactor.
class AcDbDatabaseReactor {
public:
    virtual ~AcDbDatabaseReactor() = default;
    // An object was added (appended to a block, added with addAcDbObject or
    // loaded).
    virtual void objectAppended(const AcDbDatabase* db, const AcDbObject* obj) {}
    // An object opened for write is being closed (or downgraded) after a change.
    virtual void objectModified(const AcDbDatabase* db, const AcDbObject* obj) {}
    // An object was erased (erased true) or unerased (false).
    virtual void objectErased(const AcDbDatabase* db, const AcDbObject* obj, bool erased = true) {}
    // An object was opened for write (before any change).
    virtual void objectOpenedForModify(const AcDbDatabase* db, const AcDbObject* obj) {}
    // The database is being deleted.
    virtual void goodbye(const AcDbDatabase* db) {}
};

// Kinds of the nine symbol tables, in the order a DXF file lists them.
enum class KorTableKind {
    kViewport, kLinetype, kLayer, kTextStyle, kView, kUCS, kRegApp, kDimStyle, kBlock, kCount
};

class AcDbDatabase {
public:
    // With buildDefaultDrawing a complete empty drawing (tables, model and
    // paper space, named-object dictionary with ACAD_GROUP and ACAD_LAYOUT);
    // without, an empty database for the DXF reader to fill.
    explicit AcDbDatabase(bool buildDefaultDrawing = true);
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // The serial that this database's ids carry (never reused in a session).
    std::uint32_t serial() const { return m_serial; }
    // The live database with this serial, or null.
    static AcDbDatabase* fromSerial(std::uint32_t serial);

    // --- Objects and handles ---
    // Adds a non-entity object with the next handle. The object is left open
    // for write; the caller sets its owner and closes it.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
    // Adds an object read from a file with its own handle, filling the slot
    // a forward reference reserved for it. eHandleExists when another object
    // already has the handle, eInvalidInput for the null handle. The object
    // is left open for write.
    Acad::ErrorStatus addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle);
    // The id of the object with the handle; with createIfNotFound a slot is
    // reserved for a handle not yet loaded (a forward reference).
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle);
    // Handles run from 1 to kMaxHandle: half the 64-bit range, the handles
    // a file may carry (the reader replaces larger ones), so that no handle
    // given to a new object is one that the next reading would replace.
    static constexpr std::uint64_t kMaxHandle = 0x7FFFFFFFFFFFFFFFull;
    // The next handle that a new object takes ($HANDSEED): the seed, or the
    // first free handle after it; past kMaxHandle, the first free handle
    // from the seed last set when that was below (else from 1). Setting the
    // seed never goes below a handle in use.
    AcDbHandle handseed() const;
    void setHandseed(AcDbHandle seed);

    // Makes room for about count more objects, so that loading a drawing
    // whose size is known beforehand does not grow the tables step by step.
    void reserveObjects(size_t count);

    // Every slot's id in slot order (objects added in creation order; reserved
    // slots of forward references included, they answer isValid() false).
    size_t numSlots() const;
    AcDbObjectId idAtSlot(size_t index) const;  // index 0 .. numSlots()-1
    // Every object (erased ones included, empty reserved slots skipped) in slot order.
    void forEachObject(const std::function<void(AcDbObjectId)>& visit) const;
    // The object in a slot without opening it, for the database's own classes
    // and the file writer (read-only use); null when the slot is empty.
    AcDbObject* objectPointer(AcDbObjectId id) const;

    // Open objects: the host reports objects left open after every command.
    int openObjectCount() const { return m_openCount; }
    AcDbObjectIdArray openObjectIds() const;

    // --- Reactors ---
    void addReactor(AcDbDatabaseReactor* reactor);
    Acad::ErrorStatus removeReactor(AcDbDatabaseReactor* reactor);

    // Erase notifications held back (KorHeldErasures): while a hold is on,
    // the objectErased of each erase or unerase is kept, in order, instead
    // of sent. sendHeldErasures sends what was kept, each object open for
    // read meanwhile. The host's own commands hold the notifications of
    // what they erase until the command has ended and its reactors have
    // run, so that every kind of erase (ERASE, EXPLODE, a cut, undoing a
    // creation) reaches the reactors alike, whatever one of them suspended
    // while the command ran. from: the number of kept notifications to
    // leave kept (those of a command that is still running).
    size_t heldErasureCount() const { return m_heldErasures.size(); }
    void sendHeldErasures(size_t from = 0);

    // --- Tables and dictionaries ---
    AcDbObjectId blockTableId() const { return tableId(KorTableKind::kBlock); }
    AcDbObjectId layerTableId() const { return tableId(KorTableKind::kLayer); }
    AcDbObjectId linetypeTableId() const { return tableId(KorTableKind::kLinetype); }
    AcDbObjectId textStyleTableId() const { return tableId(KorTableKind::kTextStyle); }
    AcDbObjectId regAppTableId() const { return tableId(KorTableKind::kRegApp); }
    AcDbObjectId viewportTableId() const { return tableId(KorTableKind::kViewport); }
    AcDbObjectId viewTableId() const { return tableId(KorTableKind::kView); }
    AcDbObjectId UCSTableId() const { return tableId(KorTableKind::kUCS); }
    AcDbObjectId dimStyleTableId() const { return tableId(KorTableKind::kDimStyle); }
    AcDbObjectId tableId(KorTableKind kind) const { return m_tables[static_cast<int>(kind)]; }
    // Set by the database when a symbol table object is added to it.
    void setTableId(KorTableKind kind, AcDbObjectId id) { m_tables[static_cast<int>(kind)] = id; }

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode) { return getBlockTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode) { return getLayerTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) { return getLinetypeTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) { return getTextStyleTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) { return getRegAppTable(table, mode); }

    // The root dictionary of the OBJECTS section; the reader sets it.
    AcDbObjectId namedObjectsDictionaryId() const { return m_nod; }
    void setNamedObjectsDictionaryId(AcDbObjectId id) { m_nod = id; }
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
    // ACAD_GROUP and ACAD_LAYOUT of the named-object dictionary (null when absent).
    AcDbObjectId groupDictionaryId() const;
    AcDbObjectId layoutDictionaryId() const;
    Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);

    // *Model_Space / *Paper_Space of the block table (null when absent).
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId paperSpaceId() const;
    // The space new entities go to; this host edits model space only.
    AcDbObjectId currentSpaceId() const { return modelSpaceId(); }

    // Linetype records every drawing has (null when absent).
    AcDbObjectId byLayerLinetype() const;
    AcDbObjectId byBlockLinetype() const;
    AcDbObjectId continuousLinetype() const;

    // Name lookups in a table, case-insensitive; null when absent or erased.
    AcDbObjectId findRecord(KorTableKind kind, std::wstring_view name) const;

    // --- HEADER and CLASSES sections, kept as their groups ---
    // HEADER: each variable is a 9 group ("$NAME") followed by its value groups.
    // The file writer writes $ACADVER and $HANDSEED (from handseed()) itself
    // and skips them here.
    AcDbDxfGroups& dxfHeader() { return m_header; }
    const AcDbDxfGroups& dxfHeader() const { return m_header; }
    AcDbDxfGroups& dxfClasses() { return m_classes; }
    const AcDbDxfGroups& dxfClasses() const { return m_classes; }
    // Sections of the file other than those six (THUMBNAILIMAGE, ACDSDATA
    // ...), kept as their groups and written back where they stood: after
    // the section of the six that came before them (after == -1: first).
    struct OtherSection {
        std::string name;
        int after = -1;  // 0 HEADER, 1 CLASSES, 2 TABLES, 3 BLOCKS, 4 ENTITIES, 5 OBJECTS
        AcDbDxfGroups groups;
    };
    std::vector<OtherSection>& dxfOtherSections() { return m_otherSections; }
    const std::vector<OtherSection>& dxfOtherSections() const { return m_otherSections; }
    // The value groups of one header variable ("$LTSCALE"); empty when absent.
    AcDbDxfGroups headerVariable(std::string_view name) const;
    // Replaces the value groups of a variable, appending it when absent.
    void setHeaderVariable(std::string_view name, AcDbDxfGroups values);

    // Typed header values.
    AcDbObjectId clayer() const;  // $CLAYER; layer "0" when unset or unknown
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);
    double ltscale() const;  // $LTSCALE, 1.0 when unset
    Acad::ErrorStatus setLtscale(double scale);
    int insunits() const;  // $INSUNITS, 0 when unset
    Acad::ErrorStatus setInsunits(int units);
    AcDbObjectId textstyle() const;  // $TEXTSTYLE; "Standard" when unset or unknown

    // --- Spatial index over model-space entity extents ---
    // Window selection: entities whose extents lie inside the rectangle.
    AcDbObjectIdArray entitiesInside(const AcGePoint3d& corner1, const AcGePoint3d& corner2) const;
    // Crossing selection: entities inside the rectangle or meeting its
    // boundary, by their own geometry (AcDbEntity::crossesWindow).
    AcDbObjectIdArray entitiesCrossing(const AcGePoint3d& corner1, const AcGePoint3d& corner2) const;
    // The count entities whose extents are nearest to the point (XY distance
    // to the extents box), nearest first; equal distances in creation order.
    AcDbObjectIdArray entitiesNearest(const AcGePoint3d& point, int count) const;

    // --- Internal: used by the database's own classes ---
    // The handle of a slot (also of a reserved, unfilled one); null for other ids.
    AcDbHandle handleOf(AcDbObjectId id) const;
    // Adds an object with the next handle, sets its owner, then notifies
    // objectAppended. The object is left open for write.
    Acad::ErrorStatus addOwnedObject(AcDbObjectId& id, AcDbObject* obj, AcDbObjectId owner);
    void notifyAppended(const AcDbObject* obj);
    // Creation order of an entity in its block (larger is later); -1 when not appended.
    std::int64_t entityOrder(AcDbObjectId id) const;
    // Records an entity appended to a block: order, append notification and
    // spatial index for model space.
    void noteEntityAppended(AcDbObjectId id);
    // An entity's extents may have changed (or it was erased / unerased);
    // so may those of the entity owning it (an attribute's reference) and,
    // for an entity of a block definition, those of the block's references.
    void noteExtentsChanged(AcDbObjectId id);
    // Adds a record to a table (layer, APPID ...) without the caller opening
    // the table; used by acdbRegApp and the linetype loader.
    Acad::ErrorStatus appendRecord(KorTableKind kind, class AcDbSymbolTableRecord* rec, AcDbObjectId& id);

private:
    friend class AcDbObject;
    friend Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*&, AcDbObjectId, AcDb::OpenMode, bool);
    struct Slot;
    struct Spatial;

    Acad::ErrorStatus openSlot(std::uint32_t slot, AcDbObject*& obj, AcDb::OpenMode mode, bool openErased);
    Acad::ErrorStatus closeSlot(AcDbObject* obj);
    Acad::ErrorStatus upgradeSlot(AcDbObject* obj);
    Acad::ErrorStatus downgradeSlot(AcDbObject* obj);
    void finishWrite(std::uint32_t slot, AcDbObject* obj);
    Slot* slotOf(const AcDbObject* obj) const;
    std::uint32_t newSlot(AcDbHandle handle);
    void placeObject(std::uint32_t slot, AcDbObject* obj, bool isNew);
    void notifyErased(const AcDbObject* obj, bool erased);
    friend class KorHeldErasures;
    void registerXDataApplications(const AcDbObject* obj);
    void buildDefaultDrawing();
    void flushSpatial() const;
    AcDbObjectIdArray sortedByOrder(std::vector<std::uint32_t> slots) const;
    std::wstring headerString(std::string_view name, int code) const;

    std::uint32_t m_serial;
    std::vector<Slot> m_slots;  // slot 0 unused
    struct HandleMap;
    std::unique_ptr<HandleMap> m_handles;
    std::uint64_t m_nextHandle = 1;
    std::uint64_t m_wrapHandle = 1;  // where new handles go on past kMaxHandle
    std::int64_t m_nextOrder = 0;
    int m_openCount = 0;
    std::vector<AcDbDatabaseReactor*> m_reactors;
    int m_erasureHolds = 0;
    std::vector<std::pair<AcDbObjectId, bool>> m_heldErasures;  // object, erased (false: unerased)
    AcDbObjectId m_tables[static_cast<int>(KorTableKind::kCount)];
    AcDbObjectId m_nod;
    AcDbDxfGroups m_header;
    AcDbDxfGroups m_classes;
    std::vector<OtherSection> m_otherSections;
    std::unique_ptr<Spatial> m_spatial;
    mutable AcDbObjectId m_modelSpaceCache;
};

// Holds the erase notifications of one database while it lives (see
// AcDbDatabase::sendHeldErasures); holds nest.
class KorHeldErasures {
public:
    explicit KorHeldErasures(AcDbDatabase* db) : m_db(db) {
        if (m_db) ++m_db->m_erasureHolds;
    }
    ~KorHeldErasures() {
        if (m_db) --m_db->m_erasureHolds;
    }
    KorHeldErasures(const KorHeldErasures&) = delete;
    KorHeldErasures& operator=(const KorHeldErasures&) = delete;

private:
    AcDbDatabase* m_db;
};

// The host application's services: the working database that commands and
// the C interface act on.
class AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() const { return m_working; }
    void setWorkingDatabase(AcDbDatabase* db) { m_working = db; }

private:
    AcDbDatabase* m_working = nullptr;
};
AcDbHostApplicationServices* acdbHostApplicationServices();

// Entity names of the working database's model space, in creation order,
// skipping erased entities. RTNORM, or RTERROR when there is none.
int acdbEntLast(ads_name result);
// The entity after ent; with a null name (0, 0) the first entity.
int acdbEntNext(const ads_name ent, ads_name result);
// Erases (or, when already erased, unerases) the entity. RTNORM or RTERROR.
int acdbEntDel(const ads_name ent);
// Registers an application name in the working database's APPID table.
// RTNORM when registered now or already present, RTERROR for an invalid
// name or without a working database.
int acdbRegApp(const wchar_t* appName);

// Makes every class of the database and its entities findable by DXF name
// (classes also register themselves when their desc() first runs).
void korRegisterDatabaseClasses();

// True for a valid symbol-table record name (not empty, at most 255
// characters, none of <>/\":;?*|,=` except a leading * as in "*Model_Space").
bool korIsValidSymbolName(std::wstring_view name);
// Case-insensitive comparison of names as the host compares table keys.
bool korNameEquals(std::wstring_view a, std::wstring_view b);

// Conversion between DXF groups and result-buffer chains (extended data,
// xrecords): a point is its x group followed by the y (code + 10) and z
// (code + 20) groups. korRbToGroups appends; eInvalidInput for a node type
// that has no DXF group code.
resbuf* korGroupsToRb(const AcDbDxfGroups& groups);
Acad::ErrorStatus korRbToGroups(const resbuf* chain, AcDbDxfGroups& out);

// A chain held in three blocks (nodes, texts, binary values) instead of one
// allocation per node and per value: for chains that one call builds and
// reads, as the data objects' records are on every open and close, where
// thousands of small allocations and frees per drawing walk cost more than
// the work itself. The chain lives as long as the block; it is read, given
// to functions that read chains, and never freed with acutRelRb.
class KorRbBlock {
public:
    KorRbBlock() = default;
    // The chain korGroupsToRb makes of the groups.
    explicit KorRbBlock(const AcDbDxfGroups& groups);
    KorRbBlock(KorRbBlock&&) = default;
    KorRbBlock& operator=(KorRbBlock&&) = default;
    KorRbBlock(const KorRbBlock&) = delete;
    KorRbBlock& operator=(const KorRbBlock&) = delete;

    // Appends a node with a zeroed value; the pointer holds until the next add.
    resbuf* add(int restype);
    // Sets the text or bytes of the node last added.
    void setString(resbuf* rb, const wchar_t* text);
    void setBinary(resbuf* rb, const char* data, int length);
    // The chain, null when empty; valid until the next add.
    const resbuf* chain();

private:
    std::vector<resbuf> m_nodes;
    std::vector<wchar_t> m_text;
    std::vector<char> m_bytes;
    // Per node taking a value from a block: the node and the value's offset.
    std::vector<std::pair<size_t, size_t>> m_texts, m_binaries;
};
