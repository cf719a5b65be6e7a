// Symbol tables: the records every drawing starts with, layers, names and
// their errors, linetypes loaded from a .lin file, block definitions in
// definition order, nested blocks, and the explode of a block reference.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// The helpers hand new objects to the database and close them again. A test keeps the returned id
// and opens the object through it when needed; the raw pointer should not be used once the helper
// has returned.
class DbTables : public kortest::WorkingDatabase {
protected:
    // Adds a block definition holding the given entities (closed).
    AcDbObjectId addBlock(const wchar_t* name, std::vector<AcDbEntity*> ents, AcGePoint3d origin = {}) {
        // The record belongs to this function until add succeeds, and to the database after that.
        // The entities likewise change hands when they are appended.
        auto* def = new AcDbBlockTableRecord();
        def->setName(name);
        def->setOrigin(origin);
        AcDbObjectId id;
        AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForWrite);
        // On a refused name nothing has been taken over, so the record and the entities are freed
        // here. The caller gets a null id and has nothing to clean up.
        if (table->add(id, def) != Acad::eOk) {
            delete def;
            for (AcDbEntity* e : ents) delete e;
            return AcDbObjectId();
        }
        for (AcDbEntity* e : ents) {
            // Appending leaves the entity open, so each one is closed here; otherwise a later open
            // through its id would clash. The definition itself must stay open until the last one
            // is in.
            def->appendAcDbEntity(e);
            e->close();
        }
        def->close();
        return id;
    }
    // Appends an entity to model space (closed).
    AcDbObjectId addToModel(AcDbEntity* ent) {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        ms->appendAcDbEntity(id, ent);
        ent->close();
        return id;
    }
};

