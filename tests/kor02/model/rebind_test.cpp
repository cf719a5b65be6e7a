// A cable's data moved onto the pieces it was cut into, as the break
// command does it: the end links land on the pieces that hold the ends,
// the device ports name those pieces, each piece gets its own label and the
// cable's other data; modes that keep no link, pieces that are not
// polylines and kept links whose device cannot take the piece.
#include "tests/kor02/model/modeltest.h"

#include "kor01/arxtools.h"
#include "kor02/placement/feederbuilder.h"

using namespace modeltest;

namespace {

// The cable's side of a link as one value, so that a single EXPECT_EQ compares device and port
// together. A default Link, null device and port -1, stands for an end without a link.
struct Link {
    AcDbObjectId device;
    int port = -1;
    bool operator==(const Link&) const = default;
};

// The device's side of the same link. The default, not linked and a null cable, is what a free
// port reads as, so PortState{} serves as the expected value for free ports.
struct PortState {
    int linked = 0;
    AcDbObjectId cable;
    bool operator==(const PortState&) const = default;
};

// A device without readable data and a port index past the end both give the default state, so a
// missing port compares equal to a free one. Only the upper bound is tested: port must not be
// negative.
PortState portOf(AcDbObjectId device, int port) {
    auto note = readDevice(device);
    if (!note || port >= note->m_arrPorts.length()) return {};
    return {note->m_arrPorts[port]->m_bLinked, note->m_arrPorts[port]->m_idCable};
}

// The port index is not checked, so it has to be one that attachNote created. A failed ASSERT_TRUE
// leaves this helper only; the calling test is marked failed but goes on.
void setPort(AcDbObjectId device, int port, AcDbObjectId cable) {
    auto note = readDevice(device);
    ASSERT_TRUE(note);
    note->ModGradeOpen(2);
    note->m_arrPorts[port]->m_bLinked = 1;
    note->m_arrPorts[port]->m_idCable = cable;
}

// The mode the break command passes for piece i of k.
int modeOfPiece(size_t i, size_t k) {
    // The single piece has to be tested first: for k = 1 and i = 0 the next test would match too
    // and answer 0, which keeps the start link alone. For k = 2 the modes are 0 and 1, for k = 3
    // they are 0, 100 and 1.
    if (k == 1) return 2;
    if (i == 0) return 0;
    if (i + 1 == k) return 1;
    return 100;
}

}  // namespace

// Two devices and a 7/8-inch cable between them, linked at both ends on
// both sides, labelled.
class RebindTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        const AcDbObjectId block = addDeviceBlock(L"设备", {});
        m_start = insertBlock(block, AcGePoint3d(0, 0, 0));
        attachNote(m_start, {{100, 0, 0}});
        m_end = insertBlock(block, AcGePoint3d(10000, 0, 0));
        // The port offsets put the ports on the cable's ends: port 0 of m_start at x = 100, port 1
        // of m_end at 10000 - 100 = 9900. Port 0 of m_end is left free, which shows whether a
        // rebind touches a neighbouring port.
        attachNote(m_end, {{0, 100, 0}, {-100, 0, 0}});
    }

    // Returns the id of the polyline that carries the cable data. With linked false the cable has
    // the same kind, status, floor and label text, but neither the cable nor the devices record a
    // link.
    AcDbObjectId makeCable(bool linked) {
        const AcDbObjectId id = addPolyline({{100, 0}, {9900, 0}}, L"78线");
        CKorLine cable;
        CFeederBuilder builder;
        EXPECT_EQ(cable.InitFromPolyline(AdsName(id).name, &builder), 1);
        cable.m_nCableKind = 1;
        cable.m_nStatus = 3;
        cable.m_nFloor = 4;
        cable.m_nDecimals = 1;
        cable.m_strLabelText = L"主干";
        // A link is stored twice, on the cable and on the device port. Both sides are written here
        // because the tests check afterwards that a rebind keeps both in step.
        if (linked) {
            cable.m_idStartNote = m_start;
            cable.m_nStartPort = 0;
            cable.m_idEndNote = m_end;
            cable.m_nEndPort = 1;
            setPort(m_start, 0, id);
            setPort(m_end, 1, id);
        }
        // The label is made before the cable is stored, so that its id is part of the stored data.
        // A null id here would make the later comparison with the pieces' labels meaningless.
        cable.UpdateLabel();
        EXPECT_FALSE(cable.m_idLabel.isNull());
        storeCable(cable);
        return id;
    }

    // Rebinds the cable's data to each piece with the command's modes.
    void breakInto(AcDbObjectId source, const std::vector<AcDbObjectId>& pieces) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The source is read again for each piece, because a successful rebind turns the
            // object in memory into the piece's cable. One object used for all pieces would reach
            // the last piece with the end link already cleared by the first.
            auto cable = readCable(source);
            ASSERT_TRUE(cable);
            EXPECT_EQ(cable->RebindToPolyline(pieces[i], modeOfPiece(i, pieces.size())), 1);
        }
    }

    AcDbObjectId m_start, m_end;
};

