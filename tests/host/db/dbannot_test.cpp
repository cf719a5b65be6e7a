// Dimensions, leaders, multileaders and tables in a drawing: what their
// groups say, their anonymous blocks following MOVE, ROTATE, SCALE and
// MIRROR, a copy getting its own block, explode of a reference holding a
// dimension, extents of what is drawn, and R12 dimensions without markers.
#include "host/db/dbannot.h"

#include "host/db/database.h"
#include "host/db/dbtables.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rotated dimension of the 10 units from (0, 0) to (10, 0), its line 2
// below, drawn through block *D1.
AcDbDxfGroups dimensionGroups(const char* block = "*D1") {
    // Codes 13 and 14 are the measured points, 10 a point on the dimension line and 11 the text's
    // place; the tests look points up by these codes. Group 70 holds 32, a flag bit with type 0
    // beneath it, so the reader has to mask the flag off to arrive at kRotated.
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbDimension"}, {2, block},
            {10, "10.0"}, {20, "-2.0"}, {30, "0.0"}, {11, "5.0"}, {21, "-1.5"}, {31, "0.0"},
            {70, "32"}, {71, "5"}, {42, "10.0"}, {1, ""}, {3, "Standard"},
            {100, "AcDbAlignedDimension"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {14, "10.0"}, {24, "0.0"},
            {34, "0.0"}, {50, "0.0"}, {100, "AcDbRotatedDimension"}};
}

