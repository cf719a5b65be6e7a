// The basic settings sheet (command krconfig) and its four pages.
#include "kor02/settings/sheetbasic.h"

#include "kor02/resources/resource.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/kormodule.h"

#include "kor01/arxtools.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"
#include "host/ed/edget.h"

#include <cwchar>

wchar_t theLineTypeList[kLineTypeListSize] = {};

namespace {

constexpr int kPathSize = 260;

const _GC_COL kLineStyleColumns[] = {
    {L"名称", GC_CELL_TEXT, GC_VALUE_STRING, 80, nullptr},
    {L"颜色", GC_CELL_COLOR, GC_VALUE_INT, 80, nullptr},
    {L"宽度", GC_CELL_TEXT, GC_VALUE_INT, 50, nullptr},
    {L"线型", GC_CELL_LIST, GC_VALUE_STRING, 150, theLineTypeList},
};
constexpr int kLineStyleColumnCount = static_cast<int>(sizeof kLineStyleColumns / sizeof kLineStyleColumns[0]);

// A radio group with no button checked reads back -1; the stored value is
// then kept rather than replaced by a value that names no choice.
void storeChoice(int& stored, int chosen) {
    if (chosen >= 0) stored = chosen;
}

// Loads "CENTER", "CENTER2" and "DASHED" into the working drawing from
// "acad.lin", else from "acadiso.lin", and refills theLineTypeList from the
// drawing's linetype table.
void LoadSheetLineTypes() {
    wchar_t acadLin[kPathSize] = {};
    wchar_t acadIsoLin[kPathSize] = {};
    acedFindFile(L"acad.lin", acadLin, kPathSize);
    acedFindFile(L"acadiso.lin", acadIsoLin, kPathSize);
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    for (const wchar_t* name : {L"CENTER", L"CENTER2", L"DASHED"}) {
        if (acdbLoadLineTypeFile(name, acadLin, db) != Acad::eOk) acdbLoadLineTypeFile(name, acadIsoLin, db);
    }

    std::wmemset(theLineTypeList, 0, kLineTypeListSize);
    AcDbObjectIdArray ids;
    GUARXTOOLS.collectSymbolIds(AcDbLinetypeTableRecord::desc(), ids, db);
    CString joined;
    for (int i = 0; i < ids.length(); ++i) {
        CString name;
        if (GUARXTOOLS.symbolIdToName(ids[i], name) != Acad::eOk) continue;
        if (!joined.IsEmpty()) joined += L",";
        joined += name;
    }
    if (joined.GetLength() < kLineTypeListSize) std::wmemcpy(theLineTypeList, joined.GetString(), joined.GetLength() + 1);
}

}  // namespace

CDlgSysPara::CDlgSysPara(CWnd* parent) : CDialog(IDD_SHEET_SYSPARA, parent) {}

void CDlgSysPara::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

BOOL CDlgSysPara::OnInitDialog() {
    CDialog::OnInitDialog();
    m_grid.Init(theOptions.m_arSysParams, 160, 100);
    m_grid.AutoSize();
    return TRUE;
}

CDlgLineStyle::CDlgLineStyle(CWnd* parent) : CDialog(IDD_SHEET_LINESTYLE, parent) {}

void CDlgLineStyle::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SHEET_GRID, m_grid);
}

// The rows follow the cable kinds; each name is the one at the kind's own
// display position, which puts "8D线" last.
BOOL CDlgLineStyle::OnInitDialog() {
    CDialog::OnInitDialog();
    m_grid.Init(kLineStyleColumns, kLineStyleColumnCount);
    for (int kind = 0; kind < 6; ++kind) {
        const KorCableStyleMembers& style = kKorCableStyles[static_cast<size_t>(kind)];
        void* const values[kLineStyleColumnCount] = {&theOptions.m_strLineNames[KorCableDisplayPosition(kind)],
                                                     &(theOptions.*style.color), &(theOptions.*style.width),
                                                     &(theOptions.*style.linetype)};
        m_grid.InsertRow(values, kind + 1);
    }
    m_grid.AutoSize();
    return TRUE;
}

