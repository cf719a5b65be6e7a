// What the hand-written drawings in tests/host/dxf/fixtures hold comes
// through the reader as the file means it: embedded objects, directions,
// multibyte escapes, group membership, handles at the top of the range and
// the version a drawing is saved in.
#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/db/dbutf8.h"
#include "host/dxf/dxffile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Built from the source folder, so the tests find the drawings whatever directory they are started
// in.
fs::path fixture(const char* name) { return fs::path(KOR_SOURCE_DIR) / "tests/host/dxf/fixtures" / name; }

// The fixtures are sound drawings, so any report is a failure. A failed ASSERT returns from this
// helper only; the calling test carries on, which is why callers check the pointers they look up.
void load(AcDbDatabase& db, const char* name) {
    KorDxfReport report;
    ASSERT_EQ(korReadDxf(&db, fixture(name), &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
}

// Returns null both when the handle is unknown and when the object is of another class. Classes
// derived from T are found, so AcDbText serves for attributes too. The object is not opened; a
// test that changes one opens it for writing itself.
template <class T>
T* byHandle(AcDbDatabase& db, const char* hex) {
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle::fromHex(hex)) != Acad::eOk) return nullptr;
    return T::cast(db.objectPointer(id));
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
// caller gets whatever text there is.
std::string save(const AcDbDatabase& db) {
    std::string text;
    KorDxfReport report;
    EXPECT_EQ(korWriteDxfToString(&db, text, &report), Acad::eOk) << report.toString();
    return text;
}

// Compares with == and no tolerance, so a direction that was normalised again or rebuilt from an
// angle fails in its last digit. Zero and minus zero count as equal.
bool sameBits(const AcGeVector3d& a, const AcGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Embedded objects reuse the entity's codes for column and frame data; the
// entity's own fields are those before them.
TEST(DxfRead, EmbeddedObjectsLeaveTheEntitysFieldsAlone) {
    AcDbDatabase db(false);
    load(db, "mtext_embedded_object_AC1032.dxf");
    // The expected values are those of the entity's own groups. The embedded data saved further
    // down holds different numbers under the same codes, such as 1.0 and 0.0 in 10 and 20, which
    // would move the first text from (4495, 54182) to (1, 0) if they were taken for its location.
    const struct {
        const char* handle;
        AcGePoint3d location;
        double height, width;
        AcGeVector3d direction;
    } mtexts[] = {
        {"40", {4495, 54182, 0}, 250, 3993, {1, 0, 0}},
        {"41", {1200.5, 300.25, 0}, 180, 2000, {0.7071067811865476, 0.7071067811865475, 0}},
    };
    for (const auto& m : mtexts) {
        SCOPED_TRACE(m.handle);
        const AcDbMText* text = byHandle<AcDbMText>(db, m.handle);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->location(), m.location);
        EXPECT_EQ(text->textHeight(), m.height);
        EXPECT_EQ(text->width(), m.width);
        // The direction is compared with a tolerance, while height and width must match exactly.
        EXPECT_TRUE(text->direction().isEqualTo(m.direction));
    }
    const struct {
        const char* handle;
        AcGePoint3d position;
        const wchar_t* tag;
        const wchar_t* text;
    } attributes[] = {{"43", {8000, 52000, 0}, L"ROOMNAME", L"Server room"}, {"51", {0, 0, 0}, L"ROOMNAME", L"Room"}};
    for (const auto& a : attributes) {
        SCOPED_TRACE(a.handle);
        const AcDbText* text = byHandle<AcDbText>(db, a.handle);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->position(), a.position);
        EXPECT_EQ(text->height(), 200.0);
        EXPECT_EQ(text->rotation(), 0.0);
        EXPECT_EQ(std::wstring(text->textString()), a.text);
        // The two handles are an attribute and an attribute definition in some order. Both are
        // texts but share no class with a tag, so the tag is asked from whichever cast succeeded.
        const auto* attrib = AcDbAttribute::cast(text);
        const auto* def = AcDbAttributeDefinition::cast(text);
        EXPECT_EQ(std::wstring(attrib ? attrib->tag() : def->tag()), a.tag);
    }
    // The drawing's extents are its texts', not the columns' numbers.
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    ASSERT_NE(ms, nullptr);
    AcDbExtents all;
    for (AcDbObjectId id : ms->entityIds()) {
        // Declared inside the loop so that each entity starts from empty extents; an entity that
        // has none is left out of the sum.
        AcDbExtents e;
        if (AcDbEntity::cast(db.objectPointer(id))->getGeomExtents(e) == Acad::eOk) all.addExt(e);
    }
    ASSERT_TRUE(all.isValid());
    // The bounds are wide enough for the texts, whose positions lie between x = 1200.5 and 8000
    // and reach y = 54182, but exclude a text placed at or left of x = 0.
    EXPECT_GT(all.minPoint().x, 0.0);
    EXPECT_LT(all.maxPoint().x, 20000.0);
    EXPECT_LT(all.maxPoint().y, 60000.0);
    // Each embedded object is written back where it stood, unchanged.
    const std::string saved = save(db);
    EXPECT_NE(saved.find("101\nEmbedded Object\n 70\n1\n 10\n1.0\n 20\n0.0\n 30\n0.0\n 11\n4495.0\n 21\n54182.0\n"),
              std::string::npos);
    // The expected text runs on into the next INSERT, so it also shows that nothing is added after
    // the embedded object. The digits have to come back as they were, 0.6427876096865394 included.
    EXPECT_NE(saved.find("101\nEmbedded Object\n 70\n1\n 10\n0.6427876096865394\n 20\n0.766044443118978\n"
                         " 30\n0.0\n 11\n88.0\n 21\n99.0\n 31\n0.0\n 40\n2000.0\n 41\n900.0\n 42\n4100.0\n 43\n900.0\n"
                         " 71\n2\n 72\n2\n 44\n2000.0\n 45\n100.0\n 73\n0\n 74\n0\n 46\n900.0\n 46\n0.0\n  0\nINSERT\n"),
              std::string::npos);
}

