// Command-line output: the host's wide printf, UTF-8 output and captures.
#include "host/ed/edprint.h"

#include "host/db/dbutf8.h"

#include <cstdio>
#include <cwchar>

namespace {

// Formats wide printf text and sends it to standard output as UTF-8, or to the innermost capture
// while one exists. korEdFormat parses each % item into a Conversion; numbers go to snprintf
// through a rebuilt narrow format, while strings and characters are converted and padded here.
// acutPrintf formats and then hands the text to korEdPrint, which picks the destination. Captures
// form a stack through g_capture, so they must be destroyed in the reverse order of their
// creation.
KorOutputCapture* g_capture = nullptr;

// One conversion of the format: flags, width, precision, length, type.
struct Conversion {
    // For width and precision -1 means not given, which differs from 0: "%.0f" must keep its ".0".
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    wchar_t type = 0;
};

std::wstring widen(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    // The step through unsigned char keeps a byte above 127 from being sign-extended.
    for (char ch : s) out += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return out;
}

// Fills with spaces, counting wide characters: "ab" at width 5 gets three spaces in front, or
// behind with the - flag. Longer text is not cut.
std::wstring pad(std::wstring text, const Conversion& conv) {
    if (conv.width > 0 && static_cast<int>(text.size()) < conv.width) {
        const std::wstring fill(static_cast<size_t>(conv.width) - text.size(), L' ');
        text = conv.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

// The caller passes the length, so that it fits the type handed to snprintf: j, for one, is read
// as long long and written as ll.
std::string numberFormat(const Conversion& conv, const char* length, char type) {
    std::string f = "%" + conv.flags;
    if (conv.width >= 0) f += std::to_string(conv.width);
    if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
    return f + length + type;
}

template <typename T>
std::wstring formatNumber(const std::string& fmt, T value) {
    char buf[512];
    // snprintf returns the length it wanted to write, so a result of 512 or more is cut to the 511
    // characters that the buffer holds. T must match the conversion in fmt.
    const int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
    if (n < 0) return L"";
    return widen(std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

}  // namespace

std::string korEdToUtf8(std::wstring_view text) { return korWideToUtf8(text); }

std::wstring korEdFromUtf8(std::string_view text) { return korUtf8ToWide(text); }

bool korEdIsValidUtf8(std::string_view text) { return korUtf8IsValid(text); }

std::wstring korEdFormat(const wchar_t* format, va_list args) {
    std::wstring out;
    if (!format) return out;
    va_list ap;
    // Reading from a copy leaves the caller's list where it was; the caller still ends its own.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        // The loops over flags and length test *p first, because wcschr also finds the terminating
        // null and would let p run past the end.
        Conversion conv;
        while (*p && std::wcschr(L"-+ #0", *p)) conv.flags += static_cast<char>(*p++);
        if (*p == L'*') {
            // A negative width argument means left-aligned: -6 becomes the - flag and width 6.
            // Written digits add up one by one, so "12" goes from -1 to 1 to 12.
            conv.width = va_arg(ap, int);
            if (conv.width < 0) {
                conv.flags += '-';
                conv.width = -conv.width;
            }
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9') conv.width = (conv.width < 0 ? 0 : conv.width * 10) + (*p++ - L'0');
        }
        if (*p == L'.') {
            ++p;
            // A dot without digits means precision 0. A negative precision argument counts as not
            // given, since later tests ask for 0 or more.
            conv.precision = 0;
            if (*p == L'*') {
                conv.precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') conv.precision = conv.precision * 10 + (*p++ - L'0');
            }
        }
        while (*p && std::wcschr(L"hlLzjtI", *p)) conv.length += static_cast<char>(*p++);
        conv.type = *p;
        // An unfinished conversion at the end of the format is dropped. Without the break the
        // loop's ++p would step over the terminator.
        if (!*p) break;
        const bool isLong = conv.length == "l";
        const bool isLongLong = conv.length == "ll" || conv.length == "I64" || conv.length == "j";
        const bool isSize = conv.length == "z" || conv.length == "I";
        switch (conv.type) {
        case L'd':
        case L'i':
            if (isLongLong) out += formatNumber(numberFormat(conv, "ll", 'd'), va_arg(ap, long long));
            else if (isLong) out += formatNumber(numberFormat(conv, "l", 'd'), va_arg(ap, long));
            else if (isSize) out += formatNumber(numberFormat(conv, "z", 'd'), va_arg(ap, std::ptrdiff_t));
            else out += formatNumber(numberFormat(conv, "", 'd'), va_arg(ap, int));
            break;
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            const char t = static_cast<char>(conv.type);
            if (isLongLong) out += formatNumber(numberFormat(conv, "ll", t), va_arg(ap, unsigned long long));
            else if (isLong) out += formatNumber(numberFormat(conv, "l", t), va_arg(ap, unsigned long));
            else if (isSize) out += formatNumber(numberFormat(conv, "z", t), va_arg(ap, size_t));
            else out += formatNumber(numberFormat(conv, "", t), va_arg(ap, unsigned int));
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            out += formatNumber(numberFormat(conv, conv.length == "L" ? "L" : "", static_cast<char>(conv.type)),
                                conv.length == "L" ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double));
            break;
        case L'c':
        case L'C':
            // A narrow char arrives promoted to int; through unsigned char the byte 0xE9 becomes
            // 233 and not a negative value.
            if (conv.type == L'C' || conv.length == "h") out += pad(std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(va_arg(ap, int)))), conv);
            else out += pad(std::wstring(1, static_cast<wchar_t>(va_arg(ap, wint_t))), conv);
            break;
        case L's':
        case L'S': {
            // In the host's Unicode build %s is the wide string and %S the
            // narrow one; h and l force narrow and wide.
            const bool narrow = conv.length == "h" || (conv.type == L'S' && conv.length != "l");
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                text = s ? korEdFromUtf8(s) : L"(null)";
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                text = s ? s : L"(null)";
            }
            // The cut comes after conversion, so precision counts wide characters and not UTF-8
            // bytes: "%.3s" of "LAYER" gives "LAY". The whole string is read before that, so it
            // must end in a null even with a precision.
            if (conv.precision >= 0 && static_cast<int>(text.size()) > conv.precision) text.resize(static_cast<size_t>(conv.precision));
            out += pad(std::move(text), conv);
            break;
        }
        case L'p':
            out += formatNumber(std::string("%p"), va_arg(ap, void*));
            break;
        // No argument is consumed here, so the conversions that follow still get their own.
        default:
            // Not a conversion: shown as written.
            out += L'%';
            out += conv.type;
            break;
        }
    }
    va_end(ap);
    return out;
}

std::wstring korEdFormatV(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = korEdFormat(format, args);
    va_end(args);
    return text;
}

void korEdPrint(std::wstring_view text) {
    // Captured text stays wide and does not reach standard output.
    if (g_capture) {
        g_capture->m_text.append(text);
        return;
    }
    const std::string bytes = korEdToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed each time, so that a prompt without a newline shows at once.
    std::fflush(stdout);
}

int acutPrintf(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = korEdFormat(format, args);
    va_end(args);
    korEdPrint(text);
    // The count is in wide characters, not in the UTF-8 bytes written.
    return static_cast<int>(text.size());
}

// m_outer takes the previous capture before the body replaces it, so the destructor can put it
// back and an outer capture resumes.
KorOutputCapture::KorOutputCapture() : m_outer(g_capture) { g_capture = this; }

KorOutputCapture::~KorOutputCapture() { g_capture = m_outer; }
