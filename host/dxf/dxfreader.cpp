// The DXF reader: sections, object boundaries, object creation by DXF name,
// handles, block definitions, sub-entity sequences and the completion of
// drawings from files that lack parts of a current drawing (R12).
#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/dbraw.h"
#include "host/db/dbtables.h"
#include "host/db/dbutf8.h"
#include "host/dxf/dxfcodepage.h"
#include "host/dxf/dxffile.h"
#include "host/dxf/dxftokenizer.h"
#include "host/dxf/dxfupgrade.h"
#include "host/dxf/dxfwords.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

using namespace std::string_view_literals;

enum class Section { kHeader, kClasses, kTables, kBlocks, kEntities, kObjects };

// One object as read: its type (the 0 group), where it starts and its groups.
struct Item {
    std::string type;
    std::uint32_t line = 0;
    AcDbDxfGroups groups;
    bool appGroups = false;  // a 102 group is among them
};

std::string trimmed(std::string_view value) { return std::string(korDxfTrimmed(value)); }

// A value into a group's text whose storage is reused from the object
// before: appending to the emptied text copies in place, without the
// checks of a general assignment.
inline void copyText(std::string& text, std::string_view value) {
    text.clear();
    text.append(value);
}

// The value of the first group with the code before the first subclass
// marker (the object-level groups), outside the application groups (the
// 330 of a reactor is not the owner); null when there is none.
const AcDbDxfGroup* headGroup(const AcDbDxfGroups& groups, int code) {
    bool inAppGroup = false;
    for (const AcDbDxfGroup& g : groups) {
        if (g.code == 102) inAppGroup = !g.text.empty() && g.text[0] == '{';
        else if (g.code == code && !inAppGroup) return &g;
        if (g.code == 100 || g.code == 1001) break;
    }
    return nullptr;
}

const AcDbDxfGroup* firstGroup(const AcDbDxfGroups& groups, int code) {
    for (const AcDbDxfGroup& g : groups) {
        if (g.code == code) return &g;
        if (g.code == 1001) break;
    }
    return nullptr;
}

// The type of an object from its 0 group: written back in upper case, the
// form every class and structure check uses.
std::string objectType(std::string_view value) {
    std::string type = trimmed(value);
    for (char& c : type) c = korDxfUpper(c);
    return type;
}

class Reader {
public:
    Reader(AcDbDatabase* db, std::string_view text, KorDxfReport& report)
        : m_db(db), m_report(report), m_tok(text) {}
    Acad::ErrorStatus run();
    // For a file refused before reading: the database is still completed.
    void completeOnly() { completeDrawing(); }
    // The text is a private read-only file mapping: pages the reader has
    // passed are handed back as it goes, so that a large file does not stay
    // resident beside the drawing built from it.
    void releaseReadPages() { m_releasePages = true; }

private:
    // --- tokens and groups ---
    bool next(KorDxfToken& t);
    bool collect(Item& item);
    bool collectText(Item& item);
    AcDbDxfGroup& nextGroupOf(Item& item, std::size_t& count, int code);
    void store(Item& item, std::size_t& count, const KorDxfToken& t);
    bool cutOff(Item& item, std::size_t count);
    void decodeInto(std::string_view raw, std::string& out, std::uint32_t line);
    void problem(std::uint32_t line, std::string message) { m_report.add(line, std::move(message)); }
    void objectProblem(const Item& item, const std::string& message) {
        problem(item.line, item.type + ": " + message);
    }
    void skipSection();
    // The next object of the section into item: true with its groups; false
    // at the section's end (ENDSEC, or a SECTION or EOF that ends it early,
    // reported and left to be read again) with sectionEnded set and endLine
    // its line, or when the file ends first or the object is cut short.
    bool nextItem(const char* section, Item& item, bool& sectionEnded, std::uint32_t& endLine);

    // --- sections ---
    void readHeader();
    void readClasses();
    void readRawSection(const std::string& name, AcDbDxfGroups& groups);
    void readOtherSection(const std::string& name, int after);
    void readTables();
    void readTable(Item& tableItem);
    void readBlocks();
    void readEntities();
    void readObjects();

    // --- objects ---
    // A class by DXF name (null when none models it), with what it is.
    struct ClassKind {
        const AcRxClass* cls = nullptr;
        bool entity = false;
        bool tableThing = false;  // a symbol table or one of its records
    };
    const ClassKind& classFor(const std::string& type);
    // A new object for the item, its fields read from the item's groups
    // (which are consumed). Falls back to a raw object when the class cannot
    // read them. Null when the type is not acceptable where it was found.
    AcDbObject* makeObject(Item& item, bool entity);
    void closeAppGroups(Item& item);
    bool readFields(AcDbObject* obj, Item& item, AcDbDxfGroups groups);
    // Adds the object with the item's handle (or a new one when it has none
    // or the handle is taken). The object is left open for write.
    bool registerObject(AcDbObject* obj, const Item& item, AcDbHandle handle, AcDbObjectId& id);
    AcDbHandle itemHandle(const Item& item);

    // --- entities in blocks ---
    void readEntity(Item& item, AcDbObjectId block);
    void ownBy(AcDbObject* obj, const Item& item, AcDbObjectId owner, const char* ownerKind);
    void endSequence(bool complete);
    AcDbBlockTableRecord* openBlock(AcDbObjectId block);
    void closeBlock();
    AcDbObjectId spaceFor(const Item& item);

    // --- completion ---
    AcDbObjectId ensureTable(KorTableKind kind);
    AcDbObjectId ensureRecord(KorTableKind kind, const wchar_t* name, AcDbDxfGroups rawGroups = {});
    AcDbObjectId ensureBlock(const wchar_t* name);
    void completeDrawing();
    void completeLayouts();
    void linkGroupMembers();
    void checkReferences();

    AcDbDatabase* m_db;
    KorDxfReport& m_report;
    KorDxfTokenizer m_tok;
    KorDxfTextDecoder m_decoder;
    int m_version = 1009;
    bool m_haveCodePage = false;
    bool m_reportedLossy = false;
    bool m_failed = false;      // the tokenizer stopped on an error
    bool m_truncated = false;   // the text ended inside a section
    bool m_sawEof = false;
    bool m_sawStructure = false;
    std::unordered_map<std::string, ClassKind> m_classes;
    std::unordered_set<std::uint32_t> m_blocksDefined;  // slots of records whose BLOCK was read
    std::vector<AcDbObjectId> m_groupIds;  // the GROUP objects read
    AcDbDxfGroups m_spareGroups;  // storage of an object's groups, reused by the next
    bool m_releasePages = false;
    std::size_t m_released = 0;  // bytes of the text handed back so far
    void releasePassedPages();

