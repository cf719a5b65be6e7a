// Solids, traces, 3D faces and wipeouts: read from their groups (also from
// R12 input without subclass markers), written back in place, transformed
// and measured.
#include "host/db/dbfill.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads one entity without a database. The status is checked with EXPECT because ASSERT needs a
// function that returns void; after a failure the entity still comes back, as far as it was read.
// Problems are copied out only when the caller asks for them, since the filer ends with this call.
template <class T>
std::unique_ptr<T> read(const AcDbDxfGroups& g, int version = 1021, std::vector<std::string>* problems = nullptr) {
    auto e = std::make_unique<T>();
    AcDbDxfFiler r(nullptr, g, version);
    EXPECT_EQ(e->dxfInFields(&r), Acad::eOk);
    if (problems) *problems = r.problems();
    return e;
}

// A solid as a drawing's dimension arrow has it.
AcDbDxfGroups solidGroups() {
    // The third and fourth corners are equal, which makes the solid a triangle. The order matters
    // to the transform test: it inserts groups just ahead of the AcDbTrace marker, at index 4, and
    // appends a normal at the end, where it falls under that marker.
    return {{100, "AcDbEntity"}, {8, "Layer1"}, {62, "0"}, {440, "16777216"}, {100, "AcDbTrace"},
            {10, "321.8579195769461"}, {20, "22.54434212695395"}, {30, "0.0"},
            {11, "322.2745862436127"}, {21, "21.82265429046694"}, {31, "0.0"},
            {12, "319.9011894008183"}, {22, "20.93349820871042"}, {32, "0.0"},
            {13, "319.9011894008183"}, {23, "20.93349820871042"}, {33, "0.0"}};
}

AcDbDxfGroups faceGroups() {
    // 70 is a set of bits, one for each edge: 5 = 1 + 4 hides edges 0 and 2.
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbFace"},
            {10, "75.03941785395628"}, {20, "8.050392382225936"}, {30, "0.0"},
            {11, "80.72104157018495"}, {21, "8.050392382225936"}, {31, "0.0"},
            {12, "82.19042709020433"}, {22, "1.492335632750851"}, {32, "0.0"},
            {13, "76.60676242596796"}, {23, "1.492335632750852"}, {33, "0.0"}, {70, "5"}};
}

AcDbDxfGroups wipeoutGroups() {
    // 10 is the picture's corner, 11 and 12 its sides, and the 14/24 pairs clip it in picture
    // units with the zero point in the middle and Y downwards. So (-0.5, 0.5) is the corner
    // itself. The fifth pair repeats the first to close the outline.
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWipeout"}, {90, "0"},
            {10, "271.9211288808192"}, {20, "3.988123351850958"}, {30, "0.0"},
            {11, "31.70774292607268"}, {21, "0.0"}, {31, "0.0"},
            {12, "0.0"}, {22, "31.70774292607268"}, {32, "0.0"},
            {13, "1.0"}, {23, "1.0"}, {340, "0"}, {70, "7"}, {280, "1"}, {281, "50"}, {282, "50"}, {283, "0"},
            {360, "0"}, {71, "2"}, {91, "5"},
            {14, "-0.5"}, {24, "0.5"}, {14, "0.3260511008800897"}, {24, "0.492063502336059"},
            {14, "0.2505944934505404"}, {24, "-0.2103174594890266"}, {14, "-0.4761715663751503"}, {24, "-0.5"},
            {14, "-0.5"}, {24, "0.5"}};
}

