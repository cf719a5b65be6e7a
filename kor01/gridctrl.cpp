// Grid controls: the plain text grid with its painting and the driver's
// cell messages, and the list and property grids that read and write the
// caller's values through the pointers they were given.
#include "kor01/gridctrl.h"

#include "host/render/canvas.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)
IMPLEMENT_DYNAMIC(CGridCtrlListStyle, CGridCtrl)
IMPLEMENT_DYNAMIC(CGridCtrlParaStyle, CGridCtrl)

namespace {

constexpr int kDefaultColumnWidth = 64;
constexpr int kDefaultRowHeight = 20;
constexpr int kCellPadding = 8;
constexpr int kSwatchWidth = 24;
constexpr COLORREF kGridLine = RGB(192, 192, 192);
constexpr COLORREF kFixedFace = RGB(240, 240, 240);
constexpr COLORREF kHeaderFace = RGB(220, 228, 240);
constexpr COLORREF kInk = RGB(0, 0, 0);

// The width a text takes in the dialog font: wide (CJK) characters are a
// full em, others about half. An estimate that does not depend on the fonts
// of the machine, so grids size alike everywhere.
int textWidth(const CString& text) {
    int width = 0;
    for (int i = 0; i < text.GetLength(); ++i) width += text[i] >= 0x2E80 ? 12 : 7;
    return width;
}

CString trimmed(const CString& text) {
    CString t = text;
    t.Trim();
    return t;
}

// Whole-text number parsing: a value followed by anything else is refused.
bool parseInt(const CString& text, int& value) {
    const CString t = trimmed(text);
    if (t.IsEmpty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(t, &end, 10);
    if (errno == ERANGE || !end || *end != 0 || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool parseReal(const CString& text, double& value) {
    const CString t = trimmed(text);
    if (t.IsEmpty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const double v = std::wcstod(t, &end);
    if (errno == ERANGE || !end || *end != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Reals as the shortest text that reads back to the same value.
CString realText(double v) {
    wchar_t buffer[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::swprintf(buffer, 64, L"%.*g", digits, v);
        if (std::wcstod(buffer, nullptr) == v) break;
    }
    return CString(buffer);
}

CString valueText(const void* value, int valueType) {
    if (!value) return CString();
    switch (valueType) {
    case GC_VALUE_INT: return CString(std::to_wstring(*static_cast<const int*>(value)));
    case GC_VALUE_REAL: return realText(*static_cast<const double*>(value));
    case GC_VALUE_STRING: return *static_cast<const CString*>(value);
    default: return CString();
    }
}

// Stores the text into the value of that type; false with the reason.
bool storeText(void* value, int valueType, const CString& text, CString& error) {
    if (!value) {
        error = L"the cell is bound to no value";
        return false;
    }
    switch (valueType) {
    case GC_VALUE_INT: {
        int v = 0;
        if (!parseInt(text, v)) {
            error = L"\"" + text + L"\" is not a whole number";
            return false;
        }
        *static_cast<int*>(value) = v;
        return true;
    }
    case GC_VALUE_REAL: {
        double v = 0.0;
        if (!parseReal(text, v)) {
            error = L"\"" + text + L"\" is not a number";
            return false;
        }
        *static_cast<double*>(value) = v;
        return true;
    }
    case GC_VALUE_STRING: *static_cast<CString*>(value) = text; return true;
    default: error = L"the cell's value type is unknown"; return false;
    }
}

bool storeColor(void* value, int valueType, const CString& text, CString& error) {
    int index = 0;
    if (valueType != GC_VALUE_INT || !value) {
        error = L"a colour cell needs a whole-number value";
        return false;
    }
    if (!parseInt(text, index) || index < 0 || index > 256) {
        error = L"\"" + text + L"\" is not a colour index (0 to 256)";
        return false;
    }
    *static_cast<int*>(value) = index;
    return true;
}

// The item of a comma-separated list that the text names, compared as typed.
bool storeListItem(void* value, int valueType, LPCWSTR items, const CString& text, CString& error) {
    const std::wstring list = items ? items : L"";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos) end = list.size();
        if (end > start && list.compare(start, end - start, text.str()) == 0)
            return storeText(value, valueType, text, error);
        start = end + 1;
    }
    error = L"\"" + text + L"\" is not one of the items [" + CString(list) + L"]";
    return false;
}

COLORREF colorOfIndex(int index) {
    const KorRgb c = korAciColor(index >= 1 && index <= 255 ? index : 7);
    // Index 7 and the by-layer/by-block indices show as black on the white cell.
    if (index < 1 || index > 255 || index == 7) return RGB(0, 0, 0);
    return RGB(c.r, c.g, c.b);
}

void fillRect(HDC dc, int x, int y, int w, int h, COLORREF color) {
    CBrush brush(color);
    const RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, brush);
}

}  // namespace

// ---------------------------------------------------------------- CGridCtrl
CGridCtrl::CGridCtrl() = default;
CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    return AfxRegisterClass(&wc);
}

BOOL CGridCtrl::SetRowCount(int rows) {
    if (rows < 0) return FALSE;
    m_rows.resize(static_cast<size_t>(rows), std::vector<CString>(m_columnWidths.size()));
    m_rowHeights.resize(static_cast<size_t>(rows), kDefaultRowHeight);
    m_fixedRows = std::min(m_fixedRows, rows);
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int columns) {
    if (columns < 0) return FALSE;
    m_columnWidths.resize(static_cast<size_t>(columns), kDefaultColumnWidth);
    for (auto& row : m_rows) row.resize(static_cast<size_t>(columns));
    m_fixedColumns = std::min(m_fixedColumns, columns);
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int rows) {
    if (rows < 0) return FALSE;
    if (rows > GetRowCount()) SetRowCount(rows);
    m_fixedRows = rows;
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int columns) {
    if (columns < 0) return FALSE;
    if (columns > GetColumnCount()) SetColumnCount(columns);
    m_fixedColumns = columns;
    return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount() || width < 0) return FALSE;
    m_columnWidths[static_cast<size_t>(column)] = width;
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columnWidths[static_cast<size_t>(column)] : 0;
}

BOOL CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount() || height < 0) return FALSE;
    m_rowHeights[static_cast<size_t>(row)] = height;
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < GetRowCount() ? m_rowHeights[static_cast<size_t>(row)] : 0;
}

