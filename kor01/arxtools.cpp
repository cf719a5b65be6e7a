// The maker's drawing tools, built on the host's database and editor.
#include "kor01/arxtools.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/dxf/dxffile.h"
#include "host/ed/edget.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

// Turns ids, names, picks and files into opened objects, new drawing entities and plain arrays by
// calling the host's database and editor functions. The two globals here carry no state between
// calls: results go out through return values and reference parameters, and changes land in the
// database. A null database argument means the working drawing. Helpers in the unnamed namespaces
// do the filtering, arc arithmetic and copying between databases, and some of them call back
// through GUARXTOOLS. Ownership follows one pattern: a new object is deleted here while no
// container has accepted it, and is closed, not deleted, once one has.
VQArxTools GUARXTOOLS;
qmtools GUTools;

namespace {

// Callers still test the result, because the working database can itself be null.
AcDbDatabase* databaseOr(AcDbDatabase* db) { return db ? db : acdbHostApplicationServices()->workingDatabase(); }

// The table that holds records of this class; false for classes without one.
bool tableKindOf(const AcRxClass* recordClass, KorTableKind& kind) {
    // On false, kind is left unwritten. Callers that declare it without a value must return before
    // reading it.
    if (!recordClass) return false;
    const struct {
        const AcRxClass* cls;
        KorTableKind kind;
    } kinds[] = {
        {AcDbBlockTableRecord::desc(), KorTableKind::kBlock},
        {AcDbLayerTableRecord::desc(), KorTableKind::kLayer},
        {AcDbLinetypeTableRecord::desc(), KorTableKind::kLinetype},
        {AcDbTextStyleTableRecord::desc(), KorTableKind::kTextStyle},
        {AcDbRegAppTableRecord::desc(), KorTableKind::kRegApp},
    };
    // The match uses isDerivedFrom, so a class derived from one of these record classes finds the
    // same table.
    for (const auto& k : kinds)
        if (recordClass->isDerivedFrom(k.cls)) {
            kind = k.kind;
            return true;
        }
    return false;
}

// Whether the entity passes a selection filter, judged by the host's own
// filter: the entity is offered as the previous selection, which is then
// put back as it was.
bool passesFilter(AcDbObjectId id, const resbuf* filter) {
    if (!filter) return true;
    // The filter test replaces the editor's previous selection, which the user can call up as "P".
    // It is therefore saved here and restored on the one path out below, whether or not the entity
    // passes.
    const AcDbObjectIdArray previous = korEdPreviousSelection();
    korEdSetPreviousSelection(AcDbObjectIdArray{id});
    ads_name ss = {0, 0};
    const bool passes = acedSSGet(L"P", nullptr, nullptr, filter, ss) == RTNORM;
    // A set exists to be freed only when the selection succeeded.
    if (passes) acedSSFree(ss);
    korEdSetPreviousSelection(previous);
    return passes;
}

// The bulge and both widths describe the segment that starts at this vertex, not the one that
// arrives at it. The last vertex's values therefore matter only for the closing segment of a
// closed polyline.
struct PlineVertex {
    AcGePoint2d pt;
    double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
};

std::vector<PlineVertex> verticesOf(const AcDbPolyline* pline) {
    // This is a detached copy, so a caller can overwrite the polyline's vertices while still
    // reading the old values.
    std::vector<PlineVertex> out(pline->numVerts());
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        pline->getPointAt(i, out[i].pt);
        pline->getBulgeAt(i, out[i].bulge);
        pline->getWidthsAt(i, out[i].startWidth, out[i].endWidth);
    }
    return out;
}

// The point at a fraction of the way along one segment (a line, or an arc
// of the bulge's included angle), in the polyline's own plane.
AcGePoint2d pointOnSegment(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double fraction) {
    if (bulge == 0.0) return a + (b - a) * fraction;
    // A bulge is the tangent of a quarter of the included angle, positive for a counterclockwise
    // arc. With a = (0,0), b = (2,0), bulge 1 and fraction 0.5, the angle is pi, the centre falls
    // on the chord's midpoint (1,0), and turning a by pi/2 around it gives (1,-1).
    const double angle = 4.0 * std::atan(bulge);
    const AcGeVector2d chord = b - a;
    const double length = std::hypot(chord.x, chord.y);
    // Coinciding ends have no chord direction, and the division by length below would fail to give
    // numbers.
    if (length == 0.0) return a;
    const AcGeVector2d left(-chord.y / length, chord.x / length);
    // The signed tangent puts the centre on the correct side of the chord. It is left of a to b
    // for a bulge between 0 and 1. The tangent turns negative for a negative bulge above -1, and
    // also past a half circle (bulge above 1), which moves the centre to the right.
    const AcGePoint2d center = a + chord * 0.5 + left * ((length / 2.0) / std::tan(angle / 2.0));
    AcGePoint2d p = a;
    return p.rotateBy(angle * fraction, center);
}

