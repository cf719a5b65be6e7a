// The script grammar at the input functions' prompts: points, relative
// points, numbers, keywords without case, Enter, Escape, comments, refused
// answers asked again, and acedInitGet's control bits.
#include "edtest.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <numbers>
#include <ostream>
#include <sstream>

namespace {

// One prompt and its answers: ask() runs the input call and writes what it
// returned into value.
struct PromptCase {
    const char* name;
    std::function<int(std::wstring& value)> ask;
    std::vector<std::wstring> answers;
    int rc;
    std::wstring value;  // compared when rc is RTNORM or RTKWORD
    int refused;         // answers refused before the one that was taken
};
// Shown by the test runner (and so by ctest) as the case's name.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

std::wstring pointText(const ads_point p) { return korEdFormatV(L"%g,%g,%g", p[0], p[1], p[2]); }

std::function<int(std::wstring&)> point(int flags = 0, const wchar_t* kw = nullptr, const double* base = nullptr) {
    return [=](std::wstring& v) {
        acedInitGet(flags, kw);
        ads_point p;
        const int rc = acedGetPoint(base, L"\nQ: ", p);
        if (rc == RTNORM) v = pointText(p);
        if (rc == RTKWORD) {
            wchar_t kwd[64];
            acedGetInput(kwd, 64);
            v = kwd;
        }
        return rc;
    };
}

std::function<int(std::wstring&)> kword(int flags, const wchar_t* kw) {
    return [=](std::wstring& v) {
        acedInitGet(flags, kw);
        wchar_t buf[64] = L"preset";
        const int rc = acedGetKword(L"\nQ: ", buf, 64);
        v = buf;
        return rc;
    };
}

std::function<int(std::wstring&)> integer(int flags = 0, const wchar_t* kw = nullptr) {
    return [=](std::wstring& v) {
        acedInitGet(flags, kw);
        int n = 0;
        const int rc = acedGetInt(L"\nQ: ", &n);
        if (rc == RTNORM) v = std::to_wstring(n);
        if (rc == RTKWORD) {
            wchar_t kwd[64];
            acedGetInput(kwd, 64);
            v = kwd;
        }
        return rc;
    };
}

std::function<int(std::wstring&)> real(int flags = 0) {
    return [=](std::wstring& v) {
        acedInitGet(flags, nullptr);
        double d = 0;
        const int rc = acedGetReal(L"\nQ: ", &d);
        v = korEdFormatV(L"%g", d);
        return rc;
    };
}

std::function<int(std::wstring&)> dist(const double* base, int flags = 0) {
    return [=](std::wstring& v) {
        acedInitGet(flags, nullptr);
        double d = 0;
        const int rc = acedGetDist(base, L"\nQ: ", &d);
        v = korEdFormatV(L"%g", d);
        return rc;
    };
}

std::function<int(std::wstring&)> angle() {
    return [=](std::wstring& v) {
        const double base[3] = {0, 0, 0};
        double a = 0;
        const int rc = acedGetAngle(base, L"\nQ: ", &a);
        v = korEdFormatV(L"%g", a * 180.0 / std::numbers::pi);
        return rc;
    };
}

std::function<int(std::wstring&)> text(int cronly) {
    return [=](std::wstring& v) {
        wchar_t buf[16];
        const int rc = acedGetString(cronly, L"\nQ: ", buf, 16);
        if (rc == RTNORM) v = buf;
        return rc;
    };
}

const double kOrigin[3] = {0, 0, 0};
const double kTen[3] = {10, 10, 0};

const PromptCase kCases[] = {
    {"point2d", point(), {L"3,4"}, RTNORM, L"3,4,0", 0},
    {"point3d", point(), {L"3,4,5"}, RTNORM, L"3,4,5", 0},
    {"pointSpaces", point(), {L"  -1.5 , 2e1 "}, RTNORM, L"-1.5,20,0", 0},
    {"relativeToLastPoint", point(), {L"@1,-2"}, RTNORM, L"11,8,0", 0},
    {"enterIsNone", point(), {L""}, RTNONE, L"", 0},
    {"enterRefusedWithNoNull", point(RSG_NONULL), {L"", L"1,1"}, RTNORM, L"1,1,0", 1},
    {"escape", point(), {L"*CANCEL*"}, RTCAN, L"", 0},
    {"escapeCaret", point(), {L"^c"}, RTCAN, L"", 0},
    {"commentSkipped", point(), {L"; a comment", L"1,2"}, RTNORM, L"1,2,0", 0},
    {"garbageAskedAgain", point(), {L"abc", L"1,2,3,4", L"1,2"}, RTNORM, L"1,2,0", 2},
    {"pointKeywordCapitals", point(0, L"Width LType eXit"), {L"lt"}, RTKWORD, L"LType", 0},
    {"pointKeywordInner", point(0, L"Width LType eXit"), {L"x"}, RTKWORD, L"eXit", 0},
    {"pointKeywordWhole", point(0, L"Width LType eXit"), {L"WIDTH"}, RTKWORD, L"Width", 0},
    {"pointKeywordTooShort", point(0, L"Width LType eXit"), {L"l", L"w"}, RTKWORD, L"Width", 1},
    {"pointKeywordUnderscore", point(0, L"Width LType eXit"), {L"_lt"}, RTKWORD, L"LType", 0},
    {"kwordNumeric", kword(0, L"12 78 t"), {L"78"}, RTNORM, L"78", 0},
    {"kwordNumericFirst", kword(0, L"12 78 t"), {L"12"}, RTNORM, L"12", 0},
    {"kwordLowerListUpperTyped", kword(0, L"x g y l w"), {L"G"}, RTNORM, L"g", 0},
    {"kwordUnknownAskedAgain", kword(0, L"12 78 t"), {L"13", L"T"}, RTNORM, L"t", 1},
    {"kwordEnterKeepsBuffer", kword(0, L"12 78 t"), {L""}, RTNONE, L"preset", 0},
    {"kwordEnterRefused", kword(RSG_NONULL, L"M N S E"), {L"", L"s"}, RTNORM, L"S", 1},
    {"kwordOther", kword(RSG_OTHER, L"A B"), {L"free text"}, RTNORM, L"free text", 0},
    {"int", integer(), {L"42"}, RTNORM, L"42", 0},
    {"intRefusesReal", integer(), {L"4.5", L"-4"}, RTNORM, L"-4", 1},
    {"intRange", integer(), {L"40000", L"32767"}, RTNORM, L"32767", 1},
    {"intNoZero", integer(RSG_NOZERO), {L"0", L"1"}, RTNORM, L"1", 1},
    {"intNoNegative", integer(RSG_NONEG), {L"-1", L"0"}, RTNORM, L"0", 1},
    {"intKeyword", integer(0, L"Auto"), {L"a"}, RTKWORD, L"Auto", 0},
    {"real", real(), {L"2.5"}, RTNORM, L"2.5", 0},
    {"realExponent", real(), {L"1e3"}, RTNORM, L"1000", 0},
    {"realNoNegative", real(RSG_NONEG | RSG_NOZERO), {L"-2", L"0", L"3"}, RTNORM, L"3", 2},
    {"distTyped", dist(nullptr), {L"7"}, RTNORM, L"7", 0},
    {"distFromBase", dist(kOrigin), {L"3,4"}, RTNORM, L"5", 0},
    {"distTwoPoints", dist(nullptr), {L"1,1", L"4,5"}, RTNORM, L"5", 0},
    {"distRelativeSecond", dist(kTen), {L"@0,2"}, RTNORM, L"2", 0},
    {"angleDegrees", angle(), {L"90"}, RTNORM, L"90", 0},
    {"angleFromPoint", angle(), {L"0,-1"}, RTNORM, L"270", 0},
    {"stringWholeLine", text(1), {L"hello world"}, RTNORM, L"hello world", 0},
    {"stringOneWord", text(0), {L"hello world", L"hi"}, RTNORM, L"hi", 1},
    {"stringTooLong", text(1), {L"a text of twenty chars", L"short"}, RTNORM, L"short", 1},
    {"stringEnterIsEmpty", text(1), {L""}, RTNORM, L"", 0},
    {"endOfInputCancels", point(), {}, RTCAN, L"", 0},
};

class PromptGrammar : public EdTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptGrammar, AnswersAsTheHostDoes) {
    const PromptCase& c = GetParam();
    int rc = -1;
    std::wstring value;
    probe([&] {
        const double last[3] = {10, 10, 0};
        resbuf rb;
        rb.restype = RT3DPOINT;
        std::copy(last, last + 3, rb.resval.rpoint);
        acedSetVar(L"LASTPOINT", &rb);
        rc = c.ask(value);
    });
    std::vector<std::wstring> lines{L"PROBE"};
    lines.insert(lines.end(), c.answers.begin(), c.answers.end());
    const KorHostRun r = run(lines);
    EXPECT_EQ(rc, c.rc) << r;
    if (c.rc == RTNORM || c.rc == RTKWORD || c.rc == RTNONE) {
        EXPECT_EQ(value, c.value) << r;
    }
    // Each refusal prints a message and asks again: the prompt shows once
    // more per refused answer, and the run reports the first refused line.
    size_t prompts = 0;
    for (size_t at = r.output.find(L"\nQ: "); at != std::wstring::npos; at = r.output.find(L"\nQ: ", at + 1)) ++prompts;
    EXPECT_EQ(prompts, static_cast<size_t>(1 + c.refused)) << r;
    EXPECT_EQ(r.ok(), c.refused == 0) << r;
    if (c.refused > 0) {
        EXPECT_EQ(r.status.line, 2) << r;
        EXPECT_NE(r.status.message.find(L"script line 2"), std::wstring::npos) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PromptGrammar, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// acedInitGet refuses lists it cannot set up and changes nothing; the
// command that then throws the host's error status fails, and the host
// goes on with the next line.
TEST_F(EdTest, RefusedInitGetAndThrownErrorStatusFailTheCommandOnly) {
    struct InitCase {
        int flags;
        const wchar_t* keywords;
        int rc;
    };
    const InitCase cases[] = {
        {0, L"x g y l w", RTNORM},    {0, L"12 78 t", RTNORM}, {0, L"A a", RTERROR},
        {0x4000, nullptr, RTERROR},    {0, L"Tab\tX\x01", RTERROR}, {RSG_NONULL | RSG_NOZERO | RSG_NONEG, L"", RTNORM},
    };
    for (const InitCase& c : cases) EXPECT_EQ(acedInitGet(c.flags, c.keywords), c.rc) << (c.keywords ? korEdToUtf8(c.keywords) : "");
    acedInitGet(0, nullptr);

    EventLog log;
    probe([] {
        if (acedInitGet(0, L"A a") != RTNORM) throw Acad::ErrorStatus(3);
    });
    const KorHostRun r = run({L"PROBE", L"LINE", L"0,0", L"5,0", L""});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"start PROBE", L"fail PROBE", L"start LINE", L"end LINE"})) << r;
    EXPECT_TRUE(r.contains(L"PROBE failed")) << r;
}

