// The cable and device records: the exact item sequence of each writer,
// the defaults of fresh objects, records of other versions, damaged and
// truncated records, and the fields after a save and reload of the drawing;
// the display names and the small kind lookups.
#include "tests/kor02/model/modeltest.h"
#include "tests/kor02/model/records_items.h"

using namespace modeltest;
using namespace recordtest;

namespace {

// A cable with every field away from its default.
void fillCable(CKorLine& c, AcDbObjectId start, AcDbObjectId end, AcDbObjectId label) {
    // Fields are set in the order WriteFields puts them out, so this list can be read side by side
    // with the golden items in CableRecordItemsInOrderAndBack.
    c.m_nLabelMode = 1;
    c.m_bProportional = 0;
    c.m_dScale = 1.25;
    c.m_dFixLength = 12000.0;
    c.m_nDecimals = 2;
    c.m_dLabelDist = 300.0;
    c.m_nLabelPos = 3;
    c.m_dLength = 11000.5;
    c.m_strTextStyle = L"KS";
    c.m_dTextSize = 250.0;
    c.m_strLabelText = L"LT";
    c.m_dReserveLen = 2.5;
    c.m_nFloor = 3;
    c.m_nExtra = 7;
    c.m_dExtra = 8.5;
    c.m_ptStart = AcGePoint3d(1, 2, 0);
    c.m_ptEnd = AcGePoint3d(3, 4, 0);
    c.m_idStartNote = start;
    c.m_idEndNote = end;
    // Zero is a real change here, since a fresh cable holds -1 for both ports. In the same way the
    // side and the two show flags further down go to 0 because their default is 1.
    c.m_nStartPort = 0;
    c.m_nEndPort = 2;
    c.m_dShowLength = 13000.0;
    c.m_idLabel = label;
    c.m_nLabelSide = 0;
    c.m_nCableKind = 5;
    c.m_nStatus = 4;
    c.m_bShowLabel = 0;
    c.m_bShowLoss = 0;
    // The repeated 3 and the 0 in the middle show that the list is written as it stands: the count
    // 3, then 3, 0, 3, with nothing sorted, merged or dropped.
    c.m_arrLossNets = {3, 0, 3};
}

// Compares two cables by the items they write, so a field counts only if WriteFields puts it out.
// The const_cast is needed because WriteFields is not a const method.
void expectSameCable(const CKorLine& a, const CKorLine& b) {
    VQWriteFiler fa, fb;
    const_cast<CKorLine&>(a).WriteFields(&fa);
    const_cast<CKorLine&>(b).WriteFields(&fb);
    EXPECT_EQ(itemTexts(fa.Items()), itemTexts(fb.Items()));
}

// A device with a linked and a free port.
void fillDevice(CKorNote& n, AcDbObjectId cable, AcDbObjectId copy) {
    n.m_nKind = 3;
    n.m_nSubKind = 12;
    n.m_nConstruction = 1;
    n.m_nDbValue = 10;
    n.m_dMaxGain = 4.5;
    n.m_nReserved = 6;
    n.m_dReserved = 0.25;
    n.m_nStatus = 2;
    n.m_nFloor = 4;
    n.m_nSerial = 17;
    n.m_idDiagramCopy = copy;
    n.m_ptPrevTrack = AcGePoint3d(5, 6, 0);
    n.m_ptTrack = AcGePoint3d(7, 8, 0);
    n.m_bShowCode = 0;
    // The one scalar here that equals its default. Between two zeros it still shows the order of
    // the three flags, as the record must read 0, 1, 0.
    n.m_bShowLevels = 1;
    n.m_bShowType = 0;
    // The port type is left alone on this port, so the golden record shows the default 3 for it
    // and the 4 set below for the free port.
    CKorPort* linked = n.AddPort(AcGePoint3d(10, 20, 0));
    linked->m_strName = L"L0";
    linked->m_bLinked = 1;
    linked->m_idCable = cable;
    linked->AddLevel(0, 33.0);
    linked->AddLevel(3, 20.5);
    CKorPort* free = n.AddPort(AcGePoint3d(30, 40, 0));
    free->m_strName = L"B0";
    free->m_nPortType = 4;
}

// The record of an untouched cable, used both for fresh objects and for records that must be
// ignored. Each text holds the item's type as well as its value, so turning an integer into a long
// fails too. Doubles carry 17 significant digits, which is why 1.1 appears as 1.1000000000000001.
const std::vector<std::string> kDefaultCableItems = {
    "l:1001", "i:0", "i:1", "d:1.1000000000000001", "d:5", "i:0", "d:0", "i:0", "d:0", "s:", "d:350", "s:",
    "d:0", "i:1", "i:0", "d:0", "p0:0,0,0", "p0:0,0,0", "o:0", "o:0", "i:-1", "i:-1", "d:-1", "o:0", "i:1",
    "l:0", "l:0", "i:1", "i:1", "i:0"};

}  // namespace

