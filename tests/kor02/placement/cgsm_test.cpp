// GSM level propagation as whole-command scripts on small networks of
// library devices joined by drawn cables: the cable loss, the start devices
// accepted, the level rules of amplifiers, splitters and couplers, devices
// reached twice, rings, and the branches the walk must not follow.
#include "tests/kor02/placement/cables_fixture.h"

#include "host/db/database.h"
#include "kor02/placement/cgsm.h"
#include "kor02/settings/designoptions.h"

#include <cmath>

using namespace cabletest;

namespace {

constexpr double kLossPerMetre = 0.1;

// A cable's loss is taken on its length from the insertion point of each
// device it is linked to: the drawn length plus those offsets (the line
// scale is 1 in these tests).
double afterCable(double level, double lengthMm) { return level - kLossPerMetre * lengthMm / 1000.0; }

bool labelsGsm(AcDbObjectId cable) {
    Opened<CKorLine> line = openCable(cable);
    return line && line->m_arrLossNets.contains(0);
}

class CgsmTest : public CablesTest {};

TEST_F(CgsmTest, TenMetreCableLowersTheLevelByOneDecibel) {
    place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 0, 0});
    const AcDbObjectId c = cable({{0, 0}, {10000, 0}});
    propagateFrom({0, 0, 0});
    EXPECT_NEAR(gsmLevel(antenna, 0), 32.0, 1e-9);
    EXPECT_TRUE(labelsGsm(c));
    EXPECT_NE(attributeText(antenna, L"OO").find(L"32.0"), std::wstring::npos) << korEdToUtf8(attributeText(antenna, L"OO"));
    EXPECT_EQ(CountVisitedDevices(), 2u);
}

TEST_F(CgsmTest, StartsOnlyFromGsmSourcesAndConnectionPoints) {
    struct Case {
        const wchar_t* block;
        int kind, subKind;
        double portX;  // where the start device's port lies
        bool walks;
    };
    const Case cases[] = {
        {L"信号源", 0, 0, 0.0, true},
        {L"信号源", 0, 1, 0.0, false},   // CDMA source
        {L"信号源", 0, 3, 0.0, false},   // WCDMA source
        {L"连接点", 1, 5, 100.0, true},  // any connection point
        {L"连接点", 1, 10000, 100.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korEdToUtf8(c.block) + " sub-kind " + std::to_string(c.subKind));
        newDrawing();
        place(c.block, c.kind, c.subKind, {0, 0, 0});
        const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 0, 0});
        const AcDbObjectId line = cable({{c.portX, 0}, {10000, 0}});
        propagateFrom({0, 0, 0});
        if (c.walks) {
            // The drawn 10000 - portX and the port's offset portX.
            EXPECT_NEAR(gsmLevel(antenna, 0), afterCable(33.0, 10000), 1e-9);
        } else {
            EXPECT_TRUE(std::isnan(gsmLevel(antenna, 0)));
        }
        EXPECT_EQ(labelsGsm(line), c.walks);
    }
}

TEST_F(CgsmTest, OnlyTheFirstSelectedSourceStartsTheWalk) {
    place(L"信号源", 0, 0, {0, 0, 0});
    place(L"信号源", 0, 0, {0, -5000, 0});
    const AcDbObjectId first = place(L"天线", 4, 10000, {10000, 0, 0});
    const AcDbObjectId second = place(L"天线", 4, 10000, {10000, -5000, 0});
    cable({{0, 0}, {10000, 0}});
    cable({{0, -5000}, {10000, -5000}});
    const KorHostRun r = run({L"cgsm", L"C", L"-10,-5010", L"10,10", L""});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_NEAR(gsmLevel(first, 0), 32.0, 1e-9);
    EXPECT_TRUE(std::isnan(gsmLevel(second, 0)));
}

