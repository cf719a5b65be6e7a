// A small plug-in module for the loader's tests: at load it registers the
// command TESTHELLO in group "KORTEST" and an editor reactor that prints
// every command start; at unload it removes both.
#include "host/ed/aced.h"

namespace {

class StartPrinter : public AcEditorReactor {
public:
    void commandWillStart(const wchar_t* name) override { acutPrintf(L"\n[testmodule] start %ls", name); }
};

StartPrinter g_reactor;

void hello() { acutPrintf(L"\nHello from the test module."); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return KOR_ACRX_API_VERSION; }

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        acedRegCmds->addCommand(L"KORTEST", L"TESTHELLO", L"HALLO", ACRX_CMD_MODAL, hello);
        acedEditor->addReactor(&g_reactor);
        acutPrintf(L"\n[testmodule] loaded");
        break;
    case AcRx::kUnloadAppMsg:
        acedRegCmds->removeGroup(L"KORTEST");
        acedEditor->removeReactor(&g_reactor);
        acutPrintf(L"\n[testmodule] unloaded");
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