bool CGridCtrl::IsValidCell(int row, int column) const {
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
}

CString CGridCtrl::GetItemText(int row, int column) const {
    return IsValidCell(row, column) ? m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] : CString();
}

BOOL CGridCtrl::SetItemText(int row, int column, LPCTSTR text) {
    if (!IsValidCell(row, column)) return FALSE;
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
    if (m_hWnd) Invalidate();
    return TRUE;
}

void CGridCtrl::AutoSize() {
    for (int c = 0; c < GetColumnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < GetRowCount(); ++r) {
            COLORREF swatch;
            const int w = textWidth(GetItemText(r, c)) + (CellColor(r, c, swatch) ? kSwatchWidth + 4 : 0);
            widest = std::max(widest, w + kCellPadding);
        }
        m_columnWidths[static_cast<size_t>(c)] = std::max(m_columnWidths[static_cast<size_t>(c)], widest);
    }
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), kDefaultRowHeight);
    if (m_hWnd) Invalidate();
}

bool CGridCtrl::CheckEditable(int row, int column, CString& error) const {
    if (!IsValidCell(row, column)) {
        error.Format(L"cell %d,%d is outside the grid's %d rows and %d columns", row, column, GetRowCount(),
                     GetColumnCount());
        return false;
    }
    if (row < m_fixedRows || column < m_fixedColumns) {
        error.Format(L"cell %d,%d is a header cell", row, column);
        return false;
    }
    return true;
}

bool CGridCtrl::EditCell(int row, int column, const CString& text, CString& error) {
    if (!CheckEditable(row, column, error)) return false;
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
    return true;
}

bool CGridCtrl::CellColor(int, int, COLORREF&) const { return false; }

CString CGridCtrl::Describe() const {
    CString out;
    for (int r = 0; r < GetRowCount(); ++r) {
        out += r ? L" [" : L"[";
        for (int c = 0; c < GetColumnCount(); ++c) {
            if (c) out += L", ";
            out += GetItemText(r, c);
        }
        out += L"]";
    }
    return out;
}

