// Selection: the modes of acedSSGet with filters, the prompted selection of
// the script language, the previous and pick-first sets, and the set
// functions.
#include "edtest.h"

#include <optional>
#include <ostream>

namespace {

struct Pt {
    double x, y;
};

// A small plan: two walls and a cable line, two circles, a long line on top.
class SelectionTest : public EdTest {
protected:
    void SetUp() override {
        EdTest::SetUp();
        // The position in this list is the number the tables expect, so a new entity belongs at
        // the end. Adding one still changes the rows that select everything or the last entity.
        ids = {addLine(0, 0, 10, 0, L"WALL"), addLine(20, 0, 30, 0, L"CABLE"), addCircle(50, 50, 5),
               addCircle(5, 5, 2, L"CABLE"), addLine(0, 100, 100, 100, L"wall2")};
        // The cable line and the small circle carry KORAPP data, one entity of each type, so a
        // filter on type and application together leaves exactly one of them.
        tag(ids[1], L"KORAPP");
        tag(ids[3], L"KORAPP");
    }
    // Indices of the set's entities in ids, in the set's order; frees it.
    std::vector<int> members(const ads_name ss) {
        std::vector<int> out;
        long n = 0;
        // A failed call leaves n at 0, so the loop is skipped and the result is empty.
        EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
        for (long i = 0; i < n; ++i) {
            ads_name e;
            AcDbObjectId id;
            EXPECT_EQ(acedSSName(ss, i, e), RTNORM);
            acdbGetObjectId(id, e);
            // An entity that is not in ids gives ids.size(), here 5, an index no expected list
            // contains, so a stray entity shows up as a mismatch.
            out.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()));
        }
        // Every caller hands its set over. After this call the name must not be used again, as the
        // refused second acedSSFree in SetFunctions shows.
        acedSSFree(ss);
        return out;
    }
    std::vector<AcDbObjectId> ids;
};

struct SelectCase {
    const char* name;
    const wchar_t* mode;
    // An absent corner reaches acedSSGet as a null pointer, not as 0,0. With a null mode that
    // makes the difference between a pick at a point and a prompted selection.
    std::optional<Pt> p1, p2;
    std::function<resbuf*()> filter;
    std::vector<std::wstring> answers;  // for the prompted selection
    int rc;
    std::vector<int> expected;
};
// Shown by the test runner (and so by ctest) as the case's name.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

resbuf* noFilter() { return nullptr; }
// Returns a function that builds the list, not the list itself. Each call makes a new one inside
// the running test, and the caller releases it. The lambda keeps only the pointer, so the text
// must outlive it, as a literal does.
std::function<resbuf*()> types(const wchar_t* t) { return [=] { return acutBuildList(RTDXF0, t, 0); }; }
std::function<resbuf*()> layers(const wchar_t* l) { return [=] { return acutBuildList(8, l, 0); }; }
// The -3 opens the extended data part of the filter and 1001 names the application; the closing 0
// ends the argument list.
std::function<resbuf*()> app(const wchar_t* a) { return [=] { return acutBuildList(-3, 1001, a, 0); }; }