// The annotation is the hex handle of an entity, so the caller must add that entity first to have
// a handle to pass. The 10/20/30 triple comes three times, once for each vertex, and matches the
// count in group 76.
AcDbDxfGroups leaderGroups(const char* annotation) {
    return {{100, "AcDbEntity"}, {8, "Layer1"}, {100, "AcDbLeader"}, {3, "ISO-25"}, {71, "1"}, {72, "0"},
            {73, "0"}, {74, "0"}, {75, "1"}, {40, "1.844821309997272"}, {41, "16.37400410337938"}, {76, "3"},
            {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {10, "10.0"}, {20, "5.0"}, {30, "0.0"},
            {10, "12.5"}, {20, "5.0"}, {30, "0.0"}, {340, annotation}, {211, "1.0"}, {221, "0.0"}, {231, "0.0"},
            {213, "0.5"}, {223, "-0.25"}, {233, "0.0"}};
}

// A multileader as AutoCAD writes one (its context data and overrides).
AcDbDxfGroups mleaderGroups() {
    // The same codes recur at different depths: 10 is the content's base point inside
    // CONTEXT_DATA{, the last leader point inside LEADER{ and a vertex inside LEADER_LINE{. Only
    // the nesting, closed by 305, 303 and 301, tells them apart, so the order of the groups must
    // not change.
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMLeader"}, {270, "2"}, {300, "CONTEXT_DATA{"},
            {40, "1.0"}, {10, "1083.681045165763"}, {20, "23.23924387283501"}, {30, "0.0"}, {41, "0.18"},
            {140, "0.18"}, {145, "0.09"}, {174, "1"}, {175, "1"}, {176, "0"}, {177, "0"}, {290, "1"},
            {304, "MLeader text, hello!"}, {11, "0.0"}, {21, "0.0"}, {31, "1.0"}, {340, "11"},
            {12, "1083.771045165763"}, {22, "23.34704741990185"}, {32, "0.0"}, {13, "1.0"}, {23, "0.0"},
            {33, "0.0"}, {42, "0.0"}, {43, "1.447121418826739"}, {44, "0.0"}, {45, "1.0"}, {170, "1"},
            {90, "-1073741824"}, {171, "1"}, {172, "5"}, {91, "-1073741824"}, {141, "0.0"}, {92, "0"},
            {291, "0"}, {292, "0"}, {173, "0"}, {293, "0"}, {142, "0.0"}, {143, "0.0"}, {294, "0"}, {295, "0"},
            {296, "0"}, {110, "1050.241562773277"}, {120, "8.17554702864777"}, {130, "0.0"}, {111, "1.0"},
            {121, "0.0"}, {131, "0.0"}, {112, "0.0"}, {122, "1.0"}, {132, "0.0"}, {297, "0"},
            {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "1083.321045165764"}, {20, "23.23924387283501"},
            {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {90, "0"}, {40, "0.36"},
            {304, "LEADER_LINE{"}, {10, "1050.241562773277"}, {20, "8.17554702864777"}, {30, "0.0"}, {91, "0"},
            {305, "}"}, {303, "}"}, {301, "}"},
            {340, "D8"}, {90, "279552"}, {170, "1"}, {91, "-1056964608"}, {341, "14"}, {171, "-2"}, {290, "1"},
            {291, "1"}, {41, "0.36"}, {42, "0.18"}, {172, "2"}, {343, "11"}, {173, "1"}, {95, "1"}, {174, "1"},
            {175, "0"}, {92, "-1056964608"}, {292, "0"}, {93, "-1056964608"}, {10, "1.0"}, {20, "1.0"},
            {30, "1.0"}, {43, "0.0"}, {176, "0"}, {293, "0"}, {294, "0"}, {178, "0"}, {179, "1"}, {45, "1.0"}};
}

AcDbDxfGroups tableGroups(const char* block = "*T9") {
    // Two rows of 7.5 and 6.5 and two columns of 30 and 40 give the height of 14 and the width of
    // 70 that the table test expects; the lines it puts into block *T9 have the same size.
    return {{100, "AcDbEntity"}, {8, "Layer1"}, {100, "AcDbBlockReference"}, {2, block},
            {10, "774.8657236611279"}, {20, "48.53878603809858"}, {30, "0.0"}, {100, "AcDbTable"},
            {342, "87"}, {343, "570"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {90, "22"}, {91, "2"}, {92, "2"},
            {93, "7340056"}, {94, "0"}, {95, "0"}, {96, "0"}, {40, "0.034198204937273"},
            {41, "0.034198204937273"}, {141, "7.5"}, {141, "6.5"}, {142, "30.0"}, {142, "40.0"},
            {171, "1"}, {172, "0"}, {1, "Table sample"}, {140, "4.0"}};
}

// Gives each test a new working database with a definition point layer, and helpers that put
// entities into it from raw groups. The helpers close what they open before they return, so a test
// can open the same entity again straight away.
class DbAnnot : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // Starts again on a new drawing.
    void fresh() {
        // The working database is cleared first because the assignment below destroys the previous
        // drawing, and the host services would otherwise still point at it.
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        db = std::make_unique<AcDbDatabase>();
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        // The layer of definition points, as the host spells it.
        auto* layer = new AcDbLayerTableRecord();
        // addDimensionBlock names this layer in capitals, so the two spellings differ in case as
        // they can in real drawings.
        layer->setName(L"Defpoints");
        AcDbObjectId id;
        // A fatal assertion leaves only this function, not the test that called it, and it
        // compiles only because fresh() returns nothing.
        ASSERT_EQ(db->appendRecord(KorTableKind::kLayer, layer, id), Acad::eOk);
    }
    void TearDown() override {
        // An entity or record left open by a test shows up here. Pointers local to a test body
        // have already closed by now, as the body ends before TearDown runs.
        EXPECT_EQ(db->openObjectCount(), 0);
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    // The default flag 1 marks the block as anonymous, as the *D and *T blocks are; a named block
    // such as ROOM passes 0.
    AcDbObjectId addBlock(const wchar_t* name, std::vector<AcDbEntity*> ents, int flags = 1) {
        return kortest::addBlock(db.get(), name, ents, flags);
    }
    // The dimension's block: its line, extension lines, text and the
    // definition points on DEFPOINTS (one far off, which is never drawn).
    AcDbObjectId addDimensionBlock(const wchar_t* name = L"*D1") {
        // The order in the list below matters: lineOf returns the first line, which has to be the
        // dimension line, and the explode test expects three lines, the text and then the point.
        // The text's box lies within the lines, so the drawn extents come from the lines alone,
        // from (0, -2.5) to (10, 0).
        auto* far = new AcDbPoint({-50, -50, 0});
        far->setLayer(L"DEFPOINTS");
        auto* text = new AcDbMText();
        text->setContents(L"10");
        text->setTextHeight(1.0);
        text->setAttachment(AcDbMText::kBottomCenter);
        text->setLocation({5, -1.5, 0});
        return addBlock(name, {new AcDbLine({0, -2, 0}, {10, -2, 0}), new AcDbLine({0, 0, 0}, {0, -2.5, 0}),
                               new AcDbLine({10, 0, 0}, {10, -2.5, 0}), text, far});
    }
    // Reads a new T from the groups and appends it to the owner, or to model space when the owner
    // is null. The checks are EXPECT rather than ASSERT because a function that returns a value
    // cannot use the fatal kind.
    template <class T>
    AcDbObjectId addFromGroups(const AcDbDxfGroups& g, AcDbObjectId owner = AcDbObjectId()) {
        auto* e = new T();
        AcDbDxfFiler r(db.get(), g, 1018);
        EXPECT_EQ(e->dxfInFields(&r), Acad::eOk);
        EXPECT_TRUE(r.problems().empty()) << (r.problems().empty() ? "" : r.problems()[0]);
        AcDbObjectPointer<AcDbBlockTableRecord> ms(owner.isNull() ? db->modelSpaceId() : owner, AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(ms->appendAcDbEntity(id, e), Acad::eOk);
        // Appending leaves the entity open; without this close the tests could not open it in
        // another mode and the count in TearDown would not be zero.
        e->close();
        return id;
    }
    // The first line of a block.
    AcDbLine lineOf(AcDbObjectId block) {
        // Entities that are not lines fail to open as AcDbLine and are passed over. The result is
        // a new line made from the two end points, so no object of the drawing stays open in the
        // caller's hands.
        AcDbObjectPointer<AcDbBlockTableRecord> rec(block, AcDb::kForRead);
        for (const AcDbObjectId& id : rec->entityIds()) {
            AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
            if (line) return AcDbLine(line->startPoint(), line->endPoint());
        }
        // A block without a line gives a default line, which a caller notices only through its
        // comparison of the end points.
        return AcDbLine();
    }
    // Opens for write just for the length of the call and hands back the status, so that refused
    // transforms can be checked as well.
    Acad::ErrorStatus transform(AcDbObjectId id, const AcGeMatrix3d& m) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForWrite);
        return e->transformBy(m);
    }
    std::unique_ptr<AcDbDatabase> db;
};

bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

TEST_F(DbAnnot, DimensionFieldsAndWhatIsDrawn) {
    const AcDbObjectId block = addDimensionBlock();
    const AcDbObjectId id = addFromGroups<AcDbDimension>(dimensionGroups());
    AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
    EXPECT_EQ(d->dimensionType(), AcDbDimension::kRotated);
    EXPECT_EQ(d->blockName(), L"*D1");
    EXPECT_EQ(d->blockTableRecord(), block);
    AcGePoint3d p;
    ASSERT_TRUE(d->definitionPoint(14, p));
    EXPECT_EQ(p, AcGePoint3d(10, 0, 0));
    // The groups hold no code 15, and asking for a missing point has to return false.
    EXPECT_FALSE(d->definitionPoint(15, p));
    EXPECT_EQ(d->textPosition(), AcGePoint3d(5, -1.5, 0));
    EXPECT_EQ(d->measurement(), 10.0);
    EXPECT_EQ(d->dimensionStyleName(), L"Standard");
    EXPECT_TRUE(d->blockTransform().isEqualTo(AcGeMatrix3d::kIdentity));
    // Extents of what is drawn: the far definition point is not.
    AcDbExtents ext;
    ASSERT_EQ(d->getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(ext.minPoint().x, 0.0, 1e-9);
    // The lower ends of the extension lines reach -2.5, half a unit below the dimension line.
    EXPECT_NEAR(ext.minPoint().y, -2.5, 1e-9);
    EXPECT_NEAR(ext.maxPoint().x, 10.0, 1e-9);
    d.close();
    // Without a block, the definition points and the text say where it is.
    const AcDbObjectId bare = addFromGroups<AcDbDimension>(dimensionGroups("*D99"));
    AcDbObjectPointer<AcDbDimension> b(bare, AcDb::kForRead);
    // No block *D99 exists in the drawing, so the name resolves to a null id instead of failing
    // the read.
    EXPECT_TRUE(b->blockTableRecord().isNull());
    ASSERT_EQ(b->getGeomExtents(ext), Acad::eOk);
    // The lowest point is now the definition point (10, -2). With a block's extension lines it
    // would be -2.5, so this also shows that no block took part.
    EXPECT_EQ(ext.minPoint(), AcGePoint3d(0, -2, 0));
    EXPECT_EQ(ext.maxPoint(), AcGePoint3d(10, 0, 0));
}

// Checks for each kind of transform that the definition points, the text position and the contents
// of the block all move by the same matrix.
TEST_F(DbAnnot, ADimensionsBlockFollowsItsTransforms) {
    struct Move {
        const char* name;
        AcGeMatrix3d m;
    };
    const std::vector<Move> moves = {
        {"move", AcGeMatrix3d::translation({100, 50, 0})},
        {"rotate", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, {5, 0, 0})},
        {"scale", AcGeMatrix3d::scaling(2.0, {0, 0, 0})},
        {"mirror", AcGeMatrix3d::mirroring({0, 5, 0}, {10, 5, 0})},
    };
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.name);
        // Each transform starts from an untouched dimension, so the expected points are the matrix
        // applied to the original coordinates. The pointer of the previous pass closed at the end
        // of its scope, before its drawing is replaced here.
        fresh();
        const AcDbObjectId block = addDimensionBlock();
        const AcDbObjectId id = addFromGroups<AcDbDimension>(dimensionGroups());
        AcDbExtents before;
        {
            AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
            d->getGeomExtents(before);
        }
        ASSERT_EQ(transform(id, mv.m), Acad::eOk);
        AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
        AcGePoint3d p;
        d->definitionPoint(13, p);
        EXPECT_TRUE(near(p, mv.m * AcGePoint3d(0, 0, 0)));
        d->definitionPoint(10, p);
        // For the quarter turn about (5, 0), the point (10, -2) lies at (5, -2) from the centre,
        // turns to (2, 5) and so ends at (7, 5).
        EXPECT_TRUE(near(p, mv.m * AcGePoint3d(10, -2, 0)));
        EXPECT_TRUE(near(d->textPosition(), mv.m * AcGePoint3d(5, -1.5, 0)));
        // The block is the dimension's own: its contents moved with it.
        EXPECT_EQ(d->blockTableRecord(), block);
        const AcDbLine line = lineOf(block);
        // Mirrored about y = 5, the start (0, -2) of the line goes to (0, 12).
        EXPECT_TRUE(near(line.startPoint(), mv.m * AcGePoint3d(0, -2, 0)));
        EXPECT_TRUE(near(line.endPoint(), mv.m * AcGePoint3d(10, -2, 0)));
        AcDbExtents after;
        ASSERT_EQ(d->getGeomExtents(after), Acad::eOk);
        AcDbExtents expected = before;
        // A transformed box is an exact expectation only because these matrices keep the axes
        // parallel to themselves or to each other; at 45 degrees the box would grow beyond what is
        // drawn.
        expected.transformBy(mv.m);
        // The text's box is not mirrored (it stays readable): the line's ends say enough.
        EXPECT_NEAR(after.minPoint().x, expected.minPoint().x, 1e-6);
        EXPECT_NEAR(after.maxPoint().x, expected.maxPoint().x, 1e-6);
    }
    // Uneven scales are refused: the text would no longer fit the measurement.
    fresh();
    addDimensionBlock();
    const AcDbObjectId id = addFromGroups<AcDbDimension>(dimensionGroups());
    AcGeMatrix3d uneven;
    // A new matrix is the identity, so this doubles x and leaves y and z alone.
    uneven.entry[0][0] = 2.0;
    EXPECT_EQ(transform(id, uneven), Acad::eNotApplicable);
}

