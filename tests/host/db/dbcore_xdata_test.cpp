// Result buffers, extended data per application, and the rule that entity
// transforms move 1011 world points (and 1012/1013/1041/1042) while 1010
// points stay.
#include "dbcore_testent.h"
#include "host/db/database.h"
#include "host/db/dbents.h"
#include "host/db/resbuf.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The chain and its copy are held to one table of types and kinds. Then the original is released
// first and the copy read afterwards, which shows that the two share no storage.
TEST(DbResbuf, BuildCopyAndFree) {
    const double pt[3] = {1.5, -2.0, 3.0};
    // A plain 0 ends the argument list, so group 0 has to be given as RTDXF0. The -3 node takes no
    // value, so 1001 follows it at once.
    resbuf* rb = acutBuildList(RTDXF0, L"INSERT", 8, L"图层", 10, pt, 40, 2.5, 70, 7, 90, 70000, -3, 1001,
                               L"KORAPP", 1071, 123456, 0);
    ASSERT_NE(rb, nullptr);
    struct Expect { short type; KorRbKind kind; };
    const Expect expect[] = {{RTDXF0, KorRbKind::kString}, {8, KorRbKind::kString}, {10, KorRbKind::kPoint},
                             {40, KorRbKind::kReal},      {70, KorRbKind::kShort}, {90, KorRbKind::kLong},
                             {-3, KorRbKind::kNone},      {1001, KorRbKind::kString}, {1071, KorRbKind::kLong}};
    resbuf* copy = korCopyRb(rb);
    for (resbuf* chain : {rb, copy}) {
        const resbuf* n = chain;
        for (const Expect& e : expect) {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->restype, e.type);
            EXPECT_EQ(korRbKind(n->restype), e.kind);
            n = n->rbnext;
        }
        EXPECT_EQ(n, nullptr);
        EXPECT_STREQ(chain->rbnext->resval.rstring, L"图层");
        EXPECT_DOUBLE_EQ(chain->rbnext->rbnext->resval.rpoint[1], -2.0);
        EXPECT_EQ(chain->rbnext->rbnext->rbnext->rbnext->resval.rint, 7);
        EXPECT_EQ(chain->rbnext->rbnext->rbnext->rbnext->rbnext->resval.rlong, 70000);
    }
    EXPECT_NE(copy->resval.rstring, rb->resval.rstring);  // deep copy
    EXPECT_EQ(acutRelRb(rb), RTNORM);
    EXPECT_STREQ(copy->resval.rstring, L"INSERT");
    acutRelRb(copy);
    EXPECT_EQ(acutBuildList(RTSTR, L"a", 4999, 1, 0), nullptr);  // unknown type
}

// Whether two chains hold the same nodes and values, binary bytes included.
::testing::AssertionResult SameChains(const resbuf* a, const resbuf* b) {
    // The loop goes on while either chain has a node. When one ends first, the check below returns
    // before the step expression could follow a null pointer.
    for (int i = 0; a || b; a = a->rbnext, b = b->rbnext, ++i) {
        if (!a || !b) return ::testing::AssertionFailure() << "lengths differ at node " << i;
        if (a->restype != b->restype) return ::testing::AssertionFailure() << "type at node " << i;
        bool same = true;
        switch (korRbKind(a->restype)) {
        case KorRbKind::kString: same = std::wstring_view(a->resval.rstring) == b->resval.rstring; break;
        case KorRbKind::kBinary:
            // The stored length bounds the comparison, because binary data may hold zero bytes:
            // "00FF7f10" in the test below starts with one, and a C string comparison would stop
            // there.
            same = a->resval.rbinary.clen == b->resval.rbinary.clen &&
                   std::string_view(a->resval.rbinary.buf, a->resval.rbinary.clen) ==
                       std::string_view(b->resval.rbinary.buf, b->resval.rbinary.clen);
            break;
        // The whole value field is compared byte by byte, so reals must agree to the bit, and so
        // must the bytes that a short or long leaves unused.
        default: same = std::memcmp(&a->resval, &b->resval, sizeof a->resval) == 0; break;
        }
        if (!same) return ::testing::AssertionFailure() << "value at node " << i;
    }
    return ::testing::AssertionSuccess();
}