// A direction or rotation is kept bit for bit until the text is turned.
TEST(DxfRead, TextDirectionsStayAsReadUntilTurned) {
    // A move leaves directions alone, while the turn about z changes them by 0.3 radians; the test
    // needs both to tell keeping a direction from never updating it.
    AcGeMatrix3d move, turn;
    move.setToTranslation(AcGeVector3d(12.5, -3.25, 0));
    turn.setToRotation(0.3, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0));
    // The drawing is loaded again for each handle, so one text's turn cannot show up in the next
    // one's saved text.
    for (const char* handle : {"30", "31", "32", "33", "34"}) {
        SCOPED_TRACE(handle);
        AcDbDatabase db(false);
        load(db, "mtext_awkward_angles_AC1021.dxf");
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, byHandle<AcDbEntity>(db, handle)->objectId(), AcDb::kForWrite), Acad::eOk);
        // One of these is null: the listed handles are either MTEXT or TEXT, and mtext decides
        // which branch is taken below.
        auto* mtext = AcDbMText::cast(ent);
        auto* text = AcDbText::cast(ent);
        const AcGeVector3d direction = mtext ? mtext->direction() : AcGeVector3d();
        const double rotation = mtext ? mtext->rotation() : text->rotation();
        const std::string before = save(db);
        ASSERT_EQ(ent->transformBy(move), Acad::eOk);
        // Only direction and rotation are compared after the way back, since a coordinate moved by
        // 12.5 and returned may be rounded.
        ASSERT_EQ(ent->transformBy(move.inverse()), Acad::eOk);
        if (mtext) {
            EXPECT_TRUE(sameBits(mtext->direction(), direction));
        } else {
            EXPECT_EQ(text->rotation(), rotation);
        }
        // Moved there and back, the direction saved reads back the same.
        AcDbDatabase reread(false);
        // The entity is still open for writing here. This asks that the number is written with
        // enough digits to give the same double when read.
        ASSERT_EQ(korReadDxfFromMemory(&reread, save(db), nullptr), Acad::eOk);
        AcDbEntity* back = byHandle<AcDbEntity>(reread, handle);
        ASSERT_NE(back, nullptr);
        if (mtext) {
            EXPECT_TRUE(sameBits(AcDbMText::cast(back)->direction(), direction));
        }
        ASSERT_EQ(ent->transformBy(turn), Acad::eOk);
        const double turned = mtext ? mtext->rotation() : text->rotation();
        // The remainder takes out whole turns. A rotation of 6.2 turned by 0.3 may be given as 6.5
        // or as about 0.2168; the difference is then 0 or about -2 pi, and both come out as 0.
        EXPECT_NEAR(std::remainder(turned - rotation - 0.3, 2 * kge::kPi), 0.0, 1e-12);
        ent->close();
        // Makes sure the turn reaches the file, and does not leave the kept original direction
        // there.
        EXPECT_NE(save(db), before);
    }
}

