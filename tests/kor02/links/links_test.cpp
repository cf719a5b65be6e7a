// Links between cable ends and device ports while the design is edited with
// the host's own commands and the link commands, run as scripts through the
// test host with the module loaded. After every script every link of the
// drawing is mutual or absent on both sides.
#include "tests/kor02/links/linkfixture.h"
#include "tests/kor02/support/kor02test.h"
#include "tests/support/korspawn.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"

#include "kordb/kordb.h"

#include "host/commands/hostcmds.h"
#include "host/db/database.h"
#include "host/ed/edget.h"
#include "host/ed/edss.h"

#include <algorithm>
#include <fstream>

using namespace linktest;

namespace {

// Compares x and y only, each within 1e-4 inclusive; z is ignored, so 2D port and cable points can
// be compared with literals such as {2900, 500, 0}.
bool samePoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::abs(a.x - b.x) <= 1e-4 && std::abs(a.y - b.y) <= 1e-4;
}

// Each test starts with the module loaded and a freshly drawn design held in d. The splitter in
// its middle sits at 3000,0 with port 0 at 2900,0 and port 3, the free one, at 3000,100; most
// coordinates in the scripts are derived from these.
class LinksTest : public kor02test::Kor02Test {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadPlugin());
        d = DrawDesign();
        // The starting design has to be sound, otherwise a later failure could not be blamed on
        // the script under test.
        ASSERT_TRUE(LinksSound());
    }

    // Runs the lines as typed input, where an empty string is Enter. A run that is not ok is
    // recorded without stopping the test, and the result is returned so that the caller can look
    // at the messages.
    KorHostRun script(const std::vector<std::wstring>& lines) {
        const KorHostRun r = run(lines);
        EXPECT_TRUE(r.ok()) << r;
        return r;
    }

    // The squares drawn on the screen in that colour, by their centres.
    static std::vector<AcGePoint3d> squares(int color) {
        std::vector<AcGePoint3d> centres;
        const auto& vectors = korEdGrVectors();
        // A square is four consecutive vectors, so the loop steps by four and drops an incomplete
        // group at the end. Colour and highlight are read from the first vector only. The starts
        // of the first and third vectors are opposite corners: 2950,50 and 3050,150 give the
        // centre 3000,100.
        for (size_t i = 0; i + 3 < vectors.size(); i += 4) {
            if (vectors[i].color != color || !vectors[i].highlight) continue;
            const AcGePoint3d& a = vectors[i].from;
            const AcGePoint3d& c = vectors[i + 2].from;
            centres.emplace_back((a.x + c.x) / 2, (a.y + c.y) / 2, 0.0);
        }
        return centres;
    }

    Design d;
};

// --- the host's transforming commands ---

TEST_F(LinksTest, MovedDeviceDragsItsCableEndsKeepingCornersSquare) {
    // The window encloses the splitter but no whole cable, so the cables are not part of the
    // selection and can follow only through their links. The displacement is 0,500: the feed's end
    // goes from 2900,0 to 2900,500 and the branch's start from 3100,40 to 3100,540.
    script({L"MOVE", L"W", L"2850,-150", L"3150,150", L"", L"3000,0", L"3000,500"});
    EXPECT_TRUE(samePoint(CableEnd(d.feed), {2900, 500, 0}));
    EXPECT_TRUE(samePoint(CableStart(d.branch1), {3100, 540, 0}));
    const auto branch = CableVertices(d.branch1);
    ASSERT_EQ(branch.size(), 3u);
    // The corner takes the new y of the start, which keeps the first segment horizontal, and keeps
    // x at 6000, which leaves the segment to the antenna vertical.
    EXPECT_NEAR(branch[1].y, 540.0, 1e-6) << "the corner stays square";
    EXPECT_NEAR(branch[1].x, 6000.0, 1e-6);
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    EXPECT_EQ(EndOf(d.feed).device, d.splitter);
    AcDbObjectId label;
    EXPECT_EQ(FindCableLabel(d.feed, label), 1) << "the label was refreshed";
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, RotatedAndMirroredDevicesKeepTheirLinks) {
    // A quarter turn counterclockwise about 3000,0 carries port 0 from the offset -100,0 to
    // 0,-100, hence 3000,-100 below. The linked cable end has to arrive at the same point.
    script({L"ROTATE", L"W", L"2850,-150", L"3150,150", L"", L"3000,0", L"90"});
    EXPECT_TRUE(samePoint(PortPosition(d.splitter, 0), {3000, -100, 0}));
    EXPECT_TRUE(samePoint(CableEnd(d.feed), {3000, -100, 0}));
    EXPECT_EQ(PortCable(d.splitter, 1), d.branch1);
    EXPECT_LINKS_SOUND();

    const size_t before = Entities().size();
    // The final N keeps the source object, so the command adds a mirrored device instead of moving
    // the splitter.
    script({L"MIRROR", L"W", L"2850,-150", L"3150,150", L"", L"4000,-5000", L"4000,5000", L"N"});
    const auto all = Entities();
    ASSERT_EQ(all.size(), before + 1);
    const AcDbObjectId mirrored = all.back();
    // The cables stayed with the original. A port of the mirrored device that still named one of
    // them would be a one-sided link, so all four ports must be free.
    for (int port = 0; port < 4; ++port) EXPECT_TRUE(PortCable(mirrored, port).isNull()) << port;
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    EXPECT_LINKS_SOUND();
}