TEST_F(RebindTest, ThreePiecesTakeTheEndLinksAndOwnLabels) {
    const AcDbObjectId source = makeCable(true);
    const AcDbObjectId sourceLabel = readCable(source)->m_idLabel;
    const std::vector<AcDbObjectId> pieces = {addPolyline({{100, 0}, {3000, 0}}, L"78线"),
                                              addPolyline({{3000, 0}, {6000, 0}}, L"78线"),
                                              addPolyline({{6000, 0}, {9900, 0}}, L"78线")};
    breakInto(source, pieces);

    // Expected start and end link of each piece: the first keeps the start, the middle one
    // neither, the last the end. An empty pair of braces is the default Link.
    const std::vector<std::pair<Link, Link>> links = {
        {{m_start, 0}, {}}, {{}, {}}, {{}, {m_end, 1}}};
    // The drawn lengths of the pieces: 3000 - 100, 6000 - 3000 and 9900 - 6000. Together they give
    // the source's 9800.
    const double lengths[] = {2900.0, 3000.0, 3900.0};
    std::vector<AcDbObjectId> labels;
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        auto piece = readCable(pieces[i]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->GetSafeName(), pieces[i]);
        EXPECT_EQ((Link{piece->m_idStartNote, piece->m_nStartPort}), links[i].first);
        EXPECT_EQ((Link{piece->m_idEndNote, piece->m_nEndPort}), links[i].second);
        EXPECT_EQ(piece->m_dLength, lengths[i]);
        EXPECT_EQ(piece->m_dShowLength, lengths[i]);
        // The cut points lie at multiples of 3000, so pieces 1 and 2 start at 3000 and 6000; piece
        // 0 starts at the cable's own start, x = 100.
        EXPECT_EQ(piece->m_ptStart.x, i == 0 ? 100.0 : 3000.0 * static_cast<double>(i));
        EXPECT_EQ(piece->m_nCableKind, 1);
        EXPECT_EQ(piece->m_nStatus, 3);
        EXPECT_EQ(piece->m_nFloor, 4);
        EXPECT_EQ(piece->m_nDecimals, 1);
        EXPECT_EQ(piece->m_strLabelText, CString(L"主干"));
        AcDbObjectId grouped;
        // The label is looked up from the polyline and compared with the id in the cable data, so
        // a label that is recorded but not attached to its piece fails here.
        EXPECT_EQ(FindCableLabel(pieces[i], grouped), 1);
        EXPECT_EQ(grouped, piece->m_idLabel);
        EXPECT_NE(piece->m_idLabel, sourceLabel);
        labels.push_back(piece->m_idLabel);
    }
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_NE(labels[1], labels[2]);
    EXPECT_EQ(portOf(m_start, 0), (PortState{1, pieces[0]}));
    EXPECT_EQ(portOf(m_end, 1), (PortState{1, pieces[2]}));
    // This port was free before the break and has to stay free although its device was updated at
    // port 1.
    EXPECT_EQ(portOf(m_end, 0), (PortState{0, AcDbObjectId()}));

    // The source cable's own record is only read, never written.
    auto cable = readCable(source);
    EXPECT_EQ((Link{cable->m_idStartNote, cable->m_nStartPort}), (Link{m_start, 0}));
    EXPECT_EQ(cable->m_idLabel, sourceLabel);
}

