// The cable data object: construction, record, binding to a polyline, end
// link check, label text, label placement and label entity, and the
// styling of the cable by kind.
#include "kor02/model/korline.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"
#include "kor02/model/korclasses.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/settings/designoptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace {

// Label constants.
constexpr double kLabelTextHeight = 350.0;
// In drawing units: a last segment shorter than this may give up the label to the one before it.
constexpr double kShortLastSegment = 600.0;
// Ends whose x differs by less than this count as one above the other, so rounding noise cannot
// flip the reading direction of a vertical cable.
constexpr double kVerticalTolerance = 1e-8;
// The label loss is a flat 0.1 dB per metre, whatever the network.
constexpr double kLabelLossPerMetre = 0.1;

// The distance at the end parameter is the whole length. A polyline that cannot tell it counts as
// 0 long.
double polylineLength(const AcDbPolyline* pline) {
    double endParam = 0.0, length = 0.0;
    if (pline->getEndParam(endParam) != Acad::eOk) return 0.0;
    if (pline->getDistAtParam(endParam, length) != Acad::eOk) return 0.0;
    return length;
}

// The index must lie between 0 and the vertex count less 1, as the result of the lookup is not
// tested.
AcGePoint3d vertexAt(const AcDbPolyline* pline, int index) {
    AcGePoint3d point;
    pline->getPointAt(static_cast<unsigned int>(index), point);
    return point;
}

// The vertex index k (segment k to k+1) of the longest segment; the first
// of equally long ones.
int longestSegment(const AcDbPolyline* pline) {
    const int n = static_cast<int>(pline->numVerts());
    // Starting below zero lets even a segment of length 0 be chosen, and the strict comparison
    // keeps the first of equals: lengths 500, 900, 900 give 1.
    double best = -1.0;
    int start = 0;
    for (int i = 1; i < n; ++i) {
        const double length = vertexAt(pline, i - 1).distanceTo(vertexAt(pline, i));
        if (length > best) {
            best = length;
            start = i - 1;
        }
    }
    return start;
}

// The last segment, or the one before it when the last is short and the
// one before is longer.
int lastSegment(const AcDbPolyline* pline) {
    // Needs at least two vertices, which ComputeLabelPlacement checks. With four vertices and
    // segments of 2000, 900 and 300, the last is under 600 and the one before is longer, so the
    // result is 1; with 2000, 200 and 300 it stays 2.
    const int n = static_cast<int>(pline->numVerts());
    const double last = vertexAt(pline, n - 2).distanceTo(vertexAt(pline, n - 1));
    if (last < kShortLastSegment && n >= 3) {
        const double before = vertexAt(pline, n - 3).distanceTo(vertexAt(pline, n - 2));
        if (before > last) return n - 3;
    }
    return n - 2;
}

void placeOnSegment(const AcDbPolyline* pline, int k, AcGePoint3d& anchor, double& angle) {
    const AcGePoint3d a = vertexAt(pline, k);
    const AcGePoint3d b = vertexAt(pline, k + 1);
    // The middle of the straight line between the two vertices, laid flat at z = 0.
    anchor = AcGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
    angle = GetSegmentTextAngle(a, b);
}

// Along the cable at a distance from its start, kept to the cable's ends;
// the text follows the segment the point lies on (the last one at the end).
void placeAlong(const AcDbPolyline* pline, double distance, AcGePoint3d& anchor, double& angle) {
    const double length = polylineLength(pline);
    distance = std::clamp(distance, 0.0, length);
    double param = 0.0;
    if (pline->getParamAtDist(distance, param) != Acad::eOk) param = 0.0;
    pline->getPointAtParam(param, anchor);
    const int n = static_cast<int>(pline->numVerts());
    // The whole part of a polyline parameter is the segment's index: 2.4 lies between vertices 2
    // and 3. At the end of a cable with four vertices the parameter is 3, which has no segment, so
    // the clamp takes it back to 2.
    int k = static_cast<int>(param);
    k = std::clamp(k, 0, n - 2);
    angle = GetSegmentTextAngle(vertexAt(pline, k), vertexAt(pline, k + 1));
}