// The parameter of a point on the polyline; false when it is not on it.
bool paramOf(const AcDbPolyline* pline, const AcGePoint3d& point, double& param) {
    return pline->getParamAtPoint(point, param) == Acad::eOk;
}

// "C:\lib\template.dwg" as this machine names it: separators turned, and
// the DXF of the same name in place of a DWG.
std::string localDrawingPath(const wchar_t* path) {
    std::wstring p = path ? path : L"";
    for (wchar_t& c : p)
        if (c == L'\\') c = L'/';
    // The length check keeps substr in range for short names. The extension is compared in lower
    // case, so "C:\lib\A.DWG" becomes "C:/lib/A.dxf"; other extensions are left alone.
    if (p.size() >= 4) {
        std::wstring ext = p.substr(p.size() - 4);
        for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
        if (ext == L".dwg") p.replace(p.size() - 4, 4, L".dxf");
    }
    return korWideToUtf8(p);
}

// Copies the records of one table that the target lacks (by name).
void copyMissingRecords(AcDbDatabase* from, AcDbDatabase* to, KorTableKind kind) {
    AcDbSymbolTable* src = nullptr;
    if (acdbOpenObject(src, from->tableId(kind), AcDb::kForRead) != Acad::eOk) return;
    // The ids are taken first so that the source table is closed again before any record is opened
    // or cloned.
    const AcDbObjectIdArray ids = src->recordIds();
    src->close();
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbSymbolTableRecord> rec(id, AcDb::kForRead);
        // A record the target already has under this name wins and is not changed, even if its
        // properties differ from the source's.
        if (!rec || !to->findRecord(kind, rec->name()).isNull()) continue;
        auto* copy = static_cast<AcDbSymbolTableRecord*>(rec->clone());
        AcDbObjectId newId;
        // The table closes the record it took.
        if (copy && to->appendRecord(kind, copy, newId) != Acad::eOk) delete copy;
    }
}

// Copies the live entities of a source block into a target block (open for
// write); block references are pointed at the target's definitions.
void copyEntities(AcDbObjectId srcBlockId, AcDbBlockTableRecord* target,
                  const std::map<std::wstring, AcDbObjectId>& targetBlocks) {
    AcDbObjectPointer<AcDbBlockTableRecord> src(srcBlockId, AcDb::kForRead);
    if (!src) return;
    // As with the symbol tables, the id list lets the source block be closed before its entities
    // are opened one by one.
    const AcDbObjectIdArray ids = src->entityIds();
    src.close();
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        if (!ent) continue;
        auto* copy = static_cast<AcDbEntity*>(ent->clone());
        if (!copy) continue;
        if (auto* ref = AcDbBlockReference::cast(copy)) {
            const AcDbBlockReference* original = AcDbBlockReference::cast(ent.object());
            CString name;
            AcDbObjectId targetBlock;
            // A cloned reference still carries a block id of the source database, which means
            // nothing in the target. The name links the two: source id to name, then name to
            // target id through the map.
            if (GUARXTOOLS.symbolIdToName(original->blockTableRecord(), name) == Acad::eOk) {
                const auto it = targetBlocks.find(name.str());
                if (it != targetBlocks.end()) targetBlock = it->second;
            }
            // A reference whose definition was not brought over, such as one to an external
            // reference that InsertDwgFile skips, is left out instead of being added without a
            // valid block.
            if (targetBlock.isNull()) {
                delete copy;
                continue;
            }
            ref->setBlockTableRecord(targetBlock);
        }
        AcDbObjectId newId;
        // Until the append succeeds the copy belongs to this function and must be deleted.
        // Afterwards the database owns it and it may only be closed.
        if (target->appendAcDbEntity(newId, copy) != Acad::eOk) {
            delete copy;
            continue;
        }
        copy->close();
    }
}