// A chain held in one block is the chain korGroupsToRb makes of the same
// groups, node for node, and reads back to the same groups.
TEST(DbResbuf, BlockChainsAreTheChainsOfTheGroups) {
    // One point is spread over 1011, 1021 and 1031 for x, y and z. The other has 1010 and 1020 but
    // then 1022 instead of 1030, so it comes without a z of its own.
    const AcDbDxfGroups groups = {
        {1001, "KORAPPNAME"},     {1000, "CKorNote"},  {1070, "1"},         {1011, "10.5"},
        {1021, "-2"},             {1031, "0"},         {1040, "1.5707963267948966"},
        {1000, "a text well beyond the short-string buffer of both string types, 多字节文字"},
        {1071, "70000"},          {1005, "1A2F"},      {1004, "00FF7f10"},  {1010, "1"},
        {1020, "2"},              {1022, "9"},         {1000, ""},          {1042, "-0.25"},
    };
    resbuf* heap = korGroupsToRb(groups);
    KorRbBlock block(groups);
    EXPECT_TRUE(SameChains(block.chain(), heap));
    AcDbDxfGroups back;
    ASSERT_EQ(korRbToGroups(block.chain(), back), Acad::eOk);
    AcDbDxfGroups fromHeap;
    ASSERT_EQ(korRbToGroups(heap, fromHeap), Acad::eOk);
    ASSERT_EQ(back.size(), fromHeap.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].code, fromHeap[i].code) << i;
        EXPECT_EQ(back[i].text, fromHeap[i].text) << i;
    }
    // The heap chain belongs to the test and is released here. The block's chain is not handed to
    // acutRelRb, because its nodes live in the block.
    acutRelRb(heap);
    EXPECT_EQ(KorRbBlock(AcDbDxfGroups{}).chain(), nullptr);
}

// Nodes added one by one, far more than the block first holds, keep their
// texts; the chain stays whole when the block is moved.
TEST(DbResbuf, BlockBuiltNodeByNode) {
    KorRbBlock block;
    for (int i = 0; i < 300; ++i) {
        resbuf* rb = block.add(i % 2 ? 1000 : 1071);
        // The text comes from a temporary that is gone after the statement, so setString has to
        // keep its own copy for the check at the end to hold.
        if (i % 2)
            block.setString(rb, (L"piece " + std::to_wstring(i)).c_str());
        else
            rb->resval.rlong = i;
    }
    block.chain();
    KorRbBlock moved = std::move(block);
    int i = 0;
    for (const resbuf* rb = moved.chain(); rb; rb = rb->rbnext, ++i) {
        if (i % 2)
            EXPECT_EQ(std::wstring(rb->resval.rstring), L"piece " + std::to_wstring(i));
        else
            EXPECT_EQ(rb->resval.rlong, i);
    }
    // Without this count a chain cut short by the move would pass, since the loop checks just the
    // nodes it meets.
    EXPECT_EQ(i, 300);
}

// Gives these tests their own suite name. They need the fixture's database to be the working one,
// because acdbRegApp takes no database argument.
class DbXData : public KorTestBoxDatabase {};

