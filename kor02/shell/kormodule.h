// The module's entry and its load and unload sequences: the loader's
// process attach and detach (the module joins and leaves the MFC resource
// chain), the host's entry function, and what the module registers with
// the host while it is loaded.
#pragma once

#include "host/ed/edcmd.h"
#include "host/mfc/afxwin.h"

#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#endif

// The module's state in MFC's extension-module mechanism.
struct KorExtensionModule {
    int attached = 0;
    HINSTANCE defaultResource = nullptr;  // current when the module attached
    HINSTANCE moduleResource = nullptr;   // the module's own instance
    AFX_EXTENSION_MODULE block{};
};

// The module's own instance, and the resource handle that command handlers
// push on the document manager around the dialogs they show.
HINSTANCE KorModuleInstance();
HINSTANCE KorModuleResourceHandle();

// Keeps the module's resources current for its lifetime: pushes the
// module's resource handle on the document manager and pops it again.
class KorModuleResourceScope {
public:
    KorModuleResourceScope();
    ~KorModuleResourceScope();
    KorModuleResourceScope(const KorModuleResourceScope&) = delete;
    KorModuleResourceScope& operator=(const KorModuleResourceScope&) = delete;
};

// The loader's call at process attach and detach; always TRUE.
BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" {
AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appId);
int acrxGetApiVersion();
}

void InitModule();
int UnloadModule();
// Shows the calling thread's last system error text in the box "系统错误".
void ShowLastSystemError();

// The drawing view's window-message filter and the four command reactors
// that the module registers while it is loaded.
int DwgViewDblClkFilter(MSG* message);
// Nonzero when the window's MFC object is of the run-time class "CDwgView".
int IsDwgViewWindow(HWND window);
void OnCommandWillStart(const wchar_t* globalName);
void OnCommandEnded(const wchar_t* globalName);
void OnCommandCancelled(const wchar_t* globalName);
void OnCommandFailed(const wchar_t* globalName);
