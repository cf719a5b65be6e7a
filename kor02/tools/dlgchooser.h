// The picture chooser: a modal dialog showing the caller's pictures sixteen
// to a page on owner-drawn buttons; double-clicking one chooses it. The
// pictures are Windows bitmap files, loaded on first display by the small
// set of device-independent-bitmap functions below.
#pragma once

#include "kor02/shell/kordialog.h"

class CDlgFScreenTypeLib;

// One picture of the chooser, made by the caller and owned (and deleted)
// by the dialog.
struct ChooserItem {
    wchar_t m_szPicturePath[_MAX_PATH] = {};  // full path, zero-terminated
    const void* m_pRow = nullptr;             // the caller's table row; the dialog never reads it

    // Copies the path; a path that does not fit leaves the path empty (the
    // picture then shows as an empty frame) and gives false.
    bool SetPicturePath(const wchar_t* path);
};

class CPictureButton : public CButton {
public:
    CPictureButton() = default;
    ~CPictureButton() override;

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void SetHighlight(int highlight);
    // Frees the loaded picture and deletes its palette.
    void ReleasePicture();

    CDlgFScreenTypeLib* m_pOwner = nullptr;
    ChooserItem* m_pItem = nullptr;
    CPalette* m_pPalette = nullptr;
    HGLOBAL m_hPicture = nullptr;
    int m_bEmpty = 1;
    int m_bHighlightEnabled = 1;
    int m_bHighlight = 0;

protected:
    afx_msg void OnClicked();
    afx_msg void OnDoubleClicked();
    DECLARE_MESSAGE_MAP()

private:
    void LoadPicture();
};

class CDlgFScreenTypeLib : public CKorDialog {
    DECLARE_DYNAMIC(CDlgFScreenTypeLib)
public:
    static constexpr int kSlots = 16;

    explicit CDlgFScreenTypeLib(CWnd* parent = nullptr);
    ~CDlgFScreenTypeLib() override;

    // Shows the current page of the items on the buttons.
    void ShowPage(CArray<ChooserItem*, ChooserItem*>& items);

    CPictureButton m_buttons[kSlots];
    CArray<CPictureButton*, CPictureButton*> m_arrButtons;  // in slot order
    CArray<ChooserItem*, ChooserItem*> m_arrItems;          // in the caller's order
    ChooserItem* m_pChosen = nullptr;
    int m_nPage = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPrevPage();
    afx_msg void OnNextPage();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()
};

// The template ids of the sixteen picture buttons, in slot order.
extern const int kChooserSlotIds[CDlgFScreenTypeLib::kSlots];

// Reads a bitmap file (14-byte file header "BM", then the packed bitmap)
// into new moveable global memory; null when it is no bitmap file, is
// shorter than it says or holds no whole info or core header.
HGLOBAL LoadBmpFile(CFile& file);
// The packed bitmap's width, height, number of colour-table entries, the
// size of its colour table in bytes and its pixels.
int GetDibWidth(const BYTE* dib);
int GetDibHeight(const BYTE* dib);
WORD GetDibColorCount(const BYTE* dib);
DWORD GetDibColorTableSize(const BYTE* dib);
const BYTE* GetDibPixels(const BYTE* dib);
// A palette of the bitmap's colour table attached to palette; 0 when the
// bitmap has no colour table.
BOOL MakeDibPalette(HGLOBAL dib, CPalette* palette);
// Draws the source rectangle of the bitmap onto the destination, stretched
// when the sizes differ.
void DrawDib(CDC* dc, const CRect& dest, HGLOBAL dib, const CRect& src, CPalette* palette);
