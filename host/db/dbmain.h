// The core of the drawing database as the plug-in sees it: error statuses,
// handles and object ids, run-time classes, the object and entity bases and
// the DXF filer through which every object reads and writes its fields.
//
// Concrete entity classes live in dbents.h, symbol tables and the database
// in dbtables.h / database.h, dictionaries and groups in dbdict.h, extended
// data result buffers in resbuf.h.
#pragma once

#include "host/db/acarray.h"
#include "host/ge/ge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Acad {
enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet,
    eNotApplicable,
    eInvalidInput,
    eAmbiguousInput,
    eKeyNotFound,
    eDuplicateKey,
    eInvalidIndex,
    eNullObjectId,
    eNullObjectPointer,
    eNullEntityPointer,
    eNotAnEntity,
    eWrongObjectType,
    eWrongDatabase,
    eNoDatabase,
    eNotInDatabase,
    eAlreadyInDb,
    eObjectToBeDeleted,
    eWasErased,
    ePermanentlyErased,
    eWasNotErased,
    eWasOpenForRead,
    eWasOpenForWrite,
    eWasOpenForNotify,
    eWasNotOpenForWrite,
    eNotOpenForRead,
    eNotOpenForWrite,
    eAtMaxReaders,
    eIsWriteProtected,
    eLockViolation,
    eHandleExists,
    eNotInGroup,
    eDegenerateGeometry,
    eInvalidExtents,
    eNullExtents,
    eNonPlanarEntity,
    eFileNotFound,
    eFileAccessErr,
    eFilerError,
    eBadDxfSequence,
    eInvalidDxfCode,
    eDwgNeedsRecovery,
    eOutOfMemory,
    eOutOfRange,
    eInvalidKey,
    eCannotBeErasedByCaller,
    eDuplicateRecordName,
    eSelfReference,
    eNoInterface,
    eRegappIdNotFound,
};
}  // namespace Acad

// Human-readable name of a status ("eWasOpenForWrite"), for messages.
const wchar_t* acadErrorStatusText(Acad::ErrorStatus es);

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
enum Visibility { kVisible = 0, kInvisible = 1 };
enum DuplicateRecordCloning { kDrcIgnore = 1, kDrcReplace = 2 };
}  // namespace AcDb

class AcDbDatabase;
class AcDbObject;
class AcDbEntity;
class AcDbDxfFiler;
class KorPackedGroups;
struct resbuf;

// A drawing-wide persistent name of an object: 64 bits, written in hex.
class AcDbHandle {
public:
    AcDbHandle() = default;
    explicit AcDbHandle(std::uint64_t value) : m_value(value) {}
    // Parses upper- or lower-case hex; a malformed text gives the null handle.
    static AcDbHandle fromHex(std::string_view hex);
    std::uint64_t value() const { return m_value; }
    bool isNull() const { return m_value == 0; }
    std::string toHex() const;  // upper case, no leading zeros ("1F")
    bool operator==(const AcDbHandle&) const = default;
    auto operator<=>(const AcDbHandle&) const = default;

private:
    std::uint64_t m_value = 0;
};

// The session name of an object. An id never dangles: it stays comparable
// and answers isValid() == false once its database is gone or the object
// is erased.
class AcDbObjectId {
public:
    AcDbObjectId() = default;
    static const AcDbObjectId kNull;

    bool isNull() const { return m_db == 0; }
    // Names a live (not erased) object of an open database.
    bool isValid() const;
    bool isErased() const;
    AcDbHandle handle() const;
    AcDbDatabase* database() const;
    // The object's class, without opening it; null when not valid.
    const class AcRxClass* objectClass() const;

    bool operator==(const AcDbObjectId&) const = default;
    auto operator<=>(const AcDbObjectId&) const = default;

    // Internal: database serial and slot. Zero serial is the null id.
    std::uint32_t dbSerial() const { return m_db; }
    std::uint32_t slot() const { return m_slot; }
    static AcDbObjectId fromParts(std::uint32_t db, std::uint32_t slot) {
        AcDbObjectId id;
        id.m_db = db;
        id.m_slot = slot;
        return id;
    }

private:
    std::uint32_t m_db = 0;
    std::uint32_t m_slot = 0;
};