TEST_F(DbTables, EveryDrawingStartsWithItsStandardRecords) {
    struct Row {
        KorTableKind kind;
        const wchar_t* name;
    };
    // The spellings differ in case from row to row on purpose: the lookup has to find a record
    // whatever the case of the name asked for.
    const Row rows[] = {
        {KorTableKind::kLinetype, L"CONTINUOUS"}, {KorTableKind::kLinetype, L"BYLAYER"},
        {KorTableKind::kLinetype, L"BYBLOCK"},    {KorTableKind::kLayer, L"0"},
        {KorTableKind::kTextStyle, L"STANDARD"},  {KorTableKind::kRegApp, L"ACAD"},
        {KorTableKind::kBlock, L"*MODEL_SPACE"},  {KorTableKind::kBlock, L"*Paper_Space"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(korWideToUtf8(r.name));
        EXPECT_FALSE(db->findRecord(r.kind, r.name).isNull());  // names compare case-insensitively
    }
    // The shortcuts must return the very ids that a lookup by name gives, not a second record of
    // the same name.
    EXPECT_EQ(db->continuousLinetype(), db->findRecord(KorTableKind::kLinetype, L"continuous"));
    EXPECT_EQ(db->clayer(), db->findRecord(KorTableKind::kLayer, L"0"));
    EXPECT_EQ(db->textstyle(), db->findRecord(KorTableKind::kTextStyle, L"Standard"));
    EXPECT_FALSE(db->groupDictionaryId().isNull());
}

TEST_F(DbTables, LayersAndRecordNames) {
    AcDbObjectPointer<AcDbLayerTable> table(db->layerTableId(), AcDb::kForWrite);
    struct Row {
        const wchar_t* name;
        Acad::ErrorStatus expected;
    };
    // The rows share one table and run in order: "walls" is a duplicate because "WALLS" was added
    // just before it.
    const Row rows[] = {
        {L"WALLS", Acad::eOk},          {L"walls", Acad::eDuplicateRecordName},
        {L"天线", Acad::eOk},           {L"bad|name", Acad::eInvalidInput},
        {L"", Acad::eInvalidInput},     {L"a<b", Acad::eInvalidInput},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(korWideToUtf8(r.name));
        auto* rec = new AcDbLayerTableRecord();
        // The status is not looked at here. What counts is that a bad or empty name does not get
        // past add.
        rec->setName(r.name);
        AcDbObjectId id;
        const Acad::ErrorStatus es = table->add(id, rec);
        EXPECT_EQ(es, r.expected);
        // After success the table owns the record, and closing ends our use of it. After a refusal
        // it is still ours to delete.
        if (es == Acad::eOk) rec->close();
        else delete rec;
    }
    auto* style = new AcDbTextStyleTableRecord();
    style->setName(L"OTHER");
    EXPECT_EQ(table->add(style), Acad::eWrongObjectType);  // a text style is no layer
    delete style;
    // The table was open for writing since the start of the test. It has to be closed before
    // getLayerTable below can open it for reading.
    table.close();

    AcDbLayerTableRecord* walls = nullptr;
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(layers->getAt(L"Walls", walls, AcDb::kForWrite), Acad::eOk);
    // The record was opened in its own right and stays open after its table is closed.
    layers->close();
    EXPECT_FALSE(walls->isOff());
    EXPECT_EQ(walls->setIsOff(true), Acad::eOk);
    EXPECT_EQ(walls->setIsLocked(true), Acad::eOk);
    // On an entity colour 0 means BYBLOCK, which has no meaning for a layer, so the setter refuses
    // it.
    EXPECT_EQ(walls->setColorIndex(0), Acad::eOutOfRange);
    EXPECT_EQ(walls->setColorIndex(3), Acad::eOk);
    EXPECT_EQ(walls->setLinetypeObjectId(db->byLayerLinetype()), Acad::eOk);
    // A valid id is not enough: it has to name a linetype, and this one names the layer table.
    EXPECT_EQ(walls->setLinetypeObjectId(db->layerTableId()), Acad::eInvalidInput);
    EXPECT_TRUE(walls->isOff());
    EXPECT_TRUE(walls->isLocked());
    EXPECT_FALSE(walls->isFrozen());
    EXPECT_EQ(walls->colorIndex(), 3);
    EXPECT_EQ(walls->linetypeObjectId(), db->byLayerLinetype());
    // An off layer keeps its colour and writes it negative.
    AcDbDxfFiler w(db.get(), 1021);
    ASSERT_EQ(walls->dxfOutFields(&w), Acad::eOk);
    const AcDbDxfGroups out = w.takeGroups();
    bool negative = false;
    for (const AcDbDxfGroup& g : out) negative = negative || (g.code == 62 && g.text == "-3");
    EXPECT_TRUE(negative);
    walls->close();

    // Entities name layers and linetypes that exist, as the table spells them.
    AcDbLine line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line.setLayer(L"walls"), Acad::eOk);
    EXPECT_STREQ(line.layer(), L"WALLS");
    EXPECT_EQ(line.setLayer(L"NO_SUCH_LAYER"), Acad::eKeyNotFound);
    EXPECT_EQ(line.setLinetype(L"continuous"), Acad::eOk);
    EXPECT_STREQ(line.linetype(), L"Continuous");
    EXPECT_EQ(line.setLinetype(L"bylayer"), Acad::eOk);
    EXPECT_STREQ(line.linetype(), L"BYLAYER");
    EXPECT_EQ(line.setLinetype(L"DASHED"), Acad::eKeyNotFound);
    EXPECT_EQ(line.setColorIndex(258), Acad::eOutOfRange);
    EXPECT_EQ(db->setClayer(db->findRecord(KorTableKind::kLayer, L"WALLS")), Acad::eOk);
    line.setDatabaseDefaults();
    EXPECT_STREQ(line.layer(), L"WALLS");
}

