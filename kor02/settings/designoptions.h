// The process-wide settings object: system-diagram layout, network text
// colours, the look of each cable kind, numbering rules and the loss tables,
// with the lookups that map the system's codes onto its members, and the
// settings file that keeps them between runs.
#pragma once

#include "kor02/settings/optionrows.h"

#include "host/mfc/afx.h"

#include <array>
#include <memory>
#include <vector>

// The kind of value a settings-file entry carries.
enum OptionValueKind { kOptionInt = 0, kOptionDouble = 1, kOptionString = 2 };

// One entry of the key table or of a settings file being read: the key, the
// kind, the value in the field of its kind, and (in the key table) the
// member it stands for.
struct OptionEntry {
    CString key;
    int kind = kOptionInt;
    int intValue = 0;
    double doubleValue = 0.0;
    CString stringValue;
    void* address = nullptr;
};
typedef std::vector<std::unique_ptr<OptionEntry>> OptionTable;

// Appends an entry of that kind bound to the member, carrying its value now.
void AddIntOption(OptionTable& table, int* member, const wchar_t* key);
void AddDoubleOption(OptionTable& table, double* member, const wchar_t* key);
void AddStringOption(OptionTable& table, CString* member, const wchar_t* key);

// The version that starts every settings file.
constexpr long kOptionFileVersion = 1001;
// The name of the settings file in the system folder.
#define KOR_OPTION_FILE_NAME L"option.kor"

class CDesignOptions {
public:
    CDesignOptions();
    virtual ~CDesignOptions();
    CDesignOptions(const CDesignOptions&) = delete;
    CDesignOptions& operator=(const CDesignOptions&) = delete;

    // Appends the 402 entries of the key table, in file order.
    virtual void BuildOptionTable(OptionTable& table);

    // Host colour index of the network's texts; 0 outside 0 to 7.
    int GetNetworkColor(int network) const;
    // The colour, width and linetype of cable kind 0 to 5; other kinds leave
    // the three outputs as they were.
    void GetCableStyle(int cableKind, int& color, double& width, CString& linetype) const;
    // The loss of one table cell in dB, or -1.0 where the arguments name no
    // cell. For a cable kind is the cable kind; for a device kind is the
    // device kind, subKind its sub-kind (for couplers the value in dB) and
    // construction 0 cavity, 1 microstrip, 2 low-frequency.
    double GetLoss(int network, int isDevice, int kind, int subKind, int construction) const;

    // The settings file in the system folder: Save writes it, Load reads it.
    int Save();
    int Load();
    // Always 0. The file is written beside its final place and then renamed
    // over it, so a failed write keeps the earlier file.
    int WriteFile(const CString& path);
    // 1 when the file was read and applied; 0 when it cannot be opened, has
    // another version or is damaged. Then no member changes, and a file that
    // opened is renamed to path + ".bad" (replacing an older one) with a
    // message on the command line, so that the next save cannot destroy it.
    int ReadFile(const CString& path);

    // The path of the settings file; empty when the host names no system
    // folder.
    static CString SettingsPath();

