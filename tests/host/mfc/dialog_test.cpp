// Tests of the dialog runtime: a test dialog defined as data, with one
// control of each kind, shown by a command and driven by script lines
// through the editor, as a korcad script drives the plug-in's dialogs.
//
// The picture test compares "@picture" of the test dialog with
// tests/host/mfc/golden/testdialog.png. After a deliberate change of the
// look, regenerate it with
//   KOR_UPDATE_GOLDEN=1 ./build/bin/mfc_tests --gtest_filter='*Picture*'
// and look at the new file before keeping it.
#include "host/mfc/afxwin.h"

#include "host/db/database.h"
#include "host/ed/aced.h"
#include "host/ed/eddoc.h"
#include "tests/host/render/picture.h"
#include "tests/support/korhosttest.h"

#include <functional>
#include <initializer_list>
#include <map>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- resources
enum {
    // The script lines in the tests name controls and dialogs by number, as in "@set 1001", so a
    // change here must be made in those strings too.
    kTestDialog = 100,
    kHiddenCancelDialog = 101,
    kSecondModuleDialog = 102,
    kSwatchBitmap = 300,
    kName = 1001,
    kCount = 1002,
    kRatio = 1003,
    kEnable = 1004,
    kModeA = 1005,
    kModeB = 1006,
    kModeC = 1007,
    kKind = 1008,
    kCity = 1009,
    kList = 1010,
    kTabs = 1011,
    kSwatch = 1012,
    kApply = 1013,
    kWell = 1014,
    kPicture = 1015,
    kLeft = 1016,
    kRight = 1017,
    kClose = 1020,
    kGrid = 1018,
};

// Styles shared by the controls that can be seen. The hidden Cancel button below leaves this out
// and spells its styles so that WS_VISIBLE is missing.
constexpr DWORD kVisible = WS_VISIBLE | WS_CHILD;

// The order of the rows matters. A radio group runs from a button with WS_GROUP to the next
// control that has it: 1005 to 1007 form one group, 1016 and 1017 the second, and WS_GROUP on the
// first combo box ends that one. Labels and the frame have id -1, as nothing looks them up. A
// control added between the radio buttons could split or join groups.
const KorDlgItemTemplate kTestItems[] = {
    {L"Static", L"名称:", -1, kVisible | SS_LEFT, 7, 9, 30, 8, 0},
    {L"Edit", L"", kName, kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 70, 12, 0},
    {L"Static", L"数量:", -1, kVisible | SS_LEFT, 7, 25, 30, 8, 0},
    {L"Edit", L"", kCount, kVisible | WS_BORDER | WS_TABSTOP, 40, 23, 40, 12, 0},
    {L"Static", L"比例:", -1, kVisible | SS_LEFT, 7, 41, 30, 8, 0},
    {L"Edit", L"", kRatio, kVisible | WS_BORDER | WS_TABSTOP, 40, 39, 40, 12, 0},
    {L"Button", L"启用", kEnable, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 56, 50, 10, 0},
    {L"Button", L"模式", -1, kVisible | BS_GROUPBOX, 118, 2, 75, 52, 0},
    {L"Button", L"甲", kModeA, kVisible | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 124, 13, 40, 10, 0},
    {L"Button", L"乙", kModeB, kVisible | BS_AUTORADIOBUTTON, 124, 25, 40, 10, 0},
    {L"Button", L"丙", kModeC, kVisible | BS_AUTORADIOBUTTON, 124, 37, 40, 10, 0},
    {L"Button", L"左", kLeft, kVisible | WS_GROUP | BS_AUTORADIOBUTTON, 60, 56, 25, 10, 0},
    {L"Button", L"右", kRight, kVisible | BS_AUTORADIOBUTTON, 88, 56, 25, 10, 0},
    {L"ComboBox", L"", kKind, kVisible | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 70, 70, 60, 0},
    {L"ComboBox", L"", kCity, kVisible | WS_TABSTOP | CBS_DROPDOWN, 84, 70, 60, 60, 0},
    {L"ListBox", L"", kList, kVisible | WS_BORDER | LBS_NOTIFY, 150, 58, 43, 34, 0},
    {L"SysTabControl32", L"", kTabs, kVisible | TCS_TABS, 7, 88, 100, 30, 0},
    {L"Button", L"", kSwatch, kVisible | BS_OWNERDRAW, 112, 96, 30, 14, 0},
    {L"Button", L"应用", kApply, kVisible | WS_TABSTOP | BS_PUSHBUTTON, 150, 96, 43, 14, 0},
    {L"Static", MAKEINTRESOURCEW(kSwatchBitmap), kPicture, kVisible | SS_BITMAP, 7, 124, 16, 16, 0},
    {L"KorTestWell", L"", kWell, kVisible | WS_BORDER, 30, 122, 60, 20, 0},
    {L"KorTestPlain", L"", kGrid, kVisible | WS_TABSTOP, 112, 112, 81, 13, 0},
    {L"Button", L"确定", IDOK, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 96, 128, 45, 14, 0},
    {L"Button", L"取消", IDCANCEL, kVisible | WS_TABSTOP | BS_PUSHBUTTON, 148, 128, 45, 14, 0},
};
// The size of 200 x 148 and the 9-point font decide the pixel size that the picture test works
// out, so they have to change together with that test and its reference picture.
const KorDlgTemplate kTestTemplate = {kTestDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                      L"测试对话框", L"宋体", 9, 0, 0, 200, 148, kTestItems,
                                      static_cast<int>(std::size(kTestItems))};

