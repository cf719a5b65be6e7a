// Generated signal networks for the benchmarks of the plug-in's walks: a
// signal source feeding a splitter whose one output runs down a chain of
// two-port devices (a fifth of the devices) and whose other output feeds a
// binary tree of splitters (the rest). Every device and cable carries its
// data object. Also the loading of the module built beside the benchmark.
#pragma once

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/ed/aced.h"
#include "host/ed/edmodule.h"
#include "kor01/arxtools.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchnet {

inline constexpr double kSpacing = 2000.0;

struct PortSpec {
    AcGePoint3d offset;
    const wchar_t* name;
};

// What the walk under measure reads beyond the bare network.
struct NetworkStyle {
    // An attribute definition beside every port marker of the blocks.
    bool portAttributes = false;
    // The source on the layer "信号源" with a 33 level at its port, and a
    // data value on every device, as the signal walk expects.
    bool signalData = false;
    // Cables without a label placement rule (label mode 2).
    bool noLabelRule = false;
    // The cables' fixed and shown lengths; 0 leaves one unset.
    double fixLength = 0.0;
    double showLength = 0.0;
};

// A box block with a point marker (and optionally an attribute definition) per port.
inline AcDbObjectId defineBlock(AcDbDatabase* db, const wchar_t* name, const std::vector<PortSpec>& ports,
                                bool attributes) {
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
        if (!attributes) continue;
        auto* def = new AcDbAttributeDefinition(AcGePoint3d(p.offset.x * 0.5, p.offset.y * 0.5, 0), L"", p.name, p.name);
        def->setHeight(50.0);
        rec->appendAcDbEntity(def);
        def->close();
    }
    rec->close();
    return id;
}

// The network of `size` devices in a fresh working database; the source sits at the origin.
class Network {
public:
    Network(int size, const NetworkStyle& style) : m_style(style) {
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        GUEntity.WatchDatabase(db.get());
        const std::vector<PortSpec> centre = {{{0, 0, 0}, L"OO"}};
        const std::vector<PortSpec> two = {{{-300, 0, 0}, L"L0"}, {{300, 0, 0}, L"R0"}};
        const std::vector<PortSpec> three = {{{-300, 0, 0}, L"L0"}, {{300, 100, 0}, L"R0"}, {{300, -100, 0}, L"R1"}};
        const AcDbObjectId sourceBlock = defineBlock(db.get(), L"SOURCE", centre, style.portAttributes);
        const AcDbObjectId twoBlock = defineBlock(db.get(), L"TWOPORT", two, style.portAttributes);
        const AcDbObjectId threeBlock = defineBlock(db.get(), L"SPLITTER", three, style.portAttributes);
        const wchar_t* sourceLayer = L"0";
        if (style.signalData) {
            sourceLayer = L"信号源";
            GUARXTOOLS.addNewLayer(sourceLayer);
        }

        const int chain = size / 5;
        const int tree = size - 2 - chain;
        sourceId = addDevice(sourceBlock, centre, {0, 0, 0}, 0, 0, sourceLayer);
        const AcDbObjectId top = addDevice(threeBlock, three, {kSpacing, 0, 0}, 2, 8, L"0");
        link(sourceId, 0, top, 0);
        AcDbObjectId previous = top;
        for (int i = 0; i < chain; ++i) {
            const AcDbObjectId d = addDevice(twoBlock, two, {(i + 2) * kSpacing, kSpacing, 0}, 8, 10000, L"0");
            link(previous, 1, d, 0);
            previous = d;
        }
        std::vector<AcDbObjectId> nodes;
        for (int j = 0; j < tree; ++j) {
            const AcGePoint3d at((j % 500) * kSpacing, -kSpacing * (1 + j / 500), 0);
            nodes.push_back(addDevice(threeBlock, three, at, 2, 8, L"0"));
            if (j == 0) link(top, 2, nodes[0], 0);
            else link(nodes[static_cast<size_t>((j - 1) / 2)], 1 + (j - 1) % 2, nodes.back(), 0);
        }
    }
    ~Network() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
    AcDbObjectId sourceId;
    std::vector<AcDbObjectId> devices;

private:
    AcDbObjectId addDevice(AcDbObjectId block, const std::vector<PortSpec>& ports, const AcGePoint3d& at, int kind,
                           int subKind, const wchar_t* layer) {
        auto* ref = new AcDbBlockReference(at, block);
        if (m_style.signalData) ref->setLayer(layer);
        const AcDbObjectId id = GUARXTOOLS.addToModelSpace(ref, true);
        CKorNote note;
        note.SetSafeName(id);
        note.SetInsertPt(at);
        note.m_nKind = kind;
        note.m_nSubKind = subKind;
        if (m_style.signalData) note.m_nDbValue = 1;
        for (const PortSpec& p : ports) {
            CKorPort* port = note.AddPort(at + p.offset.asVector());
            port->m_strName = p.name;
            if (m_style.signalData && kind == 0) port->AddLevel(0, 33.0);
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
        if (m_style.fixLength > 0) line.m_dFixLength = m_style.fixLength;
        if (m_style.showLength > 0) line.m_dShowLength = m_style.showLength;
        if (m_style.noLabelRule) line.m_nLabelMode = 2;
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

    NetworkStyle m_style;
    std::map<AcDbObjectId, std::vector<PortSpec>> m_ports;
};

// Loads the module built beside the benchmark once; false, and the run
// marked as failed, when it does not load.
inline bool loadModule(benchmark::State& state) {
    static const bool loaded = [] {
        const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::wstring error;
        return korLoadModule((here / "libKor02.so").string(), &error);
    }();
    if (!loaded) state.SkipWithError("libKor02.so does not load");
    return loaded;
}

}  // namespace benchnet
