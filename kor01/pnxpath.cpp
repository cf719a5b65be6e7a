// The folders come from the host program (its --system-dir and
// --library-dir options or their environment variables); a test or tool
// that runs without the host program names them with KOR_SYSTEM_DIR and
// KOR_LIBRARY_DIR.
#include "kor01/pnxpath.h"

#include "host/ed/edget.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

CString folderOf(const std::wstring& fromHost, const char* variable) {
    if (!fromHost.empty()) return CString(fromHost);
    const char* env = std::getenv(variable);
    std::wstring folder = env ? korFromUtf8(env) : std::wstring();
    while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
    return CString(folder);
}

}  // namespace

CString Pnx_GetPnxPath() { return folderOf(korSystemDir(), "KOR_SYSTEM_DIR"); }

CString Pnx_GetSysPath() { return folderOf(korLibraryDir(), "KOR_LIBRARY_DIR"); }

CString Pnx_ftoa(double value, int decimals, int) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    if (!std::isfinite(value)) value = 0.0;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // "-0.0" reads as a negative quantity that is not there.
    if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return CString(text.c_str());
}
