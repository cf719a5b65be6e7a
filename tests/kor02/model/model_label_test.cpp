// Cable labels: the text with length and losses, the placement rules, the
// label MText created, grouped with its cable, found and updated again; the
// styling of the cable and its label by kind; the cable's binding to a
// polyline and the check of its end links.
#include "tests/kor02/model/modeltest.h"

#include "host/db/dbdict.h"
#include "kor01/arxtools.h"
#include "kor02/placement/feederbuilder.h"
#include "kor02/settings/designoptions.h"

#include "host/dxf/dxffile.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

using namespace modeltest;

namespace {

constexpr double kPi = std::numbers::pi;

// A cable object bound to a new polyline through the points, with the
// builder's defaults.
struct Cable {
    // EXPECT is used because the fatal ASSERT macros return from the function and cannot be used
    // in a constructor. A failed binding is reported, and the test goes on with an unbound line.
    explicit Cable(const std::vector<AcGePoint2d>& points) : id(addPolyline(points, L"12线")) {
        AdsName name(id);
        CFeederBuilder builder;
        EXPECT_EQ(line.InitFromPolyline(name.name, &builder), 1);
    }
    AcDbObjectId id;
    CKorLine line;
};

// Returns the text still open for reading. The caller has to close it, or a later UpdateLabel
// could not open the same text for writing.
AcDbMText* openText(AcDbObjectId id) {
    AcDbMText* text = nullptr;
    EXPECT_EQ(acdbOpenObject(text, id, AcDb::kForRead), Acad::eOk);
    return text;
}

// Counts the entries of the group dictionary. A dictionary that cannot be opened counts as no
// groups.
int groupCount(AcDbDatabase* db) {
    AcDbDictionary* groups = nullptr;
    if (db->getGroupDictionary(groups, AcDb::kForRead) != Acad::eOk) return 0;
    const int n = groups->numEntries();
    groups->close();
    return n;
}

}  // namespace

class LabelTest : public ModelTest {};

TEST_F(LabelTest, InitFromPolylineTakesTheBuilderAndFreesTheEnds) {
    Cable cable({{0, 0}, {3000, 0}, {3000, 4000}});
    const CKorLine& c = cable.line;
    EXPECT_EQ(c.m_nLabelMode, 1);
    EXPECT_EQ(c.m_bProportional, 0);
    EXPECT_EQ(c.m_dScale, 1.1);
    EXPECT_EQ(c.m_dFixLength, 1000.0);
    EXPECT_EQ(c.m_dTextSize, 350.0);
    EXPECT_EQ(c.m_nLabelSide, 1);
    // The drawn length is 3000 + 4000. The shown length starts equal to it and is not yet the
    // fixed length of 1000, which takes over when the label text is built.
    EXPECT_EQ(c.m_dLength, 7000.0);
    EXPECT_EQ(c.m_dShowLength, 7000.0);
    EXPECT_EQ(c.m_ptEnd, AcGePoint3d(3000, 4000, 0));
    EXPECT_EQ(c.GetSafeName(), cable.id);

    // Ends linked before are freed; a block reference is refused.
    CKorLine linked;
    // The link only has to be non-null to show that binding clears it, so the polyline's own id is
    // enough here.
    linked.m_idStartNote = cable.id;
    linked.m_nStartPort = 2;
    AdsName name(cable.id);
    CFeederBuilder builder;
    builder.m_nLabelSide = 0;
    builder.m_strLabelText = L"X";
    ASSERT_EQ(linked.InitFromPolyline(name.name, &builder), 1);
    EXPECT_TRUE(linked.m_idStartNote.isNull());
    EXPECT_EQ(linked.m_nStartPort, -1);
    EXPECT_EQ(linked.m_nLabelSide, 0);
    EXPECT_EQ(std::wstring(linked.m_strLabelText), L"X");

    const AcDbObjectId ref = insertBlock(addDeviceBlock(L"b", {}), AcGePoint3d());
    AdsName refName(ref);
    CKorLine other;
    EXPECT_EQ(other.InitFromPolyline(refName.name, &builder), 0);
    // A refused entity leaves the object unbound; the name must not be taken over before the type
    // has been checked.
    EXPECT_TRUE(other.GetSafeName().isNull());

    // RefreshEndPoints follows an edited polyline.
    {
        AcDbObjectPointer<AcDbPolyline> pl(cable.id, AcDb::kForWrite);
        // The cable object keeps its own copy of the end points, so moving the vertex does not
        // change it until RefreshEndPoints is called.
        pl->setPointAt(0, AcGePoint2d(-10, -20));
    }
    EXPECT_EQ(cable.line.RefreshEndPoints(), 1);
    EXPECT_EQ(cable.line.m_ptStart, AcGePoint3d(-10, -20, 0));
    CKorLine unbound;
    // SetSafeName accepts an id without checking its class, so RefreshEndPoints has to find out
    // itself that this is no polyline and return 0.
    unbound.SetSafeName(ref);
    EXPECT_EQ(unbound.RefreshEndPoints(), 0);
}

