// The MFC stand-in, window part: CWnd with message maps, CDialog and data
// exchange, the standard controls, the GDI wrappers the picture chooser
// draws with, and the extension-module resource chain.
#pragma once

#include "host/mfc/afx.h"

// Turns window messages into calls of C++ members and wraps windows, dialogs, controls and drawing
// handles in MFC-style classes. A class lists what it answers in a static table built by the
// BEGIN, ON_ and END macros, and DispatchMessageMap searches these tables along the class chain.
// CWnd adds virtual steps where a class can take a message itself, and a parent can hand a
// notification back to its control. Dialogs move data through a CDataExchange whose flag gives the
// direction. The module functions settle which instance resources come from.
class CCmdTarget;
class CWnd;
class CDataExchange;

// ---------------------------------------------------------------- message maps
// One entry of a class's table: the message, notification code and control
// id range it answers, and a handler that calls the member. Handlers come
// from the ON_ macros below; each returns true when it took the message.
typedef bool (*AFX_MSGHANDLER)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);
// nID to nLastID is an inclusive range; the macros below that take an id set both ends to the same
// value. An entry with a null pfn closes the table, so a real entry needs a handler.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_MSGHANDLER pfn;
};
// The base table is reached through a function, which builds it on first use; the order in which
// source files are initialised therefore doesn't matter.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};
// Messages a parent hands back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00

// Leaves the access at protected, so a public section after it has to be opened again.
// GetThisMessageMap is static and can still be named by a derived class, which END_MESSAGE_MAP
// relies on.
#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and an array that END_MESSAGE_MAP closes, so the two must be used as a
// pair with just ON_ entries between them. The ThisClass typedef is what those entries cast to.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                       \
        typedef theClass ThisClass;                                                         \
        typedef baseClass TheBaseClass;                                                     \
        static_assert(sizeof(ThisClass) > 0, "the class of the message map is complete");   \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the zero entry that ends the search and links the table to that of the base class. Table
// and map are static locals, so the returned pointer stays valid while the program runs.
#define END_MESSAGE_MAP()                                                                   \
    {0, 0, 0, 0, nullptr}};                                                                 \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                 \
    }

