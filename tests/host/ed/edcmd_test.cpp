// The command stack, running commands by name, the reactors around every
// command (transparent ones and acedCommand included), failures, the end of
// a script inside a command, and the checks after every command.
#include "edtest.h"

#include <gtest/gtest-spi.h>

#include <ostream>
#include <stdexcept>

namespace {

using Events = std::vector<std::wstring>;

void noop() {}
int g_calls = 0;
void counted() { ++g_calls; }

// The stack as modules see it: groups, global and local names without case,
// the later group first, removal by command and by group.
TEST_F(EdTest, CommandStackGroupsAndNames) {
    AcEdCommandStack* stack = acedRegCmds;
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(acrxDynamicLinker, nullptr);
    EXPECT_EQ(stack->addCommand(L"GRP_A", L"KMOVE", L"移动", ACRX_CMD_MODAL, counted), Acad::eOk);
    EXPECT_EQ(stack->addCommand(L"GRP_A", L"kmove", L"other", ACRX_CMD_MODAL, noop), Acad::eDuplicateKey);
    EXPECT_EQ(stack->addCommand(L"GRP_A", L"", L"x", ACRX_CMD_MODAL, noop), Acad::eInvalidInput);
    EXPECT_EQ(stack->addCommand(L"", L"KX", L"x", ACRX_CMD_MODAL, noop), Acad::eInvalidInput);
    EXPECT_EQ(stack->addCommand(L"GRP_A", L"KNULL", L"x", ACRX_CMD_MODAL, nullptr), Acad::eInvalidInput);
    EXPECT_EQ(stack->addCommand(L"GRP_B", L"KMOVE", L"KMOVE_B", ACRX_CMD_MODAL, noop), Acad::eOk);

    AcEdCommand* found = stack->lookupGlobalCmd(L"kMoVe");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->groupName(), L"GRP_B");
    found = stack->lookupLocalCmd(L"移动");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->globalName(), L"KMOVE");
    EXPECT_EQ(stack->groupCommands(L"grp_a"), (std::vector<std::wstring>{L"KMOVE"}));

    EXPECT_EQ(stack->removeCmd(L"GRP_B", L"NOPE"), Acad::eKeyNotFound);
    EXPECT_EQ(stack->removeGroup(L"GRP_B"), Acad::eOk);
    EXPECT_EQ(stack->removeGroup(L"GRP_B"), Acad::eKeyNotFound);

    // Run by global or local name, any case, with a leading _ or -.
    g_calls = 0;
    const KorHostRun r = run({L"kmove", L"_KMOVE", L"-kmove", L"移动"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(g_calls, 4) << r;
    EXPECT_EQ(stack->removeGroup(L"GRP_A"), Acad::eOk);
    EXPECT_EQ(stack->lookupGlobalCmd(L"KMOVE"), nullptr);
    const KorHostRun gone = run({L"KMOVE", L"LINE"});
    EXPECT_FALSE(gone.ok());
    EXPECT_TRUE(gone.status.stopped);
    EXPECT_EQ(gone.status.line, 1);
    EXPECT_TRUE(gone.contains(L"Unknown command \"KMOVE\".")) << gone;
    EXPECT_FALSE(gone.contains(L"LINE")) << gone;

    // The dynamic linker's flags per application.
    int app = 0;
    AcRxDynamicLinker* linker = acrxDynamicLinker;
    EXPECT_TRUE(linker->isApplicationLocked(&app));
    EXPECT_TRUE(linker->unlockApplication(&app));
    EXPECT_FALSE(linker->isApplicationLocked(&app));
    EXPECT_TRUE(linker->registerAppMDIAware(&app));
    EXPECT_TRUE(linker->isAppMDIAware(&app));
    linker->forgetApplication(&app);
}

// Database changes fall between commandWillStart and the command's end.
class ChangeLog : public AcDbDatabaseReactor {
public:
    ChangeLog(AcDbDatabase* db, Events& events) : m_db(db), m_events(events) { db->addReactor(this); }
    ~ChangeLog() override { m_db->removeReactor(this); }
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        if (AcDbEntity::cast(obj)) m_events.push_back(L"append");
    }
    void objectErased(const AcDbDatabase*, const AcDbObject*, bool) override { m_events.push_back(L"erase"); }

private:
    AcDbDatabase* m_db;
    Events& m_events;
};

