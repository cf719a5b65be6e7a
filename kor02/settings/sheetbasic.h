// The basic settings sheet of the command krconfig: network label colours
// and frequencies, the look of the cable kinds, the system diagram's spacing
// and layout, and the numbering rules. The two grid pages edit the settings
// object in place; the other two pages work on copies that reach the
// settings object when the sheet is confirmed.
#pragma once

#include "kor02/shell/kordialog.h"

#include "kor01/gridctrl.h"
#include "kor01/tabsheet.h"

// The linetype names of the current drawing, joined by ",", as the line
// appearance grid offers them; refilled whenever the basic sheet starts and
// empty when the joined names would not fit.
constexpr int kLineTypeListSize = 2560;
extern wchar_t theLineTypeList[kLineTypeListSize];

// Page "系统设置": the network colours and frequencies as a property grid.
class CDlgSysPara : public CDialog {
public:
    explicit CDlgSysPara(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlParaStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "线外观设置": one row per cable kind with its name, colour, width and
// linetype.
class CDlgLineStyle : public CDialog {
public:
    explicit CDlgLineStyle(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlListStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "编号规则": the order in which codeor numbers the devices, and
// whether it numbers by floor and by status.
class CDlgCodeRule : public CDialog {
public:
    explicit CDlgCodeRule(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Takes the page's entries into its members; false when it refused one.
    bool TakeEntries();
    // Copies the members into the settings object.
    void SaveToOptions();

    int m_isFloor = 1;
    int m_isStatus = 0;
    int m_nOrderMode = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "系统图样式": the column and row steps and the layout mode of the
// system diagram.
class CDlgSysDiagramStyle : public CDialog {
public:
    explicit CDlgSysDiagramStyle(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // As CDlgCodeRule's.
    bool TakeEntries();
    void SaveToOptions();

    double m_dX = 6000.0;
    double m_dY = 1000.0;
    int m_nMode = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The sheet "基本设置". It keeps the base class's run-time class, and so
// shares the base class's state file.
class CDlgBaseSetting : public CKorDialog {
public:
    explicit CDlgBaseSetting(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CTabSheet m_tabSheet;
    CDlgSysPara m_pageSysPara;
    CDlgLineStyle m_pageLineStyle;
    CDlgCodeRule m_pageCodeRule;
    CDlgSysDiagramStyle m_pageDiagramStyle;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
