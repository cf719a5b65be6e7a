// The command ddp and its network choice.
#include "kor02/tools/clearlevels.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/shell/korcommands.h"
#include "kor02/tools/propcmds.h"
#include "kordb/kordb.h"

// Asks which networks to clear, then strips them from the design objects the user selects. The
// ticked flags become a list of network indexes, which ddp copies out of the dialog and applies to
// each object by kind: a cable loses matching entries of its loss list, a device loses the
// matching levels of its ports.
CDlgClearLevel::CDlgClearLevel(CWnd* parent) : CKorDialog(IDD_CLEAR_LEVEL, parent) {}

void CDlgClearLevel::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_CLEAR_GSM, m_bGsm);
    DDX_Check(dx, IDC_CLEAR_CDMA, m_bCdma);
    DDX_Check(dx, IDC_CLEAR_TDSCDMA, m_bTdScdma);
    DDX_Check(dx, IDC_CLEAR_WCDMA, m_bWcdma);
    DDX_Check(dx, IDC_CLEAR_CDMA2000, m_bCdma2000);
    DDX_Check(dx, IDC_CLEAR_PHS, m_bPhs);
    DDX_Check(dx, IDC_CLEAR_DCS, m_bDcs);
    DDX_Check(dx, IDC_CLEAR_WLAN, m_bWlan);
}

void CDlgClearLevel::OnOK() { CKorDialog::OnOK(); }

// The indexes are not in list order at the end: WLAN is 7, DCS 6, PHS 5. The default ticks give 0,
// 2, 7.
CArray<long, long> CDlgClearLevel::ChosenNetworks() const {
    const struct {
        int flag;
        long network;
    } order[] = {{m_bGsm, 0}, {m_bCdma, 1}, {m_bTdScdma, 2}, {m_bWcdma, 3},
                 {m_bCdma2000, 4}, {m_bWlan, 7}, {m_bDcs, 6}, {m_bPhs, 5}};
    CArray<long, long> networks;
    for (const auto& entry : order) {
        if (entry.flag) networks.Add(entry.network);
    }
    return networks;
}

namespace {

bool isChosen(const CArray<long, long>& networks, long network) {
    for (INT_PTR i = 0; i < networks.GetSize(); ++i) {
        if (networks[i] == network) return true;
    }
    return false;
}

void clearCable(CKorLine* cable, const CArray<long, long>& networks) {
    bool removed = false;
    for (INT_PTR n = 0; n < networks.GetSize() && !cable->m_arrLossNets.isEmpty(); ++n) {
        const int at = cable->m_arrLossNets.find(static_cast<int>(networks[n]));
        if (at < 0) continue;
        cable->m_arrLossNets.removeAt(at);
        removed = true;
    }
    // A cable that listed none of the networks is never upgraded from mode 1 and keeps its label
    // as it is.
    if (!removed) return;
    cable->ModGradeOpen(2);
    cable->UpdateLabel();
}

void clearDevice(CKorNote* device, const CArray<long, long>& networks) {
    // Comes before the loop so that it cannot erase what UpdateAttribute writes for the ports.
    EraseLabelAttributes(device->GetSafeName());
    device->ModGradeOpen(2);
    for (CKorPort* port : device->m_arrPorts) {
        // The index moves on only past a kept level, because removal shifts the next one into its
        // place. With networks 0, 2, 3 and 0 and 2 chosen, i stays 0 for both removals, then
        // passes 3.
        for (int i = 0; i < port->m_arrLevels.length();) {
            if (isChosen(networks, port->m_arrLevels[i]->m_nNetwork)) {
                // The array holds plain pointers, so the level is freed before its slot goes.
                delete port->m_arrLevels[i];
                port->m_arrLevels.removeAt(i);
            } else {
                ++i;
            }
        }
        port->UpdateAttribute();
    }
}

}  // namespace

void ddp() {
    CToolCommandScope scope;
    CArray<long, long> networks;
    {
        CDlgClearLevel dialog(nullptr);
        if (dialog.DoModal() != IDOK) return;
        networks.Copy(dialog.ChosenNetworks());
    }
    const AcDbObjectIdArray ids = SelectDesignObjects(L"INSERT,LWPOLYLINE");
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            clearCable(static_cast<CKorLine*>(object), networks);
        } else if (CKorNote* device = CKorNote::Cast(object)) {
            clearDevice(device, networks);
        }
        // Reached for every opened object, also one that is neither cable nor device.
        object->CloseDefEntity();
    }
}
