// Hatches: boundary paths of every kind, patterns and gradients read from
// their groups and written back in place, the loops' outlines, transforms
// (an uneven scale too, which turns bulges into elliptical edges), extents,
// and groups that make no hatch.
#include "host/db/dbhatch.h"

#include "dbkinds_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ends just before the path count 91, so each builder adds its paths next; used alone it is a
// hatch without a count. The 10, 20 and 30 here are the elevation point, and the normal is +Z,
// which lets the tests take the loops' 2D points as world X and Y.
AcDbDxfGroups head(const char* pattern, bool solid) {
    return {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
            {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, pattern}, {70, solid ? "1" : "0"}, {71, "0"}};
}

void add(AcDbDxfGroups& g, std::initializer_list<AcDbDxfGroup> more) { g.insert(g.end(), more); }

// A solid fill of a square with a bulged side, and an island.
AcDbDxfGroups polylineHatch() {
    // 92 is a set of bits: 7 = 1 + 2 + 4 is an external polyline path, and 18 = 16 + 2 an
    // outermost one. 72 tells whether each vertex has a bulge group 42, so the first path has them
    // and the second has none. The bulge 1.0 at (10, 0) is a half circle about (10, 5) that
    // reaches (15, 5). The seed point must stay last, because another test takes off its 20 group.
    AcDbDxfGroups g = head("SOLID", true);
    add(g, {{91, "2"}, {92, "7"}, {72, "1"}, {73, "1"}, {93, "4"},
            {10, "0.0"}, {20, "0.0"}, {42, "0.0"}, {10, "10.0"}, {20, "0.0"}, {42, "1.0"},
            {10, "10.0"}, {20, "10.0"}, {42, "0.0"}, {10, "0.0"}, {20, "10.0"}, {42, "0.0"}, {97, "0"},
            {92, "18"}, {72, "0"}, {73, "1"}, {93, "4"},
            {10, "3.0"}, {20, "3.0"}, {10, "5.0"}, {20, "3.0"}, {10, "5.0"}, {20, "5.0"}, {10, "3.0"}, {20, "5.0"},
            {97, "0"}, {75, "0"}, {76, "1"}, {98, "1"}, {10, "1.0"}, {20, "1.0"}});
    return g;
}

