// Device type assignment: layer, kind and sub-kind, the presets of the
// kind, port names by kind and by side, and the attributes that depend on
// them.
#include "kor02/model/kornote.h"

#include "kor01/arxtools.h"

#include <cstdio>
#include <vector>

namespace {

// Start value of the searches for the nearest side. A side this far away or farther is not chosen.
constexpr double kStartDistance = 1e9;
constexpr double kSourceLevel = 33.0;

// The values index the bit and letter tables, the box edges and the side lists, so all of them
// must keep this order. It also settles ties, as the earlier side wins at equal distance.
enum Side { kLeft = 0, kRight, kTop, kBottom, kSideCount };
const int kSideBits[kSideCount] = {1, 2, 4, 8};
const wchar_t kSideLetters[kSideCount] = {L'L', L'R', L'T', L'B'};

// Projects the point onto the line and limits the foot to the segment. For a (0,0), b (10,0) and p
// (13,4), t is 130/100 = 1.3, cut to 1, and the distance to (10,0) is 5.
double distanceToSegment(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
    const AcGeVector3d ab = b - a;
    const double squared = ab.dotProduct(ab);
    // An edge has no length when its two corners coincide, for example with a single port at z 0.
    // The division below would then be by zero.
    if (squared <= 0.0) return p.distanceTo(a);
    double t = (p - a).dotProduct(ab) / squared;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return p.distanceTo(a + ab * t);
}

// The four edges of the box around all port positions. The corners
// (xmin, ymin) and (xmax, ymax) carry the ports' smallest and greatest z,
// the other two lie at z 0.
struct PortBox {
    AcGePoint3d from[kSideCount];
    AcGePoint3d to[kSideCount];

    // Needs at least one port, because the box starts from the first one. Both naming functions
    // return early on an empty list.
    explicit PortBox(const CKorNote* note) {
        AcGePoint3d lo = note->m_arrPorts.first()->m_ptPos;
        AcGePoint3d hi = lo;
        for (const CKorPort* port : note->m_arrPorts) {
            const AcGePoint3d& p = port->m_ptPos;
            lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
            hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
        }
        const AcGePoint3d topLeft(lo.x, hi.y, 0.0), bottomRight(hi.x, lo.y, 0.0);
        from[kLeft] = lo, to[kLeft] = topLeft;
        from[kRight] = hi, to[kRight] = bottomRight;
        from[kTop] = hi, to[kTop] = topLeft;
        from[kBottom] = lo, to[kBottom] = bottomRight;
    }
    double distance(const AcGePoint3d& p, int side) const { return distanceToSegment(p, from[side], to[side]); }
};

// The sort key of a side list: left and right by y, greatest first; top
// and bottom by x, smallest first.
bool comesBefore(const CKorNote* note, int side, int a, int b) {
    const AcGePoint3d& pa = note->m_arrPorts[a]->m_ptPos;
    const AcGePoint3d& pb = note->m_arrPorts[b]->m_ptPos;
    return side == kLeft || side == kRight ? pa.y > pb.y : pa.x < pb.x;
}

// Sorts port indices and leaves the ports in place, since cables refer to ports by their index.
void selectionSort(const CKorNote* note, int side, std::vector<int>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < list.size(); ++j)
            if (comesBefore(note, side, list[j], list[best])) best = j;
        if (best != i) std::swap(list[i], list[best]);
    }
}

// Positions count from 0, so the second port at the top is "T1".
CString sideName(int side, int position) {
    CString name;
    name.Format(L"%c%d", kSideLetters[side], position);
    return name;
}

// The side mask of a sub-kind: a coupler's direction leaves out the side
// opposite the one it names.
int sideMaskOfSubKind(int subKind) {
    // The masks add the side bits: 7 is 1 + 2 + 4, so left, right and top without bottom; 11 lacks
    // top, 13 lacks right and 14 lacks left. The default -1 has every bit set and admits all four
    // sides.
    switch (subKind) {
    case 11: return 7;
    case 12: return 11;
    case 13: return 13;
    case 14: return 14;
    default: return -1;
    }
}

}  // namespace

