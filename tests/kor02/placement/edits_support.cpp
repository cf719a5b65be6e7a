// The cable editing fixture's helpers.
#include "tests/kor02/placement/edits_support.h"

#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kordb/kordb.h"

#include <sstream>

// Builds the cable first, then opens its data object for change and has it make the label. The id
// is returned even if the object could not be opened or is no cable, so a test that depends on the
// label should assert labelOf itself.
AcDbObjectId EditsTest::makeLabelledCable(const std::vector<AcGePoint2d>& points) {
    const AcDbObjectId id = makeCable(points);
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) static_cast<CKorLine*>(object)->UpdateLabel();
    if (object) object->CloseDefEntity();
    return id;
}

// Only the polyline is made, flat at elevation 0.
AcDbObjectId EditsTest::makePlainPolyline(const std::vector<AcGePoint2d>& points) {
    AcGePoint3dArray pts;
    for (const AcGePoint2d& p : points) pts.append(AcGePoint3d(p.x, p.y, 0.0));
    return GUARXTOOLS.MakePolyline(pts);
}

// Returns the id stored in the cable's record, which may name a label that has since been erased;
// combine it with isErased to know that the label exists.
AcDbObjectId EditsTest::labelOf(AcDbObjectId cable) {
    AcDbObjectId label;
    VQDefEntity* object = GUEntity.OpenDefEntity(cable, 1, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) label = static_cast<CKorLine*>(object)->m_idLabel;
    if (object) object->CloseDefEntity();
    return label;
}

bool EditsTest::isErased(AcDbObjectId id) {
    // The last argument allows an erased entity to be opened. An id that cannot be opened at all
    // also counts as erased, so a null id gives true.
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead, true);
    return !entity || entity->isErased();
}

long EditsTest::cableKind(AcDbObjectId id) {
    long kind = -1;
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    if (object && object->IsKindOf(&CKorLine::classCKorLine)) kind = static_cast<CKorLine*>(object)->m_nCableKind;
    if (object) object->CloseDefEntity();
    return kind;
}

std::vector<AcDbObjectId> EditsTest::cables() const {
    std::vector<AcDbObjectId> out;
    // Polylines without a cable record, such as those from makePlainPolyline, are skipped here.
    for (const AcDbObjectId& id : entitiesOfType(L"LWPOLYLINE"))
        if (readCable(id).present) out.push_back(id);
    return out;
}

::testing::AssertionResult SameVertices(const std::vector<AcGePoint2d>& actual,
                                        const std::vector<AcGePoint2d>& expected) {
    bool same = actual.size() == expected.size();
    // Testing same first stops at the first difference and, when the sizes differ, keeps the loop
    // from indexing past the shorter list.
    for (size_t i = 0; same && i < actual.size(); ++i) same = actual[i].distanceTo(expected[i]) <= 1e-6;
    if (same) return ::testing::AssertionSuccess();
    std::ostringstream text;
    // Both lists are written out only on failure, so the message shows the whole shapes.
    text << "vertices";
    for (const AcGePoint2d& p : actual) text << " (" << p.x << "," << p.y << ")";
    text << " expected";
    for (const AcGePoint2d& p : expected) text << " (" << p.x << "," << p.y << ")";
    return ::testing::AssertionFailure() << text.str();
}
