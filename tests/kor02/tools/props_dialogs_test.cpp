// The double-click hook and the four property dialogs, driven by script
// lines: which dialog a double-click opens, what each dialog shows of its
// object, what OK writes back and that Cancel writes nothing.
#include "tests/kor02/placement/devices_support.h"

#include "kor02/model/korclasses.h"
#include "kor02/shell/kormodule.h"
#include "kor02/tools/dlgprops.h"

#include "host/ed/edss.h"
#include "host/ed/edwin.h"
#include "host/mfc/afxwin.h"
#include "kor01/arxtools.h"

#include <sstream>

namespace {

class PropsTest : public DevicesTest {
protected:
    static bool disabled(const KorHostRun& r, int id) { return controlLine(r, id).find(L" disabled") != std::wstring::npos; }
    static bool hidden(const KorHostRun& r, int id) { return controlLine(r, id).find(L" hidden") != std::wstring::npos; }
    static bool shows(const KorHostRun& r, int id, const std::wstring& value) {
        return controlLine(r, id).find(L"= \"" + value + L"\"") != std::wstring::npos;
    }

    static std::wstring at(const AcGePoint3d& p) {
        std::wostringstream s;
        s << L"DBLCLK " << p.x << L"," << p.y;
        return s.str();
    }

    // A cable along the x axis from x0 to x0 + 4000 at height y; the
    // caller edits its record.
    AcDbObjectId cableAt(double x0, double y, void (*edit)(CKorLine&)) {
        const AcDbObjectId id = makeCable({{x0, y}, {x0 + 4000.0, y}});
        if (edit) {
            VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
            edit(*static_cast<CKorLine*>(object));
            object->CloseDefEntity();
        }
        return id;
    }
    static CKorLine* cable(AcDbObjectId id) {
        return static_cast<CKorLine*>(GUEntity.OpenDefEntity(id, 1, false));
    }

    AcDbObjectId mediumAt(double x0, double y) {
        AcGePoint3dArray points;
        points.append(AcGePoint3d(x0, y, 0));
        points.append(AcGePoint3d(x0 + 3000.0, y, 0));
        const AcDbObjectId id = GUARXTOOLS.MakePolyline(points);
        CKorJzLine medium;
        medium.SetSafeName(id);
        medium.UpdateXdata();
        return id;
    }

    static std::wstring attributeText(AcDbObjectId block, const wchar_t* tag) {
        AcDbObjectPointer<AcDbBlockReference> ref(block, AcDb::kForRead);
        AcDbObjectIterator* it = ref->attributeIterator();
        std::wstring text;
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            if (attribute && !attribute->isErased() && std::wstring(attribute->tag()) == tag) text = attribute->textString();
        }
        delete it;
        return text;
    }
};

// ---------------------------------------------------------------- the hook

TEST_F(PropsTest, DoubleClickOpensTheDialogOfTheObjectUnderTheCursor) {
    const AcDbObjectId feeder = cableAt(0, 0, nullptr);
    const AcDbObjectId point = placeDevice(L"连接点", {0, 3000, 0}, 0, 1, 10000);
    const AcDbObjectId source = placeDevice(L"信号源", {3000, 3000, 0}, 0, 0, 0);
    const AcDbObjectId antenna = placeDevice(L"天线", {6000, 3000, 0}, 0, 4, 21);
    const AcDbObjectId medium = mediumAt(0, 6000);
    ASSERT_FALSE(feeder.isNull() || point.isNull() || source.isNull() || antenna.isNull() || medium.isNull());
    struct Case {
        AcGePoint3d click;
        const wchar_t* dialog;
    };
    const Case cases[] = {
        {{2000, 0, 0}, L"Dialog 4010 \"馈线属性\""},
        {{0, 3000, 0}, L"Dialog 4012 \"连接点电平\""},
        {{3000, 3000, 0}, L"Dialog 4011 \"器件属性\""},
        {{6000, 3000, 0}, L"Dialog 4011 \"器件属性\""},
        {{1500, 6000, 0}, L"Dialog 4018 \"介质衰减值设置\""},
    };
    for (const Case& c : cases) {
        const KorHostRun r = run({at(c.click), L"@show", L"@cancel"});
        EXPECT_TRUE(r.ok()) << r;
        EXPECT_TRUE(r.contains(c.dialog)) << r;
        EXPECT_EQ(acDocManagerPtr()->lockCount(), 0);
        EXPECT_EQ(acDocManagerPtr()->resourceDepth(), 0);
    }
}

