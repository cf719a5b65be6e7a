// The drawing tools on a small drawing: symbol tables, model-space
// insertion, groups, erasing, selection through the command line, the
// polyline helpers, block attributes, inserting a drawing file as a block
// definition, extents and system variables.
#include "kor01/arxtools.h"

#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/dxf/dxffile.h"
#include "tests/host/dxf/dxfcheck.h"
#include "tests/host/dxf/ezdxfaudit.h"
#include "tests/support/korhosttest.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// addCommand takes a plain function, which cannot carry captures, so the body of the moment is
// parked here and runTestCommand calls it. Calling an empty std::function throws, so KTOOL may run
// only after inCommand has filled this.
std::function<void()> g_command;
void runTestCommand() { g_command(); }

// Registers the command KTOOL around each test, so that tools which prompt for input can run
// inside a real command with scripted answers. Tools that ask nothing are called straight from the
// test body.
class ArxToolsTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        acedRegCmds->addCommand(L"KOR01ARXTEST", L"KTOOL", L"KTOOL", ACRX_CMD_MODAL, runTestCommand);
    }
    // Undoes SetUp in reverse: the command goes first, so nothing can start it once g_command is
    // empty, and the base class closes down last.
    void TearDown() override {
        acedRegCmds->removeGroup(L"KOR01ARXTEST");
        g_command = nullptr;
        KorHostTest::TearDown();
    }
    // Runs the body as the command KTOOL with these answers.
    KorHostRun inCommand(std::function<void()> body, std::vector<std::wstring> answers = {}) {
        // The body usually captures locals of the test by reference and stays stored after the
        // run, so KTOOL must not be started again by other means once those locals are gone.
        g_command = std::move(body);
        // The command name has to be the first input, because it starts KTOOL; what follows feeds
        // the prompts of the body. Answers {"5,0", ""} become {"KTOOL", "5,0", ""}.
        answers.insert(answers.begin(), L"KTOOL");
        return run(answers);
    }
    // The flag true closes the line once it is added, so callers hold only an id and must open the
    // entity again to look at it.
    AcDbObjectId addLine(const AcGePoint3d& a, const AcGePoint3d& b) {
        return GUARXTOOLS.addToModelSpace(new AcDbLine(a, b), true);
    }
    // The bulge at index i shapes the segment from point i to point i + 1. The list may be shorter
    // than the points: missing entries count as 0, a straight segment.
    AcDbObjectId addPolyline(std::vector<AcGePoint2d> points, std::vector<double> bulges = {}) {
        auto* pl = new AcDbPolyline;
        for (size_t i = 0; i < points.size(); ++i)
            pl->addVertexAt(static_cast<unsigned int>(i), points[i], i < bulges.size() ? bulges[i] : 0.0);
        return GUARXTOOLS.addToModelSpace(pl, true);
    }
};

// A block definition with a circle of radius 5 about its base point and two
// attribute definitions, one of them constant.
AcDbObjectId addDeviceBlock(AcDbDatabase* db, const wchar_t* name) {
    AcDbBlockTable* table = nullptr;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns an id.
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord;
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    table->close();
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0);
    auto* code = new AcDbAttributeDefinition(AcGePoint3d(1, 2, 0), L"C-01", L"CODE", L"编号");
    // AttributesFollowTheBlockPlacement relies on this height and on the position (1,2): scaled by
    // 2 the height must come out as 5.
    code->setHeight(2.5);
    auto* fixed = new AcDbAttributeDefinition(AcGePoint3d(0, -3, 0), L"固定", L"MAKER", L"");
    fixed->setConstant(true);
    // The record is still open from the add above, which appending needs. Each entity is closed
    // right after it is appended, and the record last; an object left open would show up in the
    // openObjectCount checks.
    for (AcDbEntity* ent : std::initializer_list<AcDbEntity*>{circle, code, fixed}) {
        EXPECT_EQ(rec->appendAcDbEntity(ent), Acad::eOk);
        ent->close();
    }
    rec->close();
    return id;
}

