// Shared helpers of the entity classes: DXF group reading and writing with
// kept groups, object coordinate systems, the text width model, the
// sub-entity lists of polylines and block references, and their iterator.
#include "host/db/dbentsio.h"

#include "host/db/database.h"
#include "host/db/dbannot.h"

#include <cmath>
#include <limits>
#include <cwctype>

namespace kdb {

// The first kept group with this code decides: if its value does not parse, the fallback is
// returned and later groups with the same code are not tried. The marker a group was kept under
// plays no part.
int keptInt(const KeptGroups& kept, int code, int fallback) {
    for (const KeptGroup& k : kept) {
        std::int64_t v = 0;
        if (k.group.code == code) return AcDbDxfFiler::parseInt(k.group, v) ? static_cast<int>(v) : fallback;
    }
    return fallback;
}

// --- Reading ---

const AcDbDxfGroup* GroupReader::next() {
    // Group 100 is consumed and remembered, so a group handed to the caller belongs to the
    // subclass now in m_marker. Group 1001, which starts the extended data, is only peeked at and
    // stays unread for whoever reads that part.
    while (true) {
        const AcDbDxfGroup* g = m_filer->peek();
        if (!g || g->code == 1001) return nullptr;
        m_filer->nextGroup();
        if (g->code == 100) {
            m_marker = g->text;
            m_markers.push_back(g->text);
            continue;
        }
        return g;
    }
}

void GroupReader::badValue(const AcDbDxfGroup& g, const char* what) {
    m_filer->reportProblem(std::string(m_name) + ": group " + std::to_string(g.code) + " value \"" + g.text +
                           "\" is not " + what);
}

// The value is parsed into a local first, so a bad or non-finite number is reported and leaves v
// as the caller set it, usually a default. Reading can go on after a false return.
bool GroupReader::real(const AcDbDxfGroup& g, double& v) {
    double value = 0.0;
    if (!AcDbDxfFiler::parseReal(g, value) || !std::isfinite(value)) {
        badValue(g, "a finite number");
        return false;
    }
    v = value;
    return true;
}

bool GroupReader::integer64(const AcDbDxfGroup& g, std::int64_t& v) {
    std::int64_t value = 0;
    if (!AcDbDxfFiler::parseInt(g, value)) {
        badValue(g, "an integer");
        return false;
    }
    v = value;
    return true;
}

bool GroupReader::integer(const AcDbDxfGroup& g, int& v) {
    std::int64_t value = 0;
    if (!integer64(g, value)) return false;
    // Without this range check the cast would change the number: 2147483648 does not fit an int
    // and is reported here, with v left alone.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        badValue(g, "a 32-bit integer");
        return false;
    }
    v = static_cast<int>(value);
    return true;
}

// The y and z are parsed where they stand among the filer's groups: a point
// is the commonest value of a drawing, and a copy of each coordinate's text
// would cost an allocation.
void GroupReader::point(const AcDbDxfGroup& g, AcGePoint3d& p) {
    real(g, p.x);
    const AcDbDxfGroup* n = m_filer->peek();
    // The y follows with code + 10 and the z with code + 20, so a point at 10 takes 20 and 30. A
    // group is consumed only if its code matches; anything else stays for next(). A coordinate
    // that fails to parse is still consumed, or it would come back as a group of its own.
    if (n && n->code == g.code + 10) {
        real(*n, p.y);
        m_filer->seek(m_filer->position() + 1);
    } else {
        m_filer->reportProblem(std::string(m_name) + ": point " + std::to_string(g.code) + " has no y (" +
                               std::to_string(g.code + 10) + ")");
    }
    n = m_filer->peek();
    // A missing z is no problem, unlike a missing y: p.z keeps the value it came in with, which
    // lets flat points be read.
    if (n && n->code == g.code + 20) {
        real(*n, p.z);
        m_filer->seek(m_filer->position() + 1);
    }
}

// --- Writing ---

void writeMarker(AcDbDxfFiler* filer, const std::string& marker) { filer->writeGroup(100, marker); }

// Writes the groups kept under one marker, in the order they were kept. The marker itself is not
// written, so the caller must have done that before. With unmarked set, groups that were read
// ahead of any marker go out here too.
void writeKept(AcDbDxfFiler* filer, const KeptGroups& kept, const std::string& marker, bool unmarked) {
    for (const KeptGroup& k : kept)
        if (k.marker == marker || (unmarked && k.marker.empty())) filer->writeGroup(k.group.code, k.group.text);
}

