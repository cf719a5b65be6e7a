// The records of the medium line, the cable link record, the frame list,
// the frame entity and the break line: the exact item sequence of each
// writer, records read back, records of other versions and damaged frame
// lists; the frame list read from the drawing's dictionary; and a drawing
// holding all of them saved, audited and reloaded.
#include "tests/kor02/model/modeltest.h"
#include "tests/kor02/model/records_items.h"

#include "host/db/dbdict.h"

#include <functional>

using namespace modeltest;
using namespace recordtest;

namespace {

// The version, then eight pairs of medium and adjustment attenuation, 10 and 0 by default:
// seventeen items for sixteen values.
const std::vector<std::string> kDefaultMediumItems = {
    "l:1001", "d:10", "d:0", "d:10", "d:0", "d:10", "d:0", "d:10", "d:0", "d:10",
    "d:0",    "d:10", "d:0", "d:10", "d:0", "d:10", "d:0"};

// Unset ports are -1, unset ids print as handle 0 and the unset shown length is -1. The scale of
// 1.1 prints as 1.1000000000000001 because itemText writes 17 digits, enough to tell any two
// doubles apart.
const std::vector<std::string> kDefaultLinkItems = {
    "l:1001", "p1:0,0,0", "p1:0,0,0", "o:0", "o:0",  "i:-1", "i:-1", "o:0", "d:-1", "i:1",
    "d:1.1000000000000001", "d:5", "i:0", "i:0", "d:0", "i:0", "d:0", "s:", "d:750", "s:"};

const std::vector<std::string> kDefaultFrameItems = {"l:1001", "i:0"};
const std::vector<std::string> kDefaultFrameEntityItems = {"l:1001", "d:1"};

// Each field gets a value different from its default in kDefaultLinkItems, provided the caller
// passes ids that are not null. A field that a writer or reader skips then shows up as a
// difference.
void fillLink(KorLinkLineDicRecord& r, AcDbObjectId a, AcDbObjectId b, AcDbObjectId label) {
    r.m_ptStart = AcGePoint3d(1, 2, 3);
    r.m_ptEnd = AcGePoint3d(4, 5, 6);
    r.m_idStartNote = a;
    r.m_idEndNote = b;
    r.m_nStartPort = 2;
    r.m_nEndPort = 0;
    r.m_idLabel = label;
    r.m_dShowLength = 12500.5;
    r.m_bProportional = 0;
    r.m_dScale = 1.25;
    r.m_dFixLength = 7.5;
    r.m_nDecimals = 2;
    r.m_nLabelPos = 3;
    r.m_dLabelDist = 300.0;
    r.m_nLabelMode = 1;
    r.m_dLength = 11000.0;
    r.m_strTextStyle = L"KS";
    r.m_dTextSize = 250.0;
    r.m_strLabelText = L"LT";
}

// A frame list that stores exactly the given items under "KorDic" /
// "TkRecord" (or another key), as a drawing made elsewhere would hold them.
class StoredFrameList : public KorTkDicRecord {
public:
    // The base is constructed first, with its own key, and may already load a list from the
    // drawing. Changing the key afterwards decides where Save puts the record.
    explicit StoredFrameList(VQItems items, const wchar_t* key = L"TkRecord") : m_items(std::move(items)) {
        m_strKey = key;
    }
    // Writes the given items as they are and leaves out the id and scale lists of the base. This
    // allows records that the normal writer would not produce, and keeps frames loaded by the base
    // out of the stored record.
    int WriteFields(VQWriteFiler* filer) override {
        writeItems(filer, m_items);
        return RTNORM;
    }

private:
    VQItems m_items;
};

// Storing again under the same key replaces the earlier record, which lets the tests store one
// case after another in the same drawing.
void storeFrameList(const VQItems& items, const wchar_t* key = L"TkRecord") {
    StoredFrameList stored(items, key);
    ASSERT_EQ(stored.Save(), Acad::eOk);
}

// Builds a well-formed list for a version of choice: version 1001 with one frame f1 at scale 100
// becomes a long 1001, an int 1, the id of f1 and a double 100. The count always matches the
// pairs.
VQItems frameItems(long version, const std::vector<std::pair<AcDbObjectId, double>>& frames) {
    VQItems items{longItem(version), intItem(static_cast<int>(frames.size()))};
    for (const auto& [id, scale] : frames) {
        items.push_back(idItem(id));
        items.push_back(doubleItem(scale));
    }
    return items;
}

// The two lists are parallel: entry i of one belongs to entry i of the other. A difference in
// length is reported as a failure, and the loop stops at the shorter list so that the helper does
// not read past its end.
std::vector<std::pair<AcDbObjectId, double>> framesOf(const KorTkDicRecord& r) {
    EXPECT_EQ(r.m_aFrameIds.length(), r.m_aFrameScales.length());
    std::vector<std::pair<AcDbObjectId, double>> frames;
    for (int i = 0; i < r.m_aFrameIds.length() && i < r.m_aFrameScales.length(); ++i)
        frames.emplace_back(r.m_aFrameIds[i], r.m_aFrameScales[i]);
    return frames;
}

}  // namespace

