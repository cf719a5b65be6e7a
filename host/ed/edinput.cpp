// The command line's inputs and the prompt loop every input function uses:
// reading answers, echoing them, refusing the ones that do not fit and
// asking again, and parsing the typed forms of points, numbers and keywords.
#include "host/ed/edcmd.h"
#include "host/ed/eddoc.h"
#include "host/ed/edinternal.h"
#include "host/ed/edprint.h"

#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace kored {

Editor& Editor::get() {
    static Editor editor;
    return editor;
}

Editor::Editor() { reset(); }

void Editor::reset() {
    vars.clear();
    for (const wchar_t* name : {L"OSMODE", L"ORTHOMODE", L"ATTDIA"}) vars[name] = SysVar{RTSHORT, 0, {}, {}};
    for (const wchar_t* name : {L"CMDECHO", L"PICKFIRST", L"ATTREQ"}) vars[name] = SysVar{RTSHORT, 1, {}, {}};
    vars[L"PICKBOX"] = SysVar{RTSHORT, 3, {}, {}};
    vars[L"LASTPOINT"] = SysVar{RT3DPOINT, 0, {}, {}};
    pending = InitGet{};
    lastInput.clear();
    grVectors.clear();
    view = View{};
    status = KorRunStatus{};
}

AcGePoint3d Editor::lastPoint() const { return vars.at(L"LASTPOINT").point; }
void Editor::setLastPoint(const AcGePoint3d& p) { vars[L"LASTPOINT"].point = p; }
short Editor::shortVar(const wchar_t* name) const {
    const auto it = vars.find(name);
    return it == vars.end() ? 0 : it->second.value;
}

bool Editor::read(KorAnswer& answer) {
    if (frames.empty()) return false;
    Frame& frame = frames.back();
    while (!frame.ended) {
        if (!frame.source->next(answer)) {
            frame.ended = true;
            break;
        }
        if (answer.kind == KorAnswer::kText) {
            const std::wstring t = trim(answer.text);
            if (!t.empty() && t[0] == L';') continue;
            if (answer.badEncoding) {
                frame.last = answer;
                refuse(answer, L"The line is not valid UTF-8.");
                continue;
            }
        }
        frame.last = answer;
        return true;
    }
    return false;
}

bool Editor::topInteractive() const { return !frames.empty() && frames.back().source->interactive(); }
bool Editor::topFromCode() const { return !frames.empty() && frames.back().source->fromCode(); }
bool Editor::echoOn() const { return !topFromCode() || shortVar(L"CMDECHO") != 0; }

void Editor::showPrompt(std::wstring_view prompt) {
    if (echoOn()) korEdPrint(prompt);
}

void Editor::echo(const KorAnswer& answer) {
    if (topInteractive() || !echoOn()) return;
    switch (answer.kind) {
    case KorAnswer::kText: korEdPrint(answer.text); break;
    case KorAnswer::kPoint: korEdPrint(formatPoint(answer.point)); break;
    case KorAnswer::kReal: korEdPrint(korEdFormatV(L"%g", answer.real)); break;
    case KorAnswer::kInt: korEdPrint(std::to_wstring(answer.integer)); break;
    case KorAnswer::kEntity: korEdPrint(L"<Entity>"); break;
    case KorAnswer::kSelection: korEdPrint(L"<Selection set>"); break;
    }
}

std::wstring Editor::where(const KorAnswer& answer) const {
    const std::wstring name = frames.empty() ? L"input" : frames.back().source->name();
    if (answer.line > 0) return name + L" line " + std::to_wstring(answer.line);
    return name;
}

void Editor::refuse(const KorAnswer& answer, const std::wstring& why) {
    std::wstring shown = answer.kind == KorAnswer::kText ? answer.text : L"";
    std::wstring message = why;
    if (!topInteractive()) message += L" (" + where(answer) + (shown.empty() ? L")" : L": \"" + shown + L"\")");
    korEdPrint(L"\n" + message);
    if (status.ok) {
        status.ok = false;
        status.line = answer.line;
        status.message = message;
    }
}

InitGet Editor::takeInitGet() {
    InitGet taken = std::move(pending);
    pending = InitGet{};
    return taken;
}

