// Decoding of text control codes and multiline-text formatting codes.
#include "host/render/textcodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace {

// Reads exactly count hex digits from pos, so "00B0" gives 176. On a bad digit value is left
// partly built, so it counts only when the result is true.
bool hexDigits(std::wstring_view s, size_t pos, size_t count, unsigned long& value) {
    if (pos + count > s.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t c = s[pos + i];
        value <<= 4;
        if (c >= L'0' && c <= L'9') value |= static_cast<unsigned long>(c - L'0');
        else if (c >= L'a' && c <= L'f') value |= static_cast<unsigned long>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') value |= static_cast<unsigned long>(c - L'A' + 10);
        else return false;
    }
    return true;
}

// \U+XXXX at pos (pointing at the backslash): the character, and pos moved past it.
bool unicodeEscape(std::wstring_view s, size_t& pos, wchar_t& out) {
    // The length is tested first, which keeps the two reads after it inside the string. On failure
    // pos stays where it was.
    if (pos + 2 >= s.size() || (s[pos + 1] != L'U' && s[pos + 1] != L'u') || s[pos + 2] != L'+') return false;
    unsigned long value = 0;
    if (!hexDigits(s, pos + 3, 4, value)) return false;
    out = static_cast<wchar_t>(value);
    // Seven characters: the backslash, the U, the plus sign and four digits.
    pos += 7;
    return true;
}

// The number at the start of an argument ("2.5" of "2.5x"), or fallback.
double leadingNumber(const std::wstring& arg, double fallback, bool& relative) {
    // The trailing x is reported even when the number cannot be read, so callers judge the
    // returned value first.
    relative = !arg.empty() && (arg.back() == L'x' || arg.back() == L'X');
    wchar_t* end = nullptr;
    const double v = std::wcstod(arg.c_str(), &end);
    // No digits, or a result that is infinite or NaN, gives the fallback.
    if (end == arg.c_str() || !std::isfinite(v)) return fallback;
    return v;
}

// A %% control code at s[i]: appends what it shows to out and returns the
// number of characters it takes, 0 when there is none.
size_t percentCode(std::wstring_view s, size_t i, std::wstring& out) {
    if (s[i] != L'%' || i + 2 >= s.size() || s[i + 1] != L'%') return 0;
    const wchar_t c = static_cast<wchar_t>(std::towlower(s[i + 2]));
    switch (c) {
    case L'd': out += L'\u00B0'; return 3;
    case L'p': out += L'\u00B1'; return 3;
    case L'c': out += L'\u00D8'; return 3;
    case L'%': out += L'%'; return 3;
    // The underline and overline switches are consumed without showing anything.
    case L'u':
    case L'o': return 3;
    default: break;
    }
    // Three decimal digits name a character: "%%065" appends "A" and takes five characters.
    // "%%000" is consumed but appends nothing, which keeps a null character out of the text.
    if (i + 4 < s.size() && std::iswdigit(s[i + 2]) && std::iswdigit(s[i + 3]) && std::iswdigit(s[i + 4])) {
        const int code = (s[i + 2] - L'0') * 100 + (s[i + 3] - L'0') * 10 + (s[i + 4] - L'0');
        if (code > 0) out += static_cast<wchar_t>(code);
        return 5;
    }
    return 0;
}

// The argument of \S: "top^bottom" (no bar), "top/bottom" (a bar) or
// "top#bottom" (diagonal), with \ escaping the next character.
KorTextStack stackOf(std::wstring_view arg) {
    KorTextStack stack;
    std::wstring* part = &stack.top;
    for (size_t i = 0; i < arg.size(); ++i) {
        const wchar_t c = arg[i];
        if (c == L'\\' && i + 1 < arg.size()) {
            *part += arg[++i];
            continue;
        }
        // Only the first separator splits: "1/2/3" becomes "1" over "2/3", with the later slash as
        // plain text.
        if (part == &stack.top && (c == L'^' || c == L'/' || c == L'#')) {
            stack.style = c == L'^' ? KorTextStack::Style::kTolerance
                          : c == L'/' ? KorTextStack::Style::kBar
                                      : KorTextStack::Style::kDiagonal;
            part = &stack.bottom;
            continue;
        }
        if (const size_t n = percentCode(arg, i, *part)) {
            // One less than the length of the code, because the loop adds the last step itself.
            i += n - 1;
            continue;
        }
        *part += c;
    }
    return stack;
}

}  // namespace

