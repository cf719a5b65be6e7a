// Every built-in combination as a planner builds it: korcad places the
// connection points in a column (far apart, or close together with each
// one already feeding an antenna), runs mm and chooses the layout's
// picture; the saved drawing must hold the devices of the layout, each fed
// on its input and feeding on the outputs the pattern names, cables from
// port to port clear of every device and of each other, every link
// recorded on both sides; then a GSM source wired to the entry and cgsm
// must give every connection point (and every antenna behind one) a
// level.
#include "tests/kor02/tools/tools_fixture.h"

#include "kor02/diagram/outline.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/tools/combo.h"
#include "kor02/tools/dlgchooser.h"
#include "tests/e2e/roadcheck.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The grid steps away from the points by the command's spacing.
constexpr double kGridStep = 10000.0;

// How the points stand: this far apart, one above the other from the
// origin up, each with or without a cable from its left port to an antenna
// further left.
struct Points {
    const char* name;
    double pitch;
    bool antennas;
};
const Points kPointSets[] = {{"apart", 4000.0, false}, {"close_with_antennas", 1500.0, true}};

void PrintTo(const Points& points, std::ostream* out) { *out << points.name; }

struct Layout {
    const char* name;
    // Kind and sub-kind of every device the layout adds but the entry point.
    std::multiset<std::pair<int, int>> devices;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

constexpr std::pair<int, int> kTwoWay{2, 8}, kThreeWay{2, 9}, kFourWay{2, 10};
constexpr std::pair<int, int> kUp{3, 11}, kDown{3, 12}, kLeft{3, 13};

const Layout kLayouts[] = {
    {"2_0", {kTwoWay}},
    {"2_1", {kTwoWay}},
    {"2_2", {kUp}},
    {"2_3", {kDown}},
    {"2_4", {kLeft}},
    {"2_5", {kLeft}},
    {"3_0", {kThreeWay}},
    {"3_1", {kThreeWay}},
    {"3_2", {kThreeWay}},
    {"3_3", {kUp, kTwoWay}},
    {"3_4", {kUp, kTwoWay}},
    {"3_5", {kDown, kTwoWay}},
    {"3_6", {kLeft, kTwoWay}},
    {"3_7", {kLeft, kLeft}},
    {"3_8", {kLeft, kLeft}},
    {"3_9", {kLeft, kTwoWay}},
    {"4_0", {kFourWay}},
    {"4_1", {kFourWay}},
    {"4_2", {kFourWay}},
    {"4_3", {kFourWay}},
    {"4_4", {kLeft, kLeft, kLeft}},
    {"4_5", {kLeft, kLeft, kTwoWay}},
    {"4_6", {kLeft, kLeft, kLeft}},
    {"4_7", {kLeft, kLeft, kTwoWay}},
    {"5_0", {kUp, kThreeWay, kTwoWay}},
    {"5_1", {kLeft, kTwoWay, kThreeWay}},
    {"5_2", {kDown, kTwoWay, kThreeWay}},
    {"5_3", {kLeft, kThreeWay, kTwoWay}},
    {"6_0", {kTwoWay, kThreeWay, kThreeWay}},
    {"6_1", {kDown, kThreeWay, kThreeWay}},
    {"6_2", {kTwoWay, kThreeWay, kThreeWay}},
    {"6_3", {kUp, kThreeWay, kThreeWay}},
};

// A device of the drawing as the checks see it.
struct Device {
    AcDbObjectId id;
    AcGePoint2d at;
    int kind = -1, subKind = -1;
    std::vector<AcGePoint2d> ports;
    std::vector<AcDbObjectId> cables;  // per port, null when free
    std::vector<double> gsm;           // per port, NAN without a GSM level
};

struct Cable {
    AcDbObjectId id;
    AcDbObjectId start, end;
    int startPort = -1, endPort = -1;
    std::vector<AcGePoint2d> points;
};

// The side (1 +x, 2 -y, 3 -x, 4 +y) a port lies on, seen from the device's
// insertion point.
int sideOf(const Device& d, size_t port) {
    const AcGeVector2d v = d.ports[port] - d.at;
    if (std::fabs(v.x) >= std::fabs(v.y)) return v.x >= 0 ? 1 : 3;
    return v.y >= 0 ? 4 : 2;
}
int opposite(int side) { return (side + 1) % 4 + 1; }

// Equal but for the rounding of a turned block's ports.
bool same(double a, double b) { return std::fabs(a - b) < 1e-6; }

std::string text(const AcGePoint2d& p) {
    std::ostringstream out;
    out << "(" << p.x << "," << p.y << ")";
    return out.str();
}

class ComboLayoutTest : public ToolsTest, public ::testing::WithParamInterface<std::tuple<Layout, Points>> {
protected:
    const Layout& layout() const { return std::get<0>(GetParam()); }
    const Points& set() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        ToolsTest::SetUp();
        m_pitch = set().pitch;
        const std::wstring picture = std::wstring(layout().name, layout().name + 3) + L".bmp";
        for (int points = 2; points <= 6 && !m_pattern; ++points) {
            int rows = 0;
            const ComboPatternEntry* table = ComboPatternTable(points, rows);
            for (int r = 0; r < rows; ++r) {
                if (picture != table[r].m_szPicture) continue;
                m_points = points;
                m_slot = kChooserSlotIds[r];
                m_pattern = table[r].m_szPattern;
            }
        }
        ASSERT_NE(m_pattern, nullptr) << layout().name;
    }

