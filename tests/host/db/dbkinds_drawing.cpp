// The entity kinds of floor plans on the real drawings of tests/fixtures/dxf:
// each read by its class with its groups as the file has them, every one
// following MOVE, ROTATE, SCALE, MIRROR and COPY with its extents, a moved
// drawing checked by ezdxf, and explode under uneven scales.
#include "host/db/database.h"
#include "host/db/dbannot.h"
#include "host/db/dbellipse.h"
#include "host/db/dbfill.h"
#include "host/db/dbhatch.h"
#include "host/db/dbraw.h"
#include "host/db/dbspline.h"
#include "host/db/dbtables.h"
#include "host/db/dbutf8.h"
#include "host/dxf/dxffile.h"
#include "tests/support/korspawn.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// The kinds and their classes.
const std::map<std::string, const AcRxClass*>& kinds() {
    // Built on the first call and shared by every later one. The keys are the exact names found in
    // 0 groups, so kindEntities() and fileEntities() pick the same kinds.
    static const std::map<std::string, const AcRxClass*> k = {
        {"ELLIPSE", AcDbEllipse::desc()},  {"SPLINE", AcDbSpline::desc()},  {"HATCH", AcDbHatch::desc()},
        {"DIMENSION", AcDbDimension::desc()}, {"LEADER", AcDbLeader::desc()}, {"MULTILEADER", AcDbMLeader::desc()},
        {"ACAD_TABLE", AcDbTable::desc()}, {"SOLID", AcDbSolid::desc()},   {"TRACE", AcDbTrace::desc()},
        {"3DFACE", AcDbFace::desc()},      {"WIPEOUT", AcDbWipeout::desc()},
    };
    return k;
}

std::string kindOf(const AcDbEntity* e) { return korWideToUtf8(e->dxfTypeName()); }

// Every entity of the kinds, in model space and in the blocks.
std::vector<AcDbObjectId> kindEntities(const AcDbDatabase& db, bool modelSpaceOnly = false) {
    // Ids are returned instead of pointers, so a caller can reopen each entity for read or write
    // as it needs.
    std::vector<AcDbObjectId> out;
    const auto* table = AcDbSymbolTable::cast(db.objectPointer(db.tableId(KorTableKind::kBlock)));
    for (AcDbObjectId rid : table->recordIds()) {
        const auto* rec = AcDbBlockTableRecord::cast(db.objectPointer(rid));
        if (!rec || (modelSpaceOnly && rid != db.modelSpaceId())) continue;
        for (AcDbObjectId id : rec->entityIds()) {
            const auto* e = AcDbEntity::cast(db.objectPointer(id));
            // The choice goes by DXF name and not by class, so an entity of one of the kinds held
            // by some other class is still listed, and the isKindOf() check of the first test can
            // catch it.
            if (e && !e->isErased() && kinds().count(kindOf(e))) out.push_back(id);
        }
    }
    return out;
}

// The entities of a DXF file by handle: each one's groups after its 0
// group, as the file has them.
std::map<std::string, AcDbDxfGroups> fileEntities(const fs::path& file) {
    // Binary mode keeps the line ends as they are; the loop below drops the '\r' of files with
    // CRLF ends.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::vector<std::string> lines;
    std::istringstream text(s.str());
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::map<std::string, AcDbDxfGroups> out;
    AcDbDxfGroups current;
    std::string handle;
    bool wanted = false;
    auto flush = [&] {
        // An entity without a handle is dropped, since the handle is the key. The clear() after
        // the move puts the moved-from list back into a known empty state for the next entity.
        if (wanted && !handle.empty()) out[handle] = std::move(current);
        current.clear();
        handle.clear();
    };
    // Lines go in pairs, code then value. An unpaired last line is ignored: with 7 lines i takes
    // 0, 2 and 4, and the seventh is never read.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        // std::stoi skips the leading blanks that pad group codes ("  0" gives 0) and throws on a
        // line that holds no number.
        const int code = std::stoi(lines[i]);
        const std::string& value = lines[i + 1];
        if (code == 0) {
            flush();
            wanted = kinds().count(value) > 0;
            continue;
        }
        if (!wanted) continue;
        // Only the first 5 group names the entity; a later one is kept as plain data. The handle
        // group itself also stays in the list.
        if (code == 5 && handle.empty()) handle = value;
        current.push_back({code, value});
    }
    // The last entity has no following 0 group to store it if the file ends right after it.
    flush();
    return out;
}

