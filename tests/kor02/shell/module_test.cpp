// The module as the host loads and unloads it: the command group with its
// 105 commands, the main window's title and icon, the settings file, the
// about box, the help command and the resource library's toolbar buttons.
#include "tests/support/korhosttest.h"

#include "host/db/database.h"

#include "kor01/utitools.h"

#include "host/mfc/afxwin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <variant>

namespace fs = std::filesystem;

namespace {

// Loads the built module into the host, inspects what it registered, drives its commands by script
// and unloads it again. Loading reads the settings file and unloading writes it, so the settings
// tests prepare a file before load and read the result only after unload, using their own
// item-by-item writer and reader. The fixture unloads whatever a test left loaded before the host
// is torn down. The tests at the end need no loaded module: they look at the compiled help file,
// the help pages and the resource library directly.
const fs::path kModule = KOR_BINARY_DIR "/bin/libKor02.so";

// The command table in registration order.
const std::vector<std::wstring> kCommands = {
    L"aboutkor", L"korhelp", L"jzline", L"cpt", L"line12", L"line78", L"linet", L"line12L", L"line78L",
    L"linetL", L"line12Z", L"line78Z", L"linetZ", L"line12Z1", L"line78Z1", L"linetZ1", L"gf2", L"gf2t",
    L"gf2l", L"gf2b", L"gf2r", L"gf3", L"gf3t", L"gf3l", L"gf3b", L"gf3r", L"gf4", L"gf4t", L"gf4l",
    L"gf4b", L"gf4r", L"oht", L"ohr", L"ohb", L"ohl", L"ohro", L"tx", L"tx1", L"ogsm", L"ocdma", L"otd",
    L"ocdma2", L"owcdma", L"owlan", L"odcs", L"ophs", L"gfgsm", L"gfcdma", L"gftd", L"gfcdma2",
    L"gfwcdma", L"gfwlan", L"gfdcs", L"gfphs", L"saij", L"hl2", L"hl3", L"hl4", L"fl2", L"fl3", L"fl4",
    L"dq", L"dq21", L"dq12", L"fz", L"nta", L"nba", L"nla", L"nra", L"nhe", L"nve", L"cgsm", L"alt",
    L"aib", L"ptos", L"bll", L"ull", L"upll", L"dvll", L"avll", L"exll", L"krconfig", L"subv", L"mm",
    L"mfcopy", L"codeor", L"ddp", L"mmf", L"mld", L"mst", L"mlt", L"sal", L"rlk", L"mlk", L"clk", L"sdp",
    L"hdp", L"scode", L"hcode", L"stype", L"htype", L"szymap", L"hzymap", L"s2p", L"djz"};

// The tests load and unload the module themselves; whatever a test leaves
// loaded is unloaded before the fixture drops the drawing.
class ModuleTest : public KorHostTest {
protected:
    void TearDown() override {
        // A test that has already unloaded the module has no application id here, so it isn't
        // unloaded twice.
        if (korModuleAppId(kModule.string())) {
            KorOutputCapture quiet;
            korUnloadModule(kModule.string(), nullptr, true);
        }
        KorHostTest::TearDown();
    }
    void load() {
        std::wstring why;
        KorOutputCapture quiet;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(korLoadModule(kModule.string(), &why)) << korEdToUtf8(why);
    }
    void unload() {
        std::wstring why;
        KorOutputCapture quiet;
        ASSERT_TRUE(korUnloadModule(kModule.string(), &why)) << korEdToUtf8(why);
    }
    fs::path settingsFile() const { return systemDir() / "option.kor"; }