    // The block being filled and the entity whose sub-entities are being read.
    AcDbObjectId m_openBlockId;
    AcDbBlockTableRecord* m_openBlock = nullptr;
    AcDbEntity* m_seqOwner = nullptr;
    bool m_seqIsPolyline = false;
    bool m_seqHasItems = false;
    std::uint32_t m_seqLine = 0;
    std::string m_seqType;
};

// ---------------------------------------------------------------------------
// Tokens

bool Reader::next(KorDxfToken& t) {
    KorDxfTokenizer::Result r;
    // 999 groups are comments (a program's name at the top of the file):
    // not part of the drawing, wherever they stand.
    do r = m_tok.next(t);
    while (r == KorDxfTokenizer::Result::kOk && t.code == 999);
    if (r == KorDxfTokenizer::Result::kOk) return true;
    if (r == KorDxfTokenizer::Result::kError && !m_failed) {
        m_failed = true;
        if (m_tok.cutOff()) m_truncated = true;
        problem(m_tok.errorLine(), m_tok.error() + "; the rest of the file is not read");
    }
    return false;
}

void Reader::decodeInto(std::string_view raw, std::string& out, std::uint32_t line) {
    bool lossy = false;
    m_decoder.decode(raw, out, lossy);
    if (lossy && !m_reportedLossy && (m_haveCodePage || m_version >= 1021)) {
        m_reportedLossy = true;
        problem(line, "text that is not valid in the file's code page (read as Windows-1252; reported once)");
    }
}

// Only objects' groups are read past here, and they are copied out of the
// text; views into it live no longer than the last pair (kept for a push
// back), well inside the margin.
void Reader::releasePassedPages() {
    constexpr std::size_t kStep = 8u << 20, kMargin = 1u << 20;
    const std::size_t offset = m_tok.offset();
    if (!m_releasePages || offset < m_released + kStep + kMargin) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(m_tok.text().data());
    std::uintptr_t from = base + m_released, to = base + offset - kMargin;
    from = (from + page - 1) / page * page;
    to = to / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    m_released = offset - kMargin;
}

// The groups of the previous object are overwritten in place, so that their
// texts' storage serves again instead of being freed and allocated anew.
AcDbDxfGroup& Reader::nextGroupOf(Item& item, std::size_t& count, int code) {
    if (count == item.groups.size()) item.groups.emplace_back();
    AcDbDxfGroup& g = item.groups[count++];
    g.code = code;
    item.appGroups |= code == 102;
    return g;
}

void Reader::store(Item& item, std::size_t& count, const KorDxfToken& t) {
    AcDbDxfGroup& g = nextGroupOf(item, count, t.code);
    if (t.plain) copyText(g.text, t.value);
    else decodeInto(t.value, g.text, t.line);
}

bool Reader::cutOff(Item& item, std::size_t count) {
    item.groups.resize(count);
    if (!m_failed) problem(item.line, item.type + " is cut off by the end of the file");
    m_truncated = true;
    return false;
}

bool Reader::collect(Item& item) {
    releasePassedPages();
    if (item.groups.capacity() < m_spareGroups.capacity()) item.groups.swap(m_spareGroups);
    if (item.type == "MTEXT"sv) return collectText(item);
    std::size_t count = 0;
    KorDxfToken t;
    while (next(t)) {
        if (t.code == 0) {
            m_tok.pushBack();
            item.groups.resize(count);
            return true;
        }
        store(item, count, t);
    }
    return cutOff(item, count);
}

// An MTEXT's text comes in pieces (3 groups, then the rest in a 1 group)
// cut wherever the writing program liked: inside a \M+NXXXX or \U+XXXX
// escape, or between the bytes of a character of the code page. The pieces
// are joined before they are decoded, into the one 1 group the text is.
bool Reader::collectText(Item& item) {
    std::size_t count = 0;
    bool joining = true;  // until the embedded object or the extended data
    std::string pieces;
    bool havePieces = false;
    std::uint32_t piecesLine = 0;
    auto endPieces = [&](int code, std::string_view rest) {
        pieces.append(rest);
        decodeInto(pieces, nextGroupOf(item, count, code).text, piecesLine);
        pieces.clear();
        havePieces = false;
    };
    KorDxfToken t;
    while (next(t)) {
        if (t.code == 0) {
            m_tok.pushBack();
            if (havePieces) endPieces(3, {});
            item.groups.resize(count);
            return true;
        }
        if (joining) {
            if (t.code == 3) {
                if (!havePieces) piecesLine = t.line;
                havePieces = true;
                pieces.append(t.value);
                continue;
            }
            if (havePieces) {
                if (t.code == 1) {
                    endPieces(1, t.value);
                    continue;
                }
                endPieces(3, {});
            }
            joining = t.code != 101 && t.code != 1001;
        }
        store(item, count, t);
    }
    return cutOff(item, count);
}

void Reader::skipSection() {
    KorDxfToken t;
    while (next(t)) {
        if (t.code != 0) continue;
        if (korDxfIsWord(t.value, "ENDSEC")) return;
        if (korDxfIsWord(t.value, "EOF")) {
            m_tok.pushBack();
            return;
        }
    }
    m_truncated = true;
}

bool Reader::nextItem(const char* section, Item& item, bool& sectionEnded, std::uint32_t& endLine) {
    sectionEnded = false;
    KorDxfToken t;
    while (next(t)) {
        if (t.code != 0) {
            problem(t.line, "group " + std::to_string(t.code) + " out of place in " + section + " is ignored");
            continue;
        }
        endLine = t.line;
        if (korDxfIsWord(t.value, "ENDSEC")) {
            sectionEnded = true;
            return false;
        }
        if (korDxfIsWord(t.value, "SECTION") || korDxfIsWord(t.value, "EOF")) {
            problem(t.line, std::string(section) + " section without ENDSEC");
            m_tok.pushBack();
            sectionEnded = true;
            return false;
        }
        item.type = objectType(t.value);
        item.line = t.line;
        return collect(item);
    }
    return false;
}

// ---------------------------------------------------------------------------
// The file

