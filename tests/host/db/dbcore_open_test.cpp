// Ids, handles, entity names, open modes and their errors, and database
// reactor notifications.
#include "dbcore_testent.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Registers the test box class, then drives a database through opens, closes, erasures, appends
// and name lookups, comparing each returned status or recorded event list with what is expected.
// The fixture tests share `box`, a test entity already in `db`. Reactors are local objects that
// record callbacks while the test acts on the database, so each is removed again before it goes
// out of scope. Many tests end by checking that the open object count is back to zero, so a missed
// close shows up. The last two tests build their own databases, one of them to let ids outlive it.
ACRX_DEFINE_MEMBERS(KorTestBox, AcDbEntity, L"KORTESTBOX")

namespace {

struct Recorder : AcDbDatabaseReactor {
    std::vector<std::string> events;
    // A null id means no filter: events of every object are recorded.
    AcDbObjectId watch;
    // Starts as eOk, so it proves something only together with a "modified" event showing that the
    // callback ran.
    Acad::ErrorStatus readDuringModified = Acad::eOk;
    void objectAppended(const AcDbDatabase*, const AcDbObject* o) override { add("appended", o); }
    // Reopens the object from inside the callback. That read can succeed only if the write open
    // has already ended, and it is closed here so that the notification leaves no extra open
    // behind.
    void objectModified(const AcDbDatabase*, const AcDbObject* o) override {
        add("modified", o);
        AcDbObject* again = nullptr;
        readDuringModified = acdbOpenAcDbObject(again, o->objectId(), AcDb::kForRead);
        if (again) again->close();
    }
    void objectErased(const AcDbDatabase*, const AcDbObject* o, bool erased) override {
        add(erased ? "erased" : "unerased", o);
    }
    void objectOpenedForModify(const AcDbDatabase*, const AcDbObject* o) override { add("openedForModify", o); }
    void add(const char* what, const AcDbObject* o) {
        if (watch.isNull() || o->objectId() == watch) events.push_back(what);
    }
};

class DbOpen : public KorTestBoxDatabase {};

// kRead and kWrite make a new open of the box. The others act on opens already held: kCloseFirst
// on the oldest, kUpgrade and kDowngrade on the newest, so a row must have a successful open
// before using them.
enum Step { kRead, kWrite, kCloseFirst, kUpgrade, kDowngrade };
// `expected` is indexed in step with `steps`, so both lists need the same length.
struct OpenCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Acad::ErrorStatus> expected;
};

TEST_F(DbOpen, ModesAndTheirErrors) {
    const std::vector<OpenCase> cases = {
        {"read+read", {kRead, kRead}, {Acad::eOk, Acad::eOk}},
        {"write while read", {kRead, kWrite}, {Acad::eOk, Acad::eWasOpenForRead}},
        {"read while write", {kWrite, kRead}, {Acad::eOk, Acad::eWasOpenForWrite}},
        {"write while write", {kWrite, kWrite}, {Acad::eOk, Acad::eWasOpenForWrite}},
        {"upgrade single reader", {kRead, kUpgrade, kRead}, {Acad::eOk, Acad::eOk, Acad::eWasOpenForWrite}},
        {"upgrade two readers", {kRead, kRead, kUpgrade}, {Acad::eOk, Acad::eOk, Acad::eWasOpenForRead}},
        {"downgrade then read", {kWrite, kDowngrade, kRead}, {Acad::eOk, Acad::eOk, Acad::eOk}},
        {"downgrade a reader", {kRead, kDowngrade}, {Acad::eOk, Acad::eWasNotOpenForWrite}},
        {"write after reader closed", {kRead, kCloseFirst, kWrite}, {Acad::eOk, Acad::eOk, Acad::eOk}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry per successful open, not per object: after read+read it holds two entries, and
        // each needs its own close.
        std::vector<AcDbObject*> opened;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Acad::ErrorStatus es = Acad::eOk;
            AcDbObject* obj = nullptr;
            switch (c.steps[i]) {
            case kRead: es = acdbOpenAcDbObject(obj, box, AcDb::kForRead); break;
            case kWrite: es = acdbOpenAcDbObject(obj, box, AcDb::kForWrite); break;
            case kCloseFirst:
                es = opened.front()->close();
                // Dropped from the list so that the cleanup below does not close it a second time.
                opened.erase(opened.begin());
                break;
            case kUpgrade: es = opened.back()->upgradeOpen(); break;
            case kDowngrade: es = opened.back()->downgradeOpen(); break;
            }
            EXPECT_EQ(es, c.expected[i]) << "step " << i << ": " << korWideToUtf8(acadErrorStatusText(es));
            // `obj` stays null for close, upgrade and downgrade steps, so only a successful open
            // is added.
            if (obj && es == Acad::eOk) opened.push_back(obj);
        }
        // Every row opens the same box, so two readers still count as one open object.
        EXPECT_EQ(db->openObjectCount(), 1);
        for (AcDbObject* o : opened) EXPECT_EQ(o->close(), Acad::eOk);
        EXPECT_EQ(db->openObjectCount(), 0);
    }
}

