// The settings file and its key table: the 402 entries in their order, the
// round trip over every key, and files that are old, damaged or written by
// hand in another order.
#include "kor02/settings/designoptions.h"

#include "kor01/utitools.h"

#include "host/ed/edget.h"
#include "host/ed/edprint.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The key table as the settings file knows it, written out from the lists
// of stems and network suffixes.
std::vector<std::wstring> expectedKeys() {
    // Entries 6 and 7, the two text colours, come again as entries 19 and 20. The settings file
    // has them twice, so dropping the repeats here would shift each later entry and break the
    // comparison by position.
    std::vector<std::wstring> keys = {
        L"&m_dPBlockScale",  L"&m_dSBlockScale",  L"&m_nSysMode",       L"&m_dXx",
        L"&m_dYy",           L"&m_nTypeTextColor", L"&m_nCodeTextColor", L"&m_nGSMColor",
        L"&m_nTDSCDMAColor", L"&m_nWCDMAColor",   L"&m_nCDMA2000Color", L"&m_nCDMAColor",
        L"&m_nPHSColor",     L"&m_nDCSColor",     L"&m_nWLANColor",     L"&m_dDpDimTextH",
        L"&m_dTypeTextH",    L"&m_dCodeTextH",    L"&m_nTypeTextColor", L"&m_nCodeTextColor",
        L"&m_nNoteDimStrMode"};
    // The property is the outer loop, so the six widths come first, then the six colours, then the
    // six linetypes: 18 keys.
    for (const wchar_t* what : {L"Width", L"Color", L"Type"})
        for (const wchar_t* stem : {L"l12", L"l78", L"lTiao", L"lXL", L"lWQ", L"l8D"})
            keys.push_back(L"&m_" + std::wstring(stem) + L"Line" + what);
    for (const wchar_t* k : {L"&m_nCodeOrderMode", L"&m_isCodeOrderFloor", L"&m_isCodeOrderStatus"}) keys.push_back(k);
    // The stems of the loss keys: 9 splitters, 24 couplers, 6 cables and 6 combiners or dividers,
    // 45 together.
    std::vector<std::wstring> stems;
    for (const wchar_t* n : {L"2", L"3", L"4"})
        for (const wchar_t* c : {L"q", L"w", L"d"}) stems.push_back(std::wstring(n) + L"gf_" + c);
    for (const wchar_t* db : {L"5", L"6", L"7", L"10", L"15", L"20", L"30", L"40"})
        for (const wchar_t* c : {L"q", L"w", L"d"}) stems.push_back(std::wstring(db) + L"oh_" + c);
    // The cables stand in another order here than in the line keys above: 8D comes before XL and
    // WQ, not after them.
    for (const wchar_t* s : {L"l12", L"l78", L"lTiao", L"l8D", L"lXL", L"lWQ"}) stems.push_back(s);
    for (const wchar_t* s : {L"2hl", L"3hl", L"4hl", L"2fl", L"3fl", L"4fl"}) stems.push_back(s);
    // 45 stems with 8 networks give 360 keys. With the 21 + 18 + 3 keys before them that makes
    // 402.
    for (const std::wstring& stem : stems)
        for (const wchar_t* slot : {L"gsm", L"cdma", L"td_scdma", L"wcdma", L"cdma2000", L"wlan", L"dcs", L"phs"})
            keys.push_back(L"&m_" + stem + L"_" + slot);
    return keys;
}

class OptionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("kor-optionfile-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "option.kor";
    }
    void TearDown() override {
        // The host folders are set through a free function and not held by the fixture, so a test
        // that sets them must not hand them on to the next.
        korEdSetHostFolders({}, {});
        // With an error code remove_all reports a failure instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    CString path() const { return CString(m_path.string().c_str()); }

    // Sets every member of the key table to a value of its own.
    static void changeEveryKeyedMember(CDesignOptions& o) {
        // The table holds the addresses of o's own members, so writing through them changes o
        // itself. A member listed twice keeps the later value: the type text colour gets 1006 at
        // entry 6 and then 1019 at entry 19.
        OptionTable table;
        o.BuildOptionTable(table);
        int i = 0;
        for (const auto& e : table) {
            ++i;
            switch (e->kind) {
            case kOptionInt: *static_cast<int*>(e->address) = 1000 + i; break;
            // An eighth is exact in binary and fits the six decimals of to_wstring, so comparing
            // the values as text loses nothing.
            case kOptionDouble: *static_cast<double*>(e->address) = i + 0.125; break;
            default: *static_cast<CString*>(e->address) = CString(L"线型") + CString(std::to_wstring(i)); break;
            }
        }
    }
    // The values of the key table, as text, entry by entry.
    static std::vector<std::wstring> keyedValues(CDesignOptions& o) {
        // Built anew on each call, because the value fields read below are filled when the table
        // is built.
        OptionTable table;
        o.BuildOptionTable(table);
        std::vector<std::wstring> values;
        for (const auto& e : table) {
            switch (e->kind) {
            case kOptionInt: values.push_back(std::to_wstring(e->intValue)); break;
            case kOptionDouble: values.push_back(std::to_wstring(e->doubleValue)); break;
            default: values.push_back(e->stringValue.str()); break;
            }
        }
        return values;
    }

    struct Entry {
        // The kind decides which one of the values is written. A double entry therefore passes 0
        // in the int place first, as in {key, kOptionDouble, 0, 5.0}.
        Entry(std::wstring k, int kd, int iv = 0, double dv = 0.0, std::wstring sv = {})
            : key(std::move(k)), kind(kd), i(iv), d(dv), s(std::move(sv)) {}
        std::wstring key;
        int kind;
        int i;
        double d;
        std::wstring s;
    };
    // Writes a settings file by hand.
    void writeFile(long version, int count, const std::vector<Entry>& entries) const {
        FILE* fp = _wfopen(path(), L"wb");
        ASSERT_NE(fp, nullptr);
        // The layout is version, count, then key, kind and value for each entry. The count is
        // written as given and may disagree with the entries, which the tests of damaged files
        // rely on.
        UtiTools.X_FWrite(version, fp);
        UtiTools.X_FWrite(count, fp);
        for (const Entry& e : entries) {
            UtiTools.X_FWrite(CString(e.key), fp);
            UtiTools.X_FWrite(e.kind, fp);
            // A kind that is none of the three gets no value bytes, so after a kind of 7 the next
            // key follows directly.
            if (e.kind == kOptionInt) UtiTools.X_FWrite(e.i, fp);
            if (e.kind == kOptionDouble) UtiTools.X_FWrite(e.d, fp);
            if (e.kind == kOptionString) UtiTools.X_FWrite(CString(e.s), fp);
        }
        std::fclose(fp);
    }
    // For files with a sound header: the current version and a count that matches the entries.
    void writeEntries(const std::vector<Entry>& entries) const {
        writeFile(kOptionFileVersion, static_cast<int>(entries.size()), entries);
    }

    fs::path m_dir, m_path;
};

TEST_F(OptionFileTest, KeyTableHasItsEntriesInOrder) {
    CDesignOptions o;
    OptionTable table;
    o.BuildOptionTable(table);
    const std::vector<std::wstring> expected = expectedKeys();
    ASSERT_EQ(table.size(), 402u);
    ASSERT_EQ(expected.size(), 402u);
    std::set<std::wstring> distinct;
    int kinds[3] = {0, 0, 0};
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i]->key.str(), expected[i]) << "entry " << i + 1;
        distinct.insert(table[i]->key.str());
        // These two must stop the test before the kind is used as an index into the three
        // counters.
        ASSERT_GE(table[i]->kind, 0);
        ASSERT_LE(table[i]->kind, 2);
        ++kinds[table[i]->kind];
    }
    // Two fewer than the entries, since two keys occur twice.
    EXPECT_EQ(distinct.size(), 400u);
    // 14 single settings, 6 widths, 6 colours and 3 numbering settings.
    EXPECT_EQ(kinds[kOptionInt], 29);
    // 360 losses and 7 single scales, spacings and text heights.
    EXPECT_EQ(kinds[kOptionDouble], 367);
    EXPECT_EQ(kinds[kOptionString], 6);
    // Both occurrences of a doubled key point to the same member, not to copies of it.
    EXPECT_EQ(table[5]->address, table[18]->address);
    EXPECT_EQ(table[6]->address, table[19]->address);
    EXPECT_EQ(table[2]->kind, kOptionInt);
    EXPECT_EQ(table[3]->address, &o.m_dXx);
    EXPECT_EQ(table[3]->doubleValue, 6000.0);
}

