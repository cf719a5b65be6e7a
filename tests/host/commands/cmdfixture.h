// A small drawing and a recorder of command and database events for the
// tests of the host's own commands: the commands run from script lines
// through the editor, in-process, and the tests read the drawing, the
// printed text and the order of the events afterwards.
#pragma once

#include "host/commands/cmdedit.h"
#include "host/commands/hostcmds.h"
#include "host/db/database.h"
#include "host/db/dbdict.h"
#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "host/ed/edcmd.h"
#include "host/ed/edinput.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"
#include "tests/host/dxf/dxfcheck.h"
#include "tests/host/dxf/ezdxfaudit.h"
#include "tests/support/korhosttest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cmdtest {

// Every command event and every change to an entity (with the entity's DXF
// type), in the order heard.
class EventLog : public AcEditorReactor, public AcDbDatabaseReactor {
public:
    void commandWillStart(const wchar_t* name) override { events.push_back(L"start " + std::wstring(name)); }
    void commandEnded(const wchar_t* name) override { events.push_back(L"end " + std::wstring(name)); }
    void commandCancelled(const wchar_t* name) override { events.push_back(L"cancel " + std::wstring(name)); }
    void commandFailed(const wchar_t* name) override { events.push_back(L"fail " + std::wstring(name)); }
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override { note(obj, L"appended"); }
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override { note(obj, L"modified"); }
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, bool erased) override {
        note(obj, erased ? L"erased" : L"unerased");
    }

    // The events joined with '|', consecutive repeats of one change folded
    // into "change TYPE*N", so that a table row stays readable.
    std::wstring summary() const {
        std::wstring out;
            for (size_t i = 0; i < events.size();) {
            size_t n = 1;
            while (i + n < events.size() && events[i + n] == events[i]) ++n;
            if (!out.empty()) out += L"|";
            out += events[i];
            if (n > 1) out += L"*" + std::to_wstring(n);
            i += n;
        }
        return out;
    }

    std::vector<std::wstring> events;

private:
    void note(const AcDbObject* obj, const wchar_t* what) {
        if (const AcDbEntity* ent = AcDbEntity::cast(obj)) events.push_back(what + (L" " + ent->dxfTypeName()));
    }
};

inline AcDbObjectId appendToModelSpace(AcDbDatabase* db, AcDbEntity* ent) {
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    return id;
}

// The drawing every command test starts from:
//   line    (0,0)-(10,0), with KORAPP xdata: a 1011 world point (5,0,0)
//           and a 1010 point (5,0,0)
//   circle  centre (20,0), radius 2
//   pline   (0,10) (10,10) (10,20), open
//   insert  of block "BOX" (a 2x2 square of lines and a circle) at (30,0)
//   group   "PAIR" of the line and the circle
class CommandTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        drawing = db();
        log.events.clear();
        buildDrawing();
        drawing->addReactor(&log);
        acedEditor->addReactor(&log);
    }

    void TearDown() override {
        EXPECT_EQ(korEdOpenSelectionSets(), 0);
        acedEditor->removeReactor(&log);
        drawing->removeReactor(&log);
        korcmd::Clipboard::get().clear();
        KorHostTest::TearDown();
    }

    // Replaces the fixture's drawing (which is destroyed) with a new empty one.
    void switchToEmptyDrawing() {
        drawing->removeReactor(&log);
        newDrawing();
        drawing = db();
        drawing->addReactor(&log);
        log.events.clear();
    }

