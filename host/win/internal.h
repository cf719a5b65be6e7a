// Inside the Windows stand-in: what a window, a device context and a GDI
// object hold. Only host/win and host/mfc (which attaches its objects to
// windows and device contexts) include this.
#pragma once

#include "host/win/windows.h"

#include <memory>
#include <vector>

// A C++ object attached to a handle by the layer above (MFC's window and
// device-context objects), deleted with the handle when `owned` is set.
struct KorAttached {
    void* object = nullptr;
    void (*deleter)(void*) = nullptr;
    void reset() {
        if (deleter && object) deleter(object);
        object = nullptr;
        deleter = nullptr;
    }
};

struct HWND__ {
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;  // creation order
    RECT rect{};  // in the parent's client coordinates, pixels
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    int redraws = 0;

    // State of the standard controls.
    int check = 0;  // buttons
    int pushed = 0;
    std::vector<std::wstring> items;  // combo, list and tab texts
    std::vector<LPARAM> itemData;
    int curSel = -1;
    HBITMAP bitmap = nullptr;  // picture static, bitmap button
    bool ownsBitmap = false;  // loaded from the template: deleted with the window
    HICON icon = nullptr;  // icon static
    HICON bigIcon = nullptr;  // WM_SETICON
    HICON smallIcon = nullptr;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    const KorDlgTemplate* dlgTemplate = nullptr;
    int baseUnitX = 6;
    int baseUnitY = 12;
    bool ended = false;
    INT_PTR result = 0;

    HDC paintDC = nullptr;  // set while the window is pictured
    KorAttached attached;  // the permanent object of the layer above
    KorAttached temporary;  // a wrapper made on request, deleted with the window
};

struct HICON__ {
    KorImage image;
    bool shared = false;  // loaded from a resource or the system: never destroyed
};

struct HDC__ {
    cairo_t* cr = nullptr;  // null: a context that draws nowhere
    POINT origin{};
    SIZE size{};
    HPALETTE palette = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;
    int stretchMode = BLACKONWHITE;
    int bkMode = OPAQUE;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    bool released = false;  // made by GetDC or BeginPaint: deleted on release
    KorAttached temporary;  // the wrapper object of the layer above
};

// The window whose handle it is, or null for a stale or foreign handle.
HWND__* korWindow(HWND hwnd);
// Text in the dialog font, laid out in a box of the DC's coordinates;
// align: 0 left, 1 centre, 2 right; vcenter centres vertically.
void korDrawText(HDC dc, const std::wstring& text, const RECT& box, int align, bool vcenter,
                 COLORREF color, bool wrap);
// The pixels of a packed bitmap whose header and pixels may lie apart; both
// are bounded by the global blocks that hold them when they lie in one.
bool korDecodeDibParts(const void* info, const void* bits, KorImage* image, std::wstring* why);
void korDrawImage(HDC dc, const KorImage& image, int srcX, int srcY, int srcW, int srcH, int dstX,
                  int dstY, int dstW, int dstH, bool smooth);
