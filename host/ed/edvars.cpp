// System variables: the host's own (kept by the editor), those modules add
// for settings of their own (kept by the module, reached through its
// binding), acedGetVar and acedSetVar over both, and the host command
// SETVAR that shows and changes any of them from the command line.
#include "host/ed/edinternal.h"

#include <cmath>
#include <cstdio>
#include <map>

using kored::Editor;
using kored::Verdict;

namespace {

// Bindings by upper-case name, built on first use, so a module may register while other statics
// are still being set up.
std::map<std::wstring, KorSysVarBinding>& moduleVars() {
    static std::map<std::wstring, KorSysVarBinding> vars;
    return vars;
}

// The pointer stays good while other variables come and go, but not after this one is
// unregistered. The key must already be in upper case.
const KorSysVarBinding* moduleVar(const std::wstring& key) {
    const auto it = moduleVars().find(key);
    return it == moduleVars().end() ? nullptr : &it->second;
}

// The largest value of a host integer variable (the smallest is 0).
long hostMaximum(const std::wstring& key) {
    if (key == L"OSMODE") return 32767;
    if (key == L"PICKBOX") return 50;
    // Every other host integer variable is a switch, 0 or 1; a new one with a wider range needs
    // its own line above.
    return 1;
}

std::wstring realText(double v) {
    char buffer[32];
    // Ten significant digits with trailing zeros dropped: 2.50 shows as 2.5. The characters are
    // plain ASCII, so widening them one by one is enough.
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// An integer answer of a resbuf, if it carries one.
bool integerOf(const resbuf& value, long& out) {
    // Leaves out untouched when the buffer holds neither integer type; callers must test the
    // result before using the number.
    if (value.restype == RTSHORT) out = value.resval.rint;
    else if (value.restype == RTLONG) out = value.resval.rlong;
    else return false;
    return true;
}

// Sets the variable; an empty text when it took the value, else why not.
std::wstring setVariable(const std::wstring& key, const resbuf& value) {
    // Module variables come first and keep their own value: the setter decides, and its text is
    // returned unchanged as the verdict.
    if (const KorSysVarBinding* var = moduleVar(key)) {
        long n = 0;
        if (var->type == RTSHORT) {
            // The limits are those of a short, which is how acedGetVar hands the value back.
            if (!integerOf(value, n) || n < -32768 || n > 32767) return L"Requires an integer value.";
            return var->set(static_cast<double>(n));
        }
        if (value.restype == RTREAL) return var->set(value.resval.rreal);
        // A real variable takes whole numbers too, so a buffer with the integer 2 sets 2.0.
        if (integerOf(value, n)) return var->set(static_cast<double>(n));
        return L"Requires numeric value.";
    }
    auto& vars = Editor::get().vars;
    const auto it = vars.find(key);
    if (it == vars.end()) return L"Unknown variable name.";
    kored::SysVar& var = it->second;
    if (var.type == RT3DPOINT) {
        if (value.restype != RT3DPOINT && value.restype != RTPOINT) return L"Requires a point.";
        const double* p = value.resval.rpoint;
        // An RTPOINT value is two-dimensional, so its third coordinate is not read and z becomes
        // 0.
        var.point = AcGePoint3d(p[0], p[1], value.restype == RT3DPOINT ? p[2] : 0.0);
        return {};
    }
    long v = 0;
    if (!integerOf(value, v)) return L"Requires an integer value.";
    const long max = hostMaximum(key);
    // PICKBOX 50 is taken, while 51 returns "Value must be between 0 and 50." and leaves the old
    // value alone.
    if (v < 0 || v > max) return L"Value must be between 0 and " + std::to_wstring(max) + L".";
    // The cast loses nothing, as the largest limit, 32767, still fits a short.
    var.value = static_cast<short>(v);
    return {};
}

// The value as SETVAR shows it between angle brackets.
std::wstring shownValue(const resbuf& value) {
    if (value.restype == RTSHORT) return std::to_wstring(value.resval.rint);
    if (value.restype == RTREAL) return realText(value.resval.rreal);
    // Whatever is neither a short nor a real is shown as a point, so only values from acedGetVar
    // belong here.
    const double* p = value.resval.rpoint;
    return realText(p[0]) + L"," + realText(p[1]) + L"," + realText(p[2]);
}

// Reads the answer at SETVAR's value prompt as a value of the variable's type.
std::optional<resbuf> valueOf(const KorAnswer& answer, short type, std::wstring& why) {
    // Starts zeroed and takes the variable's own type, so setVariable sees the kind of buffer it
    // expects. On failure why holds the message and nothing is returned.
    resbuf value{};
    value.restype = type;
    if (type == RT3DPOINT) {
        const auto p = kored::answerPoint(answer);
        if (!p) {
            why = L"Requires a point.";
            return std::nullopt;
        }
        value.resval.rpoint[0] = p->x;
        value.resval.rpoint[1] = p->y;
        value.resval.rpoint[2] = p->z;
        return value;
    }
    const auto n = kored::answerNumber(answer);
    if (type == RTREAL) {
        if (!n) {
            why = L"Requires numeric value.";
            return std::nullopt;
        }
        value.resval.rreal = *n;
        return value;
    }
    // The missing number is tested first, since the other tests read it. 2.5 fails because its
    // floor is 2; 3.0 passes and becomes 3.
    if (!n || *n != std::floor(*n) || std::fabs(*n) > 32767.0) {
        why = L"Requires an integer value.";
        return std::nullopt;
    }
    value.resval.rint = static_cast<short>(*n);
    return value;
}

}  // namespace

int acedGetVar(const wchar_t* name, resbuf* result) {
    if (!name || !result) return RTERROR;
    const std::wstring key = kored::upper(name);
    // Same order as in setVariable, so reading and writing a name reach the same variable.
    if (const KorSysVarBinding* var = moduleVar(key)) {
        result->restype = var->type;
        const double v = var->get();
        // A binding speaks only in doubles, so the value is narrowed here to the type it was
        // registered with.
        if (var->type == RTSHORT) result->resval.rint = static_cast<short>(v);
        else result->resval.rreal = v;
        return RTNORM;
    }
    const auto& vars = Editor::get().vars;
    const auto it = vars.find(key);
    if (it == vars.end()) return RTERROR;
    result->restype = static_cast<short>(it->second.type);
    if (it->second.type == RTSHORT) {
        result->resval.rint = it->second.value;
    } else {
        const AcGePoint3d& p = it->second.point;
        result->resval.rpoint[0] = p.x;
        result->resval.rpoint[1] = p.y;
        result->resval.rpoint[2] = p.z;
    }
    return RTNORM;
}

int acedSetVar(const wchar_t* name, const resbuf* value) {
    if (!name || !value) return RTERROR;
    // The reason for a refusal is dropped; C callers learn only that the value was not taken.
    return setVariable(kored::upper(name), *value).empty() ? RTNORM : RTERROR;
}

bool korEdRegisterSysVar(const wchar_t* name, KorSysVarBinding binding) {
    if (!name || !*name || !binding.get || !binding.set) return false;
    // Only these two types pass, and acedGetVar relies on it: whatever is not RTSHORT is stored as
    // a real.
    if (binding.type != RTSHORT && binding.type != RTREAL) return false;
    const std::wstring key = kored::upper(name);
    // A module cannot shadow a host variable. A name another module holds is refused too, because
    // emplace keeps the existing binding.
    if (Editor::get().vars.count(key)) return false;
    return moduleVars().emplace(key, std::move(binding)).second;
}

void korEdUnregisterSysVar(const wchar_t* name) {
    if (name) moduleVars().erase(kored::upper(name));
}

void korEdSetVarCommand() {
    std::wstring key;
    resbuf current{};
    int rc = kored::ask(L"\nEnter variable name: ", [&](const KorAnswer& a) {
        if (a.kind != KorAnswer::kText) return Verdict::refuse(L"Requires a variable name.");
        const std::wstring name = kored::upper(kored::trim(a.text));
        if (name.empty()) return Verdict::accept(RTNONE);
        // Besides checking the name, this fills current, which supplies both the value in the next
        // prompt and the type the answer is read as.
        if (acedGetVar(name.c_str(), &current) != RTNORM) return Verdict::refuse(L"Unknown variable name.");
        key = name;
        return Verdict::accept(RTNORM);
    });
    if (rc != RTNORM) return;
    const std::wstring prompt = L"\nEnter new value for " + key + L" <" + shownValue(current) + L">: ";
    kored::ask(prompt, [&](const KorAnswer& a) {
        // Enter keeps the value: the setter is not called at all.
        if (a.kind == KorAnswer::kText && kored::trim(a.text).empty()) return Verdict::accept(RTNONE);
        std::wstring why;
        const std::optional<resbuf> value = valueOf(a, current.restype, why);
        // From here why holds the setter's verdict; an empty text means the value was taken, and a
        // refusal shows the variable's own message.
        if (value) why = setVariable(key, *value);
        return why.empty() ? Verdict::accept(RTNORM) : Verdict::refuse(why);
    });
}
