// Records of data objects: every filer item type through a saved and
// reloaded drawing, int and long kept apart, damaged and truncated records
// read as far as they are intact and reported once, long texts split and
// joined, and dictionary records.
#include "tests/kordb/kordbtest.h"

#include "host/db/dbdict.h"
#include "host/db/resbuf.h"
#include "host/dxf/dxffile.h"
#include "host/ed/edprint.h"
#include "tests/host/dxf/ezdxfaudit.h"

#include <climits>
#include <cstring>
#include <functional>

using namespace kordbtest;

namespace {

VQItem intItem(int v) { VQItem i; i.type = VQItemType::kInt; i.integer = v; return i; }
// Int and long share the 32-bit integer field, so a wider long is cut here; the type is what tells
// the two apart.
VQItem longItem(long v) { VQItem i; i.type = VQItemType::kLong; i.integer = static_cast<std::int32_t>(v); return i; }
VQItem realItem(double v) { VQItem i; i.type = VQItemType::kDouble; i.real = v; return i; }
VQItem idItem(AcDbObjectId v) { VQItem i; i.type = VQItemType::kObjectId; i.id = v; return i; }
VQItem pointItem(double x, double y, double z, int flag) {
    VQItem i;
    i.type = VQItemType::kPoint;
    i.point = AcGePoint3d(x, y, z);
    i.pointFlag = flag;
    return i;
}
VQItem textItem(const std::wstring& v) { VQItem i; i.type = VQItemType::kString; i.text = v; return i; }

// Stores items as the entity's whole record: a second call on the same entity replaces what the
// first one wrote. A failed ASSERT leaves just this helper, not the calling test.
void writeItems(AcDbObjectId id, const VQItems& items) {
    ItemsEntity obj;
    obj.SetSafeName(id);
    obj.m_items = items;
    ASSERT_EQ(obj.UpdateXdata(), Acad::eOk);
}

// Reads the entity's ItemsEntity with the plan; the statuses and items read.
std::pair<std::vector<Acad::ErrorStatus>, VQItems> readItems(AcDbObjectId id, std::vector<VQItemType> plan) {
    // The plan is static and has to be set before OpenDefEntity, because the fields are read while
    // the object is being opened.
    ItemsEntity::s_plan = std::move(plan);
    VQDefEntity* obj = GUEntity.OpenDefEntity(id, 1);
    // A function that returns a value cannot use ASSERT, so a failed open is recorded here and
    // ends in two empty vectors, which the callers notice by their size.
    EXPECT_NE(obj, nullptr);
    auto* items = dynamic_cast<ItemsEntity*>(obj);
    if (!items) return {};
    // Statuses and items are copied out first, so that nothing is taken from the object once
    // CloseDefEntity has been called.
    auto result = std::make_pair(items->m_status, items->m_read);
    obj->CloseDefEntity();
    return result;
}

// Turns a written list into the plan that reads it back: a record has to be read in the order and
// with the types it was written.
std::vector<VQItemType> typesOf(const VQItems& items) {
    std::vector<VQItemType> types;
    for (const VQItem& item : items) types.push_back(item.type);
    return types;
}

class KordbRecord : public WorkingDrawing {
protected:
    AcDbObjectId pline() { return addPolyline(m_db.get(), {{0, 0}, {10, 0}}); }
};

TEST_F(KordbRecord, EveryItemTypeSurvivesSaveAndReload) {
    const AcDbObjectId carrier = pline();
    const AcDbObjectId other = pline();
    const std::wstring longAscii(700, L'x');
    std::wstring longCjk;
    for (int i = 0; i < 200; ++i) longCjk += (i % 2) ? L"缆" : L"线";
    // The values sit at the edges: both ends of the 32-bit range, doubles that need all their
    // digits, a negative zero, a null id and the carrier's own id. The texts 0 and EOF look like
    // DXF structure, and the two long ones take 700 and 200 * 3 = 600 bytes in UTF-8, more than
    // one 1000 group holds.
    const VQItems items = {
        intItem(0), intItem(-1), intItem(INT32_MAX), intItem(INT32_MIN),
        longItem(1001), longItem(-123456789), longItem(INT32_MIN),
        realItem(0.1), realItem(-1e-300), realItem(1e300), realItem(3.141592653589793), realItem(-0.0),
        idItem(AcDbObjectId()), idItem(carrier), idItem(other),
        pointItem(1.5, -2.25, 3.0, 0), pointItem(1e6, 0.1, -7.125, 1),
        textItem(L""), textItem(L"abc"), textItem(L"  spaces at both ends  "), textItem(L"中文 text"),
        textItem(longAscii), textItem(longCjk), textItem(L"0"), textItem(L"EOF"),
    };
    writeItems(carrier, items);

    const auto dir = tempDir();
    const auto loaded = saveAndReload(m_db.get(), dir / "items.dxf");
    if (ezdxfAvailable()) {
        std::string audit;
        EXPECT_TRUE(ezdxfAuditPasses(dir / "items.dxf", audit)) << audit;
    }
    // The reloaded drawing has to be the working one while its record is read, because stored ids
    // are resolved to its objects.
    acdbHostApplicationServices()->setWorkingDatabase(loaded.get());
    const AcDbObjectId reloaded = idOf(loaded.get(), carrier.handle());
    ASSERT_FALSE(reloaded.isNull());

    const auto [status, read] = readItems(reloaded, typesOf(items));
    ASSERT_EQ(read.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(status[i], Acad::eOk);
        const VQItem& w = items[i];
        const VQItem& r = read[i];
        switch (w.type) {
        case VQItemType::kInt:
        // An int and a long are both compared through the shared integer field; a mix-up of the
        // two would already show as a failed status.
        case VQItemType::kLong: EXPECT_EQ(r.integer, w.integer); break;
        case VQItemType::kDouble:
            // Compares the bits, since == would take -0.0 and 0.0 for equal and miss a lost sign.
            EXPECT_EQ(std::memcmp(&r.real, &w.real, sizeof(double)), 0) << r.real << " vs " << w.real;
            break;
        case VQItemType::kObjectId:
            if (w.id.isNull()) {
                EXPECT_TRUE(r.id.isNull());
            } else {
                // The id read back must name the matching object of the reloaded drawing, so the
                // written id is translated through its handle before the comparison.
                EXPECT_EQ(r.id, idOf(loaded.get(), w.id.handle()));
            }
            break;
        // The coordinates must come back exactly, without a tolerance. The point's flag is not
        // compared here.
        case VQItemType::kPoint:
            EXPECT_EQ(r.point.x, w.point.x);
            EXPECT_EQ(r.point.y, w.point.y);
            EXPECT_EQ(r.point.z, w.point.z);
            break;
        case VQItemType::kString: EXPECT_EQ(r.text, w.text); break;
        }
    }
    // Set back before loaded is destroyed at the end of the test.
    acdbHostApplicationServices()->setWorkingDatabase(m_db.get());
}

TEST_F(KordbRecord, AReadOfAnotherTypeFailsAndLeavesTheValue) {
    // One item of each type; the loops below read each of them as each type, 36 pairs in all, of
    // which the 6 on the diagonal succeed.
    const VQItems one = {intItem(5), longItem(6), realItem(7.0), idItem(AcDbObjectId()),
                         pointItem(1, 2, 3, 1), textItem(L"t")};
    const AcDbObjectId id = pline();
    for (const VQItem& written : one) {
        writeItems(id, {written});
        for (const VQItem& asked : one) {
            SCOPED_TRACE("written " + std::to_string(static_cast<int>(written.type)) + " read as " +
                         std::to_string(static_cast<int>(asked.type)));
            const auto [status, read] = readItems(id, {asked.type});
            ASSERT_EQ(status.size(), 1u);
            if (written.type == asked.type) {
                EXPECT_EQ(status[0], Acad::eOk);
                continue;
            }
            EXPECT_EQ(status[0], Acad::eWrongObjectType);
            if (asked.type == VQItemType::kInt || asked.type == VQItemType::kLong) {
                // -7 and the text "unread" are what the variables hold before the read, so finding
                // them again proves that a failed read wrote nothing.
                EXPECT_EQ(read[0].integer, -7);
            }
            if (asked.type == VQItemType::kString) {
                EXPECT_EQ(read[0].text, L"unread");
            }
        }
    }
    // After a failure the reader takes nothing more, even an item that fits.
    writeItems(id, {longItem(1), intItem(2)});
    // The long 1 is refused as an int. The int 2 behind it would fit the second read, but that
    // read gets the status of the first failure again.
    const auto [status, read] = readItems(id, {VQItemType::kInt, VQItemType::kInt});
    EXPECT_EQ(status, (std::vector<Acad::ErrorStatus>{Acad::eWrongObjectType, Acad::eWrongObjectType}));
}

TEST_F(KordbRecord, LongTextsAreSplitIntoPiecesTheHostAccepts) {
    const AcDbObjectId id = pline();
    std::wstring text;
    for (int i = 0; i < 300; ++i) text += L"线a";  // 4 bytes per pair: 1200 bytes
    writeItems(id, {textItem(text)});
    // The chain belongs to the caller, who releases it with acutRelRb after the loop.
    resbuf* chain = recordChain(id);
    int pieces = 0;
    size_t total = 0;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (rb->restype != 1000 || rb == chain->rbnext) continue;  // the class name is the first 1000
        const std::string utf8 = CString(rb->resval.rstring).toUtf8();
        // The limit counts UTF-8 bytes, not characters: one of these Chinese characters takes 3
        // bytes, so a piece cut at 255 characters could be far too long.
        EXPECT_LE(utf8.size(), 255u);
        total += utf8.size();
        ++pieces;
    }
    acutRelRb(chain);
    // An exact total shows that no character was lost, doubled or cut in half at a seam between
    // two pieces.
    EXPECT_EQ(total, 1200u);
    // 1200 bytes at 255 a piece need 4.7 pieces, hence at least 5.
    EXPECT_GE(pieces, 5);
    const auto [status, read] = readItems(id, {VQItemType::kString});
    EXPECT_EQ(read.at(0).text, text);
}