    CString m_strGridHeader;
    CPtrArray m_arSysParams;  // of _GC_PARAM*, owned
    double m_dPBlockScale = 1.0;
    double m_dSBlockScale = 1.0;
    int m_nSysMode = 0;
    double m_dXx = 6000.0;
    double m_dYy = 1000.0;
    double m_dDpDimTextH = 350.0;
    double m_dTypeTextH = 350.0;
    double m_dCodeTextH = 350.0;
    int m_nTypeTextColor = 255;
    int m_nCodeTextColor = 255;
    int m_nGSMColor = 1;
    int m_nCDMAColor = 2;
    int m_nTDSCDMAColor = 3;
    int m_nWCDMAColor = 4;
    int m_nCDMA2000Color = 5;
    int m_nPHSColor = 6;
    int m_nDCSColor = 7;
    int m_nWLANColor = 8;
    int m_nGSMFreq = 900;
    int m_nCDMAFreq = 800;
    int m_nTDSCDMAFreq = 800;
    int m_nWCDMAFreq = 2400;
    int m_nCDMA2000Freq = 2100;
    int m_nPHSFreq = 1900;
    int m_nDCSFreq = 1800;
    int m_nWLANFreq = 2500;
    int m_nNoteDimStrMode = 0;
    int m_l12LineWidth = 50;
    int m_l78LineWidth = 50;
    int m_lTiaoLineWidth = 1;
    int m_lXLLineWidth = 50;
    int m_lWQLineWidth = 50;
    int m_l8DLineWidth = 50;
    int m_l12LineColor = 1;
    int m_l78LineColor = 2;
    int m_lTiaoLineColor = 3;
    int m_lXLLineColor = 4;
    int m_lWQLineColor = 5;
    int m_l8DLineColor = 6;
    CString m_l12LineType = L"CONTINUOUS";
    CString m_l78LineType = L"CONTINUOUS";
    CString m_lTiaoLineType = L"CONTINUOUS";
    CString m_lXLLineType = L"CONTINUOUS";
    CString m_lWQLineType = L"CONTINUOUS";
    CString m_l8DLineType = L"CONTINUOUS";
    int m_nCodeOrderMode = 1;
    int m_isCodeOrderFloor = 1;
    int m_isCodeOrderStatus = 0;

#define KOR_DECLARE_LOSS_CELL(stem, slot) double m_##stem##_##slot = 0.0;
#define KOR_DECLARE_CABLE_ROW(stem, name) KOR_LOSS_SLOTS(KOR_DECLARE_LOSS_CELL, stem)
#define KOR_DECLARE_DEVICE_GROUP(s1, n1, s2, n2, s3, n3) \
    KOR_LOSS_SLOTS(KOR_DECLARE_LOSS_CELL, s1)            \
    KOR_LOSS_SLOTS(KOR_DECLARE_LOSS_CELL, s2)            \
    KOR_LOSS_SLOTS(KOR_DECLARE_LOSS_CELL, s3)            \
    CString m_str##s1 = n1;                              \
    CString m_str##s2 = n2;                              \
    CString m_str##s3 = n3;

    KOR_CABLE_LOSS_ROWS(KOR_DECLARE_CABLE_ROW)
#define KOR_CABLE_DISPLAY_NAME(stem, name) name,
    CString m_strLineNames[6] = {KOR_CABLE_LOSS_ROWS(KOR_CABLE_DISPLAY_NAME)};
#undef KOR_CABLE_DISPLAY_NAME
    KOR_DEVICE_LOSS_GROUPS(KOR_DECLARE_DEVICE_GROUP)

#undef KOR_DECLARE_DEVICE_GROUP
#undef KOR_DECLARE_CABLE_ROW
#undef KOR_DECLARE_LOSS_CELL
};

// The one settings object of the module.
extern CDesignOptions theOptions;

// The three style members of a cable kind.
struct KorCableStyleMembers {
    int CDesignOptions::*color;
    int CDesignOptions::*width;
    CString CDesignOptions::*linetype;
};
// The style members of the six cable kinds, in cable kind order.
extern const std::array<KorCableStyleMembers, 6> kKorCableStyles;

// The slot (0 to 7) of a network index in every loss row: GSM, CDMA,
// TD-SCDMA, WCDMA, CDMA2000 keep their place, WLAN is sixth, DCS seventh,
// PHS eighth; -1 outside 0 to 7.
int KorLossSlotOfNetwork(int network);
// Cable display order (1/2-inch, 7/8-inch, jumper, 8D, leaky, pigtail)
// against cable kinds (0 1/2-inch, 1 7/8-inch, 2 jumper, 3 leaky, 4
// pigtail, 5 8D); -1 outside 0 to 5.
int KorCableDisplayPosition(int cableKind);
int KorCableKindAtDisplayPosition(int position);
