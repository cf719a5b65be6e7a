// The device placement fixture: the module loaded, the block library
// copied into the library folder, cables and devices made directly.
#include "tests/kor02/placement/devices_support.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kordb/kordb.h"

#include <filesystem>

void DevicesTest::SetUp() {
    // Calls KorHostTest directly and not the immediate base Kor02Test, so set-up work added to
    // Kor02Test would not run for these tests. It comes first because libraryDir() is used on the
    // next line.
    KorHostTest::SetUp();
    // copy_file throws if the source is missing or the target already exists, which fails the test
    // before its body starts.
    std::filesystem::copy_file(KOR_BINARY_DIR "/bin/library/template.dxf", libraryDir() / "template.dxf");
    // A fatal failure inside loadPlugin would otherwise return from that function alone and let
    // set-up carry on.
    ASSERT_NO_FATAL_FAILURE(loadPlugin());
}

AcDbObjectId DevicesTest::makeCable(const std::vector<AcGePoint2d>& points) {
    AcGePoint3dArray pts;
    for (const AcGePoint2d& p : points) pts.append(AcGePoint3d(p.x, p.y, 0.0));
    const AcDbObjectId id = GUARXTOOLS.MakePolyline(pts);
    ads_name name = {0, 0};
    acdbGetAdsName(name, id);
    // Declared before line, so the builder outlives the object that was initialised with its
    // address.
    CFeederBuilder builder;
    CKorLine line;
    line.InitFromPolyline(name, &builder);
    line.UpdateXdata();
    return id;
}

AcDbObjectId DevicesTest::placeDevice(const wchar_t* block, const AcGePoint3d& at, double rotation, int kind,
                                      int subKind) {
    ads_name name = {0, 0};
    // A result of 0 means that nothing was placed, and name is then not used. The kind is set
    // afterwards because SetDeviceType finds the device by that name. A free cable end at a port
    // can be linked on the way, which the alt tests rely on.
    if (!InsertDeviceBlock(CString(block), at, rotation, 1.0, name)) return AcDbObjectId::kNull;
    SetDeviceType(kind, subKind, name);
    AcDbObjectId id;
    acdbGetObjectId(id, name);
    return id;
}

DeviceRecord DevicesTest::readDevice(AcDbObjectId id) {
    DeviceRecord r;
    // Mode 1 is used for reading; the tests pass 2 where they change fields.
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (!object) return r;
    // The class is checked before the cast. An entity with another kind of data object gives
    // present == false, as does one without any, and the object is closed either way.
    if (object->IsKindOf(&CKorNote::classCKorNote)) {
        const auto* note = static_cast<const CKorNote*>(object);
        r.present = true;
        r.kind = note->m_nKind;
        r.subKind = note->m_nSubKind;
        // Copied in the order of the object's own array, so a cable's startPort or endPort can be
        // used as an index into ports.
        for (const CKorPort* p : note->m_arrPorts)
            r.ports.push_back({p->m_ptPos, p->m_bLinked, p->m_idCable, std::wstring(p->m_strName)});
    }
    object->CloseDefEntity();
    return r;
}

CableRecord DevicesTest::readCable(AcDbObjectId id) {
    CableRecord r;
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (!object) return r;
    if (object->IsKindOf(&CKorLine::classCKorLine)) {
        const auto* line = static_cast<const CKorLine*>(object);
        // Filled by position, so the values must follow the member order of CableRecord.
        r = {true, line->m_idStartNote, line->m_idEndNote, line->m_nStartPort, line->m_nEndPort};
    }
    object->CloseDefEntity();
    return r;
}

std::vector<AcGePoint2d> DevicesTest::vertices(AcDbObjectId id) {
    std::vector<AcGePoint2d> out;
    AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead);
    // Anything that does not open as a polyline gives an empty list.
    if (!pline) return out;
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        AcGePoint2d p;
        pline->getPointAt(i, p);
        out.push_back(p);
    }
    return out;
}

std::vector<AcDbObjectId> DevicesTest::entitiesOfType(const wchar_t* dxfType) const {
    std::vector<AcDbObjectId> out;
    AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForRead);
    // A model space that cannot be opened, for example while it is held for writing, looks the
    // same to the caller as an empty drawing.
    if (!space) return out;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    // The iterator is tested as well, so a failed newIterator ends in an empty list; the delete
    // below accepts null.
    for (; it && !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        // Entities that cannot be opened for reading are passed over.
        if (entity && entity->dxfTypeName() == dxfType) out.push_back(id);
    }
    delete it;
    return out;
}
