// The demo road run by korcad exactly as ./run demo runs it, in fresh
// folders: the script runs to its end, the saved drawing passes ezdxf's
// audit, every link is recorded on both sides, and the three antennas carry
// the GSM levels that the cable lengths and device losses give.
#include "host/db/database.h"
#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/model/koropened.h"
#include "tests/kor02/support/kor02test.h"
#include "tests/support/korspawn.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Opened = KorOpened<>;

class DemoTest : public kor02test::Kor02Test {};

TEST_F(DemoTest, TypicalRoadOnTheSampleFloor) {
    const fs::path out = tempDir() / "demo";
    const fs::path dxf = out / "demo.dxf", png = out / "demo.png";
    const KorProgramRun run = korRunProgram({KOR_KORCAD, KOR_BINARY_DIR "/samples/floorplan.dxf", "--script",
                                             KOR_SOURCE_DIR "/samples/demo.scr", "--system-dir",
                                             (out / "system").string(), "--library-dir", (out / "library").string(),
                                             "--save", dxf.string(), "--export", png.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    ASSERT_TRUE(fs::exists(dxf));
    EXPECT_GT(fs::file_size(png), 0u);
    if (korEzdxfAvailable()) {
        std::string report;
        EXPECT_TRUE(korEzdxfAuditPasses(dxf, report)) << report;
    }

    openDrawing(dxf);
    ASSERT_NO_FATAL_FAILURE(loadPlugin());
    std::vector<AcDbObjectId> cables, devices;
    for (AcDbObjectId id : kor02test::entitiesOf(AcDbEntity::desc())) {
        if (Opened object{GUEntity.OpenDefEntity(id, 1)}) {
            if (object->IsKindOf(&CKorLine::classCKorLine)) cables.push_back(id);
            if (object->IsKindOf(&CKorNote::classCKorNote)) devices.push_back(id);
        }
    }
    ASSERT_EQ(cables.size(), 5u);
    ASSERT_EQ(devices.size(), 6u);

    // Every cable end names a device port that names the cable back, and
    // every linked port is named by its cable.
    int linkedPorts = 0;
    for (AcDbObjectId c : cables) {
        Opened object{GUEntity.OpenDefEntity(c, 1)};
        const auto* line = static_cast<const CKorLine*>(object.get());
        EXPECT_TRUE(line->m_arrLossNets.contains(0));
        for (auto [device, port] : {std::pair{line->m_idStartNote, line->m_nStartPort},
                                    std::pair{line->m_idEndNote, line->m_nEndPort}}) {
            ASSERT_TRUE(device.isValid());
            Opened far{GUEntity.OpenDefEntity(device, 1)};
            ASSERT_TRUE(far && far->IsKindOf(&CKorNote::classCKorNote));
            const auto* note = static_cast<const CKorNote*>(far.get());
            ASSERT_GE(port, 0);
            ASSERT_LT(port, note->m_arrPorts.length());
            EXPECT_NE(note->m_arrPorts[port]->m_bLinked, 0);
            EXPECT_EQ(note->m_arrPorts[port]->m_idCable, c);
        }
    }
    std::vector<double> antennaLevels;
    for (AcDbObjectId d : devices) {
        Opened object{GUEntity.OpenDefEntity(d, 1)};
        const auto* note = static_cast<const CKorNote*>(object.get());
        for (int i = 0; i < note->m_arrPorts.length(); ++i) {
            const CKorPort* port = note->m_arrPorts[i];
            if (!port->m_bLinked) continue;
            ++linkedPorts;
            Opened cable{GUEntity.OpenDefEntity(port->m_idCable, 1)};
            ASSERT_TRUE(cable && cable->IsKindOf(&CKorLine::classCKorLine));
            const auto* line = static_cast<const CKorLine*>(cable.get());
            EXPECT_TRUE((line->m_idStartNote == d && line->m_nStartPort == i) ||
                        (line->m_idEndNote == d && line->m_nEndPort == i));
        }
        if (note->m_nKind == 4) {
            double level = 0.0;
            EXPECT_EQ(note->m_arrPorts[0]->GetLevel(0, &level), 1);
            antennaLevels.push_back(level);
        }
    }
    EXPECT_EQ(linkedPorts, 10);
    // Source 33.0 dBm, 0.1 dB per metre of each cable measured from the
    // insertion points of the devices it links, no splitter or coupler
    // through loss set, a 5 dB coupler: 7.5 m + 5.92 m; 7.5 m + 12.02 m +
    // 9.9 m; and 7.5 m + 12.02 m, 5 dB, 5.6 m.
    const double feed = 7.5, splitterOffset = std::hypot(0.3, 0.1), toCoupler = 11.4 + splitterOffset + 0.3;
    std::sort(antennaLevels.begin(), antennaLevels.end());
    ASSERT_EQ(antennaLevels.size(), 3u);
    EXPECT_NEAR(antennaLevels[0], 33.0 - 0.1 * (feed + toCoupler + 5.6) - 5.0, 1e-9);
    EXPECT_NEAR(antennaLevels[1], 33.0 - 0.1 * (feed + toCoupler + 9.9), 1e-9);
    EXPECT_NEAR(antennaLevels[2], 33.0 - 0.1 * (feed + 5.6 + splitterOffset), 1e-9);
}

}  // namespace