void CGridCtrl::Paint(HDC dc) const {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int h = GetRowHeight(r);
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const int w = GetColumnWidth(c);
            const bool fixed = r < m_fixedRows || c < m_fixedColumns;
            fillRect(dc, x, y, w, h, fixed ? kFixedFace : RGB(255, 255, 255));
            fillRect(dc, x + w - 1, y, 1, h, kGridLine);
            fillRect(dc, x, y + h - 1, w, 1, kGridLine);
            RECT text{x + 4, y, x + w - 4, y + h - 1};
            COLORREF swatch;
            if (CellColor(r, c, swatch)) {
                fillRect(dc, x + 4, y + 4, kSwatchWidth, h - 9, swatch);
                text.left += kSwatchWidth + 4;
            }
            const CString s = GetItemText(r, c);
            DrawTextW(dc, s, -1, &text,
                      (fixed ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += w;
        }
        y += h;
    }
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KOR_SETCELL: {
        auto* edit = reinterpret_cast<KorCellEdit*>(lParam);
        if (!edit) return FALSE;
        CString error;
        if (!EditCell(edit->row, edit->col, CString(edit->text), error)) {
            edit->error = error.str();
            return FALSE;
        }
        Invalidate();
        return TRUE;
    }
    case WM_KOR_DESCRIBE: {
        auto* out = reinterpret_cast<std::wstring*>(lParam);
        if (!out) return FALSE;
        *out = Describe().str();
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- list grid
BOOL CGridCtrlListStyle::Init(const _GC_COL* columns, int count) {
    if (!columns || count <= 0) return FALSE;
    m_columns.assign(columns, columns + count);
    m_values.assign(1, {});
    SetRowCount(0);
    SetColumnCount(count);
    SetRowCount(1);
    SetFixedRowCount(1);
    for (int c = 0; c < count; ++c) {
        SetColumnWidth(c, std::max(columns[c].nWidth, 0));
        SetItemText(0, c, columns[c].lpszTitle ? columns[c].lpszTitle : L"");
    }
    return TRUE;
}

BOOL CGridCtrlListStyle::InsertRow(void* const* values, int row) {
    if (!values || row < 1 || m_columns.empty()) return FALSE;
    if (row >= GetRowCount()) {
        SetRowCount(row + 1);
        m_values.resize(static_cast<size_t>(row + 1));
    }
    m_values[static_cast<size_t>(row)].assign(values, values + m_columns.size());
    if (m_hWnd) Invalidate();
    return TRUE;
}

BOOL CGridCtrlListStyle::InsertRow(const CPtrArray& values, int row) {
    if (values.GetSize() < static_cast<INT_PTR>(m_columns.size())) return FALSE;
    return InsertRow(values.GetData(), row);
}

void* CGridCtrlListStyle::boundValue(int row, int column) const {
    if (row < 1 || column < 0 || static_cast<size_t>(row) >= m_values.size() ||
        static_cast<size_t>(column) >= m_columns.size())
        return nullptr;
    const auto& values = m_values[static_cast<size_t>(row)];
    return values.empty() ? nullptr : values[static_cast<size_t>(column)];
}

CString CGridCtrlListStyle::GetItemText(int row, int column) const {
    if (row < 1 || !IsValidCell(row, column)) return CGridCtrl::GetItemText(row, column);
    const void* value = boundValue(row, column);
    return value ? valueText(value, m_columns[static_cast<size_t>(column)].nValueType) : CString();
}

bool CGridCtrlListStyle::EditCell(int row, int column, const CString& text, CString& error) {
    if (!CheckEditable(row, column, error)) return false;
    void* value = boundValue(row, column);
    if (!value) {
        error.Format(L"cell %d,%d is bound to no value", row, column);
        return false;
    }
    const _GC_COL& col = m_columns[static_cast<size_t>(column)];
    switch (col.nCellType) {
    case GC_CELL_COLOR: return storeColor(value, col.nValueType, text, error);
    case GC_CELL_LIST: return storeListItem(value, col.nValueType, col.lpszItems, text, error);
    default: return storeText(value, col.nValueType, text, error);
    }
}

bool CGridCtrlListStyle::CellColor(int row, int column, COLORREF& color) const {
    const void* value = boundValue(row, column);
    if (!value) return false;
    const _GC_COL& col = m_columns[static_cast<size_t>(column)];
    if (col.nCellType != GC_CELL_COLOR || col.nValueType != GC_VALUE_INT) return false;
    color = colorOfIndex(*static_cast<const int*>(value));
    return true;
}

// ---------------------------------------------------------------- property grid
BOOL CGridCtrlParaStyle::Init(const _GC_PARAM* const* params, int count, int titleWidth, int valueWidth) {
    if (count < 0 || (count > 0 && !params)) return FALSE;
    m_params.clear();
    for (int i = 0; i < count; ++i)
        if (params[i] && params[i]->pDesc && params[i]->pDesc->bVisible) m_params.push_back(params[i]);
    SetRowCount(0);
    SetColumnCount(2);
    SetRowCount(static_cast<int>(m_params.size()) + 1);
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
    SetColumnWidth(0, std::max(titleWidth, 0));
    SetColumnWidth(1, std::max(valueWidth, 0));
    SetItemText(0, 0, L"参数");
    SetItemText(0, 1, L"值");
    return TRUE;
}

BOOL CGridCtrlParaStyle::Init(const CPtrArray& params, int titleWidth, int valueWidth) {
    std::vector<const _GC_PARAM*> list;
    for (INT_PTR i = 0; i < params.GetSize(); ++i) list.push_back(static_cast<const _GC_PARAM*>(params[i]));
    return Init(list.data(), static_cast<int>(list.size()), titleWidth, valueWidth);
}

const _GC_PARAM* CGridCtrlParaStyle::recordAt(int row) const {
    if (row < 1 || row > static_cast<int>(m_params.size())) return nullptr;
    return m_params[static_cast<size_t>(row - 1)];
}

CString CGridCtrlParaStyle::GetItemText(int row, int column) const {
    const _GC_PARAM* p = recordAt(row);
    if (!p || !IsValidCell(row, column)) return CGridCtrl::GetItemText(row, column);
    const _GC_PARAM_DESC& d = *p->pDesc;
    if (column == 0) return d.lpszTitle ? d.lpszTitle : L"";
    if (d.nParamType == GC_PARAM_HEADER) return CString();
    CString text = valueText(p->pValue, d.nValueType);
    if (d.lpszUnit && *d.lpszUnit) text += CString(L" ") + d.lpszUnit;
    return text;
}

bool CGridCtrlParaStyle::EditCell(int row, int column, const CString& text, CString& error) {
    if (!CheckEditable(row, column, error)) return false;
    const _GC_PARAM* p = recordAt(row);
    if (!p) {
        error.Format(L"row %d is bound to no record", row);
        return false;
    }
    const _GC_PARAM_DESC& d = *p->pDesc;
    if (d.nParamType == GC_PARAM_HEADER) {
        error.Format(L"row %d is a group header", row);
        return false;
    }
    if (!d.bEditable) {
        error.Format(L"row %d is read-only", row);
        return false;
    }
    switch (d.nParamType) {
    case GC_PARAM_COLOR: return storeColor(p->pValue, d.nValueType, text, error);
    case GC_PARAM_LIST: return storeListItem(p->pValue, d.nValueType, d.lpszItems, text, error);
    case GC_PARAM_INT:
        if (d.nValueType != GC_VALUE_INT) {
            error = L"a whole-number row needs a whole-number value";
            return false;
        }
        return storeText(p->pValue, d.nValueType, text, error);
    case GC_PARAM_REAL:
        if (d.nValueType != GC_VALUE_REAL) {
            error = L"a number row needs a real value";
            return false;
        }
        return storeText(p->pValue, d.nValueType, text, error);
    default: return storeText(p->pValue, d.nValueType, text, error);
    }
}

bool CGridCtrlParaStyle::CellColor(int row, int column, COLORREF& color) const {
    const _GC_PARAM* p = recordAt(row);
    if (!p || column != 1 || p->pDesc->nParamType != GC_PARAM_COLOR || p->pDesc->nValueType != GC_VALUE_INT ||
        !p->pValue)
        return false;
    color = colorOfIndex(*static_cast<const int*>(p->pValue));
    return true;
}

void CGridCtrlParaStyle::Paint(HDC dc) const {
    CGridCtrl::Paint(dc);
    // A group header spans the row in the header colour.
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int h = GetRowHeight(r);
        const _GC_PARAM* p = recordAt(r);
        if (p && p->pDesc->nParamType == GC_PARAM_HEADER) {
            const int w = GetColumnWidth(0) + GetColumnWidth(1);
            fillRect(dc, 0, y, w, h - 1, kHeaderFace);
            RECT text{4, y, w - 4, y + h - 1};
            DrawTextW(dc, GetItemText(r, 0), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        y += h;
    }
}

// ---------------------------------------------------------------- data exchange
void AFXAPI DDX_GridControl(CDataExchange* dx, int id, CGridCtrl& grid) {
    if (grid.m_hWnd) return;
    HWND ctl = dx->PrepareCtrl(id);
    wchar_t className[64] = {0};
    GetClassNameW(ctl, className, 64);
    if (_wcsicmp(className, GRIDCTRL_CLASSNAME) != 0 || !grid.SubclassWindow(ctl)) dx->Fail();
}
