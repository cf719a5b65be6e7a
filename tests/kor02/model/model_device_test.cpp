// Devices: codes and type texts by kind, the CODE, TYPE and port
// attributes of a turned and scaled block, type assignment for every kind
// and sub-kind, port naming by side, and the cable scope guard.
#include "tests/kor02/model/modeltest.h"

#include "kor02/model/korscope.h"
#include "kor02/settings/designoptions.h"

#include <cmath>
#include <numbers>

using namespace modeltest;

namespace {

constexpr double kPi = std::numbers::pi;

// A block with CODE, TYPE and one attribute definition per port name used
// below, and its ports on the four sides of the square (block coordinates).
const std::vector<AttDef> kDefs = {
    {L"CODE", {0, 150, 0}}, {L"TYPE", {0, -150, 0}}, {L"OO", {120, 0, 0}}, {L"L0", {-180, 20, 0}, 2},
    {L"R0", {120, 20, 0}},  {L"T0", {0, 120, 0}},    {L"B0", {0, -120, 0}},
};

std::wstring textOf(const std::vector<AttributeState>& atts, const wchar_t* tag) {
    for (const AttributeState& a : atts)
        if (a.tag == tag) return a.text;
    return L"<none>";
}

// Each comparison adds 0 or 1. Repeated tags matter here because one port is written as several
// attributes that share its tag.
int countOf(const std::vector<AttributeState>& atts, const wchar_t* tag) {
    int n = 0;
    for (const AttributeState& a : atts) n += a.tag == tag;
    return n;
}

// Each test gets its own fixture object, so the block defined in SetUp is new for every test. The
// base set-up runs first and the block is added afterwards.
class DeviceTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        block = addDeviceBlock(L"dev", kDefs);
    }
    // A device reference with ports on the given sides (block coordinates).
    AcDbObjectId device(const std::vector<AcGePoint3d>& ports, const AcGePoint3d& at = AcGePoint3d(1000, 1000, 0),
                        double rotation = 0.0, double scale = 1.0) {
        // The ports are passed on in block coordinates. Turning, scaling and moving them into the
        // drawing is left to the calls below, so a test can reuse one port list for differently
        // placed references.
        const AcDbObjectId ref = insertBlock(block, at, rotation, scale);
        attachNote(ref, ports);
        return ref;
    }
    AcDbObjectId block;
};

// The order matters: port 0 is the left one and port 1 the right one, and the tests address them
// by index.
const std::vector<AcGePoint3d> kLeftRight = {{-100, 0, 0}, {100, 0, 0}};

}  // namespace