TEST_F(DbXData, RequiresRegisteredApplicationAndReplacesPerApplication) {
    AcDbObjectPointer<KorTestBox> b(box, AcDb::kForWrite);
    resbuf* xd = acutBuildList(1001, L"KORAPP", 1000, L"v1", 0);
    // The refused chain still belongs to the test, which registers the name and then passes the
    // same chain again.
    EXPECT_EQ(b->setXData(xd), Acad::eRegappIdNotFound);
    EXPECT_EQ(acdbRegApp(L"KORAPP"), RTNORM);
    EXPECT_EQ(acdbRegApp(L"KORAPP"), RTNORM);
    EXPECT_EQ(acdbRegApp(L"bad|name"), RTERROR);
    EXPECT_EQ(acdbRegApp(L"OTHER"), RTNORM);
    EXPECT_EQ(b->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    xd = acutBuildList(1001, L"OTHER", 1070, 5, 0);
    EXPECT_EQ(b->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    xd = acutBuildList(1001, L"korapp", 1000, L"v2", 1040, 0.1, 0);  // replaces, names compare case-insensitively
    EXPECT_EQ(b->setXData(xd), Acad::eOk);
    acutRelRb(xd);

    // The returned chain is the test's to release. It must hold exactly three nodes, the name,
    // "v2" and 0.1, with nothing left of "v1".
    resbuf* mine = b->xData(L"KORAPP");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->restype, 1001);
    ASSERT_NE(mine->rbnext, nullptr);
    EXPECT_STREQ(mine->rbnext->resval.rstring, L"v2");
    ASSERT_NE(mine->rbnext->rbnext, nullptr);
    EXPECT_EQ(mine->rbnext->rbnext->resval.rreal, 0.1);
    EXPECT_EQ(mine->rbnext->rbnext->rbnext, nullptr);
    acutRelRb(mine);

    xd = acutBuildList(1001, L"OTHER", 0);  // an application alone removes its data
    EXPECT_EQ(b->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    EXPECT_EQ(b->xData(L"OTHER"), nullptr);
    resbuf* all = b->xData();
    ASSERT_NE(all, nullptr);
    // This comparison is case-sensitive, so the spelling read back is "KORAPP" even though the
    // data was last set under "korapp".
    EXPECT_STREQ(all->resval.rstring, L"KORAPP");
    acutRelRb(all);

    // A copy keeps the data verbatim.
    std::unique_ptr<AcDbObject> copy(b->clone());
    resbuf* copied = copy->xData(L"KORAPP");
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->rbnext->resval.rstring, L"v2");
    acutRelRb(copied);
}

// The order matters: the data is set while there is no working database to check the name against,
// so setXData accepts it, and the later append to model space has to register the name.
TEST_F(DbXData, ApplicationsOfAnAppendedEntityAreRegistered) {
    // Data set outside any database names an application the drawing lacks.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
    resbuf* xd = acutBuildList(1001, L"KOR_NEW", 1000, L"x", 0);
    ASSERT_EQ(line->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    EXPECT_TRUE(db->findRecord(KorTableKind::kRegApp, L"KOR_NEW").isNull());
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        line->close();
    }
    EXPECT_FALSE(db->findRecord(KorTableKind::kRegApp, L"KOR_NEW").isNull());
    EXPECT_EQ(db->openObjectCount(), 0);
}

// The expected values start from 1011 at (1,0,0), 1012 at (0,2,0), 1013 at (1,0,0) and 2.0 in 1041
// and 1042. A 1011 moves as a point, a 1012 turns and scales but ignores translation, and a 1013
// turns but keeps its length.
struct TransformCase {
    const char* name;
    AcGeMatrix3d m;
    AcGePoint3d world;      // 1011 after
    AcGeVector3d disp;      // 1012 after
    AcGeVector3d dir;       // 1013 after
    double scale;           // factor on 1041 / 1042
};

TEST_F(DbXData, WorldPointsFollowTransforms) {
    acdbRegApp(L"KORAPP");
    const double local[3] = {3.0, 4.0, 0.0};
    const double world[3] = {1.0, 0.0, 0.0};
    const double disp[3] = {0.0, 2.0, 0.0};
    const double dir[3] = {1.0, 0.0, 0.0};
    const double pi = kge::kPi;
    // Scaling by 3 about (1,1) takes the point (1,0) to (1, 1 + 3 * (0 - 1)) = (1,-2), the
    // displacement (0,2) to (0,6) and the reals from 2 to 6, while the direction stays (1,0).
    const std::vector<TransformCase> cases = {
        {"move", AcGeMatrix3d::translation({10, 5, 0}), {11, 5, 0}, {0, 2, 0}, {1, 0, 0}, 1.0},
        {"rotate 90 about origin", AcGeMatrix3d::rotation(pi / 2, AcGeVector3d::kZAxis), {0, 1, 0}, {-2, 0, 0},
         {0, 1, 0}, 1.0},
        {"scale 3 about (1,1)", AcGeMatrix3d::scaling(3.0, {1, 1, 0}), {1, -2, 0}, {0, 6, 0}, {1, 0, 0}, 3.0},
        {"mirror in the Y axis", AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), {-1, 0, 0},
         {0, 2, 0}, {-1, 0, 0}, 1.0},
    };
    // Every entity class applies the rule once, whatever else it transforms
    // (a reference also moves its attributes).
    std::vector<AcDbObjectId> targets = {box};
    {
        AcDbObjectPointer<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
        ms->appendAcDbEntity(id, line);
        line->close();
        targets.push_back(id);
        auto* text = new AcDbText({0, 0, 0}, L"T", AcDbObjectId::kNull, 1.0, 0.0);
        ms->appendAcDbEntity(id, text);
        text->close();
        targets.push_back(id);
        // The reference names no block; it is here for its attribute, which a transform also has
        // to reach. If the rule were applied twice on the way, the move would take 1011 to (21,10)
        // instead of (11,5).
        auto* ref = new AcDbBlockReference({0, 0, 0}, AcDbObjectId::kNull);
        ms->appendAcDbEntity(id, ref);
        auto* attr = new AcDbAttribute({0, 0, 0}, L"v", L"TAG");
        ref->appendAttribute(attr);
        attr->close();
        ref->close();
        targets.push_back(id);
    }
    // Four targets run through four cases. The geometry keeps the transforms of earlier cases, but
    // the data is set afresh in each pass, so the expected values do not depend on the order.
    for (const AcDbObjectId& target : targets) {
        for (const TransformCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << korWideToUtf8(target.objectClass()->name()));
            AcDbObjectPointer<AcDbEntity> b(target, AcDb::kForWrite);
            resbuf* xd = acutBuildList(1001, L"KORAPP", 1010, local, 1011, world, 1012, disp, 1013, dir, 1040, 2.0,
                                       1041, 2.0, 1042, 2.0, 0);
            ASSERT_EQ(b->setXData(xd), Acad::eOk);
            acutRelRb(xd);
            ASSERT_EQ(b->transformBy(c.m), Acad::eOk);
            resbuf* r = b->xData(L"KORAPP");
            const resbuf* n = r->rbnext;
            ASSERT_EQ(n->restype, 1010);
            // Compared exactly, because a 1010 must stay untouched. The moved points get a
            // tolerance, as a rotation by pi / 2 leaves rounding errors.
            EXPECT_EQ(n->resval.rpoint[0], 3.0);
            EXPECT_EQ(n->resval.rpoint[1], 4.0);
            n = n->rbnext;
            EXPECT_TRUE(AcGePoint3d(n->resval.rpoint[0], n->resval.rpoint[1], n->resval.rpoint[2]).isEqualTo(c.world));
            n = n->rbnext;
            EXPECT_TRUE(AcGeVector3d(n->resval.rpoint[0], n->resval.rpoint[1], n->resval.rpoint[2]).isEqualTo(c.disp));
            n = n->rbnext;
            EXPECT_TRUE(AcGeVector3d(n->resval.rpoint[0], n->resval.rpoint[1], n->resval.rpoint[2]).isEqualTo(c.dir));
            n = n->rbnext;
            EXPECT_EQ(n->resval.rreal, 2.0);  // 1040 stays
            EXPECT_NEAR(n->rbnext->resval.rreal, 2.0 * c.scale, 1e-12);
            EXPECT_NEAR(n->rbnext->rbnext->resval.rreal, 2.0 * c.scale, 1e-12);
            acutRelRb(r);
        }
    }
}

