// The twelve cable commands (three kinds, four drawing modes each) and the
// completion of a freshly drawn cable with its kind and length.
#include "kor02/placement/cablecmds.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kordb/kordb.h"
#include "kor02/model/korline.h"
#include "kor02/placement/cabledraw.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/shell/korcommands.h"

namespace {

constexpr double kDefaultLengthMetres = 10.0;

// The measured length of the polyline in metres; false when it is none.
bool measuredLength(const ads_name cable, double& metres) {
    AcDbEntity* entity = GUARXTOOLS.openAcDbEntity(cable, AcDb::kForRead);
    if (!entity) return false;
    bool measured = false;
    if (const AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
        double end = 0.0, distance = 0.0;
        if (pline->getEndParam(end) == Acad::eOk && pline->getDistAtParam(end, distance) == Acad::eOk) {
            metres = distance / 1000.0;
            measured = true;
        }
    }
    entity->close();
    return measured;
}

void drawCableCommand(int drawMode, int kind) {
    CFeederBuilder builder;
    builder.m_nDrawMode = drawMode;
    ads_name cable;
    if (CommitFeeder(builder, cable) == 1) SetCableKind(cable, kind, 1);
}

}  // namespace

void SetCableKind(const ads_name cable, int kind, int askLength) {
    double metres = kDefaultLengthMetres;
    if (askLength) {
        if (wbn::m_nDrawMode == 1) {
            // A length must be positive: the question refuses zero and
            // negative answers and asks again.
            acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
            ads_real typed = 0.0;
            const int status = acedGetReal(L"\n请输入线长(米)[10]:", &typed);
            if (status == RTNORM) {
                metres = typed;
            } else if (status != RTNONE) {
                // The devices at its ends drop their links through their own
                // reaction to the erasure.
                const VQDefEntityReactorManager active(0);
                acdbEntDel(cable);
                return;
            }
        } else {
            measuredLength(cable, metres);
        }
    }

    const VQDefEntityReactorManager suspend(1);
    VQDefEntity* object = GUEntity.OpenDefEntity(cable, 2);
    if (!object) return;
    if (object->IsKindOf(&CKorLine::classCKorLine)) {
        auto* line = static_cast<CKorLine*>(object);
        line->m_nCableKind = kind;
        line->m_nStatus = 0;
        line->m_dShowLength = metres * 1000.0;
        line->m_dFixLength = metres * 1000.0;
        line->UpdateLabel();
        line->ApplyCableStyle();
        if (wbn::m_nDrawMode == 0) {
            line->m_bProportional = 1;
            line->m_dScale = wbn::m_dLineScale;
        }
        line->UpdateXdata();
    }
    object->CloseDefEntity();
}

void line12() { drawCableCommand(0, 0); }
void line12L() { drawCableCommand(1, 0); }
void line12Z() { drawCableCommand(2, 0); }
void line12Z1() { drawCableCommand(3, 0); }
void line78() { drawCableCommand(0, 1); }
void line78L() { drawCableCommand(1, 1); }
void line78Z() { drawCableCommand(2, 1); }
void line78Z1() { drawCableCommand(3, 1); }
void linet() { drawCableCommand(0, 2); }
void linetL() { drawCableCommand(1, 2); }
void linetZ() { drawCableCommand(2, 2); }
void linetZ1() { drawCableCommand(3, 2); }