TEST(DeviceTexts, CodesAndTypeTextsByKind) {
    // A null code or type stands for a refusal: the call must report failure and must leave the
    // caller's string untouched.
    struct Row {
        int kind, subKind, serial, floor, dbValue;
        const wchar_t* code;  // null: none
        const wchar_t* type;  // null: none
    };
    // The code is a prefix chosen by the kind, then the serial, "-#" and the floor, so kind 2 with
    // serial 12 on floor 3 gives PS12-#3. The type text is a name chosen by sub-kind for kinds 0
    // and 7 and the dB value for kinds 3, 8 and 9. The other kinds here have none.
    const Row rows[] = {
        {0, 4, 1, 2, 5, L"XH1-#2", L"2000"},  {1, 0, 1, 1, 5, nullptr, nullptr},
        {2, 8, 12, 3, 5, L"PS12-#3", nullptr}, {3, 11, 7, 2, 10, L"T7-#2", L"10dB"},
        {4, 21, 5, 1, 5, L"ANT5-#1", nullptr}, {5, 15, 2, 1, 5, L"HL2-#1", nullptr},
        {6, 18, 3, 1, 5, L"FL3-#1", nullptr},  {7, 2, 4, 6, 5, L"GF4-#6", L"TD"},
        {8, 10000, 9, 1, 15, L"AT9-#1", L"15dB"}, {9, 10000, 3, 1, 3, L"T3-#1", L"3dB"},
        {10, 10000, 8, 2, 5, L"LD8-#2", nullptr}, {11, 10000, 1, 1, 5, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        CKorNote note;
        note.m_nKind = row.kind;
        note.m_nSerial = row.serial;
        note.m_nFloor = row.floor;
        // The string starts as "keep", so a call that fails but still clears or overwrites its
        // output is caught.
        CString code = L"keep";
        EXPECT_EQ(note.GetDeviceCode(code), row.code != nullptr);
        EXPECT_EQ(std::wstring(code), row.code ? row.code : L"keep");
        CString type = L"keep";
        EXPECT_EQ(FormatDeviceTypeText(row.kind, row.subKind, row.dbValue, type) != 0, row.type != nullptr);
        EXPECT_EQ(std::wstring(type), row.type ? row.type : L"keep");
    }
    CString type = L"keep";
    // A known kind with a sub-kind that has no name still returns 1 while the text stays as it
    // was. The result alone therefore does not prove that a text was written.
    EXPECT_EQ(FormatDeviceTypeText(0, 10000, 5, type), 1);
    EXPECT_EQ(std::wstring(type), L"keep");
}

TEST_F(DeviceTest, AttributesOfATurnedAndScaledBlock) {
    // A quarter turn together with a scale of 2 separates the two effects: a position that took
    // the scale by mistake would land twice as far from the insertion point.
    const AcDbObjectId ref = device(kLeftRight, AcGePoint3d(1000, 1000, 0), kPi / 2, 2.0);
    {
        // The block closes the note before the attributes are read back. ModGradeOpen(2) comes
        // ahead of the field changes.
        auto note = readDevice(ref);
        note->ModGradeOpen(2);
        note->m_nKind = 3;
        note->m_nSerial = 7;
        note->m_nFloor = 2;
        note->m_nDbValue = 10;
        note->m_arrPorts[0]->m_strName = L"L0";
        // The higher network number is added first on purpose. The pieces must come out in the
        // order in which the levels were added, not sorted by network.
        note->m_arrPorts[0]->AddLevel(3, 30.5);  // WCDMA first
        note->m_arrPorts[0]->AddLevel(0, 33.0);  // then GSM
        EXPECT_EQ(note->UpdateCodeAttribute(), 0);
        EXPECT_EQ(note->UpdateTypeAttribute(), 0);
        note->m_arrPorts[0]->UpdateAttribute();
    }
    const std::vector<AttributeState> atts = attributesOf(ref);
    // CODE at (0, 150) turned a quarter about the insertion point, unscaled.
    ASSERT_EQ(countOf(atts, L"CODE"), 1);
    // Exactly one attribute of each tag is required before the loop, because the loop would pass
    // without checking anything if a tag were missing.
    ASSERT_EQ(countOf(atts, L"TYPE"), 1);
    for (const AttributeState& a : atts) {
        if (a.tag == L"CODE") {
            EXPECT_EQ(a.text, L"T7-#2");
            // The offset (0, 150) turns into (-150, 0), which gives (850, 1000). With the scale
            // applied it would be (700, 1000).
            EXPECT_NEAR(a.position.distanceTo(AcGePoint3d(850, 1000, 0)), 0.0, 1e-9);
            EXPECT_NEAR(a.rotation, kPi / 2, 1e-12);
        }
        if (a.tag == L"TYPE") {
            EXPECT_EQ(a.text, L"10dB");
            // The offset (0, -150) turns into (150, 0), so the type text lies on the other side of
            // the insertion point from the code.
            EXPECT_NEAR(a.position.distanceTo(AcGePoint3d(1150, 1000, 0)), 0.0, 1e-9);
        }
    }
    // The port's pieces: moved only, right-aligned at the definition's
    // place and growing to the left, each level in its own network's colour.
    std::vector<AttributeState> pieces;
    for (const AttributeState& a : atts)
        if (a.tag == L"L0") pieces.push_back(a);
    // Two levels and the closing unit make three attributes, all with the tag L0.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, L"30.5/ ");
    EXPECT_EQ(pieces[0].color, theOptions.GetNetworkColor(3));
    EXPECT_EQ(pieces[1].text, L"33.0/ ");
    EXPECT_EQ(pieces[1].color, theOptions.GetNetworkColor(0));
    EXPECT_EQ(pieces[2].text, L"dBm");
    // The unit belongs to no network, so it carries 256 instead of one of the network colours.
    EXPECT_EQ(pieces[2].color, 256);
    // The definition's offset (-180, 20) is added as it stands: 1000 - 180 = 820 and 1000 + 20 =
    // 1020. The last piece holds this place, and the earlier ones are pushed to its left.
    EXPECT_NEAR(pieces[2].alignment.distanceTo(AcGePoint3d(820, 1020, 0)), 0.0, 1e-9);
    EXPECT_LT(pieces[1].alignment.x, pieces[2].alignment.x);
    EXPECT_LT(pieces[0].alignment.x, pieces[1].alignment.x);
    // Unlike CODE, which turns with the block, the port texts stay horizontal.
    EXPECT_EQ(pieces[0].rotation, 0.0);

    // The show-code flag off removes the code; erasing ignores case.
    {
        auto note = readDevice(ref);
        note->m_bShowCode = 0;
        // The result is 1 when the flag is off and the code is taken away, against 0 above when
        // the code was written. Callers must not read it as a plain success flag.
        EXPECT_EQ(note->UpdateCodeAttribute(), 1);
    }
    EXPECT_EQ(countOf(attributesOf(ref), L"CODE"), 0);
    EraseAttributeByTag(ref, L"type");
    EXPECT_EQ(countOf(attributesOf(ref), L"TYPE"), 0);
}

TEST_F(DeviceTest, AntennaPortPiecesAndLeftAlignedLayout) {
    // An antenna has no CODE attribute of its own: its code is the first piece of the port's
    // attribute. The code ends in a slash only when levels follow it, and the unit appears only
    // together with levels.
    struct Row {
        int showCode, showLevels;
        std::vector<std::wstring> texts;
    };
    const Row rows[] = {
        {1, 1, {L"ANT5-#1/", L"33.0/ ", L"30.5/ ", L"dBm"}},
        {1, 0, {L"ANT5-#1"}},
        {0, 1, {L"33.0/ ", L"30.5/ ", L"dBm"}},
    };
    for (const Row& row : rows) {
        // The trace number shows both flags as digits: 11, 10 and 1 for the three rows.
        SCOPED_TRACE(row.showCode * 10 + row.showLevels);
        // Each row inserts a new reference, so pieces written for an earlier row cannot be counted
        // again.
        const AcDbObjectId ref = device({{100, 0, 0}});
        {
            auto note = readDevice(ref);
            note->m_nKind = 4;
            note->m_nSerial = 5;
            note->m_nFloor = 1;
            note->m_bShowCode = row.showCode;
            note->m_bShowLevels = row.showLevels;
            CKorPort* port = note->m_arrPorts[0];
            port->m_strName = L"OO";
            port->AddLevel(0, 33.0);
            port->AddLevel(1, 30.5);
            EXPECT_EQ(note->UpdatePortAttributes(), 1);
        }
        std::vector<AttributeState> pieces;
        for (const AttributeState& a : attributesOf(ref))
            if (a.tag == L"OO") pieces.push_back(a);
        // The size is asserted first because the loop indexes both lists and pieces[0] is read
        // after it.
        ASSERT_EQ(pieces.size(), row.texts.size());
        for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].text, row.texts[i]);
        // Left-aligned pieces start at the definition's place and grow right.
        EXPECT_NEAR(pieces[0].position.distanceTo(AcGePoint3d(1120, 1000, 0)), 0.0, 1e-9);
        for (size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_GT(pieces[i].position.x, pieces[i - 1].position.x);
            // The pieces share one base line, so y is compared exactly while x only has to
            // increase.
            EXPECT_EQ(pieces[i].position.y, 1000.0);
        }
    }
    // A port without levels on another kind: no piece; a port without an
    // owner does nothing at all.
    const AcDbObjectId ref = device({{100, 0, 0}});
    {
        auto note = readDevice(ref);
        // Kind 2 puts no code into its port attribute, and without levels even the unit is left
        // out. The tag must not appear at all.
        note->m_nKind = 2;
        note->m_arrPorts[0]->m_strName = L"OO";
        note->UpdatePortAttributes();
    }
    EXPECT_EQ(countOf(attributesOf(ref), L"OO"), 0);
    // A port made on its own has a null owner and therefore no block reference to write to.
    // UpdateAttribute has to notice this before it follows the owner, even though the port has a
    // name and a level.
    CKorPort orphan;
    EXPECT_EQ(orphan.m_pOwner, nullptr);
    orphan.m_strName = L"OO";
    orphan.AddLevel(0, 1.0);
    orphan.UpdateAttribute();
}

