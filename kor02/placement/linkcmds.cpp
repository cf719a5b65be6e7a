// The link repair among a set of entities and the link commands: clk
// clears the links among the selected entities, rlk rebuilds the ports and
// links of the selected devices, mlk repairs the links of the selection and
// sal marks every mutual link of the drawing on the screen.
#include "kor02/placement/linkcmds.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"
#include "kor02/placement/links.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/db/resbuf.h"
#include "host/ed/edget.h"
#include "host/ed/edss.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// Works on links that are stored twice: a cable end names a device and a port index, and the port
// holds a linked flag and the cable's id. RepairLinks keeps all listed cables and devices open
// together, validates them, then joins ports and cable ends that share a position. ShowLinkMarks
// collects both sides as records and marks those that pair up. The rebuild command reads the
// cables of the drawing once, before its first rebuild, and settles each rebuilt device against
// that table, which it keeps current from device to device.
const wchar_t* const kSelectPrompt = L"\n请选择实体集:";
constexpr double kMarkHalfSide = 200.0;
constexpr int kMarkColor = 3;
// The base library's point equality: x and y each within this.
constexpr double kSamePoint = 1e-4;

// A checked downcast that gives null both for a null object and for one of another class, so the
// result of OpenDefEntity can go straight in. The caller still has to close the object when the
// cast gives null.
CKorLine* asCable(VQDefEntity* object) {
    return object && object->IsKindOf(&CKorLine::classCKorLine) ? static_cast<CKorLine*>(object) : nullptr;
}

CKorNote* asDevice(VQDefEntity* object) {
    return object && object->IsKindOf(&CKorNote::classCKorNote) ? static_cast<CKorNote*>(object) : nullptr;
}

using EndPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using EndBox = bg::model::box<EndPoint>;
using EndEntry = std::pair<EndPoint, int>;

// The listed cables' end points, for finding the cables that may end on a
// port without trying every cable at every port.
class CableEndIndex {
public:
    // Keeps x and y only, so z plays no part in the search. The number is the cable's position in
    // the list later passed to near, not an id.
    void add(const AcGePoint3d& p, int cable) { m_entries.emplace_back(EndPoint(p.x, p.y), cable); }
    // Loads the tree in one go from the collected ends. An end added afterwards stays invisible to
    // near until this runs again.
    void build() { m_tree = Tree(m_entries.begin(), m_entries.end()); }

    // The cables with an end on one of the device's ports, in list order.
    AcArray<CKorLine*> near(const CKorNote* device, const std::vector<CKorLine*>& cables) const {
        std::vector<int> found;
        for (const CKorPort* port : device->m_arrPorts) {
            const AcGePoint3d& p = port->m_ptPos;
            // A port at (100, 50) searches from (99.9999, 49.9999) to (100.0001, 50.0001), and an
            // end exactly on the border still counts.
            const EndBox box(EndPoint(p.x - kSamePoint, p.y - kSamePoint), EndPoint(p.x + kSamePoint, p.y + kSamePoint));
            for (auto it = m_tree.qbegin(bgi::intersects(box)); it != m_tree.qend(); ++it) found.push_back(it->second);
        }
        // The tree returns hits in no useful order, and a cable with both ends on the device's
        // ports is hit twice. Hits 3, 1, 3 become 1, 3, which restores list order and names each
        // cable once.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        AcArray<CKorLine*> result(static_cast<int>(found.size()));
        for (int index : found) result.append(cables[static_cast<size_t>(index)]);
        return result;
    }

private:
    using Tree = bgi::rtree<EndEntry, bgi::rstar<16>>;
    std::vector<EndEntry> m_entries;
    Tree m_tree;
};

// One end of a link as ShowLinkMarks collects it: from a cable end (side
// -1) or from a device port (side -2); 0 once paired.
struct LinkEndRecord {
    // Filled from the port for a device record. A cable record starts at the origin and receives
    // the port's position when the two are paired.
    AcGePoint3d m_ptPos;
    AcDbObjectId m_idDevice;
    AcDbObjectId m_idCable;
    int m_nPort = -1;
    int m_nSide = -1;
};

// The link fields of one cable end before a rebuild.
struct EndBefore {
    AcDbObjectId device;
    int port = -1;
};
struct CableBefore {
    EndBefore start, end;
};

