// The user-input functions, acedInitGet, temporary vectors and the
// support-file search.
#include "host/ed/edinternal.h"
#include "host/ed/edprint.h"

#include "host/db/database.h"

#include <cmath>
#include <cwctype>
#include <filesystem>
#include <numbers>
#include <set>

using kored::Editor;
using kored::InitGet;
using kored::Keyword;
using kored::Verdict;

namespace {

// Enter: RTNONE, or refused with RSG_NONULL.
std::optional<Verdict> emptyAnswer(const KorAnswer& a, const InitGet& ig, const wchar_t* required) {
    // std::nullopt means the answer is not Enter and the caller goes on with its other checks. A
    // text of blanks alone counts as Enter.
    if (a.kind != KorAnswer::kText || !kored::trim(a.text).empty()) return std::nullopt;
    if (ig.flags & RSG_NONULL) return Verdict::refuse(required);
    return Verdict::accept(RTNONE);
}

// A keyword of the list, or with RSG_OTHER any text: RTKWORD.
std::optional<Verdict> keywordAnswer(const KorAnswer& a, const InitGet& ig) {
    if (a.kind != KorAnswer::kText) return std::nullopt;
    // The list is tried before RSG_OTHER, so an abbreviation is stored in the spelling of the
    // list: when an answer matches "LAyer", acedGetInput gives "LAyer" and not what was typed.
    if (const Keyword* k = kored::matchKeyword(ig.keywords, a.text)) {
        Editor::get().lastInput = k->word;
        return Verdict::accept(RTKWORD);
    }
    if (ig.flags & RSG_OTHER) {
        Editor::get().lastInput = kored::trim(a.text);
        return Verdict::accept(RTKWORD);
    }
    return std::nullopt;
}

std::optional<Verdict> checkSign(double v, const InitGet& ig) {
    // Zero and negative values are refused by separate flags: RSG_NONEG alone lets 0 through, and
    // RSG_NOZERO alone lets -5 through. std::nullopt means the value is acceptable.
    if ((ig.flags & RSG_NOZERO) && v == 0.0) return Verdict::refuse(L"Value must be nonzero.");
    if ((ig.flags & RSG_NONEG) && v < 0.0) return Verdict::refuse(L"Value must be positive.");
    return std::nullopt;
}

const wchar_t* pointRequired(const InitGet& ig) {
    return ig.keywords.empty() ? L"Requires a point." : L"Point or option keyword required.";
}

AcGePoint3d toPoint(const ads_point p) { return AcGePoint3d(p[0], p[1], p[2]); }

void fromPoint(const AcGePoint3d& p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// flat leaves out the z difference: from (0,0,0) to (3,4,12) it is 5 when flat and 13 otherwise.
double distance(const AcGePoint3d& a, const AcGePoint3d& b, bool flat) {
    return flat ? std::hypot(b.x - a.x, b.y - a.y) : a.distanceTo(b);
}

double normalizeAngle(double a) {
    const double twoPi = 2.0 * std::numbers::pi;
    // std::fmod keeps the sign of its first argument, so a negative angle needs one more turn
    // added: -90 degrees comes out as 270 degrees, 450 as 90, both in radians here.
    a = std::fmod(a, twoPi);
    return a < 0.0 ? a + twoPi : a;
}

// Copies text into a caller's buffer of bufLen characters; false when it does not fit.
bool copyOut(const std::wstring& text, wchar_t* result, size_t bufLen) {
    // The terminator needs a place too, so "abc" fits only from bufLen 4 on. Nothing is written
    // when the text does not fit.
    if (!result || bufLen == 0 || text.size() + 1 > bufLen) return false;
    text.copy(result, text.size());
    result[text.size()] = L'\0';
    return true;
}

// One prompt for a value under the pending acedInitGet: Enter as its flags
// allow, then the answers that read turns into the value (std::nullopt for
// an answer it does not take), then its keywords; anything else is refused
// with the required message. The value is stored on RTNORM.
template <class T, class Read>
int askValue(const wchar_t* prompt, const wchar_t* required, T* result, Read read) {
    // The settings are taken once, before the prompt, and the same copy serves for every answer to
    // it.
    const InitGet ig = Editor::get().takeInitGet();
    T value{};
    const int rc = kored::ask(prompt ? prompt : L"", [&](const KorAnswer& a) {
        if (auto v = emptyAnswer(a, ig, required)) return *v;
        // read comes before the keywords, as RSG_OTHER would otherwise take a number as free text.
        // A refusal from read is final for that answer: its text is not tried as a keyword
        // afterwards.
        if (auto v = read(a, ig, value)) return *v;
        if (auto v = keywordAnswer(a, ig)) return *v;
        return Verdict::refuse(required);
    });
    // With RTNONE, RTKWORD or a cancelled prompt the caller's variable keeps its old value.
    if (rc == RTNORM && result) *result = value;
    return rc;
}

// The point prompts: acedGetPoint and acedGetCorner.
int getPoint(const ads_point base, const wchar_t* prompt, ads_point result) {
    const InitGet ig = Editor::get().takeInitGet();
    AcGePoint3d picked;
    const int rc = kored::ask(prompt ? prompt : L"", [&](const KorAnswer& a) {
        if (auto v = emptyAnswer(a, ig, pointRequired(ig))) return *v;
        bool hasZ = false;
        if (auto p = kored::answerPoint(a, &hasZ)) {
            picked = *p;
            // RSG_2D replaces the z of the answer by that of the base point: with base (0,0,5) the
            // answer (1,2,9) becomes (1,2,5). Without a base z is 0.
            if (ig.flags & RSG_2D) picked.z = base ? base[2] : 0.0;
            return Verdict::accept(RTNORM);
        }
        if (auto v = keywordAnswer(a, ig)) return *v;
        return Verdict::refuse(pointRequired(ig));
    });
    // The last point moves only when a point was really given; a keyword, Enter or a cancel leaves
    // both it and result as they were.
    if (rc == RTNORM) {
        fromPoint(picked, result);
        Editor::get().setLastPoint(picked);
    }
    return rc;
}

}  // namespace

namespace kored {

// A bare point prompt for use inside other prompts: it looks at no acedInitGet settings, so
// neither Enter nor a keyword has a special meaning here. The point is written only when one was
// accepted.
int askPoint(const wchar_t* prompt, AcGePoint3d& point) {
    return ask(prompt, [&](const KorAnswer& a) {
        if (auto p = answerPoint(a)) {
            point = *p;
            return Verdict::accept(RTNORM);
        }
        return Verdict::refuse(L"Requires a point.");
    });
}

// Splits the list at blanks and tabs and works out from the capitals of each word how it may be
// shortened. A null list is valid and gives no keywords. On false, out may already hold the words
// before the bad one, so callers must drop it.
bool parseKeywords(const wchar_t* list, std::vector<Keyword>& out) {
    out.clear();
    if (!list) return true;
    std::set<std::wstring> seen;
    const std::wstring text(list);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
        size_t e = i;
        while (e < text.size() && text[e] != L' ' && text[e] != L'\t') ++e;
        // Only blanks were left after the last word.
        if (e == i) break;
        const std::wstring word = text.substr(i, e - i);
        i = e;
        for (wchar_t c : word)
            if (std::iswcntrl(static_cast<wint_t>(c))) return false;
        // minLength starts as the whole word, which stays the rule for words in one case, such as
        // "ALL", and is lowered below only for mixed case.
        Keyword k{word, upper(word), word.size(), {}};
        // Duplicates are found without regard to case, so "Yes YES" is refused.
        if (!seen.insert(k.upper).second) return false;
        size_t caps = 0, lowers = 0, leading = 0;
        for (wchar_t c : word) {
            if (std::iswupper(static_cast<wint_t>(c))) ++caps;
            if (std::iswlower(static_cast<wint_t>(c))) ++lowers;
        }
        while (leading < word.size() && std::iswupper(static_cast<wint_t>(word[leading]))) ++leading;
        // Leading capitals set the shortest form: "LAyer" gets minLength 2 and "Undo" 1. When the
        // capitals come later, they are collected in inner instead: "eXit" keeps minLength 4 and
        // gets inner "X".
        if (caps > 0 && lowers > 0) {
            if (leading > 0) {
                k.minLength = leading;
            } else {
                for (wchar_t c : word)
                    if (std::iswupper(static_cast<wint_t>(c))) k.inner += c;
            }
        }
        out.push_back(std::move(k));
    }
    return true;
}

}  // namespace kored

