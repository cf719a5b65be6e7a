// The attenuation sheet (subv): every grid cell edits its own loss member in
// place, so the loss lookup sees it at once, cancelling keeps it, and the
// next unload writes it to the settings file.
#include "tests/kor02/settings/sheets_fixture.h"

#include "host/ed/edmodule.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kGrid = L"217";

std::wstring tabLine(int page) { return L"@tab 220 " + std::to_wstring(page); }
std::wstring cellLine(int row, int col, const wchar_t* text) {
    return std::wstring(L"@cell ") + kGrid + L" " + std::to_wstring(row) + L" " + std::to_wstring(col) + L" " + text;
}

struct LossCellCase {
    int page, row, column;
    const wchar_t* key;  // the one setting the edit changes
    // The lookup that returns it.
    int network, isDevice, kind, subKind, construction;
};

// Columns after the name follow the network index; the rows of each page
// follow its own table (cables in display order, couplers by construction).
const LossCellCase kLossCells[] = {
    {0, 1, 6, L"&m_l12_phs", 5, 0, 0, 0, 0},
    {0, 1, 8, L"&m_l12_wlan", 7, 0, 0, 0, 0},
    {0, 1, 7, L"&m_l12_dcs", 6, 0, 0, 0, 0},
    {0, 4, 1, L"&m_l8D_gsm", 0, 0, 5, 0, 0},
    {0, 5, 2, L"&m_lXL_cdma", 1, 0, 3, 0, 0},
    {0, 6, 5, L"&m_lWQ_cdma2000", 4, 0, 4, 0, 0},
    {1, 5, 3, L"&m_3gf_w_td_scdma", 2, 1, 2, 9, 1},
    {1, 9, 4, L"&m_4gf_d_wcdma", 3, 1, 2, 10, 2},
    {2, 1, 1, L"&m_5oh_q_gsm", 0, 1, 3, 5, 0},
    {2, 13, 1, L"&m_15oh_w_gsm", 0, 1, 3, 15, 1},
    {2, 21, 6, L"&m_15oh_d_phs", 5, 1, 3, 15, 2},
    {2, 24, 8, L"&m_40oh_d_wlan", 7, 1, 3, 40, 2},
    {3, 3, 5, L"&m_4hl_cdma2000", 4, 1, 5, 17, 0},
    {3, 4, 7, L"&m_2fl_dcs", 6, 1, 6, 18, 0},
};

// The names of a grid's rows as @show lists them, in order.
std::vector<std::wstring> rowNamesIn(const std::wstring& shown, const std::wstring& firstName, size_t count) {
    std::vector<std::wstring> names;
    size_t at = shown.find(L"[" + firstName + L",");
    while (at != std::wstring::npos && names.size() < count) {
        const size_t end = shown.find(L',', at);
        names.push_back(shown.substr(at + 1, end - at - 1));
        at = shown.find(L"] [", end);
        if (at != std::wstring::npos) at += 2;
    }
    return names;
}

}  // namespace

class AttenSheetTest : public SheetsTest {};

TEST_F(AttenSheetTest, EachCellEditsItsOwnLossInPlace) {
    for (const LossCellCase& c : kLossCells) {
        SCOPED_TRACE(korEdToUtf8(c.key));
        const KorHostRun r = runSheet(L"subv", {tabLine(c.page), cellLine(c.row, c.column, L"3.5"), L"@cancel"});
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_EQ(changedKeys(), std::vector<std::wstring>{c.key});
        EXPECT_DOUBLE_EQ(theOptions.GetLoss(c.network, c.isDevice, c.kind, c.subKind, c.construction), 3.5);
        restoreOptions();
    }
}

TEST_F(AttenSheetTest, PagesListTheirRowsInTableOrder) {
    const KorHostRun r = runSheet(L"subv", {L"@show", L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"[类   型, GSM, CDMA, TD_SCDMA, WCDMA, CDMA2000, PHS, DCS, WLAN]"));
    EXPECT_TRUE(r.contains(L"\"溃线\" of [\"溃线\", \"功分器\", \"偶合器\", \"合路器\"]"));
    EXPECT_EQ(rowNamesIn(r.output, L"1/2线", 6),
              (std::vector<std::wstring>{L"1/2线", L"7/8线", L"跳线", L"8D线", L"泄缆", L"尾纤"}));
    EXPECT_EQ(rowNamesIn(r.output, L"二功分(腔体)", 9),
              (std::vector<std::wstring>{L"二功分(腔体)", L"二功分(微带)", L"二功分(低频)", L"三功分(腔体)",
                                         L"三功分(微带)", L"三功分(低频)", L"四功分(腔体)", L"四功分(微带)",
                                         L"四功分(低频)"}));
    std::vector<std::wstring> couplers;
    for (const wchar_t* construction : {L"腔体", L"微带", L"低频"})
        for (int db : {5, 6, 7, 10, 15, 20, 30, 40})
            couplers.push_back(L"偶合器(" + std::to_wstring(db) + L"dB" + construction + L")");
    EXPECT_EQ(rowNamesIn(r.output, couplers[0], 24), couplers);
    EXPECT_EQ(rowNamesIn(r.output, L"二合路器", 6),
              (std::vector<std::wstring>{L"二合路器", L"三合路器", L"四合路器", L"二分路器", L"三分路器", L"四分路器"}));
}

// Confirming re-creates the base class's state file and changes nothing; an
// edit made before a cancel reaches the settings file at the next unload.
TEST_F(AttenSheetTest, ConfirmAndCancelKeepEditsThatUnloadSaves) {
    const fs::path stateFile = systemDir().parent_path() / "CKorDialog.tdl";
    KorHostRun r = runSheet(L"subv", {tabLine(2), cellLine(13, 1, L"1.25"), L"@ok"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(fs::exists(stateFile));
    EXPECT_EQ(changedKeys(), std::vector<std::wstring>{L"&m_15oh_w_gsm"});

    r = runSheet(L"subv", {cellLine(1, 6, L"3.5"), L"@cancel"});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(theOptions.m_l12_phs, 3.5);

    std::wstring why;
    ASSERT_TRUE(korUnloadModule(KOR_BINARY_DIR "/bin/libKor02.so", &why)) << korEdToUtf8(why);
    CDesignOptions saved;
    ASSERT_EQ(saved.ReadFile(CDesignOptions::SettingsPath()), 1);
    EXPECT_EQ(saved.m_l12_phs, 3.5);
    EXPECT_EQ(saved.m_15oh_w_gsm, 1.25);
}