    // Runs korcad on the drawing (or a new one) with the script lines and
    // saves to name.dxf in the temporary folder, whose path it returns.
    fs::path korcad(const fs::path& drawing, const std::vector<std::string>& lines, const std::string& name) {
        const fs::path script = tempDir() / (name + ".scr"), saved = tempDir() / (name + ".dxf");
        {
            std::ofstream out(script, std::ios::binary);
            for (const std::string& line : lines) out << line << "\n";
        }
        std::vector<std::string> args = {KOR_KORCAD};
        if (!drawing.empty()) args.push_back(drawing.string());
        args.insert(args.end(), {"--script", script.string(), "--save", saved.string(), "--system-dir",
                                 (tempDir() / "system").string(), "--library-dir", (tempDir() / "library").string()});
        const KorProgramRun run = korRunProgram(args);
        m_output = run.out + run.err;
        EXPECT_EQ(run.exitStatus, 0) << m_output;
        return saved;
    }

    void readDrawing() {
        m_devices.clear();
        m_cables.clear();
        for (const AcDbObjectId& id : entitiesOfType(L"INSERT")) {
            CKorNote* note = CKorNote::Open(id, 1);
            if (!note) continue;
            Device d;
            d.id = id;
            d.at = note->GetInsertPt().convert2d();
            d.kind = note->m_nKind;
            d.subKind = note->m_nSubKind;
            for (const CKorPort* port : note->m_arrPorts) {
                d.ports.push_back(port->m_ptPos.convert2d());
                d.cables.push_back(port->m_bLinked ? port->m_idCable : AcDbObjectId::kNull);
                double level = NAN;
                port->GetLevel(0, &level);
                d.gsm.push_back(level);
            }
            note->CloseDefEntity();
            m_devices.push_back(d);
        }
        for (const AcDbObjectId& id : entitiesOfType(L"LWPOLYLINE")) {
            if (!readCable(id).present) continue;
            readCableWith(id, [&](const CKorLine& line) {
                m_cables.push_back(
                    {id, line.m_idStartNote, line.m_idEndNote, line.m_nStartPort, line.m_nEndPort, vertices(id)});
            });
        }
    }

    const Device* deviceAt(const AcGePoint2d& p, double within) const {
        const Device* found = nullptr;
        for (const Device& d : m_devices)
            if (d.at.distanceTo(p) <= within && (!found || d.at.distanceTo(p) < found->at.distanceTo(p))) found = &d;
        return found;
    }
    bool selected(const Device& d) const {
        for (int k = 0; k < m_points; ++k)
            if (d.at.distanceTo({0.0, k * m_pitch}) < 1e-6) return true;
        return false;
    }
    // The device standing for a cell: the point of its row, or the device
    // nearest the cell's place on the grid (its column a grid step from the
    // points', its row that of a point or a grid step beyond the last),
    // within half the points' pitch.
    const Device* deviceOf(const CComboCell* cell) const {
        if (cell->m_nX == 0) return deviceAt({0.0, cell->m_nY * m_pitch}, 1e-6);
        double y = cell->m_nY * m_pitch;
        if (cell->m_nY < 0) y = cell->m_nY * kGridStep;
        if (cell->m_nY >= m_points) y = (m_points - 1) * m_pitch + (cell->m_nY - m_points + 1) * kGridStep;
        return deviceAt({cell->m_nX * kGridStep, y}, m_pitch / 2);
    }

    int m_points = 0;
    double m_pitch = 0.0;
    int m_slot = 0;
    const wchar_t* m_pattern = nullptr;
    std::string m_output;
    std::vector<Device> m_devices;
    std::vector<Cable> m_cables;
};