// Edges of every kind: a line, a clockwise arc, an elliptical arc and a
// spline, in an older file's layout (no fit data); a dashed pattern.
AcDbDxfGroups edgeHatch() {
    // 92 = 1 lacks the polyline bit, so 93 counts edges here and not vertices. The spline has
    // degree 3, 4 control points and 4 + 3 + 1 = 8 knots. The 97 after it counts source objects,
    // with one 330 handle following. The pattern's offset is 0.125 long at right angles to its 45
    // degrees: 0.125 * 0.7071 = 0.08839. A negative 49 is a gap.
    AcDbDxfGroups g = head("ANSI31", false);
    add(g, {{91, "1"}, {92, "1"}, {93, "4"},
            {72, "1"}, {10, "0.0"}, {20, "0.0"}, {11, "4.0"}, {21, "0.0"},
            // From (4, 0) clockwise about (4, 2) to (4, 4): the angles stored negated.
            {72, "2"}, {10, "4.0"}, {20, "2.0"}, {40, "2.0"}, {50, "90.0"}, {51, "270.0"}, {73, "0"},
            // The upper half of an ellipse from (4, 4) to (0, 4).
            {72, "3"}, {10, "2.0"}, {20, "4.0"}, {11, "2.0"}, {21, "0.0"}, {40, "0.5"}, {50, "0.0"}, {51, "180.0"},
            {73, "1"},
            {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"},
            {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"},
            {10, "0.0"}, {20, "4.0"}, {10, "-1.0"}, {20, "3.0"}, {10, "-1.0"}, {20, "1.0"}, {10, "0.0"}, {20, "0.0"},
            {97, "1"}, {330, "ABC"},
            {75, "1"}, {76, "1"}, {52, "0.0"}, {41, "1.0"}, {77, "0"}, {78, "1"},
            {53, "45.0"}, {43, "0.0"}, {44, "0.0"}, {45, "-0.0883883476483185"}, {46, "0.0883883476483185"},
            {79, "2"}, {49, "0.125"}, {49, "-0.0625"}, {98, "0"}});
    return g;
}

// A gradient over a triangle.
AcDbDxfGroups gradientHatch() {
    // 453 = 2 announces two colors, each with its position 463, an index 63 and an RGB value 421.
    // The angle 460 is in radians, unlike the angles in 50, 51 and 53, which are in degrees.
    AcDbDxfGroups g = head("SOLID", true);
    add(g, {{91, "1"}, {92, "3"}, {72, "0"}, {73, "1"}, {93, "3"},
            {10, "0.0"}, {20, "0.0"}, {10, "6.0"}, {20, "0.0"}, {10, "0.0"}, {20, "6.0"}, {97, "0"},
            {75, "0"}, {76, "1"}, {98, "0"}, {450, "1"}, {451, "0"}, {452, "0"}, {453, "2"}, {460, "0.5"},
            {461, "0.0"}, {462, "1.0"}, {463, "0.0"}, {63, "5"}, {421, "255"}, {463, "1.0"}, {63, "2"},
            {421, "16776960"}, {470, "LINEAR"}});
    return g;
}

// A spline edge with fit data, in a newer file's layout, closed by a line.
AcDbDxfGroups fitSplineHatch() {
    // Here the 97 right after the control points counts fit points: two 11/21 pairs follow, then
    // the start tangent 12/22 and the end tangent 13/23. The path's own count of source objects is
    // the later 97.
    AcDbDxfGroups g = head("SOLID", true);
    add(g, {{91, "1"}, {92, "1"}, {93, "2"},
            {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"},
            {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"},
            {10, "0.0"}, {20, "0.0"}, {10, "1.0"}, {20, "2.0"}, {10, "3.0"}, {20, "2.0"}, {10, "4.0"}, {20, "0.0"},
            {97, "2"}, {11, "0.0"}, {21, "0.0"}, {11, "4.0"}, {21, "0.0"}, {12, "1.0"}, {22, "1.0"}, {13, "1.0"},
            {23, "-1.0"},
            {72, "1"}, {10, "4.0"}, {20, "0.0"}, {11, "0.0"}, {21, "0.0"},
            {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
    return g;
}

// An arc edge across the turn (from 350 to 10 degrees) closed by a line.
AcDbDxfGroups wrappedArcHatch() {
    AcDbDxfGroups g = head("SOLID", true);
    // to_string keeps six decimals, so the line's ends miss the arc's by up to about a millionth.
    // That is far below the 1e-3 that the outline test allows.
    const double c = std::cos(10 * kPi / 180), s = std::sin(10 * kPi / 180);
    add(g, {{91, "1"}, {92, "1"}, {93, "2"},
            {72, "2"}, {10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {50, "350.0"}, {51, "10.0"}, {73, "1"},
            {72, "1"}, {10, std::to_string(c)}, {20, std::to_string(s)}, {11, std::to_string(c)},
            {21, std::to_string(-s)}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
    return g;
}

// Gives the hatch back even when the groups are refused, so that a caller can look at the
// problems; want is the status that the read has to return.
std::unique_ptr<AcDbHatch> readHatch(const AcDbDxfGroups& g, Acad::ErrorStatus want = Acad::eOk,
                                     std::vector<std::string>* problems = nullptr) {
    auto h = std::make_unique<AcDbHatch>();
    AcDbDxfFiler r(nullptr, g, 1021);
    EXPECT_EQ(h->dxfInFields(&r), want);
    if (problems) *problems = r.problems();
    return h;
}

struct Row {
    const char* name;
    AcDbDxfGroups groups;
};

// Shared by the round trip and the transform test, so a row added here is checked in both.
std::vector<Row> rows() {
    return {{"polyline paths with an island", polylineHatch()},
            {"edges of every kind", edgeHatch()},
            {"gradient", gradientHatch()},
            {"spline edge with fit data", fitSplineHatch()}};
}

TEST(DbHatchDxf, GroupsGoBackInTheirPlace) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> problems;
        const auto h = readHatch(r.groups, Acad::eOk, &problems);
        EXPECT_TRUE(problems.empty());
        const AcDbDxfGroups got = kortest::entityGroups(h.get());
        // Reading without problems is not enough: groups that the reader passed over in silence
        // would show up here as a difference.
        kortest::expectSameGroups(got, r.groups);
    }
}

TEST(DbHatchDxf, WhatTheGroupsSay) {
    const auto p = readHatch(polylineHatch());
    EXPECT_TRUE(p->isSolidFill());
    EXPECT_EQ(p->patternName(), L"SOLID");
    EXPECT_EQ(p->hatchStyle(), AcDbHatch::kNormal);
    ASSERT_EQ(p->numLoops(), 2);
    EXPECT_TRUE(p->loopAt(0).isPolyline());
    // The type holds other bits as well, 7 in this loop and 18 in the next, so the bit is masked
    // out before it is compared.
    EXPECT_EQ(p->loopAt(0).type & AcDbHatch::kExternal, AcDbHatch::kExternal);
    ASSERT_EQ(p->loopAt(0).vertices.size(), 4u);
    // A bulge belongs to the side that starts at its vertex: index 1 is the side from (10, 0) to
    // (10, 10).
    EXPECT_EQ(p->loopAt(0).vertices[1].bulge, 1.0);
    EXPECT_EQ(p->loopAt(1).type & AcDbHatch::kOutermost, AcDbHatch::kOutermost);
    ASSERT_EQ(p->seedPoints().size(), 1u);
    EXPECT_TRUE(p->patternLines().empty());

    const auto e = readHatch(edgeHatch());
    EXPECT_FALSE(e->isSolidFill());
    EXPECT_EQ(e->hatchStyle(), AcDbHatch::kOuter);
    const AcDbHatch::Loop& loop = e->loopAt(0);
    ASSERT_EQ(loop.edges.size(), 4u);
    EXPECT_EQ(loop.edges[1].type, AcDbHatch::kCirArc);
    EXPECT_FALSE(loop.edges[1].ccw);
    // The arc's own angles: it starts at -90 degrees and ends at -270.
    EXPECT_NEAR(loop.edges[1].startAngle, -kPi / 2, 1e-15);
    EXPECT_NEAR(loop.edges[1].endAngle, -3 * kPi / 2, 1e-15);
    EXPECT_EQ(loop.edges[2].type, AcDbHatch::kEllArc);
    EXPECT_EQ(loop.edges[2].minorRatio, 0.5);
    EXPECT_EQ(loop.edges[3].type, AcDbHatch::kSpline);
    EXPECT_TRUE(loop.edges[3].spline.isValid());
    ASSERT_EQ(loop.sourceObjects.size(), 1u);
    // Handles are hexadecimal text, so "ABC" is 0xABC.
    EXPECT_EQ(loop.sourceObjects[0], AcDbHandle(0xABC));
    ASSERT_EQ(e->patternLines().size(), 1u);
    const AcDbHatch::PatternLine& line = e->patternLines()[0];
    EXPECT_NEAR(line.angle, kPi / 4, 1e-15);
    EXPECT_EQ(line.offset.y, 0.0883883476483185);
    EXPECT_EQ(line.dashes, (std::vector<double>{0.125, -0.0625}));

    const auto g = readHatch(gradientHatch());
    EXPECT_TRUE(g->isGradient());
    EXPECT_EQ(g->gradientName(), L"LINEAR");
    ASSERT_EQ(g->gradientColors().size(), 2u);
    EXPECT_EQ(g->gradientColors()[0].colorIndex, 5);
    EXPECT_TRUE(g->gradientColors()[0].hasRgb);
    EXPECT_EQ(g->gradientColors()[0].rgb, 255u);
    // Taken over as it is, with no change from degrees to radians.
    EXPECT_EQ(g->gradientAngle(), 0.5);

    const auto f = readHatch(fitSplineHatch());
    const AcDbHatch::Edge& s = f->loopAt(0).edges[0];
    EXPECT_EQ(s.fitPoints.size(), 2u);
    EXPECT_TRUE(s.hasTangents);
    EXPECT_EQ(s.endTangent, AcGeVector2d(1, -1));
    EXPECT_EQ(f->loopAt(0).edges[1].type, AcDbHatch::kLine);
}

// Distance from p to a closed outline.
double toOutline(const std::vector<AcGePoint2d>& o, const AcGePoint2d& p) {
    // The modulo adds the side from the last point back to the first, which the outline does not
    // hold as a repeated point. An empty outline gives 1e300 and so fails any bound.
    double best = 1e300;
    for (size_t i = 0; i < o.size(); ++i)
        best = std::min(best, p.distanceTo(kge::closestPointOnSegment(p, o[i], o[(i + 1) % o.size()])));
    return best;
}

TEST(DbHatchOutline, LoopsRunAlongTheirEdges) {
    struct Probe {
        const char* name;
        AcDbDxfGroups groups;
        int loop;
        // Taken from the edges themselves. For example the spline in edgeHatch is halfway at x =
        // (0 - 3 - 3 + 0) / 8 = -0.75 and y = (4 + 9 + 3 + 0) / 8 = 2, and its ellipse has its top
        // at (2, 5).
        std::vector<AcGePoint2d> on;  // in order along the loop
    };
    const std::vector<Probe> probes = {
        {"the bulge bows out", polylineHatch(), 0, {{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}}},
        {"the island", polylineHatch(), 1, {{3, 3}, {5, 3}, {5, 5}, {3, 5}}},
        {"clockwise arc, ellipse, spline", edgeHatch(), 0,
         {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {2, 5}, {0, 4}, {-0.75, 2}}},
        {"spline to the line", fitSplineHatch(), 0, {{0, 0}, {2, 1.5}, {4, 0}}},
        {"an arc across the turn is the short one", wrappedArcHatch(), 0,
         {{std::cos(kPi / 18), -std::sin(kPi / 18)}, {1, 0}, {std::cos(kPi / 18), std::sin(kPi / 18)}}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const auto h = readHatch(p.groups);
        const std::vector<AcGePoint2d> o = h->loopOutline(p.loop, 1e-4);
        ASSERT_GE(o.size(), 3u);
        // The first point must not come again at the end, since the code that walks the outline
        // closes it with a modulo.
        EXPECT_FALSE(o.front().isEqualTo(o.back()));
        // The search goes on from the last segment found and never back, so an edge that runs the
        // wrong way round fails even if all its points are on the outline. The segment itself is
        // tried again, because two probes may lie on the same one.
        size_t from = 0;
        for (const AcGePoint2d& want : p.on) {
            // The first segment from the last one found that passes the probe.
            size_t found = o.size();
            for (size_t i = from; i < o.size() && found == o.size(); ++i) {
                const AcGePoint2d& a = o[i];
                const AcGePoint2d& b = o[(i + 1) % o.size()];
                // The outline is made of chords within 1e-4 of the curve, so a probe on the curve
                // needs this wider bound.
                if (want.distanceTo(kge::closestPointOnSegment(want, a, b)) < 1e-3) found = i;
            }
            ASSERT_LT(found, o.size()) << want.x << "," << want.y;
            from = found;
        }
    }
}

TEST(DbHatchTransform, TheBoundaryAndThePatternFollow) {
    AcGeMatrix3d uneven;
    uneven.entry[0][0] = 2.0;
    uneven.entry[1][1] = 0.5;
    // The last column is the move, so this matrix also shifts X by 3. Points have to follow the
    // shift, directions and offsets must not.
    uneven.entry[0][3] = 3.0;
    struct Move {
        const char* name;
        AcGeMatrix3d m;
        bool uneven;
    };
    const std::vector<Move> moves = {
        {"move", AcGeMatrix3d::translation({10, -4, 0}), false},
        {"rotate", AcGeMatrix3d::rotation(0.6, AcGeVector3d::kZAxis, {2, 2, 0}), false},
        {"scale", AcGeMatrix3d::scaling(3.0, {1, 0, 0}), false},
        {"mirror", AcGeMatrix3d::mirroring({0, 0, 0}, {1, 2, 0}), false},
        {"uneven scale", uneven, true},
    };
    for (const Row& r : rows()) {
        for (const Move& mv : moves) {
            SCOPED_TRACE(std::string(r.name) + " / " + mv.name);
            const auto before = readHatch(r.groups);
            const auto after = readHatch(r.groups);
            ASSERT_EQ(after->transformBy(mv.m), Acad::eOk);
            ASSERT_EQ(after->numLoops(), before->numLoops());
            for (int i = 0; i < before->numLoops(); ++i) {
                const std::vector<AcGePoint2d> o0 = before->loopOutline(i, 1e-4), o1 = after->loopOutline(i, 1e-4);
                for (const AcGePoint2d& p : o0) {
                    const AcGePoint3d q = mv.m * kdb::to3d(p);
                    // Sampled corners of the old outline are moved and looked for on the new one.
                    // The two outlines may be divided into chords differently, so points are
                    // compared with sides and not with points.
                    EXPECT_LE(toOutline(o1, {q.x, q.y}), 1e-3) << i;
                }
            }
            // A polyline path with bulges becomes an edge path of lines and
            // elliptical arcs under an uneven scale.
            for (int i = 0; i < before->numLoops(); ++i) {
                const AcDbHatch::Loop& l = before->loopAt(i);
                bool bulged = false;
                for (const AcDbHatch::Vertex& v : l.vertices) bulged = bulged || v.bulge != 0.0;
                // Decided loop by loop: under the uneven scale the bulged square turns into edges,
                // while the island in the same hatch and the gradient's triangle have straight
                // sides and stay polylines.
                EXPECT_EQ(after->loopAt(i).isPolyline(), l.isPolyline() && !(bulged && mv.uneven));
                if (bulged && mv.uneven) {
                    std::vector<AcDbHatch::EdgeType> types;
                    for (const AcDbHatch::Edge& e : after->loopAt(i).edges) types.push_back(e.type);
                    // One edge for each vertex, the closing side included. The bulge is at vertex
                    // 1, so the elliptical arc is the second edge.
                    EXPECT_EQ(types, (std::vector<AcDbHatch::EdgeType>{AcDbHatch::kLine, AcDbHatch::kEllArc,
                                                                        AcDbHatch::kLine, AcDbHatch::kLine}));
                }
            }
            // Edges that stay circular stay arcs; others become elliptical.
            for (int i = 0; i < before->numLoops(); ++i)
                for (size_t k = 0; k < before->loopAt(i).edges.size(); ++k)
                    if (before->loopAt(i).edges[k].type == AcDbHatch::kCirArc) {
                        EXPECT_EQ(after->loopAt(i).edges[k].type, mv.uneven ? AcDbHatch::kEllArc : AcDbHatch::kCirArc);
                    }
            ASSERT_EQ(after->patternLines().size(), before->patternLines().size());
            for (size_t k = 0; k < before->patternLines().size(); ++k) {
                const AcDbHatch::PatternLine& a = before->patternLines()[k];
                const AcDbHatch::PatternLine& b = after->patternLines()[k];
                // A direction takes no part in the move, and its new length is the factor for the
                // dashes. Under the uneven scale 45 degrees becomes (1.414, 0.354), an angle of
                // 14.04 degrees with length 1.458, so a dash of 0.125 grows to 0.182.
                const AcGeVector3d d = mv.m * AcGeVector3d(std::cos(a.angle), std::sin(a.angle), 0);
                // Cosine and sine are compared in place of the angle, so that a difference of a
                // full turn does not count.
                EXPECT_NEAR(std::cos(b.angle), d.normal().x, 1e-12);
                EXPECT_NEAR(std::sin(b.angle), d.normal().y, 1e-12);
                const AcGePoint3d base = mv.m * kdb::to3d(a.basePoint);
                EXPECT_LE(b.basePoint.distanceTo({base.x, base.y}), 1e-12);
                const AcGeVector3d off = mv.m * AcGeVector3d(a.offset.x, a.offset.y, 0);
                EXPECT_LE((b.offset - AcGeVector2d(off.x, off.y)).length(), 1e-12);
                // The factor is a length and so is positive: gaps keep their minus sign, in a
                // mirror too.
                for (size_t j = 0; j < a.dashes.size(); ++j) EXPECT_NEAR(b.dashes[j], a.dashes[j] * d.length(), 1e-12);
            }
            for (size_t k = 0; k < before->seedPoints().size(); ++k) {
                const AcGePoint3d s = mv.m * kdb::to3d(before->seedPoints()[k]);
                EXPECT_LE(after->seedPoints()[k].distanceTo({s.x, s.y}), 1e-12);
            }
            // The normal stays +Z even in the mirror, so the reversal has to be taken up by the
            // bulges and the arcs' directions.
            EXPECT_EQ(after->normal(), AcGeVector3d::kZAxis);
        }
    }
    // A move touches the coordinates only: the angles keep their digits.
    const auto h = readHatch(edgeHatch());
    h->transformBy(AcGeMatrix3d::translation({1, 1, 0}));
    const AcDbDxfGroups a = kortest::entityGroups(h.get()), b = edgeHatch();
    // The groups are paired by index below, which needs lists of equal length.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].code == 50 || a[i].code == 51 || a[i].code == 53 || a[i].code == 40 || a[i].code == 49) {
            // The texts are compared and not the values: an angle turned into radians and back
            // could come out with other digits and still be equal within a tolerance.
            EXPECT_EQ(a[i].text, b[i].text) << i;
        }
}

TEST(DbHatchGeometry, ExtentsAreThoseOfTheBoundary) {
    struct Row {
        const char* name;
        AcDbDxfGroups groups;
        AcGePoint3d min, max;
    };
    const std::vector<Row> rows = {
        {"bulge", polylineHatch(), {0, 0, 0}, {15, 10, 0}},
        {"edges", edgeHatch(), {-0.75, 0, 0}, {4, 5, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AcDbExtents ext;
        ASSERT_EQ(readHatch(r.groups)->getGeomExtents(ext), Acad::eOk);
        EXPECT_LE(ext.minPoint().distanceTo(r.min), 1e-4);
        EXPECT_LE(ext.maxPoint().distanceTo(r.max), 1e-4);
    }
}

TEST(DbHatchTransform, APointWithoutItsYIsReportedAndFollowsAsY0) {
    // The seed point at the end lost its 20 group.
    AcDbDxfGroups g = polylineHatch();
    // Makes sure that the group taken off is the seed point's Y, in case the builder gets more
    // groups at its end.
    ASSERT_EQ(g.back().code, 20);
    g.pop_back();
    std::vector<std::string> problems;
    const auto h = readHatch(g, Acad::eOk, &problems);
    EXPECT_EQ(problems.size(), 1u);
    ASSERT_EQ(h->transformBy(AcGeMatrix3d::translation({2, 3, 0})), Acad::eOk);
    ASSERT_EQ(h->seedPoints().size(), 1u);
    // The seed was (1, 1). Without its Y it counts as (1, 0), and the move by (2, 3) takes it to
    // (3, 3).
    EXPECT_EQ(h->seedPoints()[0], AcGePoint2d(3, 3));
}

TEST(DbHatchDxf, GroupsThatMakeNoHatchAreRefused) {
    struct Bad {
        const char* name;
        AcDbDxfGroups groups;
    };
    AcDbDxfGroups noCount = head("SOLID", true);
    AcDbDxfGroups shortPath = polylineHatch();
    // Head has 12 groups, and the first path with its count ends at the 30th, its 97. So the first
    // path is whole, and the second one that 91 = 2 promises has no groups at all.
    shortPath.resize(30);
    AcDbDxfGroups badEdge = edgeHatch();
    for (AcDbDxfGroup& g : badEdge)
        if (g.code == 72 && g.text == "3") g.text = "7";
    AcDbDxfGroups missingRadius = edgeHatch();
    for (size_t i = 0; i < missingRadius.size(); ++i)
        if (missingRadius[i].code == 40 && missingRadius[i].text == "2.0") missingRadius.erase(missingRadius.begin() + static_cast<long>(i));
    const std::vector<Bad> bads = {
        {"no path count", noCount},
        {"a path cut short", shortPath},
        {"an unknown edge type", badEdge},
        {"an arc without its radius", missingRadius},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        std::vector<std::string> problems;
        readHatch(b.groups, Acad::eBadDxfSequence, &problems);
        // Stops the test before problems[0] is read from an empty list.
        ASSERT_FALSE(problems.empty());
        // rfind with position 0 can match only at the start, so this asks for a message that
        // begins with the entity's name.
        EXPECT_EQ(problems[0].rfind("HATCH: ", 0), 0u) << problems[0];
    }
}

}  // namespace