TEST_F(RebindTest, SinglePieceKeepsBothLinks) {
    const AcDbObjectId source = makeCable(true);
    // The piece has a bend that the source lacks, so the links must follow from the mode and not
    // from equal geometry.
    const AcDbObjectId piece = addPolyline({{100, 0}, {5000, 500}, {9900, 0}}, L"78线");
    breakInto(source, {piece});
    auto cable = readCable(piece);
    EXPECT_EQ((Link{cable->m_idStartNote, cable->m_nStartPort}), (Link{m_start, 0}));
    EXPECT_EQ((Link{cable->m_idEndNote, cable->m_nEndPort}), (Link{m_end, 1}));
    EXPECT_EQ(portOf(m_start, 0), (PortState{1, piece}));
    EXPECT_EQ(portOf(m_end, 1), (PortState{1, piece}));
}

TEST_F(RebindTest, FreeCableGivesFreePieces) {
    // The pieces get modes 0 and 1, which keep a link, but here the kept link is empty. It has to
    // stay empty on the piece, and no device port may start naming a piece.
    const AcDbObjectId source = makeCable(false);
    const std::vector<AcDbObjectId> pieces = {addPolyline({{100, 0}, {5000, 0}}), addPolyline({{5000, 0}, {9900, 0}})};
    breakInto(source, pieces);
    for (const AcDbObjectId& id : pieces) {
        auto piece = readCable(id);
        EXPECT_EQ((Link{piece->m_idStartNote, piece->m_nStartPort}), Link{});
        EXPECT_EQ((Link{piece->m_idEndNote, piece->m_nEndPort}), Link{});
    }
    EXPECT_EQ(portOf(m_start, 0), PortState{});
    EXPECT_EQ(portOf(m_end, 1), PortState{});
}

