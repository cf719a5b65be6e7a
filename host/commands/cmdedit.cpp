// Database side of the editing commands: transforms, copies with their
// groups, erasing, exploding, grip stretching and the clipboard.
#include "host/commands/cmdedit.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbidmap.h"
#include "host/db/resbuf.h"
#include "host/ed/edcmd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace korcmd {

namespace {

// Changes entities by id and carries copies of them within a drawing or through the clipboard.
// Copying and pasting share one path: clones are transformed outside the drawing, then placeCopies
// appends them, remakes their groups and redirects the handles they hold. The clipboard keeps its
// own clones together with the table records and block definitions that Needs gathers for them,
// and pasteInto adds whichever the target lacks. New entities travel as raw pointers, and the
// function that takes a list of them adds or deletes each one. Several lists are matched by index,
// so their order must be kept.
AcDbEntity* cloneEntity(const AcDbEntity* ent) {
    AcDbEntity* copy = AcDbEntity::cast(ent->clone());
    if (!copy) return nullptr;
    // Group membership is rebuilt by the groups copied with the entity; the
    // source's groups do not own the copy.
    const AcDbObjectIdArray reactors = copy->persistentReactors();
    for (const AcDbObjectId& r : reactors) copy->removePersistentReactor(r);
    return copy;
}

// A copy not yet in a drawing: the entity, owned until it is placed, and
// the handles of its source with the source's attributes or vertices
// (korCopiedHandles), for the copy's id map.
struct PendingCopy {
    // A holder that gives up before handing the copy to placeCopies must delete it; afterwards it
    // is either in the drawing or already deleted.
    AcDbEntity* entity;
    std::vector<AcDbHandle> sources;
};

// Appends entities (owned by the caller until appended) to model space in
// order. ids gets one id per entity, the null id for one that the block
// refused (and that is then deleted).
Acad::ErrorStatus appendToModelSpace(AcDbDatabase* db, const std::vector<AcDbEntity*>& ents,
                                     std::vector<AcDbObjectId>& ids) {
    // Sized before anything can fail, so that ids[i] belongs to ents[i] even when entities are
    // refused or the call returns early.
    ids.assign(ents.size(), AcDbObjectId::kNull);
    AcDbBlockTableRecord* ms = nullptr;
    const Acad::ErrorStatus es = acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite);
    if (es != Acad::eOk) {
        // Ownership passes to this function in the failure case too, so callers must not use or
        // delete the entities after the call.
        for (AcDbEntity* e : ents) delete e;
        return es;
    }
    for (size_t i = 0; i < ents.size(); ++i) {
        if (ms->appendAcDbEntity(ids[i], ents[i]) == Acad::eOk) {
            ents[i]->close();
        } else {
            // Set again in case the refused append wrote to the id; callers recognise a refusal by
            // the null.
            ids[i] = AcDbObjectId::kNull;
            delete ents[i];
        }
    }
    ms->close();
    return Acad::eOk;
}

// A group's data copied out, so that the group can be closed before the copying begins.
struct GroupInfo {
    AcDbObjectId id;
    std::wstring description;
    bool selectable = true;
    AcDbObjectIdArray members;  // live members in order
};

// Every group of the drawing with at least one live member.
std::vector<GroupInfo> drawingGroups(AcDbDatabase* db) {
    std::vector<GroupInfo> groups;
    AcDbDictionary* dict = nullptr;
    if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk || !dict) return groups;
    AcDbDictionaryIterator* it = dict->newIterator();
    dict->close();
    for (; it && !it->done(); it->next()) {
        AcDbObjectPointer<AcDbGroup> group(it->objectId(), AcDb::kForRead);
        if (!group) continue;
        GroupInfo info;
        info.id = it->objectId();
        info.description = group->description();
        info.selectable = group->isSelectable();
        group->allEntityIds(info.members);
        // Empty groups have to be dropped here: groupsAmong compares member counts, and 0 of 0
        // would pass as a fully copied group.
        if (!info.members.isEmpty()) groups.push_back(std::move(info));
    }
    delete it;
    return groups;
}