TEST_F(LabelTest, LabelTextsWithLengthsAndLosses) {
    struct Row {
        const char* name;
        int proportional;
        double fixLength;
        int decimals;
        const wchar_t* fixedText;
        int showLabel, showLoss;
        std::vector<int> nets;
        double showLength;  // stored before the build (used when not recomputed)
        const wchar_t* text;
        double showAfter;
    };
    // The polyline is 12000 long. Default colours: GSM 1, CDMA 2, WCDMA 4.
    const Row rows[] = {
        {"fixed length", 0, 12000.0, 0, L"", 1, 1, {}, -1.0, L"12m", 12000.0},
        {"fixed, decimals", 0, 12346.0, 2, L"", 1, 1, {}, -1.0, L"12.35m", 12346.0},
        {"losses reversed", 0, 12000.0, 0, L"", 1, 1, {0, 3}, -1.0, L"{\\C4;1.2dB/}{\\C1;1.2dB/}12m", 12000.0},
        {"network twice", 0, 12000.0, 1, L"", 1, 1, {0, 0}, -1.0, L"{\\C1;1.2dB/}{\\C1;1.2dB/}12.0m", 12000.0},
        {"losses hidden", 0, 12000.0, 0, L"", 1, 0, {0, 3}, -1.0, L"12m", 12000.0},
        {"proportional", 1, 5.0, 1, L"", 1, 1, {1}, -1.0, L"{\\C2;1.3dB/}13.2m", 13200.0},
        {"label off keeps lengths", 1, 5.0, 0, L"", 0, 1, {0}, 20000.0, L"{\\C1;2.0dB/}", 20000.0},
        {"no length at 0", 0, 0.0, 0, L"", 1, 1, {0}, -1.0, L"{\\C1;0.0dB/}", 0.0},
        {"fixed text shown at 0", 0, 0.0, 0, L"  A-1  ", 1, 1, {}, 500.0, L"A-1", 500.0},
        {"length replaces fixed text", 0, 3000.0, 0, L" A-1 ", 1, 1, {}, 1200.0, L"1m", 1200.0},
    };
    Cable cable({{0, 0}, {12000, 0}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One cable serves all rows, and building the text changes its lengths and trims its fixed
        // text. Every field is therefore set again for each row.
        CKorLine& c = cable.line;
        c.m_bProportional = row.proportional;
        c.m_dScale = 1.1;
        c.m_dFixLength = row.fixLength;
        c.m_nDecimals = row.decimals;
        c.m_strLabelText = row.fixedText;
        c.m_bShowLabel = row.showLabel;
        c.m_bShowLoss = row.showLoss;
        // The list is emptied first, or the networks of earlier rows would add their losses.
        c.m_arrLossNets.removeAll();
        for (int n : row.nets) c.m_arrLossNets.append(n);
        c.m_dShowLength = row.showLength;
        EXPECT_EQ(std::wstring(c.BuildLabelText()), row.text);
        EXPECT_NEAR(c.m_dShowLength, row.showAfter, 1e-9);
        // The build writes the trimmed text back into the field, so the object changes even when
        // the length is what is shown.
        EXPECT_EQ(std::wstring(c.m_strLabelText), CString(row.fixedText).Trim(L' ').GetString());
    }
}

TEST_F(LabelTest, ProportionalLengthAddsLinkedDeviceOffsets) {
    Cable cable({{0, 0}, {10000, 0}});
    const AcDbObjectId block = addDeviceBlock(L"d", {});
    // The distance is measured to the insertion point: 300 and 400 make 500.
    const AcDbObjectId start = insertBlock(block, AcGePoint3d(-300, -400, 0));  // 500 from the start
    const AcDbObjectId end = insertBlock(block, AcGePoint3d(10000, 700, 0));
    CKorLine& c = cable.line;
    c.m_bProportional = 1;
    c.m_idStartNote = start;
    c.m_nStartPort = 0;
    c.m_idEndNote = end;
    c.m_nEndPort = -1;  // names a device but is free: no offset
    // (10000 + 500) * 1.1 is 11550, which rounds to 12m without decimals.
    EXPECT_EQ(std::wstring(c.BuildLabelText()), L"12m");
    EXPECT_NEAR(c.m_dShowLength, 1.1 * 10500.0, 1e-9);
    // A proportional build also overwrites the fixed length, so a user's earlier value is not
    // there to go back to.
    EXPECT_NEAR(c.m_dFixLength, 1.1 * 10500.0, 1e-9);
    // A port number of 0 or more is enough for the offset to count, even though this block
    // reference has no device data. The 700 of the end is added: 11200 * 1.1 = 12320.
    c.m_nEndPort = 1;
    c.BuildLabelText();
    EXPECT_NEAR(c.m_dShowLength, 1.1 * 11200.0, 1e-9);
}

TEST_F(LabelTest, SegmentTextAngles) {
    struct Row {
        AcGePoint3d a, b;
        double angle;
    };
    // Both directions of a segment give the same angle, so a text is never upside down. A vertical
    // segment always reads upwards, a downward slope gives 7/4 pi rather than a negative angle,
    // and a segment without length counts as vertical.
    const Row rows[] = {
        {{0, 0, 0}, {0, 10, 0}, kPi / 2},      {{0, 10, 0}, {0, 0, 0}, kPi / 2},
        {{0, 0, 0}, {-10, -10, 0}, kPi / 4},   {{-10, -10, 0}, {0, 0, 0}, kPi / 4},
        {{0, 0, 0}, {10, -10, 0}, 7 * kPi / 4}, {{10, 0, 0}, {0, 0, 0}, 0.0},
        {{5, 5, 0}, {5, 5, 0}, kPi / 2},
    };
    for (const Row& row : rows) EXPECT_NEAR(GetSegmentTextAngle(row.a, row.b), row.angle, 1e-12);
}

TEST_F(LabelTest, PlacementByModeAndPosition) {
    struct Row {
        const char* name;
        std::vector<AcGePoint2d> points;
        int mode, pos;
        double dist;
        int result;
        AcGePoint3d anchor;
        double angle;
    };
    // The bent cable: 5000 right, 2000 up, 400 left.
    const std::vector<AcGePoint2d> bent = {{0, 0}, {5000, 0}, {5000, 2000}, {4600, 2000}};
    const std::vector<AcGePoint2d> straight = {{0, 0}, {0, 3000}};
    // The bent cable is 7400 long, so its half, 3700, lies on the first segment. A distance of
    // 6000 passes the first 5000 and goes 1000 up the second. In mode 0 the last segment of 400 is
    // too short, and the label goes to the middle of the one before it. With two vertices mode 0
    // ignores the position. A distance beyond the end stops at the last vertex.
    const Row rows[] = {
        {"two vertices, mode 0", straight, 0, 3, 0.0, 1, {0, 1500, 0}, kPi / 2},
        {"straight, half", straight, 1, 0, 0.0, 1, {0, 1500, 0}, kPi / 2},
        {"straight, from the end", straight, 1, 3, 500.0, 1, {0, 2500, 0}, kPi / 2},
        {"longest segment", bent, 0, 0, 0.0, 1, {2500, 0, 0}, 0.0},
        {"short last segment", bent, 0, 4, 0.0, 1, {5000, 1000, 0}, kPi / 2},
        {"half the cable", bent, 1, 0, 0.0, 1, {3700, 0, 0}, 0.0},
        {"mode 1 longest", bent, 1, 1, 0.0, 1, {2500, 0, 0}, 0.0},
        {"from the start", bent, 1, 2, 0.0, 1, {0, 0, 0}, 0.0},
        {"distance from the start", bent, 1, 2, 6000.0, 1, {5000, 1000, 0}, kPi / 2},
        {"distance from the end", bent, 1, 3, 100.0, 1, {4700, 2000, 0}, 0.0},
        {"at the very end", bent, 1, 3, 0.0, 1, {4600, 2000, 0}, 0.0},
        {"beyond the end", bent, 1, 2, 99999.0, 1, {4600, 2000, 0}, 0.0},
        {"mode 1 last segment", bent, 1, 4, 0.0, 0, {}, 0.0},
        {"mode 2", bent, 2, 0, 0.0, 0, {}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cable cable(row.points);
        cable.line.m_nLabelMode = row.mode;
        cable.line.m_nLabelPos = row.pos;
        cable.line.m_dLabelDist = row.dist;
        // The starting values lie outside every expected result, so a placement that reports
        // success without setting them fails.
        AcGePoint3d anchor(-1, -1, -1);
        double angle = -1.0;
        ASSERT_EQ(cable.line.ComputeLabelPlacement(anchor, angle), row.result);
        // Without a rule for the mode and position there is no placement, and the outputs are not
        // looked at.
        if (!row.result) continue;
        EXPECT_NEAR(anchor.distanceTo(row.anchor), 0.0, 1e-6) << anchor.x << "," << anchor.y;
        EXPECT_NEAR(angle, row.angle, 1e-12);
    }
    // A last segment of exactly 600 carries the label.
    Cable exact({{0, 0}, {5000, 0}, {5000, 600}});
    exact.line.m_nLabelMode = 0;
    exact.line.m_nLabelPos = 4;
    AcGePoint3d anchor;
    double angle = 0.0;
    ASSERT_EQ(exact.line.ComputeLabelPlacement(anchor, angle), 1);
    // The middle of the last segment, not of the one before it: the limit of 600 is included.
    EXPECT_NEAR(anchor.distanceTo(AcGePoint3d(5000, 300, 0)), 0.0, 1e-9);
}

TEST_F(LabelTest, LabelIsCreatedGroupedFoundAndUpdated) {
    Cable cable({{0, 0}, {10000, 0}});
    CKorLine& c = cable.line;
    c.m_nLabelPos = 0;  // middle of the cable, mode 1 from the builder
    c.UpdateLabel();
    ASSERT_FALSE(c.m_idLabel.isNull());
    const AcDbObjectId label = c.m_idLabel;
    {
        AcDbMText* text = openText(label);
        ASSERT_NE(text, nullptr);
        // The builder's fixed length of 1000 is used, not the drawn 10000, since the cable is not
        // proportional.
        EXPECT_EQ(std::wstring(text->contents()), L"1m");
        EXPECT_EQ(std::wstring(text->layer()), L"12线");
        EXPECT_EQ(text->textHeight(), 350.0);
        EXPECT_EQ(text->width(), 0.0);
        EXPECT_EQ(text->attachment(), AcDbMText::kBottomCenter);
        // A new label is placed on the cable itself. The gap beside the cable comes only with the
        // next update, as the checks below show.
        EXPECT_EQ(text->location(), AcGePoint3d(5000, 0, 0));
        EXPECT_EQ(text->lineSpacingStyle(), AcDbMText::kExactly);
        // The text has to be closed before the next UpdateLabel, which opens it for writing.
        text->close();
    }
    EXPECT_EQ(groupCount(db()), 1);
    AcDbObjectId found;
    EXPECT_EQ(FindCableLabel(cable.id, found), 1);
    EXPECT_EQ(found, label);

    // The second update finds the label through the group: above the cable
    // by a tenth of the height, then below by a third.
    c.m_idLabel = AcDbObjectId::kNull;
    c.m_dFixLength = 2000.0;
    c.UpdateLabel();
    EXPECT_EQ(c.m_idLabel, label);
    EXPECT_EQ(groupCount(db()), 1);
    {
        AcDbMText* text = openText(label);
        EXPECT_EQ(std::wstring(text->contents()), L"2m");
        // The height is 350, so the gap above is 35.
        EXPECT_NEAR(text->location().distanceTo(AcGePoint3d(5000, 35, 0)), 0.0, 1e-9);
        text->close();
    }
    c.m_nLabelSide = 0;
    c.UpdateLabel();
    {
        AcDbMText* text = openText(label);
        EXPECT_EQ(text->attachment(), AcDbMText::kTopCenter);
        // Below the cable the text hangs from its top edge, and the gap is 350 / 3, about 117.
        EXPECT_NEAR(text->location().distanceTo(AcGePoint3d(5000, -350.0 / 3.0, 0)), 0.0, 1e-9);
        text->close();
    }
    // A rule-less position leaves the label alone.
    c.m_nLabelPos = 4;
    c.m_dFixLength = 9000.0;
    c.UpdateLabel();
    {
        AcDbMText* text = openText(label);
        EXPECT_EQ(std::wstring(text->contents()), L"2m");
        text->close();
    }
}

TEST_F(LabelTest, TextStyleAndACableWithoutGroup) {
    Cable cable({{0, 0}, {0, 4000}});
    CKorLine& c = cable.line;
    c.m_strTextStyle = L"Standard";
    c.UpdateLabel();
    const AcDbObjectId first = c.m_idLabel;
    {
        AcDbMText* text = openText(first);
        EXPECT_NEAR(text->rotation(), kPi / 2, 1e-12);
        EXPECT_EQ(std::wstring(text->textStyleName()), L"Standard");
        EXPECT_EQ(text->location(), AcGePoint3d(0, 2000, 0));
        text->close();
    }
    // Upper and lower sides follow the text's reading direction: for a
    // text reading upwards its downward direction is +x.
    c.UpdateLabel();
    {
        AcDbMText* text = openText(first);
        // Above the text is towards -x here, so the gap of 35 is subtracted from x.
        EXPECT_NEAR(text->location().distanceTo(AcGePoint3d(-35, 2000, 0)), 0.0, 1e-9);
        text->close();
    }
    // The group is gone: the next update makes a new label and group and
    // leaves the old MText in place.
    {
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(db()->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
        std::unique_ptr<AcDbDictionaryIterator> it(groups->newIterator());
        // This drawing holds a single group, so the first entry is the one of this label. The
        // dictionary is closed before the group is opened for writing.
        const AcDbObjectId groupId = it->objectId();
        groups->close();
        AcDbObjectPointer<AcDbGroup> group(groupId, AcDb::kForWrite);
        ASSERT_EQ(group->erase(), Acad::eOk);
    }
    // Starting from a valid id shows that a failed search sets the output to null.
    AcDbObjectId none = first;
    EXPECT_EQ(FindCableLabel(cable.id, none), 0);
    EXPECT_TRUE(none.isNull());
    c.UpdateLabel();
    // The cable still held the first label's id. That alone does not make UpdateLabel reuse the
    // text; the group decides.
    EXPECT_NE(c.m_idLabel, first);
    EXPECT_TRUE(first.isValid());
    AcDbObjectId found;
    EXPECT_EQ(FindCableLabel(cable.id, found), 1);
    EXPECT_EQ(found, c.m_idLabel);
}

// A drawing written by a program that leaves out the members' records of
// their groups: the label is still found through the group dictionary,
// updated in place, and no second label or group is made.
TEST_F(LabelTest, LabelOfADrawingWithoutGroupRecordsOnItsMembers) {
    AcDbObjectId cableId, labelId;
    {
        // The cable object is dropped after storing, so the later part can rely only on what the
        // drawing holds.
        Cable cable({{0, 0}, {10000, 0}});
        cable.line.UpdateLabel();
        storeCable(cable.line);
        cableId = cable.id;
        labelId = cable.line.m_idLabel;
    }
    // Another cable with a group of its own.
    {
        // With two groups in the dictionary the search has to pick the one that contains this
        // cable, and not simply the first.
        Cable other({{0, 5000}, {10000, 5000}});
        other.line.UpdateLabel();
        storeCable(other.line);
    }
    std::string text;
    ASSERT_EQ(korWriteDxfToString(db(), text, nullptr), Acad::eOk);
    // Cuts every reactor section out of the text, from its opening group code to the closing one.
    // The end mark "102\n}\n" is 6 characters long, hence close + 6. Each pass removes the match
    // it found, so starting again from the beginning comes to an end.
    for (size_t at = text.find("102\n{ACAD_REACTORS"); at != std::string::npos; at = text.find("102\n{ACAD_REACTORS")) {
        const size_t close = text.find("102\n}\n", at);
        ASSERT_NE(close, std::string::npos);
        text.erase(at, close + 6 - at);
    }
    const std::filesystem::path file = tempDir() / "unrecorded.dxf";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is opened. Binary mode keeps the line ends as they are.
    std::ofstream(file, std::ios::binary) << text;
    // The handles are read while the ids still belong to the current drawing; afterwards they are
    // resolved again in the reopened one.
    const AcDbHandle cableHandle = db()->handleOf(cableId), labelHandle = db()->handleOf(labelId);
    ASSERT_NO_FATAL_FAILURE(openDrawing(file));
    ASSERT_EQ(db()->getAcDbObjectId(cableId, false, cableHandle), Acad::eOk);
    ASSERT_EQ(db()->getAcDbObjectId(labelId, false, labelHandle), Acad::eOk);
    // Whatever the reader makes of the file, the members record nothing.
    for (AcDbObjectId id : {cableId, labelId}) {
        AcDbObject* object = nullptr;
        ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
        // The list is copied first, because the loop removes entries from the object's own list.
        const AcDbObjectIdArray reactors = object->persistentReactors();
        for (const AcDbObjectId& reactor : reactors) object->removePersistentReactor(reactor);
        object->close();
    }
    ASSERT_EQ(groupCount(db()), 2);

    AcDbObjectId found;
    EXPECT_EQ(FindCableLabel(cableId, found), 1);
    EXPECT_EQ(found, labelId);
    {
        auto cable = readCable(cableId);
        ASSERT_TRUE(cable);
        cable->ModGradeOpen(2);
        cable->m_dFixLength = 3000.0;
        // With the proportional mode off the fixed length of 3000 counts and gives the 3m checked
        // below.
        cable->m_bProportional = 0;
        cable->UpdateLabel();
        EXPECT_EQ(cable->m_idLabel, labelId);
    }
    EXPECT_EQ(groupCount(db()), 2);
    AcDbMText* label = openText(labelId);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::wstring(label->contents()), L"3m");
    label->close();
}

TEST_F(LabelTest, StylesByKindMoveTheCableAndItsLabel) {
    struct Row {
        long kind;
        const wchar_t* layer;
        int color;
        double width;
    };
    const Row rows[] = {{0, L"12线", 1, 50.0}, {1, L"78线", 2, 50.0}, {2, L"跳线", 3, 1.0},
                        {3, L"泄缆", 4, 50.0}, {4, L"尾纤", 5, 50.0}, {5, L"8D线", 6, 50.0}};
    Cable cable({{0, 0}, {3000, 0}, {3000, 3000}});
    // The label is created before the styles are applied, so that each row can check its layer
    // too.
    cable.line.UpdateLabel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        cable.line.m_nCableKind = row.kind;
        cable.line.ApplyCableStyle();
        // The pointer closes at the end of each pass, which lets ApplyCableStyle open the polyline
        // for writing in the next one.
        AcDbObjectPointer<AcDbPolyline> pl(cable.id, AcDb::kForRead);
        EXPECT_EQ(std::wstring(pl->layer()), row.layer);
        EXPECT_EQ(pl->colorIndex(), row.color);
        EXPECT_EQ(std::wstring(pl->linetype()), L"Continuous");
        EXPECT_EQ(pl->linetypeScale(), 1.0);
        // Widths belong to the vertices of a polyline, so each one is checked at both ends. Kind 2
        // is the only one with a width of 1.
        for (unsigned int i = 0; i < pl->numVerts(); ++i) {
            double s = 0.0, e = 0.0;
            pl->getWidthsAt(i, s, e);
            EXPECT_EQ(s, row.width);
            EXPECT_EQ(e, row.width);
        }
        EXPECT_EQ(layerOf(cable.line.m_idLabel), row.layer);
    }
}

TEST_F(LabelTest, StyleLinetypesColoursAndUnknownKinds) {
    // A linetype the drawing lacks is made from the system's own definition;
    // a colour of -1 keeps the polyline's colour.
    const CString savedType = theOptions.m_l78LineType;
    const int savedColor = theOptions.m_l78LineColor;
    theOptions.m_l78LineType = L"DASHED";
    theOptions.m_l78LineColor = -1;
    Cable cable({{0, 0}, {3000, 0}});
    {
        AcDbObjectPointer<AcDbPolyline> pl(cable.id, AcDb::kForWrite);
        pl->setColorIndex(30);
    }
    cable.line.m_nCableKind = 1;
    cable.line.ApplyCableStyle();
    // The global options are put back straight after styling, so that the checks below cannot
    // leave them changed.
    theOptions.m_l78LineType = savedType;
    theOptions.m_l78LineColor = savedColor;
    {
        AcDbObjectPointer<AcDbPolyline> pl(cable.id, AcDb::kForRead);
        EXPECT_EQ(std::wstring(pl->linetype()), L"DASHED");
        EXPECT_EQ(pl->colorIndex(), 30);
        EXPECT_EQ(std::wstring(pl->layer()), L"78线");
    }
    {
        // Styling has to add the record to the drawing's linetype table, since a polyline can only
        // use a linetype found there.
        AcDbObjectPointer<AcDbLinetypeTableRecord> dashed(db()->findRecord(KorTableKind::kLinetype, L"DASHED"),
                                                          AcDb::kForRead);
        ASSERT_TRUE(dashed);
        EXPECT_EQ(dashed->numDashes(), 2);
        EXPECT_EQ(dashed->patternLength(), 900.0);
    }
    // The name is matched without case, so the existing record is found. An unknown name gives
    // false.
    EXPECT_TRUE(EnsureCableLinetype(L"dashed"));
    EXPECT_FALSE(EnsureCableLinetype(L"NO_SUCH_TYPE"));

    // A kind outside 0 to 5 leaves the polyline as it is.
    cable.line.m_nCableKind = 9;
    cable.line.ApplyCableStyle();
    EXPECT_EQ(layerOf(cable.id), L"78线");
}

TEST_F(LabelTest, ValidateLinksKeepsOnlyConfirmedLinks) {
    Cable cable({{0, 0}, {3000, 0}});
    const AcDbObjectId block = addDeviceBlock(L"d", {});
    const AcDbObjectId a = insertBlock(block, AcGePoint3d(0, 0, 0));
    const AcDbObjectId b = insertBlock(block, AcGePoint3d(3000, 0, 0));
    // Writes device data with a single port that names this cable. Calling it again for the same
    // device replaces the data, which the test uses to withdraw the confirmation.
    auto link = [&](AcDbObjectId device, bool confirmed) {
        CKorNote note;
        note.SetSafeName(device);
        CKorPort* port = note.AddPort(AcGePoint3d());
        port->m_bLinked = confirmed ? 1 : 0;
        port->m_idCable = cable.id;
        ASSERT_EQ(note.UpdateXdata(), Acad::eOk);
    };
    link(a, true);
    link(b, true);
    CKorLine& c = cable.line;
    // ValidateLinks frees the ends it rejects, so both links are set again before each new case.
    auto reset = [&] {
        c.m_idStartNote = a;
        c.m_nStartPort = 0;
        c.m_idEndNote = b;
        c.m_nEndPort = 0;
    };
    reset();
    c.ValidateLinks({});
    EXPECT_EQ(c.m_idStartNote, a);
    EXPECT_EQ(c.m_idEndNote, b);
    // A device in the list loses its link even though its port still confirms it. The other end is
    // judged on its own and stays.
    c.ValidateLinks({a});
    EXPECT_TRUE(c.m_idStartNote.isNull());
    EXPECT_EQ(c.m_nStartPort, -1);
    EXPECT_EQ(c.m_idEndNote, b);
    reset();
    // The device has one port, so 0 is the only valid number. The index has to be checked before
    // the port is looked at.
    c.m_nEndPort = 1;  // beyond the device's ports
    c.ValidateLinks({});
    EXPECT_EQ(c.m_idStartNote, a);
    EXPECT_EQ(c.m_nEndPort, -1);
    // The port still names the cable, but its linked flag is off. The name alone does not confirm
    // a link.
    link(a, false);
    reset();
    c.ValidateLinks({});
    EXPECT_TRUE(c.m_idStartNote.isNull());
    EXPECT_EQ(c.m_idEndNote, b);
}