int acedInitGet(int flags, const wchar_t* keywords) {
    // Both failures return before pending is assigned, so a bad call leaves earlier settings in
    // force.
    if (flags & ~RSG_ALL) return RTERROR;
    std::vector<Keyword> parsed;
    if (!kored::parseKeywords(keywords, parsed)) return RTERROR;
    Editor::get().pending = InitGet{flags, std::move(parsed)};
    return RTNORM;
}

int acedGetInput(wchar_t* result, size_t bufLen) {
    // Gives the text that the last keyword answer left in lastInput. RTERROR means that the buffer
    // is missing or too short.
    return copyOut(Editor::get().lastInput, result, bufLen) ? RTNORM : RTERROR;
}

int acedGetPoint(const ads_point base, const wchar_t* prompt, ads_point result) {
    return getPoint(base, prompt, result);
}

int acedGetCorner(const ads_point base, const wchar_t* prompt, ads_point result) {
    // A corner needs its opposite point. The pending settings are taken even on this failure, so
    // that they are not left over for the next prompt.
    if (!base) {
        Editor::get().takeInitGet();
        return RTERROR;
    }
    return getPoint(base, prompt, result);
}

int acedGetDist(const ads_point base, const wchar_t* prompt, ads_real* result) {
    return askValue(prompt, L"Requires numeric distance or two points.", result,
                    [&](const KorAnswer& a, const InitGet& ig, double& value) -> std::optional<Verdict> {
        // A typed number is the distance itself; only a point answer leads to measuring.
        if (auto n = kored::answerNumber(a)) {
            if (auto v = checkSign(*n, ig)) return v;
            value = *n;
            return Verdict::accept(RTNORM);
        }
        if (auto p = kored::answerPoint(a)) {
            AcGePoint3d from = base ? toPoint(base) : *p, to = *p;
            if (!base) {
                // Set before the second prompt, so that the first point is already the last point
                // while the second is being asked for.
                Editor::get().setLastPoint(from);
                const int second = kored::askPoint(L"\nSpecify second point: ", to);
                // Accepting the code of the inner prompt ends the outer one with it, so a cancel
                // at the second point cancels the whole call and result is not written.
                if (second != RTNORM) return Verdict::accept(second);
            }
            value = distance(from, to, ig.flags & RSG_2D);
            // A measured distance cannot be negative, so here only RSG_NOZERO can refuse, for two
            // points that coincide.
            if (auto v = checkSign(value, ig)) return v;
            Editor::get().setLastPoint(to);
            return Verdict::accept(RTNORM);
        }
        return std::nullopt;
    });
}

