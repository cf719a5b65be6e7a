// What the tests of the entity kinds share: an entity's groups as it writes
// them, comparing group lists, and block definitions made for a test.
#pragma once

#include "host/db/database.h"
#include "host/db/dbtables.h"

#include <gtest/gtest.h>

#include <vector>

namespace kortest {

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

}  // namespace kortest
