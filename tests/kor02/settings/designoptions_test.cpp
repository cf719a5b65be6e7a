// The settings object: its defaults, the system parameter list and the
// three lookups over their whole domains, checked against the keys of the
// settings file as an independent naming of every member.
#include "kor02/settings/designoptions.h"

#include "kor01/gridctrl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every cell of the object set to a value of its own (its place in the key
// table), so that a lookup that reads the wrong cell is seen.
std::map<std::wstring, double> fillEveryLossCell(CDesignOptions& o) {
    // The table pairs each setting's file key with the address of the member inside the object, so
    // writing through it fills the object without naming members.
    OptionTable table;
    o.BuildOptionTable(table);
    std::map<std::wstring, double> byKey;
    // Values count up from 1, so no cell holds 0, the value of a fresh cell, or -1, the answer for
    // no cell.
    double next = 1.0;
    for (const auto& e : table) {
        // Other kinds of option have addresses of other types and must not be written as doubles.
        // Doubles outside the loss tables are filled as well, which does no harm.
        if (e->kind != kOptionDouble) continue;
        *static_cast<double*>(e->address) = next;
        byKey[e->key.str()] = next;
        next += 1.0;
    }
    return byKey;
}

// The key of the cell that GetLoss names, built from the rules of the loss
// tables without the object's own mapping; empty where no cell is named.
std::wstring expectedLossKey(int network, int isDevice, int kind, int subKind, int construction) {
    // The suffixes stand in network number order, so 5 is phs and 7 is wlan.
    static const wchar_t* const networkSuffix[] = {L"gsm", L"cdma", L"td_scdma", L"wcdma",
                                                   L"cdma2000", L"phs", L"dcs", L"wlan"};
    // The range is checked before the number is used as an index.
    if (network < 0 || network > 7) return {};
    const std::wstring suffix = networkSuffix[network];
    const wchar_t* const constructions[] = {L"q", L"w", L"d"};
    // Only 0 means a cable; any other value, 2 and -1 included, is treated as a device. For cables
    // the sub kind and construction play no part: network 0 with kind 1 gives &m_l78_gsm.
    if (isDevice == 0) {
        static const wchar_t* const cableStems[] = {L"l12", L"l78", L"lTiao", L"lXL", L"lWQ", L"l8D"};
        if (kind < 0 || kind > 5) return {};
        return L"&m_" + std::wstring(cableStems[kind]) + L"_" + suffix;
    }
    // These three kinds share one set of tables, and the sub kind picks the row. Sub kind 9 with
    // construction 1 on network 3 gives 9 - 6 = 3 and so &m_3gf_w_wcdma.
    if (kind == 2 || kind == 5 || kind == 6) {
        if (subKind >= 8 && subKind <= 10) {
            if (construction < 0 || construction > 2) return {};
            return L"&m_" + std::to_wstring(subKind - 6) + L"gf_" + constructions[construction] + L"_" + suffix;
        }
        // The hl and fl rows have no construction, so any value is accepted there, even one out of
        // range. Sub kind 15 gives 2hl and 18 gives 2fl.
        if (subKind >= 15 && subKind <= 17) return L"&m_" + std::to_wstring(subKind - 13) + L"hl_" + suffix;
        if (subKind >= 18 && subKind <= 20) return L"&m_" + std::to_wstring(subKind - 16) + L"fl_" + suffix;
        return {};
    }
    if (kind == 3) {
        // Here the sub kind is itself the number in the key. One that is not listed, such as 12,
        // falls through to the empty key.
        for (int db : {5, 6, 7, 10, 15, 20, 30, 40})
            if (subKind == db) {
                if (construction < 0 || construction > 2) return {};
                return L"&m_" + std::to_wstring(db) + L"oh_" + constructions[construction] + L"_" + suffix;
            }
    }
    return {};
}

