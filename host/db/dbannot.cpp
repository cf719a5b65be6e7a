// Dimensions, leaders, multileaders and tables: their geometry among the
// kept groups, transforms (with the anonymous blocks that dimensions and
// tables are drawn through), extents.
#include "host/db/dbannot.h"

#include "host/db/database.h"
#include "host/db/dbentsio.h"
#include "host/db/dbkeptio.h"
#include "host/db/dbtables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwctype>
#include <memory>

namespace {

// Dimension angles are in degrees in the kept groups and in radians in memory: divide by this when
// reading, multiply when writing. The multileader's rotations are read and written as radians and
// don't use it.
constexpr double kDegPerRad = 180.0 / kge::kPi;

// The fallback is returned as it stands, not normalized. Callers that pass the untransformed
// vector as its own fallback therefore keep a zero vector zero.
AcGeVector3d unitOr(const AcGeVector3d& v, const AcGeVector3d& fallback) {
    return v.isZeroLength() ? fallback : v.normal();
}

// The angle (radians) of an OCS direction after a transform, in the OCS of
// the new normal.
double turnedAngle(double angle, const AcGeMatrix3d& xform, const AcGeVector3d& normal, const AcGeVector3d& newNormal) {
    // The angle is measured from the X axis of the old normal's OCS, so the direction goes to
    // world axes before xform reaches it, and into the new OCS after. With Z normals and a quarter
    // turn, angle 0 gives (1,0,0), then (0,1,0), and so pi/2.
    const AcGeVector3d d = kdb::ocsToWcs(normal) * AcGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    const AcGeVector3d o = kdb::wcsToOcs(newNormal) * (xform * d);
    // A uniform scale in xform cancels out in the quotient. The result can be negative, so the
    // dimension's transform normalizes it before writing.
    return std::atan2(o.y, o.x);
}

// Parsing keeps handles only, and they are looked up here on demand, so an object may be parsed
// before the one it refers to exists. Without a database, with a null handle or with no match the
// id is null.
AcDbObjectId idOf(const AcDbObject* obj, AcDbHandle h) {
    AcDbDatabase* db = obj->database();
    AcDbObjectId id;
    if (!db || h.isNull() || db->getAcDbObjectId(id, false, h) != Acad::eOk) return AcDbObjectId();
    return id;
}

bool upperEquals(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

// Nested measuring of blocks stops here (a damaged file can make a
// dimension's block hold the dimension itself).
constexpr int kMaxNesting = 16;
// Depth of blockExtents calls on this thread. The recursion runs through getGeomExtents of an
// entity inside the block, which may itself be drawn through a block, so the depth can't be passed
// as a parameter.
thread_local int tNesting = 0;

// The extents of a block's entities placed by m, leaving out what is never
// drawn: attribute definitions and points on the layer "DEFPOINTS".
Acad::ErrorStatus blockExtents(AcDbObjectId block, const AcGeMatrix3d& m, AcDbExtents& extents) {
    // The database comes from the block's id and not from the entity, so the block of a copy that
    // is still in the source drawing can be measured too.
    AcDbDatabase* db = block.database();
    const auto* rec = db ? AcDbBlockTableRecord::cast(db->objectPointer(block)) : nullptr;
    // This test stands before the increment, so the early return leaves the counter balanced. At
    // the limit the innermost entity sees a failure and uses its own fallback, such as a
    // dimension's definition points, and the recursion ends.
    if (!rec || rec->isErased() || tNesting >= kMaxNesting) return Acad::eInvalidExtents;
    ++tNesting;
    // With an identity placement the entities are measured directly, which saves a clone for each
    // of them.
    const bool placed = !m.isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol());
    AcDbExtents ext;
    for (const AcDbObjectId& eid : rec->entityIds()) {
        const AcDbEntity* e = AcDbEntity::cast(db->objectPointer(eid));
        if (!e || e->isErased() || AcDbAttributeDefinition::cast(e)) continue;
        if (AcDbPoint::cast(e) && upperEquals(e->layer(), L"DEFPOINTS")) continue;
        AcDbExtents part;
        if (!placed) {
            if (e->getGeomExtents(part) == Acad::eOk) ext.addExt(part);
            continue;
        }
        // The block's entities are shared by whatever draws them, so a clone is transformed.
        // Measuring the transformed entity also gives a tighter box than transforming its box
        // would when m rotates. An entity that refuses m is left out.
        std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
        if (copy && copy->transformBy(m) == Acad::eOk && copy->getGeomExtents(part) == Acad::eOk) ext.addExt(part);
    }
    --tNesting;
    if (!ext.isValid()) return Acad::eInvalidExtents;
    // The caller's extents are written on success only, so a caller that falls back to another way
    // of measuring starts from an untouched value.
    extents = ext;
    return Acad::eOk;
}

// A block's base point (BLOCK 10); the origin when there is no block.
AcGePoint3d blockBase(AcDbObjectId block) {
    AcDbDatabase* db = block.database();
    const auto* rec = db ? AcDbBlockTableRecord::cast(db->objectPointer(block)) : nullptr;
    return rec ? rec->origin() : AcGePoint3d();
}

// The real of a kept group.
double realAt(const AcDbDxfGroups& g, int at) {
    double v = 0.0;
    AcDbDxfFiler::parseReal(g[static_cast<size_t>(at)], v);
    return v;
}

// The point or vector whose x is at index at.
AcGePoint3d pointAt(const AcDbDxfGroups& g, int at) {
    const size_t i = static_cast<size_t>(at);
    // The y and z groups count only when they directly follow x with its code plus 10 and plus 20.
    // For x in group 12 these are 22 and 32; a missing one leaves 0, so a 2D point gets z 0.
    AcGePoint3d p(realAt(g, at), 0.0, 0.0);
    if (i + 1 < g.size() && g[i + 1].code == g[i].code + 10) p.y = realAt(g, at + 1);
    if (i + 2 < g.size() && g[i + 2].code == g[i].code + 20) p.z = realAt(g, at + 2);
    return p;
}

}  // namespace

// --- KorBlockDrawnEntity ---

ACRX_DEFINE_ABSTRACT_MEMBERS(KorBlockDrawnEntity, KorKeptEntity)

std::wstring KorBlockDrawnEntity::blockName() const {
    const int at = blockNameAt();
    return at < 0 ? std::wstring() : AcDbDxfFiler::toWide(keptGroups()[static_cast<size_t>(at)]);
}

// The id is looked up by name on first use and cached in m_block. An invalid cached id is looked
// up again on the next call, so a block added later is still found.
AcDbObjectId KorBlockDrawnEntity::blockTableRecord() const {
    AcDbDatabase* db = database();
    // An entity outside a database can't look up a name, but a copy carries the id of its source's
    // block, and that is enough to measure or explode it before it is added.
    if (!db) return m_block.isValid() ? m_block : AcDbObjectId();
    // An id from another database is dropped and the name is looked up in the entity's own one.
    // joinDatabase must therefore read m_block directly when it needs the source block.
    if (!m_block.isValid() || m_block.database() != db) {
        const std::wstring name = blockName();
        m_block = name.empty() ? AcDbObjectId() : db->findRecord(KorTableKind::kBlock, name);
    }
    return m_block;
}

