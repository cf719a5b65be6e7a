// The module's entry: the loader's process attach and detach, the host's
// entry function, and the load and unload sequences that register and
// withdraw the commands, reactors and filter and load and save the
// settings.
#include "kor02/shell/kormodule.h"

#include "kor02/model/korclasses.h"
#include "kor02/resources/korresources.h"
#include "kor02/resources/resource.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/korstatics.h"

#include "kor01/arxtools.h"
#include "kor01/cbregister.h"

#include "host/ed/eddoc.h"
#include "host/ed/edwin.h"

namespace {

HINSTANCE g_instance = nullptr;
KorExtensionModule g_extension;
int g_filterRegistered = 0;

const wchar_t* const kMainTitle = L"澜图维室内覆盖设计系统 V6.0";
const wchar_t* const kGridClassName = L"MFCGridCtrl";

AcEdCommandStack* commandStack() { return acedRegCmds; }

// The data classes' records live in the module; they are registered while
// the module's static objects are built and withdrawn when the module is
// closed, so that a later load of the module registers them afresh.
struct DataClassRegistration {
    DataClassRegistration() { KorRegisterDataClasses(); }
    ~DataClassRegistration() { KorUnregisterDataClasses(); }
};
DataClassRegistration g_dataClasses KOR_STATIC_RANK(KOR_RANK_JZLINE_CLASS);

// The loader's process attach after every ranked static object is built,
// and its process detach before they are destroyed.
struct ModuleAttachment {
    HINSTANCE instance;
    ModuleAttachment() : instance(korInstanceOf(reinterpret_cast<const void*>(&acrxEntryPoint))) {
        DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
    }
    ~ModuleAttachment() { DllMain(instance, DLL_PROCESS_DETACH, nullptr); }
};
ModuleAttachment g_attachment KOR_STATIC_RANK(KOR_RANK_MODULE_ATTACH);

void brandMainWindow() {
    const HINSTANCE resource = AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON);
    const HICON icon = LoadIconW(resource, MAKEINTRESOURCEW(IDR_MAINFRAME));
    CMDIFrameWnd* frame = acedGetAcadFrame();
    if (!frame) return;
    frame->SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    frame->SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    frame->SetWindowTextW(kMainTitle);
}

void registerGridClass() {
    WNDCLASSW existing{};
    if (GetClassInfoW(g_instance, kGridClassName, &existing)) return;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = kGridClassName;
    AfxRegisterClass(&wc);
}

}  // namespace

HINSTANCE KorModuleInstance() { return g_instance; }

HINSTANCE KorModuleResourceHandle() { return g_extension.moduleResource; }

KorModuleResourceScope::KorModuleResourceScope() { acDocManagerPtr()->pushResourceHandle(KorModuleResourceHandle()); }

KorModuleResourceScope::~KorModuleResourceScope() { acDocManagerPtr()->popResourceHandle(); }

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    g_instance = instance;
    if (reason == DLL_PROCESS_ATTACH) {
        // The loader maps the module's resources with the module itself.
        korRegisterModuleResources(instance, KorModuleResourceTable());
        if (!g_extension.attached && AfxInitExtensionModule(g_extension.block, instance)) {
            g_extension.attached = 1;
            g_extension.defaultResource = AfxGetResourceHandle();
            g_extension.moduleResource = instance;
            new CDynLinkLibrary(g_extension.block);
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_extension.attached) {
            AfxTermExtensionModule(g_extension.block);
            g_extension.attached = 0;
        }
        korUnregisterModuleResources(instance);
    }
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appId) {
    switch (message) {
    case AcRx::kInitAppMsg:
        if (AcRxDynamicLinker* linker = acrxDynamicLinker) {
            linker->unlockApplication(appId);
            linker->registerAppMDIAware(appId);
        }
        InitModule();
        break;
    case AcRx::kUnloadAppMsg:
        UnloadModule();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

extern "C" int acrxGetApiVersion() { return KOR_ACRX_API_VERSION; }

void InitModule() {
    g_filterRegistered = acedRegisterFilterWinMsg(DwgViewDblClkFilter) ? 1 : 0;
    for (const KorCommandEntry& command : kKorCommands) {
        if (AcEdCommandStack* stack = commandStack())
            stack->addCommand(KOR_COMMAND_GROUP, command.name, command.name, ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET,
                              command.handler, nullptr, -1, nullptr, nullptr);
    }
    cbRegister::RgCommandWillStartReactor(OnCommandWillStart);
    cbRegister::RgCommandEndedReactor(OnCommandEnded);
    cbRegister::RgCommandCancelledReactor(OnCommandCancelled);
    cbRegister::RgCommandFailedReactor(OnCommandFailed);
    try {
        brandMainWindow();
    } catch (...) {
        ShowLastSystemError();
    }
    registerGridClass();
    // The tool library's cable length settings are read with the module's
    // own, so a session sees what SETVAR stored in an earlier one.
    wbn::Load();
    theOptions.Load();
}

int UnloadModule() {
    if (AcEdCommandStack* stack = commandStack()) stack->removeGroup(KOR_COMMAND_GROUP);
    cbRegister::unRgCommandWillStartReactor(OnCommandWillStart);
    cbRegister::unRgCommandWillStartReactor(OnCommandEnded);
    cbRegister::unRgCommandWillStartReactor(OnCommandCancelled);
    cbRegister::unRgCommandWillStartReactor(OnCommandFailed);
    if (g_filterRegistered) {
        acedRemoveFilterWinMsg(DwgViewDblClkFilter);
        g_filterRegistered = 0;
    }
    return theOptions.Save();
}

void ShowLastSystemError() {
    const DWORD code = GetLastError();
    LPWSTR text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    MessageBoxW(nullptr, text ? text : L"", L"系统错误", MB_OK | MB_ICONERROR);
    if (text) LocalFree(reinterpret_cast<HLOCAL>(text));
}
