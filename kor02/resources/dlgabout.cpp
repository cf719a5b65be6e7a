// The about box's template: the product title and its picture, the
// maker's name, a rights notice and the support address, one visible
// button that closes the box and a hidden, disabled second one.
#include "kor02/resources/korresources.h"
#include "kor02/resources/resource.h"

namespace {

const KorDlgItemTemplate kItems[] = {
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 215, 82, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 54, 82, 50, 14, 0},
    {L"Static", MAKEINTRESOURCEW(IDB_ABOUT), -1, WS_VISIBLE | SS_BITMAP, 7, 7, 67, 67, 0},
    {L"Static", L"澜图维室内覆盖设计系统2007", -1, WS_VISIBLE | SS_LEFT, 99, 13, 115, 12, 0},
    {L"Static", L"软件开发单位", -1, WS_VISIBLE | SS_LEFT, 99, 36, 83, 10, 0},
    {L"Static", L"版权所有", -1, WS_VISIBLE | SS_LEFT, 201, 36, 49, 8, 0},
    {L"Static", L"技术支持邮箱:", -1, WS_VISIBLE | SS_LEFT, 99, 57, 55, 9, 0},
    {L"Static", L"kor@example.com", -1, WS_VISIBLE | SS_LEFT, 157, 58, 74, 11, 0},
};

}  // namespace

const KorDlgTemplate kDlgAboutTemplate = {
    IDD_ABOUTBOX,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    L"关于 澜图维室内覆盖设计系统2007",
    L"宋体",
    9,
    0, 0, 272, 103,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
