// Placing a device into floor plans of about a thousand and of 200,000
// entities (rooms of four walls and a fixture circle each): the block
// insertion with its attributes, the fresh device record with its ports,
// the crossing selection of cable candidates and the typing of the device.
// The time per placement must not grow with the plan, as the selections go
// through the drawing's spatial index.
#include "bench/benchplan.h"
#include "kor02/model/korclasses.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/devices.h"
#include "kordb/kordb.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr double kRoom = 5000.0;

AcDbDatabase* plan(int rooms) {
    static std::map<int, std::unique_ptr<AcDbDatabase>> plans;
    static const bool ready = [] {
        // The block library built beside the benchmark.
        const auto library = std::filesystem::canonical("/proc/self/exe").parent_path() / "library";
        setenv("KOR_LIBRARY_DIR", library.c_str(), 1);
        KorRegisterDataClasses();
        return true;
    }();
    (void)ready;
    auto& db = plans[rooms];
    if (!db) {
        db = std::make_unique<AcDbDatabase>(true);
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        GUEntity.WatchDatabase(db.get());
        benchplan::drawRoomGrid(db.get(), rooms, kRoom, AcGeVector3d(1000, 1000, 0), 300.0);
        LoadBlockLibrary();
    }
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    return db.get();
}

void BM_PlaceDevice(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    plan(rooms);
    int placed = 0;
    for (auto _ : state) {
        // Each device in the middle of a room near the plan's centre.
        const int k = placed % 100;
        const double x = (rooms / 2 - 5 + k % 10) * kRoom + kRoom / 2, y = (rooms / 2 - 5 + k / 10) * kRoom + kRoom / 2;
        ads_name device = {0, 0};
        if (!InsertDeviceBlock(CString(L"二功分器"), AcGePoint3d(x, y, 0), 0.0, 1.0, device)) {
            state.SkipWithError("the device was not placed");
            break;
        }
        SetDeviceType(2, 8, device);
        ++placed;
    }
    state.counters["entities"] = static_cast<double>(rooms) * rooms * 5;
}

BENCHMARK(BM_PlaceDevice)->Arg(15)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