class RecordTest : public ModelTest {};

// The three polylines give the start, end and label fields distinct ids, so swapping two of them
// in the writer or reader would show up.
TEST_F(RecordTest, CableRecordItemsInOrderAndBack) {
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId b = addPolyline({{0, 5}, {1, 5}});
    const AcDbObjectId label = addPolyline({{0, 9}, {1, 9}});
    CKorLine fresh;
    EXPECT_EQ(itemTexts(itemsOf(fresh)), kDefaultCableItems);

    CKorLine cable;
    fillCable(cable, a, b, label);
    // Written out by hand, not derived from the writer, so a change in the order or type of an
    // item fails here even when reader and writer change together. The tail is the network count 3
    // followed by its three values.
    const std::vector<std::string> golden = {
        "l:1001", "i:1", "i:0", "d:1.25", "d:12000", "i:2", "d:300", "i:3", "d:11000.5", "s:KS", "d:250", "s:LT",
        "d:2.5", "i:3", "i:7", "d:8.5", "p0:1,2,0", "p0:3,4,0", o(a), o(b), "i:0", "i:2", "d:13000", o(label),
        "i:0", "l:5", "l:4", "i:0", "i:0", "i:3", "i:3", "i:0", "i:3"};
    const VQItems items = itemsOf(cable);
    EXPECT_EQ(itemTexts(items), golden);

    VQReadFiler reader(items);
    CKorLine back;
    EXPECT_EQ(back.ReadFields(&reader), RTNORM);
    // A reader that stopped early could still return RTNORM; this makes sure it used up every
    // item.
    EXPECT_TRUE(reader.AtEnd());
    expectSameCable(back, cable);
}

TEST_F(RecordTest, DeviceRecordItemsInOrderAndBack) {
    const AcDbObjectId cable = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId copy = addPolyline({{0, 5}, {1, 5}});
    CKorNote fresh;
    EXPECT_EQ(itemTexts(itemsOf(fresh)),
              (std::vector<std::string>{"l:1001", "i:0", "i:10000", "i:0", "i:5", "d:0", "i:0", "d:0", "i:0", "i:1",
                                        "i:0", "o:0", "p0:0,0,0", "p1:0,0,0", "i:1", "i:1", "i:1", "i:0"}));

    CKorNote device;
    fillDevice(device, cable, copy);
    // The 18 items up to the port count have fixed places, the count itself being at index 17. The
    // ports follow with varying length: a linked one has a cable id before its level count, a free
    // one does not.
    const std::vector<std::string> golden = {
        "l:1001", "i:3", "i:12", "i:1", "i:10", "d:4.5", "i:6", "d:0.25", "i:2", "i:4", "i:17", o(copy),
        "p0:5,6,0", "p1:7,8,0", "i:0", "i:1", "i:0", "i:2",
        // linked port: name, position, linked, type, cable, two levels
        "s:L0", "p1:10,20,0", "i:1", "l:3", o(cable), "i:2", "l:0", "d:33", "l:3", "d:20.5",
        // free port: no cable id
        "s:B0", "p1:30,40,0", "i:0", "l:4", "i:0"};
    const VQItems items = itemsOf(device);
    EXPECT_EQ(itemTexts(items), golden);

    VQReadFiler reader(items);
    CKorNote back;
    EXPECT_EQ(back.ReadFields(&reader), RTNORM);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(itemTexts(itemsOf(back)), golden);
    ASSERT_EQ(back.m_arrPorts.length(), 2);
    // Ports made while reading must point back to the object that read them, not to the device the
    // record came from.
    for (CKorPort* port : back.m_arrPorts) EXPECT_EQ(port->m_pOwner, &back);
    // The free port's record has no cable id, so the field must still be null after reading.
    EXPECT_EQ(back.m_arrPorts[1]->m_idCable, AcDbObjectId::kNull);
    double level = -1.0;
    EXPECT_EQ(back.m_arrPorts[0]->GetLevel(3, &level), 1);
    EXPECT_EQ(level, 20.5);
}

