// The Windows stand-in of the host: the types, constants and functions of the
// Windows API that the plug-in calls (files, errors, window handles and
// messages, standard controls, dialog templates and module resources, GDI on
// cairo surfaces, message boxes, the help viewer). Sizes follow Windows where
// they reach a file: WORD 16, DWORD and LONG 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------- basic types
typedef int BOOL;
typedef unsigned int UINT;
typedef int INT;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LRESULT;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef wchar_t WCHAR;
typedef wchar_t TCHAR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPTSTR;
typedef const wchar_t* LPCTSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD COLORREF;
typedef void* HANDLE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif
#ifndef _T
#define _T(x) L##x
#endif
#ifndef _MAX_PATH
#define _MAX_PATH 260
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HMENU__;
struct HDC__;
struct HRSRC__;
struct KorGdiObject;
struct HBITMAP__;
struct HBRUSH__;
struct HPALETTE__;
struct KorGlobalBlock;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HMENU__* HMENU;
typedef HDC__* HDC;
typedef HRSRC__* HRSRC;
typedef KorGdiObject* HGDIOBJ;
typedef HBITMAP__* HBITMAP;
typedef HBRUSH__* HBRUSH;
typedef HPALETTE__* HPALETTE;
typedef KorGlobalBlock* HGLOBAL;
typedef HGLOBAL HLOCAL;

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// ---------------------------------------------------------------- files, errors
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_SHARING_VIOLATION 32
#define ERROR_HANDLE_EOF 38
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

DWORD GetLastError();
void SetLastError(DWORD code);
// Sets the last error from a C library errno value.
void korSetLastErrorFromErrno(int err);
// Only FORMAT_MESSAGE_FROM_SYSTEM is known; with ALLOCATE_BUFFER, buffer is
// really a LPWSTR* that receives a LocalAlloc'ed text.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, void* arguments);
HLOCAL LocalFree(HLOCAL mem);

// Windows-style file names ("\ICON\x.bmp", "C:\dir\f") as the platform's own:
// every backslash becomes '/', and doubled separators collapse to one.
std::string korPlatformPath(const std::wstring& windowsPath);
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
BOOL DeleteFileW(LPCWSTR path);

// UTF-8 on disk and in the outside world, wide strings inside.
std::string korToUtf8(const std::wstring& text);
std::wstring korFromUtf8(const std::string& text);

// ---------------------------------------------------------------- window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L

#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_3STATE 0x5L
#define BS_AUTO3STATE 0x6L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_OWNERDRAW 0xBL
#define BS_TYPEMASK 0xFL
#define BS_BITMAP 0x80L
#define BS_NOTIFY 0x4000L

#define ES_LEFT 0x0L
#define ES_CENTER 0x1L
#define ES_RIGHT 0x2L
#define ES_MULTILINE 0x4L
#define ES_AUTOHSCROLL 0x80L
#define ES_READONLY 0x800L
#define ES_NUMBER 0x2000L

#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L
#define SS_ICON 0x3L
#define SS_BLACKFRAME 0x7L
#define SS_LEFTNOWORDWRAP 0xCL
#define SS_BITMAP 0xEL
#define SS_ETCHEDHORZ 0x10L
#define SS_ETCHEDVERT 0x11L
#define SS_ETCHEDFRAME 0x12L
#define SS_TYPEMASK 0x1FL
#define SS_NOTIFY 0x100L
#define SS_CENTERIMAGE 0x200L
#define SS_SUNKEN 0x1000L

#define CBS_SIMPLE 0x1L
#define CBS_DROPDOWN 0x2L
#define CBS_DROPDOWNLIST 0x3L
#define CBS_SORT 0x100L
#define LBS_NOTIFY 0x1L
#define LBS_SORT 0x2L
#define TCS_TABS 0x0L

// ---------------------------------------------------------------- messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NOTIFY 0x004E
#define WM_KEYDOWN 0x0100
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_USER 0x0400
#define WM_APP 0x8000

#define ICON_SMALL 0
#define ICON_BIG 1

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_EDITCHANGE 5
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

