// UTF-8 <-> wide string conversion (wchar_t holds a whole code point here).
#include "host/dxf/dxfstrings.h"

#include "host/dxf/dxfcodepage.h"

#include <cstdint>

std::wstring korWiden(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // The lead byte gives the length: 0xC3 means 2, while a stray continuation byte such as
        // 0x80 gives 0 and fails below.
        std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        std::uint32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += static_cast<wchar_t>(0xFFFD);
            // Skipping one byte, not len, keeps a good character after a broken lead: C3 41 gives
            // U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += len;
    }
    return out;
}

std::string korNarrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        std::uint32_t cp = static_cast<std::uint32_t>(c);
        // Surrogates and values past 0x10FFFF have no valid UTF-8 form, so each becomes U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        korAppendUtf8(out, cp);
    }
    return out;
}