// The text style of that name in the working drawing, when there is one.
bool findTextStyle(const CString& name, AcDbObjectId& style) {
    // An empty name means no style was chosen; the caller then leaves the text's own style alone.
    if (name.IsEmpty()) return false;
    return GUARXTOOLS.nameToSymbolId(AcDbTextStyleTableRecord::desc(), name, style) == Acad::eOk;
}

// The system's own definitions of the linetypes that cable styles name,
// sized for floor plans drawn in millimetres: dash lengths in drawing
// units, positive a stroke, negative a gap, 0 a dot.
struct LinetypeDefinition {
    const wchar_t* name;
    const wchar_t* comments;
    std::initializer_list<double> dashes;
};

// EnsureCableLinetype creates a linetype from here when the drawing lacks it. A name that is
// neither here nor in the drawing cannot be supplied.
const LinetypeDefinition kLinetypes[] = {
    {L"CENTER", L"Long and short dashes", {1200.0, -300.0, 300.0, -300.0}},
    {L"CENTER2", L"Long and short dashes, half size", {600.0, -150.0, 150.0, -150.0}},
    {L"DASHED", L"Dashes", {600.0, -300.0}},
    {L"DASHED2", L"Dashes, half size", {300.0, -150.0}},
    {L"HIDDEN", L"Short dashes", {300.0, -200.0}},
    {L"HIDDEN2", L"Short dashes, half size", {150.0, -100.0}},
    {L"DOT", L"Dots", {0.0, -300.0}},
    {L"DASHDOT", L"Dashes and dots", {600.0, -300.0, 0.0, -300.0}},
    {L"PHANTOM", L"Long dash and two short dashes", {1200.0, -300.0, 300.0, -300.0, 300.0, -300.0}},
};

}  // namespace

// --- construction and record ---

CKorLine::CKorLine() = default;
CKorLine::~CKorLine() = default;

const VQRuntimeClass* CKorLine::GetRuntimeClass() const { return &classCKorLine; }
// A failed allocation gives the framework a null pointer instead of an exception.
VQObject* CKorLine::CreateObject() { return new (std::nothrow) CKorLine(); }

CString CKorLine::GetShowName() {
    switch (m_nCableKind) {
    case 0: return L"1/2线";
    case 1: return L"7/8线";
    case 2: return L"跳线";
    case 3: return L"线缆";
    case 4: return L"尾纤线";
    case 5: return L"8D线";
    default: return L"未知线";
    }
}

// The items carry no names, so their order is the format: ReadFields must take them in exactly
// this sequence and with the same types. A field added or moved on one side alone shifts the
// meaning of whatever follows it.
int CKorLine::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    filer->WriteItem(m_nLabelMode);
    filer->WriteItem(m_bProportional);
    filer->WriteItem(m_dScale);
    filer->WriteItem(m_dFixLength);
    filer->WriteItem(m_nDecimals);
    filer->WriteItem(m_dLabelDist);
    filer->WriteItem(m_nLabelPos);
    filer->WriteItem(m_dLength);
    filer->WriteItem(m_strTextStyle);
    filer->WriteItem(m_dTextSize);
    filer->WriteItem(m_strLabelText);
    filer->WriteItem(m_dReserveLen);
    filer->WriteItem(m_nFloor);
    filer->WriteItem(m_nExtra);
    filer->WriteItem(m_dExtra);
    filer->WriteItem(m_ptStart, 0);
    filer->WriteItem(m_ptEnd, 0);
    filer->WriteItem(m_idStartNote);
    filer->WriteItem(m_idEndNote);
    filer->WriteItem(m_nStartPort);
    filer->WriteItem(m_nEndPort);
    filer->WriteItem(m_dShowLength);
    filer->WriteItem(m_idLabel);
    filer->WriteItem(m_nLabelSide);
    filer->WriteItem(m_nCableKind);
    filer->WriteItem(m_nStatus);
    filer->WriteItem(m_bShowLabel);
    filer->WriteItem(m_bShowLoss);
    // The count goes ahead of the list, so that the reader knows how many networks follow.
    filer->WriteItem(static_cast<int>(m_arrLossNets.length()));
    for (int network : m_arrLossNets) filer->WriteItem(network);
    return RTNORM;
}

