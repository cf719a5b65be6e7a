// The attenuation settings sheet and its four pages, each one loss grid:
// cables, power splitters, couplers, combiners and splitters.
#include "kor02/resources/korresources.h"
#include "kor02/resources/resource.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_BORDER | DS_CONTROL | DS_SETFONT;
constexpr DWORD kHiddenButton = WS_DISABLED | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;

const KorDlgItemTemplate kSheetItems[] = {
    {L"SysTabControl32", L"", IDC_SHEET_TAB, WS_VISIBLE | WS_TABSTOP, 7, 7, 466, 304, 0},
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 359, 328, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 423, 328, 50, 14, 0},
};

// Every page is the same: the grid over the whole page and the page's own
// confirm and cancel buttons, hidden, since the sheet's buttons close it.
const KorDlgItemTemplate kPageItems[] = {
    {L"MFCGridCtrl", L"", IDC_SHEET_GRID, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 1, 1, 463, 289, 0},
    {L"Button", L"确定", IDOK, kHiddenButton, 350, 270, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kHiddenButton, 406, 270, 50, 14, 0},
};
constexpr int kPageItemCount = static_cast<int>(sizeof kPageItems / sizeof kPageItems[0]);

}  // namespace

const KorDlgTemplate kDlgAttenSettingTemplate = {
    IDD_SHEET_ATTEN, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, L"衰减值设置", L"宋体", 9,
    0, 0, 480, 349, kSheetItems, static_cast<int>(sizeof kSheetItems / sizeof kSheetItems[0])};
const KorDlgTemplate kDlgFeederAttenTemplate = {
    IDD_SHEET_FEEDERATTEN, kPageStyle, L"", L"宋体", 9, 0, 0, 467, 291, kPageItems, kPageItemCount};
const KorDlgTemplate kDlgSplitterAttenTemplate = {
    IDD_SHEET_SPLITTERATTEN, kPageStyle, L"", L"宋体", 9, 0, 0, 467, 291, kPageItems, kPageItemCount};
const KorDlgTemplate kDlgCouplerAttenTemplate = {
    IDD_SHEET_COUPLERATTEN, kPageStyle, L"", L"宋体", 9, 0, 0, 467, 291, kPageItems, kPageItemCount};
const KorDlgTemplate kDlgCombinerAttenTemplate = {
    IDD_SHEET_COMBINERATTEN, kPageStyle, L"", L"宋体", 9, 0, 0, 467, 291, kPageItems, kPageItemCount};