Acad::ErrorStatus Reader::run() {
    korRegisterDatabaseClasses();
    acdbRegisterEntityClasses();
    KorDxfToken t;
    bool sections[6] = {};
    int lastSection = -1;  // the last of the six read, for the place of others
    while (!m_sawEof && next(t)) {
        if (t.code == 0 && korDxfIsWord(t.value, "EOF")) {
            m_sawEof = true;
            break;
        }
        if (t.code != 0 || !korDxfIsWord(t.value, "SECTION")) {
            problem(t.line, "group " + std::to_string(t.code) + " '" + trimmed(t.value.substr(0, 40)) +
                                "' outside a section is ignored");
            // Skip to the next 0 group.
            while (next(t))
                if (t.code == 0) {
                    m_tok.pushBack();
                    break;
                }
            continue;
        }
        const std::uint32_t sectionLine = t.line;
        if (!next(t)) break;
        if (t.code != 2) {
            problem(sectionLine, "SECTION without a name");
            m_tok.pushBack();
            skipSection();
            continue;
        }
        // The name as it will be read back from the file we write.
        std::string decoded;
        decodeInto(t.value, decoded, t.line);
        const std::string name = objectType(decoded);
        static const struct {
            const char* name;
            Section section;
        } kSections[] = {{"HEADER", Section::kHeader},     {"CLASSES", Section::kClasses},
                         {"TABLES", Section::kTables},     {"BLOCKS", Section::kBlocks},
                         {"ENTITIES", Section::kEntities}, {"OBJECTS", Section::kObjects}};
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (name == kSections[i].name) found = i;
        if (found < 0) {
            m_sawStructure = true;
            readOtherSection(name, lastSection);
            if (m_failed) break;
            continue;
        }
        lastSection = found;
        if (sections[found]) {
            problem(sectionLine, "second " + name + " section is skipped");
            skipSection();
            continue;
        }
        sections[found] = true;
        m_sawStructure = true;
        switch (kSections[found].section) {
        case Section::kHeader: readHeader(); break;
        case Section::kClasses: readClasses(); break;
        case Section::kTables: readTables(); break;
        case Section::kBlocks: readBlocks(); break;
        case Section::kEntities: readEntities(); break;
        case Section::kObjects: readObjects(); break;
        }
        if (m_failed) break;
    }
    if (!m_sawEof && !m_failed && !m_truncated && m_sawStructure) problem(0, "the file has no EOF");

    // Even from a file that cannot be used the database is left a complete
    // (empty or partial) drawing, which a program may show or save safely.
    completeDrawing();
    linkGroupMembers();
    checkReferences();
    if (!m_sawStructure) {
        if (!m_failed) problem(0, "no DXF section found: not a DXF file");
        return m_failed ? Acad::eInvalidDxfCode : Acad::eBadDxfSequence;
    }
    // A malformed pair stops the reading as surely as the end of the text,
    // but it says the file is damaged, not merely cut short.
    if (m_failed && !m_tok.cutOff()) return Acad::eInvalidDxfCode;
    if (m_truncated) return Acad::eDwgNeedsRecovery;
    return Acad::eOk;
}

// ---------------------------------------------------------------------------
// HEADER and CLASSES

void Reader::readHeader() {
    // The code page is a header variable, so the values are decoded once the
    // section is read.
    struct RawGroup {
        int code;
        std::string_view value;
        std::uint32_t line;
    };
    std::vector<RawGroup> raw;
    KorDxfToken t;
    bool ended = false;
    while (next(t)) {
        if (t.code == 0) {
            if (!korDxfIsWord(t.value, "ENDSEC")) {
                problem(t.line, "HEADER section without ENDSEC");
                m_tok.pushBack();
            }
            ended = true;
            break;
        }
        raw.push_back({t.code, t.value, t.line});
    }
    if (!ended) m_truncated = true;
    // The version and the code page come from the first variables of those
    // names (a repeat is not read: the file's version or code page would
    // depend on which one a reader takes). Their names are ASCII, so they
    // are found whatever the code page turns out to be.
    std::string codePage;
    bool haveVersion = false, haveCodePage = false;
    std::string name;
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i].code != 9) continue;
        decodeInto(raw[i].value, name, raw[i].line);
        if (!haveVersion && korDxfIsWord(name, "$ACADVER")) {
            haveVersion = true;
            const int v = korDxfVersionNumber(raw[i + 1].value);
            if (v) m_version = v;
            else problem(raw[i + 1].line, "unknown $ACADVER '" + trimmed(raw[i + 1].value.substr(0, 20)) + "'");
        } else if (!haveCodePage && korDxfIsWord(name, "$DWGCODEPAGE")) {
            haveCodePage = true;
            codePage = trimmed(raw[i + 1].value);
        }
    }
    if (m_version >= 1021) {
        m_decoder.setUtf8();
    } else if (!codePage.empty()) {
        m_haveCodePage = true;
        if (!m_decoder.setCodePage(codePage)) {
            problem(0, "code page " + codePage + " is not supported; text is read as Windows-1252");
            m_decoder.setCodePage("ANSI_1252");
        }
    }
    // Values belong to the variable (9 group) before them; a variable is
    // read once, known by its name as it reads back from the file we write.
    AcDbDxfGroups& header = m_db->dxfHeader();
    header.clear();
    header.reserve(raw.size());
    std::vector<std::uint32_t> lines;  // of each header group
    lines.reserve(raw.size());
    std::unordered_set<std::string> seen;
    bool keeping = false;
    for (const RawGroup& r : raw) {
        if (r.code == 9) {
            decodeInto(r.value, name, r.line);
            keeping = seen.insert(objectType(name)).second;
            if (!keeping) problem(r.line, "header variable " + trimmed(std::string_view(name).substr(0, 40)) + " repeated; ignored");
        } else if (header.empty() && !keeping) {
            problem(r.line, "group " + std::to_string(r.code) + " before the first header variable is ignored");
        }
        if (!keeping) continue;
        AcDbDxfGroup& g = header.emplace_back();
        g.code = r.code;
        decodeInto(r.value, g.text, r.line);
        lines.push_back(r.line);
    }
    for (std::size_t i = 0; i + 1 < header.size(); ++i) {
        if (header[i].code != 9 || !korDxfIsWord(header[i].text, "$HANDSEED")) continue;
        const AcDbHandle seed = AcDbHandle::fromHex(trimmed(header[i + 1].text));
        if (seed.value() > AcDbDatabase::kMaxHandle)
            problem(lines[i + 1], "$HANDSEED '" + trimmed(header[i + 1].text).substr(0, 20) +
                                         "' is out of range; new handles follow the highest handle in the file");
        else
            m_db->setHandseed(seed);
    }
}

// The groups of a section kept as they are, up to its ENDSEC.
void Reader::readRawSection(const std::string& name, AcDbDxfGroups& groups) {
    KorDxfToken t;
    while (next(t)) {
        if (t.code == 0 && korDxfIsWord(t.value, "ENDSEC")) return;
        if (t.code == 0 && (korDxfIsWord(t.value, "SECTION") || korDxfIsWord(t.value, "EOF"))) {
            problem(t.line, name + " section without ENDSEC");
            m_tok.pushBack();
            return;
        }
        AcDbDxfGroup& g = groups.emplace_back();
        g.code = t.code;
        decodeInto(t.value, g.text, t.line);
    }
    m_truncated = true;
}

void Reader::readClasses() {
    m_db->dxfClasses().clear();
    readRawSection("CLASSES", m_db->dxfClasses());
}

// A section the database does not model (a preview picture, solid-model
// data) is written back in its place.
void Reader::readOtherSection(const std::string& name, int after) {
    AcDbDatabase::OtherSection& section = m_db->dxfOtherSections().emplace_back();
    section.name = name;
    section.after = after;
    readRawSection(name, section.groups);
}

// ---------------------------------------------------------------------------
// Objects