int CKorLine::ReadFields(VQReadFiler* filer) {
    // A record of another version leaves the fields as they were, and the result is still RTNORM,
    // so a caller cannot tell this from a full read.
    if (!KorReadRecordVersion(filer)) return RTNORM;
    filer->ReadItem(m_nLabelMode);
    filer->ReadItem(m_bProportional);
    filer->ReadItem(m_dScale);
    filer->ReadItem(m_dFixLength);
    filer->ReadItem(m_nDecimals);
    filer->ReadItem(m_dLabelDist);
    filer->ReadItem(m_nLabelPos);
    filer->ReadItem(m_dLength);
    filer->ReadItem(m_strTextStyle);
    filer->ReadItem(m_dTextSize);
    filer->ReadItem(m_strLabelText);
    filer->ReadItem(m_dReserveLen);
    filer->ReadItem(m_nFloor);
    filer->ReadItem(m_nExtra);
    filer->ReadItem(m_dExtra);
    filer->ReadItem(m_ptStart, 0);
    filer->ReadItem(m_ptEnd, 0);
    filer->ReadItem(m_idStartNote);
    filer->ReadItem(m_idEndNote);
    filer->ReadItem(m_nStartPort);
    filer->ReadItem(m_nEndPort);
    filer->ReadItem(m_dShowLength);
    filer->ReadItem(m_idLabel);
    filer->ReadItem(m_nLabelSide);
    filer->ReadItem(m_nCableKind);
    filer->ReadItem(m_nStatus);
    filer->ReadItem(m_bShowLabel);
    filer->ReadItem(m_bShowLoss);
    int count = 0;
    // A record that ends before the count leaves the list of loss networks as it was.
    if (filer->ReadItem(count) != Acad::eOk) return RTNORM;
    // A damaged count stops at what the record really holds.
    if (count < 0 || !filer->CountFits(count)) count = std::max(0, std::min(count, filer->RemainingItems()));
    // The entries are appended to whatever the list holds, so reading is meant for a freshly made
    // object. After the limit above, a count of 50 with 3 items left gives 3 passes, and a count
    // of -2 gives none.
    for (int i = 0; i < count; ++i) {
        int network = 0;
        if (filer->ReadItem(network) != Acad::eOk) break;
        m_arrLossNets.append(network);
    }
    return RTNORM;
}

// --- binding and links ---

int CKorLine::InitFromPolyline(const ads_name polyline, const CFeederBuilder* builder) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(polyline, AcDb::kForRead);
    if (!entity) return 0;
    AcDbPolyline* pline = AcDbPolyline::cast(entity);
    // Nothing of the object has been touched up to here, so a failed call leaves the former
    // binding and settings in place.
    if (!pline) {
        entity->close();
        return 0;
    }
    SetSafeName(polyline);
    pline->getStartPoint(m_ptStart);
    pline->getEndPoint(m_ptEnd);
    // The binding starts without links: a null device always goes with port -1, and the links of
    // an earlier polyline do not carry over.
    m_idStartNote = AcDbObjectId::kNull;
    m_idEndNote = AcDbObjectId::kNull;
    m_nStartPort = -1;
    m_nEndPort = -1;
    // Without a builder, the label settings come from the defaults of a freshly constructed one.
    const CFeederBuilder defaults;
    const CFeederBuilder& from = builder ? *builder : defaults;
    m_nLabelMode = from.m_nLabelMode;
    m_bProportional = from.m_bProportional;
    m_dScale = from.m_dScale;
    m_dFixLength = from.m_dFixLength;
    m_nDecimals = from.m_nDecimals;
    m_strLabelText = from.m_strLabelText;
    m_strTextStyle = from.m_strTextStyle;
    m_dTextSize = from.m_dTextSize;
    m_dLabelDist = from.m_dLabelDist;
    m_nLabelPos = from.m_nLabelPos;
    m_nLabelSide = from.m_nLabelSide;
    // Both lengths are the bare drawn length at this point; the scale and the distances to the
    // devices come in with RefreshLengths.
    m_dLength = polylineLength(pline);
    m_dShowLength = m_dLength;
    pline->close();
    return 1;
}

