// The pieces under the link scripts, called directly: the reactors' name
// rules and grip snapshots, the device's link checks and connections, the
// cable's reaction to an edit that moves neither end, and the repair's
// rules for ports shared by several cable ends.
#include "tests/kor02/links/linkfixture.h"
#include "tests/support/korhosttest.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kor02/placement/linkcmds.h"
#include "kor02/shell/editstate.h"
#include "kor02/shell/kormodule.h"

#include "kordb/kordb.h"

#include "host/commands/cmdedit.h"
#include "host/db/database.h"
#include "host/ed/edss.h"

#include <algorithm>
#include <map>
#include <random>

using namespace linktest;

namespace {

// Exercises the link code on the design drawn afresh for each test, through the command callbacks,
// through edits of the cable polylines and through direct calls on opened records. An edit takes
// effect for the link code when the polyline is closed, so edits sit in inner scopes and the
// checks follow them. The results are read back from the records with the fixture's query
// functions. The callbacks work on state outside the fixture, namely the suspension of
// notifications, the grip flag and the grip snapshots, which has to be reset between tests. The
// last test compares RepairLinks with a plain version of the same repair on random designs.
bool samePoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::abs(a.x - b.x) <= 1e-4 && std::abs(a.y - b.y) <= 1e-4;
}

// Draws the design after the base set-up has run, and ends any command state before the base
// tear-down.
class LinkPartsTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        d = DrawDesign();
    }
    void TearDown() override {
        // Some tests start GRIP_STRETCH and never end it; reporting a failed command clears the
        // flag and the snapshots for the next test.
        OnCommandFailed(L"");
        KorHostTest::TearDown();
    }

    // A copy of the entities placed 10000 up, as the host's COPY makes it.
    static AcDbObjectIdArray copyUp(const AcDbObjectIdArray& ids) {
        // The copies come with the records of their originals, so a copied cable still names the
        // original's devices although these do not name it. An id listed twice is copied twice.
        korcmd::CopyResult made;
        korcmd::copyEntities(acdbHostApplicationServices()->workingDatabase(), ids,
                             AcGeMatrix3d::translation(AcGeVector3d(0, 10000, 0)), made);
        return made.copies;
    }

    // The cast is unchecked, so the caller has to name the right record type, and has to close the
    // object before others read the record.
    template <typename T>
    T* open(AcDbObjectId id, int mode = 2) {
        return static_cast<T*>(GUEntity.OpenDefEntity(id, mode));
    }

    Design d;
};

TEST_F(LinkPartsTest, NineCommandsSuspendInAnyCaseAndEveryEndResumes) {
    const struct {
        const wchar_t* name;
        bool suspends;
    } rows[] = {{L"MOVE", true},     {L"move", true},       {L"Rotate", true},  {L"COPY", true},
                {L"mirror", true},   {L"ARRAY", true},      {L"PasteClip", true}, {L"SAVEAS", true},
                {L"explode", true},  {L"SCALE", true},      {L"ERASE", false},  {L"GRIP_STRETCH", false},
                {L"MOVEX", false},   {L"SAVE", false}};
    // MOVEX and SAVE show that whole names are compared, not beginnings. Each row is ended under
    // the unrelated name zoom, which must resume notifications all the same.
    for (const auto& row : rows) {
        OnCommandWillStart(row.name);
        EXPECT_EQ(GUEntity.NotificationsSuspended(), row.suspends) << korEdToUtf8(row.name);
        OnCommandEnded(L"zoom");
        EXPECT_FALSE(GUEntity.NotificationsSuspended()) << korEdToUtf8(row.name);
    }
    OnCommandWillStart(L"MOVE");
    OnCommandCancelled(L"whatever");
    EXPECT_FALSE(GUEntity.NotificationsSuspended());
}

