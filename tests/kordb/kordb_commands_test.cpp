// The framework under the host's own editing commands: points written with
// flag 1 (and the framework's insertion point) follow MOVE, ROTATE, SCALE,
// MIRROR, COPY and ARRAY while flag-0 points stay; a data object on a polyline
// hears a MOVE and a grip stretch, and its record survives a save and a
// reload.
#include "tests/kordb/kordbtest.h"
#include "tests/support/korhosttest.h"

#include "host/db/database.h"
#include "host/dxf/dxffile.h"

#include "tests/host/dxf/ezdxfaudit.h"

using namespace kordbtest;

namespace {

class KordbCommands : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        // The log and the hook are static and outlive a test, so both are reset here; a reaction
        // left by an earlier test would otherwise run inside this one's commands.
        NoteEntity::s_log.clear();
        NoteEntity::s_onModified = nullptr;
    }
    // The last entity of the working drawing (a copy made by the command).
    AcDbObjectId lastEntity() {
        // In a drawing without entities id stays null, which the caller has to check.
        ads_name name;
        AcDbObjectId id;
        if (acdbEntLast(name) == RTNORM) acdbGetObjectId(id, name);
        return id;
    }
};

// Allows 1e-9 for the rounding of a rotation; z is not compared.
void expectPoint(const AcGePoint3d& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

TEST_F(KordbCommands, FlagOnePointsFollowTheEntityAndFlagZeroPointsStay) {
    struct Case {
        const char* what;
        std::vector<std::wstring> script;
        bool resultIsCopy;
        double x, y;  // where the point (10, 20) goes
    };
    // ROTATE by 90 about the origin takes (x, y) to (-y, x), so (10, 20) lands on (-20, 10).
    // MIRROR uses the y axis and its N keeps the source, so the result is a copy. ARRAY makes one
    // row of two columns 100 apart, which puts the copy at 10 + 100 = 110.
    const Case cases[] = {
        {"MOVE", {L"MOVE", L"ALL", L"", L"0,0", L"100,50"}, false, 110, 70},
        {"ROTATE", {L"ROTATE", L"ALL", L"", L"0,0", L"90"}, false, -20, 10},
        {"SCALE", {L"SCALE", L"ALL", L"", L"0,0", L"2"}, false, 20, 40},
        {"MIRROR", {L"MIRROR", L"ALL", L"", L"0,0", L"0,10", L"N"}, true, -10, 20},
        {"COPY", {L"COPY", L"ALL", L"", L"0,0", L"5,5", L""}, true, 15, 25},
        {"ARRAY", {L"ARRAY", L"ALL", L"", L"1", L"2", L"100"}, true, 110, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ALL picks every entity, so each case needs an empty drawing; leftovers of the case
        // before would be transformed too.
        newDrawing();
        const AcDbObjectId source = addPolyline(db(), {{10, 20}, {30, 20}});
        // Both points start at (10, 20), so a difference between them afterwards comes from their
        // flags.
        attachNote(source, L"p", AcGePoint3d(10, 20, 0), AcGePoint3d(10, 20, 0));
        const KorHostRun r = run(c.script);
        ASSERT_TRUE(r.ok()) << r;
        const AcDbObjectId result = c.resultIsCopy ? lastEntity() : source;
        ASSERT_FALSE(result.isNull());
        if (c.resultIsCopy) {
            ASSERT_NE(result, source);
            expectPoint(readNote(source).follow, 10, 20, "the source stays");
        }
        NoteState s = readNote(result);
        expectPoint(s.follow, c.x, c.y, "flag 1");
        expectPoint(s.insert, c.x, c.y, "insertion point");
        expectPoint(s.stay, 10, 20, "flag 0");

        const auto loaded = saveAndReload(db(), tempDir() / "flags.dxf");
        acdbHostApplicationServices()->setWorkingDatabase(loaded.get());
        // An id belongs to one database, so the entity is found again by its handle, which the
        // file keeps.
        s = readNote(idOf(loaded.get(), result.handle()));
        expectPoint(s.follow, c.x, c.y, "flag 1 after reload");
        expectPoint(s.insert, c.x, c.y, "insertion point after reload");
        expectPoint(s.stay, 10, 20, "flag 0 after reload");
        // loaded goes away at the end of this round and must not remain the working database.
        acdbHostApplicationServices()->setWorkingDatabase(db());
    }
}

TEST_F(KordbCommands, ADataObjectHearsMoveAndGripStretchAndSurvivesAReload) {
    const AcDbObjectId id = addPolyline(db(), {{0, 0}, {30, 0}});
    attachNote(id, L"cable", AcGePoint3d(30, 0, 0), AcGePoint3d(30, 0, 0));
    // The data object's reaction reads its polyline's end through the open
    // the framework holds and records it.
    NoteEntity::s_onModified = [](NoteEntity& note) {
        const auto* pl = AcDbPolyline::cast(note.GetNotifyEntity());
        ASSERT_NE(pl, nullptr);
        AcGePoint3d end;
        pl->getPointAt(pl->numVerts() - 1, end);
        // This point has flag 0, so the commands leave it alone and its new values come from this
        // reaction.
        note.m_ptStay = end;
    };

    KorHostRun r = run({L"MOVE", L"ALL", L"", L"0,0", L"0,10"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(NoteEntity::s_log, (std::vector<std::wstring>{L"modified cable", L"end cable"}));
    // The MOVE has brought the end from (30, 0) to (30, 10), which is the grip picked here.
    r = run({L"GRIP_STRETCH", L"ALL", L"", L"30,10", L"50,40"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(NoteEntity::s_log.size(), 4u);

    NoteState s = readNote(id);
    EXPECT_EQ(s.modified, 2);
    expectPoint(s.stay, 50, 40, "the end seen by the last reaction");
    expectPoint(s.follow, 30, 10, "a stretch is not a transform of the entity");

    const std::filesystem::path file = tempDir() / "cable.dxf";
    ASSERT_EQ(korWriteDxf(db(), file, nullptr), Acad::eOk);
    if (ezdxfAvailable()) {
        std::string audit;
        EXPECT_TRUE(ezdxfAuditPasses(file, audit)) << audit;
    }
    // Taken before openDrawing replaces the drawing that id belongs to.
    const AcDbHandle handle = id.handle();
    openDrawing(file);
    s = readNote(idOf(db(), handle));
    EXPECT_EQ(s.name, L"cable");
    EXPECT_EQ(s.modified, 2);
    expectPoint(s.stay, 50, 40, "after reload");
    expectPoint(s.follow, 30, 10, "after reload");

    // The reloaded drawing's data objects are heard as well.
    r = run({L"MOVE", L"ALL", L"", L"0,0", L"1,0"});
    ASSERT_TRUE(r.ok()) << r;
    // The count goes on from the stored 2, so the reaction worked on the reloaded record and not
    // on a fresh object.
    EXPECT_EQ(readNote(idOf(db(), handle)).modified, 3);
}

TEST_F(KordbCommands, EraseIsHeardAndSuspensionHoldsAcrossACommand) {
    const AcDbObjectId a = addPolyline(db(), {{0, 0}, {30, 0}});
    attachNote(a, L"a");
    {
        VQDefEntityReactorManager quiet(1);
        const KorHostRun r = run({L"MOVE", L"ALL", L"", L"0,0", L"0,10"});
        ASSERT_TRUE(r.ok()) << r;
    }
    EXPECT_TRUE(NoteEntity::s_log.empty());
    const KorHostRun r = run({L"ERASE", L"ALL", L""});
    ASSERT_TRUE(r.ok()) << r;
    // The erasure stands alone in the log: the suspended MOVE is dropped, not delivered later.
    EXPECT_EQ(NoteEntity::s_log, std::vector<std::wstring>{L"erased a"});
}

}  // namespace
