// The module loader behind korcad's --module option and the APPLOAD-style
// host commands.
#include "host/ed/edmodule.h"
#include "host/ed/edcmd.h"
#include "host/ed/edprint.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace {

// Loads plug-in shared objects, keeps them in one list in load order and sends them their
// messages. korLoadModule opens and checks a file, lists it and sends the init message;
// korUnloadModule sends the unload message, removes the entry and closes the library. Both use
// send(), which turns an exception into an error text, and findModule(). The dlopen handle doubles
// as the application id given to the module and the linker.
typedef AcRx::AppRetCode (*EntryPoint)(AcRx::AppMsgCode, void*);
typedef int (*ApiVersion)();

struct Module {
    std::string path;
    void* handle;
    EntryPoint entry;
};

std::vector<Module>& modules() {
    static std::vector<Module> m;
    return m;
}

std::wstring wide(const std::string& s) { return korEdFromUtf8(s); }

// Resolves links and relative parts, so that one file reached by two paths counts as one module.
// If that fails, the path is used as given.
std::string canonical(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    return ec ? path : p.string();
}

// Sends a message; a module that throws is reported, not trusted.
bool send(const Module& m, AcRx::AppMsgCode msg, std::wstring* error) {
    // Exceptions end here, so that the callers can go on to clean up. The what() text is copied
    // into error while the library is still open, as its memory may belong to the module.
    try {
        if (m.entry(msg, m.handle) == AcRx::kRetOK) return true;
        if (error) *error = L"The module \"" + wide(m.path) + L"\" refused the message " + std::to_wstring(msg) + L".";
    } catch (const std::exception& e) {
        if (error) *error = L"The module \"" + wide(m.path) + L"\" threw an exception: " + wide(e.what());
    } catch (...) {
        if (error) *error = L"The module \"" + wide(m.path) + L"\" threw an exception.";
    }
    return false;
}

// The full path wins; then the file name is tried, with or without extension: /opt/x/tools.so is
// found by tools.so or tools. Of two with the same name, the one loaded first is returned. The
// iterator must not be kept across a change of the list.
std::vector<Module>::iterator findModule(const std::string& pathOrName) {
    auto& all = modules();
    const std::string full = canonical(pathOrName);
    auto it = std::find_if(all.begin(), all.end(), [&](const Module& m) { return m.path == full; });
    if (it != all.end()) return it;
    return std::find_if(all.begin(), all.end(), [&](const Module& m) {
        const std::filesystem::path p(m.path);
        return p.filename().string() == pathOrName || p.stem().string() == pathOrName;
    });
}

// The linker forgets the id first, since after dlclose the same handle value may be given to
// another library.
void close(const Module& m) {
    if (AcRxDynamicLinker* linker = acrxDynamicLinker) linker->forgetApplication(m.handle);
    dlclose(m.handle);
}

}  // namespace

bool korLoadModule(const std::string& path, std::wstring* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = L"The module file \"" + wide(path) + L"\" does not exist.";
        return false;
    }
    const std::string full = canonical(path);
    if (findModule(full) != modules().end()) {
        if (error) *error = L"The module \"" + wide(full) + L"\" is loaded already.";
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps this
    // module's exports from resolving symbols of later ones.
    void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        if (error) *error = L"Cannot load the module \"" + wide(full) + L"\": " + wide(why ? why : "unknown error");
        return false;
    }
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "acrxEntryPoint"));
    const auto version = reinterpret_cast<ApiVersion>(dlsym(handle, "acrxGetApiVersion"));
    if (!entry || !version) {
        if (error)
            *error = L"The module \"" + wide(full) + L"\" is not a host application: it does not export " +
                     (entry ? L"acrxGetApiVersion" : L"acrxEntryPoint") + L".";
        dlclose(handle);
        return false;
    }
    // Compared before any message is sent, so a module built for another API gets no call to its
    // entry point.
    const int api = version();
    if (api != KOR_ACRX_API_VERSION) {
        if (error)
            *error = L"The module \"" + wide(full) + L"\" was built for host API " + std::to_wstring(api) +
                     L"; this host has API " + std::to_wstring(KOR_ACRX_API_VERSION) + L".";
        dlclose(handle);
        return false;
    }
    // Listed before the init message, so the module can already be found while it initialises. The
    // copy m stays valid even if that code loads another module and the vector reallocates.
    modules().push_back(Module{full, handle, entry});
    const Module m = modules().back();
    if (!send(m, AcRx::kInitAppMsg, error)) {
        // The module may have registered things before it failed: let it
        // withdraw them before it goes.
        send(m, AcRx::kUnloadAppMsg, nullptr);
        modules().erase(findModule(full));
        close(m);
        return false;
    }
    return true;
}

bool korUnloadModule(const std::string& pathOrName, std::wstring* error, bool force) {
    const auto it = findModule(pathOrName);
    if (it == modules().end()) {
        if (error) *error = L"The module \"" + wide(pathOrName) + L"\" is not loaded.";
        return false;
    }
    const Module m = *it;
    AcRxDynamicLinker* linker = acrxDynamicLinker;
    if (!force && linker && linker->isApplicationLocked(m.handle)) {
        if (error) *error = L"The module \"" + wide(m.path) + L"\" is locked and cannot be unloaded.";
        return false;
    }
    std::wstring why;
    const bool ok = send(m, AcRx::kUnloadAppMsg, &why);
    // Without force, a module that refuses stays loaded and listed. With force it is closed all
    // the same, but the result is false and error holds the reason.
    if (!ok && !force) {
        if (error) *error = why;
        return false;
    }
    // Looked up again, because the unload message ran module code that may have changed the list
    // and invalidated the iterator.
    modules().erase(findModule(m.path));
    close(m);
    if (!ok && error) *error = why;
    return ok;
}

void korUnloadAllModules() {
    while (!modules().empty()) {
        // A copy, as the entry it comes from is destroyed during the unload.
        const std::string path = modules().back().path;
        std::wstring error;
        if (!korUnloadModule(path, &error, true) && !error.empty()) acutPrintf(L"\n%ls", error.c_str());
    }
}

std::vector<std::string> korLoadedModules() {
    std::vector<std::string> paths;
    for (const Module& m : modules()) paths.push_back(m.path);
    return paths;
}

void* korModuleAppId(const std::string& pathOrName) {
    const auto it = findModule(pathOrName);
    return it == modules().end() ? nullptr : it->handle;
}
