// OPEN, SAVE, SAVEAS, EXPORT, APPLOAD and ARX run from script lines: the
// files they write (checked with ezdxf and the invariants ezdxf skips), the
// drawing they open, the modules they load and unload, and a clear failure
// for a file that cannot be used.
#include "cmdfixture.h"

#include "host/ed/eddoc.h"
#include "host/ed/edmodule.h"
#include "tests/host/dxf/dxfcheck.h"

#include <filesystem>

namespace {

using namespace cmdtest;
namespace fs = std::filesystem;

using FileCommands = CommandTest;

// The runs build on each other: SAVEAS gives the drawing its name, SAVE relies on that name, and
// OPEN reads what SAVE wrote last. Reordering them breaks the later counts.
TEST_F(FileCommands, SaveAsThenSaveWriteTheDrawingAndOpenReadsItBack) {
    const fs::path file = tempDir() / "plan one.dxf";
    KorHostRun r = run({L"SAVEAS", wide(file)});
    ASSERT_TRUE(r.ok()) << r;
    // The log also records entity changes, so this exact string shows that saving modified no
    // entity.
    EXPECT_EQ(log.summary(), L"start SAVEAS|end SAVEAS");
    EXPECT_EQ(acDocManagerPtr()->curDocument()->fileName(), wide(file));
    // An assertion or skip inside the helper returns from the helper only; the lines below still
    // run.
    expectSoundDxf(file);
    const DxfSummary first = dxfSummary(readFile(file));
    // Block BOX holds four more lines, so a count of 1 covers model space alone.
    EXPECT_EQ(first.entityCounts.at("ENTITIES/LINE"), 1);
    EXPECT_EQ(first.entityCounts.at("ENTITIES/INSERT"), 1);

    // SAVE asks nothing once the drawing has a name.
    log.events.clear();
    // The point 5,0 lies on the fixture's line from (0,0) to (10,0). The circle shares the group
    // PAIR with that line but must survive.
    r = run({L"ERASE", L"5,0", L"", L"SAVE"});
    ASSERT_TRUE(r.ok()) << r;
    // The erase is heard after the command's end event, so the order in this string matters.
    EXPECT_EQ(log.summary(), L"start ERASE|end ERASE|erased LINE|start SAVE|end SAVE");
    // The key must be absent altogether, hence count() here; at() would throw.
    EXPECT_EQ(dxfSummary(readFile(file)).entityCounts.count("ENTITIES/LINE"), 0u);

    log.events.clear();
    // The path contains a space; SAVEAS took it bare, here it goes in quotes.
    r = run({L"OPEN", L"\"" + wide(file) + L"\""});
    ASSERT_TRUE(r.ok()) << r;
    // The log listens to the fixture's database only, so entities read into the opened one add no
    // events.
    EXPECT_EQ(log.summary(), L"start OPEN|end OPEN");
    AcDbDatabase* opened = acdbHostApplicationServices()->workingDatabase();
    // The fixture's drawing must outlive OPEN, because TearDown still removes the log from it.
    ASSERT_NE(opened, drawing);
    AcDbObjectPointer<AcDbBlockTableRecord> ms(opened->modelSpaceId(), AcDb::kForRead);
    EXPECT_EQ(ms->entityIds().length(), 3);  // circle, polyline, insert
    // A selection kept from before would hold ids of the other drawing.
    EXPECT_TRUE(korEdPreviousSelection().isEmpty());
}

TEST_F(FileCommands, SaveAsOfADwgNameWritesItsDxf) {
    const KorHostRun r = run({L"SAVEAS", wide(tempDir() / "plan.dwg")});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(fs::exists(tempDir() / "plan.dxf"));
    EXPECT_FALSE(fs::exists(tempDir() / "plan.dwg"));
}

TEST_F(FileCommands, SaveOfAnUnnamedDrawingAsksForTheName) {
    // With a name set, SAVE would not ask and would leave the path line unread.
    acDocManagerPtr()->setDocumentFile(L"");
    const fs::path file = tempDir() / "asked.dxf";
    const KorHostRun r = run({L"SAVE", wide(file)});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Save drawing as")) << r;
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileCommands, FilesThatCannotBeUsedFailTheCommandAndChangeNothing) {
    struct Case {
        std::vector<std::wstring> lines;
        std::wstring events;
        const wchar_t* message;
    };
    const fs::path missing = tempDir() / "missing.dxf";
    const fs::path noFolder = tempDir() / "no such folder" / "x.dxf";
    // The rows share one drawing, which works because none of them may change it. A cancelled
    // prompt has to end in a cancel event, not a fail event.
    const Case cases[] = {
        {{L"OPEN", wide(missing)}, L"start OPEN|fail OPEN", L"Cannot open drawing"},
        {{L"SAVEAS", wide(noFolder)}, L"start SAVEAS|fail SAVEAS", L"Cannot save drawing"},
        {{L"EXPORT", wide(tempDir() / "plan.bmp")}, L"start EXPORT|fail EXPORT", L"must end in .png, .svg or .pdf"},
        {{L"APPLOAD", wide(tempDir() / "nomodule.so")}, L"start APPLOAD|fail APPLOAD", L"does not exist"},
        {{L"APPLOAD", korEdFromUtf8(KOR_TEST_NOENTRY)}, L"start APPLOAD|fail APPLOAD", L"not a host application"},
        {{L"ARX", L"U", L"nomodule"}, L"start ARX|fail ARX", L"is not loaded"},
        {{L"SAVEAS", L"*CANCEL*"}, L"start SAVEAS|cancel SAVEAS", L"*Cancel*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korEdToUtf8(c.lines[0] + L" " + c.lines[1]));
        log.events.clear();
        const KorHostRun r = run(c.lines);
        EXPECT_EQ(log.summary(), c.events) << r;
        EXPECT_TRUE(r.contains(c.message)) << r;
        // A failed OPEN must leave the same database current, not an empty replacement.
        EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), drawing);
    }
    // SAVEAS must not create the absent folder on its way to failing.
    EXPECT_FALSE(fs::exists(noFolder.parent_path()));
    // A library that was refused must not stay in the list.
    EXPECT_TRUE(korLoadedModules().empty());
}

