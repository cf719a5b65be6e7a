// Shared pieces of the entity framework's tests: drawings with polylines,
// a save-and-reload through DXF, a data class that writes and reads a
// table of typed items, and a data class that logs its notifications.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "kordb/kordb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kordbtest {

// A polyline through the points, appended to model space and closed.
AcDbObjectId addPolyline(AcDbDatabase* db, const std::vector<AcGePoint2d>& points);
// Writes db to path as DXF and reads it back into a new database.
std::unique_ptr<AcDbDatabase> saveAndReload(const AcDbDatabase* db, const std::filesystem::path& path);
// The object with this handle in db (null id when there is none).
AcDbObjectId idOf(AcDbDatabase* db, AcDbHandle handle);
// The KORAPPNAME chain of the entity (freed by the caller).
resbuf* recordChain(AcDbObjectId id);
// Replaces the entity's KORAPPNAME data with the chain, as another program
// (or a damaged file) might have left it; the change is not notified.
void storeRawChain(AcDbObjectId id, resbuf* chain);

// A data object that writes m_items as they are and reads, in the order of
// the reading plan, one item of each planned type into m_read, keeping
// every read's status.
class ItemsEntity : public VQDataEntity {
public:
    const VQRuntimeClass* GetRuntimeClass() const override { return &classItemsEntity; }
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    VQItems m_items;
    VQItems m_read;
    std::vector<Acad::ErrorStatus> m_status;

    // The types that the next objects made by the framework read.
    static std::vector<VQItemType> s_plan;
    static VQRuntimeClass classItemsEntity;
};

// A data object with the record convention (version 1001 as a long first)
// and a few fields, which logs every notification it gets.
class NoteEntity : public VQDataEntity {
public:
    const VQRuntimeClass* GetRuntimeClass() const override { return &classNoteEntity; }
    int ObjectModified() override;
    void ObjectErased(const AcDbDatabase* db, const AcDbObject* obj, int erased) override;
    int WriteFields(VQWriteFiler* filer) override;
    int ReadFields(VQReadFiler* filer) override;

    CString m_strName = L"none";
    int m_nModified = 0;      // incremented by every ObjectModified
    AcGePoint3d m_ptFollow;   // flag 1
    AcGePoint3d m_ptStay;     // flag 0

    // "modified NAME", "erased NAME", in the order delivered; the hook runs
    // inside ObjectModified after the entry is logged, with "end NAME"
    // logged after it.
    static std::vector<std::wstring> s_log;
    static std::function<void(NoteEntity&)> s_onModified;
    static VQRuntimeClass classNoteEntity;
};

// Attaches a NoteEntity with the given name (and points) to the entity.
void attachNote(AcDbObjectId id, const wchar_t* name, const AcGePoint3d& follow = AcGePoint3d(),
                const AcGePoint3d& stay = AcGePoint3d());

// Reads the NoteEntity of the entity (fails the test when there is none).
struct NoteState {
    std::wstring name;
    int modified = -1;
    AcGePoint3d follow, stay, insert;
};
NoteState readNote(AcDbObjectId id);

// A new working drawing for one test, given back at the end.
class WorkingDrawing : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A folder of this test's own, removed at its end.
    const std::filesystem::path& tempDir();
    std::unique_ptr<AcDbDatabase> m_db;

private:
    std::filesystem::path m_temp;
};

}  // namespace kordbtest
