// The editing commands run from script lines on the small fixture drawing:
// what each does to the drawing, the order in which the reactors hear the
// command and its changes (erasures once the command has ended), the
// previous selection it leaves, cancelling, copies with extended data,
// groups and handles translated to the copies, grip stretching and a
// transparent command inside another.
#include "cmdfixture.h"
#include "host/db/dbhatch.h"
#include "host/ed/edwin.h"
#include "host/render/render.h"

#include <functional>

namespace {

using namespace cmdtest;

// A circle that cannot be opened gives a point far from the fixture, so the caller's comparison
// fails instead of the test crashing.
AcGePoint3d centreOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbCircle> c(id, AcDb::kForRead);
    return c ? c->center() : AcGePoint3d(-999, -999, -999);
}
// The result is empty when the id does not open as a polyline, so a check of the size also tells
// whether the open worked.
std::vector<AcGePoint3d> verticesOf(AcDbObjectId id) {
    std::vector<AcGePoint3d> v;
    AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) return v;
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint3d p;
        pl->getPointAt(i, p);
        v.push_back(p);
    }
    return v;
}

// The script lines that select only the fixture's line, or the line and
// the circle (by window), ended by Enter.
const std::vector<std::wstring> kLine = {L"W", L"-1,-1", L"11,1", L""};
// The window reaches x = 23: it encloses the line from (0,0) to (10,0) and the circle of radius 2
// around (20,0), but stops short of the block reference at (30,0) and of the polyline, which
// starts at y = 10.
const std::vector<std::wstring> kLineAndCircle = {L"W", L"-1,-3", L"23,3", L""};

// Puts the lines in the order the prompts take them. The selection must bring its own empty line,
// or the first answer would be read as one more selection. MOVE with kLine and two points gives
// seven lines: the command, four for the selection, two points.
std::vector<std::wstring> script(const wchar_t* command, const std::vector<std::wstring>& selection,
                                 std::vector<std::wstring> answers) {
    std::vector<std::wstring> lines{command};
    lines.insert(lines.end(), selection.begin(), selection.end());
    lines.insert(lines.end(), answers.begin(), answers.end());
    return lines;
}

// One row of the table below. A null check leaves the row to be judged by its events and output
// alone.
struct CommandCase {
    const char* name;
    std::vector<std::wstring> lines;
    std::wstring events;  // EventLog::summary of the run
    std::function<void(CommandTest&)> check;
    const wchar_t* printed = nullptr;  // a message the run must print
    // Compared for equality with r.ok(), so a row with false fails when the run takes every line.
    // The SCALE row with a zero factor needs false; the MIRROR and ARRAY rows that ask again keep
    // true.
    bool allLinesUsed = true;          // false when a line is refused (and asked again)
};

using CommandEffects = CommandTest;