TEST_F(DeviceTest, OneAttributePerMatchingDefinitionEachClosed) {
    // Two definitions share the tag CODE, so a single call has to create two attributes.
    const AcDbObjectId twin = addDeviceBlock(L"twin", {{L"CODE", {0, 0, 0}}, {L"CODE", {0, 50, 0}}});
    const AcDbObjectId ref = insertBlock(twin, AcGePoint3d(10, 10, 0));
    {
        // This local name hides the fixture's block. The reference is held open for writing while
        // attributes are appended, and it closes at the end of the scope, before the open count is
        // checked.
        AcDbObjectPointer<AcDbBlockReference> block(ref, AcDb::kForWrite);
        AcDbAttribute* last = nullptr;
        const AcGeMatrix3d identity;
        EXPECT_EQ(AppendAttributeFromDefinition(twin, block.object(), &last, L"CODE", L"x", identity, identity,
                                                identity),
                  0);
        ASSERT_NE(last, nullptr);
        // The call hands back the last attribute it made, still open, and the caller has to close
        // it. The one made before it must already have been closed by the call, since no pointer
        // to it is returned.
        last->close();
        AcDbAttribute* none = nullptr;
        // Definitions are matched with case: "code" finds nothing. That is not an error, so the
        // result is still 0 and the pointer stays null. EraseAttributeByTag differs, as it ignores
        // case.
        EXPECT_EQ(AppendAttributeFromDefinition(twin, block.object(), &none, L"code", L"x", identity, identity,
                                                identity),
                  0);
        EXPECT_EQ(none, nullptr);
        // A block reference's id in place of the definition's id gives the distinct result 3.
        EXPECT_EQ(AppendAttributeFromDefinition(ref, block.object(), &none, L"CODE", L"x", identity, identity,
                                                identity),
                  3);
    }
    // Both attributes exist and neither is left open (the fixture checks
    // the open count at the end; both open for writing now).
    const std::vector<AttributeState> atts = attributesOf(ref);
    EXPECT_EQ(countOf(atts, L"CODE"), 2);
    EXPECT_EQ(db()->openObjectCount(), 0);
}