// Returns 1 when both ends were read again. If the entity cannot be opened or is not a polyline,
// the stored points stay and the result is 0.
int CKorLine::RefreshEndPoints() {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(GetSafeName(), AcDb::kForRead);
    if (!entity) return 0;
    int result = 0;
    if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
        pline->getStartPoint(m_ptStart);
        pline->getEndPoint(m_ptEnd);
        result = 1;
    }
    entity->close();
    return result;
}

// Keeps a link only when both sides agree on it: the port at the stored index must be marked
// linked and name this cable. An end at a device in exclusions is cleared without asking the
// device.
void CKorLine::ValidateLinks(const AcDbObjectIdArray& exclusions) {
    const AcDbObjectId self = GetSafeName();
    auto confirm = [&](AcDbObjectId& device, int& port) {
        bool keep = false;
        if (device.isValid() && port >= 0 && !exclusions.contains(device)) {
            if (VQDefEntity* object = GUEntity.OpenDefEntity(device, 1)) {
                if (object->IsKindOf(&CKorNote::classCKorNote)) {
                    const CKorNote* note = static_cast<const CKorNote*>(object);
                    // The stored index may be out of date if the device has fewer ports now, so it
                    // is checked before the port is touched.
                    if (port < note->m_arrPorts.length()) {
                        const CKorPort* p = note->m_arrPorts[port];
                        keep = p->m_bLinked != 0 && p->m_idCable == self;
                    }
                }
                object->CloseDefEntity();
            }
        }
        // Device and port are cleared together, since a device without a port, or the reverse,
        // would be half a link.
        if (!keep) {
            device = AcDbObjectId::kNull;
            port = -1;
        }
    };
    confirm(m_idStartNote, m_nStartPort);
    confirm(m_idEndNote, m_nEndPort);
}

// --- label text ---

void CKorLine::RefreshLengths() {
    // A fixed length is shown as it stands, without scale or device distances.
    if (!m_bProportional) {
        m_dShowLength = m_dFixLength;
        return;
    }
    if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(GetSafeName(), AcDb::kForRead)) {
        if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
            m_dLength = polylineLength(pline);
            pline->getStartPoint(m_ptStart);
            pline->getEndPoint(m_ptEnd);
        }
        entity->close();
    }
    // Without a readable polyline the stored length stands in.
    m_dShowLength = m_dLength;
    // The cable is drawn to the port, not to the device's insertion point, so the stretch between
    // the two is added for an end that is linked. An unlinked end, or a device that cannot be
    // opened, adds nothing.
    auto addOffset = [&](AcDbObjectId device, int port, const AcGePoint3d& end) {
        if (!device.isValid() || port == -1) return;
        AcDbObjectPointer<AcDbBlockReference> block(device, AcDb::kForRead);
        if (block) m_dShowLength += block->position().distanceTo(end);
    };
    addOffset(m_idStartNote, m_nStartPort, m_ptStart);
    addOffset(m_idEndNote, m_nEndPort, m_ptEnd);
    // The scale covers the added stretches too: 9000 drawn plus 300 and 200 at a scale of 1.1
    // gives 10450. m_dLength stays unscaled and each refresh starts from it, so repeated calls do
    // not multiply the scale.
    m_dShowLength = m_dScale * m_dShowLength;
    // The result also becomes the fixed length, so a cable switched to a fixed length later
    // carries on from the last computed one.
    m_dFixLength = m_dShowLength;
}

CString CKorLine::BuildLabelText() {
    // A text of blanks alone counts as empty after this.
    m_strLabelText.Trim(L' ');
    CString result;
    if (m_bShowLabel) {
        if (!m_strLabelText.IsEmpty())
            result = m_strLabelText;
        else
            RefreshLengths();
        if (m_dFixLength > 0.0) result = Pnx_ftoa(m_dShowLength / 1000.0, m_nDecimals, 0) + L"m";
    }
    if (m_bShowLoss) {
        // Lengths are in millimetres: 10450 is 10.45 m, a loss of 1.045 dB, shown as 1.0.
        const double loss = m_dShowLength / 1000.0 * kLabelLossPerMetre;
        for (int network : m_arrLossNets) {
            CString group;
            // Multiline text formatting: the braces confine the colour to this group, so the text
            // after it keeps the label's own colour. Colour 3 and a loss of 1.0 give {\C3;1.0dB/}.
            group.Format(L"{\\C%d;%.1fdB/}", theOptions.GetNetworkColor(network), loss);
            // Each group goes in front, so the networks appear in reverse order of the list, with
            // the length last: networks 0 and 2 read as 2, 0, length.
            result = group + result;
        }
    }
    return result;
}

