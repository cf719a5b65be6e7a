// Entities of kinds the database keeps unread (3D solids, multilines,
// images ...) cannot be transformed: every editing command keeps them as
// they were, never erases them in place of a copy it could not make, and
// says in one line how many it left of which kind; on a real drawing
// nothing is lost.
#include "cmdfixture.h"

#include "host/db/dbraw.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using namespace cmdtest;

// A raw entity of the kind with a group of its own, as a file gives one.
AcDbObjectId addRaw(AcDbDatabase* db, const wchar_t* kind, const char* marker) {
    auto* raw = new AcDbRawEntity(kind);
    const AcDbDxfGroups groups = {{100, "AcDbEntity"}, {8, "0"}, {100, marker}, {70, "1"}, {1, "kept"}};
    AcDbDxfFiler r(db, groups, 1021);
    EXPECT_EQ(raw->dxfInFields(&r), Acad::eOk);
    return appendToModelSpace(db, raw);
}

AcDbDxfGroups rawGroups(AcDbObjectId id) {
    AcDbObjectPointer<AcDbRawEntity> raw(id, AcDb::kForRead);
    return raw ? raw->rawGroups() : AcDbDxfGroups{};
}

bool sameGroups(const AcDbDxfGroups& a, const AcDbDxfGroups& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const AcDbDxfGroup& x, const AcDbDxfGroup& y) { return x.code == y.code && x.text == y.text; });
}

size_t occurrences(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::wstring> script(const wchar_t* command, std::vector<std::wstring> answers) {
    std::vector<std::wstring> lines{command, L"ALL", L""};
    lines.insert(lines.end(), answers.begin(), answers.end());
    return lines;
}

class KeptKinds : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        solid = addRaw(drawing, L"3DSOLID", "AcDbModelerGeometry");
        mline = addRaw(drawing, L"MLINE", "AcDbMline");
        log.events.clear();
    }

public:
    // What the command made: the entities besides the fixture's and the two kept ones.
    AcDbObjectIdArray made() const {
        AcDbObjectIdArray out;
        for (const AcDbObjectId& id : added())
            if (id != solid && id != mline) out.append(id);
        return out;
    }
    AcDbObjectId solid, mline;
};

