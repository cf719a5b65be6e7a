// Symbol tables and their records: blocks (with the BLOCK/ENDBLK objects of
// each block definition), layers, linetypes, text styles, registered
// applications, and the VPORT/VIEW/UCS/DIMSTYLE tables whose records are kept
// verbatim. Records keep their order; name lookups are case-insensitive.
#pragma once

#include "host/db/database.h"
#include "host/db/dbmain.h"

#include <string>
#include <string_view>

namespace kdb {

// A position in the id list of one database object (a block's entities, a
// table's records). The list is looked up again at every step, so that the
// cursor stays valid while the owner changes, and ends when the owner goes.
class IdListCursor {
public:
    using ListOf = const AcDbObjectIdArray* (*)(AcDbObjectId owner);
    // Whether an id is passed over when deleted entries are skipped.
    using Deleted = bool (*)(AcDbObjectId id);
    IdListCursor(AcDbObjectId owner, ListOf listOf, Deleted deleted)
        : m_owner(owner), m_listOf(listOf), m_deleted(deleted) {}

    void start(bool atBeginning, bool skipDeleted);
    bool done() const;
    void step(bool forward, bool skipDeleted);
    Acad::ErrorStatus getId(AcDbObjectId& id) const;
    Acad::ErrorStatus seek(AcDbObjectId id);

private:
    const AcDbObjectIdArray* list() const { return m_listOf(m_owner); }
    void skip(bool forward, bool skipDeleted);
    AcDbObjectId m_owner;
    ListOf m_listOf;
    Deleted m_deleted;
    int m_index = 0;
};

}  // namespace kdb

// --- Records ---

class AcDbSymbolTableRecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord)

    const wchar_t* name() const { return m_name.c_str(); }
    Acad::ErrorStatus getName(const wchar_t*& name) const { name = m_name.c_str(); return Acad::eOk; }
    Acad::ErrorStatus getName(std::wstring& name) const { name = m_name; return Acad::eOk; }
    // eInvalidInput for an invalid name; eDuplicateRecordName when another
    // record of the same table has it.
    virtual Acad::ErrorStatus setName(const wchar_t* name);
    // The record's standard flags (DXF 70).
    int flags() const { return m_flags; }
    Acad::ErrorStatus setFlags(int flags);
    // Depends on an external reference (flag 16).
    bool isDependent() const { return (m_flags & 16) != 0; }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    // Reads a subclass segment: the optional "100 marker", then groups up to
    // the next 100 group (or the end, without markers). The subclass's
    // handler consumes the codes it models and returns false for the others,
    // which are kept in unmodeled. 2 (name) and 70 (flags) are read here.
    void readSegment(AcDbDxfFiler* filer, const char* marker,
                     const std::function<bool(const AcDbDxfGroup&)>& handle, AcDbDxfGroups& unmodeled);
    // Writes "100 marker", 2 name and 70 flags.
    void writeSegmentStart(AcDbDxfFiler* filer, const char* marker) const;

    std::wstring m_name;
    int m_flags = 0;
};

class AcDbBlockTableRecordIterator;

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord)
    AcDbBlockTableRecord();

    // Appends an entity at the end of the block, giving it an id, a handle
    // and this block as owner; the database takes ownership and the entity
    // is left open for write. The block must be open for write. An entity
    // already added to this database with addAcDbObjectWithHandle (the file
    // reader's case) and owned by no block is linked in the same way.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent);
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* ent);
    // The entities in creation order, erased ones included.
    const AcDbObjectIdArray& entityIds() const { return m_entities; }
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    // Base point (BLOCK 10).
    AcGePoint3d origin() const { return m_origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
    // BLOCK type flags (BLOCK 70): 1 anonymous, 2 has attribute definitions,
    // 4 external reference, 8 overlay.
    int blockFlags() const { return m_blockFlags; }
    Acad::ErrorStatus setBlockFlags(int flags);
    bool isAnonymous() const { return (m_blockFlags & 1) != 0; }
    // True when a live entity of the block is an attribute definition or the
    // flag says so.
    bool hasAttributeDefinitions() const;
    bool isFromExternalReference() const { return (m_blockFlags & 4) != 0; }
    bool isFromOverlayReference() const { return (m_blockFlags & 8) != 0; }
    // *Model_Space, *Paper_Space or another block with a layout.
    bool isLayout() const;
    AcDbObjectId getLayoutId() const { return m_layoutId; }
    Acad::ErrorStatus setLayoutId(AcDbObjectId id);
    // External reference path (BLOCK 1) and description (BLOCK 4).
    const wchar_t* pathName() const { return m_pathName.c_str(); }
    Acad::ErrorStatus setPathName(const wchar_t* path);
    const wchar_t* comments() const { return m_comments.c_str(); }
    Acad::ErrorStatus setComments(const wchar_t* text);

    // The BLOCK and ENDBLK objects. A block added to its table through
    // AcDbBlockTable::add gets both; the file reader sets those it read
    // (setBlockBegin takes base point, flags, path and description from the
    // BLOCK object), replacing and erasing any made before.
    AcDbObjectId blockBeginId() const { return m_begin; }
    AcDbObjectId blockEndId() const { return m_end; }
    Acad::ErrorStatus setBlockBegin(AcDbObjectId id);
    Acad::ErrorStatus setBlockEnd(AcDbObjectId id);
    // Creates the BLOCK and ENDBLK objects when missing (database-resident block).
    Acad::ErrorStatus createBlockBeginEnd();

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    friend class AcDbBlockBegin;
    AcDbObjectIdArray m_entities;
    AcGePoint3d m_origin;
    int m_blockFlags = 0;
    AcDbObjectId m_layoutId;
    std::wstring m_pathName;
    std::wstring m_comments;
    AcDbObjectId m_begin, m_end;
    AcDbDxfGroups m_unmodeled;
};