// The groups of an entity's own subclasses: from the first marker after
// AcDbEntity to the extended data.
AcDbDxfGroups ownGroups(const AcDbDxfGroups& g) {
    // For the groups 5, 100 AcDbEntity, 8, 100 AcDbEllipse, 10, 1001 the result is 100
    // AcDbEllipse, 10. Handle, owner and layer are thus never compared, while the markers of
    // further subclasses stay in.
    AcDbDxfGroups out;
    bool in = false;
    for (const AcDbDxfGroup& x : g) {
        if (x.code == 1001) break;
        if (x.code == 100 && x.text != "AcDbEntity") in = true;
        if (in) out.push_back(x);
    }
    return out;
}

// Numbers are compared by value, so two spellings such as 10.0 and 10 agree, but with no
// tolerance: a real must survive reading and writing exactly. Where parseReal() refuses either
// side, the texts decide, apart from blanks at their ends.
bool sameValue(const AcDbDxfGroup& a, const AcDbDxfGroup& b) {
    if (a.code != b.code) return false;
    double x = 0.0, y = 0.0;
    if (AcDbDxfFiler::parseReal(a, x) && AcDbDxfFiler::parseReal(b, y)) return x == y;
    // std::isspace() is undefined for negative values, which bytes of UTF-8 text can be where char
    // is signed; hence the casts.
    auto trim = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        return s;
    };
    return trim(a.text) == trim(b.text);
}

// Runs while the tests are being registered, before any test body. Directory order is unspecified,
// so sorting keeps the order of the tests stable. The extension must be ".dxf" in lower case, and
// the naming function at the end relies on its four characters.
std::vector<std::string> fixtures() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(KOR_FIXTURE_DIR))
        if (e.path().extension() == ".dxf") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path outDir() {
    const fs::path dir = fs::path(KOR_BINARY_DIR) / "db_drawings";
    fs::create_directories(dir);
    return dir;
}

// Each test gets a freshly read database for one fixture, so moving or rescaling entities in one
// test cannot affect another. The path is kept for tests that compare with the file itself. If the
// read fails in SetUp(), the test body does not run, but TearDown() does.
class DbKindsDrawing : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        source = fs::path(KOR_FIXTURE_DIR) / GetParam();
        db = std::make_unique<AcDbDatabase>(false);
        KorDxfReport report;
        ASSERT_EQ(korReadDxf(db.get(), source, &report), Acad::eOk);
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
    }
    void TearDown() override {
        EXPECT_EQ(db->openObjectCount(), 0);
        // The database is destroyed with the fixture, after TearDown(), so the global pointer has
        // to be cleared first or it would dangle.
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    fs::path source;
    std::unique_ptr<AcDbDatabase> db;
};

TEST_P(DbKindsDrawing, EachKindIsReadByItsClassWithItsGroupsInPlace) {
    // No entity of the kinds is left to the verbatim class.
    for (size_t i = 0; i < db->numSlots(); ++i) {
        // Walks all slots, not just the entity lists of blocks, so a verbatim entity is found
        // wherever it is held.
        const AcDbObject* obj = db->objectPointer(db->idAtSlot(i));
        if (const AcDbRawEntity* raw = AcDbRawEntity::cast(obj)) {
            EXPECT_EQ(kinds().count(kindOf(raw)), 0u) << kindOf(raw);
        }
    }
    const std::map<std::string, AcDbDxfGroups> file = fileEntities(source);
    int compared = 0;
    for (AcDbObjectId id : kindEntities(*db)) {
        const auto* e = AcDbEntity::cast(db->objectPointer(id));
        // at() cannot throw here, because kindEntities() returns only entities whose name is a key
        // of the map.
        EXPECT_TRUE(e->isKindOf(kinds().at(kindOf(e)))) << kindOf(e);
        // Files with handles: the groups written are those of the file.
        const auto it = file.find(e->getHandle().toHex());
        // A miss is not a failure yet; the count after the loop makes it one.
        if (it == file.end()) continue;
        AcDbDxfFiler w(db.get(), 1021);
        ASSERT_EQ(e->dxfOutFields(&w), Acad::eOk);
        const AcDbDxfGroups ours = ownGroups(w.takeGroups()), theirs = ownGroups(it->second);
        SCOPED_TRACE(kindOf(e) + " " + it->first);
        // Fatal on purpose of the loop below, which uses one index for both lists; the order of
        // the groups has to agree as well.
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_TRUE(sameValue(ours[i], theirs[i])) << i << ": " << ours[i].code << " " << ours[i].text << " / "
                                                       << theirs[i].code << " " << theirs[i].text;
        ++compared;
    }
    // A file without handles gives an empty map, so nothing can be compared. Otherwise every
    // entity of the kinds must have been found and compared.
    if (file.empty()) EXPECT_EQ(compared, 0);
    else EXPECT_EQ(compared, static_cast<int>(kindEntities(*db).size()));
}