// A clone first shares the block of its source and carries its own transform beside it. Only
// joining the drawing gives it a block of its own, with that transform worked into the contents.
TEST_F(DbAnnot, ACopyGetsItsOwnBlock) {
    const AcDbObjectId block = addDimensionBlock();
    // Leaves a gap between *D1 and *D7, so that the name given to the copy shows whether numbering
    // goes on from the highest or fills the gap.
    addBlock(L"*D7", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    const AcDbObjectId id = addFromGroups<AcDbDimension>(dimensionGroups());
    std::unique_ptr<AcDbDimension> copy;
    {
        AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
        copy.reset(static_cast<AcDbDimension*>(d->clone()));
    }
    // As COPY does: the copy is moved before it joins the drawing.
    const AcGeMatrix3d m = AcGeMatrix3d::translation({0, 20, 0});
    ASSERT_EQ(copy->transformBy(m), Acad::eOk);
    // The block still belongs to the original, so the move may not touch its lines; it is kept in
    // the copy's block transform until the copy is appended.
    EXPECT_TRUE(copy->blockTransform().isEqualTo(m));
    AcDbExtents pending;
    ASSERT_EQ(copy->getGeomExtents(pending), Acad::eOk);
    // The extents must already include the pending move: -2.5 + 20 = 17.5.
    EXPECT_NEAR(pending.minPoint().y, 17.5, 1e-9);
    AcDbObjectId copyId;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        // The unique_ptr keeps ownership until the append has succeeded, so a failure here still
        // deletes the copy. It lets go on the next line, once the drawing holds the entity.
        ASSERT_EQ(ms->appendAcDbEntity(copyId, copy.get()), Acad::eOk);
        copy.release()->close();
    }
    AcDbObjectPointer<AcDbDimension> c(copyId, AcDb::kForRead);
    // The next free number after the drawing's highest *D.
    EXPECT_EQ(c->blockName(), L"*D8");
    ASSERT_NE(c->blockTableRecord(), block);
    // The move is now in the new block's own lines. Were it left in the transform too, the copy
    // would be drawn 20 units too high.
    EXPECT_TRUE(c->blockTransform().isEqualTo(AcGeMatrix3d::kIdentity));
    EXPECT_TRUE(near(lineOf(c->blockTableRecord()).startPoint(), {0, 18, 0}));
    // The source's line has stayed at y = -2, while the copy's went from -2 to 18.
    EXPECT_TRUE(near(lineOf(block).startPoint(), {0, -2, 0}));
    AcDbObjectPointer<AcDbBlockTableRecord> rec(c->blockTableRecord(), AcDb::kForRead);
    EXPECT_TRUE(rec->isAnonymous());
    // All five entities are copied, including the far definition point that is never drawn.
    EXPECT_EQ(rec->entityIds().length(), 5);
}

