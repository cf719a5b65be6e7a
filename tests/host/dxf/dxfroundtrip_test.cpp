// Round trip of real drawings from other programs: load, save, and check the
// saved file with ezdxf, with the text-level checks and against the
// original; a second save must give the same bytes.
#include "dxfcheck.h"
#include "ezdxfaudit.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"
#include "host/db/dbutf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line ends arrive as stored and two results can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder is made on the first call, and finding it there already is no error. The tests in
// this file share it, so their output files need different names.
fs::path outDir() {
    const fs::path dir = fs::path(KOR_BINARY_DIR) / "dxf_roundtrip";
    fs::create_directories(dir);
    return dir;
}

// Layers, blocks and, per block, each entity's type, layer and text, in order.
std::vector<std::string> contentOf(const AcDbDatabase& db) {
    std::vector<std::string> lines;
    auto records = [&](KorTableKind kind) {
        const auto* table = AcDbSymbolTable::cast(db.objectPointer(db.tableId(kind)));
        std::vector<const AcDbSymbolTableRecord*> out;
        if (!table) return out;
        for (AcDbObjectId id : table->recordIds())
            if (const auto* rec = AcDbSymbolTableRecord::cast(db.objectPointer(id)); rec && !rec->isErased())
                out.push_back(rec);
        return out;
    };
    for (const auto* layer : records(KorTableKind::kLayer)) lines.push_back("LAYER " + korWideToUtf8(layer->name()));
    // An entity that is neither MTEXT nor text gives an empty string; it is then compared by type
    // and layer alone, and its line ends in a blank.
    auto textOf = [](const AcDbEntity* ent) -> std::string {
        if (const auto* mt = AcDbMText::cast(ent)) return korWideToUtf8(mt->contents());
        if (const auto* t = AcDbText::cast(ent)) return korWideToUtf8(t->textString());
        return {};
    };
    for (const auto* rec : records(KorTableKind::kBlock)) {
        lines.push_back("BLOCK " + korWideToUtf8(rec->name()));
        for (AcDbObjectId id : AcDbBlockTableRecord::cast(rec)->entityIds()) {
            const auto* ent = AcDbEntity::cast(db.objectPointer(id));
            if (!ent || ent->isErased()) continue;
            lines.push_back("  " + korWideToUtf8(ent->dxfTypeName()) + " " + korWideToUtf8(ent->layer()) + " " + textOf(ent));
            // Attributes are reached through the reference's iterator and get a deeper indent, so
            // one that moves to another reference changes the list. The caller owns the iterator,
            // hence the unique_ptr.
            if (const auto* ref = AcDbBlockReference::cast(ent); ref && ref->hasAttributes()) {
                std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
                for (it->start(); !it->done(); it->step())
                    if (const auto* a = AcDbAttribute::cast(db.objectPointer(it->objectId())))
                        lines.push_back("    ATTRIB " + korWideToUtf8(a->tag()) + " " + textOf(a));
            }
        }
    }
    return lines;
}

// The real drawings of other programs and the small ones written by hand,
// each showing a way in which other programs' files differ from ours.
std::vector<std::string> fixtures() {
    std::vector<std::string> paths;
    // Neither folder is searched below its top level, and the extension must be exactly .dxf in
    // lower case: PLAN.DXF would be passed over.
    for (const fs::path& dir : {fs::path(KOR_FIXTURE_DIR), fs::path(KOR_SOURCE_DIR) / "tests/host/dxf/fixtures"})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".dxf") paths.push_back(e.path().string());
    // Directory iteration has no defined order; sorting gives the parameterised tests the same
    // order on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Drawings of R2013 and later keep their version (their ACDSDATA is valid
// only there); every other drawing is written as AC1021.
std::string savedVersion(const std::string& original) {
    // AC1032 stays AC1032, while AC1015 and AC1024 both become AC1021: an older drawing is raised,
    // an R2010 one lowered.
    return original == "AC1027" || original == "AC1032" ? original : "AC1021";
}

class DxfRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(DxfRoundTrip, SavedFileIsCompleteValidAndStable) {
    const fs::path source = GetParam();
    const std::string name = source.filename().string();
    AcDbDatabase original(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxf(&original, source, &report), Acad::eOk) << report.toString();
    // Notes on a foreign drawing are printed and tolerated. The same report goes on to the write,
    // after which it must be empty.
    if (!report.empty()) std::cout << name << " read with notes:\n" << report.toString();

