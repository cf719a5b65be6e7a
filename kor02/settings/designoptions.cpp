// The settings object: its construction with the system parameter list and
// the three lookups from the system's codes onto its members.
#include "kor02/settings/designoptions.h"

#include "kor02/shell/korstatics.h"

#include "kor01/gridctrl.h"

#include <array>

CDesignOptions theOptions KOR_STATIC_RANK(KOR_RANK_OPTIONS);

namespace {

// A cell is a pointer to member, not an address, so the tables below can be constexpr and give
// values only once applied to a CDesignOptions object.
typedef double CDesignOptions::*LossCell;
typedef std::array<LossCell, 8> LossRow;  // in slot order

// These macros turn each stem of the shared row lists into a constant kRow_stem holding eight
// member pointers, m_stem_slot for each slot. The class declares its members from the same lists,
// so a row added there gets both its members and its table; the display names are dropped here.
#define KOR_LOSS_CELL_MEMBER(stem, slot) &CDesignOptions::m_##stem##_##slot,
#define KOR_LOSS_ROW_TABLE(stem) constexpr LossRow kRow_##stem = {KOR_LOSS_SLOTS(KOR_LOSS_CELL_MEMBER, stem)};
#define KOR_CABLE_ROW_TABLE(stem, name) KOR_LOSS_ROW_TABLE(stem)
#define KOR_DEVICE_GROUP_TABLES(s1, n1, s2, n2, s3, n3) \
    KOR_LOSS_ROW_TABLE(s1) KOR_LOSS_ROW_TABLE(s2) KOR_LOSS_ROW_TABLE(s3)
KOR_CABLE_LOSS_ROWS(KOR_CABLE_ROW_TABLE)
KOR_DEVICE_LOSS_GROUPS(KOR_DEVICE_GROUP_TABLES)
#undef KOR_DEVICE_GROUP_TABLES
#undef KOR_CABLE_ROW_TABLE
#undef KOR_LOSS_ROW_TABLE
#undef KOR_LOSS_CELL_MEMBER

// Rows by display position, and device groups of three rows in their
// construction order (q, w, d) or their order of ways (two, three, four).
#define KOR_CABLE_ROW_ENTRY(stem, name) &kRow_##stem,
constexpr std::array<const LossRow*, 6> kCableRows = {KOR_CABLE_LOSS_ROWS(KOR_CABLE_ROW_ENTRY)};
#undef KOR_CABLE_ROW_ENTRY

typedef std::array<const LossRow*, 3> LossGroup;
#define KOR_GROUP_ENTRY(s1, n1, s2, n2, s3, n3) LossGroup{&kRow_##s1, &kRow_##s2, &kRow_##s3},
// The array sizes here are fixed by hand. A list that grows past its size fails to compile, while
// one that shrinks leaves null rows at the end, which GetLoss answers with -1.0.
constexpr std::array<LossGroup, 3> kSplitterGroups = {KOR_SPLITTER_LOSS_GROUPS(KOR_GROUP_ENTRY)};
constexpr std::array<LossGroup, 1> kCombinerGroup = {KOR_COMBINER_LOSS_GROUPS(KOR_GROUP_ENTRY)};
constexpr std::array<LossGroup, 1> kDividerGroup = {KOR_DIVIDER_LOSS_GROUPS(KOR_GROUP_ENTRY)};
constexpr std::array<LossGroup, 8> kCouplerGroups = {KOR_COUPLER_LOSS_GROUPS(KOR_GROUP_ENTRY)};
#undef KOR_GROUP_ENTRY
// The coupler groups' values in dB, in the order of kCouplerGroups.
constexpr std::array<int, 8> kCouplerDb = {5, 6, 7, 10, 15, 20, 30, 40};

// Each of these is the first of three consecutive codes, for two, three and four ways: 8 to 10, 15
// to 17 and 18 to 20. The ranges must not overlap, because deviceRow tells the tables apart by
// them.
constexpr int kSubKindTwoWaySplitter = 8;
constexpr int kSubKindTwoWayCombiner = 15;
constexpr int kSubKindTwoWayDivider = 18;
constexpr int kDeviceKindPowerSplitter = 2;
constexpr int kDeviceKindCoupler = 3;
constexpr int kDeviceKindCombiner = 5;
constexpr int kDeviceKindDivider = 6;

// The row of a construction within a power splitter or coupler group.
const LossRow* rowByConstruction(const LossGroup& group, int construction) {
    // The range is tested while the value is still signed; a negative construction cast to size_t
    // would become a huge index.
    return construction >= 0 && construction < 3 ? group[static_cast<size_t>(construction)] : nullptr;
}

// Finds the loss row of a device, or null where the codes name none. Kinds 2, 5 and 6 share one
// path on which the sub-kind alone picks the table: sub-kind 9 with construction 1 gives the
// second row of the three-way splitter group. Sub-kind 16 gives the three-way combiner row
// whatever the construction, as combiners and dividers have one row per number of ways.
const LossRow* deviceRow(int kind, int subKind, int construction) {
    if (kind == kDeviceKindPowerSplitter || kind == kDeviceKindCombiner || kind == kDeviceKindDivider) {
        const int splitter = subKind - kSubKindTwoWaySplitter;
        if (splitter >= 0 && splitter < 3) return rowByConstruction(kSplitterGroups[static_cast<size_t>(splitter)], construction);
        const int combiner = subKind - kSubKindTwoWayCombiner;
        if (combiner >= 0 && combiner < 3) return kCombinerGroup[0][static_cast<size_t>(combiner)];
        const int divider = subKind - kSubKindTwoWayDivider;
        if (divider >= 0 && divider < 3) return kDividerGroup[0][static_cast<size_t>(divider)];
        return nullptr;
    }
    if (kind == kDeviceKindCoupler) {
        // A coupler's sub-kind is its dB value, and its place in kCouplerDb is the group index: 15
        // is found at 4, so kCouplerGroups[4] is used. A value not listed, such as 12, ends in
        // null.
        for (size_t i = 0; i < kCouplerDb.size(); ++i)
            if (kCouplerDb[i] == subKind) return rowByConstruction(kCouplerGroups[i], construction);
    }
    return nullptr;
}

// Indexed by network, not by loss slot: PHS is at 5 and WLAN at 7 here, the reverse of their
// places in a loss row.
constexpr std::array<int CDesignOptions::*, 8> kNetworkColors = {
    &CDesignOptions::m_nGSMColor,    &CDesignOptions::m_nCDMAColor,     &CDesignOptions::m_nTDSCDMAColor,
    &CDesignOptions::m_nWCDMAColor,  &CDesignOptions::m_nCDMA2000Color, &CDesignOptions::m_nPHSColor,
    &CDesignOptions::m_nDCSColor,    &CDesignOptions::m_nWLANColor};

}  // namespace