TEST_F(KeptKinds, EveryEditingCommandKeepsWhatItCannotTransformAndSaysSo) {
    const std::wstring both = L"2 objects could not be %ls and were left as they were: 1 3DSOLID, 1 MLINE.";
    auto message = [&](const wchar_t* done) {
        std::wstring m = both;
        m.replace(m.find(L"%ls"), 3, done);
        return m;
    };
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        const wchar_t* done;
        int added;  // entities made besides the fixture's
        std::function<void(KeptKinds&)> check;
    } rows[] = {
        {"MOVE", script(L"MOVE", {L"0,0", L"5,5"}), L"moved", 0,
         [](KeptKinds& t) { EXPECT_TRUE(near(startOf(t.line), {5, 5, 0})); }},
        {"ROTATE", script(L"ROTATE", {L"0,0", L"90"}), L"rotated", 0,
         [](KeptKinds& t) { EXPECT_TRUE(near(endOf(t.line), {0, 10, 0})); }},
        {"SCALE", script(L"SCALE", {L"0,0", L"2"}), L"scaled", 0,
         [](KeptKinds& t) { EXPECT_TRUE(near(endOf(t.line), {20, 0, 0})); }},
        {"MIRROR erasing the sources", script(L"MIRROR", {L"0,5", L"10,5", L"Y"}), L"mirrored", 4,
         [](KeptKinds& t) {
             EXPECT_TRUE(t.isErased(t.line));
             EXPECT_TRUE(near(startOf(t.made()[0]), {0, 10, 0}));
         }},
        {"MIRROR keeping the sources", script(L"MIRROR", {L"0,5", L"10,5", L"N"}), L"mirrored", 4,
         [](KeptKinds& t) { EXPECT_TRUE(near(startOf(t.line), {0, 0, 0})); }},
        {"COPY twice: said once", script(L"COPY", {L"0,0", L"0,50", L"0,100", L""}), L"copied", 8, nullptr},
        {"ARRAY of two rows and two columns: said once", script(L"ARRAY", {L"2", L"2", L"50", L"60"}),
         L"copied", 12, nullptr},
        {"CUTCLIP", script(L"CUTCLIP", {}), L"cut", 0,
         [](KeptKinds& t) {
             EXPECT_TRUE(t.isErased(t.line));
             EXPECT_EQ(korcmd::Clipboard::get().size(), 4);
         }},
        {"COPYCLIP", script(L"COPYCLIP", {}), L"copied to the clipboard", 0,
         [](KeptKinds& t) { EXPECT_EQ(korcmd::Clipboard::get().size(), 4); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const AcDbDxfGroups before = rawGroups(solid);
        ASSERT_FALSE(before.empty());
        const KorHostRun r = run(row.lines);
        EXPECT_TRUE(r.ok()) << r;
        EXPECT_EQ(occurrences(r.output, message(row.done)), 1u) << r;
        // Both stay once, as they were; nothing is said to have changed them.
        for (const AcDbObjectId& id : {solid, mline}) EXPECT_FALSE(isErased(id));
        EXPECT_TRUE(sameGroups(rawGroups(solid), before));
        const std::wstring events = log.summary();
        EXPECT_EQ(events.find(L"3DSOLID"), std::wstring::npos) << korEdToUtf8(events);
        EXPECT_EQ(events.find(L"MLINE"), std::wstring::npos) << korEdToUtf8(events);
        EXPECT_EQ(made().length(), row.added);
        if (row.check) row.check(*this);
    }
}

TEST_F(KeptKinds, OneLeftIsSaidSo) {
    ASSERT_EQ(korcmd::eraseEntities({mline}), 1);
    const KorHostRun r = run({L"MOVE", L"ALL", L"", L"0,0", L"5,5"});
    EXPECT_TRUE(r.ok()) << r;
    EXPECT_TRUE(r.contains(L"\n1 object could not be moved and was left as it was: 1 3DSOLID.\n")) << r;
}

// On a real drawing with 3D solids, regions, meshes, multilines, images
// and an underlay: each command leaves every entity in the drawing, by
// kind as many as before, and ezdxf still reads the drawing without errors.
using KeptOnARealDrawing = KorHostTest;

TEST_F(KeptOnARealDrawing, NothingIsLost) {
    const std::filesystem::path source = KOR_FIXTURE_DIR "/acadsharp_sample_AC1018.dxf";
    auto modelSpaceCounts = [](const std::filesystem::path& file) {
        std::map<std::string, int> counts;
        for (const auto& [key, n] : dxfSummary(readFile(file)).entityCounts)
            if (key.starts_with("ENTITIES/")) counts[key] = n;
        return counts;
    };
    const std::map<std::string, int> before = modelSpaceCounts(source);
    ASSERT_EQ(before.at("ENTITIES/3DSOLID"), 2);
    ASSERT_EQ(before.at("ENTITIES/MLINE"), 3);
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        const wchar_t* said;
    } rows[] = {
        {"MIRROR of everything erasing the sources", {L"MIRROR", L"ALL", L"", L"0,0", L"0,100", L"Y"}, L"mirrored"},
        {"ROTATE of everything", {L"ROTATE", L"ALL", L"", L"0,0", L"45"}, L"rotated"},
        {"CUTCLIP and PASTECLIP of everything", {L"CUTCLIP", L"ALL", L"", L"PASTECLIP", L"5000,0"}, L"cut"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openDrawing(source);
        const KorHostRun r = run(row.lines);
        ASSERT_TRUE(r.ok()) << r;
        EXPECT_TRUE(r.contains(std::wstring(L"14 objects could not be ") + row.said +
                               L" and were left as they were: 2 MESH, 3 MLINE, 3 TOLERANCE, 1 SHAPE, 1 IMAGE, "
                               L"1 PDFUNDERLAY, 2 3DSOLID, 1 REGION."))
            << r;
        const std::filesystem::path saved = tempDir() / "saved.dxf";
        ASSERT_TRUE(run({L"SAVEAS", wide(saved)}).ok());
        EXPECT_EQ(modelSpaceCounts(saved), before);
        if (!ezdxfAvailable()) continue;
        std::string audit;
        EXPECT_TRUE(ezdxfAuditPasses(saved, audit)) << audit;
    }
}

}  // namespace
