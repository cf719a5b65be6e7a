// The basic settings sheet (krconfig): the pages' starting values, the grids
// that edit the settings in place, the copies that only a confirm keeps, the
// linetypes the sheet loads and offers, and the refusal of a spacing that is
// not a number.
#include "kor02/settings/sheetbasic.h"
#include "kor02/shell/kormodule.h"
#include "tests/kor02/settings/sheets_fixture.h"
#include "tests/support/korspawn.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"
#include "host/ed/edget.h"

#include "kor01/arxtools.h"

#include <fstream>

namespace {

// Linetype definitions in the host's .lin format.
const std::string kCenter = "*CENTER,Center ____ _ ____ _\nA,1.25,-.25,.25,-.25\n";
const std::string kCenter2 = "*CENTER2,Center (.5x) ___ _ ___\nA,.75,-.125,.125,-.125\n";
const std::string kDashed = "*DASHED,Dashed __ __ __\nA,.5,-.25\n";

bool drawingHasLinetype(const wchar_t* name) {
    AcDbObjectId id;
    return GUARXTOOLS.nameToSymbolId(AcDbLinetypeTableRecord::desc(), name, id) == Acad::eOk;
}

bool endsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

class BasicSheetTest : public SheetsTest {};

TEST_F(BasicSheetTest, PagesOpenWithTheSettings) {
    const KorHostRun r = runSheet(L"krconfig", {L"@show", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Dialog 4002 \"基本设置\""));
    EXPECT_TRUE(r.contains(L"= 0 \"系统设置\" of [\"系统设置\", \"线外观设置\", \"系统图样式\", \"编号规则\"]"));
    EXPECT_TRUE(r.contains(L"[网络电平标注颜色, ] [GSM, 1] [CDMA, 2]"));
    EXPECT_TRUE(r.contains(L"[网络频率(MHz), ] [GSM, 900] [CDMA, 800]"));
    // Cable kind order: the leaky cable fourth, 8D last.
    EXPECT_TRUE(r.contains(L"[名称, 颜色, 宽度, 线型] [1/2线, 1, 50, CONTINUOUS] [7/8线, 2, 50, CONTINUOUS] "
                           L"[跳线, 3, 1, CONTINUOUS] [泄缆, 4, 50, CONTINUOUS] [尾纤, 5, 50, CONTINUOUS] "
                           L"[8D线, 6, 50, CONTINUOUS]"));
    EXPECT_TRUE(r.contains(L"12042 edit = \"6000\""));
    EXPECT_TRUE(r.contains(L"12043 edit = \"1000\""));
    EXPECT_TRUE(r.contains(L"205 radio button \"向上\" = 1"));
    EXPECT_TRUE(r.contains(L"206 radio button \"对称\" = 0"));
    EXPECT_TRUE(r.contains(L"12037 radio button = 0"));
    EXPECT_TRUE(r.contains(L"\n      206 radio button = 1"));
    EXPECT_TRUE(r.contains(L"12034 check box \"按楼层\" = 1"));
    EXPECT_TRUE(r.contains(L"12035 check box \"按状态\" = 0"));
}

// The numbering and diagram pages work on copies: a confirm stores them, a
// cancel drops them. The grids have stored their edits either way.
TEST_F(BasicSheetTest, ConfirmStoresPageCopiesAndGridEditsStayAfterCancel) {
    writeSupportFile("acad.lin", kCenter + kCenter2 + kDashed);
    const std::vector<std::wstring> edits = {
        L"@cell 217 2 1 12",      L"@cell 217 11 1 950",  L"@tab 220 1",        L"@cell 217 4 2 30",
        L"@cell 217 6 3 DASHED",  L"@tab 220 2",          L"@set 12042 7500.5", L"@set 12043 800",
        L"@check 206 1",          L"@tab 220 3",          L"@check 212 1",      L"@check 12034 0",
        L"@check 12035 1"};
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        std::vector<std::wstring> lines = edits;
        lines.push_back(confirm ? L"@ok" : L"@cancel");
        const KorHostRun r = runSheet(L"krconfig", lines);
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(theOptions.m_nGSMColor, 12);
        EXPECT_EQ(theOptions.m_nGSMFreq, 950);
        EXPECT_EQ(theOptions.m_lXLLineWidth, 30);
        EXPECT_EQ(theOptions.m_l8DLineType, CString(L"DASHED"));
        EXPECT_EQ(theOptions.m_dXx, confirm ? 7500.5 : 6000.0);
        EXPECT_EQ(theOptions.m_dYy, confirm ? 800.0 : 1000.0);
        EXPECT_EQ(theOptions.m_nSysMode, confirm ? 1 : 0);
        EXPECT_EQ(theOptions.m_nCodeOrderMode, confirm ? 7 : 1);
        EXPECT_EQ(theOptions.m_isCodeOrderFloor, confirm ? 0 : 1);
        EXPECT_EQ(theOptions.m_isCodeOrderStatus, confirm ? 1 : 0);
        restoreOptions();
    }
}