// Each row runs on a freshly built fixture. The ids therefore change from row to row, and the
// checks must read them from t when they run, not capture them when the table is built.
TEST_F(CommandEffects, EachCommandChangesTheDrawingBetweenItsReactorEvents) {
    const CommandCase cases[] = {
        {"MOVE by two points", script(L"MOVE", kLine, {L"0,0", L"5,5"}), L"start MOVE|modified LINE|end MOVE",
         [](CommandTest& t) {
             // The displacement is (5,5): the ends (0,0) and (10,0) go to (5,5) and (15,5), and
             // the world point in the extended data goes from (5,0) to (10,5).
             EXPECT_TRUE(near(startOf(t.line), {5, 5, 0}));
             EXPECT_TRUE(near(endOf(t.line), {15, 5, 0}));
             EXPECT_TRUE(near(xdataPoints(t.line).world, {10, 5, 0}));  // world points follow
             EXPECT_TRUE(near(xdataPoints(t.line).plain, {5, 0, 0}));   // plain points stay
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), {t.line}));
         }},
        {"MOVE by a typed displacement", script(L"MOVE", kLine, {L"", L"3,4"}), L"start MOVE|modified LINE|end MOVE",
         [](CommandTest& t) { EXPECT_TRUE(near(startOf(t.line), {3, 4, 0})); }},
        {"MOVE with the first point as displacement", script(L"MOVE", kLine, {L"2,1", L""}),
         L"start MOVE|modified LINE|end MOVE", [](CommandTest& t) { EXPECT_TRUE(near(startOf(t.line), {2, 1, 0})); }},
        {"MOVE of the pick-first set", {L"5,0", L"MOVE", L"0,0", L"0,7"}, L"start MOVE|modified LINE|end MOVE",
         [](CommandTest& t) { EXPECT_TRUE(near(startOf(t.line), {0, 7, 0})); }},
        {"MOVE cancelled at the second point", script(L"MOVE", kLine, {L"0,0", L"*CANCEL*"}),
         L"start MOVE|cancel MOVE",
         [](CommandTest& t) {
             // The selection was complete before the cancel, so it becomes the previous selection
             // although nothing moved.
             EXPECT_TRUE(near(startOf(t.line), {0, 0, 0}));
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), {t.line}));
         }},
        {"MOVE with nothing selected", script(L"MOVE", {L"W", L"100,100", L"101,101", L""}, {}),
         L"start MOVE|end MOVE", [](CommandTest& t) { EXPECT_TRUE(near(startOf(t.line), {0, 0, 0})); }},
        {"ROTATE by 90 degrees", script(L"ROTATE", kLine, {L"0,0", L"90"}), L"start ROTATE|modified LINE|end ROTATE",
         [](CommandTest& t) {
             // A positive angle turns counter-clockwise: (10,0) goes to (0,10) and the world point
             // (5,0) to (0,5).
             EXPECT_TRUE(near(endOf(t.line), {0, 10, 0}));
             EXPECT_TRUE(near(xdataPoints(t.line).world, {0, 5, 0}));
         }},
        {"SCALE by 2", script(L"SCALE", kLine, {L"0,0", L"2"}), L"start SCALE|modified LINE|end SCALE",
         [](CommandTest& t) {
             // Scaling about the origin doubles distances from it, for the world point as for the
             // geometry: 10 becomes 20 and 5 becomes 10.
             EXPECT_TRUE(near(endOf(t.line), {20, 0, 0}));
             EXPECT_TRUE(near(xdataPoints(t.line).world, {10, 0, 0}));
         }},
        {"SCALE refuses a zero or negative factor and asks again", script(L"SCALE", kLine, {L"0,0", L"0", L"-1", L"2"}),
         L"start SCALE|modified LINE|end SCALE", [](CommandTest& t) { EXPECT_TRUE(near(endOf(t.line), {20, 0, 0})); },
         L"Value must be nonzero", false},
        {"MIRROR keeping the source", script(L"MIRROR", kLine, {L"0,5", L"10,5", L"N"}),
         L"start MIRROR|appended LINE|end MIRROR",
         [](CommandTest& t) {
             // The mirror line is y = 5, so y becomes 10 - y: the start (0,0) gives (0,10), and
             // the world point (5,0) gives (5,10).
             ASSERT_EQ(t.added().length(), 1);
             const AcDbObjectId copy = t.added()[0];
             EXPECT_TRUE(near(startOf(copy), {0, 10, 0}));
             EXPECT_TRUE(near(xdataPoints(copy).world, {5, 10, 0}));
             EXPECT_TRUE(near(startOf(t.line), {0, 0, 0}));
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), {t.line}));
         }},
        {"MIRROR erasing the source", script(L"MIRROR", kLine, {L"0,5", L"10,5", L"Y"}),
         L"start MIRROR|appended LINE|end MIRROR|erased LINE",
         [](CommandTest& t) {
             // With the sources gone the previous selection names the copy; when they are kept, as
             // in the row above, it names the source.
             ASSERT_EQ(t.added().length(), 1);
             EXPECT_TRUE(t.isErased(t.line));
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), {t.added()[0]}));
         }},
        {"MIRROR asks again for a second point on the first", script(L"MIRROR", kLine, {L"0,5", L"0,5", L"10,5", L""}),
         L"start MIRROR|appended LINE|end MIRROR",
         [](CommandTest& t) {
             // The repeated 0,5 is refused and 10,5 is taken in its place. The empty line then
             // accepts the default for erasing the source, which keeps it, as the events without
             // an erasure show.
             ASSERT_EQ(t.added().length(), 1);
             EXPECT_TRUE(near(startOf(t.added()[0]), {0, 10, 0}));
         },
         L"The two points of the mirror line must differ."},
        {"MIRROR cancelled at its last prompt adds nothing", script(L"MIRROR", kLine, {L"0,5", L"10,5", L"*CANCEL*"}),
         L"start MIRROR|cancel MIRROR", [](CommandTest& t) { EXPECT_TRUE(t.added().isEmpty()); }},
        {"ARRAY cancelled at its last prompt adds nothing", script(L"ARRAY", kLine, {L"2", L"2", L"10", L"*CANCEL*"}),
         L"start ARRAY|cancel ARRAY", [](CommandTest& t) { EXPECT_TRUE(t.added().isEmpty()); }},
        {"lower-case names report the global name", {L"_move", L"5,0", L"", L"0,0", L"1,0"},
         L"start MOVE|modified LINE|end MOVE", [](CommandTest& t) { EXPECT_TRUE(near(startOf(t.line), {1, 0, 0})); }},
        {"ARRAY asks again above the element limit",
         script(L"ARRAY", {L"20,2", L""}, {L"1000", L"1000", L"1", L"2", L"30"}), L"start ARRAY|appended CIRCLE|end ARRAY",
         [](CommandTest& t) {
             // 1000 by 1000 is 1000000 elements, over the limit, so rows and columns are both
             // asked again. With 1 row and 2 columns just one distance is asked, and the copy
             // lands at 20 + 30 = 50.
             ASSERT_EQ(t.added().length(), 1);
             EXPECT_TRUE(near(centreOf(t.added()[0]), {50, 0, 0}));
         },
         L"An array may have at most 100000 elements."},
        {"ARRAY of 2 rows and 3 columns", script(L"ARRAY", {L"20,2", L""}, {L"2", L"3", L"10", L"30"}),
         L"start ARRAY|appended CIRCLE*5|end ARRAY",
         [](CommandTest& t) {
             // Two rows of three make six places, less the source's own. The row distance 10 is
             // asked before the column distance 30, and the copies are made row by row from the
             // left.
             const AcDbObjectIdArray made = t.added();
             ASSERT_EQ(made.length(), 5);
             const AcGePoint3d expected[] = {{50, 0, 0}, {80, 0, 0}, {20, 10, 0}, {50, 10, 0}, {80, 10, 0}};
             for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(centreOf(made[i]), expected[i])) << i;
         }},
        {"ERASE", script(L"ERASE", kLine, {}), L"start ERASE|end ERASE|erased LINE",
         [](CommandTest& t) {
             // The previous selection goes on naming the line after its erasure.
             EXPECT_TRUE(t.isErased(t.line));
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), {t.line}));
         }},
        {"ERASE of the previous selection", {L"MOVE", L"W", L"-1,-3", L"23,3", L"", L"0,0", L"0,0", L"ERASE", L"P", L""},
         L"start MOVE|modified LINE|modified CIRCLE|end MOVE|start ERASE|end ERASE|erased LINE|erased CIRCLE",
         [](CommandTest& t) { EXPECT_TRUE(t.isErased(t.line) && t.isErased(t.circle)); }},
        {"EXPLODE of a block reference", script(L"EXPLODE", {L"31,0", L""}, {}),
         L"start EXPLODE|appended LINE*4|appended CIRCLE|end EXPLODE|erased INSERT",
         [](CommandTest& t) {
             // The pieces come in the order of the definition, four lines and then the circle, and
             // are placed by the reference: the first line starts at the insertion point (30,0).
             // The pieces, not the erased reference, become the previous selection.
             EXPECT_TRUE(t.isErased(t.insert));
             const AcDbObjectIdArray pieces = t.added();
             ASSERT_EQ(pieces.length(), 5);
             EXPECT_TRUE(near(startOf(pieces[0]), {30, 0, 0}));
             EXPECT_TRUE(near(centreOf(pieces[4]), {31, 1, 0}));
             EXPECT_TRUE(sameIds(korEdPreviousSelection(), pieces));
         }},
        {"EXPLODE of a polyline", script(L"EXPLODE", {L"5,10", L""}, {}),
         L"start EXPLODE|appended LINE*2|end EXPLODE|erased LWPOLYLINE",
         [](CommandTest& t) {
             // Three vertices without a closing segment make two lines; the second runs from the
             // middle vertex (10,10) to the last one (10,20).
             EXPECT_TRUE(t.isErased(t.pline));
             ASSERT_EQ(t.added().length(), 2);
             EXPECT_TRUE(near(startOf(t.added()[1]), {10, 10, 0}));
             EXPECT_TRUE(near(endOf(t.added()[1]), {10, 20, 0}));
         }},
        {"EXPLODE of a line leaves it", script(L"EXPLODE", kLine, {}), L"start EXPLODE|end EXPLODE",
         [](CommandTest& t) {
             // A line has no parts, so the command ends normally with no change and no change
             // event.
             EXPECT_FALSE(t.isErased(t.line));
             EXPECT_TRUE(t.added().isEmpty());
         }},
        {"LINE of two segments", {L"LINE", L"0,30", L"10,30", L"10,40", L""}, L"start LINE|appended LINE*2|end LINE",
         [](CommandTest& t) {
             // The second segment starts where the first ended, so three points make two lines.
             const AcDbObjectIdArray made = t.added();
             ASSERT_EQ(made.length(), 2);
             EXPECT_TRUE(near(startOf(made[1]), {10, 30, 0}));
             EXPECT_TRUE(near(endOf(made[1]), {10, 40, 0}));
         }},
        {"LINE closed after an undo", {L"LINE", L"0,30", L"10,30", L"20,30", L"U", L"10,40", L"C"},
         L"start LINE|appended LINE*4|end LINE|erased LINE",
         [](CommandTest& t) {
             // Four lines were appended and one erased, and added() gives the three that remain. U
             // takes back the segment to (20,30), the next one starts again at (10,30), and C
             // closes from (10,40) to the very first point, not to the start of the last segment.
             const AcDbObjectIdArray made = t.added();
             ASSERT_EQ(made.length(), 3);
             EXPECT_TRUE(near(startOf(made[2]), {10, 40, 0}));
             EXPECT_TRUE(near(endOf(made[2]), {0, 30, 0}));
         }},
        {"PLINE closed", {L"PLINE", L"0,30", L"10,30", L"10,40", L"C"}, L"start PLINE|appended LWPOLYLINE|end PLINE",
         [](CommandTest& t) {
             // Closing sets a flag and does not repeat the first point, so three points stay three
             // vertices.
             ASSERT_EQ(t.added().length(), 1);
             AcDbObjectPointer<AcDbPolyline> pl(t.added()[0], AcDb::kForRead);
             ASSERT_TRUE(pl);
             EXPECT_TRUE(pl->isClosed());
             EXPECT_EQ(pl->numVerts(), 3u);
         }},
        {"PLINE cancelled keeps what was drawn", {L"PLINE", L"0,30", L"10,30", L"*CANCEL*"},
         L"start PLINE|appended LWPOLYLINE|cancel PLINE",
         [](CommandTest& t) {
             // The polyline reaches the drawing before the cancel is reported, with the two points
             // given so far.
             ASSERT_EQ(t.added().length(), 1);
             EXPECT_EQ(verticesOf(t.added()[0]).size(), 2u);
         }},
        {"ZOOM to the extents", {L"ZOOM", L"E"}, L"start ZOOM|end ZOOM", nullptr},
        {"ZOOM by window", {L"ZOOM", L"0,0", L"40,40"}, L"start ZOOM|end ZOOM", nullptr},
        {"LIST", script(L"LIST", kLine, {}), L"start LIST|end LIST", nullptr},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp once for the whole test, so the fixture is rebuilt by
        // hand. TearDown comes first because a fixture already stands; the one built for the last
        // row is taken down by the framework.
        TearDown();
        SetUp();
        const KorHostRun r = run(c.lines);
        EXPECT_EQ(r.ok(), c.allLinesUsed) << r;
        if (c.printed) {
            EXPECT_TRUE(r.contains(c.printed)) << r;
        }
        EXPECT_EQ(korEdToUtf8(log.summary()), korEdToUtf8(c.events)) << r;
        // An ASSERT that fails inside a check returns from that lambda only, so the remaining rows
        // still run.
        if (c.check) c.check(*this);
        // A script that runs out at an open prompt cancels its command. This catches a row whose
        // answers are too few even where its events would not show it.
        if (c.events.find(L"cancel") == std::wstring::npos) {
            EXPECT_EQ(r.output.find(L"*Cancel*"), std::wstring::npos) << r;
        }
    }
}