Acad::ErrorStatus KorBlockDrawnEntity::getBlockExtents(AcDbExtents& extents) const {
    return blockExtents(blockTableRecord(), blockTransform(), extents);
}

// Uses the same block and transform as getBlockExtents, so the pieces are placed where the entity
// is measured, including a transform that is still pending.
Acad::ErrorStatus KorBlockDrawnEntity::explode(AcDbVoidPtrArray& entitySet) const {
    return kdb::placeBlockContents(blockTableRecord(), blockTransform(), entitySet);
}

// Transforms the block's entities in the block's own axes, not in world axes; the callers convert
// first. The block is edited in place, which is right only while it belongs to this entity alone.
Acad::ErrorStatus KorBlockDrawnEntity::transformContents(const AcGeMatrix3d& contentXform) {
    // A table that is moved or turned passes a scale of 1 and ends here, with none of its block's
    // entities opened.
    if (contentXform.isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol())) return Acad::eOk;
    const AcDbObjectId id = blockTableRecord();
    // A copy still shares its source's block, and editing that would change the source. The
    // transform is collected in m_pending instead, multiplied from the left so that successive
    // calls apply in order: a move M and then a turn R give R * M.
    if (m_isCopy || !database() || id.isNull() || id.database() != database()) {
        // Not the block's own entity yet: the block is made when the copy
        // joins a database.
        m_pending = contentXform * m_pending;
        return Acad::eOk;
    }
    const auto* rec = AcDbBlockTableRecord::cast(database()->objectPointer(id));
    if (!rec) return Acad::eOk;
    bool all = true;
    // The id list is copied before the entities are opened for write, so the loop doesn't depend
    // on the record's own list.
    const AcDbObjectIdArray ids = rec->entityIds();
    for (const AcDbObjectId& eid : ids) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, eid, AcDb::kForWrite) != Acad::eOk) continue;
        // transformBy stands left of the && so that it still runs after an earlier entity has
        // refused.
        all = e->transformBy(contentXform) == Acad::eOk && all;
        e->close();
    }
    // eNotApplicable means that at least one entity refused; the others have been transformed
    // already.
    return all ? Acad::eOk : Acad::eNotApplicable;
}

// Gives a copy a block of its own once it is in a database: finds a free name, clones the source
// block's entities with m_pending applied, and points the name group at the new block. Clearing
// m_isCopy first makes a second call do nothing.
void KorBlockDrawnEntity::joinDatabase() {
    if (!m_isCopy) return;
    m_isCopy = false;
    AcDbDatabase* db = database();
    // Read from the member and not through blockTableRecord(), which would look the name up in the
    // new database when the source lies in another one.
    const AcDbObjectId source = m_block;
    const int nameAt = blockNameAt();
    // The source's database can differ from db. Entities are read from this one and appended to a
    // record in db.
    AcDbDatabase* from = source.database();
    const auto* src = from ? AcDbBlockTableRecord::cast(from->objectPointer(source)) : nullptr;
    if (!db || !src || src->isErased() || nameAt < 0) return;
    // The name: the original's letters ("*D") and the next free number.
    const std::wstring old = src->name();
    // Walks back over the trailing digits: "*D12" stops at 2, so the prefix is "*D".
    size_t digits = old.size();
    while (digits > 0 && std::iswdigit(old[digits - 1])) --digits;
    const std::wstring prefix = old.substr(0, digits);
    long long highest = 0;
    if (const auto* table = AcDbSymbolTable::cast(db->objectPointer(db->tableId(KorTableKind::kBlock)))) {
        for (const AcDbObjectId& rid : table->recordIds()) {
            const auto* r = AcDbSymbolTableRecord::cast(db->objectPointer(rid));
            if (!r) continue;
            const std::wstring_view n = r->name();
            // Prefixes are compared without regard to case. A name that is just the prefix has no
            // number and is passed over.
            if (n.size() <= prefix.size() || !upperEquals(n.substr(0, prefix.size()), prefix)) continue;
            const std::wstring_view tail = n.substr(prefix.size());
            // Fifteen digits fit a long long, so stoll can't throw and adding 1 can't overflow.
            // Names with a longer or non-numeric tail don't count.
            if (tail.size() > 15 || !std::all_of(tail.begin(), tail.end(), [](wchar_t c) { return std::iswdigit(c); }))
                continue;
            highest = std::max(highest, std::stoll(std::wstring(tail)));
        }
    }
    // With "*D7" and "*D30" in the table the new name is "*D31"; with no numbered name of this
    // prefix it ends in 1.
    const std::wstring name = prefix + std::to_wstring(highest + 1);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name.c_str());
    // The base point must match the source's: a table's blockTransform subtracts it, so another
    // origin would shift the drawing.
    rec->setOrigin(src->origin());
    // Bit 1 marks an anonymous block in DXF. The source's other flags are not carried over.
    rec->setBlockFlags(src->blockFlags() & 1);
    AcDbObjectId recId;
    // The database owns the record once the append succeeds; until then it has to be deleted here.
    // After a failure m_block still names the source block.
    if (db->appendRecord(KorTableKind::kBlock, rec, recId) != Acad::eOk) {
        delete rec;
        return;
    }
    AcDbBlockTableRecord* open = nullptr;
    if (acdbOpenObject(open, recId, AcDb::kForWrite) != Acad::eOk) return;
    const bool placed = !m_pending.isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol());
    for (const AcDbObjectId& eid : src->entityIds()) {
        const AcDbEntity* e = AcDbEntity::cast(from->objectPointer(eid));
        if (!e || e->isErased()) continue;
        std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
        // Entities that can't be cloned or refuse the pending transform are left out of the new
        // block.
        if (!copy || (placed && copy->transformBy(m_pending) != Acad::eOk)) continue;
        AcDbObjectId added;
        // The clone is released only after the append has succeeded, since the block owns it from
        // then on. Otherwise the unique_ptr frees it at the end of the turn.
        if (open->appendAcDbEntity(added, copy.get()) == Acad::eOk) copy.release()->close();
    }
    open->close();
    // The pending transform is now part of the new block's entities. Left set, blockTransform
    // would apply it a second time.
    m_pending = AcGeMatrix3d();
    m_block = recId;
    AcDbDxfFiler w(nullptr, 1021);
    w.writeString(2, name);
    // Replaces the one name group, so that a later lookup by name and the groups themselves agree
    // with m_block.
    applyEdits({{static_cast<size_t>(nameAt), 1, w.takeGroups()}});
}