// A chain of our application: 1001, the class name, the header, then the
// given groups.
struct RawGroup {
    short code;
    long value;  // 1070/1071 groups
    const wchar_t* text = nullptr;  // 1000 groups
};

// Builds a record group by group, so a test can store sequences that the write filer would not
// produce. The header is always intact here; damage starts with the given groups.
resbuf* rawRecord(const std::vector<RawGroup>& groups) {
    const double origin[3] = {0.0, 0.0, 0.0};
    // The last 0 ends the argument list and adds no group to the chain.
    resbuf* head = acutBuildList(1001, L"KORAPPNAME", 1000, L"KorTestItems", 1070, 1, 1011, origin, 1040, 0.0, 0);
    resbuf* tail = head;
    while (tail->rbnext) tail = tail->rbnext;
    for (const RawGroup& g : groups) {
        // The value goes into the member of resval that belongs to the group's code; a 1040 group
        // takes the whole number in value as a double.
        resbuf* rb = acutNewRb(g.code);
        if (g.code == 1070) rb->resval.rint = static_cast<short>(g.value);
        else if (g.code == 1071) rb->resval.rlong = static_cast<std::int32_t>(g.value);
        else if (g.code == 1040) rb->resval.rreal = static_cast<double>(g.value);
        else if (g.text) korSetRbString(rb, g.text);
        tail->rbnext = rb;
        tail = rb;
    }
    return head;
}

