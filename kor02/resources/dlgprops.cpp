// The templates of the four property dialogs: feeder attributes, device
// attributes, connection-point levels and medium attenuation.
#include "kor02/resources/dlgpropsids.h"
#include "kor02/resources/korresources.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kOk = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCancel = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const KorDlgItemTemplate kFeederItems[] = {
    {L"Static", L"线类型:", -1, kLabel, 10, 12, 32, 10, 0},
    {L"ComboBox", L"", IDC_FEEDER_KIND, kList, 44, 10, 84, 90, 0},
    {L"Static", L"状  态:", -1, kLabel, 142, 12, 32, 10, 0},
    {L"ComboBox", L"", IDC_PROP_STATUS, kList, 176, 10, 86, 90, 0},
    {L"Static", L"楼  层:", -1, kLabel, 10, 30, 32, 10, 0},
    {L"Edit", L"", IDC_PROP_FLOOR, kEdit, 44, 28, 84, 13, WS_EX_CLIENTEDGE},

    {L"Button", L"线长设置", -1, kGroup, 7, 47, 125, 91, 0},
    {L"Button", L"比例线", IDC_FEEDER_PROPORTIONAL, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 59, 60, 10, 0},
    {L"Static", L"比例:", -1, kLabel, 14, 76, 40, 10, 0},
    {L"Edit", L"", IDC_FEEDER_SCALE, kEdit, 56, 74, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"指定线长:", -1, kLabel, 14, 92, 40, 10, 0},
    {L"Edit", L"", IDC_FEEDER_FIXLENGTH, kEdit, 56, 90, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"米", -1, kLabel, 108, 92, 12, 10, 0},
    {L"Static", L"预留", -1, kLabel, 14, 108, 40, 10, 0},
    {L"Edit", L"", IDC_FEEDER_RESERVE, kEdit, 56, 106, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"米", -1, kLabel, 108, 108, 12, 10, 0},
    {L"Static", L"精度:", -1, kLabel, 14, 124, 26, 10, 0},
    {L"Static", L"取", -1, kLabel, 42, 124, 12, 10, 0},
    {L"Edit", L"", IDC_FEEDER_DECIMALS, kEdit, 56, 122, 28, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"位小数", -1, kLabel, 88, 124, 30, 10, 0},

    {L"Button", L"线标注设置", -1, kGroup, 139, 47, 126, 91, 0},
    {L"Button", L"线上方", IDC_FEEDER_ABOVE, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 146, 59, 50, 10, 0},
    {L"Button", L"线下方", IDC_FEEDER_BELOW, WS_VISIBLE | BS_AUTORADIOBUTTON, 204, 59, 50, 10, 0},
    {L"Static", L"位置:", -1, WS_VISIBLE | WS_GROUP | SS_LEFT, 146, 78, 24, 10, 0},
    {L"ComboBox", L"", IDC_FEEDER_LABELPOS, kList, 172, 76, 88, 80, 0},
    {L"Static", L"距离", -1, kLabel, 146, 96, 24, 10, 0},
    {L"Edit", L"", IDC_FEEDER_LABELDIST, kEdit, 172, 94, 60, 13, WS_EX_CLIENTEDGE},

    {L"Button", L"确定", IDOK, kOk, 152, 144, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kCancel, 212, 144, 50, 14, 0},
};

const KorDlgItemTemplate kDeviceItems[] = {
    {L"Static", L"型  号:", -1, kLabel, 10, 12, 32, 10, 0},
    {L"ComboBox", L"", IDC_DEVICE_MODEL, kList, 44, 10, 62, 100, 0},
    {L"Static", L"类  型:", -1, kLabel, 10, 32, 32, 10, 0},
    {L"ComboBox", L"", IDC_DEVICE_CONSTRUCTION, kList, 44, 30, 62, 60, 0},
    {L"Static", L"状  态:", -1, kLabel, 10, 52, 32, 10, 0},
    {L"ComboBox", L"", IDC_PROP_STATUS, kList, 44, 50, 62, 80, 0},
    {L"Static", L"楼  层:", -1, kLabel, 116, 12, 40, 10, 0},
    {L"Edit", L"", IDC_PROP_FLOOR, kEdit, 158, 10, 54, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"序  号:", -1, kLabel, 116, 32, 40, 10, 0},
    {L"Edit", L"", IDC_DEVICE_SERIAL, kEdit, 158, 30, 54, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"最大增益:", IDC_DEVICE_GAIN_LABEL, kLabel, 116, 52, 40, 10, 0},
    {L"Edit", L"", IDC_DEVICE_GAIN, kEdit, 158, 50, 54, 13, WS_EX_CLIENTEDGE},
    {L"Button", L"确定", IDOK, kOk, 102, 86, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kCancel, 162, 86, 50, 14, 0},
};

