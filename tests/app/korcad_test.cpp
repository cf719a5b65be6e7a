// Whole runs of the korcad program: a script on a fixture drawing saved as
// DXF and checked by ezdxf, exit statuses naming the bad line, clear errors
// for missing files, modules given on the command line.
#include "tests/support/korspawn.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/dxf/dxffile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class Korcad : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("korcad-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path file(const std::string& name) const { return m_dir / name; }
    fs::path script(const std::string& text) const {
        const fs::path p = file("run.scr");
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // korcad with the folders in the test's own folder and, unless asked,
    // no default module.
    KorProgramRun korcad(std::vector<std::string> args, bool defaultModules = false) const {
        std::vector<std::string> all{KOR_KORCAD, "--system-dir", file("system").string(), "--library-dir",
                                     file("library").string()};
        if (!defaultModules) all.push_back("--no-default-modules");
        all.insert(all.end(), args.begin(), args.end());
        return korRunProgram(all);
    }

private:
    fs::path m_dir;
};

const std::string kFixture = KOR_FIXTURE_DIR "/house_plan_solvespace_AC1021.dxf";

// The number of model-space entities of a drawing file.
int modelSpaceCount(const fs::path& dxf) {
    AcDbDatabase db(false);
    if (korReadDxf(&db, dxf, nullptr) != Acad::eOk) return -1;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    int count = 0;
    ads_name at = {0, 0}, next;
    while (acdbEntNext(at, next) == RTNORM) {
        ++count;
        at[0] = next[0];
        at[1] = next[1];
    }
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    return count;
}

TEST_F(Korcad, RunsAScriptOnAFixtureAndSavesADrawingEzdxfAccepts) {
    const fs::path out = file("out.dxf"), picture = file("out.png");
    const KorProgramRun r = korcad({kFixture, "--script",
                                    script("; draw two segments\nLINE\n0,0\n@100,0\n@0,50\n\nZOOM\nE\n").string(),
                                    "--save", out.string(), "--export", picture.string()});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_GT(fs::file_size(picture), 1000u);
    EXPECT_NE(r.out.find("Command: LINE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Specify next point"), std::string::npos) << r.out;

    AcDbDatabase db(false);
    ASSERT_EQ(korReadDxf(&db, out, nullptr), Acad::eOk);
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, last), Acad::eOk);
    {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        ASSERT_TRUE(line) << "the last entity is not a line";
        EXPECT_EQ(line->startPoint(), AcGePoint3d(100, 0, 0));
        EXPECT_EQ(line->endPoint(), AcGePoint3d(100, 50, 0));
    }
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);

    if (!korEzdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed";
    std::string report;
    EXPECT_TRUE(korEzdxfAuditPasses(out, report)) << report;
}

// The drawing saved is the working one, also when the script opened another.
TEST_F(Korcad, SavesTheDrawingTheScriptOpened) {
    const fs::path out = file("opened.dxf");
    const KorProgramRun r = korcad({"--script", script("OPEN\n" + kFixture + "\nLINE\n0,0\n1,1\n\n").string(),
                                    "--save", out.string()});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(modelSpaceCount(out), modelSpaceCount(kFixture) + 1);
}

