// Floor copy: the dialog that sets the range of floors, the spacing and the
// placement, and the command mfcopy that stacks one copy of the framed
// floor per floor of the range and gives each copy its floor number.
#pragma once

#include "host/db/dbmain.h"
#include "host/ge/ge.h"
#include "kor02/shell/kordialog.h"

// The template and its controls.
constexpr UINT IDD_FLOOR_COPY = 220;
constexpr int IDC_FLOORCOPY_START = 207;
constexpr int IDC_FLOORCOPY_END = 208;
constexpr int IDC_FLOORCOPY_INTERVAL = 226;
constexpr int IDC_FLOORCOPY_SELECT = 227;
constexpr int IDC_FLOORCOPY_BASE = 228;
constexpr int IDC_FLOORCOPY_UPWARD = 229;
constexpr int IDC_FLOORCOPY_PICKINTERVAL = 230;

// Shares the state file of CKorDialog.
class CDlgFloorCopy : public CKorDialog {
public:
    explicit CDlgFloorCopy(CWnd* parent = nullptr);
    ~CDlgFloorCopy() override;

    int m_bUpward = 1;
    int m_nEndFloor = 5;
    double m_dInterval = 0.0;
    int m_nStartFloor = 1;
    AcDbObjectIdArray m_arrSelection;
    AcGePoint3d m_ptBase;
    int m_bBasePicked = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSelectFloor();
    afx_msg void OnPickBase();
    afx_msg void OnUpward();
    afx_msg void OnPickInterval();
    DECLARE_MESSAGE_MAP()

private:
    // Hands the screen to the drawing for a pick, and takes it back.
    void BeginPick();
    void EndPick();
    void EnableOk(bool enable);
};
