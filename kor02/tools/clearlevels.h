// Clearing the levels of chosen networks: the dialog that chooses the
// networks and the command ddp that removes their levels from devices and
// their losses from cable labels.
#pragma once

#include "kor02/shell/kordialog.h"

// The template and check boxes of the network choice.
constexpr UINT IDD_CLEAR_LEVEL = 4014;
constexpr int IDC_CLEAR_GSM = 12039;
constexpr int IDC_CLEAR_TDSCDMA = 12040;
constexpr int IDC_CLEAR_CDMA2000 = 12041;
constexpr int IDC_CLEAR_DCS = 12042;
constexpr int IDC_CLEAR_CDMA = 12043;
constexpr int IDC_CLEAR_WCDMA = 12044;
constexpr int IDC_CLEAR_WLAN = 12045;
constexpr int IDC_CLEAR_PHS = 12046;

// One flag per network, ticked when its levels are to be cleared. The
// dialog shares the state file of CKorDialog.
class CDlgClearLevel : public CKorDialog {
public:
    explicit CDlgClearLevel(CWnd* parent = nullptr);

    // The indexes of the ticked networks in the order they are cleared.
    CArray<long, long> ChosenNetworks() const;

    int m_bGsm = 1;
    int m_bCdma = 0;
    int m_bTdScdma = 1;
    int m_bWcdma = 0;
    int m_bCdma2000 = 0;
    int m_bPhs = 0;
    int m_bDcs = 0;
    int m_bWlan = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