TEST_F(OptionFileTest, RoundTripRestoresEveryKeyedMember) {
    CDesignOptions written;
    changeEveryKeyedMember(written);
    // WriteFile returns 0 here and also when it fails, as AFailedWriteKeepsTheEarlierFile shows,
    // so only reading the file back proves that it was written.
    EXPECT_EQ(written.WriteFile(path()), 0);
    CDesignOptions read;
    EXPECT_EQ(read.ReadFile(path()), 1);
    const std::vector<std::wstring> want = keyedValues(written), got = keyedValues(read);
    ASSERT_EQ(got.size(), 402u);
    const std::vector<std::wstring> keys = expectedKeys();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << korToUtf8(keys[i]);
    // Members outside the key table start from their defaults.
    EXPECT_EQ(read.m_nGSMFreq, 900);
    EXPECT_EQ(read.m_strLineNames[3], L"8D线");
    EXPECT_EQ(read.m_str2gf_q, L"二功分(腔体)");
    // The temporary file of the write must be gone once the write has succeeded.
    EXPECT_FALSE(fs::exists(m_dir / "option.kor.tmp"));
}

// A file that cannot be read changes nothing; one that opened is kept as
// option.kor.bad (replacing the one an earlier case left), which the user
// is told once, with what is wrong, so that the defaults saved later do
// not destroy it.
TEST_F(OptionFileTest, FilesThatChangeNothing) {
    CDesignOptions source;
    changeEveryKeyedMember(source);
    source.WriteFile(path());
    // Taken while the file is whole; the truncated case cuts it to half of this size.
    const auto complete = fs::file_size(m_path);
    const CDesignOptions defaults;
    const struct {
        const char* what;
        std::function<void()> make;
        std::wstring reported;  // empty: nothing kept, nothing said
    } cases[] = {
        {"missing", [&] { fs::remove(m_path); }, L""},
        {"version 1000", [&] { writeFile(1000, 1, {{L"&m_dXx", kOptionDouble, 0, 5.0}}); }, L"(版本号为 1000，不是 1001)"},
        {"truncated", [&] { fs::resize_file(m_path, complete / 2); }, L"项 (共 402 项)处中断"},
        {"cut inside the header", [&] { fs::resize_file(m_path, 6); }, L"(文件不完整，没有条目数)"},
        {"huge count", [&] { writeFile(kOptionFileVersion, 0x7fffffff, {{L"&m_dXx", kOptionDouble, 0, 5.0}}); },
         L"(条目数 2147483647 不合理)"},
        {"count beyond its entries", [&] { writeFile(kOptionFileVersion, 3, {{L"&m_dXx", kOptionDouble, 0, 5.0}}); },
         L"(文件在第 2 项 (共 3 项)处中断)"},
        {"negative count", [&] { writeFile(kOptionFileVersion, -1, {{L"&m_dXx", kOptionDouble, 0, 5.0}}); },
         L"(条目数 -1 不合理)"},
        {"unknown kind", [&] {
             // The first entry is sound and would set 5.0. The defaults are still expected, so a
             // read must not apply entries before the whole file has proved readable.
             writeEntries({{L"&m_dXx", kOptionDouble, 0, 5.0}, {L"&m_dYy", 7}, {L"&m_nSysMode", kOptionInt, 1}});
         }, L"(第 2 项 (共 3 项)的值类型 7 未知)"},
    };
    const fs::path kept = m_dir / "option.kor.bad";
    auto bytesOf = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a complete file, since the read of the case before has moved its
        // file away.
        source.WriteFile(path());
        c.make();
        // Read before ReadFile, which renames the file.
        const std::string damaged = bytesOf(m_path);
        CDesignOptions o;
        KorOutputCapture printed;
        EXPECT_EQ(o.ReadFile(path()), 0);
        EXPECT_EQ(keyedValues(o), keyedValues(const_cast<CDesignOptions&>(defaults)));
        if (c.reported.empty()) {
            EXPECT_EQ(printed.text(), L"");
            continue;
        }
        EXPECT_FALSE(fs::exists(m_path));
        EXPECT_EQ(bytesOf(kept), damaged);
        const std::wstring message = L"\n设置文件 " + m_path.wstring() + L" 无法读取 ";
        // Position 0 means that the output begins with the message. The next check finds the last
        // line break there too, so nothing follows on a second line.
        EXPECT_EQ(printed.text().find(message), 0u) << korEdToUtf8(printed.text());
        EXPECT_EQ(printed.text().rfind(L"\n"), 0u) << "said once: " << korEdToUtf8(printed.text());
        EXPECT_TRUE(printed.contains(c.reported)) << korEdToUtf8(printed.text());
        EXPECT_TRUE(printed.contains(L"已另存为 " + kept.wstring() + L"；本次使用默认设置。"))
            << korEdToUtf8(printed.text());
    }
}

