// Automatic insertion: alt gives every selected unconnected device a
// jumper to the nearest point of the selected cables, aib inserts at each
// meeting point of selected cable ends the splitter or coupler that fits
// the directions of the ends, turned towards them.
#include "kor02/placement/autoinsert.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/assign.h"
#include "kor02/placement/cableend.h"
#include "kor02/placement/cablecmds.h"
#include "kor02/placement/devices.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/placement/links.h"
#include "kor02/shell/korcommands.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/db/resbuf.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"

#include <memory>
#include <vector>

namespace {

// Places devices and jumper cables by measuring the geometry of the selected polylines. For
// jumpers, the selection is sorted into unlinked devices and cables, all jumpers are planned with
// the cables open for reading, and only then is each one drawn, linked and given its kind. For
// splitters, cable ends are merged into junctions, and at each junction the free ends nearby are
// collected, their directions choose a block and its rotation, and the block is inserted. Ports
// marked as linked and ends already tied to a device are left out throughout, so what one step
// links affects what a later one may use.
const wchar_t* const kSelectPrompt = L"\n选择对象:";
constexpr double kFarAway = 1e9;
// The bounds of the coupler's branch test: between 80 and 100 degrees.
constexpr double kBranchLow = 1.3962634015954636;
constexpr double kBranchHigh = 1.7453292519943295;
constexpr double kQuarterTurn = 1.5707963267948966;
// The jumper's cable kind.
constexpr int kJumperKind = 2;

// A selection filter on entity types, and on the system's data when asked.
class Filter {
public:
    // The group -3 with 1001 restricts the selection to entities carrying extended data of that
    // application name. The list is allocated by acutBuildList and has to be released with
    // acutRelRb, which the destructor does.
    Filter(const wchar_t* types, bool systemDataOnly)
        : m_rb(systemDataOnly ? acutBuildList(RTDXF0, types, -3, 1001, L"KORAPPNAME", 0)
                              : acutBuildList(RTDXF0, types, 0)) {}
    ~Filter() { acutRelRb(m_rb); }
    // A copy would hold the same list and release it a second time.
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    const resbuf* get() const { return m_rb; }

private:
    resbuf* m_rb;
};

// The end k whose directions to every other end pass the test; -1 when none.
template <typename Test>
int firstEndPassing(const AcArray<AcGeVector3d>& d, Test test) {
    for (int k = 0; k < d.length(); ++k) {
        bool passes = true;
        for (int j = 0; j < d.length() && passes; ++j)
            if (j != k) passes = test(d[k].angleTo(d[j]));
        if (passes) return k;
    }
    return -1;
}

// The angle has no sign, so ends on either side count alike; exactly 90 degrees does not pass.
bool isSpread(double angle) { return angle > kQuarterTurn; }

// Devices without any linked port and cables among the selection.
void sortSelection(const AcDbObjectIdArray& selected, AcDbObjectIdArray& devices, AcDbObjectIdArray& cables) {
    for (const AcDbObjectId& id : selected) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            cables.append(id);
        } else if (const CKorNote* note = CKorNote::Cast(object)) {
            bool linked = false;
            // One linked port is enough to drop the device; a device without any ports is kept.
            for (const CKorPort* port : note->m_arrPorts) linked = linked || port->m_bLinked != 0;
            if (!linked) devices.append(id);
        }
        object->CloseDefEntity();
    }
}

struct Jumper {
    AcDbObjectId device;
    AcGePoint2d from, to;
};

