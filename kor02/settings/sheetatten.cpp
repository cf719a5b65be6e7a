// The attenuation settings sheet (command subv) and its four loss grids.
// Every cell is bound to one member of the settings object; the network
// columns follow the network index, so the last three columns (PHS, DCS,
// WLAN) edit the eighth, seventh and sixth value of a row's slot order.
#include "kor02/settings/sheetatten.h"

#include "kor02/resources/resource.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/kormodule.h"

#include <array>

namespace {

const _GC_COL kLossColumns[] = {
    {L"类   型", GC_CELL_TEXT, GC_VALUE_STRING, 100, nullptr},
    {L"GSM", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"CDMA", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"TD_SCDMA", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"WCDMA", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"CDMA2000", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"PHS", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"DCS", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
    {L"WLAN", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
};
constexpr int kLossColumnCount = static_cast<int>(sizeof kLossColumns / sizeof kLossColumns[0]);

// The name and the eight values of one row, in column order.
typedef std::array<void*, kLossColumnCount> LossGridRow;

#define KOR_LOSS_ROW(name, stem)                                                                              \
    LossGridRow {                                                                                             \
        &(name), &theOptions.m_##stem##_gsm, &theOptions.m_##stem##_cdma, &theOptions.m_##stem##_td_scdma,    \
            &theOptions.m_##stem##_wcdma, &theOptions.m_##stem##_cdma2000, &theOptions.m_##stem##_phs,        \
            &theOptions.m_##stem##_dcs, &theOptions.m_##stem##_wlan                                           \
    }
#define KOR_DEVICE_ROW(stem) KOR_LOSS_ROW(theOptions.m_str##stem, stem)
#define KOR_COUPLER_BLOCK(c)                                                                                 \
    KOR_DEVICE_ROW(5oh_##c), KOR_DEVICE_ROW(6oh_##c), KOR_DEVICE_ROW(7oh_##c), KOR_DEVICE_ROW(10oh_##c),    \
        KOR_DEVICE_ROW(15oh_##c), KOR_DEVICE_ROW(20oh_##c), KOR_DEVICE_ROW(30oh_##c), KOR_DEVICE_ROW(40oh_##c)

// Sets the columns and binds the rows, numbered from 1.
template <size_t N>
void FillLossGrid(CGridCtrlListStyle& grid, const std::array<LossGridRow, N>& rows) {
    grid.Init(kLossColumns, kLossColumnCount);
    for (size_t i = 0; i < N; ++i) grid.InsertRow(rows[i].data(), static_cast<int>(i) + 1);
    grid.AutoSize();
}

}  // namespace

CDlgFeederAtten::CDlgFeederAtten(CWnd* parent) : CDialog(IDD_SHEET_FEEDERATTEN, parent) {}

void CDlgFeederAtten::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

// In the display order of the cable loss blocks and names: 8D fourth.
BOOL CDlgFeederAtten::OnInitDialog() {
    CDialog::OnInitDialog();
    CString* names = theOptions.m_strLineNames;
    FillLossGrid(m_grid, std::array<LossGridRow, 6>{
                             KOR_LOSS_ROW(names[0], l12), KOR_LOSS_ROW(names[1], l78), KOR_LOSS_ROW(names[2], lTiao),
                             KOR_LOSS_ROW(names[3], l8D), KOR_LOSS_ROW(names[4], lXL), KOR_LOSS_ROW(names[5], lWQ)});
    return TRUE;
}

CDlgSplitterAtten::CDlgSplitterAtten(CWnd* parent) : CDialog(IDD_SHEET_SPLITTERATTEN, parent) {}

void CDlgSplitterAtten::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

BOOL CDlgSplitterAtten::OnInitDialog() {
    CDialog::OnInitDialog();
    FillLossGrid(m_grid, std::array<LossGridRow, 9>{
                             KOR_DEVICE_ROW(2gf_q), KOR_DEVICE_ROW(2gf_w), KOR_DEVICE_ROW(2gf_d),
                             KOR_DEVICE_ROW(3gf_q), KOR_DEVICE_ROW(3gf_w), KOR_DEVICE_ROW(3gf_d),
                             KOR_DEVICE_ROW(4gf_q), KOR_DEVICE_ROW(4gf_w), KOR_DEVICE_ROW(4gf_d)});
    return TRUE;
}

CDlgCouplerAtten::CDlgCouplerAtten(CWnd* parent) : CDialog(IDD_SHEET_COUPLERATTEN, parent) {}

void CDlgCouplerAtten::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

BOOL CDlgCouplerAtten::OnInitDialog() {
    CDialog::OnInitDialog();
    FillLossGrid(m_grid, std::array<LossGridRow, 24>{KOR_COUPLER_BLOCK(q), KOR_COUPLER_BLOCK(w), KOR_COUPLER_BLOCK(d)});
    return TRUE;
}

CDlgCombinerAtten::CDlgCombinerAtten(CWnd* parent) : CDialog(IDD_SHEET_COMBINERATTEN, parent) {}

void CDlgCombinerAtten::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

BOOL CDlgCombinerAtten::OnInitDialog() {
    CDialog::OnInitDialog();
    FillLossGrid(m_grid, std::array<LossGridRow, 6>{KOR_DEVICE_ROW(2hl), KOR_DEVICE_ROW(3hl), KOR_DEVICE_ROW(4hl),
                                                    KOR_DEVICE_ROW(2fl), KOR_DEVICE_ROW(3fl), KOR_DEVICE_ROW(4fl)});
    return TRUE;
}

#undef KOR_COUPLER_BLOCK
#undef KOR_DEVICE_ROW
#undef KOR_LOSS_ROW

CDlgAttenSetting::CDlgAttenSetting(CWnd* parent)
    : CKorDialog(IDD_SHEET_ATTEN, parent),
      m_pageFeeder(nullptr),
      m_pageSplitter(nullptr),
      m_pageCoupler(nullptr),
      m_pageCombiner(nullptr) {}

void CDlgAttenSetting::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHEET_TAB, m_tabSheet);
}

BOOL CDlgAttenSetting::OnInitDialog() {
    CKorDialog::OnInitDialog();
    m_tabSheet.AddPage(L"溃线", &m_pageFeeder, IDD_SHEET_FEEDERATTEN);
    m_tabSheet.AddPage(L"功分器", &m_pageSplitter, IDD_SHEET_SPLITTERATTEN);
    m_tabSheet.AddPage(L"偶合器", &m_pageCoupler, IDD_SHEET_COUPLERATTEN);
    m_tabSheet.AddPage(L"合路器", &m_pageCombiner, IDD_SHEET_COMBINERATTEN);
    m_tabSheet.Show();
    return TRUE;
}

void subv() {
    const KorModuleResourceScope resources;
    CDlgAttenSetting sheet(nullptr);
    sheet.DoModal();
}
