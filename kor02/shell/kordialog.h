// The base of the system's dialogs: the module's icon on the dialog, and a
// state file per run-time class that the dialog opens when it starts and
// re-creates when the user confirms it. A confirmed dialog closes only when
// its state file could be written.
#pragma once

#include "host/mfc/afxwin.h"

#include <cstdio>

class CKorDialog : public CDialog {
    DECLARE_DYNAMIC(CKorDialog)
public:
    explicit CKorDialog(UINT templateId, CWnd* parent = nullptr);
    ~CKorDialog() override;

    BOOL OnInitDialog() override;

    // Load the dialog's state from its open state file and save it into the
    // freshly created one; the state files carry nothing, so both do nothing.
    virtual void ReadTypeLib(FILE* file);
    virtual void WriteTypeLib(FILE* file);

    // 1 when the state file could be opened (and was handed to
    // ReadTypeLib), else 0.
    int OpenTypeLibForRead();
    // Deletes and re-creates the state file and hands it to WriteTypeLib;
    // 1 on success, 0 when it cannot be created.
    int SaveTypeLib();

    // The state file: the library folder, the run-time class name, ".tdl".
    CString TypeLibPath() const;
    // The parent of the system folder, where the state files live.
    static CString LibraryFolder();

protected:
    void OnOK() override;
    // Takes the entries, re-creates the state file and closes the dialog;
    // false, leaving it open, when an entry was refused or the file could
    // not be created.
    bool Confirm();

    HICON m_hIcon = nullptr;
};
