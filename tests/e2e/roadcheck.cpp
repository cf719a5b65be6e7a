// Walks the model space of the working drawing: each cable data object's
// two ends and each device's ports, each link followed to the far side and
// looked for there, and the cable's end vertices compared with the port
// positions.
#include "tests/e2e/roadcheck.h"

#include "host/db/dbents.h"
#include "host/db/dbmain.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "host/db/database.h"
#include "kordb/kordb.h"

#include <memory>
#include <sstream>

namespace {

// Lets unique_ptr end an open with CloseDefEntity instead of delete. unique_ptr skips its deleter
// for a null pointer, so a failed open needs no special care at scope end.
struct CloseDefEntity {
    void operator()(VQDefEntity* object) const { object->CloseDefEntity(); }
};
using Opened = std::unique_ptr<VQDefEntity, CloseDefEntity>;

// The handle value in hexadecimal without prefix or padding, so 47 gives "2f".
std::string handleOf(AcDbObjectId id) {
    std::ostringstream out;
    out << std::hex << id.handle().value();
    return out.str();
}

// The polyline vertex at one end of the cable entity.
bool cableEnd(AcDbObjectId cable, bool start, AcGePoint3d& at) {
    // The pointer object closes the polyline on every return path. Fewer than two vertices counts
    // as unreadable, so start and end are different vertices.
    AcDbObjectPointer<AcDbPolyline> pline(cable, AcDb::kForRead);
    if (pline.openStatus() != Acad::eOk || pline->numVerts() < 2) return false;
    AcGePoint2d vertex;
    if (pline->getPointAt(start ? 0 : pline->numVerts() - 1, vertex) != Acad::eOk) return false;
    at = AcGePoint3d(vertex.x, vertex.y, 0.0);
    return true;
}

// Checks one link from the cable's side. The early returns guard what follows: the cast needs the
// class test, and the array access needs the range test. The last two checks are independent, so
// one end can add two faults.
void checkCableEnd(RoadSurvey& s, AcDbObjectId c, bool start, AcDbObjectId device, int port) {
    const std::string where = "cable " + handleOf(c) + (start ? " start" : " end");
    if (device.isNull()) {
        AcGePoint3d vertex;
        std::ostringstream out;
        out << where;
        // An end whose vertex cannot be read is still listed, just without its position.
        if (cableEnd(c, start, vertex)) out << " at (" << vertex.x << "," << vertex.y << ")";
        s.freeEnds.push_back(out.str());
        return;
    }
    // Counted before the far side is looked at, so ends with a broken link are included.
    ++s.linkedCableEnds;
    Opened far{GUEntity.OpenDefEntity(device, 1)};
    if (!far || !far->IsKindOf(&CKorNote::classCKorNote)) {
        s.faults.push_back(where + " names " + handleOf(device) + ", not a device");
        return;
    }
    const auto* note = static_cast<const CKorNote*>(far.get());
    // With two ports, 0 and 1 pass, while -1 and 2 are reported.
    if (port < 0 || port >= note->m_arrPorts.length()) {
        s.faults.push_back(where + " names port " + std::to_string(port) + " of device " + handleOf(device) +
                           " which has " + std::to_string(note->m_arrPorts.length()));
        return;
    }
    const CKorPort* p = note->m_arrPorts[port];
    // The link must be set and lead back to this same cable; a port linked to another cable is a
    // fault too.
    if (!p->m_bLinked || p->m_idCable != c)
        s.faults.push_back(where + " names port " + std::to_string(port) + " of device " + handleOf(device) +
                           " which names " + (p->m_bLinked ? handleOf(p->m_idCable) : std::string("nothing")));
    AcGePoint3d vertex;
    // Compared in plan, without z. A gap of exactly 1.0 still passes, and 1.5 is a fault.
    if (cableEnd(c, start, vertex) && AcGePoint2d(vertex.x, vertex.y).distanceTo(AcGePoint2d(p->m_ptPos.x, p->m_ptPos.y)) > 1.0) {
        std::ostringstream out;
        out << where << " at (" << vertex.x << "," << vertex.y << ") is off its port " << port << " of device "
            << handleOf(device) << " at (" << p->m_ptPos.x << "," << p->m_ptPos.y << ")";
        s.faults.push_back(out.str());
    }
}

}  // namespace

