// Loading and unloading plug-in modules (shared objects exporting
// acrxEntryPoint and acrxGetApiVersion), as the host's dynamic linker does:
// the initialisation message after loading, the unload message before the
// module is closed.
#pragma once

#include <string>
#include <vector>

// Loads the module at path: dlopen (now, local), checks that it exports
// both functions and was built for this host's API version, then sends
// kInitAppMsg with the module's application id. On any failure the module
// is closed again and error says why. Loading a module that is loaded
// already fails.
bool korLoadModule(const std::string& path, std::wstring* error);
// Sends kUnloadAppMsg and closes the module (by the path it was loaded
// with, or its file name). A module that has not unlocked itself
// (unlockApplication) stays loaded, unless force is set (the host's exit).
bool korUnloadModule(const std::string& pathOrName, std::wstring* error, bool force = false);
// Unloads every module, the last loaded first (at exit).
void korUnloadAllModules();
// The paths of the loaded modules in load order.
std::vector<std::string> korLoadedModules();
// The application id of a loaded module (null when not loaded).
void* korModuleAppId(const std::string& pathOrName);