    // One entry of a settings file as written: the value follows the kind
    // whether or not the kind names its type.
    struct RawEntry {
        std::wstring key;
        // Kept apart from the variant so that a test can write a kind that doesn't fit the value,
        // such as 9 with a double.
        int kind;
        std::variant<double, CString> value;
    };
    // Writes a settings file of version 1001 holding the entries.
    void writeSettings(const std::vector<RawEntry>& entries) const {
        // The layout is a long version, an int count, then for each entry its key, int kind and
        // value. readSettings reads the same order and types, so the two have to change together.
        FILE* fp = std::fopen(settingsFile().string().c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        UtiTools.X_FWrite(1001L, fp);
        // The cast matters: the item is written as the type it has here, and the count is read
        // back as an int, not a size_t.
        UtiTools.X_FWrite(static_cast<int>(entries.size()), fp);
        for (const RawEntry& e : entries) {
            UtiTools.X_FWrite(CString(e.key.c_str()), fp);
            UtiTools.X_FWrite(e.kind, fp);
            // The variant's own type decides what is written, whatever e.kind says.
            std::visit([fp](const auto& v) { UtiTools.X_FWrite(v, fp); }, e.value);
        }
        std::fclose(fp);
    }

    struct StoredEntry {
        std::wstring key;
        int kind = -1;
        std::wstring value;
    };
    // The entries of a settings file, read item by item.
    static std::vector<StoredEntry> readSettings(const fs::path& path, long& version) {
        std::vector<StoredEntry> entries;
        FILE* fp = std::fopen(path.string().c_str(), "rb");
        if (!fp) return entries;
        int count = 0;
        if (UtiTools.X_FRead(version, fp) && UtiTools.X_FRead(count, fp)) {
            for (int i = 0; i < count; ++i) {
                StoredEntry e;
                CString key, s;
                int n = 0;
                double d = 0;
                if (!UtiTools.X_FRead(key, fp) || !UtiTools.X_FRead(e.kind, fp)) break;
                e.key = key.str();
                // At most one of these three reads happens. An unknown kind consumes no value, so
                // its entry stays empty and whatever follows is read from the wrong place. Doubles
                // become text with six decimals, 1234.5 giving "1234.500000", which is why the
                // tests build their expected text with std::to_wstring too.
                if (e.kind == 0 && UtiTools.X_FRead(n, fp)) e.value = std::to_wstring(n);
                if (e.kind == 1 && UtiTools.X_FRead(d, fp)) e.value = std::to_wstring(d);
                if (e.kind == 2 && UtiTools.X_FRead(s, fp)) e.value = s.str();
                entries.push_back(e);
            }
        }
        std::fclose(fp);
        return entries;
    }
    static std::wstring valueOf(const std::vector<StoredEntry>& entries, const std::wstring& key) {
        for (const StoredEntry& e : entries)
            if (e.key == key) return e.value;
        // Differs from an empty string, so a missing key isn't mistaken for a setting with an
        // empty value.
        return L"(missing)";
    }
};

TEST_F(ModuleTest, LoadRegistersEveryCommandUnderItsGroupAndUnloadRemovesThem) {
    ASSERT_EQ(kCommands.size(), 105u);
    std::set<std::wstring> folded;
    for (std::wstring name : kCommands) {
        for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
        // Names that differed only in case would fall together here and leave the set smaller than
        // 105; "line12L", for instance, becomes "line12l".
        folded.insert(name);
    }
    EXPECT_EQ(folded.size(), 105u) << "the names differ also when case is ignored";

    load();
    AcEdCommandStack* stack = acedRegCmds;
    ASSERT_NE(stack, nullptr);
    // Comparing whole vectors checks the order of registration as well as the names.
    EXPECT_EQ(stack->groupCommands(L"Quillon"), kCommands);
    for (const std::wstring& name : kCommands) {
        const AcEdCommand* cmd = stack->lookupGlobalCmd(name.c_str());
        ASSERT_NE(cmd, nullptr) << korEdToUtf8(name);
        EXPECT_STREQ(cmd->groupName(), L"Quillon");
        EXPECT_STREQ(cmd->globalName(), name.c_str());
        EXPECT_STREQ(cmd->localName(), name.c_str());
        EXPECT_EQ(cmd->commandFlags(), ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET) << korEdToUtf8(name);
    }
    unload();
    // The command stack belongs to the host, so the pointer is still used after the module has
    // gone.
    EXPECT_TRUE(stack->groupCommands(L"Quillon").empty());
    for (const std::wstring& name : kCommands) EXPECT_EQ(stack->lookupGlobalCmd(name.c_str()), nullptr);
}

TEST_F(ModuleTest, UnloadingTwiceDoesNothingTheSecondTimeAndTheModuleLoadsAgain) {
    load();
    unload();
    std::wstring why;
    // The plain call is used because unload() asserts success, while here failure and its reason
    // are expected.
    EXPECT_FALSE(korUnloadModule(kModule.string(), &why));
    EXPECT_NE(why.find(L"not loaded"), std::wstring::npos) << korEdToUtf8(why);
    load();
    // An exact match after the second load also shows that the first one left no commands behind
    // to appear twice.
    EXPECT_EQ(acedRegCmds->groupCommands(L"Quillon"), kCommands);
    const KorHostRun r = run({L"aboutkor", L"@ok"});
    EXPECT_TRUE(r.ok()) << r;
}

TEST_F(ModuleTest, LoadBrandsTheMainWindow) {
    load();
    CMDIFrameWnd* frame = acedGetAcadFrame();
    ASSERT_NE(frame, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, L"澜图维室内覆盖设计系统 V6.0");
    const LRESULT big = frame->SendMessageW(WM_GETICON, ICON_BIG, 0);
    const LRESULT small = frame->SendMessageW(WM_GETICON, ICON_SMALL, 0);
    EXPECT_NE(big, 0);
    EXPECT_EQ(big, small);
}

TEST_F(ModuleTest, TheDoubleClickFilterIsRegisteredAndPassesMessagesOn) {
    load();
    // The string is the C++ mangled name and includes the parameter type, so renaming the function
    // or changing its signature makes dlsym return null until the string follows.
    const auto filter = reinterpret_cast<AcedFilterWinMsgFn>(
        dlsym(korModuleAppId(kModule.string()), "_Z19DwgViewDblClkFilterP3MSG"));
    ASSERT_NE(filter, nullptr);
    // Registering the same function again is expected to be refused, which shows that loading has
    // already registered it.
    EXPECT_FALSE(acedRegisterFilterWinMsg(filter)) << "the module registered its filter";
    EXPECT_FALSE(korEdDoubleClick(AcGePoint3d(10.0, 10.0, 0.0)));
    MSG message{};
    message.message = WM_LBUTTONDBLCLK;
    // Zero tells the host that the filter didn't consume the message.
    EXPECT_EQ(filter(&message), 0);
    unload();
    // After unloading, filter points into code that may no longer be mapped, so the message goes
    // through the host and the pointer isn't called.
    EXPECT_FALSE(korEdFilterMessage(&message));
}

TEST_F(ModuleTest, LoadRegistersTheGridWindowClassOnce) {
    load();
    // The instance is derived from the address of a function inside the module, so it names the
    // library and not the test program.
    const HINSTANCE instance = korInstanceOf(dlsym(korModuleAppId(kModule.string()), "acrxEntryPoint"));
    ASSERT_NE(instance, nullptr);
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(instance, L"MFCGridCtrl", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcW);
    EXPECT_EQ(wc.hInstance, instance);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_NE(wc.hCursor, nullptr);
    unload();
    // The class outlives the module; a class of that name registered
    // earlier for the instance is left as it is.
    EXPECT_TRUE(GetClassInfoW(instance, L"MFCGridCtrl", &wc));
    // The class left from the first load has to go first, or registering another of the same name
    // for this instance would fail.
    UnregisterClassW(L"MFCGridCtrl", instance);
    // The style stays 0, unlike the module's own class, so the style found after the next load
    // tells which of the two is registered.
    WNDCLASSW earlier{};
    earlier.lpfnWndProc = DefWindowProcW;
    earlier.hInstance = instance;
    earlier.lpszClassName = L"MFCGridCtrl";
    ASSERT_NE(RegisterClassW(&earlier), 0);
    load();
    // The library may be mapped elsewhere when loaded again. Its instance then differs, the
    // earlier class doesn't concern it and there is nothing to compare.
    if (korInstanceOf(dlsym(korModuleAppId(kModule.string()), "acrxEntryPoint")) == instance) {
        ASSERT_TRUE(GetClassInfoW(instance, L"MFCGridCtrl", &wc));
        EXPECT_EQ(wc.style, 0u);
    }
}

TEST_F(ModuleTest, WithoutASettingsFileTheDefaultsStayAndUnloadWritesAllEntries) {
    ASSERT_FALSE(fs::exists(settingsFile()));
    load();
    // Loading alone must not create the file; only the unload below does.
    EXPECT_FALSE(fs::exists(settingsFile()));
    unload();
    long version = 0;
    const std::vector<StoredEntry> entries = readSettings(settingsFile(), version);
    EXPECT_EQ(version, 1001);
    ASSERT_EQ(entries.size(), 402u);
    // The first and last keys pin both ends of the written order, and the values that follow
    // sample doubles, integers and strings.
    EXPECT_EQ(entries.front().key, L"&m_dPBlockScale");
    EXPECT_EQ(entries.back().key, L"&m_4fl_phs");
    EXPECT_EQ(valueOf(entries, L"&m_dXx"), std::to_wstring(6000.0));
    EXPECT_EQ(valueOf(entries, L"&m_nCodeOrderMode"), L"1");
    EXPECT_EQ(valueOf(entries, L"&m_lTiaoLineWidth"), L"1");
    EXPECT_EQ(valueOf(entries, L"&m_l8DLineType"), L"CONTINUOUS");
    EXPECT_EQ(valueOf(entries, L"&m_40oh_d_phs"), std::to_wstring(0.0));
}

TEST_F(ModuleTest, LoadAppliesTheSettingsFileThatUnloadWritesBack) {
    // Only two entries are given, yet unloading writes all 402. A setting the file doesn't name
    // keeps its default, as m_dYy does with 1000 below.
    writeSettings({{L"&m_dXx", 1, 1234.5}, {L"&m_l12LineType", 2, CString(L"DASHED")}});
    load();
    unload();
    long version = 0;
    const std::vector<StoredEntry> entries = readSettings(settingsFile(), version);
    ASSERT_EQ(entries.size(), 402u);
    EXPECT_EQ(valueOf(entries, L"&m_dXx"), std::to_wstring(1234.5));
    EXPECT_EQ(valueOf(entries, L"&m_l12LineType"), L"DASHED");
    EXPECT_EQ(valueOf(entries, L"&m_dYy"), std::to_wstring(1000.0));
}

// One bad byte of the settings file: the module says so once when it loads,
// goes on with the defaults and keeps the damaged file beside the one that
// unloading writes; the next load finds a good file and says nothing.
TEST_F(ModuleTest, ADamagedSettingsFileIsKeptAsideAndReportedOnce) {
    writeSettings({{L"&m_dXx", 9, 1234.5}});  // the kind of a double was 1
    std::ifstream damagedIn(settingsFile(), std::ios::binary);
    const std::string damaged((std::istreambuf_iterator<char>(damagedIn)), {});
    // The bytes are held in memory and the stream is closed before loading, because the module
    // moves the file aside.
    damagedIn.close();
    const fs::path kept = systemDir() / "option.kor.bad";

    std::wstring why;
    // This capture spans both loads, so the messages can be examined; the one inside load() ends
    // with that helper.
    KorOutputCapture first;
    // Loading has to succeed in spite of the damaged file.
    ASSERT_TRUE(korLoadModule(kModule.string(), &why)) << korEdToUtf8(why);
    EXPECT_TRUE(first.contains(L"设置文件 ")) << korEdToUtf8(first.text());
    // The single entry is item 1 of 1 and has kind 9, and these numbers appear in the message.
    EXPECT_TRUE(first.contains(L"无法读取 (第 1 项 (共 1 项)的值类型 9 未知)，已另存为 " + kept.wstring()))
        << korEdToUtf8(first.text());
    ASSERT_TRUE(korUnloadModule(kModule.string(), &why)) << korEdToUtf8(why);
    long version = 0;
    // The default 6000 and not 1234.5 shows that nothing was taken from the refused entry.
    EXPECT_EQ(valueOf(readSettings(settingsFile(), version), L"&m_dXx"), std::to_wstring(6000.0));
    std::ifstream keptIn(kept, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(keptIn)), {}), damaged);