TEST(DbFillDxf, GroupsGoBackInTheirPlace) {
    // R12: no markers, the common groups anywhere.
    const AcDbDxfGroups r12 = {{8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {62, "3"},
                               {12, "0"}, {22, "1"}, {13, "2"}, {23, "1"}};
    // The color 62, which stood between the corners, moves up to the common groups, and both
    // markers are added.
    const AcDbDxfGroups r12Out = {{100, "AcDbEntity"}, {8, "WALLS"}, {62, "3"}, {100, "AcDbTrace"}, {10, "0"},
                                  {20, "0"}, {11, "2"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "2"}, {23, "1"}};
    // There is no fourth corner here, and none may be made up on the way out: the expected groups
    // go from 32 straight to 70.
    const AcDbDxfGroups r12Face = {{8, "0"}, {10, "0"}, {20, "0"}, {30, "1"}, {11, "2"}, {21, "0"}, {31, "1"},
                                   {12, "2"}, {22, "2"}, {32, "1"}, {70, "1"}};
    const AcDbDxfGroups r12FaceOut = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbFace"}, {10, "0"}, {20, "0"},
                                      {30, "1"}, {11, "2"}, {21, "0"}, {31, "1"}, {12, "2"}, {22, "2"},
                                      {32, "1"}, {70, "1"}};
    struct Row {
        const char* name;
        std::function<std::unique_ptr<AcDbEntity>(const AcDbDxfGroups&, int)> read;
        // An empty out means that the entity has to give back exactly the groups in in.
        AcDbDxfGroups in, out;
        int version;
    };
    // These wrappers give the three kinds one signature with the base class as the result, so that
    // a single table can hold them.
    auto solid = [](const AcDbDxfGroups& g, int v) -> std::unique_ptr<AcDbEntity> { return read<AcDbSolid>(g, v); };
    auto face = [](const AcDbDxfGroups& g, int v) -> std::unique_ptr<AcDbEntity> { return read<AcDbFace>(g, v); };
    auto wipeout = [](const AcDbDxfGroups& g, int v) -> std::unique_ptr<AcDbEntity> { return read<AcDbWipeout>(g, v); };
    const std::vector<Row> rows = {
        {"a solid", solid, solidGroups(), {}, 1018},
        {"an R12 solid gets its marker", solid, r12, r12Out, 1009},
        {"a 3D face", face, faceGroups(), {}, 1018},
        {"an R12 3D face with three corners", face, r12Face, r12FaceOut, 1009},
        {"a wipeout", wipeout, wipeoutGroups(), {}, 1018},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto e = r.read(r.in, r.version);
        kortest::expectSameGroups(kortest::entityGroups(e.get()), r.out.empty() ? r.in : r.out);
    }
    // The layer stands before the corners and the color among them; without markers both still
    // have to reach the entity's common properties.
    const auto r = read<AcDbSolid>(r12, 1009);
    EXPECT_STREQ(r->layer(), L"WALLS");
    EXPECT_EQ(r->colorIndex(), 3);
}

