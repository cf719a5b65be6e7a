// The host's windows as the editor knows them: the window-message filters
// that modules register, the main frame and the drawing view (made by the
// host program through the MFC layer and handed to the editor), the linear
// view transform between pixels and the drawing, and the double-click of the
// script language.
#pragma once

#include "host/ed/edget.h"
#include "host/win/windows.h"

class CMDIFrameWnd;
class CView;

// A filter sees every window message before the host; nonzero means the
// filter handled it and the host does nothing more.
typedef int (*AcedFilterWinMsgFn)(MSG* msg);
// False when the filter is null or registered already.
bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter);
// False when it was not registered.
bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter);
// Hands the message to the filters in registration order; true when one
// handled it.
bool korEdFilterMessage(MSG* msg);

// The main frame and the drawing view ("CDwgView"); null until the host
// program sets them.
CMDIFrameWnd* acedGetAcadFrame();
CView* acedGetAcadDwgView();
// The view's window handle and the screen position of its client origin,
// so that the editor can post messages with screen points.
void korEdSetAcadFrame(CMDIFrameWnd* frame);
void korEdSetDrawingView(CView* view, HWND viewWindow, POINT clientOriginOnScreen);
HWND korEdDrawingViewWindow();

// Pixel (client coordinates of the view, y down) to world point. Viewport
// number 0 is the current view; other numbers give false.
bool acedCoordFromPixelToWorld(int viewportNumber, const POINT& pixel, ads_point world);
bool acedCoordFromPixelToWorld(const POINT& pixel, ads_point world);
// The inverse, rounded to whole pixels.
bool korEdCoordFromWorldToPixel(const AcGePoint3d& world, POINT& pixel);
// Shows the world rectangle (fitted, centred) in the view; the view's size
// in pixels stays. False for a degenerate rectangle.
bool korEdZoomWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2);
// The world rectangle the view shows.
void korEdViewExtents(AcGePoint3d& lowerLeft, AcGePoint3d& upperRight);
void korEdSetViewSize(int widthPx, int heightPx);
void korEdViewSize(int& widthPx, int& heightPx);

// DBLCLK x,y: selects the entity under the point as the pick-first set,
// then sends WM_LBUTTONDBLCLK at that point to the drawing view through the
// filters. True when a filter handled it; the pick-first set is then
// emptied again, otherwise the entity stays selected (the host's own
// handling of the double-click).
bool korEdDoubleClick(const AcGePoint3d& world);