    // Without this the message from the first load would still be in the capture and the check
    // below would fail.
    first.clear();
    ASSERT_TRUE(korLoadModule(kModule.string(), &why)) << korEdToUtf8(why);
    EXPECT_FALSE(first.contains(L"设置文件")) << korEdToUtf8(first.text());
}

TEST_F(ModuleTest, AboutBoxClosesWithOkCancelOrEscape) {
    load();
    const KorHostRun shown = run({L"aboutkor", L"@show", L"@ok"});
    EXPECT_TRUE(shown.ok()) << shown;
    for (const wchar_t* text : {L"关于 澜图维室内覆盖设计系统2007", L"澜图维室内覆盖设计系统2007", L"确定",
                                L"\"取消\" hidden disabled", L"kor@example.com"})
        EXPECT_TRUE(shown.contains(text)) << korEdToUtf8(text) << "\n" << shown;
    // A box left open would take the next line as one of its actions.
    for (const wchar_t* close : {L"@ok", L"@cancel", L"*CANCEL*"}) {
        // The first box is closed in one of three ways and the second is shown and confirmed.
        const KorHostRun r = run({L"aboutkor", close, L"aboutkor", L"@show", L"@ok"});
        EXPECT_TRUE(r.ok()) << r;
        // Only the second box gets @show, so its description must occur exactly once. The repeated
        // command prompt checked below proves that the second aboutkor was taken as a command.
        const size_t first = r.output.find(L"Dialog 4015");
        ASSERT_NE(first, std::wstring::npos) << r;
        EXPECT_EQ(r.output.find(L"Dialog 4015", first + 1), std::wstring::npos)
            << "the box stayed open after " << korEdToUtf8(close) << "\n" << r;
        EXPECT_NE(r.output.find(L"Command: aboutkor", r.output.find(L"Command: aboutkor") + 1), std::wstring::npos)
            << "the second aboutkor did not start after " << korEdToUtf8(close) << "\n" << r;
    }
}