TEST_F(DbOpen, ErasedNullAndReservedIds) {
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, box, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(ent->erase(), Acad::eOk);
    // The second erase in the same open is refused, not silently accepted.
    EXPECT_EQ(ent->erase(), Acad::eWasErased);
    ent->close();
    EXPECT_FALSE(box.isValid());
    EXPECT_TRUE(box.isErased());
    EXPECT_EQ(acdbOpenAcDbEntity(ent, box, AcDb::kForRead), Acad::eWasErased);
    // The last argument admits erased objects. Without it the open fails with eWasErased, as just
    // above, and the box could not be brought back.
    ASSERT_EQ(acdbOpenAcDbEntity(ent, box, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(ent->erase(false), Acad::eOk);
    ent->close();
    EXPECT_TRUE(box.isValid());

    EXPECT_EQ(acdbOpenAcDbEntity(ent, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
    AcDbObjectId reserved;
    // Passing true makes an id for a handle that has no object yet. Such an id carries its handle
    // but is not valid, and opening it gives eKeyNotFound, unlike the null id, which gives
    // eNullObjectId.
    ASSERT_EQ(db->getAcDbObjectId(reserved, true, AcDbHandle(0xABCDE)), Acad::eOk);
    EXPECT_FALSE(reserved.isValid());
    EXPECT_EQ(reserved.handle(), AcDbHandle(0xABCDE));
    EXPECT_EQ(acdbOpenAcDbEntity(ent, reserved, AcDb::kForRead), Acad::eKeyNotFound);
    // A table is not an entity; acdbOpenObject checks the class.
    AcDbLayerTableRecord* layer = nullptr;
    EXPECT_EQ(acdbOpenObject(layer, db->layerTableId(), AcDb::kForRead), Acad::eWrongObjectType);
    // A failed open must leave the caller's pointer null.
    EXPECT_EQ(layer, nullptr);
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(DbOpen, NotificationsOnlyAfterAChange) {
    Recorder rec;
    rec.watch = box;
    db->addReactor(&rec);
    {
        // The pointer object closes the box at the closing brace, so the events are compared only
        // after the write open has ended.
        AcDbObjectPointer<KorTestBox> b(box, AcDb::kForWrite);  // opened, nothing changed
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"openedForModify"}));
    rec.events.clear();
    {
        AcDbObjectPointer<KorTestBox> b(box, AcDb::kForWrite);
        ASSERT_EQ(b->set(0, 0, 2, 2), Acad::eOk);
        EXPECT_TRUE(rec.events.size() == 1);  // nothing until the close
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"openedForModify", "modified"}));
    EXPECT_EQ(rec.readDuringModified, Acad::eOk);
    rec.events.clear();
    {
        AcDbObjectPointer<KorTestBox> b(box, AcDb::kForWrite);
        b->erase();
        b->erase(false);
    }
    // Erasing and unerasing within one open do not cancel out: both are announced, and no
    // "modified" follows.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"openedForModify", "erased", "unerased"}));

    Recorder all;
    db->addReactor(&all);
    const AcDbObjectId second = korAddTestBox(db.get(), 5, 5, 6, 6);
    // Searched for anywhere in the list, because this recorder has no filter and may hear of other
    // objects touched by the append.
    EXPECT_NE(std::find(all.events.begin(), all.events.end(), "appended"), all.events.end());
    AcDbObjectPointer<KorTestBox> b(second, AcDb::kForRead);
    EXPECT_EQ(b->ownerId(), db->modelSpaceId());
    EXPECT_EQ(db->removeReactor(&all), Acad::eOk);
    EXPECT_EQ(db->removeReactor(&all), Acad::eKeyNotFound);
    db->removeReactor(&rec);
}

// Held erase notifications come later, in order, each object open for read
// while the reactors hear of it; a partial send leaves the first ones held.
TEST_F(DbOpen, HeldErasuresAreSentLaterInOrder) {
    const AcDbObjectId second = korAddTestBox(db.get(), 5, 5, 6, 6);
    struct Heard : AcDbDatabaseReactor {
        std::vector<std::pair<AcDbObjectId, bool>> events;
        // Turns false at the first callback whose object is not open for read only, and stays
        // false.
        bool openForRead = true;
        void objectErased(const AcDbDatabase*, const AcDbObject* o, bool erased) override {
            events.emplace_back(o->objectId(), erased);
            openForRead = openForRead && o->isReadEnabled() && !o->isWriteEnabled();
        }
    } heard;
    db->addReactor(&heard);
    auto erase = [](AcDbObjectId id, bool erasing) {
        // Erased objects are admitted so that the same helper can also unerase.
        AcDbObjectPointer<KorTestBox> b(id, AcDb::kForWrite, true);
        return b->erase(erasing);
    };
    {
        // Three events are queued in this scope: box erased, second erased, box unerased.
        const KorHeldErasures held(db.get());
        ASSERT_EQ(erase(box, true), Acad::eOk);
        {
            // The inner hold ends first. The outer one must still be in force, or the unerase of
            // the box below would be announced at once.
            const KorHeldErasures nested(db.get());
            ASSERT_EQ(erase(second, true), Acad::eOk);
        }
        ASSERT_EQ(erase(box, false), Acad::eOk);
    }
    // Ending the outer hold sends nothing by itself; the events wait for sendHeldErasures.
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(db->heldErasureCount(), 3u);
    // The spatial index does not wait: the erased box is out of it at once.
    EXPECT_EQ(db->entitiesCrossing({4, 4, 0}, {7, 7, 0}).length(), 0);

    // The argument is how many events stay held, not how many are sent: of three, the last two go
    // out in their order and the first remains.
    db->sendHeldErasures(1);
    EXPECT_EQ(heard.events, (std::vector<std::pair<AcDbObjectId, bool>>{{second, true}, {box, false}}));
    db->sendHeldErasures();
    // The box's first erasure is heard last, after its unerase, although the box is not erased at
    // this point.
    EXPECT_EQ(heard.events.back(), std::make_pair(box, true));
    EXPECT_EQ(db->heldErasureCount(), 0u);
    EXPECT_TRUE(heard.openForRead);
    EXPECT_EQ(db->openObjectCount(), 0);
    // Without a hold the notification comes at once.
    ASSERT_EQ(erase(box, true), Acad::eOk);
    EXPECT_EQ(heard.events.back(), std::make_pair(box, true));
    // Three held events and one direct. The size matters because the last event equals the one
    // before it, so back() alone could not tell that a new one came.
    EXPECT_EQ(heard.events.size(), 4u);
    db->removeReactor(&heard);
}

TEST_F(DbOpen, ModifiedOnlyWhenAWriteEndsAfterAChange) {
    enum Act { kOpenRead, kOpenWrite, kChange, kUp, kDown, kErase, kClose };
    struct Row {
        const char* name;
        std::vector<Act> acts;
        std::vector<std::string> events;
    };
    // The rows run in order on the same box, so its state carries over. The last row leaves it
    // erased; another kErase row after it would fail, since the box is already erased.
    const std::vector<Row> rows = {
        {"read and close", {kOpenRead, kClose}, {}},
        {"write without a change", {kOpenWrite, kClose}, {"openedForModify"}},
        {"write with a change", {kOpenWrite, kChange, kClose}, {"openedForModify", "modified"}},
        {"a change refused while open for read", {kOpenRead, kChange, kClose}, {}},
        {"upgraded, changed, downgraded", {kOpenRead, kUp, kChange, kDown, kClose},
         {"openedForModify", "modified"}},
        {"downgraded without a change", {kOpenRead, kUp, kDown, kClose}, {"openedForModify"}},
        {"two changes, one notification", {kOpenWrite, kChange, kChange, kClose}, {"openedForModify", "modified"}},
        {"erased after a change", {kOpenWrite, kChange, kErase, kClose},
         {"openedForModify", "erased", "modified"}},
    };
    Recorder rec;
    rec.watch = box;
    db->addReactor(&rec);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rec.events.clear();
        KorTestBox* b = nullptr;
        // Restarts at 2 in each row, so a later row can set the size the box already has and still
        // expects "modified": a successful set counts as a change even with equal values.
        double size = 2.0;
        for (const Act a : r.acts) {
            switch (a) {
            // Erased boxes are admitted, so a row also works after one that erased the box.
            case kOpenRead: ASSERT_EQ(acdbOpenObject(b, box, AcDb::kForRead, true), Acad::eOk); break;
            case kOpenWrite: ASSERT_EQ(acdbOpenObject(b, box, AcDb::kForWrite, true), Acad::eOk); break;
            case kChange: {
                const Acad::ErrorStatus es = b->set(0, 0, size, size);
                EXPECT_EQ(es, b->isWriteEnabled() ? Acad::eOk : Acad::eNotOpenForWrite);
                size += 1.0;
                break;
            }
            case kUp: ASSERT_EQ(b->upgradeOpen(), Acad::eOk); break;
            case kDown: ASSERT_EQ(b->downgradeOpen(), Acad::eOk); break;
            case kErase: ASSERT_EQ(b->erase(), Acad::eOk); break;
            case kClose: ASSERT_EQ(b->close(), Acad::eOk); break;
            }
        }
        EXPECT_EQ(rec.events, r.events);
        EXPECT_EQ(db->openObjectCount(), 0);
        // `b` is still usable here because the database keeps the object after its close, even
        // when erased.
        EXPECT_EQ(b->close(), Acad::eNotOpenForRead);  // a close too many is refused
    }
    db->removeReactor(&rec);
}