TEST_F(LinkPartsTest, CopiesAreRepairedOnlyUnderTheExactNames) {
    // Ended as "copy": compared as written, so nothing is repaired.
    OnCommandWillStart(L"COPY");
    // The feed is copied without the source, so the copy's start names a device that does not name
    // it back. A repair would clear that link; finding it still there proves that none took place.
    const AcDbObjectIdArray first = copyUp({d.feed});
    OnCommandEnded(L"copy");
    EXPECT_EQ(StartOf(first[0]).device, d.source);

    // MIRROR cancelled repairs nothing; COPY cancelled repairs.
    OnCommandWillStart(L"MIRROR");
    const AcDbObjectIdArray second = copyUp({d.feed});
    OnCommandCancelled(L"MIRROR");
    EXPECT_EQ(StartOf(second[0]).device, d.source);

    OnCommandWillStart(L"COPY");
    const AcDbObjectIdArray third = copyUp({d.feed});
    OnCommandCancelled(L"COPY");
    // The source confirms just the original feed, so the repair frees the copy's start.
    EXPECT_EQ(StartOf(third[0]).port, -1);
    EXPECT_EQ(StartOf(first[0]).device, d.source) << "only what followed the last entity is repaired";
}

TEST_F(LinkPartsTest, GripStretchKeepsOneSnapshotPerCable) {
    korEdSetGripSet({d.feed, d.branch1, d.branch2, d.splitter});
    OnCommandWillStart(L"GRIP_STRETCH");
    EXPECT_EQ(theGripStretchFlag, 1);
    // Four entities are gripped but three are cables; the splitter gets no snapshot. The order of
    // the grip set is kept, so index 1 is branch1.
    ASSERT_EQ(theGripSnapshots.length(), 3);
    EXPECT_EQ(theGripSnapshots[1]->m_idCable, d.branch1);
    EXPECT_NE(AcDbPolyline::cast(theGripSnapshots[1]->m_pClone), nullptr);
    OnCommandEnded(L"GRIP_STRETCH");
    EXPECT_EQ(theGripStretchFlag, 0);
    EXPECT_TRUE(theGripSnapshots.isEmpty());

    // Without a grip set the pick-first set counts; no cable, no snapshot.
    korEdSetGripSet({});
    korEdSetPickFirst({d.source});
    OnCommandWillStart(L"GRIP_STRETCH");
    EXPECT_EQ(theGripStretchFlag, 1);
    EXPECT_TRUE(theGripSnapshots.isEmpty());
    OnCommandWillStart(L"ZOOM");
    EXPECT_EQ(theGripStretchFlag, 1) << "only an end, cancel or failure clears the flag";
    OnCommandEnded(L"ZOOM");
    EXPECT_EQ(theGripStretchFlag, 0);
}

TEST_F(LinkPartsTest, RestoreNeedsASnapshotWithTheSameVertexCount) {
    korEdSetGripSet({d.branch1});
    OnCommandWillStart(L"GRIP_STRETCH");
    AcDbObjectPointer<AcDbPolyline> pline(d.branch1, AcDb::kForWrite);
    ASSERT_TRUE(pline);
    // Moves the middle vertex from (6000,40) to (5000,500), which the first restore must undo.
    pline->setPointAt(1, AcGePoint2d(5000, 500));
    RestoreCableFromSnapshot(pline.object());
    AcGePoint2d p;
    pline->getPointAt(1, p);
    EXPECT_EQ(p, AcGePoint2d(6000, 40));
    // The polyline now has four vertices against three in the snapshot, so the second restore must
    // leave it as it is, moved vertex included.
    pline->addVertexAt(3, AcGePoint2d(7000, 2000));
    pline->setPointAt(1, AcGePoint2d(5000, 500));
    RestoreCableFromSnapshot(pline.object());
    pline->getPointAt(1, p);
    EXPECT_EQ(p, AcGePoint2d(5000, 500)) << "a changed vertex count is left alone";
}