TEST_F(KordbRecord, DamagedRecordsAreReadAsFarAsTheyAreIntact) {
    using S = std::vector<Acad::ErrorStatus>;
    constexpr auto ok = Acad::eOk;
    constexpr auto end = Acad::eOutOfRange;
    struct Case {
        const char* what;
        std::vector<RawGroup> groups;
        S status;        // for the plan int, string, int
        int firstInt;    // -7 when not read
    };
    // An item is a 1070 group with its type followed by its value: type 1 is an int in a 1071,
    // type 6 a text given as a 1071 with the number of pieces and then that many 1000 groups. The
    // intact case therefore reads as 5, "a", 9. Once an item is damaged, the reads after it fail
    // as well, while the items before it keep their values.
    const Case cases[] = {
        {"intact", {{1070, 1}, {1071, 5}, {1070, 6}, {1071, 1}, {1000, 0, L"a"}, {1070, 1}, {1071, 9}}, {ok, ok, ok}, 5},
        {"ends after the first item", {{1070, 1}, {1071, 5}}, {ok, end, end}, 5},
        {"ends between a tag and its value", {{1070, 1}, {1071, 5}, {1070, 6}}, {ok, end, end}, 5},
        {"text with fewer pieces than its count", {{1070, 1}, {1071, 5}, {1070, 6}, {1071, 3}, {1000, 0, L"a"}},
         {ok, end, end}, 5},
        {"absurd text count", {{1070, 1}, {1071, 5}, {1070, 6}, {1071, 2147483647}}, {ok, end, end}, 5},
        {"negative text count", {{1070, 1}, {1071, 5}, {1070, 6}, {1071, -5}, {1000, 0, L"a"}}, {ok, end, end}, 5},
        {"unknown type tag", {{1070, 99}, {1071, 5}}, {end, end, end}, -7},
        {"value of the wrong group", {{1070, 1}, {1040, 5}}, {end, end, end}, -7},
        {"value without a tag", {{1071, 5}}, {end, end, end}, -7},
        {"no items", {}, {end, end, end}, -7},
    };
    const AcDbObjectId id = pline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeRawChain(id, rawRecord(c.groups));
        const auto [status, read] =
            readItems(id, {VQItemType::kInt, VQItemType::kString, VQItemType::kInt});
        EXPECT_EQ(status, c.status);
        // Every planned read leaves an entry, also the failed ones, so the indexes below match the
        // plan.
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0].integer, c.firstInt);
        if (c.status[1] != ok) {
            // A damaged text gives nothing at all: with a count of 3 and the single piece "a", the
            // variable still holds "unread" and not "a".
            EXPECT_EQ(read[1].text, L"unread");
        }
    }
}

