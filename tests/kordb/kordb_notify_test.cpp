// The data objects' notifications: delivered after a change of the
// carrying entity and after its erasure, never for the framework's own
// record writes or group membership, not while suspended, nested inside
// one another, with the entity held open and the record stored afterwards.
#include "tests/kordb/kordbtest.h"

#include "host/db/dbdict.h"

using namespace kordbtest;

namespace {

class KordbNotify : public WorkingDrawing {
protected:
    AcDbObjectId noted(const wchar_t* name, double y = 0.0) {
        const AcDbObjectId id = addPolyline(m_db.get(), {{0, y}, {10, y}});
        attachNote(id, name);
        return id;
    }
    static void touch(AcDbObjectId id) {
        AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForWrite);
        ASSERT_TRUE(pl);
        pl->setPointAt(1, AcGePoint2d(20, pl->numVerts() > 1 ? 0 : 0));
    }
    std::vector<std::wstring>& log() { return NoteEntity::s_log; }
};

TEST_F(KordbNotify, DeliveredAfterAChangeAndItsRecordChangesPersist) {
    const AcDbObjectId id = noted(L"a");
    EXPECT_TRUE(log().empty());  // attaching the record is the framework's own write
    touch(id);
    EXPECT_EQ(log(), (std::vector<std::wstring>{L"modified a", L"end a"}));
    EXPECT_EQ(readNote(id).modified, 1);
    touch(id);
    EXPECT_EQ(readNote(id).modified, 2);
    // Opening for write and closing without a change is no change.
    { AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForWrite); }
    EXPECT_EQ(log().size(), 4u);
}