class RecordsTest : public ModelTest {};

TEST_F(RecordsTest, MediumLineRecordIsSixteenValuesGsmFirst) {
    CKorJzLine fresh;
    EXPECT_EQ(recordOf(fresh), kDefaultMediumItems);

    CKorJzLine edited;
    // Each value is different, so swapped networks or a swapped pair would show. Network 0 gets 20
    // and 0.5, network 7 gets 27 and 4, and the record holds them interleaved, pair by pair.
    for (int n = 0; n < kKorNetworkCount; ++n) {
        edited.m_dMediumAtten[n] = 20.0 + n;
        edited.m_dAdjustAtten[n] = 0.5 * (n + 1);
    }
    const std::vector<std::string> golden = {"l:1001", "d:20", "d:0.5", "d:21", "d:1",  "d:22", "d:1.5",
                                             "d:23",   "d:2",  "d:24",  "d:2.5", "d:25", "d:3",  "d:26",
                                             "d:3.5",  "d:27", "d:4"};
    EXPECT_EQ(recordOf(edited), golden);
    CKorJzLine back;
    readInto(back, itemsOf(edited));
    // The object read back is checked through the writer, whose output was compared with the
    // golden list just above, so a difference here points to the reader.
    EXPECT_EQ(recordOf(back), golden);
}

TEST_F(RecordsTest, LinkRecordItemsInOrderAndBack) {
    KorLinkLineDicRecord fresh;
    EXPECT_EQ(fresh.m_strDicName, CString(L"KorLinkLineDicRecord"));
    EXPECT_TRUE(fresh.m_strKey.IsEmpty());
    EXPECT_EQ(recordOf(fresh), kDefaultLinkItems);

    // The polylines only supply three different ids; swapping start device, end device and label
    // in the record would change the item texts.
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId b = addPolyline({{0, 5}, {1, 5}});
    const AcDbObjectId label = addPolyline({{0, 9}, {1, 9}});
    KorLinkLineDicRecord filled;
    fillLink(filled, a, b, label);
    const std::vector<std::string> golden = {
        "l:1001", "p1:1,2,3", "p1:4,5,6", o(a),  o(b),  "i:2",  "i:0",  o(label), "d:12500.5", "i:0",
        "d:1.25", "d:7.5",    "i:2",      "i:3", "d:300", "i:1", "d:11000", "s:KS", "d:250",     "s:LT"};
    EXPECT_EQ(recordOf(filled), golden);

    KorLinkLineDicRecord back;
    readInto(back, itemsOf(filled));
    EXPECT_EQ(recordOf(back), golden);
}

