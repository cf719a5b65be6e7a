// The grids and the tab sheet in a dialog driven by script lines: a sheet
// with a list-grid page and a property-grid page, as the settings sheets
// have them. "@cell" edits the values the grids point to, "@tab" switches
// pages, "@show" lists the cells and "@picture" draws them.
#include "kor01/gridctrl.h"
#include "kor01/tabsheet.h"

#include "host/db/database.h"
#include "tests/host/render/picture.h"
#include "tests/support/korhosttest.h"

#include <memory>

namespace fs = std::filesystem;

namespace {

// The script lines address controls by these numbers: "@cell 217" means kGrid and "@tab 220" means
// kTabs, so a change here must be made in the script strings too. Both pages carry a grid with the
// id 217, and the page that is showing decides which one a line reaches.
enum { kSheetDialog = 600, kListPage = 601, kParaPage = 602, kTabs = 220, kGrid = 217, kPlainDialog = 603 };
constexpr DWORD kVisible = WS_VISIBLE | WS_CHILD;

// The template gives the item count as a separate 3, so an added or removed control must change
// that number as well.
const KorDlgItemTemplate kSheetItems[] = {
    {L"SysTabControl32", L"", kTabs, kVisible | WS_TABSTOP, 7, 7, 320, 150, 0},
    {L"Button", L"确认", IDOK, kVisible | BS_DEFPUSHBUTTON, 221, 162, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kVisible | BS_PUSHBUTTON, 277, 162, 50, 14, 0},
};
const KorDlgTemplate kSheetTemplate = {kSheetDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, L"基本设置",
                                       L"宋体", 9, 0, 0, 334, 182, kSheetItems, 3};
// Both page templates share this list, so a control added here appears on the list page and the
// property page.
const KorDlgItemTemplate kPageItems[] = {
    {GRIDCTRL_CLASSNAME, L"", kGrid, kVisible | WS_TABSTOP, 2, 1, 313, 120, 0},
    {L"Button", L"确定", IDOK, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, 0, 0, 1, 1, 0},
    {L"Button", L"取消", IDCANCEL, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, 0, 0, 1, 1, 0},
};
const KorDlgTemplate kListTemplate = {kListPage, WS_CHILD | WS_BORDER, L"", L"宋体", 9, 0, 0, 318, 124, kPageItems, 3};
const KorDlgTemplate kParaTemplate = {kParaPage, WS_CHILD | WS_BORDER, L"", L"宋体", 9, 0, 0, 318, 124, kPageItems, 3};
// A grid id that names an ordinary edit box.
const KorDlgItemTemplate kPlainItems[] = {
    {L"Edit", L"", kGrid, kVisible | WS_BORDER, 2, 1, 100, 12, 0},
};
const KorDlgTemplate kPlainTemplate = {kPlainDialog, WS_POPUP | WS_CAPTION | DS_MODALFRAME, L"错", L"宋体", 9,
                                       0,           0,        110,      20,      kPlainItems, 1};
// A dialog whose template is not listed here is not registered under the test's instance. The 4 in
// kResources must follow the length of this array.
const KorDlgTemplate* const kDialogs[] = {&kSheetTemplate, &kListTemplate, &kParaTemplate, &kPlainTemplate};
const KorModuleResources kResources = {kDialogs, 4, nullptr, 0, nullptr, 0};
// The handle comes from the address of data in this program. Registering and unregistering must
// use the same one, which is why every caller goes through this function.
HINSTANCE testInstance() { return korInstanceOf(&kSheetTemplate); }

// The values the grids edit in place.
struct Values {
    // The grids are given the addresses of these members and write through them, so the struct has
    // to outlive any sheet that shows it.
    CString names[2] = {L"1/2线", L"7/8线"};
    int colors[2] = {1, 3};
    int widths[2] = {50, 70};
    CString linetypes[2] = {L"Continuous", L"DASHED"};
    double losses[2] = {0.1, 2.5};
    CString header;
    int gsmColor = 1;
    int gsmFreq = 900;
    int fixedFreq = 1800;
};
// SetUp assigns fresh values into this object instead of creating another, so the addresses handed
// to the grids stay the same from test to test.
Values g_values;

// The order here must match the order of the pointers in a row array. The value type also fixes
// what the untyped pointer aims at: CString for GC_VALUE_STRING, int for GC_VALUE_INT, double for
// GC_VALUE_REAL. The compiler cannot check that match.
const _GC_COL kColumns[] = {
    {L"名称", GC_CELL_TEXT, GC_VALUE_STRING, 80, nullptr},
    {L"颜色", GC_CELL_COLOR, GC_VALUE_INT, 80, nullptr},
    {L"宽度", GC_CELL_TEXT, GC_VALUE_INT, 50, nullptr},
    {L"线型", GC_CELL_LIST, GC_VALUE_STRING, 150, L"Continuous,DASHED,CENTER"},
    {L"损耗", GC_CELL_TEXT, GC_VALUE_REAL, 60, nullptr},
};
const _GC_PARAM_DESC kHeaderDesc = {L"网络电平标注颜色", GC_PARAM_HEADER, GC_VALUE_STRING, 1, 1, L"", L"", L""};
const _GC_PARAM_DESC kColorDesc = {L"GSM", GC_PARAM_COLOR, GC_VALUE_INT, 1, 1, L"", L"", L""};
const _GC_PARAM_DESC kFreqDesc = {L"GSM频率", GC_PARAM_INT, GC_VALUE_INT, 1, 1, L"", L"MHz", L""};
// The two numbers after the value type say whether a row may be edited and whether it is shown.
// With 0, 1 this row appears but refuses edits; kHiddenDesc with 1, 0 gets no row.
const _GC_PARAM_DESC kFixedDesc = {L"DCS频率", GC_PARAM_INT, GC_VALUE_INT, 0, 1, L"", L"", L""};
const _GC_PARAM_DESC kHiddenDesc = {L"隐藏", GC_PARAM_INT, GC_VALUE_INT, 1, 0, L"", L"", L""};

class CListPage : public CDialog {
public:
    CListPage() : CDialog(kListPage) {}
    CGridCtrlListStyle m_grid;
    // The base class's OnInitDialog leads here through UpdateData, so m_grid has its window only
    // after that call. Init and InsertRow therefore come later in OnInitDialog.
    void DoDataExchange(CDataExchange* dx) override { DDX_GridControl(dx, kGrid, m_grid); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_grid.Init(kColumns, 5);
        for (int i = 0; i < 2; ++i) {
            // The array lasts for one pass of the loop, but the addresses in it point into
            // g_values and stay valid while the dialog runs.
            void* row[] = {&g_values.names[i], &g_values.colors[i], &g_values.widths[i], &g_values.linetypes[i],
                           &g_values.losses[i]};
            // Row 0 holds the headers, so value index 0 goes to row 1 and index 1 to row 2.
            m_grid.InsertRow(row, i + 1);
        }
        // Column widths are measured from the cell texts, so the rows must be in place first.
        m_grid.AutoSize();
        return TRUE;
    }
};

class CParaPage : public CDialog {
public:
    CParaPage() : CDialog(kParaPage) {
        // Record order is row order below the header: record 0 becomes row 1 and record 3 becomes
        // row 4. The script lines and the expected messages count on this.
        m_records[0] = {&g_values.header, &kHeaderDesc};
        m_records[1] = {&g_values.gsmColor, &kColorDesc};
        m_records[2] = {&g_values.gsmFreq, &kFreqDesc};
        m_records[3] = {&g_values.fixedFreq, &kFixedDesc};
        m_records[4] = {&g_values.fixedFreq, &kHiddenDesc};
        // The reference matters: m_list stores addresses, and a copy made by the loop would be
        // gone after its pass. Because the list points into this object's own array, a page must
        // not be copied or moved.
        for (_GC_PARAM& p : m_records) m_list.Add(&p);
    }
    _GC_PARAM m_records[5];
    CPtrArray m_list;
    CGridCtrlParaStyle m_grid;
    void DoDataExchange(CDataExchange* dx) override { DDX_GridControl(dx, kGrid, m_grid); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_grid.Init(m_list, 160, 100);
        m_grid.AutoSize();
        return TRUE;
    }
};

class CSheet : public CDialog {
public:
    CSheet() : CDialog(kSheetDialog) {}
    CTabSheet m_tabs;
    CListPage m_listPage;
    CParaPage m_paraPage;
    // AddPage returns the index of the new page. The -1 start value cannot be mistaken for one if
    // OnInitDialog never ran.
    int m_added[2] = {-1, -1};
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kTabs, m_tabs); }
    BOOL OnInitDialog() override {
        // The base call binds m_tabs to its control, so it has to come before AddPage; the tabs
        // are shown once both pages are in.
        CDialog::OnInitDialog();
        m_added[0] = m_tabs.AddPage(L"线外观设置", &m_listPage, kListPage);
        m_added[1] = m_tabs.AddPage(L"系统设置", &m_paraPage, kParaPage);
        m_tabs.Show();
        return TRUE;
    }
};