int acedGetAngle(const ads_point base, const wchar_t* prompt, ads_real* result) {
    const wchar_t* required = L"Requires valid numeric angle or second point.";
    return askValue(prompt, required, result,
                    [&](const KorAnswer& a, const InitGet& ig, double& value) -> std::optional<Verdict> {
        if (auto n = kored::answerNumber(a)) {
            // The sign is checked on the degrees as typed, since normalizing would turn a negative
            // angle into a positive one and RSG_NONEG could never apply.
            if (auto v = checkSign(*n, ig)) return v;
            // Numbers come in degrees and the result is in radians: 180 gives pi and -90 gives
            // 3*pi/2.
            value = normalizeAngle(*n * std::numbers::pi / 180.0);
            return Verdict::accept(RTNORM);
        }
        if (auto p = kored::answerPoint(a)) {
            AcGePoint3d from = base ? toPoint(base) : *p, to = *p;
            if (!base) {
                const int second = kored::askPoint(L"\nSpecify second point: ", to);
                if (second != RTNORM) return Verdict::accept(second);
            }
            // Equal x and y give no direction, even when z differs, because the angle is measured
            // in the XY plane.
            if (from.x == to.x && from.y == to.y) return Verdict::refuse(required);
            value = normalizeAngle(std::atan2(to.y - from.y, to.x - from.x));
            return Verdict::accept(RTNORM);
        }
        return std::nullopt;
    });
}

int acedGetInt(const wchar_t* prompt, int* result) {
    return askValue(prompt, L"Requires an integer value.", result,
                    [](const KorAnswer& a, const InitGet& ig, int& value) -> std::optional<Verdict> {
        long long n = 0;
        bool isInt = false;
        // Only integer answers and texts that parse as integers count; a real or a point falls
        // through to the keywords.
        if (a.kind == KorAnswer::kInt) {
            n = a.integer;
            isInt = true;
        } else if (a.kind == KorAnswer::kText) {
            isInt = kored::parseInteger(a.text, n);
        }
        if (!isInt) return std::nullopt;
        // Checked while n is still a long long, before it is narrowed to int: 32767 passes, 32768
        // is refused.
        if (n < -32768 || n > 32767) return Verdict::refuse(L"Requires an integer between -32768 and 32767.");
        if (auto v = checkSign(static_cast<double>(n), ig)) return v;
        value = static_cast<int>(n);
        return Verdict::accept(RTNORM);
    });
}