// For computed geometry. ComparePP lets x and y differ by almost 0.0001 and ignores z, which would
// hide small errors in arcs and lengths.
AcGeTol tight() {
    AcGeTol tol;
    tol.setEqualPoint(1e-9);
    return tol;
}

// An id that cannot be opened gives an empty name, so the comparison in the test fails instead of
// a null pointer being followed.
std::wstring layerOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    return ent ? ent->layer() : L"";
}

TEST_F(ArxToolsTest, SymbolTableLookups) {
    EXPECT_EQ(GUARXTOOLS.addNewLayer(L"介质"), Acad::eOk);
    EXPECT_EQ(GUARXTOOLS.addNewLayer(L"介质"), Acad::eOk);  // exists already: still fine
    EXPECT_NE(GUARXTOOLS.addNewLayer(L"bad|name"), Acad::eOk);

    struct Case {
        // The record class selects the table that is searched: the name "0" is found among the
        // layers, while the same name with the polyline class is refused as input before any
        // question of a missing key.
        const AcRxClass* cls;
        const wchar_t* name;
        Acad::ErrorStatus status;
    };
    const Case cases[] = {
        {AcDbLayerTableRecord::desc(), L"介质", Acad::eOk},
        {AcDbLayerTableRecord::desc(), L"0", Acad::eOk},
        {AcDbLayerTableRecord::desc(), L"bad|name", Acad::eKeyNotFound},
        {AcDbLayerTableRecord::desc(), L"missing", Acad::eKeyNotFound},
        {AcDbBlockTableRecord::desc(), L"*MODEL_SPACE", Acad::eOk},  // names ignore case
        {AcDbLinetypeTableRecord::desc(), L"Continuous", Acad::eOk},
        {AcDbTextStyleTableRecord::desc(), L"Standard", Acad::eOk},
        {AcDbPolyline::desc(), L"0", Acad::eInvalidInput},  // not a record class
    };
    for (const Case& c : cases) {
        AcDbObjectId id;
        EXPECT_EQ(GUARXTOOLS.nameToSymbolId(c.cls, c.name, id), c.status) << korEdToUtf8(c.name);
        if (c.status != Acad::eOk) continue;
        CString name;
        ASSERT_EQ(GUARXTOOLS.symbolIdToName(id, name), Acad::eOk);
        // The stored spelling may differ in case from the one asked for, as with *MODEL_SPACE, so
        // the way back from id to name is compared without case.
        EXPECT_EQ(name.CompareNoCase(c.name), 0);
    }
    CString name;
    EXPECT_NE(GUARXTOOLS.symbolIdToName(AcDbObjectId::kNull, name), Acad::eOk);

    // The linetypes in table order, the standard three first.
    AcDbObjectIdArray ids;
    ASSERT_EQ(GUARXTOOLS.collectSymbolIds(AcDbLinetypeTableRecord::desc(), ids), Acad::eOk);
    std::vector<std::wstring> names;
    for (const AcDbObjectId& id : ids) {
        CString n;
        GUARXTOOLS.symbolIdToName(id, n);
        names.push_back(n.str());
    }
    // Guards the three index reads below. More linetypes than the standard ones are allowed, hence
    // "at least".
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], L"ByBlock");
    EXPECT_EQ(names[1], L"ByLayer");
    EXPECT_EQ(names[2], L"Continuous");
}