// Along the upper row from the left, back along the lower row from the right.
TEST_F(BasicSheetTest, NumberingButtonsReadBackTheirOrder) {
    const struct {
        int button, value;
    } kButtons[] = {{12037, 0}, {206, 1}, {207, 2}, {208, 3}, {209, 4}, {210, 5}, {211, 6}, {212, 7}};
    for (const auto& b : kButtons) {
        SCOPED_TRACE(b.button);
        const KorHostRun r = runSheet(L"krconfig", {L"@tab 220 3", L"@check " + std::to_wstring(b.button) + L" 1", L"@ok"});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(theOptions.m_nCodeOrderMode, b.value);
    }
}

// A stored choice that no button stands for checks none; confirming keeps it
// rather than storing -1.
TEST_F(BasicSheetTest, ChoiceWithoutButtonIsKept) {
    theOptions.m_nSysMode = 5;
    theOptions.m_nCodeOrderMode = 9;
    const KorHostRun r = runSheet(L"krconfig", {L"@show", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"205 radio button \"向上\" = 0"));
    EXPECT_TRUE(r.contains(L"12037 radio button = 0"));
    EXPECT_FALSE(r.contains(L"\n      206 radio button = 1"));
    EXPECT_EQ(theOptions.m_nSysMode, 5);
    EXPECT_EQ(theOptions.m_nCodeOrderMode, 9);
}

// A spacing that is not a number is reported; the sheet stays open on the
// diagram page, takes nothing of that page, and closes once it is mended.
TEST_F(BasicSheetTest, SpacingThatIsNoNumberKeepsTheSheetOpen) {
    const KorHostRun r = runSheet(L"krconfig", {L"@tab 220 2", L"@set 12042 abc", L"@set 12043 700", L"@tab 220 0",
                                                L"@ok", L"@ok", L"@show", L"@set 12042 5000", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"= 2 \"系统图样式\""));
    EXPECT_EQ(theOptions.m_dXx, 5000.0);
    EXPECT_EQ(theOptions.m_dYy, 700.0);

    const KorHostRun again = runSheet(L"krconfig", {L"@tab 220 2", L"@set 12042 x", L"@set 12043 1", L"@ok", L"@ok",
                                                    L"@cancel"});
    ASSERT_TRUE(again.ok()) << again;
    EXPECT_EQ(theOptions.m_dXx, 5000.0);
    EXPECT_EQ(theOptions.m_dYy, 700.0);
}