TEST_F(PropsTest, DoubleClickOnNothingOfOursLeavesTheHostsSelection) {
    AcGePoint3dArray points;
    points.append(AcGePoint3d(0, 0, 0));
    points.append(AcGePoint3d(3000, 0, 0));
    GUARXTOOLS.MakePolyline(points);  // a host polyline without data
    for (const wchar_t* click : {L"DBLCLK 90000,90000", L"DBLCLK 1500,0"}) {
        const KorHostRun r = run({click});
        EXPECT_TRUE(r.ok()) << r;
        EXPECT_FALSE(r.contains(L"Dialog")) << r;
    }
    // The host's own double-click keeps the entity under the cursor selected.
    resbuf* grips = nullptr;
    resbuf* pickFirst = nullptr;
    acedSSGetFirst(&grips, &pickFirst);
    ASSERT_NE(pickFirst, nullptr);
    EXPECT_EQ(pickFirst->restype, RTPICKS);
    if (pickFirst->restype == RTPICKS) acedSSFree(pickFirst->resval.rlname);
    if (grips && grips->restype == RTPICKS) acedSSFree(grips->resval.rlname);
    acutRelRb(grips);
    acutRelRb(pickFirst);
}

TEST_F(PropsTest, OtherMessagesAndWindowsPassUntouched) {
    cableAt(0, 0, nullptr);
    POINT pixel{};
    ASSERT_TRUE(korEdCoordFromWorldToPixel(AcGePoint3d(2000, 0, 0), pixel));
    CView* view = acedGetAcadDwgView();
    ASSERT_NE(view, nullptr);
    POINT screen = pixel;
    view->ClientToScreen(&screen);
    const HWND viewWindow = korEdDrawingViewWindow();
    const HWND frame = acedGetAcadFrame()->GetSafeHwnd();
    EXPECT_EQ(IsDwgViewWindow(viewWindow), 1);
    EXPECT_EQ(IsDwgViewWindow(frame), 0);
    EXPECT_EQ(IsDwgViewWindow(nullptr), 0);
    struct Case {
        HWND window;
        UINT message;
        int handled;
    };
    const Case cases[] = {
        {viewWindow, WM_LBUTTONDOWN, 0},
        {viewWindow, WM_LBUTTONUP, 0},
        {viewWindow, WM_RBUTTONDBLCLK, 0},
        {frame, WM_LBUTTONDBLCLK, 0},
        {viewWindow, WM_LBUTTONDBLCLK, 1},  // the cable is there: no input cancels its dialog at once
    };
    for (const Case& c : cases) {
        MSG message{c.window, c.message, 0, MAKELPARAM(pixel.x, pixel.y), 0, screen};
        EXPECT_EQ(DwgViewDblClkFilter(&message), c.handled) << c.message;
    }
    EXPECT_EQ(acDocManagerPtr()->lockCount(), 0);
}

// ---------------------------------------------------------------- feeder