const Reader::ClassKind& Reader::classFor(const std::string& type) {
    auto it = m_classes.find(type);
    if (it != m_classes.end()) return it->second;
    ClassKind kind;
    kind.cls = AcRxClass::findByDxfName(korUtf8ToWide(type));
    if (kind.cls) {
        kind.entity = kind.cls->isDerivedFrom(AcDbEntity::desc());
        kind.tableThing = kind.cls->isDerivedFrom(AcDbSymbolTable::desc()) ||
                          kind.cls->isDerivedFrom(AcDbSymbolTableRecord::desc());
    }
    return m_classes.emplace(type, kind).first->second;
}

AcDbHandle Reader::itemHandle(const Item& item) {
    const bool dimStyle = item.type == "DIMSTYLE"sv;
    // A dimension style's handle is its 105 group (its 5 names the arrow
    // block); every other object's is its 5 group.
    const AcDbDxfGroup* g = headGroup(item.groups, dimStyle ? 105 : 5);
    if (!g) return {};
    const AcDbHandle h = AcDbHandle::fromHex(korDxfTrimmed(g->text));
    if (h.isNull() || h.value() > AcDbDatabase::kMaxHandle) {
        objectProblem(item, "invalid handle '" + g->text.substr(0, 20) + "'; a new one is given");
        return {};
    }
    return h;
}

bool Reader::registerObject(AcDbObject* obj, const Item& item, AcDbHandle handle, AcDbObjectId& id) {
    if (!handle.isNull()) {
        const Acad::ErrorStatus es = m_db->addAcDbObjectWithHandle(id, obj, handle);
        if (es == Acad::eOk) return true;
        objectProblem(item, "handle " + handle.toHex() +
                                (es == Acad::eHandleExists ? " is used twice" : " cannot be used") +
                                "; a new one is given");
    }
    if (m_db->addAcDbObjectWithHandle(id, obj, m_db->handseed()) == Acad::eOk) return true;
    objectProblem(item, "cannot be added to the drawing");
    delete obj;
    return false;
}

bool Reader::readFields(AcDbObject* obj, Item& item, AcDbDxfGroups groups) {
    AcDbDxfFiler filer(m_db, std::move(groups), m_version);
    const Acad::ErrorStatus es = obj->dxfInFields(&filer);
    for (const std::string& p : filer.problems()) objectProblem(item, p);
    if (es != Acad::eOk) {
        item.groups = filer.takeGroups();
        return false;
    }
    // The groups and their texts' storage serve the next object.
    AcDbDxfGroups used = filer.takeGroups();
    if (used.capacity() > m_spareGroups.capacity()) m_spareGroups = std::move(used);
    return true;
}