// Indexed by cable kind, so 8D comes last here although its loss row stands at display position 3.
const std::array<KorCableStyleMembers, 6> kKorCableStyles = {{
    {&CDesignOptions::m_l12LineColor, &CDesignOptions::m_l12LineWidth, &CDesignOptions::m_l12LineType},
    {&CDesignOptions::m_l78LineColor, &CDesignOptions::m_l78LineWidth, &CDesignOptions::m_l78LineType},
    {&CDesignOptions::m_lTiaoLineColor, &CDesignOptions::m_lTiaoLineWidth, &CDesignOptions::m_lTiaoLineType},
    {&CDesignOptions::m_lXLLineColor, &CDesignOptions::m_lXLLineWidth, &CDesignOptions::m_lXLLineType},
    {&CDesignOptions::m_lWQLineColor, &CDesignOptions::m_lWQLineWidth, &CDesignOptions::m_lWQLineType},
    {&CDesignOptions::m_l8DLineColor, &CDesignOptions::m_l8DLineWidth, &CDesignOptions::m_l8DLineType},
}};

// Networks 5 and 7 trade places and the rest map to themselves, so PHS (5) reads slot 7 and WLAN
// (7) reads slot 5.
int KorLossSlotOfNetwork(int network) {
    static constexpr int slots[8] = {0, 1, 2, 3, 4, 7, 6, 5};
    return network >= 0 && network < 8 ? slots[network] : -1;
}

int KorCableDisplayPosition(int cableKind) {
    static constexpr int positions[6] = {0, 1, 2, 4, 5, 3};
    return cableKind >= 0 && cableKind < 6 ? positions[cableKind] : -1;
}

// The inverse of KorCableDisplayPosition, and the two tables must change together. The last three
// places rotate rather than swap, so neither table can serve both ways: kind 5 goes to position 3,
// and position 3 comes back as kind 5.
int KorCableKindAtDisplayPosition(int position) {
    static constexpr int kinds[6] = {0, 1, 2, 5, 3, 4};
    return position >= 0 && position < 6 ? kinds[position] : -1;
}

