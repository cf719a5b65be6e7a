// The named-object dictionary with nested dictionaries and xrecords, and
// groups: the group dictionary in insertion order, ordered members, an
// entity in several groups, membership that does not modify the members.
#include "dbcore_testent.h"
#include "host/db/dbdict.h"
#include "host/db/resbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh database with four boxes in a row and ends with a check that nothing was
// left open. Objects made with new and put in the database have to be closed by hand;
// AcDbObjectPointer locals close when the test body ends, before TearDown runs.
class DbDict : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<AcDbDatabase>();
        for (int i = 0; i < 4; ++i) ents.push_back(korAddTestBox(db.get(), i, 0, i + 1, 1));
    }
    void TearDown() override { EXPECT_EQ(db->openObjectCount(), 0); }

    // Adds a group under the name in the group dictionary (closed).
    AcDbObjectId addGroup(const wchar_t* name, const std::vector<AcDbObjectId>& members) {
        AcDbObjectPointer<AcDbDictionary> groups(db->groupDictionaryId(), AcDb::kForWrite);
        auto* group = new AcDbGroup(L"test group");
        AcDbObjectId id;
        // A refused setAt leaves the new group with the caller, so it is deleted here; once
        // accepted it belongs to the database and is closed instead.
        if (groups->setAt(name, group, id) != Acad::eOk) {
            delete group;
            return AcDbObjectId();
        }
        // The members are appended after setAt, when the group has an id that they can keep as a
        // persistent reactor.
        for (const AcDbObjectId& m : members) group->append(m);
        group->close();
        return id;
    }
    // Copies the ids into a plain vector, so that content and order are compared at once. The
    // group must not be open for write at the call, since it is opened for read here.
    static std::vector<AcDbObjectId> members(AcDbObjectId groupId) {
        AcDbObjectPointer<AcDbGroup> g(groupId, AcDb::kForRead);
        AcDbObjectIdArray ids;
        g->allEntityIds(ids);
        return {ids.begin(), ids.end()};
    }
    std::unique_ptr<AcDbDatabase> db;
    std::vector<AcDbObjectId> ents;
};

TEST_F(DbDict, NestedDictionariesAndXrecords) {
    AcDbObjectId settingsId, levelsId, recordId;
    {
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        auto* settings = new AcDbDictionary();
        // setAt leaves the new dictionary open, so entries can go into settings at once, even
        // after its parent has been closed.
        ASSERT_EQ(nod->setAt(L"KOR_SETTINGS", settings, settingsId), Acad::eOk);
        nod->close();
        auto* levels = new AcDbDictionary();
        ASSERT_EQ(settings->setAt(L"LEVELS", levels, levelsId), Acad::eOk);
        levels->close();
        auto* xrec = new AcDbXrecord();
        ASSERT_EQ(settings->setAt(L"DEFAULTS", xrec, recordId), Acad::eOk);
        const double pt[3] = {1.5, 2.5, 0.0};
        resbuf* data = acutBuildList(1, L"楼层 B1", 40, 0.25, 70, 3, 90, 70000, 10, pt, 0);
        ASSERT_EQ(xrec->setFromRbChain(data), Acad::eOk);
        // The record holds its own copy of the data, so the chain can go before the record is read
        // back.
        acutRelRb(data);
        xrec->close();
        auto rejected = std::make_unique<AcDbXrecord>();
        AcDbObjectId none;
        EXPECT_EQ(settings->setAt(L"", rejected.get(), none), Acad::eInvalidInput);
        EXPECT_TRUE(rejected->objectId().isNull());  // never added: still the caller's
        settings->close();
    }
    EXPECT_EQ(db->openObjectCount(), 0);
    AcDbObjectPointer<AcDbDictionary> settings(settingsId, AcDb::kForRead);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->ownerId(), db->namedObjectsDictionaryId());
    // The entries are LEVELS and DEFAULTS; the refused record must not have left one behind.
    EXPECT_EQ(settings->numEntries(), 2);
    AcDbObjectId found;
    EXPECT_EQ(settings->getAt(L"levels", found), Acad::eOk);  // keys compare case-insensitively
    EXPECT_EQ(found, levelsId);
    EXPECT_EQ(settings->getAt(L"NOPE", found), Acad::eKeyNotFound);
    std::vector<std::wstring> keys;
    AcDbDictionaryIterator* it = settings->newIterator();
    for (; !it->done(); it->next()) keys.emplace_back(it->name());
    delete it;
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"LEVELS", L"DEFAULTS"}));  // insertion order

    AcDbObjectPointer<AcDbXrecord> xrec(recordId, AcDb::kForRead);
    // back stays at the head for the release while n walks. The value member to read follows from
    // the group code: rstring for 1, rreal for 40, rint for 70, rlong for 90 and rpoint for 10.
    resbuf* back = xrec->rbChain();
    const resbuf* n = back;
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->resval.rstring, L"楼层 B1");
    n = n->rbnext;
    EXPECT_EQ(n->resval.rreal, 0.25);
    n = n->rbnext;
    EXPECT_EQ(n->resval.rint, 3);
    n = n->rbnext;
    EXPECT_EQ(n->resval.rlong, 70000);
    n = n->rbnext;
    EXPECT_EQ(n->restype, 10);
    EXPECT_EQ(n->resval.rpoint[1], 2.5);
    EXPECT_EQ(n->rbnext, nullptr);
    acutRelRb(back);
}