void Editor::noteCancel() {
    if (!running.empty()) running.back().cancelled = true;
}

std::wstring trim(std::wstring_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(static_cast<wint_t>(text[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1]))) --e;
    return std::wstring(text.substr(b, e - b));
}

std::wstring upper(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

bool isCancelText(std::wstring_view text) {
    const std::wstring t = upper(trim(text));
    return t == L"*CANCEL*" || t == L"^C";
}

bool parseNumber(std::wstring_view text, double& value) {
    const std::wstring t = trim(text);
    if (t.empty()) return false;
    for (wchar_t c : t)
        if (!std::wcschr(L"0123456789+-.eE", c)) return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseInteger(std::wstring_view text, long long& value) {
    const std::wstring t = trim(text);
    size_t i = (!t.empty() && (t[0] == L'-' || t[0] == L'+')) ? 1 : 0;
    if (i >= t.size() || t.size() > 18) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < L'0' || t[k] > L'9') return false;
    value = std::wcstoll(t.c_str(), nullptr, 10);
    return true;
}

bool parsePoint(std::wstring_view text, AcGePoint3d& point, bool* hasZ) {
    std::wstring t = trim(text);
    const bool relative = !t.empty() && t[0] == L'@';
    if (relative) t = trim(t.substr(1));
    std::vector<double> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = t.find(L',', start);
        double v = 0.0;
        if (!parseNumber(t.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start), v)) return false;
        parts.push_back(v);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    AcGePoint3d p(parts[0], parts[1], parts.size() == 3 ? parts[2] : 0.0);
    if (relative) {
        const AcGePoint3d last = Editor::get().lastPoint();
        p = AcGePoint3d(last.x + p.x, last.y + p.y, last.z + p.z);
    }
    if (hasZ) *hasZ = parts.size() == 3;
    point = p;
    return true;
}

std::optional<AcGePoint3d> answerPoint(const KorAnswer& answer, bool* hasZ) {
    if (answer.kind == KorAnswer::kPoint) {
        if (hasZ) *hasZ = true;
        return answer.point;
    }
    AcGePoint3d p;
    if (answer.kind == KorAnswer::kText && parsePoint(answer.text, p, hasZ)) return p;
    return std::nullopt;
}

std::optional<double> answerNumber(const KorAnswer& answer) {
    if (answer.kind == KorAnswer::kReal) return answer.real;
    if (answer.kind == KorAnswer::kInt) return static_cast<double>(answer.integer);
    double v = 0.0;
    if (answer.kind == KorAnswer::kText && parseNumber(answer.text, v)) return v;
    return std::nullopt;
}

const Keyword* matchKeyword(const std::vector<Keyword>& keywords, std::wstring_view text) {
    std::wstring t = upper(trim(text));
    if (t.size() > 1 && t[0] == L'_') t.erase(0, 1);
    if (t.empty()) return nullptr;
    for (const Keyword& k : keywords) {
        if (!k.inner.empty() && t == k.inner) return &k;
        if (t.size() >= k.minLength && t.size() <= k.upper.size() && k.upper.compare(0, t.size(), t) == 0) return &k;
    }
    return nullptr;
}

std::wstring keywordHint(const std::vector<Keyword>& keywords) {
    std::wstring hint;
    for (const Keyword& k : keywords) hint += (hint.empty() ? L"" : L"/") + k.word;
    return hint;
}

std::wstring formatPoint(const AcGePoint3d& p) { return korEdFormatV(L"%g,%g,%g", p.x, p.y, p.z); }

int ask(std::wstring_view prompt, const std::function<Verdict(const KorAnswer&)>& interpret) {
    Editor& ed = Editor::get();
    ed.showPrompt(prompt);
    while (true) {
        KorAnswer a;
        if (!ed.read(a)) {
            ed.noteCancel();
            korEdPrint(L"*Cancel*");
            return RTCAN;
        }
        if (a.kind == KorAnswer::kText) {
            const std::wstring t = trim(a.text);
            if (isCancelText(t)) {
                ed.echo(a);
                ed.noteCancel();
                korEdPrint(L"\n*Cancel*");
                return RTCAN;
            }
            if (t.size() > 1 && t[0] == L'\'') {
                ed.echo(a);
                runTransparent(t.substr(1), a);
                ed.showPrompt(prompt);
                continue;
            }
            // A mouse move over a prompt that is not dragging answers nothing.
            if (upper(t.substr(0, 5)) == L"DRAG " ) continue;
        }
        ed.echo(a);
        const Verdict v = interpret(a);
        if (v.kind == Verdict::kAccept) return v.rc;
        ed.refuse(a, v.why);
        ed.showPrompt(prompt);
    }
}

}  // namespace kored

