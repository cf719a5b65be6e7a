// The seven data classes: their class records and registration order,
// their factories, IsKindOf across the class tree, and the record
// convention (version 1001 first, fields only after it; the break line's
// empty record).
#include "kor02/model/korclasses.h"
#include "tests/kordb/kordbtest.h"

#include <memory>

using namespace kordbtest;

namespace {

struct ClassRow {
    const VQRuntimeClass* record;
    const wchar_t* name;
    const VQRuntimeClass* base;
};

const ClassRow kRows[] = {
    {&CKorJzLine::classCKorJzLine, L"CKorJzLine", &VQDataEntity::classVQDataEntity},
    {&CKorLine::classCKorLine, L"CKorLine", &VQDataEntity::classVQDataEntity},
    {&KorLinkLineDicRecord::classKorLinkLineDicRecord, L"KorLinkLineDicRecord", &VQDicSubRecord::classVQDicSubRecord},
    {&CKorNote::classCKorNote, L"CKorNote", &VQDataEntity::classVQDataEntity},
    {&KorSysBreakLine::classKorSysBreakLine, L"KorSysBreakLine", &VQDataEntity::classVQDataEntity},
    {&KorTkDicRecord::classKorTkDicRecord, L"KorTkDicRecord", &VQDicSubRecord::classVQDicSubRecord},
    {&KorTkEntity::classKorTkEntity, L"KorTkEntity", &VQDataEntity::classVQDataEntity},
};

class KordbClasses : public WorkingDrawing {
protected:
    void SetUp() override {
        WorkingDrawing::SetUp();
        KorRegisterDataClasses();
    }
    void TearDown() override {
        KorUnregisterDataClasses();
        WorkingDrawing::TearDown();
    }
};

TEST_F(KordbClasses, RecordsAreFilledAndRegisteredInOrder) {
    // The list runs from the last registration back: the seven stand in a
    // row, last class first (classes registered later, such as the tests'
    // own, stand before them).
    const VQRuntimeClass* p = _gPEndClass;
    while (p && p != std::rbegin(kRows)->record) p = p->m_pNextClass;
    for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, row->record);
        EXPECT_STREQ(p->m_lpszClassName, row->name);
        EXPECT_STREQ(p->m_lpszBaseClassName, row->base->m_lpszClassName);
        EXPECT_EQ(p->m_pBaseClass, row->base);
        for (std::uintptr_t w : p->m_reserved1) EXPECT_EQ(w, 0u);
        for (std::uintptr_t w : p->m_reserved2) EXPECT_EQ(w, 0u);
        EXPECT_EQ(p->m_reserved3, 0u);
        EXPECT_EQ(VQFindRuntimeClass(row->name), row->record);
        // The factory builds an object of the class.
        std::unique_ptr<VQObject> obj(p->CreateObject());
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->GetRuntimeClass(), row->record);
        p = p->m_pNextClass;
    }
    // A second registration changes nothing; withdrawal takes all seven out.
    const VQRuntimeClass* head = _gPEndClass;
    KorRegisterDataClasses();
    EXPECT_EQ(_gPEndClass, head);
    KorUnregisterDataClasses();
    for (const ClassRow& row : kRows) EXPECT_EQ(VQFindRuntimeClass(row.name), nullptr);
    for (const VQRuntimeClass* q = _gPEndClass; q; q = q->m_pNextClass)
        for (const ClassRow& row : kRows) EXPECT_NE(q, row.record);
    EXPECT_NE(VQFindRuntimeClass(L"VQDataEntity"), nullptr);
    KorRegisterDataClasses();
    EXPECT_EQ(_gPEndClass, &KorTkEntity::classKorTkEntity);
}

