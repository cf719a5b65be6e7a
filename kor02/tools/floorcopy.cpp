// The command mfcopy and its dialog. The copies are made by the host's COPY
// command, which duplicates blocks, attributes, polylines and their data;
// the command then gives the new devices and cables their floor.
#include "kor02/tools/floorcopy.h"

#include "host/ed/edcmd.h"
#include "host/ed/edget.h"
#include "host/ed/edss.h"
#include "host/ed/edwin.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/shell/korcommands.h"
#include "kor02/tools/propcmds.h"
#include "kordb/kordb.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CDlgFloorCopy, CKorDialog)
    ON_BN_CLICKED(IDC_FLOORCOPY_SELECT, &CDlgFloorCopy::OnSelectFloor)
    ON_BN_CLICKED(IDC_FLOORCOPY_BASE, &CDlgFloorCopy::OnPickBase)
    ON_BN_CLICKED(IDC_FLOORCOPY_UPWARD, &CDlgFloorCopy::OnUpward)
    ON_BN_CLICKED(IDC_FLOORCOPY_PICKINTERVAL, &CDlgFloorCopy::OnPickInterval)
END_MESSAGE_MAP()

CDlgFloorCopy::CDlgFloorCopy(CWnd* parent) : CKorDialog(IDD_FLOOR_COPY, parent) {}

CDlgFloorCopy::~CDlgFloorCopy() { m_arrSelection.removeAll(); }

void CDlgFloorCopy::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_FLOORCOPY_UPWARD, m_bUpward);
    DDX_Text(dx, IDC_FLOORCOPY_END, m_nEndFloor);
    DDX_Text(dx, IDC_FLOORCOPY_INTERVAL, m_dInterval);
    DDX_Text(dx, IDC_FLOORCOPY_START, m_nStartFloor);
}

// The dialog runs modally, which keeps the main frame disabled, so the frame must be enabled and
// active before the drawing can take a pick. Each call needs its EndPick, also when the pick is
// cancelled.
void CDlgFloorCopy::BeginPick() {
    if (CWnd* frame = acedGetAcadFrame()) {
        frame->EnableWindow(TRUE);
        frame->SetFocus();
        frame->SetActiveWindow();
    }
    ShowWindow(SW_HIDE);
}

void CDlgFloorCopy::EndPick() {
    if (CWnd* frame = acedGetAcadFrame()) frame->EnableWindow(FALSE);
    EnableWindow(TRUE);
    SetActiveWindow();
    ShowWindow(SW_SHOW);
}

void CDlgFloorCopy::EnableOk(bool enable) {
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(enable ? TRUE : FALSE);
}

void CDlgFloorCopy::OnSelectFloor() {
    BeginPick();
    const AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(nullptr, L"\n请框选:");
    EndPick();
    // A cancelled or empty pick keeps the earlier selection, and the OK button stays as it was.
    if (ids.isEmpty()) return;
    m_arrSelection = ids;
    // OK needs a selection plus a place for the stack: upward copying derives its place from the
    // selection, otherwise a base point must have been picked.
    EnableOk(m_bUpward || m_bBasePicked);
}

void CDlgFloorCopy::OnPickBase() {
    BeginPick();
    ads_point picked;
    const int rc = acedGetPoint(nullptr, L"\n插入点:", picked);
    EndPick();
    if (rc != RTNORM) return;
    m_ptBase.x = picked[0];
    m_ptBase.y = picked[1];
    m_bBasePicked = 1;
    EnableOk(!m_arrSelection.isEmpty());
}

void CDlgFloorCopy::OnUpward() {
    UpdateData(TRUE);
    if (CWnd* base = GetDlgItem(IDC_FLOORCOPY_BASE)) base->EnableWindow(m_bUpward ? FALSE : TRUE);
    if (m_bUpward) {
        EnableOk(!m_arrSelection.isEmpty());
    } else {
        EnableOk(m_bBasePicked && !m_arrSelection.isEmpty());
    }
}

void CDlgFloorCopy::OnPickInterval() {
    BeginPick();
    ads_point first;
    if (acedGetPoint(nullptr, L"\n第一点:", first) == RTNORM) {
        // Reads the edits back first; the UpdateData(FALSE) below rewrites the controls from the
        // members and would otherwise drop floor numbers typed since the last exchange.
        UpdateData(TRUE);
        ads_real distance = 0.0;
        if (acedGetDist(first, L"\n第二点:", &distance) == RTNORM) {
            // Cuts the fraction off, so a measured 3250.7 becomes 3250.
            m_dInterval = std::trunc(distance);
            UpdateData(FALSE);
        }
    }
    EndPick();
}