template <>
struct std::hash<AcDbObjectId> {
    size_t operator()(const AcDbObjectId& id) const noexcept {
        return (static_cast<size_t>(id.dbSerial()) << 32) ^ id.slot();
    }
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGeDoubleArray = AcArray<double>;
using AcDbIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;

// The entity name of the host's C interface: the id's two halves.
typedef std::int64_t ads_name[2];
typedef std::int64_t* ads_namep;
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);

// Run-time class records: name, DXF name, parent. Each database class
// declares ACRX_DECLARE_MEMBERS(Class) in its body and ACRX_DEFINE_MEMBERS
// in its source.
class AcRxClass {
public:
    AcRxClass(const wchar_t* name, const wchar_t* dxfName, const AcRxClass* parent,
              AcDbObject* (*create)());
    const wchar_t* name() const { return m_name; }
    const wchar_t* dxfName() const { return m_dxfName; }
    const AcRxClass* myParent() const { return m_parent; }
    bool isDerivedFrom(const AcRxClass* other) const;
    // A new, empty object of this class; null for abstract classes.
    AcDbObject* create() const { return m_create ? m_create() : nullptr; }
    // Class by DXF name ("LWPOLYLINE"); null when no class has it.
    static const AcRxClass* findByDxfName(std::wstring_view dxfName);

private:
    const wchar_t* m_name;
    const wchar_t* m_dxfName;
    const AcRxClass* m_parent;
    AcDbObject* (*m_create)();
};

#define ACRX_DECLARE_MEMBERS(CLASS)                        \
    static const AcRxClass* desc();                         \
    const AcRxClass* isA() const override { return desc(); } \
    static CLASS* cast(const AcDbObject* obj) {             \
        return (obj && obj->isKindOf(desc())) ? static_cast<CLASS*>(const_cast<AcDbObject*>(obj)) : nullptr; \
    }

#define KOR_WIDEN_(x) L##x
#define KOR_WIDEN(x) KOR_WIDEN_(x)

