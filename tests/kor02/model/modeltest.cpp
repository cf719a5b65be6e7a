// Shared pieces of the data model's tests (see modeltest.h).
#include "tests/kor02/model/modeltest.h"

#include "host/dxf/dxffile.h"
#include "kor01/arxtools.h"
#include "tests/host/dxf/dxfcheck.h"
#include "tests/host/dxf/ezdxfaudit.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace modeltest {

AcDbObjectId addPolyline(const std::vector<AcGePoint2d>& points, const wchar_t* layer) {
    auto* pline = new AcDbPolyline();
    for (size_t i = 0; i < points.size(); ++i) pline->addVertexAt(static_cast<unsigned int>(i), points[i]);
    // The layer is added first because setLayer takes the name of a layer that has to exist in the
    // drawing.
    GUARXTOOLS.addNewLayer(layer);
    pline->setLayer(layer);
    return GUARXTOOLS.addToModelSpace(pline, true);
}

AcDbObjectId addDeviceBlock(const wchar_t* name, const std::vector<AttDef>& defs) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord;
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    // Once added, the record belongs to the drawing, so objects here are closed and not deleted.
    // The table can be closed already, while the block record stays open until its last entity is
    // appended.
    table->close();
    auto* outline = new AcDbPolyline();
    const AcGePoint2d corners[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (unsigned int i = 0; i < 4; ++i) outline->addVertexAt(i, corners[i]);
    outline->setClosed(true);
    EXPECT_EQ(rec->appendAcDbEntity(outline), Acad::eOk);
    outline->close();
    for (const AttDef& d : defs) {
        auto* def = new AcDbAttributeDefinition(d.position, L"", d.tag, d.tag);
        def->setHeight(50.0);
        // Text that is not left aligned is placed by its alignment point, so that has to be set
        // along with the mode. Left-aligned text needs only the position given to the constructor.
        if (d.horizontalMode != 0) {
            def->setHorizontalMode(d.horizontalMode);
            def->setAlignmentPoint(d.position);
        }
        EXPECT_EQ(rec->appendAcDbEntity(def), Acad::eOk);
        def->close();
    }
    rec->close();
    return id;
}

AcDbObjectId insertBlock(AcDbObjectId block, const AcGePoint3d& position, double rotation, double scale) {
    auto* ref = new AcDbBlockReference(position, block);
    ref->setRotation(rotation);
    ref->setScaleFactors(AcGeScale3d(scale, scale, scale));
    return GUARXTOOLS.addToModelSpace(ref, true);
}

void attachNote(AcDbObjectId blockRef, const std::vector<AcGePoint3d>& portOffsets) {
    // The matrix is copied out in a scope of its own, so the reference is closed again before
    // UpdateXdata works on the same entity.
    AcGeMatrix3d transform;
    {
        AcDbObjectPointer<AcDbBlockReference> ref(blockRef, AcDb::kForRead);
        ASSERT_TRUE(ref);
        transform = ref->blockTransform();
    }
    CKorNote note;
    note.SetSafeName(blockRef);
    // transformBy changes the point in place, hence the loop copy. With scale 2, a quarter turn
    // and the insertion point (1000, 0), the offset (100, 0) becomes (200, 0), then (0, 200), and
    // the port lands at (1000, 200).
    for (AcGePoint3d offset : portOffsets) note.AddPort(offset.transformBy(transform));
    ASSERT_EQ(note.UpdateXdata(), Acad::eOk);
}

Opened<CKorLine> readCable(AcDbObjectId id) {
    // gtest's ASSERT macros work only in functions returning void, so this records the failure
    // with EXPECT and returns null. Callers have to check the result before using it.
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    EXPECT_TRUE(object->IsKindOf(&CKorLine::classCKorLine));
    if (!object->IsKindOf(&CKorLine::classCKorLine)) {
        // No Opened holds the object yet, so on a wrong class it must be closed by hand or it
        // would stay open.
        object->CloseDefEntity();
        return nullptr;
    }
    return Opened<CKorLine>(static_cast<CKorLine*>(object));
}