TEST_F(CgsmTest, TrunkAmplifierSetsThirtyThreeOnItsOutput) {
    place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId amp = place(L"干放", 7, 0, {20300, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {25600, 0, 0});
    cable({{0, 0}, {20000, 0}});
    cable({{20600, 0}, {25600, 0}});
    propagateFrom({0, 0, 0});
    EXPECT_NEAR(gsmLevel(amp, 0), afterCable(33.0, 20000 + 300), 1e-9);
    EXPECT_NEAR(gsmLevel(amp, 1), 33.0, 1e-9);
    EXPECT_NEAR(gsmLevel(antenna, 0), afterCable(33.0, 5000 + 300), 1e-9);
}

TEST_F(CgsmTest, SplitterDoesNotFeedATrunkAmplifierOfAnotherNetwork) {
    place(L"信号源", 0, 0, {0, 0, 0});
    // Entry on the left at (5000, 0), outputs at (5600, 100) and (5600, -100).
    const AcDbObjectId splitter = place(L"二分路器", 6, 18, {5300, 0, 0});
    const AcDbObjectId gsmAmp = place(L"干放", 7, 0, {10300, 100, 0});
    const AcDbObjectId wcdmaAmp = place(L"干放", 7, 3, {10300, -3000, 0});
    cable({{0, 0}, {5000, 0}});
    cable({{5600, 100}, {10000, 100}});
    const AcDbObjectId toWcdma = cable({{5600, -100}, {7000, -100}, {7000, -3000}, {10000, -3000}});
    int wcdmaPort = -1;
    {
        Opened<CKorLine> line = openCable(toWcdma);
        ASSERT_TRUE(line);
        ASSERT_EQ(line->m_idStartNote, splitter);
        wcdmaPort = line->m_nStartPort;
    }
    propagateFrom({0, 0, 0});
    EXPECT_NEAR(gsmLevel(gsmAmp, 0), afterCable(afterCable(33.0, 5000 + 300), 4400 + std::hypot(300, 100) + 300),
                1e-9);
    EXPECT_TRUE(std::isnan(gsmLevel(splitter, wcdmaPort)));
    EXPECT_TRUE(std::isnan(gsmLevel(wcdmaAmp, 0)));
    EXPECT_FALSE(labelsGsm(toWcdma));
    Opened<CKorNote> note = openDevice(splitter);
    ASSERT_TRUE(note);
    EXPECT_EQ(attributeText(splitter, static_cast<const wchar_t*>(note->m_arrPorts[wcdmaPort]->m_strName)), L"");
}

TEST_F(CgsmTest, TenDecibelCouplerSplitsSideAndThrough) {
    const double savedLoss = theOptions.m_10oh_w_gsm;
    theOptions.m_10oh_w_gsm = 0.5;
    place(L"信号源", 0, 0, {0, 0, 0});
    // Entry left (10000, 0), through right (10600, 0), coupled top (10300, 150).
    const AcDbObjectId coupler = place(L"向上耦合器", 3, 11, {10300, 0, 0});
    {
        Opened<CKorNote> note = openDevice(coupler, 2);
        ASSERT_TRUE(note);
        note->m_nDbValue = 10;
        note->m_nConstruction = 1;
    }
    const AcDbObjectId through = place(L"天线", 4, 10000, {15600, 0, 0});
    const AcDbObjectId coupled = place(L"天线", 4, 10000, {10300, 5150, 0});
    cable({{0, 0}, {10000, 0}});
    cable({{10600, 0}, {15600, 0}});
    cable({{10300, 150}, {10300, 5150}});
    propagateFrom({0, 0, 0});
    theOptions.m_10oh_w_gsm = savedLoss;
    const double entry = afterCable(33.0, 10000 + 300);
    EXPECT_NEAR(gsmLevel(coupler, 0), entry, 1e-9);
    EXPECT_NEAR(gsmLevel(coupler, 1), entry - 0.5, 1e-9);
    EXPECT_NEAR(gsmLevel(coupler, 2), entry - 10.0, 1e-9);
    EXPECT_NEAR(gsmLevel(through, 0), afterCable(entry - 0.5, 5000 + 300), 1e-9);
    EXPECT_NEAR(gsmLevel(coupled, 0), afterCable(entry - 10.0, 5000 + 150), 1e-9);
}

TEST_F(CgsmTest, FirstPathToADeviceSetsItsLevels) {
    const double savedLoss = theOptions.m_2gf_q_gsm;
    theOptions.m_2gf_q_gsm = 3.0;
    place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId splitter = place(L"二功分器", 2, 8, {5300, 0, 0});
    // Ports left (11900, 0) and right (12100, 0).
    const AcDbObjectId point = place(L"连接点", 1, 10000, {12000, 0, 0});
    cable({{0, 0}, {5000, 0}});
    const AcDbObjectId first = cable({{5600, 100}, {11000, 100}, {11000, 0}, {11900, 0}});
    const AcDbObjectId second = cable({{5600, -100}, {7000, -100}, {7000, -3000}, {13000, -3000}, {13000, 0}, {12100, 0}});
    propagateFrom({0, 0, 0});
    theOptions.m_2gf_q_gsm = savedLoss;
    const double entry = afterCable(33.0, 5000 + 300);
    EXPECT_NEAR(gsmLevel(splitter, 0), entry, 1e-9);
    // The first output (port 1) reaches the point first, over 6400 mm drawn.
    EXPECT_NEAR(gsmLevel(point, 0), afterCable(entry - 3.0, 6400 + std::hypot(300, 100) + 100), 1e-9);
    EXPECT_NEAR(gsmLevel(point, 1), 33.0, 1e-9);
    EXPECT_TRUE(labelsGsm(first));
    EXPECT_TRUE(labelsGsm(second));
    EXPECT_EQ(CountVisitedDevices(), 3u);
}

TEST_F(CgsmTest, WalkIsDepthFirstInOutputOrder) {
    // The point D is two devices behind the splitter's first output and one
    // cable behind its second: depth first, the first output's branch
    // reaches it before the second output's cable is walked.
    place(L"信号源", 0, 0, {0, 0, 0});
    place(L"二功分器", 2, 8, {5300, 0, 0});
    place(L"干放", 7, 0, {10300, 100, 0});
    const AcDbObjectId d = place(L"连接点", 1, 10000, {15000, -3000, 0});
    cable({{0, 0}, {5000, 0}});
    cable({{5600, 100}, {10000, 100}});
    cable({{10600, 100}, {12000, 100}, {12000, -3000}, {14900, -3000}});
    cable({{5600, -100}, {7000, -100}, {7000, -6000}, {16000, -6000}, {16000, -3000}, {15100, -3000}});
    propagateFrom({0, 0, 0});
    EXPECT_NEAR(gsmLevel(d, 0), afterCable(33.0, 7400 + 300 + 100), 1e-9);
    EXPECT_NEAR(gsmLevel(d, 1), 33.0, 1e-9);
    EXPECT_EQ(CountVisitedDevices(), 4u);
}

TEST_F(CgsmTest, RingBackToTheStartEndsThere) {
    // A connection point at the origin (ports at x -100 and 100) and an
    // amplifier joined by two cables into a ring.
    const AcDbObjectId point = place(L"连接点", 1, 10000, {0, 0, 0});
    const AcDbObjectId amp = place(L"干放", 7, 0, {5300, 0, 0});
    cable({{100, 0}, {5000, 0}});
    const AcDbObjectId back = cable({{5600, 0}, {6500, 0}, {6500, -3000}, {-1000, -3000}, {-1000, 0}, {-100, 0}});
    propagateFrom({0, 0, 0});
    EXPECT_EQ(CountVisitedDevices(), 2u);
    EXPECT_NEAR(gsmLevel(point, 0), 33.0, 1e-12);
    EXPECT_NEAR(gsmLevel(point, 1), 33.0, 1e-12);
    // The point's first port (the left one) starts the walk: into the
    // amplifier's output side, out of its input side, back to the point.
    EXPECT_NEAR(gsmLevel(amp, 1), afterCable(33.0, 15300 + 100 + 300), 1e-9);
    EXPECT_NEAR(gsmLevel(amp, 0), 33.0, 1e-9);
    EXPECT_TRUE(labelsGsm(back));
}

TEST_F(CgsmTest, StartPortWithoutGsmLevelIsPassedOver) {
    const AcDbObjectId source = place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 0, 0});
    const AcDbObjectId line = cable({{0, 0}, {10000, 0}});
    {
        Opened<CKorNote> note = openDevice(source, 2);
        ASSERT_TRUE(note);
        CKorPort* port = note->m_arrPorts[0];
        for (PortLevel* level : port->m_arrLevels) delete level;
        port->m_arrLevels.removeAll();
        port->AddLevel(1, 20.0);
    }
    propagateFrom({0, 0, 0});
    EXPECT_TRUE(std::isnan(gsmLevel(antenna, 0)));
    EXPECT_FALSE(labelsGsm(line));
}

TEST_F(CgsmTest, CableEndNamingNoPortEndsTheBranch) {
    place(L"信号源", 0, 0, {0, 0, 0});
    const AcDbObjectId antenna = place(L"天线", 4, 10000, {10000, 0, 0});
    const AcDbObjectId line = cable({{0, 0}, {10000, 0}});
    for (int bad : {-1, 1, 7}) {
        SCOPED_TRACE(bad);
        {
            Opened<CKorLine> c = openCable(line, 2);
            ASSERT_TRUE(c);
            ASSERT_EQ(c->m_idEndNote, antenna);
            c->m_nEndPort = bad;
        }
        propagateFrom({0, 0, 0});
        EXPECT_TRUE(std::isnan(gsmLevel(antenna, 0)));
        EXPECT_EQ(CountVisitedDevices(), 1u);
    }
    EXPECT_TRUE(labelsGsm(line));
}

}  // namespace