// A new, empty block definition named name in db's block table.
Acad::ErrorStatus addBlockDefinition(AcDbDatabase* db, const std::wstring& name, const AcGePoint3d& origin,
                                     int flags, AcDbObjectId& id) {
    AcDbBlockTable* table = nullptr;
    if (const Acad::ErrorStatus es = db->getBlockTable(table, AcDb::kForWrite); es != Acad::eOk) return es;
    auto* rec = new AcDbBlockTableRecord;
    Acad::ErrorStatus es = rec->setName(name.c_str());
    if (es == Acad::eOk) es = table->add(id, rec);
    // The table is closed before the status is checked, so it is not left open for write on the
    // failure path.
    table->close();
    if (es != Acad::eOk) {
        delete rec;
        return es;
    }
    // The record stays open after it is added, so the origin and flags can still be set. It must
    // be closed before anyone else opens it, as InsertDwgFile does when filling the block.
    rec->setOrigin(origin);
    rec->setBlockFlags(flags);
    rec->close();
    return Acad::eOk;
}

}  // namespace

// ---------------------------------------------------------------- opening
AcDbEntity* VQArxTools::openAcDbEntity(AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, mode, openErased) != Acad::eOk) return nullptr;
    return ent;
}

AcDbEntity* VQArxTools::openAcDbEntity(const ads_name name, AcDb::OpenMode mode, bool openErased) {
    AcDbObjectId id;
    // The entity name is first resolved to an id, then the overload above does the opening, so
    // both fail with null in the same way.
    if (!name || acdbGetObjectId(id, name) != Acad::eOk) return nullptr;
    return openAcDbEntity(id, mode, openErased);
}

AcDbObject* VQArxTools::openAcDbObject(AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    AcDbObject* obj = nullptr;
    if (acdbOpenAcDbObject(obj, id, mode, openErased) != Acad::eOk) return nullptr;
    return obj;
}

// ---------------------------------------------------------------- selection
int VQArxTools::ss2Array(const ads_name ss, AcDbObjectIdArray& ids) {
    long length = 0;
    // If the set has no readable length, ids is left as it was. The array is appended to, not
    // cleared, so the return value can be smaller than its length.
    if (acedSSLength(ss, &length) != RTNORM) return 0;
    int added = 0;
    for (long i = 0; i < length; ++i) {
        ads_name ent = {0, 0};
        AcDbObjectId id;
        // Members that no longer resolve to an id are skipped and not counted, so array positions
        // need not match positions in the set.
        if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) {
            ids.append(id);
            ++added;
        }
    }
    return added;
}

int VQArxTools::Array2ss(const AcDbObjectIdArray& ids, ads_name ss) {
    int added = 0;
    for (const AcDbObjectId& id : ids) {
        ads_name ent = {0, 0};
        if (acdbGetAdsName(ent, id) != Acad::eOk) continue;
        // The same set is passed as source and result, so it grows in place and the caller's ss
        // stays the one to free.
        if (acedSSAdd(ent, ss, ss) == RTNORM) ++added;
    }
    return added;
}

AcDbObjectIdArray VQArxTools::SelectObjects(const resbuf* filter, const wchar_t* prompt) {
    AcDbObjectIdArray ids;
    // The prompt goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    if (prompt && *prompt) acutPrintf(L"%s", prompt);
    ads_name ss = {0, 0};
    if (acedSSGet(nullptr, nullptr, nullptr, filter, ss) != RTNORM) return ids;
    ss2Array(ss, ids);
    // The ids outlive the set, which must be released here because nobody outside ever sees it.
    acedSSFree(ss);
    return ids;
}

