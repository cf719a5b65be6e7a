// Entities kept as their groups: reading them (with the markers that input
// without them lacks), writing them back, rewriting values in place, the
// cursor their classes parse with, and the registration of the drawing kinds.
#include "host/db/dbkeptio.h"

#include "host/db/dbannot.h"
#include "host/db/dbellipse.h"
#include "host/db/dbfill.h"
#include "host/db/dbhatch.h"
#include "host/db/dbidmap.h"
#include "host/db/dbspline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kdb {

const AcDbDxfGroup& KeptCursor::next() {
    // Past the end the group returned has code -1 and the position stays, so a caller's switch on
    // codes falls through without a separate end test.
    static const AcDbDxfGroup kNone{-1, {}};
    if (atEnd()) return kNone;
    const AcDbDxfGroup& g = m_groups[m_pos++];
    if (g.code == 100) m_marker = g.text;
    return g;
}

void KeptCursor::problem(const std::string& what) {
    if (m_problems) m_problems->reportProblem(m_name + ": " + what);
}

// On failure v keeps what it held, so a field's default survives an unreadable value; the problem
// is reported but the cursor is not marked broken.
bool KeptCursor::real(const AcDbDxfGroup& g, double& v) {
    double value = 0.0;
    if (!AcDbDxfFiler::parseReal(g, value) || !std::isfinite(value)) {
        problem("group " + std::to_string(g.code) + " value \"" + g.text + "\" is not a finite number");
        return false;
    }
    v = value;
    return true;
}

bool KeptCursor::integer(const AcDbDxfGroup& g, int& v) {
    std::int64_t value = 0;
    // Parsed as 64 bits first, so that 3000000000 is refused here instead of wrapping to a
    // negative int.
    if (!AcDbDxfFiler::parseInt(g, value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        problem("group " + std::to_string(g.code) + " value \"" + g.text + "\" is not a 32-bit integer");
        return false;
    }
    v = static_cast<int>(value);
    return true;
}

// The group g must be the one next() has just returned, since the index comes from the position:
// with the x group at 5, the position is 6 and the result 5. The y and z groups are taken only
// when they follow directly; a missing one leaves its coordinate as it was.
int KeptCursor::point(const AcDbDxfGroup& g, AcGePoint3d& p) {
    const int at = static_cast<int>(m_pos) - 1;
    real(g, p.x);
    if (peekCode() == g.code + 10) {
        real(next(), p.y);
    } else {
        problem("point " + std::to_string(g.code) + " has no y (" + std::to_string(g.code + 10) + ")");
    }
    if (peekCode() == g.code + 20) real(next(), p.z);
    return at;
}

int KeptCursor::point2d(const AcDbDxfGroup& g, AcGePoint2d& p) {
    // Starting from p's own values keeps a coordinate that the groups lack or that cannot be read.
    AcGePoint3d q(p.x, p.y, 0.0);
    const int at = point(g, q);
    p = AcGePoint2d(q.x, q.y);
    return at;
}

int KeptCursor::vector(const AcDbDxfGroup& g, AcGeVector3d& v) {
    AcGePoint3d p(v.x, v.y, v.z);
    const int at = point(g, p);
    v = p.asVector();
    return at;
}

// A wrong code breaks the cursor and leaves the group untaken. With the right code but an
// unreadable number the group is taken and the result is false, yet the cursor is not broken.
bool KeptCursor::expectReal(int code, double& v, int* at) {
    if (peekCode() != code) {
        setBroken("group " + std::to_string(code) + " expected, " +
                  (atEnd() ? std::string("end found") : "group " + std::to_string(peekCode()) + " found"));
        return false;
    }
    // Taken before next() moves the position on, so it is the index of the value's own group.
    if (at) *at = static_cast<int>(m_pos);
    return real(next(), v);
}

bool KeptCursor::expectInt(int code, int& v) {
    if (peekCode() != code) {
        setBroken("group " + std::to_string(code) + " expected, " +
                  (atEnd() ? std::string("end found") : "group " + std::to_string(peekCode()) + " found"));
        return false;
    }
    return integer(next(), v);
}

bool KeptCursor::expectPoint2d(int code, AcGePoint2d& p, int* at) {
    if (peekCode() != code) {
        setBroken("point " + std::to_string(code) + " expected, " +
                  (atEnd() ? std::string("end found") : "group " + std::to_string(peekCode()) + " found"));
        return false;
    }
    const int x = point2d(next(), p);
    if (at) *at = x;
    // True says only that the point's first group was there; unreadable coordinates are reported
    // and keep their former values.
    return true;
}

}  // namespace kdb