// \M+NXXXX names a character of a double-byte code page; the text's pieces
// may cut it, or a character of the file's code page, anywhere.
TEST(DxfRead, MultibyteEscapesDecodeOnTheFirstReading) {
    // The head stops inside the MTEXT, after its height, so that each case supplies only the text
    // groups and the tail closes the section. AC1015 with ANSI_936 makes the reader take the bytes
    // as GBK and not as UTF-8.
    const std::string head =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nMTEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n"
        " 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.5\n";
    const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
    // Long text comes as 3 groups followed by a final 1 group. In the first case BA E1 and CF F2
    // are plain GBK characters, and \M+5D2C6 names the bytes D2 C6, the third character. In the
    // next one the cut leaves \M+5D2 in one piece and C6 in the other, so the pieces must be
    // joined before they are decoded. In the last case the doubled backslash is itself an escape,
    // so the M+ after it is ordinary text.
    const struct {
        const char* name;
        std::string pieces;  // GBK bytes
        std::wstring text;
    } cases[] = {
        {"escape in one piece", "  1\n\xBA\xE1\xCF\xF2\\M+5D2C6\xB6\xAF\xB3\xB5\n", L"横向移动车"},
        {"escape cut between pieces", "  3\n\xBA\xE1\xCF\xF2\\M+5D2\n  1\nC6\xB6\xAF\xB3\xB5\n", L"横向移动车"},
        {"escape cut after its backslash", "  3\nA\\\n  1\nM+5D2C6\n", L"A移"},
        {"character cut between its bytes", "  3\n\xBA\xE1\xCF\n  1\n\xF2\n", L"横向"},
        {"Unicode escape cut", "  3\n90\\U+00\n  1\nB0\n", L"90°"},
        {"several pieces", "  3\n\\M+5B5E7\n  3\n\\M+5CCDD\n  1\n\xBC\xE4\n", L"电梯间"},
        {"a backslash that is escaped", "  1\n\\\\M+5D2C6\n", L"\\\\M+5D2C6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbDatabase db(false);
        KorDxfReport report;
        ASSERT_EQ(korReadDxfFromMemory(&db, head + c.pieces + tail, &report), Acad::eOk) << report.toString();
        // A character cut in two would look invalid if each piece were converted alone. Only this
        // message is excluded; other reports are not checked here.
        EXPECT_EQ(report.toString().find("not valid in the file's code page"), std::string::npos) << report.toString();
        const AcDbMText* text = byHandle<AcDbMText>(db, "30");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->contentsString(), c.text);
        // The first save is what every later one is.
        const std::string first = save(db);
        AcDbDatabase again(false);
        ASSERT_EQ(korReadDxfFromMemory(&again, first, nullptr), Acad::eOk);
        EXPECT_EQ(byHandle<AcDbMText>(again, "30")->contentsString(), c.text);
        // If decoding were left to a later reading, the second save would differ from the first.
        EXPECT_TRUE(save(again) == first);
    }
}