namespace {

// The entity under the point that the filter takes, or null.
AcDbObjectId filteredPickAt(const ads_point pt, const resbuf* filter) {
    ads_name ss = {0, 0};
    if (acedSSGet(nullptr, pt, nullptr, filter, ss) != RTNORM) return AcDbObjectId::kNull;
    AcDbObjectId id;
    ads_name ent = {0, 0};
    // Only the first member of the set is considered. If it cannot be resolved, id is reset to
    // null, and the set is still freed below.
    if (acedSSName(ss, 0, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) id = AcDbObjectId::kNull;
    acedSSFree(ss);
    return id;
}

}  // namespace

AcDbObjectId VQArxTools::SelectObject(const resbuf* filter, const wchar_t* prompt, AcGePoint3d& pickPoint) {
    // A pick that yields nothing acceptable leads to another prompt. The loop ends with an
    // accepted entity, or with null as soon as acedEntSel returns anything but RTNORM or the
    // picked name has no id.
    for (;;) {
        ads_name ent = {0, 0};
        ads_point pt = {0.0, 0.0, 0.0};
        if (acedEntSel(prompt, ent, pt) != RTNORM) return AcDbObjectId::kNull;
        AcDbObjectId id;
        if (acdbGetObjectId(id, ent) != Acad::eOk) return AcDbObjectId::kNull;
        // The entity on top may not be what is asked for (a label lying over
        // its cable): then the one under the pick that the filter takes.
        if (!passesFilter(id, filter)) {
            id = filteredPickAt(pt, filter);
            // The replacement found by point goes through the same filter test as a direct pick,
            // so both routes to an accepted id meet the same condition.
            if (!id.isNull() && !passesFilter(id, filter)) id = AcDbObjectId::kNull;
        }
        if (!id.isNull()) {
            // This is the only write to pickPoint, which keeps the caller's value intact on each
            // null return.
            pickPoint = AcGePoint3d(pt[0], pt[1], pt[2]);
            return id;
        }
    }
}

// ---------------------------------------------------------------- adding and erasing
Acad::ErrorStatus VQArxTools::addNewLayer(const wchar_t* name, AcDbDatabase* db) {
    db = databaseOr(db);
    if (!db || !name) return Acad::eNoDatabase;
    // An existing layer is accepted as it is, with no change to its properties, which makes
    // repeated calls harmless.
    if (!db->findRecord(KorTableKind::kLayer, name).isNull()) return Acad::eOk;
    AcDbLayerTable* table = nullptr;
    if (const Acad::ErrorStatus es = db->getLayerTable(table, AcDb::kForWrite); es != Acad::eOk) return es;
    auto* rec = new AcDbLayerTableRecord;
    Acad::ErrorStatus es = rec->setName(name);
    AcDbObjectId id;
    if (es == Acad::eOk) es = table->add(id, rec);
    table->close();
    // A record the table did not accept has no other owner and is deleted here.
    if (es != Acad::eOk) {
        delete rec;
        return es;
    }
    rec->close();
    return Acad::eOk;
}

AcDbObjectId VQArxTools::addToModelSpace(AcDbEntity* entity, bool closeIt, AcDbDatabase* db) {
    db = databaseOr(db);
    if (!db || !entity) return AcDbObjectId::kNull;
    AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
    if (!space) return AcDbObjectId::kNull;
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, entity) != Acad::eOk) return AcDbObjectId::kNull;
    // Model space is closed at once, so a caller that keeps the entity open can go on adding
    // others.
    space.close();
    // Without closeIt the entity remains open after the append, and the caller must close it
    // before it can be opened again elsewhere.
    if (closeIt) entity->close();
    return id;
}

AcDbObjectId VQArxTools::MakePolyline(const AcGePoint3dArray& points) {
    if (points.length() < 2) return AcDbObjectId::kNull;
    auto* pline = new AcDbPolyline(static_cast<unsigned int>(points.length()));
    for (int i = 0; i < points.length(); ++i)
        pline->addVertexAt(static_cast<unsigned int>(i), points[i].convert2d());
    // A lightweight polyline is flat, so the first point's z serves for the whole. Points (0,0,5)
    // and (10,0,7) both end up at elevation 5.
    pline->setElevation(points[0].z);
    const AcDbObjectId id = addToModelSpace(pline, true);
    // A null id means that model space did not take the polyline, so it still belongs to this
    // method. On success it is already closed and must not be touched.
    if (id.isNull()) delete pline;
    return id;
}

int VQArxTools::eraseEntitys(const AcDbObjectIdArray& ids) {
    int erased = 0;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* ent = openAcDbEntity(id, AcDb::kForWrite);
        if (!ent) continue;
        if (ent->erase() == Acad::eOk) ++erased;
        // An entity is closed even when its erase fails; otherwise it would stay open for write.
        ent->close();
    }
    return erased;
}