TEST_F(DbTables, TextStylesCheckTheirValuesAndRoundTrip) {
    auto* style = new AcDbTextStyleTableRecord();
    ASSERT_EQ(style->setName(L"CJK"), Acad::eOk);
    {
        // The block closes the table as soon as the style is in it. The style itself stays open
        // for the rows below.
        AcDbObjectPointer<AcDbTextStyleTable> table(db->textStyleTableId(), AcDb::kForWrite);
        ASSERT_EQ(table->add(style), Acad::eOk);
    }
    struct Row {
        const char* name;
        Acad::ErrorStatus (*apply)(AcDbTextStyleTableRecord*);
        Acad::ErrorStatus expected;
    };
    // Each refused value follows an accepted one for the same field. The checks after the round
    // trip expect 0.8, 350 and 0.25, so a setter that stored the value before refusing it would be
    // caught. The last angle is in radians: 1.6 is about 91.7 degrees, and 85 degrees is about
    // 1.48.
    const Row rows[] = {
        {"font", [](AcDbTextStyleTableRecord* t) { return t->setFileName(L"simplex.shx"); }, Acad::eOk},
        {"big font", [](AcDbTextStyleTableRecord* t) { return t->setBigFontFileName(L"gbcbig.shx"); }, Acad::eOk},
        {"width factor", [](AcDbTextStyleTableRecord* t) { return t->setXScale(0.8); }, Acad::eOk},
        {"zero width factor", [](AcDbTextStyleTableRecord* t) { return t->setXScale(0.0); }, Acad::eInvalidInput},
        {"fixed height", [](AcDbTextStyleTableRecord* t) { return t->setTextSize(350.0); }, Acad::eOk},
        {"negative height", [](AcDbTextStyleTableRecord* t) { return t->setTextSize(-1.0); }, Acad::eInvalidInput},
        {"oblique", [](AcDbTextStyleTableRecord* t) { return t->setObliquingAngle(0.25); }, Acad::eOk},
        {"oblique past 85 degrees", [](AcDbTextStyleTableRecord* t) { return t->setObliquingAngle(1.6); },
         Acad::eInvalidInput},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.apply(style), r.expected);
    }
    AcDbDxfFiler w(db.get(), 1021);
    ASSERT_EQ(style->dxfOutFields(&w), Acad::eOk);
    style->close();
    AcDbTextStyleTableRecord back;
    // Read without a database, so the values can come from nothing but the groups just written.
    AcDbDxfFiler r(nullptr, w.takeGroups(), 1021);
    ASSERT_EQ(back.dxfInFields(&r), Acad::eOk);
    EXPECT_STREQ(back.name(), L"CJK");
    EXPECT_STREQ(back.fileName(), L"simplex.shx");
    EXPECT_STREQ(back.bigFontFileName(), L"gbcbig.shx");
    EXPECT_EQ(back.xScale(), 0.8);
    EXPECT_EQ(back.textSize(), 350.0);
    // DXF carries this angle in degrees, so it is converted twice and may lose the last bit. The
    // width factor and the height are not converted and are compared exactly.
    EXPECT_NEAR(back.obliquingAngle(), 0.25, 1e-15);
}

TEST_F(DbTables, LinetypesFromALinFile) {
    const std::wstring file = korUtf8ToWide(KOR_SOURCE_DIR "/tests/host/db/fixtures/small.lin");
    struct Row {
        const wchar_t* name;
        Acad::ErrorStatus expected;
        // Positive values are drawn strokes, negative ones gaps, and 0 is a dot. An empty list
        // marks a row where loading is refused, and the loop then skips the checks of the record.
        std::vector<double> dashes;  // when loaded
        const wchar_t* comments;
    };
    // The order matters: "dashed" is a duplicate because the row before it has loaded DASHED into
    // the same database.
    const std::vector<Row> rows = {
        {L"DASHED", Acad::eOk, {0.5, -0.25}, L"Dashed __ __ __ __ __"},
        {L"dashed", Acad::eDuplicateRecordName, {}, nullptr},
        {L"DOT", Acad::eOk, {0.0, -0.25}, L"Dot . . . . . . . ."},
        {L"GAS_LINE", Acad::eOk, {0.5, -0.2, -0.25}, L"Gas line ----GAS----GAS----"},
        {L"BROKEN", Acad::eInvalidInput, {}, nullptr},
        {L"NOPATTERN", Acad::eInvalidInput, {}, nullptr},
        {L"NOT_IN_FILE", Acad::eKeyNotFound, {}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(korWideToUtf8(r.name));
        EXPECT_EQ(acdbLoadLineTypeFile(r.name, file.c_str(), db.get()), r.expected);
        if (r.dashes.empty()) continue;
        AcDbObjectPointer<AcDbLinetypeTableRecord> lt(db->findRecord(KorTableKind::kLinetype, r.name),
                                                      AcDb::kForRead);
        ASSERT_TRUE(lt);
        EXPECT_STREQ(lt->comments(), r.comments);
        ASSERT_EQ(lt->numDashes(), static_cast<int>(r.dashes.size()));
        double total = 0.0;
        for (int i = 0; i < lt->numDashes(); ++i) {
            EXPECT_DOUBLE_EQ(lt->dashLengthAt(i), r.dashes[static_cast<size_t>(i)]);
            total += std::fabs(r.dashes[static_cast<size_t>(i)]);
        }
        // Gaps count with their absolute length: 0.75 for DASHED, 0.25 for DOT, and 0.5 + 0.2 +
        // 0.25 = 0.95 for GAS_LINE.
        EXPECT_DOUBLE_EQ(lt->patternLength(), total);
    }
    // A file that cannot be found, a name that is not in the file and an empty name each have
    // their own status, so a caller can tell them apart.
    EXPECT_EQ(acdbLoadLineTypeFile(L"DASHED", L"/no/such/file.lin", db.get()), Acad::eFileNotFound);
    EXPECT_EQ(acdbLoadLineTypeFile(L"", file.c_str(), db.get()), Acad::eInvalidInput);
    // "*" loads what is left and skips what is there or broken.
    AcDbDatabase other;
    // A fresh database, passed explicitly, so the linetypes loaded above cannot satisfy the
    // checks. The broken entries do not spoil the result: the call still returns eOk.
    EXPECT_EQ(acdbLoadLineTypeFile(L"*", file.c_str(), &other), Acad::eOk);
    for (const wchar_t* name : {L"DASHED", L"DOT", L"GAS_LINE"})
        EXPECT_FALSE(other.findRecord(KorTableKind::kLinetype, name).isNull());
    EXPECT_TRUE(other.findRecord(KorTableKind::kLinetype, L"BROKEN").isNull());
    // The working database is used without one.
    AcDbLine line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line.setLinetype(L"dashed"), Acad::eOk);
    EXPECT_STREQ(line.linetype(), L"DASHED");
}