// Member functions are named as &CClass::OnSomething.
#define KOR_CALL_VOID(memberFxn)                                                      \
    [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> bool {                             \
        (static_cast<ThisClass*>(t)->*(memberFxn))();                                 \
        return true;                                                                  \
    }
// The id is cut to 16 bits because WM_COMMAND carries it in the low word of wParam: -1 becomes
// 65535 and 70000 becomes 4464, so ids must differ in their low 16 bits. Code 0 is also the value
// of BN_CLICKED, so the entry answers menu commands and button clicks alike.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (UINT)(WORD)(id), (UINT)(WORD)(id), KOR_CALL_VOID(memberFxn)},
// The code is cut to 16 bits like the id, as both share one wParam. The member takes no arguments
// and has to ask the control for its new state.
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, (UINT)(WORD)(code), (UINT)(WORD)(id), (UINT)(WORD)(id), KOR_CALL_VOID(memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Goes in the control's own class, not in the parent's. The message is 0xBC00 + 0x0111 = 0xBD11,
// which keeps it apart from a WM_COMMAND sent by the control's own children; the id stays 0
// because the control is answering for itself.
#define ON_CONTROL_REFLECT(code, memberFxn) {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(code), 0, 0, KOR_CALL_VOID(memberFxn)},
// The code keeps its full width here: notification codes are negative numbers, so NM_CLICK (-2) is
// stored as 0xFFFFFFFE and would no longer match if cut to a WORD. The member receives the NMHDR
// and writes its answer through the result pointer.
#define ON_NOTIFY(code, id, memberFxn)                                                          \
    {WM_NOTIFY, (UINT)(code), (UINT)(WORD)(id), (UINT)(WORD)(id),                               \
     [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) -> bool {                                  \
         (static_cast<ThisClass*>(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(l), r);            \
         return true;                                                                           \
     }},
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                      \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0,                                           \
     [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) -> bool {                                  \
         (static_cast<ThisClass*>(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(l), r);            \
         return true;                                                                           \
     }},
// The member's return value becomes the message result, so the result pointer given to
// DispatchMessageMap must not be null. The entry counts as handled whatever the member returns.
#define ON_MESSAGE(message, memberFxn)                                                          \
    {(UINT)(message), 0, 0, 0,                                                                  \
     [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) -> bool {                                \
         *r = (static_cast<ThisClass*>(t)->*(memberFxn))(w, l);                                 \
         return true;                                                                           \
     }},
// Calls OnPaint by name on ThisClass. CWnd's OnPaint isn't virtual, so a derived OnPaint is
// reached through this entry in its own map and not by overriding. The handler must validate the
// area, normally with a CPaintDC, or WM_PAINT keeps coming.
#define ON_WM_PAINT()                                                                           \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> bool {                   \
         static_cast<ThisClass*>(t)->OnPaint();                                                 \
         return true;                                                                           \
     }},
// wParam is the id of the control to draw and lParam its DRAWITEMSTRUCT. The result is set to TRUE
// after the member returns, to tell the sender that the item was drawn.
#define ON_WM_DRAWITEM()                                                                        \
    {WM_DRAWITEM, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) -> bool {          \
         static_cast<ThisClass*>(t)->OnDrawItem(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l)); \
         *r = TRUE;                                                                             \
         return true;                                                                           \
     }},

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // The root spells out this pair by hand: DECLARE_MESSAGE_MAP marks GetMessageMap as override,
    // and there is no base version to override here.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Finds the first entry of the class chain that takes the message and
    // runs it; true when one did.
    bool DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// ---------------------------------------------------------------- geometry
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
};
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
};
// A RECT with helpers and no extra data, so it can stand in for a RECT in API calls. right and
// bottom lie outside the area: CRect(10, 20, 110, 70) is 100 wide and 50 high, and PtInRect is
// false at x = 110.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Turns a size into edges: point (10, 20) with size (30, 40) gives right 40 and bottom 60.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Also true for an inverted rectangle, whose Width() or Height() is negative.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    // Moves both opposite edges, so the width shrinks by twice x: (0, 0, 10, 10) with 2, 3 becomes
    // (2, 3, 8, 7). There is no lower limit; too large a value inverts the rectangle.
    void DeflateRect(int x, int y) { left += x; right -= x; top += y; bottom -= y; }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    // Growing is shrinking by the negative amount: for (10, 10, 20, 20), InflateRect(2, 3) gives
    // (8, 7, 22, 23).
    void InflateRect(int x, int y) { DeflateRect(-x, -y); }
    void InflateRect(int l, int t, int r, int b) { DeflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------- GDI
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // The one handle field serves palettes, brushes and bitmaps; the derived classes convert it to
    // their own handle type on the way out. Use Detach when the handle is to pass to another
    // owner.
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};
class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    BOOL CreatePalette(LPLOGPALETTE palette);
    int GetEntryCount() const;
    operator HPALETTE() const { return korAsPalette(m_hObject); }
    // A wrapper of a handle owned elsewhere; it never deletes the handle.
    static CPalette* FromHandle(HPALETTE palette);
};
class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // The constructor drops the result of CreateSolidBrush, so test GetSafeHandle() where a failed
    // brush matters.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return korAsBrush(m_hObject); }
};
class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCTSTR name);
    // Returns the byte count of GetObjectW, 0 on failure; bm is meaningful just when the result is
    // nonzero.
    int GetBitmap(BITMAP* bm) const { return GetObjectW(m_hObject, sizeof(BITMAP), bm); }
    operator HBITMAP() const { return korAsBitmap(m_hObject); }
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    // The default destructor doesn't release m_hDC. Whoever obtained the device context gives it
    // back, which is what lets a CDC wrap one that belongs to a caller.
    ~CDC() override = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // Replaces the stored handle without releasing the old one. Null is stored too, and then the
    // result is FALSE.
    BOOL Attach(HDC dc) { m_hDC = dc; return dc != nullptr; }
    HDC Detach() { HDC dc = m_hDC; m_hDC = nullptr; return dc; }
    // The wrapper of a device context handed to a handler (owner draw);
    // it lives as long as the device context.
    static CDC* FromHandle(HDC dc);

    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    // Works on the palette currently selected in the device context, so call SelectPalette first.
    // The :: is needed: without it the name would find this member and not the API function.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    // -1 makes the API measure the text up to its first zero. With DT_CALCRECT in format, rect is
    // written and nothing is drawn.
    int DrawText(const CString& text, LPRECT rect, UINT format) { return ::DrawTextW(m_hDC, text, -1, rect, format); }
};
// Meant as a local variable in a paint handler: as in MFC, its lifetime brackets the painting, so
// m_hDC must not be kept beyond it. m_ps tells which part needs repainting.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