TEST_F(DbAnnot, ExplodingAReferenceGivesItsDimensionsTheirOwnBlocks) {
    addDimensionBlock();
    const AcDbObjectId room = addBlock(L"ROOM", {}, 0);
    // The dimension sits inside ROOM rather than model space, yet it is drawn through the same
    // *D1, which the explode must leave to it.
    addFromGroups<AcDbDimension>(dimensionGroups(), room);
    auto* ref = new AcDbBlockReference({100, 0, 0}, room);
    ref->setScaleFactors(AcGeScale3d(2.0));
    AcDbObjectId refId;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        ms->appendAcDbEntity(refId, ref);
        ref->close();
    }
    AcDbVoidPtrArray parts;
    {
        AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForRead);
        ASSERT_EQ(r->explode(parts), Acad::eOk);
    }
    // Under an even scale the dimension comes out whole, as one part and not as its lines and
    // text.
    ASSERT_EQ(parts.length(), 1);
    // The part belongs to no drawing yet; appending it below is what gives it a block, as with a
    // copy.
    auto* dim = static_cast<AcDbDimension*>(parts[0]);
    AcDbObjectId id;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(ms->appendAcDbEntity(id, dim), Acad::eOk);
        dim->close();
    }
    AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
    EXPECT_EQ(d->blockName(), L"*D2");
    AcGePoint3d p;
    d->definitionPoint(14, p);
    // The reference doubles and then shifts by 100, so (10, 0) becomes 2 * 10 + 100 = 120.
    EXPECT_TRUE(near(p, {120, 0, 0}));
    const AcDbLine line = lineOf(d->blockTableRecord());
    // The line's y of -2 is doubled to -4, in the new block *D2 and in coordinates of model space.
    EXPECT_TRUE(near(line.startPoint(), {100, -4, 0}));
    EXPECT_TRUE(near(line.endPoint(), {120, -4, 0}));
}

