// The picture chooser dialog, its owner-drawn picture buttons and the
// device-independent-bitmap functions they load and draw pictures with.
#include "kor02/tools/dlgchooser.h"

#include "kor02/resources/dlgpropsids.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

// Shows bitmap files page by page on owner-drawn buttons and hands back the item that was
// double-clicked. ShowPage gives each button an item or marks it empty; the button loads its
// bitmap when first drawn and keeps it until ReleasePicture runs, on the next ShowPage or in the
// destructor. A loaded bitmap is one global block of header, colour table and pixels, and the
// bitmap functions find each part by its offset. The dialog deletes the items in its destructor,
// so a caller must read m_pChosen while the dialog still exists.
const int kChooserSlotIds[CDlgFScreenTypeLib::kSlots] = {1045, 12014, 1048, 1049, 1050, 1051, 1024, 1055,
                                                         1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063};

namespace {

constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr COLORREF kHighlightColor = RGB(0x14, 0x14, 0x50);
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

// A packed bitmap starts with the size of its own header, which is how the functions here tell an
// info header (40 bytes) from a core header (12). The memcpy keeps the read independent of
// alignment.
DWORD HeaderSize(const BYTE* dib) {
    DWORD size = 0;
    std::memcpy(&size, dib, sizeof size);
    return size;
}
BITMAPINFOHEADER InfoHeader(const BYTE* dib) {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof header);
    return header;
}
BITMAPCOREHEADER CoreHeader(const BYTE* dib) {
    BITMAPCOREHEADER header{};
    std::memcpy(&header, dib, sizeof header);
    return header;
}

// True when the file name (not a folder of the path) ends in ".BMP",
// compared without regard to case.
bool IsBitmapFileName(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    // The search starts at the name, so a dot in a folder does not count: "C:\a.bmp\pic" leaves
    // "pic", which has no dot.
    const wchar_t* dot = std::wcsrchr(name, L'.');
    if (!dot) return false;
    const wchar_t* want = L".BMP";
    for (; *dot && *want; ++dot, ++want)
        if (static_cast<wchar_t>(std::towupper(*dot)) != *want) return false;
    // Both texts must end together: ".BM" stops with P still wanted and ".BMPX" stops with X left
    // over, so both are refused.
    return *dot == 0 && *want == 0;
}

// Locks a global block for the length of a scope.
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL memory) : m_memory(memory), m_bytes(static_cast<BYTE*>(GlobalLock(memory))) {}
    // Unlocks only what was locked, so the lock count stays balanced when GlobalLock fails. In
    // that case bytes() is null, and users of the scope have to test it.
    ~GlobalLockScope() {
        if (m_bytes) GlobalUnlock(m_memory);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    const BYTE* bytes() const { return m_bytes; }

private:
    HGLOBAL m_memory;
    BYTE* m_bytes;
};

}  // namespace

// ---------------------------------------------------------------- bitmaps
HGLOBAL LoadBmpFile(CFile& file) {
    BITMAPFILEHEADER header{};
    // The file must be positioned at its start. 0x4D42 is "BM" read as a little-endian word.
    if (file.Read(&header, sizeof header) != sizeof header || header.bfType != 0x4D42) return nullptr;
    const ULONGLONG length = file.GetLength();
    if (length < sizeof header) return nullptr;
    // The block is as long as the whole file although the 14-byte file header is not stored in it,
    // so its last 14 bytes stay zero.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(length));
    if (!memory) return nullptr;
    const UINT rest = static_cast<UINT>(length - sizeof header);
    void* bytes = GlobalLock(memory);
    const UINT read = bytes ? file.Read(bytes, rest) : 0;
    // The packed bitmap must at least hold its own header, so that the
    // functions below never read past the block.
    DWORD headerSize = 0;
    if (bytes && rest >= sizeof headerSize) std::memcpy(&headerSize, bytes, sizeof headerSize);
    const bool knownHeader = headerSize == kInfoHeaderSize || headerSize == sizeof(BITMAPCOREHEADER);
    if (bytes) GlobalUnlock(memory);
    // A file of 30 bytes leaves 16 after the file header: enough for a core header of 12, too few
    // for an info header of 40. On any failure the block is freed here, already unlocked, because
    // the caller gets only null.
    if (!bytes || read != rest || !knownHeader || rest < headerSize) {
        GlobalFree(memory);
        return nullptr;
    }
    return memory;
}