// ACRX_DEFINE_MEMBERS(Class, Parent, L"DXFNAME"): a class that the DXF reader
// can create by its DXF name. ACRX_DEFINE_ABSTRACT_MEMBERS: one it cannot.
#define ACRX_DEFINE_MEMBERS(CLASS, PARENT, DXFNAME)                                           \
    const AcRxClass* CLASS::desc() {                                                            \
        static const AcRxClass cls(KOR_WIDEN(#CLASS), DXFNAME, PARENT::desc(),                  \
                                   []() -> AcDbObject* { return new CLASS(); });                \
        return &cls;                                                                            \
    }                                                                                           \
    [[maybe_unused]] static const AcRxClass* const kor_class_registration_##CLASS = CLASS::desc();
#define ACRX_DEFINE_ABSTRACT_MEMBERS(CLASS, PARENT)                                           \
    const AcRxClass* CLASS::desc() {                                                            \
        static const AcRxClass cls(KOR_WIDEN(#CLASS), L"", PARENT::desc(), nullptr);            \
        return &cls;                                                                            \
    }

// One DXF group: its code and its value as the text written in the file
// (UTF-8, already decoded from the file's code page). Objects parse and
// format their own values through AcDbDxfFiler.
struct AcDbDxfGroup {
    int code = 0;
    std::string text;
};
using AcDbDxfGroups = std::vector<AcDbDxfGroup>;

// The integer of the first group with the code, or fallback when there is
// none (or it is not an integer); and setting it in place (appended when
// there is none). For values kept among a class's unmodelled groups.
int korDxfGroupInt(const AcDbDxfGroups& groups, int code, int fallback);
void korSetDxfGroupInt(AcDbDxfGroups& groups, int code, int value);
// Sets a lineweight (370, -3 .. 211) among the unmodelled groups of an
// object open for write; eInvalidInput for another value.
Acad::ErrorStatus korSetLineWeightGroup(AcDbObject* obj, AcDbDxfGroups& groups, int weight);

// The stream an object reads its fields from or writes them to. Reading: the
// groups of one object after its 0/TYPE group, up to (not including) the next
// 0 group. Writing: the object appends its groups after the 0/TYPE group,
// which the file writer writes itself.
class AcDbDxfFiler {
public:
    // A filer for reading the given groups.
    AcDbDxfFiler(AcDbDatabase* db, AcDbDxfGroups groups, int dxfVersion);
    // A filer for writing.
    AcDbDxfFiler(AcDbDatabase* db, int dxfVersion);

    AcDbDatabase* database() const { return m_db; }
    // The $ACADVER of the file as a number: 1009 (R12), 1015, 1018, 1021, 1024, 1027, 1032.
    int dxfVersion() const { return m_version; }
    bool isReading() const { return m_reading; }

    // Reading.
    bool atEnd() const { return m_pos >= m_groups.size(); }
    // The next group without consuming it; null at the end.
    const AcDbDxfGroup* peek() const { return atEnd() ? nullptr : &m_groups[m_pos]; }
    // Consumes the next group; false at the end.
    bool next(AcDbDxfGroup& group);
    // Consumes the next group and returns it in place, without a copy; null
    // at the end.
    const AcDbDxfGroup* nextGroup() { return atEnd() ? nullptr : &m_groups[m_pos++]; }
    void pushBack() { if (m_pos > 0) --m_pos; }
    size_t position() const { return m_pos; }
    void seek(size_t pos) { m_pos = pos; }
    const AcDbDxfGroups& groups() const { return m_groups; }

    // Value parsing; false (and the value untouched) when the text does not parse.
    static bool parseInt(const AcDbDxfGroup& g, std::int64_t& value);
    static bool parseReal(const AcDbDxfGroup& g, double& value);
    static std::wstring toWide(const AcDbDxfGroup& g);
    static AcDbHandle parseHandle(const AcDbDxfGroup& g) { return AcDbHandle::fromHex(g.text); }
    // The id of the filer's database that a handle group names (null when
    // the handle is null or the filer has no database).
    AcDbObjectId resolveHandle(const AcDbDxfGroup& g) const;

    // Problems found while reading an object: reported with the object by the
    // file reader (which knows the line numbers).
    void reportProblem(std::string message) { m_problems.push_back(std::move(message)); }
    const std::vector<std::string>& problems() const { return m_problems; }

    // Writing. Reals are written so that they read back to the same double.
    void writeGroup(int code, std::string text) { m_groups.push_back({code, std::move(text)}); }
    void writeString(int code, std::wstring_view text);
    void writeInt(int code, std::int64_t value);
    void writeReal(int code, double value);
    // A point as code, code+10, code+20 (and code+30 when withZ).
    void writePoint(int code, const AcGePoint3d& p, bool withZ = true);
    void writeHandle(int code, AcDbHandle h) { writeGroup(code, h.toHex()); }
    // The handle of the object id, "0" for a null or unknown id.
    void writeObjectId(int code, AcDbObjectId id);
    void writeGroups(const AcDbDxfGroups& groups) { m_groups.insert(m_groups.end(), groups.begin(), groups.end()); }
    // The written groups, followed by the embedded object and the extended
    // data set with setEmbeddedToWrite and setXDataToWrite.
    AcDbDxfGroups takeGroups();
    // The same groups in the same order, each handed to f(code, text)
    // without copying them out: for the file writer.
    template <class F>
    void forEachWritten(F&& f) const;
    // Writing the next object with the same filer: its groups' storage is
    // kept, so that objects written one after the other do not each
    // allocate it anew.
    void restartWriting();

    // The object's handle as its 5 group gave it (null when it had none);
    // set by AcDbObject::dxfInFields for the reader to register.
    AcDbHandle objectHandle() const { return m_handle; }
    void setObjectHandle(AcDbHandle h) { m_handle = h; }
    // Reading: removes the extended data (the first 1001 group and all after
    // it) from the groups still to read and packs it into xdata.
    void splitOffXData(KorPackedGroups& xdata);
    // Writing: extended data that takeGroups appends after every other group,
    // since it comes last in an object however its classes write (the
    // groups must outlive takeGroups).
    void setXDataToWrite(const KorPackedGroups* xdata) { m_xdataOut = xdata; }
    // Reading, after splitOffXData: removes an embedded object (a 101 group
    // and all after it, up to the extended data) from the groups still to
    // read, into embedded.
    // Its groups reuse the entity's codes with other meanings (an MTEXT's
    // columns, an attribute's multi-line text), so no class reads them.
    void splitOffEmbedded(AcDbDxfGroups& embedded) {
        if (m_embeddedAt != SIZE_MAX) splitOffEmbeddedAt(embedded);
    }
    // Writing: an embedded object that takeGroups writes after the object's
    // own groups, where it stood (the groups must outlive takeGroups).
    void setEmbeddedToWrite(const AcDbDxfGroups* embedded) { m_embeddedOut = embedded; }

private:
    AcDbDatabase* m_db;
    int m_version;
    bool m_reading;
    AcDbDxfGroups m_groups;
    size_t m_pos = 0;
    std::vector<std::string> m_problems;
    AcDbHandle m_handle;
    void splitOffEmbeddedAt(AcDbDxfGroups& embedded);
    const KorPackedGroups* m_xdataOut = nullptr;
    const AcDbDxfGroups* m_embeddedOut = nullptr;
    size_t m_embeddedAt = SIZE_MAX;  // the first 101 group that splitOffXData saw
};

// DXF groups packed into one buffer (code, length and text of each). Most
// entities of a drawing carry extended data, and one allocation per object
// holds it far more compactly than a vector of strings.
class KorPackedGroups {
public:
    bool empty() const { return m_bytes.empty(); }
    AcDbDxfGroups unpack() const;
    void unpackInto(AcDbDxfGroups& groups) const;  // appends
    void pack(const AcDbDxfGroups& groups) { pack(groups.data(), groups.data() + groups.size()); }
    void pack(const AcDbDxfGroup* first, const AcDbDxfGroup* last);
    // Each group in order, as f(code, text).
    template <class F>
    void forEach(F&& f) const {
        size_t at = 0;
        while (at + 2 * sizeof(std::int32_t) <= m_bytes.size()) {
            std::int32_t code = 0;
            std::uint32_t length = 0;
            std::memcpy(&code, m_bytes.data() + at, sizeof code);
            std::memcpy(&length, m_bytes.data() + at + sizeof code, sizeof length);
            at += sizeof code + sizeof length;
            length = static_cast<std::uint32_t>(std::min<size_t>(length, m_bytes.size() - at));
            f(static_cast<int>(code), std::string_view(m_bytes.data() + at, length));
            at += length;
        }
    }

private:
    std::vector<char> m_bytes;
};

template <class F>
void AcDbDxfFiler::forEachWritten(F&& f) const {
    for (const AcDbDxfGroup& g : m_groups) f(g.code, std::string_view(g.text));
    if (m_embeddedOut)
        for (const AcDbDxfGroup& g : *m_embeddedOut) f(g.code, std::string_view(g.text));
    if (m_xdataOut) m_xdataOut->forEach(f);
}

// Axis-aligned extents in world coordinates; empty until a point is added.
class AcDbExtents {
public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : m_min(min), m_max(max), m_valid(true) {}
    const AcGePoint3d& minPoint() const { return m_min; }
    const AcGePoint3d& maxPoint() const { return m_max; }
    bool isValid() const { return m_valid; }
    void addPoint(const AcGePoint3d& p);
    void addExt(const AcDbExtents& e);
    void transformBy(const AcGeMatrix3d& m);  // the extents of the transformed box
    bool contains(const AcDbExtents& e) const;
    bool intersects(const AcDbExtents& e) const;

private:
    AcGePoint3d m_min, m_max;
    bool m_valid = false;
};

// Base of every database object. An object lives in at most one database;
// one that is not in a database (new, cloned, exploded) is owned by whoever
// holds the pointer and is deleted with delete. An object in a database is
// reached through open/close: acdbOpenObject(...) ... obj->close().
class AcDbObject {
public:
    AcDbObject();
    virtual ~AcDbObject();
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    static const AcRxClass* desc();
    virtual const AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* cls) const { return isA()->isDerivedFrom(cls); }
    static AcDbObject* cast(const AcDbObject* obj) { return const_cast<AcDbObject*>(obj); }

    AcDbObjectId objectId() const { return m_id; }
    AcDbObjectId ownerId() const { return m_ownerId; }
    Acad::ErrorStatus setOwnerId(AcDbObjectId owner);
    AcDbHandle getHandle() const;
    void getAcDbHandle(AcDbHandle& h) const { h = getHandle(); }
    AcDbDatabase* database() const;

    // Open state.
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const;
    bool isNewObject() const;
    bool isModified() const { return m_modified; }
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    // Closes one open of this object. An object not in a database is left
    // alone (close is then a no-op returning eOk).
    Acad::ErrorStatus close();
    // Every setter calls this first: eOk only when open for write (or not in
    // a database); marks the object modified.
    Acad::ErrorStatus assertWriteEnabled();
    void assertReadEnabled() const {}

    Acad::ErrorStatus erase(bool erasing = true);
    bool isErased() const { return m_erased; }

    // Extended data. xData(app) returns a copy of the -3 chain: one 1001
    // group per application with its groups (all when app is null), which the
    // caller frees with acutRelRb. setXData replaces the applications the
    // chain names (a 1001 group with nothing after it removes that one).
    resbuf* xData(const wchar_t* appName = nullptr) const;
    // The groups of that chain, for a reader that has no use for the chain.
    AcDbDxfGroups xDataGroups(const wchar_t* appName = nullptr) const;
    Acad::ErrorStatus setXData(const resbuf* xdata);
    // Copying: the handles the object holds (those of its extended data,
    // 1005 groups, and those of the groups a kept entity holds) that name an
    // object of the map name its copy; the others stay. eNotOpenForWrite
    // when one would change and the object is not open for write.
    virtual Acad::ErrorStatus translateCopiedHandles(const class KorIdMap& map);

    // Extension dictionary (null id when none).
    AcDbObjectId extensionDictionary() const { return m_extDict; }
    Acad::ErrorStatus createExtensionDictionary();
    // Persistent reactors (owner handles in the {ACAD_REACTORS} group).
    const AcDbObjectIdArray& persistentReactors() const { return m_reactors; }
    void addPersistentReactor(AcDbObjectId id);
    Acad::ErrorStatus removePersistentReactor(AcDbObjectId id);

    // A copy outside any database, owned by the caller: same class, fields and
    // extended data, no id, no owner.
    virtual AcDbObject* clone() const;

    // DXF. dxfInFields reads the object's groups, dxfOutFields writes them.
    // Each class handles its own subclass group (100) and calls its parent's
    // first. Groups a class does not model are kept and written back in place.
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
    // The DXF type written in the object's 0 group; the class's DXF name
    // unless the object keeps one of its own (objects the database does not
    // model keep the name they were read with).
    virtual std::wstring dxfTypeName() const { return isA()->dxfName(); }

    // Internal: set by the database when the object is added or loaded.
    void setDatabaseSlot(AcDbObjectId id) { m_id = id; }

protected:
    // Copies this class's state into a fresh object of the same class; every
    // subclass with state overrides it and calls its parent's.
    virtual void copyFieldsTo(AcDbObject* target) const;
    // The extended data as its DXF groups (1001 and what follows): a copy,
    // stored back with setXDataGroups.
    AcDbDxfGroups xdataGroups() const { return m_xdata.unpack(); }
    void setXDataGroups(const AcDbDxfGroups& groups) { m_xdata.pack(groups); }
    bool hasXData() const { return !m_xdata.empty(); }

private:
    friend class AcDbDatabase;
    AcDbObjectId m_id;
    AcDbObjectId m_ownerId;
    AcDbObjectId m_extDict;
    AcDbObjectIdArray m_reactors;
    // Extended data as its DXF groups (1001 and what follows), so that a drawing
    // loads and saves it without conversion; xData/setXData convert.
    KorPackedGroups m_xdata;
    // Object-level groups kept verbatim: 102 groups other than the reactors
    // and the extension dictionary, and a 105 (a dimension style's 5) that is
    // not the handle.
    AcDbDxfGroups m_appGroups;
    bool m_erased = false;
    bool m_modified = false;
};

// A layer or linetype name as an entity holds it. A drawing uses a few
// names for many entities, so each distinct name is stored once for the
// session and entities keep a pointer to it.
class KorName {
public:
    KorName(const wchar_t* name) : KorName(std::wstring_view(name ? name : L"")) {}
    KorName(const std::wstring& name) : KorName(std::wstring_view(name)) {}
    explicit KorName(std::wstring_view name);
    const wchar_t* c_str() const { return m_name->c_str(); }
    const std::wstring& str() const { return *m_name; }
    operator std::wstring_view() const { return *m_name; }

private:
    const std::wstring* m_name;
};

// Base of every graphical object.
class AcDbEntity : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity)

    AcDbObjectId blockId() const { return ownerId(); }

    // Layer by name or id; the name of a new entity is "0".
    const wchar_t* layer() const;
    AcDbObjectId layerId() const;
    Acad::ErrorStatus setLayer(const wchar_t* name, bool doSubents = true);
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true);
    // Colour index: 0 BYBLOCK, 1..255, 256 BYLAYER (the default).
    int colorIndex() const { return m_colorIndex; }
    Acad::ErrorStatus setColorIndex(int color, bool doSubents = true);
    const wchar_t* linetype() const;  // "BYLAYER" by default
    Acad::ErrorStatus setLinetype(const wchar_t* name, bool doSubents = true);
    double linetypeScale() const { return m_linetypeScale; }
    Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    // Lineweight (DXF 370) in hundredths of a millimetre, or -1 by layer
    // (when the file gives none), -2 by block, -3 the drawing's default.
    int lineWeight() const;
    // eInvalidInput for a value outside -3 .. 211.
    Acad::ErrorStatus setLineWeight(int weight);
    AcDb::Visibility visibility() const { return m_visibility; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility v, bool doSubents = true);
    // Layer, colour, linetype, linetype scale and visibility of another entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* other, bool doSubents = true);
    // Sets layer, colour and linetype from the database's current values.
    void setDatabaseDefaults(AcDbDatabase* db = nullptr);

    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // New entities outside the database, owned by the caller, appended to
    // entitySet as AcDbEntity*.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    // Crossing selection: whether the entity lies inside the XY rectangle
    // with corners lo and hi or meets its boundary. By default the extents
    // box is tested (texts, block references); curves test their pieces.
    virtual bool crossesWindow(const AcGePoint2d& lo, const AcGePoint2d& hi) const;
    // Intersections with another entity in the XY plane.
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points) const;
    // Grip points for grip editing (vertices, insertion point ...).
    virtual Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points) const;
    virtual Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    // Stores a group of the AcDbEntity segment (layer, colour, linetype ...);
    // false when the code is not one. Subclasses call it for stray common
    // groups that R12 files place among the geometry.
    bool readEntityGroup(const AcDbDxfGroup& group);
    // Forgets the picture (proxy graphics: 92 or 160, and 310) that a file
    // gave the entity for programs that do not know its kind; a transform
    // makes it show the entity where it no longer is.
    void dropProxyGraphics();

