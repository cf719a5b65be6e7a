// Value files: what X_FWrite writes, X_FRead gives back, in a layout that
// is the same on every machine, and reading stops cleanly at the end;
// replacing a file keeps the earlier one until the new one is complete.
#include "kor01/utitools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// unique_ptr calls its deleter only for a pointer that is not null, so a failed open never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* fp) const { std::fclose(fp); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// tmpfile opens for reading and writing, and the file disappears when it is closed. It returns
// null when no file can be made.
File scratch() { return File(std::tmpfile()); }

// The first rewind makes the read start at byte 0 and is also the positioning call that C requires
// between writing and reading one stream. The second leaves the stream ready for the next reader.
std::vector<unsigned char> bytesOf(FILE* fp) {
    std::rewind(fp);
    std::vector<unsigned char> out;
    for (int c = std::fgetc(fp); c != EOF; c = std::fgetc(fp)) out.push_back(static_cast<unsigned char>(c));
    std::rewind(fp);
    return out;
}

TEST(UtiToolsTest, EveryTypeReadsBackWhatWasWritten) {
    const std::vector<int> ints = {0, 1, -1, 1001, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // The values stay within 32 bits because a long takes four bytes in the file, whatever its
    // size in memory.
    const std::vector<long> longs = {0L, -5L, 2147483647L, -2147483648L};
    const std::vector<double> reals = {0.0, -0.0, 0.1, -123.456e-300, 1e308, std::numeric_limits<double>::denorm_min()};
    const std::vector<CString> texts = {L"", L"&m_dXx", L"1/2线", L"泄缆 尾纤", CString(L'x', 5000)};

    File f = scratch();
    ASSERT_TRUE(f);
    // The file holds no type marks, so the values must be read back in the order in which they
    // were written: ints, longs, doubles, strings.
    for (int v : ints) ASSERT_TRUE(UtiTools.X_FWrite(v, f.get()));
    for (long v : longs) ASSERT_TRUE(UtiTools.X_FWrite(v, f.get()));
    for (double v : reals) ASSERT_TRUE(UtiTools.X_FWrite(v, f.get()));
    for (const CString& v : texts) ASSERT_TRUE(UtiTools.X_FWrite(v, f.get()));
    std::rewind(f.get());

    for (int expected : ints) {
        // 7 is not among the expected values, so a reader that reports success without storing
        // anything is caught. The other loops start from such a value too.
        int v = 7;
        ASSERT_TRUE(UtiTools.X_FRead(v, f.get()));
        EXPECT_EQ(v, expected);
    }
    for (long expected : longs) {
        long v = 7;
        ASSERT_TRUE(UtiTools.X_FRead(v, f.get()));
        EXPECT_EQ(v, expected);
    }
    for (double expected : reals) {
        double v = 7.0;
        ASSERT_TRUE(UtiTools.X_FRead(v, f.get()));
        // The sign is compared separately because -0.0 == 0.0 is true, and the equality check
        // alone would miss a lost minus sign.
        EXPECT_EQ(std::signbit(v), std::signbit(expected));
        EXPECT_EQ(v, expected);
    }
    for (const CString& expected : texts) {
        CString v = L"before";
        ASSERT_TRUE(UtiTools.X_FRead(v, f.get()));
        EXPECT_EQ(v, expected);
    }
    // Then the end of the file: every reader says so and leaves its value.
    int i = 3;
    long l = 4;
    double d = 5.0;
    CString s = L"kept";
    EXPECT_FALSE(UtiTools.X_FRead(i, f.get()));
    EXPECT_FALSE(UtiTools.X_FRead(l, f.get()));
    EXPECT_FALSE(UtiTools.X_FRead(d, f.get()));
    EXPECT_FALSE(UtiTools.X_FRead(s, f.get()));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(s, L"kept");
}

TEST(UtiToolsTest, LayoutIsFixedLittleEndian) {
    File f = scratch();
    ASSERT_TRUE(UtiTools.X_FWrite(0x01020304, f.get()));
    ASSERT_TRUE(UtiTools.X_FWrite(-2L, f.get()));
    ASSERT_TRUE(UtiTools.X_FWrite(1.0, f.get()));
    ASSERT_TRUE(UtiTools.X_FWrite(CString(L"线"), f.get()));
    // The lowest byte comes first, so 0x01020304 starts with 04 and -2 becomes FE FF FF FF. The
    // string's length counts UTF-8 bytes, not characters: one character is stored as length 3 and
    // three bytes.
    const std::vector<unsigned char> expected = {
        0x04, 0x03, 0x02, 0x01,                          // int: 4 bytes
        0xFE, 0xFF, 0xFF, 0xFF,                          // long: 4 bytes too
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0 as IEEE double
        0x03, 0x00, 0x00, 0x00, 0xE7, 0xBA, 0xBF,        // length, then UTF-8
    };
    EXPECT_EQ(bytesOf(f.get()), expected);
}

TEST(UtiToolsTest, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // FF FF FF 7F reads as the length 2147483647, which must be refused by its size. The second
    // case promises five bytes and has two; the third ends after two of the four length bytes.
    const Case cases[] = {
        {"a length beyond the cap", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"a string shorter than its length", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"a length cut short", {0x05, 0x00}},
    };
    for (const Case& c : cases) {
        File f = scratch();
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f.get());
        std::rewind(f.get());
        CString s = L"kept";
        EXPECT_FALSE(UtiTools.X_FRead(s, f.get())) << c.what;
        EXPECT_EQ(s, L"kept") << c.what;
    }
    // A double cut short, an int cut short.
    File f = scratch();
    // Three bytes are too few for the eight of a double and for the four of an int. The rewind
    // between the reads clears the end-of-file state and lets the second one start at byte 0
    // again.
    std::fwrite("abc", 1, 3, f.get());
    std::rewind(f.get());
    double d = 1.0;
    EXPECT_FALSE(UtiTools.X_FRead(d, f.get()));
    std::rewind(f.get());
    int i = 1;
    EXPECT_FALSE(UtiTools.X_FRead(i, f.get()));
    EXPECT_EQ(i, 1);
}