TEST_F(LinkPartsTest, EditThatMovesNoEndKeepsTheLinksAndMeasuresAgain) {
    {
        AcDbObjectPointer<AcDbPolyline> pline(d.branch1, AcDb::kForWrite);
        // Moves the bend only; both ends stay on their ports. Closing the polyline at the end of
        // the scope sets off the cable's reaction.
        pline->setPointAt(1, AcGePoint2d(6000, 1000));
    }
    EXPECT_EQ(StartOf(d.branch1).device, d.splitter);
    EXPECT_EQ(EndOf(d.branch1).device, d.antenna1);
    auto* cable = open<CKorLine>(d.branch1, 1);
    // From (3100,40) to (6000,1000) the steps are 2900 and 960, and 1000 more lead up to the
    // antenna: about 4054.8, against 4860 as first drawn.
    EXPECT_NEAR(cable->m_dLength, std::hypot(2900.0, 960.0) + 1000.0, 1e-6);
    cable->CloseDefEntity();
    EXPECT_LINKS_SOUND();
}

TEST_F(LinkPartsTest, EndsMovedOutsideAStretchLinkSilently) {
    // A free cable edited by code: its end moved next to the splitter's
    // free port links there without a message, a mark or a restored shape.
    const AcDbObjectId spare = DrawCable({{2000, 1500}, {3000, 1500}, {3000, 800}});
    // Empties the record of drawn marks, so that the later check sees those of this edit alone.
    korEdClearGrVectors();
    {
        AcDbObjectPointer<AcDbPolyline> pline(spare, AcDb::kForWrite);
        pline->setPointAt(0, AcGePoint2d(1000, 1500));
        // The end comes to lie about 81 from the free port at (3000,100). LinksSound compares
        // positions too, so the link counts as sound only if the end has been drawn onto the port.
        pline->setPointAt(2, AcGePoint2d(3010, 180));
    }
    EXPECT_EQ(EndOf(spare).device, d.splitter);
    EXPECT_EQ(PortCable(d.splitter, 3), spare);
    EXPECT_TRUE(korEdGrVectors().empty());
    EXPECT_TRUE(samePoint(CableStart(spare), {1000, 1500, 0})) << "no snapshot outside a stretch";
    EXPECT_LINKS_SOUND();

    // Moved away from every device: the port lets go.
    {
        AcDbObjectPointer<AcDbPolyline> pline(spare, AcDb::kForWrite);
        pline->setPointAt(2, AcGePoint2d(3000, 3500));
    }
    // The release has to reach both records: the cable's end is free again and the port no longer
    // reports a cable.
    EXPECT_EQ(EndOf(spare).port, -1);
    EXPECT_TRUE(PortCable(d.splitter, 3).isNull());
    EXPECT_LINKS_SOUND();
}

TEST_F(LinkPartsTest, DisconnectAndValidateFromTheDeviceSide) {
    auto* note = open<CKorNote>(d.splitter);
    note->m_arrPorts[3]->m_bLinked = 1;
    // Two ports now name the feed, 0 and 3, while the feed itself confirms just port 0.
    note->m_arrPorts[3]->m_idCable = d.feed;  // also names the feed, unconfirmed
    EXPECT_EQ(note->DisconnectLine(d.branch2), 1);
    // The result is 0 once no port names the cable any more.
    EXPECT_EQ(note->DisconnectLine(d.branch2), 0);
    // One call releases both ports that name the feed and still returns 1, so the result is not a
    // count.
    EXPECT_EQ(note->DisconnectLine(d.feed), 1);
    EXPECT_FALSE(note->m_arrPorts[0]->m_bLinked);
    EXPECT_FALSE(note->m_arrPorts[3]->m_bLinked);
    // Lowering the open mode before closing discards the changes. The part below relies on it: on
    // reopening, port 0 is linked to the feed again.
    note->ModGradeOpen(1);
    note->CloseDefEntity();

    note = open<CKorNote>(d.splitter);
    // The argument lists the cables to exclude. With an empty list a confirmed link stays; once
    // branch1 is listed, its link is dropped although the cable confirms it.
    note->ValidateLinks({});
    EXPECT_EQ(note->m_arrPorts[0]->m_idCable, d.feed) << "confirmed and not excluded";
    note->ValidateLinks({d.branch1});
    EXPECT_FALSE(note->m_arrPorts[1]->m_bLinked) << "confirmed but excluded";
    EXPECT_TRUE(note->m_arrPorts[0]->m_bLinked);
    note->ModGradeOpen(1);
    note->CloseDefEntity();
}

