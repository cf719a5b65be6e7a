// UTF-8 text on the outside, wide strings inside: the one encoder and
// decoder that every host layer uses for files, paths, output and fonts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the UTF-8 bytes of a code point as it is (the caller has made sure
// that it is one).
void korUtf8Append(std::string& out, char32_t cp);

// The length of the well-formed UTF-8 sequence that begins at text[i], 0
// when the bytes there do not form one (a stray or cut-short sequence, an
// overlong form, a surrogate, a value past U+10FFFF). With cp, the code
// point of a well-formed sequence is stored there.
std::size_t korUtf8SequenceLength(std::string_view text, std::size_t i, char32_t* cp = nullptr);

// True when the whole text is well-formed UTF-8.
bool korUtf8IsValid(std::string_view text);

// UTF-8 <-> wide text. Each byte that does not begin a well-formed sequence
// becomes one U+FFFD; a wide character that is no code point (a surrogate,
// a value past U+10FFFF) is written as U+FFFD.
std::wstring korUtf8ToWide(std::string_view text);
std::string korWideToUtf8(std::wstring_view text);