namespace {

// The ids of every entity after the remembered last one, to the end of the
// drawing.
AcDbObjectIdArray entitiesAfter(const ads_name last) {
    AcDbObjectIdArray ids;
    ads_name current = {last[0], last[1]};
    ads_name next;
    while (acdbEntNext(current, next) == RTNORM) {
        AcDbObjectId id;
        if (acdbGetObjectId(id, next) == Acad::eOk) ids.append(id);
        // An ads_name is an array and cannot be assigned whole. The walk moves on from the entity
        // just found, also when no id could be had for it.
        current[0] = next[0];
        current[1] = next[1];
    }
    return ids;
}

// The new devices and cables of one copy get the floor f.
void setFloorOfCopies(const AcDbObjectIdArray& ids, int floor) {
    VQDefEntityReactorManager suspended(1);
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (CKorNote* device = CKorNote::Cast(object)) {
            // Entities are opened in mode 1 and raised to 2 just for devices and cables, so other
            // copied entities are closed unchanged.
            device->ModGradeOpen(2);
            device->m_nFloor = floor;
            // The attributes are updated after the floor is set; kind 4 goes through its port
            // attributes, other kinds through the code attribute.
            if (device->m_nKind == 4) {
                device->UpdatePortAttributes();
            } else {
                device->UpdateCodeAttribute();
            }
        } else if (object->IsKindOf(&CKorLine::classCKorLine)) {
            object->ModGradeOpen(2);
            static_cast<CKorLine*>(object)->m_nFloor = floor;
        }
        object->CloseDefEntity();
    }
}

}  // namespace

void mfcopy() {
    CToolCommandScope scope;
    CDlgFloorCopy dialog(nullptr);
    if (dialog.DoModal() != IDOK || dialog.m_arrSelection.isEmpty()) return;

    AcGePoint3d lowerLeft, upperRight;
    GUARXTOOLS.GetssExtend(dialog.m_arrSelection, lowerLeft, upperRight);
    const double height = upperRight.y - lowerLeft.y;
    const double width = upperRight.x - lowerLeft.x;
    const double interval = dialog.m_dInterval;
    double targetX = dialog.m_ptBase.x, targetY = dialog.m_ptBase.y;
    // Upward, the stack starts one interval above the selection: with the selection from y 0 to
    // 3000 and an interval of 500, the first copy's lower-left corner lands at y 3500 and the next
    // at 7000.
    if (dialog.m_bUpward) {
        targetX = lowerLeft.x;
        targetY = upperRight.y + interval;
    }

    // Both ends count: floors 1 to 5 make 5 copies.
    const int floors = dialog.m_nEndFloor - dialog.m_nStartFloor + 1;
    const ads_point zoomFrom = {targetX - 1.0, targetY - 1.0, 0.0};
    const ads_point zoomTo = {targetX + width + 1.0, targetY + (height + interval) * floors + 1.0, 0.0};
    acedCommand(RTSTR, L"ZOOM", RT3DPOINT, zoomFrom, RT3DPOINT, zoomTo, 0);

    ads_name set;
    acedSSAdd(nullptr, nullptr, set);
    GUARXTOOLS.Array2ss(dialog.m_arrSelection, set);

    const int osmode = GUARXTOOLS.GetVar(L"OSMODE");
    const int cmdecho = GUARXTOOLS.GetVar(L"CMDECHO");
    // A running object snap could pull the points given to COPY onto nearby geometry, so snaps are
    // off during the loop and the old mode is put back after it.
    GUARXTOOLS.SetVar(L"OSMODE", 0);
    const ads_point base = {lowerLeft.x, lowerLeft.y, 0.0};
    for (int floor = dialog.m_nStartFloor; floor <= dialog.m_nEndFloor; ++floor) {
        // Taken anew before each COPY, so the walk after it meets that floor's copies alone; a
        // mark kept from the first pass would renumber the earlier floors too.
        ads_name last = {0, 0};
        acdbEntLast(last);
        const ads_point target = {targetX, targetY, 0.0};
        const int rc = acedCommand(RTSTR, L"COPY", RTPICKS, set, RTSTR, L"", RTPOINT, base, RTPOINT, target, 0);
        ads_name newest;
        if (rc == RTNORM && acdbEntLast(newest) == RTNORM) setFloorOfCopies(entitiesAfter(last), floor);
        // Moves up even when COPY failed, leaving that floor's place empty rather than shifting
        // the later floors.
        targetY += height + interval;
    }
    GUARXTOOLS.SetVar(L"OSMODE", osmode);
    GUARXTOOLS.SetVar(L"CMDECHO", cmdecho);
    acedSSFree(set);
}
