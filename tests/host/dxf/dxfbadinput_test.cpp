// Damaged and hostile DXF input: the reader reports each problem with its
// line, keeps what it can and says whether the drawing can be used.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A minimal valid file around some ENTITIES content.
std::string withEntities(const std::string& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

const std::string kLine = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n";

// Gives -1, not 0, when the model space record is missing, so a drawing without a model space
// cannot pass for an empty one.
int modelSpaceCount(AcDbDatabase& db) {
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    return ms ? static_cast<int>(ms->entityIds().length()) : -1;
}

// One damaged text with the outcome it must give. The status and the report are separate matters:
// many rows expect a reported problem together with eOk, because the drawing is still usable.
struct BadCase {
    const char* name;
    std::string text;
    Acad::ErrorStatus status;
    const char* reported;  // a part of the report, with its line
    int entities;          // model-space entities loaded (-1: not checked)
};

TEST(DxfBadInput, ReportsWhereAndKeepsWhatItCan) {
    const BadCase cases[] = {
        {"empty", "", Acad::eBadDxfSequence, "not a DXF file", -1},
        {"not dxf", "hello\nworld\n", Acad::eInvalidDxfCode, "line 1: invalid group code 'hello'", -1},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), Acad::eBadDxfSequence, "binary DXF", -1},
        {"truncated mid-object", "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nLINE\n  8\n0\n 10\n",
         Acad::eDwgNeedsRecovery, "line 25: group code 10 without a value", 1},
        {"truncated after a group", "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nLINE\n  8\n0\n",
         Acad::eDwgNeedsRecovery, "line 21: LINE is cut off by the end of the file", 1},
        {"non-numeric group code", "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nLINE\nxx\n0\n  0\nENDSEC\n",
         Acad::eInvalidDxfCode, "line 23: invalid group code 'xx'", 1},
        {"other program's section without ENDSEC",
         "  0\nSECTION\n  2\nFOO\n  1\nbar\n" + withEntities(kLine), Acad::eOk,
         "line 7: FOO section without ENDSEC", 1},
        {"no EOF", "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nENDSEC\n", Acad::eOk, "the file has no EOF", 1},
        {"duplicate handle", withEntities("  0\nLINE\n  5\n1F\n  8\n0\n  0\nLINE\n  5\n1F\n  8\n0\n"), Acad::eOk,
         "line 11: LINE: handle 1F is used twice; a new one is given", 2},
        {"vertex without polyline", withEntities("  0\nVERTEX\n  8\n0\n 10\n1\n 20\n2\n" + kLine), Acad::eOk,
         "line 5: VERTEX: without the POLYLINE it belongs to; skipped", 1},
        {"dangling owner and reference",
         withEntities("  0\nLINE\n  5\n2A\n330\n99\n  8\n0\n") +
             "", Acad::eOk, "handle(s) referenced but not defined in the file: 99", 1},
        {"impossible vertex count",
         withEntities("  0\nLWPOLYLINE\n  8\n0\n 90\n2000000000\n 70\n0\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n"),
         Acad::eOk, "", 1},
        {"group outside a section", "  1\nstray\n" + withEntities(kLine), Acad::eOk,
         "line 1: group 1 'stray' outside a section is ignored", 1},
        {"entity in the wrong section",
         "  0\nSECTION\n  2\nOBJECTS\n" + kLine + "  0\nENDSEC\n" + withEntities(kLine), Acad::eOk,
         "line 5: LINE: is an entity outside a block; skipped", 1},
        {"ENDBLK without BLOCK",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n" + withEntities(kLine), Acad::eOk,
         "line 5: ENDBLK: without BLOCK; skipped", 1},
        {"block defined twice",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n  0\nENDBLK\n"
         "  0\nBLOCK\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n" + kLine + "  0\nENDBLK\n  0\nENDSEC\n" + withEntities(""),
         Acad::eOk, "line 17: BLOCK: block 'B' is defined twice; the second is skipped", 0},
        {"huge handle seed",
         "  0\nSECTION\n  2\nHEADER\n  9\n$HANDSEED\n  5\nFFFFFFFFFFFFFFFF\n  0\nENDSEC\n" + withEntities(kLine),
         Acad::eOk, "", 1},
        {"repeated header variable",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n $acadver\n  1\nAC1009\n  0\nENDSEC\n" +
             withEntities(kLine),
         Acad::eOk, "line 9: header variable $acadver repeated; ignored", 1},
        {"header variables whose names are the same once decoded",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$KOR\xD2\n  1\na\n  9\n$KOR\xC3\x92\n  1\nb\n"
         "  0\nENDSEC\n" + withEntities(kLine),
         Acad::eOk, "line 13: header variable $KOR\xC3\x92 repeated; ignored", 1},
        {"lower-case structure and types",
         "  0\nsection\n  2\nentities\n  0\nline\n  8\n0\n 10\n0\n 20\n0\n  0\nendsec\n  0\neof\n", Acad::eOk, "", 1},
        {"application group not closed", withEntities("  0\nLINE\n  5\n2B\n102\n{KOR_APP\n  8\nWALLS\n"), Acad::eOk,
         "line 5: LINE: application group '{KOR_APP' is not closed; its start is dropped", 1},
        {"block record name used twice",
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  0\nBLOCK_RECORD\n  5\n1A\n  2\nB\n"
         "  0\nBLOCK_RECORD\n  5\n1B\n  2\nb\n  0\nENDTAB\n  0\nENDSEC\n" + withEntities(kLine),
         Acad::eOk, "line 15: BLOCK_RECORD: 'b' is used twice in the BLOCK_RECORD table; the second is skipped", 1},
        {"section without ENDSEC",
         "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nSECTION\n  2\nOBJECTS\n  0\nENDSEC\n  0\nEOF\n", Acad::eOk,
         "line 21: ENTITIES section without ENDSEC", 1},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own database, so entities from an earlier row cannot change the count.
        AcDbDatabase db(false);
        KorDxfReport report;
        // The status comes back twice, as the return value and inside the report, and the two must
        // agree.
        EXPECT_EQ(korReadDxfFromMemory(&db, c.text, &report), c.status) << report.toString();
        EXPECT_EQ(report.status(), c.status);
        // Only a part of the report is looked for, so a row may cause further messages without
        // failing.
        EXPECT_NE(report.toString().find(c.reported), std::string::npos) << report.toString();
        // Rows with -1 stop here. The others include inputs whose read returned an error: what was
        // loaded before the error must still be countable and savable.
        if (c.entities >= 0) {
            EXPECT_EQ(modelSpaceCount(db), c.entities) << report.toString();
            // Whatever was loaded saves as a complete drawing.
            std::string saved;
            EXPECT_EQ(korWriteDxfToString(&db, saved, &report), Acad::eOk);
            AcDbDatabase again(false);
            EXPECT_EQ(korReadDxfFromMemory(&again, saved, &report), Acad::eOk) << report.toString();
            // The same report object held this row's problem a moment ago, so this passes only if
            // a new read starts the report afresh and the saved text has nothing left to complain
            // about.
            EXPECT_TRUE(report.empty()) << report.toString();
        }
    }
}