// ---------------------------------------------------------------- symbol tables
Acad::ErrorStatus VQArxTools::nameToSymbolId(const AcRxClass* recordClass, const wchar_t* name, AcDbObjectId& id,
                                             AcDbDatabase* db) {
    db = databaseOr(db);
    KorTableKind kind;
    if (!db) return Acad::eNoDatabase;
    if (!name || !tableKindOf(recordClass, kind)) return Acad::eInvalidInput;
    // The id parameter is written only after a hit, so on any error the caller's value survives.
    const AcDbObjectId found = db->findRecord(kind, name);
    if (found.isNull()) return Acad::eKeyNotFound;
    id = found;
    return Acad::eOk;
}

Acad::ErrorStatus VQArxTools::symbolIdToName(AcDbObjectId id, CString& name) {
    AcDbSymbolTableRecord* rec = nullptr;
    if (const Acad::ErrorStatus es = acdbOpenObject(rec, id, AcDb::kForRead); es != Acad::eOk) return es;
    name = rec->name();
    rec->close();
    return Acad::eOk;
}

Acad::ErrorStatus VQArxTools::collectSymbolIds(const AcRxClass* recordClass, AcDbObjectIdArray& ids,
                                               AcDbDatabase* db) {
    db = databaseOr(db);
    KorTableKind kind;
    if (!db) return Acad::eNoDatabase;
    if (!tableKindOf(recordClass, kind)) return Acad::eInvalidInput;
    AcDbSymbolTable* table = nullptr;
    if (const Acad::ErrorStatus es = acdbOpenObject(table, db->tableId(kind), AcDb::kForRead); es != Acad::eOk)
        return es;
    for (const AcDbObjectId& id : table->recordIds())
        if (id.isValid()) ids.append(id);
    table->close();
    return Acad::eOk;
}

AcDbObjectId VQArxTools::CreateGroup(const AcDbObjectIdArray& ids) {
    if (ids.isEmpty()) return AcDbObjectId::kNull;
    // The group goes into the database of the first entity, which need not be the working drawing.
    // This is why an empty array has to be turned away first.
    return korAddUnnamedGroup(ids[0].database(), L"", true, ids);
}

// ---------------------------------------------------------------- blocks
Acad::ErrorStatus VQArxTools::makeAttributes(AcDbObjectId blockDefId, AcDbBlockReference* blockRef,
                                             const AcGeMatrix3d& translation, const AcGeMatrix3d& scaling,
                                             const AcGeMatrix3d& rotation) {
    if (!blockRef) return Acad::eNullEntityPointer;
    AcDbObjectPointer<AcDbBlockTableRecord> def(blockDefId, AcDb::kForRead);
    if (!def) return def.openStatus();
    // Matrices apply from right to left, starting with the shift of the base point to the origin.
    // With base point (5,5), a 90 degree rotation, scale 2 and a translation by (100,50), a
    // definition point (7,5) goes to (2,0), (0,2), (0,4) and finally (100,54).
    const AcGeMatrix3d place = translation * scaling * rotation *
                               AcGeMatrix3d::translation(AcGePoint3d::kOrigin - def->origin());
    const AcDbObjectIdArray ids = def->entityIds();
    def.close();
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbAttributeDefinition> attDef(id, AcDb::kForRead);
        // Opening through a pointer of the attribute definition type fails for other entities, so
        // this test also passes over the block's lines, arcs and the like.
        if (!attDef || attDef->isConstant()) continue;
        auto* att = new AcDbAttribute;
        if (att->setAttributeFromBlock(attDef.object(), place) != Acad::eOk ||
            blockRef->appendAttribute(att) != Acad::eOk) {
            // The attribute is still unowned whichever of the two steps failed. The remaining
            // definitions are still handled, and the method returns eOk even if some were skipped.
            delete att;
            continue;
        }
        att->close();
    }
    return Acad::eOk;
}

