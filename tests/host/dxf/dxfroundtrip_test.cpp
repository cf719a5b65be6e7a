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

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

std::vector<std::string> fixtures() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(KOR_FIXTURE_DIR))
        if (e.path().extension() == ".dxf") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DxfRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(DxfRoundTrip, SavedFileIsCompleteValidAndStable) {
    const fs::path source = fs::path(KOR_FIXTURE_DIR) / GetParam();
    AcDbDatabase original(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxf(&original, source, &report), Acad::eOk) << report.toString();
    if (!report.empty()) std::cout << GetParam() << " read with notes:\n" << report.toString();

    const fs::path saved = outDir() / GetParam();
    ASSERT_EQ(korWriteDxf(&original, saved, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    const std::string savedText = readFile(saved);

    // The checks ezdxf does not make.
    for (const std::string& p : dxfInvariantProblems(savedText)) ADD_FAILURE() << saved << ": " << p;

    // Same entities per type and section, same handles.
    const std::string sourceText = readFile(source);
    const DxfSummary before = dxfSummary(sourceText), after = dxfSummary(savedText);
    EXPECT_EQ(after.acadver, "AC1021");
    EXPECT_EQ(before.entityCounts, after.entityCounts);
    EXPECT_EQ(before.xdataCounts, after.xdataCounts);
    for (const std::string& h : before.handles) EXPECT_TRUE(after.handles.count(h)) << "handle " << h << " lost";

    // Same layers, blocks and texts, read back by our reader.
    AcDbDatabase reread(false);
    ASSERT_EQ(korReadDxf(&reread, saved, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    EXPECT_EQ(contentOf(original), contentOf(reread));

    // Saving the loaded saved file gives the same bytes.
    std::string again;
    ASSERT_EQ(korWriteDxfToString(&reread, again, &report), Acad::eOk);
    EXPECT_TRUE(again == savedText) << "second save differs";

    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    std::string audit;
    EXPECT_TRUE(ezdxfAuditPasses(saved, audit)) << audit;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfRoundTrip, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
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
        std::ofstream out(file, std::ios::binary);
        out << "  0\nSECTION\n  2\nENTITIES\n";
        for (int i = 0; i < kLines; ++i)
            out << "  0\nLINE\n  8\nLAYER_WITH_A_LONG_NAME\n 10\n" << i << ".125\n 20\n0.5\n 30\n0.0\n 11\n" << i
                << ".75\n 21\n1.5\n 31\n0.0\n";
        out << "  0\nENDSEC\n  0\nEOF\n";
    }
    ASSERT_GT(fs::file_size(file), 12u << 20);
    AcDbDatabase db(false);
    KorDxfReport report;
    ASSERT_EQ(korReadDxf(&db, file, &report), Acad::eOk) << report.toString();
    EXPECT_TRUE(report.empty()) << report.toString();
    const auto* ms = AcDbBlockTableRecord::cast(db.objectPointer(db.modelSpaceId()));
    ASSERT_NE(ms, nullptr);
    const AcDbObjectIdArray ids = ms->entityIds();
    ASSERT_EQ(ids.length(), kLines);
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
