// Drawing export: one small picture per entity kind compared with its stored
// reference picture (drawings built here, and small DXF drawings in
// tests/host/render/fixtures, one per family of kinds), plus the file
// formats, errors, view fitting and what is left out.
//
// The reference pictures are tests/host/render/golden/*.png. After a change
// that alters the look on purpose, regenerate all of them with
//   KOR_UPDATE_GOLDEN=1 ./build/bin/render_tests --gtest_filter='*Golden*'
// and look at each picture before keeping it.
#include "host/render/render.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbraw.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"
#include "tests/host/render/drawingpicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Appends a finished entity to model space and closes it. From then on the entity belongs to the
// database and ent must not be used again; a later change goes through the returned id, as
// buildMTextCodes does. Set colour, layer and the rest before the call. Model space is opened for
// write here, so a caller must not hold it open itself.
AcDbObjectId addToModelSpace(AcDbDatabase* db, AcDbEntity* ent) {
    AcDbObjectId id;
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    return id;
}

// Adds a record, set up beforehand, to the table that get opens.
template <typename Table, typename Record>
AcDbObjectId addRecord(AcDbDatabase* db, Acad::ErrorStatus (AcDbDatabase::*get)(Table*&, AcDb::OpenMode),
                       Record* rec) {
    // get is a member function pointer such as &AcDbDatabase::getLayerTable, and Table is deduced
    // from its first parameter, so this one body serves layer, linetype and text style tables.
    Table* table = nullptr;
    EXPECT_EQ((db->*get)(table, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    // The table owns the record once it is added, and closing it ends the caller's use of rec.
    // Further changes need the record reopened by id.
    rec->close();
    table->close();
    return id;
}

// color is the index that entities drawn by layer take from this layer. The two flags sit side by
// side, off before frozen, so a call with one flag true has to mind the order: buildLayerOff
// passes true for OFF and false, true for FROZEN.
AcDbObjectId addLayer(AcDbDatabase* db, const wchar_t* name, int color, bool off = false, bool frozen = false,
                      AcDbObjectId linetype = AcDbObjectId::kNull) {
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    rec->setColorIndex(color);
    rec->setIsOff(off);
    rec->setIsFrozen(frozen);
    const AcDbObjectId id = addRecord(db, &AcDbDatabase::getLayerTable, rec);
    // addRecord has closed rec by now, so the linetype is set on the record reopened by its id. A
    // null id leaves the record's linetype as it was constructed.
    if (!linetype.isNull()) {
        AcDbObjectPointer<AcDbLayerTableRecord> added(id, AcDb::kForWrite);
        added->setLinetypeObjectId(linetype);
    }
    return id;
}

// A positive entry is a dash, a negative one a gap and zero a dot, in drawing units.
AcDbObjectId addLinetype(AcDbDatabase* db, const wchar_t* name, std::vector<double> dashes) {
    auto* rec = new AcDbLinetypeTableRecord();
    rec->setName(name);
    rec->setNumDashes(static_cast<int>(dashes.size()));
    double total = 0.0;
    for (size_t i = 0; i < dashes.size(); ++i) {
        rec->setDashLengthAt(static_cast<int>(i), dashes[i]);
        // Gaps count towards the pattern length as well, hence the absolute value: {10, -5} gives
        // 15, {0, -4} gives 4 and {-2, 12, -2, 3} gives 19. A plain sum would make the second one
        // negative.
        total += std::abs(dashes[i]);
    }
    rec->setPatternLength(total);
    return addRecord(db, &AcDbDatabase::getLinetypeTable, rec);
}

// A block definition filled by fill (which appends to the open record).
AcDbObjectId addBlock(AcDbDatabase* db, const wchar_t* name, const std::function<void(AcDbBlockTableRecord*)>& fill) {
    // The record joins the table first and is filled afterwards. The block's id is returned only
    // after fill has run, so fill cannot insert the block into itself; the recursion test does
    // that in a second step.
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    // The table is closed before fill runs, while the record stays open for write until fill
    // returns. fill has to close what it appends, which appendTo does.
    table->close();
    fill(rec);
    rec->close();
    return id;
}

// Counterpart of addToModelSpace for a block record that is already open, as inside the fill
// function of addBlock. The entity is closed and its id dropped.
void appendTo(AcDbBlockTableRecord* block, AcDbEntity* ent) {
    AcDbObjectId id;
    EXPECT_EQ(block->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
}

// Makes a line in the plane z = 0 that is not yet in a database; the caller owns it until it is
// appended. The default colour 256 means by layer, and 0 would mean by block.
AcDbLine* line(double x0, double y0, double x1, double y1, int color = 256) {
    auto* l = new AcDbLine({x0, y0, 0}, {x1, y1, 0});
    l->setColorIndex(color);
    return l;
}

using Builder = std::function<void(AcDbDatabase*)>;

// Covers a colour set on the entity (1), one taken from the layer (GREEN, 3) and index 7, the one
// that contrasts with the background.
void buildLine(AcDbDatabase* db) {
    addToModelSpace(db, line(10, 10, 150, 110, 1));
    addLayer(db, L"GREEN", 3);
    AcDbLine* byLayer = line(10, 110, 150, 10);
    byLayer->setLayer(L"GREEN");
    addToModelSpace(db, byLayer);
    addToModelSpace(db, line(20, 60, 140, 60, 7));
}

// The arguments after the point are bulge, start width and end width, and they describe the
// segment that leaves that vertex. The first segment therefore widens from 2 to 10 units.
void buildPolyline(AcDbDatabase* db) {
    auto* p = new AcDbPolyline();
    p->addVertexAt(0, {10, 30}, 0.0, 2.0, 10.0);
    // The bulge is the tangent of a quarter of the arc's angle, so 1 is 180 degrees, and a
    // positive one turns counterclockwise. From (70, 30) up to (70, 90) the arc passes through
    // (100, 60).
    p->addVertexAt(1, {70, 30}, 1.0, 4.0, 4.0);  // a half circle to the right
    p->addVertexAt(2, {70, 90}, 0.0, 0.0, 0.0);
    p->addVertexAt(3, {20, 90}, 0.0, 0.0, 0.0);
    p->setColorIndex(5);
    addToModelSpace(db, p);
    // A thin closed polyline with a bulge.
    auto* q = new AcDbPolyline();
    q->addVertexAt(0, {120, 20}, 0.0);
    // The arc stands out from its chord by the bulge times half the chord: 0.5 * 20 = 10. It
    // reaches x = 160, the right edge of the window the golden test uses.
    q->addVertexAt(1, {150, 20}, 0.5);
    q->addVertexAt(2, {150, 60}, 0.0);
    q->setClosed(true);
    q->setColorIndex(1);
    addToModelSpace(db, q);
}

// Angles are in radians and arcs run counterclockwise from start to end. The first goes from 30 to
// 150 degrees, so it peaks at (80, 90).
void buildArc(AcDbDatabase* db) {
    auto* a = new AcDbArc({80, 40, 0}, 50.0, kPi / 6, 5 * kPi / 6);
    a->setColorIndex(6);
    addToModelSpace(db, a);
    // The end angle is smaller than the start angle, so the sweep crosses the zero direction
    // instead of running backwards over the upper half.
    auto* b = new AcDbArc({80, 60, 0}, 20.0, kPi, 0.0);  // the lower half, running through 3/2 pi
    b->setColorIndex(1);
    addToModelSpace(db, b);
}

void buildCircle(AcDbDatabase* db) {
    auto* c = new AcDbCircle({80, 60, 0}, AcGeVector3d::kZAxis, 45.0);
    c->setColorIndex(1);
    addToModelSpace(db, c);
    auto* d = new AcDbCircle({80, 60, 0}, AcGeVector3d::kZAxis, 10.0);
    d->setColorIndex(140);
    addToModelSpace(db, d);
}

void buildPoint(AcDbDatabase* db) {
    addToModelSpace(db, new AcDbPoint({40, 60, 0}));
    auto* p = new AcDbPoint({120, 60, 0});
    p->setColorIndex(1);
    addToModelSpace(db, p);
}

void buildText(AcDbDatabase* db) {
    // %%d is the text code for the degree sign, so the string mixes Chinese, Latin and a code that
    // has to be decoded before drawing.
    addToModelSpace(db, new AcDbText({10, 80, 0}, L"中文 Ab%%d", AcDbObjectId::kNull, 20.0));
    auto* rotated = new AcDbText({0, 0, 0}, L"旋转", AcDbObjectId::kNull, 14.0, kPi / 6);
    rotated->setHorizontalMode(4);  // middle
    // A justified text is placed by its alignment point, which is why the position passed to the
    // constructor can stay at the origin.
    rotated->setAlignmentPoint({120, 40, 0});
    rotated->setColorIndex(1);
    addToModelSpace(db, rotated);
    auto* right = new AcDbText({0, 0, 0}, L"右", AcDbObjectId::kNull, 12.0);
    // Horizontal 2 is right and vertical 3 is top: the text lies to the left of and below (150,
    // 115).
    right->setHorizontalMode(2);
    right->setVerticalMode(3);
    right->setAlignmentPoint({150, 115, 0});
    right->setColorIndex(3);
    addToModelSpace(db, right);
    auto* fit = new AcDbText({10, 15, 0}, L"FIT", AcDbObjectId::kNull, 10.0);
    // Mode 5 fits the text between its position and the alignment point. The width becomes 80 - 10
    // = 70 units while the height stays 10.
    fit->setHorizontalMode(5);
    fit->setAlignmentPoint({80, 15, 0});
    fit->setColorIndex(5);
    addToModelSpace(db, fit);
}

void buildMText(AcDbDatabase* db) {
    auto* m = new AcDbMText();
    // \P starts a new paragraph, \C1; switches to red until the closing brace, and \U+4E2D names a
    // character by its code point. The doubled backslashes are C++ escapes.
    m->setContents(L"第一行\\P{\\C1;红色} red\\Pthird \\U+4E2D");
    m->setLocation({10, 110, 0});
    m->setTextHeight(14.0);
    m->setWidth(140.0);
    m->setAttachment(AcDbMText::kTopLeft);
    addToModelSpace(db, m);
    auto* c = new AcDbMText();
    // The x after the number makes the height relative: 0.7 * 20 = 14 units.
    c->setContents(L"{\\H0.7x;小}");
    c->setLocation({150, 10, 0});
    c->setTextHeight(20.0);
    // Attached at its bottom right corner, the text grows to the left of and up from (150, 10).
    c->setAttachment(AcDbMText::kBottomRight);
    c->setColorIndex(5);
    addToModelSpace(db, c);
}

// Puts the ways an entity in a block gets its colour side by side: the square by block takes the
// reference's 1, the circle on layer 0 by layer takes 5 from ROOMS, and the cross keeps its own 3.
// The cross comes through a second, nested reference.
void buildBlockReference(AcDbDatabase* db) {
    const AcDbObjectId nested = addBlock(db, L"CROSS", [](AcDbBlockTableRecord* b) {
        appendTo(b, line(-5, 0, 5, 0, 3));
        appendTo(b, line(0, -5, 0, 5, 3));
    });
    const AcDbObjectId block = addBlock(db, L"ROOM", [&](AcDbBlockTableRecord* b) {
        b->setOrigin({100, 100, 0});  // the base point: the square's lower left corner
        auto* square = new AcDbPolyline();
        square->addVertexAt(0, {100, 100});
        square->addVertexAt(1, {140, 100});
        square->addVertexAt(2, {140, 130});
        square->addVertexAt(3, {100, 130});
        square->setClosed(true);
        square->setColorIndex(0);  // by block
        appendTo(b, square);
        appendTo(b, new AcDbCircle({120, 115, 0}, AcGeVector3d::kZAxis, 8.0));  // layer 0, by layer
        appendTo(b, new AcDbBlockReference({120, 115, 0}, nested));
    });
    addLayer(db, L"ROOMS", 5);
    // A point of the block is taken relative to the base point, scaled, rotated and then moved to
    // (40, 30). The circle's centre (120, 115) is (20, 15) from the base, (30, 22.5) after scaling
    // by 1.5, and lands near (63.2, 59.5) after the turn of 15 degrees.
    auto* ref = new AcDbBlockReference({40, 30, 0}, block);
    ref->setScaleFactors(AcGeScale3d(1.5));
    ref->setRotation(kPi / 12);
    ref->setColorIndex(1);
    ref->setLayer(L"ROOMS");
    // Done by hand instead of through addToModelSpace, because that closes the entity and the
    // reference must stay open while its attributes are appended.
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId refId;
    ASSERT_EQ(ms->appendAcDbEntity(refId, ref), Acad::eOk);
    // An attribute's position is in drawing coordinates, not in those of the block, so the scale
    // and rotation of the reference do not apply to it.
    auto* shown = new AcDbAttribute({40, 15, 0}, L"A-101", L"ROOM");
    shown->setHeight(9.0);
    AcDbObjectId attrId;
    ASSERT_EQ(ref->appendAttribute(attrId, shown), Acad::eOk);
    shown->close();
    auto* hidden = new AcDbAttribute({90, 15, 0}, L"SECRET", L"NOTE");
    hidden->setHeight(9.0);
    // An attribute can be hidden on its own while its reference is visible; this text does not
    // belong in the picture.
    hidden->setInvisible(true);
    ASSERT_EQ(ref->appendAttribute(attrId, hidden), Acad::eOk);
    hidden->close();
    ref->close();
}

void buildLinetype(AcDbDatabase* db) {
    const AcDbObjectId dashed = addLinetype(db, L"DASHED", {10.0, -5.0});
    addLinetype(db, L"DOT", {0.0, -4.0});
    addLinetype(db, L"CENTER", {-2.0, 12.0, -2.0, 3.0});
    // HIDDEN is just a name here: the layer is neither off nor frozen. It lends its dashes and its
    // red to the line that names neither.
    addLayer(db, L"HIDDEN", 1, false, false, dashed);
    AcDbLine* a = line(10, 100, 150, 100, 7);
    // The record is called DASHED. Symbol names are compared without regard to case, and this line
    // covers that.
    a->setLinetype(L"dashed");
    addToModelSpace(db, a);
    AcDbLine* b = line(10, 80, 150, 80);
    b->setLayer(L"HIDDEN");
    addToModelSpace(db, b);
    AcDbLine* c = line(10, 60, 150, 60, 5);
    c->setLinetype(L"DASHED");
    // The scale multiplies the pattern: dashes of 5 and gaps of 2.5 units instead of 10 and 5.
    c->setLinetypeScale(0.5);
    addToModelSpace(db, c);
    AcDbLine* d = line(10, 40, 150, 40, 3);
    d->setLinetype(L"DOT");
    addToModelSpace(db, d);
    // A pattern that starts with a gap, on a curve. The circumference is about 75.4 units, so the
    // pattern of 19 fits nearly four times.
    auto* e = new AcDbCircle({80, 20, 0}, AcGeVector3d::kZAxis, 12.0);
    e->setLinetype(L"CENTER");
    e->setColorIndex(6);
    addToModelSpace(db, e);
}

// The lines at y = 100 and y = 80 are on the two hidden layers; the blue one at y = 60 is there to
// be seen.
void buildLayerOff(AcDbDatabase* db) {
    addLayer(db, L"OFF", 1, true);
    addLayer(db, L"FROZEN", 3, false, true);
    AcDbLine* off = line(10, 100, 150, 100);
    off->setLayer(L"OFF");
    addToModelSpace(db, off);
    AcDbLine* frozen = line(10, 80, 150, 80);
    frozen->setLayer(L"FROZEN");
    addToModelSpace(db, frozen);
    addToModelSpace(db, line(10, 60, 150, 60, 5));
    // A reference on a layer that is off still shows its entities on layers
    // that are on, but not those on layer 0.
    addLayer(db, L"SHOWN", 6);
    const AcDbObjectId block = addBlock(db, L"MIXED", [](AcDbBlockTableRecord* b) {
        AcDbLine* own = line(0, 0, 60, 0);
        own->setLayer(L"SHOWN");
        appendTo(b, own);
        appendTo(b, line(0, 10, 60, 10, 1));  // layer 0: goes with the reference's layer
    });
    // Placed at (50, 20), the block shows its SHOWN line at y = 20, from x = 50 to 110. Its layer
    // 0 line would lie at y = 30 and is hidden with the reference.
    auto* ref = new AcDbBlockReference({50, 20, 0}, block);
    ref->setLayer(L"OFF");
    addToModelSpace(db, ref);
    // An entity the database keeps as raw groups is skipped.
    addToModelSpace(db, new AcDbRawEntity(L"HATCH"));
    // An invisible entity is not drawn.
    AcDbLine* invisible = line(10, 40, 150, 40, 1);
    invisible->setVisibility(AcDb::kInvisible);
    addToModelSpace(db, invisible);
}

// Weights are hundredths of a millimetre, so 50 is 0.50 mm. The negative values stand for rules:
// -1 by layer, -2 by block and -3 the drawing's default.
void setLineWeight(AcDbEntity* ent, int weight) { EXPECT_EQ(ent->setLineWeight(weight), Acad::eOk); }
void setLineWeight(AcDbObjectId layer, int weight) {
    // The layer's record was closed when it was added, so it is reopened for write by id and
    // closed again at the end of the scope.
    AcDbObjectPointer<AcDbLayerTableRecord> rec(layer, AcDb::kForWrite);
    EXPECT_EQ(rec->setLineWeight(weight), Acad::eOk);
}

// oblique is in radians, as for setOblique on a single text.
AcDbObjectId addTextStyle(AcDbDatabase* db, const wchar_t* name, double widthFactor, double oblique) {
    auto* rec = new AcDbTextStyleTableRecord();
    rec->setName(name);
    rec->setXScale(widthFactor);
    rec->setObliquingAngle(oblique);
    return addRecord(db, &AcDbDatabase::getTextStyleTable, rec);
}

AcDbText* text(double x, double y, const wchar_t* s, double height, int color) {
    auto* t = new AcDbText({x, y, 0}, s, AcDbObjectId::kNull, height);
    t->setColorIndex(color);
    return t;
}

// Texts mirrored (backwards, upside down, in a mirrored block), slanted and
// stretched; a multiline text taking its style's width factor and slant.
void buildTextStyle(AcDbDatabase* db) {
    // A backwards text runs to the left of its position, which is why it starts at x = 70 with the
    // space before it left free.
    AcDbText* backwards = text(70, 100, L"Back", 12.0, 1);
    backwards->setMirroredInX(true);
    addToModelSpace(db, backwards);
    AcDbText* upside = text(90, 100, L"Down", 12.0, 3);
    upside->setMirroredInY(true);
    addToModelSpace(db, upside);
    AcDbText* slanted = text(10, 70, L"Slant", 12.0, 5);
    slanted->setOblique(kPi / 6);
    addToModelSpace(db, slanted);
    AcDbText* narrow = text(80, 70, L"Narrow", 12.0, 6);
    narrow->setWidthFactor(0.5);
    addToModelSpace(db, narrow);
    AcDbText* wide = text(10, 45, L"Wide", 12.0, 7);
    wide->setWidthFactor(2.0);
    addToModelSpace(db, wide);
    const AcDbObjectId block = addBlock(db, L"LABEL", [](AcDbBlockTableRecord* b) {
        appendTo(b, text(0, 0, L"Mirror", 10.0, 1));
        appendTo(b, line(0, -2, 40, -2, 1));
    });
    auto* mirrored = new AcDbBlockReference({150, 45, 0}, block);
    // The x scale of -1 mirrors the label about x = 150: the line under it, from 0 to 40 in the
    // block, runs from 150 to 110 in the drawing.
    mirrored->setScaleFactors(AcGeScale3d(-1.0, 1.0, 1.0));
    addToModelSpace(db, mirrored);
    // Width factor 1.5 and a slant of 20 degrees. The multiline text sets neither itself, so both
    // can reach it only through the style.
    const AcDbObjectId style = addTextStyle(db, L"SLANTED", 1.5, kPi / 9);
    auto* m = new AcDbMText();
    m->setContents(L"Style\\Pslant");
    m->setLocation({10, 30, 0});
    m->setTextHeight(9.0);
    m->setTextStyle(style);
    m->setColorIndex(4);
    addToModelSpace(db, m);
}

// Sets no width, so lines end where the contents break them. A caller that needs a width sets it
// before adding the text, as the column case does.
AcDbMText* mtext(double x, double y, const wchar_t* contents, double height, int color) {
    auto* m = new AcDbMText();
    m->setContents(contents);
    m->setLocation({x, y, 0});
    m->setTextHeight(height);
    m->setColorIndex(color);
    return m;
}

// Stacked fractions of the three kinds, underline, overline and
// strike-through, bold and italic, wide line spacing, and a text in two
// columns by its column break.
void buildMTextCodes(AcDbDatabase* db) {
    // The character between the two parts picks the kind of stack: / draws a horizontal bar, # a
    // diagonal one, and ^ sets the parts above each other without a bar.
    addToModelSpace(db, mtext(5, 115, L"1\\S1/2; 3\\S3#4; \\S+0.1^-0.2;", 12.0, 7));
    // A capital letter switches the line on and the small one switches it off. The strike-through
    // has no closing code and runs to the end of the text.
    addToModelSpace(db, mtext(5, 88, L"\\Lunder\\l \\Oover\\o \\Kstrike", 10.0, 1));
    addToModelSpace(db, mtext(5, 70, L"{\\fSans|b1|i0;bold} {\\fSans|b0|i1;italic}", 10.0, 5));
    AcDbMText* spaced = mtext(120, 115, L"two\\Plines", 8.0, 6);
    spaced->setLineSpacingFactor(2.0);
    addToModelSpace(db, spaced);
    AcDbMText* cols = mtext(5, 40, L"left column\\Nright column", 9.0, 3);
    cols->setWidth(60.0);
    const AcDbObjectId id = addToModelSpace(db, cols);
    // acdbRegApp registers the name in the working database, so db has to be that for the call;
    // extended data needs its application registered beforehand. The working database goes back to
    // null because db is destroyed with the test and a kept pointer would dangle.
    acdbHostApplicationServices()->setWorkingDatabase(db);
    EXPECT_EQ(acdbRegApp(L"ACAD"), RTNORM);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    // After the application name and the opening marker come pairs of a 1070 key and its value: 76
    // gives two columns, 48 a column width of 60 and 49 a gap of 20. The second column thus starts
    // 80 units right of the first, at x = 85. The final 0 ends the argument list.
    resbuf* info = acutBuildList(1001, L"ACAD", 1000, L"ACAD_MTEXT_COLUMN_INFO_BEGIN", 1070, 75, 1070, 1, 1070, 76,
                                 1070, 2, 1070, 48, 1040, 60.0, 1070, 49, 1040, 20.0, 1000,
                                 L"ACAD_MTEXT_COLUMN_INFO_END", 0);
    // addToModelSpace closed the text, so it is reopened by id to attach the data. The pointer
    // closes it on leaving the function, before the test counts open objects.
    AcDbObjectPointer<AcDbMText> open(id, AcDb::kForWrite);
    EXPECT_EQ(open->setXData(info), Acad::eOk);
    // The list from acutBuildList belongs to the caller and is released here, after setXData has
    // used it.
    acutRelRb(info);
}

// Lineweights shown: by entity (thin to the heaviest), by layer, by block
// and the drawing's default.
void buildLineWeight(AcDbDatabase* db) {
    // The drawing has to ask for lineweights to be shown; the second variable sets the default to
    // 0.50 mm, the weight that the line with -3 at the end takes.
    db->setHeaderVariable("$LWDISPLAY", {{290, "1"}});
    db->setHeaderVariable("$LWDEFAULT", {{370, "50"}});
    const int weights[] = {13, 50, 100, 211};
    for (int i = 0; i < 4; ++i) {
        AcDbLine* l = line(10, 110 - 15 * i, 150, 110 - 15 * i, 5);
        setLineWeight(l, weights[i]);
        addToModelSpace(db, l);
    }
    const AcDbObjectId heavy = addLayer(db, L"HEAVY", 1);
    setLineWeight(heavy, 140);
    // No weight is set on this line, so it depends on a new entity being by layer and on HEAVY's
    // 1.40 mm.
    AcDbLine* byLayer = line(10, 45, 150, 45);
    byLayer->setLayer(L"HEAVY");
    addToModelSpace(db, byLayer);
    const AcDbObjectId block = addBlock(db, L"WEIGHTED", [](AcDbBlockTableRecord* b) {
        AcDbLine* inner = line(0, 0, 60, 0, 3);
        // By block: the line takes the 70 set on the reference below.
        setLineWeight(inner, -2);
        appendTo(b, inner);
    });
    auto* ref = new AcDbBlockReference({10, 30, 0}, block);
    setLineWeight(ref, 70);
    addToModelSpace(db, ref);
    AcDbLine* byDefault = line(90, 30, 150, 30, 6);
    setLineWeight(byDefault, -3);
    addToModelSpace(db, byDefault);
    // A polyline and a circle take their lineweight too.
    auto* c = new AcDbCircle({80, 12, 0}, AcGeVector3d::kZAxis, 8.0);
    c->setColorIndex(1);
    setLineWeight(c, 100);
    addToModelSpace(db, c);
}

// A dashed polyline with linetype generation runs its pattern on across the
// vertices; without, each segment starts the pattern again.
void buildLinetypeGeneration(AcDbDatabase* db) {
    // A zigzag segment is about 35 units long (18 across, 30 up or down) and the pattern is 30.
    // Carried on, the pattern stands 5 units into its dash at the second vertex; restarted, it
    // begins afresh there, so the two polylines come out different.
    addLinetype(db, L"LONGDASH", {24.0, -6.0});
    for (int generated = 0; generated < 2; ++generated) {
        auto* p = new AcDbPolyline();
        // The upper polyline, blue, is drawn without generation and the lower, red, with it.
        const double y = generated ? 20.0 : 70.0;
        for (int i = 0; i < 8; ++i) p->addVertexAt(i, {10.0 + 18.0 * i, y + (i % 2 ? 30.0 : 0.0)});
        p->setLinetype(L"LONGDASH");
        p->setColorIndex(generated ? 1 : 5);
        p->setPlinegen(generated != 0);
        addToModelSpace(db, p);
    }
}

struct GoldenCase {
    // Names the test case, the output folder and the reference picture. It has to be unique, as
    // testOutputDir empties the folder of that name, and made of letters, digits or underscores,
    // which GoogleTest demands of parameter names.
    const char* name;
    Builder build;
};

// Shown by the test runner (and so by ctest) as the case's name.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// The suite's name has to keep the word Golden, as RenderFixtureGolden does, for the filter given
// at the top of the file to pick it when the pictures are regenerated.
class RenderGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RenderGolden, MatchesReferencePicture) {
    const GoldenCase& c = GetParam();
    auto db = std::make_unique<AcDbDatabase>();
    c.build(db.get());
    // A builder has to close whatever it opened. This stops the test with a clear cause before the
    // export runs on a half-finished drawing.
    ASSERT_EQ(db->openObjectCount(), 0);

    KorRenderOptions options;
    options.width = 160;
    options.height = 120;
    // The window has the size of the picture, so one drawing unit is one pixel and the coordinates
    // in the builders can be read as pixels counted from the lower left corner.
    options.window = KorWorldWindow{{0, 0}, {160, 120}};
    const auto dir = testOutputDir(std::string("golden-") + c.name);
    const auto out = dir / (std::string(c.name) + ".png");
    ASSERT_EQ(korExportDrawing(db.get(), out, options), Acad::eOk);
    const TestPicture picture = readPng(out);
    // The size is checked before expectGolden because in update mode that function copies the
    // picture without comparing it; a picture of the wrong size would become the reference.
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 120);

    // Has to stay last: in update mode the skip inside returns from expectGolden only, and
    // statements after this call would still run.
    expectGolden(out, c.name);
}

// A new kind needs a builder, an entry here and a stored picture, since expectGolden fails when
// there is no readable reference.
INSTANTIATE_TEST_SUITE_P(EntityKinds, RenderGolden,
                         ::testing::Values(GoldenCase{"line", buildLine}, GoldenCase{"polyline", buildPolyline},
                                           GoldenCase{"arc", buildArc}, GoldenCase{"circle", buildCircle},
                                           GoldenCase{"point", buildPoint}, GoldenCase{"text", buildText},
                                           GoldenCase{"mtext", buildMText},
                                           GoldenCase{"blockref", buildBlockReference},
                                           GoldenCase{"linetype", buildLinetype},
                                           GoldenCase{"layeroff", buildLayerOff},
                                           GoldenCase{"textstyle", buildTextStyle},
                                           GoldenCase{"mtextcodes", buildMTextCodes},
                                           GoldenCase{"lineweight", buildLineWeight},
                                           GoldenCase{"linetypegen", buildLinetypeGeneration}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// A small DXF drawing of tests/host/render/fixtures drawn at its extents,
// with what it leaves out.
struct FixtureCase {
    // The DXF file's name without its extension. The reference picture is called fixture- plus
    // this name, which keeps it apart from the pictures of RenderGolden in the same folder.
    const char* name;
    // Compared as a whole map, so an empty one demands that nothing is left out, and an unexpected
    // kind fails as much as a wrong count.
    std::map<std::wstring, int> leftOut;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class RenderFixtureGolden : public ::testing::TestWithParam<FixtureCase> {};

// Unlike RenderGolden this sets no window, so the picture also depends on the extents found for
// the drawing. The last argument demands that the reader reports nothing about the file.
TEST_P(RenderFixtureGolden, MatchesReferencePicture) {
    const FixtureCase& c = GetParam();
    expectDrawingPicture(std::filesystem::path(KOR_SOURCE_DIR) / "tests/host/render/fixtures" / (std::string(c.name) + ".dxf"),
                         std::string("fixture-") + c.name, 240, 180, c.leftOut, true);
}

INSTANTIATE_TEST_SUITE_P(EntityFamilies, RenderFixtureGolden,
                         ::testing::Values(FixtureCase{"hatch", {}}, FixtureCase{"curves", {}},
                                           FixtureCase{"fills", {}}, FixtureCase{"dimension", {}},
                                           FixtureCase{"leader", {}},
                                           FixtureCase{"table", {{L"ACAD_TABLE", 1}}},
                                           FixtureCase{"groups", {}}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

// Number of pixels in the rectangle that show colour c over the background
// bg: a mix of the two with at least 40% of c (anti-aliased edges count).
int countColor(const TestPicture& p, KorRgb c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1,
               KorRgb bg = {255, 255, 255}) {
    // The rectangle includes x0 and y0 but not x1 and y1; a negative end stands for the edge of
    // the picture. Rows count from the top, against the drawing's y axis.
    if (x1 < 0) x1 = p.width;
    if (y1 < 0) y1 = p.height;
    // d is the step from background to colour. It must not be zero, so c and bg have to differ:
    // the share below is divided by its squared length.
    const double d[3] = {double(c.r - bg.r), double(c.g - bg.g), double(c.b - bg.b)};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* px = p.at(x, y);
            const double v[3] = {double(px[0] - bg.r), double(px[1] - bg.g), double(px[2] - bg.b)};
            // Projects the pixel's own step from the background onto d, which gives the share of c
            // in the mix. For red on white a pixel (255, 128, 128) gives about 0.5 and counts.
            const double alpha = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
            double residual = 0.0;
            for (int k = 0; k < 3; ++k) residual += std::pow(v[k] - alpha * d[k], 2);
            // The share alone would let other colours in: pure blue also projects to 0.5 on red
            // over white, but it lies about 312 away from the line of mixes and is rejected by the
            // second condition.
            n += alpha >= 0.4 && std::sqrt(residual) < 60.0;
        }
    }
    return n;
}

TEST(RenderExport, FormatsFromTheExtension) {
    auto db = std::make_unique<AcDbDatabase>();
    // Reuses a golden builder for a drawing with nested blocks and attributes. No window is set,
    // so the export fits the extents.
    buildBlockReference(db.get());
    const auto dir = testOutputDir("export-formats");
    KorRenderOptions options;
    options.width = 160;
    options.height = 120;
    ASSERT_EQ(korExportDrawing(db.get(), dir / "d.svg", options), Acad::eOk);
    // The capitals check that the extension is recognised whatever its case.
    ASSERT_EQ(korExportDrawing(db.get(), dir / "d.PDF", options), Acad::eOk);
    const std::string svg = fileStart(dir / "d.svg", 5);
    // An SVG file may open with an XML declaration or directly with its root element; either is
    // accepted.
    EXPECT_TRUE(svg == "<?xml" || svg.rfind("<svg", 0) == 0) << svg;
    EXPECT_EQ(fileStart(dir / "d.PDF", 4), "%PDF");
    // The exports have to close again whatever they opened while reading the drawing.
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST(RenderExport, RefusesWhatItCannotDo) {
    auto db = std::make_unique<AcDbDatabase>();
    const auto dir = testOutputDir("export-errors");
    const KorRenderOptions options;
    // The refusals in turn: no database, an unsupported extension, no extension, a folder that
    // does not exist (and is not created), and a window with a coordinate that is not a number.
    EXPECT_EQ(korExportDrawing(nullptr, dir / "a.png", options), Acad::eNoDatabase);
    EXPECT_EQ(korExportDrawing(db.get(), dir / "a.bmp", options), Acad::eInvalidInput);
    EXPECT_EQ(korExportDrawing(db.get(), dir / "a", options), Acad::eInvalidInput);
    EXPECT_EQ(korExportDrawing(db.get(), dir / "no" / "a.png", options), Acad::eFileAccessErr);
    KorRenderOptions badWindow;
    badWindow.window = KorWorldWindow{{0, 0}, {NAN, 1}};
    EXPECT_EQ(korExportDrawing(db.get(), dir / "b.png", badWindow), Acad::eInvalidInput);
    // A refused export must leave no file behind. The check has to come before the blank picture
    // is written to the same folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // An empty drawing is a blank picture.
    ASSERT_EQ(korExportDrawing(db.get(), dir / "empty.png", options), Acad::eOk);
    const TestPicture p = readPng(dir / "empty.png");
    EXPECT_EQ(p.rgb, std::vector<std::uint8_t>(p.rgb.size(), 255));
}

TEST(RenderExport, FitsTheDrawingsExtentsWithAMargin) {
    auto db = std::make_unique<AcDbDatabase>();
    // The two lines cross at their middles and span 4000 x 400 units. With 4 pixels of margin, 192
    // of the 200 columns remain, so the width decides the scale: 0.048 pixels per unit, and the
    // height takes up just 19.2 pixels.
    addToModelSpace(db.get(), line(-1000, 200, 3000, 200, 1));
    addToModelSpace(db.get(), line(1000, 0, 1000, 400, 5));
    // An xline reaches across the picture without widening the view.
    auto* x = new AcDbXline();
    // At y = 400 the xline lies on the upper edge of the extents, so it is in view without
    // changing the height. Counting its endless length would shrink the rest to nothing.
    x->setBasePoint({0, 400, 0});
    x->setUnitDir({1, 0, 0});
    x->setColorIndex(3);
    addToModelSpace(db.get(), x);
    const auto dir = testOutputDir("export-fit");
    KorRenderOptions options;
    options.width = 200;
    options.height = 100;
    options.background = {0, 0, 0};
    ASSERT_EQ(korExportDrawing(db.get(), dir / "fit.png", options), Acad::eOk);
    const TestPicture p = readPng(dir / "fit.png");
    ASSERT_TRUE(p.valid());
    // The red line spans the width inside a 4-pixel margin, centred vertically.
    const KorRgb black{0, 0, 0};
    // Takes the ten rows around the middle. The line can fall between two rows and colour both,
    // which is why the upper bound is twice 192.
    const int red = countColor(p, {255, 0, 0}, 0, 45, 200, 55, black);
    EXPECT_GE(red, 190);
    EXPECT_LE(red, 192 * 2);
    // Columns 0 to 2 lie inside the left margin and 197 to 199 inside the right one. One column of
    // the margin on either side is left untested for anti-aliased ends.
    EXPECT_EQ(countColor(p, {255, 0, 0}, 0, 0, 3, 100, black), 0);
    EXPECT_EQ(countColor(p, {255, 0, 0}, 197, 0, 200, 100, black), 0);
    // The blue line is in the middle.
    EXPECT_GT(countColor(p, {0, 0, 255}, 97, 0, 103, 100, black), 0);
    // x = 1000 is the middle of -1000 to 3000, so the blue line belongs at column 100 and nothing
    // of it to the left of column 95.
    EXPECT_EQ(countColor(p, {0, 0, 255}, 0, 0, 95, 100, black), 0);
    // The xline runs from edge to edge.
    EXPECT_GE(countColor(p, {0, 255, 0}, 0, 0, 200, 100, black), 200);
}

// The extents that the export fits and ZOOM Extents shows are those of what
// is drawn: each case adds to a 100 x 50 rectangle of lines something that
// is not drawn (which must not widen the extents) or that is drawn beyond
// what its stored geometry says (which must).
TEST(RenderExtents, AreThoseOfWhatIsDrawn) {
    struct Case {
        const char* name;
        std::function<void(AcDbDatabase*)> add;
        KorWorldWindow expected;
        // How far the upper right corner may be off; the lower left is held to 1e-9 in every case.
        // A value above 1 also marks a case whose right edge depends on the font and is checked
        // against a range.
        double tolerance;
    };
    const KorWorldWindow rect{{0, 0}, {100, 50}};
    const Case cases[] = {
        {"nothing more", [](AcDbDatabase*) {}, rect, 1e-9},
        {"an invisible attribute definition far away",
         [](AcDbDatabase* db) {
             // Includes this point and the extents would grow by a million units, leaving the
             // rectangle too small to see.
             auto* def = new AcDbAttributeDefinition({-1e6, -1e6, 0}, L"500", L"XVALUE", L"");
             def->setHeight(0.02);
             def->setInvisible(true);
             addToModelSpace(db, def);
         },
         rect, 1e-9},
        {"stale header extents",
         [](AcDbDatabase* db) {
             // The header's extents are values stored in the file, which can be out of date. The
             // result has to come from the entities instead.
             db->setHeaderVariable("$EXTMIN", {{10, "-1e6"}, {20, "-1e6"}, {30, "0"}});
             db->setHeaderVariable("$EXTMAX", {{10, "1e6"}, {20, "1e6"}, {30, "0"}});
         },
         rect, 1e-9},
        {"an entity on a frozen layer and one on a layer that is off",
         [](AcDbDatabase* db) {
             addLayer(db, L"FROZEN", 1, false, true);
             addLayer(db, L"OFF", 1, true);
             AcDbLine* a = line(500, 500, 600, 600);
             a->setLayer(L"FROZEN");
             addToModelSpace(db, a);
             AcDbLine* b = line(-500, -500, -600, -600);
             b->setLayer(L"OFF");
             addToModelSpace(db, b);
         },
         rect, 1e-9},
        {"an invisible entity inside a block placed far away",
         [](AcDbDatabase* db) {
             // The block has no visible entity, so its reference contributes nothing, not even its
             // insertion point at (5000, 5000).
             const AcDbObjectId block = addBlock(db, L"HIDDEN", [](AcDbBlockTableRecord* b) {
                 AcDbLine* l = line(0, 0, 10, 0);
                 l->setVisibility(AcDb::kInvisible);
                 appendTo(b, l);
             });
             addToModelSpace(db, new AcDbBlockReference({5000, 5000, 0}, block));
         },
         rect, 1e-9},
        {"a definition point on DEFPOINTS and a construction line",
         [](AcDbDatabase* db) {
             // Two things that do not count: a point on DEFPOINTS, the layer that is not plotted,
             // and a line without ends, which has no box to add.
             addLayer(db, L"DEFPOINTS", 7);
             auto* p = new AcDbPoint({900, 900, 0});
             p->setLayer(L"DEFPOINTS");
             addToModelSpace(db, p);
             auto* x = new AcDbXline();
             x->setBasePoint({0, 400, 0});
             x->setUnitDir({1, 1, 0});
             addToModelSpace(db, x);
         },
         rect, 1e-9},
        {"a circle whose stored extents are its box",
         [](AcDbDatabase* db) { addToModelSpace(db, new AcDbCircle({100, 50, 0}, AcGeVector3d::kZAxis, 20.0)); },
         {{0, 0}, {120, 70}}, 0.05},
        {"a text that runs past the rectangle",
         [](AcDbDatabase* db) { addToModelSpace(db, text(90, 10, L"WWWWWWWW", 10.0, 7)); }, {{0, 0}, {150, 50}},
         40.0},
        {"a block placed scaled and rotated",
         [](AcDbDatabase* db) {
             const AcDbObjectId block = addBlock(db, L"BAR", [](AcDbBlockTableRecord* b) { appendTo(b, line(0, 0, 10, 0)); });
             auto* ref = new AcDbBlockReference({100, 50, 0}, block);
             // The 10 unit bar becomes 30 units long and, turned by 90 degrees, stands on the
             // corner (100, 50) up to (100, 80). Ignoring the rotation would give a right edge of
             // 130 instead.
             ref->setScaleFactors(AcGeScale3d(3.0));
             ref->setRotation(kPi / 2);
             addToModelSpace(db, ref);
         },
         {{0, 0}, {100, 80}}, 1e-6},
    };
    for (const Case& c : cases) {
        auto db = std::make_unique<AcDbDatabase>();
        // The four sides of the base rectangle, added before the case's own entities to a database
        // made afresh for it.
        addToModelSpace(db.get(), line(0, 0, 100, 0));
        addToModelSpace(db.get(), line(100, 0, 100, 50));
        addToModelSpace(db.get(), line(100, 50, 0, 50));
        addToModelSpace(db.get(), line(0, 50, 0, 0));
        c.add(db.get());
        const std::optional<KorWorldWindow> found = korDrawingExtents(db.get());
        // Stops the test when there are no extents, since the lines below read the optional's
        // value.
        ASSERT_TRUE(found) << c.name;
        EXPECT_NEAR(found->corner1.x, c.expected.corner1.x, 1e-9) << c.name;
        EXPECT_NEAR(found->corner1.y, c.expected.corner1.y, 1e-9) << c.name;
        EXPECT_NEAR(found->corner2.y, c.expected.corner2.y, std::max(c.tolerance, 1e-9)) << c.name;
        if (c.tolerance > 1.0) {
            // A text's box depends on its font: past the rectangle, within reason.
            EXPECT_GT(found->corner2.x, 120.0) << c.name;
            // For the text that starts at x = 90 the right edge has to lie between 120 and 150 +
            // 40 = 190.
            EXPECT_LT(found->corner2.x, c.expected.corner2.x + c.tolerance) << c.name;
        } else {
            EXPECT_NEAR(found->corner2.x, c.expected.corner2.x, c.tolerance) << c.name;
        }
        EXPECT_EQ(db->openObjectCount(), 0) << c.name;
    }
    // A drawing that draws nothing has no extents.
    auto empty = std::make_unique<AcDbDatabase>();
    // An invisible definition is the sole entity here, and the answer is an empty optional, not a
    // box of size zero at (5, 5).
    auto* hidden = new AcDbAttributeDefinition({5, 5, 0}, L"v", L"T", L"");
    hidden->setInvisible(true);
    addToModelSpace(empty.get(), hidden);
    EXPECT_FALSE(korDrawingExtents(empty.get()));
}

TEST(RenderReport, CountsEachLeftOutEntityOnceAndNothingDrawn) {
    auto db = std::make_unique<AcDbDatabase>();
    const AcDbObjectId block = addBlock(db.get(), L"SOLIDS", [](AcDbBlockTableRecord* b) {
        appendTo(b, new AcDbRawEntity(L"3DSOLID"));
        appendTo(b, line(0, 0, 10, 0));
    });
    // Three references to the block meet the same solid three times, but it is one entity and
    // counts once. With the solid placed directly in model space that makes 2 for 3DSOLID.
    for (int i = 0; i < 3; ++i) addToModelSpace(db.get(), new AcDbBlockReference({20.0 * i, 0, 0}, block));
    addToModelSpace(db.get(), new AcDbRawEntity(L"3DSOLID"));
    addToModelSpace(db.get(), new AcDbRawEntity(L"ACAD_PROXY_ENTITY"));
    // Hidden ones are not drawn on purpose and are not counted.
    addLayer(db.get(), L"HIDDEN", 1, true);
    // The layer is off, so REGION must not show up in the report.
    auto* hidden = new AcDbRawEntity(L"REGION");
    hidden->setLayer(L"HIDDEN");
    addToModelSpace(db.get(), hidden);
    const auto dir = testOutputDir("report");
    KorRenderReport report;
    ASSERT_EQ(korExportDrawing(db.get(), dir / "r.svg", KorRenderOptions{}, &report), Acad::eOk);
    // The maps are compared whole, so the line in the block, which is drawn, must not appear
    // either.
    const std::map<std::wstring, int> expected{{L"3DSOLID", 2}, {L"ACAD_PROXY_ENTITY", 1}};
    EXPECT_EQ(report.leftOut, expected);
}

// A pattern whose lines lie closer than a pixel shows its tone: the area in
// the hatch's colour half over the background, not a solid fill.
TEST(RenderExport, PatternTooFineToDrawShowsItsTone) {
    // Group codes and values in turn: a blue (62, 5) pattern hatch over a square of 100 units,
    // with one family of lines at 45 degrees. Their offset (-0.01, 0.01) puts them about 0.014
    // units apart, some 70 to a pixel at the scale used below.
    const std::string dxf =
        "0\nSECTION\n2\nENTITIES\n0\nHATCH\n5\n100\n100\nAcDbEntity\n8\n0\n62\n5\n100\nAcDbHatch\n"
        "10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nANSI31\n70\n0\n71\n0\n91\n1\n"
        "92\n3\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n100\n20\n0\n10\n100\n20\n100\n10\n0\n20\n100\n97\n0\n"
        "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.01\n46\n0.01\n79\n0\n98\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    auto db = std::make_unique<AcDbDatabase>(false);
    KorDxfReport read;
    ASSERT_EQ(korReadDxfFromMemory(db.get(), dxf, &read), Acad::eOk);
    // The drawing has to be read without complaint, otherwise the pixel checked below might not
    // show the pattern that was written here.
    ASSERT_TRUE(read.empty()) << read.toString();
    KorRenderOptions options;
    options.width = 100;
    options.height = 100;
    options.window = KorWorldWindow{{0, 0}, {100, 100}};
    const auto dir = testOutputDir("tone");
    KorRenderReport report;
    ASSERT_EQ(korExportDrawing(db.get(), dir / "t.png", options, &report), Acad::eOk);
    EXPECT_TRUE(report.leftOut.empty());
    const TestPicture p = readPng(dir / "t.png");
    ASSERT_TRUE(p.valid());
    const std::uint8_t* mid = p.at(50, 50);
    // Half blue over white is 127.5 in red and green, with room for rounding. Blue is 255 in both
    // colours, so that channel is exact.
    EXPECT_NEAR(mid[0], 127, 2);
    EXPECT_NEAR(mid[1], 127, 2);
    EXPECT_EQ(mid[2], 255);
}

TEST(RenderExport, DrawsTemporaryVectorsAndEntitiesOpenForWrite) {
    auto db = std::make_unique<AcDbDatabase>();
    const AcDbObjectId id = addToModelSpace(db.get(), line(10, 10, 150, 10, 5));
    KorRenderOptions options;
    options.width = 160;
    options.height = 120;
    options.window = KorWorldWindow{{0, 0}, {160, 120}};
    // Each vector has its two ends, a colour index and a flag for highlighting: a plain red one at
    // y = 60 and a highlighted green one at y = 90.
    options.tempVectors = {{{20, 60, 0}, {140, 60, 0}, 1, false}, {{20, 90, 0}, {140, 90, 0}, 3, true}};
    // Keeps the line open for write during the export, as a command editing it would. It still has
    // to be drawn.
    AcDbObjectPointer<AcDbLine> held(id, AcDb::kForWrite);
    ASSERT_EQ(held.openStatus(), Acad::eOk);
    const auto dir = testOutputDir("export-temp");
    ASSERT_EQ(korExportDrawing(db.get(), dir / "t.png", options), Acad::eOk);
    held.close();
    const TestPicture p = readPng(dir / "t.png");
    ASSERT_TRUE(p.valid());
    // One unit is one pixel and rows count from the top, so y = 10 is near row 110. The blue line
    // is 140 units long and the red one 120; the bounds leave ten pixels for the ends.
    EXPECT_GE(countColor(p, {0, 0, 255}, 0, 105, 160, 115), 130);
    EXPECT_GE(countColor(p, {255, 0, 0}, 0, 55, 160, 65), 110);
    // Highlighted: dashed, so about half as many green pixels.
    const int green = countColor(p, {0, 255, 0}, 0, 25, 160, 35);
    EXPECT_GT(green, 90);
    EXPECT_LT(green, 190);
}

TEST(RenderExport, BlockThatContainsItselfEndsTheRecursion) {
    auto db = std::make_unique<AcDbDatabase>();
    AcDbObjectId self;
    // The block's id is known only once addBlock has returned, so the reference to itself is added
    // afterwards.
    self = addBlock(db.get(), L"LOOP", [&](AcDbBlockTableRecord* b) { appendTo(b, line(0, 0, 10, 0, 1)); });
    {
        // The inner scope closes the block record before the export reads it.
        AcDbObjectPointer<AcDbBlockTableRecord> b(self, AcDb::kForWrite);
        AcDbObjectId id;
        auto* inner = new AcDbBlockReference({0, 5, 0}, self);
        ASSERT_EQ(b->appendAcDbEntity(id, inner), Acad::eOk);
        inner->close();
    }
    addToModelSpace(db.get(), new AcDbBlockReference({0, 0, 0}, self));
    const auto dir = testOutputDir("export-loop");
    KorRenderOptions options;
    options.width = 100;
    options.height = 100;
    // 20 units on 100 pixels make 5 pixels a unit. The line at y = 0 falls on row (15 - 0) * 5 =
    // 75 and is 50 pixels long.
    options.window = KorWorldWindow{{-5, -5}, {15, 15}};
    ASSERT_EQ(korExportDrawing(db.get(), dir / "loop.png", options), Acad::eOk);
    const TestPicture p = readPng(dir / "loop.png");
    ASSERT_TRUE(p.valid());
    // The block's own line is drawn once, at the reference.
    EXPECT_GT(countColor(p, {255, 0, 0}, 0, 70, 100, 80), 40);
    // A copy drawn through the inner reference would lie at y = 5, on row 50, so these rows must
    // hold no red.
    EXPECT_EQ(countColor(p, {255, 0, 0}, 0, 40, 100, 60), 0);
}

}  // namespace