Acad::ErrorStatus VQArxTools::InsertDwgFile(const wchar_t* path, const wchar_t* blockName, AcDbObjectId& blockId,
                                            AcDbDatabase* db) {
    db = databaseOr(db);
    if (!db) return Acad::eNoDatabase;
    if (!path || !blockName || !korIsValidSymbolName(blockName)) return Acad::eInvalidInput;
    const AcDbObjectId existing = db->findRecord(KorTableKind::kBlock, blockName);
    if (!existing.isNull()) {
        // The existing definition's id is handed back along with the error, so a caller can treat
        // eDuplicateRecordName as "already there" and use the id. The file is not read in that
        // case.
        blockId = existing;
        return Acad::eDuplicateRecordName;
    }
    AcDbDatabase source(false);
    // Nothing has been added to db up to this point, so a file that cannot be read leaves the
    // drawing unchanged.
    if (const Acad::ErrorStatus es = korReadDxf(&source, localDrawingPath(path), nullptr); es != Acad::eOk)
        return es;

    for (KorTableKind kind : {KorTableKind::kLinetype, KorTableKind::kTextStyle, KorTableKind::kLayer,
                              KorTableKind::kRegApp})
        copyMissingRecords(&source, db, kind);

    // The file's block definitions come first, so that references inside
    // any of them find their definition; those the drawing has are kept.
    std::map<std::wstring, AcDbObjectId> targetBlocks;
    // Filling waits until all names are in targetBlocks. If block A contains a reference to block
    // B and A comes first in the table, copying A at once would drop that reference.
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> toFill;  // source block, new block
    AcDbObjectIdArray sourceBlocks;
    collectSymbolIds(AcDbBlockTableRecord::desc(), sourceBlocks, &source);
    for (const AcDbObjectId& srcId : sourceBlocks) {
        AcDbObjectPointer<AcDbBlockTableRecord> rec(srcId, AcDb::kForRead);
        // Layout blocks are not copied as definitions; the file's model space is handled
        // separately below as the content of the new block.
        if (!rec || rec->isLayout() || rec->isFromExternalReference()) continue;
        const std::wstring name = rec->name();
        const AcDbObjectId have = db->findRecord(KorTableKind::kBlock, name);
        if (!have.isNull()) {
            // References to this name will use the drawing's own definition. The pair is not added
            // to toFill, so the existing block receives no second set of entities.
            targetBlocks[name] = have;
            continue;
        }
        AcDbObjectId newId;
        // Only the two lowest flag bits are carried over, so a value of 6 arrives as 2.
        if (addBlockDefinition(db, name, rec->origin(), rec->blockFlags() & 3, newId) != Acad::eOk) continue;
        targetBlocks[name] = newId;
        toFill.emplace_back(srcId, newId);
    }
    AcDbObjectId newBlock;
    if (const Acad::ErrorStatus es = addBlockDefinition(db, blockName, AcGePoint3d::kOrigin, 0, newBlock);
        es != Acad::eOk)
        return es;
    // The file's model space becomes the body of the requested block, whose base point is the
    // origin, so the file's coordinates are kept relative to the insertion point.
    toFill.emplace_back(source.modelSpaceId(), newBlock);
    for (const auto& [srcId, dstId] : toFill) {
        AcDbObjectPointer<AcDbBlockTableRecord> dst(dstId, AcDb::kForWrite);
        if (dst) copyEntities(srcId, dst.object(), targetBlocks);
    }
    blockId = newBlock;
    return Acad::eOk;
}

int VQArxTools::GetBlockReferenceExtent(const AcDbBlockReference* blockRef, AcDbExtents& extents) {
    if (!blockRef) return 0;
    // The result is built in a local so that extents changes only on success.
    AcDbExtents found;
    if (blockRef->getGeomExtents(found) != Acad::eOk || !found.isValid()) return 0;
    extents = found;
    return 1;
}

int VQArxTools::GetBlockReferenceExtent(AcDbObjectId blockRefId, AcDbExtents& extents) {
    AcDbObjectPointer<AcDbBlockReference> ref(blockRefId, AcDb::kForRead);
    return ref ? GetBlockReferenceExtent(ref.object(), extents) : 0;
}

int VQArxTools::GetssExtend(const AcDbObjectIdArray& ids, AcGePoint3d& lowerLeft, AcGePoint3d& upperRight) {
    // The box starts out invalid and becomes valid with the first entity that has extents.
    // Entities that cannot be opened or measured are passed over; if none remains, 0 is returned
    // and both corners are untouched.
    AcDbExtents all;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        AcDbExtents e;
        if (ent && ent->getGeomExtents(e) == Acad::eOk && e.isValid()) all.addExt(e);
    }
    if (!all.isValid()) return 0;
    lowerLeft = all.minPoint();
    upperRight = all.maxPoint();
    return 1;
}

