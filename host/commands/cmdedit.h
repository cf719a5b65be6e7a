// The database side of the host's editing commands: moving, copying,
// erasing and exploding entities, grip stretching, and the process-wide
// clipboard of COPYCLIP and PASTECLIP. The command bodies (cmdmodify.cpp,
// cmdclip.cpp) ask for their input and call these; the functions here only touch the
// drawing, so that tests and benchmarks can call them directly.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "host/db/dbtables.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AcDbDatabase;

namespace korcmd {

// Applies the transform to each entity (open for write, transformBy,
// close: one change notification and one spatial index update each).
// Returns the number of entities that took it; the others (erased, open
// elsewhere, refusing the transform) are left unchanged.
int transformEntities(const AcDbObjectIdArray& ids, const AcGeMatrix3d& xform);

// What a copy made: the new entities in the order of their sources, the
// map from each source to its copy, and the groups made for them.
struct CopyResult {
    AcDbObjectIdArray copies;
    std::unordered_map<AcDbObjectId, AcDbObjectId> copyOf;
    AcDbObjectIdArray groups;
};

// A group to remake of copies: the source group's handle, its description
// and selectability, and its members as places in the list of copies.
struct CopiedGroup {
    AcDbHandle source;
    std::wstring description;
    bool selectable = true;
    std::vector<int> members;
};

// Copies the entities into model space of their own database, each placed
// by the transform, appended in the order given (callers pass the drawing's
// entity order). A copy keeps its source's properties and extended data.
// A group whose live members are all among the sources is copied as an
// unnamed group of the copies, in the same member order. A handle in a
// copy's extended data that names an object copied too (an entity, an
// attribute or vertex of one, a group) names that object's copy; the
// others stay.
Acad::ErrorStatus copyEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, const AcGeMatrix3d& xform,
                               CopyResult& result);

// Erases each entity (or other object: the groups COPY made); returns how
// many were erased. The
// one way the host's commands erase: inside a command the reactors hear of
// each erasure when the command has ended (after its end reactors), so
// that ERASE, EXPLODE, CUTCLIP and the undoing of what a command drew all
// reach a reactor that suspended itself while the command ran; outside a
// command at once.
int eraseEntities(const AcDbObjectIdArray& ids);

// Explodes each entity into its pieces, appended to model space after
// everything else, and erases the entity (as eraseEntities does). Entities that do not explode
// (lines, texts ...) are listed in notExploded and stay as they are.
Acad::ErrorStatus explodeEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, AcDbObjectIdArray& pieces,
                                  AcDbObjectIdArray& notExploded);

// Grip editing: the grips of the entities that lie at a point.
struct GripHit {
    AcDbObjectId entity;
    AcDbIntArray indices;  // the entity's grips at that point
};
// The grip of the entities nearest to the picked point, within tolerance
// (XY distance); every grip of every entity at that same place (within
// 1e-9 of it) is hit, as coincident grips move together. Empty when no grip
// is near enough; gripPoint is then left unchanged.
std::vector<GripHit> findGrips(const AcDbObjectIdArray& ids, const AcGePoint3d& pick, double tolerance,
                               AcGePoint3d& gripPoint);
// Moves the hit grips by the offset; returns how many entities changed.
int stretchGrips(const std::vector<GripHit>& hits, const AcGeVector3d& offset);

// The process-wide clipboard: copies of entities outside any database,
// with the groups they formed and the symbol records and block definitions
// they need, so that they paste into any drawing, an empty one included.
class Clipboard {
public:
    static Clipboard& get();

    // Replaces the contents with copies of the entities of db (a group all
    // of whose members are copied is kept with them). The base point is the
    // lower-left corner of their extents.
    Acad::ErrorStatus copyFrom(AcDbDatabase* db, const AcDbObjectIdArray& ids);
    bool isEmpty() const { return m_entities.empty(); }
    int size() const { return static_cast<int>(m_entities.size()); }
    AcGePoint3d basePoint() const { return m_base; }
    void clear();

    // Pastes a fresh copy of the contents into model space of db, moved by
    // (insertion - base point); the layers, linetypes, text styles,
    // applications and block definitions the copies use are added to db
    // when it lacks them. Handles in the copies' extended data that name an
    // object copied with them name its new copy, as with copyEntities.
    Acad::ErrorStatus pasteInto(AcDbDatabase* db, const AcGePoint3d& insertion, CopyResult& result) const;

private:
    struct BlockDefinition {
        std::wstring name;
        AcGePoint3d origin;
        int flags = 0;
        std::vector<std::unique_ptr<AcDbEntity>> entities;
    };
    std::vector<std::unique_ptr<AcDbEntity>> m_entities;
    std::vector<std::vector<AcDbHandle>> m_sources;  // per entity, what it was copied from
    std::vector<CopiedGroup> m_groups;               // members index m_entities
    std::vector<std::unique_ptr<AcDbSymbolTableRecord>> m_layers, m_linetypes, m_textStyles;
    std::vector<BlockDefinition> m_blocks;  // nested definitions before the blocks using them
    std::vector<std::wstring> m_apps;
    AcGePoint3d m_base;
};

// The applications named by an object's extended data, in order.
std::vector<std::wstring> xdataApplications(const AcDbObject* obj);

}  // namespace korcmd