#define CB_ERR (-1)
#define CB_GETEDITSEL 0x0140
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_FINDSTRINGEXACT 0x0158

#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_FINDSTRINGEXACT 0x01A2

#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCIF_TEXT 0x0001
#define TCIF_PARAM 0x0008
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// ---------------------------------------------------------------- custom controls
// A dialog template item whose class is none of the standard ones names a
// window class registered with RegisterClassW (AfxRegisterClass): first for
// the instance that holds the template, then a class of any instance with
// CS_GLOBALCLASS. The window is made with that class's procedure; a control
// library then takes it over by subclassing it (CWnd::SubclassWindow, as its
// DDX_ function does), so the messages below reach its own WindowProc or
// message map (ON_MESSAGE). This is how the maker's grid takes over the
// "MFCGridCtrl" controls of the settings pages:
//   WM_KOR_SETCELL   "@cell ID ROW COL TEXT": lParam is a KorCellEdit*.
//                    Return TRUE when the cell took the text; return FALSE,
//                    with `error` set, to refuse it (the driver reports the
//                    error with the script line). A control that does not
//                    answer (the default procedure returns 0) takes no cells.
//   WM_KOR_DESCRIBE  "@show": lParam is a std::wstring* to receive a one-line
//                    description of the value (rows, the cells); return TRUE
//                    when it was given. Unanswered, nothing is shown.
//   WM_PAINT         "@picture": after the driver has drawn an empty white
//                    well with a thin frame at the control's rectangle, the
//                    control paints itself; BeginPaint and GetDC of the
//                    control (CPaintDC) answer a device context on the
//                    picture with the origin at the control's top left, and
//                    FillRect, DrawEdge, DrawTextW (dialog font, CJK) and
//                    korDCCairo draw on it.
#define WM_KOR_SETCELL (WM_APP + 0x3F01)
#define WM_KOR_DESCRIBE (WM_APP + 0x3F02)
struct KorCellEdit {
    int row;
    int col;
    std::wstring text;
    std::wstring error;  // set by the control when it refuses the value
};

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8

#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_UPDATENOW 0x0100
#define RDW_ALLCHILDREN 0x0080

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------- window classes
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_GLOBALCLASS 0x4000  // found for every instance, after the instance's own classes
#define COLOR_3DFACE 15
#define COLOR_BTNFACE 15
#define COLOR_WINDOW 5

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WNDCLASSW WNDCLASS;

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_ERROR MAKEINTRESOURCEW(32513)

// Registers a class for its instance (a class name is unique per instance);
// 0 when one of that name is known already for the instance.
WORD RegisterClassW(const WNDCLASSW* wc);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR text, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
// The window procedure of a window, and its replacement (subclassing).
WNDPROC korGetWindowProc(HWND hwnd);
WNDPROC korSetWindowProc(HWND hwnd, WNDPROC proc);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
std::wstring korGetWindowText(HWND hwnd);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when it was disabled
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);  // returns TRUE when it was visible
BOOL IsWindowVisible(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL RedrawWindow(HWND hwnd, const RECT* update, void* region, UINT flags);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// The children of a window in creation (template) order.
HWND korFirstChild(HWND parent);
HWND korNextSibling(HWND hwnd);
// How many times the window was asked to redraw (RedrawWindow, InvalidateRect).
int korRedrawCount(HWND hwnd);

// ---------------------------------------------------------------- icons, cursors
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);

// ---------------------------------------------------------------- modules, resources
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