int acedGetReal(const wchar_t* prompt, ads_real* result) {
    return askValue(prompt, L"Requires numeric value.", result,
                    [](const KorAnswer& a, const InitGet& ig, double& value) -> std::optional<Verdict> {
        // Anything that is not a number is left to the keyword check in askValue.
        auto n = kored::answerNumber(a);
        if (!n) return std::nullopt;
        if (auto v = checkSign(*n, ig)) return v;
        value = *n;
        return Verdict::accept(RTNORM);
    });
}

int acedGetString(int cronly, const wchar_t* prompt, wchar_t* result, size_t bufLen) {
    // acedInitGet has no effect on this prompt; its settings are taken and dropped so that they do
    // not reach the next one.
    Editor::get().takeInitGet();
    if (!result || bufLen == 0) return RTERROR;
    std::wstring value;
    const int rc = kored::ask(prompt ? prompt : L"", [&](const KorAnswer& a) {
        if (a.kind != KorAnswer::kText) return Verdict::refuse(L"Requires a text.");
        // With cronly zero the answer must be one word. An empty text passes all checks and
        // returns RTNORM with an empty string, not RTNONE.
        if (!cronly && a.text.find(L' ') != std::wstring::npos)
            return Verdict::refuse(L"A space ends this answer: give one word.");
        // Too long a text is refused at the prompt instead of being cut; a bufLen of 5 takes up to
        // 4 characters. The copy after the prompt therefore always fits.
        if (a.text.size() + 1 > bufLen)
            return Verdict::refuse(L"The text is longer than " + std::to_wstring(bufLen - 1) + L" characters.");
        value = a.text;
        return Verdict::accept(RTNORM);
    });
    if (rc == RTNORM) copyOut(value, result, bufLen);
    return rc;
}

int acedGetKword(const wchar_t* prompt, wchar_t* result, size_t bufLen) {
    const InitGet ig = Editor::get().takeInitGet();
    // Without keywords and without RSG_OTHER no text could ever be accepted, so the prompt is not
    // shown at all.
    if (ig.keywords.empty() && !(ig.flags & RSG_OTHER)) return RTERROR;
    std::wstring value;
    const std::wstring required = L"Invalid option keyword: " + kored::keywordHint(ig.keywords) + L".";
    const int rc = kored::ask(prompt ? prompt : L"", [&](const KorAnswer& a) {
        if (auto v = emptyAnswer(a, ig, required.c_str())) return *v;
        // keywordAnswer reports RTKWORD, but here the keyword is the expected value, so it becomes
        // RTNORM. Enter still ends with RTNONE and leaves result untouched.
        if (auto v = keywordAnswer(a, ig)) {
            value = Editor::get().lastInput;
            if (!result || value.size() + 1 > bufLen) return Verdict::refuse(L"The answer is too long.");
            return Verdict::accept(RTNORM);
        }
        return Verdict::refuse(required);
    });
    if (rc == RTNORM) copyOut(value, result, bufLen);
    return rc;
}

int acedEntSel(const wchar_t* prompt, ads_name entity, ads_point point) {
    const InitGet ig = Editor::get().takeInitGet();
    AcGePoint3d picked;
    AcDbObjectId id;
    // Tells the two ways to an entity apart: a name given as the answer is copied at once, while a
    // picked point yields an object id that is converted after the prompt.
    bool fromName = false;
    const int rc = kored::ask(prompt ? prompt : L"\nSelect object: ", [&](const KorAnswer& a) {
        if (auto v = emptyAnswer(a, ig, L"Requires an object.")) return *v;
        if (a.kind == KorAnswer::kEntity) {
            fromName = true;
            entity[0] = a.name[0];
            entity[1] = a.name[1];
            return Verdict::accept(RTNORM);
        }
        if (auto p = kored::answerPoint(a)) {
            picked = *p;
            id = kored::pickAt(picked);
            // A pick that hits nothing is accepted with RTERROR, which ends the prompt instead of
            // asking again.
            return Verdict::accept(id.isNull() ? RTERROR : RTNORM);
        }
        if (auto v = keywordAnswer(a, ig)) return *v;
        return Verdict::refuse(L"Requires a point or an object.");
    });
    if (rc == RTERROR) korEdPrint(L"\nNothing selected.");
    if (rc != RTNORM) return rc;
    if (!fromName) acdbGetAdsName(entity, id);
    if (point) fromPoint(picked, point);
    return RTNORM;
}

