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

using namespace linktest;

namespace {

class LinkPartsTest : public KorHostTest {
protected:
    void SetUp() override {
        KorHostTest::SetUp();
        d = DrawDesign();
    }
    void TearDown() override {
        OnCommandFailed(L"");
        KorHostTest::TearDown();
    }

    // A copy of the entities placed 10000 up, as the host's COPY makes it.
    static AcDbObjectIdArray copyUp(const AcDbObjectIdArray& ids) {
        korcmd::CopyResult made;
        korcmd::copyEntities(acdbHostApplicationServices()->workingDatabase(), ids,
                             AcGeMatrix3d::translation(AcGeVector3d(0, 10000, 0)), made);
        return made.copies;
    }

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
    EXPECT_EQ(StartOf(third[0]).port, -1);
    EXPECT_EQ(StartOf(first[0]).device, d.source) << "only what followed the last entity is repaired";
}

TEST_F(LinkPartsTest, GripStretchKeepsOneSnapshotPerCable) {
    korEdSetGripSet({d.feed, d.branch1, d.branch2, d.splitter});
    OnCommandWillStart(L"GRIP_STRETCH");
    EXPECT_EQ(theGripStretchFlag, 1);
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
    pline->setPointAt(1, AcGePoint2d(5000, 500));
    RestoreCableFromSnapshot(pline.object());
    AcGePoint2d p;
    pline->getPointAt(1, p);
    EXPECT_EQ(p, AcGePoint2d(6000, 40));
    pline->addVertexAt(3, AcGePoint2d(7000, 2000));
    pline->setPointAt(1, AcGePoint2d(5000, 500));
    RestoreCableFromSnapshot(pline.object());
    pline->getPointAt(1, p);
    EXPECT_EQ(p, AcGePoint2d(5000, 500)) << "a changed vertex count is left alone";
}

TEST_F(LinkPartsTest, EditThatMovesNoEndKeepsTheLinksAndMeasuresAgain) {
    {
        AcDbObjectPointer<AcDbPolyline> pline(d.branch1, AcDb::kForWrite);
        pline->setPointAt(1, AcGePoint2d(6000, 1000));
    }
    EXPECT_EQ(StartOf(d.branch1).device, d.splitter);
    EXPECT_EQ(EndOf(d.branch1).device, d.antenna1);
    auto* cable = open<CKorLine>(d.branch1, 1);
    EXPECT_NEAR(cable->m_dLength, std::hypot(2900.0, 960.0) + 1000.0, 1e-6);
    cable->CloseDefEntity();
    EXPECT_LINKS_SOUND();
}

TEST_F(LinkPartsTest, DisconnectAndValidateFromTheDeviceSide) {
    auto* note = open<CKorNote>(d.splitter);
    note->m_arrPorts[3]->m_bLinked = 1;
    note->m_arrPorts[3]->m_idCable = d.feed;  // also names the feed, unconfirmed
    EXPECT_EQ(note->DisconnectLine(d.branch2), 1);
    EXPECT_EQ(note->DisconnectLine(d.branch2), 0);
    EXPECT_EQ(note->DisconnectLine(d.feed), 1);
    EXPECT_FALSE(note->m_arrPorts[0]->m_bLinked);
    EXPECT_FALSE(note->m_arrPorts[3]->m_bLinked);
    note->ModGradeOpen(1);
    note->CloseDefEntity();

    note = open<CKorNote>(d.splitter);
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
    const AcDbObjectId b = DrawCable({{3000, 100}, {3500, 100}, {3000, 100}});
    const AcDbObjectId c = DrawCable({{2000, 500}, {2900, 0}});
    auto* ca = open<CKorLine>(a);
    auto* cb = open<CKorLine>(b);
    auto* cc = open<CKorLine>(c);
    auto* note = open<CKorNote>(d.splitter);
    note->ConnectLines({nullptr, cb, ca, cc});
    EXPECT_EQ(note->m_arrPorts[3]->m_idCable, b) << "first in list order";
    EXPECT_EQ(cb->m_nStartPort, 3) << "the start before the end";
    EXPECT_EQ(cb->m_nEndPort, -1);
    EXPECT_EQ(ca->m_nEndPort, -1);
    EXPECT_EQ(cc->m_nEndPort, -1) << "a port linked to a valid cable is not touched";
    EXPECT_EQ(note->m_arrPorts[0]->m_idCable, d.feed);
    for (VQDefEntity* o : std::initializer_list<VQDefEntity*>{ca, cb, cc, note}) o->CloseDefEntity();
}

TEST_F(LinkPartsTest, RepairGivesASharedPortToTheFirstListedEnd) {
    // Two copies of branch1 lying where branch1 lies.
    const AcDbObjectIdArray copies = copyUp({d.branch1, d.branch1});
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
    EXPECT_EQ(EndOf(d.branch1).device, d.antenna1) << "a mutual link leaving the set stays";
    EXPECT_EQ(PortCable(d.splitter, 0), d.feed);
    EXPECT_LINKS_SOUND();
}

}  // namespace
