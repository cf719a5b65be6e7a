// The template of the floor copy: the floor range and interval on the
// left, the placement group on the right, OK (disabled until a selection
// and a placement are given) and Cancel.
#include "kor02/resources/korresources.h"
#include "kor02/tools/floorcopy.h"

namespace {

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const KorDlgItemTemplate kItems[] = {
    {L"Static", L"开始楼层:", -1, kLabel, 14, 18, 44, 10, 0},
    {L"Edit", L"", IDC_FLOORCOPY_START, kEdit, 62, 16, 60, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"结束楼层:", -1, kLabel, 14, 40, 44, 10, 0},
    {L"Edit", L"", IDC_FLOORCOPY_END, kEdit, 62, 38, 60, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"楼层间隔:", -1, kLabel, 14, 62, 44, 10, 0},
    {L"Edit", L"", IDC_FLOORCOPY_INTERVAL, kEdit, 62, 60, 60, 13, WS_EX_CLIENTEDGE},
    {L"Button", L"框选楼层", IDC_FLOORCOPY_SELECT, kButton, 14, 86, 108, 16, 0},

    {L"Button", L"复制位置方式", -1, WS_VISIBLE | BS_GROUPBOX, 136, 8, 130, 98, 0},
    {L"Button", L"以原楼层向上", IDC_FLOORCOPY_UPWARD, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 146, 22, 100, 12, 0},
    {L"Static", L"插入点:", -1, kLabel, 146, 46, 36, 10, 0},
    {L"Button", L"选择基点", IDC_FLOORCOPY_BASE, kButton | WS_DISABLED, 186, 43, 70, 16, 0},
    {L"Button", L"点取间隔", IDC_FLOORCOPY_PICKINTERVAL, kButton, 186, 72, 70, 16, 0},

    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON, 150, 120, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kButton, 212, 120, 50, 14, 0},
};

}  // namespace

const KorDlgTemplate kDlgFloorCopyTemplate = {
    IDD_FLOOR_COPY,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    L"楼层复制",
    L"宋体",
    9,
    0, 0, 275, 145,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