TEST_F(LinkPartsTest, ConnectLinesTakesTheFirstFreeEndOnEachFreePort) {
    // Two free cables ending on the splitter's free top port (3000,100);
    // the second also starts there. A third ends on the feed's port.
    const AcDbObjectId a = DrawCable({{3000, 2000}, {3000, 100}});
    // Starts and ends on the same port, so both ends compete for it; the start wins and the end
    // remains free.
    const AcDbObjectId b = DrawCable({{3000, 100}, {3500, 100}, {3000, 100}});
    const AcDbObjectId c = DrawCable({{2000, 500}, {2900, 0}});
    auto* ca = open<CKorLine>(a);
    auto* cb = open<CKorLine>(b);
    auto* cc = open<CKorLine>(c);
    auto* note = open<CKorNote>(d.splitter);
    // The null entry must be passed over. The order of the list decides who gets port 3: b stands
    // before a, so a goes without.
    note->ConnectLines({nullptr, cb, ca, cc});
    EXPECT_EQ(note->m_arrPorts[3]->m_idCable, b) << "first in list order";
    EXPECT_EQ(cb->m_nStartPort, 3) << "the start before the end";
    EXPECT_EQ(cb->m_nEndPort, -1);
    EXPECT_EQ(ca->m_nEndPort, -1);
    EXPECT_EQ(cc->m_nEndPort, -1) << "a port linked to a valid cable is not touched";
    EXPECT_EQ(note->m_arrPorts[0]->m_idCable, d.feed);
    // The objects are closed after the checks, which read the opened objects directly.
    for (VQDefEntity* o : std::initializer_list<VQDefEntity*>{ca, cb, cc, note}) o->CloseDefEntity();
}

TEST_F(LinkPartsTest, RepairGivesASharedPortToTheFirstListedEnd) {
    // Two copies of branch1 lying where branch1 lies.
    const AcDbObjectIdArray copies = copyUp({d.branch1, d.branch1});
    // Moves the copies back down by 10000, so that three cables lie on the same two ports.
    for (const AcDbObjectId& id : copies) {
        AcDbObjectPointer<AcDbPolyline> pline(id, AcDb::kForWrite);
        pline->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, -10000, 0)));
    }
    // branch1 outside the set keeps its mutual link, so the port is not free.
    RepairLinks({d.splitter, copies[1], copies[0]});
    EXPECT_EQ(PortCable(d.splitter, 1), d.branch1);
    EXPECT_EQ(StartOf(copies[0]).port, -1);
    EXPECT_EQ(StartOf(copies[1]).port, -1);
    EXPECT_EQ(EndOf(copies[1]).port, -1) << "the antenna does not return the copy";
    EXPECT_LINKS_SOUND();

    // With branch1 in the set its link is dropped and the port goes to the
    // first listed end lying on it.
    RepairLinks({d.splitter, copies[1], copies[0], d.branch1});
    EXPECT_EQ(PortCable(d.splitter, 1), copies[1]);
    EXPECT_EQ(StartOf(copies[1]).device, d.splitter);
    EXPECT_EQ(StartOf(copies[0]).port, -1);
    EXPECT_EQ(StartOf(d.branch1).port, -1);
    // antenna1 is not in the list, so the link between it and branch1 does not count as one inside
    // the set and is kept.
    EXPECT_EQ(EndOf(d.branch1).device, d.antenna1) << "a mutual link leaving the set stays";
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    EXPECT_LINKS_SOUND();
}