// What rlk keeps of a device across the rebuild of its ports.
struct DeviceFields {
    int kind = 0, subKind = 10000, construction = 0, dbValue = 5, reserved = 0, status = 0, floor = 1, serial = 0;
    double maxGain = 0.0, reservedValue = 0.0;
    int showCode = 1, showLevels = 1, showType = 1;
    AcDbObjectId diagramCopy;
    std::vector<std::vector<PortLevel>> levels;

    explicit DeviceFields(const CKorNote* note)
        : kind(note->m_nKind), subKind(note->m_nSubKind), construction(note->m_nConstruction),
          dbValue(note->m_nDbValue), reserved(note->m_nReserved), status(note->m_nStatus), floor(note->m_nFloor),
          serial(note->m_nSerial), maxGain(note->m_dMaxGain), reservedValue(note->m_dReserved),
          showCode(note->m_bShowCode), showLevels(note->m_bShowLevels), showType(note->m_bShowType),
          diagramCopy(note->m_idDiagramCopy) {
        // The levels are copied by value because the rebuild replaces the ports that hold these
        // pointers. Null entries are dropped, but a port without levels still adds an empty list,
        // so the list index stays equal to the port index.
        for (const CKorPort* port : note->m_arrPorts) {
            std::vector<PortLevel> entries;
            for (const PortLevel* level : port->m_arrLevels)
                if (level) entries.push_back(*level);
            levels.push_back(std::move(entries));
        }
    }

    void restore(CKorNote* note) const {
        note->m_nKind = kind;
        note->m_nSubKind = subKind;
        note->m_nConstruction = construction;
        note->m_nDbValue = dbValue;
        note->m_nReserved = reserved;
        note->m_nStatus = status;
        note->m_nFloor = floor;
        note->m_nSerial = serial;
        note->m_dMaxGain = maxGain;
        note->m_dReserved = reservedValue;
        note->m_bShowCode = showCode;
        note->m_bShowLevels = showLevels;
        note->m_bShowType = showType;
        note->m_idDiagramCopy = diagramCopy;
        // The block's markers give the same ports in the same order, so
        // each keeps the levels it had.
        if (levels.size() != static_cast<size_t>(note->m_arrPorts.length())) return;
        // Reached only when the port count is unchanged, since levels are matched by index alone.
        // A device that had two ports and now has three gets its plain fields back but none of its
        // levels.
        for (int i = 0; i < note->m_arrPorts.length(); ++i)
            for (const PortLevel& level : levels[static_cast<size_t>(i)])
                note->m_arrPorts[i]->AddLevel(level.m_nNetwork, level.m_dLevel);
    }
};

// The link fields of every cable of the drawing, as rlk last saw them.
using CableStates = std::unordered_map<AcDbObjectId, CableBefore>;

// Writes state only when the id opens as a cable; otherwise state is left as it was and the result
// is false. The object is closed in both cases.
bool readCableState(AcDbObjectId id, CableBefore& state) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
    const CKorLine* cable = asCable(object);
    if (cable) state = CableBefore{{cable->m_idStartNote, cable->m_nStartPort}, {cable->m_idEndNote, cable->m_nEndPort}};
    if (object) object->CloseDefEntity();
    return cable != nullptr;
}

CableStates readAllCables() {
    CableStates states;
    // The -3 and 1001 groups restrict the search to polylines that carry this application's
    // extended data, so plain polylines are not opened one by one. Anything that still does not
    // open as a cable is dropped by readCableState.
    resbuf* filter = acutBuildList(RTDXF0, L"LWPOLYLINE", -3, 1001, L"KORAPPNAME", 0);
    ads_name ss = {0, 0};
    AcDbObjectIdArray ids;
    if (acedSSGet(L"X", nullptr, nullptr, filter, ss) == RTNORM) {
        GUARXTOOLS.ss2Array(ss, ids);
        acedSSFree(ss);
    }
    acutRelRb(filter);
    for (const AcDbObjectId& id : ids) {
        CableBefore state;
        if (readCableState(id, state)) states[id] = state;
    }
    return states;
}