// --- grip stretching ---

TEST_F(LinksTest, StretchedFreeEndLinksToTheFreePortAndAwayUnlinks) {
    // The last vertex hangs free at 3000,800, above the splitter's free port at 3000,100.
    const AcDbObjectId spare = DrawCable({{2000, 1500}, {3000, 1500}, {3000, 800}});
    korEdSetGripSet({spare});
    // The first point picks the grip and the second is its destination. 3010,180 misses port 3 by
    // about 81 units (10 across, 80 up), yet the end is linked and pulled exactly onto the port,
    // as the checks below show.
    KorHostRun r = script({L"GRIP_STRETCH", L"3000,800", L"3010,180"});
    EXPECT_TRUE(r.contains(L"\n*************成功建立起连接关系**************")) << r;
    EXPECT_EQ(EndOf(spare).device, d.splitter);
    EXPECT_EQ(EndOf(spare).port, 3);
    EXPECT_EQ(PortCable(d.splitter, 3), spare);
    EXPECT_TRUE(samePoint(CableEnd(spare), {3000, 100, 0}));
    // A new link is marked by one square in colour 1, centred on the port and not on the picked
    // point.
    const auto marks = squares(1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(samePoint(marks[0], {3000, 100, 0}));
    EXPECT_LINKS_SOUND();

    // The grip set is given again for the second stretch. The grip is now at 3000,100, where
    // linking put the end, and no longer at the picked 3010,180.
    korEdSetGripSet({spare});
    r = script({L"GRIP_STRETCH", L"3000,100", L"3000,3500"});
    EXPECT_TRUE(r.contains(L"\n#########断开连接关系########")) << r;
    EXPECT_EQ(EndOf(spare).port, -1);
    EXPECT_TRUE(PortCable(d.splitter, 3).isNull());
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, NudgedLinkedEndComesBackToItsPort) {
    korEdSetGripSet({d.feed});
    // The start moves about 36 units off the source's port. Both messages are expected, because
    // the old link is dropped and then made again, and the end returns to 0,0.
    const KorHostRun r = script({L"GRIP_STRETCH", L"0,0", L"30,20"});
    EXPECT_TRUE(r.contains(L"断开连接关系")) << r;
    EXPECT_TRUE(r.contains(L"成功建立起连接关系")) << r;
    EXPECT_EQ(StartOf(d.feed).device, d.source);
    EXPECT_EQ(PortCable(d.source, 0), d.feed);
    EXPECT_TRUE(samePoint(CableStart(d.feed), {0, 0, 0}));
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, BothEndsStretchedInOneStretchStayOnTheirPorts) {
    // A cable whose two ends meet: one grip moves both.
    const std::vector<AcGePoint3d> ports = {{-100, 0, 0}, {100, 40, 0}, {100, -40, 0}, {0, 100, 0}};
    const AcDbObjectId block = DeviceBlock(L"LKSPLIT2", ports);
    const AcDbObjectId device = PlaceDevice(block, {8000, -500, 0}, ports, 2, 8);
    // The first and last vertices are both 8000,800, so the grip there belongs to both ends.
    const AcDbObjectId loop = DrawCable({{8000, 800}, {8000, 1800}, {9000, 1800}, {8000, 800}});
    korEdSetGripSet({loop});
    // The ports lie at 7900,-500, 8100,-460, 8100,-540 and 8000,-400. From the destination
    // 8000,-350 port 3 is 50 away and the next nearest, port 1, about 149. The start gets port 3,
    // and since a port holds one cable the end has to settle on another.
    const KorHostRun r = script({L"GRIP_STRETCH", L"8000,800", L"8000,-350"});
    const EndLink start = StartOf(loop), end = EndOf(loop);
    EXPECT_EQ(start.device, device);
    EXPECT_EQ(end.device, device);
    EXPECT_EQ(start.port, 3) << "the nearest free port takes the start";
    EXPECT_NE(end.port, -1);
    EXPECT_NE(end.port, start.port);
    EXPECT_TRUE(samePoint(CableStart(loop), PortPosition(device, start.port)));
    EXPECT_TRUE(samePoint(CableEnd(loop), PortPosition(device, end.port)));
    // One square for each of the two links made by the single stretch.
    EXPECT_EQ(squares(1).size(), 2u);
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, TransparentCommandInsideAStretchEndsTheStretchState) {
    const AcDbObjectId spare = DrawCable({{2000, 1500}, {3000, 1500}, {3000, 800}});
    korEdSetGripSet({spare});
    // The apostrophe runs ZOOM inside the stretch, with E as its answer; the point after it still
    // finishes the stretch.
    const KorHostRun r = script({L"GRIP_STRETCH", L"3000,800", L"'ZOOM", L"E", L"3010,180"});
    // The transparent command cleared the flag and the snapshot: the link
    // is made without messages, marks or a restored shape.
    EXPECT_FALSE(r.contains(L"成功建立起连接关系")) << r;
    EXPECT_TRUE(squares(1).empty());
    EXPECT_EQ(EndOf(spare).device, d.splitter);
    EXPECT_EQ(PortCable(d.splitter, 3), spare);
    EXPECT_LINKS_SOUND();
}

// --- erasing ---

TEST_F(LinksTest, ErasingACableOrADeviceFreesTheOtherSide) {
    // The window holds the first branch as a whole but neither device it joins, so both ports
    // survive and can be checked for having been freed.
    script({L"ERASE", L"W", L"3050,30", L"6050,2050", L""});
    EXPECT_TRUE(PortCable(d.splitter, 1).isNull());
    EXPECT_TRUE(PortCable(d.antenna1, 0).isNull());
    EXPECT_LINKS_SOUND();

    // Now the device goes and the cable stays: only the end that named the erased antenna is
    // reset, to port -1 and a null device.
    script({L"ERASE", L"W", L"5850,-2150", L"6150,-1850", L""});
    EXPECT_EQ(EndOf(d.branch2).port, -1);
    EXPECT_TRUE(EndOf(d.branch2).device.isNull());
    EXPECT_EQ(StartOf(d.branch2).device, d.splitter) << "the other end keeps its link";
    EXPECT_LINKS_SOUND();
}

// --- copies ---

TEST_F(LinksTest, CopiedCableAloneLosesTheLinksOfItsSource) {
    // The narrow window takes the feed without its devices. The copy lands 5000 units above them,
    // so a link carried over from the source would name ports that name the original cable.
    script({L"COPY", L"W", L"-10,-10", L"2910,10", L"", L"0,0", L"0,5000", L""});
    // A copy is appended after the existing entities, so it is the last one; the assertion below
    // guards that assumption.
    const AcDbObjectId copy = Entities().back();
    ASSERT_TRUE(IsCable(copy));
    EXPECT_EQ(StartOf(copy).port, -1);
    EXPECT_EQ(EndOf(copy).port, -1);
    EXPECT_EQ(StartOf(d.feed).device, d.source);
    EXPECT_EQ(PortCable(d.source, 0), d.feed);
    EXPECT_LINKS_SOUND();
}

// The copies of the whole design that follow the original's entities: the
// three cables link to the copied devices at their ports.
void expectCopiesLinked(const std::vector<AcDbObjectId>& copies) {
    // An unlinked end fails here too, since a null device is not among the copied ones. Only the
    // device is compared; that each link is mutual is left to the soundness check in the callers.
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    std::vector<AcDbObjectId> cables, devices;
    for (const AcDbObjectId& id : copies) {
        if (IsCable(id)) cables.push_back(id);
        if (IsDevice(id)) devices.push_back(id);
    }
    ASSERT_EQ(cables.size(), 3u);
    ASSERT_EQ(devices.size(), 4u);
    for (const AcDbObjectId& cable : cables) {
        const EndLink s = StartOf(cable), e = EndOf(cable);
        EXPECT_NE(std::find(devices.begin(), devices.end(), s.device), devices.end());
        EXPECT_NE(std::find(devices.begin(), devices.end(), e.device), devices.end());
    }
}

TEST_F(LinksTest, CopiedDesignLinksAmongItsCopies) {
    const size_t before = Entities().size();
    script({L"COPY", L"W", L"-200,-2200", L"6200,2200", L"", L"0,0", L"0,10000", L""});
    const auto all = Entities();
    // Entities are listed in the order they were added, so everything from index before onward is
    // a copy.
    expectCopiesLinked({all.begin() + static_cast<long>(before), all.end()});
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed) << "the originals keep their links";
    EXPECT_EQ(EndOf(d.branch2).device, d.antenna2);
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, CopyCancelledAfterTwoCopiesRepairsBoth) {
    const size_t before = Entities().size();
    // Calls run directly, as a script that ends in a cancel is not required to be ok. The two
    // copies placed before the cancel remain in the drawing and still need their links repaired.
    const KorHostRun r =
        run({L"COPY", L"W", L"-200,-2200", L"6200,2200", L"", L"0,0", L"0,10000", L"0,20000", L"*CANCEL*"});
    const auto all = Entities();
    // Two copies of seven entities, three cables and four devices, make at least 14.
    ASSERT_GE(all.size(), before + 14) << r;
    std::vector<AcDbObjectId> first, second;
    for (size_t i = before; i < all.size(); ++i) {
        const AcGePoint3d at = IsCable(all[i]) ? CableStart(all[i]) : PortPosition(all[i], 0);
        (at.y > 15000 ? second : first).push_back(all[i]);
    }
    expectCopiesLinked(first);
    expectCopiesLinked(second);
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, ArrayedDesignLinksWithinEachCopy) {
    // Two rows, one column and a row distance of 10000 give a single copy, hence 7 + 7 = 14
    // entities.
    script({L"ARRAY", L"W", L"-200,-2200", L"6200,2200", L"", L"2", L"1", L"10000"});
    EXPECT_EQ(Entities().size(), 14u);
    EXPECT_EQ(PortCable(d.antenna1, 0), d.branch1);
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, PasteIntoAnEmptyDrawingTreatsEverythingAsNew) {
    script({L"COPYCLIP", L"W", L"-200,-2200", L"6200,2200", L""});
    // The ids in d belong to the drawing that was copied from, so the checks after this point use
    // only what the new drawing lists.
    newDrawing();
    script({L"PASTECLIP", L"1000,1000"});
    const auto all = Entities();
    expectCopiesLinked(all);
    EXPECT_LINKS_SOUND();
}