TEST_F(ArxToolsTest, AddingGroupingAndErasing) {
    // Left open without the close flag, closed with it.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    // Without the flag the caller keeps the open pointer and has to close it, which is why the
    // line is checked for write access and closed by hand.
    const AcDbObjectId a = GUARXTOOLS.addToModelSpace(line);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(line->isWriteEnabled());
    line->close();
    // The points are 3D but a polyline is flat, so their common z of 2 becomes its elevation.
    // Fewer than two points make no segment: the single point further down yields a null id.
    const AcDbObjectId b = GUARXTOOLS.MakePolyline({AcGePoint3d(0, 5, 2), AcGePoint3d(10, 5, 2), AcGePoint3d(10, 9, 2)});
    ASSERT_FALSE(b.isNull());
    EXPECT_TRUE(GUARXTOOLS.MakePolyline({AcGePoint3d(1, 1, 0)}).isNull());
    EXPECT_EQ(db()->openObjectCount(), 0);
    {
        AcDbObjectPointer<AcDbPolyline> pl(b, AcDb::kForRead);
        ASSERT_TRUE(pl);
        EXPECT_EQ(pl->numVerts(), 3u);
        EXPECT_EQ(pl->elevation(), 2.0);
        EXPECT_EQ(pl->blockId(), db()->modelSpaceId());
    }

    // The ids are passed against their order of creation, so the member check below shows that a
    // group keeps the order it was given and not the order of the drawing.
    const AcDbObjectId group = GUARXTOOLS.CreateGroup({b, a});
    ASSERT_FALSE(group.isNull());
    {
        AcDbObjectPointer<AcDbGroup> g(group, AcDb::kForRead);
        ASSERT_TRUE(g);
        AcDbObjectIdArray members;
        g->allEntityIds(members);
        EXPECT_EQ(members, (AcDbObjectIdArray{b, a}));
    }
    EXPECT_TRUE(GUARXTOOLS.CreateGroup({}).isNull());

    // The result counts entities really erased, not ids passed: the null id in the middle is
    // skipped without stopping the loop, so three ids give 2.
    EXPECT_EQ(GUARXTOOLS.eraseEntitys({a, AcDbObjectId::kNull, b}), 2);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_EQ(GUARXTOOLS.eraseEntitys({a}), 0);  // erased already
    EXPECT_EQ(db()->openObjectCount(), 0);
}

TEST_F(ArxToolsTest, SelectionThroughTheCommandLine) {
    const AcDbObjectId l1 = addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const AcDbObjectId p1 = addPolyline({{0, 10}, {10, 10}});
    const AcDbObjectId p2 = addPolyline({{0, 20}, {10, 20}});
    addPolyline({{500, 500}, {600, 500}});  // outside the window

    // One filter serves both command runs below. The chain belongs to the test and is released
    // with acutRelRb after its last use.
    resbuf* filter = acutBuildList(RTDXF0, L"LWPOLYLINE", 0);
    AcDbObjectIdArray picked, unfiltered, none;
    // The answers split into 4 + 4 + 1. Each of the first two selections takes W, two corners and
    // an empty Enter that ends it; the last Enter answers the third selection at once, so it comes
    // back empty.
    KorHostRun r = inCommand(
        [&] {
            picked = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
            unfiltered = GUARXTOOLS.SelectObjects(nullptr, L"\n请选择实体集:");
            none = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
        },
        {L"W", L"-1,-1", L"100,100", L"", L"W", L"-1,-1", L"100,100", L"", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"选择对象:")) << r;
    EXPECT_TRUE(r.contains(L"请选择实体集:")) << r;
    // The same window is used twice. With the filter l1 drops out; without it all three entities
    // inside are returned, in the order they were drawn.
    EXPECT_EQ(picked, (AcDbObjectIdArray{p1, p2}));
    EXPECT_EQ(unfiltered, (AcDbObjectIdArray{l1, p1, p2}));
    EXPECT_TRUE(none.isEmpty());

    // One entity with its pick point: a pick on the line does not pass the
    // filter and is asked again; a line drawn over p2 does not hide it from
    // a pick that asks for polylines; Enter picks nothing.
    addLine(AcGePoint3d(0, 20, 0), AcGePoint3d(10, 20, 0));
    // The start values are chosen to show what the call writes: nothing begins as a valid id and
    // must become null, while untouched must keep its 7 when no entity is picked.
    AcDbObjectId one, covered, nothing = l1;
    AcGePoint3d at, at2, untouched(7, 7, 7);
    r = inCommand(
        [&] {
            // This first call uses up two answers: 5,0 hits l1 and is refused, then 4,10 hits p1.
            // So the second call reads 5,20 and the third the empty Enter.
            one = GUARXTOOLS.SelectObject(filter, L"\n选择对象1:", at);
            covered = GUARXTOOLS.SelectObject(filter, L"\n选择对象2:", at2);
            nothing = GUARXTOOLS.SelectObject(filter, L"\n选择对象3:", untouched);
        },
        {L"5,0", L"4,10", L"5,20", L""});
    ASSERT_TRUE(r.ok()) << r;
    EXPECT_EQ(one, p1);
    EXPECT_EQ(covered, p2);
    EXPECT_TRUE(GUTools.ComparePP(at, AcGePoint3d(4, 10, 0)));
    EXPECT_TRUE(nothing.isNull());
    EXPECT_EQ(untouched.x, 7.0);
    acutRelRb(filter);

    // Ids into a host set and back.
    ads_name ss = {0, 0};
    // With both arguments null acedSSAdd creates a new, empty set. The set holds a host resource
    // until acedSSFree, whatever becomes of the arrays.
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(GUARXTOOLS.Array2ss({p2, l1}, ss), 2);
    // The array starts with one id, to show that ss2Array adds to it. The return value counts only
    // the ids added, 2, although the array then holds 3.
    AcDbObjectIdArray back = {p1};
    EXPECT_EQ(GUARXTOOLS.ss2Array(ss, back), 2);
    EXPECT_EQ(back, (AcDbObjectIdArray{p1, p2, l1}));  // appended, in set order
    acedSSFree(ss);
}