TEST(DesignOptions, DefaultsOfTheScalarMembers) {
    const CDesignOptions o;
    EXPECT_EQ(o.m_dPBlockScale, 1.0);
    EXPECT_EQ(o.m_dSBlockScale, 1.0);
    EXPECT_EQ(o.m_nSysMode, 0);
    EXPECT_EQ(o.m_dXx, 6000.0);
    EXPECT_EQ(o.m_dYy, 1000.0);
    EXPECT_EQ(o.m_dDpDimTextH, 350.0);
    EXPECT_EQ(o.m_dTypeTextH, 350.0);
    EXPECT_EQ(o.m_dCodeTextH, 350.0);
    EXPECT_EQ(o.m_nTypeTextColor, 255);
    EXPECT_EQ(o.m_nCodeTextColor, 255);
    EXPECT_EQ(o.m_nNoteDimStrMode, 0);
    EXPECT_EQ(o.m_nCodeOrderMode, 1);
    EXPECT_EQ(o.m_isCodeOrderFloor, 1);
    EXPECT_EQ(o.m_isCodeOrderStatus, 0);
    EXPECT_TRUE(o.m_strGridHeader.IsEmpty());
    // Actual and expected values are listed in network number order, so the index in a failure
    // message is the network.
    const int freq[] = {o.m_nGSMFreq, o.m_nCDMAFreq, o.m_nTDSCDMAFreq, o.m_nWCDMAFreq,
                        o.m_nCDMA2000Freq, o.m_nPHSFreq, o.m_nDCSFreq, o.m_nWLANFreq};
    const int expectedFreq[] = {900, 800, 800, 2400, 2100, 1900, 1800, 2500};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(freq[i], expectedFreq[i]) << "network " << i;
    const int widths[] = {o.m_l12LineWidth, o.m_l78LineWidth, o.m_lTiaoLineWidth,
                          o.m_lXLLineWidth, o.m_lWQLineWidth, o.m_l8DLineWidth};
    const int expectedWidths[] = {50, 50, 1, 50, 50, 50};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(widths[i], expectedWidths[i]) << "cable kind " << i;
    EXPECT_EQ(o.m_l8DLineType, L"CONTINUOUS");
}

TEST(DesignOptions, NamesOfCablesAndDeviceRows) {
    const CDesignOptions o;
    // These names stand in display order, not in cable kind order: the 8D cable is at position 3
    // here although its kind is 5.
    const wchar_t* const lineNames[] = {L"1/2线", L"7/8线", L"跳线", L"8D线", L"泄缆", L"尾纤"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.m_strLineNames[i], lineNames[i]) << "position " << i;
    // The rows hold references to the members of o, so they may be used only while o exists. They
    // sample the device families and constructions and do not list all names.
    const struct {
        const CString& member;
        const wchar_t* name;
    } rows[] = {
        {o.m_str2gf_q, L"二功分(腔体)"},     {o.m_str3gf_w, L"三功分(微带)"},
        {o.m_str4gf_d, L"四功分(低频)"},     {o.m_str2hl, L"二合路器"},
        {o.m_str4hl, L"四合路器"},           {o.m_str3fl, L"三分路器"},
        {o.m_str5oh_q, L"偶合器(5dB腔体)"},  {o.m_str10oh_w, L"偶合器(10dB微带)"},
        {o.m_str40oh_d, L"偶合器(40dB低频)"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.member, r.name);
}

TEST(DesignOptions, SystemParameterList) {
    CDesignOptions o;
    // Two groups, each with a header and eight networks: the colours at 0 to 8 and the frequencies
    // at 9 to 17.
    ASSERT_EQ(o.m_arSysParams.GetSize(), 18);
    const wchar_t* const networks[] = {L"GSM", L"CDMA", L"TD-SCDMA", L"WCDMA", L"CDMA2000", L"PHS", L"DCS", L"WLAN"};
    // Addresses are compared, not values, because each record must point at the object's own
    // member for an edit in the grid to reach the settings.
    int* const colors[] = {&o.m_nGSMColor, &o.m_nCDMAColor, &o.m_nTDSCDMAColor, &o.m_nWCDMAColor,
                           &o.m_nCDMA2000Color, &o.m_nPHSColor, &o.m_nDCSColor, &o.m_nWLANColor};
    int* const freqs[] = {&o.m_nGSMFreq, &o.m_nCDMAFreq, &o.m_nTDSCDMAFreq, &o.m_nWCDMAFreq,
                          &o.m_nCDMA2000Freq, &o.m_nPHSFreq, &o.m_nDCSFreq, &o.m_nWLANFreq};
    auto record = [&](int i) { return static_cast<const _GC_PARAM*>(o.m_arSysParams[i]); };
    for (int header : {0, 9}) {
        // Both headers point at the same string member, since a header has no value of its own to
        // edit.
        EXPECT_EQ(record(header)->pValue, &o.m_strGridHeader);
        EXPECT_EQ(record(header)->pDesc->nParamType, GC_PARAM_HEADER);
        EXPECT_EQ(record(header)->pDesc->nValueType, 2);
    }
    EXPECT_STREQ(record(0)->pDesc->lpszTitle, L"网络电平标注颜色");
    EXPECT_STREQ(record(9)->pDesc->lpszTitle, L"网络频率(MHz)");
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(record(1 + i)->pDesc->lpszTitle, networks[i]);
        EXPECT_EQ(record(1 + i)->pDesc->nParamType, GC_PARAM_COLOR);
        EXPECT_EQ(record(1 + i)->pValue, colors[i]);
        EXPECT_STREQ(record(10 + i)->pDesc->lpszTitle, networks[i]);
        EXPECT_EQ(record(10 + i)->pDesc->nParamType, GC_PARAM_INT);
        EXPECT_EQ(record(10 + i)->pValue, freqs[i]);
        EXPECT_EQ(record(10 + i)->pDesc->nValueType, 0);
    }
}