// ---------------------------------------------------------------- polylines
int VQArxTools::collectVertices(const AcDbPolyline* pline, AcGePoint3dArray& points) {
    if (!pline) return 0;
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        AcGePoint3d p;
        pline->getPointAt(i, p);
        points.append(p);
    }
    // The count is for this polyline alone; points may hold more, since it is appended to.
    return static_cast<int>(pline->numVerts());
}

int VQArxTools::collectVertices(const AcDbPolyline* pline, AcGePoint3dArray& points, AcGeDoubleArray& bulges) {
    if (!pline) return 0;
    // Points and bulges share indexes only if both arrays had the same length on entry. There is
    // one bulge per vertex, including the last.
    collectVertices(pline, points);
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        double b = 0.0;
        pline->getBulgeAt(i, b);
        bulges.append(b);
    }
    return static_cast<int>(pline->numVerts());
}

Acad::ErrorStatus VQArxTools::ReverseOPenPline(AcDbPolyline* pline) {
    if (!pline) return Acad::eNullEntityPointer;
    if (const Acad::ErrorStatus es = pline->assertWriteEnabled(); es != Acad::eOk) return es;
    // The loop below overwrites the vertices in place, so it must read from a copy; otherwise the
    // second half would pick up values already reversed.
    const std::vector<PlineVertex> v = verticesOf(pline);
    const size_t n = v.size();
    if (n < 2) return Acad::eOk;
    for (size_t k = 0; k < n; ++k) {
        // New segment k runs backwards along old segment n-2-k; the last
        // vertex keeps the data of the old last one (the closing segment of
        // a closed polyline).
        const PlineVertex& seg = v[k + 1 < n ? n - 2 - k : n - 1];
        const auto i = static_cast<unsigned int>(k);
        pline->setPointAt(i, v[n - 1 - k].pt);
        // Walking an arc the other way flips its turning direction, hence the sign, and a taper
        // from 1 to 3 becomes one from 3 to 1. With four vertices, new segments 0, 1 and 2 take
        // their data from old segments 2, 1 and 0.
        pline->setBulgeAt(i, -seg.bulge);
        pline->setWidthsAt(i, seg.endWidth, seg.startWidth);
    }
    return Acad::eOk;
}

int VQArxTools::getPtPosition(const AcDbPolyline* pline, const AcGePoint2d& point) {
    if (!pline) return -1;
    // A point a little off the polyline (picked or typed) counts as on it:
    // it is taken to the nearest point of the polyline first.
    constexpr double kTolerance = 1e-4;
    AcGePoint2d on = point;
    AcGePoint3d nearest;
    // If the nearest point is farther away than the tolerance, the original point is kept and the
    // segment test below decides on it alone.
    if (pline->getClosestPointTo(AcGePoint3d(point.x, point.y, pline->elevation()), nearest) == Acad::eOk &&
        nearest.convert2d().distanceTo(point) <= kTolerance)
        on = nearest.convert2d();
    // The search runs upwards, so when more than one segment accepts the point, the lowest index
    // is returned.
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        double param = 0.0;
        if (pline->onSegAt(i, on, param)) return static_cast<int>(i);
    }
    return -1;
}

