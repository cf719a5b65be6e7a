// The cable's reactions to edits of its polyline: a moved end leaves the
// device it was linked to and takes the nearest free port around its new
// place, an erased cable is forgotten by its devices, and during a grip
// stretch the cable gets back its shape from before the stretch when an
// end is put on a port.
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cableend.h"
#include "kor02/shell/editstate.h"

#include "kor01/arxtools.h"
#include "kordb/kordb.h"

#include "host/ed/edget.h"
#include "host/ed/edprint.h"
#include "host/ge/ge.h"

namespace {

constexpr double kPointTolerance = 0.0001;
constexpr double kMarkHalfSide = 200.0;
constexpr int kMarkColor = 1;

bool samePoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    AcGeTol tol;
    tol.setEqualPoint(kPointTolerance);
    return a.isEqualTo(b, tol);
}

}  // namespace

int CKorLine::ObjectModified() {
    const AcDbObjectId self = GetSafeName();
    AcDbEntity* held = GetNotifyEntity();
    AcDbEntity* entity = held ? held : GUARXTOOLS.openAcDbEntity(self, AcDb::kForRead);
    if (!entity) return RTNORM;
    const AcDbPolyline* read = AcDbPolyline::cast(entity);
    if (!read) {
        if (!held) entity->close();
        return RTNORM;
    }
    AcGePoint3d start, end;
    read->getStartPoint(start);
    read->getEndPoint(end);
    double endParam = 0.0, length = 0.0;
    if (read->getEndParam(endParam) == Acad::eOk) read->getDistAtParam(endParam, length);
    const int vertices = static_cast<int>(read->numVerts());
    if (!held) entity->close();

    auto unlinkMoved = [&](AcDbObjectId& device, int& port, const AcGePoint3d& now, const AcGePoint3d& stored) {
        if (port == -1 || !device.isValid() || samePoint(now, stored)) return;
        CKorNote* note = CKorNote::Open(device, 1);
        if (!note) return;
        note->ModGradeOpen(2);
        if (note->DisconnectLine(self)) {
            if (theGripStretchFlag) acutPrintf(L"\n#########断开连接关系########");
            ModGradeOpen(2);
        }
        device = AcDbObjectId::kNull;
        port = -1;
        note->CloseDefEntity();
    };
    unlinkMoved(m_idStartNote, m_nStartPort, start, m_ptStart);
    unlinkMoved(m_idEndNote, m_nEndPort, end, m_ptEnd);

    // The snapshot goes back at most once, before the first end is put on
    // its port, so that a second end placed in the same notification does
    // not undo the first.
    bool restored = false;
    bool reshaped = false;
    auto linkMoved = [&](const AcGePoint3d& now, AcGePoint3d& stored, AcDbObjectId& device, int& port, int vertex) {
        if (samePoint(now, stored)) return;
        ModGradeOpen(2);
        stored = now;
        AcDbObjectId found;
        int index = -1;
        if (!FindNearestFreePort(now, found, index)) return;
        CKorNote* note = CKorNote::Open(found, 1);
        if (!note) return;
        if (index >= 0 && index < note->m_arrPorts.length()) {
            note->ModGradeOpen(2);
            CKorPort* target = note->m_arrPorts[index];
            target->m_bLinked = 1;
            target->m_idCable = self;
            device = found;
            port = index;
            const AcGePoint3d position = target->m_ptPos;
            if (theGripStretchFlag) {
                DrawEndMark(position, kMarkHalfSide, kMarkColor);
                acutPrintf(L"\n*************成功建立起连接关系**************");
            }
            if (held && held->upgradeOpen() == Acad::eOk) {
                if (AcDbPolyline* pline = AcDbPolyline::cast(held)) {
                    if (!restored) {
                        RestoreCableFromSnapshot(pline);
                        restored = true;
                    }
                    MoveCableEndOrtho(pline, vertex, position);
                    reshaped = true;
                }
                held->downgradeOpen();
            }
        }
        note->CloseDefEntity();
    };
    linkMoved(start, m_ptStart, m_idStartNote, m_nStartPort, 0);
    linkMoved(end, m_ptEnd, m_idEndNote, m_nEndPort, vertices - 1);

    // The stored end points describe the polyline as this reaction left it.
    if (reshaped) {
        if (const AcDbPolyline* pline = AcDbPolyline::cast(held)) {
            pline->getStartPoint(m_ptStart);
            pline->getEndPoint(m_ptEnd);
        }
    }
    m_dLength = length;
    ModGradeOpen(2);
    UpdateLabel();
    return RTNORM;
}

void CKorLine::ObjectErased(const AcDbDatabase*, const AcDbObject*, int) {
    const AcDbObjectId self = GetSafeName();
    auto forget = [&](AcDbObjectId device, int port) {
        if (!device.isValid() || port == -1) return;
        CKorNote* note = CKorNote::Open(device, 1);
        if (!note) return;
        note->ModGradeOpen(2);
        note->DisconnectLine(self);
        note->CloseDefEntity();
    };
    forget(m_idStartNote, m_nStartPort);
    forget(m_idEndNote, m_nEndPort);
}

void RestoreCableFromSnapshot(AcDbPolyline* cable) {
    if (!cable) return;
    const GripSnapshot* snapshot = theGripSnapshots.Find(cable->objectId());
    if (!snapshot) return;
    const AcDbPolyline* before = AcDbPolyline::cast(snapshot->m_pClone);
    if (!before || before->numVerts() != cable->numVerts()) return;
    for (unsigned int i = 0; i < before->numVerts(); ++i) {
        AcGePoint2d point;
        before->getPointAt(i, point);
        cable->setPointAt(i, point);
    }
}