// Makes the target a copy that borrows this entity's block until joinDatabase gives it one of its
// own.
void KorBlockDrawnEntity::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    auto* t = static_cast<KorBlockDrawnEntity*>(target);
    // The id is resolved here, while the source can still use its own database. Copying m_block
    // alone could hand over an id that has not been looked up yet.
    t->m_block = blockTableRecord();
    // A copy of a transformed copy must take over what has not reached a block yet, or it would be
    // drawn at the first source's place.
    t->m_pending = m_pending;
    t->m_isCopy = true;
}

// --- AcDbDimension ---

ACRX_DEFINE_MEMBERS(AcDbDimension, KorBlockDrawnEntity, L"DIMENSION")

namespace {

// The subclass of each dimension type and the point codes it holds; the
// other groups belong to AcDbDimension.
struct DimLayout {
    const char* marker;
    const char* secondMarker;  // a rotated dimension is an aligned one too
    // Groups are sorted one by one, so the y and z codes are listed beside each x code. The list
    // doesn't own its values; they last because the table in dimLayout is static.
    std::initializer_list<int> codes;
};

// The table's order is the type number: the index is the low three bits of group 70. The one value
// beyond the table, 7, is clamped to the last entry.
const DimLayout& dimLayout(int type) {
    static const DimLayout layouts[] = {
        {"AcDbAlignedDimension", "AcDbRotatedDimension", {13, 23, 33, 14, 24, 34, 50, 52}},
        {"AcDbAlignedDimension", nullptr, {13, 23, 33, 14, 24, 34, 50, 52}},
        {"AcDb2LineAngularDimension", nullptr, {13, 23, 33, 14, 24, 34, 15, 25, 35, 16, 26, 36}},
        {"AcDbDiametricDimension", nullptr, {15, 25, 35, 40}},
        {"AcDbRadialDimension", nullptr, {15, 25, 35, 40}},
        {"AcDb3PointAngularDimension", nullptr, {13, 23, 33, 14, 24, 34, 15, 25, 35}},
        {"AcDbOrdinateDimension", nullptr, {13, 23, 33, 14, 24, 34}},
    };
    return layouts[std::clamp(type, 0, 6)];
}

// OCS points of a dimension (the others are world points).
bool isOcsCode(int code) { return code == 11 || code == 12 || code == 16; }

}  // namespace

// Splits the flat groups into the common part and the part of the dimension's own subclass, each
// behind its marker. The type has to be known first and group 70 may stand anywhere, hence two
// passes.
void AcDbDimension::addSubclassMarkers(AcDbDxfGroups& groups) const {
    int type = 0;
    for (const AcDbDxfGroup& g : groups) {
        std::int64_t v = 0;
        // The low three bits are the type and the higher ones are flags: 160 gives 0, a rotated
        // dimension, and 161 gives 1, an aligned one.
        if (g.code == 70 && AcDbDxfFiler::parseInt(g, v)) type = static_cast<int>(v & 7);
    }
    const DimLayout& layout = dimLayout(type);
    AcDbDxfGroups common{{100, "AcDbDimension"}}, own{{100, layout.marker}};
    // Both parts keep the groups' relative order, so the x, y and z of a point stay next to each
    // other, as reading a point requires.
    for (AcDbDxfGroup& g : groups) {
        const bool mine = std::find(layout.codes.begin(), layout.codes.end(), g.code) != layout.codes.end();
        (mine ? own : common).push_back(std::move(g));
    }
    groups = std::move(common);
    groups.insert(groups.end(), own.begin(), own.end());
    // The rotated dimension's second marker ends the list; its groups stay behind the aligned
    // marker.
    if (layout.secondMarker) groups.push_back({100, layout.secondMarker});
}

// Reads the values and, beside them, the index of each group that transformBy may rewrite. Data is
// reset first, so that no value or index of an earlier parse survives; a negative index means the
// group is absent.
Acad::ErrorStatus AcDbDimension::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "DIMENSION");
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        // The cursor already stands behind g, hence the minus 1. It is taken before a point or
        // vector is read.
        const int at = static_cast<int>(c.index()) - 1;
        double deg = 0.0;
        switch (g.code) {
            case 2: m_d.blockNameAt = at; break;
            case 10: case 11: case 12: case 13: case 14: case 15: case 16:
                // Slots follow the codes: group 10 is slot 0 and group 16 is slot 6.
                m_d.pointAt[g.code - 10] = c.point(g, m_d.points[g.code - 10]);
                break;
            case 70:
                // The clamp keeps the cast within the enum when the low bits are 7, as in
                // dimLayout.
                if (c.integer(g, m_d.flags)) m_d.type = static_cast<DimType>(std::clamp(m_d.flags & 7, 0, 6));
                break;
            case 1: m_d.text = AcDbDxfFiler::toWide(g); break;
            case 3: m_d.styleName = AcDbDxfFiler::toWide(g); break;
            case 42: c.real(g, m_d.measurement); break;
            case 71: c.integer(g, m_d.attachment); break;
            case 40:
                // The index is noted only when the number could be read, so transformBy won't
                // rewrite a group whose value is unknown.
                if (c.real(g, m_d.leaderLength)) m_d.leaderLengthAt = at;
                break;
            case 50: case 52: case 53:
                if (!c.real(g, deg)) break;
                // Degrees become radians here: 90 is kept as about 1.5708.
                if (g.code == 50) m_d.rotation = deg / kDegPerRad, m_d.rotationAt = at;
                if (g.code == 52) m_d.oblique = deg / kDegPerRad, m_d.obliqueAt = at;
                if (g.code == 53) m_d.textRotation = deg / kDegPerRad, m_d.textRotationAt = at;
                break;
            case 210: m_d.normalAt = c.vector(g, m_d.normal); break;
            default: break;
        }
    }
    // A zero normal defines no plane, and the OCS conversions and the in-plane scale need one.
    if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
    return Acad::eOk;
}

// Gives the point in world coordinates whatever system its group uses. When the group is absent,
// point keeps the caller's value; blockTransform and transformBy rely on that to get the origin.
bool AcDbDimension::definitionPoint(int code, AcGePoint3d& point) const {
    if (code < 10 || code > 16 || m_d.pointAt[code - 10] < 0) return false;
    const AcGePoint3d& p = m_d.points[code - 10];
    point = isOcsCode(code) ? kdb::ocsToWcsPoint(p, m_d.normal) : p;
    return true;
}

// Slot 1 is group 11, one of the OCS points.
AcGePoint3d AcDbDimension::textPosition() const { return kdb::ocsToWcsPoint(m_d.points[1], m_d.normal); }

AcGeMatrix3d AcDbDimension::blockTransform() const {
    AcGePoint3d at;
    definitionPoint(12, at);
    // The pending transform is in the block's axes, so it stands on the right and applies before
    // the move to the insertion point.
    return AcGeMatrix3d::translation(at.asVector()) * pendingTransform();
}