TEST(DbFiler, RealsReadBackExactlyAndTextRoundTrips) {
    AcDbDxfFiler w(nullptr, 1021);
    const double values[] = {0.1, 1.0 / 3.0, -0.0, 1e-300, 123456789.125, 2.5e20, 1.0};
    for (double v : values) w.writeReal(40, v);
    w.writeString(1, L"楼层\nB1");
    w.writeInt(90, -2147483648LL);
    // The groups come out in the order written: the seven reals at 0 to 6, the text at 7 and the
    // integer at 8.
    const AcDbDxfGroups g = w.takeGroups();
    for (size_t i = 0; i < std::size(values); ++i) {
        double back = 7.0;
        ASSERT_TRUE(AcDbDxfFiler::parseReal(g[i], back)) << g[i].text;
        EXPECT_EQ(back, values[i]);
    }
    EXPECT_EQ(g[6].text, "1.0");
    EXPECT_EQ(g[7].text.find('\n'), std::string::npos);
    // A DXF group's text takes a single line, so the line feed is written as ^J, and toWide turns
    // it back.
    EXPECT_EQ(g[7].text, "楼层^JB1");
    EXPECT_EQ(AcDbDxfFiler::toWide(g[7]), L"楼层\nB1");
    std::int64_t iv = 0;
    EXPECT_TRUE(AcDbDxfFiler::parseInt(g[8], iv));
    EXPECT_EQ(iv, -2147483648LL);
    EXPECT_TRUE(AcDbDxfFiler::parseInt({70, "  12 "}, iv));
    EXPECT_EQ(iv, 12);
    double dv = 0.0;
    EXPECT_FALSE(AcDbDxfFiler::parseReal({40, "1.5abc"}, dv));
    EXPECT_FALSE(AcDbDxfFiler::parseInt({70, ""}, iv));
    // The literal is split because "\xFFb" would be read as one hex escape. The byte FF cannot
    // occur in UTF-8 and becomes U+FFFD, while the letters around it survive.
    EXPECT_EQ(korUtf8ToWide("a\xFF" "b"), L"a\uFFFDb");
}

