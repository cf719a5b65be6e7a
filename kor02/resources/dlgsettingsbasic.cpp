// The basic settings sheet and its four pages: network colours and
// frequencies, the look of the cable kinds, the system diagram's spacing and
// layout, and the numbering order with its eight pictures.
#include "kor02/resources/korresources.h"
#include "kor02/resources/resource.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_BORDER | DS_CONTROL | DS_SETFONT;
constexpr DWORD kSheetStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kHiddenButton = WS_DISABLED | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr DWORD kGridStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
constexpr DWORD kPicture = WS_VISIBLE | SS_BITMAP;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;

// The pages' confirm and cancel buttons stay hidden: the sheet's own close it.
#define KOR_PAGE_BUTTONS(x, y)                                      \
    {L"Button", L"确定", IDOK, kHiddenButton, x, y, 50, 14, 0},     \
    {L"Button", L"取消", IDCANCEL, kHiddenButton, x + 56, y, 50, 14, 0}

const KorDlgItemTemplate kSheetItems[] = {
    {L"SysTabControl32", L"", IDC_SHEET_TAB, WS_VISIBLE | WS_TABSTOP, 7, 7, 320, 242, 0},
    {L"Static", L"", -1, WS_VISIBLE | SS_ETCHEDHORZ, 7, 254, 320, 1, 0},
    {L"Button", L"确认", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 221, 262, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 277, 262, 50, 14, 0},
};

const KorDlgItemTemplate kSysParaItems[] = {
    {L"MFCGridCtrl", L"", IDC_SHEET_GRID, kGridStyle, 0, 1, 317, 225, 0},
    KOR_PAGE_BUTTONS(205, 205),
};

const KorDlgItemTemplate kLineStyleItems[] = {
    {L"MFCGridCtrl", L"", IDC_SHEET_GRID, kGridStyle, 2, 1, 313, 209, 0},
    KOR_PAGE_BUTTONS(205, 195),
};

const KorDlgItemTemplate kDiagramStyleItems[] = {
    {L"Button", L"器件间隔", -1, WS_VISIBLE | BS_GROUPBOX, 7, 7, 304, 42, 0},
    {L"Static", L"X向间隔:", -1, WS_VISIBLE | SS_LEFT, 20, 28, 36, 8, 0},
    {L"Edit", L"", IDC_SHEET_DIAGRAM_X, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 58, 25, 85, 14, 0},
    {L"Static", L"Y向间隔:", -1, WS_VISIBLE | SS_LEFT, 153, 28, 36, 8, 0},
    {L"Edit", L"", IDC_SHEET_DIAGRAM_Y, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 191, 25, 85, 14, 0},
    {L"Button", L"排布模式", -1, WS_VISIBLE | BS_GROUPBOX, 7, 54, 304, 99, 0},
    {L"Static", MAKEINTRESOURCEW(IDB_SHEET_DIAGRAM_UP), -1, kPicture, 17, 67, 132, 58, 0},
    {L"Static", MAKEINTRESOURCEW(IDB_SHEET_DIAGRAM_SYMMETRIC), -1, kPicture, 167, 67, 133, 58, 0},
    {L"Button", L"向上", IDC_SHEET_DIAGRAM_UP, kRadio | WS_GROUP, 63, 134, 40, 10, 0},
    {L"Button", L"对称", IDC_SHEET_DIAGRAM_SYMMETRIC, kRadio, 213, 134, 40, 10, 0},
    KOR_PAGE_BUTTONS(205, 205),
};

// One picture of the numbering page: four digit cells in a 2 x 2 square,
// the upper left cell at x, y.
#define KOR_DIGIT(d, x, y) {L"Static", MAKEINTRESOURCEW(IDB_SHEET_DIGIT1 + (d) - 1), -1, kPicture, x, y, 17, 17, 0}
#define KOR_ORDER_PICTURE(x, y, a, b, c, d) \
    KOR_DIGIT(a, x, y), KOR_DIGIT(b, x + 20, y), KOR_DIGIT(c, x, y + 20), KOR_DIGIT(d, x + 20, y + 20)

// The radio group's order gives each button its value: along the upper row
// from the left, then back along the lower row from the right.
const KorDlgItemTemplate kCodeRuleItems[] = {
    {L"Button", L"编号顺序", -1, WS_VISIBLE | BS_GROUPBOX, 7, 7, 304, 142, 0},
    KOR_ORDER_PICTURE(27, 23, 1, 2, 3, 4),
    KOR_ORDER_PICTURE(103, 23, 1, 3, 2, 4),
    KOR_ORDER_PICTURE(179, 23, 2, 1, 4, 3),
    KOR_ORDER_PICTURE(255, 23, 3, 1, 4, 2),
    KOR_ORDER_PICTURE(27, 88, 3, 4, 1, 2),
    KOR_ORDER_PICTURE(103, 88, 2, 4, 1, 3),
    KOR_ORDER_PICTURE(179, 88, 4, 3, 2, 1),
    KOR_ORDER_PICTURE(255, 88, 4, 2, 3, 1),
    {L"Button", L"", IDC_SHEET_CODE_ORDER, kRadio | WS_GROUP, 41, 63, 16, 8, 0},
    {L"Button", L"", 206, kRadio, 117, 63, 16, 8, 0},
    {L"Button", L"", 207, kRadio, 193, 65, 16, 8, 0},
    {L"Button", L"", 208, kRadio, 269, 63, 16, 8, 0},
    {L"Button", L"", 209, kRadio, 269, 127, 16, 8, 0},
    {L"Button", L"", 210, kRadio, 193, 127, 16, 8, 0},
    {L"Button", L"", 211, kRadio, 117, 127, 16, 8, 0},
    {L"Button", L"", 212, kRadio, 41, 127, 16, 8, 0},
    {L"Button", L"按楼层", IDC_SHEET_CODE_FLOOR, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 30, 159, 50, 10, 0},
    {L"Button", L"按状态", IDC_SHEET_CODE_STATUS, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 92, 159, 50, 10, 0},
    KOR_PAGE_BUTTONS(205, 195),
};

#undef KOR_ORDER_PICTURE
#undef KOR_DIGIT
#undef KOR_PAGE_BUTTONS

#define KOR_ITEMS(items) items, static_cast<int>(sizeof items / sizeof items[0])

}  // namespace

const KorDlgTemplate kDlgBaseSettingTemplate = {
    IDD_SHEET_BASIC, kSheetStyle, L"基本设置", L"宋体", 9, 0, 0, 334, 283, KOR_ITEMS(kSheetItems)};
const KorDlgTemplate kDlgSysParaTemplate = {
    IDD_SHEET_SYSPARA, kPageStyle, L"", L"宋体", 9, 0, 0, 318, 227, KOR_ITEMS(kSysParaItems)};
const KorDlgTemplate kDlgLineStyleTemplate = {
    IDD_SHEET_LINESTYLE, kPageStyle, L"", L"宋体", 9, 0, 0, 318, 214, KOR_ITEMS(kLineStyleItems)};
const KorDlgTemplate kDlgSysDiagramStyleTemplate = {
    IDD_SHEET_DIAGRAMSTYLE, kPageStyle, L"", L"宋体", 9, 0, 0, 318, 227, KOR_ITEMS(kDiagramStyleItems)};
const KorDlgTemplate kDlgCodeRuleTemplate = {
    IDD_SHEET_CODERULE, kPageStyle, L"", L"宋体", 9, 0, 0, 318, 214, KOR_ITEMS(kCodeRuleItems)};