TEST_F(CommandTest, ZoomChangesTheViewOnly) {
    AcGePoint3d before1, before2, after1, after2;
    korEdViewExtents(before1, before2);
    const KorHostRun r = run({L"ZOOM", L"W", L"0,0", L"40,40"});
    EXPECT_TRUE(r.ok()) << r;
    korEdViewExtents(after1, after2);
    // One corner may stay where it was, so the test fails only when both are unchanged. The width
    // below shows that the view also became smaller.
    EXPECT_FALSE(near(before1, after1) && near(before2, after2));
    EXPECT_LT(after2.x - after1.x, before2.x - before1.x);
    EXPECT_EQ(log.summary(), L"start ZOOM|end ZOOM");
}

// ZOOM Extents shows what the exported picture frames: the extents of what
// is drawn, so an invisible attribute definition far away is left out.
TEST_F(CommandTest, ZoomExtentsShowsWhatIsDrawn) {
    // Placed a million units away, so that counting it would change the extents beyond doubt.
    auto* far = new AcDbAttributeDefinition(AcGePoint3d(-1e6, -1e6, 0), L"500", L"XVALUE", L"");
    far->setInvisible(true);
    appendToModelSpace(drawing, far);
    const KorHostRun r = run({L"ZOOM", L"E"});
    EXPECT_TRUE(r.ok()) << r;
    const std::optional<KorWorldWindow> drawn = korDrawingExtents(drawing);
    ASSERT_TRUE(drawn);
    // The fixture's leftmost points lie at x = 0. A corner left of -5 would mean that the
    // invisible definition was counted.
    EXPECT_GT(drawn->corner1.x, -5.0);
    AcGePoint3d lower, upper;
    korEdViewExtents(lower, upper);
    // The view holds the extents and fits them on one side.
    EXPECT_LE(lower.x, drawn->corner1.x + 1e-6);
    EXPECT_LE(lower.y, drawn->corner1.y + 1e-6);
    EXPECT_GE(upper.x, drawn->corner2.x - 1e-6);
    EXPECT_GE(upper.y, drawn->corner2.y - 1e-6);
    // The view's proportions need not match the drawing's, so there may be a margin in one
    // direction, but the other must be filled. Without this, a view zoomed out much too far would
    // pass the four bounds above.
    const bool fitsWidth = std::abs((upper.x - lower.x) - (drawn->corner2.x - drawn->corner1.x)) < 1e-6;
    const bool fitsHeight = std::abs((upper.y - lower.y) - (drawn->corner2.y - drawn->corner1.y)) < 1e-6;
    EXPECT_TRUE(fitsWidth || fitsHeight);
}