TEST_F(BasicSheetTest, LoadsLinetypesFromEitherFileAndListsTheDrawings) {
    const struct {
        const char* what;
        std::string acad, acadIso;
        bool center, center2, dashed;
    } kCases[] = {
        {"all in acad.lin", kCenter + kCenter2 + kDashed, "", true, true, true},
        {"CENTER2 only in acadiso.lin", kCenter + kDashed, kCenter2, true, true, true},
        {"DASHED in neither", kCenter, kCenter2, true, true, false},
        {"no linetype file", "", "", false, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (!c.acad.empty()) writeSupportFile("acad.lin", c.acad);
        if (!c.acadIso.empty()) writeSupportFile("acadiso.lin", c.acadIso);
        const KorHostRun r = runSheet(L"krconfig", {L"@cancel"});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(drawingHasLinetype(L"CENTER"), c.center);
        EXPECT_EQ(drawingHasLinetype(L"CENTER2"), c.center2);
        EXPECT_EQ(drawingHasLinetype(L"DASHED"), c.dashed);

        AcDbObjectIdArray ids;
        GUARXTOOLS.collectSymbolIds(AcDbLinetypeTableRecord::desc(), ids);
        std::wstring expected;
        for (int i = 0; i < ids.length(); ++i) {
            CString name;
            ASSERT_EQ(GUARXTOOLS.symbolIdToName(ids[i], name), Acad::eOk);
            expected += (i ? L"," : L"") + name.str();
        }
        EXPECT_EQ(std::wstring(theLineTypeList), expected);
        if (c.dashed) {
            EXPECT_TRUE(endsWith(theLineTypeList, L",CENTER,CENTER2,DASHED"));
        }
        restoreOptions();
        newDrawing();
        std::filesystem::remove(systemDir() / "acad.lin");
        std::filesystem::remove(systemDir() / "acadiso.lin");
    }
}

// Linetype names that would not fit the list leave the linetype column
// without items, so it takes no linetype.
TEST_F(BasicSheetTest, OverlongLinetypeListOffersNothing) {
    std::string many;
    for (int i = 0; i < 300; ++i) many += "*LONGNAME_" + std::to_string(1000 + i) + ",x\nA,.5,-.25\n";
    writeSupportFile("many.lin", many);
    ASSERT_EQ(acdbLoadLineTypeFile(L"*", (systemDir() / "many.lin").wstring().c_str(),
                                   acdbHostApplicationServices()->workingDatabase()),
              Acad::eOk);
    writeSupportFile("acad.lin", kDashed);
    const KorHostRun r = runSheet(L"krconfig", {L"@tab 220 1", L"@cell 217 1 3 DASHED"});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(theLineTypeList[0], L'\0');
    EXPECT_EQ(theOptions.m_l12LineType, CString(L"CONTINUOUS"));
}

// The sheet shares the base class's state file. When that cannot be made
// the sheet stays open and stores nothing of that confirm.
TEST_F(BasicSheetTest, StateFileOfTheBaseClassAndWhenItCannotBeMade) {
    KorHostRun r = runSheet(L"krconfig", {L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(std::filesystem::exists(systemDir().parent_path() / "CKorDialog.tdl"));

    const std::filesystem::path blocker = tempDir() / "blocker";
    std::ofstream(blocker) << "not a folder";
    korEdSetHostFolders((blocker / "system").string(), libraryDir().string());
    r = runSheet(L"krconfig", {L"@tab 220 3", L"@check 208 1", L"@ok", L"@show", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"无法写入对话框状态文件"));
    EXPECT_TRUE(r.contains(L"208 radio button = 1"));  // still open after the refused confirm
    EXPECT_EQ(theOptions.m_nCodeOrderMode, 1);
}

// A confirm that a page refuses keeps nothing of it, the pages before the
// refused one included: Cancel after the message leaves the settings, and
// the settings file the session writes, as they were.
TEST_F(BasicSheetTest, ARefusedConfirmKeepsNothingOfIt) {
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"numbering and a spacing that is no number",
         {L"@tab 220 3", L"@check 210 1", L"@tab 220 2", L"@set 12042 abc", L"@ok", L"@ok", L"@cancel"}},
        {"every page's copy changed, then a spacing refused",
         {L"@tab 220 3", L"@check 212 1", L"@check 12034 0", L"@check 12035 1", L"@tab 220 2", L"@check 206 1",
          L"@set 12043 700", L"@set 12042 6000x", L"@ok", L"@ok", L"@cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorHostRun r = runSheet(L"krconfig", c.lines);
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(changedKeys(), std::vector<std::wstring>{});
    }

    // Through the host program, as the user met it: the file written at the
    // end of the session holds the numbering order it had.
    const std::filesystem::path script = tempDir() / "refused.scr";
    std::ofstream(script) << "krconfig\n@tab 220 3\n@check 210 1\n@tab 220 2\n@set 12042 abc\n@ok\n@ok\n@cancel\n";
    const KorProgramRun run = korRunProgram({KOR_KORCAD, "--system-dir", systemDir().string(), "--library-dir",
                                             libraryDir().string(), "--script", script.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    CDesignOptions stored;
    stored.m_nCodeOrderMode = -7;
    ASSERT_EQ(stored.ReadFile(CString((systemDir() / "option.kor").wstring().c_str())), 1);
    EXPECT_EQ(stored.m_nCodeOrderMode, 1);
    EXPECT_EQ(stored.m_dXx, 6000.0);
}

// Through the host program: what the grids edited is saved when the module
// unloads, except the frequencies, which have no key and start from their
// defaults in the next session.
TEST_F(BasicSheetTest, NextSessionSeesSavedColoursButDefaultFrequencies) {
    const std::filesystem::path script = tempDir() / "sheet.scr";
    const std::vector<std::string> folders = {"--system-dir", systemDir().string(), "--library-dir",
                                              libraryDir().string(), "--script", script.string()};
    std::vector<std::string> args{KOR_KORCAD};
    args.insert(args.end(), folders.begin(), folders.end());

    std::ofstream(script) << "krconfig\n@cell 217 4 1 42\n@cell 217 11 1 950\n@cancel\nsubv\n@cell 217 2 6 0.75\n@ok\n";
    KorProgramRun first = korRunProgram(args);
    ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;

    std::ofstream(script) << "krconfig\n@show\n@cancel\nsubv\n@show\n@cancel\n";
    KorProgramRun second = korRunProgram(args);
    ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("[TD-SCDMA, 42]"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("[GSM, 900]"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("[7/8线, 0, 0, 0, 0, 0, 0.75, 0, 0]"), std::string::npos) << second.out;
}

// The layout and numbering pages' pictures are the module's own bitmaps.
TEST_F(BasicSheetTest, PicturesOfThePagesAreInTheModule) {
    const struct {
        int id, width, height;
    } kPictures[] = {{205, 198, 87}, {206, 199, 87}, {207, 25, 25}, {208, 25, 25}, {209, 25, 25}, {210, 25, 25}};
    for (const auto& p : kPictures) {
        SCOPED_TRACE(p.id);
        HBITMAP bitmap = LoadBitmapW(KorModuleResourceHandle(), MAKEINTRESOURCEW(p.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, p.width);
        EXPECT_EQ(info.bmHeight, p.height);
        DeleteObject(bitmap);
    }
    const std::filesystem::path png = tempDir() / "numbering.png";
    const KorHostRun r = runSheet(L"krconfig", {L"@tab 220 3", L"@picture " + png.wstring(), L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(std::filesystem::exists(png));
}