// The repair as written step by step: every check against the whole list
// and every device against every listed cable.
void referenceRepair(const AcDbObjectIdArray& ids) {
    // Stays in force until the function returns, and so also covers the closing of the records in
    // the two loops at the end.
    VQDefEntityReactorManager quiet(1);
    AcArray<CKorLine*> cables;
    std::vector<CKorNote*> devices;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (!object) continue;
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            auto* cable = static_cast<CKorLine*>(object);
            // The end points are brought up to date from the polyline before ConnectLines compares
            // them with port positions.
            cable->RefreshEndPoints();
            // Given the whole list, this drops one-sided links and links between listed partners,
            // while mutual links to unlisted ones stay. The dropped ones are then rebuilt from
            // positions alone.
            cable->ValidateLinks(ids);
            cables.append(cable);
        } else if (object->IsKindOf(&CKorNote::classCKorNote)) {
            auto* device = static_cast<CKorNote*>(object);
            device->ValidateLinks(ids);
            devices.push_back(device);
        } else {
            object->CloseDefEntity();
        }
    }
    // Runs after every record has been validated, so that no port looks taken by a link about to
    // be dropped. The cables remain open meanwhile, because ConnectLines changes them along with
    // the device.
    for (CKorNote* device : devices) {
        device->ConnectLines(cables);
        // The records were opened in mode 1; raising the mode before closing is what keeps the
        // changes.
        device->ModGradeOpen(2);
        device->CloseDefEntity();
    }
    for (CKorLine* cable : cables) {
        cable->ModGradeOpen(2);
        cable->CloseDefEntity();
    }
}

// A 3 x 3 grid of four-port devices with cables between neighbours and
// extra cables sharing ports, linked at random: mutual, one-sided from
// either side, to the wrong port or not at all. The same seed draws the
// same design in any drawing.
std::vector<AcDbObjectId> drawTangle(unsigned seed) {
    // All random choices come from this one generator in a fixed order, which is what makes a seed
    // repeatable.
    std::mt19937 random(seed);
    const std::vector<AcGePoint3d> ports = {{-100, 0, 0}, {100, 0, 0}, {0, -100, 0}, {0, 100, 0}};
    const AcDbObjectId block = DeviceBlock(L"TANGLE", ports);
    std::vector<AcDbObjectId> ids, devices;
    // Row r and column c give index 3r + c, which portAt undoes: device 5 is column 2, row 1, at
    // (2000,1000), and its port 0 lies at (1900,1000).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) devices.push_back(PlaceDevice(block, {c * 1000.0, r * 1000.0, 0}, ports, 2, 10));
    ids = devices;
    auto portAt = [&](int device, int port) {
        return AcGePoint2d((device % 3) * 1000.0 + ports[port].x, (device / 3) * 1000.0 + ports[port].y);
    };
    struct Span {
        int fromDevice, fromPort, toDevice, toPort;
    };
    std::vector<Span> spans;
    // Joins each device's right port 1 to the left port 0 of its neighbour, and its upper port 3
    // to the lower port 2 of the device above. The grid gives 6 + 6 = 12 spans.
    for (int dv = 0; dv < 9; ++dv) {
        if (dv % 3 < 2) spans.push_back({dv, 1, dv + 1, 0});
        if (dv / 3 < 2) spans.push_back({dv, 3, dv + 3, 2});
    }
    // Eight more spans between random ports. They can share ports with the others, and may even
    // start and end on the same one.
    for (int k = 0; k < 8; ++k)
        spans.push_back({static_cast<int>(random() % 9), static_cast<int>(random() % 4), static_cast<int>(random() % 9),
                         static_cast<int>(random() % 4)});
    for (const Span& s : spans) {
        const AcGePoint2d a = portAt(s.fromDevice, s.fromPort), b = portAt(s.toDevice, s.toPort);
        // The middle vertex is shifted by (7,300), so even a span whose two ends coincide gets a
        // bend away from them.
        const AcDbObjectId cable = DrawCable({a, AcGePoint2d((a.x + b.x) / 2 + 7, (a.y + b.y) / 2 + 300), b});
        ids.push_back(cable);
        for (const auto& [dv, port, atStart] : {std::tuple{s.fromDevice, s.fromPort, true}, std::tuple{s.toDevice, s.toPort, false}}) {
            // Rolled separately for each end: 0 to 3 links both sides, 4 and 5 write the cable's
            // side alone, 6 and 7 the device's side alone, 8 and 9 nothing. Roll 5 records the
            // next port, so port 3 becomes (3 + 1) % 4 = 0.
            const unsigned roll = random() % 10;
            if (roll < 4) {
                Link(cable, atStart, devices[static_cast<size_t>(dv)], port);
            } else if (roll < 8) {
                VQDefEntityReactorManager quiet(1);
                if (roll < 6) {
                    auto* line = static_cast<CKorLine*>(GUEntity.OpenDefEntity(cable, 2));
                    (atStart ? line->m_idStartNote : line->m_idEndNote) = devices[static_cast<size_t>(dv)];
                    (atStart ? line->m_nStartPort : line->m_nEndPort) = roll == 4 ? port : (port + 1) % 4;
                    line->CloseDefEntity();
                } else {
                    auto* note = static_cast<CKorNote*>(GUEntity.OpenDefEntity(devices[static_cast<size_t>(dv)], 2));
                    note->m_arrPorts[port]->m_bLinked = 1;
                    note->m_arrPorts[port]->m_idCable = cable;
                    note->CloseDefEntity();
                }
            }
        }
    }
    return ids;
}