TEST(UtiToolsTest, WritingRefusesWhatTheLayoutCannotHold) {
    File f = scratch();
    // The cast comes before the addition, so the sum is made as a long. It gives 2147483648, one
    // more than four signed bytes can hold.
    EXPECT_FALSE(UtiTools.X_FWrite(static_cast<long>(std::numeric_limits<int>::max()) + 1, f.get()));
    // The letter takes one byte in UTF-8, so this text is exactly one byte over the limit.
    EXPECT_FALSE(UtiTools.X_FWrite(CString(L'y', static_cast<int>(GUtiTools::kMaxStringBytes) + 1), f.get()));
    // A refused value must leave no bytes behind, not even a length, or whatever is written next
    // would be read from the wrong place.
    EXPECT_TRUE(bytesOf(f.get()).empty());
    EXPECT_FALSE(UtiTools.X_FWrite(1, nullptr));
    int v = 0;
    EXPECT_FALSE(UtiTools.X_FRead(v, nullptr));
}

// A file is replaced only by a complete new one: a writer that fails, or a
// folder that cannot take the temporary file, leaves the earlier file and
// no temporary behind.
TEST(UtiToolsTest, ReplacingKeepsTheEarlierFileUntilTheNewOneIsWritten) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder; the removal
    // clears what an earlier run with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("kor01-replace-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "values.kor";
    const CString path = CString(file.wstring().c_str());
    // The file is opened anew at each call, so the result shows what is on disk at that moment. A
    // missing file gives an empty string.
    auto contents = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The writer puts its text into the stream before it returns ok. The failing case has
    // therefore already written "three" when it reports failure, and that text must not reach the
    // real file.
    auto writes = [](const char* text, bool ok) {
        return [=](FILE* fp) { return std::fputs(text, fp) >= 0 && ok; };
    };
    struct Case {
        const char* what;
        CString path;
        std::function<bool(FILE*)> write;
        bool replaced;
        std::string after;
    };
    // The cases build on one another and must keep their order: the two that fail expect the "two"
    // left by the second case.
    const Case cases[] = {
        {"a new file", path, writes("one", true), true, "one"},
        {"a complete rewrite", path, writes("two", true), true, "two"},
        {"a writer that fails", path, writes("three", false), false, "two"},
        {"a folder that is not there", CString((dir / "none" / "values.kor").wstring().c_str()), writes("four", true),
         false, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UtiTools.X_FReplace(c.path, c.write), c.replaced);
        // contents() reads values.kor in the existing folder, also for the last case, whose own
        // path lies in a folder that was never created.
        EXPECT_EQ(contents(), c.after);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    fs::remove_all(dir);
}

}  // namespace