// Where the damaged file cannot be kept the user is told so.
TEST_F(OptionFileTest, ADamagedFileThatCannotBeKeptIsReported) {
    writeFile(1000, 0, {});
    // A folder that is not empty holds the name, so the damaged file can neither be renamed to it
    // nor replace it.
    fs::create_directories(m_dir / "option.kor.bad" / "in the way");
    CDesignOptions o;
    KorOutputCapture printed;
    EXPECT_EQ(o.ReadFile(path()), 0);
    EXPECT_TRUE(printed.contains(L"也无法另存为")) << korEdToUtf8(printed.text());
    EXPECT_TRUE(fs::exists(m_path));
}

// The results fit a table whose entries are each filled once. For the doubled colour key the
// values 1 and 2 take its two places, both the same member, and 3 finds none left, so 2 stays. An
// entry of the wrong kind uses up no place.
TEST_F(OptionFileTest, EntriesInAnyOrderAndRepeatedKeys) {
    const struct {
        const char* what;
        std::vector<Entry> entries;
        // The values expected after the read. Where no entry applies they are the defaults 6000,
        // 255, 0 and 1000.
        double xx;
        int typeColor;
        int sysMode;
        double yy;
    } cases[] = {
        {"reverse order", {{L"&m_dYy", kOptionDouble, 0, 2.5}, {L"&m_nSysMode", kOptionInt, 1}, {L"&m_dXx", kOptionDouble, 0, 3.5}},
         3.5, 255, 1, 2.5},
        {"a key twice: the first wins", {{L"&m_dXx", kOptionDouble, 0, 10.0}, {L"&m_dXx", kOptionDouble, 0, 20.0}},
         10.0, 255, 0, 1000.0},
        {"a doubled key three times: the second wins",
         {{L"&m_nTypeTextColor", kOptionInt, 1}, {L"&m_nTypeTextColor", kOptionInt, 2}, {L"&m_nTypeTextColor", kOptionInt, 3}},
         6000.0, 2, 0, 1000.0},
        {"an unknown key between two known ones",
         {{L"&m_dXx", kOptionDouble, 0, 7.0}, {L"&m_dZz", kOptionDouble, 0, 8.0}, {L"&m_dYy", kOptionDouble, 0, 9.0}},
         7.0, 255, 0, 9.0},
        {"letter case matters", {{L"&m_dxx", kOptionDouble, 0, 7.0}, {L"&M_dXx", kOptionDouble, 0, 7.0}}, 6000.0, 255, 0, 1000.0},
        {"a kind that differs from the key's is skipped",
         {{L"&m_dXx", kOptionInt, 5}, {L"&m_nSysMode", kOptionDouble, 0, 1.0}, {L"&m_dYy", kOptionDouble, 0, 4.0}},
         6000.0, 255, 0, 4.0},
        {"a key skipped for its kind is applied later",
         {{L"&m_dXx", kOptionString, 0, 0.0, L"x"}, {L"&m_dXx", kOptionDouble, 0, 11.0}}, 11.0, 255, 0, 1000.0},
        {"no entries", {}, 6000.0, 255, 0, 1000.0},
    };
    for (const auto& c : cases) {
        writeEntries(c.entries);
        // A new object for each case, so that a value read in one cannot pass for a result of the
        // next.
        CDesignOptions o;
        // Skipped entries and an empty list still count as a successful read.
        EXPECT_EQ(o.ReadFile(path()), 1) << c.what;
        EXPECT_EQ(o.m_dXx, c.xx) << c.what;
        EXPECT_EQ(o.m_nTypeTextColor, c.typeColor) << c.what;
        EXPECT_EQ(o.m_nSysMode, c.sysMode) << c.what;
        EXPECT_EQ(o.m_dYy, c.yy) << c.what;
        // No case names this key, so the neighbouring doubled key must not touch it.
        EXPECT_EQ(o.m_nCodeTextColor, 255) << c.what;
    }
}