TEST_F(ArxToolsTest, PointPositionOnAPolyline) {
    // (0,0) - (10,0) - (10,10) as a straight pair, then a half circle to (10,30).
    const AcDbObjectId id = addPolyline({{0, 0}, {10, 0}, {10, 10}, {10, 30}}, {0, 0, 1.0});
    AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForRead);
    ASSERT_TRUE(pl);
    struct Case {
        AcGePoint2d p;
        int segment;
    };
    // The tolerance is tried on both sides: 0.00009 off the line still counts as on it, 0.00011
    // gives -1. Segment numbers start at 0, so -1 cannot be mistaken for a segment.
    const Case cases[] = {
        {{0, 0}, 0},   {{5, 0}, 0},  {{10, 0}, 0},  // a vertex begins the first segment it lies on
        {{10, 4}, 1},  {{20, 20}, 2},  // the half circle about (10,20) bulges to the east
        {{5, 0.00009}, 0}, {{10.00009, 4}, 1}, {{5, 0.00011}, -1},  // within a ten-thousandth
        {{5, 1}, -1},  {{0, 20}, -1}, {{10, 20}, -1},  // off the polyline: west of it, the arc's centre
    };
    for (const Case& c : cases) EXPECT_EQ(GUARXTOOLS.getPtPosition(pl.object(), c.p), c.segment) << c.p.x << "," << c.p.y;
    EXPECT_EQ(GUARXTOOLS.getPtPosition(nullptr, {0, 0}), -1);

    AcGePoint3dArray points;
    AcGeDoubleArray bulges;
    EXPECT_EQ(GUARXTOOLS.collectVertices(pl.object(), points, bulges), 4);
    EXPECT_TRUE(GUTools.ComparePP(points[3], AcGePoint3d(10, 30, 0)));
    EXPECT_EQ(bulges[2], 1.0);
}

