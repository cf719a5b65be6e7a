// The DXF writer: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS,
// and the sections kept as read; each object writes its own fields, the
// writer the structure.
#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/dbraw.h"
#include "host/db/dbtables.h"
#include "host/db/dbutf8.h"
#include "host/dxf/dxffile.h"
#include "host/dxf/dxfoutput.h"
#include "host/dxf/dxfwords.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

// Drawings are written as AC1021, those read from R2013 and later files in
// their own version: their ACDSDATA section (the solid models of 3DSOLID,
// REGION and BODY entities) is valid only there. Both are UTF-8.
constexpr int kWriteVersion = 1021;
constexpr int kOwnVersions[] = {1027, 1032};

// The header variable 'name' (upper case), as readers compare them.
bool isVariable(const AcDbDxfGroup& g, std::string_view name) { return g.code == 9 && korDxfIsWord(g.text, name); }

// CLASSES records for object types a drawing gets from the reader's
// completion of older files, when the file's own CLASSES lacks them.
struct ClassRecord {
    const char* dxfName;
    const char* cppName;
};
constexpr ClassRecord kClassRecords[] = {
    {"LAYOUT", "AcDbLayout"},
};

class Writer {
public:
    Writer(const AcDbDatabase* db, KorDxfOutput& out, KorDxfReport& report)
        : m_db(db),
          m_out(out),
          m_report(report),
          m_version(versionOf()),
          m_filer(const_cast<AcDbDatabase*>(db), m_version) {}
    void run();

private:
    const AcDbObject* object(AcDbObjectId id) const {
        const AcDbObject* obj = m_db->objectPointer(id);
        return obj && !obj->isErased() ? obj : nullptr;
    }
    void section(std::string_view name) {
        m_out.group(0, "SECTION");
        m_out.group(2, name);
    }
    void endSection() { m_out.group(0, "ENDSEC"); }
    const std::string& typeName(const AcDbObject* obj);
    void writeObject(const AcDbObject* obj);
    void writeEntity(const AcDbEntity* ent);
    void writeBlockEntities(const AcDbBlockTableRecord* rec);
    bool ownedByLiveChain(const AcDbObject* obj) const;

    int versionOf() const;
    AcDbHandle seed() const;
    void writeOtherSections(int after);
    void writeHeader();
    void writeClasses();
    void writeTables();
    void writeBlocks();
    void writeEntities();
    void writeObjects();

    const AcDbDatabase* m_db;
    KorDxfOutput& m_out;
    KorDxfReport& m_report;
    int m_version;
    // One filer for every object, so that its storage serves them all.
    AcDbDxfFiler m_filer;
    std::unordered_map<const AcRxClass*, std::string> m_typeNames;
    std::string m_rawType;
};

const std::string& Writer::typeName(const AcDbObject* obj) {
    const AcRxClass* cls = obj->isA();
    // Objects kept verbatim carry their own type name.
    if (obj->isKindOf(AcDbRawObject::desc()) || obj->isKindOf(AcDbRawEntity::desc()) ||
        obj->isKindOf(AcDbRawSymbolTableRecord::desc()) || obj->isKindOf(AcDbSymbolTable::desc())) {
        m_rawType = korWideToUtf8(obj->dxfTypeName());
        return m_rawType;
    }
    auto it = m_typeNames.find(cls);
    if (it == m_typeNames.end()) it = m_typeNames.emplace(cls, korWideToUtf8(obj->dxfTypeName())).first;
    return it->second;
}

void Writer::writeObject(const AcDbObject* obj) {
    m_out.group(0, typeName(obj));
    m_filer.restartWriting();
    const Acad::ErrorStatus es = obj->dxfOutFields(&m_filer);
    if (es != Acad::eOk)
        m_report.add(0, typeName(obj) + " " + obj->getHandle().toHex() + ": " + korWideToUtf8(acadErrorStatusText(es)));
    m_filer.forEachWritten([this](int code, std::string_view text) { m_out.group(code, text); });
}

void Writer::writeEntity(const AcDbEntity* ent) {
    writeObject(ent);
    // Sub-entities follow their owner, closed by its SEQEND.
    std::unique_ptr<AcDbObjectIterator> it;
    const AcDbEntity* end = nullptr;
    if (const AcDb2dPolyline* pline = AcDb2dPolyline::cast(ent)) {
        it.reset(pline->vertexIterator());
        end = pline->sequenceEnd();
    } else if (const AcDbBlockReference* ref = AcDbBlockReference::cast(ent)) {
        if (!ref->hasAttributes()) return;
        it.reset(ref->attributeIterator());
        end = ref->sequenceEnd();
    } else {
        return;
    }
    if (it)
        for (it->start(); !it->done(); it->step())
            if (const AcDbObject* sub = object(it->objectId())) writeObject(sub);
    if (end) {
        writeObject(end);
    } else {
        m_report.add(0, typeName(ent) + " " + ent->getHandle().toHex() + " has no SEQEND");
        m_out.group(0, "SEQEND");
        m_out.group(330, ent->getHandle().toHex());
        m_out.group(100, "AcDbEntity");
        m_out.group(8, korWideToUtf8(ent->layer()));
    }
}