TEST_F(DbAnnot, ExplodedADimensionGivesWhatItsBlockDraws) {
    addDimensionBlock();
    const AcDbObjectId id = addFromGroups<AcDbDimension>(dimensionGroups());
    ASSERT_EQ(transform(id, AcGeMatrix3d::translation({0, 10, 0})), Acad::eOk);
    AcDbVoidPtrArray parts;
    {
        AcDbObjectPointer<AcDbDimension> d(id, AcDb::kForRead);
        ASSERT_EQ(d->explode(parts), Acad::eOk);
    }
    std::vector<std::wstring> kinds;
    for (void* p : parts) kinds.push_back(static_cast<AcDbEntity*>(p)->isA()->name());
    // The definition point is among the parts although the extents leave it out, and the parts
    // keep the order of the block.
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"AcDbLine", L"AcDbLine", L"AcDbLine", L"AcDbMText", L"AcDbPoint"}));
    // The move by 10 has to show in the parts: the dimension line goes from y = -2 to 8.
    EXPECT_TRUE(near(AcDbLine::cast(static_cast<AcDbEntity*>(parts[0]))->startPoint(), {0, 8, 0}));
    // The parts were never appended, so the test owns them and has to delete them.
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    // Under an uneven scale a dimension cannot stay one: a reference holding
    // it explodes to what it draws.
    addDimensionBlock(L"*D5");
    const AcDbObjectId room = addBlock(L"ROOM", {}, 0);
    // Uses a second block because the move above has already shifted the lines of *D1; *D5 still
    // has its line at y = -2.
    addFromGroups<AcDbDimension>(dimensionGroups("*D5"), room);
    // The reference lives on the stack and never joins the drawing; the id of ROOM is enough for
    // it to explode.
    AcDbBlockReference ref({0, 0, 0}, room);
    ref.setScaleFactors(AcGeScale3d(2.0, 1.0, 1.0));
    AcDbVoidPtrArray contents;
    ASSERT_EQ(ref.explode(contents), Acad::eOk);
    ASSERT_EQ(contents.length(), 5);
    const AcDbLine* line = AcDbLine::cast(static_cast<AcDbEntity*>(contents[0]));
    ASSERT_NE(line, nullptr);
    // Only x is doubled: the end (10, -2) goes to (20, -2).
    EXPECT_TRUE(near(line->endPoint(), {20, -2, 0}));
    for (void* p : contents) delete static_cast<AcDbEntity*>(p);
}

