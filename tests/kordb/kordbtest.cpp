// Shared pieces of the entity framework's tests (see kordbtest.h).
#include "tests/kordb/kordbtest.h"

#include "host/db/resbuf.h"
#include "host/dxf/dxffile.h"
#include "tests/kordb/kordbitems.h"

#include <atomic>
#include <unistd.h>

namespace kordbtest {

// Puts polylines and data objects into drawings and reads them back for tests of the entity
// framework. attachNote and readNote go through the framework, while recordChain and storeRawChain
// reach the entity's KORAPPNAME chain directly. ItemsEntity and NoteEntity keep their reading
// plan, log and hook in static members, because the framework makes the objects itself and a test
// has no instance to configure. WorkingDrawing clears the log and the hook for each test but not
// s_plan, so a test sets the plan before any ItemsEntity is read.
AcDbObjectId addPolyline(AcDbDatabase* db, const std::vector<AcGePoint2d>& points) {
    auto* pline = new AcDbPolyline();
    for (unsigned int i = 0; i < points.size(); ++i) pline->addVertexAt(i, points[i]);
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, pline), Acad::eOk);
    // The polyline is still open after the append. Both objects must be closed here, or the open
    // object count checked in WorkingDrawing::TearDown would not be 0.
    pline->close();
    space->close();
    return id;
}

std::unique_ptr<AcDbDatabase> saveAndReload(const AcDbDatabase* db, const std::filesystem::path& path) {
    EXPECT_EQ(korWriteDxf(db, path, nullptr), Acad::eOk) << path;
    // The false argument leaves out the default contents of a new drawing, since the DXF reader
    // fills the database. A failed write or read only marks the test as failed, so the caller
    // still gets a database, never null.
    auto loaded = std::make_unique<AcDbDatabase>(false);
    EXPECT_EQ(korReadDxf(loaded.get(), path, nullptr), Acad::eOk) << path;
    return loaded;
}

AcDbObjectId idOf(AcDbDatabase* db, AcDbHandle handle) {
    AcDbObjectId id;
    // A failed lookup gives a newly made null id, whatever the call left in id.
    if (db->getAcDbObjectId(id, false, handle) != Acad::eOk) return AcDbObjectId();
    return id;
}

resbuf* recordChain(AcDbObjectId id) {
    // The pointer closes the entity on return, but the chain lives on for the caller to free. An
    // entity that cannot be opened gives nullptr too, so the result alone does not tell that from
    // missing data.
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    return ent ? ent->xData(L"KORAPPNAME") : nullptr;
}

// Takes over the chain: it is released at the end, so the caller must neither use nor free it
// after a completed call.
void storeRawChain(AcDbObjectId id, resbuf* chain) {
    // Declared before ent and so destroyed after it, which keeps this in force through both
    // setXData calls and the closing of the entity.
    VQDefEntityReactorManager quiet(1);
    AcDbDatabase* db = id.database();
    // Extended data is accepted only under a registered application name, so the name is added
    // when the drawing lacks it.
    if (db->findRecord(KorTableKind::kRegApp, L"KORAPPNAME").isNull()) {
        auto* app = new AcDbRegAppTableRecord();
        app->setName(L"KORAPPNAME");
        AcDbObjectId appId;
        ASSERT_EQ(db->appendRecord(KorTableKind::kRegApp, app, appId), Acad::eOk);
    }
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForWrite);
    ASSERT_TRUE(ent);
    // Whatever the entity carried goes first, so the chain is all there is.
    resbuf* clear = acutBuildList(1001, L"KORAPPNAME", 0);
    // A list holding nothing but the application name removes that application's data from the
    // entity.
    EXPECT_EQ(ent->setXData(clear), Acad::eOk);
    acutRelRb(clear);
    EXPECT_EQ(ent->setXData(chain), Acad::eOk);
    acutRelRb(chain);
}

// --- ItemsEntity ---

std::vector<VQItemType> ItemsEntity::s_plan;
VQRuntimeClass ItemsEntity::classItemsEntity = {
    L"KorTestItems", L"VQDataEntity", &VQDataEntity::classVQDataEntity, {}, nullptr, {},
    []() -> VQObject* { return new ItemsEntity(); }, 0};

int ItemsEntity::WriteFields(VQWriteFiler* filer) {
    writeItems(filer, m_items);
    return RTNORM;
}

int ItemsEntity::ReadFields(VQReadFiler* filer) {
    // A failed read does not stop the loop, so a test can see how the filer behaves after a
    // mismatch. Values and statuses are pushed in step: in a fresh object, entry i of m_read and
    // m_status belongs to entry i of s_plan. A second call appends to both lists.
    for (VQItemType type : s_plan) {
        VQItem item;
        item.type = type;
        Acad::ErrorStatus es = Acad::eOk;
        switch (type) {
        case VQItemType::kInt: {
            // The starting value is a marker, like "unread" for strings below: if it turns up in
            // m_read, the filer left the variable untouched.
            int v = -7;
            es = filer->ReadItem(v);
            item.integer = v;
            break;
        }
        case VQItemType::kLong: {
            long v = -7;
            es = filer->ReadItem(v);
            // Keeps the low 32 bits where long is wider, so 4294967295 is recorded as -1.
            item.integer = static_cast<std::int32_t>(v);
            break;
        }
        case VQItemType::kDouble: es = filer->ReadItem(item.real); break;
        case VQItemType::kObjectId: es = filer->ReadItem(item.id); break;
        // The point's flag is not read, so pointFlag keeps its initial value in m_read even if the
        // item was written with another one.
        case VQItemType::kPoint: es = filer->ReadItem(item.point); break;
        case VQItemType::kString: {
            CString text(L"unread");
            es = filer->ReadItem(text);
            item.text = static_cast<const wchar_t*>(text);
            break;
        }
        }
        m_read.push_back(item);
        m_status.push_back(es);
    }
    return RTNORM;
}

