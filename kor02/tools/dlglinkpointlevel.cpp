// The connection-point levels dialog: one level per network, read from the
// first port and written into the existing level entries of every port.
#include "kor02/tools/dlgprops.h"

#include "kor02/model/kornote.h"
#include "kor02/resources/dlgpropsids.h"

namespace {

// The level edit of each network, by network index.
const int kLevelEdits[8] = {IDC_NET_GSM, IDC_NET_CDMA, IDC_NET_TDSCDMA, IDC_NET_WCDMA,
                            IDC_NET_CDMA2000, IDC_NET_PHS, IDC_NET_DCS, IDC_NET_WLAN};

bool IsNetwork(long network) { return network >= 0 && network < 8; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgLinkPointLevel, CKorDialog)
    ON_EN_CHANGE(IDC_NET_GSM, &CDlgLinkPointLevel::OnGsmChanged)
END_MESSAGE_MAP()

CDlgLinkPointLevel::CDlgLinkPointLevel(CWnd* parent) : CKorDialog(IDD_LINKPOINT_LEVEL, parent) {}

CDlgLinkPointLevel::~CDlgLinkPointLevel() = default;

void CDlgLinkPointLevel::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    for (int network = 0; network < 8; ++network) DDX_Text(dx, kLevelEdits[network], m_dLevels[network]);
}

BOOL CDlgLinkPointLevel::OnInitDialog() {
    CKorDialog::OnInitDialog();
    CKorNote* device = CKorNote::Open(m_id, 1);
    if (!device) return TRUE;
    if (device->m_arrPorts.length() > 0) {
        const CKorPort* first = device->m_arrPorts[0];
        for (int i = 0; i < first->m_arrLevels.length(); ++i) {
            const PortLevel* level = first->m_arrLevels[i];
            if (IsNetwork(level->m_nNetwork)) m_dLevels[level->m_nNetwork] = level->m_dLevel;
        }
    }
    device->CloseDefEntity();
    UpdateData(FALSE);
    return TRUE;
}

// Typing a level needs no immediate reaction.
void CDlgLinkPointLevel::OnGsmChanged() {}

void CDlgLinkPointLevel::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (CKorNote* device = CKorNote::Open(m_id, 2)) {
        for (int p = 0; p < device->m_arrPorts.length(); ++p) {
            CKorPort* port = device->m_arrPorts[p];
            for (int i = 0; i < port->m_arrLevels.length(); ++i) {
                PortLevel* level = port->m_arrLevels[i];
                if (IsNetwork(level->m_nNetwork)) level->m_dLevel = m_dLevels[level->m_nNetwork];
            }
        }
        device->CloseDefEntity();
    }
    CKorDialog::OnOK();
}