// The sheet is kept after DoModal returns so that a test can still read its page indices and
// current page.
std::unique_ptr<CSheet> g_sheet;
INT_PTR g_result = 0;
void showSheet() {
    // A new sheet replaces the one from an earlier run, but g_values is not reset here. Edits from
    // one run are still there in the next run of the same test.
    g_sheet = std::make_unique<CSheet>();
    g_result = g_sheet->DoModal();
}

class CPlainDlg : public CDialog {
public:
    CPlainDlg() : CDialog(kPlainDialog) {}
    CGridCtrlListStyle m_grid;
    void DoDataExchange(CDataExchange* dx) override { DDX_GridControl(dx, kGrid, m_grid); }
    BOOL OnInitDialog() override {
        // UpdateData is called directly to keep its result. DDX_GridControl finds an edit box
        // under the grid's id, the exchange fails, and UpdateData returns FALSE with m_grid left
        // without a window.
        g_plainExchanged = UpdateData(FALSE);
        g_plainBound = m_grid.m_hWnd != nullptr;
        return TRUE;
    }
    static BOOL g_plainExchanged;
    static bool g_plainBound;
};
// Both flags start as true, the opposite of what the test expects, so it cannot pass unless
// OnInitDialog really ran. They are static because the dialog is a local of showPlain and is gone
// when the test looks.
BOOL CPlainDlg::g_plainExchanged = TRUE;
bool CPlainDlg::g_plainBound = true;
void showPlain() {
    CPlainDlg dlg;
    dlg.DoModal();
}

class GridTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        g_values = Values{};
        // The dialog templates and the grid's window class must be registered before a command
        // opens a dialog, so the commands are added last.
        korRegisterModuleResources(testInstance(), &kResources);
        ASSERT_TRUE(AfxInitExtensionModule(m_module, testInstance()));
        // The object links itself to the extension module, and AfxTermExtensionModule deletes it
        // in TearDown, so there is no delete here.
        new CDynLinkLibrary(m_module);
        ASSERT_TRUE(CGridCtrl::RegisterWindowClass(testInstance()));
        acedRegCmds->addCommand(L"KOR01GRIDTEST", L"KSHEET", L"KSHEET", ACRX_CMD_MODAL, showSheet);
        acedRegCmds->addCommand(L"KOR01GRIDTEST", L"KPLAIN", L"KPLAIN", ACRX_CMD_MODAL, showPlain);
    }
    void TearDown() override {
        acedRegCmds->removeGroup(L"KOR01GRIDTEST");
        // The sheet is destroyed while the module and its resources are still registered; the
        // steps after it take those away.
        g_sheet.reset();
        AfxTermExtensionModule(m_module);
        korUnregisterModuleResources(testInstance());
        KorHostTest::TearDown();
    }
    // The lines are taken by value because the command that opens the sheet is put in front of
    // them.
    KorHostRun sheet(std::vector<std::wstring> lines) {
        lines.insert(lines.begin(), L"KSHEET");
        return run(lines);
    }
    AFX_EXTENSION_MODULE m_module{};
};

