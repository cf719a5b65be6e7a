// Window-message filters, the view transform and the script's DBLCLK.
#include "edtest.h"

#include "host/mfc/afxwin.h"
#include "host/mfc/hostwindows.h"

namespace {

struct Seen {
    UINT message = 0;
    POINT client{0, 0};
    bool drawingView = false;
    std::vector<AcDbObjectId> pickFirst;  // the host's selection when the filter runs
    AcDbObjectId picked;                  // what the filter selects at the message's point
    int calls = 0;
};
Seen g_first, g_second;
int g_firstAnswer = 0;

std::vector<AcDbObjectId> takeSet(resbuf* rb) {
    std::vector<AcDbObjectId> ids;
    if (rb->restype == RTPICKS) {
        for (const AcDbObjectId& id : korEdSelectionIds(rb->resval.rlname)) ids.push_back(id);
        acedSSFree(rb->resval.rlname);
    }
    acutRelRb(rb);
    return ids;
}

// Reads the message as a module's double-click filter does: the window by
// its run-time class, the screen point through the view to the drawing,
// then the host's pick at that point.
int firstFilter(MSG* msg) {
    ++g_first.calls;
    g_first.message = msg->message;
    CWnd* wnd = CWnd::FromHandle(msg->hwnd);
    g_first.drawingView = wnd && std::string(wnd->GetRuntimeClass()->m_lpszClassName) == "CDwgView";
    POINT p = msg->pt;
    acedGetAcadDwgView()->ScreenToClient(&p);
    g_first.client = p;
    resbuf *g = nullptr, *pf = nullptr;
    acedSSGetFirst(&g, &pf);
    takeSet(g);
    g_first.pickFirst = takeSet(pf);
    ads_point world;
    acedCoordFromPixelToWorld(0, p, world);
    ads_name ss, ent;
    g_first.picked = AcDbObjectId();
    if (acedSSGet(nullptr, world, nullptr, nullptr, ss) == RTNORM) {
        acedSSName(ss, 0, ent);
        acdbGetObjectId(g_first.picked, ent);
        acedSSFree(ss);
    }
    return g_firstAnswer;
}

int secondFilter(MSG*) {
    ++g_second.calls;
    return 1;
}

class WindowTest : public EdTest {
protected:
    void SetUp() override {
        EdTest::SetUp();
        korCreateHostWindows();
        g_first = Seen{};
        g_second = Seen{};
        g_firstAnswer = 0;
    }
    void TearDown() override {
        acedRemoveFilterWinMsg(firstFilter);
        acedRemoveFilterWinMsg(secondFilter);
        korDestroyHostWindows();
        EdTest::TearDown();
    }
};

// The host's windows as modules find them.
TEST_F(WindowTest, FrameAndDrawingView) {
    CMDIFrameWnd* frame = acedGetAcadFrame();
    CView* view = acedGetAcadDwgView();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(view, nullptr);
    wchar_t cls[32] = {};
    GetClassNameW(view->m_hWnd, cls, 32);
    EXPECT_STREQ(cls, L"CDwgView");
    EXPECT_STREQ(CWnd::FromHandle(view->m_hWnd)->GetRuntimeClass()->m_lpszClassName, "CDwgView");
    EXPECT_STRNE(CWnd::FromHandle(frame->m_hWnd)->GetRuntimeClass()->m_lpszClassName, "CDwgView");
    EXPECT_EQ(view->GetParent(), static_cast<CWnd*>(frame));
    frame->SetWindowText(L"Kor02 - 室内覆盖");
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"Kor02 - 室内覆盖");
    HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1234));
    frame->SetIcon(icon, TRUE);
    EXPECT_EQ(reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_BIG, 0)), icon);
}