TEST_P(DbKindsDrawing, EveryEntityFollowsTheEditingCommands) {
    const AcGePoint3d pivot(100, 50, 0);
    // The transforms all take an axis-aligned box to an axis-aligned box, which lets the extents
    // be compared directly; a turn by 45 degrees would make the transformed box larger than the
    // entity's own. About the pivot, (110, 50) rotates to (100, 60), scales to (120, 50) and
    // mirrors to (90, 50).
    struct Move {
        const char* name;
        AcGeMatrix3d m;
    };
    // Texts stay readable under a mirror, their boxes mirrored as a whole:
    // every entity's extents are its extents transformed.
    const std::vector<Move> moves = {
        {"move", AcGeMatrix3d::translation({1000, -250, 0})},
        {"rotate", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, pivot)},
        {"scale", AcGeMatrix3d::scaling(2.0, pivot)},
        {"mirror", AcGeMatrix3d::mirroring(pivot, pivot + AcGeVector3d(0, 1, 0))},
    };
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.name);
        for (AcDbObjectId id : kindEntities(*db)) {
            AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
            SCOPED_TRACE(kindOf(e.object()) + " " + e->getHandle().toHex());
            AcDbExtents before;
            const bool measured = e->getGeomExtents(before) == Acad::eOk;
            // As COPY does it: a copy outside the drawing, transformed.
            std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
            // Only the copy is transformed, so each move starts from the unchanged entity and the
            // moves do not add up.
            ASSERT_EQ(copy->transformBy(mv.m), Acad::eOk);
            AcDbExtents after;
            // An entity without extents must still have none after the transform, and one with
            // extents must keep them.
            ASSERT_EQ(copy->getGeomExtents(after) == Acad::eOk, measured);
            if (!measured) continue;
            AcDbExtents expected = before;
            expected.transformBy(mv.m);
            // The tolerance grows with the box: a diagonal of 5000 allows 0.005, while anything
            // below 1 is held to 1e-6.
            const double size = std::max(1.0, expected.minPoint().distanceTo(expected.maxPoint()));
            EXPECT_LE(after.minPoint().distanceTo(expected.minPoint()), 1e-6 * size);
            EXPECT_LE(after.maxPoint().distanceTo(expected.maxPoint()), 1e-6 * size);
        }
    }
}

TEST_P(DbKindsDrawing, AMovedDrawingIsMovedForEzdxfToo) {
    const std::vector<AcDbObjectId> ids = kindEntities(*db, true);
    if (ids.empty()) GTEST_SKIP() << "no entity of the kinds in model space";
    // The same two numbers are passed as text to moved.py below and must be changed together. Both
    // are exact in binary, so the shift itself adds no rounding.
    const AcGeVector3d d(1234.5, -678.25, 0);
    for (AcDbObjectId id : ids) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForWrite);
        ASSERT_EQ(e->transformBy(AcGeMatrix3d::translation(d)), Acad::eOk) << kindOf(e.object());
    }
    const fs::path moved = outDir() / ("moved_" + GetParam());
    KorDxfReport report;
    ASSERT_EQ(korWriteDxf(db.get(), moved, &report), Acad::eOk);
    // Read back by us: nothing to say.
    AcDbDatabase back(false);
    ASSERT_EQ(korReadDxf(&back, moved, &report), Acad::eOk);
    EXPECT_TRUE(report.empty()) << report.toString();
    // Skips only after our own read-back has been checked, so that part runs on machines without
    // ezdxf too.
    if (!korEzdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    std::string audit;
    EXPECT_TRUE(korEzdxfAuditPasses(moved, audit)) << audit;
    const KorProgramRun run = korRunProgram({"/usr/bin/python3", KOR_SOURCE_DIR "/tests/host/db/fixtures/moved.py",
                                             source.string(), moved.string(), "1234.5", "-678.25"});
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
}

