// Loading and unloading modules: the entry messages, what a module
// registers, and the modules the loader refuses.
#include "edtest.h"

namespace {

TEST_F(EdTest, TestModuleRegistersACommandAndAReactorUntilUnloaded) {
    KorOutputCapture loadOut;
    std::wstring error;
    ASSERT_TRUE(korLoadModule(KOR_TEST_MODULE, &error)) << korEdToUtf8(error);
    EXPECT_TRUE(loadOut.contains(L"[testmodule] loaded"));
    EXPECT_EQ(korLoadedModules().size(), 1u);
    void* app = korModuleAppId(KOR_TEST_MODULE);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(acrxDynamicLinker->isAppMDIAware(app));
    EXPECT_FALSE(korLoadModule(KOR_TEST_MODULE, &error));
    EXPECT_NE(error.find(L"loaded already"), std::wstring::npos) << korEdToUtf8(error);

    const KorHostRun r = run({L"TESTHELLO", L"hallo", L"LINE", L"0,0", L"1,1", L""});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"[testmodule] start TESTHELLO\nHello from the test module.")) << r;
    EXPECT_TRUE(r.contains(L"[testmodule] start LINE")) << r;

    // By file name, as APPLOAD's unload does.
    const std::string file = std::filesystem::path(KOR_TEST_MODULE).filename().string();
    KorOutputCapture unloadOut;
    ASSERT_TRUE(korUnloadModule(file, &error)) << korEdToUtf8(error);
    EXPECT_TRUE(unloadOut.contains(L"[testmodule] unloaded"));
    EXPECT_TRUE(korLoadedModules().empty());
    EXPECT_FALSE(korUnloadModule(file, &error));
    EXPECT_NE(error.find(L"is not loaded"), std::wstring::npos);

    const KorHostRun after = run({L"TESTHELLO"});
    EXPECT_FALSE(after.ok());
    EXPECT_FALSE(after.contains(L"[testmodule]")) << after;
}

TEST_F(EdTest, LoaderRefusesWhatIsNotAModule) {
    struct Case {
        std::string path;
        std::wstring message;
    };
    const Case cases[] = {
        {KOR_TEST_NOENTRY, L"does not export acrxEntryPoint"},
        {(tempDir() / "missing.so").string(), L"does not exist"},
        {KOR_SOURCE_DIR "/tests/host/ed/noentry.cpp", L"Cannot load the module"},
    };
    for (const Case& c : cases) {
        std::wstring error;
        EXPECT_FALSE(korLoadModule(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::wstring::npos) << korEdToUtf8(error);
    }
    EXPECT_TRUE(korLoadedModules().empty());
}

// The fixture's own loader unloads at the end of the test.
TEST_F(EdTest, FixtureLoadsModulesByPath) {
    ASSERT_TRUE(loadModule(KOR_TEST_MODULE));
    EXPECT_TRUE(run({L"TESTHELLO"}).contains(L"Hello from the test module."));
}

}  // namespace

namespace {

// The test host's drawings: a fixture DXF as the working drawing, then a new
// empty one; host commands run on whichever is current.
TEST_F(EdTest, FixtureOpensDrawings) {
    openDrawing(KOR_FIXTURE_DIR "/house_plan_solvespace_AC1021.dxf");
    ASSERT_EQ(acdbHostApplicationServices()->workingDatabase(), db());
    const ads_name start = {0, 0};
    ads_name first;
    ASSERT_EQ(acdbEntNext(start, first), RTNORM);
    const KorHostRun r = run({L"LINE", L"0,0", L"1,0", L""});
    EXPECT_TRUE(r.ok()) << r;
    newDrawing();
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), db());
    ads_name none;
    EXPECT_NE(acdbEntLast(none), RTNORM);
}

}  // namespace