// --- KorKeptEntity ---

ACRX_DEFINE_ABSTRACT_MEMBERS(KorKeptEntity, AcDbEntity)

namespace {

// The number goes through a scratch filer so that edited groups get the same text form as values
// written by writeReal.
std::string formatReal(int code, double v) {
    AcDbDxfFiler w(nullptr, 1021);
    w.writeReal(code, v);
    return w.takeGroups().front().text;
}

}  // namespace

Acad::ErrorStatus KorKeptEntity::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_groups.clear();
    // Input without subclass markers (R12) may place the common entity
    // groups anywhere: they are taken wherever they stand, and the class's
    // markers put in, so that the entity is written as later versions want.
    bool marked = false;
    // The base class has already read past its groups, so its marker is looked for among those
    // before the current position.
    for (size_t i = 0; i < filer->position() && !marked; ++i)
        marked = filer->groups()[i].code == 100 && filer->groups()[i].text == "AcDbEntity";
    AcDbDxfGroup g;
    bool hasMarkers = false;
    while (filer->next(g)) {
        if (!marked && g.code != 100 && readEntityGroup(g)) continue;
        hasMarkers = hasMarkers || g.code == 100;
        m_groups.push_back(std::move(g));
    }
    // This must come before parsing: markers put in later would shift the group indices that
    // parsing records.
    if (!marked && !hasMarkers) addSubclassMarkers(m_groups);
    if (parseGroups(filer) != Acad::eOk) return Acad::eBadDxfSequence;
    return Acad::eOk;
}

Acad::ErrorStatus KorKeptEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    filer->writeGroups(m_groups);
    return Acad::eOk;
}

namespace {

// Group codes whose values are handles of other objects.
bool isHandleCode(int code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

}  // namespace

// Handles are collected first and changed after, so an entity with nothing to translate needs no
// write access. The fields are then parsed again because they may hold handles too, as a hatch's
// source objects do. The base class does the extended data.
Acad::ErrorStatus KorKeptEntity::translateCopiedHandles(const KorIdMap& map) {
    std::vector<std::pair<size_t, AcDbHandle>> changes;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (!isHandleCode(m_groups[i].code)) continue;
        const AcDbHandle copy = map.copyOf(AcDbHandle::fromHex(m_groups[i].text));
        if (!copy.isNull()) changes.emplace_back(i, copy);
    }
    if (!changes.empty()) {
        if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
        for (const auto& [at, copy] : changes) m_groups[at].text = copy.toHex();
        if (const Acad::ErrorStatus es = parseGroups(nullptr); es != Acad::eOk) return es;
    }
    return AcDbEntity::translateCopiedHandles(map);
}

// The edit functions only describe a change; the groups stay as they are until applyEdits.
KorKeptEntity::GroupEdit KorKeptEntity::realEdit(size_t at, double value) const {
    return {at, 1, {{m_groups[at].code, formatReal(m_groups[at].code, value)}}};
}

KorKeptEntity::GroupEdit KorKeptEntity::intEdit(size_t at, std::int64_t value) const {
    return {at, 1, {{m_groups[at].code, std::to_string(value)}}};
}

