// The about box and the help file of the system.
#pragma once

#include "kor02/resources/resource.h"

#include "host/mfc/afxwin.h"

// The about box: a plain dialog on its template, nothing of its own.
class CDlgAbout : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    explicit CDlgAbout(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
};

// The name of the help file in the system folder, with its leading
// separator.
#define KOR_HELP_FILE_NAME L"\\澜图维室内覆盖设计软件使用问答.chm"

// The help file: the system folder followed by the file name.
CString KorHelpFilePath();
