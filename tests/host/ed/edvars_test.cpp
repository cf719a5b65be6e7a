// System variables that a module adds for its own settings, next to the
// host's own: registration, acedGetVar and acedSetVar through the module's
// binding, and the host command SETVAR on both kinds.
#include "edtest.h"

#include <cmath>

namespace {

// A module's two settings as a module would keep them: an integer from 0
// to 3 and a positive real.
struct ModuleSettings {
    int mode = 0;
    double scale = 1.0;
    // Raised only after the range check has passed, so refused values do not count.
    int writes = 0;  // how often the module stored a new value
};

class SysVarTest : public EdTest {
protected:
    void SetUp() override {
        EdTest::SetUp();
        // Both bindings hold this fixture's address, so they must not outlive it. Names are
        // matched without regard to case: TestMode is registered here and removed as TESTMODE.
        ASSERT_TRUE(korEdRegisterSysVar(L"TestMode", KorSysVarBinding{RTSHORT, [this] { return double(m_settings.mode); },
                                                                       [this](double v) -> std::wstring {
            // A returned text refuses the value and is the reason SETVAR prints; an empty one
            // means it was stored. The check comes before the cast, so nothing out of range
            // reaches the int.
            if (v < 0 || v > 3) return L"mode 0 to 3";
            m_settings.mode = static_cast<int>(v);
            ++m_settings.writes;
            return {};
        }}));
        ASSERT_TRUE(korEdRegisterSysVar(L"TESTSCALE", KorSysVarBinding{RTREAL, [this] { return m_settings.scale; },
                                                                        [this](double v) -> std::wstring {
            // Written as a negation so that a NaN is refused too; v <= 0 would let it pass.
            if (!(v > 0)) return L"scale above 0";
            m_settings.scale = v;
            ++m_settings.writes;
            return {};
        }}));
    }
    void TearDown() override {
        // The variables go first, while m_settings and the host the base class manages are still
        // there.
        korEdUnregisterSysVar(L"TESTMODE");
        korEdUnregisterSysVar(L"TestScale");
        EdTest::TearDown();
    }
    ModuleSettings m_settings;
};

TEST_F(SysVarTest, ModuleVariablesAnswerThroughTheirBinding) {
    resbuf rb{};
    ASSERT_EQ(acedGetVar(L"testmode", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSHORT);
    EXPECT_EQ(rb.resval.rint, 0);

    // Mode and scale are the state expected after the call. The rows share one fixture and build
    // on each other, so a refused row repeats the values of the row before it and their order
    // matters.
    struct Case {
        const char* what;
        const wchar_t* name;
        resbuf value;
        int rc;
        int mode;
        double scale;
    };
    // A setter receives a double whatever the type sent. An integer is accepted for a real
    // variable, so the short 4 becomes scale 4.0, but a real is refused for an integer variable
    // even when it is whole, like 1.0.
    auto shortValue = [](short v) { resbuf r{}; r.restype = RTSHORT; r.resval.rint = v; return r; };
    auto longValue = [](int v) { resbuf r{}; r.restype = RTLONG; r.resval.rlong = v; return r; };
    auto realValue = [](double v) { resbuf r{}; r.restype = RTREAL; r.resval.rreal = v; return r; };
    resbuf text{};
    text.restype = RTSTR;
    const Case cases[] = {
        {"an integer in range", L"TESTMODE", shortValue(2), RTNORM, 2, 1.0},
        {"a 32-bit integer", L"TestMode", longValue(3), RTNORM, 3, 1.0},
        {"refused by the module", L"TESTMODE", shortValue(4), RTERROR, 3, 1.0},
        {"a real for an integer", L"TESTMODE", realValue(1.0), RTERROR, 3, 1.0},
        {"a real", L"TESTSCALE", realValue(2.5), RTNORM, 3, 2.5},
        {"an integer for a real", L"TESTSCALE", shortValue(4), RTNORM, 3, 4.0},
        {"a real the module refuses", L"TESTSCALE", realValue(-1.0), RTERROR, 3, 4.0},
        {"a text", L"TESTSCALE", text, RTERROR, 3, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(acedSetVar(c.name, &c.value), c.rc);
        EXPECT_EQ(m_settings.mode, c.mode);
        // Exact comparison holds because 1.0, 2.5 and 4.0 are all exact in binary.
        EXPECT_EQ(m_settings.scale, c.scale);
    }
    ASSERT_EQ(acedGetVar(L"TESTSCALE", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTREAL);
    EXPECT_EQ(rb.resval.rreal, 4.0);
}

TEST_F(SysVarTest, NamesAreTakenOnceAndLeaveWithTheModule) {
    const auto binding = KorSysVarBinding{RTSHORT, [] { return 0.0; }, [](double) { return std::wstring(); }};
    // Refused although the case differs from the host's spelling, so a module cannot hide a host
    // variable.
    EXPECT_FALSE(korEdRegisterSysVar(L"osmode", binding)) << "the host's own";
    EXPECT_FALSE(korEdRegisterSysVar(L"TESTMODE", binding)) << "another module's";
    // A binding without a getter is refused, and so is the point type in the next line, although
    // that one has both functions.
    EXPECT_FALSE(korEdRegisterSysVar(L"NOGET", KorSysVarBinding{RTSHORT, {}, binding.set}));
    EXPECT_FALSE(korEdRegisterSysVar(L"APOINT", KorSysVarBinding{RT3DPOINT, binding.get, binding.set}));
    korEdUnregisterSysVar(L"TESTMODE");
    resbuf rb{};
    EXPECT_EQ(acedGetVar(L"TESTMODE", &rb), RTERROR);
    // The name is free again once it is removed. TearDown takes this second registration away like
    // the first.
    EXPECT_TRUE(korEdRegisterSysVar(L"TESTMODE", binding));
}

// SETVAR shows the value, takes a new one or keeps it on Enter, and asks
// again with the reason when the variable refuses the answer.
TEST_F(SysVarTest, SetvarOnHostAndModuleVariables) {
    // Settings carry over from row to row, PICKBOX included: it starts at 3, becomes 10, then
    // refuses 51 and takes 5. The flag ok turns false as soon as one answer is refused, even if a
    // later one is taken, while Escape leaves it true.
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        bool ok;
        std::wstring shown;  // part of the output
        int mode;
        double scale;
        int pickbox;
    };
    const Case cases[] = {
        {"a module integer", {L"SETVAR", L"testmode", L"2"}, true, L"Enter new value for TESTMODE <0>: ", 2, 1.0, 3},
        {"Enter keeps it", {L"SETVAR", L"TESTMODE", L""}, true, L"<2>", 2, 1.0, 3},
        {"a module real", {L"SETVAR", L"TESTSCALE", L"1.25"}, true, L"<1>", 2, 1.25, 3},
        {"refused, then taken", {L"SETVAR", L"TESTMODE", L"7", L"1"}, false, L"mode 0 to 3", 1, 1.25, 3},
        {"not an integer", {L"SETVAR", L"TESTMODE", L"1.5", L"3"}, false, L"Requires an integer value.", 3, 1.25, 3},
        {"not a number", {L"SETVAR", L"TESTSCALE", L"big", L"0.5"}, false, L"Requires numeric value.", 3, 0.5, 3},
        {"a host variable", {L"SETVAR", L"PICKBOX", L"10"}, true, L"<3>", 3, 0.5, 10},
        {"a host variable's range", {L"SETVAR", L"PICKBOX", L"51", L"5"}, false, L"Value must be between 0 and 50.", 3,
         0.5, 5},
        {"an unknown name", {L"SETVAR", L"NOSUCHVAR", L"TESTMODE", L"0"}, false, L"Unknown variable name.", 0, 0.5, 5},
        {"Enter at the name", {L"SETVAR", L""}, true, L"Enter variable name: ", 0, 0.5, 5},
        {"Escape at the value", {L"SETVAR", L"TESTMODE", L"*CANCEL*"}, true, L"*Cancel*", 0, 0.5, 5},
        {"inside another command", {L"LINE", L"0,0", L"'SETVAR", L"TESTMODE", L"3", L"10,0", L""}, true,
         L"Specify next point", 3, 0.5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorHostRun r = run(c.lines);
        EXPECT_EQ(r.ok(), c.ok) << r;
        EXPECT_TRUE(r.contains(c.shown)) << r;
        EXPECT_EQ(m_settings.mode, c.mode);
        EXPECT_EQ(m_settings.scale, c.scale);
        resbuf rb{};
        // Read back in every row, so a row about a module variable also shows that the host's own
        // value did not move.
        ASSERT_EQ(acedGetVar(L"PICKBOX", &rb), RTNORM);
        EXPECT_EQ(rb.resval.rint, c.pickbox);
    }
    // The seven are mode 2, scale 1.25, mode 1, mode 3, scale 0.5, mode 0 and the mode 3 set
    // inside LINE. PICKBOX is the host's and does not pass through these setters.
    EXPECT_EQ(m_settings.writes, 7) << "each value taken is stored once, a kept one not at all";
}

TEST_F(SysVarTest, SetvarSetsAPointVariable) {
    const KorHostRun r = run({L"SETVAR", L"LASTPOINT", L"4,5,6"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"<0,0,0>")) << r;
    resbuf rb{};
    ASSERT_EQ(acedGetVar(L"LASTPOINT", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rpoint[0], 4.0);
    // The third coordinate is checked because the typed 6 must survive and not be flattened to 0.
    EXPECT_EQ(rb.resval.rpoint[2], 6.0);
}

}  // namespace