// --- label placement and entity ---

double GetSegmentTextAngle(const AcGePoint3d& a, const AcGePoint3d& b) {
    AcGeVector3d direction;
    // The direction always runs left to right, or upwards for a vertical segment, whichever way
    // the cable was drawn, so the text does not stand on its head.
    if (std::fabs(a.x - b.x) < kVerticalTolerance)
        direction = a.y <= b.y ? b - a : a - b;
    else
        direction = a.x < b.x ? b - a : a - b;
    // Height differences must not count: a segment that is a point in plan has to reach the test
    // for no length below.
    direction.z = 0.0;
    // A segment without length reads as a vertical one.
    if (direction.length() <= 0.0) return std::numbers::pi / 2.0;
    double angle = std::atan2(direction.y, direction.x);
    // Brings the angle into the range from 0 to a full turn. From (1000, 0) to (0, 1000) the
    // direction is taken as (1000, -1000), which is -45 degrees and comes out as 315.
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    return angle;
}

// Returns 1 with anchor and angle set. On 0 (no readable polyline, fewer than two vertices, or an
// unknown mode or position) both keep the caller's values.
int CKorLine::ComputeLabelPlacement(AcGePoint3d& anchor, double& angle) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(GetSafeName(), AcDb::kForRead);
    if (!entity) return 0;
    const AcDbPolyline* pline = AcDbPolyline::cast(entity);
    int result = 0;
    if (pline && pline->numVerts() >= 2) {
        result = 1;
        // Mode 0 always centres the label on a segment, the last one for position 4 and the
        // longest for any other value; mode 1 can also measure along the cable.
        if (m_nLabelMode == 0) {
            placeOnSegment(pline, m_nLabelPos == 4 ? lastSegment(pline) : longestSegment(pline), anchor, angle);
        } else if (m_nLabelMode == 1) {
            switch (m_nLabelPos) {
            case 0: placeAlong(pline, polylineLength(pline) / 2.0, anchor, angle); break;
            case 1: placeOnSegment(pline, longestSegment(pline), anchor, angle); break;
            case 2: placeAlong(pline, m_dLabelDist, anchor, angle); break;
            // Measured back from the end: 1200 on a cable of 5000 is 3800 from its start. A
            // distance beyond the length turns negative and is held at the start by placeAlong.
            case 3: placeAlong(pline, polylineLength(pline) - m_dLabelDist, anchor, angle); break;
            default: result = 0; break;
            }
        } else {
            result = 0;
        }
    }
    entity->close();
    return result;
}

namespace {

// The groups that hold the cable, as the groups themselves record on their
// members; false when the cable cannot be read (then only a scan of the
// group dictionary can tell).
bool groupsHolding(const AcDbObjectId& cable, std::vector<AcDbObjectId>& groups) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, cable, AcDb::kForRead) != Acad::eOk) return false;
    // The list is copied so that the cable can be closed before its reactors are opened.
    const AcDbObjectIdArray reactors = object->persistentReactors();
    object->close();
    for (const AcDbObjectId& id : reactors) {
        AcDbObject* reactor = nullptr;
        if (acdbOpenObject(reactor, id, AcDb::kForRead) != Acad::eOk) continue;
        // A reactor may be something other than a group, or a group that has since dropped the
        // cable, so both are tested before it counts.
        if (const AcDbGroup* group = AcDbGroup::cast(reactor); group && group->has(cable)) groups.push_back(id);
        reactor->close();
    }
    return true;
}