// Which groups hold an entity is answered from the entity, whether the
// file's members named their groups or the host added them itself.
TEST(DxfRead, GroupMembersKnowTheirGroups) {
    AcDbDatabase db(false);
    load(db, "groups_without_back_pointers_AC1018.dxf");
    // Seen from the groups, 40 holds 30 and 31, and 41 holds 31, 32 and 33; entity 31 must know
    // both.
    const struct {
        const char* member;
        std::set<std::string> groups;
    } cases[] = {{"30", {"40"}}, {"31", {"40", "41"}}, {"32", {"41"}}, {"33", {"41"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const AcDbEntity* ent = byHandle<AcDbEntity>(db, c.member);
        ASSERT_NE(ent, nullptr);
        std::set<std::string> groups;
        // Reactors may be objects other than groups, so the cast filters them, and has() confirms
        // the link from the group's side as well.
        for (const AcDbObjectId& id : ent->persistentReactors())
            if (const auto* group = AcDbGroup::cast(db.objectPointer(id)); group && group->has(ent)) groups.insert(id.handle().toHex());
        EXPECT_EQ(groups, c.groups);
        // The set above would hide a group linked twice or a reactor that is no group; the plain
        // count does not.
        EXPECT_EQ(ent->persistentReactors().length(), static_cast<int>(c.groups.size()));
    }
    // Taking a member out unlinks it as for a group the host made.
    AcDbGroup* group = nullptr;
    AcDbObjectId groupId;
    ASSERT_EQ(db.getAcDbObjectId(groupId, false, AcDbHandle(0x40)), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(group, groupId, AcDb::kForWrite), Acad::eOk);
    // Entity 30 is in group 40 only, so after its removal no reactor may be left.
    const AcDbObjectId member = byHandle<AcDbEntity>(db, "30")->objectId();
    EXPECT_EQ(group->remove(member), Acad::eOk);
    // Closed before the entity is looked at, so the change to the group is finished.
    group->close();
    EXPECT_EQ(byHandle<AcDbEntity>(db, "30")->persistentReactors().length(), 0);
}

// New objects of a drawing whose handles reach the top of the range take
// handles that the next reading keeps.
TEST(DxfRead, NewHandlesAfterTheTopAreKeptByTheNextReading) {
    AcDbDatabase db(false);
    load(db, "handle_seed_near_the_top_AC1021.dxf");
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    std::set<std::uint64_t> added;
    // Several lines are added so that the new handles have to go on past the top of the range, not
    // just take one last free value there.
    for (int i = 0; i < 8; ++i) {
        AcDbObjectId id;
        // Once appended, the line belongs to the database and is still open, which is why it is
        // closed below and never deleted.
        ASSERT_EQ(ms->appendAcDbEntity(id, new AcDbLine(AcGePoint3d(0, i, 0), AcGePoint3d(5, i, 0))), Acad::eOk);
        AcDbObject* line = db.objectPointer(id);
        line->close();
        const std::uint64_t h = id.handle().value();
        EXPECT_GE(h, 1u);
        EXPECT_LE(h, AcDbDatabase::kMaxHandle);
        // Checks the new handles against each other. A clash with a handle from the file would
        // show up as a report when the saved text is read again.
        EXPECT_TRUE(added.insert(h).second) << "handle " << id.handle().toHex() << " given twice";
    }
    ms->close();
    const std::string first = save(db);
    AcDbDatabase reread(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxfFromMemory(&reread, first, &report), Acad::eOk);
    EXPECT_TRUE(report.empty()) << report.toString();
    for (std::uint64_t h : added) {
        AcDbObjectId id;
        EXPECT_EQ(reread.getAcDbObjectId(id, false, AcDbHandle(h)), Acad::eOk) << AcDbHandle(h).toHex();
        // The handle must lead to a line, not merely resolve, since a replaced handle could now
        // belong to another object.
        EXPECT_NE(AcDbLine::cast(reread.objectPointer(id)), nullptr) << AcDbHandle(h).toHex();
    }
    EXPECT_TRUE(save(reread) == first);
}

// A drawing keeps its version when it is R2013 or later; the sections it
// had beside the six stay after the section they followed.
TEST(DxfRead, SavedVersionAndSections) {
    // AC1027 is R2013. AC1024 is newer than AC1021 and yet is saved as AC1021, so the rule is not
    // simply to keep anything above AC1021.
    const struct {
        const char* acadver;
        const char* saved;
    } versions[] = {{"AC1009", "AC1021"}, {"AC1015", "AC1021"}, {"AC1018", "AC1021"}, {"AC1021", "AC1021"},
                    {"AC1024", "AC1021"}, {"AC1027", "AC1027"}, {"AC1032", "AC1032"}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.acadver);
        AcDbDatabase db(false);
        const std::string text = std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") + v.acadver +
                                 "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
        ASSERT_EQ(korReadDxfFromMemory(&db, text, nullptr), Acad::eOk);
        const std::string head = std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") + v.saved + "\n";
        // Compares the start of the file, so $ACADVER must also be the first header variable.
        EXPECT_EQ(save(db).substr(0, head.size()), head);
    }
    AcDbDatabase fresh(true);
    EXPECT_NE(save(fresh).find("  9\n$ACADVER\n  1\nAC1021\n"), std::string::npos);

    AcDbDatabase db(false);
    load(db, "solid_models_in_acdsdata_AC1027.dxf");
    const std::string saved = save(db);
    std::vector<std::string> sections;
    for (std::size_t at = saved.find("  0\nSECTION\n  2\n"); at != std::string::npos;
         at = saved.find("  0\nSECTION\n  2\n", at + 1)) {
        // The searched text is 4 + 8 + 4 = 16 characters long, so the section's name starts there
        // and runs to the end of its line.
        const std::size_t name = at + 16;
        sections.push_back(saved.substr(name, saved.find('\n', name) - name));
    }
    // The order counts too: both additional sections must come after OBJECTS, not only be present.
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS",
                                                   "ACDSDATA", "THUMBNAILIMAGE"}));
    // The names alone would pass with empty sections, so a stretch of the ACDSDATA content is
    // looked for as well.
    EXPECT_NE(saved.find("320\n30\n  2\nASM_Data\n280\n15\n 94\n63\n310\n4143495320"), std::string::npos);
}

}  // namespace