void writeForeignKept(AcDbDxfFiler* filer, const KeptGroups& kept, std::initializer_list<std::string> own) {
    std::string current;
    for (const KeptGroup& k : kept) {
        // Groups without a marker cannot be placed under a foreign subclass; they go out through
        // writeKept with unmarked set. Skipping them also means the empty start value of current
        // never equals a marker, so the first foreign group gets its 100 written.
        if (k.marker.empty()) continue;
        bool mine = false;
        for (const std::string& o : own) mine = mine || o == k.marker;
        if (mine) continue;
        // A run of groups shares one marker: two groups under A followed by one under B give 100
        // A, both groups, 100 B, one group.
        if (k.marker != current) {
            writeMarker(filer, k.marker);
            current = k.marker;
        }
        filer->writeGroup(k.group.code, k.group.text);
    }
}

void writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& n) {
    // In DXF a missing 210 means the +Z direction, so the group can be left out for it.
    if (isPlusZ(n)) return;
    filer->writePoint(210, AcGePoint3d(n.x, n.y, n.z));
}

// --- Object coordinate systems ---

bool isPlusZ(const AcGeVector3d& n) { return n.x == 0.0 && n.y == 0.0 && n.z > 0.0; }

// This is the arbitrary axis algorithm of DXF, which derives the X and Y axes from the normal
// alone. For (0, 0, -1) the X axis is Y x n = (-1, 0, 0) and the Y axis is n x X = (0, 1, 0), so
// the X coordinates change sign. A zero normal counts as +Z.
AcGeMatrix3d ocsToWcs(const AcGeVector3d& normal) {
    if (isPlusZ(normal)) return AcGeMatrix3d();
    const AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    AcGeVector3d ax;
    // Close to the Z axis the product with Z would be almost zero and its direction unstable, so Y
    // is used instead. The limit of 1/64 is part of the DXF rule: with another one, points near it
    // would be read in different axes from those they were written in.
    if (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
        ax = AcGeVector3d::kYAxis.crossProduct(n).normal();
    else
        ax = AcGeVector3d::kZAxis.crossProduct(n).normal();
    const AcGeVector3d ay = n.crossProduct(ax).normal();
    AcGeMatrix3d m;
    const AcGeVector3d cols[3] = {ax, ay, n};
    for (int c = 0; c < 3; ++c) {
        // The axes are the columns, so the matrix takes (1, 0, 0) in object coordinates to ax in
        // world coordinates.
        m.entry[0][c] = cols[c].x;
        m.entry[1][c] = cols[c].y;
        m.entry[2][c] = cols[c].z;
    }
    return m;
}

AcGeMatrix3d wcsToOcs(const AcGeVector3d& normal) {
    if (isPlusZ(normal)) return AcGeMatrix3d();
    // The OCS matrix is orthonormal: its inverse is its transpose.
    const AcGeMatrix3d m = ocsToWcs(normal);
    AcGeMatrix3d t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.entry[r][c] = m.entry[c][r];
    return t;
}

AcGePoint3d ocsToWcsPoint(const AcGePoint3d& p, const AcGeVector3d& normal) {
    return isPlusZ(normal) ? p : ocsToWcs(normal) * p;
}

AcGePoint3d wcsToOcsPoint(const AcGePoint3d& p, const AcGeVector3d& normal) {
    return isPlusZ(normal) ? p : wcsToOcs(normal) * p;
}

// Seen from world +Z, angles run backwards when the normal points down, hence -1. A normal lying
// in the XY plane counts as 1.
double ocsAngleSense(const AcGeVector3d& normal) { return normal.z < 0.0 ? -1.0 : 1.0; }

double ocsAngleToWcs(double angle, const AcGeVector3d& normal) {
    if (isPlusZ(normal)) return angle;
    // The angle is turned into a direction, carried to world space and measured again in the XY
    // plane; its z is dropped. With normal (0, 0, -1), angle 0 becomes the direction (-1, 0, 0),
    // half a turn. Results here lie between -pi and pi, whereas the +Z case above returns the
    // angle as given.
    const AcGeVector3d d = ocsToWcs(normal) * AcGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    return std::atan2(d.y, d.x);
}

AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n) {
    // Normals follow the linear part; a mirror in the XY plane leaves +Z as
    // it is, which keeps drawings flat (the entity reverses its sense instead).
    AcGeVector3d t = m * n;
    // A transform that flattens the normal to nothing leaves no direction to keep, so +Z is taken
    // and the result is a unit vector either way.
    if (t.isZeroLength()) return AcGeVector3d::kZAxis;
    t.normalize();
    // Rounding residue is cleared because isPlusZ compares exactly: (1e-17, 0, 1) would otherwise
    // count as tilted and get a 210 group.
    if (std::fabs(t.x) < 1e-12 && std::fabs(t.y) < 1e-12) t = AcGeVector3d(0.0, 0.0, t.z > 0.0 ? 1.0 : -1.0);
    return t;
}