TEST_F(RecordsTest, FrameEntityAndBreakLineRecords) {
    KorTkEntity frame;
    EXPECT_EQ(recordOf(frame), kDefaultFrameEntityItems);
    // 2.5 differs from the default of 1, so a reader that does nothing would be noticed.
    frame.m_dValue = 2.5;
    KorTkEntity back;
    readInto(back, itemsOf(frame));
    EXPECT_EQ(back.m_dValue, 2.5);

    KorSysBreakLine breakLine;
    // The break line writes no items at all, not even a version.
    EXPECT_EQ(recordOf(breakLine), std::vector<std::string>{});
    // Reading consumes nothing, even from a record that holds items.
    VQReadFiler filer({longItem(1001), doubleItem(3.0)});
    EXPECT_EQ(breakLine.ReadFields(&filer), RTNORM);
    EXPECT_EQ(filer.RemainingItems(), 2);
}

TEST_F(RecordsTest, FrameListRecordWritesCountThenPairs) {
    KorTkDicRecord list;
    EXPECT_EQ(list.m_strDicName, CString(L"KorDic"));
    EXPECT_EQ(list.m_strKey, CString(L"TkRecord"));
    EXPECT_EQ(recordOf(list), kDefaultFrameItems);
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId b = addPolyline({{0, 5}, {1, 5}});
    // The new list is empty because this drawing holds no stored frame list. Both arrays are set
    // to the same length, as the record pairs id i with scale i.
    list.m_aFrameIds = {a, b};
    list.m_aFrameScales = {100.0, 0.5};
    EXPECT_EQ(recordOf(list), (std::vector<std::string>{"l:1001", "i:2", o(a), "d:100", o(b), "d:0.5"}));
}

// Every record of another version (or whose version is not a long) leaves
// the object as its factory built it.
TEST_F(RecordsTest, OtherVersionsLeaveTheDefaults) {
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    struct Case {
        const char* name;
        const VQRuntimeClass* cls;
        // A function and not a ready list, so that the items are built when the case runs; the
        // loop calls it anew for each version and then overwrites the first item.
        std::function<VQItems()> filled;
        std::vector<std::string> defaults;
    };
    const std::vector<Case> cases = {
        {"medium", &CKorJzLine::classCKorJzLine,
         [] {
             CKorJzLine m;
             // One value at each end of the record, the first medium and the last adjustment, is
             // changed, so reading even part of the record would differ from the defaults.
             m.m_dMediumAtten[0] = 99.0;
             m.m_dAdjustAtten[7] = 3.0;
             return itemsOf(m);
         },
         kDefaultMediumItems},
        {"link", &KorLinkLineDicRecord::classKorLinkLineDicRecord,
         [a] {
             KorLinkLineDicRecord r;
             fillLink(r, a, a, a);
             return itemsOf(r);
         },
         kDefaultLinkItems},
        {"frame list", &KorTkDicRecord::classKorTkDicRecord, [a] { return frameItems(1001, {{a, 2.0}}); },
         kDefaultFrameItems},
        {"frame entity", &KorTkEntity::classKorTkEntity,
         [] {
             KorTkEntity e;
             e.m_dValue = 4.0;
             return itemsOf(e);
         },
         kDefaultFrameEntityItems},
    };
    for (const Case& c : cases) {
        // 1000 and 1002 lie on either side of the accepted 1001. The third item has the right
        // number but is stored as an int, so a reader that compares the number without the type
        // fails.
        for (const VQItem& version : {longItem(1000), longItem(1002), intItem(1001)}) {
            SCOPED_TRACE(std::string(c.name) + " " + itemText(version));
            VQItems items = c.filled();
            // The rest of the record stays well formed, so the version item alone decides that
            // nothing is read.
            items.front() = version;
            std::unique_ptr<VQObject> object(c.cls->CreateObject());
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->GetRuntimeClass(), c.cls);
            VQReadFiler reader(items);
            VQWriteFiler writer;
            // The factory returns the common base, so the cast finds out whether to read and write
            // through the entity or the dictionary record class. The readers answer RTNORM for a
            // refused version too; that nothing was read shows only in the items written
            // afterwards.
            if (auto* entity = dynamic_cast<VQDefEntity*>(object.get())) {
                EXPECT_EQ(entity->ReadFields(&reader), RTNORM);
                entity->WriteFields(&writer);
            } else {
                auto* record = dynamic_cast<VQDicSubRecord*>(object.get());
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(record->ReadFields(&reader), RTNORM);
                record->WriteFields(&writer);
            }
            EXPECT_EQ(itemTexts(writer.Items()), c.defaults);
        }
    }
}