// An application group (102 "{NAME" ... 102 "}") that is never closed
// would take every group after it; its opening group is dropped instead.
void Reader::closeAppGroups(Item& item) {
    if (!item.appGroups) return;
    for (std::size_t i = 0; i < item.groups.size(); ++i) {
        const AcDbDxfGroup& g = item.groups[i];
        if (g.code == 1001) return;
        if (g.code != 102 || g.text.empty() || g.text[0] != '{') continue;
        std::size_t end = i + 1;
        while (end < item.groups.size() && item.groups[end].code != 102 && item.groups[end].code != 1001) ++end;
        if (end < item.groups.size() && item.groups[end].code == 102) {
            i = end;
            continue;
        }
        objectProblem(item, "application group '" + g.text.substr(0, 40) + "' is not closed; its start is dropped");
        item.groups.erase(item.groups.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
}

AcDbObject* Reader::makeObject(Item& item, bool entity) {
    if (item.type.empty()) {
        problem(item.line, "object without a type is skipped");
        return nullptr;
    }
    closeAppGroups(item);
    const ClassKind& kind = classFor(item.type);
    AcDbObject* obj = kind.cls ? kind.cls->create() : nullptr;
    if (obj) {
        if (kind.entity != entity || kind.tableThing) {
            objectProblem(item, entity ? "is not an entity; skipped" : "is an entity outside a block; skipped");
            delete obj;
            return nullptr;
        }
    } else {
        obj = korNewRawObject(korUtf8ToWide(item.type), entity);
        if (!obj) {
            objectProblem(item, "cannot be kept; skipped");
            return nullptr;
        }
        // Kept verbatim, so an R12 entity needs the subclass markers that
        // later versions require.
        if (m_version < 1012 && !korDxfAddSubclassMarkers(item.type, item.groups) && entity)
            korDxfAddEntityMarker(item.groups);
    }
    if (readFields(obj, item, std::move(item.groups))) return obj;
    delete obj;
    // Keep what the class could not read verbatim instead of losing it.
    AcDbObject* raw = korNewRawObject(korUtf8ToWide(item.type), entity);
    if (raw && readFields(raw, item, item.groups)) {
        objectProblem(item, "kept unchanged because its groups could not be read");
        return raw;
    }
    delete raw;
    objectProblem(item, "cannot be read; skipped");
    return nullptr;
}

// ---------------------------------------------------------------------------
// TABLES

void Reader::readTables() {
    bool ended = false;
    std::uint32_t endLine = 0;
    for (;;) {
        Item item;
        if (!nextItem("TABLES", item, ended, endLine)) break;
        if (item.type != "TABLE"sv) {
            objectProblem(item, "outside a table is skipped");
            continue;
        }
        readTable(item);
        if (m_failed || m_truncated) return;
    }
    if (!ended) m_truncated = true;
}

void Reader::readTable(Item& tableItem) {
    const AcDbDxfGroup* nameGroup = firstGroup(tableItem.groups, 2);
    const std::string name = nameGroup ? trimmed(nameGroup->text) : std::string();
    KorTableKind kind{};
    const bool known = korTableKindFromName(korUtf8ToWide(name), kind);
    AcDbSymbolTable* table = nullptr;
    if (!known) {
        objectProblem(tableItem, "unknown table '" + name.substr(0, 40) + "' is skipped");
    } else if (!m_db->tableId(kind).isNull()) {
        objectProblem(tableItem, "second " + name + " table: its records join the first");
        if (acdbOpenObject(table, m_db->tableId(kind), AcDb::kForWrite) != Acad::eOk) table = nullptr;
    } else {
        table = korNewSymbolTable(korUtf8ToWide(name));
        const AcDbHandle h = itemHandle(tableItem);
        if (table && m_version < 1012) korDxfAddSubclassMarkers("TABLE", tableItem.groups);
        AcDbObjectId id;
        closeAppGroups(tableItem);
        if (!table || !readFields(table, tableItem, std::move(tableItem.groups))) {
            objectProblem(tableItem, "cannot be read; its records are skipped");
            delete table;
            table = nullptr;
        } else if (!registerObject(table, tableItem, h, id)) {
            table = nullptr;
        } else {
            if (m_db->tableId(kind).isNull()) m_db->setTableId(kind, id);
            table->setOwnerId(AcDbObjectId::kNull);
        }
    }

    KorDxfToken t;
    while (next(t)) {
        if (t.code != 0) continue;  // only possible right after a skipped record
        if (korDxfIsWord(t.value, "ENDTAB")) {
            // ENDTAB has no groups of its own that matter.
            Item end;
            end.type = "ENDTAB";
            end.line = t.line;
            collect(end);
            break;
        }
        if (korDxfIsWord(t.value, "TABLE") || korDxfIsWord(t.value, "ENDSEC") ||
            korDxfIsWord(t.value, "SECTION") || korDxfIsWord(t.value, "EOF")) {
            problem(t.line, name + " table without ENDTAB");
            m_tok.pushBack();
            break;
        }
        Item item;
        item.type = objectType(t.value);
        item.line = t.line;
        if (!collect(item)) break;
        if (!table) continue;
        AcDbSymbolTableRecord* rec = item.type.empty() ? nullptr : korNewSymbolTableRecord(korUtf8ToWide(item.type));
        if (!rec) {
            objectProblem(item, "is not a record of the " + name + " table; skipped");
            continue;
        }
        const AcDbHandle h = itemHandle(item);
        if (m_version < 1012 && AcDbRawSymbolTableRecord::cast(rec))
            korDxfAddSubclassMarkers(item.type, item.groups);
        closeAppGroups(item);
        if (!readFields(rec, item, std::move(item.groups))) {
            objectProblem(item, "cannot be read; skipped");
            delete rec;
            continue;
        }
        // Shape-file text styles have no name; a block always has one.
        if (rec->name()[0] == L'\0' && AcDbBlockTableRecord::cast(rec)) {
            objectProblem(item, "block record without a name; skipped");
            delete rec;
            continue;
        }
        // Blocks are found by name, so a block name may be used only once.
        // Other tables keep a repeated name as the file has it (some
        // programs write a linetype twice).
        if (AcDbBlockTableRecord::cast(rec) && !m_db->findRecord(table->kind(), rec->name()).isNull()) {
            objectProblem(item, std::string("'") + korWideToUtf8(rec->name()).substr(0, 60) + "' is used twice in the " +
                                    name + " table; the second is skipped");
            delete rec;
            continue;
        }
        AcDbObjectId id;
        if (!registerObject(rec, item, h, id)) continue;
        const Acad::ErrorStatus es = table->add(rec);
        if (es == Acad::eOk) {
            ownBy(rec, item, table->objectId(), "table");
        } else {
            objectProblem(item, std::string("'") + korWideToUtf8(rec->name()).substr(0, 60) + "' cannot be added to the " +
                                    name + " table (" + (es == Acad::eDuplicateRecordName ? "name used twice" : "invalid name") +
                                    "); skipped");
            rec->erase();
        }
        rec->close();
        if (m_failed) break;
    }
    if (table) table->close();
}

// ---------------------------------------------------------------------------
// Entities and blocks

AcDbBlockTableRecord* Reader::openBlock(AcDbObjectId block) {
    if (block == m_openBlockId && m_openBlock) return m_openBlock;
    closeBlock();
    if (acdbOpenObject(m_openBlock, block, AcDb::kForWrite) != Acad::eOk) {
        m_openBlock = nullptr;
        return nullptr;
    }
    m_openBlockId = block;
    return m_openBlock;
}

void Reader::closeBlock() {
    endSequence(true);
    if (m_openBlock) m_openBlock->close();
    m_openBlock = nullptr;
    m_openBlockId = AcDbObjectId::kNull;
}

void Reader::endSequence(bool complete) {
    if (!m_seqOwner) return;
    if (m_seqIsPolyline || m_seqHasItems) {
        if (!complete) problem(m_seqLine, m_seqType + " without SEQEND");
        // A sequence cut short still gets its end marker, so that the
        // drawing is complete and saves the same way every time.
        auto* pline = m_seqIsPolyline ? static_cast<AcDb2dPolyline*>(m_seqOwner) : nullptr;
        auto* ref = m_seqIsPolyline ? nullptr : static_cast<AcDbBlockReference*>(m_seqOwner);
        if ((pline ? pline->sequenceEndId() : ref->sequenceEndId()).isNull()) {
            auto* end = new AcDbSequenceEnd();
            end->setPropertiesFrom(m_seqOwner);
            if ((pline ? pline->setSequenceEnd(end) : ref->setSequenceEnd(end)) != Acad::eOk) delete end;
        }
    }
    m_seqOwner->close();
    m_seqOwner = nullptr;
    m_seqHasItems = false;
}

void Reader::readEntity(Item& item, AcDbObjectId block) {
    const bool isVertex = item.type == "VERTEX"sv;
    const bool isAttrib = item.type == "ATTRIB"sv;
    const bool isSeqEnd = item.type == "SEQEND"sv;
    if (isVertex || isAttrib || isSeqEnd) {
        const bool fits = m_seqOwner && (isSeqEnd || (isVertex == m_seqIsPolyline));
        if (!fits) {
            objectProblem(item, std::string("without the ") + (isVertex ? "POLYLINE" : isAttrib ? "INSERT" : "POLYLINE or INSERT") +
                                    " it belongs to; skipped");
            return;
        }
    } else {
        endSequence(false);
    }

    const AcDbHandle h = itemHandle(item);
    AcDbObject* obj = makeObject(item, true);
    if (!obj) return;
    AcDbEntity* ent = AcDbEntity::cast(obj);
    AcDbObjectId id;
    if (isVertex || isAttrib || isSeqEnd) {
        AcDb2dVertex* vertex = AcDb2dVertex::cast(ent);
        AcDbAttribute* attribute = AcDbAttribute::cast(ent);
        AcDbSequenceEnd* end = AcDbSequenceEnd::cast(ent);
        if ((isVertex && !vertex) || (isAttrib && !attribute) || (isSeqEnd && !end)) {
            objectProblem(item, "cannot be read; skipped");
            delete obj;
            return;
        }
        if (!registerObject(ent, item, h, id)) return;
        Acad::ErrorStatus es;
        if (end) {
            es = m_seqIsPolyline ? static_cast<AcDb2dPolyline*>(m_seqOwner)->setSequenceEnd(end)
                                 : static_cast<AcDbBlockReference*>(m_seqOwner)->setSequenceEnd(end);
        } else if (vertex) {
            es = static_cast<AcDb2dPolyline*>(m_seqOwner)->appendVertex(vertex);
        } else {
            es = static_cast<AcDbBlockReference*>(m_seqOwner)->appendAttribute(attribute);
        }
        if (es != Acad::eOk) {
            objectProblem(item, "cannot be attached to its " + m_seqType);
            ent->erase();
        }
        ent->close();
        m_seqHasItems = true;
        if (end) endSequence(true);
        return;
    }

    if (ent->isKindOf(AcDbBlockBegin::desc()) || ent->isKindOf(AcDbBlockEnd::desc())) {
        objectProblem(item, "out of place; skipped");
        delete obj;
        return;
    }
    AcDbBlockTableRecord* rec = openBlock(block);
    if (!rec) {
        objectProblem(item, "has no block to go to; skipped");
        delete obj;
        return;
    }
    if (!registerObject(ent, item, h, id)) return;
    if (rec->appendAcDbEntity(ent) != Acad::eOk) {
        objectProblem(item, "cannot be added to its block; skipped");
        ent->erase();
        ent->close();
        return;
    }
    if (AcDb2dPolyline::cast(ent) || AcDbBlockReference::cast(ent)) {
        m_seqOwner = ent;
        m_seqIsPolyline = AcDb2dPolyline::cast(ent) != nullptr;
        m_seqHasItems = false;
        m_seqLine = item.line;
        m_seqType = item.type;
        return;
    }
    ent->close();
}

// A table record belongs to its table, a BLOCK or ENDBLK to its block's
// record, whatever owner the file gave it (files without handles give none).
void Reader::ownBy(AcDbObject* obj, const Item& item, AcDbObjectId owner, const char* ownerKind) {
    const AcDbObjectId given = obj->ownerId();
    if (given == owner) return;
    if (!given.isNull())
        objectProblem(item, "owner " + given.handle().toHex() + " is not its " + ownerKind + " " +
                                owner.handle().toHex() + "; corrected");
    obj->setOwnerId(owner);
}

AcDbObjectId Reader::spaceFor(const Item& item) {
    if (const AcDbDxfGroup* owner = headGroup(item.groups, 330)) {
        AcDbObjectId id;
        const AcDbHandle h = AcDbHandle::fromHex(korDxfTrimmed(owner->text));
        if (!h.isNull() && m_db->getAcDbObjectId(id, false, h) == Acad::eOk && id.isValid() &&
            id.objectClass() && id.objectClass()->isDerivedFrom(AcDbBlockTableRecord::desc()))
            return id;
    }
    const AcDbDxfGroup* space = firstGroup(item.groups, 67);
    std::int64_t v = 0;
    if (space && AcDbDxfFiler::parseInt(*space, v) && v == 1) return ensureBlock(L"*Paper_Space");
    return ensureBlock(L"*Model_Space");
}

void Reader::readEntities() {
    bool ended = false;
    std::uint32_t endLine = 0;
    for (;;) {
        Item item;
        if (!nextItem("ENTITIES", item, ended, endLine)) break;
        const bool sub = item.type == "VERTEX"sv || item.type == "ATTRIB"sv || item.type == "SEQEND"sv;
        readEntity(item, sub ? m_openBlockId : spaceFor(item));
    }
    closeBlock();
    if (!ended) m_truncated = true;
}

void Reader::readBlocks() {
    ensureBlock(L"*Model_Space");
    ensureBlock(L"*Paper_Space");
    AcDbObjectId current;       // the block being defined
    bool skipping = false;      // inside a block definition that is not kept
    bool ended = false;
    std::uint32_t endLine = 0;
    for (;;) {
        Item item;
        if (!nextItem("BLOCKS", item, ended, endLine)) break;

        if (item.type == "BLOCK"sv) {
            closeBlock();
            if (!current.isNull() || skipping) objectProblem(item, "starts before the previous block's ENDBLK");
            current = AcDbObjectId::kNull;
            skipping = true;
            const AcDbHandle h = itemHandle(item);
            AcDbBlockBegin* begin = AcDbBlockBegin::cast(makeObject(item, true));
            if (!begin) continue;
            std::wstring name = begin->readName();
            if (korNameEquals(name, L"$MODEL_SPACE")) name = L"*Model_Space";
            if (korNameEquals(name, L"$PAPER_SPACE")) name = L"*Paper_Space";
            // A record of the name read from the table is used even when the
            // name would not be accepted for a new block.
            AcDbObjectId blockId = name.empty() ? AcDbObjectId::kNull : m_db->findRecord(KorTableKind::kBlock, name.c_str());
            if (blockId.isNull() && korIsValidSymbolName(name)) blockId = ensureBlock(name.c_str());
            if (blockId.isNull()) {
                objectProblem(item, "invalid block name '" + korWideToUtf8(name).substr(0, 60) + "'; block skipped");
                delete begin;
                continue;
            }
            if (!m_blocksDefined.insert(blockId.slot()).second) {
                objectProblem(item, "block '" + korWideToUtf8(name).substr(0, 60) + "' is defined twice; the second is skipped");
                delete begin;
                continue;
            }
            AcDbObjectId beginId;
            if (!registerObject(begin, item, h, beginId)) continue;
            ownBy(begin, item, blockId, "block record");
            begin->close();
            AcDbBlockTableRecord* rec = openBlock(blockId);
            if (!rec || rec->setBlockBegin(beginId) != Acad::eOk) {
                objectProblem(item, "cannot start its block; block skipped");
                continue;
            }
            current = blockId;
            skipping = false;
            continue;
        }
        if (item.type == "ENDBLK"sv) {
            if (current.isNull()) {
                if (!skipping) objectProblem(item, "without BLOCK; skipped");
                skipping = false;
                continue;
            }
            endSequence(false);
            const AcDbHandle h = itemHandle(item);
            AcDbBlockEnd* end = AcDbBlockEnd::cast(makeObject(item, true));
            AcDbObjectId endId;
            if (end && registerObject(end, item, h, endId)) {
                ownBy(end, item, current, "block record");
                end->close();
                AcDbBlockTableRecord* rec = openBlock(current);
                if (rec) rec->setBlockEnd(endId);
            }
            closeBlock();
            current = AcDbObjectId::kNull;
            continue;
        }
        if (skipping) continue;
        if (current.isNull()) {
            objectProblem(item, "outside a block definition; skipped");
            continue;
        }
        readEntity(item, current);
    }
    if (ended && (!current.isNull() || skipping)) problem(endLine, "block definition without ENDBLK");
    closeBlock();
    if (!ended) m_truncated = true;
}

// ---------------------------------------------------------------------------
// OBJECTS

void Reader::readObjects() {
    bool first = true;
    bool ended = false;
    std::uint32_t endLine = 0;
    for (;;) {
        Item item;
        if (!nextItem("OBJECTS", item, ended, endLine)) break;
        const AcDbHandle h = itemHandle(item);
        AcDbObject* obj = makeObject(item, false);
        if (!obj) continue;
        AcDbObjectId id;
        if (!registerObject(obj, item, h, id)) continue;
        if (AcDbGroup::cast(obj)) m_groupIds.push_back(id);
        // The first object is the named-object dictionary.
        if (first && AcDbDictionary::cast(obj) && m_db->namedObjectsDictionaryId().isNull()) {
            m_db->setNamedObjectsDictionaryId(id);
            obj->setOwnerId(AcDbObjectId::kNull);
        }
        first = false;
        obj->close();
    }
    if (!ended) m_truncated = true;
}

// ---------------------------------------------------------------------------
// Completion: what a drawing needs and a file may lack

AcDbObjectId Reader::ensureTable(KorTableKind kind) {
    AcDbObjectId id = m_db->tableId(kind);
    if (!id.isNull()) return id;
    AcDbSymbolTable* table = korNewSymbolTable(korTableName(kind));
    if (!table) return {};
    if (m_db->addAcDbObjectWithHandle(id, table, m_db->handseed()) != Acad::eOk) {
        delete table;
        return {};
    }
    if (m_db->tableId(kind).isNull()) m_db->setTableId(kind, id);
    table->close();
    return id;
}

AcDbObjectId Reader::ensureRecord(KorTableKind kind, const wchar_t* name, AcDbDxfGroups rawGroups) {
    const AcDbObjectId tableId = ensureTable(kind);
    if (AcDbObjectId found = m_db->findRecord(kind, name); !found.isNull()) return found;
    AcDbSymbolTable* table = nullptr;
    if (tableId.isNull() || acdbOpenObject(table, tableId, AcDb::kForWrite) != Acad::eOk) return {};
    AcDbSymbolTableRecord* rec = nullptr;
    switch (kind) {
    case KorTableKind::kViewport:
    case KorTableKind::kView:
    case KorTableKind::kUCS:
    case KorTableKind::kDimStyle:
        rec = new AcDbRawSymbolTableRecord(korTableName(kind), std::move(rawGroups));
        break;
    default:
        rec = korNewSymbolTableRecord(korTableName(kind));
        break;
    }
    AcDbObjectId id;
    if (rec && rec->setName(name) == Acad::eOk &&
        m_db->addAcDbObjectWithHandle(id, rec, m_db->handseed()) == Acad::eOk) {
        if (table->add(rec) != Acad::eOk) {
            rec->erase();
            id = AcDbObjectId::kNull;
        }
        rec->close();
    } else {
        delete rec;
        id = AcDbObjectId::kNull;
    }
    table->close();
    return id;
}

AcDbObjectId Reader::ensureBlock(const wchar_t* name) {
    AcDbObjectId id = m_db->findRecord(KorTableKind::kBlock, name);
    if (!id.isNull()) return id;
    id = ensureRecord(KorTableKind::kBlock, name);
    if (m_version >= 1012 && !id.isNull())
        problem(0, "block '" + korWideToUtf8(name) + "' has no BLOCK_RECORD entry; one is created");
    return id;
}

void Reader::completeDrawing() {
    closeBlock();
    for (int k = 0; k < static_cast<int>(KorTableKind::kCount); ++k) ensureTable(static_cast<KorTableKind>(k));
    ensureRecord(KorTableKind::kViewport, L"*Active",
                 {{100, "AcDbSymbolTableRecord"}, {100, "AcDbViewportTableRecord"}, {2, "*Active"}, {70, "0"},
                  {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"}, {12, "0.0"}, {22, "0.0"},
                  {40, "1000.0"}, {41, "1.34"}});
    ensureRecord(KorTableKind::kLinetype, L"ByBlock");
    ensureRecord(KorTableKind::kLinetype, L"ByLayer");
    ensureRecord(KorTableKind::kLinetype, L"Continuous");
    ensureRecord(KorTableKind::kLayer, L"0");
    ensureRecord(KorTableKind::kTextStyle, L"Standard");
    ensureRecord(KorTableKind::kRegApp, L"ACAD");
    ensureRecord(KorTableKind::kDimStyle, L"Standard",
                 {{100, "AcDbSymbolTableRecord"}, {100, "AcDbDimStyleTableRecord"}, {2, "Standard"}, {70, "0"}});
    // Every block has its BLOCK and ENDBLK; the spaces exist.
    ensureBlock(L"*Model_Space");
    ensureBlock(L"*Paper_Space");
    AcDbBlockTable* blocks = nullptr;
    if (m_db->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk) {
        const AcDbObjectIdArray ids = blocks->recordIds();
        blocks->close();
        for (AcDbObjectId id : ids) {
            AcDbBlockTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk) continue;
            if (rec->blockBeginId().isNull() || rec->blockEndId().isNull()) rec->createBlockBeginEnd();
            rec->close();
        }
    }
    // Named-object dictionary with the group dictionary and the layouts.
    AcDbObjectId nod = m_db->namedObjectsDictionaryId();
    if (nod.isNull()) {
        if (m_version >= 1012) problem(0, "the file has no named-object dictionary; one is created");
        AcDbDictionary* root = new AcDbDictionary();
        if (m_db->addAcDbObjectWithHandle(nod, root, m_db->handseed()) != Acad::eOk) {
            delete root;
            return;
        }
        m_db->setNamedObjectsDictionaryId(nod);
        root->close();
    }
    AcDbDictionary* root = nullptr;
    if (acdbOpenObject(root, nod, AcDb::kForWrite) != Acad::eOk) return;
    for (const wchar_t* key : {L"ACAD_GROUP", L"ACAD_LAYOUT"}) {
        AcDbObjectId existing;
        if (root->getAt(key, existing) == Acad::eOk) {
            if (AcDbDictionary::cast(m_db->objectPointer(existing))) continue;
            problem(0, "the named-object dictionary's " + korWideToUtf8(key) + " is not a dictionary; a new one is made");
            root->remove(key);
        }
        AcDbDictionary* dict = new AcDbDictionary();
        AcDbObjectId id;
        if (root->setAt(key, dict, id) == Acad::eOk) dict->close();
        else delete dict;
    }
    root->close();
    completeLayouts();
}

// The LAYOUT of each space that has none, with the plot settings of a plain
// sheet: files before R13 have no layouts; a later program needs them.
void Reader::completeLayouts() {
    AcDbDictionary* layouts = nullptr;
    const AcDbObjectId dictId = m_db->layoutDictionaryId();
    if (dictId.isNull() || acdbOpenObject(layouts, dictId, AcDb::kForWrite) != Acad::eOk) return;
    struct Space {
        AcDbObjectId block;
        const wchar_t* name;
        int order;
    } spaces[] = {{m_db->modelSpaceId(), L"Model", 0}, {m_db->paperSpaceId(), L"Layout1", 1}};
    for (const Space& s : spaces) {
        AcDbBlockTableRecord* rec = nullptr;
        if (s.block.isNull() || acdbOpenObject(rec, s.block, AcDb::kForWrite) != Acad::eOk) continue;
        AcDbObjectId existing = rec->getLayoutId();
        if (!existing.isNull() && existing.isValid()) {
            rec->close();
            continue;
        }
        // A layout of that name for another block is left alone; an entry
        // naming an object the file does not have is not written, so it
        // gives way here as it will at the next reading.
        if (AcDbObjectId named; layouts->getAt(s.name, named) == Acad::eOk) {
            if (m_db->objectPointer(named)) {
                rec->close();
                continue;
            }
            layouts->remove(s.name);
        }
        const bool model = s.order == 0;
        const std::string blockHandle = s.block.handle().toHex();
        AcDbDxfGroups g = {
            {100, "AcDbPlotSettings"}, {1, ""}, {4, ""}, {6, ""},
            {40, "0.0"}, {41, "0.0"}, {42, "0.0"}, {43, "0.0"}, {44, "0.0"}, {45, "0.0"},
            {46, "0.0"}, {47, "0.0"}, {48, "0.0"}, {49, "0.0"}, {140, "0.0"}, {141, "0.0"},
            {142, "1.0"}, {143, "1.0"}, {70, model ? "1712" : "688"}, {72, "0"}, {73, "0"}, {74, "5"},
            {7, ""}, {75, "16"}, {76, "0"}, {77, "2"}, {78, "300"}, {147, "1.0"}, {148, "0.0"}, {149, "0.0"},
            {100, "AcDbLayout"}, {1, korWideToUtf8(s.name)}, {70, "1"}, {71, std::to_string(s.order)},
            {10, "0.0"}, {20, "0.0"}, {11, "420.0"}, {21, "297.0"}, {12, "0.0"}, {22, "0.0"}, {32, "0.0"},
            {14, "0.0"}, {24, "0.0"}, {34, "0.0"}, {15, "420.0"}, {25, "297.0"}, {35, "0.0"}, {146, "0.0"},
            {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {16, "1.0"}, {26, "0.0"}, {36, "0.0"},
            {17, "0.0"}, {27, "1.0"}, {37, "0.0"}, {76, "0"}, {330, blockHandle}};
        AcDbRawObject* layout = new AcDbRawObject(L"LAYOUT", std::move(g));
        AcDbObjectId id;
        if (layouts->setAt(s.name, layout, id) == Acad::eOk) {
            layout->close();
            rec->setLayoutId(id);
        } else {
            delete layout;
        }
        rec->close();
    }
    layouts->close();
}

// A group's members name it among their persistent reactors, as they do
// when the host adds them; several programs write the GROUP's member list
// alone, and the database finds an entity's groups from the entity.
void Reader::linkGroupMembers() {
    for (AcDbObjectId id : m_groupIds) {
        const AcDbGroup* group = AcDbGroup::cast(m_db->objectPointer(id));
        if (!group) continue;
        for (const AcDbObjectId& member : group->memberIds())
            if (AcDbEntity* ent = AcDbEntity::cast(m_db->objectPointer(member)))
                ent->addPersistentReactor(group->objectId());
    }
}

// References to handles that no object has: reported once each. Owners that
// do not resolve are reset, so that the saved file's owners all resolve.
void Reader::checkReferences() {
    std::size_t dangling = 0;
    std::string examples;
    for (std::size_t i = 0; i < m_db->numSlots(); ++i) {
        const AcDbObjectId id = m_db->idAtSlot(i);
        if (m_db->objectPointer(id)) continue;
        if (++dangling <= 10) examples += (examples.empty() ? "" : ", ") + id.handle().toHex();
    }
    if (dangling)
        problem(0, std::to_string(dangling) + " handle(s) referenced but not defined in the file: " + examples +
                       (dangling > 10 ? ", ..." : ""));
    std::size_t badOwners = 0;
    for (std::size_t i = 0; i < m_db->numSlots(); ++i) {
        AcDbObject* obj = m_db->objectPointer(m_db->idAtSlot(i));
        if (!obj || obj->ownerId().isNull() || m_db->objectPointer(obj->ownerId())) continue;
        AcDbObject* open = nullptr;
        if (acdbOpenAcDbObject(open, obj->objectId(), AcDb::kForWrite, true) != Acad::eOk) continue;
        if (++badOwners <= 10)
            problem(0, korWideToUtf8(open->dxfTypeName()) + " " + open->getHandle().toHex() + ": owner " +
                           open->ownerId().handle().toHex() + " does not exist; the owner is cleared");
        open->setOwnerId(AcDbObjectId::kNull);
        open->close();
    }
    if (badOwners > 10) problem(0, std::to_string(badOwners - 10) + " more objects with a missing owner");
}

// The whole file in memory, read-only.
class MappedFile {
public:
    ~MappedFile() {
        if (m_data) ::munmap(m_data, m_size);
    }
    Acad::ErrorStatus open(const std::filesystem::path& path, std::string& error) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = path.string() + ": " + std::strerror(errno);
            return errno == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
        }
        struct stat st;
        Acad::ErrorStatus es = Acad::eOk;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = path.string() + (S_ISDIR(st.st_mode) ? ": is a folder, not a drawing file" : ": not a regular file");
            es = Acad::eFileAccessErr;
        } else if (st.st_size > 0) {
            m_size = static_cast<std::size_t>(st.st_size);
            void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) {
                error = path.string() + ": " + std::strerror(errno);
                es = Acad::eFileAccessErr;
                m_size = 0;
            } else {
                m_data = p;
                ::madvise(p, m_size, MADV_SEQUENTIAL);
            }
        }
        ::close(fd);
        return es;
    }
    std::string_view text() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

