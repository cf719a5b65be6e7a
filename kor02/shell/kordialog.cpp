// The dialog base class and its state files.
#include "kor02/shell/kordialog.h"

#include "kor02/resources/resource.h"

#include "kor01/pnxpath.h"

#include "host/ed/edprint.h"

#include <algorithm>

// Ties a dialog's OK button to a state file. At start OnInitDialog passes the file to the
// ReadTypeLib hook; on OK, Confirm moves the control values into the members first, so that
// WriteTypeLib sees current data. The file is named after the run-time class, so a derived class
// without its own DECLARE_DYNAMIC shares its base's file.
IMPLEMENT_DYNAMIC(CKorDialog, CDialog)

CKorDialog::CKorDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
    const HINSTANCE resource = AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON);
    m_hIcon = LoadIconW(resource, MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CKorDialog::~CKorDialog() = default;

void CKorDialog::ReadTypeLib(FILE*) {}

void CKorDialog::WriteTypeLib(FILE*) {}

CString CKorDialog::LibraryFolder() {
    const CString system = Pnx_GetPnxPath();
    // The host's folders use either separator.
    const int cut = std::max(system.ReverseFind(L'\\'), system.ReverseFind(L'/'));
    // Cuts at the last separator: C:\Kor\Sys gives C:\Kor. A path without a separator comes back
    // whole, an empty one stays empty.
    return cut < 0 ? system : system.Left(cut);
}

CString CKorDialog::TypeLibPath() const {
    const CString folder = LibraryFolder();
    if (folder.IsEmpty()) return CString();
    return folder + L"\\" + CString(GetRuntimeClass()->m_lpszClassName) + L".tdl";
}

int CKorDialog::OpenTypeLibForRead() {
    const CString path = TypeLibPath();
    FILE* file = path.IsEmpty() ? nullptr : _wfopen(path, L"rb");
    if (!file) return 0;
    ReadTypeLib(file);
    std::fclose(file);
    return 1;
}

int CKorDialog::SaveTypeLib() {
    const CString path = TypeLibPath();
    if (path.IsEmpty()) return 0;
    DeleteFileW(path);
    FILE* file = _wfopen(path, L"wb");
    if (!file) return 0;
    WriteTypeLib(file);
    // Buffered output may reach the disk only at closing, so a failed fclose counts as a failed
    // save.
    return std::fclose(file) == 0 ? 1 : 0;
}

BOOL CKorDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call has already filled the controls, so members changed by ReadTypeLib need a
    // second transfer.
    if (OpenTypeLibForRead()) UpdateData(FALSE);
    SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    return TRUE;
}

bool CKorDialog::Confirm() {
    // A refused value has been reported by the data exchange; the dialog
    // stays open for the user to correct it.
    if (!UpdateData(TRUE)) return false;
    if (!SaveTypeLib()) {
        const CString path = TypeLibPath();
        const CString shown = path.IsEmpty() ? CString(L"(无系统文件夹)") : CString(korPlatformPath(path.str()).c_str());
        acutPrintf(L"\n无法写入对话框状态文件 %s。", shown.GetString());
        return false;
    }
    // Calls the base directly, since this class's OnOK would lead back into Confirm.
    CDialog::OnOK();
    return true;
}

void CKorDialog::OnOK() { Confirm(); }
