// Clearing levels by network: the dialog's defaults and choice, the levels
// removed from every port (repeats too), the cable label lists, and a
// cancelled dialog.
#include "tests/kor02/tools/tools_fixture.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include <filesystem>

namespace {

class ClearLevelsTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        device = placeDevice(L"二功分器", {0, 0, 0}, 0, 2, 8);
        editDevice(device, [](CKorNote& note) {
            ASSERT_GE(note.m_arrPorts.length(), 2);
            CKorPort* first = note.m_arrPorts[0];
            first->AddLevel(0, 10.0);
            first->AddLevel(1, 11.0);
            first->AddLevel(0, 12.0);
            first->AddLevel(2, 15.0);
            CKorPort* second = note.m_arrPorts[1];
            second->AddLevel(7, 13.0);
            second->AddLevel(6, 14.0);
            second->AddLevel(4, 16.0);
        });
        listed = makeCable({{-3000, 3000}, {3000, 3000}});
        other = makeCable({{-3000, 4000}, {3000, 4000}});
        editCable(listed, [](CKorLine& line) {
            line.m_arrLossNets = AcDbIntArray{0, 1};
        });
        editCable(other, [](CKorLine& line) {
            line.m_arrLossNets = AcDbIntArray{1, 3};
        });
    }
    // Each port's networks in order.
    std::vector<std::vector<long>> networks() {
        std::vector<std::vector<long>> out;
        readDeviceWith(device, [&](const CKorNote& note) {
            for (const CKorPort* port : note.m_arrPorts) {
                std::vector<long> nets;
                for (const PortLevel* level : port->m_arrLevels) nets.push_back(level->m_nNetwork);
                out.push_back(nets);
            }
        });
        return out;
    }
    std::vector<int> lossNets(AcDbObjectId cable) {
        std::vector<int> out;
        readCableWith(cable, [&](const CKorLine& line) {
            for (int n : line.m_arrLossNets) out.push_back(n);
        });
        return out;
    }
    KorHostRun clear(const std::vector<std::wstring>& dialog) {
        return run(join(join({L"ddp"}, dialog), window(-20000, -20000, 20000, 20000)));
    }
    AcDbObjectId device, listed, other;
};

}  // namespace

TEST_F(ClearLevelsTest, DefaultsClearGsmTdScdmaAndWlan) {
    const AcDbObjectId labelBefore = cableField(other, &CKorLine::m_idLabel);
    const std::filesystem::path png = tempDir() / "clearlevel.png";
    const KorHostRun r = clear({L"@show", L"@picture " + png.wstring(), L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    for (const wchar_t* shown : {L"GSM", L"TD-SCDMA", L"WLAN", L"CDMA2000", L"PHS"}) EXPECT_TRUE(r.contains(shown)) << r;
    EXPECT_TRUE(std::filesystem::exists(png));
    const std::vector<std::vector<long>> nets = networks();
    EXPECT_EQ(nets[0], (std::vector<long>{1}));
    EXPECT_EQ(nets[1], (std::vector<long>{6, 4}));
    for (size_t p = 2; p < nets.size(); ++p) EXPECT_TRUE(nets[p].empty());
    EXPECT_EQ(lossNets(listed), (std::vector<int>{1}));
    EXPECT_TRUE(cableField(listed, &CKorLine::m_idLabel).isValid());
    // A cable listing none of the chosen networks keeps its label as it was.
    EXPECT_EQ(lossNets(other), (std::vector<int>{1, 3}));
    EXPECT_EQ(cableField(other, &CKorLine::m_idLabel), labelBefore);
    // The remaining levels are shown again.
    const std::vector<std::wstring> attrs = attributes(device);
    EXPECT_TRUE(std::any_of(attrs.begin(), attrs.end(), [](const std::wstring& a) { return a.find(L"11.0") != std::wstring::npos; }));
    EXPECT_FALSE(std::any_of(attrs.begin(), attrs.end(), [](const std::wstring& a) { return a.find(L"10.0") != std::wstring::npos; }));
}

TEST_F(ClearLevelsTest, ChosenNetworksOnly) {
    struct Case {
        std::vector<std::wstring> dialog;
        std::vector<std::vector<long>> ports;  // the first two
        std::vector<int> listed;
    };
    const Case cases[] = {
        // Nothing ticked: levels and cables stay.
        {{L"@check 12039 0", L"@check 12040 0", L"@check 12045 0", L"@ok"}, {{0, 1, 0, 2}, {7, 6, 4}}, {0, 1}},
        // CDMA, CDMA2000, DCS and PHS instead.
        {{L"@check 12039 0", L"@check 12040 0", L"@check 12045 0", L"@check 12043 1", L"@check 12041 1",
          L"@check 12042 1", L"@check 12046 1", L"@ok"},
         {{0, 0, 2}, {7}}, {0}},
        // Cancel: nothing happens, not even a selection.
        {{L"@cancel"}, {{0, 1, 0, 2}, {7, 6, 4}}, {0, 1}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const std::vector<std::wstring> before = attributes(device);
        const KorHostRun r = clear(c.dialog);
        const std::vector<std::vector<long>> nets = networks();
        EXPECT_EQ(nets[0], c.ports[0]);
        EXPECT_EQ(nets[1], c.ports[1]);
        EXPECT_EQ(lossNets(listed), c.listed);
        if (c.dialog.back() == L"@ok") {
            EXPECT_TRUE(r.ok()) << r;
            // The port labels were written anew, with the levels still there.
            const std::vector<std::wstring> attrs = attributes(device);
            EXPECT_TRUE(std::any_of(attrs.begin(), attrs.end(), [](const std::wstring& a) { return a.find(L"dBm") != std::wstring::npos; }));
        } else {
            EXPECT_EQ(attributes(device), before);
        }
    }
}