// A box whose Cancel button is hidden and disabled, as on the settings pages.
const KorDlgItemTemplate kHiddenCancelItems[] = {
    {L"Edit", L"", kName, kVisible | WS_BORDER | WS_TABSTOP, 7, 7, 80, 12, 0},
    {L"Button", L"关闭", kClose, kVisible | BS_PUSHBUTTON, 7, 24, 40, 14, 0},
    {L"Button", L"确定", IDOK, kVisible | BS_DEFPUSHBUTTON, 50, 24, 40, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, 93, 24, 40, 14, 0},
};
const KorDlgTemplate kHiddenCancelTemplate = {
    kHiddenCancelDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, L"无取消", L"宋体", 9, 0, 0, 140, 44,
    kHiddenCancelItems, static_cast<int>(std::size(kHiddenCancelItems))};

const KorDlgItemTemplate kSecondItems[] = {
    {L"Button", L"确定", IDOK, kVisible | BS_DEFPUSHBUTTON, 7, 7, 40, 14, 0},
};
// The item count is written by hand here and must follow the array above.
const KorDlgTemplate kSecondTemplate = {kSecondModuleDialog, WS_POPUP | WS_CAPTION | DS_MODALFRAME, L"第二模块",
                                        L"宋体", 9, 0, 0, 60, 28, kSecondItems, 1};

// A 16 x 16 bitmap at 24 bits: a blue square on yellow.
std::vector<BYTE> swatchDib() {
    // A 40-byte header is followed by the pixels, three bytes each. A row takes 48 bytes, already
    // a multiple of four, so the rows need no padding; another width could need it.
    std::vector<BYTE> dib(40 + 16 * 16 * 3, 0);
    // Writes the value with its low byte first, as the bitmap format wants: 40 becomes 28 00 00 00
    // in hexadecimal.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    // Header size, width and height. A positive height means that the bottom row is stored first,
    // which makes no difference here because the pattern is the same upside down.
    put32(0, 40);
    put32(4, 16);
    put32(8, 16);
    // Planes and bits per pixel are 16-bit fields. Only their low bytes are set, as the vector
    // starts out filled with zeros.
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            BYTE* p = &dib[40 + (y * 16 + x) * 3];
            // Columns and rows 4 to 11 are inside, which gives an 8 x 8 square with a rim of four
            // pixels on each side.
            const bool inner = x >= 4 && x < 12 && y >= 4 && y < 12;
            p[0] = inner ? 200 : 0;    // blue
            p[1] = inner ? 60 : 210;   // green
            p[2] = inner ? 20 : 250;   // red
        }
    return dib;
}
// This must stay above the two image tables: they store its data pointer and size while they are
// initialized, and objects in one source file are initialized from top to bottom. The vector must
// not change afterwards, or those pointers would dangle.
const std::vector<BYTE> kSwatchDib = swatchDib();
const KorImageResource kBitmaps[] = {{kSwatchBitmap, nullptr, kSwatchDib.data(), kSwatchDib.size()}};
// The same pixels under a name and not an id, so the lookup by name can be tested and told apart
// from the lookup by number in the first module.
const KorImageResource kSecondBitmaps[] = {{0, L"SWATCH", kSwatchDib.data(), kSwatchDib.size()}};
const KorDlgTemplate* const kTestDialogs[] = {&kTestTemplate, &kHiddenCancelTemplate};
// The numbers after the pointers are the lengths of the arrays and must be kept in step with them.
const KorModuleResources kTestResources = {kTestDialogs, 2, kBitmaps, 1, nullptr, 0};
const KorDlgTemplate* const kSecondDialogs[] = {&kSecondTemplate};
const KorModuleResources kSecondResources = {kSecondDialogs, 1, kSecondBitmaps, 1, nullptr, 0};

// The instance of a second module: any address that no loaded object holds.
char g_secondModuleAnchor;
// Only the address counts: it differs from the handle of the test program, so the two sets of
// resources can be registered side by side.
HINSTANCE secondInstance() { return reinterpret_cast<HINSTANCE>(&g_secondModuleAnchor); }
HINSTANCE testInstance() { return korInstanceOf(&kTestTemplate); }

// ---------------------------------------------------------------- a custom control
// A control library's window class, registered for the library's own
// instance as a global class: it takes cells, describes itself and paints.
char g_libraryAnchor;
// Kept outside any window so that a test can still read the cells after the dialog has closed. It
// outlives a test too, so SetUp empties it.
std::map<std::pair<int, int>, std::wstring> g_wellCells;