public:
    void buildDrawing() {
        EXPECT_EQ(acdbRegApp(L"KORAPP"), RTNORM);
        auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
        const double p[3] = {5.0, 0.0, 0.0};
        resbuf* xd = acutBuildList(1001, L"KORAPP", 1000, L"tag", 1011, p, 1010, p, 0);
        EXPECT_EQ(l->setXData(xd), Acad::eOk);
        acutRelRb(xd);
        line = appendToModelSpace(drawing, l);
        circle = appendToModelSpace(drawing, new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2.0));
        auto* pl = new AcDbPolyline(3);
        pl->addVertexAt(0, AcGePoint2d(0, 10));
        pl->addVertexAt(1, AcGePoint2d(10, 10));
        pl->addVertexAt(2, AcGePoint2d(10, 20));
        pline = appendToModelSpace(drawing, pl);

        auto* btr = new AcDbBlockTableRecord();
        btr->setName(L"BOX");
        AcDbObjectId boxBlock, pair;
        {
            AcDbBlockTable* table = nullptr;
            EXPECT_EQ(drawing->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
            EXPECT_EQ(table->add(boxBlock, btr), Acad::eOk);
            table->close();
        }
        const AcGePoint3d corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        for (int i = 0; i < 4; ++i) {
            auto* side = new AcDbLine(corners[i], corners[(i + 1) % 4]);
            btr->appendAcDbEntity(side);
            side->close();
        }
        auto* c = new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.5);
        btr->appendAcDbEntity(c);
        c->close();
        btr->close();
        insert = appendToModelSpace(drawing, new AcDbBlockReference(AcGePoint3d(30, 0, 0), boxBlock));

        AcDbDictionary* groups = nullptr;
        EXPECT_EQ(drawing->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
        auto* g = new AcDbGroup(L"line and circle");
        EXPECT_EQ(groups->setAt(L"PAIR", g, pair), Acad::eOk);
        groups->close();
        g->append(line);
        g->append(circle);
        g->close();
    }

    // The live entities of model space in drawing order.
    AcDbObjectIdArray modelSpace() const {
        AcDbObjectIdArray live;
        AcDbObjectPointer<AcDbBlockTableRecord> ms(drawing->modelSpaceId(), AcDb::kForRead);
        for (const AcDbObjectId& id : ms->entityIds()) {
            AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
            if (ent) live.append(id);
        }
        return live;
    }
    // The entities added after the fixture's four.
    AcDbObjectIdArray added() const {
        AcDbObjectIdArray all = modelSpace(), out;
        for (const AcDbObjectId& id : all)
            if (id != line && id != circle && id != pline && id != insert) out.append(id);
        return out;
    }
    bool isErased(AcDbObjectId id) const {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        return !ent;
    }

    AcDbDatabase* drawing = nullptr;  // the fixture's drawing, the working one unless a test opens another
    AcDbObjectId line, circle, pline, insert;
    EventLog log;
};

// The world point of an entity's first 1011 item of KORAPP, and its 1010.
struct XPoints {
    AcGePoint3d world, plain;
};
inline XPoints xdataPoints(AcDbObjectId id) {
    XPoints p;
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return p;
    resbuf* xd = ent->xData(L"KORAPP");
    for (const resbuf* rb = xd; rb; rb = rb->rbnext) {
        if (rb->restype == 1011) p.world = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        if (rb->restype == 1010) p.plain = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
    }
    acutRelRb(xd);
    return p;
}

// A line's ends; far off when it is not a live line.
inline AcGePoint3d startOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbLine> l(id, AcDb::kForRead);
    return l ? l->startPoint() : AcGePoint3d(-999, -999, -999);
}
inline AcGePoint3d endOf(AcDbObjectId id) {
    AcDbObjectPointer<AcDbLine> l(id, AcDb::kForRead);
    return l ? l->endPoint() : AcGePoint3d(-999, -999, -999);
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::wstring wide(const std::filesystem::path& p) { return korEdFromUtf8(p.string()); }

// A DXF file the commands wrote loads in ezdxf without errors and keeps the
// invariants ezdxf does not check.
inline void expectSoundDxf(const std::filesystem::path& file) {
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    for (const std::string& problem : dxfInvariantProblems(readFile(file))) ADD_FAILURE() << file << ": " << problem;
    if (!ezdxfAvailable()) GTEST_SKIP() << "ezdxf is not installed";
    std::string output;
    EXPECT_TRUE(ezdxfAuditPasses(file, output)) << output;
}

inline bool sameIds(const AcDbObjectIdArray& a, const AcDbObjectIdArray& b) {
    if (a.length() != b.length()) return false;
    for (int i = 0; i < a.length(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

inline bool near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

}  // namespace cmdtest