TEST_F(ModuleTest, HelpWithoutAViewerDoesNothingVisible) {
    load();
    const char* path = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = path ? path : "";
    ::setenv("PATH", (tempDir() / "no-viewer-here").string().c_str(), 1);
    const KorHostRun r = run({L"korhelp"});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(r.ok()) << r;
    // Only the command line's own prompts were printed.
    std::wistringstream lines(r.output);
    // An error message or any other text from the command would be a line without the prompt and
    // fail here.
    for (std::wstring line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line.rfind(L"Command:", 0) == 0) << korEdToUtf8(line);
}

TEST(HelpFile, IsACompiledHelpFileInTheInstalledSystemFolder) {
#ifndef KOR_HELP_FILE_BUILT
    GTEST_SKIP() << "chmcmd was not found when the build was configured";
#else
    const fs::path file = fs::path(KOR_BINARY_DIR) / "bin" / "system" / "澜图维室内覆盖设计软件使用问答.chm";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    char magic[4] = {};
    in.read(magic, 4);
    // ITSF is the signature at the start of a compiled help file. A file shorter than four bytes
    // leaves zeros in the buffer and fails the comparison.
    EXPECT_EQ(std::string(magic, 4), "ITSF");
#endif
}

// What the help pages quote (“...”, "…" standing for a variable part) is
// text the system itself shows, so the help explains no message that no
// command prints.
TEST(HelpPages, QuoteOnlyWhatTheSystemShows) {
    std::wstring sources;
    for (const char* folder : {"kor01", "kordb", "kor02"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KOR_SOURCE_DIR) / folder)) {
            // Only .cpp files count, so a quoted message whose text stands in a header wouldn't be
            // found.
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            sources += korFromUtf8(std::string((std::istreambuf_iterator<char>(in)), {}));
        }
    }
    int quotes = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KOR_SOURCE_DIR) / "kor02/resources/help")) {
        if (entry.path().extension() != ".html") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::wstring page = korFromUtf8(std::string((std::istreambuf_iterator<char>(in)), {}));
        for (size_t open = page.find(L'“'); open != std::wstring::npos; open = page.find(L'“', open + 1)) {
            const size_t close = page.find(L'”', open);
            ASSERT_NE(close, std::wstring::npos) << entry.path();
            ++quotes;
            const std::wstring quote = page.substr(open + 1, close - open - 1);
            std::wistringstream pieces(quote);
            // Splitting at the ellipsis checks the fixed parts one by one: “A … B” gives "A" and
            // "B" after trimming, and each must occur somewhere in the sources.
            for (std::wstring piece; std::getline(pieces, piece, L'…');) {
                while (!piece.empty() && piece.back() == L' ') piece.pop_back();
                while (!piece.empty() && piece.front() == L' ') piece.erase(0, 1);
                // An ellipsis at the start of a quote leaves an empty piece, which has nothing to
                // look up.
                if (piece.empty()) continue;
                // The search runs over raw source text, so a message split over two adjacent
                // literals doesn't match as a whole.
                EXPECT_TRUE(sources.find(piece) != std::wstring::npos)
                    << entry.path().filename() << " quotes “" << korEdToUtf8(quote) << "”";
            }
        }
    }
    // Keeps the test from passing when no page or no quote was found at all.
    EXPECT_GT(quotes, 0);
}

