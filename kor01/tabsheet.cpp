// The tab sheet's pages: made at AddPage, placed in the page area of the
// tab control, one shown at a time.
#include "kor01/tabsheet.h"

// Keeps a list of dialogs in step with the tabs of the control, so that one index names both a tab
// and its page. Pages are added hidden; a call from code and the user's choice of a tab both end
// in SetCurPage, which does the showing and records the index.
IMPLEMENT_DYNAMIC(CTabSheet, CTabCtrl)

BEGIN_MESSAGE_MAP(CTabSheet, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, &CTabSheet::OnSelChange)
END_MESSAGE_MAP()

int CTabSheet::AddPage(LPCTSTR title, CDialog* page, UINT dialogId) {
    if (!m_hWnd || !page) return -1;
    if (!page->m_hWnd && !page->Create(dialogId, this)) return -1;
    CRect area;
    GetClientRect(area);
    AdjustRect(FALSE, area);
    page->MoveWindow(area.left, area.top, area.Width(), area.Height(), FALSE);
    page->ShowWindow(SW_HIDE);
    const int index = static_cast<int>(InsertItem(GetItemCount(), title ? title : L""));
    if (index < 0) return -1;
    // Inserting at the index the control returned keeps m_pages aligned with the tabs.
    m_pages.insert(m_pages.begin() + index, page);
    return index;
}

void CTabSheet::Show() { SetCurPage(0); }

CDialog* CTabSheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

BOOL CTabSheet::SetCurPage(int index) {
    // An index out of range returns before the selection or the visible page has changed.
    CDialog* page = GetPage(index);
    if (!page) return FALSE;
    if (GetCurSel() != index) SetCurSel(index);
    for (CDialog* other : m_pages)
        if (other != page && other->m_hWnd) other->ShowWindow(SW_HIDE);
    if (page->m_hWnd) page->ShowWindow(SW_SHOW);
    m_shown = index;
    return TRUE;
}

void CTabSheet::OnSelChange(NMHDR*, LRESULT* result) {
    SetCurPage(GetCurSel());
    if (result) *result = 0;
}
