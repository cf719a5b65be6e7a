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
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/ed/aced.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/cgsm.h"
#include "kor02/shell/korcommands.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSpacing = 2000.0;
constexpr double kCableLength = 1000.0;

struct PortSpec {
    AcGePoint3d offset;
    const wchar_t* name;
};

// A box block with a point marker and an attribute definition per port.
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
        auto* def = new AcDbAttributeDefinition(AcGePoint3d(p.offset.x * 0.5, p.offset.y * 0.5, 0), L"", p.name, p.name);
        def->setHeight(50.0);
        rec->appendAcDbEntity(def);
        def->close();
    }
    rec->close();
    return id;
}

struct Network {
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
    std::vector<AcDbObjectId> devices;
    AcGePoint3d source;

    Network(int size, bool labels) : m_labels(labels) {
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        GUEntity.WatchDatabase(db.get());
        const std::vector<PortSpec> centre = {{{0, 0, 0}, L"OO"}};
        const std::vector<PortSpec> two = {{{-300, 0, 0}, L"L0"}, {{300, 0, 0}, L"R0"}};
        const std::vector<PortSpec> three = {{{-300, 0, 0}, L"L0"}, {{300, 100, 0}, L"R0"}, {{300, -100, 0}, L"R1"}};
        const AcDbObjectId sourceBlock = defineBlock(db.get(), L"SOURCE", centre);
        const AcDbObjectId twoBlock = defineBlock(db.get(), L"TWOPORT", two);
        const AcDbObjectId threeBlock = defineBlock(db.get(), L"SPLITTER", three);
        GUARXTOOLS.addNewLayer(L"信号源");

        const int chain = size / 5;
        const int tree = size - 2 - chain;
        const AcDbObjectId src = addDevice(sourceBlock, centre, {0, 0, 0}, 0, 0, L"信号源");
        const AcDbObjectId top = addDevice(threeBlock, three, {kSpacing, 0, 0}, 2, 8, L"0");
        link(src, 0, top, 0);
        AcDbObjectId previous = top;
        int previousPort = 1;
        for (int i = 0; i < chain; ++i) {
            const AcDbObjectId d = addDevice(twoBlock, two, {(i + 2) * kSpacing, kSpacing, 0}, 8, 10000, L"0");
            link(previous, previousPort, d, 0);
            previous = d;
            previousPort = 1;
        }
        std::vector<AcDbObjectId> nodes;
        for (int j = 0; j < tree; ++j) {
            const AcGePoint3d at((j % 500) * kSpacing, -kSpacing * (1 + j / 500), 0);
            nodes.push_back(addDevice(threeBlock, three, at, 2, 8, L"0"));
            if (j == 0) link(top, 2, nodes[0], 0);
            else link(nodes[static_cast<size_t>((j - 1) / 2)], 1 + (j - 1) % 2, nodes.back(), 0);
        }
        source = AcGePoint3d(0, 0, 0);
    }

    AcDbObjectId addDevice(AcDbObjectId block, const std::vector<PortSpec>& ports, const AcGePoint3d& at, int kind,
                           int subKind, const wchar_t* layer) {
        auto* ref = new AcDbBlockReference(at, block);
        ref->setLayer(layer);
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(ref, true);
        CKorNote note;
        note.SetSafeName(id);
        note.SetInsertPt(at);
        note.m_nKind = kind;
        note.m_nSubKind = subKind;
        note.m_nDbValue = 1;
        for (const PortSpec& p : ports) {
            CKorPort* port = note.AddPort(at + p.offset.asVector());
            port->m_strName = p.name;
            if (kind == 0) port->AddLevel(0, 33.0);
        }
        note.UpdateXdata();
        devices.push_back(id);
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
        line.m_dFixLength = kCableLength;
        if (!m_labels) line.m_nLabelMode = 2;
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

    bool m_labels;
    std::map<AcDbObjectId, std::vector<PortSpec>> m_ports;
};

void runCgsm(const AcGePoint3d& at) {
    const std::wstring lo = std::to_wstring(at.x - 10) + L"," + std::to_wstring(at.y - 10);
    const std::wstring hi = std::to_wstring(at.x + 10) + L"," + std::to_wstring(at.y + 10);
    KorLinesInput input({L"C", lo, hi, L""});
    const KorInputScope scope(input);
    const KorOutputCapture quiet;
    cgsm();
}

bool loadModule() {
    static bool loaded = [] {
        const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::wstring error;
        return korLoadModule((here / "libKor02.so").string(), &error);
    }();
    return loaded;
}

void runBenchmark(benchmark::State& state, bool labels) {
    if (!loadModule()) {
        state.SkipWithError("libKor02.so does not load");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<Network>(size, labels);
        state.ResumeTiming();
        runCgsm(network->source);
        state.PauseTiming();
        if (CountVisitedDevices() != static_cast<size_t>(size)) {
            state.SkipWithError("the walk did not reach every device");
        }
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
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