// The reader has to work out the subclass markers from the type number in group 70 alone, and the
// writer has to place each group under the right one.
TEST(DbAnnotR12, DimensionsWithoutMarkersGetThoseOfTheirType) {
    struct Row {
        int type;
        std::vector<int> codes;  // x codes of the points given
        std::vector<std::string> markers;
    };
    const std::vector<Row> rows = {
        {0, {10, 11, 13, 14}, {"AcDbDimension", "AcDbAlignedDimension", "AcDbRotatedDimension"}},
        {1, {10, 11, 13, 14}, {"AcDbDimension", "AcDbAlignedDimension"}},
        {2, {10, 11, 13, 14, 15, 16}, {"AcDbDimension", "AcDb2LineAngularDimension"}},
        {3, {10, 11, 15}, {"AcDbDimension", "AcDbDiametricDimension"}},
        {4, {10, 11, 15}, {"AcDbDimension", "AcDbRadialDimension"}},
        {5, {10, 11, 13, 14, 15}, {"AcDbDimension", "AcDb3PointAngularDimension"}},
        {6, {10, 11, 13, 14}, {"AcDbDimension", "AcDbOrdinateDimension"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // As an R12 file has them: the common groups mixed in, no markers.
        AcDbDxfGroups g = {{8, "DIM"}, {3, "Standard"}, {70, std::to_string(r.type)}};
        for (int code : r.codes) {
            // The x value is the code itself, so a point stored under a wrong code is recognised
            // by its x; the code of the y value is the x code plus 10.
            g.push_back({code, std::to_string(code)});
            g.push_back({code + 10, "1.0"});
            // Puts a colour between the points, where a reader that expects common groups only at
            // the start would miss it.
            if (code == 13) g.push_back({62, "4"});
        }
        AcDbDimension d;
        // Reads without a drawing, so no name can be looked up; 1009 stands for the R12 format.
        AcDbDxfFiler f(nullptr, g, 1009);
        ASSERT_EQ(d.dxfInFields(&f), Acad::eOk);
        // The colour comes along with point 13, which the rows of more than three codes all have.
        // Types 3 and 4 have three codes and no 13, so they keep 256, ByLayer.
        EXPECT_EQ(d.colorIndex(), r.codes.size() > 3 ? 4 : 256);
        EXPECT_EQ(d.dimensionType(), r.type);
        for (int code : r.codes) {
            AcGePoint3d p;
            ASSERT_TRUE(d.definitionPoint(code, p)) << code;
            EXPECT_EQ(p.x, code);
        }
        std::vector<std::string> markers;
        for (const AcDbDxfGroup& w : kortest::entityGroups(&d))
            if (w.code == 100 && w.text != "AcDbEntity") markers.push_back(w.text);
        EXPECT_EQ(markers, r.markers);
        // What each subclass holds comes after its marker.
        const AcDbDxfGroups out = kortest::entityGroups(&d);
        std::string marker;
        for (const AcDbDxfGroup& w : out) {
            // Remembers the marker last passed, so each later group can be matched with the
            // subclass it was written under.
            if (w.code == 100) marker = w.text;
            if (w.code == 3 || w.code == 70 || w.code == 10 || w.code == 11) {
                EXPECT_EQ(marker, "AcDbDimension") << w.code;
            }
            if (w.code == 15) {
                EXPECT_NE(marker, "AcDbDimension") << w.code;
            }
        }
    }
}

// Besides reading the fields, checks that points, directions and lengths each follow a combined
// turn and scale in their own way.
TEST_F(DbAnnot, LeaderFieldsTransformsAndAnnotation) {
    auto* text = new AcDbMText();
    AcDbObjectId textId;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        ms->appendAcDbEntity(textId, text);
        text->close();
    }
    const AcDbObjectId id = addFromGroups<AcDbLeader>(leaderGroups(textId.handle().toHex().c_str()));
    {
        AcDbObjectPointer<AcDbLeader> l(id, AcDb::kForRead);
        ASSERT_EQ(l->numVertices(), 3);
        EXPECT_EQ(l->vertexAt(2), AcGePoint3d(12.5, 5, 0));
        EXPECT_TRUE(l->hasArrowHead());
        EXPECT_TRUE(l->hasHookLine());
        EXPECT_EQ(l->annoType(), AcDbLeader::kMText);
        EXPECT_EQ(l->annotationObjId(), textId);
        EXPECT_EQ(l->dimensionStyleName(), L"ISO-25");
        AcDbExtents ext;
        ASSERT_EQ(l->getGeomExtents(ext), Acad::eOk);
        EXPECT_EQ(ext.maxPoint(), AcGePoint3d(12.5, 5, 0));
    }
    // The right factor acts first: (10, 5) is scaled to (20, 10) and then turned to (-10, 20).
    const AcGeMatrix3d m = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(2.0);
    ASSERT_EQ(transform(id, m), Acad::eOk);
    AcDbObjectPointer<AcDbLeader> l(id, AcDb::kForRead);
    EXPECT_TRUE(near(l->vertexAt(1), {-10, 20, 0}));
    // The direction turns but keeps its unit length, although the matrix also doubles.
    EXPECT_TRUE(near(AcGePoint3d::kOrigin + l->horizontalDirection(), {0, 1, 0}));
    EXPECT_NEAR(l->annoHeight(), 2 * 1.844821309997272, 1e-12);
    // The annotation's offset turned and scaled with it.
    bool offset = false;
    const AcDbDxfGroups g = kortest::entityGroups(l.object());
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 213) {
            // Without this flag the test would pass when group 213 was not written at all, as the
            // checks below would not run.
            offset = true;
            double x = 0.0, y = 0.0;
            AcDbDxfFiler::parseReal(g[i], x);
            AcDbDxfFiler::parseReal(g[i + 1], y);
            // The offset (0.5, -0.25) doubles to (1, -0.5) and turns to (0.5, 1). Unlike the
            // direction it is a distance, so it takes the scale.
            EXPECT_NEAR(x, 0.5, 1e-12);
            EXPECT_NEAR(y, 1.0, 1e-12);
        }
    EXPECT_TRUE(offset);
}