// Shows two ways in which an entry gives up its object: replacing the entry erases the old object,
// while removing the entry just detaches it.
TEST_F(DbDict, ReplacingAndRenamingEntries) {
    AcDbObjectPointer<AcDbDictionary> nod(db->namedObjectsDictionaryId(), AcDb::kForWrite);
    AcDbObjectId first, second;
    auto* x1 = new AcDbXrecord();
    ASSERT_EQ(nod->setAt(L"KOR_A", x1, first), Acad::eOk);
    x1->close();
    auto* x2 = new AcDbXrecord();
    ASSERT_EQ(nod->setAt(L"kor_a", x2, second), Acad::eOk);  // replaces: the old one is erased
    x2->close();
    EXPECT_TRUE(first.isErased());
    AcDbObjectId now;
    nod->getAt(L"KOR_A", now);
    EXPECT_EQ(now, second);
    // ACAD_GROUP is already a key in a new database. The refused rename leaves KOR_A in place,
    // which the next rename relies on.
    EXPECT_EQ(nod->setName(L"KOR_A", L"ACAD_GROUP"), Acad::eDuplicateKey);
    EXPECT_EQ(nod->setName(L"KOR_A", L"KOR_B"), Acad::eOk);
    EXPECT_FALSE(nod->has(L"KOR_A"));
    EXPECT_TRUE(nod->has(L"KOR_B"));
    EXPECT_EQ(nod->remove(L"KOR_B"), Acad::eOk);
    EXPECT_TRUE(second.isValid());  // removing does not erase
    EXPECT_EQ(nod->remove(L"KOR_B"), Acad::eKeyNotFound);
}

