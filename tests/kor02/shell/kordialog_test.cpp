// The dialog base class and its state files, driven from script lines:
// creation and sharing of the state file, the transfer into the controls
// once it exists, a library folder that cannot be written, a refused value;
// and the help file's path.
#include "kor02/shell/korabout.h"
#include "kor02/shell/kordialog.h"
#include "kor02/shell/kormodule.h"

#include "tests/support/korhosttest.h"

#include "host/db/database.h"

#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Registers a small dialog template as the test program's own resource, shows it through a host
// command and feeds it script lines. runDialog picks the dialog class and runs the script; the
// command calls back into the current fixture, which copies the result, transfer count and icons
// out before the dialog is destroyed. The tests then compare these and the host's output with the
// state files found in the parent of the system folder. One last test needs no dialog class and
// uses the plain host fixture.
constexpr int kTestDialogId = 9101;
constexpr int kValueEdit = 1001;

const KorDlgItemTemplate kItems[] = {
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 40, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 40, 50, 14, 0},
    {L"Edit", L"", kValueEdit, WS_VISIBLE | WS_TABSTOP | ES_LEFT, 10, 10, 100, 14, 0},
};
const KorDlgTemplate kTemplate = {kTestDialogId, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  L"测试对话框", L"宋体", 9, 0, 0, 140, 60, kItems, 3};
const KorDlgTemplate* const kDialogs[] = {&kTemplate};
const KorModuleResources kResources = {kDialogs, 1, nullptr, 0, nullptr, 0};

// The test program's templates join the resource chain once.
class TestResources : public ::testing::Environment {
public:
    // The instance is found from the address of a template in this program, so it names the module
    // that really holds the resources. In MFC a CDynLinkLibrary links itself into the resource
    // chain and AfxTermExtensionModule deletes it, which is why the pointer isn't kept.
    void SetUp() override {
        const HINSTANCE self = korInstanceOf(reinterpret_cast<const void*>(&kTemplate));
        korRegisterModuleResources(self, &kResources);
        AfxInitExtensionModule(m_state, self);
        new CDynLinkLibrary(m_state);
    }
    void TearDown() override {
        AfxTermExtensionModule(m_state);
        korUnregisterModuleResources(m_state.hModule);
    }

private:
    AFX_EXTENSION_MODULE m_state{};
};
// Runs during static initialisation, so the environment is known before any test starts.
// Googletest takes ownership of the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestResources);

}  // namespace

// A dialog without a run-time class record of its own.
class CTestDialog : public CKorDialog {
public:
    CTestDialog() : CKorDialog(kTestDialogId) {}
    // Being an int, it makes DDX_Text refuse text such as "abc".
    int m_value = 7;
    int m_toControls = 0;
    HICON m_bigIcon = nullptr, m_smallIcon = nullptr;

    BOOL OnInitDialog() override {
        // The base class runs first, because the icons read below are expected to be set by then.
        const BOOL result = CKorDialog::OnInitDialog();
        m_bigIcon = reinterpret_cast<HICON>(SendMessageW(WM_GETICON, ICON_BIG, 0));
        m_smallIcon = reinterpret_cast<HICON>(SendMessageW(WM_GETICON, ICON_SMALL, 0));
        return result;
    }
    void DoDataExchange(CDataExchange* dx) override {
        // A false m_bSaveAndValidate means members to controls; the opposite direction isn't
        // counted.
        if (!dx->m_bSaveAndValidate) ++m_toControls;
        DDX_Text(dx, kValueEdit, m_value);
    }
};


// A dialog with a record of its own, and so a state file of its own.
class CTestOwnDialog : public CTestDialog {
    DECLARE_DYNAMIC(CTestOwnDialog)
};
// The base named here is CKorDialog and not CTestDialog, because CTestDialog has no run-time class
// record for the macro to refer to. For the same reason a plain CTestDialog reports CKorDialog's
// record, and its state file is CKorDialog.tdl.
IMPLEMENT_DYNAMIC(CTestOwnDialog, CKorDialog)