// One control of a dialog template. `text` of an SS_BITMAP or SS_ICON static
// names its resource with MAKEINTRESOURCEW(id), as a resource compiler would.
struct KorDlgItemTemplate {
    LPCWSTR className;  // L"Button", L"Edit", L"Static", L"ComboBox", L"ListBox", L"SysTabControl32" or a registered class
    LPCWSTR text;
    int id;  // -1 for controls without an id (IDC_STATIC)
    DWORD style;  // window and control styles; WS_CHILD is implied
    short x, y, cx, cy;  // dialog units
    DWORD exStyle;
};
// A dialog template as C++ data: caption, font, size in dialog units, controls.
struct KorDlgTemplate {
    int id;
    DWORD style;  // WS_CAPTION|WS_SYSMENU|DS_MODALFRAME for a modal box, WS_CHILD for a page
    LPCWSTR caption;
    LPCWSTR fontName;
    int pointSize;
    short x, y, cx, cy;
    const KorDlgItemTemplate* items;
    int itemCount;
};
// A bitmap or icon made at build time: the bytes of a .bmp file without its
// 14-byte file header (a packed device-independent bitmap). A resource has
// an id or, when id is 0, a name.
struct KorImageResource {
    int id;
    LPCWSTR name;
    const BYTE* dib;
    size_t size;
};
struct KorModuleResources {
    const KorDlgTemplate* const* dialogs;
    int dialogCount;
    const KorImageResource* bitmaps;
    int bitmapCount;
    const KorImageResource* icons;
    int iconCount;
};
// The instance of the shared object (or program) that holds the address;
// a module uses it in place of the instance a Windows loader would give.
HINSTANCE korInstanceOf(const void* addressInModule);
// A module registers its resources when it loads and withdraws them when it
// unloads; the tables must outlive the registration.
void korRegisterModuleResources(HINSTANCE instance, const KorModuleResources* resources);
void korUnregisterModuleResources(HINSTANCE instance);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
const KorDlgTemplate* korFindDialogTemplate(HINSTANCE instance, int id);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// ---------------------------------------------------------------- dialogs
HWND CreateDialogIndirectParamW(HINSTANCE instance, const KorDlgTemplate* tmpl, HWND parent,
                                DLGPROC proc, LPARAM param);
// Creates the dialog, runs it modally on the dialog input below until
// EndDialog, destroys it; -1 when it could not be created.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const KorDlgTemplate* tmpl, HWND parent,
                                DLGPROC proc, LPARAM param);
// Runs the modal loop of an existing dialog window until EndDialog.
INT_PTR korRunModalLoop(HWND dialog);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units of the dialog's font to pixels (the rectangle is changed in place).
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Where a modal dialog or message box takes its events from: the editor
// hands it the "@" lines of a script or of the terminal. nextLine returns
// false at the end of the input; refuse reports a line that could not be
// used (the editor decides whether the run goes on).
class KorDialogInput {
public:
    virtual ~KorDialogInput() = default;
    virtual bool nextLine(std::wstring& line) = 0;
    virtual void refuse(const std::wstring& line, const std::wstring& why) = 0;
    // An interactive input gets the form printed when a dialog opens.
    virtual bool interactive() const { return false; }
};
// nullptr (the default): there is no input, every dialog is cancelled at once
// and every message box takes its default button.
void korSetDialogInput(KorDialogInput* input);
KorDialogInput* korGetDialogInput();
// Where dialogs and message boxes print (default: standard output, UTF-8).
// As on the host's command line, every message begins with a line end.
typedef void (*KorDialogOutput)(const std::wstring& text);
void korSetDialogOutput(KorDialogOutput output);
void korDialogPrint(const std::wstring& text);
// The innermost running modal dialog, or null.
HWND korActiveModalDialog();
// Draws the dialog (frame, caption, visible controls) into a PNG file.
bool korPictureDialog(HWND dialog, const std::string& pngPath, std::wstring* error);

// ---------------------------------------------------------------- message boxes, help
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON2 0x00000100L
#define MB_TYPEMASK 0x0000000FL

// Prints the box on the dialog output and takes "@ok" or "@cancel" from the
// dialog input; the default button at the end of the input.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL MessageBeep(UINT type);

#define HH_DISPLAY_TOPIC 0x0000
// Opens the compiled help file in xchm when it is on PATH (no shell, the
// path as one argument); null, doing nothing, when no viewer is installed.
HWND HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data);

// ---------------------------------------------------------------- global memory
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // null on success
size_t GlobalSize(HGLOBAL mem);
// The bytes from p to the end of the live global block that holds p; 0 when
// no block holds it. GDI uses it to bound what it reads of a locked bitmap.
size_t korGlobalBytesFrom(const void* p);

#include "host/win/wingdi.h"