// The user hears of a damaged record once per object, in the language of
// every other message, with the object's handle and what is wrong.
TEST_F(KordbRecord, ADamagedRecordIsReportedOnceWithWhatIsWrong) {
    struct Case {
        const char* what;
        // A function rather than a finished chain, so each chain is built when its case runs and
        // is handed straight to storeRawChain.
        std::function<resbuf*()> chain;
        std::wstring problem;
    };
    // The messages count items from 1. In {1070, 1}, {1071, 5}, {1070, 6} the first item is
    // complete, so the missing value is reported for item 2.
    const Case cases[] = {
        {"no framework header", [] { return acutBuildList(1001, L"KORAPPNAME", 1000, L"KorTestItems", 1071, 5, 0); },
         L"记录头缺失或格式未知"},
        {"unknown type tag", [] { return rawRecord({{1070, 99}, {1071, 5}}); }, L"第 1 项没有有效的类型标记 (组码 1070)"},
        {"ends between a tag and its value", [] { return rawRecord({{1070, 1}, {1071, 5}, {1070, 6}}); },
         L"第 2 项的值缺失，记录到此结束"},
        {"text with fewer pieces than its count",
         [] { return rawRecord({{1070, 1}, {1071, 5}, {1070, 6}, {1071, 3}, {1000, 0, L"a"}}); },
         L"第 2 项的文字段数少于其计数"},
        {"value of the wrong group", [] { return rawRecord({{1070, 1}, {1040, 5}}); }, L"第 1 项的值组码不对 (1040)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report comes once per object, so each case takes a new polyline; on a shared one an
        // earlier report could silence a later case.
        const AcDbObjectId id = pline();
        storeRawChain(id, c.chain());
        std::string hex;
        {
            // The block closes the entity again before readItems opens it.
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            hex = entity->getHandle().toHex();
        }
        KorOutputCapture printed;
        readItems(id, {VQItemType::kInt, VQItemType::kString});
        // The second read meets the same damage and has to stay silent: the comparison below takes
        // the whole captured output, so a repeated message would fail it.
        readItems(id, {VQItemType::kInt, VQItemType::kString});
        EXPECT_EQ(printed.text(), L"\n对象 " + std::wstring(hex.begin(), hex.end()) + L" 的 KORAPPNAME 数据已损坏 (" +
                                      c.problem + L")，只读取其中完好的部分。");
    }
}

TEST_F(KordbRecord, ARecordWithoutTheFrameworkHeaderGivesDefaults) {
    const AcDbObjectId id = pline();
    storeRawChain(id, acutBuildList(1001, L"KORAPPNAME", 1000, L"KorTestItems", 1071, 5, 0));
    // The object itself still opens, since its class is known. The 1071 behind the class name is
    // not taken for an item, so the first read finds nothing and reports eOutOfRange.
    const auto [status, read] = readItems(id, {VQItemType::kInt});
    EXPECT_EQ(status, std::vector<Acad::ErrorStatus>{Acad::eOutOfRange});
    // Another application's data or a class nobody registered: no data object.
    storeRawChain(id, acutBuildList(1001, L"KORAPPNAME", 1000, L"NoSuchClass", 1070, 1, 0));
    EXPECT_EQ(GUEntity.OpenDefEntity(id, 1), nullptr);
}

TEST_F(KordbRecord, CountsReadFromARecordAreCheckedBeforeUse) {
    // Writes a count and three entries of two items each, 7 items in all. Reading the count leaves
    // 6, and CountFits is measured against these.
    VQWriteFiler w;
    w.WriteItem(3);
    for (int i = 0; i < 3; ++i) {
        w.WriteItem(AcDbObjectId());
        w.WriteItem(1.0);
    }
    VQReadFiler r(w.Items());
    int n = 0;
    ASSERT_EQ(r.ReadItem(n), Acad::eOk);
    struct Case { long count; int perEntry; bool fits; };
    // 3 entries of 2 items use up the 6 that are left, while 4 would need 8. A negative count or
    // an entry of no items does not fit, and the huge counts must be refused without the product
    // overflowing: 2147483647 * 2 would wrap to -2 in 32 bits and seem to fit.
    const Case cases[] = {{3, 2, true}, {0, 2, true}, {4, 2, false}, {6, 1, true}, {7, 1, false},
                          {-1, 2, false}, {LONG_MAX, 1, false}, {2147483647L, 2, false}, {1, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(r.CountFits(c.count, c.perEntry), c.fits) << c.count << "/" << c.perEntry;
    double d = 0.0;
    // The next item is an id, so reading it as a double puts the reader into its failed state;
    // after that even a count of 0 is refused, though it fitted before.
    EXPECT_EQ(r.ReadItem(d), Acad::eWrongObjectType);
    EXPECT_FALSE(r.CountFits(0, 1));  // a reader that failed fits nothing
}

TEST_F(KordbRecord, VersionOtherThan1001LeavesTheDefaults) {
    const AcDbObjectId id = pline();
    attachNote(id, L"stored", AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
    resbuf* chain = recordChain(id);
    // The version is the first 1071 after the header's tag; rewrite it.
    for (long version : {1000L, 1002L, 1001L}) {
        SCOPED_TRACE(version);
        for (resbuf* rb = chain; rb; rb = rb->rbnext)
            if (rb->restype == 1071) {
                rb->resval.rlong = static_cast<std::int32_t>(version);
                // Stops at the first 1071, as the later ones hold other values of the record.
                break;
            }
        // storeRawChain is given a copy, because chain is changed again in the next round and
        // released at the end.
        storeRawChain(id, korCopyRb(chain));
        const NoteState s = readNote(id);
        EXPECT_EQ(s.name, version == 1001 ? L"stored" : L"none");
        EXPECT_EQ(s.follow.x, version == 1001 ? 1.0 : 0.0);
        EXPECT_EQ(s.stay.y, version == 1001 ? 4.0 : 0.0);
        // The framework's header is not the class's: it reads either way.
        EXPECT_EQ(s.insert.y, 2.0);
    }
    acutRelRb(chain);
}

// A dictionary record with two fields.
class TestDicRecord : public VQDicSubRecord {
public:
    // These two names decide where Save puts the record: the dictionary first, then the key inside
    // it.
    TestDicRecord() {
        m_strDicName = L"KorTestDic";
        m_strKey = L"Entry";
    }
    const VQRuntimeClass* GetRuntimeClass() const override { return &classTestDicRecord; }
    int WriteFields(VQWriteFiler* f) override {
        // The suffix matters: int and long are stored as different types, and ReadFields asks for
        // a long, so a plain 1001 would make its first read fail. The order of the items here must
        // match ReadFields.
        f->WriteItem(1001L);
        f->WriteItem(m_nCount);
        f->WriteItem(m_strText);
        f->WriteItem(m_id);
        return RTNORM;
    }
    int ReadFields(VQReadFiler* f) override {
        long version = 0;
        // An unreadable or different version leaves all fields at their defaults and still returns
        // RTNORM, so the caller cannot tell this from a full read by the result.
        if (f->ReadItem(version) != Acad::eOk || version != 1001) return RTNORM;
        // The statuses can be ignored: a failed read leaves its field as it was and makes the
        // following ones fail too, so damaged data ends in defaults from that point on.
        f->ReadItem(m_nCount);
        f->ReadItem(m_strText);
        f->ReadItem(m_id);
        return RTNORM;
    }
    int m_nCount = 0;
    CString m_strText = L"default";
    AcDbObjectId m_id;
    static VQRuntimeClass classTestDicRecord;
};
VQRuntimeClass TestDicRecord::classTestDicRecord = {
    L"KorTestDicRecord", L"VQDicSubRecord", &VQDicSubRecord::classVQDicSubRecord, {}, nullptr, {},
    []() -> VQObject* { return new TestDicRecord(); }, 0};
// Has to stay below the descriptor, since statics of one source file are initialized in the order
// of their definitions.
const VQClassInit kInitDic(&TestDicRecord::classTestDicRecord);

TEST_F(KordbRecord, DictionaryRecordsAreXrecordsUnderTheirKey) {
    TestDicRecord missing;
    EXPECT_NE(missing.FromDictionaryRecord(L"Entry"), Acad::eOk);  // no dictionary yet
    EXPECT_EQ(missing.m_strText, CString(L"default"));

    const AcDbObjectId target = pline();
    TestDicRecord rec;
    rec.m_nCount = 3;
    // 400 characters of 3 bytes make 1200 bytes, so the text has to be split and joined in an
    // xrecord as well.
    rec.m_strText = std::wstring(400, L'长').c_str();
    rec.m_id = target;
    ASSERT_EQ(rec.Save(), Acad::eOk);
    rec.m_nCount = 4;  // saved again: the xrecord is replaced
    ASSERT_EQ(rec.Save(), Acad::eOk);

    // The xrecord sits in the named dictionary under the record's names.
    {
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(m_db->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
        AcDbObjectId dictId;
        EXPECT_EQ(nod->getAt(L"KorTestDic", dictId), Acad::eOk);
        // Closed before the inner dictionary is opened through its id.
        nod->close();
        AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
        ASSERT_TRUE(dict);
        AcDbObjectId xrecId;
        EXPECT_EQ(dict->getAt(L"Entry", xrecId), Acad::eOk);
        AcDbObjectPointer<AcDbXrecord> xrec(xrecId, AcDb::kForRead);
        EXPECT_TRUE(xrec);
    }

    const auto dir = tempDir();
    const auto loaded = saveAndReload(m_db.get(), dir / "dic.dxf");
    acdbHostApplicationServices()->setWorkingDatabase(loaded.get());
    // A fresh object holds 0, "default" and a null id, so the values checked below must come from
    // the file; the count of 4 is that of the second Save.
    TestDicRecord back;
    EXPECT_EQ(back.FromDictionaryRecord(L"Entry"), Acad::eOk);
    EXPECT_EQ(back.m_nCount, 4);
    EXPECT_EQ(back.m_strText, rec.m_strText);
    EXPECT_EQ(back.m_id, idOf(loaded.get(), target.handle()));
    TestDicRecord other;
    // Here the dictionary exists and just the key is missing, which gives eKeyNotFound and leaves
    // the fields alone.
    EXPECT_EQ(other.FromDictionaryRecord(L"OtherKey"), Acad::eKeyNotFound);
    EXPECT_EQ(other.m_nCount, 0);
    acdbHostApplicationServices()->setWorkingDatabase(m_db.get());
}

}  // namespace