int GetDibWidth(const BYTE* dib) {
    return HeaderSize(dib) == kInfoHeaderSize ? InfoHeader(dib).biWidth : CoreHeader(dib).bcWidth;
}

int GetDibHeight(const BYTE* dib) {
    return HeaderSize(dib) == kInfoHeaderSize ? InfoHeader(dib).biHeight : CoreHeader(dib).bcHeight;
}

WORD GetDibColorCount(const BYTE* dib) {
    WORD bits = 0;
    if (HeaderSize(dib) == kInfoHeaderSize) {
        const BITMAPINFOHEADER info = InfoHeader(dib);
        // A stated colour count wins over the bit depth: an 8-bit bitmap with biClrUsed 16 has 16
        // entries, not 256.
        if (info.biClrUsed != 0) return static_cast<WORD>(info.biClrUsed);
        bits = info.biBitCount;
    } else {
        bits = CoreHeader(dib).bcBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

DWORD GetDibColorTableSize(const BYTE* dib) {
    // Entries take 4 bytes after an info header and 3 after a core header, so 256 colours need
    // 1024 or 768 bytes.
    return GetDibColorCount(dib) * (HeaderSize(dib) == kInfoHeaderSize ? sizeof(RGBQUAD) : sizeof(RGBTRIPLE));
}

// For an 8-bit info bitmap with biClrUsed 0 the pixels start at 40 + 1024 = 1064.
const BYTE* GetDibPixels(const BYTE* dib) { return dib + HeaderSize(dib) + GetDibColorTableSize(dib); }

BOOL MakeDibPalette(HGLOBAL dib, CPalette* palette) {
    if (!dib || !palette) return FALSE;
    GlobalLockScope lock(dib);
    const BYTE* bytes = lock.bytes();
    if (!bytes) return FALSE;
    const WORD count = GetDibColorCount(bytes);
    // Past this test count is at least 1, which the count - 1 in the block size below relies on.
    if (count == 0) return FALSE;
    // A colour table that runs past the picture's memory makes no palette.
    if (HeaderSize(bytes) + GetDibColorTableSize(bytes) > korGlobalBytesFrom(bytes)) return FALSE;
    const bool info = HeaderSize(bytes) == kInfoHeaderSize;
    const BYTE* table = bytes + HeaderSize(bytes);
    // LOGPALETTE holds one entry; the others follow it in the same block.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = count;
    // The file stores blue first and a palette entry red first, so the colours are copied member
    // by member rather than as a block.
    for (WORD i = 0; i < count; ++i) {
        PALETTEENTRY& entry = logical->palPalEntry[i];
        if (info) {
            RGBQUAD colour{};
            std::memcpy(&colour, table + i * sizeof(RGBQUAD), sizeof colour);
            entry = PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 0};
        } else {
            RGBTRIPLE colour{};
            std::memcpy(&colour, table + i * sizeof(RGBTRIPLE), sizeof colour);
            entry = PALETTEENTRY{colour.rgbtRed, colour.rgbtGreen, colour.rgbtBlue, 0};
        }
    }
    return palette->CreatePalette(logical);
}

void DrawDib(CDC* dc, const CRect& dest, HGLOBAL dib, const CRect& src, CPalette* palette) {
    if (!dc || !dib) return;
    // The lock is held until the function returns, because info and pixels point into the block
    // while it is drawn.
    GlobalLockScope lock(dib);
    const BYTE* bytes = lock.bytes();
    if (!bytes) return;
    CPalette* previous = palette ? dc->SelectPalette(palette, TRUE) : nullptr;
    dc->SetStretchBltMode(COLORONCOLOR);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
    const BYTE* pixels = GetDibPixels(bytes);
    if (dest.Width() == src.Width() && dest.Height() == src.Height()) {
        const int height = GetDibHeight(bytes);
        // The source y is counted from the bottom row of a bottom-up bitmap: with height 100 and
        // src.bottom 60 the copy starts 40 rows up.
        SetDIBitsToDevice(*dc, dest.left, dest.top, static_cast<DWORD>(dest.Width()), static_cast<DWORD>(dest.Height()),
                          src.left, height - src.bottom, 0, static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
    } else {
        StretchDIBits(*dc, dest.left, dest.top, dest.Width(), dest.Height(), src.left, src.top, src.Width(),
                      src.Height(), pixels, info, DIB_RGB_COLORS, SRCCOPY);
    }
    // The caller's palette must not stay selected in the device context, since its button deletes
    // it later.
    if (previous) dc->SelectPalette(previous, TRUE);
}

// ---------------------------------------------------------------- items
bool ChooserItem::SetPicturePath(const wchar_t* path) {
    const size_t length = path ? std::wcslen(path) : 0;
    // The terminator needs a place too, so with _MAX_PATH at 260 the longest path that fits has
    // 259 characters. A null path counts as empty and gives true.
    if (length >= _MAX_PATH) {
        m_szPicturePath[0] = 0;
        return false;
    }
    if (length) std::wmemcpy(m_szPicturePath, path, length);
    m_szPicturePath[length] = 0;
    return true;
}

// ---------------------------------------------------------------- picture buttons
BEGIN_MESSAGE_MAP(CPictureButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CPictureButton::OnClicked)
    ON_CONTROL_REFLECT(BN_DOUBLECLICKED, &CPictureButton::OnDoubleClicked)
END_MESSAGE_MAP()

CPictureButton::~CPictureButton() { ReleasePicture(); }

// Runs while DDX_Control attaches the button. Setting the style here makes Windows ask for
// DrawItem whatever style the dialog template gave the button.
void CPictureButton::PreSubclassWindow() {
    ::SendMessageW(m_hWnd, BM_SETSTYLE, BS_OWNERDRAW, FALSE);
    CButton::PreSubclassWindow();
}

// Resetting both members makes a second call harmless, and the null m_hPicture is what tells
// DrawItem to load again.
void CPictureButton::ReleasePicture() {
    if (m_hPicture) GlobalFree(m_hPicture);
    m_hPicture = nullptr;
    delete m_pPalette;
    m_pPalette = nullptr;
}

// DrawItem calls this only with an item set and no picture held. Every failure leaves m_hPicture
// null, so the next redraw tries again.
void CPictureButton::LoadPicture() {
    if (!IsBitmapFileName(m_pItem->m_szPicturePath)) return;
    CFile file;
    if (!file.Open(m_pItem->m_szPicturePath, CFile::modeRead | CFile::shareDenyWrite)) return;
    m_hPicture = LoadBmpFile(file);
    file.Close();
    if (!m_hPicture) return;
    m_pPalette = new CPalette;
    // A bitmap without a colour table, such as a 24-bit one, keeps its picture and is drawn with
    // no palette.
    if (!MakeDibPalette(m_hPicture, m_pPalette)) {
        delete m_pPalette;
        m_pPalette = nullptr;
    }
}

void CPictureButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    // An empty slot paints nothing, not even the edge, while a slot whose picture cannot be loaded
    // still gets its frame.
    if (m_bEmpty || !dis) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->DrawEdge(&client, EDGE_RAISED, BF_RECT);
    if (!m_pItem) return;
    // The fill must come before the picture. It is inset by 2 and the picture by 5 at the sides,
    // so the highlight shows as a strip 3 pixels wide to the left and right.
    if (m_bHighlight && m_bHighlightEnabled) {
        CRect inner = client;
        inner.DeflateRect(2, 2);
        CBrush brush(kHighlightColor);
        dc->FillRect(&inner, &brush);
    }
    if (!m_hPicture) LoadPicture();
    if (!m_hPicture) return;
    CRect dest = client;
    dest.DeflateRect(5, 2);
    CRect src;
    {
        GlobalLockScope lock(m_hPicture);
        if (!lock.bytes()) return;
        src.SetRect(0, 0, GetDibWidth(lock.bytes()), GetDibHeight(lock.bytes()));
    }
    DrawDib(dc, dest, m_hPicture, src, m_pPalette);
}

void CPictureButton::SetHighlight(int highlight) {
    // Skipping an unchanged state means a click repaints only the buttons whose highlight changes.
    if (highlight == m_bHighlight) return;
    m_bHighlight = highlight;
    RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CPictureButton::OnClicked() {
    if (!m_pOwner) return;
    for (int i = 0; i < m_pOwner->m_arrButtons.GetSize(); ++i) m_pOwner->m_arrButtons[i]->SetHighlight(0);
    SetHighlight(1);
}

void CPictureButton::OnDoubleClicked() {
    if (!m_pOwner) return;
    // The item is stored before the dialog ends, since the caller reads it after DoModal. A single
    // click only moves the highlight and leaves m_pChosen as it was.
    m_pOwner->m_pChosen = m_pItem;
    m_pOwner->EndDialog(IDOK);
}

// ---------------------------------------------------------------- the dialog
IMPLEMENT_DYNAMIC(CDlgFScreenTypeLib, CKorDialog)

BEGIN_MESSAGE_MAP(CDlgFScreenTypeLib, CKorDialog)
    ON_BN_CLICKED(IDC_CHOOSER_PREV, &CDlgFScreenTypeLib::OnPrevPage)
    ON_BN_CLICKED(IDC_CHOOSER_NEXT, &CDlgFScreenTypeLib::OnNextPage)
    ON_BN_CLICKED(IDC_CHOOSER_HELP, &CDlgFScreenTypeLib::OnHelpButton)
END_MESSAGE_MAP()

CDlgFScreenTypeLib::CDlgFScreenTypeLib(CWnd* parent) : CKorDialog(IDD_PICTURE_CHOOSER, parent) {
    m_arrButtons.SetSize(0, 8);
    m_arrItems.SetSize(0, 8);
    // The array holds pointers to the dialog's own member buttons, so it must never delete them.
    // The owner pointer lets a button reach its neighbours and end the dialog.
    for (CPictureButton& button : m_buttons) {
        button.m_pOwner = this;
        m_arrButtons.Add(&button);
    }
}

CDlgFScreenTypeLib::~CDlgFScreenTypeLib() {
    for (int i = 0; i < m_arrItems.GetSize(); ++i) delete m_arrItems[i];
    m_arrItems.RemoveAll();
    m_arrButtons.RemoveAll();
}

void CDlgFScreenTypeLib::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    for (int slot = 0; slot < kSlots; ++slot) DDX_Control(dx, kChooserSlotIds[slot], m_buttons[slot]);
}

BOOL CDlgFScreenTypeLib::OnInitDialog() {
    // The base call comes first because ShowPage enables and redraws buttons that must already be
    // attached to their windows.
    CKorDialog::OnInitDialog();
    ShowPage(m_arrItems);
    return TRUE;
}

void CDlgFScreenTypeLib::ShowPage(CArray<ChooserItem*, ChooserItem*>& items) {
    const int count = static_cast<int>(items.GetSize());
    // With 20 items, page 0 enables Next because 16 < 20, and page 1 disables it because 32 is
    // not; page 1 shows items 16 to 19 in slots 0 to 3.
    GetDlgItem(IDC_CHOOSER_NEXT)->EnableWindow((m_nPage + 1) * kSlots < count);
    GetDlgItem(IDC_CHOOSER_PREV)->EnableWindow(m_nPage != 0);
    for (int slot = 0; slot < m_arrButtons.GetSize(); ++slot) {
        CPictureButton* button = m_arrButtons[slot];
        button->m_bEmpty = 1;
        button->m_pItem = nullptr;
        button->m_bHighlight = 0;
        // Without this, DrawItem would find the previous page's picture still loaded and draw it
        // for the new item.
        button->ReleasePicture();
        button->EnableWindow(FALSE);
    }
    for (int index = m_nPage * kSlots; index < (m_nPage + 1) * kSlots && index < count; ++index) {
        CPictureButton* button = m_arrButtons[index - m_nPage * kSlots];
        button->m_pItem = items[index];
        button->m_bEmpty = 0;
        button->EnableWindow(TRUE);
    }
    for (int slot = 0; slot < m_arrButtons.GetSize(); ++slot) m_arrButtons[slot]->RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CDlgFScreenTypeLib::OnPrevPage() {
    // No range check is needed here or in OnNextPage as long as ShowPage disables the button that
    // would leave the valid pages.
    --m_nPage;
    ShowPage(m_arrItems);
}

void CDlgFScreenTypeLib::OnNextPage() {
    ++m_nPage;
    ShowPage(m_arrItems);
}

// The chooser has no help topic of its own.
void CDlgFScreenTypeLib::OnHelpButton() {}