// acutPrintf: wide format strings with the host's conversions.
TEST(EdPrint, FormatsAsTheHostDoes) {
    struct { std::wstring got, want; } cases[] = {
        {korEdFormatV(L"%d|%5d|%-3d|", 42, -7, 1), L"42|   -7|1  |"},
        {korEdFormatV(L"%s/%ls/%hs", L"宽", L"wide", "narrow"), L"宽/wide/narrow"},
        {korEdFormatV(L"%f %.2f %g", 1.5, 2.0 / 3.0, 1e-5), L"1.500000 0.67 1e-05"},
        {korEdFormatV(L"%ld %lld %u %x %%", 1L << 40, -3LL, 7u, 255u), L"1099511627776 -3 7 ff %"},
        {korEdFormatV(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    KorOutputCapture outer;
    {
        KorOutputCapture inner;
        EXPECT_EQ(acutPrintf(L"\n%ls %d", L"电缆", 3), 5);
        EXPECT_EQ(inner.text(), L"\n电缆 3");
    }
    acutPrintf(L"after");
    EXPECT_EQ(outer.text(), L"after");
}

// System variables: the four the system uses, their types and refusals.
TEST_F(EdTest, SystemVariables) {
    resbuf rb;
    ASSERT_EQ(acedGetVar(L"osmode", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSHORT);
    rb.resval.rint = 0;
    EXPECT_EQ(acedSetVar(L"OSMODE", &rb), RTNORM);
    rb.resval.rint = 2;
    EXPECT_EQ(acedSetVar(L"CMDECHO", &rb), RTERROR);
    rb.resval.rint = 0;
    EXPECT_EQ(acedSetVar(L"PICKFIRST", &rb), RTNORM);
    ASSERT_EQ(acedGetVar(L"LASTPOINT", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RT3DPOINT);
    EXPECT_EQ(acedGetVar(L"NOSUCHVAR", &rb), RTERROR);
    rb.restype = RTSTR;
    EXPECT_EQ(acedSetVar(L"OSMODE", &rb), RTERROR);
    // A picked point becomes LASTPOINT, so @ answers follow the last pick.
    probe([] {
        ads_point p;
        acedGetPoint(nullptr, L"\nA: ", p);
        acedGetPoint(nullptr, L"\nB: ", p);
    });
    run({L"PROBE", L"5,5", L"@1,0"});
    ASSERT_EQ(acedGetVar(L"LASTPOINT", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rpoint[0], 6.0);
    EXPECT_EQ(rb.resval.rpoint[1], 5.0);
}

}  // namespace

namespace {

// The terminal: the same grammar, prompts shown as questions, answers not
// echoed (the terminal shows what was typed), and an unknown command or a
// refused answer asked again rather than ending the session.
TEST_F(EdTest, TerminalSessionKeepsGoing) {
    std::istringstream typed("NOSUCH\nLINE\nbad\n0,0\n5,5\n\n");
    std::streambuf* saved = std::cin.rdbuf(typed.rdbuf());
    KorTerminalInput terminal(true);
    KorRunStatus status;
    std::wstring output;
    {
        KorOutputCapture capture;
        status = korEdRun(terminal);
        output = capture.text();
    }
    std::cin.rdbuf(saved);
    EXPECT_FALSE(status.stopped);
    EXPECT_NE(output.find(L"Unknown command \"NOSUCH\"."), std::wstring::npos) << korEdToUtf8(output);
    EXPECT_NE(output.find(L"\nSpecify first point: \nRequires a point.\nSpecify first point: "), std::wstring::npos)
        << korEdToUtf8(output);
    EXPECT_EQ(output.find(L"0,0"), std::wstring::npos) << korEdToUtf8(output);
    EXPECT_EQ(output.find(L"terminal line"), std::wstring::npos) << korEdToUtf8(output);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
}

// acedEntSel picks the nearest entity under the pick box; a miss says so.
TEST_F(EdTest, EntSelPicksUnderThePoint) {
    const AcDbObjectId a = addLine(0, 0, 10, 0), b = addLine(0, 2, 10, 2);
    std::vector<std::pair<int, AcDbObjectId>> got;
    probe([&] {
        for (int i = 0; i < 4; ++i) {
            ads_name e = {0, 0};
            ads_point p;
            AcDbObjectId id;
            const int rc = acedEntSel(L"\nPick: ", e, p);
            if (rc == RTNORM) acdbGetObjectId(id, e);
            got.emplace_back(rc, id);
        }
    });
    const KorHostRun r = run({L"PROBE", L"5,0.5", L"5,1.8", L"50,50", L""});
    EXPECT_EQ(got, (std::vector<std::pair<int, AcDbObjectId>>{{RTNORM, a}, {RTNORM, b}, {RTERROR, {}}, {RTNONE, {}}})) << r;
    EXPECT_TRUE(r.contains(L"Nothing selected.")) << r;
}

// Temporary vectors live until a redraw or the next command.
TEST_F(EdTest, GrDrawVectorsUntilRedrawOrNextCommand) {
    probe([] {
        const double a[3] = {0, 0, 0}, b[3] = {5, 5, 0};
        acedGrDraw(a, b, 1, 0);
        acedGrDraw(b, a, 3, 1);
    });
    run({L"PROBE"});
    ASSERT_EQ(korEdGrVectors().size(), 2u);
    EXPECT_EQ(korEdGrVectors()[1].color, 3);
    EXPECT_TRUE(korEdGrVectors()[1].highlight);
    EXPECT_EQ(korEdGrVectors()[0].to, AcGePoint3d(5, 5, 0));
    run({L"ZOOM", L"E"});
    EXPECT_TRUE(korEdGrVectors().empty());
    run({L"PROBE"});
    const ads_name none = {0, 0};
    acedRedraw(none, 0);
    EXPECT_TRUE(korEdGrVectors().empty());
}

}  // namespace

namespace {

// The folders the maker's library asks for: as the host program set them,
// wide and without a trailing separator.
TEST_F(EdTest, HostFoldersWithoutTrailingSeparator) {
    EXPECT_EQ(korSystemDir(), korEdFromUtf8(systemDir().string()));
    EXPECT_EQ(korLibraryDir(), korEdFromUtf8(libraryDir().string()));
    const std::pair<std::string, std::wstring> cases[] = {
        {"/data/korcad/system/", L"/data/korcad/system"}, {"/data/系统//", L"/data/系统"}, {"/", L"/"}, {"", L""}};
    for (const auto& [set, want] : cases) {
        korEdSetHostFolders(set, set);
        EXPECT_EQ(korSystemDir(), want) << set;
        EXPECT_EQ(korLibraryDir(), want) << set;
    }
}

}  // namespace

namespace {

// Script files: UTF-8 with or without a byte-order mark, LF or CRLF line
// ends, a last line without its end; a line that is not UTF-8 is refused
// with its line number and the run goes on.
TEST_F(EdTest, ScriptFileLines) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int badLine;
    };
    const Case cases[] = {
        {"plain", "LINE\n0,0\n1,1\n\n", true, 0},
        {"bomAndCrlf", "\xEF\xBB\xBFLINE\r\n0,0\r\n1,1\r\n\r\n", true, 0},
        {"noFinalLineEnd", "LINE\n0,0\n1,1\n", true, 0},
        {"badUtf8", "LINE\n0,0\n\xC3\x28\n1,1\n\n", false, 3},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = tempDir() / (std::string(c.name) + ".scr");
        std::ofstream(path, std::ios::binary) << c.bytes;
        KorScriptFileInput script(path.string());
        ASSERT_TRUE(script.open(nullptr));
        const AcDbObjectId before = [] {
            ads_name e;
            AcDbObjectId id;
            if (acdbEntLast(e) == RTNORM) acdbGetObjectId(id, e);
            return id;
        }();
        KorRunStatus status;
        {
            KorOutputCapture quiet;
            status = korEdRun(script);
        }
        EXPECT_EQ(status.ok, c.ok) << c.name;
        EXPECT_EQ(status.line, c.badLine) << c.name;
        if (!c.ok) {
            EXPECT_NE(status.message.find(L"not valid UTF-8"), std::wstring::npos) << c.name;
        }
        ads_name last;
        AcDbObjectId now;
        ASSERT_EQ(acdbEntLast(last), RTNORM) << c.name;
        acdbGetObjectId(now, last);
        EXPECT_NE(now, before) << c.name << ": the line was not drawn";
    }
    KorScriptFileInput missing((tempDir() / "none.scr").string());
    std::wstring why;
    EXPECT_FALSE(missing.open(&why));
    EXPECT_NE(why.find(L"Cannot open the script file"), std::wstring::npos);
}

}  // namespace