// Frees the ports of the device that had the end before this device took
// it, unless the cable's other end is linked there.
void releaseTakenEnd(const EndBefore& was, AcDbObjectId self, AcDbObjectId cable, const EndBefore& otherEnd) {
    // An end that was free has no former owner, and one that was already on this device had its
    // old ports replaced by the rebuild, so neither leaves anything to release.
    if (!was.device.isValid() || was.device == self) return;
    VQDefEntity* object = GUEntity.OpenDefEntity(was.device, 1);
    if (CKorNote* other = asDevice(object)) {
        for (int i = 0; i < other->m_arrPorts.length(); ++i) {
            CKorPort* port = other->m_arrPorts[i];
            // A cable may have both ends on the former device. With its start on port 0 and its
            // end on port 2, taking the start frees port 0, while port 2 is kept because otherEnd
            // still names it.
            if (port->m_idCable != cable || (otherEnd.device == was.device && otherEnd.port == i)) continue;
            other->ModGradeOpen(2);
            port->m_bLinked = 0;
            port->m_idCable = AcDbObjectId::kNull;
        }
    }
    if (object) object->CloseDefEntity();
}

// After the rebuild of the device: the other devices let go of the ends it
// took, and the ends that name it without being linked again are freed.
void settleRebuiltDevice(AcDbObjectId self, const DeviceFields& fields, CableStates& states) {
    VQDefEntityReactorManager quiet(1);
    VQDefEntity* object = GUEntity.OpenDefEntity(self, 1);
    CKorNote* note = asDevice(object);
    if (!note) {
        if (object) object->CloseDefEntity();
        return;
    }
    note->ModGradeOpen(2);
    // The rebuild stored a fresh record without the old kind and settings. They have to be back
    // before the port names are assigned, because those follow the kind.
    fields.restore(note);
    AssignPortNamesByKind(note);
    // Checks the port's side of a link. The range test comes first because a free end carries port
    // -1, and an old index may lie past the last port of the rebuilt device.
    auto linkedTo = [&](int port, AcDbObjectId cable) {
        return port >= 0 && port < note->m_arrPorts.length() && note->m_arrPorts[port]->m_bLinked &&
               note->m_arrPorts[port]->m_idCable == cable;
    };
    // The cables to look at: those that named this device before and those
    // its new ports took.
    std::vector<AcDbObjectId> touched;
    for (const auto& [cableId, was] : states)
        if (was.start.device == self || was.end.device == self) touched.push_back(cableId);
    for (const CKorPort* port : note->m_arrPorts)
        if (port->m_bLinked && port->m_idCable.isValid()) touched.push_back(port->m_idCable);
    // A cable that named the device before and was linked again comes from both loops; it must be
    // settled only once.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const AcDbObjectId& cableId : touched) {
        const auto found = states.find(cableId);
        // A cable absent from the table gets an empty state, with no device and port -1, so
        // releaseTakenEnd finds no former owner for it.
        const CableBefore was = found != states.end() ? found->second : CableBefore{};
        VQDefEntity* cableObject = GUEntity.OpenDefEntity(cableId, 1);
        CKorLine* cable = asCable(cableObject);
        if (!cable) {
            if (cableObject) cableObject->CloseDefEntity();
            continue;
        }
        bool changed = false;
        // Device and port are references into the open cable. An end on another device is left
        // alone, and an end confirmed by its port makes the former owner let go. Any other end is
        // freed: if the start named port 3 and the rebuilt device has two ports, it becomes a null
        // device with port -1.
        auto settle = [&](AcDbObjectId& device, int& port, const EndBefore& endWas, const EndBefore& otherEnd) {
            if (device != self) return;
            if (linkedTo(port, cableId)) {
                releaseTakenEnd(endWas, self, cableId, otherEnd);
                return;
            }
            device = AcDbObjectId::kNull;
            port = -1;
            changed = true;
        };
        settle(cable->m_idStartNote, cable->m_nStartPort, was.start, EndBefore{cable->m_idEndNote, cable->m_nEndPort});
        // The other end is read from the cable again here, so this call already sees whether the
        // one before it has just freed the start.
        settle(cable->m_idEndNote, cable->m_nEndPort, was.end, EndBefore{cable->m_idStartNote, cable->m_nStartPort});
        // Only a freed end needs writing here. The ends that the rebuild linked were already set
        // on the cable by RebuildDeviceLinks.
        if (changed) {
            cable->ModGradeOpen(2);
            cable->UpdateLabel();
        }
        // Keeps the table in step for the next selected device. If a start moved from device A to
        // B while B was rebuilt, a later rebuild of A must find B as its owner, not A.
        states[cableId] = CableBefore{{cable->m_idStartNote, cable->m_nStartPort}, {cable->m_idEndNote, cable->m_nEndPort}};
        cable->CloseDefEntity();
    }
    note->CloseDefEntity();
}

}  // namespace

