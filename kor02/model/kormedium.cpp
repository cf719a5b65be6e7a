// The medium (wall) line: its per-network attenuations and record, the look
// it gives a polyline, and the two commands that make medium lines, jzline
// (a new polyline picked point by point) and djz (selected curves).
#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "kor01/arxtools.h"
#include "kor02/model/korclasses.h"
#include "kor02/placement/cabledraw.h"
#include "kor02/shell/korcommands.h"

namespace {

constexpr double kDefaultMediumAtten = 10.0;
constexpr double kDefaultAdjustAtten = 0.0;

constexpr const wchar_t* kMediumLayer = L"介质";
constexpr int kMediumColor = 6;
constexpr double kMediumLinetypeScale = 1.0;
constexpr double kMediumWidth = 50.0;

// Attaches a fresh medium line to the entity, replacing whatever record it
// carried, and gives it the medium look.
void makeMediumLine(const ads_name entity) {
    CKorJzLine medium;
    medium.SetSafeName(entity);
    medium.ApplyLayer();
    medium.UpdateXdata();
}

}  // namespace

CKorJzLine::CKorJzLine() {
    for (int network = 0; network < kKorNetworkCount; ++network) {
        m_dMediumAtten[network] = kDefaultMediumAtten;
        m_dAdjustAtten[network] = kDefaultAdjustAtten;
    }
}

int CKorJzLine::WriteFields(VQWriteFiler* filer) {
    KorWriteRecordVersion(filer);
    for (int network = 0; network < kKorNetworkCount; ++network) {
        filer->WriteItem(m_dMediumAtten[network]);
        filer->WriteItem(m_dAdjustAtten[network]);
    }
    return RTNORM;
}

int CKorJzLine::ReadFields(VQReadFiler* filer) {
    if (!KorReadRecordVersion(filer)) return RTNORM;
    for (int network = 0; network < kKorNetworkCount; ++network) {
        filer->ReadItem(m_dMediumAtten[network]);
        filer->ReadItem(m_dAdjustAtten[network]);
    }
    return RTNORM;
}

void CKorJzLine::ApplyLayer() {
    VQDefEntityReactorManager quiet(1);
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(GetSafeName(), AcDb::kForWrite);
    if (!entity) return;
    // Lines, arcs and circles carry the record but keep their own look; the
    // polyline keeps its own linetype as well.
    if (AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
        GUARXTOOLS.addNewLayer(kMediumLayer);
        pline->setLayer(kMediumLayer, true);
        pline->setColorIndex(kMediumColor, true);
        pline->setLinetypeScale(kMediumLinetypeScale, true);
        for (unsigned int vertex = 0; vertex < pline->numVerts(); ++vertex)
            pline->setWidthsAt(vertex, kMediumWidth, kMediumWidth);
    }
    entity->close();
}

void jzline() {
    ads_name polyline = {0, 0};
    ads_name startDevice = {0, 0};
    ads_name endDevice = {0, 0};
    if (!DrawPolylinePointByPoint(polyline, startDevice, endDevice)) return;
    makeMediumLine(polyline);
}

void djz() {
    VQDefEntityReactorManager quiet(1);
    resbuf* filter = acutBuildList(RTDXF0, L"LWPOLYLINE,LINE,ARC,CIRCLE", 0);
    const AcDbObjectIdArray selection = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
    acutRelRb(filter);
    for (const AcDbObjectId& id : selection) {
        ads_name entity = {0, 0};
        if (acdbGetAdsName(entity, id) != Acad::eOk) continue;
        makeMediumLine(entity);
    }
}