TEST_F(DbTables, BlockEntitiesInDefinitionOrder) {
    // Three different classes, so that a list of class descriptors is enough to show the order.
    const AcDbObjectId block = addBlock(L"ORDER", {new AcDbLine({0, 0, 0}, {1, 0, 0}), new AcDbPoint({5, 5, 0}),
                                                   new AcDbCircle({0, 0, 0}, AcGeVector3d(0, 0, 1), 1.0)});
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(addBlock(L"order", {}), AcDbObjectId());  // the name is taken
    AcDbObjectPointer<AcDbBlockTableRecord> def(block, AcDb::kForRead);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(def->newIterator(it), Acad::eOk);
    std::vector<const AcRxClass*> kinds;
    // The iterator opens an entity for the caller, who has to close it before moving on. The
    // iterator belongs to the caller as well and is deleted after the loop.
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(it->getEntity(e, AcDb::kForRead), Acad::eOk);
        kinds.push_back(e->isA());
        EXPECT_EQ(e->blockId(), block);
        e->close();
    }
    delete it;
    // A class has a single descriptor object, so comparing pointers compares classes.
    EXPECT_EQ(kinds, (std::vector<const AcRxClass*>{AcDbLine::desc(), AcDbPoint::desc(), AcDbCircle::desc()}));
    // Nobody appended these two: the definition brings its own begin and end objects. The loop
    // above met just the three entities, so the iterator does not show them.
    EXPECT_FALSE(def->blockBeginId().isNull());
    EXPECT_FALSE(def->blockEndId().isNull());
}

