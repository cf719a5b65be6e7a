// Shared pieces of the cable and level tests (see cables_fixture.h).
#include "tests/kor02/placement/cables_fixture.h"

#include "host/db/database.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kor02/placement/devices.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace cabletest {

namespace {

// Opens the data objects behind drawing entities and drives commands for the tests. The typed
// openers share one checked path, and the readers build on them or on read-only database pointers,
// returning an empty or NaN value when there is nothing to read. The CablesTest methods place
// devices and run command scripts, relying on the global draw mode and line scale that SetUp puts
// in a known state and TearDown restores.
template <typename T>
Opened<T> openAs(AcDbObjectId id, int mode, const VQRuntimeClass* cls) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode);
    // A non-fatal check, since the fatal form cannot be used in a function that returns a value.
    EXPECT_NE(object, nullptr) << "no data object";
    if (!object) return nullptr;
    if (!object->IsKindOf(cls)) {
        ADD_FAILURE() << "data object of another class";
        // No wrapper holds the object on this path, so it has to be closed by hand.
        object->CloseDefEntity();
        return nullptr;
    }
    return Opened<T>(static_cast<T*>(object));
}

}  // namespace

Opened<CKorLine> openCable(AcDbObjectId id, int mode) { return openAs<CKorLine>(id, mode, &CKorLine::classCKorLine); }
Opened<CKorNote> openDevice(AcDbObjectId id, int mode) { return openAs<CKorNote>(id, mode, &CKorNote::classCKorNote); }

std::vector<AcGePoint3d> verticesOf(AcDbObjectId id) {
    std::vector<AcGePoint3d> points;
    AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead);
    if (!pline) return points;
    for (unsigned int i = 0; i < pline->numVerts(); ++i) {
        AcGePoint3d p;
        pline->getPointAt(i, p);
        points.push_back(p);
    }
    return points;
}

std::wstring layerOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    return ent ? std::wstring(ent->layer()) : std::wstring();
}

double gsmLevel(AcDbObjectId device, int port) {
    // NaN equals nothing, so a missing level fails every numeric comparison and can be tested with
    // isnan.
    double level = std::numeric_limits<double>::quiet_NaN();
    Opened<CKorNote> note = openDevice(device);
    // An index at or past the port count leaves NaN; the caller must pass a non-negative one.
    if (note && port < note->m_arrPorts.length()) note->m_arrPorts[port]->GetLevel(0, &level);
    return level;
}

std::wstring attributeText(AcDbObjectId device, const std::wstring& tag) {
    std::wstring text;
    AcDbObjectPointer<AcDbBlockReference> ref(device, AcDb::kForRead);
    if (!ref) return text;
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        if (const AcDbAttribute* att = AcDbAttribute::cast(it->entity())) {
            // Texts of several attributes with the same tag are joined without a separator.
            if (tag == att->tag()) text += att->textString();
        }
    }
    return text;
}

void CablesTest::SetUp() {
    KorHostTest::SetUp();
    fs::copy_file(KOR_BINARY_DIR "/bin/library/template.dxf", libraryDir() / "template.dxf");
    ASSERT_NO_FATAL_FAILURE(loadPlugin());
    // These settings are global and outlive the test, so the old values are kept before the
    // defaults go in.
    m_savedDrawMode = wbn::m_nDrawMode;
    m_savedLineScale = wbn::m_dLineScale;
    wbn::m_nDrawMode = 0;
    wbn::m_dLineScale = 1.0;
}

void CablesTest::TearDown() {
    wbn::m_nDrawMode = m_savedDrawMode;
    wbn::m_dLineScale = m_savedLineScale;
    KorHostTest::TearDown();
}

AcDbObjectId CablesTest::place(const wchar_t* block, int kind, int subKind, const AcGePoint3d& at, double rotation) {
    LoadBlockLibrary();
    ads_name device = {0, 0};
    EXPECT_EQ(InsertDeviceBlock(block, at, rotation, 1.0, device), 1) << korEdToUtf8(block);
    // The kind is set on the entity just inserted, so this must follow the insertion.
    SetDeviceType(kind, subKind, device);
    AcDbObjectId id;
    acdbGetObjectId(id, device);
    return id;
}

AcDbObjectId CablesTest::draw(const std::wstring& command, const std::vector<std::wstring>& answers,
                              bool refusalsExpected) {
    const std::vector<AcDbObjectId> before = entitiesOf(AcDbPolyline::desc());
    std::vector<std::wstring> lines{command};
    lines.insert(lines.end(), answers.begin(), answers.end());
    const KorHostRun r = run(lines);
    // Passes only when the two differ: a clean run with no refusals expected, or a failed run with
    // them. Expected refusals must therefore really occur.
    EXPECT_NE(r.ok(), refusalsExpected) << r;
    const std::vector<AcDbObjectId> after = entitiesOf(AcDbPolyline::desc());
    EXPECT_EQ(after.size(), before.size() + 1) << r;
    // The new cable is taken to be the last polyline listed.
    return after.size() > before.size() ? after.back() : AcDbObjectId();
}

AcDbObjectId CablesTest::cable(const std::vector<AcGePoint2d>& points) {
    std::vector<std::wstring> answers;
    for (const AcGePoint2d& p : points) answers.push_back(std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    // Ends the point prompt. Draw mode 0 is assumed, as mode 1 would go on to ask for a length.
    answers.push_back(L"");
    return draw(L"line12", answers);
}

void CablesTest::propagateFrom(const AcGePoint3d& at) {
    auto corner = [&](double d) { return std::to_wstring(at.x + d) + L"," + std::to_wstring(at.y + d); };
    // For (0, 0) the crossing window runs from (-10, -10) to (10, 10); the empty answer closes the
    // selection.
    const KorHostRun r = run({L"cgsm", L"C", corner(-10), corner(10), L""});
    EXPECT_TRUE(r.ok()) << r;
}

}  // namespace cabletest