TEST_F(ArxToolsTest, ReversingKeepsTheShape) {
    auto* pl = new AcDbPolyline;
    // The arguments after the point are bulge, start width and end width of the segment that
    // begins there. The polyline is open, so the 5 and 6 on the last vertex belong to no segment.
    pl->addVertexAt(0, {0, 0}, 0.0, 1.0, 2.0);
    pl->addVertexAt(1, {10, 0}, 0.5, 3.0, 4.0);
    pl->addVertexAt(2, {20, 0}, 0.0, 5.0, 6.0);
    // Reversing changes pl in place, so a copy is kept to compare with. Neither polyline enters a
    // drawing, so the test owns both and deletes them at the end.
    AcDbPolyline* original = static_cast<AcDbPolyline*>(pl->clone());
    ASSERT_EQ(GUARXTOOLS.ReverseOPenPline(pl), Acad::eOk);

    ASSERT_EQ(pl->numVerts(), 3u);
    AcGePoint3d p;
    pl->getPointAt(0, p);
    EXPECT_TRUE(GUTools.ComparePP(p, AcGePoint3d(20, 0, 0)));
    double b0 = 0, b1 = 0, sw = 0, ew = 0;
    // Old segment 1 with bulge 0.5 and widths 3 to 4 becomes segment 0. Walked from the other end
    // it turns clockwise, bulge -0.5, and its widths run 4 to 3. The values therefore move to
    // another vertex as well as change.
    pl->getBulgeAt(0, b0);
    pl->getBulgeAt(1, b1);
    EXPECT_EQ(b0, -0.5);  // the arc comes first now, turning the other way
    EXPECT_EQ(b1, 0.0);
    pl->getWidthsAt(0, sw, ew);  // the arc's widths, now from its far end
    EXPECT_EQ(sw, 4.0);
    EXPECT_EQ(ew, 3.0);
    // The same curve backwards: each point at distance d from the new start
    // lies at length - d from the old start.
    double length = 0, end = 0;
    original->getEndParam(end);
    original->getDistAtParam(end, length);
    // The arc has chord 10 and bulge 0.5, so radius 6.25 and length about 11.59; the whole is
    // about 21.59. Distances 0, 3 and 10 fall on the arc, 12.5 on the straight part, and the last
    // one on the end point.
    for (double d : {0.0, 3.0, 10.0, 12.5, length}) {
        AcGePoint3d a, b;
        ASSERT_EQ(pl->getPointAtDist(d, a), Acad::eOk);
        ASSERT_EQ(original->getPointAtDist(length - d, b), Acad::eOk);
        EXPECT_TRUE(a.isEqualTo(b, tight())) << d;
    }
    delete original;
    delete pl;
}

TEST_F(ArxToolsTest, PartOfAPolyline) {
    // A straight run and a quarter circle: (0,0) - (10,0), then to (20,10).
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, {0, 0});
    // A quarter circle turns 90°, so its bulge is the tangent of 22.5°, or pi / 8. The centre is
    // (10,10) and the radius 10.
    pl->addVertexAt(1, {10, 0}, std::tan(kPi / 8));
    pl->addVertexAt(2, {20, 10});
    pl->setLayer(L"0");
    struct Case {
        AcGePoint3d from, to;
        // Counts the two ends plus each old vertex strictly between them. From (2,0) to (8,0)
        // there is none, giving 2; from (2,0) to (20,10) the vertex (10,0) is kept, giving 3.
        int vertices;
        double length;
    };
    const double arc = 10.0 * kPi / 2;
    // The middle of the quarter circle, about (17.07, 2.93). Cutting here halves the arc, so its
    // bulge has to be worked out anew; the length check 5 + arc / 2, about 12.85, catches an arc
    // that kept its old one.
    const AcGePoint3d onArc(10 + 10 * std::sin(kPi / 4), 10 - 10 * std::cos(kPi / 4), 0);
    const Case cases[] = {
        {{2, 0, 0}, {8, 0, 0}, 2, 6.0},
        {{2, 0, 0}, {20, 10, 0}, 3, 8.0 + arc},
        {{5, 0, 0}, onArc, 3, 5.0 + arc / 2},
        {onArc, {5, 0, 0}, 3, 5.0 + arc / 2},  // backwards: runs from the first point given
        {{0, 0, 0}, {20, 10, 0}, 3, 10.0 + arc},
    };
    for (const Case& c : cases) {
        // Each call returns a new polyline that the caller must delete. The source pl is used
        // again for the next case, so it must come through unchanged.
        AcDbPolyline* part = GUARXTOOLS.GetPartPline(pl, c.from, c.to);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->numVerts(), static_cast<unsigned>(c.vertices));
        AcGePoint3d s, e;
        part->getStartPoint(s);
        part->getEndPoint(e);
        EXPECT_TRUE(s.isEqualTo(c.from, tight()));
        EXPECT_TRUE(e.isEqualTo(c.to, tight()));
        double end = 0, length = 0;
        part->getEndParam(end);
        part->getDistAtParam(end, length);
        EXPECT_NEAR(length, c.length, 1e-9);
        EXPECT_TRUE(part->objectId().isNull());  // not in the drawing
        delete part;
    }
    // A point one unit off the curve is not moved onto it: the result is null and there is nothing
    // to delete.
    EXPECT_EQ(GUARXTOOLS.GetPartPline(pl, AcGePoint3d(5, 1, 0), AcGePoint3d(8, 0, 0)), nullptr);
    delete pl;
}