TEST(DesignOptions, NetworkColorOverItsDomain) {
    CDesignOptions o;
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Numbers outside 0 to 7 give colour 0 and must not read beyond the eight members.
    for (int n = -3; n <= 10; ++n) EXPECT_EQ(o.GetNetworkColor(n), n >= 0 && n < 8 ? expected[n] : 0) << n;
    // Changing two members shows that the lookup reads the object and not a fixed table. These two
    // are also the networks whose loss slots are swapped, while their colours are not.
    o.m_nPHSColor = 41;
    o.m_nWLANColor = 42;
    EXPECT_EQ(o.GetNetworkColor(5), 41);
    EXPECT_EQ(o.GetNetworkColor(7), 42);
}

TEST(DesignOptions, CableStyleOverItsDomain) {
    CDesignOptions o;
    // The three arrays are in cable kind order, with the 8D cable last.
    int* const colors[] = {&o.m_l12LineColor, &o.m_l78LineColor, &o.m_lTiaoLineColor,
                           &o.m_lXLLineColor, &o.m_lWQLineColor, &o.m_l8DLineColor};
    int* const widths[] = {&o.m_l12LineWidth, &o.m_l78LineWidth, &o.m_lTiaoLineWidth,
                           &o.m_lXLLineWidth, &o.m_lWQLineWidth, &o.m_l8DLineWidth};
    CString* const types[] = {&o.m_l12LineType, &o.m_l78LineType, &o.m_lTiaoLineType,
                              &o.m_lXLLineType, &o.m_lWQLineType, &o.m_l8DLineType};
    // Distinct values for each kind expose a mixed-up cell: kind 4 must return colour 14, width
    // 104 and line type LT4.
    for (int k = 0; k < 6; ++k) {
        *colors[k] = 10 + k;
        *widths[k] = 100 + k;
        *types[k] = CString(L"LT") + CString(std::to_wstring(k));
    }
    for (int kind = -2; kind <= 8; ++kind) {
        // The starting values are ones no kind returns. An unknown kind leaves all three outputs
        // untouched, so callers have to set them to something usable before the call.
        int color = -7;
        double width = -7.5;
        CString linetype = L"UNCHANGED";
        o.GetCableStyle(kind, color, width, linetype);
        if (kind >= 0 && kind < 6) {
            EXPECT_EQ(color, 10 + kind);
            EXPECT_EQ(width, 100.0 + kind);
            EXPECT_EQ(linetype, CString(L"LT") + CString(std::to_wstring(kind)));
        } else {
            EXPECT_EQ(color, -7) << kind;
            EXPECT_EQ(width, -7.5) << kind;
            EXPECT_EQ(linetype, L"UNCHANGED") << kind;
        }
    }
}

TEST(DesignOptions, CableStyleDefaults) {
    const CDesignOptions o;
    int color = 0;
    double width = 0;
    CString linetype;
    // The width is stored as an integer and handed out as a double.
    o.GetCableStyle(2, color, width, linetype);
    EXPECT_EQ(color, 3);
    EXPECT_EQ(width, 1.0);
    EXPECT_EQ(linetype, L"CONTINUOUS");
    o.GetCableStyle(5, color, width, linetype);
    EXPECT_EQ(color, 6);
}

