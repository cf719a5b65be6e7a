// Exporting a large floor plan as a picture: the generated plan of square
// rooms (four wall lines and a device circle each) at 200,000 and 400,000
// entities, exported to a 1024 x 768 PNG, PDF and SVG. Reports the time of
// one export and its memory: the resident peak of the process during the
// export, the memory the process held before it (the drawing and the
// program) and what the export added. The picture's own memory is 3 MB (PNG
// pixels); a streamed PDF or SVG needs no more than its write buffers.
#include "bench/benchmem.h"
#include "bench/benchplan.h"
#include "host/render/render.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kRoom = 5000.0;
constexpr double kDevice = 300.0;

// One plan at a time: a larger one replaces the smaller, so that the peak
// of an export holds one drawing only.
struct Plan {
    int rooms = 0;
    std::unique_ptr<AcDbDatabase> db;
    fs::path dir;
    ~Plan() {
        db.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

Plan& plan(int rooms) {
    static Plan p;
    if (p.dir.empty()) {
        p.dir = fs::temp_directory_path() / ("kor_bench_render_" + std::to_string(::getpid()));
        fs::create_directories(p.dir);
    }
    if (p.rooms != rooms) {
        p.db.reset();
        p.db = std::make_unique<AcDbDatabase>(true);
        benchplan::drawRoomGrid(p.db.get(), rooms, kRoom, AcGeVector3d(kRoom / 2, kRoom / 2, 0), kDevice);
        p.rooms = rooms;
    }
    return p;
}

// state.range(0): rooms per side (200 gives 200,000 entities, 283 about 400,000).
void exportPlan(benchmark::State& state, const char* extension) {
    const int rooms = static_cast<int>(state.range(0));
    Plan& p = plan(rooms);
    const fs::path out = p.dir / (std::string("plan") + extension);
    const KorRenderOptions options;
    // Freed memory goes back first, so that what the export adds is measured.
    malloc_trim(0);
    const double before = benchmem::currentRssMb();
    benchmem::resetPeakRss();
    for (auto _ : state) {
        if (korExportDrawing(p.db.get(), out, options) != Acad::eOk) {
            state.SkipWithError("export failed");
            return;
        }
    }
    const double peak = benchmem::peakRssMb();
    state.counters["entities"] = 5.0 * rooms * rooms;
    state.counters["peak_rss_MB"] = peak;
    state.counters["drawing_MB"] = before;
    state.counters["export_MB"] = peak - before;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(out)) / (1024.0 * 1024.0);
}

void BM_ExportPng(benchmark::State& state) { exportPlan(state, ".png"); }
void BM_ExportPdf(benchmark::State& state) { exportPlan(state, ".pdf"); }
void BM_ExportSvg(benchmark::State& state) { exportPlan(state, ".svg"); }

// The sizes run one after the other, each through the three formats.
void sizes(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(2); }
BENCHMARK(BM_ExportPng)->Arg(200)->Apply(sizes);
BENCHMARK(BM_ExportPdf)->Arg(200)->Apply(sizes);
BENCHMARK(BM_ExportSvg)->Arg(200)->Apply(sizes);
BENCHMARK(BM_ExportPng)->Arg(283)->Apply(sizes);
BENCHMARK(BM_ExportPdf)->Arg(283)->Apply(sizes);
BENCHMARK(BM_ExportSvg)->Arg(283)->Apply(sizes);

}  // namespace