TEST_F(CommandTest, ListPrintsTheEntityWithItsExtendedData) {
    const KorHostRun r = run(script(L"LIST", kLine, {}));
    EXPECT_TRUE(r.ok()) << r;
    // Fragments are looked for, so the order of the listing and its other lines are free to
    // change. The spacing inside a fragment is fixed, such as the two blanks between a group code
    // and its value.
    for (const wchar_t* text : {L"LINE", L"Layer: \"0\"", L"from point, X=0.0000  Y=0.0000", L"to point, X=10.0000",
                                L"Extended data:", L"1001  KORAPP", L"1000  tag", L"1011  5.0000,0.0000,0.0000"})
        EXPECT_TRUE(r.contains(text)) << korEdToUtf8(text) << "\n" << r;
}

// Each point is measured from the base point, not from the copy before: 0,5 and 0,10 put the
// copies at y = 5 and y = 10, not 5 and 15. The source stays the previous selection, so a
// following command can take it again with P.
TEST_F(CommandTest, CopyPlacesSeveralCopiesUntilEnter) {
    const KorHostRun r = run(script(L"COPY", kLine, {L"0,0", L"0,5", L"0,10", L""}));
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start COPY|appended LINE*2|end COPY");
    const AcDbObjectIdArray copies = added();
    ASSERT_EQ(copies.length(), 2);
    EXPECT_TRUE(near(startOf(copies[0]), {0, 5, 0}));
    EXPECT_TRUE(near(startOf(copies[1]), {0, 10, 0}));
    EXPECT_TRUE(sameIds(korEdPreviousSelection(), {line}));
}

// A copy is in the drawing as soon as its point is given, so the cancel ends the command without
// taking the two back.
TEST_F(CommandTest, CopyCancelledAfterTwoCopiesKeepsThem) {
    const KorHostRun r = run(script(L"COPY", kLine, {L"0,0", L"0,5", L"0,10", L"*CANCEL*"}));
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start COPY|appended LINE*2|cancel COPY");
    ASSERT_EQ(added().length(), 2);
    EXPECT_TRUE(near(startOf(added()[1]), {0, 10, 0}));
    // The end of the script at an open prompt is a cancel as well.
    log.events.clear();
    // The answers stop after the first copy. The run still counts as ok, because every line it had
    // was used.
    EXPECT_TRUE(run(script(L"COPY", kLine, {L"0,0", L"0,20"})).ok());
    EXPECT_EQ(log.summary(), L"start COPY|appended LINE|cancel COPY");
    EXPECT_EQ(added().length(), 3);
}

TEST_F(CommandTest, CopyUndoTakesBackTheLastCopy) {
    // Two points make two pairs, four entities. U takes back the whole second pair, not just its
    // last entity, and E leaves the command.
    const KorHostRun r = run(script(L"COPY", kLineAndCircle, {L"0,0", L"0,5", L"0,10", L"U", L"E"}));
    EXPECT_TRUE(r.ok()) << r;
    const AcDbObjectIdArray copies = added();
    ASSERT_EQ(copies.length(), 2);
    EXPECT_TRUE(near(startOf(copies[0]), {0, 5, 0}));
    EXPECT_TRUE(near(centreOf(copies[1]), {20, 5, 0}));
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(drawing->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    // The group made for the undone pair must have gone with it; otherwise there would be three.
    EXPECT_EQ(groups->numEntries(), 2);  // PAIR and the group of the copy kept
    groups->close();

    // Undo past the first copy, then Enter: the command ends with nothing
    // more copied (Enter is no longer "use first point as displacement").
    log.events.clear();
    // The first U takes back the single copy. The second finds nothing left and prints the
    // message, and the command stays at its prompt for the empty line.
    const KorHostRun undone = run(script(L"COPY", kLine, {L"0,0", L"0,20", L"U", L"U", L""}));
    EXPECT_TRUE(undone.ok()) << undone;
    EXPECT_TRUE(undone.contains(L"Everything has been undone.")) << undone;
    EXPECT_EQ(log.summary(), L"start COPY|appended LINE|end COPY|erased LINE");
    // Still the two kept from the run above, since the one made here was undone.
    EXPECT_EQ(added().length(), 2);

    // A command run inside it does not announce the copy's erasure before
    // COPY itself has ended.
    log.events.clear();
    EXPECT_TRUE(run(script(L"COPY", kLine, {L"0,0", L"0,20", L"U", L"'ZOOM", L"E", L""})).ok());
    EXPECT_EQ(log.summary(), L"start COPY|appended LINE|start ZOOM|end ZOOM|end COPY|erased LINE");
}

// The groups of the drawing as lists of member ids, by dictionary order.
std::vector<AcDbObjectIdArray> groupMembers(AcDbDatabase* db) {
    std::vector<AcDbObjectIdArray> out;
    AcDbDictionary* dict = nullptr;
    // A dictionary that cannot be opened gives the same empty result as a drawing without groups.
    if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk) return out;
    // The iterator is used after the dictionary is closed and belongs to this function, which
    // deletes it after the loop.
    AcDbDictionaryIterator* it = dict->newIterator();
    dict->close();
    for (; it && !it->done(); it->next()) {
        AcDbObjectPointer<AcDbGroup> g(it->objectId(), AcDb::kForRead);
        if (!g) continue;
        AcDbObjectIdArray ids;
        g->allEntityIds(ids);
        out.push_back(ids);
    }
    delete it;
    return out;
}