TEST_F(RecordTest, OtherVersionsLeaveTheDefaults) {
    // The versions just below and just above 1001. Both are refused in the same quiet way:
    // ReadFields returns RTNORM and the object keeps its defaults, so a caller cannot tell from
    // the result that nothing was read.
    for (long version : {1000L, 1002L}) {
        SCOPED_TRACE(version);
        // The record is complete and has hardly a default value in it, so reading even a few
        // fields past the version would make the comparison below fail.
        VQItems cableItems = [] {
            CKorLine c;
            fillCable(c, AcDbObjectId(), AcDbObjectId(), AcDbObjectId());
            return itemsOf(c);
        }();
        // Item 0 is the version number; everything behind it stays valid.
        cableItems[0].integer = static_cast<std::int32_t>(version);
        VQReadFiler cableReader(cableItems);
        CKorLine cable;
        EXPECT_EQ(cable.ReadFields(&cableReader), RTNORM);
        EXPECT_EQ(itemTexts(itemsOf(cable)), kDefaultCableItems);

        CKorNote source;
        fillDevice(source, AcDbObjectId(), AcDbObjectId());
        VQItems deviceItems = itemsOf(source);
        deviceItems[0].integer = static_cast<std::int32_t>(version);
        VQReadFiler deviceReader(deviceItems);
        CKorNote device;
        EXPECT_EQ(device.ReadFields(&deviceReader), RTNORM);
        CKorNote fresh;
        EXPECT_EQ(itemTexts(itemsOf(device)), itemTexts(itemsOf(fresh)));
    }
}

TEST_F(RecordTest, DamagedCountsStopAtTheEndOfTheRecord) {
    // A network count far beyond what follows: the networks present are kept.
    CKorLine c;
    c.m_arrLossNets = {1, 2};
    VQItems items = itemsOf(c);
    // The record ends with the count 2 and the values 1 and 2, so the third item from the end is
    // the count. The reader must stop at the end of the items and not trust the number.
    items[items.size() - 3].integer = 1000000;
    VQReadFiler reader(items);
    CKorLine cable;
    cable.ReadFields(&reader);
    EXPECT_EQ(cable.m_arrLossNets, (AcDbIntArray{1, 2}));

    // A device record cut inside its second port's levels, and one claiming
    // a huge port count: the ports read in full stay, nothing is invented.
    CKorNote n;
    fillDevice(n, AcDbObjectId(), AcDbObjectId());
    // The free port comes last in the record, so giving it two levels puts level data at the very
    // end, where the cut is made.
    n.m_arrPorts[1]->AddLevel(5, 1.0);
    n.m_arrPorts[1]->AddLevel(6, 2.0);
    VQItems deviceItems = itemsOf(n);
    // A level takes two items, a number and a value. Dropping two removes level 6 whole: the port
    // still announces two levels but only level 5 follows, hence the single level expected below.
    deviceItems.resize(deviceItems.size() - 2);
    VQReadFiler cut(deviceItems);
    CKorNote device;
    device.ReadFields(&cut);
    ASSERT_EQ(device.m_arrPorts.length(), 2);
    EXPECT_EQ(device.m_arrPorts[0]->m_arrLevels.length(), 2);
    EXPECT_EQ(device.m_arrPorts[1]->m_arrLevels.length(), 1);

    VQItems huge = itemsOf(n);
    // Index 17 is the port count, after the version and 16 device fields. If a field is added to
    // the record ahead of the ports, this index has to move with it.
    huge[17].integer = 0x7fffffff;
    VQReadFiler hugeReader(huge);
    CKorNote many;
    many.ReadFields(&hugeReader);
    EXPECT_EQ(many.m_arrPorts.length(), 2);
    EXPECT_EQ(many.m_arrPorts[1]->m_arrLevels.length(), 2);
}

