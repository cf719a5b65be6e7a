// The tool library's drawing settings (wbn): the cable length mode and the
// length scale, offered to the user as the host system variables
// KORDRAWMODE and KORLINESCALE while the library is loaded, and kept from
// one session to the next in the library's settings file "kor01.ini" in
// the system folder. The file is a few lines NAME=VALUE (";" begins a
// comment); setting a variable rewrites it at once, through a temporary
// file, so a failed write keeps the earlier one.
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"
#include "kor01/utitools.h"

#include "host/ed/edget.h"
#include "host/ed/edprint.h"
#include "host/win/windows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <string>

double wbn::m_dLineScale = 1.0;
int wbn::m_nDrawMode = 0;

namespace {

const wchar_t* const kSettingsFileName = L"kor01.ini";

// One setting: its variable, its type, and how it is read, checked and set.
struct Setting {
    const wchar_t* name;
    short type;  // RTSHORT or RTREAL
    double defaultValue;
    double (*get)();
    // Why the value cannot be taken; empty when it can.
    std::wstring (*refusal)(double);
    void (*put)(double);
};

const Setting kSettings[] = {
    {L"KORDRAWMODE", RTSHORT, 0.0, [] { return static_cast<double>(wbn::m_nDrawMode); },
     [](double v) {
         return v == 0.0 || v == 1.0 || v == 2.0
                    ? std::wstring()
                    : std::wstring(L"KORDRAWMODE 只能取 0 (量取线长, 比例线)、1 (输入线长) 或 2 (量取线长)");
     },
     [](double v) { wbn::m_nDrawMode = static_cast<int>(v); }},
    {L"KORLINESCALE", RTREAL, 1.0, [] { return wbn::m_dLineScale; },
     [](double v) {
         return std::isfinite(v) && v > 0.0 ? std::wstring() : std::wstring(L"KORLINESCALE 必须是正数");
     },
     [](double v) { wbn::m_dLineScale = v; }},
};

CString settingsPath() {
    const CString folder = Pnx_GetPnxPath();
    return folder.IsEmpty() ? CString() : folder + L"\\" + kSettingsFileName;
}

std::wstring shownPath(const CString& path) {
    return path.IsEmpty() ? std::wstring(L"(无系统文件夹)") : korFromUtf8(korPlatformPath(path.str()));
}

// The value as the file holds it: the shortest text that reads back to the
// same number, so that a value typed as 1.1 stays 1.1 for a reader.
std::string valueText(const Setting& s) {
    char buffer[40];
    if (s.type == RTSHORT) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(s.get()));
        return buffer;
    }
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, s.get());
        if (std::strtod(buffer, nullptr) == s.get()) break;
    }
    return buffer;
}

bool saveSettings() {
    const CString path = settingsPath();
    if (path.IsEmpty()) return false;
    return UtiTools.X_FReplace(path, [](FILE* fp) {
        std::string text = "; Kor01 drawing settings, set with SETVAR\n";
        for (const Setting& s : kSettings) text += korToUtf8(s.name) + "=" + valueText(s) + "\n";
        return std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    });
}

// The settings file the values were last read from. The variables can be
// reached before anything read the file (a session without the plug-in),
// and a change must not write the defaults over what the file holds.
CString g_loadedFrom;
bool g_loaded = false;

void ensureLoaded() {
    if (!g_loaded || g_loadedFrom != settingsPath()) wbn::Load();
}

double getFromHost(const Setting& s) {
    ensureLoaded();
    return s.get();
}

std::wstring setFromHost(const Setting& s, double v) {
    ensureLoaded();
    const std::wstring why = s.refusal(v);
    if (!why.empty()) return why + L"。";
    s.put(v);
    if (!saveSettings())
        acutPrintf(L"\n无法写入设置文件 %ls，%ls 的新值只在本次运行中有效。", shownPath(settingsPath()).c_str(), s.name);
    return {};
}

std::string trimmed(const std::string& text) {
    const size_t b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t\r") - b + 1);
}

// The number the whole text spells, if it spells one.
bool numberOf(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Applies one line of the settings file; empty when it could, else why not.
std::wstring applyLine(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return L"应为 名称=值 的形式";
    std::wstring name = korFromUtf8(trimmed(line.substr(0, equals)));
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    for (const Setting& s : kSettings) {
        if (name != s.name) continue;
        double v = 0.0;
        if (!numberOf(trimmed(line.substr(equals + 1)), v)) return name + L" 的值不是数";
        std::wstring why = s.refusal(v);
        if (why.empty()) s.put(v);
        return why;
    }
    return L"没有名为 " + name + L" 的设置";
}

// The variables exist while the library is loaded.
struct HostVariables {
    HostVariables() {
        for (const Setting& s : kSettings)
            korEdRegisterSysVar(s.name, KorSysVarBinding{s.type, [&s] { return getFromHost(s); },
                                                         [&s](double v) { return setFromHost(s, v); }});
    }
    ~HostVariables() {
        for (const Setting& s : kSettings) korEdUnregisterSysVar(s.name);
    }
};
const HostVariables g_hostVariables;

}  // namespace

void wbn::Load() {
    for (const Setting& s : kSettings) s.put(s.defaultValue);
    const CString path = settingsPath();
    g_loadedFrom = path;
    g_loaded = true;
    if (path.IsEmpty()) return;
    std::ifstream in(korPlatformPath(path.str()), std::ios::binary);
    if (!in) return;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A text editor may have put a byte-order mark in front.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        line = trimmed(line);
        if (line.empty() || line[0] == ';') continue;
        const std::wstring why = applyLine(line);
        if (!why.empty())
            acutPrintf(L"\n设置文件 %ls 第 %d 行: %ls，此行已忽略。", shownPath(path).c_str(), number, why.c_str());
    }
}