Acad::ErrorStatus finish(KorDxfReport* report, KorDxfReport& local, Acad::ErrorStatus es) {
    local.setStatus(es);
    if (report) *report = std::move(local);
    return es;
}

}  // namespace

namespace {

Acad::ErrorStatus readText(AcDbDatabase* db, std::string_view text, bool mapped, KorDxfReport* report) {
    KorDxfReport local;
    if (!db) return finish(report, local, Acad::eNullObjectPointer);
    if (text.size() >= 18 && text.compare(0, 18, "AutoCAD Binary DXF") == 0) {
        local.add(1, "binary DXF is not supported");
        Reader(db, {}, local).completeOnly();
        return finish(report, local, Acad::eBadDxfSequence);
    }
    // A drawing's objects take a few hundred bytes of DXF each; the handle
    // table sized for that from the start is not regrown while reading.
    constexpr std::size_t kBytesPerObject = 256;
    db->reserveObjects(text.size() / kBytesPerObject);
    Reader reader(db, text, local);
    if (mapped) reader.releaseReadPages();
    return finish(report, local, reader.run());
}

}  // namespace

Acad::ErrorStatus korReadDxfFromMemory(AcDbDatabase* db, std::string_view text, KorDxfReport* report) {
    return readText(db, text, false, report);
}

Acad::ErrorStatus korReadDxf(AcDbDatabase* db, const std::filesystem::path& path, KorDxfReport* report) {
    MappedFile file;
    std::string error;
    const Acad::ErrorStatus es = file.open(path, error);
    if (es != Acad::eOk) {
        KorDxfReport local;
        local.add(0, error);
        return finish(report, local, es);
    }
    return readText(db, file.text(), true, report);
}