// Rewrites the definition points, angles and lengths in the groups, then transforms the block's
// contents to match. Transforms that are not uniform in the dimension's plane are refused before
// anything changes, as a single scale couldn't describe them.
Acad::ErrorStatus AcDbDimension::transformBy(const AcGeMatrix3d& xform) {
    if (!kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    const double scale = kdb::inPlaneScale(xform, m_d.normal);
    // The block is drawn at its insertion point (12): its contents follow
    // the transform about it.
    AcGePoint3d base;
    definitionPoint(12, base);
    // A block point c is drawn at base + c and must land at xform * (base + c), with base itself
    // staying put. With base (10,0,0) and a scale of 2 about the origin, c = (1,0,0) is drawn at
    // 11, must go to 22, and so becomes (12,0,0).
    const AcGeMatrix3d contents =
        AcGeMatrix3d::translation(-base.asVector()) * xform * AcGeMatrix3d::translation(base.asVector());
    std::vector<GroupEdit> edits;
    for (int code = 10; code <= 16; ++code) {
        const int at = m_d.pointAt[code - 10];
        // Point 12 stays as it is because the contents already carry the whole transform; moving
        // it as well would move the drawing twice.
        if (at < 0 || code == 12) continue;
        AcGePoint3d p;
        // definitionPoint returns world coordinates, so xform applies directly. OCS points are
        // then converted back with the new normal, which is the one written below.
        definitionPoint(code, p);
        p = xform * p;
        edits.push_back(pointEdit(static_cast<size_t>(at), isOcsCode(code) ? kdb::wcsToOcsPoint(p, n) : p));
    }
    // Directions turn with the transform; a text rotation of 0 means "as the
    // style places it" and stays.
    const int angleAt[] = {m_d.rotationAt, m_d.obliqueAt, m_d.textRotationAt};
    const double angles[] = {m_d.rotation, m_d.oblique, m_d.textRotation};
    for (int i = 0; i < 3; ++i) {
        // Index 0, the rotation, is turned even when it is 0, because there 0 is a real direction:
        // a horizontal dimension turned a quarter must become 90.
        if (angleAt[i] < 0 || (i > 0 && angles[i] == 0.0)) continue;
        const double a = turnedAngle(angles[i], xform, m_d.normal, n);
        // An angle that comes out the same gets no edit, so its group keeps its text.
        if (a != angles[i]) edits.push_back(realEdit(static_cast<size_t>(angleAt[i]), kge::normalizeAngle(a) * kDegPerRad));
    }
    if (m_d.leaderLengthAt >= 0 && scale != 1.0)
        edits.push_back(realEdit(static_cast<size_t>(m_d.leaderLengthAt), m_d.leaderLength * scale));
    if (m_d.normalAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.normalAt), n));
    // The groups go first: if they can't be changed, the block has not been touched.
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    const Acad::ErrorStatus moved = transformContents(contents);
    // The base class runs even if some of the block's entities refused, and the block's error is
    // the one reported.
    const Acad::ErrorStatus es = AcDbEntity::transformBy(xform);
    return moved != Acad::eOk ? moved : es;
}

Acad::ErrorStatus AcDbDimension::getGeomExtents(AcDbExtents& extents) const {
    if (getBlockExtents(extents) == Acad::eOk) return Acad::eOk;
    // No block: what a drawing by the definition points shows.
    AcDbExtents ext;
    // Point 12 is left out, as it only says where the block is placed. Absent points are skipped,
    // and with none present the extents are invalid.
    for (int code : {10, 11, 13, 14, 15, 16}) {
        AcGePoint3d p;
        if (definitionPoint(code, p)) ext.addPoint(p);
    }
    if (!ext.isValid()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

void AcDbDimension::copyFieldsTo(AcDbObject* target) const {
    KorBlockDrawnEntity::copyFieldsTo(target);
    // The indices in m_d refer to the kept groups, so they are of use only together with the
    // groups of the same entity.
    static_cast<AcDbDimension*>(target)->m_d = m_d;
}

// --- AcDbLeader ---

ACRX_DEFINE_MEMBERS(AcDbLeader, KorKeptEntity, L"LEADER")

void AcDbLeader::addSubclassMarkers(AcDbDxfGroups& groups) const {
    groups.insert(groups.begin(), {100, "AcDbLeader"});
}

Acad::ErrorStatus AcDbLeader::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "LEADER");
    // Minus 1 means that no vertex count was given, and the check at the end is skipped.
    int declared = -1;
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        const int at = static_cast<int>(c.index()) - 1;
        int v = 0;
        switch (g.code) {
            case 3: m_d.styleName = AcDbDxfFiler::toWide(g); break;
            case 71:
                if (c.integer(g, v)) m_d.arrowHead = v != 0;
                break;
            case 72:
                if (c.integer(g, v)) m_d.splined = v != 0;
                break;
            case 73:
                // Clamped before the cast, so an out-of-range number becomes the nearest valid
                // type.
                if (c.integer(g, v)) m_d.annoType = static_cast<AnnoType>(std::clamp(v, 0, 3));
                break;
            case 75:
                if (c.integer(g, v)) m_d.hookLine = v != 0;
                break;
            case 40:
                if (c.real(g, m_d.annoHeight)) m_d.annoHeightAt = at;
                break;
            case 41:
                if (c.real(g, m_d.annoWidth)) m_d.annoWidthAt = at;
                break;
            case 76: c.integer(g, declared); break;
            case 10: {
                AcGePoint3d p;
                // vertexAt and vertices grow together, and transformBy relies on entry i of both
                // being the same vertex.
                m_d.vertexAt.push_back(c.point(g, p));
                m_d.vertices.push_back(p);
                break;
            }
            case 340: m_d.annotation = AcDbDxfFiler::parseHandle(g); break;
            case 210: m_d.normalAt = c.vector(g, m_d.normal); break;
            case 211: m_d.horizontalAt = c.vector(g, m_d.horizontal); break;
            case 212: {
                AcGeVector3d d;
                // Just the index of the offset is kept; transformBy reads the value from the
                // groups again when it needs it.
                m_d.blockOffsetAt = c.vector(g, d);
                break;
            }
            case 213: {
                AcGeVector3d d;
                m_d.annoOffsetAt = c.vector(g, d);
                break;
            }
            default: break;
        }
    }
    // A wrong count is reported but doesn't fail the parse. With 3 declared and 2 given, the
    // leader has the 2 vertices that were read.
    if (declared >= 0 && static_cast<size_t>(declared) != m_d.vertices.size())
        c.problem(std::to_string(declared) + " vertices declared (76), " + std::to_string(m_d.vertices.size()) +
                  " given");
    if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
    return Acad::eOk;
}

AcDbObjectId AcDbLeader::annotationObjId() const { return idOf(this, m_d.annotation); }