// --- NoteEntity ---

std::vector<std::wstring> NoteEntity::s_log;
std::function<void(NoteEntity&)> NoteEntity::s_onModified;
VQRuntimeClass NoteEntity::classNoteEntity = {
    L"KorTestNote", L"VQDataEntity", &VQDataEntity::classVQDataEntity, {}, nullptr, {},
    []() -> VQObject* { return new NoteEntity(); }, 0};

int NoteEntity::ObjectModified() {
    // The name is copied before the hook runs, so the "end" entry matches its "modified" entry
    // even if the hook renames the note. Notifications that the hook causes are logged in between:
    // a hook that modifies B only when called for A gives "modified A", "modified B", "end B",
    // "end A".
    const std::wstring name = static_cast<const wchar_t*>(m_strName);
    s_log.push_back(L"modified " + name);
    ++m_nModified;
    if (s_onModified) s_onModified(*this);
    s_log.push_back(L"end " + name);
    return RTNORM;
}

void NoteEntity::ObjectErased(const AcDbDatabase*, const AcDbObject*, int) {
    s_log.push_back(L"erased " + std::wstring(static_cast<const wchar_t*>(m_strName)));
}

int NoteEntity::WriteFields(VQWriteFiler* filer) {
    // The L suffix picks the long overload. An int would be stored as another item type than the
    // long that ReadFields asks for.
    filer->WriteItem(1001L);
    filer->WriteItem(m_strName);
    filer->WriteItem(m_nModified);
    // Item order and point flags must stay the same as in ReadFields, which reads by position.
    filer->WriteItem(m_ptFollow, 1);
    filer->WriteItem(m_ptStay, 0);
    return RTNORM;
}

int NoteEntity::ReadFields(VQReadFiler* filer) {
    long version = 0;
    // A failed read or another version leaves the fields at their defaults and still returns
    // RTNORM. Such a note shows up as "none" with 0 modifications, not as an error.
    if (filer->ReadItem(version) != Acad::eOk || version != 1001) return RTNORM;
    filer->ReadItem(m_strName);
    filer->ReadItem(m_nModified);
    filer->ReadItem(m_ptFollow, 1);
    filer->ReadItem(m_ptStay, 0);
    return RTNORM;
}

namespace {
// These must stay below the class records: objects in one source file are initialized in order of
// definition.
const VQClassInit kInitItems(&ItemsEntity::classItemsEntity);
const VQClassInit kInitNote(&NoteEntity::classNoteEntity);
}  // namespace

void attachNote(AcDbObjectId id, const wchar_t* name, const AcGePoint3d& follow, const AcGePoint3d& stay) {
    NoteEntity note;
    note.SetSafeName(id);
    note.m_strName = name;
    note.m_ptFollow = follow;
    note.m_ptStay = stay;
    // The follow point doubles as the insertion point, so readNote returns it in both follow and
    // insert right after attaching.
    note.SetInsertPt(follow);
    note.SetRotateAngle(0.5);
    ASSERT_EQ(note.UpdateXdata(), Acad::eOk);
}

NoteState readNote(AcDbObjectId id) {
    NoteState state;
    VQDefEntity* obj = GUEntity.OpenDefEntity(id, 1);
    EXPECT_NE(obj, nullptr);
    // The returned state still has modified at -1, which differs from the 0 of a note that was
    // never modified.
    if (!obj) return state;
    EXPECT_TRUE(obj->IsKindOf(&NoteEntity::classNoteEntity));
    // An object of another class fails the check above but still reaches CloseDefEntity.
    if (auto* note = dynamic_cast<NoteEntity*>(obj)) {
        state.name = static_cast<const wchar_t*>(note->m_strName);
        state.modified = note->m_nModified;
        state.follow = note->m_ptFollow;
        state.stay = note->m_ptStay;
        state.insert = note->GetInsertPt();
    }
    obj->CloseDefEntity();
    return state;
}

void WorkingDrawing::SetUp() {
    m_db = std::make_unique<AcDbDatabase>();
    acdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    NoteEntity::s_log.clear();
    NoteEntity::s_onModified = nullptr;
}

const std::filesystem::path& WorkingDrawing::tempDir() {
    // The folder is made on the first call only, so tests without files create none. The process
    // id separates test programs running at once, and the serial separates fixtures within one.
    if (m_temp.empty()) {
        static std::atomic<int> serial{0};
        m_temp = std::filesystem::temp_directory_path() /
                 ("kordbtest-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        // Process ids are reused, so a folder of this name may remain from an earlier run.
        std::filesystem::remove_all(m_temp);
        std::filesystem::create_directories(m_temp);
    }
    return m_temp;
}

void WorkingDrawing::TearDown() {
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_temp, ec);
    }
    // The hook may refer to local variables of the test body, which no longer exist at this point.
    NoteEntity::s_onModified = nullptr;
    EXPECT_EQ(m_db->openObjectCount(), 0);
    // Cleared before the database is destroyed, so that the host is not left with a dangling
    // pointer.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    m_db.reset();
}

}  // namespace kordbtest