class AcDbBlockTableRecordIterator {
public:
    void start(bool atBeginning = true, bool skipDeleted = true) { m_cursor.start(atBeginning, skipDeleted); }
    bool done() const { return m_cursor.done(); }
    void step(bool forward = true, bool skipDeleted = true) { m_cursor.step(forward, skipDeleted); }
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const { return m_cursor.getId(id); }
    Acad::ErrorStatus getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErased = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id) { return m_cursor.seek(id); }

private:
    friend class AcDbBlockTableRecord;
    AcDbBlockTableRecordIterator(AcDbObjectId block, bool atBeginning, bool skipDeleted);
    kdb::IdListCursor m_cursor;
};

// The BLOCK object that starts a block definition in the BLOCKS section.
// Its name, base point and flags are those of its block table record.
class AcDbBlockBegin : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockBegin)
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d&) override { return Acad::eNotApplicable; }

    // Values read from the file, taken over by AcDbBlockTableRecord::setBlockBegin.
    const std::wstring& readName() const { return m_name; }
    AcGePoint3d readOrigin() const { return m_origin; }
    int readFlags() const { return m_flags; }
    const std::wstring& readPathName() const { return m_pathName; }
    const std::wstring& readComments() const { return m_comments; }

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    std::wstring m_name, m_pathName, m_comments;
    AcGePoint3d m_origin;
    int m_flags = 0;
    AcDbDxfGroups m_unmodeled;
};

// The ENDBLK object that ends a block definition.
class AcDbBlockEnd : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockEnd)
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d&) override { return Acad::eNotApplicable; }

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    AcDbDxfGroups m_unmodeled;
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord)

    // Off: the colour is stored negative.
    bool isOff() const { return m_off; }
    Acad::ErrorStatus setIsOff(bool off);
    bool isFrozen() const { return (m_flags & 1) != 0; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return (m_flags & 4) != 0; }
    Acad::ErrorStatus setIsLocked(bool locked);
    // Colour index 1..255.
    int colorIndex() const { return m_color; }
    Acad::ErrorStatus setColorIndex(int color);
    // Linetype by id (looked up by name in the database) or name.
    AcDbObjectId linetypeObjectId() const;
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
    const wchar_t* linetypeName() const { return m_linetype.c_str(); }
    bool isPlottable() const { return m_plottable; }
    // Lineweight (DXF 370) in hundredths of a millimetre, or -3 the
    // drawing's default (when the file gives none).
    int lineWeight() const;
    // eInvalidInput for a value outside -3 .. 211.
    Acad::ErrorStatus setLineWeight(int weight);
    Acad::ErrorStatus setIsPlottable(bool plot);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    int m_color = 7;
    bool m_off = false;
    bool m_plottable = true;
    bool m_hasPlotGroup = false;
    std::wstring m_linetype = L"Continuous";
    AcDbDxfGroups m_unmodeled;
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord)

    // The description shown with the name ("Center ____ _ ____").
    const wchar_t* comments() const { return m_comments.c_str(); }
    Acad::ErrorStatus setComments(const wchar_t* text);
    // Total length of one repetition of the pattern.
    double patternLength() const { return m_patternLength; }
    Acad::ErrorStatus setPatternLength(double length);
    // Dashes: positive a stroke, negative a gap, zero a dot.
    int numDashes() const { return static_cast<int>(m_dashes.size()); }
    Acad::ErrorStatus setNumDashes(int count);
    double dashLengthAt(int index) const;
    Acad::ErrorStatus setDashLengthAt(int index, double length);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Dash {
        double length = 0.0;
        AcDbDxfGroups extra;  // 74 and the shape/text groups that follow a 49
    };
    std::wstring m_comments;
    double m_patternLength = 0.0;
    int m_alignment = 65;
    std::vector<Dash> m_dashes;
    AcDbDxfGroups m_unmodeled;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord)

    const wchar_t* fileName() const { return m_fileName.c_str(); }
    Acad::ErrorStatus setFileName(const wchar_t* name);
    const wchar_t* bigFontFileName() const { return m_bigFont.c_str(); }
    Acad::ErrorStatus setBigFontFileName(const wchar_t* name);
    // Fixed height (0: asked for at each text).
    double textSize() const { return m_textSize; }
    Acad::ErrorStatus setTextSize(double size);
    double priorSize() const { return m_priorSize; }
    Acad::ErrorStatus setPriorSize(double size);
    // Width factor.
    double xScale() const { return m_xScale; }
    Acad::ErrorStatus setXScale(double scale);
    // Oblique angle in radians (degrees in DXF).
    double obliquingAngle() const { return m_oblique; }
    Acad::ErrorStatus setObliquingAngle(double angle);
    // Text generation flags (DXF 71): 2 backwards, 4 upside down.
    int flagBits() const { return m_genFlags; }
    Acad::ErrorStatus setFlagBits(int flags);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    std::wstring m_fileName = L"txt";
    std::wstring m_bigFont;
    double m_textSize = 0.0;
    double m_priorSize = 2.5;
    double m_xScale = 1.0;
    double m_oblique = 0.0;
    int m_genFlags = 0;
    AcDbDxfGroups m_unmodeled;
};

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord)
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    AcDbDxfGroups m_unmodeled;
};