// Puts each port on the list of its nearest admitted side, sorts each list by position, and names
// the ports by their place in it.
void AssignSidePortNames(CKorNote* note, int sideMask) {
    if (note->m_arrPorts.isEmpty()) return;
    const PortBox box(note);
    std::vector<int> lists[kSideCount];
    for (int i = 0; i < note->m_arrPorts.length(); ++i) {
        const AcGePoint3d& p = note->m_arrPorts[i]->m_ptPos;
        double best = kStartDistance;
        int chosen = -1;
        for (int side = 0; side < kSideCount; ++side) {
            if (!(sideMask & kSideBits[side])) continue;
            const double d = box.distance(p, side);
            // Strictly less, so a port in a corner of the box, at distance 0 from two sides, goes
            // to the earlier one: left before top, for example.
            if (d < best) {
                best = d;
                chosen = side;
            }
        }
        if (chosen >= 0) lists[chosen].push_back(i);
    }
    for (int side = 0; side < kSideCount; ++side) {
        selectionSort(note, side, lists[side]);
        // Only the first four ports of a side are renamed; further ones keep the name they had.
        for (size_t k = 0; k < lists[side].size() && k < 4; ++k)
            note->m_arrPorts[lists[side][k]]->m_strName = sideName(side, static_cast<int>(k));
    }
    // Example for sub-kind 11 with ports at (0,0), (10,0) and (5,3), all at z 0: the bottom is
    // left out, so they become "L0", "R0" and "T0". The top is the named side and has one port,
    // which gets type 4.
    if (note->m_nKind == 3) {
        int named = -1;
        switch (note->m_nSubKind) {
        case 11: named = kTop; break;
        case 12: named = kBottom; break;
        case 13: named = kLeft; break;
        case 14: named = kRight; break;
        default: break;
        }
        // With no port or several ports on the named side, no port type is changed.
        if (named >= 0 && lists[named].size() == 1) note->m_arrPorts[lists[named].front()]->m_nPortType = 4;
    }
}

void AssignLeftRightPortNames(CKorNote* note) {
    if (note->m_arrPorts.isEmpty()) return;
    const PortBox box(note);
    for (CKorPort* port : note->m_arrPorts) {
        double best = kStartDistance;
        int side = -1;
        const double left = box.distance(port->m_ptPos, kLeft);
        if (left < best) {
            best = left;
            side = kLeft;
        }
        // Right wins only when it is strictly nearer, so a port halfway between gets "L0". The
        // position is always 0, and ports on the same side share one name.
        if (box.distance(port->m_ptPos, kRight) < best) side = kRight;
        if (side >= 0) port->m_strName = sideName(side, 0);
    }
}

void SetDefaultSourceLevels(CKorNote* note) {
    for (CKorPort* port : note->m_arrPorts)
        for (long network = 0; network < 8; ++network) port->AddLevel(network, kSourceLevel);
}

void SetPortNamesNone(CKorNote* note) {
    for (CKorPort* port : note->m_arrPorts) port->m_strName = L"OO";
}

void AssignPortNamesByKind(CKorNote* note) {
    const int kind = note->m_nKind;
    if (kind == 0 || kind == 4) {
        SetPortNamesNone(note);
        return;
    }
    // Connection points and kinds outside the known range keep the port names they have.
    if (kind == 1 || kind < 0 || kind > 9) return;
    // These names are the base for kinds other than couplers. The side names then replace them,
    // except for ports beyond the fourth on a side.
    if (kind != 3) AssignLeftRightPortNames(note);
    AssignSidePortNames(note, sideMaskOfSubKind(note->m_nSubKind));
}

// The block's layer is set first and the block closed again before its data object is opened. A
// block that does not open does not stop the rest.
void SetDeviceType(int kind, int subKind, const ads_name device) {
    VQDefEntityReactorManager quiet(1);
    if (AcDbEntity* block = GUARXTOOLS.openAcDbEntity(device, AcDb::kForWrite)) {
        CString layer;
        GetDeviceKindName(kind, layer);
        GUARXTOOLS.addNewLayer(layer, nullptr);
        block->setLayer(layer, true);
        block->close();
    }
    // Opened for reading and raised to writing only once the class is known, so an object of
    // another class is closed unchanged.
    VQDefEntity* object = GUEntity.OpenDefEntity(device, 1, false);
    if (!object) return;
    if (!object->IsKindOf(&CKorNote::classCKorNote)) {
        object->CloseDefEntity();
        return;
    }
    auto* note = static_cast<CKorNote*>(object);
    note->ModGradeOpen(2);
    // Kind and sub-kind must be set before the port names are assigned, because the naming reads
    // them from the device.
    note->m_nKind = kind;
    note->m_nSubKind = subKind;
    // The preset replaces any dB value set earlier; kinds without a case keep theirs.
    switch (kind) {
    case 0:
    case 1: SetDefaultSourceLevels(note); break;
    case 3: note->m_nDbValue = 5; break;
    case 8: note->m_nDbValue = 10; break;
    case 9: note->m_nDbValue = 3; break;
    default: break;
    }
    AssignPortNamesByKind(note);
    if (note->m_nKind == 4)
        note->UpdatePortAttributes();
    else
        note->UpdateCodeAttribute();
    // Comes after the presets, since the type text of a coupler, attenuator or bridge is its dB
    // value.
    note->UpdateTypeAttribute();
    note->CloseDefEntity();
}