// Each device's jumper from its insertion point to the nearest point of
// the cables; devices that do not open, or with no cable open, get none.
std::vector<Jumper> planJumpers(const AcDbObjectIdArray& devices, const AcDbObjectIdArray& cables) {
    // The cables stay open for the whole plan so that each is opened once rather than once per
    // device. They are all closed before returning, ahead of any change to the drawing by the
    // caller.
    std::vector<AcDbCurve*> open;
    for (const AcDbObjectId& id : cables) {
        AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
        if (AcDbCurve* curve = AcDbCurve::cast(entity))
            open.push_back(curve);
        else if (entity)
            entity->close();
    }
    std::vector<Jumper> jumpers;
    for (const AcDbObjectId& id : devices) {
        AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
        const AcDbBlockReference* block = AcDbBlockReference::cast(entity);
        if (!block) {
            if (entity) entity->close();
            continue;
        }
        // The position is copied out so that the block can be closed before the cables are
        // measured.
        const AcGePoint3d position = block->position();
        entity->close();
        const AcGePoint2d p(position.x, position.y);
        double best = kFarAway;
        bool found = false;
        AcGePoint2d nearest;
        for (const AcDbCurve* curve : open) {
            AcGePoint3d closest;
            // Passing false keeps the curve from being extended, so the point found lies on the
            // cable itself and not beyond its end.
            if (curve->getClosestPointTo(AcGePoint3d(p.x, p.y, 0.0), closest, false) != Acad::eOk) continue;
            const AcGePoint2d c(closest.x, closest.y);
            // Distances are compared in plan, and of two equally near cables the earlier one in
            // the selection is kept.
            if (c.distanceTo(p) < best) {
                best = c.distanceTo(p);
                nearest = c;
                found = true;
            }
        }
        if (found) jumpers.push_back({id, p, nearest});
    }
    for (AcDbCurve* curve : open) curve->close();
    return jumpers;
}

// The jumper's start is the device's: when the connection search found no
// port that the straight jumper leaves without crossing the block, the
// start moves onto the free port nearest the jumper's far end and both
// sides record the link.
void linkJumperStart(const ads_name cable, AcDbObjectId device) {
    const VQDefEntityReactorManager suspended(1);
    AcDbObjectId cableId;
    if (acdbGetObjectId(cableId, cable) != Acad::eOk) return;
    VQDefEntity* cableObject = GUEntity.OpenDefEntity(cableId, 2, false);
    if (!cableObject) return;
    auto* line = cableObject->IsKindOf(&CKorLine::classCKorLine) ? static_cast<CKorLine*>(cableObject) : nullptr;
    // The device is opened only while the cable's start names none, so a link already made by the
    // connection search is not replaced.
    VQDefEntity* deviceObject = line && line->m_idStartNote.isNull() ? GUEntity.OpenDefEntity(device, 2, false) : nullptr;
    if (CKorNote* note = CKorNote::Cast(deviceObject)) {
        int best = -1;
        double nearest = kFarAway;
        for (int i = 0; i < note->m_arrPorts.length(); ++i) {
            const CKorPort* port = note->m_arrPorts[i];
            // Linked ports are skipped however near they are: with a linked port at 30 and a free
            // one at 40 from the far end, the free one is taken.
            if (port->m_bLinked == 0 && port->m_ptPos.distanceTo(line->m_ptEnd) < nearest) {
                nearest = port->m_ptPos.distanceTo(line->m_ptEnd);
                best = i;
            }
        }
        if (best >= 0) {
            if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cableId, AcDb::kForWrite)) {
                if (AcDbPolyline* pline = AcDbPolyline::cast(entity))
                    MoveCableEndOrtho(pline, 0, note->m_arrPorts[best]->m_ptPos);
                entity->close();
            }
            line->RefreshEndPoints();
            // The link is stored twice and both halves must agree: the cable keeps the device and
            // the port index, the port keeps its flag and the cable. A device with only its own
            // half missing would still pass as unconnected in sortSelection.
            line->m_idStartNote = device;
            line->m_nStartPort = best;
            note->m_arrPorts[best]->m_bLinked = 1;
            note->m_arrPorts[best]->m_idCable = cableId;
        }
    }
    if (deviceObject) deviceObject->CloseDefEntity();
    cableObject->CloseDefEntity();
}

}  // namespace