// The listed cables and devices stay open from the first loop to the closing loops, because the
// two vectors and the end index refer to the open objects. An early return in between would leave
// them open.
void RepairLinks(const AcDbObjectIdArray& ids) {
    if (ids.isEmpty()) return;
    VQDefEntityReactorManager quiet(1);
    const std::unordered_set<AcDbObjectId> inList(ids.begin(), ids.end());
    std::unordered_set<AcDbObjectId> seen;
    std::vector<CKorLine*> cables;
    std::vector<CKorNote*> devices;
    CableEndIndex ends;

    // The checks of each object need only know which of the few ids it
    // names are in the list, so each gets those as its exclusion list.
    for (const AcDbObjectId& id : ids) {
        // An id listed twice is opened once; otherwise its object would enter the vector twice and
        // be closed twice.
        if (!seen.insert(id).second) continue;
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        if (CKorLine* cable = asCable(object)) {
            const bool readable = cable->RefreshEndPoints() != 0;
            AcDbObjectIdArray excluded;
            for (const AcDbObjectId& device : {cable->m_idStartNote, cable->m_idEndNote})
                if (inList.count(device)) excluded.append(device);
            cable->ValidateLinks(excluded);
            // A cable whose end points could not be read is kept out of the index, so no port is
            // matched to outdated positions. It still joins the list, to be stored and closed with
            // the others.
            if (readable) {
                // The size before push_back is the index this cable is about to get, so both calls
                // have to stay ahead of it.
                ends.add(cable->m_ptStart, static_cast<int>(cables.size()));
                ends.add(cable->m_ptEnd, static_cast<int>(cables.size()));
            }
            cables.push_back(cable);
        } else if (CKorNote* device = asDevice(object)) {
            AcDbObjectIdArray excluded;
            for (const CKorPort* port : device->m_arrPorts)
                if (inList.count(port->m_idCable)) excluded.append(port->m_idCable);
            device->ValidateLinks(excluded);
            devices.push_back(device);
        } else {
            object->CloseDefEntity();
        }
    }
    // Building after the whole list is read lets a device find cables that come later in the list
    // than itself.
    ends.build();
    for (CKorNote* device : devices) {
        device->ConnectLines(ends.near(device, cables));
        device->ModGradeOpen(2);
        device->CloseDefEntity();
    }
    // The cables close only after the last device is connected, so all devices work on the same
    // objects in memory.
    for (CKorLine* cable : cables) {
        cable->ModGradeOpen(2);
        cable->CloseDefEntity();
    }
}

// Runs in two passes: first every link end becomes a record keyed by cable, device and port, then
// records with equal keys are paired and marked. A link with only one of its sides in the list
// finds no partner and gets no mark.
void ShowLinkMarks(const AcDbObjectIdArray& ids) {
    std::vector<LinkEndRecord> records;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        if (const CKorLine* cable = asCable(object)) {
            if (cable->m_nStartPort != -1 && cable->m_idStartNote.isValid())
                records.push_back({AcGePoint3d(), cable->m_idStartNote, id, cable->m_nStartPort, -1});
            if (cable->m_nEndPort != -1 && cable->m_idEndNote.isValid())
                records.push_back({AcGePoint3d(), cable->m_idEndNote, id, cable->m_nEndPort, -1});
        } else if (CKorNote* device = asDevice(object)) {
            for (int i = 0; i < device->m_arrPorts.length(); ++i) {
                CKorPort* port = device->m_arrPorts[i];
                if (!port->m_bLinked) continue;
                // The cable has to name both this device and this very port index at one of its
                // ends. Port 2 is not mutual with a cable whose start names port 1 of the same
                // device.
                bool mutual = false;
                if (port->m_idCable.isValid()) {
                    VQDefEntity* other = GUEntity.OpenDefEntity(port->m_idCable, 1);
                    if (const CKorLine* cable = asCable(other))
                        mutual = (cable->m_idEndNote == id && cable->m_nEndPort == i) ||
                                 (cable->m_idStartNote == id && cable->m_nStartPort == i);
                    if (other) other->CloseDefEntity();
                }
                if (mutual) {
                    records.push_back({port->m_ptPos, id, port->m_idCable, i, -2});
                } else {
                    // The device is raised for writing only when a flag really changes. The port's
                    // cable id is left as it is.
                    device->ModGradeOpen(2);
                    port->m_bLinked = 0;
                }
            }
        }
        object->CloseDefEntity();
    }

    // Pairing by {cable, device, port}: hashing the key keeps it linear.
    struct Key {
        AcDbObjectId cable, device;
        int port;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const size_t a = std::hash<AcDbObjectId>()(k.cable), b = std::hash<AcDbObjectId>()(k.device);
            // Multiplying one hash keeps equal cable and device hashes from cancelling to zero
            // under the exclusive or. Collisions cost only time, since Key compares all three
            // fields.
            return a ^ (b * 0x9e3779b97f4a7c15ULL) ^ (static_cast<size_t>(k.port) << 1);
        }
    };
    // Each record waits for a later partner; the first partner pairs it.
    std::unordered_map<Key, size_t, KeyHash> waiting;
    std::vector<size_t> paired;
    for (size_t i = 0; i < records.size(); ++i) {
        const LinkEndRecord& r = records[i];
        const Key key{r.m_idCable, r.m_idDevice, r.m_nPort};
        const auto it = waiting.find(key);
        if (it == waiting.end()) {
            waiting.emplace(key, i);
            continue;
        }
        LinkEndRecord& earlier = records[it->second];
        // If the cable's record came first it has no position yet and takes it from the port's
        // record. If the port's came first, the position is already there.
        if (r.m_nSide == -2) earlier.m_ptPos = r.m_ptPos;
        earlier.m_nSide = 0;
        paired.push_back(it->second);
        // Removing the key ends this pair, so a third record with the same key starts waiting anew
        // instead of joining it.
        waiting.erase(it);
    }
    // Pairs are found in the order of their second record. Sorting draws the marks in the order of
    // the first: indices 1, 0 become 0, 1.
    std::sort(paired.begin(), paired.end());
    for (size_t index : paired) DrawEndMark(records[index].m_ptPos, kMarkHalfSide, kMarkColor);
}

