// The DXF tokenizer, the code page decoder and the buffered output.
#include "host/db/dbutf8.h"
#include "host/dxf/dxfcodepage.h"
#include "host/dxf/dxfoutput.h"
#include "host/dxf/dxftokenizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Pair {
    int code;
    std::string value;
    std::uint32_t line;
};

// Runs the tokenizer until it stops. The error text is left empty at a regular end, so a caller
// can tell that from a malformed pair; the pairs read before an error are still returned.
std::vector<Pair> tokens(std::string_view text, std::string* error = nullptr, std::uint32_t* errorLine = nullptr) {
    KorDxfTokenizer t(text);
    std::vector<Pair> out;
    KorDxfToken tok;
    KorDxfTokenizer::Result r;
    while ((r = t.next(tok)) == KorDxfTokenizer::Result::kOk)
        out.push_back({tok.code, std::string(tok.value), tok.line});
    if (error) *error = r == KorDxfTokenizer::Result::kError ? t.error() : "";
    if (errorLine) *errorLine = t.errorLine();
    return out;
}

TEST(DxfTokenizer, ReadsPairsWithLfAndCrlfAndLineNumbers) {
    // Three spellings of the same pairs: LF, CRLF, and a byte order mark with loosely padded codes
    // and empty lines at the end. The mark must not count as part of the first code, nor the
    // trailing empty lines as a missing one.
    for (std::string_view text : {"  0\nSECTION\n  2\nHEADER\n1001\n value \n", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n1001\r\n value \r\n",
                                  "\xEF\xBB\xBF  0\nSECTION\n2\nHEADER\n 1001 \n value \n\n\n"}) {
        std::string err;
        const auto p = tokens(text, &err);
        ASSERT_EQ(p.size(), 3u) << text;
        EXPECT_EQ(err, "");
        EXPECT_EQ(p[0].code, 0);
        EXPECT_EQ(p[0].value, "SECTION");
        EXPECT_EQ(p[1].code, 2);
        EXPECT_EQ(p[1].line, 3u);
        EXPECT_EQ(p[2].code, 1001);
        EXPECT_EQ(p[2].value, " value ");  // values keep their blanks
    }
}

