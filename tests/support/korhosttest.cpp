// The test host fixture: fresh drawing, folders, host commands, script runs.
#include "tests/support/korhosttest.h"

#include "host/commands/hostcmds.h"
#include "host/db/database.h"
#include "host/dxf/dxffile.h"
#include "host/mfc/afxwin.h"
#include "host/mfc/hostwindows.h"

#include <unistd.h>

#include <atomic>

namespace fs = std::filesystem;

namespace {

// Runs script lines through the editor inside the test process and turns what they leave behind
// into test failures. SetUp points the host's process-wide settings at folders of this test and
// makes the drawing and windows; TearDown unloads modules first, while those still exist, and then
// resets the settings. newDrawing and openDrawing swap the working database together with the
// selections that belong to it. Because this state is shared by the whole process, two fixtures
// must not be alive at once.
fs::path newTempFolder() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() / ("korhosttest-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise bring its files into
    // this test.
    fs::remove_all(base);
    fs::create_directories(base);
    return base;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const KorHostRun& run) {
    out << (run.status.ok ? "ok" : "failed");
    if (!run.status.ok) out << " at line " << run.status.line << ": " << korEdToUtf8(run.status.message);
    for (const std::wstring& p : run.problems) out << "\n  problem: " << korEdToUtf8(p);
    return out << "\n--- output ---\n" << korEdToUtf8(run.output) << "\n--------------";
}

void KorHostTest::SetUp() {
    m_temp = newTempFolder();
    m_system = m_temp / "korcad" / "system";
    m_library = m_temp / "library";
    fs::create_directories(m_system);
    fs::create_directories(m_library);
    korEdSetHostFolders(m_system.string(), m_library.string());
    korEdSetSupportPath({m_system.string(), m_library.string()});
    korEdSetDrawingFolder(m_temp.string());
    korEdResetSession();
    newDrawing();
    korRegisterHostCommands();
    // Dialogs read their "@" lines from the lines being run.
    korUseEditorDialogInput();
    korCreateHostWindows();
}

void KorHostTest::TearDown() {
    {
        // Swallows what the modules print while unloading; the block ends the capture before the
        // windows go.
        KorOutputCapture quiet;
        // Last loaded, first unloaded, so a module that relies on an earlier one goes before it.
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
            // The test may have unloaded it itself.
            if (!korModuleAppId(*it)) continue;
            std::wstring error;
            // A refusal counts as a test failure only when it comes with a reason.
            if (!korUnloadModule(*it, &error, true) && !error.empty())
                ADD_FAILURE() << "unloading " << *it << ": " << korEdToUtf8(error);
        }
    }
    m_modules.clear();
    korDestroyHostWindows();
    korSetDialogInput(nullptr);
    korEdResetSession();
    // The host must let go of the database before reset destroys it.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    m_db.reset();
    korEdSetHostFolders({}, {});
    korEdSetSupportPath({});
    korEdSetDrawingFolder({});
    std::error_code ec;
    // The error code overload does not throw, so a file that cannot be removed does not disturb
    // the teardown.
    fs::remove_all(m_temp, ec);
}

void KorHostTest::newDrawing() {
    auto db = std::make_unique<AcDbDatabase>(true);
    // The host switches to the new database before the assignment below destroys the old one, so
    // its pointer stays valid throughout.
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    m_db = std::move(db);
    // These three sets may still name entities of the drawing just dropped.
    korEdSetPreviousSelection({});
    korEdSetPickFirst({});
    korEdSetGripSet({});
}

void KorHostTest::openDrawing(const fs::path& dxf) {
    auto db = std::make_unique<AcDbDatabase>(false);
    KorDxfReport report;
    const Acad::ErrorStatus es = korReadDxf(db.get(), dxf, &report);
    // On failure this returns with the previous drawing still in place. It ends only this
    // function, so a test that must not go on wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(es, Acad::eOk) << "cannot read " << dxf << ": " << korEdToUtf8(acadErrorStatusText(es)) << "\n"
                             << report.toString();
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    m_db = std::move(db);
    korEdSetPreviousSelection({});
    korEdSetPickFirst({});
    korEdSetGripSet({});
}

bool KorHostTest::loadModule(const fs::path& path, std::wstring* error) {
    std::wstring why;
    KorOutputCapture quiet;
    if (!korLoadModule(path.string(), &why)) {
        if (error) *error = why;
        return false;
    }
    // Recorded only after a successful load, so TearDown has nothing to unload for a refused
    // module.
    m_modules.push_back(path.string());
    return true;
}

KorHostRun KorHostTest::run(const std::vector<std::wstring>& lines) {
    KorHostRun result;
    // Drops problems left from before, so that the result covers these lines alone.
    korEdClearBalanceProblems();
    // Sets already open are not blamed on this run: 2 before and 3 after count as 1 leaked, and
    // fewer after than before counts as none.
    const int setsBefore = korEdOpenSelectionSets();
    {
        // The capture ends with this block, before the checks below report anything.
        KorOutputCapture capture;
        result.status = korEdRunLines(lines);
        result.output = capture.text();
    }
    result.problems = korEdBalanceProblems();
    korEdClearBalanceProblems();
    // Every selection set a command makes is freed on every path out of it.
    if (const int leaked = korEdOpenSelectionSets() - setsBefore; leaked > 0)
        result.problems.push_back(std::to_wstring(leaked) + L" selection set(s) made by the lines were not freed.");
    for (const std::wstring& p : result.problems) ADD_FAILURE() << "post-command check: " << korEdToUtf8(p);
    return result;
}