// Reals read to exactly the double from_chars gives, whether they take the
// short decimal route or not: around the 53-bit mantissa limit, at 19 and 22
// digits, with signs, blanks, exponents and malformed forms.
TEST(DbDxfFiler, RealsReadAsFromChars) {
    const char* texts[] = {"0", "-0", "-0.0", "+2.5", " 6000.125 ", "0.41421356237309503", "9007199254740992",
                           "9007199254740993", "900719925474099.3", "0.9007199254740993", "1234567890123456789",
                           "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
                           "1e5", "-1.5E-3", "123.", ".5", "-", "1.2.3", "12a", "1 2", "inf", "nan",
                           "0.1", "0.3", "2.675", "1.7976931348623157e308", "4.9e-324", "-4700.333333333333"};
    for (const char* text : texts) {
        std::string_view s(text);
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        // from_chars takes neither leading blanks nor a plus sign, so both are stripped for the
        // expected value; parseReal gets the text as it stands.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        double expected = 0.0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), expected);
        // from_chars stops at the first character it cannot use, so "1.2.3" and "12a" are invalid
        // because of what is left over. It also reads "inf" and "nan", which the finiteness check
        // turns into refusals.
        const bool valid = !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(expected);
        double got = 7.0;
        ASSERT_EQ(AcDbDxfFiler::parseReal({40, text}, got), valid) << text;
        if (!valid) {
            EXPECT_EQ(got, 7.0) << text;
            continue;
        }
        EXPECT_EQ(got, expected) << text;
        // -0.0 == 0.0 holds, so the sign of "-0" needs a check of its own.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
    }
    // Shortest forms of many doubles read back to themselves.
    std::uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps 53 bits; less 2^52, that is a signed integer a double holds exactly.
        // Dividing by a power of two up to 2^39 is exact as well and gives long decimal fractions.
        const double v = static_cast<double>(static_cast<std::int64_t>(bits >> 11) - (1ll << 52)) /
                         static_cast<double>(1ull << (bits % 40));
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        ASSERT_EQ(r.ec, std::errc());
        double back = 0.0;
        // to_chars writes no terminating zero, so the string is built from the range up to r.ptr.
        ASSERT_TRUE(AcDbDxfFiler::parseReal({10, std::string(buf, r.ptr)}, back)) << std::string(buf, r.ptr);
        EXPECT_EQ(back, v) << std::string(buf, r.ptr);
    }
}

}  // namespace