// Three ends can give a coupler or a two-way block, four a three-way and five a four-way; any
// other count returns false. The device may have been written even then, so its contents count
// only after true.
bool ChooseFittedDevice(const AcArray<AcGeVector3d>& d, FittedDevice& device) {
    const int n = d.length();
    int k = -1;
    AcGeVector3d reference(-1.0, 0.0, 0.0);
    if (n == 3) {
        // The coupler has to be tried first. Ends at 0, 95 and 180 degrees pass both tests: the
        // middle one is 95 and 85 degrees from the others, and the first is more than 90 from
        // both.
        k = firstEndPassing(d, [](double a) { return a > kBranchLow && a < kBranchHigh; });
        if (k >= 0) {
            device = {FittedDevice::kCoupler, 3, 11, 0.0};
            reference = AcGeVector3d(0.0, 1.0, 0.0);
        } else {
            k = firstEndPassing(d, isSpread);
            device = {FittedDevice::kTwoWay, 2, 8, 0.0};
        }
    } else if (n == 4) {
        k = firstEndPassing(d, isSpread);
        device = {FittedDevice::kThreeWay, 2, 9, 0.0};
    } else if (n == 5) {
        k = firstEndPassing(d, isSpread);
        device = {FittedDevice::kFourWay, 2, 10, 0.0};
    }
    if (k < 0) return false;
    // Measured counterclockwise about Z from the block's own direction to the chosen end. For a
    // splitter, whose reference is (-1,0,0), an end pointing to (0,-1,0) gives a quarter turn; for
    // a coupler an end pointing to (0,1,0) gives 0.
    device.rotation = reference.angleTo(d[k], AcGeVector3d::kZAxis);
    return true;
}

AcGePoint3dArray FindCableJunctions(const AcDbObjectIdArray& polylines) {
    // The 8 reserves room only; the list starts empty.
    AcGePoint3dArray junctions(8);
    // The first end seen stands for its group and is not averaged with later ones, so the result
    // can depend on the order of the selection. A lone cable end is listed too; the insertion
    // discards it later for having too few directions.
    auto addEnd = [&junctions](const AcGePoint3d& end) {
        for (const AcGePoint3d& j : junctions)
            if (j.distanceTo(end) < JunctionMergeDistance) return;
        junctions.append(end);
    };
    for (const AcDbObjectId& id : polylines) {
        AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead);
        if (!entity) continue;
        if (const AcDbCurve* curve = AcDbCurve::cast(entity)) {
            AcGePoint3d start, end;
            if (curve->getStartPoint(start) == Acad::eOk) addEnd(start);
            if (curve->getEndPoint(end) == Acad::eOk) addEnd(end);
        }
        entity->close();
    }
    return junctions;
}

// A result of 1 says that the polyline was made and named, not that it was linked to a device; the
// caller settles the start link itself.
int MakeLinkPolyline(const CFeederBuilder& builder, ads_name cable) {
    const VQDefEntityReactorManager suspended(1);
    const AcDbObjectId id = GUARXTOOLS.MakePolyline(builder.m_arrPoints);
    if (id.isNull() || acdbGetAdsName(cable, id) != Acad::eOk) return 0;
    ads_name made = {0, 0};
    CreateCableBetweenDevices(builder, cable, builder.m_entStartNote, builder.m_entEndNote, made);
    return 1;
}