// Carries the two in-plane axes through the transform and asks whether they stay equally long and
// perpendicular, that is, whether a circle stays a circle. Scaling x by 2 and y by 3 under a +Z
// normal gives lengths 2 and 3, so false; a rotation with scale 2 gives 2, 2 and a dot product of
// 0, so true. Mirrors pass too.
bool isUniformInPlane(const AcGeMatrix3d& m, const AcGeVector3d& normal) {
    const AcGeMatrix3d o = ocsToWcs(normal);
    const AcGeVector3d ax = m * AcGeVector3d(o.entry[0][0], o.entry[1][0], o.entry[2][0]);
    const AcGeVector3d ay = m * AcGeVector3d(o.entry[0][1], o.entry[1][1], o.entry[2][1]);
    const double lx = ax.length(), ly = ay.length();
    const double tol = 1e-9 * std::max(1.0, std::max(lx, ly));
    return std::fabs(lx - ly) <= tol && std::fabs(ax.dotProduct(ay)) <= tol * std::max(1.0, lx * ly);
}

Acad::ErrorStatus setNormal(AcDbObject* obj, AcGeVector3d& normal, const AcGeVector3d& n,
                            std::initializer_list<AcGePoint3d*> ocsPoints) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = obj->assertWriteEnabled(); es != Acad::eOk) return es;
    std::vector<AcGePoint3d> world;
    // The world positions must be taken while normal still holds the old value. They are then
    // expressed in the new system, so the points stay where they are in space and only their
    // stored coordinates change.
    for (const AcGePoint3d* p : ocsPoints) world.push_back(ocsToWcsPoint(*p, normal));
    normal = n.normal();
    auto w = world.begin();
    for (AcGePoint3d* p : ocsPoints) *p = wcsToOcsPoint(*w++, normal);
    return Acad::eOk;
}

// Measures the object X axis only, so the result stands for the whole plane just when
// isUniformInPlane holds. With x scaled by 2 and y by 3 under a +Z normal it returns 2.
double inPlaneScale(const AcGeMatrix3d& m, const AcGeVector3d& normal) {
    const AcGeMatrix3d o = ocsToWcs(normal);
    return (m * AcGeVector3d(o.entry[0][0], o.entry[1][0], o.entry[2][0])).length();
}

std::wstring widen(const std::string& utf8) { return AcDbDxfFiler::toWide(AcDbDxfGroup{0, utf8}); }

// --- Text width model ---