TEST_F(CommandTest, CopiesKeepExtendedDataAndWholeGroups) {
    // Only the line: PAIR is not copied, and the copy is in no group.
    EXPECT_TRUE(run(script(L"COPY", kLine, {L"0,0", L"0,50", L""})).ok());
    ASSERT_EQ(added().length(), 1);
    const AcDbObjectId lineCopy = added()[0];
    EXPECT_TRUE(near(xdataPoints(lineCopy).world, {5, 50, 0}));
    EXPECT_TRUE(near(xdataPoints(lineCopy).plain, {5, 0, 0}));
    // A group is copied only when all its members are. Here the circle stayed behind, so PAIR is
    // still the only group.
    EXPECT_EQ(groupMembers(drawing).size(), 1u);

    // Line and circle: PAIR is copied with them as a group of the copies.
    EXPECT_TRUE(run(script(L"COPY", kLineAndCircle, {L"0,0", L"0,100", L""})).ok());
    const AcDbObjectIdArray copies = added();
    // One copy from the first run and two from this one. added() keeps the order of creation, so
    // the new pair is at indexes 1 and 2.
    ASSERT_EQ(copies.length(), 3);
    const std::vector<AcDbObjectIdArray> groups = groupMembers(drawing);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(sameIds(groups[0], {line, circle}));
    EXPECT_TRUE(sameIds(groups[1], {copies[1], copies[2]}));
    EXPECT_TRUE(near(xdataPoints(copies[1]).world, {5, 100, 0}));
    {
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(drawing->getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
        AcDbObjectId gid;
        // The copied group cannot take the name PAIR again, so it is anonymous and gets the key
        // *A1, but it keeps the description of its source.
        EXPECT_EQ(dict->getAt(L"*A1", gid), Acad::eOk);
        dict->close();
        AcDbObjectPointer<AcDbGroup> g(gid, AcDb::kForRead);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->isAnonymous());
        EXPECT_STREQ(g->description(), L"line and circle");
    }

    // MIRROR and ARRAY copy the same way.
    EXPECT_TRUE(run(script(L"ARRAY", kLineAndCircle, {L"1", L"2", L"200"})).ok());
    EXPECT_EQ(groupMembers(drawing).size(), 3u);
    // The array added its line at index 3 and its circle at 4. The second column is 200 to the
    // right, so the world point (5,0) is found at (205,0).
    EXPECT_TRUE(near(xdataPoints(added()[3]).world, {205, 0, 0}));
    EXPECT_TRUE(run(script(L"MIRROR", kLineAndCircle, {L"0,-10", L"10,-10", L"N"})).ok());
    EXPECT_EQ(groupMembers(drawing).size(), 4u);
    // The mirror line is y = -10, so y becomes -20 - y and the world point (5,0) goes to (5,-20).
    // Index 5 is the line, after the five copies made before.
    EXPECT_TRUE(near(xdataPoints(added()[5]).world, {5, -20, 0}));
}

// The attributes of a block reference as {tag, value, position, id}.
struct AttributeInfo {
    std::wstring tag, value;
    AcGePoint3d position;
    AcDbObjectId id;
};
// Copies the texts and positions out while the reference is open, so the result stays valid after
// it closes. An id that is not a block reference gives an empty list, and the iterator has to be
// deleted here.
std::vector<AttributeInfo> attributesOf(AcDbObjectId ref) {
    std::vector<AttributeInfo> out;
    AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForRead);
    if (!r) return out;
    AcDbObjectIterator* it = r->attributeIterator();
    for (; it && !it->done(); it->step())
        if (const AcDbAttribute* a = AcDbAttribute::cast(it->entity()))
            out.push_back({a->tag(), a->textString(), a->position(), it->objectId()});
    delete it;
    return out;
}