void InsertFittedSplitter(const AcGePoint3d& junction, double scale, const CString& couplerBlock,
                          const CString& twoWayBlock, const CString& threeWayBlock, const CString& fourWayBlock) {
    const VQDefEntityReactorManager suspended(1);
    AcDbObjectId blockId;
    // The coupler is looked up even if a splitter is chosen later, because its size sets the
    // search square. The library is loaded only when the name is missing, and the lookup is then
    // repeated once.
    if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), couplerBlock, blockId) != Acad::eOk) {
        LoadBlockLibrary();
        if (GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), couplerBlock, blockId) != Acad::eOk) {
            acutPrintf(L"\n找不到相关图块信息!");
            return;
        }
    }

    // The coupler's size sets the square searched for cable ends.
    const auto probe = std::make_unique<AcDbBlockReference>(junction, blockId);
    probe->setRotation(0.0);
    probe->setScaleFactors(AcGeScale3d(scale, scale, scale));
    AcDbExtents extents;
    if (!GUARXTOOLS.GetBlockReferenceExtent(probe.get(), extents)) return;
    const double width = extents.maxPoint().x - extents.minPoint().x;
    const double height = extents.maxPoint().y - extents.minPoint().y;
    const double size = height < width ? width : height;
    // Half the larger side plus a tenth of it: a size of 100 reaches 60 each way, giving a square
    // of 120.
    const double reach = size / 2.0 + size / 10.0;
    const AcGePoint3d lower(junction.x - reach, junction.y - reach, 0.0);
    const AcGePoint3d upper(junction.x + reach, junction.y + reach, 0.0);

    std::vector<std::unique_ptr<CCableEnd>> owned;
    CableEndArray ends;
    {
        const Filter filter(L"LWPOLYLINE", false);
        const ads_point first = {upper.x, upper.y, 0.0};
        const ads_point second = {lower.x, lower.y, 0.0};
        ads_name ss = {0, 0};
        // A crossing selection also returns polylines that merely pass through the square; the
        // collector below keeps only cables with a free end alone in it.
        if (acedSSGet(L"c", first, second, filter.get(), ss) != RTNORM) return;
        AcDbObjectIdArray crossing;
        GUARXTOOLS.ss2Array(ss, crossing);
        acedSSFree(ss);
        for (const AcDbObjectId& id : crossing) CollectFreeCableEndDir(id, lower, upper, ends);
    }
    // Takes ownership right after collecting, so the early returns below release the records.
    for (CCableEnd* end : ends) owned.emplace_back(end);

    AcArray<AcGeVector3d> directions;
    for (const CCableEnd* end : ends) directions.append(end->m_vecDir);
    FittedDevice fitted;
    if (!ChooseFittedDevice(directions, fitted)) return;
    // Indexed by fitted.block, so the order here must follow the values of that field.
    const CString* names[] = {&couplerBlock, &twoWayBlock, &threeWayBlock, &fourWayBlock};
    ads_name device = {0, 0};
    if (!InsertDeviceBlock(*names[fitted.block], junction, fitted.rotation, scale, device)) return;
    // Type and attributes are set on the inserted block, so both calls need the name that
    // InsertDeviceBlock has filled in.
    SetDeviceType(fitted.kind, fitted.subKind, device);
    AlignBlockAttributes(device);
}

void alt() {
    AcDbObjectIdArray selected;
    {
        const Filter filter(L"LWPOLYLINE,INSERT", true);
        selected = GUARXTOOLS.SelectObjects(filter.get(), kSelectPrompt);
    }
    AcDbObjectIdArray devices, cables;
    sortSelection(selected, devices, cables);
    if (devices.isEmpty() || cables.isEmpty()) return;

    // The plan is complete before the first jumper is drawn, so new jumpers are not themselves
    // considered as nearest cables.
    for (const Jumper& jumper : planJumpers(devices, cables)) {
        CFeederBuilder builder;
        builder.m_arrPoints.append(AcGePoint3d(jumper.from.x, jumper.from.y, 0.0));
        builder.m_arrPoints.append(AcGePoint3d(jumper.to.x, jumper.to.y, 0.0));
        // Only the start device is named; the far end just meets a point on a cable.
        acdbGetAdsName(builder.m_entStartNote, jumper.device);
        ads_name cable = {0, 0};
        // A jumper that cannot be made is skipped and the remaining devices still get theirs.
        if (!MakeLinkPolyline(builder, cable)) continue;
        linkJumperStart(cable, jumper.device);
        SetCableKind(cable, kJumperKind, 0);
    }
}

void aib() {
    AcDbObjectIdArray selected;
    {
        const Filter filter(L"LWPOLYLINE", true);
        selected = GUARXTOOLS.SelectObjects(filter.get(), kSelectPrompt);
    }
    // The junctions are all computed before the first block goes in, so insertions do not alter
    // the list being walked.
    for (const AcGePoint3d& junction : FindCableJunctions(selected))
        InsertFittedSplitter(junction, 1.0, L"向上耦合器", L"二功分器", L"三功分器", L"四功分器");
}