TEST_F(DbAnnot, MultileaderContextFollowsItsTransforms) {
    const AcDbObjectId id = addFromGroups<AcDbMLeader>(mleaderGroups());
    AcDbExtents before;
    {
        AcDbObjectPointer<AcDbMLeader> m(id, AcDb::kForRead);
        ASSERT_EQ(m->leaders().size(), 1u);
        const AcDbMLeader::Leader& leader = m->leaders()[0];
        ASSERT_EQ(leader.lines.size(), 1u);
        ASSERT_EQ(leader.lines[0].vertices.size(), 1u);
        EXPECT_EQ(leader.lines[0].vertices[0], AcGePoint3d(1050.241562773277, 8.17554702864777, 0));
        EXPECT_TRUE(leader.hasLastLeaderPoint);
        EXPECT_EQ(leader.doglegLength, 0.36);
        EXPECT_EQ(m->contentType(), AcDbMLeader::kMTextContent);
        EXPECT_EQ(m->leaderLineType(), AcDbMLeader::kStraightLeader);
        EXPECT_TRUE(m->hasMText());
        EXPECT_EQ(m->textContents(), L"MLeader text, hello!");
        EXPECT_EQ(m->textHeight(), 0.18);
        EXPECT_EQ(m->arrowSize(), 0.18);
        EXPECT_EQ(m->textAttachment(), 1);
        EXPECT_FALSE(m->hasBlock());
        ASSERT_EQ(m->getGeomExtents(before), Acad::eOk);
        EXPECT_NEAR(before.minPoint().x, 1050.241562773277, 1e-9);
        // The text starts at about x = 1083.77, so going past 1084.5 means that the width of the
        // text counts and not only its insertion point.
        EXPECT_GT(before.maxPoint().x, 1084.5);
    }
    struct Move {
        const char* name;
        AcGeMatrix3d m;
        AcGeVector3d direction;
        double height;
    };
    const AcGePoint3d pivot(1050, 8, 0);
    // The steps build on each other, so each row gives the direction and height after all steps up
    // to it: the height of 0.36 in the mirror row comes from the scale before it.
    const std::vector<Move> moves = {
        {"move", AcGeMatrix3d::translation({-1000, 2, 0}), {1, 0, 0}, 0.18},
        {"rotate", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, pivot), {0, 1, 0}, 0.18},
        {"scale", AcGeMatrix3d::scaling(2.0, pivot), {0, 1, 0}, 0.36},
        // The mirrored direction would point back: it is read forwards.
        {"mirror", AcGeMatrix3d::mirroring(pivot, pivot + AcGeVector3d(0, 1, 0)), {0, 1, 0}, 0.36},
    };
    AcGeMatrix3d all;
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.name);
        ASSERT_EQ(transform(id, mv.m), Acad::eOk);
        // The newest matrix goes on the left because it acts last, after those already collected.
        all = mv.m * all;
        AcDbObjectPointer<AcDbMLeader> m(id, AcDb::kForRead);
        const AcDbMLeader::Leader& leader = m->leaders()[0];
        EXPECT_TRUE(near(leader.lines[0].vertices[0], all * AcGePoint3d(1050.241562773277, 8.17554702864777, 0), 1e-9));
        EXPECT_TRUE(near(leader.lastLeaderPoint, all * AcGePoint3d(1083.321045165764, 23.23924387283501, 0), 1e-9));
        // The text's box goes where the box goes; mirrored, it is read from
        // its readable corner, so its attachment point moves within it.
        if (!mv.m.isMirroring()) {
            EXPECT_TRUE(near(m->textLocation(), all * AcGePoint3d(1083.771045165763, 23.34704741990185, 0), 1e-9));
        }
        AcDbExtents now, expected = before;
        // Starts from the extents before any step rather than from the previous step, so a small
        // drift in one step cannot hide in the next.
        expected.transformBy(all);
        ASSERT_EQ(m->getGeomExtents(now), Acad::eOk);
        EXPECT_TRUE(near(now.minPoint(), expected.minPoint(), 1e-9));
        EXPECT_TRUE(near(now.maxPoint(), expected.maxPoint(), 1e-9));
        EXPECT_TRUE(near(AcGePoint3d::kOrigin + m->textDirection(), AcGePoint3d::kOrigin + mv.direction, 1e-12));
        EXPECT_NEAR(m->textHeight(), mv.height, 1e-12);
        EXPECT_NEAR(m->textRotation(), std::atan2(mv.direction.y, mv.direction.x), 1e-12);
    }
    // Uneven scales are refused.
    AcGeMatrix3d uneven;
    // Stretches y alone, where the dimension test stretches x, and has to be refused with the same
    // status.
    uneven.entry[1][1] = 3.0;
    EXPECT_EQ(transform(id, uneven), Acad::eNotApplicable);
}

