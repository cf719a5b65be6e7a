// The template of the network choice before levels are cleared: eight
// network check boxes in two columns above OK and Cancel.
#include "kor02/resources/korresources.h"
#include "kor02/tools/clearlevels.h"

namespace {

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

const KorDlgItemTemplate kItems[] = {
    {L"Button", L"GSM", IDC_CLEAR_GSM, kCheck, 20, 7, 60, 12, 0},
    {L"Button", L"TD-SCDMA", IDC_CLEAR_TDSCDMA, kCheck, 20, 27, 60, 12, 0},
    {L"Button", L"CDMA2000", IDC_CLEAR_CDMA2000, kCheck, 20, 45, 60, 12, 0},
    {L"Button", L"DCS", IDC_CLEAR_DCS, kCheck, 20, 63, 60, 12, 0},
    {L"Button", L"CDMA", IDC_CLEAR_CDMA, kCheck, 92, 7, 60, 12, 0},
    {L"Button", L"WCDMA", IDC_CLEAR_WCDMA, kCheck, 92, 27, 60, 12, 0},
    {L"Button", L"WLAN", IDC_CLEAR_WLAN, kCheck, 92, 45, 60, 12, 0},
    {L"Button", L"PHS", IDC_CLEAR_PHS, kCheck, 92, 63, 60, 12, 0},
    {L"Static", L"", -1, WS_VISIBLE | SS_ETCHEDHORZ, 7, 84, 145, 1, 0},
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 28, 93, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 84, 93, 50, 14, 0},
};

}  // namespace

const KorDlgTemplate kDlgClearLevelTemplate = {
    IDD_CLEAR_LEVEL,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    L"选择清除电平的网络",
    L"宋体",
    9,
    0, 0, 159, 115,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
