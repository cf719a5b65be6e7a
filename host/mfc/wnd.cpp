// CWnd and its message routing: windows get their CWnd through AfxWndProc,
// messages go through the message maps of the class chain, notifications
// are first handed back (reflected) to the control that sent them. Also the
// controls' wrappers and the GDI wrappers.
#include "host/mfc/afxwin.h"
#include "host/win/internal.h"

#include <map>

// Connects window handles to C++ objects and delivers messages to them. SubclassWindow attaches a
// CWnd to a window and installs AfxWndProc, which looks the object up again for each message and
// calls WindowProc; OnWndMsg then tries the message maps, and what no handler takes goes to the
// procedure the window had before. The window record holds two slots, one for the attached object
// and one for a temporary wrapper that FromHandle makes on demand. The GDI objects below delete
// the handle they hold unless it is detached first.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

// ---------------------------------------------------------------- message maps
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root of the chain: the entry with a null pfn ends the list, and the null base map ends
    // the walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Walks from the most derived map to the base and stops at the first handler that returns true.
// One that returns false lets the search go on, and result is written only on success.
bool CCmdTarget::DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const bool byControl = message == WM_COMMAND || message == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message) continue;
            const bool reflected = message >= WM_REFLECT_BASE;
            // Reflected messages are matched by code but not by id, as they are already at the
            // control that sent them.
            if ((byControl || reflected) && e->nCode != code) continue;
            if (byControl && (id < e->nID || id > e->nLastID)) continue;
            LRESULT r = 0;
            if (e->pfn(this, wParam, lParam, &r)) {
                if (result) *result = r;
                return true;
            }
        }
    }
    return false;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- CWnd
namespace {

// The message being handled, for Default().
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack, because a handler may send messages that arrive here before it has finished; there is
// one per thread.
thread_local std::vector<CurrentMessage> t_messages;

// Runs as the deleter of an attached object, which it does not delete itself: it clears the handle
// and calls PostNcDestroy last, as an override may delete the object.
void detachPermanent(void* object) {
    auto* wnd = static_cast<CWnd*>(object);
    wnd->m_hWnd = nullptr;
    wnd->m_pfnSuper = nullptr;
    wnd->PostNcDestroy();
}

void deleteTemporary(void* object) {
    auto* wnd = static_cast<CWnd*>(object);
    // Cleared first, so that the destructor has no window to destroy.
    wnd->m_hWnd = nullptr;
    delete wnd;
}

}  // namespace

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    return wnd->WindowProc(message, wParam, lParam);
}

CWnd::~CWnd() {
    // Derived parts are already gone here, so messages sent by the destroy reach CWnd's own
    // versions of the virtual methods.
    HWND__* w = korWindow(m_hWnd);
    if (w && w->attached.object == this) {
        // A window may not outlive its object: destroying it detaches this.
        ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    return w ? static_cast<CWnd*>(w->attached.object) : nullptr;
}

// Prefers the attached object and otherwise makes one wrapper per window, kept in the window
// record for later calls. The caller does not own the result and should not keep it, since Attach
// drops the wrapper.
CWnd* CWnd::FromHandle(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    if (!w) return nullptr;
    if (w->attached.object) return static_cast<CWnd*>(w->attached.object);
    if (!w->temporary.object) {
        auto* wrapper = new CWnd;
        wrapper->m_hWnd = hwnd;
        w->temporary.object = wrapper;
        w->temporary.deleter = deleteTemporary;
    }
    return static_cast<CWnd*>(w->temporary.object);
}

BOOL CWnd::Attach(HWND hwnd) {
    HWND__* w = korWindow(hwnd);
    // One object holds one window and one window one object; a second pairing on either side is
    // refused.
    if (!w || m_hWnd || (w->attached.object && w->attached.object != this)) return FALSE;
    w->temporary.reset();
    w->attached.object = this;
    w->attached.deleter = detachPermanent;
    m_hWnd = hwnd;
    return TRUE;
}

// Leaves the window alive and its procedure untouched; UnsubclassWindow puts the old procedure
// back before calling this.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (HWND__* w = korWindow(hwnd)) {
        if (w->attached.object == this) {
            w->attached.object = nullptr;
            w->attached.deleter = nullptr;
        }
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    // PreSubclassWindow can be overridden, and an override may have destroyed the window.
    if (!korWindow(hwnd)) return FALSE;
    WNDPROC old = korSetWindowProc(hwnd, AfxWndProc);
    // Storing AfxWndProc as the old procedure would make DefWindowProc call back into this object
    // without end.
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    HWND ctl = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return ctl ? SubclassWindow(ctl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // Needs m_hWnd, which Detach clears, so it comes first.
    if (m_pfnSuper) korSetWindowProc(m_hWnd, m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    if (!className) {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"AfxWnd";
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        className = L"AfxWnd";
    }
    // The id travels in the menu argument, as is usual for child windows. This object is attached
    // only afterwards, so messages sent during creation go to the window class's own procedure.
    HWND hwnd = CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), AfxGetInstanceHandle(), param);
    if (!hwnd) return FALSE;
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    if (!korWindow(m_hWnd)) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    const DWORD style = GetStyle();
    // Removal comes first, so a bit named in both masks ends up set.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    return TRUE;
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect) ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// DoDataExchange can stop by throwing a user exception, which becomes FALSE here; the exception
// lives on the heap and must be deleted. Other exceptions pass on to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Default() reads the top entry, so it must stand for as long as the handler runs.
    t_messages.push_back({message, wParam, lParam});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    t_messages.pop_back();
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM:
        // Here the window's own map comes first and the control second, the reverse of OnCommand
        // and OnNotify.
        if (DispatchMessageMap(message, 0, 0, wParam, lParam, result)) return TRUE;
        return lParam && ReflectChildNotify(message, wParam, lParam, result);
    default: return DispatchMessageMap(message, 0, 0, wParam, lParam, result) ? TRUE : FALSE;
    }
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    if (message == WM_COMMAND) child = reinterpret_cast<HWND>(lParam);
    else if (message == WM_NOTIFY && lParam) child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    else if (message == WM_DRAWITEM && lParam) child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
    CWnd* control = FromHandlePermanent(child);
    // Controls without an attached object get nothing, and a message is not reflected back to the
    // window it is already at.
    if (!control || control == this) return FALSE;
    return control->OnChildNotify(message, wParam, lParam, result);
}