using kored::Editor;

KorScriptFileInput::KorScriptFileInput(std::string path) : m_path(std::move(path)) {}

KorScriptFileInput::~KorScriptFileInput() {
    if (m_file) std::fclose(m_file);
}

bool KorScriptFileInput::open(std::wstring* error) {
    // A folder opens like a file here but reads as nothing: refuse it too.
    std::error_code ec;
    if (std::filesystem::is_regular_file(m_path, ec)) m_file = std::fopen(m_path.c_str(), "rb");
    if (!m_file && error) *error = L"Cannot open the script file \"" + korEdFromUtf8(m_path) + L"\".";
    return m_file != nullptr;
}

bool KorScriptFileInput::next(KorAnswer& answer) {
    if (!m_file) return false;
    std::string bytes;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n') break;
        bytes += static_cast<char>(c);
    }
    if (!any) return false;
    ++m_line;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    if (m_line == 1 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    answer = KorAnswer{};
    answer.badEncoding = !korEdIsValidUtf8(bytes);
    answer.text = korEdFromUtf8(bytes);
    answer.line = m_line;
    return true;
}

std::wstring KorScriptFileInput::name() const {
    const size_t slash = m_path.find_last_of('/');
    return korEdFromUtf8(slash == std::string::npos ? m_path : m_path.substr(slash + 1));
}

KorLinesInput::KorLinesInput(std::vector<std::wstring> lines, std::wstring name)
    : m_lines(std::move(lines)), m_name(std::move(name)) {}

bool KorLinesInput::next(KorAnswer& answer) {
    if (m_pos >= m_lines.size()) return false;
    answer = KorAnswer{};
    answer.text = m_lines[m_pos++];
    answer.line = static_cast<int>(m_pos);
    return true;
}

bool KorTerminalInput::next(KorAnswer& answer) {
    std::string bytes;
    if (!std::getline(std::cin, bytes)) return false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    answer = KorAnswer{};
    answer.badEncoding = !korEdIsValidUtf8(bytes);
    answer.text = korEdFromUtf8(bytes);
    answer.line = ++m_line;
    return true;
}

bool KorCodeInput::next(KorAnswer& answer) {
    if (m_pos >= m_answers.size()) return false;
    answer = m_answers[m_pos++];
    return true;
}

KorInputScope::KorInputScope(KorInputSource& source) { Editor::get().frames.push_back(kored::Frame{&source, false, {}}); }

KorInputScope::~KorInputScope() { Editor::get().frames.pop_back(); }

bool korEdNextDialogLine(std::wstring& line) {
    KorAnswer a;
    if (!Editor::get().read(a)) return false;
    line = a.kind == KorAnswer::kText ? a.text : L"";
    return true;
}

void korEdRefuseLine(const std::wstring& line, const std::wstring& why) {
    Editor& ed = Editor::get();
    KorAnswer a = ed.frames.empty() ? KorAnswer{} : ed.frames.back().last;
    if (a.kind != KorAnswer::kText || a.text != line) {
        a = KorAnswer{};
        a.text = line;
    }
    ed.refuse(a, why);
}

void korEdResetSession() {
    Editor::get().reset();
    acDocManagerPtr()->reset();
    kored::resetSelections();
    korEdClearBalanceProblems();
}

bool korEdInputIsInteractive() { return Editor::get().topInteractive(); }

bool korEdCodeAnswersUsedUp() {
    const Editor& ed = Editor::get();
    if (ed.frames.empty()) return false;
    const kored::Frame& top = ed.frames.back();
    const auto* code = dynamic_cast<const KorCodeInput*>(top.source);
    return code && (top.ended || code->remaining() == 0);
}
