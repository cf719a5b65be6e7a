// The host program's main frame and drawing view.
#include "host/mfc/hostwindows.h"

#include "host/ed/eddoc.h"
#include "host/ed/edwin.h"

#include <memory>

IMPLEMENT_DYNAMIC(CDwgView, CView)

namespace {

struct HostWindows {
    std::unique_ptr<CMDIFrameWnd> frame;
    std::unique_ptr<CDwgView> view;
};

HostWindows& windows() {
    static HostWindows w;
    return w;
}

void registerClass(const wchar_t* name) {
    WNDCLASSW wc{};
    if (GetClassInfoW(AfxGetInstanceHandle(), name, &wc)) return;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}  // namespace

void korCreateHostWindows() {
    HostWindows& w = windows();
    if (w.frame) return;
    registerClass(L"KorMainFrame");
    registerClass(L"CDwgView");
    int width = 0, height = 0;
    korEdViewSize(width, height);
    const std::wstring title = std::wstring(L"korcad - [") + acDocManagerPtr()->curDocument()->docTitle() + L"]";
    auto frame = std::make_unique<CMDIFrameWnd>();
    if (!frame->CreateEx(0, L"KorMainFrame", title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                         RECT{0, 0, width, height}, nullptr, 0))
        return;
    auto view = std::make_unique<CDwgView>();
    if (!view->CreateEx(0, L"CDwgView", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, height}, frame.get(), 0xE900)) {
        frame->DestroyWindow();
        return;
    }
    POINT origin{0, 0};
    view->ClientToScreen(&origin);
    korEdSetAcadFrame(frame.get());
    korEdSetDrawingView(view.get(), view->m_hWnd, origin);
    w.frame = std::move(frame);
    w.view = std::move(view);
}

void korDestroyHostWindows() {
    HostWindows& w = windows();
    korEdSetDrawingView(nullptr, nullptr, POINT{0, 0});
    korEdSetAcadFrame(nullptr);
    if (w.view) w.view->DestroyWindow();
    if (w.frame) w.frame->DestroyWindow();
    w.view.reset();
    w.frame.reset();
}
