// The medium attenuation dialog of a medium (wall) line: per network the
// attenuation of the medium and its adjustment.
#include "kor02/tools/dlgprops.h"

#include "kor02/model/korclasses.h"
#include "kor02/resources/dlgpropsids.h"

namespace {

// The two edits of each network, by network index.
const int kMediumEdits[8] = {IDC_NET_GSM, IDC_NET_CDMA, IDC_NET_TDSCDMA, IDC_NET_WCDMA,
                             IDC_NET_CDMA2000, IDC_NET_PHS, IDC_NET_DCS, IDC_NET_WLAN};
// Both tables run in the same network order, so one index picks the pair of edits and the matching
// slots of m_dMedium and m_dAdjust; reordering one table alone would swap networks.
const int kAdjustEdits[8] = {IDC_ADJ_GSM, IDC_ADJ_CDMA, IDC_ADJ_TDSCDMA, IDC_ADJ_WCDMA,
                             IDC_ADJ_CDMA2000, IDC_ADJ_PHS, IDC_ADJ_DCS, IDC_ADJ_WLAN};

// Opens the entity and checks its class before the downcast. A wrong class is closed here, so a
// caller closes just what it gets back non-null; a failed open passes through as null.
CKorJzLine* OpenMedium(const AcDbObjectId& id, int mode) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode, false);
    if (object && !object->IsKindOf(&CKorJzLine::classCKorJzLine)) {
        object->CloseDefEntity();
        return nullptr;
    }
    return static_cast<CKorJzLine*>(object);
}

}  // namespace

CDlgMediumAtten::CDlgMediumAtten(CWnd* parent) : CKorDialog(IDD_MEDIUM_ATTEN, parent) {}

CDlgMediumAtten::~CDlgMediumAtten() = default;

void CDlgMediumAtten::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    for (int network = 0; network < 8; ++network) {
        DDX_Text(dx, kMediumEdits[network], m_dMedium[network]);
        DDX_Text(dx, kAdjustEdits[network], m_dAdjust[network]);
    }
}

BOOL CDlgMediumAtten::OnInitDialog() {
    CKorDialog::OnInitDialog();
    CKorJzLine* medium = OpenMedium(m_id, 1);
    // Without a medium line the members keep their starting values, 10.0 for the medium and 0.0
    // for the adjustment.
    if (!medium) return TRUE;
    for (int network = 0; network < 8; ++network) {
        m_dMedium[network] = medium->m_dMediumAtten[network];
        m_dAdjust[network] = medium->m_dAdjustAtten[network];
    }
    medium->CloseDefEntity();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMediumAtten::OnOK() {
    // An edit that does not parse as a number stops here: the dialog stays open and the line is
    // not touched.
    if (!UpdateData(TRUE)) return;
    if (CKorJzLine* medium = OpenMedium(m_id, 2)) {
        for (int network = 0; network < 8; ++network) {
            medium->m_dMediumAtten[network] = m_dMedium[network];
            medium->m_dAdjustAtten[network] = m_dAdjust[network];
        }
        medium->CloseDefEntity();
    }
    CKorDialog::OnOK();
}
