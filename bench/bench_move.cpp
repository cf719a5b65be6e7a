// MOVE of 10,000 entities in a drawing of 200,000: each moved entity takes
// one transform and one spatial-index update. Measured twice: the database
// work alone (korcmd::transformEntities) and the whole MOVE command run by
// acedCommand with a selection set, reactors and post-command checks
// included. Each iteration ends with a window query, so that the deferred
// R-tree updates are inside the measured time.
#include "host/commands/cmdedit.h"
#include "host/commands/hostcmds.h"
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/resbuf.h"
#include "host/ed/edcmd.h"
#include "host/ed/edprint.h"
#include "host/ed/edss.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int kColumns = 500;
constexpr int kRows = 400;     // 200,000 entities, one per cell of 10 x 10
constexpr int kMovedRows = 20;  // the bottom 20 rows: 10,000 entities
constexpr double kCell = 10.0;

// A drawing of lines, circles and polylines in a grid, every line with a
// 1011 world point in its extended data (moved with it).
struct Plan {
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
    AcDbObjectIdArray moved;

    Plan() {
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        acdbRegApp(L"KORBENCH");
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const double x = c * kCell, y = r * kCell;
                AcDbEntity* ent = nullptr;
                switch ((r + c) % 3) {
                case 0: {
                    ent = new AcDbLine(AcGePoint3d(x + 1, y + 1, 0), AcGePoint3d(x + 8, y + 8, 0));
                    const double p[3] = {x + 4, y + 4, 0};
                    resbuf* xd = acutBuildList(1001, L"KORBENCH", 1011, p, 0);
                    ent->setXData(xd);
                    acutRelRb(xd);
                    break;
                }
                case 1: ent = new AcDbCircle(AcGePoint3d(x + 5, y + 5, 0), AcGeVector3d::kZAxis, 3.0); break;
                default: {
                    auto* pl = new AcDbPolyline(3);
                    pl->addVertexAt(0, AcGePoint2d(x + 1, y + 1));
                    pl->addVertexAt(1, AcGePoint2d(x + 8, y + 1));
                    pl->addVertexAt(2, AcGePoint2d(x + 8, y + 8));
                    ent = pl;
                    break;
                }
                }
                AcDbObjectId id;
                ms->appendAcDbEntity(id, ent);
                ent->close();
            }
        }
        ms->close();
        moved = db->entitiesInside(AcGePoint3d(-1, -1, 0), AcGePoint3d(kColumns * kCell, kMovedRows * kCell - 0.5, 0));
    }
    ~Plan() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    // A small window query: brings the spatial index up to date.
    void query() const {
        benchmark::DoNotOptimize(db->entitiesInside(AcGePoint3d(0, 0, 0), AcGePoint3d(25, 25, 0)));
    }
};

Plan& plan() {
    static Plan p;
    return p;
}

void BM_MoveTransform(benchmark::State& state) {
    Plan& p = plan();
    double dy = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korcmd::transformEntities(p.moved, AcGeMatrix3d::translation(AcGeVector3d(0, dy, 0))));
        p.query();
        dy = -dy;  // back and forth, so that the drawing stays as it was
    }
    state.counters["entities"] = p.moved.length();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * p.moved.length());
}
BENCHMARK(BM_MoveTransform)->Unit(benchmark::kMillisecond);

void BM_MoveCommand(benchmark::State& state) {
    Plan& p = plan();
    korRegisterHostCommands();
    ads_name ss = {0, 0};
    acedSSAdd(nullptr, nullptr, ss);
    for (const AcDbObjectId& id : p.moved) {
        ads_name e;
        acdbGetAdsName(e, id);
        acedSSAdd(e, ss, ss);
    }
    const double from[3] = {0, 0, 0};
    double to[3] = {0, 0.5, 0};
    for (auto _ : state) {
        KorOutputCapture quiet;
        const int rc = acedCommand(RTSTR, L"MOVE", RTPICKS, ss, RTSTR, L"", RTPOINT, from, RTPOINT, to, 0);
        if (rc != RTNORM) state.SkipWithError("MOVE did not end normally");
        p.query();
        to[1] = -to[1];
    }
    acedSSFree(ss);
    state.counters["entities"] = p.moved.length();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * p.moved.length());
}
BENCHMARK(BM_MoveCommand)->Unit(benchmark::kMillisecond);

}  // namespace
