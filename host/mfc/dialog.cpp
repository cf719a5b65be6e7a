// CDialog and dialog data exchange: dialogs are made from the templates of
// the resource chain, run on the modal loop of the Windows layer, and move
// their members into the controls and back in the way MFC does (numbers as
// MFC prints and parses them, the standard messages for bad numbers).
#include "host/mfc/afxwin.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwctype>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = LOWORD(templateName);
}
CDialog::~CDialog() = default;

const KorDlgTemplate* CDialog::findTemplate(HINSTANCE* instance) const {
    const int id = static_cast<int>(m_nIDHelp);
    *instance = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_DIALOG);
    const KorDlgTemplate* tmpl = korFindDialogTemplate(*instance, id);
    if (!tmpl) korDialogPrint(L"\nDialog " + std::to_wstring(id) + L": no such dialog template in the resource chain");
    return tmpl;
}

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog || !dialog->SubclassWindow(hwnd)) return FALSE;
    return dialog->WindowProc(WM_INITDIALOG, wParam, lParam);
}

INT_PTR CDialog::DoModal() {
    HINSTANCE instance = nullptr;
    const KorDlgTemplate* tmpl = findTemplate(&instance);
    if (!tmpl) return -1;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND dialog = CreateDialogIndirectParamW(instance, tmpl, owner ? owner->m_hWnd : nullptr, AfxDlgProc,
                                             reinterpret_cast<LPARAM>(this));
    if (!dialog) return -1;
    const INT_PTR result = korRunModalLoop(dialog);
    if (m_hWnd) DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDHelp = templateId;
    if (parent) m_pParentWnd = parent;
    HINSTANCE instance = nullptr;
    const KorDlgTemplate* tmpl = findTemplate(&instance);
    if (!tmpl) return FALSE;
    HWND dialog = CreateDialogIndirectParamW(instance, tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                             AfxDlgProc, reinterpret_cast<LPARAM>(this));
    return dialog != nullptr && m_hWnd == dialog;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

// ---------------------------------------------------------------- data exchange
HWND CDataExchange::PrepareCtrl(int id) {
    HWND ctl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!ctl) {
        korDialogPrint(L"\nDialog data exchange: the dialog has no control " + std::to_wstring(id));
        m_hWndLastControl = nullptr;
        Fail();
    }
    m_hWndLastControl = ctl;
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return ctl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND ctl = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return ctl;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) ::SetFocus(m_hWndLastControl);
    AfxThrowUserException();
}

namespace {

const wchar_t* const kEnterInteger = L"请输入一个整数。";
const wchar_t* const kEnterPositive = L"请输入一个正整数。";
const wchar_t* const kEnterNumber = L"请输入一个数字。";

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// An integer with optional blanks around it and nothing else.
bool parseInteger(const CString& text, long long low, long long high, long long* value) {
    const wchar_t* p = text;
    while (isBlank(*p)) ++p;
    if (!*p) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < low || v > high) return false;
    while (isBlank(*end)) ++end;
    if (*end) return false;
    *value = v;
    return true;
}

// A decimal number (sign, digits, point, exponent) with optional blanks.
bool parseReal(const CString& text, double* value) {
    const wchar_t* p = text;
    while (isBlank(*p)) ++p;
    if (!*p) return false;
    for (const wchar_t* q = p; *q; ++q)
        if (!std::iswdigit(*q) && !std::wcschr(L"+-.eE \t", *q)) return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    while (isBlank(*end)) ++end;
    if (*end) return false;
    *value = v;
    return true;
}

[[noreturn]] void failWith(CDataExchange* dx, const wchar_t* message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

template <typename T>
void exchangeInteger(CDataExchange* dx, int id, T& value, long long low, long long high, const wchar_t* format,
                     const wchar_t* message) {
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!parseInteger(CString(korGetWindowText(ctl)), low, high, &v)) failWith(dx, message);
        value = static_cast<T>(v);
    } else {
        CString text;
        text.Format(format, value);
        SetWindowTextW(ctl, text);
    }
}

template <typename T>
void exchangeReal(CDataExchange* dx, int id, T& value, int digits) {
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!parseReal(CString(korGetWindowText(ctl)), &v)) failWith(dx, kEnterNumber);
        value = static_cast<T>(v);
    } else {
        CString text;
        text.Format(L"%.*g", digits, static_cast<double>(value));
        SetWindowTextW(ctl, text);
    }
}

bool isRadioButton(HWND ctl) {
    wchar_t name[16] = {};
    GetClassNameW(ctl, name, 16);
    const DWORD type = static_cast<DWORD>(GetWindowLongPtrW(ctl, GWL_STYLE)) & BS_TYPEMASK;
    return _wcsicmp(name, L"Button") == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* dx, int id, int& value) {
    exchangeInteger(dx, id, value, INT_MIN, INT_MAX, L"%d", kEnterInteger);
}
void AFXAPI DDX_Text(CDataExchange* dx, int id, UINT& value) {
    exchangeInteger(dx, id, value, 0, UINT_MAX, L"%u", kEnterPositive);
}
void AFXAPI DDX_Text(CDataExchange* dx, int id, long& value) {
    exchangeInteger(dx, id, value, LONG_MIN, LONG_MAX, L"%ld", kEnterInteger);
}
void AFXAPI DDX_Text(CDataExchange* dx, int id, double& value) { exchangeReal(dx, id, value, DBL_DIG); }
void AFXAPI DDX_Text(CDataExchange* dx, int id, float& value) { exchangeReal(dx, id, value, FLT_DIG); }

void AFXAPI DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) value = korGetWindowText(ctl);
    else SetWindowTextW(ctl, value);
}

void AFXAPI DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(SendMessageW(ctl, BM_GETCHECK, 0, 0));
    } else {
        const int state = value >= BST_UNCHECKED && value <= BST_INDETERMINATE ? value : BST_UNCHECKED;
        SendMessageW(ctl, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    }
}

void AFXAPI DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = -1;
    // The group runs from this control to the next one with the group style;
    // only radio buttons count.
    int index = 0;
    for (HWND w = ctl; w; w = korNextSibling(w)) {
        if (w != ctl && (GetWindowLongPtrW(w, GWL_STYLE) & WS_GROUP)) break;
        if (!isRadioButton(w)) continue;
        if (dx->m_bSaveAndValidate) {
            if (SendMessageW(w, BM_GETCHECK, 0, 0)) value = index;
        } else {
            SendMessageW(w, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void AFXAPI DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) index = static_cast<int>(SendMessageW(ctl, CB_GETCURSEL, 0, 0));
    else SendMessageW(ctl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) index = static_cast<int>(SendMessageW(ctl, LB_GETCURSEL, 0, 0));
    else SendMessageW(ctl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = korGetWindowText(ctl);
    } else if (SendMessageW(ctl, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               CB_ERR) {
        // A text that no item starts with goes into the edit part.
        SetWindowTextW(ctl, value);
    }
}

void AFXAPI DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    HWND ctl = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(ctl)) {
        korDialogPrint(L"\nDialog data exchange: control " + std::to_wstring(id) + L" has an object already");
        dx->Fail();
    }
}