TEST_F(DbTables, ExplodeOfARotatedScaledReferenceWithAttributes) {
    // A device symbol: a line, a point marker at its connection point, a
    // circle, an attribute definition, based at (1, 0).
    auto* def = new AcDbAttributeDefinition({1, -1, 0}, L"?", L"CODE", L"Code?");
    const AcDbObjectId block =
        addBlock(L"DEVICE",
                 {new AcDbLine({1, 0, 0}, {3, 0, 0}), new AcDbPoint({3, 0, 0}),
                  new AcDbCircle({2, 1, 0}, AcGeVector3d(0, 0, 1), 0.5), def},
                 {1, 0, 0});
    auto* ref = new AcDbBlockReference({10, 5, 0}, block);
    ref->setRotation(kPi / 2.0);
    ref->setScaleFactors(AcGeScale3d(2.0, 2.0, 2.0));
    const AcDbObjectId refId = addToModel(ref);
    AcDbObjectId attrId, hiddenId;
    {
        AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForWrite);
        // An attribute is placed in world coordinates, not in those of the block. Were it sent
        // through the block transform, (10, 5) would end up at (0, 23).
        auto* attr = new AcDbAttribute({10, 5, 0}, L"PS1-#3", L"CODE");
        attr->setHeight(0.5);
        ASSERT_EQ(r->appendAttribute(attrId, attr), Acad::eOk);
        attr->close();
        auto* hidden = new AcDbAttribute({10, 5, 0}, L"secret", L"NOTE");
        hidden->setInvisible(true);
        ASSERT_EQ(r->appendAttribute(hiddenId, hidden), Acad::eOk);
        hidden->close();
    }
    // Block point (x, y) lands at (10, 5) + 2 * rot90(x - 1, y).
    const AcGeMatrix3d m = [&] {
        AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForRead);
        return r->blockTransform();
    }();
    // Worked through: (3, 0) less the base point is (2, 0), turned by 90 degrees (0, 2), doubled
    // (0, 4), and moved to the insertion point (10, 9).
    EXPECT_TRUE(near(m * AcGePoint3d(3, 0, 0), {10, 9, 0}));

    AcDbVoidPtrArray parts;
    {
        AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForRead);
        ASSERT_EQ(r->explode(parts), Acad::eOk);
        AcDbObjectIterator* it = r->attributeIterator();
        int n = 0;
        for (it->start(); !it->done(); it->step()) ++n;
        delete it;
        // The iterator visits the invisible attribute too, unlike explode, which leaves it out.
        EXPECT_EQ(n, 2);
    }
    std::vector<std::unique_ptr<AcDbEntity>> owned;
    // explode returns new objects that belong to the caller. They go into unique_ptrs before the
    // first assertion that could leave the test early.
    for (void* p : parts) owned.emplace_back(static_cast<AcDbEntity*>(p));
    // The attribute definition in the block yields no part: it is a template, and its place is
    // taken by the attribute on the reference.
    ASSERT_EQ(owned.size(), 4u);  // line, point, circle, the visible attribute as text
    for (const auto& e : owned) EXPECT_TRUE(e->objectId().isNull());  // outside the database

    const auto* line = AcDbLine::cast(owned[0].get());
    ASSERT_TRUE(line);
    EXPECT_TRUE(near(line->startPoint(), {10, 5, 0}));
    EXPECT_TRUE(near(line->endPoint(), {10, 9, 0}));
    const auto* marker = AcDbPoint::cast(owned[1].get());
    ASSERT_TRUE(marker);
    EXPECT_TRUE(near(marker->position(), {10, 9, 0}));
    const auto* circle = AcDbCircle::cast(owned[2].get());
    ASSERT_TRUE(circle);
    // The centre (2, 1) less the base point is (1, 1), turned (-1, 1), doubled (-2, 2), and so at
    // (8, 7). The radius doubles from 0.5 to 1.
    EXPECT_TRUE(near(circle->center(), {8, 7, 0}));
    EXPECT_DOUBLE_EQ(circle->radius(), 1.0);
    const auto* text = AcDbText::cast(owned[3].get());
    ASSERT_TRUE(text);
    // An attribute is a kind of text, so the cast to AcDbText would accept one. This line makes
    // sure the part is plain text.
    EXPECT_FALSE(AcDbAttribute::cast(text));
    EXPECT_STREQ(text->textString(), L"PS1-#3");
    EXPECT_TRUE(near(text->position(), {10, 5, 0}));

    // The reference is untouched; its extents cover parts and attribute.
    EXPECT_TRUE(refId.isValid());
    AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForRead);
    AcDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Acad::eOk);
    // The left edge is the circle's, 8 - 1 = 7; the lower edge is the insertion height, where the
    // line starts.
    EXPECT_TRUE(near(ext.minPoint(), {7, 5, 0}));
    // The right edge comes from the attribute: six characters, each 0.6 of the height 0.5 wide,
    // reach 10 + 1.8 = 11.8. The upper edge is the line's end at 9.
    EXPECT_TRUE(near(ext.maxPoint(), {10 + 6 * 0.6 * 0.5, 9, 0}));
}

