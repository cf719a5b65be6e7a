// Tests of the MFC core stand-in: CString formatting, trimming, searching
// and conversions, the run-time class records, and the arrays.
#include "host/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns a wide string into narrow text, so that a failed check can print it in a readable form.
std::string utf8(const CString& s) { return s.toUtf8(); }

}  // namespace

TEST(MfcString, FormatFollowsTheWideRules) {
    // The strings are formatted while the table is being built, so a row holds a finished result
    // and the loop only compares.
    struct Case {
        const char* name;
        CString got;
        const wchar_t* want;
    };
    // The arguments are taken by value so that string literals decay to plain pointers, the form a
    // printf-style variable argument list needs.
    auto fmt = [](const wchar_t* f, auto... args) {
        CString s;
        s.Format(f, args...);
        return s;
    };
    // Two of the rounding results look odd but are right: 2.25 is exact in binary, so %.1f meets a
    // tie and goes to the even digit, 2.2, while the double nearest to 0.0005 lies just above it
    // and rounds away to 0.001.
    const Case cases[] = {
        {"%d", fmt(L"成功设置%d个器件和%d条线的楼层", 3, -12), L"成功设置3个器件和-12条线的楼层"},
        {"%s is wide", fmt(L"[%s]", L"宋体"), L"[宋体]"},
        {"%ls is wide", fmt(L"[%ls|%5ls]", L"线", L"ab"), L"[线|   ab]"},
        {"%S is narrow UTF-8", fmt(L"%S/%hs", "澜图", "x"), L"澜图/x"},
        {"%f", fmt(L"%f %.1f %.3f", 1.5, 2.25, -0.0005), L"1.500000 2.2 -0.001"},
        {"%g", fmt(L"%.15g", 0.1), L"0.1"},
        {"%I64d", fmt(L"%I64d", static_cast<long long>(1) << 40), L"1099511627776"},
        {"%c %%", fmt(L"%c%% %-3d|", L'量', 7), L"量% 7  |"},
        {"%x %u", fmt(L"%04x %u", 255u, 4000000000u), L"00ff 4000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, CString(c.want)) << c.name << ": " << utf8(c.got);

    CString more = L"a";
    more.AppendFormat(L"%d%s", 1, L"b");
    EXPECT_EQ(more, L"a1b");
    // A text far longer than any first guess of the buffer comes out whole.
    const std::wstring longText(5000, L'长');
    // The length is the 5000 characters and the two brackets.
    EXPECT_EQ(fmt(L"<%s>", longText.c_str()).GetLength(), 5002);
}

TEST(MfcString, TrimMidFindReplaceCompare) {
    CString s = L" \t 线缆 长度 \r\n";
    // Trimming changes the string it is called on, so each check works on a copy and s keeps its
    // blanks for the next one.
    EXPECT_EQ(CString(s).Trim(), L"线缆 长度");
    EXPECT_EQ(CString(s).TrimLeft(), L"线缆 长度 \r\n");
    EXPECT_EQ(CString(s).TrimRight(), L" \t 线缆 长度");
    EXPECT_EQ(CString(L"xx12xx").Trim(L'x'), L"12");
    // The argument is a set of characters to strip from the end. Stripping stops at the 5, so the
    // zero before the point stays.
    EXPECT_EQ(CString(L"0.500").TrimRight(L"0"), L"0.5");

    const CString t = L"GSM:CDMA:WLAN";
    // A negative start counts as 0 without shortening the count: (-2, 3) gives three characters,
    // GSM. A count past the end is cut, and a start past the end or a negative count gives an
    // empty string.
    struct Mid {
        int first, count;
        const wchar_t* want;
    } mids[] = {{0, 3, L"GSM"}, {4, 4, L"CDMA"}, {9, 100, L"WLAN"}, {-2, 3, L"GSM"}, {20, 2, L""}, {3, -1, L""}};
    for (const auto& m : mids) EXPECT_EQ(t.Mid(m.first, m.count), m.want) << m.first << "," << m.count;
    EXPECT_EQ(t.Mid(9), L"WLAN");
    EXPECT_EQ(t.Left(3), L"GSM");
    EXPECT_EQ(t.Right(4), L"WLAN");
    EXPECT_EQ(t.Left(-1), L"");
    EXPECT_EQ(t.Right(99), t);

    EXPECT_EQ(t.Find(L':'), 3);
    // The start index limits the search, but the result still counts from the beginning of the
    // string: the second colon is at 8.
    EXPECT_EQ(t.Find(L':', 4), 8);
    EXPECT_EQ(t.Find(L"WLAN"), 9);
    EXPECT_EQ(t.Find(L"PHS"), -1);
    EXPECT_EQ(t.Find(L':', 99), -1);
    EXPECT_EQ(t.ReverseFind(L':'), 8);

    CString r = L"a\\b\\c";
    EXPECT_EQ(r.Replace(L"\\", L"/"), 2);
    EXPECT_EQ(r, L"a/b/c");
    EXPECT_EQ(r.Replace(L'/', L'-'), 2);
    EXPECT_EQ(r, L"a-b-c");
    EXPECT_EQ(r.Replace(L"-", L""), 2);
    EXPECT_EQ(r, L"abc");
    // An empty search text matches nothing, so the count is 0 and the string is left alone.
    EXPECT_EQ(r.Replace(L"", L"x"), 0);

    EXPECT_EQ(CString(L"MFCGridCtrl").CompareNoCase(L"mfcgridctrl"), 0);
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_GT(CString(L"b").CompareNoCase(L"A"), 0);
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ(CString(L"宋体").GetLength(), 2);
}

TEST(MfcString, Utf8AndNumbers) {
    const CString chinese = "澜图维室内覆盖设计系统 V6.0";  // narrow text is UTF-8
    EXPECT_EQ(chinese, L"澜图维室内覆盖设计系统 V6.0");
    EXPECT_EQ(chinese.toUtf8(), "澜图维室内覆盖设计系统 V6.0");
    // A lone FF byte cannot occur in UTF-8, so it is turned into the replacement character U+FFFD.
    EXPECT_EQ(CString("\xFF").GetAt(0), L'\xFFFD');
    // Parsing skips leading blanks and stops at the first character that is no digit; with no
    // digits at all the result is 0.
    EXPECT_EQ(_wtoi(CString(L" 42x")), 42);
    EXPECT_EQ(_wtoi(CString(L"abc")), 0);
    EXPECT_DOUBLE_EQ(_wtof(CString(L"-2.5e1")), -25.0);
    CString n;
    n.Format(L"%d", _wtoi(L"-7"));
    EXPECT_EQ(n, L"-7");

    CString buffer;
    // GetBuffer(8) gives room for eight characters and the terminator, hence the 9 in the copy.
    // The text is written behind the string's back, so ReleaseBuffer must follow to take the new
    // length from the terminator.
    wchar_t* p = buffer.GetBuffer(8);
    wcscpy_s(p, 9, L"半截");
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer, L"半截");
    wchar_t small[4];
    // The text needs nine places and the array has four. The copy reports an error and leaves an
    // empty string, not a cut one.
    EXPECT_NE(wcscpy_s(small, L"too long"), 0);
    EXPECT_EQ(small[0], 0);
}

namespace {

class CTestBase : public CObject {
    DECLARE_DYNAMIC(CTestBase)
};
// The base uses the DYNAMIC macros and this class the DYNCREATE ones, so only this one can be made
// from its run-time class record.
class CTestDerived : public CTestBase {
    DECLARE_DYNCREATE(CTestDerived)
};
IMPLEMENT_DYNAMIC(CTestBase, CObject)
IMPLEMENT_DYNCREATE(CTestDerived, CTestBase)

}  // namespace

TEST(MfcRuntimeClass, NamesBasesAndKinds) {
    CTestDerived derived;
    const CObject& object = derived;
    EXPECT_STREQ(object.GetRuntimeClass()->m_lpszClassName, "CTestDerived");
    // FFFF is the schema number of a class that was not declared for serialization.
    EXPECT_EQ(object.GetRuntimeClass()->m_wSchema, 0xFFFFu);
    EXPECT_EQ(object.GetRuntimeClass()->GetBaseClass(), RUNTIME_CLASS(CTestBase));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CTestBase)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CWnd)));

    // CreateObject hands back a heap object that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestDerived)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestDerived)));
    EXPECT_EQ(RUNTIME_CLASS(CTestBase)->CreateObject(), nullptr);  // not creatable

    // The window classes of the layer answer with their own names.
    CComboBox combo;
    EXPECT_STREQ(combo.GetRuntimeClass()->m_lpszClassName, "CComboBox");
    EXPECT_TRUE(combo.IsKindOf(RUNTIME_CLASS(CWnd)));
    // This asks the class records themselves and needs no dialog object.
    EXPECT_TRUE(RUNTIME_CLASS(CDialog)->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
}

TEST(MfcArray, GrowsInsertsAndRemoves) {
    CStringArray names;
    EXPECT_EQ(names.Add(L"GSM"), 0);
    EXPECT_EQ(names.Add(CString(L"WLAN")), 1);
    names.InsertAt(1, L"CDMA");
    // The array holds GSM, CDMA, WLAN at this point. Setting index 4 grows it to five entries and
    // leaves index 3 as an empty string.
    names.SetAtGrow(4, L"PHS");
    ASSERT_EQ(names.GetSize(), 5);
    EXPECT_EQ(names[1], L"CDMA");
    EXPECT_TRUE(names[3].IsEmpty());
    // Removing the empty entry moves PHS from index 4 down to 3.
    names.RemoveAt(3);
    names.RemoveAt(10);  // past the end: nothing
    EXPECT_EQ(names.GetUpperBound(), 3);
    EXPECT_EQ(names[3], L"PHS");
    CArray<double, double> levels;
    levels.SetSize(3);
    levels[2] = -70.5;
    EXPECT_EQ(levels.GetData()[2], -70.5);
    levels.RemoveAll();
    EXPECT_TRUE(levels.IsEmpty());
}