// ---------------------------------------------------------------- windows
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
    DECLARE_MESSAGE_MAP()
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Null while no window is attached. The C++ object and the window have separate lifetimes, so
    // test GetSafeHwnd() before using a member that may not be created yet.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object of a window: its permanent one or, for a window that has
    // none, a wrapper that lives as long as the window; null for null.
    static CWnd* FromHandle(HWND hwnd);
    // Finds an object that was really attached to the window, and makes no wrapper when there is
    // none. Use it where a cast to a derived class follows.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Takes over messages of an existing window, whose former procedure is kept in m_pfnSuper for
    // default handling. The object must stay alive until the window is gone or UnsubclassWindow
    // has run.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow() {}
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // The result may be a plain wrapper and not the parent's own class, so check it with IsKindOf
    // before casting it. A window without a parent gives null.
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
    // Same action as SetWindowText under the W name; a change to one has to be made to the other.
    void SetWindowTextW(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const { text = korGetWindowText(m_hWnd); }
    // size counts characters including the zero, so a full copy needs GetWindowTextLength() + 1.
    // The CString overload needs no such sum.
    int GetWindowText(LPTSTR buffer, int size) const { return ::GetWindowTextW(m_hWnd, buffer, size); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    // The default flags repaint before the call returns, whereas Invalidate just marks the area
    // for a later WM_PAINT. Avoid the default inside a paint handler, which it would enter again.
    BOOL RedrawWindow(LPCRECT update = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, update, region, flags);
    }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
    void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    // Takes width and height, not right and bottom: a rectangle (10, 20, 110, 70) corresponds to
    // 10, 20, 100, 50.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
    HICON SetIcon(HICON icon, BOOL bigIcon);
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // The flag gives the direction: TRUE reads the controls into the variables, FALSE shows the
    // variables in the controls. Test the result after TRUE, since a field may have been refused.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled, and *result holds the answer for its
    // sender. They are separate because 0 is a valid answer to a handled message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The low word of wParam is the id and the high word the notification code; lParam is the
    // control's window, or 0 for a menu command.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A parent hands a control's notification back to it first; true when
    // the control took it (its reflected message-map entries).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    // The base version leaves the C++ object alone. A window object made with new that should
    // vanish with its window overrides this and deletes itself there.
    virtual void PostNcDestroy() {}

    afx_msg void OnPaint();
    afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);

    WNDPROC m_pfnSuper = nullptr;

protected:
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The item messages of combo and list boxes: an index and a text.
    int SendItemMessage(UINT message, int index, LPCTSTR text) const {
        // Index -1 widens to a WPARAM with all bits set, which the box messages take as no item or
        // as a search from the top. Narrowing the result to int keeps CB_ERR and LB_ERR as -1.
        return static_cast<int>(::SendMessageW(m_hWnd, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // An item's text by the box's length and text messages (empty when there
    // is no such item).
    void GetItemText(UINT lengthMessage, UINT textMessage, int index, CString& text) const;
};

// A plain function with the signature of a window procedure, so the handle is its sole clue to the
// CWnd that should receive the message.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The host's frame and view windows, as the editor hands them to the plug-in.
class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
};
// Adds nothing but its own class record, so IsKindOf can tell it from a CFrameWnd while still
// accepting it as one.
class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
};
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
};

