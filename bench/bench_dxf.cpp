// DXF load and save of a large floor plan: a grid of rooms, each with walls
// (LWPOLYLINE with a bulge), lines, a column, a door swing, a room name
// (TEXT), a note (MTEXT) and an antenna (INSERT with two ATTRIBs), every
// entity with extended data; about 320,000 entities and 100 MB of DXF.
// Reports read and write throughput and the peak memory of each (the
// resident peak of the process while it reads or writes, file included),
// and the throughput of korcad loading and saving the drawing as a whole
// process (start, module load, reading, the drawing's indexes, saving,
// exit); with KOR_BENCH_EZDXF=1 also that of ezdxf's readfile and saveas
// on the same file, for comparison.
//
// KOR_BENCH_DXF_ROOMS overrides the number of rooms (for profiling runs on
// a smaller drawing); KOR_BENCH_DXF_FILE names where the drawing is written
// and left (for profiling korcad on it), instead of a folder removed at exit.
#include "bench/benchmem.h"
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/dbtables.h"
#include "host/dxf/dxffile.h"
#include "tests/support/korspawn.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using benchmem::peakRssMb;
using benchmem::resetPeakRss;

class Text {
public:
    void group(int code, std::string_view value) {
        char buf[8];
        const auto r = std::to_chars(buf, buf + sizeof buf, code);
        const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
        if (n < 3) m_s.append(3 - n, ' ');
        m_s.append(buf, n);
        m_s += '\n';
        m_s.append(value);
        m_s += '\n';
    }
    void real(int code, double v) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        group(code, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    void integer(int code, long v) { group(code, std::to_string(v)); }
    void point(int code, double x, double y) {
        real(code, x);
        real(code + 10, y);
        real(code + 20, 0.0);
    }
    std::string& str() { return m_s; }

private:
    std::string m_s;
};

std::string hex(std::uint64_t v) {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string s(buf, r.ptr);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The drawing without entities: tables with the layers, the application and
// the antenna block with its attribute definitions, written by the host.
std::string skeleton() {
    AcDbDatabase db(true);
    for (const wchar_t* name : {L"WALL", L"DOOR", L"TEXT", L"EQUIP"}) {
        auto* layer = new AcDbLayerTableRecord();
        layer->setName(name);
        AcDbLayerTable* layers = nullptr;
        db.getLayerTable(layers, AcDb::kForWrite);
        layers->add(layer);
        layer->close();
        layers->close();
    }
    auto* app = new AcDbRegAppTableRecord();
    app->setName(L"KORBENCH");
    AcDbRegAppTable* apps = nullptr;
    db.getRegAppTable(apps, AcDb::kForWrite);
    apps->add(app);
    app->close();
    apps->close();

    auto* block = new AcDbBlockTableRecord();
    block->setName(L"ANT");
    AcDbBlockTable* blocks = nullptr;
    db.getBlockTable(blocks, AcDb::kForWrite);
    blocks->add(block);
    blocks->close();
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 150.0);
    block->appendAcDbEntity(circle);
    circle->close();
    for (const wchar_t* tag : {L"ID", L"TYPE"}) {
        auto* def = new AcDbAttributeDefinition(AcGePoint3d(200, 0, 0), L"", tag, tag);
        def->setHeight(100.0);
        block->appendAcDbEntity(def);
        def->close();
    }
    block->close();

    std::string text;
    KorDxfReport report;
    korWriteDxfToString(&db, text, &report);
    return text;
}

// Generates the floor plan file; returns its size.
std::size_t generate(const fs::path& path, int rooms) {
    std::string base = skeleton();
    AcDbDatabase probe(false);
    KorDxfReport report;
    korReadDxfFromMemory(&probe, base, &report);
    const std::string model = probe.modelSpaceId().handle().toHex();
    std::uint64_t handle = probe.handseed().value() + 0x100;

    // Each room takes 11 handles (8 entities, 2 attributes, 1 SEQEND): the
    // handle seed is set above them before the header is written.
    const std::string seedKey = "$HANDSEED\n  5\n";
    const std::size_t seedAt = base.find(seedKey) + seedKey.size();
    base.replace(seedAt, base.find('\n', seedAt) - seedAt, hex(handle + 11u * static_cast<std::uint64_t>(rooms)));
    const std::string marker = "  0\nSECTION\n  2\nENTITIES\n";
    const std::size_t at = base.find(marker) + marker.size();
    std::ofstream out(path, std::ios::binary);
    out.write(base.data(), static_cast<std::streamsize>(at));

    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
    Text t;
    auto head = [&](const char* type, const char* layer, const char* marker2, std::uint64_t owner = 0) {
        t.group(0, type);
        t.group(5, hex(handle++));
        t.group(330, owner ? hex(owner) : model);
        t.group(100, "AcDbEntity");
        t.group(8, layer);
        t.group(100, marker2);
    };
    auto xdata = [&](int room, int kind) {
        t.group(1001, "KORBENCH");
        t.group(1000, "room-" + std::to_string(room));
        t.group(1002, "{");
        t.integer(1070, kind);
        t.integer(1071, room * 16 + kind);
        t.real(1040, room * 0.001 + kind * 0.37);
        t.group(1002, "}");
        t.point(1011, room * 1.25, kind * 2.5);
        t.point(1010, -room * 0.75, kind);
    };
    for (int r = 0; r < rooms; ++r) {
        const double x = (r % side) * 6000.0 + 0.125, y = (r / side) * 5000.0 + 0.375;
        head("LWPOLYLINE", "WALL", "AcDbPolyline");
        t.integer(90, 5);
        t.integer(70, 1);
        t.real(43, 0.0);
        const double px[5] = {x, x + 2200.5, x + 3100.25, x + 5800.0, x}, py[5] = {y, y, y, y + 4800.0, y + 4800.0};
        for (int k = 0; k < 5; ++k) {
            t.real(10, px[k]);
            t.real(20, py[k]);
            if (k == 1) t.real(42, 0.41421356237309503);
        }
        xdata(r, 1);
        for (int k = 0; k < 2; ++k) {
            head("LINE", "WALL", "AcDbLine");
            t.point(10, x + 1000.0 * k + 0.1, y + 100.0 / 3.0);
            t.point(11, x + 1000.0 * k + 0.1, y + 4700.0 / 3.0);
            xdata(r, 2 + k);
        }
        head("CIRCLE", "EQUIP", "AcDbCircle");
        t.point(10, x + 300.0, y + 300.0);
        t.real(40, 125.5);
        xdata(r, 4);
        head("ARC", "DOOR", "AcDbCircle");
        t.point(10, x + 2200.5, y);
        t.real(40, 900.25);
        t.group(100, "AcDbArc");
        t.real(50, 0.0);
        t.real(51, 90.0);
        xdata(r, 5);
        head("TEXT", "TEXT", "AcDbText");
        t.point(10, x + 2000.0, y + 2400.0);
        t.real(40, 250.0);
        t.group(1, "会议室 Room " + std::to_string(r));
        t.group(100, "AcDbText");
        xdata(r, 6);
        head("MTEXT", "TEXT", "AcDbMText");
        t.point(10, x + 2000.0, y + 2000.0);
        t.real(40, 180.0);
        t.real(41, 2400.0);
        t.integer(71, 1);
        t.group(1, "Ceiling 2.7 m\\PCoverage zone " + std::to_string(r % 97));
        xdata(r, 7);
        const std::uint64_t insert = handle;
        head("INSERT", "EQUIP", "AcDbBlockReference");
        t.integer(66, 1);
        t.group(2, "ANT");
        t.point(10, x + 4000.0, y + 3000.0);
        t.real(50, 30.0);
        xdata(r, 8);
        for (int k = 0; k < 2; ++k) {
            head("ATTRIB", "EQUIP", "AcDbText", insert);
            t.point(10, x + 4200.0, y + 3000.0 - 150.0 * k);
            t.real(40, 100.0);
            t.group(1, k == 0 ? "A-" + std::to_string(r) : std::string("ceiling omni"));
            t.group(100, "AcDbAttribute");
            t.group(2, k == 0 ? "ID" : "TYPE");
            t.integer(70, 0);
        }
        t.group(0, "SEQEND");
        t.group(5, hex(handle++));
        t.group(330, hex(insert));
        t.group(100, "AcDbEntity");
        t.group(8, "EQUIP");
        if (t.str().size() > (1u << 22)) {
            out.write(t.str().data(), static_cast<std::streamsize>(t.str().size()));
            t.str().clear();
        }
    }
    out.write(t.str().data(), static_cast<std::streamsize>(t.str().size()));
    std::string rest = base.substr(at);
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    out.close();
    return fs::file_size(path);
}

// The generated file, removed when the program ends (with its folder)
// unless KOR_BENCH_DXF_FILE named it.
struct Plan {
    fs::path dir, file;
    std::size_t size = 0;
    std::unique_ptr<AcDbDatabase> loaded;
    ~Plan() {
        loaded.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

Plan& plan() {
    static Plan p;
    if (p.dir.empty()) {
        p.dir = fs::temp_directory_path() / ("kor_bench_dxf_" + std::to_string(::getpid()));
        fs::create_directories(p.dir);
        const char* keep = std::getenv("KOR_BENCH_DXF_FILE");
        p.file = keep && *keep ? fs::path(keep) : p.dir / "floorplan.dxf";
        const char* env = std::getenv("KOR_BENCH_DXF_ROOMS");
        const int rooms = env ? std::max(1, std::atoi(env)) : 40000;
        p.size = generate(p.file, rooms);
    }
    return p;
}

// Each read starts with no drawing loaded, so that the peak is that of one
// drawing being read: the mapped file and the database built from it.
void BM_DxfRead(benchmark::State& state) {
    Plan& p = plan();
    std::size_t entities = 0;
    p.loaded.reset();
    resetPeakRss();
    for (auto _ : state) {
        state.PauseTiming();
        p.loaded.reset();
        state.ResumeTiming();
        auto db = std::make_unique<AcDbDatabase>(false);
        KorDxfReport report;
        if (korReadDxf(db.get(), p.file, &report) != Acad::eOk || !report.empty()) {
            state.SkipWithError(("read failed: " + report.toString().substr(0, 300)).c_str());
            return;
        }
        const auto* ms = AcDbBlockTableRecord::cast(db->objectPointer(db->modelSpaceId()));
        entities = ms ? static_cast<std::size_t>(ms->entityIds().length()) : 0;
        p.loaded = std::move(db);
    }
    const double peak = peakRssMb();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.size));
    state.counters["file_MB"] = static_cast<double>(p.size) / (1024.0 * 1024.0);
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["peak_rss_MB"] = peak;
    state.counters["peak_over_file"] = peak * 1024.0 * 1024.0 / static_cast<double>(p.size);
}
BENCHMARK(BM_DxfRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DxfWrite(benchmark::State& state) {
    Plan& p = plan();
    if (!p.loaded) {
        p.loaded = std::make_unique<AcDbDatabase>(false);
        korReadDxf(p.loaded.get(), p.file, nullptr);
    }
    const fs::path out = p.dir / "saved.dxf";
    resetPeakRss();
    for (auto _ : state) {
        KorDxfReport report;
        if (korWriteDxf(p.loaded.get(), out, &report) != Acad::eOk) {
            state.SkipWithError(("write failed: " + report.toString().substr(0, 300)).c_str());
            return;
        }
    }
    const std::size_t written = fs::file_size(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
    const double peak = peakRssMb();
    state.counters["file_MB"] = static_cast<double>(written) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peak;
    state.counters["peak_over_file"] = peak * 1024.0 * 1024.0 / static_cast<double>(written);
}
BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// Whole processes on the generated file: what a user waits for.
void runLoadSave(benchmark::State& state, const std::vector<std::string>& command, const fs::path& out) {
    Plan& p = plan();
    for (auto _ : state) {
        const KorProgramRun r = korRunProgram(command);
        if (r.exitStatus != 0 || !fs::exists(out)) {
            state.SkipWithError((command.front() + " failed: " + (r.err + r.out).substr(0, 300)).c_str());
            return;
        }
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.size));
    state.counters["file_MB"] = static_cast<double>(p.size) / (1024.0 * 1024.0);
}

void BM_KorcadLoadSave(benchmark::State& state) {
    Plan& p = plan();
    const fs::path out = p.dir / "korcad_saved.dxf";
    runLoadSave(state,
                {KOR_KORCAD, p.file.string(), "--save", out.string(), "--system-dir", (p.dir / "system").string(),
                 "--library-dir", (p.dir / "library").string()},
                out);
}
BENCHMARK(BM_KorcadLoadSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EzdxfLoadSave(benchmark::State& state) {
    Plan& p = plan();
    const fs::path out = p.dir / "ezdxf_saved.dxf";
    runLoadSave(state,
                {"/usr/bin/python3", "-c", "import sys, ezdxf; ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])",
                 p.file.string(), out.string()},
                out);
}
// ezdxf takes over a minute on the drawing: timed only when asked for.
const bool kEzdxfTimed = [] {
    const char* wanted = std::getenv("KOR_BENCH_EZDXF");
    if (!wanted || std::string(wanted) != "1") return false;
    benchmark::RegisterBenchmark("BM_EzdxfLoadSave", BM_EzdxfLoadSave)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    return true;
}();

}  // namespace