// Shifts the message by WM_REFLECT_BASE, so that a control's handler for its own notifications is
// kept apart from one for those of its children.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND)
        return DispatchMessageMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, result) ? TRUE : FALSE;
    if (message == WM_NOTIFY && lParam)
        return DispatchMessageMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, 0, wParam,
                                  lParam, result)
                   ? TRUE
                   : FALSE;
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam is the control's handle and is zero for menu commands, which have nothing to reflect
    // to.
    if (lParam && ReflectChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    // wParam packs the code above the id: 0x000003E9 is code 0 from id 1001.
    return DispatchMessageMap(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, nullptr) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    // A control that handles its own notification keeps it from the parent's map.
    if (ReflectChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
    return DispatchMessageMap(WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom), wParam, lParam, result) ? TRUE : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (t_messages.empty()) return 0;
    // Copied, because a nested message can grow the vector and move its elements.
    const CurrentMessage m = t_messages.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

void CWnd::OnPaint() { Default(); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    LRESULT r = 0;
    if (dis && ReflectChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), &r)) return;
    Default();
}

// ---------------------------------------------------------------- controls
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CWnd::GetItemText(UINT lengthMessage, UINT textMessage, int index, CString& text) const {
    const int n = SendItemMessage(lengthMessage, index, nullptr);
    if (n < 0) {
        text.Empty();
        return;
    }
    // n excludes the terminator, for which GetBuffer adds room; ReleaseBuffer then takes the
    // length from the text itself.
    SendItemMessage(textMessage, index, text.GetBuffer(n));
    text.ReleaseBuffer();
}

void CComboBox::GetLBText(int index, CString& text) const { GetItemText(CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text); }

void CListBox::GetText(int index, CString& text) const { GetItemText(LB_GETTEXTLEN, LB_GETTEXT, index, text); }

LONG CTabCtrl::InsertItem(int index, LPCTSTR text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    return static_cast<LONG>(::SendMessageW(m_hWnd, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) {
    if (!rect) return;
    // The tab row is one text line with padding; the page has a 2-pixel border.
    const int tabRow = 20, border = 2;
    // The two branches undo each other. A control of 0, 0, 200, 100 has its page at 2, 22, 198,
    // 98, and the larger case leads from there back to the control.
    if (larger) {
        rect->left -= border;
        rect->right += border;
        rect->top -= tabRow + border;
        rect->bottom += border;
    } else {
        rect->left += border;
        rect->right -= border;
        rect->top += tabRow + border;
        rect->bottom -= border;
    }
}

// ---------------------------------------------------------------- GDI
CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A failed creation passes null here, which leaves the held handle alone and gives FALSE to
    // the creator's caller.
    if (!object) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach empties the member before the delete, so a later call or the destructor finds nothing
    // to delete.
    const BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CPalette::CreatePalette(LPLOGPALETTE palette) { return Attach(::CreatePalette(palette)); }

int CPalette::GetEntryCount() const {
    return static_cast<int>(GetPaletteEntries(korAsPalette(m_hObject), 0, 0, nullptr));
}

CPalette* CPalette::FromHandle(HPALETTE palette) {
    if (!palette) return nullptr;
    // Wrappers keep the handle only while they are asked for; they are
    // detached before they could delete it.
    struct Wrapper : CPalette {
        ~Wrapper() override { Detach(); }
    };
    // One wrapper per handle, kept until the program ends, so repeated calls give the same
    // pointer.
    static std::map<HPALETTE, std::unique_ptr<Wrapper>> wrappers;
    auto& slot = wrappers[palette];
    if (!slot) {
        slot = std::make_unique<Wrapper>();
        slot->m_hObject = palette;
    }
    return slot.get();
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }

BOOL CBitmap::LoadBitmap(LPCTSTR name) {
    return Attach(::LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name));
}

// The wrapper is stored with the device context together with its deleter, so callers must not
// delete it.
CDC* CDC::FromHandle(HDC dc) {
    if (!dc) return nullptr;
    if (!dc->temporary.object) {
        auto* wrapper = new CDC;
        wrapper->m_hDC = dc;
        dc->temporary.object = wrapper;
        dc->temporary.deleter = [](void* p) { delete static_cast<CDC*>(p); };
    }
    return static_cast<CDC*>(dc->temporary.object);
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
    HPALETTE old = ::SelectPalette(m_hDC, palette ? static_cast<HPALETTE>(*palette) : nullptr, forceBackground);
    return CPalette::FromHandle(old);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (rect) FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    const RECT r{x, y, x + cx, y + cy};
    ::FillRect(m_hDC, &r, brush);
    ::DeleteObject(brush);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
    // EndPaint releases the context, so it is detached before the base class could delete it.
    EndPaint(m_hWnd, &m_ps);
    Detach();
}
