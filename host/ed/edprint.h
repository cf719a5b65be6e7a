// The host's command-line output: acutPrintf with the host's wide format
// strings, written to standard output as UTF-8, and a capture that tests
// (and the dialog layer) use to read what was printed.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Prints to the command line. The format is the host's Unicode printf: %s
// and %ls take a wide string, %S and %hs a narrow (UTF-8) one, %c a wide
// character; %d %i %u %x %X %o %ld %lld %f %e %g %.Nf %% as usual.
// Returns the number of wide characters printed.
int acutPrintf(const wchar_t* format, ...);

// The formatter behind acutPrintf, for other host functions that take a
// format (jig prompts).
std::wstring korEdFormat(const wchar_t* format, va_list args);
std::wstring korEdFormatV(const wchar_t* format, ...);

// Prints text as it is (no format).
void korEdPrint(std::wstring_view text);

// While a capture lives, everything printed goes into it instead of standard
// output; captures nest (the innermost one receives the text).
class KorOutputCapture {
public:
    KorOutputCapture();
    ~KorOutputCapture();
    KorOutputCapture(const KorOutputCapture&) = delete;
    KorOutputCapture& operator=(const KorOutputCapture&) = delete;

    const std::wstring& text() const { return m_text; }
    void clear() { m_text.clear(); }
    // True when the text contains the fragment.
    bool contains(std::wstring_view fragment) const { return m_text.find(fragment) != std::wstring::npos; }

private:
    friend void korEdPrint(std::wstring_view text);
    std::wstring m_text;
    KorOutputCapture* m_outer;
};

// UTF-8 on the outside, wide strings inside. Invalid UTF-8 sequences become
// U+FFFD; korEdIsValidUtf8 tells whether a text is clean.
std::string korEdToUtf8(std::wstring_view text);
std::wstring korEdFromUtf8(std::string_view text);
bool korEdIsValidUtf8(std::string_view text);
