// Roads through korcad whose plug-in results stand on the host behaving as
// the host does: copies whose records name the copied labels and devices,
// crossing windows that take only what their geometry meets, selections in
// the order of picking, cables run along a device's side that still meet
// its outline once, and an exploded cable that its devices forget. Each
// script runs on the sample floor; the saved drawing is reopened with the
// plug-in and its cables and devices are read back; no record in it may
// name an object that is gone.
#include "tests/e2e/roadcheck.h"

#include "host/db/database.h"
#include "host/db/dbents.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kordb/kordb.h"
#include "tests/support/korhosttest.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kScripts = KOR_HOSTROADS_DIR;
const fs::path kFloorPlan = KOR_BINARY_DIR "/samples/floorplan.dxf";
const fs::path kDemo = KOR_SOURCE_DIR "/samples/demo.scr";

struct CloseDefEntity {
    void operator()(VQDefEntity* object) const { object->CloseDefEntity(); }
};
using Opened = std::unique_ptr<VQDefEntity, CloseDefEntity>;

// One end of a cable as its record and its polyline give it.
struct CableEnd {
    AcGePoint2d at;
    AcDbObjectId device;
    int port = -1;
};

struct Cable {
    AcDbObjectId id;
    std::wstring layer;
    long kind = 0;
    CableEnd start, end;
    AcDbObjectId label;
    std::wstring labelLayer;  // empty when the label is not a live entity
};

struct Port {
    AcGePoint2d at;
    AcDbObjectId cable;  // null when free
    double gsmLevel = std::nan("");  // dBm; NaN when the port has none
};

struct Device {
    AcDbObjectId id;
    AcGePoint2d at;  // the block's insertion point
    int kind = 0, subKind = 0;
    std::vector<Port> ports;
    AcDbObjectId diagramCopy;
};

bool near(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b) <= 1.0; }

// The 1005 handles of a DXF file's extended data that name no object of
// the file: what a record still names after its object was erased.
std::vector<std::string> danglingHandles(const fs::path& dxf) {
    std::ifstream in(dxf, std::ios::binary);
    std::set<std::string> objects;
    std::vector<std::string> named;
    std::string code, value;
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
        t.erase(0, t.find_first_not_of(' '));
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        trim(code);
        trim(value);
        if (code == "5" || code == "105") objects.insert(value);
        else if (code == "1005" && value != "0") named.push_back(value);
    }
    std::vector<std::string> dangling;
    for (const std::string& h : named)
        if (!objects.count(h)) dangling.push_back(h);
    return dangling;
}

class HostRoadTest : public KorHostTest {
protected:
    // Runs korcad on the sample floor with the script (after the demo road
    // when afterDemo), saves, checks the exit status and ezdxf's audit, and
    // reads the saved drawing back with the plug-in.
    void drive(const std::string& script, bool afterDemo) {
        const fs::path lines = tempDir() / script;
        {
            std::ofstream out(lines, std::ios::binary);
            if (afterDemo) out << std::ifstream(kDemo, std::ios::binary).rdbuf();
            out << std::ifstream(kScripts / script, std::ios::binary).rdbuf();
        }
        const fs::path dxf = tempDir() / (script + ".dxf");
        const KorProgramRun run =
            korRunProgram({KOR_KORCAD, kFloorPlan.string(), "--script", lines.string(), "--system-dir",
                           (tempDir() / "system").string(), "--library-dir", (tempDir() / "library").string(),
                           "--save", dxf.string()});
        output = run.out + run.err;
        ASSERT_EQ(run.exitStatus, 0) << output;
        ASSERT_TRUE(fs::exists(dxf)) << output;
        if (korEzdxfAvailable()) {
            std::string report;
            EXPECT_TRUE(korEzdxfAuditPasses(dxf, report)) << report;
        }
        // No record names an object that is gone.
        EXPECT_EQ(danglingHandles(dxf), std::vector<std::string>{});
        openDrawing(dxf);
        if (!loaded) {
            loaded = loadModule(KOR_BINARY_DIR "/bin/libKor02.so");
            ASSERT_TRUE(loaded);
        }
        survey = SurveyRoad();
        cables.clear();
        devices.clear();
        readDesign();
    }

    bool said(const std::string& text) const { return output.find(text) != std::string::npos; }

    // The cable whose polyline starts at the point; null when none does.
    const Cable* cableFrom(const AcGePoint2d& at) const {
        for (const Cable& c : cables)
            if (near(c.start.at, at)) return &c;
        return nullptr;
    }
    const Device* device(AcDbObjectId id) const {
        for (const Device& d : devices)
            if (d.id == id) return &d;
        return nullptr;
    }
    const Device* deviceAt(const AcGePoint2d& at) const {
        for (const Device& d : devices)
            if (near(d.at, at)) return &d;
        return nullptr;
    }
    AcGePoint2d positionOf(AcDbObjectId block) const {
        AcDbObjectPointer<AcDbBlockReference> ref(block, AcDb::kForRead);
        return ref ? AcGePoint2d(ref->position().x, ref->position().y) : AcGePoint2d(-1e9, -1e9);
    }