// Three opens of two objects: `box` is read twice and leaves the list only after both closes,
// while `other` needs just one.
TEST_F(DbOpen, OpenObjectsAreListedUntilClosed) {
    const AcDbObjectId other = korAddTestBox(db.get(), 5, 5, 6, 6);
    AcDbObject *r1 = nullptr, *r2 = nullptr, *w = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(r1, box, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(r2, box, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(w, other, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(db->openObjectCount(), 2);  // objects, not opens
    const AcDbObjectIdArray open = db->openObjectIds();
    EXPECT_EQ(std::vector<AcDbObjectId>(open.begin(), open.end()), (std::vector<AcDbObjectId>{box, other}));
    r1->close();
    EXPECT_EQ(db->openObjectCount(), 2);  // still read by the second open
    r2->close();
    w->close();
    EXPECT_EQ(db->openObjectCount(), 0);
    EXPECT_TRUE(db->openObjectIds().isEmpty());
}

// Stores the owner as it is during the callback, so an owner set only after the announcement would
// show up as a mismatch.
struct OwnerLog : AcDbDatabaseReactor {
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> appended;  // object, owner when announced
    void objectAppended(const AcDbDatabase*, const AcDbObject* o) override {
        appended.emplace_back(o->objectId(), o->ownerId());
    }
    // Gives the first announcement of the object, or a null id if there was none, which matches no
    // expected owner.
    AcDbObjectId ownerAnnounced(AcDbObjectId id) const {
        for (const auto& [obj, owner] : appended)
            if (obj == id) return owner;
        return AcDbObjectId();
    }
};

// Covers the different ways of adding an object: an entity to model space, a record to a table, an
// attribute to a reference and an entry to a dictionary.
TEST_F(DbOpen, AppendedObjectsHaveTheirOwnerWhenAnnounced) {
    OwnerLog log;
    db->addReactor(&log);
    const AcDbObjectId ms = db->modelSpaceId();
    const AcDbObjectId entity = korAddTestBox(db.get(), 0, 0, 1, 1);
    AcDbObjectId block, ref, attr, xrec;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForWrite);
        auto* def = new AcDbBlockTableRecord();
        def->setName(L"SYMBOL");
        ASSERT_EQ(table->add(block, def), Acad::eOk);
        def->close();
    }
    {
        AcDbObjectPointer<AcDbBlockTableRecord> space(ms, AcDb::kForWrite);
        auto* r = new AcDbBlockReference({0, 0, 0}, block);
        ASSERT_EQ(space->appendAcDbEntity(ref, r), Acad::eOk);
        auto* a = new AcDbAttribute({0, 0, 0}, L"v", L"TAG");
        // The reference must still be open here, so it is closed only after its attribute.
        ASSERT_EQ(r->appendAttribute(attr, a), Acad::eOk);
        a->close();
        r->close();
    }
    {
        AcDbObjectPointer<AcDbDictionary> nod(db->namedObjectsDictionaryId(), AcDb::kForWrite);
        auto* x = new AcDbXrecord();
        ASSERT_EQ(nod->setAt(L"KOR_X", x, xrec), Acad::eOk);
        x->close();
    }
    db->removeReactor(&log);
    const std::pair<AcDbObjectId, AcDbObjectId> rows[] = {
        {entity, ms}, {block, db->blockTableId()}, {ref, ms}, {attr, ref}, {xrec, db->namedObjectsDictionaryId()}};
    for (const auto& [obj, owner] : rows) {
        EXPECT_FALSE(obj.isNull());
        EXPECT_EQ(log.ownerAnnounced(obj), owner) << obj.handle().toHex();
    }
}

TEST_F(DbOpen, HandlesAndEntityNames) {
    const AcDbHandle h = box.handle();
    EXPECT_FALSE(h.isNull());
    EXPECT_EQ(AcDbHandle::fromHex(h.toHex()), h);
    EXPECT_EQ(AcDbHandle::fromHex("1f"), AcDbHandle(0x1F));
    EXPECT_EQ(AcDbHandle(0x1F).toHex(), "1F");
    EXPECT_TRUE(AcDbHandle::fromHex("xyz").isNull());
    // Seventeen hex digits are one more than 64 bits can hold, so the text is refused rather than
    // cut short.
    EXPECT_TRUE(AcDbHandle::fromHex("12345678901234567").isNull());
    AcDbObjectId byHandle;
    // With false the handle is only looked up, so success means that it already belongs to an
    // object.
    EXPECT_EQ(db->getAcDbObjectId(byHandle, false, h), Acad::eOk);
    EXPECT_EQ(byHandle, box);

    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, box), Acad::eOk);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, box);

    const AcDbObjectId b2 = korAddTestBox(db.get(), 1, 1, 2, 2);
    const AcDbObjectId b3 = korAddTestBox(db.get(), 2, 2, 3, 3);
    ads_name last, next;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    acdbGetObjectId(back, last);
    EXPECT_EQ(back, b3);
    EXPECT_EQ(acdbEntDel(last), RTNORM);  // erase the last
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    acdbGetObjectId(back, last);
    EXPECT_EQ(back, b2);
    // From the start: box, b2, then nothing (b3 is erased).
    const ads_name none = {0, 0};
    std::vector<AcDbObjectId> walk;
    // ads_name is an array and cannot be assigned, hence the copying by element here and in the
    // loop.
    ads_name cur = {none[0], none[1]};
    while (acdbEntNext(cur, next) == RTNORM) {
        acdbGetObjectId(back, next);
        walk.push_back(back);
        cur[0] = next[0];
        cur[1] = next[1];
    }
    EXPECT_EQ(walk, (std::vector<AcDbObjectId>{box, b2}));

    // Names that name no model-space entity.
    const ads_name bad[] = {{-1, 1}, {0, 7}, {static_cast<std::int64_t>(db->serial()) + 1000, 1}};
    for (const auto& n : bad) EXPECT_EQ(acdbEntNext(n, next), RTERROR) << n[0] << "," << n[1];
    EXPECT_EQ(acdbGetObjectId(back, bad[0]), Acad::eInvalidInput);
    ads_name table;
    // The layer table gets a usable name, but it is no entity, so both walking from it and
    // deleting it must fail.
    acdbGetAdsName(table, db->layerTableId());
    EXPECT_EQ(acdbEntNext(table, next), RTERROR);
    EXPECT_EQ(acdbEntDel(table), RTERROR);
    // acdbEntLast takes no database argument; with no working database it has nowhere to look.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(acdbEntLast(last), RTERROR);
}