TEST_P(DbKindsDrawing, CopiesOfDimensionsAndTablesHaveTheirOwnBlocks) {
    std::vector<AcDbObjectId> sources;
    for (AcDbObjectId id : kindEntities(*db, true)) {
        // The pointer is null for entities that are not drawn through a block, so this open also
        // serves as the filter.
        AcDbObjectPointer<KorBlockDrawnEntity> e(id, AcDb::kForRead);
        if (e && !e->blockTableRecord().isNull()) sources.push_back(id);
    }
    if (sources.empty()) GTEST_SKIP() << "no dimension or table drawn through its block";
    const AcGeMatrix3d m = AcGeMatrix3d::translation({0, 500, 0});
    for (AcDbObjectId id : sources) {
        // Declared outside the inner scope, which closes the source before model space is opened
        // for writing, while the copy lives on.
        std::unique_ptr<KorBlockDrawnEntity> copy;
        AcDbExtents before;
        AcDbObjectId block;
        {
            AcDbObjectPointer<KorBlockDrawnEntity> e(id, AcDb::kForRead);
            copy.reset(static_cast<KorBlockDrawnEntity*>(e->clone()));
            ASSERT_EQ(e->getGeomExtents(before), Acad::eOk);
            block = e->blockTableRecord();
        }
        ASSERT_EQ(copy->transformBy(m), Acad::eOk);
        AcDbObjectId copyId;
        {
            AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
            ASSERT_EQ(ms->appendAcDbEntity(copyId, copy.get()), Acad::eOk);
            // Once appended, the object belongs to the database, so the unique_ptr must give it up
            // before it is closed. If the append fails, the copy is still owned here and gets
            // deleted.
            copy.release()->close();
        }
        AcDbObjectPointer<KorBlockDrawnEntity> c(copyId, AcDb::kForRead);
        EXPECT_NE(c->blockTableRecord(), block);
        AcDbExtents after;
        ASSERT_EQ(c->getGeomExtents(after), Acad::eOk);
        EXPECT_LE(after.minPoint().distanceTo(before.minPoint() + AcGeVector3d(0, 500, 0)), 1e-6);
    }
    std::string text;
    KorDxfReport report;
    ASSERT_EQ(korWriteDxfToString(db.get(), text, &report), Acad::eOk);
    AcDbDatabase back(false);
    ASSERT_EQ(korReadDxfFromMemory(&back, text, &report), Acad::eOk);
    EXPECT_TRUE(report.empty()) << report.toString();
}

TEST_P(DbKindsDrawing, ExplodeUnderAnUnevenScaleLeavesNothingOut) {
    // Every reference of the drawing, scaled unevenly: each entity of its
    // block comes out, circles and arcs as ellipses.
    std::vector<AcDbObjectId> refs;
    const auto* table = AcDbSymbolTable::cast(db->objectPointer(db->tableId(KorTableKind::kBlock)));
    for (AcDbObjectId rid : table->recordIds())
        if (const auto* rec = AcDbBlockTableRecord::cast(db->objectPointer(rid)))
            for (AcDbObjectId id : rec->entityIds())
                if (AcDbBlockReference::cast(db->objectPointer(id))) refs.push_back(id);
    int references = 0;
    for (AcDbObjectId id : refs) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForWrite);
        if (!ref) continue;
        const AcDbObjectId block = ref->blockTableRecord();
        const auto* rec = AcDbBlockTableRecord::cast(db->objectPointer(block));
        if (!rec) continue;
        const AcGeScale3d s = ref->scaleFactors();
        // Multiplies the factors already there: 2, 2, 2 becomes 3, 1, 2. A circle of radius 10 in
        // a block inserted at scale 1 then has half axes of 15 and 5, which only an ellipse can
        // hold.
        ASSERT_EQ(ref->setScaleFactors(AcGeScale3d(s.sx * 1.5, s.sy * 0.5, s.sz)), Acad::eOk);
        AcDbVoidPtrArray parts;
        ASSERT_EQ(ref->explode(parts), Acad::eOk);
        int curved = 0, ellipses = 0, entities = 0;
        for (AcDbObjectId eid : rec->entityIds()) {
            const auto* e = AcDbEntity::cast(db->objectPointer(eid));
            // Attribute definitions and erased entities are not expected among the parts, so they
            // do not raise the minimum.
            if (!e || e->isErased() || AcDbAttributeDefinition::cast(e)) continue;
            ++entities;
            curved += AcDbCircle::cast(e) || AcDbArc::cast(e) ? 1 : 0;
        }
        for (void* p : parts) {
            ellipses += AcDbEllipse::cast(static_cast<AcDbEntity*>(p)) ? 1 : 0;
            // The exploded parts are in no database and belong to the caller. The cast back from
            // void* is needed for the right destructor to run.
            delete static_cast<AcDbEntity*>(p);
        }
        // Lower bounds, not equalities: the block may hold ellipses of its own, and one entity may
        // come out as several parts.
        EXPECT_GE(ellipses, curved);
        EXPECT_GE(parts.length(), entities);
        ++references;
    }
    if (references == 0) GTEST_SKIP() << "no block reference";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbKindsDrawing, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores: "plan-2
                             // a.dxf" becomes "plan_2_a". Names must also be unique, so fixtures
                             // "a-b.dxf" and "a_b.dxf" could not exist side by side.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