// A VPORT, VIEW, UCS or DIMSTYLE record: its name and flags are read for
// lookups, every group is kept and written back as read.
class AcDbRawSymbolTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbRawSymbolTableRecord)
    AcDbRawSymbolTableRecord() = default;
    // A record of the given DXF type ("VPORT") with its groups after the
    // object-level groups (100 markers included).
    AcDbRawSymbolTableRecord(std::wstring recordType, AcDbDxfGroups groups);

    std::wstring dxfTypeName() const override { return m_type; }
    Acad::ErrorStatus setName(const wchar_t* name) override;
    const AcDbDxfGroups& rawGroups() const { return m_groups; }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // Internal: the reader's factory sets the type before reading.
    void setDxfTypeName(std::wstring type) { m_type = std::move(type); }

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    void takeNameAndFlags();
    std::wstring m_type;
    AcDbDxfGroups m_groups;
};

// --- Tables ---

class AcDbSymbolTableIterator;

// A table object (DXF "TABLE" with its name in group 2).
class AcDbSymbolTable : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable)

    virtual KorTableKind kind() const = 0;
    // The table's DXF name: "LAYER", "BLOCK_RECORD" ...
    const wchar_t* tableName() const;
    std::wstring dxfTypeName() const override { return L"TABLE"; }

    // Lookups by name, case-insensitive. eKeyNotFound when absent (or erased
    // unless getErased).
    Acad::ErrorStatus getAt(const wchar_t* name, AcDbObjectId& id, bool getErased = false) const;
    Acad::ErrorStatus getAt(const wchar_t* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                            bool openErased = false) const;
    bool has(const wchar_t* name) const;
    bool has(AcDbObjectId id) const;

    // Adds a record at the end: a new record is added to the database (left
    // open for write; the caller closes it), one already added with
    // addAcDbObjectWithHandle is linked. The table must be open for write.
    // eWrongObjectType for a record of another kind, eInvalidInput for an
    // invalid name, eDuplicateRecordName when the name is taken.
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* rec);
    Acad::ErrorStatus add(AcDbSymbolTableRecord* rec);

    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // Every record in order, erased ones included.
    const AcDbObjectIdArray& recordIds() const { return m_records; }

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;
    // Whether a record belongs in this table.
    virtual bool acceptsRecord(const AcDbSymbolTableRecord* rec) const = 0;

private:
    AcDbObjectIdArray m_records;
    AcDbDxfGroups m_unmodeled;  // the DIMSTYLE table's AcDbDimStyleTable groups
};

class AcDbSymbolTableIterator {
public:
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true) { m_cursor.start(atBeginning, skipDeleted); }
    bool done() const { return m_cursor.done(); }
    void step(bool forward = true, bool skipDeleted = true) { m_cursor.step(forward, skipDeleted); }
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const { return m_cursor.getId(id); }
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode, bool openErased = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id) { return m_cursor.seek(id); }

