// Grid controls: a table of text cells on a custom control of the window
// class "MFCGridCtrl", and two grids that show and edit values of the
// caller's through pointers: the list grid (one record per row, one value
// per column) and the property grid (one titled value per row, with group
// headers). Rows and columns count from 0, fixed ones included: in both
// grids row 0 is the header row, so records start at row 1.
//
// The dialog driver edits a cell with "@cell ID ROW COL TEXT", "@show" lists
// the cells and "@picture" draws them.
#pragma once

#include "host/mfc/afxwin.h"

#include <vector>

// The window class of the custom controls a grid takes over.
#define GRIDCTRL_CLASSNAME L"MFCGridCtrl"

class CGridCtrl : public CWnd {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl();
    ~CGridCtrl() override;

    // Registers the window class for the instance (null: every instance)
    // unless one of that name is known for it; TRUE when it is known after.
    static BOOL RegisterWindowClass(HINSTANCE instance);

    // Size. New cells are empty; fixed rows and columns (headers) are not
    // edited from outside.
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int columns);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int columns);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columnWidths.size()); }
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedColumns; }
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;

    // The text a cell shows. Grids that show bound values answer from the
    // value; SetItemText sets the text of a plain cell.
    virtual CString GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, LPCTSTR text);
    bool IsValidCell(int row, int column) const;

    // Widens every column to its widest text and sets every row to the text
    // height (never narrower than the width a column was given).
    void AutoSize();

    // An edit of one cell from outside: true when the cell took the text;
    // false with the reason otherwise. The plain grid stores the text.
    virtual bool EditCell(int row, int column, const CString& text, CString& error);

    // Every row's cells as one line: "[a, b] [c, d]".
    CString Describe() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Paints the cells on the device context, client origin at 0,0.
    virtual void Paint(HDC dc) const;
    // The colour swatch a cell shows beside or instead of its text; false
    // for a cell without one.
    virtual bool CellColor(int row, int column, COLORREF& color) const;
    // The one-cell-wide checks of an edit shared by the styles.
    bool CheckEditable(int row, int column, CString& error) const;

private:
    std::vector<std::vector<CString>> m_rows;
    std::vector<int> m_columnWidths;
    std::vector<int> m_rowHeights;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
};

// What a bound value is.
enum GC_VALUETYPE {
    GC_VALUE_INT = 0,     // int*
    GC_VALUE_REAL = 1,    // double*
    GC_VALUE_STRING = 2,  // CString*
};

// How a list-grid column shows and edits its values.
enum GC_CELLTYPE {
    GC_CELL_TEXT = 0,   // the value as text, typed in
    GC_CELL_COLOR = 1,  // a colour index (0..256) with its swatch; int values
    GC_CELL_LIST = 2,   // one of the column's items
};

// One column of a list grid.
struct _GC_COL {
    LPCWSTR lpszTitle;
    int nCellType;   // GC_CELLTYPE
    int nValueType;  // GC_VALUETYPE
    int nWidth;      // pixels
    // The items of a drop-down list column, separated by ","; null or empty
    // for other columns (a list column without items takes no edit).
    LPCWSTR lpszItems;
};

class CGridCtrlListStyle : public CGridCtrl {
    DECLARE_DYNAMIC(CGridCtrlListStyle)
public:
    // Sets the columns (header row 0 with their titles, no rows yet).
    BOOL Init(const _GC_COL* columns, int count);
    // Binds row `row` (from 1; rows in between are made empty) to the values
    // the pointers name, one per column in column order, of the column's
    // value type. The values must outlive the grid.
    BOOL InsertRow(void* const* values, int row);
    BOOL InsertRow(const CPtrArray& values, int row);

    CString GetItemText(int row, int column) const override;
    bool EditCell(int row, int column, const CString& text, CString& error) override;

protected:
    bool CellColor(int row, int column, COLORREF& color) const override;

private:
    // The value a cell is bound to; null for header and unbound cells.
    void* boundValue(int row, int column) const;
    std::vector<_GC_COL> m_columns;
    std::vector<std::vector<void*>> m_values;  // by row; empty for rows not bound
};

// Editors of a property-grid row.
enum GC_PARAMTYPE {
    GC_PARAM_TEXT = 0,    // typed text of the value type
    GC_PARAM_REAL = 1,    // a real number
    GC_PARAM_INT = 2,     // a whole number
    GC_PARAM_COLOR = 3,   // a colour index (0..256) with its swatch
    GC_PARAM_HEADER = 4,  // a group header: title only, not edited
    GC_PARAM_LIST = 5,    // one of the descriptor's items
};

// The constant description of a property-grid row.
struct _GC_PARAM_DESC {
    LPCWSTR lpszTitle;
    int nParamType;  // GC_PARAMTYPE
    int nValueType;  // GC_VALUETYPE of the bound value
    int bEditable;   // 0: shown, not edited
    int bVisible;    // 0: the row is left out
    LPCWSTR lpszItems;  // GC_PARAM_LIST: items separated by ","
    LPCWSTR lpszUnit;   // shown after the value; may be empty
    LPCWSTR lpszTip;    // shown by "@show" after the row; may be empty
};

// One property-grid row: the value it edits and its description.
struct _GC_PARAM {
    void* pValue;
    const _GC_PARAM_DESC* pDesc;
};

class CGridCtrlParaStyle : public CGridCtrl {
    DECLARE_DYNAMIC(CGridCtrlParaStyle)
public:
    // Header row 0, then one row per visible record in list order: column 0
    // the title, column 1 the value. The records must outlive the grid.
    BOOL Init(const CPtrArray& params, int titleWidth, int valueWidth);
    BOOL Init(const _GC_PARAM* const* params, int count, int titleWidth, int valueWidth);

    CString GetItemText(int row, int column) const override;
    bool EditCell(int row, int column, const CString& text, CString& error) override;

protected:
    bool CellColor(int row, int column, COLORREF& color) const override;
    void Paint(HDC dc) const override;

private:
    const _GC_PARAM* recordAt(int row) const;
    std::vector<const _GC_PARAM*> m_params;  // by row - 1
};

// Binds the grid to the dialog's custom control of that id (once; later
// exchanges leave it bound). A control of another window class fails the
// exchange.
void AFXAPI DDX_GridControl(CDataExchange* dx, int id, CGridCtrl& grid);