// The groups of the drawing whose live members are all among the sources,
// with their members as indices into sources.
std::vector<CopiedGroup> groupsAmong(AcDbDatabase* db, const AcDbObjectIdArray& sources) {
    std::unordered_map<AcDbObjectId, int> position;
    // emplace keeps the first index when an id is listed twice, so a group member stands for one
    // copy.
    for (int i = 0; i < sources.length(); ++i) position.emplace(sources[i], i);
    std::vector<CopiedGroup> plans;
    for (const GroupInfo& g : drawingGroups(db)) {
        CopiedGroup plan{g.id.handle(), g.description, g.selectable, {}};
        for (const AcDbObjectId& m : g.members) {
            const auto it = position.find(m);
            if (it == position.end()) break;
            plan.members.push_back(it->second);
        }
        // With sources A, B, C a group of C and A gives the indices 2, 0 and is kept. A group of A
        // and D stops at D with one index for two members and is dropped, so copying part of a
        // group makes no new group.
        if (plan.members.size() == static_cast<size_t>(g.members.length())) plans.push_back(std::move(plan));
    }
    return plans;
}

// Points the handles one object holds at the copies of the map.
void translateHandles(AcDbDatabase* db, AcDbHandle handle, const KorIdMap& map) {
    AcDbObjectId id;
    if (db->getAcDbObjectId(id, false, handle) != Acad::eOk) return;
    AcDbObjectPointer<AcDbObject> obj(id, AcDb::kForRead);
    // Tried on the read-only object first; it is opened for write only when the call reports that
    // it needs to be. Objects without handles to change are thus never opened for write.
    if (obj && obj->translateCopiedHandles(map) == Acad::eNotOpenForWrite && obj->upgradeOpen() == Acad::eOk)
        obj->translateCopiedHandles(map);
}

// What every copying command does with the copies it made: appends them to
// model space in order, makes the groups they formed, and then points each
// handle the copies hold (extended data, a hatch's boundary, a leader's
// annotation) that names an object copied in this
// operation (an entity, an attribute or vertex of one, a group) at that
// object's copy. Handles of objects not copied stay as they are. placed
// gets one id per copy (null for one the drawing refused).
Acad::ErrorStatus placeCopies(AcDbDatabase* db, std::vector<PendingCopy> copies, const std::vector<CopiedGroup>& groups,
                              std::vector<AcDbObjectId>& placed, AcDbObjectIdArray& madeGroups) {
    std::vector<AcDbEntity*> ents;
    for (const PendingCopy& c : copies) ents.push_back(c.entity);
    const Acad::ErrorStatus es = appendToModelSpace(db, ents, placed);
    // Nothing to free here: appendToModelSpace has already deleted the entities.
    if (es != Acad::eOk) return es;
    KorIdMap map;
    std::vector<AcDbHandle> copied;
    for (size_t i = 0; i < placed.size(); ++i) {
        AcDbObjectPointer<AcDbEntity> copy(placed[i], AcDb::kForRead);
        // A refused copy has a null id and fails to open. It gets no entry in the map, so handles
        // that name its source keep their value.
        if (!copy) continue;
        const std::vector<AcDbHandle> handles = korCopiedHandles(copy.object());
        // Both lists come from korCopiedHandles, one taken from the source and one from its copy,
        // so they cover the same parts of the entity.
        map.add(copies[i].sources, handles);
        copied.insert(copied.end(), handles.begin(), handles.end());
    }
    for (const CopiedGroup& g : groups) {
        AcDbObjectIdArray members;
        for (const int m : g.members)
            if (!placed[static_cast<size_t>(m)].isNull()) members.append(placed[static_cast<size_t>(m)]);
        // A group is remade whole or not at all: when one of two members was refused, one id is
        // left for two indices and the group is skipped.
        if (members.length() != static_cast<int>(g.members.size())) continue;
        const AcDbObjectId gid = korAddUnnamedGroup(db, g.description.c_str(), g.selectable, members);
        if (gid.isNull()) continue;
        madeGroups.append(gid);
        map.add(g.source, gid.handle());
    }
    // Must come last, when the map is complete. A copy may name an entity later in the list or a
    // group, and translating in the first loop would miss both.
    for (const AcDbHandle h : copied) translateHandles(db, h, map);
    return Acad::eOk;
}

