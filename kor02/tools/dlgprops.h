// The property dialogs of one drawing object each: a cable's feeder
// attributes, a device's attributes, a connection point's levels and a
// medium line's attenuation values. The dialogs read their object when they
// start and write it back on OK; Cancel changes nothing.
#pragma once

#include "kor02/shell/kordialog.h"

#include "host/db/dbmain.h"

// The installation status names, by InstallStatus.
extern const wchar_t* const kInstallStatusNames[5];

// Each runs its dialog modally for the entity, with the module's resource
// handle pushed on the document manager around it. The caller has told the
// entity's class and locked the document.
void ShowFeederPropDialog(AcDbObjectId* id);
void ShowDevicePropDialog(AcDbObjectId* id);
void ShowLinkPointLevelDialog(AcDbObjectId* id);
void ShowMediumAttenDialog(AcDbObjectId* id);

// Feeder attributes of a cable (CKorLine).
class CDlgFeederProp : public CKorDialog {
public:
    explicit CDlgFeederProp(CWnd* parent = nullptr);
    ~CDlgFeederProp() override;

    AcDbObjectId m_id;
    CComboBox m_cbKind;
    CComboBox m_cbStatus;
    CComboBox m_cbLabelPos;
    int m_bProportional = 0;
    double m_dScale = 0.0;
    double m_dFixLength = 0.0;  // metres
    double m_dReserve = 0.0;
    int m_nDecimals = 0;
    int m_nFloor = 0;
    int m_nLabelSide = -1;  // the checked side button: 0 "线上方", 1 "线下方", -1 none
    double m_dLabelDist = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnProportionalClicked();
    afx_msg void OnLabelPosChanged();
    DECLARE_MESSAGE_MAP()

private:
    void EnableLengthEdits();
    void EnableDistanceEdit();
};

// Attributes of a device other than a connection point (CKorNote).
class CDlgDeviceProp : public CKorDialog {
public:
    explicit CDlgDeviceProp(CWnd* parent = nullptr);
    ~CDlgDeviceProp() override;

    AcDbObjectId m_id;
    CComboBox m_cbModel;
    CComboBox m_cbConstruction;
    CComboBox m_cbStatus;
    int m_nFloor = 0;
    int m_nSerial = 0;
    double m_dGain = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The eight network levels of a connection point (CKorNote of kind 1).
class CDlgLinkPointLevel : public CKorDialog {
public:
    explicit CDlgLinkPointLevel(CWnd* parent = nullptr);
    ~CDlgLinkPointLevel() override;

    AcDbObjectId m_id;
    double m_dLevels[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // by network index

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnGsmChanged();
    DECLARE_MESSAGE_MAP()
};

// The medium attenuation and its adjustment per network of a medium line
// (CKorJzLine).
class CDlgMediumAtten : public CKorDialog {
public:
    explicit CDlgMediumAtten(CWnd* parent = nullptr);
    ~CDlgMediumAtten() override;

    AcDbObjectId m_id;
    double m_dMedium[8] = {10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0};  // by network index
    double m_dAdjust[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