void Writer::writeBlockEntities(const AcDbBlockTableRecord* rec) {
    for (AcDbObjectId id : rec->entityIds())
        if (const AcDbEntity* ent = AcDbEntity::cast(object(id))) writeEntity(ent);
}

// The version to write: the drawing's own $ACADVER when it is one of
// those kept, else AC1021.
int Writer::versionOf() const {
    const AcDbDxfGroups ver = m_db->headerVariable("$ACADVER");
    if (ver.empty()) return kWriteVersion;
    const int version = korDxfVersionNumber(ver.front().text);
    for (int own : kOwnVersions)
        if (version == own) return own;
    return kWriteVersion;
}

void Writer::writeOtherSections(int after) {
    for (const AcDbDatabase::OtherSection& other : m_db->dxfOtherSections()) {
        if (other.after != after) continue;
        section(other.name);
        for (const AcDbDxfGroup& g : other.groups) m_out.group(g.code, g.text);
        endSection();
    }
}

// The seed the next reading keeps: above every handle of the objects
// written, unless the top of the range is among them (the reader then goes
// on from the seed). Objects erased after they took handles at the top are
// not written, so the database's own seed may lie below those written.
AcDbHandle Writer::seed() const {
    std::uint64_t highest = 0;
    for (std::size_t i = 0; i < m_db->numSlots(); ++i) {
        const AcDbObjectId id = m_db->idAtSlot(i);
        if (object(id)) highest = std::max(highest, id.handle().value());
    }
    const AcDbHandle next = m_db->handseed();
    if (highest >= AcDbDatabase::kMaxHandle || next.value() > highest) return next;
    return AcDbHandle(highest + 1);
}

void Writer::writeHeader() {
    section("HEADER");
    const AcDbDxfGroups& header = m_db->dxfHeader();
    const AcDbHandle seed = this->seed();
    m_out.group(9, "$ACADVER");
    m_out.group(1, "AC" + std::to_string(m_version));
    bool haveCodePage = false, haveSeed = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        haveCodePage |= isVariable(header[i], "$DWGCODEPAGE");
        haveSeed |= isVariable(header[i], "$HANDSEED");
    }
    if (!haveCodePage) {
        m_out.group(9, "$DWGCODEPAGE");
        m_out.group(3, "ANSI_1252");
    }
    for (std::size_t i = 0; i < header.size(); ++i) {
        const AcDbDxfGroup& g = header[i];
        if (isVariable(g, "$ACADVER") || isVariable(g, "$HANDSEED")) {
            const bool isSeed = isVariable(g, "$HANDSEED");
            while (i + 1 < header.size() && header[i + 1].code != 9) ++i;  // its value groups
            if (isSeed) {
                m_out.group(9, "$HANDSEED");
                m_out.group(5, seed.toHex());
            }
            continue;
        }
        m_out.group(g.code, g.text);
    }
    if (!haveSeed) {
        m_out.group(9, "$HANDSEED");
        m_out.group(5, seed.toHex());
    }
    endSection();
}

void Writer::writeClasses() {
    section("CLASSES");
    const AcDbDxfGroups& classes = m_db->dxfClasses();
    for (const AcDbDxfGroup& g : classes) m_out.group(g.code, g.text);
    for (const ClassRecord& c : kClassRecords) {
        const bool listed = std::any_of(classes.begin(), classes.end(), [&](const AcDbDxfGroup& g) {
            return g.code == 1 && g.text == c.dxfName;
        });
        if (listed) continue;
        bool used = false;
        for (std::size_t i = 0; i < m_db->numSlots() && !used; ++i) {
            const AcDbObject* obj = object(m_db->idAtSlot(i));
            used = obj && AcDbRawObject::cast(obj) && korWideToUtf8(obj->dxfTypeName()) == c.dxfName;
        }
        if (!used) continue;
        m_out.group(0, "CLASS");
        m_out.group(1, c.dxfName);
        m_out.group(2, c.cppName);
        m_out.group(3, "ObjectDBX Classes");
        m_out.group(90, std::int64_t{0});
        m_out.group(91, std::int64_t{0});
        m_out.group(280, std::int64_t{0});
        m_out.group(281, std::int64_t{0});
    }
    endSection();
}