TEST_F(ArxToolsTest, AttributesFollowTheBlockPlacement) {
    const AcDbObjectId block = addDeviceBlock(db(), L"DEV");
    const AcGePoint3d at(100, 50, 0);
    auto* ref = new AcDbBlockReference(at, block);
    ref->setRotation(kPi / 2);
    ref->setScaleFactors(AcGeScale3d(2.0));
    // Extents before it is in the drawing: the circle of radius 10 about at.
    AcDbExtents ext;
    // The reference is not in model space yet, so this form has to work from the pointer alone.
    // The radius 5 doubled reaches from 100 - 10 = 90 in x and up to 50 + 10 = 60 in y.
    ASSERT_EQ(GUARXTOOLS.GetBlockReferenceExtent(ref, ext), 1);
    EXPECT_NEAR(ext.minPoint().x, 90, 1e-6);
    EXPECT_NEAR(ext.maxPoint().y, 60, 1e-6);

    const AcDbObjectId refId = GUARXTOOLS.addToModelSpace(ref);
    ASSERT_FALSE(refId.isNull());
    // The three matrices repeat the position, scale and rotation set on ref above. makeAttributes
    // receives them separately, so a change to one side has to be made on the other too.
    const AcGeMatrix3d t = AcGeMatrix3d::translation(at - AcGePoint3d::kOrigin);
    const AcGeMatrix3d s = AcGeMatrix3d::scaling(2.0);
    const AcGeMatrix3d r = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis);
    // ref was added without the close flag and is still open here for the attributes to be
    // attached to it; it is closed only afterwards.
    ASSERT_EQ(GUARXTOOLS.makeAttributes(block, ref, t, s, r), Acad::eOk);
    ref->close();
    EXPECT_EQ(db()->openObjectCount(), 0);

    AcDbObjectPointer<AcDbBlockReference> placed(refId, AcDb::kForRead);
    ASSERT_TRUE(placed);
    // The iterator is handed over to the caller, so a unique_ptr deletes it.
    std::unique_ptr<AcDbObjectIterator> it(placed->attributeIterator());
    std::vector<std::wstring> tags;
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
        ASSERT_TRUE(att);
        tags.push_back(att->tag());
        EXPECT_STREQ(att->textString(), L"C-01");
        // (1,2) turned a quarter, doubled, moved to (100,50): (96,52).
        EXPECT_NEAR(att->position().x, 96.0, 1e-9);
        EXPECT_NEAR(att->position().y, 52.0, 1e-9);
        EXPECT_NEAR(att->height(), 5.0, 1e-9);
    }
    // Comparing the whole list also proves that the loop ran exactly once; with no attributes at
    // all the checks inside it would pass unseen.
    EXPECT_EQ(tags, std::vector<std::wstring>{L"CODE"});  // the constant one is not made

    AcDbExtents byId;
    EXPECT_EQ(GUARXTOOLS.GetBlockReferenceExtent(refId, byId), 1);
    EXPECT_EQ(GUARXTOOLS.GetBlockReferenceExtent(AcDbObjectId::kNull, byId), 0);
}