struct OrderCase {
    const char* name;
    std::vector<std::wstring> lines;
    Events events;
};
// Shown by the test runner (and so by ctest) as the case's name.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrder[] = {
    {"hostCommandEnds", {L"LINE", L"0,0", L"10,0", L""}, {L"start LINE", L"append", L"end LINE"}},
    {"escapeCancels", {L"LINE", L"0,0", L"10,0", L"*CANCEL*"}, {L"start LINE", L"append", L"cancel LINE"}},
    {"endOfScriptCancels", {L"LINE", L"0,0", L"10,0"}, {L"start LINE", L"append", L"cancel LINE"}},
    {"transparentInside",
     {L"PROBE", L"'TZ", L"1,1"},
     {L"start PROBE", L"start TZ", L"end TZ", L"append", L"end PROBE"}},
    {"notTransparentRefused", {L"PROBE", L"'LINE", L"1,1"}, {L"start PROBE", L"append", L"end PROBE"}},
    {"acedCommandFiresTheSame", {L"VIACODE"}, {L"start VIACODE", L"start LINE", L"append", L"end LINE", L"end VIACODE"}},
    {"throwFails", {L"THROWS", L"THROWS2", L"THROWS3", L"PROBE", L"2,2"},
     {L"start THROWS", L"fail THROWS", L"start THROWS2", L"fail THROWS2", L"start THROWS3", L"fail THROWS3",
      L"start PROBE", L"append", L"end PROBE"}},
};

class ReactorOrder : public EdTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override {
        EdTest::SetUp();
        // PROBE asks a point and draws a line to it.
        probe([] {
            ads_point p;
            if (acedGetPoint(nullptr, L"\nPoint: ", p) != RTNORM) return;
            AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
            auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(p[0], p[1], 0));
            AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
            ms->appendAcDbEntity(line);
            line->close();
        });
        korEdAddHostCommand(L"TZ", nullptr, ACRX_CMD_TRANSPARENT, [] {});
        korEdAddHostCommand(L"VIACODE", nullptr, ACRX_CMD_MODAL, [] {
            const double a[3] = {0, 0, 0}, b[3] = {5, 5, 0};
            EXPECT_EQ(acedCommand(RTSTR, L"_.LINE", RTPOINT, a, RT3DPOINT, b, RTSTR, L"", RTNONE), RTNORM);
        });
        korEdAddHostCommand(L"THROWS", nullptr, ACRX_CMD_MODAL, [] { throw Acad::ErrorStatus(3); });
        korEdAddHostCommand(L"THROWS2", nullptr, ACRX_CMD_MODAL, [] { throw std::runtime_error("broken"); });
        korEdAddHostCommand(L"THROWS3", nullptr, ACRX_CMD_MODAL, [] { throw 42; });
    }
    void TearDown() override {
        for (const wchar_t* n : {L"TZ", L"VIACODE", L"THROWS", L"THROWS2", L"THROWS3"}) korEdRemoveHostCommand(n);
        EdTest::TearDown();
    }
};