// Unlike a dimension, a leader accepts a transform that isn't uniform: its vertices are mapped one
// by one, and only the annotation's size depends on a single scale.
Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    const double scale = kdb::inPlaneScale(xform, m_d.normal);
    std::vector<GroupEdit> edits;
    for (size_t i = 0; i < m_d.vertices.size(); ++i)
        edits.push_back(pointEdit(static_cast<size_t>(m_d.vertexAt[i]), xform * m_d.vertices[i]));
    if (m_d.normalAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.normalAt), n));
    // The horizontal direction is kept at unit length, and a transform that collapses it leaves
    // the old one.
    if (m_d.horizontalAt >= 0)
        edits.push_back(vectorEdit(static_cast<size_t>(m_d.horizontalAt), unitOr(xform * m_d.horizontal, m_d.horizontal)));
    // Offsets are transformed as vectors: they turn and scale with the leader, but a move leaves
    // them alone.
    for (int at : {m_d.blockOffsetAt, m_d.annoOffsetAt})
        if (at >= 0) edits.push_back(vectorEdit(static_cast<size_t>(at), xform * pointAt(keptGroups(), at).asVector()));
    if (scale != 1.0) {
        if (m_d.annoHeightAt >= 0) edits.push_back(realEdit(static_cast<size_t>(m_d.annoHeightAt), m_d.annoHeight * scale));
        if (m_d.annoWidthAt >= 0) edits.push_back(realEdit(static_cast<size_t>(m_d.annoWidthAt), m_d.annoWidth * scale));
    }
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

// The box covers the vertices alone; the annotation is a separate object with its own extents.
Acad::ErrorStatus AcDbLeader::getGeomExtents(AcDbExtents& extents) const {
    if (m_d.vertices.empty()) return Acad::eInvalidExtents;
    AcDbExtents ext;
    for (const AcGePoint3d& p : m_d.vertices) ext.addPoint(p);
    extents = ext;
    return Acad::eOk;
}

void AcDbLeader::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbLeader*>(target)->m_d = m_d;
}

// --- AcDbMLeader ---

ACRX_DEFINE_MEMBERS(AcDbMLeader, KorKeptEntity, L"MULTILEADER")

void AcDbMLeader::addSubclassMarkers(AcDbDxfGroups& groups) const {
    groups.insert(groups.begin(), {100, "AcDbMLeader"});
}

// Walks the nested context data with a small state machine and notes the indices of points,
// directions and lengths as it goes. transformBy works from these lists, so a value with no field
// of its own is still transformed.
Acad::ErrorStatus AcDbMLeader::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "MULTILEADER");
    // Where the cursor is: outside the context data, in it, in a leader of
    // it, in a line of that leader.
    enum class In { kTop, kContext, kLeader, kLine } in = In::kTop;
    // These helpers read a value and record its index in the list for its kind. The kind decides
    // what transformBy does: points are mapped, directions are turned and kept at unit length,
    // lengths are scaled.
    auto point = [&](const AcDbDxfGroup& g, AcGePoint3d& p) { m_d.pointAt.push_back(c.point(g, p)); };
    auto direction = [&](const AcDbDxfGroup& g, AcGeVector3d& v) { m_d.directionAt.push_back(c.vector(g, v)); };
    auto length = [&](const AcDbDxfGroup& g, double* v) {
        double d = 0.0;
        if (c.real(g, d)) {
            m_d.lengthAt.push_back(static_cast<int>(c.index()) - 1);
            // A null v means that the length has no field here and is only to be scaled.
            if (v) *v = d;
        }
    };
    auto handle = [](const AcDbDxfGroup& g) { return AcDbDxfFiler::parseHandle(g); };
    auto packed = [&](const AcDbDxfGroup& g, std::int32_t& v) {
        int i = 0;
        if (c.integer(g, i)) v = i;
    };
    int v = 0;
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        const int at = static_cast<int>(c.index()) - 1;
        // The same code means different things at each level: 10 is the content's base in the
        // context, the last point in a leader and a vertex in a line, while 304 is the text in the
        // context but opens a line in a leader.
        switch (in) {
            case In::kTop:
                switch (g.code) {
                    case 300: in = In::kContext; break;
                    case 170:
                        if (c.integer(g, v)) m_d.leaderType = static_cast<LeaderType>(std::clamp(v, 0, 2));
                        break;
                    case 91: packed(g, m_d.leaderColor); break;
                    case 291:
                        if (c.integer(g, v)) m_d.dogleg = v != 0;
                        break;
                    case 342: m_d.arrowBlock = handle(g); break;
                    case 172:
                        if (c.integer(g, v)) m_d.contentType = static_cast<ContentType>(std::clamp(v, 0, 3));
                        break;
                    case 92: packed(g, m_d.textColor); break;
                    case 93: packed(g, m_d.blockColor); break;
                    case 45:
                        // The overall scale follows a scale as the context's does.
                        length(g, nullptr);
                        break;
                    default: break;
                }
                break;
            case In::kContext:
                switch (g.code) {
                    // The levels open and close in pairs: 300 and 301 for the context, 302 and 303
                    // for a leader, 304 and 305 for a line.
                    case 301: in = In::kTop; break;
                    case 302: {
                        in = In::kLeader;
                        // The new leader is the last of the list, and kLeader and kLine address it
                        // as back() until the next 302.
                        m_d.leaders.emplace_back();
                        break;
                    }
                    case 40: length(g, &m_d.scale); break;
                    case 10: {
                        AcGePoint3d base;
                        point(g, base);
                        break;
                    }
                    case 41: length(g, &m_d.textHeight); break;
                    case 140: length(g, &m_d.arrowSize); break;
                    case 145: case 142: case 143: case 144: length(g, nullptr); break;
                    case 43: length(g, &m_d.textWidth); break;
                    case 44: length(g, nullptr); break;
                    case 290:
                        if (c.integer(g, v)) m_d.hasText = v != 0;
                        break;
                    case 304: m_d.text = AcDbDxfFiler::toWide(g); break;
                    case 11: direction(g, m_d.textNormal); break;
                    case 340: m_d.textStyle = handle(g); break;
                    case 12:
                        point(g, m_d.textLocation);
                        // The index just recorded by point is remembered as the text's own, so
                        // that transformBy can tell this point from the others when a mirror needs
                        // it placed differently.
                        m_d.textLocationAt = m_d.pointAt.back();
                        break;
                    case 13:
                        direction(g, m_d.textDirection);
                        m_d.textDirectionAt = m_d.directionAt.back();
                        break;
                    case 42:
                        if (c.real(g, m_d.textRotation)) m_d.textRotationAt = at;
                        break;
                    // The line spacing's index is not recorded, so scaling the multileader leaves
                    // this value as it is.
                    case 45: c.real(g, m_d.lineSpacing); break;
                    case 171:
                        if (c.integer(g, v)) m_d.textAttachment = std::clamp(v, 1, 9);
                        break;
                    case 296:
                        if (c.integer(g, v)) m_d.hasBlock = v != 0;
                        break;
                    case 341: m_d.block = handle(g); break;
                    case 14: direction(g, m_d.blockNormal); break;
                    case 15: point(g, m_d.blockPosition); break;
                    case 16: {
                        AcGePoint3d s(1.0, 1.0, 1.0);
                        // Scale factors have the form of a point but must not be mapped like one,
                        // so their index goes into a list of its own.
                        m_d.blockScaleAt.push_back(c.point(g, s));
                        m_d.blockScale = AcGeScale3d(s.x, s.y, s.z);
                        break;
                    }
                    case 46:
                        if (c.real(g, m_d.blockRotation)) m_d.blockRotationAt = at;
                        break;
                    case 47:
                        // Only the first of the sixteen 47 groups is noted; transformBy takes the
                        // rest to follow it directly.
                        if (m_d.blockMatrixAt < 0) m_d.blockMatrixAt = at;
                        break;
                    case 110: {
                        AcGePoint3d p;
                        point(g, p);
                        break;
                    }
                    case 111: case 112: {
                        AcGeVector3d d;
                        direction(g, d);
                        break;
                    }
                    default: break;
                }
                break;
            case In::kLeader: {
                Leader& leader = m_d.leaders.back();
                switch (g.code) {
                    case 303: in = In::kContext; break;
                    case 304:
                        in = In::kLine;
                        leader.lines.emplace_back();
                        break;
                    case 10:
                        point(g, leader.lastLeaderPoint);
                        // Lets getGeomExtents leave out a leader whose point was not given,
                        // instead of adding a default point to the box.
                        leader.hasLastLeaderPoint = true;
                        break;
                    case 11: direction(g, leader.doglegVector); break;
                    case 12: case 13: {
                        // The point has no field but must follow the transform, so only its index
                        // is recorded.
                        AcGePoint3d p;
                        point(g, p);
                        break;
                    }
                    case 40: length(g, &leader.doglegLength); break;
                    case 90: c.integer(g, leader.branchIndex); break;
                    default: break;
                }
                break;
            }
            case In::kLine: {
                // Both back() calls are valid because kLine is entered only from kLeader, right
                // after a line has been added to the current leader.
                LeaderLine& line = m_d.leaders.back().lines.back();
                switch (g.code) {
                    case 305: in = In::kLeader; break;
                    case 10: {
                        AcGePoint3d p;
                        point(g, p);
                        line.vertices.push_back(p);
                        break;
                    }
                    case 11: case 12: {
                        AcGePoint3d p;
                        point(g, p);
                        break;
                    }
                    case 91: c.integer(g, line.index); break;
                    default: break;
                }
                break;
            }
        }
    }
    // Data that ends inside the context is reported, and what was read up to there is kept.
    if (in != In::kTop) c.problem("the context data is not closed (301)");
    return Acad::eOk;
}

