// Drawing a feeder cable in one of the four modes and committing it: the
// polyline goes to model space, and the link building turns it into a cable
// connected to the devices found at its first and last point.
#include "kor02/placement/cabledraw.h"

#include "host/db/database.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kordb/kordb.h"
#include "kor02/placement/cableend.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/links.h"

namespace {

// Picks may carry a height; dropping it puts the vertices and the device searches in the plane z =
// 0.
AcGePoint3d flat(const ads_point p) { return AcGePoint3d(p[0], p[1], 0.0); }

// The drawing functions leave a device name untouched when no device is found, so both halves must
// be zeroed first for the name to mean "none".
void clearName(ads_name name) {
    name[0] = 0;
    name[1] = 0;
}

// Keeps the data objects' notifications suspended from construction on and
// restores the state found then.
class ReactorPause {
public:
    // The call that sets the new state hands back the old one, so pauses can nest: an inner one
    // puts back what the outer one had set.
    ReactorPause() : m_previous(GUEntity.CloseDefEntityReactor(1)) {}
    ~ReactorPause() { GUEntity.CloseDefEntityReactor(m_previous); }
    ReactorPause(const ReactorPause&) = delete;
    ReactorPause& operator=(const ReactorPause&) = delete;

private:
    int m_previous;
};

void eraseEntity(AcDbObjectId id) {
    if (AcDbEntity* ent = GUARXTOOLS.openAcDbEntity(id, AcDb::kForWrite)) {
        ent->erase();
        ent->close();
    }
}

// The shaped modes: two picks, then the bend dragged between them.
int drawShapedCable(int shape, ads_name polyline, ads_name startDevice, ads_name endDevice) {
    const ReactorPause pause;
    ads_point first, second;
    // The start device is looked up before the second pick, so a cancel there returns 0 with
    // startDevice possibly already filled; the outputs count only when the result is 1.
    if (acedGetPoint(nullptr, L"\n第一点:", first) != RTNORM) return 0;
    FindDeviceNear(flat(first), startDevice);
    if (acedGetPoint(first, L"\n下一点:", second) != RTNORM) return 0;
    FindDeviceNear(flat(second), endDevice);

    CCablePerpLine preview(AcGePoint2d(first[0], first[1]), AcGePoint2d(second[0], second[1]), shape);
    preview.SetMidPoint(AcGePoint2d(second[0], second[1]));
    // The jig keeps a bare pointer to the preview. Declared after it, the jig is destroyed first.
    CCableDragJig jig;
    AcDbObjectId id;
    // A pick gives 1 even when no polyline reached model space, so the id needs its own test.
    if (jig.DragAndCommit(&preview, id) != 1 || !id.isValid()) return 0;
    acdbGetAdsName(polyline, id);
    return 1;
}

}  // namespace

int CommitFeeder(CFeederBuilder& builder, ads_name cable) {
    const VQDefEntityReactorManager suspend(1);
    ads_name startDevice, endDevice;
    clearName(startDevice);
    clearName(endDevice);
    if (!DrawCable(builder.m_nDrawMode, cable, startDevice, endDevice)) return 0;
    ads_name made;
    // The result reports only that a polyline was drawn. Whether it became a cable is not passed
    // on here; SetCableKind checks the object's class itself before setting anything.
    CreateCableBetweenDevices(builder, cable, startDevice, endDevice, made);
    return 1;
}

int DrawCable(int drawMode, ads_name polyline, ads_name startDevice, ads_name endDevice) {
    LoadBlockLibrary();
    switch (drawMode) {
    case 0: return DrawPolylinePointByPoint(polyline, startDevice, endDevice);
    case 1: return DrawCableL(polyline, startDevice, endDevice);
    case 2: return DrawCableZ(polyline, startDevice, endDevice);
    case 3: return DrawCableZ1(polyline, startDevice, endDevice);
    default: return 0;
    }
}