std::wstring upperName(std::wstring_view name) {
    std::wstring out(name);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

bool isBuiltInLinetype(std::wstring_view name) {
    const std::wstring u = upperName(name);
    // Compared in upper case, so "ByLayer" matches. An empty name counts as built in because there
    // is no record to carry over.
    return u.empty() || u == L"BYLAYER" || u == L"BYBLOCK" || u == L"CONTINUOUS";
}

// Adds a record to one of db's tables; false when the table would not take it.
bool addRecord(AcDbDatabase* db, KorTableKind kind, AcDbSymbolTableRecord* rec) {
    AcDbSymbolTable* table = nullptr;
    if (acdbOpenObject(table, db->tableId(kind), AcDb::kForWrite) != Acad::eOk) {
        // The record is taken over in every case: deleted here or after a refused add, otherwise
        // owned by the table and closed.
        delete rec;
        return false;
    }
    AcDbObjectId id;
    const bool added = table->add(id, rec) == Acad::eOk;
    if (added) rec->close();
    else delete rec;
    table->close();
    return added;
}

}  // namespace

// Moves each entity in place and returns how many were changed. Those that could not be are added
// to left when the caller passes one.
int transformEntities(const AcDbObjectIdArray& ids, const AcGeMatrix3d& xform, AcDbObjectIdArray* left) {
    int done = 0;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* ent = nullptr;
        const Acad::ErrorStatus es = acdbOpenObject(ent, id, AcDb::kForWrite);
        if (es != Acad::eOk) {
            // Erased objects are passed over silently: they are no longer in the drawing, so there
            // is nothing to report as left behind.
            if (left && es != Acad::eWasErased) left->append(id);
            continue;
        }
        if (ent->transformBy(xform) == Acad::eOk) ++done;
        else if (left) left->append(id);
        ent->close();
    }
    return done;
}

// Clones and transforms first and touches the drawing only in placeCopies, so an entity that
// refuses the transform leaves no trace there and is listed in result.left.
Acad::ErrorStatus copyEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, const AcGeMatrix3d& xform,
                               CopyResult& result) {
    if (!db) return Acad::eNoDatabase;
    std::vector<PendingCopy> copies;
    AcDbObjectIdArray sources;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        if (!ent) continue;
        std::unique_ptr<AcDbEntity> copy(cloneEntity(ent.object()));
        if (!copy || copy->transformBy(xform) != Acad::eOk) {
            result.left.append(id);
            continue;
        }
        copies.push_back({copy.release(), korCopiedHandles(ent.object())});
        // Grows together with copies, so one index finds a copy and its source. The group plans
        // and the loop over placed below rely on that.
        sources.append(id);
    }
    std::vector<AcDbObjectId> placed;
    const Acad::ErrorStatus es = placeCopies(db, std::move(copies), groupsAmong(db, sources), placed, result.groups);
    if (es != Acad::eOk) return es;
    for (size_t i = 0; i < placed.size(); ++i) {
        const AcDbObjectId source = sources[static_cast<int>(i)];
        if (placed[i].isNull()) {
            result.left.append(source);
            continue;
        }
        result.copies.append(placed[i]);
        // When an id was listed twice, both copies are in result.copies but this map keeps the
        // later one.
        result.copyOf[source] = placed[i];
    }
    return Acad::eOk;
}

// Returns the number of objects erased; those that cannot be opened for write are skipped without
// a report.
int eraseEntities(const AcDbObjectIdArray& ids) {
    int done = 0;
    for (const AcDbObjectId& id : ids) {
        AcDbObject* obj = nullptr;
        if (acdbOpenAcDbObject(obj, id, AcDb::kForWrite) != Acad::eOk) continue;
        AcDbDatabase* db = obj->database();
        {
            // Erasures are held only while a command runs; otherwise the holder gets null. The
            // inner block ends the hold before the object is closed.
            const KorHeldErasures held(korEdCommandDepth() > 0 ? db : nullptr);
            if (obj->erase() == Acad::eOk) ++done;
        }
        obj->close();
    }
    return done;
}