AcDbObjectId AcDbMLeader::arrowSymbolId() const { return idOf(this, m_d.arrowBlock); }
AcDbObjectId AcDbMLeader::textStyleId() const { return idOf(this, m_d.textStyle); }
AcDbObjectId AcDbMLeader::blockContentId() const { return idOf(this, m_d.block); }

// Reads from right to left: base point to the origin, scale, rotation, block plane to world, move
// to the position. With base (1,0), scale 2, a quarter turn and position (10,0), block point (3,0)
// becomes (2,0), (4,0), (0,4) and lastly (10,4).
AcGeMatrix3d AcDbMLeader::blockTransform() const {
    const AcGeVector3d n = unitOr(m_d.blockNormal, AcGeVector3d::kZAxis);
    return AcGeMatrix3d::translation(m_d.blockPosition.asVector()) * kdb::ocsToWcs(n) *
           AcGeMatrix3d::rotation(m_d.blockRotation, AcGeVector3d::kZAxis) * m_d.blockScale.matrix() *
           AcGeMatrix3d::translation(-blockBase(blockContentId()).asVector());
}

std::array<AcGePoint3d, 4> AcDbMLeader::TextBox::corners() const {
    // Order: top left, top right, bottom left, bottom right. This is not a walk around the box;
    // the callers treat the corners as a plain set.
    return {topLeft, topLeft + dir * width, topLeft - up * height, topLeft + dir * width - up * height};
}

// Fills the box only when it returns true. The comparison is written as a negated "greater than"
// so that a NaN text height is rejected as well.
bool AcDbMLeader::textBox(TextBox& box) const {
    if (m_d.contentType != kMTextContent || !m_d.hasText || !(m_d.textHeight > 0.0)) return false;
    // The width model's box, placed by the attachment (1..9: top left to
    // bottom right).
    const AcGeVector3d n = unitOr(m_d.textNormal, AcGeVector3d::kZAxis);
    box.dir = unitOr(m_d.textDirection, AcGeVector3d::kXAxis);
    // With the normal along Z and the text along X this gives Y, the direction in which lines
    // stack upwards.
    box.up = n.crossProduct(box.dir);
    // A temporary multiline text does the measuring, so the box follows the same width model as
    // real text of this content, height and width.
    AcDbMText model;
    model.setContents(m_d.text.c_str());
    model.setTextHeight(m_d.textHeight);
    model.setWidth(m_d.textWidth);
    box.width = model.actualWidth();
    box.height = model.actualHeight();
    // Attachment 5 gives a = 4 and the fractions 0.5 and 0.5, the middle; 1 gives 0 and 0, the top
    // left. For a 10 by 4 box attached at its middle on (0,0), the top left corner is (-5,2).
    const int a = m_d.textAttachment - 1;
    box.fx = (a % 3) / 2.0;
    box.fy = (a / 3) / 2.0;
    box.topLeft = m_d.textLocation - box.dir * (box.fx * box.width) + box.up * (box.fy * box.height);
    return true;
}