// Expected lists follow the order of adding. In promptWindowKeepsEarlierPlaces the picks give 3
// and 2, then the crossing box touches 0, 1 and 3; 3 keeps its first place, so the result is 3, 2,
// 0, 1. Removing an entity gives up its place: after R and A at 5,0 the wall line comes last. In
// lastFiltered the newest entity is a line, and the filter does not go back to an earlier circle.
const SelectCase kSelect[] = {
    {"all", L"X", {}, {}, noFilter, {}, RTNORM, {0, 1, 2, 3, 4}},
    {"allLowerCase", L"x", {}, {}, noFilter, {}, RTNORM, {0, 1, 2, 3, 4}},
    {"window", L"W", Pt{-1, -1}, Pt{12, 12}, noFilter, {}, RTNORM, {0, 3}},
    {"windowCornersSwapped", L"w", Pt{12, 12}, Pt{-1, -1}, noFilter, {}, RTNORM, {0, 3}},
    {"windowOnTheBoundary", L"W", Pt{0, -1}, Pt{10, 1}, noFilter, {}, RTNORM, {0}},
    {"windowPartlyOutside", L"W", Pt{9, -1}, Pt{21, 1}, noFilter, {}, RTERROR, {}},
    {"crossing", L"C", Pt{9, -1}, Pt{21, 1}, noFilter, {}, RTNORM, {0, 1}},
    {"crossingTouching", L"c", Pt{10, -1}, Pt{15, 1}, noFilter, {}, RTNORM, {0}},
    {"crossingEmpty", L"C", Pt{200, 200}, Pt{300, 300}, noFilter, {}, RTERROR, {}},
    {"typeList", L"X", {}, {}, types(L"LINE"), {}, RTNORM, {0, 1, 4}},
    {"typeListWithCommas", L"X", {}, {}, types(L"CIRCLE,ARC"), {}, RTNORM, {2, 3}},
    {"typeNoneMatch", L"X", {}, {}, types(L"INSERT,LWPOLYLINE"), {}, RTERROR, {}},
    {"layerWildcardNoCase", L"X", {}, {}, layers(L"WALL*"), {}, RTNORM, {0, 4}},
    {"layerListWithCommas", L"X", {}, {}, layers(L"CABLE,0"), {}, RTNORM, {1, 2, 3}},
    {"xdataApplication", L"X", {}, {}, app(L"KORAPP"), {}, RTNORM, {1, 3}},
    {"xdataUnknownApplication", L"X", {}, {}, app(L"OTHER"), {}, RTERROR, {}},
    {"typeAndXdata", L"C", Pt{-1, -1}, Pt{40, 10}, [] { return acutBuildList(RTDXF0, L"LINE", -3, 1001, L"KORAPP", 0); }, {}, RTNORM, {1}},
    {"last", L"L", {}, {}, noFilter, {}, RTNORM, {4}},
    {"lastFiltered", L"L", {}, {}, types(L"CIRCLE"), {}, RTERROR, {}},
    {"previousNone", L"P", {}, {}, noFilter, {}, RTERROR, {}},
    {"pickFirstNone", L"I", {}, {}, noFilter, {}, RTERROR, {}},
    {"pointPicks", nullptr, Pt{5, 0.5}, {}, noFilter, {}, RTNORM, {0}},
    {"pointMisses", nullptr, Pt{200, 200}, {}, noFilter, {}, RTERROR, {}},
    {"unknownMode", L"Q", {}, {}, noFilter, {}, RTERROR, {}},
    {"promptWindow", nullptr, {}, {}, noFilter, {L"W", L"-1,-1", L"12,12", L""}, RTNORM, {0, 3}},
    {"promptCrossingLowerCase", nullptr, {}, {}, noFilter, {L"c", L"9,-1", L"21,1", L""}, RTNORM, {0, 1}},
    {"promptPointsInPickOrder", nullptr, {}, {}, noFilter, {L"50,55", L"5,0", L"5,0", L""}, RTNORM, {2, 0}},
    {"promptWindowAfterAPick", nullptr, {}, {}, noFilter, {L"50,55", L"W", L"-1,-1", L"12,12", L""}, RTNORM, {2, 0, 3}},
    {"promptWindowKeepsEarlierPlaces", nullptr, {}, {}, noFilter, {L"5,5.5", L"50,55", L"C", L"-1,-1", L"21,4", L""}, RTNORM, {3, 2, 0, 1}},
    {"promptAllRemove", nullptr, {}, {}, noFilter, {L"ALL", L"R", L"5,0", L"50,55", L""}, RTNORM, {1, 3, 4}},
    {"promptRemoveThenAddGoesLast", nullptr, {}, {}, noFilter, {L"ALL", L"R", L"5,0", L"A", L"5,0", L""}, RTNORM, {1, 2, 3, 4, 0}},
    {"promptLast", nullptr, {}, {}, noFilter, {L"L", L""}, RTNORM, {4}},
    {"promptFiltered", nullptr, {}, {}, types(L"CIRCLE"), {L"ALL", L""}, RTNORM, {2, 3}},
    {"promptRefusedAskedAgain", nullptr, {}, {}, noFilter, {L"bogus", L"5,0", L""}, RTNORM, {0}},
    {"promptNothingIsNotNormal", nullptr, {}, {}, noFilter, {L""}, RTERROR, {}},
    {"promptEscape", nullptr, {}, {}, noFilter, {L"5,0", L"*CANCEL*"}, RTCAN, {}},
    {"promptEndOfScript", nullptr, {}, {}, noFilter, {L"5,0"}, RTCAN, {}},
};

