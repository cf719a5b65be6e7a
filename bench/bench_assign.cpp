// The connection assignment search on a device with 10 point markers and 6
// cable ends around it: the pruned search against the exhaustive
// enumeration of all 151,200 maps, both giving the same map. The counters
// give the maps reached and the clones moved; the goal is at least 100
// times fewer evaluations and 20 times less time than the enumeration.
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "kor01/arxtools.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/assign.h"
#include "kor02/placement/cableend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Scene {
    std::unique_ptr<AcDbDatabase> db;
    CableEndArray ends;
    PointMarkerArray markers;
    DeviceOutlinePieces outline;
    PortArray ports;
};

// Built once: the device box, its markers (and ports at the same places)
// and six cables reaching it from every side.
Scene& scene() {
    static Scene s = [] {
        Scene r;
        r.db = std::make_unique<AcDbDatabase>(true);
        acdbHostApplicationServices()->setWorkingDatabase(r.db.get());
        auto* box = new AcDbPolyline;
        const AcGePoint2d corners[4] = {{-500, -300}, {500, -300}, {500, 300}, {-500, 300}};
        for (unsigned int i = 0; i < 4; ++i) box->addVertexAt(i, corners[i]);
        box->setClosed(true);
        r.outline.append(box);
        const AcGePoint2d at[10] = {{-500, 100}, {-500, -100}, {500, 100},  {500, -100}, {-300, 300},
                                    {0, 300},    {300, 300},   {-300, -300}, {0, -300},   {300, -300}};
        for (const AcGePoint2d& p : at) {
            r.markers.append(new AcDbPoint(AcGePoint3d(p.x, p.y, 0)));
            auto* port = new CKorPort;
            port->m_ptPos = AcGePoint3d(p.x, p.y, 0);
            r.ports.append(port);
        }
        const std::vector<std::vector<AcGePoint2d>> cables = {
            {{-2000, 100}, {-550, 100}},
            {{-2000, -900}, {-1000, -900}, {-1000, -100}, {-550, -100}},
            {{2000, 100}, {550, 100}},
            {{-300, 2000}, {-300, 350}},
            {{2000, 1200}, {0, 1200}, {0, 350}},
            {{300, -2000}, {300, -350}},
        };
        for (const auto& c : cables) {
            AcGePoint3dArray pts;
            for (const auto& p : c) pts.append(AcGePoint3d(p.x, p.y, 0));
            auto* end = new CCableEnd;
            end->m_idLine = GUARXTOOLS.MakePolyline(pts);
            end->m_nVertex = static_cast<int>(c.size()) - 1;
            r.ends.append(end);
        }
        return r;
    }();
    acdbHostApplicationServices()->setWorkingDatabase(s.db.get());
    return s;
}

using Finder = int (*)(const CableEndArray&, const PointMarkerArray&, const DeviceOutlinePieces&, AcDbIntArray&,
                       AssignmentSearchStats*);
using PortFinder = int (*)(const CableEndArray&, const PortArray&, const DeviceOutlinePieces&, AcDbIntArray&,
                           AssignmentSearchStats*);

// The map both searches must give.
const AcDbIntArray& reference() {
    static AcDbIntArray best = [] {
        AcDbIntArray b;
        Scene& s = scene();
        FindMarkerAssignmentExhaustive(s.ends, s.markers, s.outline, b, nullptr);
        return b;
    }();
    return best;
}

void report(benchmark::State& state, const AssignmentSearchStats& stats, const AcDbIntArray& best,
            const AcDbIntArray& expected) {
    if (!(best == expected)) state.SkipWithError("the searches chose different maps");
    state.counters["maps"] = static_cast<double>(stats.maps);
    state.counters["pairMoves"] = static_cast<double>(stats.pairMoves);
    state.counters["crossTests"] = static_cast<double>(stats.crossTests);
}

// Runs one search over the scene's ends and the targets, then reports its
// work and whether it chose the expected map.
template <typename Targets, typename Find>
void measure(benchmark::State& state, const Targets& targets, Find find, const AcDbIntArray& expected) {
    Scene& s = scene();
    AssignmentSearchStats stats;
    AcDbIntArray best;
    for (auto _ : state) {
        stats = {};
        best.removeAll();
        benchmark::DoNotOptimize(find(s.ends, targets, s.outline, best, &stats));
    }
    report(state, stats, best, expected);
}

void markers(benchmark::State& state, Finder find) { measure(state, scene().markers, find, reference()); }

void ports(benchmark::State& state, PortFinder find) {
    Scene& s = scene();
    static AcDbIntArray expected = [&] {
        AcDbIntArray b;
        FindPortAssignmentExhaustive(s.ends, s.ports, s.outline, b, nullptr);
        return b;
    }();
    measure(state, s.ports, find, expected);
}

void BM_MarkersPruned(benchmark::State& state) { markers(state, FindMarkerAssignment); }
void BM_MarkersExhaustive(benchmark::State& state) { markers(state, FindMarkerAssignmentExhaustive); }
void BM_PortsPruned(benchmark::State& state) { ports(state, FindPortAssignment); }
void BM_PortsExhaustive(benchmark::State& state) { ports(state, FindPortAssignmentExhaustive); }

BENCHMARK(BM_MarkersPruned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkersExhaustive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PortsPruned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortsExhaustive)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