TEST_F(DbTables, NestedBlocksComposeTheirTransforms) {
    // The inner block has to exist first, because the reference placed in the outer one needs its
    // id.
    const AcDbObjectId inner = addBlock(L"INNER", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    auto* innerRef = new AcDbBlockReference({5, 0, 0}, inner);
    innerRef->setRotation(kPi / 2.0);
    const AcDbObjectId outer = addBlock(L"OUTER", {innerRef});
    auto* outerRef = new AcDbBlockReference({100, 100, 0}, outer);
    outerRef->setScaleFactors(AcGeScale3d(3.0, 3.0, 3.0));
    const AcDbObjectId refId = addToModel(outerRef);

    AcDbObjectPointer<AcDbBlockReference> r(refId, AcDb::kForRead);
    AcDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Acad::eOk);
    // From the inside out: the line (0, 0)-(1, 0) is turned to (0, 0)-(0, 1), moved to (5, 0)-(5,
    // 1), scaled to (15, 0)-(15, 3), and moved to (115, 100)-(115, 103). Applying the moves and
    // the scale in another order would give other corners.
    EXPECT_TRUE(near(ext.minPoint(), {115, 100, 0}));
    EXPECT_TRUE(near(ext.maxPoint(), {115, 103, 0}));
    // Explode goes one level down: the inner reference, placed in the world.
    AcDbVoidPtrArray parts;
    ASSERT_EQ(r->explode(parts), Acad::eOk);
    ASSERT_EQ(parts.length(), 1);
    std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(parts[0]));
    const auto* placed = AcDbBlockReference::cast(part.get());
    ASSERT_TRUE(placed);
    // The exploded part still refers to the same definition; just its placement has taken up the
    // outer transform.
    EXPECT_EQ(placed->blockTableRecord(), inner);
    EXPECT_TRUE(near(placed->position(), {115, 100, 0}));
    EXPECT_NEAR(placed->rotation(), kPi / 2.0, 1e-12);
    EXPECT_NEAR(placed->scaleFactors().sx, 3.0, 1e-12);
    AcDbVoidPtrArray deeper;
    // The part is in no database, yet it can be exploded again, since it finds its content through
    // the id of the definition.
    ASSERT_EQ(placed->explode(deeper), Acad::eOk);
    ASSERT_EQ(deeper.length(), 1);
    std::unique_ptr<AcDbEntity> leaf(static_cast<AcDbEntity*>(deeper[0]));
    const auto* line = AcDbLine::cast(leaf.get());
    ASSERT_TRUE(line);
    EXPECT_TRUE(near(line->endPoint(), {115, 103, 0}));
}

TEST_F(DbTables, ABlockThatContainsItselfIsMeasuredOnce) {
    // Read from a damaged file, a block may reference itself (here twice,
    // which measured naively doubles the work at every level).
    const AcDbObjectId loop = addBlock(L"LOOP", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    {
        AcDbObjectPointer<AcDbBlockTableRecord> def(loop, AcDb::kForWrite);
        for (double x : {5.0, 9.0}) {
            auto* self = new AcDbBlockReference({x, 0, 0}, loop);
            // Appending a reference to its own block is accepted, so the measuring code has to
            // cope with the loop by itself.
            ASSERT_EQ(def->appendAcDbEntity(self), Acad::eOk);
            self->close();
        }
    }
    const AcDbObjectId ref = addToModel(new AcDbBlockReference({0, 10, 0}, loop));
    AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForRead);
    AcDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Acad::eOk);
    EXPECT_TRUE(near(ext.minPoint(), {0, 10, 0}));
    // Just the line counts, moved up by 10. Following the references at x = 5 and x = 9 even one
    // level down would push the right edge out to 10.
    EXPECT_TRUE(near(ext.maxPoint(), {1, 10, 0}));
    r.close();
    // The search must come to an end on the looped block too, and name the outer reference once
    // rather than once per level.
    const AcDbObjectIdArray found = db->entitiesCrossing({-1, 9, 0}, {2, 11, 0});
    ASSERT_EQ(found.length(), 1);
    EXPECT_EQ(found[0], ref);
}

}  // namespace