class SelectModes : public SelectionTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectModes, SelectsInTheOrderOfAdding) {
    const SelectCase& c = GetParam();
    int rc = 0;
    std::vector<int> got;
    probe([&] {
        // The zeros only fill the arrays when a corner is absent; the call below then passes null
        // instead of the array.
        const double p1[3] = {c.p1 ? c.p1->x : 0, c.p1 ? c.p1->y : 0, 0};
        const double p2[3] = {c.p2 ? c.p2->x : 0, c.p2 ? c.p2->y : 0, 0};
        resbuf* filter = c.filter();
        ads_name ss = {0, 0};
        rc = acedSSGet(c.mode, c.p1 ? p1 : nullptr, c.p2 ? p2 : nullptr, filter, ss);
        // Released only after acedSSGet has used it. The list belongs to this body whatever the
        // call returned.
        acutRelRb(filter);
        // On any other result there is no set to read, and got stays empty, which is what the
        // failing rows expect.
        if (rc == RTNORM) got = members(ss);
    });
    std::vector<std::wstring> lines{L"PROBE"};
    lines.insert(lines.end(), c.answers.begin(), c.answers.end());
    const KorHostRun r = run(lines);
    EXPECT_EQ(rc, c.rc) << r;
    EXPECT_EQ(got, c.expected) << r;
    // Catches a set left open on any path, including the entities gathered before Escape or the
    // end of the script.
    EXPECT_EQ(korEdOpenSelectionSets(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectModes, ::testing::ValuesIn(kSelect),
                         [](const auto& info) { return std::string(info.param.name); });

// A prompted selection becomes the previous set ("P", and P at the next
// prompt); acedSSGet with a mode leaves it as it was.
TEST_F(SelectionTest, PreviousSelectionFollowsPromptedSelections) {
    // Each PROBE adds two entries, the prompted set and then what "P" returns. The second run
    // starts from P, which gives 0 and 3, and the pick at 50,55 adds 2 behind them.
    std::vector<std::vector<int>> sets;
    probe([&] {
        ads_name ss;
        if (acedSSGet(nullptr, nullptr, nullptr, nullptr, ss) == RTNORM) sets.push_back(members(ss));
        // Selects all five entities in between. If this replaced the previous set, the next call
        // would return five members instead of two.
        if (acedSSGet(L"X", nullptr, nullptr, nullptr, ss) == RTNORM) acedSSFree(ss);
        if (acedSSGet(L"P", nullptr, nullptr, nullptr, ss) == RTNORM) sets.push_back(members(ss));
    });
    const KorHostRun r = run({L"PROBE", L"W", L"-1,-1", L"12,12", L"", L"PROBE", L"P", L"50,55", L""});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(sets, (std::vector<std::vector<int>>{{0, 3}, {0, 3}, {0, 3, 2}, {0, 3, 2}})) << r;
}

// Points at the command prompt build the pick-first set; a command flagged
// to use it sees it with "I" and acedSSGetFirst (grip set alike); other
// commands clear it.
TEST_F(SelectionTest, PickFirstAndGripSets) {
    std::vector<int> picked, grips, pickFirst;
    int rcOther = 0;
    probe(
        [&] {
            ads_name ss;
            // members() frees this set, and the grip and pick-first sets below must still answer
            // afterwards, so freeing one may not empty the others.
            if (acedSSGet(L"I", nullptr, nullptr, nullptr, ss) == RTNORM) picked = members(ss);
            resbuf *g = nullptr, *p = nullptr;
            ASSERT_EQ(acedSSGetFirst(&g, &p), RTNORM);
            // An RTPICKS result carries a set name, while RTNONE means there is none. The name is
            // read out of the list, so this must come before acutRelRb.
            if (g->restype == RTPICKS) grips = members(g->resval.rlname);
            if (p->restype == RTPICKS) pickFirst = members(p->resval.rlname);
            acutRelRb(g);
            acutRelRb(p);
        },
        ACRX_CMD_USEPICKSET);
    // Registered without ACRX_CMD_USEPICKSET, so the pick made just before it must be gone when
    // its body asks for "I".
    korEdAddHostCommand(L"PROBE2", nullptr, ACRX_CMD_MODAL, [&] {
        ads_name ss;
        rcOther = acedSSGet(L"I", nullptr, nullptr, nullptr, ss);
        if (rcOther == RTNORM) acedSSFree(ss);
    });
    // The first two points build the set 2, 0 for PROBE. The next 5,0 starts another for PROBE2 to
    // clear, and 200,200 hits nothing.
    const KorHostRun r = run({L"50,55", L"5,0", L"PROBE", L"5,0", L"PROBE2", L"200,200"});
    // TearDown removes only PROBE. This body refers to the local rcOther, so the command has to go
    // before the test returns.
    korEdRemoveHostCommand(L"PROBE2");
    // In pick order.
    EXPECT_EQ(picked, (std::vector<int>{2, 0})) << r;
    EXPECT_EQ(grips, (std::vector<int>{2, 0})) << r;
    EXPECT_EQ(pickFirst, (std::vector<int>{2, 0})) << r;
    EXPECT_EQ(rcOther, RTERROR) << r;
    EXPECT_TRUE(r.contains(L"Nothing selected")) << r;
    resbuf *g = nullptr, *p = nullptr;
    acedSSGetFirst(&g, &p);
    EXPECT_EQ(g->restype, RTNONE);
    EXPECT_EQ(p->restype, RTNONE);
    acutRelRb(g);
    acutRelRb(p);
}

// The set functions on their own, including the refusals.
TEST_F(SelectionTest, SetFunctions) {
    ads_name e0, e1, ss, same;
    acdbGetAdsName(e0, ids[0]);
    acdbGetAdsName(e1, ids[1]);
    // With neither an entity nor a set given, the call creates an empty set, which has length 0
    // and still has to be freed.
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    long n = -1;
    EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(acedSSAdd(e1, ss, same), RTNORM);
    EXPECT_EQ(acedSSAdd(e0, ss, same), RTNORM);
    EXPECT_EQ(acedSSAdd(e0, ss, same), RTNORM);  // already in: unchanged
    // Adding to an existing set returns that same set, so there is only one to free.
    EXPECT_EQ(same[0], ss[0]);
    EXPECT_EQ(acedSSMemb(e0, ss), RTNORM);
    EXPECT_EQ(acedSSDel(e1, ss), RTNORM);
    EXPECT_EQ(acedSSDel(e1, ss), RTERROR);
    EXPECT_EQ(acedSSMemb(e1, ss), RTERROR);
    ads_name out;
    // Only e0 is left after the deletion, so index 1 is already one past the end.
    EXPECT_EQ(acedSSName(ss, 1, out), RTERROR);
    EXPECT_EQ(acedSSName(ss, -1, out), RTERROR);
    EXPECT_EQ(members(ss), (std::vector<int>{0}));
    EXPECT_EQ(acedSSFree(ss), RTERROR);  // freed by members()
    EXPECT_EQ(acedSSLength(ss, &n), RTERROR);
    EXPECT_EQ(acedSSLength(e0, &n), RTERROR);  // an entity is not a set
    EXPECT_EQ(korEdOpenSelectionSets(), 0);
}

}  // namespace
