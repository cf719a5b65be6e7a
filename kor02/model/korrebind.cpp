// Moving a cable's data onto one piece of the cable after it was cut: the
// piece takes the cable's data with its own ends, length and label, and
// keeps the end links that now lie on it, with their device ports pointed
// at the piece. A cable of typed length hands each piece its share of that
// length, so that the pieces add up to the cable.
#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/model/korclasses.h"

namespace {

// Which end links a piece keeps, by the mode of its place along the cable.
struct KeptLinks {
    bool start;
    bool end;
};

KeptLinks keptLinksOfMode(int mode) {
    switch (mode) {
    case 0: return {true, false};
    case 1: return {false, true};
    case 2: return {true, true};
    default: return {false, false};
    }
}

// Points the device's port at the piece when the device opens, is a device
// and has that port. The cable side of the link is the caller's.
void pointPortAt(AcDbObjectId device, int port, AcDbObjectId piece) {
    if (!device.isValid() || port < 0) return;
    VQDefEntity* object = GUEntity.OpenDefEntity(device, 1);
    if (!object) return;
    if (CKorNote* note = CKorNote::Cast(object); note && port < note->m_arrPorts.length()) {
        note->ModGradeOpen(2);
        note->m_arrPorts[port]->m_bLinked = 1;
        note->m_arrPorts[port]->m_idCable = piece;
    }
    object->CloseDefEntity();
}

double curveLength(const AcDbPolyline* pline) {
    double endParam = 0.0, length = 0.0;
    if (pline->getEndParam(endParam) != Acad::eOk) return 0.0;
    if (pline->getDistAtParam(endParam, length) != Acad::eOk) return 0.0;
    return length;
}

// The drawn length of the cable's own polyline; the stored length when it
// cannot be read.
double sourceLength(const CKorLine& cable) {
    double length = cable.m_dLength;
    if (AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cable.GetSafeName(), AcDb::kForRead)) {
        if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) length = curveLength(pline);
        entity->close();
    }
    return length;
}

}  // namespace

int CKorLine::RebindToPolyline(AcDbObjectId piece, int mode) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(piece, AcDb::kForRead);
    if (!entity) return 0;
    const AcDbPolyline* pline = AcDbPolyline::cast(entity);
    if (!pline) {
        entity->close();
        return 0;
    }
    const double whole = sourceLength(*this);
    ads_name name = {0, 0};
    acdbGetAdsName(name, piece);
    SetSafeName(name);
    pline->getStartPoint(m_ptStart);
    pline->getEndPoint(m_ptEnd);
    m_dLength = curveLength(pline);
    entity->close();
    if (!m_bProportional && whole > 0.0) m_dFixLength *= m_dLength / whole;

    m_dShowLength = m_dLength;
    m_idLabel = AcDbObjectId::kNull;

    const KeptLinks kept = keptLinksOfMode(mode);
    if (kept.start) {
        pointPortAt(m_idStartNote, m_nStartPort, piece);
    } else {
        m_idStartNote = AcDbObjectId::kNull;
        m_nStartPort = -1;
    }
    if (kept.end) {
        pointPortAt(m_idEndNote, m_nEndPort, piece);
    } else {
        m_idEndNote = AcDbObjectId::kNull;
        m_nEndPort = -1;
    }

    UpdateLabel();
    UpdateXdata();
    return 1;
}
