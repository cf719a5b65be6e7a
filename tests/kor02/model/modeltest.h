// Shared pieces of the data model's tests: a working drawing per test with
// a check that nothing is left open, cable polylines, a device block with
// port markers and attribute definitions, device references carrying a
// CKorNote, reading data objects back, and a save-and-reload through DXF.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "kor02/model/korclasses.h"
#include "kor02/model/koropened.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace modeltest {

// A polyline through the points in model space of the working drawing.
AcDbObjectId addPolyline(const std::vector<AcGePoint2d>& points, const wchar_t* layer = L"0");

// One attribute definition of a test block.
struct AttDef {
    const wchar_t* tag;
    AcGePoint3d position;
    int horizontalMode = 0;  // 0 left, 1 centre, 2 right
};
// A block definition with a square outline of half side 100 and the
// attribute definitions; its id.
AcDbObjectId addDeviceBlock(const wchar_t* name, const std::vector<AttDef>& defs);
// A reference of the block in model space.
AcDbObjectId insertBlock(AcDbObjectId block, const AcGePoint3d& position, double rotation = 0.0,
                         double scale = 1.0);
// Attaches a fresh CKorNote with one port per offset (block coordinates,
// placed by the reference's rotation and scale), as the device insertion
// does, and writes it.
void attachNote(AcDbObjectId blockRef, const std::vector<AcGePoint3d>& portOffsets);

// A data object opened by the framework, released with CloseDefEntity.
template <typename T>
using Opened = KorOpened<T>;

// Opens the cable / device of the entity for reading (the test fails when
// there is none).
Opened<CKorLine> readCable(AcDbObjectId id);
Opened<CKorNote> readDevice(AcDbObjectId id);
// Stores a cable object on its polyline.
void storeCable(CKorLine& cable);

// The attributes of a block reference: tag, text, position, alignment
// point, colour, in order.
struct AttributeState {
    std::wstring tag, text;
    AcGePoint3d position, alignment;
    int color = 0;
    double rotation = 0.0;
};
std::vector<AttributeState> attributesOf(AcDbObjectId blockRef);
std::wstring layerOf(AcDbObjectId id);
// ads_name of an id.
struct AdsName {
    explicit AdsName(AcDbObjectId id);
    ads_name name;
};

// A working drawing for one test; at its end no object may be left open.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& tempDir();
    // Saves the working drawing as DXF and makes the file read back the
    // working drawing.
    void saveAndReload(const std::filesystem::path& path);
    // Makes the DXF file the working drawing.
    void openDrawing(const std::filesystem::path& path);
    // The saved file keeps the DXF invariants and, where ezdxf is
    // installed, passes its audit.
    static void expectSoundDxf(const std::filesystem::path& path);
    AcDbDatabase* db() const { return m_db.get(); }

private:
    std::unique_ptr<AcDbDatabase> m_db;
    std::filesystem::path m_temp;
};

}  // namespace modeltest
