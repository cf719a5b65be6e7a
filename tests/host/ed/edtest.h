// Helpers shared by the editor's tests: a probe command whose body the test
// supplies, and a few entities put into the working drawing.
#pragma once

#include "tests/support/korhosttest.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"

#include <functional>
#include <string>
#include <vector>

// A reactor that writes down every command event as "start NAME",
// "end NAME", "cancel NAME", "fail NAME".
class EventLog : public AcEditorReactor {
public:
    EventLog() { acedEditor->addReactor(this); }
    ~EventLog() override { acedEditor->removeReactor(this); }
    void commandWillStart(const wchar_t* n) override { events.push_back(L"start " + std::wstring(n)); }
    void commandEnded(const wchar_t* n) override { events.push_back(L"end " + std::wstring(n)); }
    void commandCancelled(const wchar_t* n) override { events.push_back(L"cancel " + std::wstring(n)); }
    void commandFailed(const wchar_t* n) override { events.push_back(L"fail " + std::wstring(n)); }
    std::vector<std::wstring> events;
};

class EdTest : public KorHostTest {
protected:
    void TearDown() override {
        korEdRemoveHostCommand(L"PROBE");
        KorHostTest::TearDown();
    }
    // Registers PROBE (flags as given) running body.
    void probe(std::function<void()> body, int flags = ACRX_CMD_MODAL) {
        korEdRemoveHostCommand(L"PROBE");
        ASSERT_EQ(korEdAddHostCommand(L"PROBE", L"PROBE", flags, std::move(body)), Acad::eOk);
    }

    AcDbObjectId add(AcDbEntity* ent, const wchar_t* layer = nullptr) {
        if (layer) {
            ensureLayer(layer);
            ent->setLayer(layer);
        }
        AcDbObjectId id;
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db()->modelSpaceId(), AcDb::kForWrite);
        EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
        ent->close();
        return id;
    }
    AcDbObjectId addLine(double x1, double y1, double x2, double y2, const wchar_t* layer = nullptr) {
        return add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)), layer);
    }
    AcDbObjectId addCircle(double x, double y, double r, const wchar_t* layer = nullptr) {
        return add(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d(0, 0, 1), r), layer);
    }
    void ensureLayer(const wchar_t* name) {
        if (!db()->findRecord(KorTableKind::kLayer, name).isNull()) return;
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
    }
    // Attaches extended data of the application (registered first).
    void tag(AcDbObjectId id, const wchar_t* app) {
        acdbRegApp(app);
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForWrite);
        resbuf* xd = acutBuildList(1001, app, 1000, L"x", 0);
        EXPECT_EQ(ent->setXData(xd), Acad::eOk);
        acutRelRb(xd);
    }
};
