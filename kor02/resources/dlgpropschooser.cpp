// The picture chooser's template: sixteen picture buttons in four rows of
// four inside an etched frame, the page buttons, help, OK and Cancel.
#include "kor02/resources/dlgpropsids.h"
#include "kor02/resources/korresources.h"

namespace {

// The picture buttons turn themselves owner-drawn when they are subclassed.
constexpr DWORD kPicture = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Columns and rows of the picture slots, slot order left to right, top to
// bottom.
constexpr short kCol0 = 12, kCol1 = 107, kCol2 = 202, kCol3 = 297;
constexpr short kRow0 = 15, kRow1 = 97, kRow2 = 179, kRow3 = 261;
constexpr short kW = 91, kH = 79;

const KorDlgItemTemplate kItems[] = {
    {L"Static", L"", -1, WS_VISIBLE | SS_ETCHEDFRAME, 7, 8, 387, 340, 0},
    {L"Button", L"", 1045, kPicture, kCol0, kRow0, kW, kH, 0},
    {L"Button", L"", 12014, kPicture, kCol1, kRow0, kW, kH, 0},
    {L"Button", L"", 1048, kPicture, kCol2, kRow0, kW, kH, 0},
    {L"Button", L"", 1049, kPicture, kCol3, kRow0, kW, kH, 0},
    {L"Button", L"", 1050, kPicture, kCol0, kRow1, kW, kH, 0},
    {L"Button", L"", 1051, kPicture, kCol1, kRow1, kW, kH, 0},
    {L"Button", L"", 1024, kPicture, kCol2, kRow1, kW, kH, 0},
    {L"Button", L"", 1055, kPicture, kCol3, kRow1, kW, kH, 0},
    {L"Button", L"", 1056, kPicture, kCol0, kRow2, kW, kH, 0},
    {L"Button", L"", 1057, kPicture, kCol1, kRow2, kW, kH, 0},
    {L"Button", L"", 1058, kPicture, kCol2, kRow2, kW, kH, 0},
    {L"Button", L"", 1059, kPicture, kCol3, kRow2, kW, kH, 0},
    {L"Button", L"", 1060, kPicture, kCol0, kRow3, kW, kH, 0},
    {L"Button", L"", 1061, kPicture, kCol1, kRow3, kW, kH, 0},
    {L"Button", L"", 1062, kPicture, kCol2, kRow3, kW, kH, 0},
    {L"Button", L"", 1063, kPicture, kCol3, kRow3, kW, kH, 0},
    {L"Button", L"上页", IDC_CHOOSER_PREV, kButton, 12, 364, 50, 14, 0},
    {L"Button", L"下页", IDC_CHOOSER_NEXT, kButton, 68, 364, 50, 14, 0},
    {L"Button", L"帮助", IDC_CHOOSER_HELP, kButton, 124, 364, 50, 14, 0},
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 284, 364, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kButton, 340, 364, 50, 14, 0},
};

}  // namespace

const KorDlgTemplate kDlgPictureChooserTemplate = {
    IDD_PICTURE_CHOOSER,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    L"常用组合",
    L"宋体",
    9,
    0, 0, 401, 397,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