double charAdvance(wchar_t ch) {
    const auto c = static_cast<std::uint32_t>(ch);
    const bool wide = (c >= 0x1100 && c <= 0x115F) ||   // hangul jamo
                      (c >= 0x2E80 && c <= 0x303E) ||   // CJK radicals, punctuation
                      (c >= 0x3041 && c <= 0x33FF) ||   // kana, CJK symbols
                      (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
                      (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK unified ideographs
                      (c >= 0xA000 && c <= 0xA4CF) ||   // Yi
                      (c >= 0xAC00 && c <= 0xD7A3) ||   // hangul syllables
                      (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
                      (c >= 0xFE30 && c <= 0xFE4F) ||   // CJK compatibility forms
                      (c >= 0xFF00 && c <= 0xFF60) ||   // full-width forms
                      (c >= 0xFFE0 && c <= 0xFFE6) ||
                      (c >= 0x20000 && c <= 0x3FFFD);   // CJK extensions B and later
    return wide ? 1.0 : 0.6;
}

double textAdvance(const std::wstring& text) {
    double sum = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Handles the %% codes of drawing text: "%%uAB%%d" gives 0 + 0.6 + 0.6 + 0.6 = 1.8. An
        // unknown code or a %% at the very end falls through and is counted character by
        // character.
        if (text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
            const wchar_t k = static_cast<wchar_t>(std::towlower(text[i + 2]));
            if (k == L'o' || k == L'u' || k == L'k') {  // overline, underline, strike toggles
                i += 2;
                continue;
            }
            if (k == L'd' || k == L'c' || k == L'p' || k == L'%') {
                sum += 0.6;
                i += 2;
                continue;
            }
            if (std::iswdigit(k)) {  // %%nnn: one character by its code
                // At most three digits belong to the code, so "%%1234" is one coded character and
                // a plain 4, together 1.2. The index ends on the last digit because the loop adds
                // one more.
                size_t j = i + 2;
                while (j < text.size() && j < i + 5 && std::iswdigit(text[j])) ++j;
                sum += 0.6;
                i = j - 1;
                continue;
            }
        }
        sum += charAdvance(text[i]);
    }
    return sum;
}

// --- Sub-entities ---

SubEntityList::~SubEntityList() {
    // Only held entities belong to the list. Once an entity is in the database, the database owns
    // it and deleting it here would free it twice.
    for (Item& it : m_items)
        if (it.held) delete it.ent;
    if (m_end.held) delete m_end.ent;
}

static AcDbEntity* residentEntity(const AcDbObjectId& id) {
    AcDbDatabase* db = id.database();
    return db ? AcDbEntity::cast(db->objectPointer(id)) : nullptr;
}

// Hands a held entity over to the database once the owner has both a database and an id. Until
// then, or if the add fails, the item stays held, so the list still frees it and a later call
// tries again.
void SubEntityList::syncItem(const AcDbObject* owner, Item& item) const {
    AcDbDatabase* db = owner->database();
    if (!item.held || !db || owner->objectId().isNull()) return;
    AcDbObjectId id;
    if (db->addOwnedObject(id, item.ent, owner->objectId()) != Acad::eOk) return;
    item.ent->close();
    item.id = id;
    item.held = false;
}

void SubEntityList::sync(const AcDbObject* owner) const {
    for (Item& it : m_items) syncItem(owner, it);
    // A list with items gets one sequence end, made here if none was set or read; an empty list
    // gets none. All three fields are checked because an end may be known by pointer, by id or as
    // held. Calling again changes nothing once everything is handed over.
    if (!m_items.empty() && !m_end.ent && !m_end.held && m_end.id.isNull() && owner->database()) {
        m_end.ent = new AcDbSequenceEnd();
        m_end.held = true;
        m_end.ent->setPropertiesFrom(AcDbEntity::cast(owner));
    }
    syncItem(owner, m_end);
}

// On success the entity belongs to the list or the database; on an error it is not in the list and
// stays with the caller. A new entity given to an owner that is in a database is left open, while
// those handed over later by syncItem are closed.
Acad::ErrorStatus SubEntityList::append(const AcDbObject* owner, AcDbObjectId& id, AcDbEntity* ent) {
    if (!ent) return Acad::eNullEntityPointer;
    AcDbDatabase* db = owner->database();
    if (!ent->objectId().isNull()) {
        // Already in the database: the reader added it with its own handle.
        if (ent->database() != db) return Acad::eWrongDatabase;
        ent->setOwnerId(owner->objectId());
        m_items.push_back({ent->objectId(), ent, false});
        id = ent->objectId();
        return Acad::eOk;
    }
    if (db && !owner->objectId().isNull()) {
        // Items still held from before the owner joined the database go in first, so they are
        // added ahead of the new one.
        sync(owner);
        // Owned before the append is announced, so that reactors see the owner.
        const Acad::ErrorStatus es = db->addOwnedObject(id, ent, owner->objectId());
        if (es != Acad::eOk) return es;
        m_items.push_back({id, ent, false});
        // The SEQEND joins with the first sub-entity, not at some later use
        // (which may be a save, after the next free handle was written).
        sync(owner);
        return Acad::eOk;
    }
    // The owner is not in a database yet, so the list keeps the entity itself and the caller gets
    // a null id. The real id is assigned by a later sync.
    m_items.push_back({AcDbObjectId(), ent, true});
    id = AcDbObjectId();
    return Acad::eOk;
}

Acad::ErrorStatus SubEntityList::setEnd(const AcDbObject* owner, AcDbSequenceEnd* end) {
    if (!end) return Acad::eNullEntityPointer;
    if (m_end.held) delete m_end.ent;
    else if (!m_end.id.isNull()) {
        // The old end belongs to the database, so it is erased through a write open rather than
        // deleted. The comparison with end keeps the same object from being erased when it is set
        // a second time.
        if (AcDbEntity* old = residentEntity(m_end.id); old && old != end && !old->isErased()) {
            AcDbObject* o = nullptr;
            if (acdbOpenAcDbObject(o, m_end.id, AcDb::kForWrite) == Acad::eOk) {
                o->erase();
                o->close();
            }
        }
    }
    if (!end->objectId().isNull()) {
        end->setOwnerId(owner->objectId());
        m_end = {end->objectId(), end, false};
    } else {
        m_end = {AcDbObjectId(), end, true};
        syncItem(owner, m_end);
    }
    return Acad::eOk;
}

// Held items are taken by pointer, the others looked up by id on each call, and ids that no longer
// lead to an entity are left out. The pointers are borrowed and contain no null.
std::vector<AcDbEntity*> SubEntityList::entities(bool includeErased) const {
    std::vector<AcDbEntity*> out;
    for (const Item& it : m_items) {
        AcDbEntity* e = it.held ? it.ent : residentEntity(it.id);
        if (e && (includeErased || !e->isErased())) out.push_back(e);
    }
    return out;
}

// Filters exactly as entities() does, so the two results match index by index for the same flag.
// Items still held appear with a null id.
std::vector<AcDbObjectId> SubEntityList::ids(bool includeErased) const {
    std::vector<AcDbObjectId> out;
    for (const Item& it : m_items) {
        AcDbEntity* e = it.held ? it.ent : residentEntity(it.id);
        if (e && (includeErased || !e->isErased())) out.push_back(it.id);
    }
    return out;
}

// Erased sub-entities do not count: a list whose items are all erased is empty here, although sync
// still sees its items.
bool SubEntityList::empty() const { return entities().empty(); }

// Copies the sub-entities that are not erased and adds them to the target as held items, without
// ids. The sequence end is not copied; sync makes one for the target.
void SubEntityList::cloneInto(SubEntityList& target) const {
    for (AcDbEntity* e : entities()) {
        AcDbEntity* copy = AcDbEntity::cast(e->clone());
        if (copy) target.m_items.push_back({AcDbObjectId(), copy, true});
    }
}

}  // namespace kdb

// --- Iterator over sub-entities ---

AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbObjectId> ids, std::vector<AcDbEntity*> entities)
    : m_ids(std::move(ids)), m_entities(std::move(entities)) {
    // Positions index both vectors at once, so they must be of equal length and order, with no
    // null entity.
    start();
}