    const fs::path saved = outDir() / name;
    ASSERT_EQ(korWriteDxf(&original, saved, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    const std::string savedText = readFile(saved);

    // The checks ezdxf does not make.
    for (const std::string& p : dxfInvariantProblems(savedText)) ADD_FAILURE() << saved << ": " << p;

    // Same entities per type and section, same handles, every section.
    const std::string sourceText = readFile(source);
    const DxfSummary before = dxfSummary(sourceText), after = dxfSummary(savedText);
    EXPECT_EQ(after.acadver, savedVersion(before.acadver));
    EXPECT_EQ(before.entityCounts, after.entityCounts);
    EXPECT_EQ(before.xdataCounts, after.xdataCounts);
    // Handles and sections are checked for loss alone; the saved file may hold more of both.
    for (const std::string& h : before.handles) EXPECT_TRUE(after.handles.count(h)) << "handle " << h << " lost";
    for (const std::string& section : before.sections)
        EXPECT_NE(std::find(after.sections.begin(), after.sections.end(), section), after.sections.end())
            << "section " << section << " lost";

    // Same layers, blocks and texts, read back by our reader.
    AcDbDatabase reread(false);
    ASSERT_EQ(korReadDxf(&reread, saved, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    EXPECT_EQ(contentOf(original), contentOf(reread));

    // Saving the loaded saved file gives the same bytes.
    std::string again;
    ASSERT_EQ(korWriteDxfToString(&reread, again, &report), Acad::eOk);
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole drawings, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(again == savedText) << "second save differs";

    // The skip comes this late so that the checks above run even without ezdxf; GTEST_SKIP leaves
    // the test at this point.
    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    std::string audit;
    EXPECT_TRUE(ezdxfAuditPasses(saved, audit)) << audit;
    // Every field of every entity, record and object, as ezdxf reads it.
    std::string differences;
    // Compares with the source, not with a second save: a field dropped by the reader would be
    // missing from both saves and pass the byte comparison.
    EXPECT_TRUE(ezdxfFieldsAgree(source, saved, differences)) << differences;
}

// Every entity the drawing models moved away and back: the saved file has
// every field of the original, reals to rounding (an entity's proxy
// picture, which its class drops when it moves, aside).
TEST_P(DxfRoundTrip, MovedThereAndBackKeepsEveryField) {
    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    const fs::path source = GetParam();
    AcDbDatabase db(false);
    ASSERT_EQ(korReadDxf(&db, source, nullptr), Acad::eOk);
    AcGeMatrix3d away, back;
    // Both offsets are exact in binary, but the sums are rounded. Near 1234.6 doubles lie about
    // 2.3e-13 apart, so x = 0.1 can come back off by about 1.1e-13, well inside the 1e-9 allowed
    // at the end.
    away.setToTranslation(AcGeVector3d(1234.5, -678.25, 0.0));
    back = away.inverse();
    const auto* table = AcDbSymbolTable::cast(db.objectPointer(db.blockTableId()));
    ASSERT_NE(table, nullptr);
    // The loop goes through the block table, not just model space, so entities inside block
    // definitions are moved as well.
    for (AcDbObjectId blockId : table->recordIds()) {
        const auto* block = AcDbBlockTableRecord::cast(db.objectPointer(blockId));
        if (!block) continue;
        for (AcDbObjectId id : block->entityIds()) {
            AcDbEntity* ent = nullptr;
            if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk) continue;
            // The way back is taken only after a successful move out. An entity that refuses the
            // transform keeps its place; one that failed to return would show up in the field
            // comparison.
            if (ent->transformBy(away) == Acad::eOk) ent->transformBy(back);
            ent->close();
        }
    }
    const fs::path saved = outDir() / ("moved_" + source.filename().string());
    KorDxfReport report;
    ASSERT_EQ(korWriteDxf(&db, saved, &report), Acad::eOk) << report.toString();
    std::string differences;
    EXPECT_TRUE(ezdxfMovedFieldsAgree(source, saved, 1e-9, differences)) << differences;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfRoundTrip, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // my-plan 2.dxf becomes my_plan_2. Names must also be unique, so
                             // a-b.dxf and a b.dxf cannot both be fixtures, nor can equal file
                             // names in the two folders.
                             std::string name = fs::path(info.param).stem().string();
                             // std::isalnum is undefined for negative values other than EOF, so
                             // bytes above 0x7F, negative where char is signed, are cast first.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DxfRoundTripNew, EmptyDrawingSavesValidAndReadsBack) {
    AcDbDatabase db(true);
    const fs::path saved = outDir() / "new_empty.dxf";
    KorDxfReport report;
    ASSERT_EQ(korWriteDxf(&db, saved, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    const std::string text = readFile(saved);
    for (const std::string& p : dxfInvariantProblems(text)) ADD_FAILURE() << p;
    AcDbDatabase reread(false);
    ASSERT_EQ(korReadDxf(&reread, saved, &report), Acad::eOk);
    EXPECT_TRUE(report.empty()) << report.toString();
    std::string again;
    korWriteDxfToString(&reread, again, &report);
    // A new drawing's first save must already have the form that a load and save produces.
    EXPECT_TRUE(again == text);
    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    std::string audit;
    EXPECT_TRUE(ezdxfAuditPasses(saved, audit)) << audit;
}

// A file larger than the part the reader keeps resident while it reads:
// every entity, the last ones included, is read whole.
TEST(DxfRoundTripNew, LargeFileReadsToItsEnd) {
    const fs::path file = outDir() / "large_lines.dxf";
    constexpr int kLines = 150000;
    {
        // The inner scope closes the stream, so the whole text is written before the size is taken
        // and the reader opens the file. The lines carry no handles and name a layer that no table
        // defines, which the reader must accept without a note.
        std::ofstream out(file, std::ios::binary);
        out << "  0\nSECTION\n  2\nENTITIES\n";
        for (int i = 0; i < kLines; ++i)
            out << "  0\nLINE\n  8\nLAYER_WITH_A_LONG_NAME\n 10\n" << i << ".125\n 20\n0.5\n 30\n0.0\n 11\n" << i
                << ".75\n 21\n1.5\n 31\n0.0\n";
        out << "  0\nENDSEC\n  0\nEOF\n";
    }
    // Each record takes 85 bytes plus twice the digits of i, about 14.3 million bytes in total
    // against a limit of 12u << 20 = 12,582,912. Lowering kLines or shortening the layer name can
    // break this precondition.
    ASSERT_GT(fs::file_size(file), 12u << 20);
    AcDbDatabase db(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxf(&db, file, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    ASSERT_NE(ms, nullptr);
    const AcDbObjectIdArray ids = ms->entityIds();
    ASSERT_EQ(ids.length(), kLines);
    // Samples the first, middle and last entity: 0, 75000 and 149999. The index also gives the
    // expected position, because entityIds must keep file order; the last line starts at x =
    // 149999.125. Eighths are exact in binary, so plain equality holds.
    for (int i : {0, kLines / 2, kLines - 1}) {
        const auto* line = AcDbLine::cast(db.objectPointer(ids[i]));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->startPoint().x, i + 0.125);
        EXPECT_EQ(line->endPoint().y, 1.5);
        EXPECT_EQ(std::wstring(line->layer()), L"LAYER_WITH_A_LONG_NAME");
    }
    fs::remove(file);
}

}  // namespace

// The field comparison of the round trip tells a changed field from a
// different spelling of the same drawing.
TEST(DxfFieldComparison, TellsChangedFieldsFromOtherSpellings) {
    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    const std::string base =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\nWalls\n"
        " 70\n0\n 62\n7\n  6\nContinuous\n  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  5\n20\n102\n{KOR_A\n  1\na\n102\n}\n102\n{KOR_B\n  1\nb\n102\n}\n100\nAcDbEntity\n"
        "  8\nWalls\n 62\n256\n100\nAcDbLine\n 10\n1.5\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n"
        "  0\nMTEXT\n  5\n21\n100\nAcDbEntity\n  8\nWalls\n100\nAcDbMText\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        " 40\n2.5\n  1\n90\\U+00B0 room\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nKOR_DATA\n350\n30\n"
        "  0\nXRECORD\n  5\n30\n330\nC\n100\nAcDbXrecord\n  1\nkept\n 40\n0.25\n  0\nENDSEC\n  0\nEOF\n";
    // Works on a copy and changes the first match only, so the searched text must be long enough
    // to hit the right place: code 40 alone would find the MTEXT height before the XRECORD value.
    // Text that is not found fails the test and returns the base unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = base;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The flag same is the verdict expected from the comparison. 1.5000000000000002 is the next
    // double after 1.5, so that case shows that reals are compared exactly here, without the 1e-9
    // the moved drawings get. In the last case the MTEXT's handle 21 becomes 22, which must be
    // seen as entity 21 missing.
    const struct {
        const char* name;
        std::string saved;
        bool same;
    } cases[] = {
        {"the same file", base, true},
        {"a name in other letter case", replaced("  8\nWalls\n 62\n256\n", "  8\nWALLS\n 62\n256\n"), true},
        {"a default left out", replaced(" 62\n256\n", ""), true},
        {"a character escaped", replaced("90\\U+00B0 room", "90\u00B0 room"), true},
        {"application groups in another order",
         replaced("102\n{KOR_A\n  1\na\n102\n}\n102\n{KOR_B\n  1\nb\n102\n}\n", "102\n{KOR_B\n  1\nb\n102\n}\n102\n{KOR_A\n  1\na\n102\n}\n"),
         true},
        {"a real off by its last bit", replaced(" 10\n1.5\n", " 10\n1.5000000000000002\n"), false},
        {"a text changed", replaced("90\\U+00B0 room", "90\\U+00B0 hall"), false},
        {"an application group changed", replaced("  1\nb\n", "  1\nc\n"), false},
        {"a kept object's value changed", replaced(" 40\n0.25\n", " 40\n0.5\n"), false},
        {"a colour changed", replaced(" 62\n256\n", " 62\n1\n"), false},
        {"an entity lost", replaced("  0\nMTEXT\n  5\n21\n", "  0\nMTEXT\n  5\n22\n"), false},
    };
    const fs::path original = outDir() / "fields_original.dxf", saved = outDir() / "fields_saved.dxf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read; the same holds for the saved file in the loop.
    std::ofstream(original, std::ios::binary) << base;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(saved, std::ios::binary | std::ios::trunc) << c.saved;
        std::string differences;
        EXPECT_EQ(ezdxfFieldsAgree(original, saved, differences), c.same) << differences;
    }
}