TEST_F(GridTest, CellEditsReachTheBoundValuesOnEveryPage) {
    // The numbers after the grid id are row and column: "1 1 5" sets colors[0] to 5 and "2 4 0.35"
    // sets losses[1]. After "@tab 220 1" the same id means the property grid, where "2 1 6" sets
    // gsmColor.
    const KorHostRun r = sheet({L"@show", L"@cell 217 1 1 5", L"@cell 217 2 2 80", L"@cell 217 1 3 CENTER",
                                L"@cell 217 2 0 8D线", L"@cell 217 2 4 0.35", L"@tab 220 1", L"@cell 217 2 1 6",
                                L"@cell 217 3 1 -12", L"@show", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(g_result, IDCANCEL);
    EXPECT_EQ(g_sheet->m_added[0], 0);
    EXPECT_EQ(g_sheet->m_added[1], 1);
    // The first page as it opened: headers, then each row from its values.
    EXPECT_TRUE(r.contains(L"[名称, 颜色, 宽度, 线型, 损耗] [1/2线, 1, 50, Continuous, 0.1] [7/8线, 3, 70, DASHED, 2.5]"))
        << r;
    // The edits went straight into the values, and cancelling keeps them.
    EXPECT_EQ(g_values.colors[0], 5);
    EXPECT_EQ(g_values.widths[1], 80);
    EXPECT_EQ(g_values.linetypes[0], L"CENTER");
    EXPECT_EQ(g_values.names[1], L"8D线");
    EXPECT_DOUBLE_EQ(g_values.losses[1], 0.35);
    EXPECT_EQ(g_values.gsmColor, 6);
    EXPECT_EQ(g_values.gsmFreq, -12);
    // The property page: the group header, a colour row and a number row
    // with its unit, the read-only row; the invisible record is left out.
    EXPECT_TRUE(r.contains(L"[参数, 值] [网络电平标注颜色, ] [GSM, 6] [GSM频率, -12 MHz] [DCS频率, 1800]")) << r;
    EXPECT_EQ(g_sheet->m_tabs.GetCurPage(), 1);
}

TEST_F(GridTest, RefusedEditsSayWhyAndChangeNothing) {
    struct Case {
        const wchar_t* line;
        const wchar_t* why;
    };
    // "5x" starts with a valid number but is refused as a whole, and 300 parses but lies above
    // 256. The grid has a header and two value rows, numbered 0 to 2, so row 3 is the first one
    // outside.
    const Case cases[] = {
        {L"@cell 217 1 2 wide", L"\"wide\" is not a whole number"},
        {L"@cell 217 1 2 5x", L"\"5x\" is not a whole number"},
        {L"@cell 217 1 4 much", L"\"much\" is not a number"},
        {L"@cell 217 1 1 300", L"\"300\" is not a colour index (0 to 256)"},
        {L"@cell 217 1 3 DOTTED", L"\"DOTTED\" is not one of the items [Continuous,DASHED,CENTER]"},
        {L"@cell 217 0 1 7", L"cell 0,1 is a header cell"},
        {L"@cell 217 3 0 x", L"cell 3,0 is outside the grid's 3 rows and 5 columns"},
    };
    // One sheet per case keeps a refused line from hiding the result of the next.
    for (const Case& c : cases) {
        const KorHostRun r = sheet({c.line});
        EXPECT_FALSE(r.ok()) << korEdToUtf8(c.line);
        EXPECT_TRUE(r.contains(c.why)) << korEdToUtf8(c.why) << "\n" << r;
    }
    const Case paraCases[] = {
        {L"@cell 217 1 1 x", L"row 1 is a group header"},
        {L"@cell 217 4 1 1900", L"row 4 is read-only"},
        {L"@cell 217 2 0 GSM2", L"cell 2,0 is a header cell"},
    };
    for (const Case& c : paraCases) {
        const KorHostRun r = sheet({L"@tab 220 1", c.line});
        EXPECT_FALSE(r.ok()) << korEdToUtf8(c.line);
        EXPECT_TRUE(r.contains(c.why)) << korEdToUtf8(c.why) << "\n" << r;
    }
    // A default Values equals what SetUp stored, so any edit that slipped through shows up as a
    // difference.
    const Values untouched;
    EXPECT_EQ(g_values.widths[0], untouched.widths[0]);
    EXPECT_EQ(g_values.colors[0], untouched.colors[0]);
    EXPECT_EQ(g_values.linetypes[0], untouched.linetypes[0]);
    EXPECT_EQ(g_values.fixedFreq, untouched.fixedFreq);
}

TEST_F(GridTest, ABindingToAnotherKindOfControlFails) {
    // The dialog is opened with run, since sheet would put KSHEET in front.
    const KorHostRun r = run({L"KPLAIN", L"@cancel"});
    EXPECT_FALSE(CPlainDlg::g_plainExchanged) << r;
    EXPECT_FALSE(CPlainDlg::g_plainBound);
}

TEST_F(GridTest, PictureDrawsTheCellsAndSwatches) {
    const fs::path png = tempDir() / "grid.png";
    const KorHostRun r = sheet({L"@picture " + korFromUtf8(png.string()), L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    const TestPicture pic = readPng(png);
    // The pixel loop reads through pic.at, so an unreadable picture has to end the test here.
    ASSERT_TRUE(pic.valid());
    // The red swatch of colour 1 and dark text ink both appear.
    int red = 0, ink = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const std::uint8_t* p = pic.at(x, y);
            if (p[0] > 230 && p[1] < 30 && p[2] < 30) ++red;
            if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++ink;
        }
    // Asking for more than 50 pixels keeps a few stray ones at the edges of glyphs from passing as
    // a swatch or as text.
    EXPECT_GT(red, 50);
    EXPECT_GT(ink, 50);
}

}  // namespace

namespace {

TEST(GridWithoutWindowTest, RowsLeftUnboundShowNothingAndTakeNoEdits) {
    CGridCtrlListStyle grid;
    ASSERT_TRUE(grid.Init(kColumns, 5));
    Values v;
    void* row[] = {&v.names[0], &v.colors[0], &v.widths[0], &v.linetypes[0], &v.losses[0]};
    EXPECT_FALSE(grid.InsertRow(row, 0));  // rows count from 1
    // Inserting at row 3 makes rows 0 to 3, hence the count of 4. Rows 1 and 2 exist without
    // pointers: they read as empty text and refuse edits.
    ASSERT_TRUE(grid.InsertRow(row, 3));
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(2, 0), L"");
    EXPECT_EQ(grid.GetItemText(3, 4), L"0.1");
    grid.SetRowCount(6);  // grown from outside: the new rows are unbound too
    CString error;
    EXPECT_FALSE(grid.EditCell(2, 0, L"x", error));
    EXPECT_EQ(error, L"cell 2,0 is bound to no value");
    EXPECT_FALSE(grid.EditCell(5, 0, L"x", error));
    EXPECT_TRUE(grid.EditCell(3, 0, L"新", error));
    EXPECT_EQ(v.names[0], L"新");
    // AutoSize widens a column to its widest text, never below its width.
    v.linetypes[0] = CString(L'W', 40);
    // The long text was stored directly in the value, so AutoSize has to read it through the
    // pointer. Forty letters push column 3 past its 150, while column 2 keeps its 50 because "50"
    // needs less.
    grid.AutoSize();
    EXPECT_EQ(grid.GetColumnWidth(2), 50);
    EXPECT_GT(grid.GetColumnWidth(3), 150);
}

}  // namespace
