// RepairLinks on the copies of a floor: a grid of four-port devices with a
// cable between every two neighbours, cables from the edge ports outward and
// free cables between, all copied as the host's COPY copies them (the
// copies carrying their sources' ids). Sizes from an eighth of the floor to
// the whole floor of 2,000 devices and 5,000 cables show how the time
// grows; the links counter checks that every link came back among the
// copies.
#include "host/commands/cmdedit.h"
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/linkcmds.h"
#include "kordb/kordb.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Ports lie 100 from a device's centre, so a cable between neighbours is 1000 - 100 - 100 = 800
// long.
constexpr double kSpacing = 1000.0;
constexpr int kColumns = 40;
// Ports in block coordinates: left, right, bottom, top.
const AcGePoint3d kPorts[4] = {{-100, 0, 0}, {100, 0, 0}, {0, -100, 0}, {0, 100, 0}};

// Keeps the source floor and the number of linked ports it was built with. Devices are created
// before cables, because cable() opens the notes of the devices it joins and marks their ports.
struct Floor {
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>(true);
    AcDbObjectIdArray entities;
    int links = 0;

    // rows x kColumns devices and cables up to cables in all.
    Floor(int rows, int cables) {
        // addToModelSpace and OpenDefEntity are given no database, so this one is made the working
        // database before the helpers run.
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        VQDefEntityReactorManager quiet(1);
        const AcDbObjectId block = deviceBlock();
        std::vector<AcDbObjectId> devices;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c) devices.push_back(device(block, AcGePoint3d(c * kSpacing, r * kSpacing, 0)));
        // Devices were pushed row by row, so at(2, 3) is index 2 * 40 + 3 = 83.
        auto at = [&](int r, int c) { return devices[static_cast<size_t>(r * kColumns + c)]; };
        auto portPoint = [&](int r, int c, int p) {
            return AcGePoint2d(c * kSpacing + kPorts[p].x, r * kSpacing + kPorts[p].y);
        };
        // The first three loops draw 39, 40 and 1 cables per row, less the 40 uprights the top row
        // lacks: 80 * rows - 40. With 50 rows that is 3,960, and the last loop adds 1,040 free
        // cables to reach 5,000.
        int drawn = 0;
        for (int r = 0; r < rows && drawn < cables; ++r)
            for (int c = 0; c + 1 < kColumns && drawn < cables; ++c, ++drawn)
                cable({portPoint(r, c, 1), portPoint(r, c + 1, 0)}, at(r, c), 1, at(r, c + 1), 0);
        for (int r = 0; r + 1 < rows && drawn < cables; ++r)
            for (int c = 0; c < kColumns && drawn < cables; ++c, ++drawn)
                cable({portPoint(r, c, 3), portPoint(r + 1, c, 2)}, at(r, c), 3, at(r + 1, c), 2);
        // The left port of column 0 has no neighbour. Its cable runs 300 out and 300 up to an open
        // end, so it adds one link instead of two.
        for (int r = 0; r < rows && drawn < cables; ++r, ++drawn) {
            const AcGePoint2d p = portPoint(r, 0, 0);
            cable({p, AcGePoint2d(p.x - 300, p.y), AcGePoint2d(p.x - 300, p.y + 300)}, at(r, 0), 0, {}, -1);
        }
        // Free cables sit 300 above a device row, clear of ports and other cables. For i = 45 the
        // column is 5 and the row 1, giving (5400, 1300) to (5600, 1300).
        for (int i = 0; drawn < cables; ++i, ++drawn) {
            const double x = (i % kColumns) * kSpacing + 400, y = (i / kColumns % rows) * kSpacing + 300;
            cable({AcGePoint2d(x, y), AcGePoint2d(x + 200, y)}, {}, -1, {}, -1);
        }
    }

    AcDbObjectId deviceBlock() {
        AcDbBlockTable* table = nullptr;
        db->getBlockTable(table, AcDb::kForWrite);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(L"BENCHDEVICE");
        AcDbObjectId id;
        table->add(id, rec);
        table->close();
        for (const AcGePoint3d& p : kPorts) {
            auto* marker = new AcDbPoint(p);
            rec->appendAcDbEntity(marker);
            marker->close();
        }
        rec->close();
        return id;
    }

    // Ports are added in kPorts order, so a port number in cable() indexes both kPorts and
    // m_arrPorts. The offsets are simply added to the position, which holds because the reference
    // is neither rotated nor scaled.
    AcDbObjectId device(AcDbObjectId block, const AcGePoint3d& at) {
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(new AcDbBlockReference(at, block), true);
        CKorNote note;
        note.SetSafeName(id);
        for (const AcGePoint3d& p : kPorts) note.AddPort(AcGePoint3d(at.x + p.x, at.y + p.y, 0));
        note.UpdateXdata();
        entities.append(id);
        return id;
    }

    // Records a link on both sides: the line names its devices and ports, and each port names its
    // cable. A free end passes a null id with port -1.
    void cable(const std::vector<AcGePoint2d>& points, AcDbObjectId from, int fromPort, AcDbObjectId to, int toPort) {
        auto* pline = new AcDbPolyline();
        for (unsigned int i = 0; i < points.size(); ++i) pline->addVertexAt(i, points[i]);
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(pline, true);
        ads_name name;
        acdbGetAdsName(name, id);
        CKorLine line;
        line.InitFromPolyline(name, nullptr);
        line.m_idStartNote = from;
        line.m_nStartPort = fromPort;
        line.m_idEndNote = to;
        line.m_nEndPort = toPort;
        line.UpdateXdata();
        for (const auto& [device, port] : {std::pair{from, fromPort}, std::pair{to, toPort}}) {
            // A free end has no note to open, and -1 must not reach m_arrPorts.
            if (port < 0) continue;
            auto* note = static_cast<CKorNote*>(GUEntity.OpenDefEntity(device, 2));
            note->m_arrPorts[port]->m_bLinked = 1;
            note->m_arrPorts[port]->m_idCable = id;
            note->CloseDefEntity();
            ++links;
        }
        entities.append(id);
    }
};

