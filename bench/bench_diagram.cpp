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
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kor02/diagram/layout.h"
#include "kor02/diagram/systree.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/settings/designoptions.h"
#include "kor02/shell/korcommands.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSpacing = 2000.0;

struct PortSpec {
    AcGePoint3d offset;
    const wchar_t* name;
};

// A box block with a point marker per port.
AcDbObjectId defineBlock(AcDbDatabase* db, const wchar_t* name, const std::vector<PortSpec>& ports) {
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForWrite);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    table->add(id, rec);
    table->close();
    auto* box = new AcDbPolyline();
    const AcGePoint2d corners[] = {{-300, -200}, {300, -200}, {300, 200}, {-300, 200}};
    for (unsigned int i = 0; i < 4; ++i) box->addVertexAt(i, corners[i]);
    box->setClosed(true);
    rec->appendAcDbEntity(box);
    box->close();
    for (const PortSpec& p : ports) {
        auto* marker = new AcDbPoint(p.offset);
        rec->appendAcDbEntity(marker);
        marker->close();
    }
    rec->close();
    return id;
}

struct Network {
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
    AcDbObjectId sourceId;
    int size;

    explicit Network(int devices) : size(devices) {
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        GUEntity.WatchDatabase(db.get());
        const std::vector<PortSpec> centre = {{{0, 0, 0}, L"OO"}};
        const std::vector<PortSpec> two = {{{-300, 0, 0}, L"L0"}, {{300, 0, 0}, L"R0"}};
        const std::vector<PortSpec> three = {{{-300, 0, 0}, L"L0"}, {{300, 100, 0}, L"R0"}, {{300, -100, 0}, L"R1"}};
        const AcDbObjectId sourceBlock = defineBlock(db.get(), L"SOURCE", centre);
        const AcDbObjectId twoBlock = defineBlock(db.get(), L"TWOPORT", two);
        const AcDbObjectId threeBlock = defineBlock(db.get(), L"SPLITTER", three);

        const int chain = size / 5;
        const int tree = size - 2 - chain;
        sourceId = addDevice(sourceBlock, centre, {0, 0, 0}, 0, 0);
        const AcDbObjectId top = addDevice(threeBlock, three, {kSpacing, 0, 0}, 2, 8);
        link(sourceId, 0, top, 0);
        AcDbObjectId previous = top;
        for (int i = 0; i < chain; ++i) {
            const AcDbObjectId d = addDevice(twoBlock, two, {(i + 2) * kSpacing, kSpacing, 0}, 8, 10000);
            link(previous, 1, d, 0);
            previous = d;
        }
        std::vector<AcDbObjectId> nodes;
        for (int j = 0; j < tree; ++j) {
            const AcGePoint3d at((j % 500) * kSpacing, -kSpacing * (1 + j / 500), 0);
            nodes.push_back(addDevice(threeBlock, three, at, 2, 8));
            if (j == 0) link(top, 2, nodes[0], 0);
            else link(nodes[static_cast<size_t>((j - 1) / 2)], 1 + (j - 1) % 2, nodes.back(), 0);
        }
    }
    ~Network() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    AcDbObjectId addDevice(AcDbObjectId block, const std::vector<PortSpec>& ports, const AcGePoint3d& at, int kind,
                           int subKind) {
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(new AcDbBlockReference(at, block), true);
        CKorNote note;
        note.SetSafeName(id);
        note.SetInsertPt(at);
        note.m_nKind = kind;
        note.m_nSubKind = subKind;
        for (const PortSpec& p : ports) note.AddPort(at + p.offset.asVector())->m_strName = p.name;
        note.UpdateXdata();
        m_ports[id] = ports;
        return id;
    }

    // A straight cable from one device's port to another's, linked both ways.
    void link(AcDbObjectId from, int fromPort, AcDbObjectId to, int toPort) {
        const AcGePoint3d a = portAt(from, fromPort), b = portAt(to, toPort);
        auto* pline = new AcDbPolyline(2);
        pline->addVertexAt(0, AcGePoint2d(a.x, a.y));
        pline->addVertexAt(1, AcGePoint2d(b.x, b.y));
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(pline, true);
        CKorLine line;
        ads_name name;
        acdbGetAdsName(name, id);
        line.InitFromPolyline(name, nullptr);
        line.m_idStartNote = from;
        line.m_nStartPort = fromPort;
        line.m_idEndNote = to;
        line.m_nEndPort = toPort;
        line.m_dShowLength = 1000.0;
        line.UpdateXdata();
        attach(from, fromPort, id);
        attach(to, toPort, id);
    }

    AcGePoint3d portAt(AcDbObjectId device, int port) {
        AcDbObjectPointer<AcDbBlockReference> ref(device, AcDb::kForRead);
        return ref->position() + m_ports[device][static_cast<size_t>(port)].offset.asVector();
    }

    static void attach(AcDbObjectId device, int port, AcDbObjectId cable) {
        VQDefEntity* object = GUEntity.OpenDefEntity(device, 2);
        auto* note = static_cast<CKorNote*>(object);
        note->m_arrPorts[port]->m_bLinked = 1;
        note->m_arrPorts[port]->m_idCable = cable;
        object->CloseDefEntity();
    }

    std::map<AcDbObjectId, std::vector<PortSpec>> m_ports;
};

bool loadModule() {
    static bool loaded = [] {
        const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::wstring error;
        return korLoadModule((here / "libKor02.so").string(), &error);
    }();
    return loaded;
}

void BM_DiagramTree(benchmark::State& state) {
    if (!loadModule()) {
        state.SkipWithError("libKor02.so does not load");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<Network>(size);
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
    if (!loadModule()) {
        state.SkipWithError("libKor02.so does not load");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<Network>(size);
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