namespace {

class KorDialogTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        s_current = this;
        // The lambda captures nothing and reaches the running test through s_current, which
        // therefore has to be set while the command is registered.
        korEdAddHostCommand(L"KORTESTDLG", L"KORTESTDLG", 0, [] { s_current->showDialog(); });
    }
    void TearDown() override {
        // The command goes before s_current is cleared, so it can't run with a null fixture.
        korEdRemoveHostCommand(L"KORTESTDLG");
        s_current = nullptr;
        KorHostTest::TearDown();
    }
    void showDialog() {
        if (m_own) {
            CTestOwnDialog dialog;
            // The dialog is passed by reference, so DoModal has finished by the time record reads
            // the members. The call stays inside the branch because the dialog dies at its end.
            record(dialog, dialog.DoModal());
        } else {
            CTestDialog dialog;
            record(dialog, dialog.DoModal());
        }
    }
    void record(const CTestDialog& dialog, INT_PTR result) {
        m_result = result;
        m_toControls = dialog.m_toControls;
        m_bigIcon = dialog.m_bigIcon;
        m_smallIcon = dialog.m_smallIcon;
    }
    // Runs the test dialog on the lines that follow the command.
    KorHostRun runDialog(std::vector<std::wstring> lines, bool own = false) {
        m_own = own;
        // No dialog result has this value (IDOK is 1, IDCANCEL is 2), so a script that never
        // reaches the command can't pass on a result left from an earlier run.
        m_result = -2;
        lines.insert(lines.begin(), L"KORTESTDLG");
        return run(lines);
    }
    fs::path libraryFolder() const { return systemDir().parent_path(); }

    static KorDialogTest* s_current;
    bool m_own = false;
    INT_PTR m_result = -2;
    int m_toControls = 0;
    HICON m_bigIcon = nullptr, m_smallIcon = nullptr;
};
KorDialogTest* KorDialogTest::s_current = nullptr;