// An id that outlives its database is neither valid nor null. Its queries give null results and
// opening it gives eNoDatabase, rather than reaching into the destroyed database.
TEST(DbLifetime, IdsStaySafeAfterTheDatabaseIsGone) {
    AcDbObjectId id, layer;
    {
        AcDbDatabase db;
        id = korAddTestBox(&db, 0, 0, 1, 1);
        layer = db.clayer();
        EXPECT_TRUE(id.isValid());
        EXPECT_EQ(id.objectClass(), KorTestBox::desc());
    }
    EXPECT_FALSE(id.isValid());
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.database(), nullptr);
    EXPECT_EQ(id.objectClass(), nullptr);
    EXPECT_TRUE(id.handle().isNull());
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eNoDatabase);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
}

TEST(DbClasses, FindByDxfNameAndClone) {
    // The lower-case name shows that the lookup ignores case.
    EXPECT_EQ(AcRxClass::findByDxfName(L"dictionary"), AcDbDictionary::desc());
    EXPECT_EQ(AcRxClass::findByDxfName(L"LAYER"), AcDbLayerTableRecord::desc());
    EXPECT_EQ(AcRxClass::findByDxfName(L"KORTESTBOX"), KorTestBox::desc());
    EXPECT_EQ(AcRxClass::findByDxfName(L"NO_SUCH_THING"), nullptr);
    EXPECT_TRUE(KorTestBox::desc()->isDerivedFrom(AcDbEntity::desc()));

    AcDbDatabase db;
    const AcDbObjectId id = korAddTestBox(&db, 0, 0, 1, 1);
    AcDbObjectPointer<KorTestBox> b(id, AcDb::kForRead);
    // The clone is not in the database: it has no id or owner, is open for write, and belongs to
    // the caller.
    std::unique_ptr<AcDbObject> copy(b->clone());
    ASSERT_TRUE(KorTestBox::cast(copy.get()));
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_TRUE(copy->ownerId().isNull());
    EXPECT_TRUE(copy->isWriteEnabled());
    // Closing must not delete the clone, since the unique_ptr still does so at the end of the
    // scope.
    EXPECT_EQ(copy->close(), Acad::eOk);
}

}  // namespace
