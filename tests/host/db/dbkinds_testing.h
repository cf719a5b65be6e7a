// What the tests of the entity kinds share: an entity's groups as it writes
// them, comparing group lists, block definitions made for a test, and the
// groups of dimensions, leaders, multileaders and tables.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace kortest {

// A fixture with a new working database, which no test may leave with an
// object open.
class WorkingDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<AcDbDatabase>();
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
    }
    void TearDown() override {
        EXPECT_EQ(db->openObjectCount(), 0);
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    std::unique_ptr<AcDbDatabase> db;
};

// The groups an object writes from its AcDbEntity marker on (the handle
// and owner before it left out).
inline AcDbDxfGroups entityGroups(const AcDbObject* obj) {
    AcDbDxfFiler w(nullptr, 1021);
    obj->dxfOutFields(&w);
    AcDbDxfGroups g = w.takeGroups();
    size_t first = 0;
    while (first < g.size() && !(g[first].code == 100 && g[first].text == "AcDbEntity")) ++first;
    g.erase(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(first));
    return g;
}

inline void expectSameGroups(const AcDbDxfGroups& got, const AcDbDxfGroups& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
}

// Adds a block definition holding the entities (each closed) to db.
inline AcDbObjectId addBlock(AcDbDatabase* db, const wchar_t* name, const std::vector<AcDbEntity*>& ents,
                             int flags = 0) {
    auto* def = new AcDbBlockTableRecord();
    def->setName(name);
    def->setBlockFlags(flags);
    AcDbObjectId id;
    AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForWrite);
    EXPECT_EQ(table->add(id, def), Acad::eOk);
    for (AcDbEntity* e : ents) {
        def->appendAcDbEntity(e);
        e->close();
    }
    def->close();
    return id;
}

// The layer of definition points, as the host spells it.
inline void addDefpointsLayer(AcDbDatabase* db) {
    auto* layer = new AcDbLayerTableRecord();
    layer->setName(L"Defpoints");
    AcDbObjectId id;
    EXPECT_EQ(db->appendRecord(KorTableKind::kLayer, layer, id), Acad::eOk);
}

// The block of dimensionGroups() (the drawing needs the layer of definition
// points): its line, extension lines, text and the definition points on
// DEFPOINTS (one far off, which is never drawn).
inline AcDbObjectId addDimensionBlock(AcDbDatabase* db, const wchar_t* name = L"*D1") {
    auto* far = new AcDbPoint({-50, -50, 0});
    far->setLayer(L"DEFPOINTS");
    auto* text = new AcDbMText();
    text->setContents(L"10");
    text->setTextHeight(1.0);
    text->setAttachment(AcDbMText::kBottomCenter);
    text->setLocation({5, -1.5, 0});
    return addBlock(db, name,
                    {new AcDbLine({0, -2, 0}, {10, -2, 0}), new AcDbLine({0, 0, 0}, {0, -2.5, 0}),
                     new AcDbLine({10, 0, 0}, {10, -2.5, 0}), text, far},
                    1);
}

// The groups of the annotation kinds as files give them.
// A rotated dimension of the 10 units from (0, 0) to (10, 0), its line 2
// below, drawn through block *D1.
inline AcDbDxfGroups dimensionGroups(const char* block = "*D1") {
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbDimension"}, {2, block},
            {10, "10.0"}, {20, "-2.0"}, {30, "0.0"}, {11, "5.0"}, {21, "-1.5"}, {31, "0.0"},
            {70, "32"}, {71, "5"}, {42, "10.0"}, {1, ""}, {3, "Standard"},
            {100, "AcDbAlignedDimension"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {14, "10.0"}, {24, "0.0"},
            {34, "0.0"}, {50, "0.0"}, {100, "AcDbRotatedDimension"}};
}

// A leader with a hook line pointing at the annotation (a handle), through
// three vertices, straight or splined.
inline AcDbDxfGroups leaderGroups(const char* annotation,
                                  const std::array<AcGePoint2d, 3>& vertices = {{{0, 0}, {10, 5}, {12.5, 5}}},
                                  bool splined = false) {
    AcDbDxfGroups g = {{100, "AcDbEntity"}, {8, "Layer1"}, {100, "AcDbLeader"}, {3, "ISO-25"}, {71, "1"},
                       {72, splined ? "1" : "0"}, {73, "0"}, {74, "0"}, {75, "1"}, {40, "1.844821309997272"},
                       {41, "16.37400410337938"}, {76, "3"}};
    AcDbDxfFiler w(nullptr, 1021);
    for (const AcGePoint2d& v : vertices) w.writePoint(10, AcGePoint3d(v.x, v.y, 0.0));
    const AcDbDxfGroups points = w.takeGroups();
    g.insert(g.end(), points.begin(), points.end());
    g.insert(g.end(), {{340, annotation}, {211, "1.0"}, {221, "0.0"}, {231, "0.0"},
                       {213, "0.5"}, {223, "-0.25"}, {233, "0.0"}});
    return g;
}

// A multileader as AutoCAD writes one (its context data and overrides).
inline AcDbDxfGroups mleaderGroups() {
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

inline AcDbDxfGroups tableGroups(const char* block = "*T9") {
    return {{100, "AcDbEntity"}, {8, "Layer1"}, {100, "AcDbBlockReference"}, {2, block},
            {10, "774.8657236611279"}, {20, "48.53878603809858"}, {30, "0.0"}, {100, "AcDbTable"},
            {342, "87"}, {343, "570"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {90, "22"}, {91, "2"}, {92, "2"},
            {93, "7340056"}, {94, "0"}, {95, "0"}, {96, "0"}, {40, "0.034198204937273"},
            {41, "0.034198204937273"}, {141, "7.5"}, {141, "6.5"}, {142, "30.0"}, {142, "40.0"},
            {171, "1"}, {172, "0"}, {1, "Table sample"}, {140, "4.0"}};
}

}  // namespace kortest