// Memberships that the members themselves do not record. A group made or
// changed in a session records itself on its members, so only a drawing
// read from a file (written by a program that leaves the records out) has
// such memberships, and one scan of the group dictionary per drawing finds
// them all; each is checked again when it is used.
class UnrecordedMemberships {
public:
    // The groups that may hold the entity without its knowing, in the
    // dictionary's order.
    const std::vector<AcDbObjectId>& groupsOf(AcDbDatabase* db, const AcDbObjectId& entity) {
        // The index belongs to one drawing at a time. Switching drawings rebuilds it, so a
        // returned list must not be kept past a call for another drawing.
        if (db->serial() != m_database) scan(db);
        static const std::vector<AcDbObjectId> none;
        const auto found = m_groups.find(entity);
        return found == m_groups.end() ? none : found->second;
    }

private:
    void scan(AcDbDatabase* db) {
        // Noted before the dictionary is read, so a drawing whose dictionary cannot be opened is
        // not tried again on each lookup.
        m_database = db->serial();
        m_groups.clear();
        AcDbDictionary* groups = nullptr;
        if (db->getGroupDictionary(groups, AcDb::kForRead) != Acad::eOk) return;
        std::unique_ptr<AcDbDictionaryIterator> it(groups->newIterator());
        for (; it && !it->done(); it->next()) {
            AcDbObject* object = nullptr;
            if (it->getObject(object, AcDb::kForRead) != Acad::eOk) continue;
            if (const AcDbGroup* group = AcDbGroup::cast(object)) {
                AcDbObjectIdArray members;
                group->allEntityIds(members);
                for (const AcDbObjectId& member : members) {
                    AcDbObject* entity = nullptr;
                    if (acdbOpenObject(entity, member, AcDb::kForRead) != Acad::eOk) continue;
                    // A membership that the member records itself is left out, as groupsHolding
                    // finds it from the cable.
                    if (!entity->persistentReactors().contains(it->objectId())) m_groups[member].push_back(it->objectId());
                    entity->close();
                }
            }
            object->close();
        }
        groups->close();
    }

    std::uint32_t m_database = 0;
    std::unordered_map<AcDbObjectId, std::vector<AcDbObjectId>> m_groups;
};

// Shared by the label lookups, which is what spares them a dictionary scan per cable.
UnrecordedMemberships theUnrecordedMemberships;

// The first group of the group dictionary that holds the cable, by a scan
// of the whole dictionary; false when the dictionary cannot be read.
bool scanGroupDictionary(AcDbDatabase* db, const AcDbObjectId& cable, AcDbObjectIdArray& members, bool& found) {
    AcDbDictionary* groups = nullptr;
    if (!db || db->getGroupDictionary(groups, AcDb::kForRead) != Acad::eOk) return false;
    std::unique_ptr<AcDbDictionaryIterator> it(groups->newIterator());
    // Stops at the first group that has the cable, because the dictionary's order decides between
    // several.
    for (; it && !it->done() && !found; it->next()) {
        AcDbObject* object = nullptr;
        if (it->getObject(object, AcDb::kForRead) != Acad::eOk) continue;
        if (const AcDbGroup* group = AcDbGroup::cast(object); group && group->has(cable)) {
            group->allEntityIds(members);
            found = true;
        }
        object->close();
    }
    groups->close();
    return true;
}

}  // namespace