TEST_F(PropsTest, FeederDialogShowsTheCableAndStoresTheNewKind) {
    const AcDbObjectId id = cableAt(0, 0, [](CKorLine& c) {
        c.m_nCableKind = 3;
        c.m_nStatus = 2;
        c.m_nLabelPos = 1;
        c.m_bProportional = 0;
        c.m_dFixLength = 5000.0;
        c.m_nFloor = 4;
        c.m_nLabelSide = 0;
    });
    const KorHostRun r = run({L"DBLCLK 2000,0", L"@show", L"@choose 12019 5", L"@set 12018 2.5", L"@choose 12020 4",
                              L"@set 12022 7", L"@set 12025 2", L"@check 12029 1", L"@choose 12023 3",
                              L"@set 12030 600", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(controlLine(r, 12019).find(L"\"泄缆\" of [\"1/2线\", \"7/8线\", \"跳线\", \"泄缆\", \"尾纤\", \"8D线\"]") !=
                std::wstring::npos)
        << controlLine(r, 12019);
    EXPECT_TRUE(shows(r, 12018, L"5")) << controlLine(r, 12018);
    EXPECT_TRUE(shows(r, 12022, L"4")) << controlLine(r, 12022);
    EXPECT_TRUE(controlLine(r, 12020).find(L"\"原有\"") != std::wstring::npos) << controlLine(r, 12020);
    EXPECT_TRUE(controlLine(r, 12023).find(L"\"最长段的中点\"") != std::wstring::npos);
    EXPECT_TRUE(controlLine(r, 206).find(L"= 1") != std::wstring::npos) << "a label below: " << controlLine(r, 206);

    CKorLine* c = cable(id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_nCableKind, 5);
    EXPECT_DOUBLE_EQ(c->m_dFixLength, 2500.0);
    EXPECT_EQ(c->m_nStatus, 4);
    EXPECT_EQ(c->m_nFloor, 7);
    EXPECT_EQ(c->m_nDecimals, 2);
    EXPECT_EQ(c->m_nLabelSide, 1);
    EXPECT_EQ(c->m_nLabelPos, 3);
    EXPECT_DOUBLE_EQ(c->m_dLabelDist, 600.0);
    c->CloseDefEntity();
    AcDbObjectPointer<AcDbEntity> polyline(id, AcDb::kForRead);
    EXPECT_STREQ(polyline->layer(), L"8D线");
}

// "线上方" stands for a label above the cable, which the cable stores as a
// nonzero side, and "线下方" for one below, stored as 0; the label is placed
// on the side shown.
TEST_F(PropsTest, FeederLabelSideButtonsFollowTheStoredSide) {
    struct Case {
        const char* what;
        int stored;
        const wchar_t* click;  // null: none
        int above, below;      // the buttons shown
        int after;             // the side stored by OK
    };
    const Case cases[] = {
        {"above, kept", 1, nullptr, 1, 0, 1},
        {"below, kept", 0, nullptr, 0, 1, 0},
        {"above, moved below", 1, L"@check 206 1", 1, 0, 0},
        {"below, moved above", 0, L"@check 12029 1", 0, 1, 1},
        {"another writer's above, kept", 2, nullptr, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newDrawing();
        static int stored;
        stored = c.stored;
        const AcDbObjectId id = cableAt(0, 0, [](CKorLine& line) {
            line.m_nLabelSide = stored;
            line.UpdateLabel();  // the label the cable was drawn with
        });
        std::vector<std::wstring> lines{L"DBLCLK 200,0", L"@show"};  // clear of the label
        if (c.click) lines.push_back(c.click);
        lines.push_back(L"@ok");
        const KorHostRun r = run(lines);
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_TRUE(controlLine(r, 12029).find(L"\"线上方\" = " + std::to_wstring(c.above)) != std::wstring::npos)
            << controlLine(r, 12029);
        EXPECT_TRUE(controlLine(r, 206).find(L"\"线下方\" = " + std::to_wstring(c.below)) != std::wstring::npos)
            << controlLine(r, 206);
        CKorLine* line = cable(id);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_nLabelSide, c.after);
        const AcDbObjectId label = line->m_idLabel;
        line->CloseDefEntity();
        AcDbObjectPointer<AcDbMText> text(label, AcDb::kForRead);
        ASSERT_TRUE(text);
        // The middle of the text's height, from where its attachment holds it.
        const int row = (static_cast<int>(text->attachment()) - 1) / 3;  // 0 top, 1 middle, 2 bottom
        const double middle = text->location().y + (row - 1) * text->textHeight() / 2.0;
        EXPECT_EQ(middle > 0.0, c.after != 0) << "label's middle at y " << middle;
    }
}

TEST_F(PropsTest, FeederLengthEditsFollowTheProportionalBox) {
    cableAt(0, 0, [](CKorLine& c) {
        c.m_bProportional = 1;
        c.m_nLabelPos = 0;
    });
    const KorHostRun r = run({L"DBLCLK 2000,0", L"@show", L"@check 12017 0", L"@choose 12023 2", L"@show", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    const size_t second = r.output.rfind(L"\nDialog 4010");
    ASSERT_NE(second, std::wstring::npos);
    const KorHostRun before{r.status, r.output.substr(0, second), {}};
    const KorHostRun after{r.status, r.output.substr(second), {}};
    EXPECT_TRUE(disabled(before, 12018));
    EXPECT_FALSE(disabled(before, 12012));
    EXPECT_FALSE(disabled(before, 12026));
    EXPECT_TRUE(disabled(before, 12030)) << "the label stands at the middle";
    EXPECT_FALSE(disabled(after, 12018));
    EXPECT_TRUE(disabled(after, 12012));
    EXPECT_TRUE(disabled(after, 12026));
    EXPECT_FALSE(disabled(after, 12030)) << "a distance from the start";
}

TEST_F(PropsTest, FeederCancelChangesNothingAndAnOutOfListValueSurvivesOk) {
    const AcDbObjectId id = cableAt(0, 0, [](CKorLine& c) {
        c.m_nLabelPos = 7;
        c.m_nFloor = 3;
    });
    KorHostRun r = run({L"DBLCLK 2000,0", L"@set 12022 9", L"@choose 12019 1", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    CKorLine* c = cable(id);
    EXPECT_EQ(c->m_nFloor, 3);
    EXPECT_EQ(c->m_nCableKind, 0);
    c->CloseDefEntity();

    r = run({L"DBLCLK 2000,0", L"@show", L"@set 12022 9", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(controlLine(r, 12023).find(L"= \""), std::wstring::npos) << "no position is selected";
    c = cable(id);
    EXPECT_EQ(c->m_nFloor, 9);
    EXPECT_EQ(c->m_nLabelPos, 7) << "a list without selection keeps the stored value";
    c->CloseDefEntity();
}

TEST_F(PropsTest, FeederRefusedValueWritesNothing) {
    const AcDbObjectId id = cableAt(0, 0, [](CKorLine& c) { c.m_nFloor = 3; });
    const KorHostRun r = run({L"DBLCLK 2000,0", L"@choose 12019 1", L"@set 12022 abc", L"@ok", L"@cancel"});
    EXPECT_TRUE(r.contains(L"请输入一个整数。")) << r;
    CKorLine* c = cable(id);
    EXPECT_EQ(c->m_nCableKind, 0) << "a refused OK leaves the cable as it was";
    EXPECT_EQ(c->m_nFloor, 3);
    c->CloseDefEntity();
}

// ---------------------------------------------------------------- device

TEST_F(PropsTest, DeviceDialogOffersWhatEachKindHas) {
    struct Case {
        const wchar_t* block;
        int kind, subKind;
        bool model, construction, gain;
        std::wstring selected;  // the model shown
    };
    const Case cases[] = {
        {L"信号源", 0, 3, true, false, false, L"WCDMA"},
        {L"二功分器", 2, 8, false, true, false, L""},
        {L"向上耦合器", 3, 11, true, true, false, L"5dB"},
        {L"天线", 4, 21, false, false, true, L""},
        {L"二合路器", 5, 15, false, false, false, L""},
        {L"二分路器", 6, 18, false, false, false, L""},
        {L"干放", 7, 6, true, false, false, L"DCS"},
        {L"负载", 8, 10000, true, false, false, L"10dB"},
        {L"两进两出电桥", 9, 10000, true, false, false, L"3dB"},
        {L"负载", 10, 10000, false, false, false, L""},
    };
    double x = 0;
    for (const Case& c : cases) {
        x += 5000;
        ASSERT_FALSE(placeDevice(c.block, {x, 0, 0}, 0, c.kind, c.subKind).isNull()) << c.block;
        std::wostringstream click;
        click << L"DBLCLK " << x << L",0";
        const KorHostRun r = run({click.str(), L"@show", L"@cancel"});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(disabled(r, 12031), !c.model) << c.kind;
        EXPECT_EQ(disabled(r, 12021), !c.construction) << c.kind;
        EXPECT_EQ(hidden(r, 12024), !c.gain) << c.kind;
        EXPECT_EQ(hidden(r, 12038), !c.gain) << c.kind;
        if (!c.selected.empty()) {
            EXPECT_NE(controlLine(r, 12031).find(L"\"" + c.selected + L"\" of"), std::wstring::npos) << controlLine(r, 12031);
        }
        if (c.construction) {
            EXPECT_NE(controlLine(r, 12021).find(L"\"腔体\" of [\"腔体\", \"微带\", \"低频\"]"), std::wstring::npos)
                << controlLine(r, 12021);
        }
    }
}

TEST_F(PropsTest, DeviceOkStoresTheModelAndRewritesCodeAndType) {
    const AcDbObjectId coupler = placeDevice(L"向上耦合器", {0, 0, 0}, 0, 3, 11);
    {
        CKorNote* note = CKorNote::Cast(GUEntity.OpenDefEntity(coupler, 2, false));
        note->m_nDbValue = 10;
        note->m_nFloor = 2;
        note->m_nSerial = 5;
        note->CloseDefEntity();
    }
    const KorHostRun r = run({L"DBLCLK 0,0", L"@show", L"@choose 12031 6", L"@choose 12021 1", L"@choose 12020 3",
                              L"@set 12022 3", L"@set 12023 8", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(controlLine(r, 12031).find(L"\"10dB\" of") != std::wstring::npos) << controlLine(r, 12031);
    CKorNote* note = CKorNote::Cast(GUEntity.OpenDefEntity(coupler, 1, false));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_nDbValue, 30);
    EXPECT_EQ(note->m_nConstruction, 1);
    EXPECT_EQ(note->m_nStatus, 3);
    EXPECT_EQ(note->m_nFloor, 3);
    EXPECT_EQ(note->m_nSerial, 8);
    CString code;
    ASSERT_TRUE(note->GetDeviceCode(code));
    note->CloseDefEntity();
    EXPECT_EQ(attributeText(coupler, L"CODE"), std::wstring(code));
    EXPECT_EQ(attributeText(coupler, L"TYPE"), L"30dB");
}

TEST_F(PropsTest, DeviceOkStoresAnAntennasGainAndASourcesNetwork) {
    const AcDbObjectId antenna = placeDevice(L"天线", {0, 0, 0}, 0, 4, 21);
    const AcDbObjectId source = placeDevice(L"信号源", {5000, 0, 0}, 0, 0, 0);
    KorHostRun r = run({L"DBLCLK 0,0", L"@set 12024 7.5", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    r = run({L"DBLCLK 5000,0", L"@choose 12031 7", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    CKorNote* note = CKorNote::Cast(GUEntity.OpenDefEntity(antenna, 1, false));
    EXPECT_DOUBLE_EQ(note->m_dMaxGain, 7.5);
    note->CloseDefEntity();
    note = CKorNote::Cast(GUEntity.OpenDefEntity(source, 1, false));
    EXPECT_EQ(note->m_nSubKind, 7);
    note->CloseDefEntity();
    EXPECT_EQ(attributeText(source, L"TYPE"), L"WLAN");

    r = run({L"DBLCLK 5000,0", L"@choose 12031 2", L"@set 12022 6", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    note = CKorNote::Cast(GUEntity.OpenDefEntity(source, 1, false));
    EXPECT_EQ(note->m_nSubKind, 7) << "Cancel leaves the device";
    EXPECT_EQ(note->m_nFloor, 1);
    note->CloseDefEntity();
}

// ---------------------------------------------------------------- connection point

TEST_F(PropsTest, LinkPointLevelsComeFromTheFirstPortAndGoIntoEveryExistingEntry) {
    const AcDbObjectId point = placeDevice(L"连接点", {0, 0, 0}, 0, 1, 10000);
    {
        CKorNote* note = CKorNote::Cast(GUEntity.OpenDefEntity(point, 2, false));
        ASSERT_EQ(note->m_arrPorts.length(), 2);
        for (CKorPort* port : note->m_arrPorts) {
            for (PortLevel* level : port->m_arrLevels) delete level;
            port->m_arrLevels.setLogicalLength(0);
        }
        note->m_arrPorts[0]->AddLevel(0, 21.5);
        note->m_arrPorts[0]->AddLevel(1, 18.0);
        note->m_arrPorts[1]->AddLevel(1, 5.0);
        note->m_arrPorts[1]->AddLevel(6, 4.0);
        note->CloseDefEntity();
    }
    const KorHostRun r = run({L"DBLCLK 0,0", L"@show", L"@set 12024 30", L"@set 12032 31", L"@set 12029 36",
                              L"@set 12026 37", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(shows(r, 12024, L"21.5")) << controlLine(r, 12024);
    EXPECT_TRUE(shows(r, 12032, L"18")) << controlLine(r, 12032);
    for (int id : {12025, 12033, 12027, 12028, 12029, 12026}) EXPECT_TRUE(shows(r, id, L"0")) << controlLine(r, id);

    CKorNote* note = CKorNote::Cast(GUEntity.OpenDefEntity(point, 1, false));
    ASSERT_NE(note, nullptr);
    const auto levels = [&](int port) {
        std::vector<std::pair<long, double>> out;
        for (const PortLevel* level : note->m_arrPorts[port]->m_arrLevels) out.emplace_back(level->m_nNetwork, level->m_dLevel);
        return out;
    };
    EXPECT_EQ(levels(0), (std::vector<std::pair<long, double>>{{0, 30.0}, {1, 31.0}}));
    EXPECT_EQ(levels(1), (std::vector<std::pair<long, double>>{{1, 31.0}, {6, 36.0}}));
    note->CloseDefEntity();
}

// ---------------------------------------------------------------- medium line

TEST_F(PropsTest, MediumDialogEditsEachNetworksPair) {
    const AcDbObjectId id = mediumAt(0, 0);
    // The medium and adjustment edits of each network, in network order.
    const int medium[8] = {12024, 12032, 12025, 12033, 12027, 12028, 12029, 12026};
    const int adjust[8] = {12045, 12047, 12049, 12051, 12053, 12055, 12059, 12057};
    std::vector<std::wstring> lines = {L"DBLCLK 1500,0", L"@show"};
    for (int n = 0; n < 8; ++n) {
        lines.push_back(L"@set " + std::to_wstring(medium[n]) + L" " + std::to_wstring(20 + n));
        lines.push_back(L"@set " + std::to_wstring(adjust[n]) + L" " + std::to_wstring(n) + L".5");
    }
    lines.push_back(L"@ok");
    KorHostRun r = run(lines);
    ASSERT_TRUE(r.ok()) << r;
    for (int n = 0; n < 8; ++n) {
        EXPECT_TRUE(shows(r, medium[n], L"10")) << controlLine(r, medium[n]);
        EXPECT_TRUE(shows(r, adjust[n], L"0")) << controlLine(r, adjust[n]);
    }
    auto* line = static_cast<CKorJzLine*>(GUEntity.OpenDefEntity(id, 1, false));
    ASSERT_NE(line, nullptr);
    for (int n = 0; n < 8; ++n) {
        EXPECT_DOUBLE_EQ(line->m_dMediumAtten[n], 20.0 + n) << n;
        EXPECT_DOUBLE_EQ(line->m_dAdjustAtten[n], n + 0.5) << n;
    }
    line->CloseDefEntity();

    r = run({L"DBLCLK 1500,0", L"@set 12024 99", L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    line = static_cast<CKorJzLine*>(GUEntity.OpenDefEntity(id, 1, false));
    EXPECT_DOUBLE_EQ(line->m_dMediumAtten[0], 20.0);
    line->CloseDefEntity();
}

TEST_F(PropsTest, FeederDialogPicture) {
    cableAt(0, 0, nullptr);
    const std::filesystem::path png = tempDir() / "feeder.png";
    const KorHostRun r = run({L"DBLCLK 2000,0", L"@picture " + png.wstring(), L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // KOR_KEEP_PICTURES=FOLDER keeps the picture for review.
    if (const char* keep = std::getenv("KOR_KEEP_PICTURES"))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "feeder.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