private:
    KorName m_layer = L"0";
    KorName m_linetype = L"BYLAYER";
    int m_colorIndex = 256;
    double m_linetypeScale = 1.0;
    AcDb::Visibility m_visibility = AcDb::kVisible;
    // While reading: which of the groups above the file has given already.
    std::uint8_t m_readCommon = 0;
    AcDbDxfGroups m_unmodeled;  // AcDbEntity groups we keep verbatim (370, 420, 440 ...)
    // The embedded object (101 ...) as read; few entities have one.
    std::unique_ptr<AcDbDxfGroups> m_embedded;
};

// Opening by id. acdbOpenObject checks the class: eWrongObjectType (and a
// null pointer) when the object is not a T.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

template <typename T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    obj = nullptr;
    AcDbObject* raw = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbObject(raw, id, mode, openErased);
    if (es != Acad::eOk) return es;
    obj = T::cast(raw);
    if (!obj) {
        if (raw) raw->close();
        return Acad::eWrongObjectType;
    }
    return Acad::eOk;
}

// RAII holder of one open: closes on destruction.
template <typename T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        m_status = acdbOpenObject(m_obj, id, mode, openErased);
    }
    ~AcDbObjectPointer() { close(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        close();
        return m_status = acdbOpenObject(m_obj, id, mode, openErased);
    }
    Acad::ErrorStatus openStatus() const { return m_status; }
    Acad::ErrorStatus close() {
        if (!m_obj) return Acad::eOk;
        const Acad::ErrorStatus es = m_obj->close();
        m_obj = nullptr;
        return es;
    }
    T* object() const { return m_obj; }
    T* operator->() const { return m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }

private:
    T* m_obj = nullptr;
    Acad::ErrorStatus m_status = Acad::eNullObjectId;
};
