// The inline codes of drawing texts, turned into what is shown: the %%
// control codes of single-line texts and the formatting codes of multiline
// texts (paragraphs, colour and height groups, stacked fractions, Unicode
// escapes). Codes that change only the look of glyphs (fonts, underline,
// oblique, tracking) are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A run of multiline text in one colour and height. "\n" inside the text
// starts a new paragraph.
struct KorMTextRun {
    static constexpr int kInherit = -1;
    std::wstring text;
    // Colour index from a \C code (0 BYBLOCK, 1..255, 256 BYLAYER), or
    // kInherit for the entity's own colour.
    int colorIndex = kInherit;
    // A \c true colour as 0xRRGGBB, or -1 for none (then colorIndex holds).
    long trueColor = -1;
    double heightScale = 1.0;  // relative to the entity's text height
};

// %%d (degree), %%p (plus-minus), %%c (diameter), %%% (percent) and %%nnn
// (the character with that decimal code) are replaced; the %%u and %%o
// underline and overline toggles are removed; \U+XXXX is the character with
// that hex code.
std::wstring korDecodeTextCodes(std::wstring_view text);

// The runs of a multiline text's contents. baseHeight is the entity's text
// height, against which absolute \H heights are taken. Malformed codes (an
// unterminated group or argument, a bad number) end their code at the end of
// the text and never fail.
std::vector<KorMTextRun> korParseMText(std::wstring_view contents, double baseHeight);