// Returns 1 and the first multiline text in the cable's group. Without a group, or when the groups
// cannot be read, label becomes null and the result is 0.
int FindCableLabel(const AcDbObjectId& cable, AcDbObjectId& label) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbObjectIdArray members;
    bool found = false;
    // The groups holding the cable are those it records and those that a
    // drawing from another program left unrecorded. One of them is the
    // cable's group, found without walking the dictionary, so finding a
    // label does not grow with the number of groups in the drawing; when
    // several hold it, the first in the dictionary's order counts, which
    // only the dictionary knows.
    std::vector<AcDbObjectId> holding;
    bool known = db && groupsHolding(cable, holding);
    if (known) {
        for (const AcDbObjectId& id : theUnrecordedMemberships.groupsOf(db, cable)) {
            AcDbGroup* group = nullptr;
            if (acdbOpenObject(group, id, AcDb::kForRead) != Acad::eOk) continue;
            // The index may be older than the group's last change, so membership is asked again. A
            // group listed twice would look like two holders and force the full scan.
            if (group->has(cable) && std::find(holding.begin(), holding.end(), id) == holding.end())
                holding.push_back(id);
            group->close();
        }
    }
    // With no holder or one there is nothing to order, so the dictionary is not needed. With
    // several, or with a cable that could not be read, the scan decides.
    if (known && holding.size() <= 1) {
        AcDbGroup* group = nullptr;
        if (holding.size() == 1 && acdbOpenObject(group, holding.front(), AcDb::kForRead) == Acad::eOk) {
            group->allEntityIds(members);
            group->close();
            found = true;
        }
    } else if (!scanGroupDictionary(db, cable, members, found)) {
        label = AcDbObjectId::kNull;
        return 0;
    }
    if (!found) {
        label = AcDbObjectId::kNull;
        return 0;
    }
    for (const AcDbObjectId& id : members) {
        if (id == cable) continue;
        AcDbEntity* entity = nullptr;
        // Opened for write because the label is about to be changed; a member that cannot be
        // opened so is passed over.
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
        const bool isText = AcDbMText::cast(entity) != nullptr;
        entity->close();
        if (isText) {
            label = id;
            return 1;
        }
    }
    // A group without a multiline text leaves label as the caller passed it.
    return 0;
}

// Brings the label in line with the cable's data: an existing text is rewritten where it is,
// otherwise a new one is made and grouped with the cable. The text is built first, and this may
// refresh the stored lengths even if no place for the label is found.
void CKorLine::UpdateLabel() {
    const CString text = BuildLabelText();
    AcGePoint3d anchor = AcGePoint3d::kOrigin;
    double angle = 0.0;
    if (!ComputeLabelPlacement(anchor, angle)) return;
    const AcDbObjectId cable = GetSafeName();
    // The group has the say over the stored id; a cable without a group gets a null id and so a
    // new label below.
    FindCableLabel(cable, m_idLabel);

    AcDbObjectId style;
    const bool hasStyle = findTextStyle(m_strTextStyle, style);
    if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(m_idLabel, AcDb::kForWrite)) {
        if (AcDbMText* mtext = AcDbMText::cast(entity)) {
            mtext->setContents(text);
            // A unit vector a quarter turn clockwise from the reading direction, pointing below
            // the line of text: for angle 0 it is (0, -1).
            const AcGeVector3d down(std::cos(angle - std::numbers::pi / 2.0), std::sin(angle - std::numbers::pi / 2.0),
                                    0.0);
            const double height = mtext->textHeight();
            // A nonzero side puts the text above the cable, hung by its bottom edge, else below by
            // its top edge. The gap follows the text's own height: at 350 it is 35 above and about
            // 117 below.
            if (m_nLabelSide) {
                mtext->setAttachment(AcDbMText::kBottomCenter);
                mtext->setLocation(anchor - down * (height / 10.0));
            } else {
                mtext->setAttachment(AcDbMText::kTopCenter);
                mtext->setLocation(anchor + down * (height / 3.0));
            }
            mtext->setRotation(angle);
            if (hasStyle) mtext->setTextStyle(style);
            mtext->setLineSpacingStyle(AcDbMText::kExactly);
        }
        entity->close();
        // An existing label keeps its layer and text height; those are set only on a new one.
        return;
    }

    // A new label goes on the cable's own layer.
    CString layer;
    if (AcDbEntity* own = GUARXTOOLS.openAcDbEntity(cable, AcDb::kForRead)) {
        layer = own->layer();
        own->close();
    }
    auto* mtext = new AcDbMText();
    mtext->setLayer(layer);
    mtext->setContents(text);
    mtext->setAttachment(AcDbMText::kBottomCenter);
    mtext->setLocation(anchor);
    mtext->setRotation(angle);
    mtext->setLineSpacingStyle(AcDbMText::kExactly);
    if (hasStyle) mtext->setTextStyle(style);
    mtext->setTextHeight(kLabelTextHeight);
    // Width 0 turns word wrap off, so the label stays on one line.
    mtext->setWidth(0.0);
    const AcDbObjectId id = GUARXTOOLS.addToModelSpace(mtext, true);
    // A null id means the drawing did not take the text, so it is still owned here and has to be
    // deleted.
    if (id.isNull()) {
        delete mtext;
        return;
    }
    m_idLabel = id;
    // The group is what FindCableLabel searches later; without it the next update would not find
    // this label and would make another.
    AcDbObjectIdArray members;
    members.append(cable);
    members.append(id);
    GUARXTOOLS.CreateGroup(members);
}