// A table keeps its own position and direction, so moving and turning leave its block alone, while
// a scale has to go into the row heights, the column widths and the block together.
TEST_F(DbAnnot, TablesArePlacedLikeReferences) {
    const AcDbObjectId block = addBlock(L"*T9", {new AcDbLine({0, 0, 0}, {70, 0, 0}), new AcDbLine({0, -14, 0}, {70, -14, 0})});
    const AcDbObjectId id = addFromGroups<AcDbTable>(tableGroups());
    const AcGePoint3d at(774.8657236611279, 48.53878603809858, 0);
    {
        AcDbObjectPointer<AcDbTable> t(id, AcDb::kForRead);
        EXPECT_EQ(t->blockTableRecord(), block);
        EXPECT_EQ(t->position(), at);
        EXPECT_EQ(t->numRows(), 2);
        EXPECT_EQ(t->numColumns(), 2);
        EXPECT_EQ(t->width(), 70.0);
        EXPECT_EQ(t->height(), 14.0);
        EXPECT_TRUE(near(t->blockTransform() * AcGePoint3d(70, -14, 0), at + AcGeVector3d(70, -14, 0)));
        AcDbExtents ext;
        ASSERT_EQ(t->getGeomExtents(ext), Acad::eOk);
        // The position is the upper left corner, and the table hangs 14 below it.
        EXPECT_TRUE(near(ext.minPoint(), at + AcGeVector3d(0, -14, 0)));
    }
    // Rotated: the direction turns, the block stays as it is.
    ASSERT_EQ(transform(id, AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, at)), Acad::eOk);
    {
        AcDbObjectPointer<AcDbTable> t(id, AcDb::kForRead);
        EXPECT_TRUE(near(AcGePoint3d::kOrigin + t->direction(), {0, 1, 0}));
        EXPECT_TRUE(near(t->position(), at));
        // The block's line still ends at (70, 0); the turn is applied by the block transform,
        // which takes that point to 70 above the position.
        EXPECT_TRUE(near(lineOf(block).endPoint(), {70, 0, 0}));
        EXPECT_TRUE(near(t->blockTransform() * AcGePoint3d(70, 0, 0), at + AcGeVector3d(0, 70, 0)));
    }
    // Scaled: rows, columns and the block's contents with it.
    ASSERT_EQ(transform(id, AcGeMatrix3d::scaling(2.0, at)), Acad::eOk);
    {
        AcDbObjectPointer<AcDbTable> t(id, AcDb::kForRead);
        // The first row goes from 7.5 to 15 and the second column from 40 to 80.
        EXPECT_EQ(t->rowHeights()[0], 15.0);
        EXPECT_EQ(t->columnWidths()[1], 80.0);
        EXPECT_TRUE(near(lineOf(block).endPoint(), {140, 0, 0}));
        // The block's line is now 140 long and the transform adds no scale of its own; with one,
        // the point would land at 280.
        EXPECT_TRUE(near(t->blockTransform() * AcGePoint3d(140, 0, 0), at + AcGeVector3d(0, 140, 0)));
    }
    // Mirrored about a vertical line through its corner: it reads left to
    // right again from the mirrored box's upper left corner.
    fresh();
    addBlock(L"*T9", {new AcDbLine({0, 0, 0}, {70, 0, 0})});
    const AcDbObjectId m = addFromGroups<AcDbTable>(tableGroups());
    ASSERT_EQ(transform(m, AcGeMatrix3d::mirroring(at, at + AcGeVector3d(0, 1, 0))), Acad::eOk);
    AcDbObjectPointer<AcDbTable> t(m, AcDb::kForRead);
    EXPECT_TRUE(near(AcGePoint3d::kOrigin + t->direction(), {1, 0, 0}));
    // The box ran from the corner to 70 on its right and now runs to 70 on its left, so its upper
    // left corner, the new position, lies 70 to the left.
    EXPECT_TRUE(near(t->position(), at - AcGeVector3d(70, 0, 0)));
}

}  // namespace