// The selection itself is the exclusion list, so links between two selected entities go. Unlike
// RepairLinks, nothing is linked again, and each object can be closed before the next is opened.
void clk() {
    VQDefEntityReactorManager quiet(1);
    const AcDbObjectIdArray selection = GUARXTOOLS.SelectObjects(nullptr, kSelectPrompt);
    for (const AcDbObjectId& id : selection) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        if (CKorLine* cable = asCable(object)) {
            cable->ModGradeOpen(2);
            cable->ValidateLinks(selection);
        } else if (CKorNote* device = asDevice(object)) {
            device->ModGradeOpen(2);
            device->ValidateLinks(selection);
        }
        object->CloseDefEntity();
    }
}

void rlk() {
    const AcDbObjectIdArray selection = GUARXTOOLS.SelectObjects(nullptr, kSelectPrompt);
    CableStates states;
    bool haveStates = false;
    for (const AcDbObjectId& id : selection) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        const CKorNote* device = asDevice(object);
        if (!device) {
            if (object) object->CloseDefEntity();
            continue;
        }
        // The fields are copied and the object closed first, because the rebuild writes a new
        // record to the same block reference.
        const DeviceFields fields(device);
        object->CloseDefEntity();
        ads_name name;
        if (acdbGetAdsName(name, id) != Acad::eOk) continue;
        // The table is read only once a device turns up, so a selection without devices costs no
        // search. It must precede the first rebuild, which overwrites the cable ends whose former
        // owners are needed later.
        if (!haveStates) {
            states = readAllCables();
            haveStates = true;
        }
        // The 1 lets the rebuild take ends already linked to other devices, which is why the
        // settling step has to release their old ports.
        RebuildDeviceLinks(name, 1);
        settleRebuiltDevice(id, fields, states);
    }
}

void mlk() {
    VQDefEntityReactorManager quiet(1);
    RepairLinks(GUARXTOOLS.SelectObjects(nullptr, kSelectPrompt));
}

void sal() {
    VQDefEntityReactorManager quiet(1);
    // The comma makes the filter accept either type. Blocks and polylines without a device or
    // cable are passed over in ShowLinkMarks.
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT,LWPOLYLINE", 0);
    ads_name ss = {0, 0};
    const int status = acedSSGet(L"X", nullptr, nullptr, filter, ss);
    acutRelRb(filter);
    if (status != RTNORM) return;
    AcDbObjectIdArray ids;
    GUARXTOOLS.ss2Array(ss, ids);
    ShowLinkMarks(ids);
    acedSSFree(ss);
}