// 999 comments may stand anywhere, even inside an object: they are skipped
// without a report and leave the object's groups intact.
TEST(DxfBadInput, CommentsAreNoProblem) {
    // One comment stands before the first section, where another stray group would be reported,
    // and one stands between LINE and its layer group.
    const std::string text = "999\nwritten by a test\n" +
                             withEntities("  0\nLINE\n999\nnote\n  8\nWALLS\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n");
    AcDbDatabase db(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxfFromMemory(&db, text, &report), Acad::eOk);
    EXPECT_TRUE(report.empty()) << report.toString();
    // The count is asserted, not merely expected, because the first entity id is taken just below.
    ASSERT_EQ(modelSpaceCount(db), 1);
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    const auto* line = AcDbEntity::cast(db.objectPointer(ms->entityIds()[0]));
    ASSERT_NE(line, nullptr);
    // The layer group follows the inner comment, so reading WALLS shows that the comment did not
    // end the object.
    EXPECT_EQ(line->layer(), std::wstring(L"WALLS"));
}

// A missing file and a folder given as a file must be told apart by status, and the message must
// name the path or say it is a folder. One report serves all four calls.
TEST(DxfBadInput, FilesThatCannotBeOpened) {
    AcDbDatabase db(false);
    KorDxfReport report;
    EXPECT_EQ(korReadDxf(&db, "/nonexistent/drawing.dxf", &report), Acad::eFileNotFound);
    EXPECT_NE(report.toString().find("/nonexistent/drawing.dxf"), std::string::npos);
    EXPECT_EQ(korReadDxf(&db, KOR_BINARY_DIR, &report), Acad::eFileAccessErr);
    EXPECT_NE(report.toString().find("is a folder, not a drawing file"), std::string::npos) << report.toString();
    EXPECT_EQ(korWriteDxf(&db, KOR_BINARY_DIR, &report), Acad::eFileAccessErr);
    EXPECT_NE(report.toString().find("is a folder, not a drawing file"), std::string::npos) << report.toString();
    // On saving, a missing parent folder is an access error, unlike a missing file on reading,
    // which is eFileNotFound.
    EXPECT_EQ(korWriteDxf(&db, "/nonexistent/folder/out.dxf", &report), Acad::eFileAccessErr);
    EXPECT_FALSE(report.empty());
}