// The two private messages pass a pointer in lParam: a cell edit to read and, on refusal, to fill
// with a reason, or a string to write the description to. The pointer is used only during the
// call. TRUE means the message was handled and FALSE that the cell was refused.
LRESULT wellProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KOR_SETCELL: {
        auto* edit = reinterpret_cast<KorCellEdit*>(lParam);
        if (edit->row < 0 || edit->col < 0) {
            // This text comes out in the script's error message, where the test looks for "no cell
            // -1,0".
            edit->error = L"no cell " + std::to_wstring(edit->row) + L"," + std::to_wstring(edit->col);
            return FALSE;
        }
        g_wellCells[{edit->row, edit->col}] = edit->text;
        return TRUE;
    }
    // The text appears after the equals sign in the output of @show, as in "1014 KorTestWell = 2
    // cells". Writing the same cell twice counts once, as the map is keyed by row and column.
    case WM_KOR_DESCRIBE:
        *reinterpret_cast<std::wstring*>(lParam) = std::to_wstring(g_wellCells.size()) + L" cells";
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted. Without this pair the area would stay invalid
        // and WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        // The picture test samples a pixel inside this box, so its place and colour are part of
        // that check.
        RECT box{2, 2, 40, 28};
        HBRUSH green = CreateSolidBrush(RGB(40, 170, 60));
        FillRect(dc, &box, green);
        DeleteObject(green);
        RECT label{42, 0, ps.rcPaint.right, ps.rcPaint.bottom};
        SetTextColor(dc, RGB(0, 0, 160));
        DrawTextW(dc, L"表格", -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// A control library's class whose window procedure is the default one (as
// the grid's "MFCGridCtrl"); the library's CWnd takes the window over by
// data exchange and answers through its message map.
class CTestGrid : public CWnd {
public:
    // Keyed by row and then column, so the description lists the cells in that order, whatever
    // order they were entered in.
    std::map<std::pair<int, int>, std::wstring> cells;
    int paints = 0;

    afx_msg void OnPaint() {
        ++paints;
        // The constructor begins the painting and the destructor ends it, so the object has to
        // live until the last drawing call.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        // Fills the left third of the control. The picture test takes its sample there, clear of
        // the text that starts two pixels further right.
        dc.FillSolidRect(0, 0, client.Width() / 3, client.Height(), RGB(250, 200, 40));
        dc.SetTextColor(RGB(120, 0, 0));
        CRect text(client.Width() / 3 + 2, 0, client.right, client.bottom);
        CString shown;
        shown.Format(L"%d 格", static_cast<int>(cells.size()));
        dc.DrawText(shown, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    // Unlike the well above, this control does not check the indices but insists on a text, so
    // each control has a refusal of its own for the tests to recognize.
    afx_msg LRESULT OnSetCell(WPARAM, LPARAM lParam) {
        auto* edit = reinterpret_cast<KorCellEdit*>(lParam);
        if (edit->text.empty()) {
            edit->error = L"cell " + std::to_wstring(edit->row) + L"," + std::to_wstring(edit->col) + L" needs a value";
            return FALSE;
        }
        cells[{edit->row, edit->col}] = edit->text;
        return TRUE;
    }
    afx_msg LRESULT OnDescribe(WPARAM, LPARAM lParam) {
        // Appends each cell as [row,col]text with nothing between them: cell 2,1 holding -70.5
        // reads "[2,1]-70.5".
        std::wstring& out = *reinterpret_cast<std::wstring*>(lParam);
        for (const auto& [at, text] : cells)
            out += L"[" + std::to_wstring(at.first) + L"," + std::to_wstring(at.second) + L"]" + text;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
// These entries are reached only after data exchange has attached a CTestGrid to the window. Until
// then the window class answers with the default procedure and knows nothing of cells.
BEGIN_MESSAGE_MAP(CTestGrid, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_KOR_SETCELL, &CTestGrid::OnSetCell)
    ON_MESSAGE(WM_KOR_DESCRIBE, &CTestGrid::OnDescribe)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- the test dialog
// An owner-drawn button that takes its own clicks (reflected) and leaves
// its double-clicks to the dialog.
class CSwatchButton : public CButton {
public:
    // Set by the hook that runs when data exchange attaches this object to the button's window, so
    // it proves that the attachment took place.
    bool presubclassed = false;
    int draws = 0;
    int clicks = 0;
    void PreSubclassWindow() override { presubclassed = true; }
    // An owner-drawn button sends its draw request to its parent, and the framework passes it back
    // to the control object here. The drawing context belongs to the sender, so it is wrapped with
    // FromHandle and not released.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++draws;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(200, 30, 30));
    }
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSwatchButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CSwatchButton::OnClicked)
END_MESSAGE_MAP()

class CTestDlg : public CDialog {
    DECLARE_DYNAMIC(CTestDlg)
public:
    explicit CTestDlg(UINT id = kTestDialog) : CDialog(id) {}

    // These starting values are what the first exchange puts into the controls, and several tests
    // expect them in the output of @show. -1 for m_side means that neither button of the second
    // group is chosen.
    CString m_name = L"初值";
    int m_count = 3;
    double m_ratio = 0.1;
    int m_enable = 1;
    int m_mode = 1;
    int m_side = -1;
    int m_kind = 2;
    CString m_city = L"上海";
    int m_list = 1;
    CSwatchButton m_swatch;
    CTestGrid m_grid;
    // Clicks that reach the dialog are counted here and those the button takes itself are counted
    // in the button, so a test can see which of the two got them.
    int m_swatchClicks = 0, m_swatchDoubles = 0;
    int m_applied = 0, m_answer = 0, m_kindChanges = 0, m_nameChanges = 0, m_page = 0;

    // The same calls run in both directions: into the controls when the dialog opens and back into
    // the members at OK. They run in the order written and a field that fails ends the run, so the
    // order decides which members already have their new values after a bad entry.
    void DoDataExchange(CDataExchange* dx) override {
        // The smaller templates hold the name field or nothing.
        if (GetDlgItem(kCount) == nullptr) {
            if (GetDlgItem(kName)) DDX_Text(dx, kName, m_name);
            return;
        }
        DDX_Text(dx, kName, m_name);
        DDX_Text(dx, kCount, m_count);
        DDX_Text(dx, kRatio, m_ratio);
        DDX_Check(dx, kEnable, m_enable);
        // Radio groups are named by their first button and exchanged as a position counted from
        // there: choosing 1007 in the group that starts at 1005 gives 2.
        DDX_Radio(dx, kModeA, m_mode);
        DDX_Radio(dx, kLeft, m_side);
        DDX_CBIndex(dx, kKind, m_kind);
        DDX_CBString(dx, kCity, m_city);
        DDX_LBIndex(dx, kList, m_list);
        // The first exchange ties these objects to their windows. From then on the button draws
        // itself and the grid answers cell messages.
        DDX_Control(dx, kSwatch, m_swatch);
        DDX_Control(dx, kGrid, m_grid);
    }
    BOOL OnInitDialog() override {
        // The smaller templates have none of these controls, so looking for one of them decides
        // for the whole block.
        if (GetDlgItem(kKind)) {
            addItems<CComboBox>(kKind, {L"全向", L"定向", L"吸顶"});
            addItems<CComboBox>(kCity, {L"北京", L"上海"});
            addItems<CListBox>(kList, {L"GSM", L"CDMA", L"WLAN"});
            CTabCtrl tabs;
            tabs.Attach(GetDlgItem(kTabs)->m_hWnd);
            tabs.InsertItem(0, L"常规");
            tabs.InsertItem(1, L"高级");
            tabs.SetCurSel(0);
            // The local object must let go of the window before it is destroyed, as the destructor
            // of a CWnd destroys a window it still holds.
            tabs.Detach();
        }
        // This comes after the lists are filled because the base class runs the first data
        // exchange. Before that there would be no item 2 to select in the first combo box.
        CDialog::OnInitDialog();
        return TRUE;
    }
    // GetDlgItem gives a plain CWnd for a control the dialog keeps no
    // member for, so the items go in through a control object attached
    // for the call.
    template <class Control>
    void addItems(int id, std::initializer_list<const wchar_t*> items) {
        Control control;
        // The global function returns the bare window handle, which the typed control can take
        // over for the duration of the call.
        control.Attach(::GetDlgItem(m_hWnd, id));
        for (const wchar_t* item : items) control.AddString(item);
        control.Detach();
    }
    void OnApply() {
        // Counted before the box opens, so the count tells how often the handler ran, whatever the
        // answer. The call below returns only when the box is closed, and the lines that follow in
        // the script go to the box until then.
        ++m_applied;
        m_answer = MessageBox(L"应用设置吗?", L"确认", MB_OKCANCEL | MB_ICONQUESTION);
    }
    void OnKindChange() { ++m_kindChanges; }
    void OnSwatchClicked() { ++m_swatchClicks; }
    void OnSwatchDoubleClicked() { ++m_swatchDoubles; }
    void OnNameChange() { ++m_nameChanges; }
    void OnTabChange(NMHDR*, LRESULT* result) {
        // The notification arrives after the page has changed, so asking the control gives the new
        // page.
        m_page = static_cast<int>(::SendMessageW(GetDlgItem(kTabs)->m_hWnd, TCM_GETCURSEL, 0, 0));
        *result = 0;
    }
    // Closing the box from code, as its close box does.
    void OnClose() { SendMessage(WM_CLOSE); }

    DECLARE_MESSAGE_MAP()
};
// The entry for a single click on the swatch is kept although the button takes that notification
// itself; a test relies on its counter staying at 0.
IMPLEMENT_DYNAMIC(CTestDlg, CDialog)
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_BN_CLICKED(kApply, &CTestDlg::OnApply)
    ON_BN_CLICKED(kClose, &CTestDlg::OnClose)
    ON_CBN_SELCHANGE(kKind, &CTestDlg::OnKindChange)
    ON_BN_CLICKED(kSwatch, &CTestDlg::OnSwatchClicked)
    ON_BN_DOUBLECLICKED(kSwatch, &CTestDlg::OnSwatchDoubleClicked)
    ON_EN_CHANGE(kName, &CTestDlg::OnNameChange)
    ON_NOTIFY(TCN_SELCHANGE, kTabs, &CTestDlg::OnTabChange)
END_MESSAGE_MAP()

// What the command that shows a dialog saw.
struct Shown {
    INT_PTR result = 0;
    // The object is kept after the dialog has closed so that tests can read its members. Its
    // window is gone by then.
    std::unique_ptr<CTestDlg> dialog;
};
// Chooses the template for the next dialog. It stays in force until SetUp resets it, so one test
// can open the same template several times.
UINT g_template = kTestDialog;
Shown g_shown;
// Sets the members before the dialog opens.
std::function<void(CTestDlg&)> g_prepare;

// Runs as the command KTDLG. A fresh dialog replaces the one from the last run, so members start
// from their initial values each time. The preparation has to come before DoModal, which shows the
// members as soon as the dialog opens.
void showTestDialog() {
    g_shown.dialog = std::make_unique<CTestDlg>(g_template);
    if (g_prepare) g_prepare(*g_shown.dialog);
    g_shown.result = g_shown.dialog->DoModal();
}

class MfcDialogTest : public KorHostTest {
protected:
    // Builds two modules with resources of their own and links both into the chain that templates
    // and bitmaps are looked up in, then registers the two window classes that the test template
    // names. A dialog cannot create a control whose class is unknown, so this must be done before
    // the command runs.
    void SetUp() override {
        KorHostTest::SetUp();
        korUseEditorDialogInput();
        korRegisterModuleResources(testInstance(), &kTestResources);
        korRegisterModuleResources(secondInstance(), &kSecondResources);
        ASSERT_TRUE(AfxInitExtensionModule(m_module, testInstance()));
        // No pointer is kept: the object links itself into the chain, and AfxTermExtensionModule
        // removes it again in TearDown.
        new CDynLinkLibrary(m_module);
        ASSERT_TRUE(AfxInitExtensionModule(m_second, secondInstance()));
        new CDynLinkLibrary(m_second);
        WNDCLASSW wc{};
        // The class belongs to the library's instance, while the dialog comes from another one.
        // The global flag lets that dialog find it all the same.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = wellProc;
        wc.hInstance = reinterpret_cast<HINSTANCE>(&g_libraryAnchor);
        wc.lpszClassName = L"KorTestWell";
        AfxRegisterClass(&wc);
        WNDCLASSW plain{};
        plain.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        // With the default procedure the window neither paints nor takes cells by itself, so what
        // the tests see must come from CTestGrid.
        plain.lpfnWndProc = DefWindowProcW;
        plain.hInstance = testInstance();
        plain.lpszClassName = L"KorTestPlain";
        AfxRegisterClass(&plain);
        g_wellCells.clear();
        g_template = kTestDialog;
        g_prepare = nullptr;
        acedRegCmds->addCommand(L"KORMFCTEST", L"KTDLG", L"KTDLG", ACRX_CMD_MODAL, showTestDialog);
    }
    void TearDown() override {
        acedRegCmds->removeGroup(L"KORMFCTEST");
        // The last dialog is destroyed while its modules are still registered.
        g_shown = Shown{};
        g_prepare = nullptr;
        // The resource chain test ends this module itself, so for that test this is the second
        // call on the same one.
        AfxTermExtensionModule(m_second);
        AfxTermExtensionModule(m_module);
        korUnregisterModuleResources(secondInstance());
        korUnregisterModuleResources(testInstance());
        KorHostTest::TearDown();
    }
    KorHostRun show(std::vector<std::wstring> lines) {
        lines.insert(lines.begin(), L"KTDLG");
        return run(lines);
    }
    // Valid only once show() has run the command; before that there is no dialog to refer to.
    CTestDlg& dlg() { return *g_shown.dialog; }

    AFX_EXTENSION_MODULE m_module{};
    AFX_EXTENSION_MODULE m_second{};
};

}  // namespace

TEST_F(MfcDialogTest, DataExchangeBothWays) {
    // @show runs before any change, so its output proves the way into the controls. The lines
    // after it change each field and @ok brings the values back into the members.
    const KorHostRun r = show({L"@show", L"@set 1001 新名称", L"@set 1002 42", L"@set 1003 2.5", L"@check 1004 0",
                               L"@check 1007 1", L"@check 1017 1", L"@choose 1008 0", L"@set 1009 广州",
                               L"@choose 1010 2", L"@tab 1011 1", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(g_shown.result, IDOK);
    // Members into the controls: what @show printed when the dialog opened.
    for (const wchar_t* shown :
         {L"Dialog 100 \"测试对话框\"", L"1001 edit = \"初值\"", L"1002 edit = \"3\"", L"1003 edit = \"0.1\"",
          L"1004 check box \"启用\" = 1", L"1005 radio button \"甲\" = 0", L"1006 radio button \"乙\" = 1",
          L"1016 radio button \"左\" = 0", L"1008 combo box = 2 \"吸顶\" of [\"全向\", \"定向\", \"吸顶\"]",
          L"1009 combo box = 1 \"上海\"", L"1010 list box = 1 \"CDMA\"", L"1011 tab control = 0 \"常规\""})
        EXPECT_TRUE(r.contains(shown)) << korEdToUtf8(shown) << "\n" << r;
    // And back into the members at OK.
    const CTestDlg& d = dlg();
    EXPECT_EQ(d.m_name, L"新名称");
    EXPECT_EQ(d.m_count, 42);
    EXPECT_DOUBLE_EQ(d.m_ratio, 2.5);
    EXPECT_EQ(d.m_enable, 0);
    EXPECT_EQ(d.m_mode, 2);
    EXPECT_EQ(d.m_side, 1);  // a second group: its choice leaves the first alone
    EXPECT_EQ(d.m_kind, 0);
    EXPECT_EQ(d.m_city, L"广州");
    EXPECT_EQ(d.m_list, 2);
    EXPECT_EQ(d.m_page, 1);
    // Only the script's choice is counted, as selecting an item from code, the way the first
    // exchange does, sends no such notification.
    EXPECT_EQ(d.m_kindChanges, 1);
    // No exact count is asked for, because an edit box also reports a change when its text is set
    // from code.
    EXPECT_GE(d.m_nameChanges, 1);
    EXPECT_TRUE(d.m_swatch.presubclassed);
    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "CTestDlg");
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_EQ(RUNTIME_CLASS(CTestDlg)->GetBaseClass(), RUNTIME_CLASS(CDialog));
    EXPECT_FALSE(d.IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_EQ(d.m_swatch.m_hWnd, nullptr);  // the window went with the dialog
}

TEST_F(MfcDialogTest, NumbersAreShownTheWayMfcShowsThem) {
    // Fifteen significant digits, so a third does not come back whole.
    struct Case {
        double value;
        const wchar_t* shown;
        // Marks the columns below: the value set, the text expected in quotes, and the number read
        // back from that text at OK.
        double readBack;
    } cases[] = {{0.1, L"\"0.1\"", 0.1},
                 {-2.5, L"\"-2.5\"", -2.5},
                 {1e20, L"\"1e+20\"", 1e20},
                 {1.0 / 3, L"\"0.333333333333333\"", 0.333333333333333}};
    for (const Case& c : cases) {
        g_prepare = [&](CTestDlg& d) { d.m_ratio = c.value; };
        const KorHostRun r = show({L"@show", L"@ok"});
        EXPECT_TRUE(r.contains(std::wstring(L"1003 edit = ") + c.shown)) << korEdToUtf8(c.shown) << "\n" << r;
        // The comparison is exact on purpose. A third is shown with fifteen digits, so the number
        // that comes back is that decimal and no longer the value set.
        EXPECT_EQ(dlg().m_ratio, c.readBack);
    }
}

TEST_F(MfcDialogTest, AFailingFieldStopsTheExchangeThere) {
    // The integer field refuses "abc": the name before it is taken, the
    // ratio after it is not, the box says why and the dialog stays open.
    const KorHostRun r = show({L"@set 1001 新", L"@set 1002 abc", L"@set 1003 9", L"@ok", L"@ok", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"请输入一个整数。")) << r;
    EXPECT_EQ(g_shown.result, IDCANCEL);
    // The new name stays although the dialog was cancelled: the failed exchange had already
    // written it to the member.
    EXPECT_EQ(dlg().m_name, L"新");
    EXPECT_EQ(dlg().m_count, 3);
    EXPECT_DOUBLE_EQ(dlg().m_ratio, 0.1);

    // A real number field: "enter a number"; mended, OK then closes the box.
    const KorHostRun again = show({L"@set 1002 7", L"@set 1003 1.2.3", L"@ok", L"@ok", L"@set 1003 1.5", L"@ok"});
    ASSERT_TRUE(again.ok()) << again;
    EXPECT_TRUE(again.contains(L"请输入一个数字。")) << again;
    EXPECT_EQ(g_shown.result, IDOK);
    EXPECT_EQ(dlg().m_count, 7);
    EXPECT_DOUBLE_EQ(dlg().m_ratio, 1.5);
}

TEST_F(MfcDialogTest, NoneChosenReadsMinusOne) {
    // The second radio group already starts at -1, so with these three each choice in the dialog
    // begins empty.
    g_prepare = [](CTestDlg& d) { d.m_mode = d.m_kind = d.m_list = -1; };
    const KorHostRun r = show({L"@show", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"1005 radio button \"甲\" = 0")) << r;
    EXPECT_TRUE(r.contains(L"1006 radio button \"乙\" = 0")) << r;
    EXPECT_TRUE(r.contains(L"1008 combo box = -1 of")) << r;
    EXPECT_EQ(dlg().m_mode, -1);
    EXPECT_EQ(dlg().m_side, -1);
    EXPECT_EQ(dlg().m_kind, -1);
    EXPECT_EQ(dlg().m_list, -1);
}

TEST_F(MfcDialogTest, AHandlerOpensAMessageBoxOverTheDialog) {
    const KorHostRun r = show({L"@click 1013", L"@set 1001 x", L"@cancel", L"@click 1013", L"@ok", L"@ok"});
    EXPECT_TRUE(r.contains(L"[确认] 应用设置吗?")) << r;
    // The line meant for the dialog was refused by the box, which stayed open.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.line, 3);
    EXPECT_TRUE(r.contains(L"a message box is open: answer it with @ok or @cancel (script line 3: \"@set 1001 x\")"))
        << r;
    EXPECT_EQ(dlg().m_applied, 2);
    // Holds the second answer, which replaced the Cancel of the first box.
    EXPECT_EQ(dlg().m_answer, IDOK);
    EXPECT_EQ(g_shown.result, IDOK);
    EXPECT_EQ(dlg().m_name, L"初值");
}

TEST_F(MfcDialogTest, OkCancelAndEscapeWithAHiddenCancelButton) {
    struct Case {
        const wchar_t* line;
        INT_PTR result;
        bool ok;
    } cases[] = {
        {L"@ok", IDOK, true},
        {L"@cancel", IDCANCEL, true},
        {L"*CANCEL*", IDCANCEL, true},  // Escape
        {L"@click 1020", IDCANCEL, true},  // the close box
        {L";", IDCANCEL, true},  // the end of the script
        {L"@click 2", IDCANCEL, false},  // a hidden button cannot be clicked
    };
    for (const Case& c : cases) {
        g_template = kHiddenCancelDialog;
        // The name is changed first in each case, so the member tells whether the way of closing
        // wrote it back: only OK does. After the refused click in the last row the script is at
        // its end, and that is what cancels the dialog.
        const KorHostRun r = show({L"@set 1001 改", c.line});
        EXPECT_EQ(r.ok(), c.ok) << korEdToUtf8(c.line) << "\n" << r;
        EXPECT_EQ(g_shown.result, c.result) << korEdToUtf8(c.line) << "\n" << r;
        EXPECT_EQ(dlg().m_name, c.result == IDOK ? L"改" : L"初值") << korEdToUtf8(c.line);
    }
}

TEST_F(MfcDialogTest, RefusedLinesNameTheLineAndTheDialogGoesOn) {
    struct Case {
        const wchar_t* line;
        const wchar_t* why;
    } cases[] = {
        {L"@set 9999 x", L"the dialog \"测试对话框\" has no control 9999"},
        {L"@set abc x", L"\"abc\" is not a control id"},
        {L"@check 1001 1", L"control 1001 (edit) is no check box or radio button"},
        {L"@check 1004 2", L"control 1004 takes 0 or 1, not \"2\""},
        {L"@check 1006 0", L"radio button 1006 is cleared by choosing another of its group"},
        {L"@choose 1008 9", L"index 9 is outside the 3 items of control 1008"},
        {L"@set 1004 x", L"control 1004 (check box) takes no text; use @choose or @check"},
        {L"@tab 1008 0", L"control 1008 (combo box) cannot change pages"},
        {L"@click 1001", L"control 1001 (edit) is not a button"},
        {L"@cell 1010 0 0 x", L"control 1010 (list box) takes no cells"},
        {L"@frobnicate 1", L"unknown dialog action \"@frobnicate\""},
        {L"LINE", L"a dialog is open: expected an @ line"},
        {L"@picture", L"@picture needs a file name"},
    };
    for (const Case& c : cases) {
        // Each bad line gets its own dialog, followed by an @ok that closes it only if the refusal
        // left the dialog working.
        const KorHostRun r = show({c.line, L"@ok"});
        EXPECT_FALSE(r.ok()) << korEdToUtf8(c.line);
        EXPECT_EQ(r.status.line, 2) << korEdToUtf8(c.line);
        // A refusal is printed as the reason, then the line number and the line itself as it was
        // typed.
        const std::wstring message = std::wstring(c.why) + L" (script line 2: \"" + c.line + L"\")";
        EXPECT_TRUE(r.contains(message)) << korEdToUtf8(message) << "\n" << r;
        EXPECT_EQ(g_shown.result, IDOK) << korEdToUtf8(c.line);  // the next line still reached the dialog
    }
    // A picture that cannot be written says where and why.
    const KorHostRun unwritable = show({L"@picture /nonexistent-folder/x.png", L"@ok"});
    EXPECT_FALSE(unwritable.ok());
    EXPECT_TRUE(unwritable.contains(L"cannot write the picture /nonexistent-folder/x.png: ")) << unwritable;
    EXPECT_EQ(g_shown.result, IDOK);

    // With no dialog open, the editor refuses the line.
    const KorHostRun none = run({L"@ok"});
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.contains(L"No dialog is open. (script line 1: \"@ok\")")) << none;
}

TEST_F(MfcDialogTest, CustomControlsTakeCellsThroughTheirOwnProcedure) {
    // The cell text is the rest of the line, blanks included. The refused line comes after @show,
    // and the dialog then still closes with OK.
    const KorHostRun r = show({L"@cell 1014 1 2 十二 楼", L"@cell 1014 0 0 a", L"@show", L"@cell 1014 -1 0 x", L"@ok"});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.line, 5);
    EXPECT_TRUE(r.contains(L"no cell -1,0 (script line 5")) << r;
    EXPECT_TRUE(r.contains(L"1014 KorTestWell = 2 cells")) << r;
    EXPECT_EQ((g_wellCells[{1, 2}]), L"十二 楼");
    EXPECT_EQ(g_shown.result, IDOK);
}

TEST_F(MfcDialogTest, AControlTakenOverByDataExchangeAnswersThroughItsMessageMap) {
    // The second @cell line has no text, so the grid's handler refuses it and only cell 2,1 is
    // left for @show to list.
    const KorHostRun r = show({L"@cell 1018 2 1 -70.5", L"@cell 1018 3 1", L"@show", L"@ok"});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.line, 3);
    EXPECT_TRUE(r.contains(L"cell 3,1 needs a value (script line 3: \"@cell 1018 3 1\")")) << r;
    EXPECT_TRUE(r.contains(L"1018 KorTestPlain = [2,1]-70.5")) << r;
    EXPECT_EQ((dlg().m_grid.cells[{2, 1}]), L"-70.5");
    EXPECT_EQ(g_shown.result, IDOK);
}

TEST_F(MfcDialogTest, ReflectedClicksStayWithTheControl) {
    const KorHostRun r = show({L"@click 1012", L"@dblclick 1012", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    // The button's own reflected handler takes BN_CLICKED, so the dialog's
    // entry for it is not reached; the double-click goes to the dialog.
    EXPECT_EQ(dlg().m_swatch.clicks, 2);
    EXPECT_EQ(dlg().m_swatchClicks, 0);
    EXPECT_EQ(dlg().m_swatchDoubles, 1);
}

TEST_F(MfcDialogTest, PictureShowsTheDialog) {
    // The file name is not ASCII, so the test also covers the way of a path from the script line
    // to the file system.
    const fs::path png = tempDir() / "测试.png";
    const KorHostRun r = show({L"@choose 1008 1", L"@check 1006 1", L"@picture " + korFromUtf8(png.string()), L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_GE(dlg().m_swatch.draws, 1);
    const TestPicture pic = readPng(png);
    ASSERT_TRUE(pic.valid());
    // 200 x 148 dialog units of a 9-point font, a frame and a caption.
    EXPECT_EQ(pic.width, 300 + 6);
    EXPECT_EQ(pic.height, 222 + 24 + 6);
    auto pixel = [&](int dluX, int dluY) {
        // Converts dialog units to a pixel of the whole picture, past the frame on the left and
        // the frame and caption above. Units (127, 103) become 3 + 190 = 193 across and 27 + 154 =
        // 181 down.
        const std::uint8_t* p = pic.at(3 + dluX * 6 / 4, 27 + dluY * 12 / 8);
        return RGB(p[0], p[1], p[2]);
    };
    EXPECT_EQ(pixel(127, 103), RGB(200, 30, 30));  // the owner-drawn swatch
    EXPECT_EQ(pixel(8, 125), RGB(250, 210, 0));    // the bitmap's yellow rim
    // This lies about 11 pixels across and 10 down in the bitmap, near the edge of the square that
    // ends at 11; the sample above is two pixels from the corner.
    EXPECT_EQ(pixel(14, 131), RGB(20, 60, 200));   // and its blue square
    EXPECT_EQ(pixel(33, 127), RGB(40, 170, 60));   // the custom control's own painting
    EXPECT_EQ(pixel(115, 118), RGB(250, 200, 40));  // and the taken-over one's
    EXPECT_GE(dlg().m_grid.paints, 1);

    const fs::path golden = fs::path(KOR_SOURCE_DIR) / "tests/host/mfc/golden/testdialog.png";
    // The copy is made before the reference is read, so in this mode the comparison below matches
    // the new picture with itself. The pixel checks above still count.
    if (std::getenv("KOR_UPDATE_GOLDEN")) fs::copy_file(png, golden, fs::copy_options::overwrite_existing);
    const TestPicture reference = readPng(golden);
    ASSERT_TRUE(reference.valid()) << "no reference picture " << golden;
    // A small average difference is allowed, so the pictures need not agree in every pixel.
    EXPECT_LT(meanDifference(pic, reference), 1.0);
}

TEST_F(MfcDialogTest, TheResourceChainFindsASecondModulesTemplate) {
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(kSecondModuleDialog), RT_DIALOG), secondInstance());
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(kTestDialog), RT_DIALOG), testInstance());
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(kSwatchBitmap), RT_BITMAP), testInstance());
    EXPECT_EQ(AfxFindResourceHandle(L"swatch", RT_BITMAP), secondInstance());  // named, any case
    CBitmap named;
    // The bitmap is found in the second module without naming it, because loading walks the same
    // chain.
    ASSERT_TRUE(named.LoadBitmap(L"SWATCH"));
    BITMAP info{};
    ASSERT_TRUE(named.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 16);
    g_template = kSecondModuleDialog;
    const KorHostRun r = show({L"@show", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Dialog 102 \"第二模块\"")) << r;
    EXPECT_EQ(g_shown.result, IDOK);

    // A handle pushed on the document manager is searched first.
    const HINSTANCE before = AfxGetResourceHandle();
    // Each push needs its pop. A handle left on the stack would change where later lookups begin,
    // which the last comparison guards against.
    acDocManager->pushResourceHandle(secondInstance());
    EXPECT_EQ(AfxGetResourceHandle(), secondInstance());
    acDocManager->popResourceHandle();
    EXPECT_EQ(AfxGetResourceHandle(), before);

    // Once the module leaves the chain its template is gone.
    AfxTermExtensionModule(m_second);
    const KorHostRun gone = show({L"@ok"});
    // DoModal gives -1 when the dialog could not be created, which sets this apart from both OK
    // and Cancel.
    EXPECT_EQ(g_shown.result, -1);
    EXPECT_TRUE(gone.contains(L"Dialog 102: no such dialog template in the resource chain")) << gone;
}