TEST_F(DeviceTest, SetDeviceTypeForEveryKind) {
    struct Row {
        int kind, subKind;
        const wchar_t* layer;
        int dbValue;
        int levelsPerPort;
        std::vector<std::wstring> names;  // for the ports left, right, top, bottom
        const wchar_t* code;              // CODE text, null for none
        const wchar_t* type;              // TYPE text, null for none
        std::vector<long> portTypes;
    };
    const std::vector<AcGePoint3d> ports = {{-100, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, -100, 0}};
    // The four ports lie at the middle of each side, so the tie rules show in the coupler rows.
    // Sub-kind 11 leaves out the bottom side: its bottom port is equally near to left and right,
    // goes left, and becomes L1 below L0. Sub-kind 13 leaves out the right side, and that port
    // becomes T1. Port type 4 marks the port on the side the sub-kind names: top, bottom, left and
    // right for 11 to 14.
    const Row rows[] = {
        {0, 0, L"信号源", 5, 8, {L"OO", L"OO", L"OO", L"OO"}, L"XH0-#1", L"GSM", {3, 3, 3, 3}},
        {0, 7, L"信号源", 5, 8, {L"OO", L"OO", L"OO", L"OO"}, L"XH0-#1", L"WLAN", {3, 3, 3, 3}},
        {1, 10000, L"连接点", 5, 8, {L"", L"", L"", L""}, nullptr, nullptr, {3, 3, 3, 3}},
        {2, 8, L"功分器", 5, 0, {L"L0", L"R0", L"T0", L"B0"}, L"PS0-#1", nullptr, {3, 3, 3, 3}},
        {2, 10, L"功分器", 5, 0, {L"L0", L"R0", L"T0", L"B0"}, L"PS0-#1", nullptr, {3, 3, 3, 3}},
        {3, 11, L"偶合器", 5, 0, {L"L0", L"R0", L"T0", L"L1"}, L"T0-#1", L"5dB", {3, 3, 4, 3}},
        {3, 12, L"偶合器", 5, 0, {L"L1", L"R0", L"L0", L"B0"}, L"T0-#1", L"5dB", {3, 3, 3, 4}},
        {3, 13, L"偶合器", 5, 0, {L"L0", L"T1", L"T0", L"B0"}, L"T0-#1", L"5dB", {4, 3, 3, 3}},
        {3, 14, L"偶合器", 5, 0, {L"T0", L"R0", L"T1", L"B0"}, L"T0-#1", L"5dB", {3, 4, 3, 3}},
        {4, 21, L"天线", 5, 0, {L"OO", L"OO", L"OO", L"OO"}, nullptr, nullptr, {3, 3, 3, 3}},
        {4, 22, L"天线", 5, 0, {L"OO", L"OO", L"OO", L"OO"}, nullptr, nullptr, {3, 3, 3, 3}},
        {5, 16, L"合路器", 5, 0, {L"L0", L"R0", L"T0", L"B0"}, L"HL0-#1", nullptr, {3, 3, 3, 3}},
        {6, 19, L"分路器", 5, 0, {L"L0", L"R0", L"T0", L"B0"}, L"FL0-#1", nullptr, {3, 3, 3, 3}},
        {7, 3, L"其它器件", 5, 0, {L"L0", L"R0", L"T0", L"B0"}, L"GF0-#1", L"WCDMA", {3, 3, 3, 3}},
        {8, 10000, L"衰减器", 10, 0, {L"L0", L"R0", L"T0", L"B0"}, L"AT0-#1", L"10dB", {3, 3, 3, 3}},
        {9, 10000, L"电桥", 3, 0, {L"L0", L"R0", L"T0", L"B0"}, L"T0-#1", L"3dB", {3, 3, 3, 3}},
        {10, 10000, L"其它器件", 5, 0, {L"", L"", L"", L""}, L"LD0-#1", nullptr, {3, 3, 3, 3}},
        {12, 10000, L"其它器件", 5, 0, {L"", L"", L"", L""}, nullptr, nullptr, {3, 3, 3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + "/" + std::to_string(row.subKind));
        const AcDbObjectId ref = device(ports);
        // The AdsName temporary lives until the end of the full statement, so the name stays valid
        // throughout the call.
        SetDeviceType(row.kind, row.subKind, AdsName(ref).name);
        EXPECT_EQ(layerOf(ref), row.layer);
        auto note = readDevice(ref);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->m_nKind, row.kind);
        // An antenna's sub-kind is stored as 22 or else as 21, so a row added with any other
        // antenna sub-kind has to expect 21.
        EXPECT_EQ(note->m_nSubKind, row.kind == 4 && row.subKind != 22 ? 21 : row.subKind);
        // The stored dB value is 5 unless the kind sets its own: 10 for kind 8 and 3 for kind 9.
        EXPECT_EQ(note->m_nDbValue, row.dbValue);
        ASSERT_EQ(note->m_arrPorts.length(), 4);
        for (int i = 0; i < 4; ++i) {
            const CKorPort* port = note->m_arrPorts[i];
            EXPECT_EQ(std::wstring(port->m_strName), row.names[i]) << i;
            EXPECT_EQ(port->m_nPortType, row.portTypes[i]) << i;
            // Kinds 0 and 1 receive one level of 33.0 for each of the networks 0 to 7. The count
            // is asserted before the levels are indexed.
            ASSERT_EQ(port->m_arrLevels.length(), row.levelsPerPort);
            for (int k = 0; k < row.levelsPerPort; ++k) {
                EXPECT_EQ(port->m_arrLevels[k]->m_nNetwork, k);
                EXPECT_EQ(port->m_arrLevels[k]->m_dLevel, 33.0);
            }
        }
        const std::vector<AttributeState> atts = attributesOf(ref);
        EXPECT_EQ(textOf(atts, L"CODE"), row.code ? row.code : L"<none>");
        EXPECT_EQ(textOf(atts, L"TYPE"), row.type ? row.type : L"<none>");
        // Antennas show their code in the first port's attribute instead.
        EXPECT_EQ(textOf(atts, L"OO"), row.kind == 4 ? L"ANT0-#1" : L"<none>");
    }
}