TEST_F(FileCommands, ExportWritesThePicture) {
    struct Case {
        const char* name;
        const char* magic;
    };
    for (const Case c : {Case{"plan.png", "\x89PNG"}, Case{"plan.svg", "<?xml"}, Case{"plan.pdf", "%PDF"}}) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        const fs::path file = tempDir() / c.name;
        const KorHostRun r = run({L"EXPORT", wide(file)});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(log.summary(), L"start EXPORT|end EXPORT");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; an empty file gives npos and fails.
        EXPECT_EQ(readFile(file).rfind(c.magic, 0), 0u);
    }
    // An empty drawing gives an empty picture, not an error.
    switchToEmptyDrawing();
    // The fixture's entity ids died with its drawing, so only the output and the file are checked
    // from here.
    const KorHostRun r = run({L"EXPORT", wide(tempDir() / "empty.png")});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"Exported")) << r;
    EXPECT_TRUE(std::filesystem::exists(tempDir() / "empty.png"));
}

TEST_F(FileCommands, AppLoadAndArxLoadAndUnloadModulesByPath) {
    const std::wstring module = korEdFromUtf8(KOR_TEST_MODULE);
    // TESTHELLO is a command the module brings along, so it runs only if APPLOAD has finished
    // loading by then.
    KorHostRun r = run({L"APPLOAD", module, L"TESTHELLO"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"[testmodule] loaded")) << r;
    EXPECT_TRUE(r.contains(L"Hello from the test module.")) << r;
    EXPECT_EQ(log.summary(), L"start APPLOAD|end APPLOAD|start TESTHELLO|end TESTHELLO");
    ASSERT_EQ(korLoadedModules().size(), 1u);

    // Loading it again is refused; ARX lists it and unloads it by file name.
    log.events.clear();
    // Modules stay loaded between runs, which is why this second load meets the first.
    r = run({L"ARX", L"L", module});
    EXPECT_EQ(log.summary(), L"start ARX|fail ARX");
    EXPECT_TRUE(r.contains(L"loaded already")) << r;
    r = run({L"ARX", L"?", L"ARX", L"U", korEdFromUtf8(fs::path(KOR_TEST_MODULE).filename().string())});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(korEdFromUtf8(fs::path(KOR_TEST_MODULE).filename().string()))) << r;
    EXPECT_TRUE(r.contains(L"[testmodule] unloaded")) << r;
    EXPECT_TRUE(korLoadedModules().empty());
    // Its command went with it.
    r = run({L"TESTHELLO"});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.contains(L"Unknown command \"TESTHELLO\"")) << r;

    // ARX Load works like APPLOAD.
    r = run({L"ARX", L"Load", module, L"ARX", L"Unload", module});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"[testmodule] unloaded")) << r;
    EXPECT_TRUE(korLoadedModules().empty());
}

}  // namespace