TEST_F(KorDialogTest, FirstConfirmationCreatesTheSharedEmptyStateFile) {
    const fs::path shared = libraryFolder() / "CKorDialog.tdl";
    // The test counts on starting without the file; a leftover one would already give two
    // transfers in the first run.
    ASSERT_FALSE(fs::exists(shared));
    KorHostRun r = runDialog({L"@ok"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_result, IDOK);
    EXPECT_EQ(m_toControls, 1) << "without a state file only the base's own transfer runs";
    ASSERT_TRUE(fs::exists(shared));
    EXPECT_EQ(fs::file_size(shared), 0u);

    // Only the existence of the file differs from the first run: it is still empty, yet the
    // transfer count goes from 1 to 2.
    r = runDialog({L"@ok"});
    EXPECT_EQ(m_result, IDOK);
    EXPECT_EQ(m_toControls, 2) << "with the state file the members move into the controls again";
    EXPECT_EQ(fs::file_size(shared), 0u);
    EXPECT_NE(m_bigIcon, nullptr);
    EXPECT_EQ(m_bigIcon, m_smallIcon);
}

TEST_F(KorDialogTest, CancelWritesNoStateFile) {
    const KorHostRun r = runDialog({L"@cancel"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_result, IDCANCEL);
    EXPECT_FALSE(fs::exists(libraryFolder() / "CKorDialog.tdl"));
}

TEST_F(KorDialogTest, AClassWithItsOwnRecordHasItsOwnStateFile) {
    // With true the command shows CTestOwnDialog, whose record gives the file its name.
    const KorHostRun r = runDialog({L"@ok"}, true);
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_result, IDOK);
    EXPECT_TRUE(fs::exists(libraryFolder() / "CTestOwnDialog.tdl"));
    EXPECT_FALSE(fs::exists(libraryFolder() / "CKorDialog.tdl"));
}

TEST_F(KorDialogTest, AStateFileThatCannotBeWrittenKeepsTheDialogOpenAndSaysWhy) {
    // The library folder is a plain file, so nothing can be made in it (as
    // with a read-only folder, also for a privileged user).
    const fs::path blocker = tempDir() / "blocker";
    std::ofstream(blocker) << "not a folder";
    // The state file goes beside the system folder, so its path becomes blocker/CKorDialog.tdl,
    // below something that is no folder.
    korEdSetHostFolders((blocker / "system").string(), libraryDir().string());
    // The failed @ok leaves the dialog open, so the script needs @cancel to end it. IDCANCEL as
    // the result shows that @ok didn't close it.
    const KorHostRun r = runDialog({L"@ok", L"@cancel"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_result, IDCANCEL);
    EXPECT_TRUE(r.contains(L"无法写入对话框状态文件")) << r;
    EXPECT_TRUE(r.contains(korEdFromUtf8((blocker / "CKorDialog.tdl").string()))) << r;
}

TEST_F(KorDialogTest, AReadOnlyLibraryFolderAllowsOnlyCancel) {
    if (::geteuid() == 0) GTEST_SKIP() << "a privileged user writes into read-only folders";
    fs::permissions(libraryFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    const KorHostRun r = runDialog({L"@ok", L"@cancel"});
    // Write permission comes back right after the run, before the checks, so that later steps
    // don't meet a read-only folder.
    fs::permissions(libraryFolder(), fs::perms::owner_all);
    EXPECT_EQ(m_result, IDCANCEL) << r;
    EXPECT_FALSE(fs::exists(libraryFolder() / "CKorDialog.tdl"));
}

TEST_F(KorDialogTest, ARefusedValueKeepsTheDialogOpenWithoutAStateFile) {
    // 1001 is kValueEdit. The transfer refuses the text before any state file is attempted, hence
    // the integer message and no write error.
    const KorHostRun r = runDialog({L"@set 1001 abc", L"@ok", L"@cancel"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(m_result, IDCANCEL);
    EXPECT_TRUE(r.contains(L"请输入一个整数。")) << r;
    EXPECT_FALSE(r.contains(L"无法写入对话框状态文件")) << r;
    EXPECT_FALSE(fs::exists(libraryFolder() / "CKorDialog.tdl"));
}

TEST_F(KorDialogTest, HelpFileFollowsTheSystemFolderWithOneSeparator) {
    const fs::path system = tempDir() / "sys";
    const fs::path expected = system / "澜图维室内覆盖设计软件使用问答.chm";
    // The same folder with and without a trailing slash must give the same path; simply appending
    // a separator would double it in the second case.
    for (const std::string& folder : {system.string(), system.string() + "/"}) {
        korEdSetHostFolders(folder, libraryDir().string());
        const CString path = KorHelpFilePath();
        EXPECT_EQ(korPlatformPath(path.str()), expected.string()) << folder;
        EXPECT_EQ(path.Find(L"/\\"), -1) << folder;
        EXPECT_EQ(path.Find(L"\\\\"), -1) << folder;
    }
}

TEST_F(KorHostTest, SystemErrorBoxShowsTheLastErrorText) {
    korEdAddHostCommand(L"KORTESTERROR", L"KORTESTERROR", 0, [] {
        // The error is set directly before the call, since other system calls in between could
        // replace it.
        SetLastError(ERROR_ACCESS_DENIED);
        ShowLastSystemError();
    });
    wchar_t* expected = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text and stores its address
    // through the cast pointer; LocalFree must release it, after the copy into a string.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0,
                   reinterpret_cast<LPWSTR>(&expected), 0, nullptr);
    ASSERT_NE(expected, nullptr);
    std::wstring text = expected;
    LocalFree(reinterpret_cast<HLOCAL>(expected));
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    const KorHostRun r = run({L"KORTESTERROR", L"@ok"});
    korEdRemoveHostCommand(L"KORTESTERROR");
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"系统错误")) << r;
    EXPECT_TRUE(r.contains(text)) << r;
}

}  // namespace