// Two passes: the first sorts ids by class and closes each object again, the second follows the
// links from both sides.
RoadSurvey SurveyRoad() {
    RoadSurvey s;
    std::vector<AcDbObjectId> cables, devices;
    // A zero name makes acdbEntNext start at the first entity.
    ads_name ent = {0, 0}, next;
    while (acdbEntNext(ent, next) == RTNORM) {
        AcDbObjectId id;
        acdbGetObjectId(id, next);
        if (Opened object{GUEntity.OpenDefEntity(id, 1)}) {
            if (object->IsKindOf(&CKorLine::classCKorLine)) cables.push_back(id);
            if (object->IsKindOf(&CKorNote::classCKorNote)) devices.push_back(id);
        }
        // ads_name is an array and cannot be assigned whole, so both elements are copied to
        // continue from this entity.
        ent[0] = next[0];
        ent[1] = next[1];
    }
    s.cables = static_cast<int>(cables.size());
    s.devices = static_cast<int>(devices.size());
    for (AcDbObjectId c : cables) {
        Opened object{GUEntity.OpenDefEntity(c, 1)};
        // The cast rests on the class test made in the first pass.
        const auto* line = static_cast<const CKorLine*>(object.get());
        checkCableEnd(s, c, true, line->m_idStartNote, line->m_nStartPort);
        checkCableEnd(s, c, false, line->m_idEndNote, line->m_nEndPort);
    }
    for (AcDbObjectId d : devices) {
        Opened object{GUEntity.OpenDefEntity(d, 1)};
        const auto* note = static_cast<const CKorNote*>(object.get());
        CString code;
        // A device without a code adds an empty string, so codes[i] stays in step with the i-th
        // device.
        s.codes.push_back(note->GetDeviceCode(code) ? std::wstring(static_cast<const wchar_t*>(code)) : L"");
        double level = 0.0;
        // The length test comes first so that m_arrPorts[0] exists. Devices without a level add
        // nothing, so indexes here do not match those of codes.
        if (note->m_nKind == 4 && note->m_arrPorts.length() > 0 && note->m_arrPorts[0]->GetLevel(0, &level) == 1)
            s.antennaLevels.push_back(level);
        for (int i = 0; i < note->m_arrPorts.length(); ++i) {
            const CKorPort* port = note->m_arrPorts[i];
            std::ostringstream text;
            text << "device " << handleOf(d) << " port " << i << " at (" << port->m_ptPos.x << ","
                 << port->m_ptPos.y << ") " << (port->m_bLinked ? "linked" : "free");
            s.ports.push_back(text.str());
            if (!port->m_bLinked) continue;
            ++s.linkedPorts;
            const std::string where = "device " + handleOf(d) + " port " + std::to_string(i);
            Opened cable{GUEntity.OpenDefEntity(port->m_idCable, 1)};
            if (!cable || !cable->IsKindOf(&CKorLine::classCKorLine)) {
                s.faults.push_back(where + " names " + handleOf(port->m_idCable) + ", not a cable");
                continue;
            }
            const auto* line = static_cast<const CKorLine*>(cable.get());
            // Device and port must match at the same end of the cable. A start naming this device
            // with port 2 does not satisfy port 1.
            if (!((line->m_idStartNote == d && line->m_nStartPort == i) ||
                  (line->m_idEndNote == d && line->m_nEndPort == i)))
                s.faults.push_back(where + " names cable " + handleOf(port->m_idCable) + " whose ends name other ports");
        }
    }
    return s;
}

// Faults come before the long port list; codes, levels and linkedCableEnds are not printed.
std::ostream& operator<<(std::ostream& out, const RoadSurvey& s) {
    out << s.cables << " cables, " << s.devices << " devices, " << s.linkedPorts << " linked ports\n";
    for (const std::string& f : s.faults) out << "fault: " << f << "\n";
    for (const std::string& f : s.freeEnds) out << "free: " << f << "\n";
    for (const std::string& p : s.ports) out << p << "\n";
    return out;
}