TEST_F(KordbNotify, NotDeliveredForTheFrameworksOwnWrites) {
    const AcDbObjectId id = noted(L"a");
    // UpdateXdata of a new object and CloseDefEntity of a written one.
    attachNote(id, L"b");
    VQDefEntity* obj = GUEntity.OpenDefEntity(id, 1);
    ASSERT_NE(obj, nullptr);
    obj->ModGradeOpen(2);
    static_cast<NoteEntity*>(obj)->m_strName = L"c";
    obj->CloseDefEntity();
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(readNote(id).name, L"c");
    // Group membership is not a change of the member.
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(m_db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup(L"label");
    AcDbObjectId groupId;
    ASSERT_EQ(groups->setAt(L"*A1", group, groupId), Acad::eOk);
    groups->close();
    EXPECT_EQ(group->append(id), Acad::eOk);
    group->close();
    {
        AcDbObjectPointer<AcDbGroup> g(groupId, AcDb::kForWrite);
        EXPECT_EQ(g->remove(id), Acad::eOk);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(KordbNotify, NotDeliveredWhileSuspendedAndScopesNest) {
    const AcDbObjectId id = noted(L"a");
    EXPECT_FALSE(GUEntity.NotificationsSuspended());
    {
        VQDefEntityReactorManager outer(1);
        touch(id);
        {
            VQDefEntityReactorManager inner(1);
            touch(id);
            {
                VQDefEntityReactorManager on(0);  // a scope may turn them on again
                touch(id);
            }
            EXPECT_TRUE(GUEntity.NotificationsSuspended());
        }
        EXPECT_TRUE(GUEntity.NotificationsSuspended());
        touch(id);
    }
    EXPECT_EQ(log(), (std::vector<std::wstring>{L"modified a", L"end a"}));
    EXPECT_FALSE(GUEntity.NotificationsSuspended());
    EXPECT_EQ(GUEntity.CloseDefEntityReactor(1), 0);
    EXPECT_EQ(GUEntity.CloseDefEntityReactor(1), 1);
    touch(id);
    {
        AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForWrite);
        pl->erase();
    }
    EXPECT_EQ(GUEntity.CloseDefEntityReactor(0), 1);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(KordbNotify, TheEntityIsHeldOpenForTheDataObject) {
    const AcDbObjectId id = noted(L"a");
    bool checked = false;
    NoteEntity::s_onModified = [&](NoteEntity& note) {
        AcDbEntity* ent = note.GetNotifyEntity();
        ASSERT_NE(ent, nullptr);
        EXPECT_EQ(ent->objectId(), id);
        EXPECT_TRUE(ent->isReadEnabled());
        auto* pl = AcDbPolyline::cast(ent);
        ASSERT_NE(pl, nullptr);
        // The data object reacts on its own entity: no second notification.
        ASSERT_EQ(pl->upgradeOpen(), Acad::eOk);
        EXPECT_EQ(pl->setPointAt(0, AcGePoint2d(-5, 0)), Acad::eOk);
        EXPECT_EQ(pl->downgradeOpen(), Acad::eOk);
        // Its own data object opens as well while it is held.
        VQDefEntity* again = GUEntity.OpenDefEntity(id, 1);
        EXPECT_NE(again, nullptr);
        if (again) again->CloseDefEntity();
        checked = true;
    };
    touch(id);
    EXPECT_TRUE(checked);
    EXPECT_EQ(log().size(), 2u);
    AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForRead);
    AcGePoint2d p;
    pl->getPointAt(0, p);
    EXPECT_EQ(p.x, -5.0);
    pl.close();
    EXPECT_EQ(readNote(id).modified, 1);
}

TEST_F(KordbNotify, NestedNotificationsRunInsideTheOuterOne) {
    const AcDbObjectId a = noted(L"a", 0);
    const AcDbObjectId b = noted(L"b", 5);
    const AcDbObjectId c = noted(L"c", 9);
    // a's reaction moves b, b's reaction moves c and records something on
    // a through a's data object; c's reaction changes a's polyline, which
    // is held for a's notification and so not notified again.
    NoteEntity::s_onModified = [&](NoteEntity& note) {
        const std::wstring name = static_cast<const wchar_t*>(note.m_strName);
        if (name == L"a") touch(b);
        if (name == L"b") {
            touch(c);
            VQDefEntity* obj = GUEntity.OpenDefEntity(a, 2);
            ASSERT_NE(obj, nullptr);
            static_cast<NoteEntity*>(obj)->m_ptStay = AcGePoint3d(7, 7, 0);
            obj->CloseDefEntity();
        }
    };
    touch(a);
    EXPECT_EQ(log(), (std::vector<std::wstring>{L"modified a", L"modified b", L"modified c", L"end c", L"end b",
                                                 L"end a"}));
    // Every notified object stored what it changed; a's own store after its
    // notification kept the change b made to a's record in between.
    EXPECT_EQ(readNote(b).modified, 1);
    EXPECT_EQ(readNote(c).modified, 1);
    const NoteState sa = readNote(a);
    EXPECT_EQ(sa.modified, 1);
    EXPECT_EQ(sa.stay.x, 7.0);
}

TEST_F(KordbNotify, ErasureIsDeliveredOnce) {
    const AcDbObjectId id = noted(L"a");
    const AcDbObjectId plain = addPolyline(m_db.get(), {{0, 0}, {1, 1}});
    for (AcDbObjectId e : {id, plain}) {
        AcDbObjectPointer<AcDbPolyline> pl(e, AcDb::kForWrite);
        EXPECT_EQ(pl->erase(), Acad::eOk);
    }
    EXPECT_EQ(log(), std::vector<std::wstring>{L"erased a"});
    {
        AcDbObjectPointer<AcDbPolyline> pl(id, AcDb::kForWrite, true);
        EXPECT_EQ(pl->erase(false), Acad::eOk);  // unerasing is not an erasure
    }
    EXPECT_EQ(log().size(), 1u);
    EXPECT_EQ(GUEntity.OpenDefEntity(AcDbObjectId(), 1), nullptr);
    EXPECT_EQ(GUEntity.OpenDefEntity(plain, 1, true), nullptr);  // carries no record
}

}  // namespace