TEST_F(OptionFileTest, AFailedWriteKeepsTheEarlierFile) {
    CDesignOptions first;
    first.m_dXx = 123.0;
    first.WriteFile(path());
    const auto before = fs::file_size(m_path);
    // The temporary file cannot be made: a folder stands in its place.
    fs::create_directory(m_dir / "option.kor.tmp");
    CDesignOptions second;
    second.m_dXx = 456.0;
    // The longer name would change the file size if the write went through; 456.0 in place of
    // 123.0 would not.
    second.m_l12LineType = L"A much longer linetype name than before";
    EXPECT_EQ(second.WriteFile(path()), 0);
    EXPECT_EQ(fs::file_size(m_path), before);
    CDesignOptions read;
    EXPECT_EQ(read.ReadFile(path()), 1);
    EXPECT_EQ(read.m_dXx, 123.0);
}

TEST_F(OptionFileTest, SaveAndLoadUseTheSystemFolder) {
    korEdSetHostFolders(m_dir.string() + "/", (m_dir / "library").string());
    EXPECT_EQ(korPlatformPath(CDesignOptions::SettingsPath().str()), m_path.string());
    CDesignOptions o;
    o.m_nSysMode = 1;
    // The return value does not tell whether a file was made, so the next line looks for it.
    EXPECT_EQ(o.Save(), 0);
    ASSERT_TRUE(fs::exists(m_path));
    CDesignOptions read;
    EXPECT_EQ(read.Load(), 1);
    EXPECT_EQ(read.m_nSysMode, 1);
}

TEST_F(OptionFileTest, NoSystemFolderWritesAndReadsNothing) {
    korEdSetHostFolders({}, {});
    // The variable can supply a system folder even when the host has set none, and then there is
    // nothing to test here.
    if (std::getenv("KOR_SYSTEM_DIR")) GTEST_SKIP() << "KOR_SYSTEM_DIR names a system folder";
    EXPECT_TRUE(CDesignOptions::SettingsPath().IsEmpty());
    CDesignOptions o;
    EXPECT_EQ(o.Save(), 0);
    EXPECT_EQ(o.Load(), 0);
    // An empty folder joined with the file name would lead to the root directory.
    EXPECT_FALSE(fs::exists("/option.kor"));
}

}  // namespace