TEST_P(ReactorOrder, StartChangesThenOneEnd) {
    const OrderCase& c = GetParam();
    EventLog log;
    ChangeLog changes(db(), log.events);
    const KorHostRun r = run(c.lines);
    EXPECT_EQ(log.events, c.events) << r;
    EXPECT_EQ(korEdCommandDepth(), 0);
    EXPECT_EQ(db()->openObjectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ReactorOrder, ::testing::ValuesIn(kOrder),
                         [](const auto& info) { return std::string(info.param.name); });

// acedCommand's answers: unknown commands, answers running out at a prompt,
// answers left over starting further commands, acedCmd's list.
TEST_F(EdTest, AcedCommandResults) {
    int unknown = 0, short_ = 0, twice = 0, list = 0, bad = 0;
    probe([&] {
        const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
        unknown = acedCommand(RTSTR, L"NOSUCH", RTNONE);
        short_ = acedCommand(RTSTR, L"LINE", RTPOINT, a, RTNONE);
        twice = acedCommand(RTSTR, L"LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTSTR, L"LINE", RTPOINT, b,
                            RTPOINT, a, RTSTR, L"", 0);
        resbuf* args = acutBuildList(RTSTR, L"LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", 0);
        list = acedCmd(args);
        acutRelRb(args);
        bad = acedCommand(RTPOINT, a, RTNONE);
    });
    EventLog log;
    const KorHostRun r = run({L"PROBE"});
    EXPECT_EQ(unknown, RTERROR);
    EXPECT_EQ(short_, RTCAN);
    EXPECT_EQ(twice, RTNORM);
    EXPECT_EQ(list, RTNORM);
    EXPECT_EQ(bad, RTERROR);
    EXPECT_EQ(log.events, (Events{L"start PROBE", L"start LINE", L"cancel LINE", L"start LINE", L"end LINE",
                                  L"start LINE", L"end LINE", L"start LINE", L"end LINE", L"end PROBE"}))
        << r;
}

// acedCommand shows its command's prompts and answers only with CMDECHO on.
TEST_F(EdTest, AcedCommandEchoFollowsCmdecho) {
    probe([] {
        const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
        acedCommand(RTSTR, L"LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
    });
    const KorHostRun echoed = run({L"PROBE"});
    EXPECT_TRUE(echoed.contains(L"Specify first point: 0,0,0")) << echoed;
    resbuf off;
    off.restype = RTSHORT;
    off.resval.rint = 0;
    ASSERT_EQ(acedSetVar(L"CMDECHO", &off), RTNORM);
    const KorHostRun quiet = run({L"PROBE"});
    EXPECT_FALSE(quiet.contains(L"Specify first point")) << quiet;
    EXPECT_TRUE(quiet.contains(L"Command: PROBE")) << quiet;
}

// Document locks: one per owner, an unlock without a lock refused; the
// resource-handle stack pushes and pops in order.
TEST_F(EdTest, LocksAndResourceStack) {
    AcApDocManager* dm = acDocManagerPtr();
    AcApDocument* doc = dm->curDocument();
    int lockRc[4] = {};
    int depthInside = -1;
    probe([&] {
        lockRc[0] = dm->lockDocument(doc);
        lockRc[1] = dm->lockDocument(doc);
        depthInside = dm->lockCount();
        lockRc[2] = dm->unlockDocument(doc);
        lockRc[3] = dm->unlockDocument(doc);
        int a = 0, b = 0;
        dm->pushResourceHandle(&a);
        dm->pushResourceHandle(&b);
        EXPECT_EQ(dm->currentResourceHandle(), &b);
        dm->popResourceHandle();
        EXPECT_EQ(dm->currentResourceHandle(), &a);
        dm->popResourceHandle();
    });
    const KorHostRun r = run({L"PROBE"});
    EXPECT_EQ(lockRc[0], Acad::eOk);
    EXPECT_EQ(lockRc[1], Acad::eLockViolation);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(lockRc[2], Acad::eOk);
    EXPECT_EQ(lockRc[3], Acad::eNotApplicable);
    EXPECT_EQ(dm->lockCount(), 0);
    EXPECT_EQ(dm->resourceDepth(), 0);
    EXPECT_EQ(dm->unlockDocument(nullptr), Acad::eInvalidInput);
    KorOutputCapture out;
    dm->popResourceHandle();
    EXPECT_TRUE(out.contains(L"resource-handle stack is empty"));
}

// After every command the host reports, with the command's name, objects
// left open, resource handles not popped and locks not released; the test
// host turns each report into a test failure.
TEST_F(EdTest, PostCommandChecksReportImbalance) {
    const AcDbObjectId line = addLine(0, 0, 1, 1);
    int handle = 0;
    struct Case {
        std::function<void()> body;
        std::wstring problem;
    };
    const Case cases[] = {
        {[&] {
             AcDbEntity* ent = nullptr;
             acdbOpenAcDbEntity(ent, line, AcDb::kForRead);
         },
         L"LEAKY: 1 object(s) left open (AcDbLine"},
        {[&] { acDocManagerPtr()->pushResourceHandle(&handle); }, L"LEAKY: resource-handle stack unbalanced"},
        {[] { acDocManagerPtr()->lockDocument(acDocManagerPtr()->curDocument()); }, L"LEAKY: document lock count unbalanced"},
    };
    for (const Case& c : cases) {
        korEdAddHostCommand(L"LEAKY", nullptr, ACRX_CMD_MODAL, c.body);
        KorOutputCapture out;
        korEdRunLines({L"LEAKY"});
        korEdRemoveHostCommand(L"LEAKY");
        ASSERT_EQ(korEdBalanceProblems().size(), 1u) << korEdToUtf8(out.text());
        EXPECT_EQ(korEdBalanceProblems()[0].rfind(c.problem, 0), 0u) << korEdToUtf8(korEdBalanceProblems()[0]);
        EXPECT_TRUE(out.contains(c.problem)) << korEdToUtf8(out.text());
        korEdClearBalanceProblems();
        // Put things right for the next case.
        for (const AcDbObjectId& id : db()->openObjectIds())
            if (AcDbObject* obj = db()->objectPointer(id)) obj->close();
        while (acDocManagerPtr()->resourceDepth() > 0) acDocManagerPtr()->popResourceHandle();
        while (acDocManagerPtr()->lockCount() > 0) {
            // The lock belongs to the command level that took it.
            korEdAddHostCommand(L"UNLOCK", nullptr, ACRX_CMD_MODAL, [] { acDocManagerPtr()->unlockDocument(acDocManagerPtr()->curDocument()); });
            korEdRunLines({L"UNLOCK"});
            korEdRemoveHostCommand(L"UNLOCK");
            korEdClearBalanceProblems();
        }
    }
    // The fixture fails the test on such a report.
    korEdAddHostCommand(L"LEAKY", nullptr, ACRX_CMD_MODAL, [&] { acDocManagerPtr()->pushResourceHandle(&handle); });
    EXPECT_NONFATAL_FAILURE(run({L"LEAKY"}), "resource-handle stack unbalanced");
    korEdRemoveHostCommand(L"LEAKY");
    acDocManagerPtr()->popResourceHandle();
}

}  // namespace
