// The test host: a GoogleTest fixture that runs script lines through the
// editor in-process, on a fresh working drawing, with the host's own
// commands registered, the host's frame and drawing view windows made and
// the system and library folders in temporary folders. A command that
// leaves an object open, a resource handle pushed, a document locked or a
// selection set unfreed fails the test.
//
// Usage:
//   #include "tests/support/korhosttest.h"
//   class MoveTest : public KorHostTest {};
//   TEST_F(MoveTest, MovesALine) {
//       openDrawing(KOR_FIXTURE_DIR "/house_plan_solvespace_AC1021.dxf");  // or keep the empty one
//       loadModule(KOR_BINARY_DIR "/bin/libKor02.so");  // optional
//       const KorHostRun r = run({L"LINE", L"0,0", L"10,0", L""});
//       EXPECT_TRUE(r.ok()) << r;
//       EXPECT_TRUE(r.contains(L"Specify next point"));
//   }
// Link the test with kor_test_host (kor_add_test(... LIBS kor_test_host)).
// tests/support/korspawn.h runs programs (korcad, ezdxf audit) without a shell.
#pragma once

#include "host/ed/aced.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class AcDbDatabase;

// What a run of script lines gave.
struct KorHostRun {
    KorRunStatus status;          // ok, the first unusable line and why
    std::wstring output;          // everything printed on the command line
    std::vector<std::wstring> problems;  // post-command checks (open objects, stacks, locks)
                                         // and selection sets left unfreed

    bool ok() const { return status.ok; }
    bool contains(std::wstring_view fragment) const { return output.find(fragment) != std::wstring::npos; }
};
// Prints the status and the output, for failure messages (EXPECT_TRUE(r.ok()) << r).
std::ostream& operator<<(std::ostream& out, const KorHostRun& run);

class KorHostTest : public ::testing::Test {
protected:
    // A new empty drawing as the working database, the editor reset, the
    // host commands registered, the main frame and drawing view made, both
    // folders set to new temporary folders.
    void SetUp() override;
    // Unloads the modules loaded by the test, drops the drawing and the
    // temporary folders.
    void TearDown() override;

    // Replaces the working drawing with the DXF file (the test fails when it
    // cannot be read) or with a new empty drawing.
    void openDrawing(const std::filesystem::path& dxf);
    void newDrawing();
    AcDbDatabase* db() const { return m_db.get(); }

    // Loads a module by path (kInitAppMsg); unless the test unloaded it
    // itself, it is unloaded (kUnloadAppMsg) at TearDown. False
    // with the reason in error (and no test failure) when it is refused.
    bool loadModule(const std::filesystem::path& path, std::wstring* error = nullptr);

    // Runs the lines at the command prompt (as a script would), capturing
    // what is printed. Every problem the post-command checks report, and
    // every selection set the lines made and did not free, fails the test;
    // the run's status is left to the test to judge.
    KorHostRun run(const std::vector<std::wstring>& lines);

    const std::filesystem::path& tempDir() const { return m_temp; }
    const std::filesystem::path& systemDir() const { return m_system; }
    const std::filesystem::path& libraryDir() const { return m_library; }

private:
    std::unique_ptr<AcDbDatabase> m_db;
    std::vector<std::string> m_modules;
    std::filesystem::path m_temp, m_system, m_library;
};