// Replaces each entity by its parts, one entity at a time. An error that ends the call early
// leaves earlier entities exploded, with their parts already in pieces.
Acad::ErrorStatus explodeEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, AcDbObjectIdArray& pieces,
                                  AcDbObjectIdArray& notExploded) {
    if (!db) return Acad::eNoDatabase;
    for (const AcDbObjectId& id : ids) {
        AcDbVoidPtrArray parts;
        {
            AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
            if (!ent) {
                notExploded.append(id);
                continue;
            }
            if (ent->explode(parts) != Acad::eOk || parts.isEmpty()) {
                // A failed explode may still have produced parts. They are in no drawing yet, so
                // they are deleted here.
                for (void* p : parts) delete static_cast<AcDbEntity*>(p);
                notExploded.append(id);
                continue;
            }
        }
        std::vector<AcDbEntity*> ents;
        for (void* p : parts) ents.push_back(static_cast<AcDbEntity*>(p));
        std::vector<AcDbObjectId> added;
        const Acad::ErrorStatus es = appendToModelSpace(db, ents, added);
        if (es != Acad::eOk) return es;
        for (const AcDbObjectId& p : added)
            if (!p.isNull()) pieces.append(p);
        eraseEntities(AcDbObjectIdArray{id});
    }
    return Acad::eOk;
}

// Finds the grip nearest to the pick and then every grip at that same spot, so that entities which
// meet in a point can be stretched together. Distances are measured in XY, without regard to z.
std::vector<GripHit> findGrips(const AcDbObjectIdArray& ids, const AcGePoint3d& pick, double tolerance,
                               AcGePoint3d& gripPoint) {
    struct Grip {
        AcDbObjectId entity;
        int index;
        AcGePoint3d point;
    };
    std::vector<Grip> grips;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        if (!ent) continue;
        AcGePoint3dArray points;
        if (ent->getGripPoints(points) != Acad::eOk) continue;
        for (int i = 0; i < points.length(); ++i) grips.push_back({id, i, points[i]});
    }
    auto xyDistance = [](const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const Grip* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Grip& g : grips) {
        const double d = xyDistance(g.point, pick);
        // The tolerance itself still counts, and the strict second test keeps the first of equally
        // near grips. With the pick at (0, 0) and tolerance 5, a grip at (3, 4) is accepted at
        // distance 5, then replaced by one at (1, 0) at distance 1.
        if (d <= tolerance && d < bestDistance) {
            best = &g;
            bestDistance = d;
        }
    }
    std::vector<GripHit> hits;
    // gripPoint is left unchanged here, so callers must look at the hits before using it.
    if (!best) return hits;
    gripPoint = best->point;
    for (const Grip& g : grips) {
        // Measured from the chosen grip, not from the pick: the wide tolerance only finds the
        // spot, and this narrow one just absorbs rounding.
        if (xyDistance(g.point, gripPoint) > 1e-9) continue;
        auto it = std::find_if(hits.begin(), hits.end(), [&](const GripHit& h) { return h.entity == g.entity; });
        // One hit per entity with all its indices, so that stretchGrips moves an entity's
        // coinciding grips in a single call.
        if (it == hits.end()) {
            hits.push_back({g.entity, {}});
            it = hits.end() - 1;
        }
        it->indices.append(g.index);
    }
    return hits;
}

int stretchGrips(const std::vector<GripHit>& hits, const AcGeVector3d& offset) {
    int done = 0;
    for (const GripHit& h : hits) {
        AcDbEntity* ent = nullptr;
        if (acdbOpenObject(ent, h.entity, AcDb::kForWrite) != Acad::eOk) continue;
        if (ent->moveGripPointsAt(h.indices, offset) == Acad::eOk) ++done;
        ent->close();
    }
    return done;
}

// Lists the application names in an object's extended data, in the order of the chain.
std::vector<std::wstring> xdataApplications(const AcDbObject* obj) {
    std::vector<std::wstring> apps;
    resbuf* chain = obj->xData(nullptr);
    for (const resbuf* rb = chain; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && rb->resval.rstring) apps.emplace_back(rb->resval.rstring);
    acutRelRb(chain);
    return apps;
}

// --- Clipboard ---

namespace {

// Collects what a set of entities needs from its drawing, once per name.
class Needs {
public:
    explicit Needs(AcDbDatabase* db) : m_db(db) {}