// --- the link commands ---

TEST_F(LinksTest, ClearLinksDropsOnlyLinksWithinTheSelection) {
    // The feed alone: its links go to unselected devices and are mutual.
    script({L"clk", L"W", L"-10,-10", L"2910,10", L""});
    EXPECT_EQ(StartOf(d.feed).device, d.source);
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    // The feed with the source: that link goes on both sides.
    script({L"clk", L"W", L"-150,-150", L"2910,150", L""});
    EXPECT_EQ(StartOf(d.feed).port, -1);
    EXPECT_TRUE(PortCable(d.source, 0).isNull());
    EXPECT_EQ(EndOf(d.feed).device, d.splitter);
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, RebuildKeepsTheDeviceFieldsAndFreesStaleEnds) {
    {
        // Mode 2 opens the record for changing and mode 1, used further down, for reading. Each
        // open is paired with a close, and the block ends before the script runs so that the
        // command finds the record closed.
        VQDefEntity* object = GUEntity.OpenDefEntity(d.splitter, 2);
        auto* note = static_cast<CKorNote*>(object);
        // The values all differ from one another, so a field that is reset or mixed up with
        // another shows in the checks after the rebuild.
        note->m_nKind = 3;
        note->m_nSubKind = 11;
        note->m_nDbValue = 10;
        note->m_nFloor = 4;
        note->m_nSerial = 7;
        note->m_nStatus = 2;
        // Gives one port a level of its own, to show that a rebuild keeps what hangs on the ports
        // as well as the device's plain fields.
        note->m_arrPorts[1]->AddLevel(0, 12.5);
        object->CloseDefEntity();
    }
    // A cable ending on the splitter's free port while linked to another
    // device, and a cable far away that names the splitter without the
    // splitter naming it.
    const std::vector<AcGePoint3d> centre = {{0, 0, 0}};
    const AcDbObjectId otherBlock = DeviceBlock(L"LKOTHER", centre);
    const AcDbObjectId other = PlaceDevice(otherBlock, {0, 3000, 0}, centre, 4, 21);
    const AcDbObjectId taken = DrawCable({{0, 3000}, {3000, 3000}, {3000, 100}});
    Link(taken, false, other, 0);
    const AcDbObjectId stale = DrawCable({{20000, 0}, {21000, 0}});
    {
        VQDefEntity* object = GUEntity.OpenDefEntity(stale, 2);
        auto* cable = static_cast<CKorLine*>(object);
        // Writes the cable's side directly, leaving the splitter's port untouched, which makes the
        // link one-sided.
        cable->m_idStartNote = d.splitter;
        cable->m_nStartPort = 2;
        object->CloseDefEntity();
    }

    // Only the splitter is selected. The two prepared cables and the other device lie outside the
    // window, yet their records must change too.
    script({L"rlk", L"W", L"2850,-150", L"3150,150", L""});
    VQDefEntity* object = GUEntity.OpenDefEntity(d.splitter, 1);
    ASSERT_NE(object, nullptr);
    const auto* note = static_cast<const CKorNote*>(object);
    EXPECT_EQ(note->m_nKind, 3);
    EXPECT_EQ(note->m_nSubKind, 11);
    EXPECT_EQ(note->m_nDbValue, 10);
    EXPECT_EQ(note->m_nFloor, 4);
    EXPECT_EQ(note->m_nSerial, 7);
    EXPECT_EQ(note->m_nStatus, 2);
    ASSERT_EQ(note->m_arrPorts.length(), 4);
    EXPECT_EQ(note->m_arrPorts[1]->m_arrLevels.length(), 1);
    // The names are copied while the record is open, because the ports are reached through it and
    // are not touched after the close.
    std::vector<std::wstring> names;
    for (const CKorPort* port : note->m_arrPorts) names.emplace_back(port->m_strName.GetString());
    object->CloseDefEntity();
    for (const std::wstring& name : names) EXPECT_FALSE(name.empty()) << "ports are named by the kind";

    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    EXPECT_EQ(EndOf(taken).device, d.splitter);
    EXPECT_TRUE(PortCable(other, 0).isNull()) << "the other device lets go of the end taken";
    EXPECT_EQ(StartOf(stale).port, -1) << "a cable naming the device without a link is freed";
    EXPECT_TRUE(LinksSound(false));
}

