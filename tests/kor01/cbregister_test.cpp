// Command-event registration: registered functions hear every command's
// start and its end, cancel or failure by global name, once each, until
// they are removed from all four events at once.
#include "kor01/cbregister.h"

#include "host/db/database.h"
#include "tests/support/korhosttest.h"

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> g_heard;

void onStart(const wchar_t* name) { g_heard.push_back(std::wstring(L"start ") + name); }
void onEnd(const wchar_t* name) { g_heard.push_back(std::wstring(L"end ") + name); }
void onCancel(const wchar_t* name) { g_heard.push_back(std::wstring(L"cancel ") + name); }
void onFail(const wchar_t* name) { g_heard.push_back(std::wstring(L"fail ") + name); }
// Removes itself at the first event it hears.
void onceOnly(const wchar_t* name) {
    g_heard.push_back(std::wstring(L"once ") + name);
    cbRegister::unRgCommandWillStartReactor(onceOnly);
}

void quietCommand() {}
void failingCommand() { throw Acad::eInvalidInput; }

class CbRegisterTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        g_heard.clear();
        acedRegCmds->addCommand(L"KOR01CBTEST", L"KQUIET", L"KQUIET", ACRX_CMD_MODAL, quietCommand);
        acedRegCmds->addCommand(L"KOR01CBTEST", L"KFAIL", L"KFAIL", ACRX_CMD_MODAL, failingCommand);
    }
    void TearDown() override {
        for (CbCommandFunction fn : {onStart, onEnd, onCancel, onFail, onceOnly})
            cbRegister::unRgCommandWillStartReactor(fn);
        acedRegCmds->removeGroup(L"KOR01CBTEST");
        KorHostTest::TearDown();
    }
    static void registerAll() {
        cbRegister::RgCommandWillStartReactor(onStart);
        cbRegister::RgCommandEndedReactor(onEnd);
        cbRegister::RgCommandCancelledReactor(onCancel);
        cbRegister::RgCommandFailedReactor(onFail);
    }
};

TEST_F(CbRegisterTest, EachEventReachesItsFunction) {
    registerAll();
    cbRegister::RgCommandWillStartReactor(onStart);  // twice: still heard once
    run({L"KQUIET", L"LINE", L"0,0", L"10,0", L"", L"LINE", L"*CANCEL*", L"KFAIL"});
    const std::vector<std::wstring> expected = {L"start KQUIET", L"end KQUIET", L"start LINE", L"end LINE",
                                                L"start LINE", L"cancel LINE", L"start KFAIL", L"fail KFAIL"};
    EXPECT_EQ(g_heard, expected);
}

TEST_F(CbRegisterTest, RemovalTakesAFunctionOffAllFourEvents) {
    registerAll();
    cbRegister::RgCommandEndedReactor(onStart);  // also on a second event
    for (CbCommandFunction fn : {onStart, onEnd, onCancel, onFail}) cbRegister::unRgCommandWillStartReactor(fn);
    run({L"KQUIET", L"KFAIL", L"LINE", L"*CANCEL*"});
    EXPECT_TRUE(g_heard.empty());

    // Removing one leaves the others, and a function may remove itself
    // while it is being called.
    registerAll();
    cbRegister::unRgCommandWillStartReactor(onEnd);
    cbRegister::RgCommandEndedReactor(onceOnly);
    run({L"KQUIET", L"KQUIET"});
    const std::vector<std::wstring> expected = {L"start KQUIET", L"once KQUIET", L"start KQUIET"};
    EXPECT_EQ(g_heard, expected);
}

}  // namespace