// Pixels and world points through the linear view transform.
TEST_F(WindowTest, PixelToWorldAndBack) {
    ASSERT_TRUE(korEdZoomWindow(AcGePoint3d(0, 0, 0), AcGePoint3d(160, 100, 0)));
    struct Case {
        POINT pixel;
        double x, y;
    };
    const Case cases[] = {{{0, 0}, 0, 100}, {{1600, 1000}, 160, 0}, {{800, 500}, 80, 50}, {{-10, 20}, -1, 98}};
    for (const Case& c : cases) {
        ads_point w;
        ASSERT_TRUE(acedCoordFromPixelToWorld(c.pixel, w));
        EXPECT_DOUBLE_EQ(w[0], c.x);
        EXPECT_DOUBLE_EQ(w[1], c.y);
        POINT back;
        ASSERT_TRUE(korEdCoordFromWorldToPixel(AcGePoint3d(w[0], w[1], 0), back));
        EXPECT_EQ(back.x, c.pixel.x);
        EXPECT_EQ(back.y, c.pixel.y);
    }
    ads_point w;
    EXPECT_FALSE(acedCoordFromPixelToWorld(1, POINT{0, 0}, w));
    EXPECT_FALSE(korEdZoomWindow(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0)));
}

// DBLCLK selects under the point, then hands WM_LBUTTONDBLCLK at that
// point to the filters in order; a filter that handles it stops the rest.
TEST_F(WindowTest, DoubleClickGoesThroughTheFilters) {
    const AcDbObjectId line = addLine(0, 0, 10, 0);
    EXPECT_TRUE(acedRegisterFilterWinMsg(firstFilter));
    EXPECT_FALSE(acedRegisterFilterWinMsg(firstFilter));
    EXPECT_FALSE(acedRegisterFilterWinMsg(nullptr));
    EXPECT_TRUE(acedRegisterFilterWinMsg(secondFilter));

    const KorHostRun r = run({L"DBLCLK 5,0", L"DBLCLK nowhere"});
    EXPECT_EQ(g_first.calls, 1) << r;
    EXPECT_EQ(g_first.message, static_cast<UINT>(WM_LBUTTONDBLCLK));
    EXPECT_TRUE(g_first.drawingView);
    POINT expected;
    ASSERT_TRUE(korEdCoordFromWorldToPixel(AcGePoint3d(5, 0, 0), expected));
    EXPECT_EQ(g_first.client.x, expected.x);
    EXPECT_EQ(g_first.client.y, expected.y);
    EXPECT_EQ(g_first.pickFirst, std::vector<AcDbObjectId>{line});
    EXPECT_EQ(g_first.picked, line);
    EXPECT_EQ(g_second.calls, 1);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.line, 2);
    // The second filter handled it: nothing stays selected.
    EXPECT_EQ(korEdPickFirst().length(), 0);

    g_firstAnswer = 1;
    run({L"DBLCLK 50,50"});
    EXPECT_EQ(g_first.calls, 2);
    EXPECT_TRUE(g_first.pickFirst.empty());
    EXPECT_TRUE(g_first.picked.isNull());

    // No filter takes it: the host's own handling leaves the entity selected.
    acedRemoveFilterWinMsg(secondFilter);
    g_firstAnswer = 0;
    run({L"DBLCLK 5,0"});
    EXPECT_EQ(g_first.calls, 3);
    ASSERT_EQ(korEdPickFirst().length(), 1);
    EXPECT_EQ(korEdPickFirst()[0], line);
    acedRegisterFilterWinMsg(secondFilter);
    EXPECT_EQ(g_second.calls, 1);

    EXPECT_TRUE(acedRemoveFilterWinMsg(firstFilter));
    EXPECT_FALSE(acedRemoveFilterWinMsg(firstFilter));
    run({L"dblclk 5,0"});
    EXPECT_EQ(g_first.calls, 3);
    EXPECT_EQ(g_second.calls, 2);
}

int lockingFilter(MSG*) {
    acDocManagerPtr()->lockDocument(acDocManagerPtr()->curDocument());
    return 1;
}

// The double-click is checked like a command: a filter that keeps the
// document locked is reported.
TEST_F(WindowTest, DoubleClickIsHeldToTheBalance) {
    ASSERT_TRUE(acedRegisterFilterWinMsg(lockingFilter));
    KorOutputCapture out;
    korEdRunLines({L"DBLCLK 1,1"});
    acedRemoveFilterWinMsg(lockingFilter);
    ASSERT_EQ(korEdBalanceProblems().size(), 1u) << korEdToUtf8(out.text());
    EXPECT_EQ(korEdBalanceProblems()[0].rfind(L"DBLCLK: document lock count unbalanced", 0), 0u);
    korEdClearBalanceProblems();
    EXPECT_EQ(acDocManagerPtr()->unlockDocument(acDocManagerPtr()->curDocument()), Acad::eOk);
}

}  // namespace