    // Gathers the names an entity uses and follows a block reference into its definition. It calls
    // itself for attributes and, through block, for the entities of the definition, so nested
    // needs are found too.
    void entity(const AcDbEntity* ent) {
        layer(ent->layer());
        linetype(ent->linetype());
        for (const std::wstring& app : xdataApplications(ent)) this->app(app);
        if (const AcDbText* text = AcDbText::cast(ent)) style(text->textStyleName());
        if (const AcDbMText* mtext = AcDbMText::cast(ent)) style(mtext->textStyleName());
        if (const AcDbBlockReference* ref = AcDbBlockReference::cast(ent)) {
            AcDbObjectIterator* it = ref->attributeIterator();
            for (; it && !it->done(); it->step())
                if (const AcDbEntity* attr = it->entity()) entity(attr);
            delete it;
            block(ref->blockTableRecord());
        }
    }

    std::vector<std::unique_ptr<AcDbSymbolTableRecord>> layers, linetypes, textStyles;
    std::vector<std::wstring> apps;
    struct Block {
        std::wstring name;
        AcGePoint3d origin;
        int flags = 0;
        std::vector<std::unique_ptr<AcDbEntity>> entities;
    };
    std::vector<Block> blocks;

private:
    void record(KorTableKind kind, std::wstring_view name, std::vector<std::unique_ptr<AcDbSymbolTableRecord>>& out) {
        // The key joins kind and upper-case name, so "Walls" and "WALLS" of kind 2 both give
        // "2:WALLS" and are taken once, while a record of another kind may share the name. The
        // name is marked even when no record is found.
        if (name.empty() || !m_seen.insert(std::to_wstring(static_cast<int>(kind)) + L":" + upperName(name)).second)
            return;
        AcDbObjectPointer<AcDbSymbolTableRecord> rec(m_db->findRecord(kind, name), AcDb::kForRead);
        if (!rec) return;
        auto* copy = AcDbSymbolTableRecord::cast(rec->clone());
        if (!copy) return;
        // Table records can carry extended data as well, so their applications are needed in the
        // target too.
        for (const std::wstring& a : xdataApplications(copy)) app(a);
        if (const AcDbLayerTableRecord* layerRec = AcDbLayerTableRecord::cast(copy)) {
            const std::wstring lt = layerRec->linetypeName();
            out.emplace_back(copy);
            // A layer brings its linetype along, even when no copied entity names that linetype
            // directly.
            linetype(lt);
            return;
        }
        out.emplace_back(copy);
    }
    void layer(std::wstring_view name) { record(KorTableKind::kLayer, name, layers); }
    void linetype(std::wstring_view name) {
        if (!isBuiltInLinetype(name)) record(KorTableKind::kLinetype, name, linetypes);
    }
    void style(std::wstring_view name) { record(KorTableKind::kTextStyle, name, textStyles); }
    void app(const std::wstring& name) {
        if (std::none_of(apps.begin(), apps.end(), [&](const std::wstring& a) { return upperName(a) == upperName(name); }))
            apps.push_back(name);
    }
    void block(AcDbObjectId id) {
        // The id is marked before the contents are read, so a definition reached again, by a
        // second reference or from within itself, ends here instead of recursing.
        if (id.isNull() || !m_blocks.insert(id).second) return;
        AcDbObjectPointer<AcDbBlockTableRecord> btr(id, AcDb::kForRead);
        if (!btr || btr->isLayout()) return;
        Block def;
        def.name = btr->name();
        def.origin = btr->origin();
        // Only the two lowest bits are carried over: 6 becomes 2.
        def.flags = btr->blockFlags() & 3;
        const AcDbObjectIdArray ids = btr->entityIds();
        // The ids are already copied out, so the definition need not stay open while nested ones
        // are read.
        btr.close();
        for (const AcDbObjectId& eid : ids) {
            AcDbObjectPointer<AcDbEntity> ent(eid, AcDb::kForRead);
            if (!ent) continue;
            entity(ent.object());  // nested definitions are collected first
            if (AcDbEntity* copy = cloneEntity(ent.object())) def.entities.emplace_back(copy);
        }
        // Added after its contents were walked, so inner definitions come first: if A contains B,
        // the list is B, A. pasteInto relies on this order.
        blocks.push_back(std::move(def));
    }