// A line the host cannot follow ends the run with status 1 and a message
// naming the script and its line; the half-edited drawing is neither saved
// over the file it came from nor exported, and the terminal says so. The
// same run with a script that goes to its end saves and exports.
TEST_F(Korcad, BadScriptLinesExitNonzeroNamingTheLineAndSaveNothing) {
    struct Case {
        std::string text;
        std::string where;
    };
    const Case cases[] = {
        {"LINE\n0,0\n10,0\n\nNOSUCHCMD\nLINE\n", "run.scr line 5"},
        {"LINE\n0,0\n10,0\nNOSUCHCMD\n", "run.scr line 4"},
        {"LINE\nnot a point\n0,0\n10,0\n\n", "run.scr line 2"},
        {"ERASE\nALL\n\n@ok\n", "run.scr line 4"},
    };
    const fs::path drawing = file("t.dxf"), picture = file("t.png");
    fs::copy_file(kFixture, drawing);
    const auto before = fs::last_write_time(drawing);
    const std::uintmax_t size = fs::file_size(drawing);
    const auto run = [&](const std::string& text) {
        return korcad({drawing.string(), "--script", script(text).string(), "--save", drawing.string(), "--export",
                       picture.string()});
    };
    for (const Case& c : cases) {
        const KorProgramRun r = run(c.text);
        EXPECT_EQ(r.exitStatus, 1) << c.text << r.out << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << c.text << r.err;
        EXPECT_NE(r.err.find("nothing was saved to " + drawing.string() + ": the script failed"), std::string::npos)
            << c.text << r.err;
        EXPECT_NE(r.err.find("nothing was exported to " + picture.string()), std::string::npos) << c.text << r.err;
        EXPECT_EQ(fs::last_write_time(drawing), before) << c.text;
        EXPECT_EQ(fs::file_size(drawing), size) << c.text;
        EXPECT_EQ(modelSpaceCount(drawing), modelSpaceCount(kFixture)) << c.text;
        EXPECT_FALSE(fs::exists(picture)) << c.text;
    }

    const KorProgramRun r = run("LINE\n0,0\n10,0\n\n");
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("nothing was"), std::string::npos) << r.err;
    EXPECT_EQ(modelSpaceCount(drawing), modelSpaceCount(kFixture) + 1);
    EXPECT_TRUE(fs::exists(picture));
}

// Files that are not there, a folder named as the drawing, or a module that
// is not one, are clear errors (status 2) before anything runs; a drawing
// that cannot be saved or exported is status 3.
TEST_F(Korcad, MissingFilesAreClearErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string nowhere = file("no/such/folder").string();
    const Case cases[] = {
        {{file("nosuch.dxf").string()}, 2, "does not exist"},
        {{file("").string()}, 2, "is a folder, not a drawing file"},
        {{"--save", file("").string()}, 3, "is a folder, not a drawing file"},
        {{"--script", file("nosuch.scr").string()}, 2, "Cannot open the script file"},
        {{"--script", file("").string()}, 2, "Cannot open the script file"},
        {{"--module", file("nosuch.so").string()}, 2, "does not exist"},
        {{"--module", KOR_TEST_NOENTRY}, 2, "does not export acrxEntryPoint"},
        {{"--frobnicate"}, 2, "unknown option"},
        {{"--save", nowhere + "/out.dxf"}, 3, "Cannot save drawing"},
        {{"--export", nowhere + "/out.png"}, 3, "cannot export the drawing"},
        {{"--export", file("out.bmp").string()}, 3, "cannot export the drawing"},
    };
    for (const Case& c : cases) {
        const KorProgramRun r = korcad(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << c.args.back() << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args.back() << r.err;
    }
}

// A module named on the command line loads at start (its command runs,
// its reactor hears the host's commands) and unloads at exit.
TEST_F(Korcad, LoadsAndUnloadsModulesGivenOnTheCommandLine) {
    const KorProgramRun r = korcad({"--module", KOR_TEST_MODULE, "--script", script("hallo\nZOOM\nE\n").string()});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    const std::string expected[] = {"[testmodule] loaded", "[testmodule] start TESTHELLO", "Hello from the test module.",
                                    "[testmodule] start ZOOM", "[testmodule] unloaded"};
    size_t at = 0;
    for (const std::string& e : expected) {
        at = r.out.find(e, at);
        ASSERT_NE(at, std::string::npos) << e << "\n" << r.out;
    }
}

// Without --no-default-modules the plug-in next to the program loads at
// start and unloads at exit (writing its settings file into the system
// folder); when it is not built, one line says so and the run goes on.
TEST_F(Korcad, DefaultModuleFromTheProgramFolder) {
    const KorProgramRun r = korcad({"--script", script("LINE\n0,0\n1,1\n\n").string()}, true);
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    const fs::path bin = fs::path(KOR_KORCAD).parent_path();
    if (fs::exists(bin / "libKor02.so") || fs::exists(bin / "Kor02.so")) {
        EXPECT_EQ(r.err, "") << r.err;
        EXPECT_TRUE(fs::exists(file("system") / "option.kor"));
    } else {
        EXPECT_NE(r.err.find("Kor02 is not installed next to the program; going on without it"), std::string::npos)
            << r.err;
    }
}

// Piped standard input is read like a script, prompts and answers echoed.
TEST_F(Korcad, ReadsStandardInputWithoutAScript) {
    const KorProgramRun r = korcad({});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("Command: "), std::string::npos) << r.out;
}

}  // namespace