TEST_F(DeviceTest, SetDeviceTypeTwiceAndOnOtherEntities) {
    const AcDbObjectId ref = device(kLeftRight);
    SetDeviceType(0, 0, AdsName(ref).name);
    SetDeviceType(0, 0, AdsName(ref).name);
    {
        auto note = readDevice(ref);
        // Levels are appended and not replaced, so the second call brings the eight levels to
        // sixteen.
        EXPECT_EQ(note->m_arrPorts[0]->m_arrLevels.length(), 16);
    }
    // A plain block reference only changes its layer; a cable keeps its data.
    const AcDbObjectId plain = insertBlock(block, AcGePoint3d());
    // Setting the type does not create device data: the layer follows kind 2, but there is still
    // no object to open on the reference.
    SetDeviceType(2, 8, AdsName(plain).name);
    EXPECT_EQ(layerOf(plain), L"功分器");
    EXPECT_EQ(GUEntity.OpenDefEntity(plain, 1), nullptr);
    const AcDbObjectId pline = addPolyline({{0, 0}, {10, 0}});
    CKorLine cable;
    cable.SetSafeName(pline);
    // A floor of 9 is a recognisable value. It would be lost if the call overwrote the polyline's
    // cable data with device data.
    cable.m_nFloor = 9;
    storeCable(cable);
    SetDeviceType(2, 8, AdsName(pline).name);
    EXPECT_EQ(readCable(pline)->m_nFloor, 9);
}