// Works without the fixture and the editor, so it registers the first module itself and undoes
// each step at the end. The input is a small queue in place of a script, and the dialog runs
// directly and not through a command.
TEST(MfcDialogInput, AnInteractiveInputSeesTheFormWhenTheDialogOpens) {
    struct Lines : KorDialogInput {
        std::vector<std::wstring> lines{L"bogus", L"@set 1001 typed", L"@ok"};
        std::vector<std::wstring> refused;
        bool nextLine(std::wstring& line) override {
            // False tells the dialog that there is no more input; otherwise the front line is
            // handed over and removed.
            if (lines.empty()) return false;
            line = lines.front();
            lines.erase(lines.begin());
            return true;
        }
        // Refusals are collected here and not printed, so the test can check both the line and the
        // reason.
        void refuse(const std::wstring& line, const std::wstring& why) override { refused.push_back(line + L": " + why); }
        // This makes the dialog print its form on opening without an @show, which the checks on
        // the printed text depend on.
        bool interactive() const override { return true; }
    } input;
    // Static, so that the output function below can reach it without capturing anything. It keeps
    // its text between runs of the test and is therefore cleared first.
    static std::wstring printed;
    printed.clear();
    korSetDialogOutput([](const std::wstring& text) { printed += text; });
    korSetDialogInput(&input);
    korRegisterModuleResources(testInstance(), &kTestResources);
    AFX_EXTENSION_MODULE module{};
    AfxInitExtensionModule(module, testInstance());
    new CDynLinkLibrary(module);
    CTestDlg dialog(kHiddenCancelDialog);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    AfxTermExtensionModule(module);
    korUnregisterModuleResources(testInstance());
    // The input lives on this function's stack, so the dialog layer must drop its pointer before
    // the function returns.
    korSetDialogInput(nullptr);
    korSetDialogOutput(nullptr);
    // The form starts with the title and the first control; the next check finds the last control
    // directly followed by the list of actions.
    EXPECT_NE(printed.find(L"Dialog 101 \"无取消\"\n  1001 edit = \"初值\""), std::wstring::npos) << korToUtf8(printed);
    EXPECT_NE(printed.find(L"2 button \"取消\" hidden disabled\nDialog actions: @set ID TEXT,"), std::wstring::npos)
        << korToUtf8(printed);
    ASSERT_EQ(input.refused.size(), 1u);
    EXPECT_EQ(input.refused[0], L"bogus: a dialog is open: expected an @ line");
    // The line after the refused one still reached the dialog, and OK stored its text.
    EXPECT_EQ(dialog.m_name, L"typed");
}
