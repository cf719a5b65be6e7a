// The tool library's cable length settings: the system variables
// KORDRAWMODE and KORLINESCALE it adds to the host, its settings file
// "kor01.ini" (what a change writes, what loading takes and reports), and
// the typed cable length they lead to, through the host program.
#include "kor01/arxtools.h"

#include "tests/support/korhosttest.h"
#include "tests/support/korspawn.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class WbnSettingsTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        m_savedMode = wbn::m_nDrawMode;
        m_savedScale = wbn::m_dLineScale;
    }
    void TearDown() override {
        wbn::m_nDrawMode = m_savedMode;
        wbn::m_dLineScale = m_savedScale;
        KorHostTest::TearDown();
    }
    fs::path file() const { return systemDir() / "kor01.ini"; }
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

private:
    int m_savedMode = 0;
    double m_savedScale = 1.0;
};

TEST_F(WbnSettingsTest, SetvarStoresTheSettingInTheLibrarysFile) {
    KorHostRun r = run({L"SETVAR", L"KORDRAWMODE", L"1", L"SETVAR", L"korlinescale", L"1.25"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Enter new value for KORDRAWMODE <0>: ")) << r;
    EXPECT_EQ(wbn::m_nDrawMode, 1);
    EXPECT_EQ(wbn::m_dLineScale, 1.25);
    EXPECT_EQ(contents(), "; Kor01 drawing settings, set with SETVAR\nKORDRAWMODE=1\nKORLINESCALE=1.25\n");
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));

    // A later load finds them again.
    wbn::m_nDrawMode = 0;
    wbn::m_dLineScale = 1.0;
    wbn::Load();
    EXPECT_EQ(wbn::m_nDrawMode, 1);
    EXPECT_EQ(wbn::m_dLineScale, 1.25);

    // What the library refuses is asked again and never reaches the file.
    r = run({L"SETVAR", L"KORDRAWMODE", L"3", L"2", L"SETVAR", L"KORLINESCALE", L"0", L"-1", L"1.1"});
    EXPECT_FALSE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"KORDRAWMODE 只能取 0")) << r;
    EXPECT_TRUE(r.contains(L"KORLINESCALE 必须是正数。")) << r;
    EXPECT_EQ(wbn::m_nDrawMode, 2);
    EXPECT_EQ(wbn::m_dLineScale, 1.1);
    EXPECT_EQ(contents(), "; Kor01 drawing settings, set with SETVAR\nKORDRAWMODE=2\nKORLINESCALE=1.1\n");
}

// The variables answer from the file also before the plug-in has read it
// (a session without the plug-in), so a change keeps the other setting.
TEST_F(WbnSettingsTest, ChangesBeforeThePluginLoadsKeepWhatTheFileHolds) {
    write("KORDRAWMODE=2\nKORLINESCALE=1.5\n");
    const KorHostRun r = run({L"SETVAR", L"KORLINESCALE", L"", L"SETVAR", L"KORDRAWMODE", L"1"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Enter new value for KORLINESCALE <1.5>: ")) << r;
    EXPECT_TRUE(r.contains(L"Enter new value for KORDRAWMODE <2>: ")) << r;
    EXPECT_EQ(contents(), "; Kor01 drawing settings, set with SETVAR\nKORDRAWMODE=1\nKORLINESCALE=1.5\n");
}

// Without a place for the file the value still holds for the session, and
// the user is told that it will not last.
TEST_F(WbnSettingsTest, AFileThatCannotBeWrittenIsReported) {
    const fs::path blocker = tempDir() / "blocker";
    std::ofstream(blocker) << "not a folder";
    korEdSetHostFolders((blocker / "system").string(), libraryDir().string());
    const KorHostRun r = run({L"SETVAR", L"KORDRAWMODE", L"1"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"无法写入设置文件")) << r;
    EXPECT_TRUE(r.contains(L"KORDRAWMODE 的新值只在本次运行中有效")) << r;
    EXPECT_EQ(wbn::m_nDrawMode, 1);
}

TEST_F(WbnSettingsTest, LoadingTakesWhatTheFileHoldsAndReportsTheRest) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
        int mode;
        double scale;
        std::wstring reported;  // part of the output; empty: nothing printed
    };
    const Case cases[] = {
        {"no file: the defaults", nullptr, 0, 1.0, L""},
        {"both", "KORDRAWMODE=1\nKORLINESCALE=1.5\n", 1, 1.5, L""},
        {"as a text editor leaves it", "\xEF\xBB\xBF; mine\r\n korlinescale = 2 \r\n\r\nKorDrawMode=2\r\n", 2, 2.0,
         L""},
        {"one missing keeps its default", "KORLINESCALE=3\n", 0, 3.0, L""},
        {"a mode the library has not", "KORDRAWMODE=5\nKORLINESCALE=1.5\n", 0, 1.5,
         L"kor01.ini 第 1 行: KORDRAWMODE 只能取 0"},
        {"a scale that is no number", "KORDRAWMODE=1\nKORLINESCALE=1,5\n", 1, 1.0,
         L"第 2 行: KORLINESCALE 的值不是数，此行已忽略。"},
        {"a scale of zero", "KORLINESCALE=0\n", 0, 1.0, L"第 1 行: KORLINESCALE 必须是正数，此行已忽略。"},
        {"an unknown name", "KORLINEMODE=1\n", 0, 1.0, L"第 1 行: 没有名为 KORLINEMODE 的设置"},
        {"a line without a value", "KORDRAWMODE\nKORDRAWMODE=1\n", 1, 1.0, L"第 1 行: 应为 名称=值 的形式"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        if (c.file) write(c.file);
        wbn::m_nDrawMode = 9;
        wbn::m_dLineScale = 9.0;
        KorOutputCapture printed;
        wbn::Load();
        EXPECT_EQ(wbn::m_nDrawMode, c.mode);
        EXPECT_EQ(wbn::m_dLineScale, c.scale);
        if (c.reported.empty()) {
            EXPECT_EQ(printed.text(), L"");
        } else {
            EXPECT_NE(printed.text().find(c.reported), std::wstring::npos) << korEdToUtf8(printed.text());
        }
    }
}

// The road a user takes: set the mode in one session; in the next, a new
// cable asks for its length, takes the typed one, gives Enter its 10 m,
// and a cancelled question leaves no cable.
TEST_F(WbnSettingsTest, TypedLengthsThroughTheHostProgram) {
    const fs::path script = tempDir() / "road.scr";
    const std::vector<std::string> args = {KOR_KORCAD,    "--system-dir", systemDir().string(), "--library-dir",
                                           libraryDir().string(), "--script", script.string()};
    std::ofstream(script) << "SETVAR\nKORDRAWMODE\n1\n";
    KorProgramRun first = korRunProgram(args);
    ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;

    std::ofstream(script) << "line12\n0,0\n3000,0\n\n25\n"
                             "line78\n0,2000\n3000,2000\n\n\n"
                             "line12\n0,4000\n3000,4000\n\n*CANCEL*\n"
                             "LIST\nALL\n\n";
    KorProgramRun second = korRunProgram(args);
    ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
    const std::string& out = second.out;
    EXPECT_NE(out.find("请输入线长(米)[10]:25"), std::string::npos) << out;
    EXPECT_NE(out.find("Contents: 25m"), std::string::npos) << out;
    EXPECT_NE(out.find("Contents: 10m"), std::string::npos) << out;
    EXPECT_NE(out.find("1040  25000.000000"), std::string::npos) << out;
    EXPECT_NE(out.find("4 found"), std::string::npos) << "two cables, their labels, nothing of the third: " << out;
}

}  // namespace
