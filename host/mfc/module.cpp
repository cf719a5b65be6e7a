// The extension-module mechanism and the application state of the MFC
// stand-in: the resource chain of CDynLinkLibrary objects, the current
// resource handle, window-class registration and message boxes.
#include "host/mfc/afxwin.h"

// Answers which module a resource is loaded from, using a linked list of loaded modules and one
// process-wide current handle. Each CDynLinkLibrary links itself into the list when made and out
// of it when deleted; AfxInitExtensionModule records a module's handles, and
// AfxTermExtensionModule deletes its entries and drops a resource handle that pointed at it.
// AfxFindResourceHandle ties these together by searching the current handle, the list and then the
// host itself.
IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

namespace {

CDynLinkLibrary* g_chain = nullptr;
HINSTANCE g_resource = nullptr;
bool g_resourceSet = false;
CWnd* g_mainWnd = nullptr;

bool holds(HINSTANCE instance, LPCTSTR name, LPCTSTR type) {
    return instance && FindResourceW(instance, name, type) != nullptr;
}

}  // namespace

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
    // New entries go to the front, so modules loaded later are searched before earlier ones.
    m_pNextDLL = g_chain;
    g_chain = this;
}

CDynLinkLibrary::~CDynLinkLibrary() {
    // p points at the link that leads to the entry, so removing the head needs no case of its own.
    for (CDynLinkLibrary** p = &g_chain; *p; p = &(*p)->m_pNextDLL)
        if (*p == this) {
            *p = m_pNextDLL;
            break;
        }
}

CDynLinkLibrary* AfxGetFirstDynLinkLibrary() { return g_chain; }

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    if (!module) return FALSE;
    if (state.bInitialized) return TRUE;
    state.hModule = module;
    state.hResource = module;
    state.pFirstSharedClass = nullptr;
    state.pFirstSharedFactory = nullptr;
    state.bInitialized = TRUE;
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    if (!state.bInitialized) return;
    for (CDynLinkLibrary* lib = g_chain; lib;) {
        // The destructor unlinks lib and delete frees it, so its successor is read beforehand.
        CDynLinkLibrary* next = lib->m_pNextDLL;
        if (all || lib->m_hModule == state.hModule) delete lib;
        lib = next;
    }
    if (g_resourceSet && g_resource == state.hResource) g_resourceSet = false;
    state.bInitialized = FALSE;
}

HINSTANCE AFXAPI AfxGetInstanceHandle() {
    static const HINSTANCE self = korInstanceOf(reinterpret_cast<const void*>(&AfxGetInstanceHandle));
    return self;
}

HINSTANCE AFXAPI AfxGetResourceHandle() { return g_resourceSet ? g_resource : AfxGetInstanceHandle(); }

void AFXAPI AfxSetResourceHandle(HINSTANCE resource) {
    g_resource = resource;
    g_resourceSet = resource != nullptr;
}

// Non-system modules come before system ones. With no match the current handle comes back, and the
// caller's own load then fails on it.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR name, LPCTSTR type) {
    const HINSTANCE current = AfxGetResourceHandle();
    if (holds(current, name, type)) return current;
    for (CDynLinkLibrary* lib = g_chain; lib; lib = lib->m_pNextDLL)
        if (!lib->m_bSystem && holds(lib->m_hResource, name, type)) return lib->m_hResource;
    for (CDynLinkLibrary* lib = g_chain; lib; lib = lib->m_pNextDLL)
        if (lib->m_bSystem && holds(lib->m_hResource, name, type)) return lib->m_hResource;
    if (holds(AfxGetInstanceHandle(), name, type)) return AfxGetInstanceHandle();
    return current;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS* wndClass) {
    if (!wndClass) return FALSE;
    WNDCLASSW existing{};
    // A name that is already registered counts as success, and the existing class stays as it is,
    // whatever wndClass asks for.
    if (GetClassInfoW(wndClass->hInstance, wndClass->lpszClassName, &existing)) return TRUE;
    return RegisterClassW(wndClass) != 0;
}

CWnd* AFXAPI AfxGetMainWnd() { return g_mainWnd; }
void korSetMainWnd(CWnd* mainWindow) { g_mainWnd = mainWindow; }
LPCTSTR AFXAPI AfxGetAppName() { return L"korcad"; }

int AFXAPI AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    CWnd* main = AfxGetMainWnd();
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, AfxGetAppName(), type);
}