TEST_P(ComboLayoutTest, BuildsAWorkingCombination) {
    std::vector<std::string> build;
    for (int k = 0; k < m_points; ++k) {
        const std::string y = std::to_string(k * m_pitch);
        build.insert(build.end(), {"cpt", "0," + y});
        if (set().antennas)
            build.insert(build.end(), {"tx", "-3000," + y, "line12", "-100," + y, "-3000," + y, "", ""});
    }
    build.insert(build.end(), {"mm", "C", "-500,-500", "500," + std::to_string((m_points - 1) * m_pitch + 500), "",
                               "@dblclick " + std::to_string(m_slot)});
    const fs::path built = korcad({}, build, "built");
    ASSERT_TRUE(fs::exists(built)) << m_output;
    openDrawing(built);
    readDrawing();

    // The devices of the layout and one new connection point, its entry.
    std::multiset<std::pair<int, int>> made;
    const Device* entry = nullptr;
    int entries = 0;
    for (const Device& d : m_devices) {
        if (selected(d) || d.kind == 4) continue;
        if (d.kind == 1) {
            entry = &d;
            ++entries;
        } else {
            made.insert({d.kind, d.subKind});
        }
    }
    EXPECT_EQ(made, layout().devices);
    ASSERT_EQ(entries, 1);

    // Every link recorded on both sides, every cable end on its port.
    const RoadSurvey survey = SurveyRoad();
    EXPECT_TRUE(survey.faults.empty()) << survey;
    EXPECT_TRUE(survey.freeEnds.empty()) << survey;

    // One cable per link of the pattern, from the device of its first cell
    // to that of its second: into a device's input (a splitter's lone port,
    // a coupler's port across from its through output), out of a coupler by
    // the through port when the link goes on straight, else by the coupled
    // port.
    CComboBuilder pattern;
    pattern.ParsePattern(m_pattern);
    EXPECT_EQ(static_cast<INT_PTR>(m_cables.size()), pattern.m_arrLinks.GetSize() + (set().antennas ? m_points : 0));
    std::map<const Device*, int> inputs;    // device -> the port its feed enters
    std::map<const Device*, int> entering;  // device -> the pattern's entering side
    for (INT_PTR i = 0; i < pattern.m_arrLinks.GetSize(); ++i) {
        const CComboLink* link = pattern.m_arrLinks[i];
        const Device* from = deviceOf(link->m_pFirst);
        const Device* to = deviceOf(link->m_pSecond);
        ASSERT_TRUE(from && to) << "link " << i << " has no devices at its cells";
        const auto cable = std::find_if(m_cables.begin(), m_cables.end(),
                                        [&](const Cable& c) { return c.start == from->id && c.end == to->id; });
        ASSERT_NE(cable, m_cables.end()) << "no cable for link " << i << " from " << text(from->at) << " to "
                                         << text(to->at);
        if (to->kind == 2 || to->kind == 3) {
            inputs[to] = cable->endPort;
            entering[to] = link->m_nSecondSide;
        }
    }
    ASSERT_TRUE(entry->cables.end() !=
                std::find_if(entry->cables.begin(), entry->cables.end(), [](AcDbObjectId c) { return c.isValid(); }));
    for (const auto& [d, input] : inputs) {
        const size_t in = static_cast<size_t>(input);
        ASSERT_LT(in, d->ports.size());
        std::vector<int> sides;
        for (size_t p = 0; p < d->ports.size(); ++p) sides.push_back(sideOf(*d, p));
        const int inSide = sides[in];
        if (d->kind == 2) {
            EXPECT_EQ(std::count(sides.begin(), sides.end(), inSide), 1)
                << "splitter at " << text(d->at) << " fed on an output";
            for (size_t p = 0; p < sides.size(); ++p)
                if (p != in) {
                    EXPECT_EQ(sides[p], opposite(inSide)) << "splitter at " << text(d->at);
                }
            continue;
        }
        ASSERT_NE(std::find(sides.begin(), sides.end(), opposite(inSide)), sides.end())
            << "coupler at " << text(d->at) << " fed on its coupled port";
        for (INT_PTR i = 0; i < pattern.m_arrLinks.GetSize(); ++i) {
            const CComboLink* link = pattern.m_arrLinks[i];
            if (deviceOf(link->m_pFirst) != d) continue;
            const Device* to = deviceOf(link->m_pSecond);
            const auto cable = std::find_if(m_cables.begin(), m_cables.end(),
                                            [&](const Cable& c) { return c.start == d->id && c.end == to->id; });
            const int out = sides[static_cast<size_t>(cable->startPort)];
            if (link->m_nFirstSide == opposite(entering[d])) {
                EXPECT_EQ(out, opposite(inSide)) << "coupler at " << text(d->at) << ": its through link";
            } else {
                EXPECT_TRUE(out != inSide && out != opposite(inSide))
                    << "coupler at " << text(d->at) << ": its coupled link";
            }
        }
    }

    // No piece of the combination's cables (those of the antennas end at
    // their centres) through a device's outline, none of any cable along
    // another.
    std::vector<Cable> ours;
    for (const Cable& c : m_cables) {
        const bool antenna = std::any_of(m_devices.begin(), m_devices.end(), [&](const Device& d) {
            return d.kind == 4 && (d.id == c.start || d.id == c.end);
        });
        if (!antenna) ours.push_back(c);
    }
    for (const Device& d : m_devices) {
        AcDbPolyline* raw = nullptr;
        GetDeviceOutline(d.id, raw);
        const std::unique_ptr<AcDbPolyline> outline(raw);
        ASSERT_TRUE(outline);
        AcGePoint2d lo(1e300, 1e300), hi(-1e300, -1e300);
        for (unsigned int v = 0; v < outline->numVerts(); ++v) {
            AcGePoint2d p;
            outline->getPointAt(v, p);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        for (const Cable& c : ours) {
            for (size_t k = 1; k < c.points.size(); ++k) {
                const AcGePoint2d a = c.points[k - 1], b = c.points[k];
                ASSERT_TRUE(same(a.x, b.x) || same(a.y, b.y)) << "a slanted piece " << text(a) << text(b);
                // A right-angled piece is inside where it overlaps the
                // outline shrunk by a unit.
                const bool inside =
                    std::max(std::min(a.x, b.x), lo.x + 1) < std::min(std::max(a.x, b.x), hi.x - 1) + 1e-9 &&
                    std::max(std::min(a.y, b.y), lo.y + 1) < std::min(std::max(a.y, b.y), hi.y - 1) + 1e-9;
                EXPECT_FALSE(inside) << "piece " << text(a) << text(b) << " through the device at " << text(d.at);
            }
        }
    }
    for (size_t i = 0; i < m_cables.size(); ++i) {
        for (size_t j = i + 1; j < m_cables.size(); ++j) {
            for (size_t k = 1; k < m_cables[i].points.size(); ++k) {
                for (size_t l = 1; l < m_cables[j].points.size(); ++l) {
                    const AcGePoint2d a = m_cables[i].points[k - 1], b = m_cables[i].points[k];
                    const AcGePoint2d c = m_cables[j].points[l - 1], e = m_cables[j].points[l];
                    const bool level = same(a.y, b.y) && same(c.y, e.y) && same(a.y, c.y) &&
                                       std::max(std::min(a.x, b.x), std::min(c.x, e.x)) <
                                           std::min(std::max(a.x, b.x), std::max(c.x, e.x));
                    const bool plumb = same(a.x, b.x) && same(c.x, e.x) && same(a.x, c.x) &&
                                       std::max(std::min(a.y, b.y), std::min(c.y, e.y)) <
                                           std::min(std::max(a.y, b.y), std::max(c.y, e.y));
                    EXPECT_FALSE(level || plumb)
                        << "pieces " << text(a) << text(b) << " and " << text(c) << text(e) << " overlap";
                }
            }
        }
    }

    // A GSM source beyond the entry's free port, wired to it; every level
    // cleared first, so that each one found after cgsm came from the walk.
    const auto freePort =
        std::find_if(entry->cables.begin(), entry->cables.end(), [](AcDbObjectId c) { return c.isNull(); });
    ASSERT_NE(freePort, entry->cables.end());
    const size_t port = static_cast<size_t>(freePort - entry->cables.begin());
    const AcGePoint2d plug = entry->ports[port];
    const AcGeVector2d out = (plug - entry->at).normal();
    const AcGePoint2d source = plug + out * 3000.0;
    auto point = [](const AcGePoint2d& p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    const fs::path levelled =
        korcad(built,
               {"ddp", "@ok", "ALL", "", "ogsm", point(source), "line12", point(source), point(plug), "", "", "cgsm",
                "C", point(source - AcGeVector2d(10, 10)), point(source + AcGeVector2d(10, 10)), ""},
               "levelled");
    ASSERT_TRUE(fs::exists(levelled)) << m_output;
    openDrawing(levelled);
    readDrawing();
    int points = 0, antennas = 0;
    for (const Device& d : m_devices) {
        if (d.kind != 1 && d.kind != 4) continue;
        (d.kind == 1 ? points : antennas) += 1;
        // Every linked port carries the level.
        for (size_t p = 0; p < d.ports.size(); ++p) {
            if (d.cables[p].isValid()) {
                EXPECT_FALSE(std::isnan(d.gsm[p]))
                    << "no GSM level at port " << p << " of the device at " << text(d.at);
            }
        }
    }
    EXPECT_EQ(points, m_points + 1);
    EXPECT_EQ(antennas, set().antennas ? m_points : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, ComboLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kPointSets)),
                         [](const ::testing::TestParamInfo<std::tuple<Layout, Points>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
