// The inline codes of drawing texts, turned into what is shown: the %%
// control codes of single-line texts and the formatting codes of multiline
// texts (paragraphs and column breaks, colour, height and font groups,
// underline, overline and strike-through, stacked fractions, Unicode
// escapes). Codes that the one font of the display cannot follow (font
// names, oblique, tracking, width, paragraph layout) are dropped.
#pragma once

#include "host/render/canvas.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of multiline text in one style. "\n" inside the text starts a new
// paragraph, kColumnBreak a new column.
struct KorMTextRun {
    static constexpr int kInherit = -1;
    static constexpr wchar_t kColumnBreak = L'\f';
    std::wstring text;
    // Colour index from a \C code (0 BYBLOCK, 1..255, 256 BYLAYER), or
    // kInherit for the entity's own colour.
    int colorIndex = kInherit;
    // A \c true colour as 0xRRGGBB, or -1 for none (then colorIndex holds).
    long trueColor = -1;
    double heightScale = 1.0;  // relative to the entity's text height
    bool bold = false, italic = false;
    bool underline = false, overline = false, strikethrough = false;
    // A stacked fraction (\S), shown in place of the text, which is empty.
    std::optional<KorTextStack> stack;

    // Whether the two runs look alike (all but text and stack).
    bool sameStyle(const KorMTextRun& o) const {
        return colorIndex == o.colorIndex && trueColor == o.trueColor && heightScale == o.heightScale &&
               bold == o.bold && italic == o.italic && underline == o.underline && overline == o.overline &&
               strikethrough == o.strikethrough;
    }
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
