// cgsm on generated networks: a signal source feeding a splitter whose one
// output runs down a chain of two-port devices (a fifth of the devices) and
// whose other output feeds a binary tree of splitters (the rest). Every
// device and cable carries its data object; the whole command runs, the
// selection of the source included. Sizes from 12,500 to 100,000 devices
// show how the time grows; the chain of 20,000 at the largest size shows
// that the walk's depth does not use the call stack.
//
// BM_CgsmWalk gives the cables a label mode without a placement rule, so
// that the walk and the device work are measured without the cable label
// layout; BM_CgsmWithLabels lays out and groups every cable label as a
// new drawing's first cgsm does, on smaller networks.
#include "bench/benchnet.h"
#include "kor02/placement/cgsm.h"
#include "kor02/shell/korcommands.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr double kCableLength = 1000.0;

void runCgsm(const AcGePoint3d& at) {
    const std::wstring lo = std::to_wstring(at.x - 10) + L"," + std::to_wstring(at.y - 10);
    const std::wstring hi = std::to_wstring(at.x + 10) + L"," + std::to_wstring(at.y + 10);
    KorLinesInput input({L"C", lo, hi, L""});
    const KorInputScope scope(input);
    const KorOutputCapture quiet;
    cgsm();
}

void runBenchmark(benchmark::State& state, bool labels) {
    if (!benchnet::loadModule(state)) return;
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        benchnet::NetworkStyle style;
        style.portAttributes = true;
        style.signalData = true;
        style.noLabelRule = !labels;
        style.fixLength = kCableLength;
        auto network = std::make_unique<benchnet::Network>(size, style);
        state.ResumeTiming();
        runCgsm(AcGePoint3d(0, 0, 0));
        state.PauseTiming();
        if (CountVisitedDevices() != static_cast<size_t>(size)) {
            state.SkipWithError("the walk did not reach every device");
        }
        network.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(size);
    state.counters["devices"] = size;
    state.counters["chain"] = size / 5;
}

void BM_CgsmWalk(benchmark::State& state) { runBenchmark(state, false); }
void BM_CgsmWithLabels(benchmark::State& state) { runBenchmark(state, true); }

}  // namespace

BENCHMARK(BM_CgsmWalk)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CgsmWithLabels)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oN);