// The host's menus ask the resource library for these eleven names, and it
// holds them and nothing else.
TEST(ZentrixRes, HoldsTheElevenToolbarButtonsByName) {
    const std::set<std::wstring> names = {L"CP",     L"GF2", L"GF3", L"GF4", L"LINE2", L"LINE78",
                                          L"OH1",    L"OH2", L"OH3", L"OH4", L"TX1"};
    void* library = dlopen(KOR_BINARY_DIR "/bin/libZentrixRes.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto* held = static_cast<const KorImageResource*>(dlsym(library, "kZentrixBitmaps"));
    const auto* count = static_cast<const int*>(dlsym(library, "kZentrixBitmapCount"));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(count, nullptr);
    std::set<std::wstring> heldNames;
    // The set swallows duplicates, so the count is compared as well: twelve entries with one name
    // repeated would still give eleven names.
    for (int i = 0; i < *count; ++i) heldNames.insert(held[i].name);
    EXPECT_EQ(heldNames, names);
    EXPECT_EQ(*count, static_cast<int>(names.size())) << "each name once";

    const HINSTANCE instance = korInstanceOf(held);
    ASSERT_NE(instance, nullptr);
    for (const std::wstring& name : names) {
        CBitmap bitmap;
        // The CBitmap takes over the handle and deletes it at the end of each round.
        ASSERT_TRUE(bitmap.Attach(LoadBitmapW(instance, name.c_str()))) << korEdToUtf8(name);
        BITMAP info{};
        bitmap.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, 16) << korEdToUtf8(name);
        EXPECT_EQ(info.bmHeight, 16) << korEdToUtf8(name);
    }
    // A name the library doesn't hold must give null, here one that is a command but not a button.
    EXPECT_EQ(LoadBitmapW(instance, L"CPT"), nullptr);
    dlclose(library);
    // held and count point into the closed library and must not be read any more; instance serves
    // only as a key for the lookup.
    EXPECT_EQ(LoadBitmapW(instance, L"GF2"), nullptr) << "the buttons leave with the library";
}

}  // namespace