// A save larger than the output's buffer goes to the file in several
// writes: the file is the same bytes as the text saved in memory, and when a
// write fails part way (here the process's file size limit) the save fails
// and leaves the drawing it was to replace as it was, with no partial file.
TEST(DxfBadInput, LargeSavesAreTheWholeDrawingOrNothing) {
    std::string entities;
    // The index goes into both x coordinates, so the lines differ from each other and a lost or
    // repeated block of output would change the bytes. The fractions .25, .75, .5 and .125 are
    // exact in binary.
    for (int i = 0; i < 40000; ++i)
        entities += "  0\nLINE\n  8\nWALLS\n 10\n" + std::to_string(i) + ".25\n 20\n0.5\n 30\n0\n 11\n" +
                    std::to_string(i) + ".75\n 21\n1250.125\n 31\n0\n";
    AcDbDatabase db(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxfFromMemory(&db, "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n", &report),
              Acad::eOk);
    std::string inMemory;
    ASSERT_EQ(korWriteDxfToString(&db, inMemory, &report), Acad::eOk);
    // The saved text must exceed 4 MiB so that the 3 MiB limit set further down is certain to cut
    // the save part way. With 40000 lines this needs about 105 bytes for each; lower the line
    // count and the failing half of the test may no longer fail.
    ASSERT_GT(inMemory.size(), 4u << 20);

    // The process id keeps test processes running at the same time out of each other's folder,
    // which matters because the files in it are counted at the end.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kor_large_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path target = dir / "plan.dxf";
    // Gives an empty string when the file cannot be opened, which then fails the comparison with
    // the expected bytes.
    auto contents = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    ASSERT_EQ(korWriteDxf(&db, target, &report), Acad::eOk) << report.toString();
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not megabytes of
    // drawing text.
    EXPECT_TRUE(contents(target) == inMemory) << "the file differs from the text saved in memory";

    // The temporary stream is destroyed at the end of this statement, so the old content is
    // flushed and closed before the save that must leave it alone.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "the drawing before";
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Starts from the current limits so the hard limit stays the same. Only the soft limit is
    // lowered, and a process may raise that again without privileges.
    rlimit limited = before;
    limited.rlim_cur = 3u << 20;
    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit return
    // an error, which is the failure the save has to handle. It must be in place before the save
    // runs.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The status is only stored here. The limit and the handler are put back before the checks, so
    // that the test's own output is not written under the lowered limit.
    const Acad::ErrorStatus es = korWriteDxf(&db, target, &report);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(es, Acad::eFileAccessErr);
    EXPECT_NE(report.toString().find("cannot write"), std::string::npos) << report.toString();
    // The old text is intact only if the save did not truncate or overwrite the target before it
    // knew that everything was written.
    EXPECT_EQ(contents(target), "the drawing before");
    int files = 0;
    // Only plan.dxf may remain; a temporary file left by the failed save would make the count 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1) << "a partial file is left beside the drawing";
    std::filesystem::remove_all(dir);
}

// Every input that once made the reader fail is kept in tests/fuzz/fuzz_dxf.
// Each must give what the fuzz target asks and more: whatever loaded saves
// and reads back as a usable drawing that saves to the same bytes.
TEST(DxfBadInput, FuzzRegressionInputsLoadWithoutCrashing) {
    const std::filesystem::path dir = std::filesystem::path(KOR_SOURCE_DIR) / "tests/fuzz/fuzz_dxf";
    // Reads the text into a new database and returns what that database saves. The read status
    // goes out through the reference and is not checked here, while the save must succeed whatever
    // that status was.
    auto resave = [](const std::string& text, Acad::ErrorStatus& read) {
        AcDbDatabase db(false);
        KorDxfReport report;
        read = korReadDxfFromMemory(&db, text, &report);
        std::string saved;
        EXPECT_EQ(korWriteDxfToString(&db, saved, &report), Acad::eOk);
        return saved;
    };
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        // Names the input in each failure, since the loop runs over whatever files the folder
        // holds.
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        Acad::ErrorStatus read;
        // The status of this first reading is not checked: a damaged input may give any error, as
        // long as what it loaded can be saved.
        const std::string first = resave(s.str(), read);
        // This call overwrites the status, so the check below concerns the reading of the first
        // save, not of the fuzz input.
        EXPECT_TRUE(resave(first, read) == first) << "second save differs from the first";
        EXPECT_EQ(read, Acad::eOk);
        ++files;
    }
    // Without this an empty folder would let the test pass without having read anything.
    EXPECT_GT(files, 0);
}

}  // namespace
