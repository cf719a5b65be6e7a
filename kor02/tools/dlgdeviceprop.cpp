// The device attributes dialog: the model (a coupler's, attenuator's or
// bridge's dB value, a source's or trunk amplifier's network), the
// construction of power splitters and couplers, the installation status,
// floor, serial number and an antenna's gain.
#include "kor02/tools/dlgprops.h"

#include "kor02/model/kornote.h"
#include "kor02/resources/dlgpropsids.h"

#include <cwctype>

namespace {

// Edits the attributes of one device, found by m_id. OnInitDialog opens the device, copies its
// values into the controls and turns off those its kind does not use; OnOK opens it again, writes
// the values back and updates its attributes. The device is closed in between, so it is not held
// open while the user edits. Network, construction and status are stored as list positions, so
// reordering those texts would change the meaning of values already stored.
const wchar_t* const kCouplerModels[] = {L"5dB", L"6dB", L"7dB", L"10dB", L"15dB", L"20dB", L"30dB", L"40dB"};
// Runs parallel to the texts above: 10 stands at position 3, as "10dB" does. A new value has to go
// into both arrays at the same place.
const int kCouplerDb[] = {5, 6, 7, 10, 15, 20, 30, 40};
const wchar_t* const kAttenuatorModels[] = {L"5dB", L"10dB", L"15dB"};
const int kAttenuatorDb[] = {5, 10, 15};
const wchar_t* const kBridgeModels[] = {L"3dB"};
const int kBridgeDb[] = {3};
const wchar_t* const kNetworkModels[] = {L"GSM", L"CDMA", L"TD-SCDMA", L"WCDMA", L"CDMA2000", L"PHS", L"DCS", L"WLAN"};
const wchar_t* const kConstructions[] = {L"腔体", L"微带", L"低频"};

constexpr int kSource = 0, kPowerSplitter = 2, kCoupler = 3, kAntenna = 4, kCombiner = 5, kSplitter = 6,
              kTrunkAmplifier = 7, kAttenuator = 8, kBridge = 9, kLoad = 10;

// These kinds keep the model choice in m_nDbValue as a number of dB; the network kinds below keep
// it in m_nSubKind as a list position.
bool HasDbModel(int kind) { return kind == kCoupler || kind == kAttenuator || kind == kBridge; }
bool HasNetworkModel(int kind) { return kind == kSource || kind == kTrunkAmplifier; }
bool HasConstruction(int kind) { return kind == kPowerSplitter || kind == kCoupler; }

template <int N>
void Fill(CComboBox& list, const wchar_t* const (&texts)[N]) {
    // The stored positions count on this order, so the lists must not sort their entries.
    for (const wchar_t* text : texts) list.AddString(text);
}

// The list position of a dB value, -1 when the list has none.
template <int N>
int PositionOf(int value, const int (&values)[N]) {
    for (int i = 0; i < N; ++i)
        if (values[i] == value) return i;
    // SetCurSel(-1) leaves the list without a selection, which OnOK takes as "keep the stored
    // value".
    return -1;
}

// The integer a text starts with ("10dB" gives 10); false when it starts
// with no digit.
bool LeadingInteger(const CString& text, int& value) {
    const wchar_t* p = text;
    // On false, value is left untouched, so a device field passed in keeps what it had.
    if (!p || !std::iswdigit(*p)) return false;
    int n = 0;
    for (; std::iswdigit(*p); ++p) n = n * 10 + (*p - L'0');
    value = n;
    return true;
}

}  // namespace

CDlgDeviceProp::CDlgDeviceProp(CWnd* parent) : CKorDialog(IDD_DEVICE_PROP, parent) {}

CDlgDeviceProp::~CDlgDeviceProp() = default;

void CDlgDeviceProp::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEVICE_MODEL, m_cbModel);
    DDX_Control(dx, IDC_DEVICE_CONSTRUCTION, m_cbConstruction);
    DDX_Control(dx, IDC_PROP_STATUS, m_cbStatus);
    DDX_Text(dx, IDC_PROP_FLOOR, m_nFloor);
    DDX_Text(dx, IDC_DEVICE_SERIAL, m_nSerial);
    DDX_Text(dx, IDC_DEVICE_GAIN, m_dGain);
}