TEST_F(RecordTest, AntennaSubKindsAndStaleCableIdsAsRead) {
    const AcDbObjectId cable = addPolyline({{0, 0}, {1, 0}});
    struct Row {
        int kind, stored, read;
    };
    // Only kind 4 with the stored sub-kind 10000 is changed on reading, to 21. Kind 4 keeps 21 and
    // 22, and kind 0 keeps 10000, so the replacement depends on both values.
    for (const Row& row : {Row{4, 10000, 21}, Row{4, 22, 22}, Row{4, 21, 21}, Row{2, 8, 8}, Row{0, 10000, 10000}}) {
        CKorNote n;
        n.m_nKind = row.kind;
        n.m_nSubKind = row.stored;
        VQReadFiler reader(itemsOf(n));
        CKorNote back;
        back.ReadFields(&reader);
        EXPECT_EQ(back.m_nSubKind, row.read) << row.kind << " " << row.stored;
    }
    // A port linked to a cable that was erased comes back free, its id kept.
    CKorNote n;
    CKorPort* port = n.AddPort(AcGePoint3d());
    port->m_bLinked = 1;
    port->m_idCable = cable;
    // Taken while the cable still exists, so the record itself says the port is linked. The port
    // becomes free on reading, after the erase.
    const VQItems items = itemsOf(n);
    {
        // The inner scope closes the polyline before the record is read, and TearDown expects no
        // object left open.
        AcDbObjectPointer<AcDbEntity> ent(cable, AcDb::kForWrite);
        ASSERT_EQ(ent->erase(), Acad::eOk);
    }
    VQReadFiler reader(items);
    CKorNote back;
    back.ReadFields(&reader);
    ASSERT_EQ(back.m_arrPorts.length(), 1);
    EXPECT_EQ(back.m_arrPorts[0]->m_bLinked, 0);
    EXPECT_EQ(back.m_arrPorts[0]->m_idCable, cable);
}

TEST_F(RecordTest, RecordsSurviveSaveAndReload) {
    const AcDbObjectId pline = addPolyline({{0, 0}, {5000, 0}});
    const AcDbObjectId block = addDeviceBlock(L"dev", {});
    const AcDbObjectId device = insertBlock(block, AcGePoint3d(5000, 0, 0));
    CKorLine cable;
    // The cable points to the device at both ends and has a null label, so live and null
    // references both go through the file.
    fillCable(cable, device, device, AcDbObjectId());
    cable.SetSafeName(pline);
    storeCable(cable);
    CKorNote note;
    fillDevice(note, pline, device);
    note.SetSafeName(device);
    ASSERT_EQ(note.UpdateXdata(), Acad::eOk);
    // The texts and handles are taken before the reload, because saveAndReload destroys the
    // drawing these ids belong to.
    const std::vector<std::string> cableItems = itemTexts(itemsOf(cable));
    const std::vector<std::string> deviceItems = itemTexts(itemsOf(note));
    const AcDbHandle plineHandle = pline.handle(), deviceHandle = device.handle();

    saveAndReload(tempDir() / "records.dxf");
    AcDbObjectId pline2, device2;
    // Object ids are valid only within one loaded drawing, while handles are stored in the DXF
    // file. The entities are therefore looked up again by handle.
    ASSERT_EQ(db()->getAcDbObjectId(pline2, false, plineHandle), Acad::eOk);
    ASSERT_EQ(db()->getAcDbObjectId(device2, false, deviceHandle), Acad::eOk);
    auto cableBack = readCable(pline2);
    auto deviceBack = readDevice(device2);
    ASSERT_TRUE(cableBack && deviceBack);
    EXPECT_EQ(itemTexts(itemsOf(*cableBack)), cableItems);
    EXPECT_EQ(itemTexts(itemsOf(*deviceBack)), deviceItems);
}