TEST_F(DeviceTest, PortNamingBySide) {
    struct Row {
        const char* name;
        // The mask says which sides may be used, and -1 allows all four. The rows show its bits as
        // 1 left, 2 right, 4 top and 8 bottom, so 14 excludes the left and 7 the bottom.
        int kind, subKind, mask;
        bool leftRightFirst;
        std::vector<AcGePoint3d> ports;
        std::vector<std::wstring> names;
        std::vector<long> types;  // empty: all 3
    };
    // The names fit the nearest side of the box around the ports, with ties going left, right,
    // top, bottom. Left and right count downwards from the top, and top and bottom count from the
    // left. In "column" the box has no width, so every port is on the left and y = 20 becomes L0.
    // A coupler's port gets type 4 only when it is alone on the named side; with two there, both
    // stay 3.
    const Row rows[] = {
        {"one port", 2, 8, -1, false, {{5, 5, 0}}, {L"L0"}, {}},
        {"one port, mask 14", 3, 14, 14, false, {{5, 5, 0}}, {L"R0"}, {4}},
        {"one point", 2, 8, -1, false, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
         {L"L0", L"L1", L"L2", L"L3", L""}, {}},
        {"column", 2, 8, -1, false, {{0, 0, 0}, {0, 20, 0}, {0, 10, 0}}, {L"L2", L"L0", L"L1"}, {}},
        {"column, mask 14", 2, 8, 14, false, {{0, 0, 0}, {0, 20, 0}}, {L"R1", L"R0"}, {}},
        {"row", 2, 8, -1, true, {{0, 0, 0}, {30, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {L"L0", L"R0", L"T0", L"T1"}, {}},
        {"five on the left", 5, 16, -1, true,
         {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {0, 30, 0}, {0, 40, 0}, {50, 20, 0}},
         {L"L0", L"L3", L"L2", L"L1", L"L0", L"R0"}, {}},
        {"up coupler", 3, 11, 7, false, {{-10, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {L"L0", L"R0", L"T0"}, {3, 3, 4}},
        {"right coupler", 3, 14, 14, false, {{10, 0, 0}, {0, 10, 0}, {0, -10, 0}}, {L"R0", L"T0", L"B0"}, {4, 3, 3}},
        {"two on the named side", 3, 11, 7, false, {{-10, 0, 0}, {10, 0, 0}, {-5, 10, 0}, {5, 10, 0}},
         {L"L0", L"R0", L"T0", L"T1"}, {3, 3, 3, 3}},
        {"down coupler, port near the top", 3, 12, 11, false, {{-10, 0, 0}, {10, 0, 0}, {0, -10, 0}, {2, 9, 0}},
         {L"L0", L"R1", L"B0", L"R0"}, {3, 3, 4, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The note is bound to no block reference, as the naming works from the ports' positions
        // alone.
        CKorNote note;
        note.m_nKind = row.kind;
        note.m_nSubKind = row.subKind;
        for (const AcGePoint3d& p : row.ports) note.AddPort(p);
        // This pass has to run first. The side pass names at most four ports on a side, and a
        // fifth keeps what it had: L0 from here in "five on the left", but an empty name in "one
        // point".
        if (row.leftRightFirst) AssignLeftRightPortNames(&note);
        AssignSidePortNames(&note, row.mask);
        ASSERT_EQ(note.m_arrPorts.length(), static_cast<int>(row.names.size()));
        for (size_t i = 0; i < row.names.size(); ++i) {
            EXPECT_EQ(std::wstring(note.m_arrPorts[static_cast<int>(i)]->m_strName), row.names[i]) << i;
            const long type = row.types.empty() ? 3 : row.types[i];
            EXPECT_EQ(note.m_arrPorts[static_cast<int>(i)]->m_nPortType, type) << i;
        }
    }
    // A note without ports gives no box to measure, and both passes have to return without
    // touching a port.
    CKorNote empty;
    AssignSidePortNames(&empty, -1);
    AssignLeftRightPortNames(&empty);
}

TEST_F(DeviceTest, RotatedBlockIsNamedByItsPortsInTheDrawing) {
    // Input on the left and two outputs on the right in the block; after a
    // quarter turn the input is at the bottom and the outputs at the top
    // corners, which go to the left and right sides.
    const std::vector<AcGePoint3d> ports = {{-100, 0, 0}, {100, 50, 0}, {100, -50, 0}};
    const AcDbObjectId straight = device(ports);
    const AcDbObjectId turned = device(ports, AcGePoint3d(5000, 0, 0), kPi / 2);
    SetDeviceType(2, 9, AdsName(straight).name);
    SetDeviceType(2, 9, AdsName(turned).name);
    // Collects the names in port order, so position 0 is the input for both devices.
    auto names = [](AcDbObjectId id) {
        std::vector<std::wstring> result;
        auto note = readDevice(id);
        for (const CKorPort* port : note->m_arrPorts) result.push_back(std::wstring(port->m_strName));
        return result;
    };
    EXPECT_EQ(names(straight), (std::vector<std::wstring>{L"L0", L"R0", L"R1"}));
    // Turned, the offsets are (0, -100), (-50, 100) and (50, 100). Both outputs lie on a corner,
    // equally near to the top and to a side, and left and right win the tie.
    EXPECT_EQ(names(turned), (std::vector<std::wstring>{L"B0", L"L0", L"R0"}));
}

TEST_F(DeviceTest, ScopeGuardsNestAndRestore) {
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId b = addPolyline({{0, 1}, {1, 1}});
    // The flag and the list are globals shared by all tests, so the starting state is checked
    // before any guard changes it.
    ASSERT_EQ(theCandidateFlag, 0);
    ASSERT_TRUE(theCandidateCables.isEmpty());
    {
        AcDbObjectIdArray outer = {a};
        CCableScopeGuard guardA(outer);
        outer.append(b);  // the caller's list changes: the candidates do not
        EXPECT_EQ(theCandidateFlag, 1);
        EXPECT_EQ(theCandidateCables, (AcDbObjectIdArray{a}));
        {
            // The list passed here is a temporary that is gone after this line. The guard has to
            // have taken a copy for the next check to hold.
            CCableScopeGuard guardB(AcDbObjectIdArray{b});
            EXPECT_EQ(theCandidateCables, (AcDbObjectIdArray{b}));
            {
                // An empty list with the flag at 1 is a restriction to no cables. It differs from
                // the flag at 0, where no guard is active, so code must look at the flag and not
                // only at the list.
                CCableScopeGuard none(AcDbObjectIdArray{});
                EXPECT_EQ(theCandidateFlag, 1);
                EXPECT_TRUE(theCandidateCables.isEmpty());
            }
            EXPECT_EQ(theCandidateCables, (AcDbObjectIdArray{b}));
        }
        EXPECT_EQ(theCandidateFlag, 1);
        EXPECT_EQ(theCandidateCables, (AcDbObjectIdArray{a}));
    }
    EXPECT_EQ(theCandidateFlag, 0);
    EXPECT_TRUE(theCandidateCables.isEmpty());
    // An exception leaving the scope restores the set as well.
    try {
        CCableScopeGuard guard(AcDbObjectIdArray{a});
        // Leaving by exception runs the guard's destructor during unwinding, before the handler is
        // entered.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(theCandidateFlag, 0);
}