TEST(DesignOptions, LossOverTheWholeDomain) {
    CDesignOptions o;
    // The cells must be filled before the sweep; in a fresh object they are all 0 and a wrong cell
    // would look right.
    const std::map<std::wstring, double> byKey = fillEveryLossCell(o);
    int cells = 0;
    // Each range goes past its valid values at both ends, which makes 10 * 4 * 13 * 43 * 5 =
    // 111800 calls. Assertions that stop at the first mismatch keep a broken mapping from flooding
    // the log.
    for (int network = -1; network <= 8; ++network)
        for (int isDevice : {0, 1, 2, -1})
            for (int kind = -1; kind <= 11; ++kind)
                for (int subKind = -1; subKind <= 41; ++subKind)
                    for (int construction = -1; construction <= 3; ++construction) {
                        const std::wstring key = expectedLossKey(network, isDevice, kind, subKind, construction);
                        const double got = o.GetLoss(network, isDevice, kind, subKind, construction);
                        // No named cell must mean exactly -1, which no filled cell holds.
                        if (key.empty()) {
                            ASSERT_EQ(got, -1.0) << network << " " << isDevice << " " << kind << " " << subKind
                                                 << " " << construction;
                        } else {
                            // The key is checked first, so a name missing from the table is
                            // reported as such and does not end in an exception from at().
                            ASSERT_EQ(byKey.count(key), 1u) << korToUtf8(key);
                            ASSERT_EQ(got, byKey.at(key)) << korToUtf8(key);
                            ++cells;
                        }
                    }
    // Guards against an empty success: had no combination named a cell, the sweep would have
    // compared nothing but -1.
    EXPECT_GT(cells, 0);
}

TEST(DesignOptions, LossOfAFreshObjectIsZeroWhereACellIsNamed) {
    const CDesignOptions o;
    // A result of 0 says that the cell exists but holds no loss yet, -1 that there is no such
    // cell. Construction 3 is refused for sub kind 8, while construction 7 is accepted for sub
    // kind 15, which has none.
    const struct {
        int network, isDevice, kind, subKind, construction;
        double expected;
    } cases[] = {
        {5, 0, 0, 0, 0, 0.0},  {0, 0, 6, 0, 0, -1.0}, {0, 1, 2, 8, 3, -1.0}, {0, 1, 2, 15, 7, 0.0},
        {0, 1, 5, 8, 0, 0.0},  {0, 1, 3, 12, 0, -1.0}, {0, 1, 4, 8, 0, -1.0}, {0, 2, 3, 40, 2, 0.0},
        {8, 0, 0, 0, 0, -1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(o.GetLoss(c.network, c.isDevice, c.kind, c.subKind, c.construction), c.expected)
            << c.network << " " << c.isDevice << " " << c.kind << " " << c.subKind << " " << c.construction;
}

TEST(DesignOptions, SlotAndDisplayOrderMappings) {
    // Network and loss slot numbers agree except for 5 and 7, which change places.
    const int slots[] = {0, 1, 2, 3, 4, 7, 6, 5};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(KorLossSlotOfNetwork(n), slots[n]);
    EXPECT_EQ(KorLossSlotOfNetwork(8), -1);
    EXPECT_EQ(KorLossSlotOfNetwork(-1), -1);
    // Display positions 3, 4 and 5 hold kinds 5, 3 and 4, because the 8D cable is shown before two
    // kinds with lower numbers.
    const int kindAt[] = {0, 1, 2, 5, 3, 4};
    for (int p = 0; p < 6; ++p) {
        // Both directions are checked against the same list, so the two functions must stay
        // inverses of each other when a kind is moved.
        EXPECT_EQ(KorCableKindAtDisplayPosition(p), kindAt[p]);
        EXPECT_EQ(KorCableDisplayPosition(kindAt[p]), p);
    }
    EXPECT_EQ(KorCableDisplayPosition(6), -1);
    EXPECT_EQ(KorCableKindAtDisplayPosition(-1), -1);
}

}  // namespace
