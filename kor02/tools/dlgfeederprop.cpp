// The feeder attributes dialog of a cable: kind, installation status,
// floor, the length settings (proportional length with its scale and
// reserve, or a fixed length in metres, and the decimals shown) and the
// label settings (side, position and distance).
#include "kor02/tools/dlgprops.h"

#include "kor02/model/korline.h"
#include "kor02/resources/dlgpropsids.h"
#include "kor02/settings/designoptions.h"

namespace {

const wchar_t* const kLabelPositions[] = {L"线的中点", L"最长段的中点", L"离开始点多少距离",
                                         L"离结束点多少距离"};

// The label-side buttons stand "线上方" first and "线下方" second, while a
// cable stores its side as nonzero above and 0 below (as label placement
// reads it, and stored drawings hold it).
int SideButton(int storedSide) { return storedSide ? 0 : 1; }

// The side to store for the checked button: a side above that is stored
// already keeps its value; no checked button keeps what is stored.
int StoredSide(int button, int storedSide) {
    if (button == 0) return storedSide ? storedSide : 1;
    if (button == 1) return 0;
    return storedSide;
}

CKorLine* OpenCable(const AcDbObjectId& id, int mode) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, mode, false);
    if (object && !object->IsKindOf(&CKorLine::classCKorLine)) {
        object->CloseDefEntity();
        return nullptr;
    }
    return static_cast<CKorLine*>(object);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFeederProp, CKorDialog)
    ON_BN_CLICKED(IDC_FEEDER_PROPORTIONAL, &CDlgFeederProp::OnProportionalClicked)
    ON_CBN_SELCHANGE(IDC_FEEDER_LABELPOS, &CDlgFeederProp::OnLabelPosChanged)
END_MESSAGE_MAP()

CDlgFeederProp::CDlgFeederProp(CWnd* parent) : CKorDialog(IDD_FEEDER_PROP, parent) {}

CDlgFeederProp::~CDlgFeederProp() = default;

void CDlgFeederProp::DoDataExchange(CDataExchange* dx) {
    CKorDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FEEDER_KIND, m_cbKind);
    DDX_Control(dx, IDC_PROP_STATUS, m_cbStatus);
    DDX_Control(dx, IDC_FEEDER_LABELPOS, m_cbLabelPos);
    DDX_Check(dx, IDC_FEEDER_PROPORTIONAL, m_bProportional);
    DDX_Text(dx, IDC_FEEDER_SCALE, m_dScale);
    DDX_Text(dx, IDC_FEEDER_FIXLENGTH, m_dFixLength);
    DDX_Text(dx, IDC_FEEDER_RESERVE, m_dReserve);
    DDX_Text(dx, IDC_FEEDER_DECIMALS, m_nDecimals);
    DDX_Text(dx, IDC_PROP_FLOOR, m_nFloor);
    DDX_Radio(dx, IDC_FEEDER_ABOVE, m_nLabelSide);
    DDX_Text(dx, IDC_FEEDER_LABELDIST, m_dLabelDist);
}

BOOL CDlgFeederProp::OnInitDialog() {
    CKorDialog::OnInitDialog();
    for (int kind = 0; kind < 6; ++kind) m_cbKind.AddString(theOptions.m_strLineNames[KorCableDisplayPosition(kind)]);
    for (const wchar_t* status : kInstallStatusNames) m_cbStatus.AddString(status);
    for (const wchar_t* position : kLabelPositions) m_cbLabelPos.AddString(position);

    if (CKorLine* cable = OpenCable(m_id, 1)) {
        m_cbKind.SetCurSel(static_cast<int>(cable->m_nCableKind));
        m_cbStatus.SetCurSel(static_cast<int>(cable->m_nStatus));
        m_cbLabelPos.SetCurSel(cable->m_nLabelPos);
        m_bProportional = cable->m_bProportional;
        m_dReserve = cable->m_dReserveLen;
        m_nDecimals = cable->m_nDecimals;
        m_nFloor = cable->m_nFloor;
        m_dFixLength = cable->m_dFixLength / 1000.0;
        m_dScale = cable->m_dScale;
        m_nLabelSide = SideButton(cable->m_nLabelSide);
        m_dLabelDist = cable->m_dLabelDist;
        cable->CloseDefEntity();
        EnableLengthEdits();
        EnableDistanceEdit();
        UpdateData(FALSE);
    }
    return TRUE;
}

void CDlgFeederProp::EnableLengthEdits() {
    GetDlgItem(IDC_FEEDER_FIXLENGTH)->EnableWindow(m_bProportional == 0);
    GetDlgItem(IDC_FEEDER_SCALE)->EnableWindow(m_bProportional == 1);
    GetDlgItem(IDC_FEEDER_RESERVE)->EnableWindow(m_bProportional == 1);
}

void CDlgFeederProp::EnableDistanceEdit() {
    GetDlgItem(IDC_FEEDER_LABELDIST)->EnableWindow(m_cbLabelPos.GetCurSel() >= 2);
}

void CDlgFeederProp::OnProportionalClicked() {
    UpdateData(TRUE);
    EnableLengthEdits();
}

void CDlgFeederProp::OnLabelPosChanged() { EnableDistanceEdit(); }

void CDlgFeederProp::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (CKorLine* cable = OpenCable(m_id, 2)) {
        // A list left without a selection (its stored value was outside
        // the list) keeps the stored value.
        if (m_cbKind.GetCurSel() >= 0) cable->m_nCableKind = m_cbKind.GetCurSel();
        if (m_cbStatus.GetCurSel() >= 0) cable->m_nStatus = m_cbStatus.GetCurSel();
        if (m_cbLabelPos.GetCurSel() >= 0) cable->m_nLabelPos = m_cbLabelPos.GetCurSel();
        cable->m_bProportional = m_bProportional;
        cable->m_dReserveLen = m_dReserve;
        cable->m_nDecimals = m_nDecimals;
        cable->m_nFloor = m_nFloor;
        cable->m_dFixLength = m_dFixLength * 1000.0;
        cable->m_dScale = m_dScale;
        cable->m_nLabelSide = StoredSide(m_nLabelSide, cable->m_nLabelSide);
        cable->m_dLabelDist = m_dLabelDist;
        cable->ApplyCableStyle();
        cable->UpdateLabel();
        cable->CloseDefEntity();
    }
    CKorDialog::OnOK();
}
