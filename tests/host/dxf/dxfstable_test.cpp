// Groups that once changed or vanished between loading and saving: each small
// drawing is read, saved, read again and saved again; both saves must be the
// same bytes and must still hold every group the drawing gave.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The argument must be whole groups, each a code line and a value line with a closing newline, or
// the pairs after it fall out of step. No tables, handle seed or OBJECTS section are given, so the
// reader has to do without them.
std::string withEntities(const std::string& entities) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

// The dictionary C names A0 as KOR_THINGS, so the objects passed in must include one with handle
// A0 for that reference to resolve.
std::string withObjects(const std::string& objects) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nOBJECTS\n"
           "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nKOR_THINGS\n350\nA0\n" +
           objects + "  0\nENDSEC\n  0\nEOF\n";
}

std::string save(const AcDbDatabase& db) {
    std::string text;
    KorDxfReport report;
    // ASSERT macros need a function returning void, so the helpers that return text use EXPECT and
    // go on after a failure.
    EXPECT_EQ(korWriteDxfToString(&db, text, &report), Acad::eOk) << report.toString();
    return text;
}

// The first save of the text, after checking that it reads back to the same
// bytes.
std::string stableSave(const std::string& text) {
    AcDbDatabase db(false);
    KorDxfReport report;
    EXPECT_EQ(korReadDxfFromMemory(&db, text, &report), Acad::eOk) << report.toString();
    const std::string first = save(db);
    AcDbDatabase again(false);
    EXPECT_EQ(korReadDxfFromMemory(&again, first, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    // The comparison starts from the first save, not from the given text, because that text may be
    // spelled differently from what the writer puts out.
    EXPECT_TRUE(save(again) == first) << "the second save differs from the first";
    return first;
}

// An entry of kept may be one group or several in a row, and a run also pins their order. In the
// reactors case 102, }, 330, 1B shows that owner 1B directly follows the end of the reactor list
// and was not replaced by 1F, the handle inside it.
struct KeptCase {
    const char* name;
    std::string text;
    std::vector<std::string> kept;  // group texts ("code\nvalue\n") each save must hold
};

TEST(DxfStableSave, KeepsEveryGroupAndSavesTheSameBytesTwice) {
    // Repeated groups may not be folded into one value: a line with 62 = 1 and 62 = 3 must save
    // both. In the bulge case the expected run goes from the first vertex straight to ENDSEC,
    // which leaves no room for a 42 between or after the points. In the first seed case $HANDSEED
    // equals the first point's handle, and the second point takes 7FFFFFFFFFFFFFFF, the largest
    // signed 64-bit value, so counting on from the highest handle would overflow.
    const KeptCase cases[] = {
        {"105 of an object that is not a dimension style",
         withObjects("  0\nKOR_THING\n  5\nA0\n105\nBEEF\n330\nC\n100\nAcDbKorThing\n  1\nhello\n"),
         {"105\nBEEF\n", "  5\nA0\n", "  1\nhello\n"}},
        {"105 of an entity",
         withEntities("  0\nLINE\n  5\nA1\n105\n77\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                      " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"),
         {"105\n77\n", "  5\nA1\n"}},
        {"two layers in a kept entity's common groups",
         withEntities("  0\nKOR_SHAPE\n  5\nA2\n100\nAcDbEntity\n  8\nFIRST\n  8\nSECOND\n"
                      "100\nAcDbKorShape\n 10\n1.5\n"),
         {"  8\nFIRST\n", "  8\nSECOND\n", " 10\n1.5\n"}},
        {"two linetypes and colours in a line's common groups",
         withEntities("  0\nLINE\n  5\nA3\n100\nAcDbEntity\n  8\n0\n  6\nDASHED\n  6\nHIDDEN\n 62\n1\n 62\n3\n"
                      "100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"),
         {"  6\nDASHED\n", "  6\nHIDDEN\n", " 62\n1\n", " 62\n3\n"}},
        {"control characters and carets in modelled text",
         withEntities("  0\nTEXT\n  5\nA4\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                      " 40\n2.5\n  1\nA^IB^JC^ D\n100\nAcDbText\n"),
         {"  1\nA^IB^JC^ D\n"}},
        {"carets kept as they are in groups kept verbatim",
         withEntities("  0\nKOR_SHAPE\n  5\nA5\n100\nAcDbEntity\n  8\n0\n100\nAcDbKorShape\n  1\nx^Jy^ z^2\n"),
         {"  1\nx^Jy^ z^2\n"}},
        {"a colour, a linetype, a scale and a visibility at their defaults, each given twice",
         withEntities("  0\nLINE\n  5\nA6\n100\nAcDbEntity\n  8\n0\n 62\n256\n  6\nByLayer\n 48\n1.0\n 60\n0\n"
                      " 62\n256\n  6\nBYLAYER\n 48\n1.0\n 60\n0\n"
                      "100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"),
         {" 62\n256\n 48\n1.0\n 60\n0\n 62\n256\n"}},
        {"handles at the top of the range, the seed below them",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$HANDSEED\n  5\n7FFFFFFFFFFFFFFE\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nPOINT\n  5\n7FFFFFFFFFFFFFFE\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nPOINT\n  5\n7FFFFFFFFFFFFFFF\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nENDSEC\n  0\nEOF\n",
         {"  5\n7FFFFFFFFFFFFFFE\n", "  5\n7FFFFFFFFFFFFFFF\n"}},
        {"refused records that took the handles at the top",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$HANDSEED\n  5\n7FFFFFFFFFFFFFFE\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n  5\n5\n  0\nBLOCK_RECORD\n  2\nB1\n"
         "  0\nBLOCK_RECORD\n  2\nB2\n  0\nBLOCK_RECORD\n  2\nB3\n  0\nENDTAB\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nPOINT\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nENDSEC\n  0\nEOF\n",
         {"  5\n40\n"}},
        {"a paper space entity whose reactors come before its owner",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n"
         "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*Model_Space\n"
         "  0\nBLOCK_RECORD\n  5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*Paper_Space\n"
         "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
         "  0\nPOINT\n  5\n30\n102\n{ACAD_REACTORS\n330\n1F\n102\n}\n330\n1B\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n"
         " 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nENDSEC\n  0\nEOF\n",
         {"102\n}\n330\n1B\n"}},
        {"a vertex's bulge before the first vertex",
         withEntities("  0\nLWPOLYLINE\n  5\nA7\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n0\n"
                      " 42\n1.0\n 10\n0.0\n 20\n0.0\n 10\n5.0\n 20\n0.0\n"),
         {" 10\n0.0\n 20\n0.0\n 10\n5.0\n 20\n0.0\n  0\nENDSEC\n"}},
        {"a layout entry naming an object the file lacks",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nACAD_LAYOUT\n350\n1A\n"
         "  0\nDICTIONARY\n  5\n1A\n330\nC\n100\nAcDbDictionary\n  3\nModel\n350\n99\n  0\nENDSEC\n  0\nEOF\n",
         {"  3\nModel\n350\n", "  1\nModel\n"}},
        {"sections of other programs, each after the section it followed",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nKOR_NOTES\n  1\nafter the header\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n4\n310\n0A0B0C0D\n  0\nENDSEC\n  0\nEOF\n",
         {"  0\nENDSEC\n  0\nSECTION\n  2\nKOR_NOTES\n  1\nafter the header\n  0\nENDSEC\n"
          "  0\nSECTION\n  2\nCLASSES\n",
          "  0\nENDSEC\n  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n4\n310\n0A0B0C0D\n  0\nENDSEC\n  0\nEOF\n"}},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = stableSave(c.text);
        // The search is in raw text, so kept must use the writer's spelling, including codes
        // padded to three places. stableSave has compared both saves, so looking in the first is
        // enough.
        for (const std::string& g : c.kept) EXPECT_NE(saved.find(g), std::string::npos) << "lost: " << g;
    }
}

TEST(DxfStableSave, CaretNotationReadsAsTheCharactersItStandsFor) {
    AcDbDatabase db(false);
    ASSERT_EQ(korReadDxfFromMemory(&db, withEntities("  0\nTEXT\n  5\nA4\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n"
                                                     " 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.5\n  1\nA^IB^JC^ D^2\n"),
                                   nullptr),
              Acad::eOk);
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->entityIds().length(), 1);
    const auto* text = AcDbText::cast(db.objectPointer(ms->entityIds()[0]));
    ASSERT_NE(text, nullptr);
    // A caret followed by a blank is a plain caret, so C^ D becomes C^D and is not read again as a
    // control character. ^2 names no control character and stays as it is.
    EXPECT_EQ(std::wstring(text->textString()), L"A\tB\nC^D^2");
}

TEST(DxfStableSave, SetTextWithCaretsAndControlsReadsBackTheSame) {
    AcDbDatabase db(true);
    // The string mixes the awkward cases: a literal caret before J that must not come back as a
    // newline, control character 1, a caret with a real blank after it, a real newline and a caret
    // at the very end. The hex escape \x01 ends at the caret, which is no hex digit.
    auto* text = new AcDbText(AcGePoint3d(0, 0, 0), L"a^Jb\x01^ c\nd^", AcDbObjectId::kNull, 2.5);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    // After the append the database owns the text, so it is closed and not deleted. Text and block
    // are both closed before the save.
    ASSERT_EQ(ms->appendAcDbEntity(id, text), Acad::eOk);
    text->close();
    ms->close();
    const std::string first = save(db);
    AcDbDatabase reread(false);
    ASSERT_EQ(korReadDxfFromMemory(&reread, first, nullptr), Acad::eOk);
    const auto* rms = AcDbBlockTableRecord::cast(reread.objectPointer(reread.modelSpaceId()));
    ASSERT_NE(rms, nullptr);
    ASSERT_EQ(rms->entityIds().length(), 1);
    const auto* back = AcDbText::cast(reread.objectPointer(rms->entityIds()[0]));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::wstring(back->textString()), L"a^Jb\x01^ c\nd^");
    // Equal strings would not show that the writer chooses the same escapes twice; the byte
    // comparison does.
    EXPECT_TRUE(save(reread) == first);
}

// The highest handle in a saved file, and its $HANDSEED.
void handles(const std::string& text, std::uint64_t& highest, std::uint64_t& seed) {
    highest = seed = 0;
    std::size_t at = 0;
    bool seedNext = false;
    while (at < text.size()) {
        // Each pass takes two lines: code, then value. If no code line is left, codeEnd + 1 wraps
        // to 0, which does no harm because the test below ends the loop before either position is
        // used.
        const std::size_t codeEnd = text.find('\n', at);
        const std::size_t valueEnd = text.find('\n', codeEnd + 1);
        if (codeEnd == std::string::npos || valueEnd == std::string::npos) break;
        const int code = std::stoi(text.substr(at, codeEnd - at));
        const std::string value = text.substr(codeEnd + 1, valueEnd - codeEnd - 1);
        // The seed is also written under code 5, so it has to be told apart from a handle; counted
        // among them, highest would be at least seed and the check in the test could not pass.
        // With $HANDSEED 2F and a highest handle of 2E, both hexadecimal, the results are 47 and
        // 46.
        if (code == 5 && seedNext) seed = std::stoull(value, nullptr, 16);
        else if (code == 5 || code == 105) highest = std::max<std::uint64_t>(highest, std::stoull(value, nullptr, 16));
        // Holds for one pair only, so later code 5 groups count as handles again.
        seedNext = code == 9 && value == "$HANDSEED";
        at = valueEnd + 1;
    }
}

// Sub-entities added to a polyline or a reference in the drawing, and to one
// built outside it and then appended, have their handles (and their SEQEND)
// before a save writes the next free handle.
TEST(DxfStableSave, HandseedIsAboveEveryHandleOfTheFirstSave) {
    AcDbDatabase db(true);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* pline = new AcDb2dPolyline();
    AcDbObjectId id;
    ASSERT_EQ(ms->appendAcDbEntity(id, pline), Acad::eOk);
    AcDbObjectId sub;
    // This vertex joins a polyline that is already in the database, so the call can hand back an
    // id. The polyline built outside uses the form without one, and its vertex has to get its
    // handle when the polyline is appended.
    ASSERT_EQ(pline->appendVertex(sub, new AcDb2dVertex(AcGePoint3d(1, 2, 0))), Acad::eOk);
    pline->close();
    auto* ref = new AcDbBlockReference(AcGePoint3d(5, 5, 0), db.paperSpaceId());
    ASSERT_EQ(ms->appendAcDbEntity(id, ref), Acad::eOk);
    ASSERT_EQ(ref->appendAttribute(sub, new AcDbAttribute(AcGePoint3d(5, 5, 0), L"v", L"TAG")), Acad::eOk);
    ref->close();
    auto* outside = new AcDb2dPolyline();
    ASSERT_EQ(outside->appendVertex(new AcDb2dVertex(AcGePoint3d(3, 4, 0))), Acad::eOk);
    ASSERT_EQ(ms->appendAcDbEntity(id, outside), Acad::eOk);
    outside->close();
    ms->close();

    std::uint64_t highest = 0, seed = 0;
    const std::string first = save(db);
    handles(first, highest, seed);
    // The seed is the next free handle, so it must be strictly greater. A handle given out after
    // the header was written would equal or pass it.
    EXPECT_GT(seed, highest);
    std::size_t ends = 0;
    // The newlines around SEQEND match it as a whole line. Three are expected: two polylines and
    // one reference with an attribute.
    for (std::size_t at = first.find("\nSEQEND\n"); at != std::string::npos; at = first.find("\nSEQEND\n", at + 1))
        ++ends;
    EXPECT_EQ(ends, 3u);
    // Asks more than stableSave alone: the first save itself, not just the one after it, has to
    // survive a load and save unchanged.
    EXPECT_TRUE(stableSave(first) == first) << "the saved file changes when it is read and saved";
}

}  // namespace
