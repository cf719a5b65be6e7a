// Window-message filters, the host windows, the view transform and the
// script's double-click.
#include "host/ed/edwin.h"
#include "host/ed/edinternal.h"

#include <algorithm>
#include <cmath>
#include <ctime>

using kored::Editor;

namespace {

// State shared by the filters and the view functions. The frame, view and window handle are
// borrowed from whoever set them and are not released here.
struct Windows {
    std::vector<AcedFilterWinMsgFn> filters;
    CMDIFrameWnd* frame = nullptr;
    CView* view = nullptr;
    HWND viewWindow = nullptr;
    POINT origin{0, 0};
};

Windows& windows() {
    static Windows w;
    return w;
}

}  // namespace

bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter) {
    auto& f = windows().filters;
    // Refuses null and a filter already in the list, so one function runs at most once per message
    // and one removal is enough.
    if (!filter || std::find(f.begin(), f.end(), filter) != f.end()) return false;
    f.push_back(filter);
    return true;
}

bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter) {
    auto& f = windows().filters;
    const auto it = std::find(f.begin(), f.end(), filter);
    if (!filter || it == f.end()) return false;
    f.erase(it);
    return true;
}

bool korEdFilterMessage(MSG* msg) {
    // A filter may remove itself (or another) while it runs.
    const std::vector<AcedFilterWinMsgFn> snapshot = windows().filters;
    // Runs over the copy, in order of registration, so changes to the list cannot upset the loop.
    // A filter added meanwhile first sees the next message.
    for (AcedFilterWinMsgFn fn : snapshot) {
        const auto& now = windows().filters;
        // A filter removed by an earlier one during this message must not be called any more,
        // although the copy still names it.
        if (std::find(now.begin(), now.end(), fn) == now.end()) continue;
        if (fn(msg)) return true;
    }
    return false;
}

CMDIFrameWnd* acedGetAcadFrame() { return windows().frame; }
CView* acedGetAcadDwgView() { return windows().view; }
void korEdSetAcadFrame(CMDIFrameWnd* frame) { windows().frame = frame; }

void korEdSetDrawingView(CView* view, HWND viewWindow, POINT clientOriginOnScreen) {
    windows().view = view;
    windows().viewWindow = viewWindow;
    windows().origin = clientOriginOnScreen;
}

HWND korEdDrawingViewWindow() { return windows().viewWindow; }

bool acedCoordFromPixelToWorld(int viewportNumber, const POINT& pixel, ads_point world) {
    // Viewport 0 is the only one served.
    if (viewportNumber != 0 || !world) return false;
    const kored::View& v = Editor::get().view;
    world[0] = v.left + pixel.x * v.unitsPerPixel;
    // Pixel rows grow downward and world y upward, hence the subtraction. With left 0, top 100 and
    // 0.5 units per pixel, pixel (10, 20) is world (5, 90).
    world[1] = v.top - pixel.y * v.unitsPerPixel;
    world[2] = 0.0;
    return true;
}

bool acedCoordFromPixelToWorld(const POINT& pixel, ads_point world) { return acedCoordFromPixelToWorld(0, pixel, world); }

bool korEdCoordFromWorldToPixel(const AcGePoint3d& world, POINT& pixel) {
    const kored::View& v = Editor::get().view;
    const double x = std::round((world.x - v.left) / v.unitsPerPixel);
    const double y = std::round((v.top - world.y) / v.unitsPerPixel);
    // Tested while still a double, because converting a value too large for a LONG is undefined;
    // pixel is left unset on failure.
    if (std::fabs(x) > 2e9 || std::fabs(y) > 2e9) return false;
    pixel.x = static_cast<LONG>(x);
    pixel.y = static_cast<LONG>(y);
    return true;
}

bool korEdZoomWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
    kored::View& v = Editor::get().view;
    const double w = std::fabs(corner2.x - corner1.x), h = std::fabs(corner2.y - corner1.y);
    // One side may be zero, as for a window around a horizontal line, but not both: that would
    // make the scale zero, and other functions divide by it.
    if (!(w > 0.0 || h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    // The larger scale wins, so the whole window fits. A 200 by 50 window in a 1000 by 500 view
    // needs 0.2 and 0.1; at 0.2 the view shows 200 by 100 around the same centre.
    const double upp = std::max(w / v.widthPx, h / v.heightPx);
    const double cx = (corner1.x + corner2.x) / 2.0, cy = (corner1.y + corner2.y) / 2.0;
    v.unitsPerPixel = upp;
    v.left = cx - upp * v.widthPx / 2.0;
    v.top = cy + upp * v.heightPx / 2.0;
    return true;
}

void korEdViewExtents(AcGePoint3d& lowerLeft, AcGePoint3d& upperRight) {
    const kored::View& v = Editor::get().view;
    lowerLeft = AcGePoint3d(v.left, v.top - v.heightPx * v.unitsPerPixel, 0.0);
    upperRight = AcGePoint3d(v.left + v.widthPx * v.unitsPerPixel, v.top, 0.0);
}

void korEdSetViewSize(int widthPx, int heightPx) {
    kored::View& v = Editor::get().view;
    // Sizes that are not positive are ignored, which keeps the divisions in korEdZoomWindow valid.
    // The upper left corner and the scale stay, so resizing shows more or less to the right and
    // below.
    if (widthPx > 0) v.widthPx = widthPx;
    if (heightPx > 0) v.heightPx = heightPx;
}

void korEdViewSize(int& widthPx, int& heightPx) {
    const kored::View& v = Editor::get().view;
    widthPx = v.widthPx;
    heightPx = v.heightPx;
}

bool korEdDoubleClick(const AcGePoint3d& world) {
    kored::clearPickFirst();
    // The entity is selected before the message goes out, so a filter can read from the pick-first
    // set what was clicked.
    kored::pickFirstAddAt(world);
    POINT client{0, 0};
    // A point too far away for a pixel sends no message, and the selection just made stays.
    if (!korEdCoordFromWorldToPixel(world, client)) return false;
    const Windows& w = windows();
    MSG msg{};
    msg.hwnd = w.viewWindow;
    msg.message = WM_LBUTTONDBLCLK;
    msg.wParam = 0x0001;  // MK_LBUTTON
    msg.lParam = MAKELPARAM(client.x, client.y);
    msg.time = static_cast<DWORD>(std::clock());
    // The message's lParam is in client coordinates, but pt is in screen coordinates, so the
    // view's origin is added.
    msg.pt = POINT{client.x + w.origin.x, client.y + w.origin.y};
    // A filter that handled the click has done what the click meant; only
    // the host's own handling leaves the entity selected.
    const bool handled = korEdFilterMessage(&msg);
    if (handled) kored::clearPickFirst();
    return handled;
}

void kored::doubleClick(const AcGePoint3d& point) { korEdDoubleClick(point); }