// Fills m_arSysParams with 18 entries: a header at 0, the colours at 1 to 8, a second header at 9
// and the frequencies at 10 to 17. The entries are built on the addresses of this object's own
// members, which a copied object could not share.
CDesignOptions::CDesignOptions() {
    static constexpr int kRows = 8;
    static constexpr const wchar_t* kNetworkNames[kRows] = {L"GSM", L"CDMA", L"TD-SCDMA", L"WCDMA",
                                                            L"CDMA2000", L"PHS", L"DCS", L"WLAN"};
    // Names, colours and frequencies are paired by index alone, so all three arrays must keep the
    // same network order.
    int* const colors[kRows] = {&m_nGSMColor, &m_nCDMAColor, &m_nTDSCDMAColor, &m_nWCDMAColor,
                                &m_nCDMA2000Color, &m_nPHSColor, &m_nDCSColor, &m_nWLANColor};
    int* const frequencies[kRows] = {&m_nGSMFreq, &m_nCDMAFreq, &m_nTDSCDMAFreq, &m_nWCDMAFreq,
                                     &m_nCDMA2000Freq, &m_nPHSFreq, &m_nDCSFreq, &m_nWLANFreq};
    // The descriptors are static because the entries are given their addresses and outlive this
    // constructor.
    static const _GC_PARAM_DESC kColorHeader = {L"网络电平标注颜色", GC_PARAM_HEADER, 2, 1, 1, L"", L"", L""};
    static const _GC_PARAM_DESC kFrequencyHeader = {L"网络频率(MHz)", GC_PARAM_HEADER, 2, 1, 1, L"", L"", L""};
    static const _GC_PARAM_DESC kColorRows[kRows] = {
#define KOR_COLOR_ROW(i) {kNetworkNames[i], GC_PARAM_COLOR, 0, 1, 1, L"", L"", L""}
        KOR_COLOR_ROW(0), KOR_COLOR_ROW(1), KOR_COLOR_ROW(2), KOR_COLOR_ROW(3),
        KOR_COLOR_ROW(4), KOR_COLOR_ROW(5), KOR_COLOR_ROW(6), KOR_COLOR_ROW(7)};
#undef KOR_COLOR_ROW
    static const _GC_PARAM_DESC kFrequencyRows[kRows] = {
#define KOR_FREQUENCY_ROW(i) {kNetworkNames[i], GC_PARAM_INT, 0, 1, 1, L"", L"", L""}
        KOR_FREQUENCY_ROW(0), KOR_FREQUENCY_ROW(1), KOR_FREQUENCY_ROW(2), KOR_FREQUENCY_ROW(3),
        KOR_FREQUENCY_ROW(4), KOR_FREQUENCY_ROW(5), KOR_FREQUENCY_ROW(6), KOR_FREQUENCY_ROW(7)};
#undef KOR_FREQUENCY_ROW
    m_arSysParams.Add(new _GC_PARAM{&m_strGridHeader, &kColorHeader});
    for (int i = 0; i < kRows; ++i) m_arSysParams.Add(new _GC_PARAM{colors[i], &kColorRows[i]});
    m_arSysParams.Add(new _GC_PARAM{&m_strGridHeader, &kFrequencyHeader});
    for (int i = 0; i < kRows; ++i) m_arSysParams.Add(new _GC_PARAM{frequencies[i], &kFrequencyRows[i]});
}

CDesignOptions::~CDesignOptions() {
    // The array holds untyped pointers, so each must be cast back to its real type before delete.
    // RemoveAll drops only the pointers, not the objects they point to.
    for (INT_PTR i = 0; i < m_arSysParams.GetSize(); ++i) delete static_cast<_GC_PARAM*>(m_arSysParams[i]);
    m_arSysParams.RemoveAll();
}

int CDesignOptions::GetNetworkColor(int network) const {
    return network >= 0 && network < 8 ? this->*kNetworkColors[static_cast<size_t>(network)] : 0;
}

// A caller that may pass an unknown kind must set the three outputs beforehand, since nothing
// reports the failure.
void CDesignOptions::GetCableStyle(int cableKind, int& color, double& width, CString& linetype) const {
    if (cableKind < 0 || cableKind >= 6) return;
    const KorCableStyleMembers& m = kKorCableStyles[static_cast<size_t>(cableKind)];
    color = this->*m.color;
    width = static_cast<double>(this->*m.width);
    linetype = this->*m.linetype;
}

// Picks a row by cable or device, then a slot by network. Network 5 with cable kind 5 reads
// display row 3, slot 7; network 0 with device kind 3, sub-kind 10 and construction 1 reads the
// second row of the 10 dB coupler group, slot 0. Cells start at 0.0, so zero is a valid answer and
// only -1.0 marks a missing cell.
double CDesignOptions::GetLoss(int network, int isDevice, int kind, int subKind, int construction) const {
    const LossRow* row = nullptr;
    if (isDevice == 0) {
        const int position = KorCableDisplayPosition(kind);
        if (position >= 0) row = kCableRows[static_cast<size_t>(position)];
    } else {
        row = deviceRow(kind, subKind, construction);
    }
    const int slot = KorLossSlotOfNetwork(network);
    if (!row || slot < 0) return -1.0;
    // The subscript binds before the member access: the row yields a member pointer, which is then
    // applied to this object.
    return this->*(*row)[static_cast<size_t>(slot)];
}