// Counts linked ports, not cables, so a cable between two devices gives 2, the same measure as
// Floor::links. Cables and ids without a data object add nothing.
int countLinks(const AcDbObjectIdArray& ids) {
    int links = 0;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        if (object->IsKindOf(&CKorNote::classCKorNote))
            for (const CKorPort* port : static_cast<CKorNote*>(object)->m_arrPorts) links += port->m_bLinked;
        object->CloseDefEntity();
    }
    return links;
}

// range(0): rows of 40 devices; the cables grow with them, 5,000 for 50 rows.
void BM_RepairCopiedFloor(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Floor floor(rows, rows * 100);
    int links = 0;
    for (auto _ : state) {
        state.PauseTiming();
        korcmd::CopyResult made;
        {
            // The inner scope ends this manager before RepairLinks runs; the erase below has its
            // own.
            VQDefEntityReactorManager quiet(1);
            // The shift is twice the floor's height, 100,000 for 50 rows, so the copies land clear
            // of the originals.
            korcmd::copyEntities(floor.db.get(), floor.entities,
                                 AcGeMatrix3d::translation(AcGeVector3d(0, rows * kSpacing * 2, 0)), made);
        }
        state.ResumeTiming();
        RepairLinks(made.copies);
        state.PauseTiming();
        links = countLinks(made.copies);
        {
            VQDefEntityReactorManager quiet(1);
            // Erasing the copies lets the next iteration start from the source floor alone.
            korcmd::eraseEntities(made.copies);
        }
        state.ResumeTiming();
    }
    state.counters["devices"] = rows * kColumns;
    state.counters["cables"] = rows * 100;
    state.counters["links"] = links;
    // For 50 rows this is 2 * 3,910 + 50 = 7,870; the two counters are reported side by side, and
    // a difference does not stop the run.
    state.counters["expected"] = floor.links;
}

}  // namespace

BENCHMARK(BM_RepairCopiedFloor)->Arg(6)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
