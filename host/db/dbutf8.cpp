// UTF-8 encoding and decoding with U+FFFD for what cannot be converted.
#include "host/db/dbutf8.h"

namespace {

bool isCodePoint(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

}  // namespace

void korUtf8Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t korUtf8SequenceLength(std::string_view text, std::size_t i, char32_t* cp) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t c = 0;
    if (b < 0x80) { len = 1; c = b; }
    else if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; }
    else return 0;
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        c = (c << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[len] || !isCodePoint(c)) return 0;
    if (cp) *cp = c;
    return len;
}

bool korUtf8IsValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = korUtf8SequenceLength(text, i);
        if (!len) return false;
        i += len;
    }
    return true;
}

std::wstring korUtf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = korUtf8SequenceLength(text, i, &cp);
        out.push_back(len ? static_cast<wchar_t>(cp) : L'\uFFFD');
        i += len ? len : 1;
    }
    return out;
}

std::string korWideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto cp = static_cast<char32_t>(wc);
        korUtf8Append(out, isCodePoint(cp) ? cp : U'\uFFFD');
    }
    return out;
}