BOOL CDlgDeviceProp::OnInitDialog() {
    CKorDialog::OnInitDialog();
    CKorNote* device = CKorNote::Open(m_id, 1);
    // The dialog still opens when the device cannot be, but with its lists unfilled.
    if (!device) return TRUE;
    const int kind = device->m_nKind;
    switch (kind) {
    case kCoupler:
        Fill(m_cbModel, kCouplerModels);
        m_cbModel.SetCurSel(PositionOf(device->m_nDbValue, kCouplerDb));
        break;
    case kAttenuator:
        Fill(m_cbModel, kAttenuatorModels);
        m_cbModel.SetCurSel(PositionOf(device->m_nDbValue, kAttenuatorDb));
        break;
    case kBridge:
        Fill(m_cbModel, kBridgeModels);
        m_cbModel.SetCurSel(PositionOf(device->m_nDbValue, kBridgeDb));
        break;
    case kSource:
    case kTrunkAmplifier:
        Fill(m_cbModel, kNetworkModels);
        m_cbModel.SetCurSel(device->m_nSubKind);
        break;
    default: break;
    }
    if (HasConstruction(kind)) {
        Fill(m_cbConstruction, kConstructions);
        m_cbConstruction.SetCurSel(device->m_nConstruction);
    }
    for (const wchar_t* status : kInstallStatusNames) m_cbStatus.AddString(status);
    m_cbStatus.SetCurSel(device->m_nStatus);
    m_nFloor = device->m_nFloor;
    m_nSerial = device->m_nSerial;
    m_dGain = device->m_dMaxGain;
    // All that is needed later has been copied by now, including kind, so nothing below touches
    // the closed device.
    device->CloseDefEntity();

    if (kind == kPowerSplitter || kind == kAntenna || kind == kCombiner || kind == kSplitter || kind == kLoad)
        m_cbModel.EnableWindow(FALSE);
    if (!HasConstruction(kind)) m_cbConstruction.EnableWindow(FALSE);
    // The hidden gain field still takes part in the data exchange: the UpdateData below fills it
    // and OnOK reads it back, so other kinds keep a valid number there.
    if (kind != kAntenna) {
        GetDlgItem(IDC_DEVICE_GAIN_LABEL)->ShowWindow(SW_HIDE);
        CWnd* gain = GetDlgItem(IDC_DEVICE_GAIN);
        gain->EnableWindow(FALSE);
        gain->ShowWindow(SW_HIDE);
    }
    // Moves floor, serial number and gain into their fields, so it must follow the assignments
    // above.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgDeviceProp::OnOK() {
    // Text that is not a valid number makes this fail; the dialog then stays open and the device
    // is not changed.
    if (!UpdateData(TRUE)) return;
    if (CKorNote* device = CKorNote::Open(m_id, 2)) {
        const int kind = device->m_nKind;
        device->m_nFloor = m_nFloor;
        device->m_nSerial = m_nSerial;
        device->m_dMaxGain = m_dGain;
        // A list left without a selection (its stored value was outside
        // the list) keeps the stored value.
        if (m_cbStatus.GetCurSel() >= 0) device->m_nStatus = m_cbStatus.GetCurSel();
        const int model = m_cbModel.GetCurSel();
        if (HasDbModel(kind) && model >= 0) {
            CString text;
            m_cbModel.GetLBText(model, text);
            // The dB value comes from the text and not from the position: choosing "15dB" stores
            // 15 for a coupler and an attenuator alike, although it stands at position 4 in one
            // list and 2 in the other.
            LeadingInteger(text, device->m_nDbValue);
        }
        if (HasNetworkModel(kind) && model >= 0) device->m_nSubKind = model;
        if (HasConstruction(kind) && m_cbConstruction.GetCurSel() >= 0)
            device->m_nConstruction = m_cbConstruction.GetCurSel();
        // The attribute updates come after the new values are in the fields and before the device
        // is closed.
        if (kind == kAntenna) device->UpdatePortAttributes();
        else device->UpdateCodeAttribute();
        device->UpdateTypeAttribute();
        device->CloseDefEntity();
    }
    CKorDialog::OnOK();
}