AcDbPolyline* VQArxTools::GetPartPline(const AcDbPolyline* pline, const AcGePoint3d& from, const AcGePoint3d& to) {
    if (!pline || pline->numVerts() < 2) return nullptr;
    double p0 = 0.0, p1 = 0.0;
    if (!paramOf(pline, from, p0) || !paramOf(pline, to, p1)) return nullptr;
    // The cutting loop only runs upwards, so the parameters are put in order and the finished part
    // is reversed at the end. On a closed polyline the part therefore never runs across the start
    // vertex: from 3.5 to 0.5 it goes back through 3, 2 and 1.
    const bool backwards = p1 < p0;
    if (backwards) std::swap(p0, p1);
    const std::vector<PlineVertex> v = verticesOf(pline);
    const size_t n = v.size();
    const size_t segments = pline->isClosed() ? n : n - 1;

    // The part as pieces of the polyline's segments, from p0 to p1.
    auto segmentAt = [&](double p) {
        // The whole part of a parameter is the segment index, and the fraction is the position
        // within it. The end of an open polyline with four vertices has parameter 3, which is
        // clamped to segment 2, the last one.
        size_t s = static_cast<size_t>(std::floor(p));
        return s >= segments ? segments - 1 : s;
    };
    // The part ends in the segment that p1 lies in, or ends, at a vertex.
    const size_t first = segmentAt(p0);
    // An end exactly on a vertex belongs to the segment before it, which avoids an extra piece of
    // no length: p1 = 2.0 gives segment 1, p1 = 2.3 gives segment 2. At p1 = 0 the subtraction
    // would go negative, so 0 is used directly. The max covers equal parameters: with both at 2.0,
    // last would otherwise be 1, below first, and the loop would miss its stop.
    const size_t last = std::max(first, p1 > 0.0 ? segmentAt(std::ceil(p1) - 1.0) : size_t{0});
    // The part is never added to a database, so it belongs to the caller, who must delete it or
    // append it.
    auto* part = new AcDbPolyline;
    part->setPropertiesFrom(pline);
    part->setElevation(pline->elevation());
    part->setNormal(pline->normal());
    unsigned int at = 0;
    for (size_t s = first;; ++s) {
        const PlineVertex& a = v[s];
        const PlineVertex& b = v[(s + 1) % n];
        // These clip the part to segment s. For 1.25 to 3.5, segment 1 gives 0.25 to 1, segment 2
        // gives 0 to 1 and segment 3 gives 0 to 0.5.
        const double t0 = std::max(p0 - static_cast<double>(s), 0.0);
        const double t1 = std::min(p1 - static_cast<double>(s), 1.0);
        // A bulge cannot be scaled directly, but its angle can. Half of a bulge 1 arc sweeps pi/2,
        // and tan(pi/8) gives a bulge of about 0.414. The widths are interpolated linearly, so a
        // taper from 2 to 4 entered at 0.25 starts at 2.5.
        const double sweep = 4.0 * std::atan(a.bulge) * (t1 - t0);
        const double w0 = a.startWidth + (a.endWidth - a.startWidth) * t0;
        const double w1 = a.startWidth + (a.endWidth - a.startWidth) * t1;
        part->addVertexAt(at++, pointOnSegment(a.pt, b.pt, a.bulge, t0), std::tan(sweep / 4.0), w0, w1);
        if (s == last) {
            // Each pass adds only the start of its piece, so the final end point is added here,
            // with no segment data of its own.
            part->addVertexAt(at++, pointOnSegment(a.pt, b.pt, a.bulge, t1));
            break;
        }
    }
    if (backwards) GUARXTOOLS.ReverseOPenPline(part);
    return part;
}

// ---------------------------------------------------------------- system variables
int VQArxTools::GetVar(const wchar_t* name, int& value) {
    resbuf rb{};
    const int rc = acedGetVar(name, &rb);
    if (rc != RTNORM) return rc;
    // Both integer types are accepted. A real or text variable gives RTERROR, and value is not
    // written.
    if (rb.restype == RTSHORT) value = rb.resval.rint;
    else if (rb.restype == RTLONG) value = rb.resval.rlong;
    else return RTERROR;
    return RTNORM;
}

int VQArxTools::GetVar(const wchar_t* name) {
    int value = 0;
    // A result of 0 can be a real value or a failure; callers who must tell them apart need the
    // overload with the status.
    return GetVar(name, value) == RTNORM ? value : 0;
}

int VQArxTools::SetVar(const wchar_t* name, int value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    // The value is sent as a 16-bit integer, so it has to lie between -32768 and 32767 to arrive
    // unchanged.
    rb.resval.rint = static_cast<short>(value);
    return acedSetVar(name, &rb);
}

// ---------------------------------------------------------------- points
bool qmtools::ComparePP(const AcGePoint3d& a, const AcGePoint3d& b) const {
    return ComparePP(a.convert2d(), b.convert2d());
}

bool qmtools::ComparePP(const AcGePoint2d& a, const AcGePoint2d& b) const {
    constexpr double kTolerance = 1e-4;
    // The tolerance applies to each axis, not to the distance: points 0.00009 apart in both x and
    // y match although they are about 0.00013 apart. Matching does not chain either: x values 0,
    // 0.00008 and 0.00016 match as neighbours, but the first and last do not.
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance;
}