// ---------------------------------------------------------------- dialogs
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; IDOK, IDCANCEL or what EndDialog was given,
    // -1 when the template cannot be found or the dialog not be made.
    virtual INT_PTR DoModal();
    // Makes the dialog as a modeless (child) window, as a tab page is.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // An override calls the base version first: as in MFC, that runs the first data exchange, and
    // members bound by DDX_Control have no window before it. Return FALSE when the override has
    // set the focus itself.
    virtual BOOL OnInitDialog();
    void EndDialog(int result);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT m_nIDHelp = 0;
    // A bare pointer and not a copy. A template name must stay valid as long as the dialog may
    // look it up.
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    // For derived classes that name their template later through Create. It leaves
    // m_lpszTemplateName null, so DoModal has no template to run from.
    CDialog() = default;
    // In MFC the base versions end a modal dialog. A modeless dialog or tab page overrides both,
    // since it has to be closed with DestroyWindow.
    virtual void OnOK();
    virtual void OnCancel();

private:
    // Returns the template and hands back through instance the module it belongs to.
    const KorDlgTemplate* findTemplate(HINSTANCE* instance) const;
    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The state of one exchange pass. A DDX function prepares its control first, which records it in
// the last-control fields, and then moves the value; Fail depends on that order to know which
// control was refused.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    int m_idLastControl = 0;
    // The control's window; a missing control is reported and fails the exchange.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange at the last prepared control (throws CUserException*).
    [[noreturn]] void Fail();
};