// Decodes single-line text, so "%%c20 %%p0.1" becomes "Ø20 ±0.1". Only percent codes and \U+XXXX
// are replaced; any other backslash is copied as it stands, so "\P" remains visible here, unlike
// in korParseMText.
std::wstring korDecodeTextCodes(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (const size_t n = percentCode(s, i, out)) {
            i += n;
            continue;
        }
        if (s[i] == L'\\') {
            wchar_t ch;
            size_t pos = i;
            if (unicodeEscape(s, pos, ch)) {
                out += ch;
                i = pos;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Walks the string once with current as the formatting in force and pending as the text gathered
// under it. Codes that change formatting must call flush first, or text already gathered would
// take on the new style. Codes that only add characters append to pending.
std::vector<KorMTextRun> korParseMText(std::wstring_view s, double baseHeight) {
    std::vector<KorMTextRun> runs;
    std::vector<KorMTextRun> stack;  // the formatting of the enclosing groups
    KorMTextRun current;
    std::wstring pending;

    auto flush = [&]() {
        if (pending.empty()) return;
        // A copy, so the later changes to current do not reach runs already stored.
        KorMTextRun run = current;
        run.text = std::move(pending);
        pending.clear();
        // Joins neighbours of equal style, so "a{b}c" yields the single run "abc". A stacked
        // fraction is never extended, since its content is not in text.
        if (!runs.empty() && !runs.back().stack && runs.back().sameStyle(run)) {
            runs.back().text += run.text;
        } else {
            runs.push_back(std::move(run));
        }
    };
    // The argument of a code: up to the next ';' (consumed) or the end.
    auto argument = [&](size_t& i) {
        std::wstring arg;
        while (i < s.size() && s[i] != L';') arg += s[i++];
        if (i < s.size()) ++i;
        return arg;
    };

    for (size_t i = 0; i < s.size();) {
        const wchar_t c = s[i];
        if (c == L'{') {
            flush();
            stack.push_back(current);
            ++i;
            continue;
        }
        if (c == L'}') {
            flush();
            // A closing brace without an opening one is dropped and leaves the formatting alone.
            if (!stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
            ++i;
            continue;
        }
        if (const size_t n = percentCode(s, i, pending)) {
            i += n;
            continue;
        }
        // A backslash at the very end has no code after it and shows as itself.
        if (c != L'\\' || i + 1 >= s.size()) {
            pending += c;
            ++i;
            continue;
        }
        const wchar_t code = s[i + 1];
        size_t at = i + 2;
        switch (code) {
        case L'P':
        case L'X':
            pending += L'\n';
            i = at;
            break;
        case L'N':
            // A marker character inside the run, which drawMTextContent later turns into a new
            // column or a new line.
            pending += KorMTextRun::kColumnBreak;
            i = at;
            break;
        case L'~':
            pending += L'\u00A0';
            i = at;
            break;
        case L'\\':
        case L'{':
        case L'}':
            pending += code;
            i = at;
            break;
        case L'U':
        case L'u': {
            wchar_t ch;
            size_t pos = i;
            if (unicodeEscape(s, pos, ch)) {
                pending += ch;
                i = pos;
            } else {
                // Only the backslash and the letter are dropped, so "\U+12" shows "+12".
                i = at;
            }
            break;
        }
        case L'M':
        case L'm':
            // A character in a double-byte code page (\M+nXXXX): not decodable here.
            i = std::min(s.size(), at + 6);
            pending += L'\uFFFD';
            break;
        case L'C': {
            flush();
            bool relative = false;
            const double v = leadingNumber(argument(at), -1.0, relative);
            // The fallback of -1 fails this test, so an unreadable or out-of-range argument keeps
            // the colour in force. A valid index clears the true colour, which would otherwise win
            // when drawing.
            if (v >= 0.0 && v <= 256.0) {
                current.colorIndex = static_cast<int>(v);
                current.trueColor = -1;
            }
            i = at;
            break;
        }
        case L'c': {
            flush();
            bool relative = false;
            const double v = leadingNumber(argument(at), -1.0, relative);
            if (v >= 0.0 && v <= 16777215.0) current.trueColor = static_cast<long>(v);
            i = at;
            break;
        }
        case L'H': {
            flush();
            bool relative = false;
            const double v = leadingNumber(argument(at), 0.0, relative);
            if (v > 0.0) {
                // A relative height multiplies the current scale, so "\H2x;" followed by "\H0.5x;"
                // returns to where it began. An absolute one replaces it: "\H5;" at a base height
                // of 2.5 gives 2.
                if (relative) current.heightScale *= v;
                else if (baseHeight > 0.0) current.heightScale = v / baseHeight;
            }
            i = at;
            break;
        }
        case L'S': {
            flush();
            // The fraction goes on a copy of current and straight into runs. The flush before it
            // keeps the preceding text ahead of it, and current itself stays free of a stack.
            KorMTextRun run = current;
            run.stack = stackOf(argument(at));
            runs.push_back(std::move(run));
            i = at;
            break;
        }
        case L'f':
        case L'F': {
            flush();
            // "\fname|b1|i0|c0|p0;": a font by name with its weight and slant.
            const std::wstring arg = argument(at);
            if (code == L'f') {
                // A font code without "|b1" or "|i1" switches bold or italic off again.
                current.bold = arg.find(L"|b1") != std::wstring::npos;
                current.italic = arg.find(L"|i1") != std::wstring::npos;
            }
            i = at;
            break;
        }
        case L'L': case L'l': case L'O': case L'o': case L'K': case L'k': {
            flush();
            // The upper-case letter switches the line on and the lower-case one off.
            const bool on = std::iswupper(code) != 0;
            switch (std::towupper(code)) {
            case L'L': current.underline = on; break;
            case L'O': current.overline = on; break;
            default: current.strikethrough = on; break;
            }
            i = at;
            break;
        }
        case L'A': case L'Q': case L'T': case L'W': case L'p':
            // The argument is read only to skip it; otherwise the "1;" of "\A1;" would show as
            // text.
            argument(at);
            i = at;
            break;
        default:
            // Unknown codes show nothing.
            i = at;
            break;
        }
    }
    // Text after the last code is still pending here and would be lost without this.
    flush();
    return runs;
}