CDlgCodeRule::CDlgCodeRule(CWnd* parent) : CDialog(IDD_SHEET_CODERULE, parent) {}

void CDlgCodeRule::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SHEET_CODE_FLOOR, m_isFloor);
    DDX_Check(dx, IDC_SHEET_CODE_STATUS, m_isStatus);
    DDX_Radio(dx, IDC_SHEET_CODE_ORDER, m_nOrderMode);
}

BOOL CDlgCodeRule::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nOrderMode = theOptions.m_nCodeOrderMode;
    m_isFloor = theOptions.m_isCodeOrderFloor;
    m_isStatus = theOptions.m_isCodeOrderStatus;
    UpdateData(FALSE);
    return TRUE;
}

bool CDlgCodeRule::TakeEntries() { return UpdateData(TRUE) != FALSE; }

void CDlgCodeRule::SaveToOptions() {
    storeChoice(theOptions.m_nCodeOrderMode, m_nOrderMode);
    theOptions.m_isCodeOrderFloor = m_isFloor;
    theOptions.m_isCodeOrderStatus = m_isStatus;
}

CDlgSysDiagramStyle::CDlgSysDiagramStyle(CWnd* parent) : CDialog(IDD_SHEET_DIAGRAMSTYLE, parent) {}

void CDlgSysDiagramStyle::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SHEET_DIAGRAM_X, m_dX);
    DDX_Text(dx, IDC_SHEET_DIAGRAM_Y, m_dY);
    DDX_Radio(dx, IDC_SHEET_DIAGRAM_UP, m_nMode);
}

BOOL CDlgSysDiagramStyle::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dX = theOptions.m_dXx;
    m_dY = theOptions.m_dYy;
    m_nMode = theOptions.m_nSysMode;
    UpdateData(FALSE);
    return TRUE;
}

bool CDlgSysDiagramStyle::TakeEntries() { return UpdateData(TRUE) != FALSE; }

void CDlgSysDiagramStyle::SaveToOptions() {
    theOptions.m_dXx = m_dX;
    theOptions.m_dYy = m_dY;
    storeChoice(theOptions.m_nSysMode, m_nMode);
}

CDlgBaseSetting::CDlgBaseSetting(CWnd* parent)
    : CKorDialog(IDD_SHEET_BASIC, parent),
      m_pageSysPara(nullptr),
      m_pageLineStyle(nullptr),
      m_pageCodeRule(nullptr),
      m_pageDiagramStyle(nullptr) {}

void CDlgBaseSetting::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHEET_TAB, m_tabSheet);
}

BOOL CDlgBaseSetting::OnInitDialog() {
    CKorDialog::OnInitDialog();
    LoadSheetLineTypes();
    m_tabSheet.AddPage(L"系统设置", &m_pageSysPara, IDD_SHEET_SYSPARA);
    m_tabSheet.AddPage(L"线外观设置", &m_pageLineStyle, IDD_SHEET_LINESTYLE);
    m_tabSheet.AddPage(L"系统图样式", &m_pageDiagramStyle, IDD_SHEET_DIAGRAMSTYLE);
    m_tabSheet.AddPage(L"编号规则", &m_pageCodeRule, IDD_SHEET_CODERULE);
    m_tabSheet.Show();
    return TRUE;
}

// A page that refuses an entry has said why; the sheet then stays open on
// that page so that the user can correct it, instead of closing and dropping
// the entries that follow the refused one. The pages' values reach the
// settings only once the sheet closes: a confirm that keeps the sheet open
// (a refused entry, a state file that cannot be made) stores nothing, so a
// Cancel after it leaves the settings as they were.
void CDlgBaseSetting::OnOK() {
    if (!m_pageCodeRule.TakeEntries()) {
        m_tabSheet.SetCurPage(3);
        return;
    }
    if (!m_pageDiagramStyle.TakeEntries()) {
        m_tabSheet.SetCurPage(2);
        return;
    }
    if (!Confirm()) return;
    m_pageCodeRule.SaveToOptions();
    m_pageDiagramStyle.SaveToOptions();
}

void krconfig() {
    const KorModuleResourceScope resources;
    CDlgBaseSetting sheet(nullptr);
    sheet.DoModal();
}