TEST_F(LinksTest, RepairRelinksEndsLyingOnFreePorts) {
    {
        VQDefEntity* object = GUEntity.OpenDefEntity(d.splitter, 2);
        // Clears just the port's flag; the branch still names the splitter, so the two sides
        // disagree.
        static_cast<CKorNote*>(object)->m_arrPorts[1]->m_bLinked = 0;
        object->CloseDefEntity();
    }
    // Proves that the damage is noticed, without which the soundness check at the end would show
    // nothing about the repair.
    ASSERT_FALSE(LinksSound());
    // The window covers the splitter, the first branch and its antenna, so both links of that
    // branch lie inside the set.
    script({L"mlk", L"W", L"2850,-150", L"6150,2150", L""});
    EXPECT_EQ(PortCable(d.splitter, 1), d.branch1);
    EXPECT_EQ(StartOf(d.branch1).device, d.splitter);
    EXPECT_EQ(EndOf(d.branch1).device, d.antenna1) << "a mutual link inside the set is rebuilt";
    EXPECT_LINKS_SOUND();
}

TEST_F(LinksTest, ShowLinksMarksEveryMutualLinkAndClearsOneSidedPorts) {
    // The splitter's free port claims a cable that records another port.
    {
        VQDefEntity* object = GUEntity.OpenDefEntity(d.splitter, 2);
        CKorPort* port = static_cast<CKorNote*>(object)->m_arrPorts[3];
        port->m_bLinked = 1;
        // The branch is recorded by port 1 as well, so the claim of port 3 has no matching cable
        // end.
        port->m_idCable = d.branch1;
        object->CloseDefEntity();
    }
    ASSERT_FALSE(LinksSound());
    script({L"sal"});
    const auto marks = squares(3);
    // Three cables with two linked ends each give six squares; the false claim must not add a
    // seventh.
    EXPECT_EQ(marks.size(), 6u);
    for (const AcGePoint3d& p : marks) EXPECT_FALSE(samePoint(p, {3000, 100, 0})) << "no square for that port";
    EXPECT_TRUE(samePoint(marks[0], PortPosition(d.source, 0)) || samePoint(marks[0], {2900, 0, 0}));
    EXPECT_TRUE(PortCable(d.splitter, 3).isNull());
    EXPECT_LINKS_SOUND();
}