protected:
    friend class AcDbSymbolTable;
    AcDbSymbolTableIterator(AcDbObjectId table, bool atBeginning, bool skipDeleted);

private:
    kdb::IdListCursor m_cursor;
};

// Typed tables and iterators: getAt and getRecord for the table's record class.
#define KOR_DECLARE_SYMBOL_TABLE(TABLE, RECORD, ITERATOR, KIND)                                      \
    class ITERATOR : public AcDbSymbolTableIterator {                                                 \
    public:                                                                                           \
        using AcDbSymbolTableIterator::getRecord;                                                     \
        Acad::ErrorStatus getRecord(RECORD*& rec, AcDb::OpenMode mode, bool openErased = false) const { \
            rec = nullptr;                                                                            \
            AcDbObjectId id;                                                                          \
            const Acad::ErrorStatus es = getRecordId(id);                                             \
            return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);                  \
        }                                                                                             \
                                                                                                      \
    private:                                                                                          \
        friend class TABLE;                                                                           \
        using AcDbSymbolTableIterator::AcDbSymbolTableIterator;                                       \
    };                                                                                                \
    class TABLE : public AcDbSymbolTable {                                                            \
    public:                                                                                           \
        ACRX_DECLARE_MEMBERS(TABLE)                                                                   \
        KorTableKind kind() const override { return KIND; }                                           \
        using AcDbSymbolTable::getAt;                                                                 \
        using AcDbSymbolTable::newIterator;                                                           \
        Acad::ErrorStatus getAt(const wchar_t* name, RECORD*& rec, AcDb::OpenMode mode,               \
                                bool openErased = false) const {                                      \
            rec = nullptr;                                                                            \
            AcDbObjectId id;                                                                          \
            const Acad::ErrorStatus es = getAt(name, id, openErased);                                 \
            return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);                  \
        }                                                                                             \
        Acad::ErrorStatus newIterator(ITERATOR*& it, bool atBeginning = true,                         \
                                      bool skipDeleted = true) const {                                \
            it = new ITERATOR(objectId(), atBeginning, skipDeleted);                                  \
            return Acad::eOk;                                                                         \
        }                                                                                             \
                                                                                                      \
    protected:                                                                                        \
        bool acceptsRecord(const AcDbSymbolTableRecord* rec) const override;                          \
    };

KOR_DECLARE_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator, KorTableKind::kBlock)
KOR_DECLARE_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator, KorTableKind::kLayer)
KOR_DECLARE_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator,
                         KorTableKind::kLinetype)
KOR_DECLARE_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, AcDbTextStyleTableIterator,
                         KorTableKind::kTextStyle)
KOR_DECLARE_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator, KorTableKind::kRegApp)
KOR_DECLARE_SYMBOL_TABLE(AcDbViewportTable, AcDbRawSymbolTableRecord, AcDbViewportTableIterator,
                         KorTableKind::kViewport)
KOR_DECLARE_SYMBOL_TABLE(AcDbViewTable, AcDbRawSymbolTableRecord, AcDbViewTableIterator, KorTableKind::kView)
KOR_DECLARE_SYMBOL_TABLE(AcDbUCSTable, AcDbRawSymbolTableRecord, AcDbUCSTableIterator, KorTableKind::kUCS)
KOR_DECLARE_SYMBOL_TABLE(AcDbDimStyleTable, AcDbRawSymbolTableRecord, AcDbDimStyleTableIterator,
                         KorTableKind::kDimStyle)

// --- For the file reader ---

// The table kind of a DXF table name ("LAYER"); false for an unknown name.
bool korTableKindFromName(std::wstring_view tableName, KorTableKind& kind);
// The DXF names of a table kind: table ("LAYER", "BLOCK_RECORD") and its records.
const wchar_t* korTableName(KorTableKind kind);
// A new, empty table / record for a DXF table name or record type; null when unknown.
AcDbSymbolTable* korNewSymbolTable(std::wstring_view tableName);
AcDbSymbolTableRecord* korNewSymbolTableRecord(std::wstring_view recordType);

// Loads linetypes from a .lin file: "*NAME,description" lines each followed
// by an "A,dash,dash,..." line; ";" starts a comment. ltname "*" loads every
// linetype of the file. Complex elements in [...] are skipped, their dash
// kept. eFileNotFound when the file cannot be read, eKeyNotFound when the
// name is not in it, eDuplicateRecordName when a linetype of that name exists
// already (with "*", existing names are skipped and eOk returned when at
// least one could be loaded or all existed), eInvalidInput for a malformed
// definition of the linetype asked for.
Acad::ErrorStatus acdbLoadLineTypeFile(const wchar_t* ltname, const wchar_t* filename, AcDbDatabase* db);