    AcDbDatabase* m_db;
    std::unordered_set<std::wstring> m_seen;
    std::unordered_set<AcDbObjectId> m_blocks;
};

// Points a pasted block reference at the definition of its name in db.
void bindBlock(AcDbDatabase* db, AcDbEntity* ent) {
    AcDbBlockReference* ref = AcDbBlockReference::cast(ent);
    if (!ref) return;
    const AcDbObjectId id = db->findRecord(KorTableKind::kBlock, ref->blockName());
    if (!id.isNull()) ref->setBlockTableRecord(id);
}

}  // namespace

Clipboard& Clipboard::get() {
    // Built on the first call and then shared by all commands, which is how a copy reaches another
    // drawing.
    static Clipboard clipboard;
    return clipboard;
}

void Clipboard::clear() {
    m_entities.clear();
    m_sources.clear();
    m_groups.clear();
    m_layers.clear();
    m_linetypes.clear();
    m_textStyles.clear();
    m_blocks.clear();
    m_apps.clear();
    m_base = AcGePoint3d::kOrigin;
}

// Replaces the clipboard's contents with clones of the given entities. Those that cannot be moved
// are listed in left.
Acad::ErrorStatus Clipboard::copyFrom(AcDbDatabase* db, const AcDbObjectIdArray& ids, AcDbObjectIdArray& left) {
    if (!db) return Acad::eNoDatabase;
    // The old contents go before the new ones are known to be usable, so a copy that takes nothing
    // leaves the clipboard empty. A null database returns earlier and keeps them.
    clear();
    Needs needs(db);
    AcDbObjectIdArray sources;
    AcDbExtents extents;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        if (!ent) continue;
        // Pasting moves the copy: one that cannot move would be lost there.
        const std::unique_ptr<AcDbEntity> probe(cloneEntity(ent.object()));
        if (!probe || probe->transformBy(AcGeMatrix3d::translation(AcGeVector3d::kXAxis)) != Acad::eOk) {
            left.append(id);
            continue;
        }
        // A second clone, because the probe has been moved by one unit and the clipboard must hold
        // the original position.
        AcDbEntity* copy = cloneEntity(ent.object());
        if (!copy) continue;
        AcDbExtents e;
        if (ent->getGeomExtents(e) == Acad::eOk && e.isValid()) extents.addExt(e);
        needs.entity(ent.object());
        m_entities.emplace_back(copy);
        m_sources.push_back(korCopiedHandles(ent.object()));
        // m_entities, m_sources and sources grow together. The group plans made from sources can
        // therefore be used as indices into m_entities.
        sources.append(id);
    }
    if (m_entities.empty()) return Acad::eInvalidInput;
    m_groups = groupsAmong(db, sources);
    m_layers = std::move(needs.layers);
    m_linetypes = std::move(needs.linetypes);
    m_textStyles = std::move(needs.textStyles);
    m_apps = std::move(needs.apps);
    for (Needs::Block& b : needs.blocks) m_blocks.push_back({b.name, b.origin, b.flags, std::move(b.entities)});
    // The lower left corner of everything copied becomes the point that lands on the insertion
    // point; without valid extents it is the origin.
    m_base = extents.isValid() ? extents.minPoint() : AcGePoint3d::kOrigin;
    return Acad::eOk;
}