TEST_F(CommandTest, CopiesOfABlockReferenceCarryTheirOwnAttributes) {
    {
        // The block closes the reference at its end, before the commands below have to open it.
        // The attribute is closed separately, since appending leaves it open.
        AcDbObjectPointer<AcDbBlockReference> ref(insert, AcDb::kForWrite);
        ASSERT_TRUE(ref);
        auto* att = new AcDbAttribute(AcGePoint3d(31, 1, 0), L"A-1", L"CODE");
        ASSERT_EQ(ref->appendAttribute(att), Acad::eOk);
        att->close();
    }
    const std::vector<AttributeInfo> source = attributesOf(insert);
    ASSERT_EQ(source.size(), 1u);
    // The window begins at x = 29, right of the circle, which ends at 22, so it encloses just the
    // reference.
    const std::vector<std::wstring> insertOnly = {L"W", L"29,-1", L"33,3", L""};
    KorHostRun r = run(script(L"COPY", insertOnly, {L"0,0", L"0,50", L""}));
    ASSERT_TRUE(r.ok()) << r;
    r = run(script(L"MIRROR", insertOnly, {L"0,-10", L"10,-10", L"N"}));
    ASSERT_TRUE(r.ok()) << r;
    r = run({L"COPYCLIP", L"W", L"29,-1", L"33,3", L"", L"PASTECLIP", L"100,0"});
    ASSERT_TRUE(r.ok()) << r;
    const AcDbObjectIdArray made = added();
    ASSERT_EQ(made.length(), 3);
    // The attribute stands at (31,1). COPY adds 50 to y; the mirror line y = -10 turns 1 into -21;
    // pasting moves the base point, the lower left corner (30,0) of what was copied, to (100,0),
    // which adds 70 to x.
    const AcGePoint3d expected[] = {{31, 51, 0}, {31, -21, 0}, {101, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<AttributeInfo> copy = attributesOf(made[i]);
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_EQ(copy[0].tag, L"CODE");
        EXPECT_EQ(copy[0].value, L"A-1");
        EXPECT_TRUE(near(copy[0].position, expected[i]));
        // A copy that shared the source's attribute would pass the checks of tag and value; a
        // separate id shows it has its own.
        EXPECT_NE(copy[0].id, source[0].id);
    }
    EXPECT_TRUE(near(attributesOf(insert)[0].position, {31, 1, 0}));
}

// The ids of now that are not among before, in order.
AcDbObjectIdArray notAmong(const AcDbObjectIdArray& now, const AcDbObjectIdArray& before) {
    AcDbObjectIdArray out;
    for (const AcDbObjectId& id : now)
        if (!before.contains(id)) out.append(id);
    return out;
}

// A solid hatch of the square (19,-1)-(21,1) whose boundary objects are the
// two entities given (as a file gives an associative hatch).
AcDbObjectId addHatchBoundedBy(AcDbDatabase* db, AcDbObjectId first, AcDbObjectId second) {
    // The groups are read as they would come from a file. The boundary's corners are the four 10
    // and 20 pairs from (19,-1) on. The two 330 groups near the end carry the handles in the order
    // given, the order in which boundaryHandles finds them again.
    const AcDbDxfGroups groups = {
        {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
        {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, "SOLID"}, {70, "1"}, {71, "1"}, {91, "1"},
        {92, "7"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "19.0"}, {20, "-1.0"}, {10, "21.0"}, {20, "-1.0"},
        {10, "21.0"}, {20, "1.0"}, {10, "19.0"}, {20, "1.0"}, {97, "2"}, {330, first.handle().toHex()},
        {330, second.handle().toHex()}, {75, "0"}, {76, "1"}, {98, "0"}};
    auto* h = new AcDbHatch();
    AcDbDxfFiler r(db, groups, 1021);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one
    // returns an id.
    EXPECT_EQ(h->dxfInFields(&r), Acad::eOk);
    return appendToModelSpace(db, h);
}

// The boundary objects (330 groups) a hatch names.
std::vector<AcDbHandle> boundaryHandles(AcDbObjectId id) {
    std::vector<AcDbHandle> out;
    // The last argument opens the hatch even when erased. The final row of the test below erases
    // the source hatch and then still compares its groups.
    AcDbObjectPointer<AcDbHatch> h(id, AcDb::kForRead, true);
    if (h)
        for (const AcDbDxfGroup& g : h->keptGroups())
            if (g.code == 330) out.push_back(AcDbHandle::fromHex(g.text));
    return out;
}

// The 1005 handles of an entity's KORAPP data, in order.
std::vector<AcDbHandle> xdataHandles(AcDbObjectId id) {
    std::vector<AcDbHandle> out;
    // Opened even when erased, as the source line is after the last row of the test below.
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead, true);
    if (!ent) return out;
    // The list returned belongs to the caller and has to be released. The handles are turned into
    // values first, so nothing in the result points into it.
    resbuf* xd = ent->xData(L"KORAPP");
    for (const resbuf* rb = xd; rb; rb = rb->rbnext)
        if (rb->restype == 1005) out.push_back(AcDbHandle::fromHex(korEdToUtf8(rb->resval.rstring)));
    acutRelRb(xd);
    return out;
}

// Every copying command copies the handles an entity holds through the
// copy's id map: a handle naming an object copied in the same operation (an
// entity, a block reference's attribute, a whole group) names its copy, a
// handle naming an object left behind stays; in a record's extended data
// (1005) as among a hatch's own groups (its boundary objects).
TEST_F(CommandTest, CopiedHandlesNameTheCopiesOfWhatWasCopiedToo) {
    AcDbObjectId attribute, pair;
    {
        AcDbObjectPointer<AcDbBlockReference> ref(insert, AcDb::kForWrite);
        auto* att = new AcDbAttribute(AcGePoint3d(31, 1, 0), L"A-1", L"CODE");
        ASSERT_EQ(ref->appendAttribute(attribute, att), Acad::eOk);
        att->close();
    }
    {
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(drawing->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(groups->getAt(L"PAIR", pair), Acad::eOk);
        groups->close();
    }
    // Extended data holds a handle as hexadecimal text in wide characters, which this gives.
    auto hex = [](AcDbObjectId id) { return korEdFromUtf8(id.handle().toHex()); };
    {
        // One handle for each case: an entity copied along, an attribute of a copied reference, a
        // whole copied group, an entity left behind, the line itself, and a zero handle that names
        // nothing. The expected lists below keep this order. The strings are named so that their
        // text outlives the call that reads it.
        const std::wstring c = hex(circle), a = hex(attribute), g = hex(pair), p = hex(pline), self = hex(line);
        resbuf* xd = acutBuildList(1001, L"KORAPP", 1005, c.c_str(), 1005, a.c_str(), 1005, g.c_str(), 1005,
                                   p.c_str(), 1005, self.c_str(), 1005, L"0", 0);
        AcDbObjectPointer<AcDbEntity> ent(line, AcDb::kForWrite);
        ASSERT_EQ(ent->setXData(xd), Acad::eOk);
        acutRelRb(xd);
    }
    // One boundary object lies inside the selection window and one outside, so a copy of the hatch
    // must change the first handle and keep the second.
    const AcDbObjectId hatch = addHatchBoundedBy(drawing, circle, pline);
    // The hatch lies over the circle, from (19,-1) to (21,1), so this window encloses it too and
    // each command copies four entities.
    const std::vector<std::wstring> threeOfFour = {L"W", L"-1,-3", L"33,3", L""};  // all but the polyline
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
    };
    // The rows share one drawing, so their order matters: the MIRROR that erases the sources has
    // to be last. The copies of each row land outside the window that the later ones select by.
    const Row rows[] = {
        {"COPY", script(L"COPY", threeOfFour, {L"0,0", L"0,50", L""})},
        {"ARRAY", script(L"ARRAY", threeOfFour, {L"1", L"2", L"100"})},
        {"MIRROR keeping the sources", script(L"MIRROR", threeOfFour, {L"0,-10", L"10,-10", L"N"})},
        {"COPYCLIP and PASTECLIP", {L"COPYCLIP", L"W", L"-1,-3", L"33,3", L"", L"PASTECLIP", L"0,100"}},
        {"MIRROR erasing the sources", script(L"MIRROR", threeOfFour, {L"0,-10", L"10,-10", L"Y"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // added() grows from row to row, so the ids already there are noted now and left out
        // afterwards.
        const AcDbObjectIdArray before = added();
        const KorHostRun r = run(row.lines);
        ASSERT_TRUE(r.ok()) << r;
        const AcDbObjectIdArray made = notAmong(added(), before);
        ASSERT_EQ(made.length(), 4);  // the line's, the circle's, the reference's and the hatch's copies
        // The copies come in the drawing order of their sources, so index 2 is the block
        // reference.
        const std::vector<AttributeInfo> atts = attributesOf(made[2]);
        ASSERT_EQ(atts.size(), 1u);
        AcDbObjectId newGroup;
        {
            AcDbObjectPointer<AcDbEntity> ent(made[0], AcDb::kForRead);
            // The group is the one persistent reactor of the line's copy, which leads to the new
            // group without knowing its name. The length is checked before the first element is
            // used.
            ASSERT_EQ(ent->persistentReactors().length(), 1);
            newGroup = ent->persistentReactors()[0];
            AcDbObjectPointer<AcDbGroup> g(newGroup, AcDb::kForRead);
            AcDbObjectIdArray members;
            g->allEntityIds(members);
            EXPECT_TRUE(sameIds(members, {made[0], made[1]}));
        }
        // In the order of the source's record: the circle, the attribute and the group are
        // replaced by their copies, the polyline stays, the line's own handle becomes that of its
        // copy, and the zero handle stays zero.
        const std::vector<AcDbHandle> expected = {made[1].handle(), atts[0].id.handle(), newGroup.handle(),
                                                  pline.handle(), made[0].handle(), AcDbHandle()};
        EXPECT_EQ(xdataHandles(made[0]), expected);
        // The source's record is untouched.
        EXPECT_EQ(xdataHandles(line), (std::vector<AcDbHandle>{circle.handle(), attribute.handle(), pair.handle(),
                                                                pline.handle(), line.handle(), AcDbHandle()}));
        EXPECT_EQ(boundaryHandles(made[3]), (std::vector<AcDbHandle>{made[1].handle(), pline.handle()}));
        EXPECT_EQ(boundaryHandles(hatch), (std::vector<AcDbHandle>{circle.handle(), pline.handle()}));
    }
}

// A listener that ignores what it hears while a command runs, as a module
// keeps its data objects quiet while the host's commands edit, and hears
// again once the command has ended.
class QuietWhileCommandsRun : public AcEditorReactor, public AcDbDatabaseReactor {
public:
    // A count rather than a flag, because commands can nest: a transparent ZOOM inside COPY takes
    // it through 1, 2, 1 and 0, and the end of ZOOM must not look like the end of COPY. Ending,
    // cancelling and failing all have to lower it.
    void commandWillStart(const wchar_t*) override { ++depth; }
    void commandEnded(const wchar_t*) override { --depth; }
    void commandCancelled(const wchar_t*) override { --depth; }
    void commandFailed(const wchar_t*) override { --depth; }
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, bool erased) override {
        // An erasure announced while a command runs is dropped here, so it will be missing when
        // the test compares the lists. Reversed erasures and objects other than entities are not
        // recorded.
        if (depth == 0 && erased && AcDbEntity::cast(obj)) heard.push_back(obj->objectId());
    }
    int depth = 0;
    std::vector<AcDbObjectId> heard;
};

// Every way a host command erases an entity (ERASE, EXPLODE, MIRROR of the
// sources, CUTCLIP, undoing a copy or a segment it drew) reaches such a
// listener: once for each entity, after the command has ended.
TEST_F(CommandTest, EveryKindOfEraseIsHeardOnceTheCommandHasEnded) {
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        int erased;
    } rows[] = {
        {"ERASE", script(L"ERASE", kLineAndCircle, {}), 2},
        {"EXPLODE of a polyline", script(L"EXPLODE", {L"5,10", L""}, {}), 1},
        {"EXPLODE of a block reference", script(L"EXPLODE", {L"31,0", L""}, {}), 1},
        {"MIRROR erasing the source", script(L"MIRROR", kLine, {L"0,5", L"10,5", L"Y"}), 1},
        {"CUTCLIP", script(L"CUTCLIP", kLineAndCircle, {}), 2},
        {"COPY with its copy undone", script(L"COPY", kLine, {L"0,0", L"0,20", L"U", L""}), 1},
        {"LINE with a segment undone", {L"LINE", L"0,30", L"10,30", L"20,30", L"U", L""}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        QuietWhileCommandsRun listener;
        // Added after SetUp, which makes the drawing anew for each row. The listener lives for one
        // pass of the loop, so it is taken off both the drawing and the editor before the pass
        // ends.
        drawing->addReactor(&listener);
        acedEditor->addReactor(&listener);
        const KorHostRun r = run(row.lines);
        acedEditor->removeReactor(&listener);
        drawing->removeReactor(&listener);
        EXPECT_TRUE(r.ok()) << r;
        // What was heard is what is erased now, each once, in drawing order.
        std::vector<AcDbObjectId> erased;
        {
            AcDbObjectPointer<AcDbBlockTableRecord> ms(drawing->modelSpaceId(), AcDb::kForRead);
            for (const AcDbObjectId& id : ms->entityIds())
                if (id.isErased()) erased.push_back(id);
        }
        // Without the count, a command that erased nothing and announced nothing would pass the
        // comparison of two empty lists below.
        EXPECT_EQ(erased.size(), static_cast<size_t>(row.erased));
        // Equal lists mean that no erasure was lost, none came twice, and the order was that of
        // the drawing.
        EXPECT_EQ(listener.heard, erased);
    }
    // Outside any command the erase is heard at once.
    QuietWhileCommandsRun listener;
    drawing->addReactor(&listener);
    // No command is running, so the depth is 0 and the erasure must arrive during the call itself,
    // before the reactor is removed. The polyline is still there because the last row only drew
    // lines.
    EXPECT_EQ(korcmd::eraseEntities({pline}), 1);
    drawing->removeReactor(&listener);
    EXPECT_EQ(listener.heard, std::vector<AcDbObjectId>{pline});
}

TEST_F(CommandTest, TransparentZoomDuringMove) {
    AcGePoint3d before1, before2, after1, after2;
    korEdViewExtents(before1, before2);
    // ZOOM takes the three answers after its name. The last one, 5,5, then goes to the MOVE prompt
    // that was interrupted, whose first point 0,0 still holds.
    const KorHostRun r = run(script(L"MOVE", kLine, {L"0,0", L"'ZOOM", L"W", L"0,0", L"50,50", L"5,5"}));
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(log.summary(), L"start MOVE|start ZOOM|end ZOOM|modified LINE|end MOVE");
    EXPECT_TRUE(near(startOf(line), {5, 5, 0}));
    korEdViewExtents(after1, after2);
    EXPECT_FALSE(near(before2, after2));
    // A command that is not transparent is refused at the prompt.
    log.events.clear();
    // P takes the line moved above, now at (5,5). The refusal leaves the prompt open, so 1,1 is
    // read as the second point and the line ends at (6,6).
    const KorHostRun refused = run({L"MOVE", L"P", L"", L"0,0", L"'ERASE", L"1,1"});
    EXPECT_TRUE(refused.contains(L"may not be invoked transparently")) << refused;
    EXPECT_EQ(log.summary(), L"start MOVE|modified LINE|end MOVE");
    EXPECT_TRUE(near(startOf(line), {6, 6, 0}));
    // ... and at the selection prompt.
    log.events.clear();
    // The zoom does not end the selection: P is still read by the selection prompt of ERASE, and
    // the empty line closes it.
    EXPECT_TRUE(run({L"ERASE", L"'ZOOM", L"E", L"P", L""}).ok());
    EXPECT_EQ(log.summary(), L"start ERASE|start ZOOM|end ZOOM|end ERASE|erased LINE");
}

TEST_F(CommandTest, AcedCommandRunsAHostCommandWithTheSameEvents) {
    ads_name ss = {0, 0}, e = {0, 0};
    ASSERT_EQ(acdbGetAdsName(e, circle), Acad::eOk);
    // Passing no set makes a new one with just the circle. It serves the calls in both blocks
    // below, so it is freed after the last of them.
    ASSERT_EQ(acedSSAdd(e, nullptr, ss), RTNORM);
    const double from[3] = {0, 0, 0}, to[3] = {1, 2, 0};
    {
        KorOutputCapture quiet;
        // The empty string ends the selection prompt, as an empty line does in a script, and the
        // final 0 ends the argument list.
        EXPECT_EQ(acedCommand(RTSTR, L"_MOVE", RTPICKS, ss, RTSTR, L"", RTPOINT, from, RTPOINT, to, 0), RTNORM);
        // Answers that run out at a prompt cancel the command.
        EXPECT_EQ(acedCommand(RTSTR, L"ROTATE", RTPICKS, ss, RTSTR, L"", RTPOINT, from, 0), RTCAN);
    }
    EXPECT_TRUE(near(centreOf(circle), {21, 2, 0}));
    EXPECT_EQ(log.summary(), L"start MOVE|modified CIRCLE|end MOVE|start ROTATE|cancel ROTATE");

    // Commands whose next prompt ends them on Enter end normally when the
    // answers run out there: one COPY per call, a LINE of one segment.
    log.events.clear();
    // The points passed as RT3DPOINT need three numbers; for those passed as RTPOINT two are
    // enough.
    const double base[2] = {20, 0}, target[2] = {20, 30}, lo[3] = {0, 0, 0}, hi[3] = {60, 60, 0};
    {
        KorOutputCapture quiet;
        EXPECT_EQ(acedCommand(RTSTR, L"COPY", RTPICKS, ss, RTSTR, L"", RTPOINT, base, RTPOINT, target, 0), RTNORM);
        EXPECT_EQ(acedCommand(RTSTR, L"LINE", RTPOINT, base, RTPOINT, target, 0), RTNORM);
        EXPECT_EQ(acedCommand(RTSTR, L"ZOOM", RT3DPOINT, lo, RT3DPOINT, hi, 0), RTNORM);
    }
    acedSSFree(ss);
    EXPECT_EQ(log.summary(), L"start COPY|appended CIRCLE|end COPY|start LINE|appended LINE|end LINE|start ZOOM|end ZOOM");
    ASSERT_EQ(added().length(), 2);
    // The MOVE above put the centre at (21,2), and this copy is shifted by (20,30) less (20,0),
    // which gives (21,32).
    EXPECT_TRUE(near(centreOf(added()[0]), {21, 32, 0}));
    AcGePoint3d viewLo, viewHi;
    korEdViewExtents(viewLo, viewHi);
    // The window is 60 high. The looser bound leaves room for a view whose proportions differ from
    // the window's.
    EXPECT_LT(viewHi.y - viewLo.y, 100.0);
}

TEST_F(CommandTest, GripStretchMovesThePickedGripOfTheGripSet) {
    // The script's points at the command prompt select the polyline and the
    // block reference: the grip set of the stretch.
    struct GripSetReader : AcEditorReactor {
        AcDbObjectIdArray seen;
        void commandWillStart(const wchar_t* name) override {
            // The set is read as the command starts, because it is empty once the command has
            // ended. Other commands are ignored.
            if (std::wstring(name) != L"GRIP_STRETCH") return;
            resbuf* gset = nullptr;
            resbuf* pset = nullptr;
            ASSERT_EQ(acedSSGetFirst(&gset, &pset), RTNORM);
            // The result is a selection set only when the type says so. The ids are copied before
            // the set is freed, and the set is freed before the list that holds its name.
            if (gset->restype == RTPICKS) {
                seen = korEdSelectionIds(gset->resval.rlname);
                acedSSFree(gset->resval.rlname);
            }
            if (pset->restype == RTPICKS) acedSSFree(pset->resval.rlname);
            acutRelRb(gset);
            acutRelRb(pset);
        }
    } reader;
    acedEditor->addReactor(&reader);
    // The point 10.5,10.5 is near the vertex (10,10) but not on it. The vertex goes exactly to
    // 12,8; moving it by the difference of the two points would give (11.5,7.5).
    const KorHostRun r = run({L"5,10", L"30,1", L"GRIP_STRETCH", L"10.5,10.5", L"12,8"});
    acedEditor->removeReactor(&reader);
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(sameIds(reader.seen, {pline, insert}));
    const std::vector<AcGePoint3d> v = verticesOf(pline);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(near(v[1], {12, 8, 0}));
    EXPECT_TRUE(near(v[0], {0, 10, 0}));
    // The block reference was in the grip set as well but is not reported as modified, since no
    // grip of it was picked.
    EXPECT_EQ(log.summary(), L"start GRIP_STRETCH|modified LWPOLYLINE|end GRIP_STRETCH");
    EXPECT_TRUE(korEdGripSet().isEmpty());  // the grips go with the command

    // The insertion point of a block reference is its grip.
    log.events.clear();
    // The reference is picked on its edge at 31,0, and its grip is then taken at the insertion
    // point 30,0.
    EXPECT_TRUE(run({L"31,0", L"GRIP_STRETCH", L"30,0", L"40,5"}).ok());
    AcDbObjectPointer<AcDbBlockReference> ref(insert, AcDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(near(ref->position(), {40, 5, 0}));
    EXPECT_EQ(log.summary(), L"start GRIP_STRETCH|modified INSERT|end GRIP_STRETCH");
}

TEST_F(CommandTest, GripStretchAsksAgainOffAGripAndCancels) {
    // The first 5,10 selects the polyline. The second is asked for as a grip and refused, because
    // it lies in the middle of a segment, 5 units from the nearest vertex. The grip 0,10 is then
    // accepted, and the cancel leaves it where it was.
    const KorHostRun r = run({L"5,10", L"GRIP_STRETCH", L"5,10", L"0,10", L"*CANCEL*"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"No grip of the selected objects")) << r;
    EXPECT_EQ(log.summary(), L"start GRIP_STRETCH|cancel GRIP_STRETCH");
    EXPECT_TRUE(near(verticesOf(pline)[0], {0, 10, 0}));

    // Without a grip set the command selects its objects first.
    log.events.clear();
    // This also needs the cancelled run above to have dropped its grips: with a set left over,
    // 5,10 would be taken as a grip and not as a selection.
    const KorHostRun selected = run({L"GRIP_STRETCH", L"5,10", L"", L"0,10", L"-5,15"});
    EXPECT_TRUE(selected.ok()) << selected;
    EXPECT_TRUE(near(verticesOf(pline)[0], {-5, 15, 0}));
    EXPECT_EQ(log.summary(), L"start GRIP_STRETCH|modified LWPOLYLINE|end GRIP_STRETCH");
}

}  // namespace
