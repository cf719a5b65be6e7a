// The attenuation settings sheet of the command subv: the loss of every
// cable kind and of every variant of power splitter, coupler, combiner and
// splitter for each of the eight networks, as four grid pages that edit the
// settings object in place.
#pragma once

#include "kor02/shell/kordialog.h"

#include "kor01/gridctrl.h"
#include "kor01/tabsheet.h"

// Page "溃线": the six cable kinds in display order.
class CDlgFeederAtten : public CDialog {
public:
    explicit CDlgFeederAtten(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlListStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "功分器": two-, three- and four-way power splitters, each cavity,
// microstrip and low-frequency.
class CDlgSplitterAtten : public CDialog {
public:
    explicit CDlgSplitterAtten(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlListStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "偶合器": the couplers of 5 to 40 dB, a block of eight per
// construction (cavity, microstrip, low-frequency).
class CDlgCouplerAtten : public CDialog {
public:
    explicit CDlgCouplerAtten(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlListStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Page "合路器": the two-, three- and four-way combiners, then splitters.
class CDlgCombinerAtten : public CDialog {
public:
    explicit CDlgCombinerAtten(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CGridCtrlListStyle m_grid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The sheet "衰减值设置". It keeps the base class's run-time class, and so
// shares the base class's state file; confirming and cancelling change no
// value, since the grids have stored every edit already.
class CDlgAttenSetting : public CKorDialog {
public:
    explicit CDlgAttenSetting(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CTabSheet m_tabSheet;
    CDlgFeederAtten m_pageFeeder;
    CDlgSplitterAtten m_pageSplitter;
    CDlgCouplerAtten m_pageCoupler;
    CDlgCombinerAtten m_pageCombiner;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