    std::string output;
    bool loaded = false;
    RoadSurvey survey;
    std::vector<Cable> cables;
    std::vector<Device> devices;

private:
    void readDesign() {
        ads_name ent = {0, 0}, next;
        while (acdbEntNext(ent, next) == RTNORM) {
            ent[0] = next[0];
            ent[1] = next[1];
            AcDbObjectId id;
            acdbGetObjectId(id, next);
            const Opened object{GUEntity.OpenDefEntity(id, 1)};
            if (!object) continue;
            if (object->IsKindOf(&CKorLine::classCKorLine)) readCable(id, static_cast<const CKorLine*>(object.get()));
            if (object->IsKindOf(&CKorNote::classCKorNote)) readDevice(id, static_cast<const CKorNote*>(object.get()));
        }
    }
    void readCable(AcDbObjectId id, const CKorLine* line) {
        Cable c{id, L"", line->m_nCableKind, {{}, line->m_idStartNote, line->m_nStartPort},
                {{}, line->m_idEndNote, line->m_nEndPort}, line->m_idLabel, L""};
        if (AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForRead); pline) {
            c.layer = pline->layer();
            pline->getPointAt(0, c.start.at);
            pline->getPointAt(pline->numVerts() - 1, c.end.at);
        }
        if (AcDbObjectPointer<AcDbEntity> label(c.label, AcDb::kForRead); label) c.labelLayer = label->layer();
        cables.push_back(c);
    }
    void readDevice(AcDbObjectId id, const CKorNote* note) {
        Device d{id, positionOf(id), note->m_nKind, note->m_nSubKind, {}, note->m_idDiagramCopy};
        for (const CKorPort* p : note->m_arrPorts) {
            Port port{AcGePoint2d(p->m_ptPos.x, p->m_ptPos.y), p->m_bLinked ? p->m_idCable : AcDbObjectId()};
            double level = 0.0;
            if (p->GetLevel(0, &level) == 1) port.gsmLevel = level;
            d.ports.push_back(port);
        }
        devices.push_back(d);
    }
};

// A floor copied by COPY: each copied cable's record names its own copied
// label, so the cable kind command styles the copy's label, not the
// original's, and breaking two copied cables erases their labels only.
TEST_F(HostRoadTest, CopiedCablesNameTheirCopiedLabels) {
    drive("copies.scr", true);
    EXPECT_TRUE(survey.faults.empty()) << survey;
    // The demo's five cables and the crossing one, twice, the two crossing
    // copies broken into two pieces each.
    EXPECT_EQ(survey.cables, 2 * 6 + 2) << survey;
    std::set<AcDbObjectId> labels;
    for (const Cable& c : cables) {
        SCOPED_TRACE(testing::Message() << "cable from " << c.start.at.x << "," << c.start.at.y);
        EXPECT_FALSE(c.labelLayer.empty()) << "the cable's label is gone";
        EXPECT_EQ(c.labelLayer, c.layer) << "the label is styled with its own cable";
        EXPECT_TRUE(labels.insert(c.label).second) << "two cables name one label";
    }
    const Cable* corridor = cableFrom({6300, 7400});
    const Cable* corridorCopy = cableFrom({6300, 27400});
    ASSERT_TRUE(corridor && corridorCopy);
    EXPECT_EQ(corridor->kind, 0);
    EXPECT_EQ(corridor->layer, L"12线");
    EXPECT_EQ(corridorCopy->kind, 1);
    EXPECT_EQ(corridorCopy->layer, L"78线");
    // The copy links the copied devices, as the original links its own.
    const Device* splitterCopy = deviceAt({6000, 27500});
    ASSERT_TRUE(splitterCopy);
    EXPECT_EQ(corridorCopy->start.device, splitterCopy->id);
}

// A crossing window inside a room selects no cable whose bounding box
// merely covers it; one across a cable's segment selects that cable only.
TEST_F(HostRoadTest, CrossingWindowsTakeTheCablesTheyMeet) {
    drive("crossing.scr", true);
    EXPECT_TRUE(survey.faults.empty()) << survey;
    const std::string done = "成功设置1条溃线的线型";
    const size_t first = output.find(done);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(done, first + 1), std::string::npos) << "the window inside the room took a cable\n" << output;
    // Only the feeder (drawn so) and the office cable are 7/8-inch cables.
    ASSERT_EQ(cables.size(), 5u);
    for (const Cable& c : cables) {
        SCOPED_TRACE(testing::Message() << "cable from " << c.start.at.x << "," << c.start.at.y);
        const bool big = near(c.start.at, {18300, 7400}) || near(c.start.at, {3000, 3000});
        EXPECT_EQ(c.kind, big ? 1 : 0);
        EXPECT_EQ(c.layer, big ? L"78线" : L"12线");
    }
}