KorKeptEntity::GroupEdit KorKeptEntity::pointEdit(size_t at, const AcGePoint3d& p) const {
    const int code = m_groups[at].code;
    const bool hasY = at + 1 < m_groups.size() && m_groups[at + 1].code == code + 10;
    const bool hasZ = hasY && at + 2 < m_groups.size() && m_groups[at + 2].code == code + 20;
    // The count covers the groups the point has now, which may differ from the number written. A
    // point with only 10 and 20 that gets z = 5 replaces two groups by three; an existing 30 is
    // kept even when z becomes 0.
    GroupEdit e{at, 1 + (hasY ? 1u : 0u) + (hasZ ? 1u : 0u), {}};
    e.groups.push_back({code, formatReal(code, p.x)});
    e.groups.push_back({code + 10, formatReal(code + 10, p.y)});
    if (hasZ || p.z != 0.0) e.groups.push_back({code + 20, formatReal(code + 20, p.z)});
    return e;
}

KorKeptEntity::GroupEdit KorKeptEntity::insertPointEdit(size_t at, int code, const AcGePoint3d& p) const {
    // A count of 0 replaces nothing: the three groups go in before the one at the index.
    return {at, 0,
            {{code, formatReal(code, p.x)}, {code + 10, formatReal(code + 10, p.y)},
             {code + 20, formatReal(code + 20, p.z)}}};
}

// All indices refer to the groups as they stand before the call, and the replaced ranges must not
// overlap. If an edit at 3 adds a group and another is at 8, the one at 8 goes first and is not
// shifted. Of two insertions at one index, the one given later ends up in front.
Acad::ErrorStatus KorKeptEntity::applyEdits(std::vector<GroupEdit> edits) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // From the last to the first, so that each edit's index still holds.
    std::stable_sort(edits.begin(), edits.end(), [](const GroupEdit& a, const GroupEdit& b) { return a.at > b.at; });
    for (GroupEdit& e : edits) {
        const auto first = m_groups.begin() + static_cast<std::ptrdiff_t>(e.at);
        // Groups are overwritten as far as both lengths reach; only the rest is inserted or
        // erased. Overwriting does not move the storage, so first is still valid there.
        const size_t common = std::min(e.count, e.groups.size());
        for (size_t i = 0; i < common; ++i) first[static_cast<std::ptrdiff_t>(i)] = std::move(e.groups[i]);
        if (e.groups.size() > e.count)
            m_groups.insert(first + static_cast<std::ptrdiff_t>(common),
                            std::make_move_iterator(e.groups.begin() + static_cast<std::ptrdiff_t>(common)),
                            std::make_move_iterator(e.groups.end()));
        else if (e.count > e.groups.size())
            m_groups.erase(first + static_cast<std::ptrdiff_t>(common), first + static_cast<std::ptrdiff_t>(e.count));
    }
    // The picture of the entity that some files carry for programs that do
    // not know the kind shows it where it was: it goes.
    if (!edits.empty()) dropProxyGraphics();
    // Parsing again renews the fields and the recorded indices; indices taken before the edits may
    // no longer fit.
    return parseGroups(nullptr);
}

void KorKeptEntity::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    // The cast is unchecked, so the target must be a KorKeptEntity. Only the groups are copied
    // here; parsed fields are left to the derived classes' overrides.
    static_cast<KorKeptEntity*>(target)->m_groups = m_groups;
}

// Registration rests on these calls alone, and their results are not used.
void korRegisterDrawingKindClasses() {
    AcDbEllipse::desc();
    AcDbSpline::desc();
    KorKeptEntity::desc();
    AcDbTrace::desc();
    AcDbSolid::desc();
    AcDbFace::desc();
    AcDbWipeout::desc();
    AcDbHatch::desc();
    KorBlockDrawnEntity::desc();
    AcDbDimension::desc();
    AcDbLeader::desc();
    AcDbMLeader::desc();
    AcDbTable::desc();
}