// A plain TEST without the fixture: these lookups are exercised on objects that belong to no
// drawing.
TEST(ModelNames, ShowNamesAndKindLookups) {
    const wchar_t* cableNames[] = {L"1/2线", L"7/8线", L"跳线", L"线缆", L"尾纤线", L"8D线"};
    CKorLine cable;
    for (long kind = 0; kind < 6; ++kind) {
        cable.m_nCableKind = kind;
        EXPECT_EQ(std::wstring(cable.GetShowName()), cableNames[kind]);
    }
    // One step past each end of the six known kinds; both must give the fallback name and not
    // index outside a table.
    for (long kind : {6L, -1L}) {
        cable.m_nCableKind = kind;
        EXPECT_EQ(std::wstring(cable.GetShowName()), L"未知线");
    }

    struct Row {
        int kind, subKind;
        const wchar_t* show;
        const wchar_t* layer;
    };
    // Name and layer are separate lookups and need not agree: kind 0 shows as unknown but has a
    // layer of its own, and kind 2 has an empty name for sub-kind 10000 yet keeps its layer. For
    // kind 3 the two texts differ in their first character, and both are compared exactly.
    const Row rows[] = {
        {0, 0, L"未知器件", L"信号源"},      {1, 10000, L"信号源(接入点)", L"连接点"},
        {2, 9, L"三功分", L"功分器"},        {2, 10000, L"", L"功分器"},
        {3, 11, L"耦合器", L"偶合器"},       {4, 21, L"天线", L"天线"},
        {5, 15, L"合路器", L"合路器"},       {6, 18, L"分路器", L"分路器"},
        {7, 3, L"干放", L"其它器件"},        {8, 10000, L"衰减器", L"衰减器"},
        {9, 10000, L"电桥", L"电桥"},        {10, 10000, L"未知器件", L"其它器件"},
        {10000, 10000, L"未知器件", L"其它器件"},
    };
    for (const Row& row : rows) {
        CKorNote note;
        note.m_nKind = row.kind;
        note.m_nSubKind = row.subKind;
        EXPECT_EQ(std::wstring(note.GetShowName()), row.show) << row.kind;
        CString layer;
        GetDeviceKindName(row.kind, layer);
        EXPECT_EQ(std::wstring(layer), row.layer) << row.kind;
    }
    for (int v = 0; v < 8; ++v) EXPECT_EQ(NetworkIndexFromValue(v), v);
    EXPECT_EQ(GetCableLossPerMetre(0, 0), 0.1);
    EXPECT_EQ(GetCableLossPerMetre(5, 7), 0.1);

    CKorPort port;
    port.AddLevel(0, 33.0);
    // A second value for the same network does not replace the first: GetLevel(0) must still give
    // 33.0, not 20.0.
    port.AddLevel(0, 20.0);
    double level = -7.0;
    EXPECT_EQ(port.GetLevel(0, &level), 1);
    EXPECT_EQ(level, 33.0);
    // The marker value shows that a failed lookup returns 0 and leaves the caller's variable
    // untouched.
    level = -7.0;
    EXPECT_EQ(port.GetLevel(5, &level), 0);
    EXPECT_EQ(level, -7.0);
}
