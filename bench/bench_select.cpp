// Window, crossing and point selection on a large floor plan: a grid of
// 200 x 200 rooms, each with four wall lines and a device circle, 200,000
// entities in all. The goal is well under 50 us for a window holding a few
// entities, through acedSSGet as the plug-in calls it (spatial index,
// filter, drawing order, the set made and freed).
#include "bench/benchplan.h"
#include "host/ed/aced.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRooms = 200;          // per side
constexpr double kRoom = 5000.0;     // room size, drawing units
constexpr double kDevice = 300.0;    // circle radius

// The plan is built once and stays the working database for every run.
AcDbDatabase* plan() {
    static std::unique_ptr<AcDbDatabase> db = [] {
        auto d = std::make_unique<AcDbDatabase>(true);
        acdbHostApplicationServices()->setWorkingDatabase(d.get());
        benchplan::drawRoomGrid(d.get(), kRooms, kRoom, AcGeVector3d(kRoom / 2, kRoom / 2, 0), kDevice);
        return d;
    }();
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    return db.get();
}

// A window over one room in the middle of the plan: its four walls and its device.
void roomWindow(double p1[3], double p2[3], double margin) {
    const double x = 100 * kRoom, y = 100 * kRoom;
    p1[0] = x + margin, p1[1] = y + margin, p1[2] = 0;
    p2[0] = x + kRoom - margin, p2[1] = y + kRoom - margin, p2[2] = 0;
}

void select(benchmark::State& state, const wchar_t* mode, double margin, long expected) {
    plan();
    double p1[3], p2[3];
    roomWindow(p1, p2, margin);
    long found = 0;
    for (auto _ : state) {
        ads_name ss;
        if (acedSSGet(mode, p1, p2, nullptr, ss) == RTNORM) {
            acedSSLength(ss, &found);
            acedSSFree(ss);
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != expected) state.SkipWithError("unexpected selection size");
    state.counters["selected"] = static_cast<double>(found);
}

// Window holding one room's five entities.
void BM_WindowFew(benchmark::State& state) { select(state, L"W", 0.0, 5); }
// Crossing through the room's inside: only the device lies in it, the walls
// are touched by none of its edges.
void BM_CrossingFew(benchmark::State& state) { select(state, L"C", 100.0, 1); }
// Crossing slightly larger than the room: its five entities, three walls
// of each side neighbour and two of each corner neighbour.
void BM_CrossingNeighbours(benchmark::State& state) { select(state, L"C", -60.0, 25); }

// Window over 10 x 10 rooms: 500 entities.
void BM_WindowHundredRooms(benchmark::State& state) {
    plan();
    const double p1[3] = {50 * kRoom, 50 * kRoom, 0}, p2[3] = {60 * kRoom, 60 * kRoom, 0};
    long found = 0;
    for (auto _ : state) {
        ads_name ss;
        if (acedSSGet(L"W", p1, p2, nullptr, ss) == RTNORM) {
            acedSSLength(ss, &found);
            acedSSFree(ss);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["selected"] = static_cast<double>(found);
}

// A single point picking the nearest entity under the pick box.
void BM_PickPoint(benchmark::State& state) {
    plan();
    const double p[3] = {100 * kRoom + kRoom / 2 + kDevice, 100 * kRoom + kRoom / 2, 0};
    for (auto _ : state) {
        ads_name ss;
        if (acedSSGet(nullptr, p, nullptr, nullptr, ss) == RTNORM) acedSSFree(ss);
    }
}

BENCHMARK(BM_WindowFew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingFew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingNeighbours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowHundredRooms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