// ptos draws the sources' diagrams in the order they were picked: the
// first picked at the picked point, the next above it.
TEST_F(HostRoadTest, DiagramsFollowTheOrderOfPicking) {
    drive("pickorder.scr", true);
    EXPECT_TRUE(survey.faults.empty()) << survey;
    const Device* dcs = deviceAt({28000, 14000});
    const Device* gsm = deviceAt({3000, 3000});
    ASSERT_TRUE(dcs && gsm);
    ASSERT_FALSE(dcs->diagramCopy.isNull());
    ASSERT_FALSE(gsm->diagramCopy.isNull());
    const AcGePoint2d first = positionOf(dcs->diagramCopy), second = positionOf(gsm->diagramCopy);
    EXPECT_NEAR(first.x, 5000.0, 1.0) << "the first picked source stands at the picked point";
    EXPECT_GT(second.y, first.y) << "the second diagram goes above the first";
}

// Exploding a linked cable frees the device ports that named it, as
// erasing it does.
TEST_F(HostRoadTest, AnExplodedCableIsForgottenByItsDevices) {
    drive("explode.scr", true);
    EXPECT_TRUE(survey.faults.empty()) << survey;
    EXPECT_EQ(survey.cables, 4) << survey;
    const Device* splitter = deviceAt({6000, 7500});
    const Device* coupler = deviceAt({18000, 7400});
    ASSERT_TRUE(splitter && coupler);
    ASSERT_EQ(splitter->ports.size(), 3u);
    EXPECT_TRUE(splitter->ports[2].cable.isNull()) << survey;
    ASSERT_EQ(coupler->ports.size(), 3u);
    EXPECT_TRUE(coupler->ports[0].cable.isNull()) << survey;
}

// Cable ends run along the side of a device's block are linked to the port
// they reach: the overlap with the outline's side is no meeting point. One
// script each, on the empty floor.
TEST_F(HostRoadTest, CablesAlongADeviceSideAreLinkedToTheirPorts) {
    const struct {
        const char* script;
        AcGePoint2d device;
        int port;
        AcGePoint2d portAt;
        size_t freeEnds;  // of all the script's cables
    } rows[] = {
        {"z1-from-output.scr", {2000, 10000}, 1, {2300, 10100}, 0},
        {"l-down-first.scr", {2000, 10000}, 2, {2300, 9900}, 0},
        {"end-under-splitter.scr", {10000, 10000}, 0, {9700, 10000}, 1},
        {"jumper-from-coupled.scr", {18000, 12000}, 2, {18000, 12150}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        drive(row.script, false);
        EXPECT_TRUE(survey.faults.empty()) << survey;
        const Device* d = deviceAt(row.device);
        ASSERT_TRUE(d);
        ASSERT_GT(d->ports.size(), static_cast<size_t>(row.port));
        const Port& p = d->ports[static_cast<size_t>(row.port)];
        EXPECT_TRUE(near(p.at, row.portAt));
        const auto cable = std::find_if(cables.begin(), cables.end(), [&](const Cable& c) { return c.id == p.cable; });
        if (p.cable.isNull() || cable == cables.end()) {
            ADD_FAILURE() << "the port is free\n" << survey;
            continue;
        }
        const CableEnd& end = cable->start.device == d->id ? cable->start : cable->end;
        EXPECT_EQ(end.device, d->id);
        EXPECT_EQ(end.port, row.port);
        EXPECT_TRUE(near(end.at, row.portAt)) << end.at.x << "," << end.at.y;
        EXPECT_EQ(survey.freeEnds.size(), row.freeEnds) << survey;
        // The jumper's antenna takes its level from the coupled output.
        if (const Device* antenna = deviceAt({20000, 14000}); antenna && d->kind == 3) {
            ASSERT_EQ(d->ports.size(), 3u);
            EXPECT_TRUE(std::isnan(d->ports[1].gsmLevel)) << "nothing leaves the free through port";
            EXPECT_FALSE(std::isnan(d->ports[2].gsmLevel));
            ASSERT_EQ(antenna->ports.size(), 1u);
            EXPECT_LT(antenna->ports[0].gsmLevel, d->ports[2].gsmLevel) << "the antenna is fed by the coupled output";
        }
    }
}

}  // namespace