void Writer::writeTables() {
    section("TABLES");
    for (int k = 0; k < static_cast<int>(KorTableKind::kCount); ++k) {
        const AcDbSymbolTable* table = AcDbSymbolTable::cast(object(m_db->tableId(static_cast<KorTableKind>(k))));
        if (!table) {
            m_report.add(0, std::string("the drawing has no ") + korWideToUtf8(korTableName(static_cast<KorTableKind>(k))) +
                                " table");
            continue;
        }
        writeObject(table);
        for (AcDbObjectId id : table->recordIds())
            if (const AcDbObject* rec = object(id)) writeObject(rec);
        m_out.group(0, "ENDTAB");
    }
    endSection();
}

void Writer::writeBlocks() {
    section("BLOCKS");
    const AcDbSymbolTable* table = AcDbSymbolTable::cast(object(m_db->blockTableId()));
    if (table) {
        const AcDbObjectId model = m_db->modelSpaceId(), paper = m_db->paperSpaceId();
        for (AcDbObjectId id : table->recordIds()) {
            const AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(object(id));
            if (!rec) continue;
            const AcDbObject* begin = object(rec->blockBeginId());
            const AcDbObject* end = object(rec->blockEndId());
            if (!begin || !end) {
                m_report.add(0, "block '" + korWideToUtf8(rec->name()) + "' has no BLOCK/ENDBLK; not written");
                continue;
            }
            writeObject(begin);
            // The two spaces' entities are in the ENTITIES section.
            if (id != model && id != paper) writeBlockEntities(rec);
            writeObject(end);
        }
    }
    endSection();
}

void Writer::writeEntities() {
    section("ENTITIES");
    for (AcDbObjectId space : {m_db->modelSpaceId(), m_db->paperSpaceId()})
        if (const AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(object(space))) writeBlockEntities(rec);
    endSection();
}

// An object whose owner (or its owner's owner ...) is erased goes with it.
bool Writer::ownedByLiveChain(const AcDbObject* obj) const {
    for (int depth = 0; depth < 64 && obj; ++depth) {
        const AcDbObjectId owner = obj->ownerId();
        if (owner.isNull()) return true;
        obj = m_db->objectPointer(owner);
        if (!obj) return true;  // a missing owner was reported when reading
        if (obj->isErased()) return false;
    }
    return true;
}

void Writer::writeObjects() {
    section("OBJECTS");
    const AcDbObject* root = object(m_db->namedObjectsDictionaryId());
    if (root) writeObject(root);
    else m_report.add(0, "the drawing has no named-object dictionary");
    // The rest in handle order: stable from one save to the next.
    std::vector<std::pair<std::uint64_t, const AcDbObject*>> objects;
    for (std::size_t i = 0; i < m_db->numSlots(); ++i) {
        const AcDbObject* obj = object(m_db->idAtSlot(i));
        if (!obj || obj == root || obj->isKindOf(AcDbEntity::desc()) || obj->isKindOf(AcDbSymbolTable::desc()) ||
            obj->isKindOf(AcDbSymbolTableRecord::desc()) || !ownedByLiveChain(obj))
            continue;
        objects.emplace_back(obj->getHandle().value(), obj);
    }
    std::sort(objects.begin(), objects.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : objects) writeObject(entry.second);
    endSection();
}

void Writer::run() {
    // Each section of our own, followed by the other programs' sections that
    // stood after it (numbered as the sections here, -1 before the first).
    writeOtherSections(-1);
    writeHeader();
    writeOtherSections(0);
    writeClasses();
    writeOtherSections(1);
    writeTables();
    writeOtherSections(2);
    writeBlocks();
    writeOtherSections(3);
    writeEntities();
    writeOtherSections(4);
    writeObjects();
    writeOtherSections(5);
    m_out.group(0, "EOF");
}

Acad::ErrorStatus finish(KorDxfReport* report, KorDxfReport& local, Acad::ErrorStatus es) {
    local.setStatus(es);
    if (report) *report = std::move(local);
    return es;
}

}  // namespace

Acad::ErrorStatus korWriteDxfToString(const AcDbDatabase* db, std::string& text, KorDxfReport* report) {
    KorDxfReport local;
    if (!db) return finish(report, local, Acad::eNullObjectPointer);
    KorDxfOutput out;
    Writer(db, out, local).run();
    text = std::move(out.str());
    return finish(report, local, Acad::eOk);
}

Acad::ErrorStatus korWriteDxf(const AcDbDatabase* db, const std::filesystem::path& path, KorDxfReport* report) {
    KorDxfReport local;
    if (!db) return finish(report, local, Acad::eNullObjectPointer);
    KorDxfOutput out;
    if (!out.openFile(path)) {
        local.add(0, out.error());
        return finish(report, local, Acad::eFileAccessErr);
    }
    Writer(db, out, local).run();
    if (!out.commit()) {
        local.add(0, out.error());
        return finish(report, local, Acad::eFileAccessErr);
    }
    return finish(report, local, Acad::eOk);
}
