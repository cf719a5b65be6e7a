// The host's one UTF-8 converter: well-formed text round-trips, and each
// byte that begins no well-formed sequence becomes one U+FFFD without
// swallowing what follows it.
#include "host/db/dbutf8.h"

#include <gtest/gtest.h>

namespace {

// Rows pair a byte string with the wide text it must decode to, and the first test holds the
// decoder, the validity check and the encoder to the same rows. The second test starts from wide
// characters, then appends one code point and measures the bytes just written.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::wstring wide;
    bool valid;
};

TEST(DbUtf8, DecodesWellFormedTextAndReplacesEachBadByte) {
    const DecodeCase cases[] = {
        {"ascii", "plan 1", L"plan 1", true},
        {"two, three and four bytes", "\xC3\xA9\xE6\xA5\xBC\xF0\x9F\x93\xB6", L"\u00E9\u697C\U0001F4F6", true},
        {"stray byte", "a\xFF" "b", L"a\uFFFDb", false},
        {"cut short at the end", "\xE5\xAE", L"\uFFFD\uFFFD", false},
        {"cut short before a letter", "\xE2" "A", L"\uFFFDA", false},
        {"overlong", "\xC0\x80", L"\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(korUtf8ToWide(c.bytes), c.wide) << c.name;
        EXPECT_EQ(korUtf8IsValid(c.bytes), c.valid) << c.name;
        // Only valid rows are turned back into bytes: U+FFFD encodes as EF BF BD, so a replaced FF
        // cannot return as FF.
        if (c.valid) {
            EXPECT_EQ(korWideToUtf8(c.wide), c.bytes) << c.name;
        }
    }
}

TEST(DbUtf8, WideCharactersThatAreNoCodePointAreWrittenAsReplacement) {
    // D800 is a surrogate and 110000 is one past the last code point; each must give a single
    // replacement.
    const std::wstring text{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
    EXPECT_EQ(korWideToUtf8(text), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    std::string out;
    korUtf8Append(out, U'\U0010FFFF');
    EXPECT_EQ(out, "\xF4\x8F\xBF\xBF");
    char32_t cp = 0;
    EXPECT_EQ(korUtf8SequenceLength(out, 0, &cp), 4u);
    EXPECT_EQ(cp, U'\U0010FFFF');
}

}  // namespace