// --- styling ---

const wchar_t* GetCableKindLayer(long cableKind) {
    static const wchar_t* const kLayers[] = {L"12线", L"78线", L"跳线", L"泄缆", L"尾纤", L"8D线"};
    // Callers take null as the sign of an unknown kind; 0 to 5 are the kinds that GetShowName
    // names, in the same order.
    if (cableKind < 0 || cableKind > 5) return nullptr;
    return kLayers[cableKind];
}

// True when the name can be used as a linetype in the working drawing, either because it is there
// already or because it was added from the table above.
bool EnsureCableLinetype(const wchar_t* name) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db || !name || !*name) return false;
    const std::wstring_view wanted(name);
    // These two names stand for inheriting the linetype and need no definition.
    if (korNameEquals(wanted, L"BYLAYER") || korNameEquals(wanted, L"BYBLOCK")) return true;
    if (!db->findRecord(KorTableKind::kLinetype, wanted).isNull()) return true;
    const LinetypeDefinition* definition = nullptr;
    for (const LinetypeDefinition& candidate : kLinetypes)
        if (korNameEquals(wanted, candidate.name)) definition = &candidate;
    if (!definition) return false;

    auto* record = new AcDbLinetypeTableRecord();
    record->setName(definition->name);
    record->setComments(definition->comments);
    record->setNumDashes(static_cast<int>(definition->dashes.size()));
    // The pattern length counts gaps as well as strokes, hence the absolute values: CENTER gives
    // 1200 + 300 + 300 + 300 = 2100.
    double pattern = 0.0;
    int index = 0;
    for (double dash : definition->dashes) {
        record->setDashLengthAt(index++, dash);
        pattern += std::fabs(dash);
    }
    record->setPatternLength(pattern);
    AcDbLinetypeTable* table = nullptr;
    if (db->getLinetypeTable(table, AcDb::kForWrite) != Acad::eOk) {
        delete record;
        return false;
    }
    AcDbObjectId id;
    // Once added, the record belongs to the table and is closed; a refused one is still owned here
    // and is deleted.
    const bool added = table->add(id, record) == Acad::eOk;
    if (added)
        record->close();
    else
        delete record;
    table->close();
    return added;
}

void CKorLine::ApplyCableStyle() {
    VQDefEntityReactorManager quiet(1);
    const wchar_t* layer = GetCableKindLayer(m_nCableKind);
    // A kind without a layer has no style either: polyline and label stay.
    if (!layer) return;
    // A colour that is still negative after the lookup leaves the polyline's colour unchanged.
    int color = -1;
    double width = 0.0;
    CString linetype;
    theOptions.GetCableStyle(static_cast<int>(m_nCableKind), color, width, linetype);
    // Done before the linetype is set by name below, since the name has to exist in the drawing by
    // then.
    EnsureCableLinetype(linetype);

    if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(GetSafeName(), AcDb::kForWrite)) {
        if (AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
            // The layer must exist before an entity can be put on it by name.
            GUARXTOOLS.addNewLayer(layer);
            pline->setLayer(layer);
            pline->setLinetype(linetype);
            if (color >= 0) pline->setColorIndex(color);
            pline->setLinetypeScale(1.0);
            // Equal start and end widths at each vertex give the cable one even width along its
            // length.
            for (unsigned int i = 0; i < pline->numVerts(); ++i) pline->setWidthsAt(i, width, width);
        }
        entity->close();
    }
    // The label follows the cable's layer but takes none of its colour, linetype or width. It is
    // reached by the stored id, without a search of the group.
    if (AcDbEntity* label = GUARXTOOLS.openAcDbEntity(m_idLabel, AcDb::kForWrite)) {
        GUARXTOOLS.addNewLayer(layer);
        label->setLayer(layer);
        label->close();
    }
}