void AcDbObjectIterator::skipErasedForward() {
    while (m_pos >= 0 && m_pos < static_cast<long>(m_entities.size()) && m_entities[m_pos]->isErased()) ++m_pos;
}

void AcDbObjectIterator::skipErasedBackward() {
    while (m_pos >= 0 && m_pos < static_cast<long>(m_entities.size()) && m_entities[m_pos]->isErased()) --m_pos;
}

void AcDbObjectIterator::start(bool atEnd) {
    // The position is signed because -1 stands for before the first: starting at the end of an
    // empty list gives 0 - 1 = -1, which done() accepts as finished.
    m_pos = atEnd ? static_cast<long>(m_entities.size()) - 1 : 0;
    if (atEnd) skipErasedBackward();
    else skipErasedForward();
}

bool AcDbObjectIterator::done() const { return m_pos < 0 || m_pos >= static_cast<long>(m_entities.size()); }

void AcDbObjectIterator::step(bool backwards, bool skipErased) {
    // Once the iterator has run off either end, stepping does nothing, not even in the other
    // direction; start() or a successful seek() is needed to use it again.
    if (done()) return;
    m_pos += backwards ? -1 : 1;
    if (!skipErased) return;
    // With three entities and the middle one erased, a step forward from 0 moves to 1 and then on
    // to 2.
    if (backwards) skipErasedBackward();
    else skipErasedForward();
}

AcDbObjectId AcDbObjectIterator::objectId() const { return done() ? AcDbObjectId() : m_ids[m_pos]; }

AcDbEntity* AcDbObjectIterator::entity() const { return done() ? nullptr : m_entities[m_pos]; }

// Finds the first match and may land on an erased entity, since no skipping follows. If the id is
// absent the position stays as it was.
bool AcDbObjectIterator::seek(AcDbObjectId id) {
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) {
            m_pos = static_cast<long>(i);
            return true;
        }
    return false;
}

// The descriptors returned are dropped; the calls are made for their effect alone.
void acdbRegisterEntityClasses() {
    AcDbCurve::desc();
    AcDbPoint::desc();
    AcDbLine::desc();
    AcDbCircle::desc();
    AcDbArc::desc();
    AcDbRay::desc();
    AcDbXline::desc();
    AcDbPolyline::desc();
    AcDb2dVertex::desc();
    AcDbSequenceEnd::desc();
    AcDb2dPolyline::desc();
    AcDbText::desc();
    AcDbAttributeDefinition::desc();
    AcDbAttribute::desc();
    AcDbMText::desc();
    AcDbBlockReference::desc();
    korRegisterDrawingKindClasses();
}