int acedGrDraw(const ads_point from, const ads_point to, int color, int highlight) {
    if (!from || !to) return RTERROR;
    // The end points are stored by value, so the caller's arrays may change afterwards. The
    // vectors stay until korEdClearGrVectors.
    Editor::get().grVectors.push_back({toPoint(from), toPoint(to), color, highlight != 0});
    return RTNORM;
}

int acedRedraw(const ads_name entity, int mode) {
    // A null or all-zero name stands for the whole drawing, and only then does mode 0 clear the
    // temporary vectors. Every other call just returns RTNORM.
    if (!entity || (entity[0] == 0 && entity[1] == 0)) {
        if (mode == 0) korEdClearGrVectors();
    }
    return RTNORM;
}

const std::vector<KorGrVector>& korEdGrVectors() { return Editor::get().grVectors; }
void korEdClearGrVectors() { Editor::get().grVectors.clear(); }

void korEdSetSupportPath(std::vector<std::string> folders) { Editor::get().supportPath = std::move(folders); }
void korEdSetDrawingFolder(std::string folder) { Editor::get().drawingFolder = std::move(folder); }

namespace {
std::string g_systemFolder, g_libraryFolder;
}

// The folders are kept as given; korSystemDir and korLibraryDir return wide copies without
// trailing separators.
void korEdSetHostFolders(std::string systemFolder, std::string libraryFolder) {
    g_systemFolder = std::move(systemFolder);
    g_libraryFolder = std::move(libraryFolder);
}
const std::string& korEdSystemFolder() { return g_systemFolder; }
const std::string& korEdLibraryFolder() { return g_libraryFolder; }

namespace {
std::wstring withoutTrailingSeparator(const std::string& folder) {
    // The length check keeps a lone "/" from becoming empty: "/a/b//" gives "/a/b", "/" stays "/".
    std::wstring w = korEdFromUtf8(folder);
    while (w.size() > 1 && (w.back() == L'/' || w.back() == L'\\')) w.pop_back();
    return w;
}
}  // namespace

std::wstring korSystemDir() { return withoutTrailingSeparator(g_systemFolder); }
std::wstring korLibraryDir() { return withoutTrailingSeparator(g_libraryFolder); }

int acedFindFile(const wchar_t* fileName, wchar_t* result, size_t bufLen) {
    if (!fileName || !*fileName || !result || bufLen == 0) return RTERROR;
    std::string name = korEdToUtf8(fileName);
    for (char& c : name)
        if (c == '\\') c = '/';
    namespace fs = std::filesystem;
    std::error_code ec;
    auto found = [&](const fs::path& p) {
        // The error_code overload makes a bad path count as not found instead of throwing.
        if (!fs::is_regular_file(p, ec)) return false;
        // A path too long for the buffer also counts as not found, so the search goes on to the
        // next folder.
        return copyOut(korEdFromUtf8(p.lexically_normal().string()), result, bufLen);
    };
    const fs::path given(name);
    if ((given.is_absolute() || name.find('/') != std::string::npos) && found(given)) return RTNORM;
    // An absolute name that was not found is looked up by its file name alone, while a relative
    // one keeps its subfolders: "sub/a.txt" is sought as "sub/a.txt" in each folder.
    const fs::path relative = given.is_absolute() ? given.filename() : given.relative_path();
    const Editor& ed = Editor::get();
    if (!ed.drawingFolder.empty() && found(fs::path(ed.drawingFolder) / relative)) return RTNORM;
    for (const std::string& folder : ed.supportPath)
        if (found(fs::path(folder) / relative)) return RTNORM;
    // A bare name is tried against the current directory last, so the drawing folder and the
    // support path win over it.
    if (!given.is_absolute() && name.find('/') == std::string::npos && found(given)) return RTNORM;
    return RTERROR;
}