Opened<CKorNote> readDevice(AcDbObjectId id) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    EXPECT_TRUE(object->IsKindOf(&CKorNote::classCKorNote));
    if (!object->IsKindOf(&CKorNote::classCKorNote)) {
        object->CloseDefEntity();
        return nullptr;
    }
    return Opened<CKorNote>(static_cast<CKorNote*>(object));
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
void storeCable(CKorLine& cable) { ASSERT_EQ(cable.UpdateXdata(), Acad::eOk); }

std::vector<AttributeState> attributesOf(AcDbObjectId blockRef) {
    std::vector<AttributeState> result;
    AcDbObjectPointer<AcDbBlockReference> ref(blockRef, AcDb::kForRead);
    if (!ref || !ref->hasAttributes()) return result;
    // The caller owns the iterator that attributeIterator returns, so the unique_ptr deletes it.
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
        // Attributes that cannot be opened are left out, so positions in the result count only
        // those that were read.
        if (!att) continue;
        result.push_back({att->tag(), att->textString(), att->position(), att->alignmentPoint(), att->colorIndex(),
                          att->rotation()});
    }
    return result;
}

std::wstring layerOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    // An id that cannot be opened gives an empty name, so a test comparing it with a layer fails
    // instead of crashing.
    return ent ? ent->layer() : L"";
}

// ads_name is an array type and cannot be returned from a function; the struct lets a test use
// AdsName(id).name directly in a call.
AdsName::AdsName(AcDbObjectId id) { acdbGetAdsName(name, id); }

void ModelTest::SetUp() {
    m_db = std::make_unique<AcDbDatabase>();
    acdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    KorRegisterDataClasses();
}

void ModelTest::TearDown() {
    // Checked while the drawing still exists: an object that a test or the model forgot to close
    // fails that test here.
    EXPECT_EQ(m_db->openObjectCount(), 0);
    // The host holds a plain pointer to the drawing, so it is cleared before the drawing is
    // destroyed.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    m_db.reset();
    if (!m_temp.empty()) {
        // With an error code remove_all reports trouble without throwing, so a leftover directory
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_temp, ec);
    }
}

const std::filesystem::path& ModelTest::tempDir() {
    // Made on first use, so tests without files leave nothing on disk. The process id separates
    // test runs going on at the same time, the counter separates tests within one process.
    if (m_temp.empty()) {
        static std::atomic<int> serial{0};
        m_temp = std::filesystem::temp_directory_path() /
                 ("kormodeltest-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(m_temp);
    }
    return m_temp;
}

void ModelTest::saveAndReload(const std::filesystem::path& path) {
    // If writing fails, the function returns here and the old drawing remains the working one.
    ASSERT_EQ(korWriteDxf(m_db.get(), path, nullptr), Acad::eOk) << path;
    openDrawing(path);
}

void ModelTest::openDrawing(const std::filesystem::path& path) {
    // Created without the default contents, since the tables and entities are to come from the
    // file.
    auto loaded = std::make_unique<AcDbDatabase>(false);
    ASSERT_EQ(korReadDxf(loaded.get(), path, nullptr), Acad::eOk) << path;
    // The old drawing is destroyed by the next assignment and TearDown sees only the new one, so
    // objects left open in the old one must be caught now.
    EXPECT_EQ(m_db->openObjectCount(), 0);
    m_db = std::move(loaded);
    acdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    GUEntity.WatchDatabase(m_db.get());
}

void ModelTest::expectSoundDxf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(dxfInvariantProblems(text.str()), std::vector<std::string>{});
    // Where ezdxf is not installed, the invariant check above is the whole test and no failure or
    // skip is reported.
    if (ezdxfAvailable()) {
        std::string output;
        EXPECT_TRUE(ezdxfAuditPasses(path, output)) << output;
    }
}

}  // namespace modeltest
