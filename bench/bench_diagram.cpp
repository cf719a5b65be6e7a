// The system diagram on generated networks: a signal source feeding a
// splitter whose one output runs down a chain of two-port devices (a fifth
// of the devices) and whose other output feeds a binary tree of splitters
// (the rest), every device and cable carrying its data object.
//
// BM_DiagramTree measures the tree walk over the plan, the layout and the
// row adjustment (what every diagram does before it draws) on networks of
// 12,500 to 100,000 devices; the long chain shows that neither the walk nor
// the layout depends on the call stack. BM_DiagramCommand runs the whole
// command ptos, selection included, which also draws every branch, makes
// every diagram cable and inserts and links every diagram block.
#include "bench/benchnet.h"
#include "kor02/diagram/layout.h"
#include "kor02/diagram/systree.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The bare network with a shown length on every cable.
std::unique_ptr<benchnet::Network> makeNetwork(int size) {
    benchnet::NetworkStyle style;
    style.showLength = 1000.0;
    return std::make_unique<benchnet::Network>(size, style);
}

void BM_DiagramTree(benchmark::State& state) {
    if (!benchnet::loadModule(state)) return;
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto network = makeNetwork(size);
        state.ResumeTiming();
        SysDevice* root = nullptr;
        std::vector<SysDevice*> leaves, devices;
        std::vector<SysLink*> links;
        BuildDeviceTree(network->sourceId, root, leaves, devices, links);
        LayoutDeviceTree(root, leaves);
        AdjustDiagramRows(leaves, kSysModeSymmetric, devices);
        state.PauseTiming();
        if (devices.size() != static_cast<size_t>(size)) state.SkipWithError("the tree misses devices");
        FreeDeviceTree(devices, links);
        network.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(size);
    state.counters["devices"] = size;
    state.counters["chain"] = size / 5;
}

void BM_DiagramCommand(benchmark::State& state) {
    if (!benchnet::loadModule(state)) return;
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto network = makeNetwork(size);
        KorLinesInput input({L"C", L"-10,-10", L"10,10", L"", L"0,100000"});
        const KorInputScope scope(input);
        const KorOutputCapture quiet;
        state.ResumeTiming();
        ptos();
        state.PauseTiming();
        network.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(size);
    state.counters["devices"] = size;
}

}  // namespace

BENCHMARK(BM_DiagramTree)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Complexity(benchmark::oN);
BENCHMARK(BM_DiagramCommand)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oN);