// Any mode other than 0, 1 and 2 clears both links of the piece and leaves
// the devices naming the source cable.
TEST_F(RebindTest, OtherModesClearBothLinksWithoutTouchingDevices) {
    const AcDbObjectId source = makeCable(true);
    for (int mode : {100, -1, 3, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const AcDbObjectId piece = addPolyline({{3000, 0}, {6000, 0}});
        {
            auto cable = readCable(source);
            EXPECT_EQ(cable->RebindToPolyline(piece, mode), 1);
        }
        auto rebound = readCable(piece);
        EXPECT_EQ((Link{rebound->m_idStartNote, rebound->m_nStartPort}), Link{});
        EXPECT_EQ((Link{rebound->m_idEndNote, rebound->m_nEndPort}), Link{});
        // The ports still name the source after each mode, so the same source can serve all four
        // rounds.
        EXPECT_EQ(portOf(m_start, 0), (PortState{1, source}));
        EXPECT_EQ(portOf(m_end, 1), (PortState{1, source}));
    }
}

TEST_F(RebindTest, PieceThatIsNotAPolylineChangesNothing) {
    const AcDbObjectId source = makeCable(true);
    // The line covers the same 9800 units as the cable, so its entity type is the one reason left
    // for the refusal.
    auto* line = new AcDbLine(AcGePoint3d(100, 0, 0), AcGePoint3d(9900, 0, 0));
    const AcDbObjectId notPline = GUARXTOOLS.addToModelSpace(line, true);
    auto cable = readCable(source);
    const AcDbObjectId label = cable->m_idLabel;
    EXPECT_EQ(cable->RebindToPolyline(notPline, 2), 0);
    EXPECT_EQ(cable->RebindToPolyline(AcDbObjectId(), 2), 0);
    // A refused rebind has to leave the object in memory as it was too: still tied to the source,
    // with its label and its length of 9900 - 100 = 9800.
    EXPECT_EQ(cable->GetSafeName(), source);
    EXPECT_EQ(cable->m_idLabel, label);
    EXPECT_EQ(cable->m_dLength, 9800.0);
    cable.reset();
    // No data object may have been attached to the line by the failed call.
    EXPECT_EQ(GUEntity.OpenDefEntity(notPline, 1), nullptr);
    EXPECT_EQ(portOf(m_start, 0), (PortState{1, source}));
}

// A kept link whose device cannot take the piece stays recorded on the
// piece; the device keeps what it had.
TEST_F(RebindTest, KeptLinkToADeviceThatCannotTakeThePiece) {
    const AcDbObjectId plain = addPolyline({{0, 5000}, {100, 5000}});
    struct Case {
        const char* name;
        Link start;
    };
    // m_start has a single port, index 0, so index 1 is the first one beyond its ports. The
    // polyline never had cable data stored on it.
    const std::vector<Case> cases = {
        {"port beyond the device's ports", {m_start, 1}},
        {"entity without a data object", {plain, 0}},
        {"null device", {AcDbObjectId(), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbObjectId source = makeCable(false);
        {
            // The link is written on the cable alone, without setPort, so that no device knows of
            // it before the rebind.
            auto cable = readCable(source);
            cable->ModGradeOpen(2);
            cable->m_idStartNote = c.start.device;
            cable->m_nStartPort = c.start.port;
        }
        const AcDbObjectId piece = addPolyline({{100, 0}, {4000, 0}});
        {
            auto cable = readCable(source);
            // The rebind reports success even though the device side cannot be updated.
            EXPECT_EQ(cable->RebindToPolyline(piece, 0), 1);
        }
        auto rebound = readCable(piece);
        EXPECT_EQ((Link{rebound->m_idStartNote, rebound->m_nStartPort}), c.start);
        EXPECT_EQ(portOf(m_start, 0), PortState{});
    }
}

// A cable of typed length hands each piece the typed length times the
// piece's share of the drawn length, so the pieces add up to the cable; a
// measured cable's pieces measure themselves.
TEST_F(RebindTest, PiecesShareATypedLength) {
    struct Case {
        const char* name;
        int proportional;
        double fixLength;
        std::vector<double> pieceLengths;
    };
    // The typed 30000 is split by drawn length: about 8877.55, 9183.67 and 11938.78, which add up
    // to 30000 again. The measured case ignores the 30000 and gives drawn length times scale:
    // 3190, 3300 and 4290.
    const Case cases[] = {
        {"typed, three pieces", 0, 30000.0, {30000.0 * 2900 / 9800, 30000.0 * 3000 / 9800, 30000.0 * 3900 / 9800}},
        {"typed, one piece", 0, 12000.0, {12000.0}},
        {"measured", 1, 30000.0, {2900.0 * 1.1, 3000.0 * 1.1, 3900.0 * 1.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbObjectId source = makeCable(false);
        {
            auto cable = readCable(source);
            cable->ModGradeOpen(2);
            // Scale and typed length are both set in every case, so using the wrong one for the
            // chosen kind of length shows up in the result.
            cable->m_bProportional = c.proportional;
            cable->m_dScale = 1.1;
            cable->m_dFixLength = c.fixLength;
            cable->m_strLabelText = L"";
        }
        std::vector<AcDbObjectId> pieces;
        if (c.pieceLengths.size() == 1)
            pieces = {addPolyline({{100, 0}, {9900, 0}})};
        else
            pieces = {addPolyline({{100, 0}, {3000, 0}}), addPolyline({{3000, 0}, {6000, 0}}),
                      addPolyline({{6000, 0}, {9900, 0}})};
        breakInto(source, pieces);
        double sum = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto piece = readCable(pieces[i]);
            ASSERT_TRUE(piece);
            EXPECT_NEAR(piece->m_dFixLength, c.pieceLengths[i], 1e-6) << "piece " << i;
            EXPECT_NEAR(piece->m_dShowLength, c.pieceLengths[i], 1e-6) << "piece " << i;
            sum += piece->m_dFixLength;
        }
        // The measured pieces add up to 9800 * 1.1 = 10780 and not to the stored 30000, so the sum
        // is compared for typed lengths only.
        if (!c.proportional) {
            EXPECT_NEAR(sum, c.fixLength, 1e-6);
        }
    }
}