TEST(DbFillGeometry, CornersBoundaryAndExtents) {
    const auto s = read<AcDbSolid>(solidGroups());
    AcGePoint3d p;
    // Corners count from 0, so index 1 is the 11/21/31 point and 3 is the last valid index.
    ASSERT_EQ(s->getPointAt(1, p), Acad::eOk);
    EXPECT_EQ(p, AcGePoint3d(322.2745862436127, 21.82265429046694, 0));
    EXPECT_EQ(s->getPointAt(4, p), Acad::eInvalidIndex);
    const auto f = read<AcDbFace>(faceGroups());
    bool visible = true;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f->isEdgeVisibleAt(i, visible), Acad::eOk);
        EXPECT_EQ(visible, i == 1 || i == 3) << i;  // 70 = 5: edges 0 and 2 hidden
    }
    // Three corners: the fourth is the third.
    const auto three = read<AcDbFace>({{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbFace"}, {10, "0"}, {20, "0"},
                                       {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}});
    three->getVertexAt(3, p);
    EXPECT_EQ(p, AcGePoint3d(1, 1, 0));
    // The wipeout's boundary in the world: the proxy picture's corners.
    const auto w = read<AcDbWipeout>(wipeoutGroups());
    // Five clip points give four corners, as the repeated one is dropped. The second shows the
    // mapping: x is 271.921 + (0.32605 + 0.5) * 31.7077 = 298.113, and y is 3.988 + (0.5 -
    // 0.49206) * 31.7077 = 4.240.
    const std::vector<AcGePoint3d> b = w->boundary();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_LE(b[0].distanceTo({271.9211288808192, 3.988123351850958, 0}), 1e-9);
    EXPECT_LE(b[1].distanceTo({298.1133, 4.2398, 0}), 1e-3);
    AcDbExtents ext;
    ASSERT_EQ(w->getGeomExtents(ext), Acad::eOk);
    // The least x comes from the clip points at -0.5, on the picture's left side. The greatest y
    // comes from the fourth point, whose -0.5 is the picture's top because Y runs downwards there.
    EXPECT_NEAR(ext.minPoint().x, 271.9211288808192, 1e-9);
    EXPECT_NEAR(ext.maxPoint().y, 3.988123351850958 + 31.70774292607268, 1e-9);
    // A rectangular clip by two corners.
    AcDbDxfGroups rect = wipeoutGroups();
    rect.resize(23);
    rect.push_back({71, "1"});
    rect.push_back({91, "2"});
    rect.insert(rect.end(), {{14, "-0.5"}, {24, "-0.5"}, {14, "0.5"}, {24, "0.5"}});
    EXPECT_EQ(read<AcDbWipeout>(rect)->boundary().size(), 4u);
    // Missing corners are reported.
    std::vector<std::string> problems;
    // Only the first corner is given. The read still has to return eOk, as the helper checks, and
    // what is missing shows in the problems alone.
    read<AcDbSolid>({{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbTrace"}, {10, "0"}, {20, "0"}}, 1021, &problems);
    EXPECT_EQ(problems.size(), 2u);
}

TEST(DbFillTransform, CornersFollowEveryTransform) {
    AcGeMatrix3d uneven;
    // The matrix starts as the identity, so only X and Y are scaled and Z stays as it is.
    uneven.entry[0][0] = 2.0;
    uneven.entry[1][1] = 0.5;
    const std::vector<std::pair<const char*, AcGeMatrix3d>> moves = {
        {"move", AcGeMatrix3d::translation({5, -2, 0})},
        {"rotate", AcGeMatrix3d::rotation(kPi / 3, AcGeVector3d::kZAxis, {300, 10, 0})},
        {"scale", AcGeMatrix3d::scaling(0.5, {300, 10, 0})},
        {"uneven scale", uneven},
        {"mirror", AcGeMatrix3d::mirroring({0, 0, 0}, {1, 1, 0})},
        {"copy turned out of the plane", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis)},
    };
    // A solid about -Z: its corners are in its own coordinate system.
    AcDbDxfGroups flipped = solidGroups();
    // About -Z the entity's X axis is the world's -X, so a stored corner (x, y) lies at (-x, y) in
    // the world. A transform that worked on the stored numbers directly would pass with the plain
    // solid and fail with this one.
    flipped.insert(flipped.end(), {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}});
    for (const auto& [name, m] : moves) {
        SCOPED_TRACE(name);
        for (const AcDbDxfGroups& g : {solidGroups(), flipped}) {
            const auto before = read<AcDbSolid>(g), after = read<AcDbSolid>(g);
            // The transform runs on a clone, so this also shows that a clone carries its corners
            // along. The clone belongs to the caller, hence the unique_ptr.
            std::unique_ptr<AcDbSolid> copy(static_cast<AcDbSolid*>(after->clone()));
            ASSERT_EQ(copy->transformBy(m), Acad::eOk);
            for (int i = 0; i < 4; ++i) {
                AcGePoint3d a, b;
                before->getPointAt(i, a);
                copy->getPointAt(i, b);
                // Both corners are world points, which is why one comparison serves for either
                // normal and for the turn out of the plane as well.
                EXPECT_LE(b.distanceTo(m * a), 1e-9) << i;
            }
            // The file's groups hold the new corners (read back the same).
            const auto back = read<AcDbSolid>(kortest::entityGroups(copy.get()));
            AcGePoint3d a, b;
            back->getPointAt(2, a);
            copy->getPointAt(2, b);
            EXPECT_EQ(a, b);
        }
        const auto face = read<AcDbFace>(faceGroups());
        const auto faceBefore = read<AcDbFace>(faceGroups());
        ASSERT_EQ(face->transformBy(m), Acad::eOk);
        for (int i = 0; i < 4; ++i) {
            AcGePoint3d a, b;
            faceBefore->getVertexAt(i, a);
            face->getVertexAt(i, b);
            EXPECT_LE(b.distanceTo(m * a), 1e-9) << i;
        }
        // The bits go by corner number, and the loop above shows that the corners keep their order
        // even in a mirror, so the flags must not change.
        EXPECT_EQ(face->invisibleEdgeFlags(), 5);
        const auto wipe = read<AcDbWipeout>(wipeoutGroups());
        const auto wipeBefore = read<AcDbWipeout>(wipeoutGroups());
        ASSERT_EQ(wipe->transformBy(m), Acad::eOk);
        const std::vector<AcGePoint3d> b0 = wipeBefore->boundary(), b1 = wipe->boundary();
        // The corners are compared by index, so the two boundaries need the same length first; the
        // same order is demanded as well.
        ASSERT_EQ(b0.size(), b1.size());
        for (size_t i = 0; i < b0.size(); ++i) EXPECT_LE(b1[i].distanceTo(m * b0[i]), 1e-9) << i;
    }
    // The picture some files carry for programs that do not know the kind
    // would show it where it was: a transform drops it.
    AcDbDxfGroups pictured = solidGroups();
    // Index 4 is the place just before the AcDbTrace marker, so the picture sits among the common
    // groups.
    pictured.insert(pictured.begin() + 4, {{92, "16"}, {310, "0C0000000A000000FFFFFFFF00000000"}});
    const auto p = read<AcDbSolid>(pictured);
    auto has310 = [](const AcDbDxfGroups& g) {
        // 92 is the length that goes with the data in 310, so it has to disappear together with
        // it.
        return std::any_of(g.begin(), g.end(), [](const AcDbDxfGroup& x) { return x.code == 310 || x.code == 92; });
    };
    EXPECT_TRUE(has310(kortest::entityGroups(p.get())));
    p->transformBy(AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis));
    EXPECT_FALSE(has310(kortest::entityGroups(p.get())));
    // A move rewrites the corners only; everything else stays as it was.
    const auto s = read<AcDbSolid>(solidGroups());
    // A move by nothing still goes through the transform, but leaves the values equal, so the
    // whole list can be compared with the input.
    s->transformBy(AcGeMatrix3d::translation({0, 0, 0}));
    kortest::expectSameGroups(kortest::entityGroups(s.get()), solidGroups());
}

}  // namespace