// --- the host program ---

TEST_F(LinksTest, KorcadMovesAndCopiesTheSavedDesignWithSoundLinks) {
    const std::filesystem::path design = tempDir() / "design.dxf", out = tempDir() / "out.dxf",
                                lines = tempDir() / "edit.scr";
    std::wstring why;
    ASSERT_TRUE(korSaveDrawing(design.wstring(), &why)) << korEdToUtf8(why);
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before the program reads it. Blank lines stand for Enter: they end each
    // selection and, at the very end, the repeating COPY.
    std::ofstream(lines, std::ios::binary) << "MOVE\nW\n2850,-150\n3150,150\n\n3000,0\n3000,500\n"
                                              "COPY\nW\n-200,-2200\n6200,2200\n\n0,0\n0,10000\n\n";
    const KorProgramRun r =
        korRunProgram({KOR_KORCAD, design.string(), "--script", lines.string(), "--save", out.string(), "--system-dir",
                       systemDir().string(), "--library-dir", libraryDir().string()});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;

    // Object ids do not carry over to another open database, but handles are stored in the drawing
    // file. The handle is read before the saved result is opened and then looked up there.
    const AcDbHandle feedHandle = d.feed.handle();
    openDrawing(out);
    AcDbObjectId feed;
    ASSERT_EQ(db()->getAcDbObjectId(feed, false, feedHandle), Acad::eOk);
    EXPECT_TRUE(samePoint(CableEnd(feed), {2900, 500, 0}));
    const auto all = Entities();
    std::vector<AcDbObjectId> copies;
    for (const AcDbObjectId& id : all)
        if ((IsCable(id) ? CableStart(id) : PortPosition(id, 0)).y > 5000) copies.push_back(id);
    expectCopiesLinked(copies);
    EXPECT_LINKS_SOUND();
    // The audit is an extra that runs only where ezdxf is installed; the checks above do not
    // depend on it.
    if (korEzdxfAvailable()) {
        std::string report;
        EXPECT_TRUE(korEzdxfAuditPasses(out, report)) << report;
    }
}

}  // namespace