TEST(DxfTokenizer, ReportsMalformedGroupCodesWithTheirLine) {
    struct Case {
        std::string_view text;
        std::size_t goodPairs;
        std::uint32_t line;
        std::string_view message;
    } cases[] = {
        {"  0\nLINE\nabc\nx\n", 1, 3, "invalid group code 'abc'"},
        {"  0\nLINE\n 10\n", 1, 3, "group code 10 without a value (file truncated)"},
        {"  0\nLINE\n1.5\n0\n", 1, 3, "invalid group code '1.5'"},
        {"  0\nLINE\n99999999\n0\n", 1, 3, "invalid group code '99999999'"},
        {"  0\nLINE\n2000\n0\n", 1, 3, "invalid group code '2000'"},
        {"  0\nLINE\n-6\n0\n", 1, 3, "invalid group code '-6'"},
        {"  0\nLINE\n\n 8\n0\n", 1, 3, "empty line where a group code was expected"},
        {"  0\nLINE\n-\n0\n", 1, 3, "invalid group code '-'"},
    };
    for (const Case& c : cases) {
        std::string err;
        std::uint32_t line = 0;
        const auto p = tokens(c.text, &err, &line);
        EXPECT_EQ(p.size(), c.goodPairs) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

// A value marked plain is copied as it is, so the mark must never be set on
// a value that needs decoding (bytes above 0x7F, backslash escapes).
TEST(DxfTokenizer, MarksOnlyValuesThatNeedNoDecoding) {
    // These 19 bytes follow the value, enough for the tokenizer's faster route, which needs 16.
    const std::string_view pad = "  0\nENDSEC\n  0\nEOF\n";
    // The carriage return after Room 12 belongs to the line end, so the value stays plain. An
    // empty value has nothing to decode and is plain too.
    const struct {
        std::string_view value;
        bool plain;
    } cases[] = {{"Room 12", true}, {"Room 12\r", true}, {"C:\\U+5EFA", false}, {"\xE5\xBB\xBA", false},
                 {"a\\Pb", false}, {"", true}};
    for (const auto& c : cases) {
        const std::string text = "  1\n" + std::string(c.value) + "\n" + std::string(pad);
        KorDxfTokenizer t(text);
        KorDxfToken tok;
        ASSERT_EQ(t.next(tok), KorDxfTokenizer::Result::kOk);
        EXPECT_EQ(tok.plain, c.plain) << c.value;
    }
}

// A pair reads the same whether it stands at the end of the text or has
// more text after it (the reader takes a faster route when at least 16
// bytes follow); "plain" is only ever set for ASCII without backslashes.
TEST(DxfTokenizer, PairsReadTheSameWithOrWithoutTextAfterThem) {
    const std::string_view pairs[] = {"  0\nSECTION\n", "0\n\n",          "00010\nx\n",      "000010\nx\n",
                                      "1071\nx\n",      "1072\nx\n",      " 10 \n1.5\n",     "10\r\n1.5\r\n",
                                      "\t10\nx\n",      "+10\nx\n",       "-5\nx\n",         "  1\na\\Pb\n",
                                      "  1\n\xC3\xA9\n", "330\nAB\r\n",   "  1\nabcdefghijklmnopq\n",
                                      "\n  0\nA\n",     "1 0\nx\n",       "          1\nx\n", "  8\n"};
    const std::string after = "999\n" + std::string(24, 'c') + "\n";
    for (std::string_view pair : pairs) {
        KorDxfToken alone, padded;
        KorDxfTokenizer a(pair);
        const std::string text = std::string(pair) + after;
        KorDxfTokenizer b(text);
        const auto ra = a.next(alone);
        const auto rb = b.next(padded);
        // A pair cut off by the end of the text cannot agree with its padded twin: code 8 alone
        // lacks a value, while in the padded text the 999 line becomes that value. The results are
        // then not compared.
        const bool cutOff = ra == KorDxfTokenizer::Result::kError && a.cutOff();
        if (!cutOff) {
            ASSERT_EQ(ra, rb) << pair;
            EXPECT_EQ(a.error(), b.error()) << pair;
        }
        if (ra != KorDxfTokenizer::Result::kOk) continue;
        EXPECT_EQ(alone.code, padded.code) << pair;
        EXPECT_EQ(alone.value, padded.value) << pair;
        EXPECT_EQ(alone.line, padded.line) << pair;
        for (const KorDxfToken* t : {&alone, &padded}) {
            if (!t->plain) continue;
            for (char c : t->value) EXPECT_TRUE(c != '\\' && static_cast<unsigned char>(c) < 0x80) << pair;
        }
        KorDxfToken rest;
        // After the pair the tokenizer must stand exactly at the 999 group; a wrong step past the
        // value would show here as another code or line.
        ASSERT_EQ(b.next(rest), KorDxfTokenizer::Result::kOk) << pair;
        EXPECT_EQ(rest.code, 999) << pair;
        EXPECT_EQ(rest.line, padded.line + 2) << pair;
    }
}

TEST(DxfTokenizer, PushBackReturnsTheSamePairAgain) {
    KorDxfTokenizer t("  0\nA\n  0\nB\n");
    KorDxfToken a, b;
    ASSERT_EQ(t.next(a), KorDxfTokenizer::Result::kOk);
    t.pushBack();
    ASSERT_EQ(t.next(b), KorDxfTokenizer::Result::kOk);
    EXPECT_EQ(b.value, "A");
    ASSERT_EQ(t.next(b), KorDxfTokenizer::Result::kOk);
    EXPECT_EQ(b.value, "B");
    // Reaching the end right after B shows that the pushed back pair was repeated just once.
    EXPECT_EQ(t.next(b), KorDxfTokenizer::Result::kEnd);
}

TEST(DxfTextDecoder, CodePagesAndEscapes) {
    // Some cases worked out: \U+D83D\U+DE00 is a surrogate pair, 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, one character; half a pair alone becomes U+FFFD. \M+5BDA8 carries the bytes BD A8,
    // the same 建 as in the first case. \U+0000 stays as text, so no null character enters the
    // string. The lossy flag is expected for raw bytes that do not fit the encoding, not for a
    // broken escape.
    struct Case {
        const char* codePage;  // null: UTF-8 file
        std::string_view raw;
        std::string_view utf8;
        bool lossy;
    } cases[] = {
        {"ANSI_936", "\xBD\xA8\xD6\xFE-\xC7\xBD", "建筑-墙", false},
        {"ANSI_936", "\xC7\x5C", "荺", false},  // GBK trail byte 0x5C is no escape
        {"ANSI_1252", "\xE9t\xE9 \x80", "été €", false},
        {"ANSI_932", "\x93\xFA\x96\x7B", "日本", false},
        {"ANSI_1251", "\xCF\xF0\xE8", "При", false},
        {"ANSI_936", "\xFF", "ÿ", true},
        {"ANSI_936", "\\U+5EFA\\U+7B51", "建筑", false},
        {"ANSI_936", "a\\M+5BDA8b", "a建b", false},
        {nullptr, "\\U+00e9", "é", false},
        {nullptr, "\\U+D83D\\U+DE00", "😀", false},
        {nullptr, "\\U+D83D", "\xEF\xBF\xBD", false},
        {nullptr, "\\U+12", "\\U+12", false},
        {nullptr, "\\\\U+0041", "\\\\U+0041", false},
        {nullptr, "\\U+0000", "\\U+0000", false},
        {nullptr, "建筑", "建筑", false},
        {nullptr, "a\xE9z", "aéz", true},
        {"NO_SUCH_PAGE", "\xE9", "é", false},
    };
    for (const Case& c : cases) {
        KorDxfTextDecoder d;
        // Without a code page the input is taken as UTF-8. The decoder is new for each case, so no
        // page carries over.
        if (c.codePage) d.setCodePage(c.codePage);
        std::string out;
        bool lossy = false;
        d.decode(c.raw, out, lossy);
        EXPECT_EQ(out, c.utf8) << c.raw;
        EXPECT_EQ(lossy, c.lossy) << c.raw;
        // This holds for lossy results too: a bad byte is turned into a character, not copied
        // through.
        EXPECT_TRUE(korUtf8IsValid(out)) << c.raw;
    }
}

TEST(DxfOutput, RightAlignsCodesAndKeepsPairsInStep) {
    KorDxfOutput out;
    out.group(0, "SECTION");
    out.group(10, "1.5");
    out.group(100, "AcDbEntity");
    out.group(1001, "APP");
    out.group(-1, std::int64_t{42});
    // A raw line break in a value would add a line and make later values read as codes. It is
    // written as ^J or ^M, so the pair stays two lines.
    out.group(1, "two\nlines\r");
    EXPECT_EQ(out.str(), "  0\nSECTION\n 10\n1.5\n100\nAcDbEntity\n1001\nAPP\n -1\n42\n  1\ntwo^Jlines^M\n");
}

TEST(DxfOutput, FileAppearsOnlyWhenCommitted) {
    const std::filesystem::path dir = std::filesystem::path(KOR_BINARY_DIR) / "dxftext_test";
    // Leftovers of an earlier run would spoil the checks of the folder's content below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto target = dir / "a.dxf";
    {
        KorDxfOutput out;
        ASSERT_TRUE(out.openFile(target));
        out.group(0, "EOF");
    }  // not committed: nothing left behind
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    {
        KorDxfOutput out;
        ASSERT_TRUE(out.openFile(target));
        for (int i = 0; i < 200000; ++i) out.group(10, "123.456");
        out.group(0, "EOF");
        ASSERT_TRUE(out.commit()) << out.error();
    }
    // Each 10 group takes 4 + 8 = 12 bytes and the EOF group 4 + 4 = 8, which makes 2,400,008.
    EXPECT_EQ(std::filesystem::file_size(target), 200000u * 12 + 8);
    // A single entry means that no working file is left beside the target after the commit.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    KorDxfOutput bad;
    // A missing folder is not created: opening fails and leaves a message.
    EXPECT_FALSE(bad.openFile(dir / "no_such_folder" / "b.dxf"));
    EXPECT_NE(bad.error(), "");
}

}  // namespace