TEST_F(ArxToolsTest, ExtentsOfSeveralEntities) {
    const AcDbObjectId a = addLine(AcGePoint3d(-5, 2, 0), AcGePoint3d(10, 3, 0));
    const AcDbObjectId b = addPolyline({{0, -7}, {4, 40}});
    AcGePoint3d ll, ur;
    // The corners mix both entities: x from -5 to 10 comes from the line, y from -7 to 40 from the
    // polyline. Taking the box of either one alone would fail.
    ASSERT_EQ(GUARXTOOLS.GetssExtend({a, b}, ll, ur), 1);
    EXPECT_TRUE(GUTools.ComparePP(ll, AcGePoint3d(-5, -7, 0)));
    EXPECT_TRUE(GUTools.ComparePP(ur, AcGePoint3d(10, 40, 0)));
    EXPECT_EQ(GUARXTOOLS.GetssExtend({}, ll, ur), 0);
}

TEST_F(ArxToolsTest, InsertingADrawingFileAsABlock) {
    // The library drawing: a device block, and in model space a reference
    // to it and a line on a layer of its own.
    const fs::path file = tempDir() / "template.dxf";
    {
        // A second database beside the test drawing. It is destroyed at the end of this scope, so
        // the insertion below can draw only on the written file.
        AcDbDatabase lib(true);
        const AcDbObjectId dev = addDeviceBlock(&lib, L"天线");
        ASSERT_EQ(GUARXTOOLS.addNewLayer(L"设备", &lib), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(50, 0, 0));
        ASSERT_FALSE(GUARXTOOLS.addToModelSpace(line, false, &lib).isNull());
        // Set only after the line has joined lib, where the layer was just made; the test drawing
        // has no layer of that name yet.
        EXPECT_EQ(line->setLayer(L"设备"), Acad::eOk);
        line->close();
        auto* ref = new AcDbBlockReference(AcGePoint3d(20, 0, 0), dev);
        ASSERT_FALSE(GUARXTOOLS.addToModelSpace(ref, false, &lib).isNull());
        // A default matrix is the identity: the reference is neither scaled nor turned, only moved
        // to x = 20.
        const AcGeMatrix3d none;
        ASSERT_EQ(GUARXTOOLS.makeAttributes(dev, ref, AcGeMatrix3d::translation(AcGeVector3d(20, 0, 0)), none, none),
                  Acad::eOk);
        ref->close();
        ASSERT_EQ(korWriteDxf(&lib, file, nullptr), Acad::eOk);
    }
    // Named as the callers name it: Windows separators and ".dwg".
    const std::wstring asDwg = korFromUtf8(tempDir().string()) + L"\\template.dwg";
    AcDbObjectId id;
    ASSERT_EQ(GUARXTOOLS.InsertDwgFile(asDwg.c_str(), L"template", id), Acad::eOk);
    EXPECT_EQ(db()->openObjectCount(), 0);

    AcDbObjectId found, device;
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"template", found), Acad::eOk);
    EXPECT_EQ(found, id);
    ASSERT_EQ(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"天线", device), Acad::eOk);
    AcDbObjectId layer;
    EXPECT_EQ(GUARXTOOLS.nameToSymbolId(AcDbLayerTableRecord::desc(), L"设备", layer), Acad::eOk);
    {
        AcDbObjectPointer<AcDbBlockTableRecord> tmpl(id, AcDb::kForRead);
        ASSERT_TRUE(tmpl);
        // The model space of the file becomes the content of the block, in its old order: index 0
        // is the line, index 1 the nested reference.
        ASSERT_EQ(tmpl->entityIds().length(), 2);
        EXPECT_EQ(layerOf(tmpl->entityIds()[0]), L"设备");
        AcDbObjectPointer<AcDbBlockReference> nested(tmpl->entityIds()[1], AcDb::kForRead);
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->blockTableRecord(), device);  // the drawing's own copy of the definition
        std::unique_ptr<AcDbObjectIterator> atts(nested->attributeIterator());
        int count = 0;
        for (atts->start(); !atts->done(); atts->step()) {
            AcDbObjectPointer<AcDbAttribute> att(atts->objectId(), AcDb::kForRead);
            ASSERT_TRUE(att);
            EXPECT_STREQ(att->tag(), L"CODE");
            ++count;
        }
        EXPECT_EQ(count, 1);
        AcDbObjectPointer<AcDbBlockTableRecord> dev(device, AcDb::kForRead);
        // The circle and both attribute definitions. The constant one is part of the definition,
        // though no attribute was made from it.
        EXPECT_EQ(dev->entityIds().length(), 3);
    }
    // A second time the name is taken; a missing file adds nothing.
    AcDbObjectId again;
    EXPECT_EQ(GUARXTOOLS.InsertDwgFile(asDwg.c_str(), L"template", again), Acad::eDuplicateRecordName);
    // With the name taken the call reports an error but still hands back the id of the existing
    // block, so a caller can go on to use it.
    EXPECT_EQ(again, id);
    AcDbObjectId missing;
    EXPECT_NE(GUARXTOOLS.InsertDwgFile(L"/nonexistent/x.dwg", L"other", missing), Acad::eOk);
    EXPECT_NE(GUARXTOOLS.nameToSymbolId(AcDbBlockTableRecord::desc(), L"other", missing), Acad::eOk);

    // The drawing with the inserted definitions is a sound DXF file.
    ASSERT_FALSE(GUARXTOOLS.addToModelSpace(new AcDbBlockReference(AcGePoint3d(0, 0, 0), id), true).isNull());
    const fs::path saved = tempDir() / "inserted.dxf";
    ASSERT_EQ(korWriteDxf(db(), saved, nullptr), Acad::eOk);
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(dxfInvariantProblems(text.str()).empty());
    // The second audit runs only where ezdxf is available. The invariant check above does not
    // depend on it.
    if (ezdxfAvailable()) {
        std::string output;
        EXPECT_TRUE(ezdxfAuditPasses(saved, output)) << output;
    }
}