// value is written when m_bSaveAndValidate is set and read otherwise. The overloads take
// references, so the variable's type must match exactly; a WORD fits none of them. A refused value
// leaves by an exception, so later exchanges are skipped while variables stored earlier keep their
// new values.
void AFXAPI DDX_Text(CDataExchange* dx, int id, int& value);
void AFXAPI DDX_Text(CDataExchange* dx, int id, UINT& value);
void AFXAPI DDX_Text(CDataExchange* dx, int id, long& value);
void AFXAPI DDX_Text(CDataExchange* dx, int id, double& value);
void AFXAPI DDX_Text(CDataExchange* dx, int id, float& value);
void AFXAPI DDX_Text(CDataExchange* dx, int id, CString& value);
void AFXAPI DDX_Check(CDataExchange* dx, int id, int& value);
// id names the first button of the group. value is the zero-based position of the checked button,
// -1 when none is checked.
void AFXAPI DDX_Radio(CDataExchange* dx, int id, int& value);
void AFXAPI DDX_CBIndex(CDataExchange* dx, int id, int& index);
void AFXAPI DDX_CBString(CDataExchange* dx, int id, CString& value);
void AFXAPI DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Binds the member to the control's window on the first exchange. Put these calls ahead of code
// that uses the member.
void AFXAPI DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---------------------------------------------------------------- controls
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    UINT GetState() const { return static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL highlight) { ::SendMessageW(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(highlight), 0); }
    // The low 16 bits of a window style belong to the control class: 0x50010009 gives 0x0009,
    // without the visible, child and tab-stop bits.
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, BM_SETSTYLE, style, redraw); }
    // Returns the image shown before. The button doesn't own its bitmap, so the caller keeps the
    // new one alive while it is shown and deletes it later.
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // ModifyStyle takes the bits to remove first and the bits to add second: TRUE passes (0,
    // ES_READONLY), FALSE passes (ES_READONLY, 0).
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0); }
};
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(::SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(::SendMessageW(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0)); }
    // Hides CWnd::SetIcon with its two arguments: this sets the picture of the control, not a
    // window's title icon. The return value is the previous icon.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0)); }
};
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // Use the returned index and not GetCount() - 1, since a sorted box may place the text
    // elsewhere. A negative result is an error.
    int AddString(LPCTSTR text) { return SendItemMessage(CB_ADDSTRING, 0, text); }
    // Places the text at index even in a sorted box; -1 appends it.
    int InsertString(int index, LPCTSTR text) { return SendItemMessage(CB_INSERTSTRING, index, text); }
    int DeleteString(UINT index) { return SendItemMessage(CB_DELETESTRING, static_cast<int>(index), nullptr); }
    void ResetContent() { SendItemMessage(CB_RESETCONTENT, 0, nullptr); }
    int GetCount() const { return SendItemMessage(CB_GETCOUNT, 0, nullptr); }
    int GetCurSel() const { return SendItemMessage(CB_GETCURSEL, 0, nullptr); }
    int SetCurSel(int index) { return SendItemMessage(CB_SETCURSEL, index, nullptr); }
    int GetLBTextLen(int index) const { return SendItemMessage(CB_GETLBTEXTLEN, index, nullptr); }
    // buffer must hold GetLBTextLen(index) + 1 characters, as no size is passed to limit the copy.
    int GetLBText(int index, LPTSTR buffer) const { return SendItemMessage(CB_GETLBTEXT, index, buffer); }
    void GetLBText(int index, CString& text) const;
    // Matches the beginning of an item and ignores case, while FindStringExact wants the full
    // text. The search starts behind startAfter and wraps round, so -1 covers the list from the
    // top.
    int FindString(int startAfter, LPCTSTR text) const { return SendItemMessage(CB_FINDSTRING, startAfter, text); }
    int FindStringExact(int startAfter, LPCTSTR text) const { return SendItemMessage(CB_FINDSTRINGEXACT, startAfter, text); }
    int SelectString(int startAfter, LPCTSTR text) { return SendItemMessage(CB_SELECTSTRING, startAfter, text); }
};
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    int AddString(LPCTSTR text) { return SendItemMessage(LB_ADDSTRING, 0, text); }
    int InsertString(int index, LPCTSTR text) { return SendItemMessage(LB_INSERTSTRING, index, text); }
    int DeleteString(UINT index) { return SendItemMessage(LB_DELETESTRING, static_cast<int>(index), nullptr); }
    void ResetContent() { SendItemMessage(LB_RESETCONTENT, 0, nullptr); }
    int GetCount() const { return SendItemMessage(LB_GETCOUNT, 0, nullptr); }
    int GetCurSel() const { return SendItemMessage(LB_GETCURSEL, 0, nullptr); }
    // -1 clears the selection of a single-selection box. A selection made in code sends no
    // LBN_SELCHANGE, so the caller updates whatever depends on it.
    int SetCurSel(int index) { return SendItemMessage(LB_SETCURSEL, index, nullptr); }
    int GetTextLen(int index) const { return SendItemMessage(LB_GETTEXTLEN, index, nullptr); }
    void GetText(int index, CString& text) const;
};
class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    LONG InsertItem(int index, LPCTSTR text);
    int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    // Returns the tab selected before. No TCN_SELCHANGE follows, so the caller must switch the
    // visible page itself.
    int SetCurSel(int index) { return static_cast<int>(::SendMessageW(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(::SendMessageW(m_hWnd, TCM_DELETEALLITEMS, 0, 0)); }
    // The page area of a control rectangle (or the reverse with larger).
    void AdjustRect(BOOL larger, LPRECT rect);
};

// ---------------------------------------------------------------- application, modules
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    CRuntimeClass* pFirstSharedClass;
    void* pFirstSharedFactory;
};
// A module's place in the resource chain; the chain owns it from its
// construction and AfxTermExtensionModule deletes it.
class CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    // Create it with new: AfxTermExtensionModule deletes it, so a local or static object must not
    // be used.
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    ~CDynLinkLibrary() override;
    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL = nullptr;
};
// Run this before constructing the CDynLinkLibrary for the same state, and pass that state to
// AfxTermExtensionModule when the module unloads.
BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);
// The first library of the resource chain (newest first), or null.
CDynLinkLibrary* AfxGetFirstDynLinkLibrary();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
// Changes where later lookups begin. Save AfxGetResourceHandle() first and restore it on each way
// out, or dialogs of other modules are looked up in the wrong instance.
void AFXAPI AfxSetResourceHandle(HINSTANCE resource);
// The instance that holds the resource: the current resource handle, then
// the libraries of the chain, then the program; the current resource handle
// when none does.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR name, LPCTSTR type);
BOOL AFXAPI AfxRegisterClass(WNDCLASS* wndClass);
// The host's main window, which owns dialogs that have no parent.
CWnd* AFXAPI AfxGetMainWnd();
// Takes a bare pointer, so the window object must outlive the dialogs that use it as owner.
void korSetMainWnd(CWnd* mainWindow);
LPCTSTR AFXAPI AfxGetAppName();
int AFXAPI AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);

// Joins the layer to the host's editor (the host program and the test host
// call it once): modal dialogs and message boxes take their "@" lines from
// the command line's input (a script, the terminal, test lines), a refused
// line is reported with its place in the script, the dialogs print on the
// command line, and the resource handle follows the document manager's
// pushResourceHandle/popResourceHandle.
void korUseEditorDialogInput();
