// The device's side of its links: linked cable ends follow the ports when
// the block is transformed, cables forget an erased device, and the checks
// and connections that the link commands run from the device side.
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/ge/ge.h"

namespace {

constexpr double kTrackTolerance = 0.0001;

// The mode is 1 for reading and 2 for writing. A non-null result is open, and the caller must
// close it with CloseDefEntity.
CKorLine* openCable(AcDbObjectId id, int mode) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode);
    if (!object) return nullptr;
    if (!object->IsKindOf(&CKorLine::classCKorLine)) {
        // Nothing was changed in an object of another class, so it goes back to read mode before
        // it is closed.
        object->ModGradeOpen(1);
        object->CloseDefEntity();
        return nullptr;
    }
    return static_cast<CKorLine*>(object);
}

// Device and port number must match at the same end. A cable that starts at this device's port 2
// does not confirm a link held by port 1.
bool confirms(const CKorLine* cable, AcDbObjectId device, int port) {
    return (cable->m_idStartNote == device && cable->m_nStartPort == port) ||
           (cable->m_idEndNote == device && cable->m_nEndPort == port);
}

}  // namespace

// For each linked port the work takes three separate openings: the cable record gets the new end
// point, then the polyline vertex moves, then the label is updated.
int CKorNote::ObjectModified() {
    AcGeTol tol;
    tol.setEqualPoint(kTrackTolerance);
    if (m_ptPrevTrack.isEqualTo(m_ptTrack, tol)) return RTNORM;
    // Stored before any cable is touched, so a further notification without another move stops at
    // the comparison above.
    m_ptPrevTrack = m_ptTrack;
    const AcDbObjectId self = GetSafeName();
    for (int i = 0; i < m_arrPorts.length(); ++i) {
        const CKorPort* port = m_arrPorts[i];
        if (!port->m_bLinked) continue;
        const AcDbObjectId cableId = port->m_idCable;
        const AcGePoint3d position = port->m_ptPos;
        CKorLine* cable = openCable(cableId, 2);
        if (!cable) continue;
        int vertex = -2;  // no vertex taken
        // The port number is compared as well, so a cable with both ends on this device is handled
        // once per port, each time moving the end that belongs to that port.
        if (cable->m_idStartNote == self && cable->m_nStartPort == i) {
            cable->m_ptStart = position;
            vertex = 0;
        } else if (cable->m_idEndNote == self && cable->m_nEndPort == i) {
            cable->m_ptEnd = position;
            vertex = -1;  // the last one
        }
        // The record is closed before the same entity is opened for writing as a polyline below.
        cable->CloseDefEntity();
        // The cable names this device and port at neither end, so its geometry and label stay
        // untouched.
        if (vertex == -2) continue;
        if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cableId, AcDb::kForWrite)) {
            if (AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
                // The last vertex depends on the polyline: with four vertices the index is 3.
                const int index = vertex == 0 ? 0 : static_cast<int>(pline->numVerts()) - 1;
                MoveCableEndOrtho(pline, index, position);
            }
            entity->close();
        }
        // Opened anew so that the label is updated only after the polyline has moved.
        if (CKorLine* relabel = openCable(cableId, 2)) {
            relabel->UpdateLabel();
            relabel->CloseDefEntity();
        }
    }
    return RTNORM;
}

// Only the cables change here; the device's own ports keep their flag and cable id.
void CKorNote::ObjectErased(const AcDbDatabase*, const AcDbObject*, int) {
    const AcDbObjectId self = GetSafeName();
    for (const CKorPort* port : m_arrPorts) {
        if (!port->m_bLinked) continue;
        CKorLine* cable = openCable(port->m_idCable, 2);
        if (!cable) continue;
        // Compares the device only, not the port. A cable with both ends here is reached through
        // two ports: the first visit frees its start, the second its end.
        if (cable->m_idStartNote == self) {
            cable->m_idStartNote = AcDbObjectId::kNull;
            // A port number of -1 marks a free end, which is what ConnectLines tests before it
            // links one.
            cable->m_nStartPort = -1;
        } else if (cable->m_idEndNote == self) {
            cable->m_idEndNote = AcDbObjectId::kNull;
            cable->m_nEndPort = -1;
        }
        cable->UpdateLabel();
        cable->CloseDefEntity();
    }
}

int CKorNote::DisconnectLine(AcDbObjectId cable) {
    int found = 0;
    for (CKorPort* port : m_arrPorts) {
        // The loop does not stop at the first match, since both ends of a cable may lie on this
        // device. A null id matches the ports that hold no cable, and the result is then 1 too.
        if (port->m_idCable != cable) continue;
        port->m_idCable = AcDbObjectId::kNull;
        port->m_bLinked = 0;
        found = 1;
    }
    return found;
}

void CKorNote::ValidateLinks(const AcDbObjectIdArray& exclusions) {
    const AcDbObjectId self = GetSafeName();
    for (int i = 0; i < m_arrPorts.length(); ++i) {
        CKorPort* port = m_arrPorts[i];
        // A link has to prove itself: a free port, an excluded cable, one that does not open and
        // one that does not confirm all leave this false.
        bool keep = false;
        if (port->m_bLinked && port->m_idCable.isValid() && !exclusions.contains(port->m_idCable)) {
            if (CKorLine* cable = openCable(port->m_idCable, 1)) {
                keep = confirms(cable, self, i);
                cable->CloseDefEntity();
            }
        }
        if (!keep) {
            port->m_bLinked = 0;
            port->m_idCable = AcDbObjectId::kNull;
        }
    }
}

void CKorNote::ConnectLines(const AcArray<CKorLine*>& cables) {
    const AcDbObjectId self = GetSafeName();
    for (int i = 0; i < m_arrPorts.length(); ++i) {
        CKorPort* port = m_arrPorts[i];
        // A port with the flag set but no valid cable counts as free and can be linked again.
        if (port->m_bLinked && port->m_idCable.isValid()) continue;
        for (CKorLine* cable : cables) {
            if (!cable) continue;
            AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cable->GetSafeName(), AcDb::kForRead);
            if (!entity) continue;
            bool linked = false;
            if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
                // The ends come from the drawn polyline, not from the start and end points stored
                // in the cable record.
                AcGePoint3d start, end;
                pline->getStartPoint(start);
                pline->getEndPoint(end);
                // The start is tried first, so a cable whose two free ends both lie on the port is
                // linked by its start. The number set here makes that end taken for the ports that
                // follow.
                if (GUTools.ComparePP(port->m_ptPos, start) && cable->m_nStartPort == -1) {
                    cable->m_nStartPort = i;
                    cable->m_idStartNote = self;
                    linked = true;
                } else if (GUTools.ComparePP(port->m_ptPos, end) && cable->m_nEndPort == -1) {
                    cable->m_nEndPort = i;
                    cable->m_idEndNote = self;
                    linked = true;
                }
                if (linked) {
                    port->m_idCable = cable->GetSafeName();
                    port->m_bLinked = 1;
                }
            }
            entity->close();
            // One cable per port; the entity is closed before leaving the loop.
            if (linked) break;
        }
    }
}