TEST_F(ArxToolsTest, IntegerSystemVariables) {
    // Kept so that the variable can be put back below.
    const int before = GUARXTOOLS.GetVar(L"OSMODE");
    EXPECT_EQ(GUARXTOOLS.SetVar(L"OSMODE", 0), RTNORM);
    // Starts at -1, so the 0 read back must have been written by the call.
    int value = -1;
    EXPECT_EQ(GUARXTOOLS.GetVar(L"OSMODE", value), RTNORM);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GUARXTOOLS.SetVar(L"OSMODE", before), RTNORM);
    EXPECT_EQ(GUARXTOOLS.GetVar(L"OSMODE"), before);
    EXPECT_NE(GUARXTOOLS.GetVar(L"NOSUCHVAR", value), RTNORM);
    // This form returns the value itself and gives 0 for an unknown name, the same as a variable
    // set to 0. Only the form with a status tells the two apart.
    EXPECT_EQ(GUARXTOOLS.GetVar(L"NOSUCHVAR"), 0);
    EXPECT_NE(GUARXTOOLS.SetVar(L"LASTPOINT", 1), RTNORM);  // not an integer variable
}

TEST_F(ArxToolsTest, OpeningByIdAndName) {
    const AcDbObjectId id = addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    ads_name name = {0, 0};
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    // Takes the entity name rather than the id, and the caller must close what it gets.
    AcDbEntity* byName = GUARXTOOLS.openAcDbEntity(name, AcDb::kForWrite);
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->isWriteEnabled());
    // A writer excludes other openings, so a caller must be ready for null even with a valid id.
    EXPECT_EQ(GUARXTOOLS.openAcDbEntity(id, AcDb::kForRead), nullptr);  // open for write already
    byName->close();
    AcDbObject* obj = GUARXTOOLS.openAcDbObject(db()->layerTableId(), AcDb::kForRead);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(GUARXTOOLS.openAcDbEntity(db()->layerTableId(), AcDb::kForRead), nullptr);  // not an entity
    obj->close();
    EXPECT_EQ(GUARXTOOLS.openAcDbEntity(AcDbObjectId::kNull, AcDb::kForRead), nullptr);
    // Also shows that the refused openings above left nothing open behind them.
    EXPECT_EQ(db()->openObjectCount(), 0);
}

}  // namespace