TEST_F(KordbClasses, IsKindOfFollowsTheClassTree) {
    const VQRuntimeClass* bases[] = {&VQObject::classVQObject, &VQAttObject::classVQAttObject,
                                     &VQDefEntity::classVQDefEntity};
    for (const ClassRow& object : kRows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(object.name)));
        std::unique_ptr<VQObject> obj(object.record->CreateObject());
        ASSERT_NE(obj, nullptr);
        for (const ClassRow& other : kRows) EXPECT_EQ(obj->IsKindOf(other.record), other.record == object.record ? 1 : 0);
        const bool onEntity = object.base == &VQDataEntity::classVQDataEntity;
        EXPECT_EQ(obj->IsKindOf(&VQDataEntity::classVQDataEntity), onEntity ? 1 : 0);
        EXPECT_EQ(obj->IsKindOf(&VQDicSubRecord::classVQDicSubRecord), onEntity ? 0 : 1);
        EXPECT_EQ(obj->IsKindOf(bases[0]), 1);
        EXPECT_EQ(obj->IsKindOf(bases[1]), 1);
        EXPECT_EQ(obj->IsKindOf(bases[2]), onEntity ? 1 : 0);
        EXPECT_EQ(obj->IsKindOf(nullptr), 0);
    }
}

// Runs the writer and the reader of a fresh object of the class.
struct Exchange {
    int writeResult = 0;
    VQItems written;
    int readResult = 0;
    int itemsLeft = 0;
};

Exchange exchange(const VQRuntimeClass* cls, const VQItems& toRead) {
    Exchange x;
    std::unique_ptr<VQObject> obj(cls->CreateObject());
    VQWriteFiler w;
    VQReadFiler r(toRead);
    if (auto* e = dynamic_cast<VQDefEntity*>(obj.get())) {
        x.writeResult = e->WriteFields(&w);
        x.readResult = e->ReadFields(&r);
    } else if (auto* d = dynamic_cast<VQDicSubRecord*>(obj.get())) {
        x.writeResult = d->WriteFields(&w);
        x.readResult = d->ReadFields(&r);
    }
    x.written = w.Items();
    x.itemsLeft = r.RemainingItems();
    return x;
}

TEST_F(KordbClasses, RecordsStartWithTheVersionAndTheBreakLineHasNone) {
    for (const ClassRow& row : kRows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        const bool empty = row.record == &KorSysBreakLine::classKorSysBreakLine;
        for (long version : {1000L, 1001L, 1002L}) {
            VQWriteFiler source;
            source.WriteItem(version);
            source.WriteItem(42);
            const Exchange x = exchange(row.record, source.Items());
            EXPECT_EQ(x.writeResult, RTNORM);
            EXPECT_EQ(x.readResult, RTNORM);
            if (empty) {
                EXPECT_TRUE(x.written.empty());
                EXPECT_EQ(x.itemsLeft, 2);
                continue;
            }
            ASSERT_GE(x.written.size(), 1u);
            EXPECT_EQ(x.written[0].type, VQItemType::kLong);
            EXPECT_EQ(x.written[0].integer, 1001);
            EXPECT_LE(x.itemsLeft, 1);  // the version was taken
        }
        // An int where the version belongs is not a version.
        VQWriteFiler wrong;
        wrong.WriteItem(1001);
        VQReadFiler r(wrong.Items());
        EXPECT_FALSE(KorReadRecordVersion(&r));
        EXPECT_EQ(exchange(row.record, {}).readResult, RTNORM);
    }
}

TEST_F(KordbClasses, ObjectsOnEntitiesComeBackAsTheirClass) {
    for (const ClassRow& row : kRows) {
        if (row.base != &VQDataEntity::classVQDataEntity) continue;
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        const AcDbObjectId id = addPolyline(m_db.get(), {{0, 0}, {1, 0}});
        std::unique_ptr<VQObject> obj(row.record->CreateObject());
        auto* data = dynamic_cast<VQDataEntity*>(obj.get());
        ASSERT_NE(data, nullptr);
        // Bound and opened by entity name, as the selection functions give it.
        ads_name name;
        ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        data->SetSafeName(name);
        ASSERT_EQ(data->UpdateXdata(), Acad::eOk);
        VQDefEntity* back = GUEntity.OpenDefEntity(name, 2);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRuntimeClass(), row.record);
        EXPECT_EQ(back->GetSafeName(), id);
        ads_name again;
        back->GetSafeName(again);
        EXPECT_EQ(again[0], name[0]);
        EXPECT_EQ(again[1], name[1]);
        back->CloseDefEntity();
    }
}

}  // namespace