// Adds the missing records and definitions, then the entities. The clipboard is const and
// everything added is a fresh object, so the same contents can be pasted again and again.
Acad::ErrorStatus Clipboard::pasteInto(AcDbDatabase* db, const AcGePoint3d& insertion, CopyResult& result) const {
    if (!db) return Acad::eNoDatabase;
    if (m_entities.empty()) return Acad::eInvalidInput;

    // Applications come first, because the records, definitions and entities added below may carry
    // extended data that names them.
    for (const std::wstring& app : m_apps) {
        if (!db->findRecord(KorTableKind::kRegApp, app).isNull()) continue;
        auto* rec = new AcDbRegAppTableRecord();
        if (rec->setName(app.c_str()) != Acad::eOk) {
            delete rec;
            continue;
        }
        addRecord(db, KorTableKind::kRegApp, rec);
    }
    auto addMissing = [db](KorTableKind kind, const std::vector<std::unique_ptr<AcDbSymbolTableRecord>>& recs) {
        for (const auto& r : recs) {
            // A record of the same name in the target wins, so pasted entities take on that
            // drawing's layer or style settings.
            if (!db->findRecord(kind, r->name()).isNull()) continue;
            if (auto* copy = AcDbSymbolTableRecord::cast(r->clone())) addRecord(db, kind, copy);
        }
    };
    // Linetypes go in ahead of the layers that name them.
    addMissing(KorTableKind::kLinetype, m_linetypes);
    addMissing(KorTableKind::kLayer, m_layers);
    addMissing(KorTableKind::kTextStyle, m_textStyles);

    for (const BlockDefinition& b : m_blocks) {
        // An existing definition is kept as well: pasted references to that name then show the
        // target's version of the block.
        if (!db->findRecord(KorTableKind::kBlock, b.name).isNull()) continue;
        auto* btr = new AcDbBlockTableRecord();
        if (btr->setName(b.name.c_str()) != Acad::eOk) {
            delete btr;
            continue;
        }
        btr->setOrigin(b.origin);
        btr->setBlockFlags(b.flags);
        AcDbBlockTable* table = nullptr;
        if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) {
            delete btr;
            return Acad::eNoDatabase;
        }
        AcDbObjectId btrId;
        // The definition joins the table before it gets its entities. From here the table owns it,
        // so it is closed at the end, not deleted.
        const Acad::ErrorStatus es = table->add(btrId, btr);
        table->close();
        if (es != Acad::eOk) {
            delete btr;
            continue;
        }
        for (const auto& e : b.entities) {
            AcDbEntity* copy = cloneEntity(e.get());
            if (!copy) continue;
            // Finds the nested definition because inner blocks precede the outer ones in m_blocks
            // and are already in the table.
            bindBlock(db, copy);
            AcDbObjectId eid;
            if (btr->appendAcDbEntity(eid, copy) == Acad::eOk) copy->close();
            else delete copy;
        }
        btr->close();
    }

    // Carries the base to the insertion point: from base (10, 20, 0) to insertion (100, 50, 0)
    // each entity moves by (90, 30, 0).
    const AcGeMatrix3d move = AcGeMatrix3d::translation(insertion - m_base);
    std::vector<PendingCopy> copies;
    std::vector<int> copyIndex(m_entities.size(), -1);  // clipboard entity -> its place in copies
    for (size_t i = 0; i < m_entities.size(); ++i) {
        AcDbEntity* copy = cloneEntity(m_entities[i].get());
        if (!copy) continue;
        bindBlock(db, copy);
        if (copy->transformBy(move) != Acad::eOk) {
            delete copy;
            continue;
        }
        // A failed entity leaves no gap in copies, so later places shift. With three entities of
        // which the second fails, copyIndex is 0, -1, 1.
        copyIndex[i] = static_cast<int>(copies.size());
        // The handles are those of the objects first copied, because the clones still refer to
        // each other by them.
        copies.push_back({copy, m_sources[i]});
    }
    std::vector<CopiedGroup> groups;
    for (const CopiedGroup& g : m_groups) {
        CopiedGroup plan{g.source, g.description, g.selectable, {}};
        for (const int m : g.members)
            if (copyIndex[static_cast<size_t>(m)] >= 0) plan.members.push_back(copyIndex[static_cast<size_t>(m)]);
        // Continuing that example, a group of entities 0 and 2 becomes places 0 and 1, while a
        // group of 1 and 2 loses a member and is dropped.
        if (plan.members.size() == g.members.size()) groups.push_back(std::move(plan));
    }
    std::vector<AcDbObjectId> placed;
    const Acad::ErrorStatus es = placeCopies(db, std::move(copies), groups, placed, result.groups);
    // Records and definitions added before this point stay in the drawing when placing the
    // entities fails.
    if (es != Acad::eOk) return es;
    for (const AcDbObjectId& id : placed)
        if (!id.isNull()) result.copies.append(id);
    return Acad::eOk;
}

}  // namespace korcmd