// Every link of the drawing by the entities' places in ids.
std::vector<int> linkState(const std::vector<AcDbObjectId>& ids) {
    // Replaces ids, which differ between drawings, by positions in the list: -1 stands for no
    // entity and -2 for one outside the list. Equal designs thus give equal numbers.
    auto place = [&](AcDbObjectId id) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return id.isNull() ? -1 : it == ids.end() ? -2 : static_cast<int>(it - ids.begin());
    };
    std::vector<int> state;
    for (const AcDbObjectId& id : ids) {
        VQDefEntity* object = GUEntity.OpenDefEntity(id, 1);
        if (object->IsKindOf(&CKorLine::classCKorLine)) {
            const auto* cable = static_cast<const CKorLine*>(object);
            state.insert(state.end(), {place(cable->m_idStartNote), cable->m_nStartPort, place(cable->m_idEndNote),
                                       cable->m_nEndPort});
        } else {
            // An unlinked port counts as -1 whatever id it still holds, so leftover ids cause no
            // difference. Whatever is not a cable is taken for a device, so ids may hold no other
            // entities.
            for (const CKorPort* port : static_cast<const CKorNote*>(object)->m_arrPorts)
                state.insert(state.end(), {port->m_bLinked, port->m_bLinked ? place(port->m_idCable) : -1});
        }
        object->CloseDefEntity();
    }
    return state;
}

TEST_F(LinkPartsTest, RepairLinksAsTheStepByStepRepairDoes) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        AcDbDatabase* mine = acdbHostApplicationServices()->workingDatabase();
        const std::vector<AcDbObjectId> ours = drawTangle(seed);
        auto other = std::make_unique<AcDbDatabase>(true);
        // drawTangle draws in the working database, so the switch has to come before the second
        // design is drawn.
        acdbHostApplicationServices()->setWorkingDatabase(other.get());
        const std::vector<AcDbObjectId> theirs = drawTangle(seed);
        // The comparison after the repairs means something only if both drawings start with the
        // same links.
        ASSERT_EQ(linkState(ours), linkState(theirs));

        // The same part of each drawing, in the same shuffled order.
        std::mt19937 random(seed * 7919);
        // Holds positions instead of ids, so that one shuffle picks the matching entities in both
        // drawings.
        std::vector<size_t> order(ours.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        // Of the 9 devices and 20 cables, 29 * 3 / 4 = 21 stay in the list. The other 8 give links
        // that lead out of the repaired set.
        order.resize(order.size() * 3 / 4);
        AcDbObjectIdArray ourList, theirList;
        for (size_t i : order) {
            ourList.append(ours[i]);
            theirList.append(theirs[i]);
        }
        referenceRepair(theirList);
        // Each repair runs while the drawing that holds its list is the working one, so the first
        // drawing is put back before RepairLinks is called.
        acdbHostApplicationServices()->setWorkingDatabase(mine);
        RepairLinks(ourList);
        EXPECT_EQ(linkState(ours), linkState(theirs)) << "seed " << seed;
    }
}

}  // namespace