TEST_F(DbDict, GroupsKeepInsertionOrderAndMemberOrder) {
    const AcDbObjectId g2 = addGroup(L"G2", {ents[2], ents[0], ents[1]});
    const AcDbObjectId g1 = addGroup(L"G1", {ents[1], ents[3]});
    const AcDbObjectId g3 = addGroup(L"G3", {});
    ASSERT_FALSE(g2.isNull());
    AcDbObjectPointer<AcDbDictionary> dict(db->groupDictionaryId(), AcDb::kForRead);
    std::vector<AcDbObjectId> order;
    AcDbDictionaryIterator* it = dict->newIterator();
    for (; !it->done(); it->next()) order.push_back(it->objectId());
    delete it;
    dict.close();
    EXPECT_EQ(order, (std::vector<AcDbObjectId>{g2, g1, g3}));  // not sorted by name

    EXPECT_EQ(members(g2), (std::vector<AcDbObjectId>{ents[2], ents[0], ents[1]}));
    // ents[1] is in two groups: each group is one of its persistent reactors.
    {
        AcDbObjectPointer<KorTestBox> e(ents[1], AcDb::kForRead);
        EXPECT_TRUE(e->persistentReactors().contains(g1));
        EXPECT_TRUE(e->persistentReactors().contains(g2));
    }
    AcDbObjectPointer<AcDbGroup> g(g2, AcDb::kForWrite);
    EXPECT_EQ(g->name(), L"G2");
    struct Row {
        const char* name;
        Acad::ErrorStatus expected;
        // A plain function pointer is enough because the lambdas capture nothing; the boxes and
        // the id of a non-entity are handed in as arguments.
        Acad::ErrorStatus (*apply)(AcDbGroup*, const std::vector<AcDbObjectId>&, AcDbObjectId);
    };
    const AcDbObjectId table = db->layerTableId();
    // The rows build on one another and must stay in this order. The members start as 2, 0, 1; the
    // two refused appends change nothing, the insert makes them 3, 2, 0, 1 and the removal 3, 2,
    // 1, after which ents[0] is no longer a member. For index 99 the position is what gets
    // reported, although the layer table is no entity either.
    const Row rows[] = {
        {"append a member again", Acad::eDuplicateKey,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>& e, AcDbObjectId) { return grp->append(e[0]); }},
        {"append a non-entity", Acad::eInvalidInput,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>&, AcDbObjectId t) { return grp->append(t); }},
        {"insert at the front", Acad::eOk,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>& e, AcDbObjectId) { return grp->insertAt(0, e[3]); }},
        {"insert past the end", Acad::eInvalidIndex,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>&, AcDbObjectId t) { return grp->insertAt(99, t); }},
        {"remove a member", Acad::eOk,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>& e, AcDbObjectId) { return grp->remove(e[0]); }},
        {"remove a non-member", Acad::eNotInGroup,
         [](AcDbGroup* grp, const std::vector<AcDbObjectId>& e, AcDbObjectId) { return grp->remove(e[0]); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.apply(g.object(), ents, table), r.expected);
    }
    // The group is open for write, so it is closed before members() opens it again.
    g.close();
    EXPECT_EQ(members(g2), (std::vector<AcDbObjectId>{ents[3], ents[2], ents[1]}));
    {
        AcDbObjectPointer<KorTestBox> e(ents[0], AcDb::kForRead);
        EXPECT_FALSE(e->persistentReactors().contains(g2));
    }

    // An erased member drops out of the list and comes back with unerase.
    {
        AcDbObjectPointer<KorTestBox> e(ents[2], AcDb::kForWrite);
        e->erase();
    }
    EXPECT_EQ(members(g2), (std::vector<AcDbObjectId>{ents[3], ents[1]}));
    {
        // The third argument is what allows an erased object to be opened.
        AcDbObjectPointer<KorTestBox> e(ents[2], AcDb::kForWrite, true);
        e->erase(false);
    }
    // ents[2] is back in second place, so the group kept its position while the box was erased.
    EXPECT_EQ(members(g2), (std::vector<AcDbObjectId>{ents[3], ents[2], ents[1]}));

    // The group writes its members in order.
    AcDbObjectPointer<AcDbGroup> rd(g2, AcDb::kForRead);
    AcDbDxfFiler w(db.get(), 1021);
    ASSERT_EQ(rd->dxfOutFields(&w), Acad::eOk);
    // In DXF a 340 group holds a hard pointer, written as a hexadecimal handle; groups with other
    // codes are passed over.
    std::vector<std::string> written;
    for (const AcDbDxfGroup& grp : w.takeGroups())
        if (grp.code == 340) written.push_back(grp.text);
    EXPECT_EQ(written, (std::vector<std::string>{ents[3].handle().toHex(), ents[2].handle().toHex(),
                                                 ents[1].handle().toHex()}));
}

struct ModifiedLog : AcDbDatabaseReactor {
    std::vector<AcDbObjectId> modified;
    void objectModified(const AcDbDatabase*, const AcDbObject* o) override { modified.push_back(o->objectId()); }
};

// The boxes gain a reactor and one loses it again, yet no notice about them may arrive. The log is
// attached after SetUp, so adding the boxes is not in it.
TEST_F(DbDict, MembershipDoesNotModifyTheMembers) {
    ModifiedLog log;
    db->addReactor(&log);
    const AcDbObjectId g = addGroup(L"WATCHED", {ents[0], ents[1]});
    {
        AcDbObjectPointer<AcDbGroup> grp(g, AcDb::kForWrite);
        grp->remove(ents[0]);
    }
    for (const AcDbObjectId& id : log.modified) {
        EXPECT_NE(id, ents[0]);
        EXPECT_NE(id, ents[1]);
    }
    // Without this check a log that stayed empty would pass the loop above.
    EXPECT_NE(std::find(log.modified.begin(), log.modified.end(), g), log.modified.end());
    // The log is a local and is destroyed before the database, which would otherwise keep a
    // pointer to it.
    db->removeReactor(&log);
}

}  // namespace