// Collects edits from the recorded indices and applies them together at the end. Values are read
// from the kept groups and m_d throughout, so nothing may be applied before the last edit has been
// worked out.
Acad::ErrorStatus AcDbMLeader::transformBy(const AcGeMatrix3d& xform) {
    const AcGeVector3d n0 = unitOr(m_d.textNormal, AcGeVector3d::kZAxis);
    if (!kdb::isUniformInPlane(xform, n0)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    const AcDbDxfGroups& g = keptGroups();
    const double scale = kdb::inPlaneScale(xform, n0);
    const bool mirror = xform.isMirroring();
    std::vector<GroupEdit> edits;
    // Mirrored, the text's box is read again from its readable corner, as a
    // multiline text's is.
    TextBox box;
    // textBox stands last, so the box is measured for mirrors only; when reread is false its
    // contents must not be used.
    const bool reread = mirror && m_d.textLocationAt >= 0 && textBox(box);
    for (int at : m_d.pointAt)
        if (!reread || at != m_d.textLocationAt)
            edits.push_back(pointEdit(static_cast<size_t>(at), xform * pointAt(g, at)));
    if (reread) {
        AcGeVector3d d = unitOr(xform * box.dir, box.dir);
        // A direction pointing to negative X would read backwards, so it is reversed. The
        // tolerance keeps rounding noise on a vertical text from flipping it.
        if (d.x < -1e-12) d = -d;
        const AcGeVector3d up = kdb::transformNormal(xform, unitOr(m_d.textNormal, AcGeVector3d::kZAxis)).crossProduct(d);
        // The corner of the mirrored box farthest back along the text and up.
        AcGePoint3d corner;
        double best = -1e300;
        for (const AcGePoint3d& c : box.corners()) {
            const AcGePoint3d q = xform * c;
            // The rank is greatest at the top left as seen along d and up. A 10 by 4 box with its
            // top left on (0,0), mirrored in X, has corners (0,0), (-10,0), (0,-4) and (-10,-4);
            // with d = X and up = Y they rank 0, 10, -4 and 6, so (-10,0) wins.
            const double rank = (q - AcGePoint3d::kOrigin).dotProduct(up) - (q - AcGePoint3d::kOrigin).dotProduct(d);
            if (rank > best) best = rank, corner = q;
        }
        // The reverse of textBox: steps from the top left corner back to the attachment point. The
        // box was measured before the transform, hence the scale.
        const AcGePoint3d location = corner + d * (box.fx * box.width * scale) - up * (box.fy * box.height * scale);
        edits.push_back(pointEdit(static_cast<size_t>(m_d.textLocationAt), location));
    }
    for (int at : m_d.directionAt) {
        const AcGeVector3d v = pointAt(g, at).asVector();
        // Directions are brought back to unit length, so a scale in xform doesn't stretch them; a
        // zero vector stays zero.
        AcGeVector3d d = unitOr(xform * v, v);
        // Text stays readable: a mirrored direction pointing back is reversed.
        if (at == m_d.textDirectionAt && mirror && d.x < -1e-12) d = -d;
        if (d.isEqualTo(v, AcGeTol())) continue;
        edits.push_back(vectorEdit(static_cast<size_t>(at), d));
    }
    if (scale != 1.0)
        for (int at : m_d.lengthAt) edits.push_back(realEdit(static_cast<size_t>(at), realAt(g, at) * scale));
    if (m_d.textRotationAt >= 0 && m_d.textDirectionAt >= 0) {
        // The rotation is the text direction's angle in the text's plane.
        AcGeVector3d d = unitOr(xform * m_d.textDirection, m_d.textDirection);
        // The reversal rule must be the one used for the direction group above, or the written
        // rotation and direction would disagree.
        if (mirror && d.x < -1e-12) d = -d;
        const AcGeVector3d o = kdb::wcsToOcs(kdb::transformNormal(xform, n0)) * d;
        const double a = std::atan2(o.y, o.x);
        if (!d.isEqualTo(m_d.textDirection, AcGeTol()))
            edits.push_back(realEdit(static_cast<size_t>(m_d.textRotationAt), kge::normalizeAngle(a)));
    }
    // A move leaves every direction, length and angle as it is.
    const bool turns = !(xform * AcGeVector3d::kXAxis).isEqualTo(AcGeVector3d::kXAxis, AcGeTol()) ||
                       !(xform * AcGeVector3d::kYAxis).isEqualTo(AcGeVector3d::kYAxis, AcGeTol());
    // The position is not handled here: it was mapped with the other points. Only rotation and
    // scales are left, so a plain move skips this block.
    if (turns && (m_d.blockRotationAt >= 0 || !m_d.blockScaleAt.empty())) {
        // The block's placement is the transformed block transform, read
        // back as a rotation and scales (a mirror as a negative X scale).
        const AcGeMatrix3d b = xform * AcGeMatrix3d::rotation(m_d.blockRotation, AcGeVector3d::kZAxis) *
                               m_d.blockScale.matrix();
        const AcGeVector3d n = kdb::transformNormal(xform, unitOr(m_d.blockNormal, AcGeVector3d::kZAxis));
        const AcGeMatrix3d toOcs = kdb::wcsToOcs(n);
        // The images of the block's axes, seen in the new plane: their lengths are the new scales
        // and the angle of x is the new rotation.
        AcGeVector3d x = toOcs * (b * AcGeVector3d::kXAxis);
        const AcGeVector3d y = toOcs * (b * AcGeVector3d::kYAxis);
        double sx = x.length();
        // A negative cross product means that the axes have become left-handed. Mirroring X with
        // no rotation and scale 1 about a Z normal gives x = (-1,0) and y = (0,1); reversing x
        // yields scale -1 and rotation 0, which draws the same.
        if (x.crossProduct(y).z < 0.0) {
            sx = -sx;
            x = -x;
        }
        if (m_d.blockRotationAt >= 0)
            edits.push_back(realEdit(static_cast<size_t>(m_d.blockRotationAt), kge::normalizeAngle(std::atan2(x.y, x.x))));
        for (int at : m_d.blockScaleAt)
            edits.push_back(pointEdit(static_cast<size_t>(at), AcGePoint3d(sx, y.length(), m_d.blockScale.sz * scale)));
    }
    // All sixteen values must lie within the groups, otherwise the matrix is left as it is.
    if (m_d.blockMatrixAt >= 0 && static_cast<size_t>(m_d.blockMatrixAt) + 16 <= g.size()) {
        AcGeMatrix3d old;
        // The values are stored row by row: i = 7 is row 1, column 3, the Y part of the
        // translation. As the matrix holds the position too, it is rewritten even for a plain
        // move.
        for (int i = 0; i < 16; ++i) old.entry[i / 4][i % 4] = realAt(g, m_d.blockMatrixAt + i);
        const AcGeMatrix3d now = xform * old;
        for (int i = 0; i < 16; ++i)
            edits.push_back(realEdit(static_cast<size_t>(m_d.blockMatrixAt + i), now.entry[i / 4][i % 4]));
    }
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    return AcDbEntity::transformBy(xform);
}

// Joins the leader lines, the doglegs and the text or block content. With none of these present
// the extents are invalid.
Acad::ErrorStatus AcDbMLeader::getGeomExtents(AcDbExtents& extents) const {
    AcDbExtents ext;
    for (const Leader& leader : m_d.leaders) {
        for (const LeaderLine& line : leader.lines)
            for (const AcGePoint3d& p : line.vertices) ext.addPoint(p);
        if (leader.hasLastLeaderPoint) {
            ext.addPoint(leader.lastLeaderPoint);
            // The dogleg runs from the last leader point: from (5,5) along (1,0) with length 2 it
            // ends at (7,5).
            if (m_d.dogleg) ext.addPoint(leader.lastLeaderPoint + leader.doglegVector * leader.doglegLength);
        }
    }
    TextBox box;
    if (textBox(box))
        for (const AcGePoint3d& p : box.corners()) ext.addPoint(p);
    if (m_d.contentType == kBlockContent && m_d.hasBlock) {
        AcDbExtents part;
        // A block that is missing or empty still contributes its insertion point.
        if (blockExtents(blockContentId(), blockTransform(), part) == Acad::eOk) ext.addExt(part);
        else ext.addPoint(m_d.blockPosition);
    }
    if (!ext.isValid()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

void AcDbMLeader::copyFieldsTo(AcDbObject* target) const {
    KorKeptEntity::copyFieldsTo(target);
    static_cast<AcDbMLeader*>(target)->m_d = m_d;
}

// --- AcDbTable ---

ACRX_DEFINE_MEMBERS(AcDbTable, KorBlockDrawnEntity, L"ACAD_TABLE")

void AcDbTable::addSubclassMarkers(AcDbDxfGroups& groups) const {
    // The marker goes in front, so the groups up to the next marker are read as the insertion part
    // by parseGroups.
    groups.insert(groups.begin(), {100, "AcDbBlockReference"});
}

Acad::ErrorStatus AcDbTable::parseGroups(AcDbDxfFiler* problems) {
    m_d = Data();
    kdb::KeptCursor c(keptGroups(), problems, "ACAD_TABLE");
    while (!c.atEnd()) {
        const AcDbDxfGroup& g = c.next();
        const int at = static_cast<int>(c.index()) - 1;
        // The current marker decides how a code is read: position, normal and block name are taken
        // from the reference part only, and sizes from the parts after it.
        const bool reference = c.marker() == "AcDbBlockReference";
        double v = 0.0;
        if (reference) {
            if (g.code == 2) m_d.blockNameAt = at;
            else if (g.code == 10) m_d.positionAt = c.point(g, m_d.position);
            else if (g.code == 210) m_d.normalAt = c.vector(g, m_d.normal);
            continue;
        }
        switch (g.code) {
            case 11:
                // The table's direction; cells further on may use the code too.
                if (m_d.directionAt < 0) m_d.directionAt = c.vector(g, m_d.direction);
                break;
            case 141:
                // Row heights, column widths, margins and text heights share lengthAt, so
                // transformBy scales them in one loop; the values themselves are kept only for
                // rows and columns, which give the table's size.
                if (c.real(g, v)) m_d.rowHeights.push_back(v), m_d.lengthAt.push_back(at);
                break;
            case 142:
                if (c.real(g, v)) m_d.columnWidths.push_back(v), m_d.lengthAt.push_back(at);
                break;
            // Cell margins and text heights.
            case 40: case 41: case 140:
                if (c.real(g, v)) m_d.lengthAt.push_back(at);
                break;
            default: break;
        }
    }
    // Reported without failing the parse: a table with no block can still be measured from its
    // rows and columns.
    if (m_d.blockNameAt < 0) c.problem("no block name (2)");
    if (m_d.normal.isZeroLength()) m_d.normal = AcGeVector3d::kZAxis;
    // Must be of unit length: the box is built by multiplying it with width().
    m_d.direction = unitOr(m_d.direction, AcGeVector3d::kXAxis);
    return Acad::eOk;
}

AcGePoint3d AcDbTable::position() const { return kdb::ocsToWcsPoint(m_d.position, m_d.normal); }

double AcDbTable::width() const {
    double w = 0.0;
    for (double v : m_d.columnWidths) w += v;
    return w;
}

double AcDbTable::height() const {
    double h = 0.0;
    for (double v : m_d.rowHeights) h += v;
    return h;
}

// Applied from right to left: the pending transform in the block's axes, the base point to the
// origin, then the block's axes onto the table's position, direction and normal.
AcGeMatrix3d AcDbTable::blockTransform() const {
    const AcGeVector3d n = m_d.normal;
    return AcGeMatrix3d::alignCoordSys(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis,
                                       AcGeVector3d::kZAxis, position(), m_d.direction,
                                       n.crossProduct(m_d.direction), n) *
           AcGeMatrix3d::translation(-blockBase(blockTableRecord()).asVector()) * pendingTransform();
}

// Position, direction and normal take up moves and turns; a scale goes into the lengths and the
// block's contents. A transform that isn't uniform in the table's plane is refused before any
// change.
Acad::ErrorStatus AcDbTable::transformBy(const AcGeMatrix3d& xform) {
    if (!kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    const double scale = kdb::inPlaneScale(xform, m_d.normal);
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    const AcGePoint3d p = position();
    // The table hangs down from its position, so up leads from the bottom edge to the top one.
    const AcGeVector3d up = m_d.normal.crossProduct(m_d.direction);
    AcGeVector3d d = unitOr(xform * m_d.direction, m_d.direction);
    AcGePoint3d q = xform * p;
    if (xform.isMirroring()) {
        // The table's box is mirrored as a whole and read again from its
        // readable corner, as texts are.
        if (d.x >= -1e-12) {
            // Upside down: the old bottom left corner becomes the top left. A table at (0,0) with
            // height 4, mirrored in Y, takes (0,-4), which lands on (0,4).
            q = xform * (p - up * height());
        } else {
            // Left and right have changed places: the old top right corner becomes the top left.
            // With width 10 and a mirror in X, (10,0) lands on (-10,0), and the direction is
            // reversed to point forward again.
            q = xform * (p + m_d.direction * width());
            d = -d;
        }
    }
    const AcDbDxfGroups& g = keptGroups();
    std::vector<GroupEdit> edits;
    // The position is kept in OCS, so it is converted with the new normal, the one written below.
    if (m_d.positionAt >= 0) edits.push_back(pointEdit(static_cast<size_t>(m_d.positionAt), kdb::wcsToOcsPoint(q, n)));
    if (m_d.directionAt >= 0 && !d.isEqualTo(m_d.direction, AcGeTol()))
        edits.push_back(vectorEdit(static_cast<size_t>(m_d.directionAt), d));
    if (m_d.normalAt >= 0) edits.push_back(vectorEdit(static_cast<size_t>(m_d.normalAt), n));
    if (scale != 1.0)
        for (int at : m_d.lengthAt) edits.push_back(realEdit(static_cast<size_t>(at), realAt(g, at) * scale));
    if (const Acad::ErrorStatus es = applyEdits(std::move(edits)); es != Acad::eOk) return es;
    // The block holds the table in its own axes: only a scale reaches it.
    const Acad::ErrorStatus moved = transformContents(AcGeMatrix3d::scaling(scale));
    const Acad::ErrorStatus es = AcDbEntity::transformBy(xform);
    return moved != Acad::eOk ? moved : es;
}

Acad::ErrorStatus AcDbTable::getGeomExtents(AcDbExtents& extents) const {
    if (getBlockExtents(extents) == Acad::eOk) return Acad::eOk;
    const AcGePoint3d p = position();
    // The fallback box runs from the position along the direction and downwards, against the up
    // vector. With no rows or columns it shrinks to a line or a point but remains valid.
    const AcGeVector3d across = m_d.direction * width(), down = -m_d.normal.crossProduct(m_d.direction) * height();
    AcDbExtents ext;
    for (const AcGePoint3d& c : {p, p + across, p + down, p + across + down}) ext.addPoint(c);
    extents = ext;
    return Acad::eOk;
}

void AcDbTable::copyFieldsTo(AcDbObject* target) const {
    KorBlockDrawnEntity::copyFieldsTo(target);
    static_cast<AcDbTable*>(target)->m_d = m_d;
}
