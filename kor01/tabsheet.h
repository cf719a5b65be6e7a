// The tab sheet: a tab control that owns the pages shown under its tabs.
// Each page is a child dialog made when it is added, so data exchange
// reaches pages the user never opened; choosing a tab (the dialog driver's
// "@tab ID INDEX") shows that page and hides the others.
#pragma once

#include "host/mfc/afxwin.h"

#include <vector>

class CTabSheet : public CTabCtrl {
    DECLARE_DYNAMIC(CTabSheet)
    DECLARE_MESSAGE_MAP()
public:
    CTabSheet() = default;
    ~CTabSheet() override = default;

    // Makes the page from its dialog template as a hidden child of the tab
    // control, in the page area, and adds its tab; the tab's index, or -1
    // when the sheet is not bound yet or the page could not be made.
    int AddPage(LPCTSTR title, CDialog* page, UINT dialogId);
    // Shows the first page and selects its tab.
    void Show();
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CDialog* GetPage(int index) const;
    // The index of the page shown, -1 when none is.
    int GetCurPage() const { return m_shown; }
    // Shows the page of that tab and selects the tab.
    BOOL SetCurPage(int index);

protected:
    afx_msg void OnSelChange(NMHDR* hdr, LRESULT* result);

private:
    std::vector<CDialog*> m_pages;  // not owned
    int m_shown = -1;
};