const KorDlgItemTemplate kLinkPointItems[] = {
    {L"Static", L"GSM:", -1, kLabel, 10, 14, 46, 10, 0},
    {L"Edit", L"", IDC_NET_GSM, kEdit, 58, 12, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"TD-SCDMA:", -1, kLabel, 10, 34, 46, 10, 0},
    {L"Edit", L"", IDC_NET_TDSCDMA, kEdit, 58, 32, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"CDMA2000:", -1, kLabel, 10, 54, 46, 10, 0},
    {L"Edit", L"", IDC_NET_CDMA2000, kEdit, 58, 52, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"DCS:", -1, kLabel, 10, 74, 46, 10, 0},
    {L"Edit", L"", IDC_NET_DCS, kEdit, 58, 72, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"CDMA:", -1, kLabel, 116, 14, 46, 10, 0},
    {L"Edit", L"", IDC_NET_CDMA, kEdit, 164, 12, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"WCDMA:", -1, kLabel, 116, 34, 46, 10, 0},
    {L"Edit", L"", IDC_NET_WCDMA, kEdit, 164, 32, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"WLAN:", -1, kLabel, 116, 54, 46, 10, 0},
    {L"Edit", L"", IDC_NET_WLAN, kEdit, 164, 52, 48, 13, WS_EX_CLIENTEDGE},
    {L"Static", L"PHS:", -1, kLabel, 116, 74, 46, 10, 0},
    {L"Edit", L"", IDC_NET_PHS, kEdit, 164, 72, 48, 13, WS_EX_CLIENTEDGE},
    {L"Button", L"确定", IDOK, kOk, 102, 102, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kCancel, 162, 102, 50, 14, 0},
};

// One row per network: its name, then the medium attenuation and the
// adjustment edits.
#define KOR_MEDIUM_ROW(name, y, medium, adjust)                                        \
    {L"Static", name, -1, kLabel, 12, (y) + 2, 40, 10, 0},                             \
        {L"Edit", L"", medium, kEdit, 54, y, 48, 13, WS_EX_CLIENTEDGE},                 \
        {L"Edit", L"", adjust, kEdit, 106, y, 48, 13, WS_EX_CLIENTEDGE}

const KorDlgItemTemplate kMediumItems[] = {
    {L"Static", L"", -1, WS_VISIBLE | SS_ETCHEDFRAME, 7, 7, 152, 152, 0},
    {L"Static", L"网络", -1, kLabel, 12, 12, 40, 10, 0},
    {L"Static", L"介质衰减", -1, WS_VISIBLE | SS_CENTER, 54, 12, 48, 10, 0},
    {L"Static", L"调整衰减", -1, WS_VISIBLE | SS_CENTER, 106, 12, 48, 10, 0},
    KOR_MEDIUM_ROW(L"GSM", 26, IDC_NET_GSM, IDC_ADJ_GSM),
    KOR_MEDIUM_ROW(L"CDMA", 42, IDC_NET_CDMA, IDC_ADJ_CDMA),
    KOR_MEDIUM_ROW(L"TD-SCDMA", 58, IDC_NET_TDSCDMA, IDC_ADJ_TDSCDMA),
    KOR_MEDIUM_ROW(L"WCDMA", 74, IDC_NET_WCDMA, IDC_ADJ_WCDMA),
    KOR_MEDIUM_ROW(L"CDMA2000", 90, IDC_NET_CDMA2000, IDC_ADJ_CDMA2000),
    KOR_MEDIUM_ROW(L"PHS", 106, IDC_NET_PHS, IDC_ADJ_PHS),
    KOR_MEDIUM_ROW(L"DCS", 122, IDC_NET_DCS, IDC_ADJ_DCS),
    KOR_MEDIUM_ROW(L"WLAN", 138, IDC_NET_WLAN, IDC_ADJ_WLAN),
    {L"Button", L"确定", IDOK, kOk, 26, 165, 50, 14, 0},
    {L"Button", L"取消", IDCANCEL, kCancel, 90, 165, 50, 14, 0},
};
#undef KOR_MEDIUM_ROW

template <int N>
constexpr int countOf(const KorDlgItemTemplate (&)[N]) {
    return N;
}

}  // namespace

const KorDlgTemplate kDlgFeederPropTemplate = {
    IDD_FEEDER_PROP, kModal, L"馈线属性", L"宋体", 9, 0, 0, 272, 163, kFeederItems, countOf(kFeederItems)};
const KorDlgTemplate kDlgDevicePropTemplate = {
    IDD_DEVICE_PROP, kModal, L"器件属性", L"宋体", 9, 0, 0, 221, 109, kDeviceItems, countOf(kDeviceItems)};
const KorDlgTemplate kDlgLinkPointLevelTemplate = {
    IDD_LINKPOINT_LEVEL, kModal, L"连接点电平", L"宋体", 9, 0, 0, 221, 125, kLinkPointItems, countOf(kLinkPointItems)};
const KorDlgTemplate kDlgMediumAttenTemplate = {
    IDD_MEDIUM_ATTEN, kModal, L"介质衰减值设置", L"宋体", 9, 0, 0, 166, 185, kMediumItems, countOf(kMediumItems)};