// A damaged frame list never leaves the two lists of different lengths and
// never appends frames that the record cannot hold.
TEST_F(RecordsTest, DamagedFrameListsKeepTheListsAligned) {
    const AcDbObjectId a = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId b = addPolyline({{0, 5}, {1, 5}});
    struct Case {
        const char* name;
        VQItems items;
        size_t expected;
    };
    // A count that cannot be right gives an empty list: 3 with one pair following, -1, or a count
    // of the wrong type. With a right count of 2 and a bad second scale, the first pair stays and
    // the second id is dropped with its scale, leaving one frame.
    const std::vector<Case> cases = {
        {"count larger than the record", {longItem(1001), intItem(3), idItem(a), doubleItem(1.0)}, 0},
        {"negative count", {longItem(1001), intItem(-1), idItem(a), doubleItem(1.0)}, 0},
        {"count stored as a long", {longItem(1001), longItem(1), idItem(a), doubleItem(1.0)}, 0},
        {"second scale of the wrong type",
         {longItem(1001), intItem(2), idItem(a), doubleItem(1.0), idItem(b), intItem(2)}, 1},
        {"no count", {longItem(1001)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorTkDicRecord list;
        // readInto also expects RTNORM, so a damaged list is not reported as an error by the
        // reader.
        readInto(list, c.items);
        EXPECT_EQ(framesOf(list).size(), c.expected);
    }
}

TEST_F(RecordsTest, FrameListComesFromTheDrawingsDictionary) {
    {
        // The constructor itself looks for the stored list, so building the object is the whole
        // test step. This case must come first, since the store below creates the dictionary.
        KorTkDicRecord none;  // no "KorDic" at all
        EXPECT_TRUE(framesOf(none).empty());
    }
    const AcDbObjectId f1 = addPolyline({{0, 0}, {1, 0}});
    const AcDbObjectId f2 = addPolyline({{0, 5}, {1, 5}});
    const AcDbObjectId f3 = addPolyline({{0, 9}, {1, 9}});
    // Storing under another key creates the dictionary while the frame list's own key is still
    // absent.
    storeFrameList(frameItems(1001, {{f1, 100.0}}), L"Other");
    {
        KorTkDicRecord noKey;  // "KorDic" without "TkRecord"
        EXPECT_TRUE(framesOf(noKey).empty());
    }

    struct Case {
        const char* name;
        VQItems stored;
        std::vector<std::pair<AcDbObjectId, double>> expected;
    };
    // The three frames are stored out of creation order, f3, f1, f2, and have to come back in the
    // stored order. The last case follows a full list, so an empty result also shows that nothing
    // remains of the one before.
    const std::vector<Case> cases = {
        {"count 0", frameItems(1001, {}), {}},
        {"three frames", frameItems(1001, {{f3, 50.0}, {f1, 100.0}, {f2, 0.25}}),
         {{f3, 50.0}, {f1, 100.0}, {f2, 0.25}}},
        {"other version", frameItems(1000, {{f1, 100.0}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeFrameList(c.stored);
        KorTkDicRecord list;
        EXPECT_EQ(framesOf(list), c.expected);
    }

    // Reading the stored list again appends it to what the object holds.
    storeFrameList(frameItems(1001, {{f1, 100.0}, {f2, 2.0}}));
    // The constructor has already loaded f1 and f2, so the explicit read that follows brings the
    // list to four entries.
    KorTkDicRecord list;
    ASSERT_EQ(list.FromDictionaryRecord(L"TkRecord"), Acad::eOk);
    EXPECT_EQ(framesOf(list), (std::vector<std::pair<AcDbObjectId, double>>{
                                  {f1, 100.0}, {f2, 2.0}, {f1, 100.0}, {f2, 2.0}}));
}

TEST_F(RecordsTest, RecordsSurviveSaveAuditAndReload) {
    const AcDbObjectId medium = addPolyline({{0, 0}, {4000, 0}, {4000, 3000}});
    const AcDbObjectId frame = addPolyline({{0, 5000}, {1000, 5000}});
    const AcDbObjectId breakLine = addPolyline({{0, 8000}, {1000, 8000}});
    {
        CKorJzLine m;
        m.m_dMediumAtten[3] = 15.5;
        m.m_dAdjustAtten[6] = -2.0;
        // The object has to be tied to its polyline before UpdateXdata, which writes the data onto
        // that entity.
        m.SetSafeName(medium);
        m.ApplyLayer();
        ASSERT_EQ(m.UpdateXdata(), Acad::eOk);
        KorTkEntity e;
        e.m_dValue = 0.01;
        e.SetSafeName(frame);
        ASSERT_EQ(e.UpdateXdata(), Acad::eOk);
        KorSysBreakLine b;
        b.SetSafeName(breakLine);
        ASSERT_EQ(b.UpdateXdata(), Acad::eOk);
        KorTkDicRecord list;
        list.m_aFrameIds = {frame};
        list.m_aFrameScales = {100.0};
        ASSERT_EQ(list.Save(), Acad::eOk);
    }
    // Object ids belong to the database in memory and do not outlive the reload; handles are saved
    // in the DXF file. They have to be taken before saveAndReload and are turned into new ids
    // afterwards.
    const AcDbHandle mediumHandle = medium.handle(), frameHandle = frame.handle(),
                     breakHandle = breakLine.handle();

    const std::filesystem::path file = tempDir() / "records.dxf";
    saveAndReload(file);
    expectSoundDxf(file);

    AcDbObjectId mediumId, frameId, breakId;
    ASSERT_EQ(db()->getAcDbObjectId(mediumId, false, mediumHandle), Acad::eOk);
    ASSERT_EQ(db()->getAcDbObjectId(frameId, false, frameHandle), Acad::eOk);
    ASSERT_EQ(db()->getAcDbObjectId(breakId, false, breakHandle), Acad::eOk);
    {
        Opened<VQDefEntity> m(GUEntity.OpenDefEntity(mediumId, 1));
        // The kind is asserted before the static_cast, so a wrong class ends the test instead of
        // being read through the wrong type.
        ASSERT_TRUE(m && m->IsKindOf(&CKorJzLine::classCKorJzLine));
        const auto* jz = static_cast<CKorJzLine*>(m.get());
        EXPECT_EQ(jz->m_dMediumAtten[3], 15.5);
        EXPECT_EQ(jz->m_dAdjustAtten[6], -2.0);
        // An entry that was not set before saving comes back with its default of 10.
        EXPECT_EQ(jz->m_dMediumAtten[0], 10.0);
    }
    {
        Opened<VQDefEntity> e(GUEntity.OpenDefEntity(frameId, 1));
        ASSERT_TRUE(e && e->IsKindOf(&KorTkEntity::classKorTkEntity));
        EXPECT_EQ(static_cast<KorTkEntity*>(e.get())->m_dValue, 0.01);
        Opened<VQDefEntity> b(GUEntity.OpenDefEntity(breakId, 1));
        ASSERT_TRUE(b && b->IsKindOf(&KorSysBreakLine::classKorSysBreakLine));
        // The break line must not pass for a cable, as code that casts by kind would then treat it
        // as one.
        EXPECT_FALSE(b->IsKindOf(&CKorLine::classCKorLine));
    }
    KorTkDicRecord list;
    // The list is loaded from the reloaded drawing, and its id has to lead to the new frame
    // entity, not to the id used before saving.
    EXPECT_EQ(framesOf(list), (std::vector<std::pair<AcDbObjectId, double>>{{frameId, 100.0}}));
}