int DrawPolylinePointByPoint(ads_name polyline, ads_name startDevice, ads_name endDevice) {
    ads_point previous;
    if (acedGetPoint(nullptr, L"\n第一点:", previous) != RTNORM) return 0;
    AcGePoint3dArray vertices;
    vertices.append(flat(previous));
    FindDeviceNear(vertices.first(), startDevice);

    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // Single lines show the path while the user is still picking; the polyline built from the
    // vertices replaces them.
    AcDbObjectIdArray temporary;
    int status = RTNORM;
    for (;;) {
        ads_point next;
        status = acedGetPoint(previous, L"\n下一点:", next);
        if (status != RTNORM) break;
        auto* line = new AcDbLine(flat(previous), flat(next));
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(line, true, db);
        // A line that was not added has no database to own it, so it is freed here.
        if (id.isNull()) delete line;
        else temporary.append(id);
        vertices.append(flat(next));
        previous[0] = next[0];
        previous[1] = next[1];
        previous[2] = next[2];
    }
    if (vertices.length() >= 2) FindDeviceNear(vertices.last(), endDevice);
    // Erasing comes before the status test, so a cancelled command leaves no lines behind either.
    for (const AcDbObjectId& id : temporary) eraseEntity(id);

    // RTNONE is Enter, the one regular way out of the loop. Three picks and Enter give 3 vertices
    // and one polyline; one pick and Enter, or Esc after any number, give 0.
    if (status != RTNONE || vertices.length() < 2) return 0;
    auto* pline = new AcDbPolyline(static_cast<unsigned int>(vertices.length()));
    for (int i = 0; i < vertices.length(); ++i) {
        pline->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(vertices[i].x, vertices[i].y), 0.0, -1.0, -1.0);
    }
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(pline, true, db);
    if (id.isNull()) {
        delete pline;
        return 0;
    }
    acdbGetAdsName(polyline, id);
    return 1;
}

int DrawCableL(ads_name polyline, ads_name startDevice, ads_name endDevice) {
    return drawShapedCable(VQPerpLine::kL, polyline, startDevice, endDevice);
}

int DrawCableZ(ads_name polyline, ads_name startDevice, ads_name endDevice) {
    return drawShapedCable(VQPerpLine::kZ, polyline, startDevice, endDevice);
}

int DrawCableZ1(ads_name polyline, ads_name startDevice, ads_name endDevice) {
    return drawShapedCable(VQPerpLine::kZ1, polyline, startDevice, endDevice);
}

CCablePerpLine::~CCablePerpLine() = default;

CCableDragJig::~CCableDragJig() = default;

// An unmoved cursor reports kNoChange, which spares a needless update; cancel and the other
// statuses pass through unchanged to the drag loop.
AcEdJig::DragStatus CCableDragJig::sampler() {
    setUserInputControls(static_cast<UserInputControls>(kNoZeroResponseAccepted | kNoNegativeResponseAccepted |
                                                        kAccept3dCoordinates));
    const DragStatus status = acquirePoint(m_ptCurrent);
    if (status == kNormal && m_ptCurrent == m_ptLast) return kNoChange;
    return status;
}

bool CCableDragJig::update() {
    m_pPreview->SetMidPoint(AcGePoint2d(m_ptCurrent.x, m_ptCurrent.y));
    // Remembered only once the preview has taken the point, so sampler compares with what is on
    // screen.
    m_ptLast = m_ptCurrent;
    return true;
}

AcDbEntity* CCableDragJig::entity() const { return m_pPreview; }

int CCableDragJig::DragAndCommit(CCablePerpLine* preview, AcDbObjectId& id) {
    m_pPreview = preview;
    setDispPrompt(L"\nEllipse minor axis: ");
    DragStatus status;
    do {
        // A drag can also end with other statuses, such as a keyword or an empty answer; those
        // simply start it again.
        status = drag();
    } while (status != kNormal && status != kCancel);
    if (status == kCancel) return 0;
    if (preview->Polyline()) {
        // Taking the polyline out of the preview makes this function its owner until model space
        // accepts it; if that fails, it is deleted here and id stays null.
        AcDbPolyline* pline = preview->TakePolyline();
        id = GUARXTOOLS.addToModelSpace(pline, true);
        if (id.isNull()) delete pline;
    }
    return 1;
}
