// The cable routes of a combination: straight, one corner and two corners
// where the ports allow it, round a body or a cable in the way, a crossing
// only where going round would cost four corners, and never a piece inside
// a body or along another cable.
#include "kor02/tools/comboroute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kClearance = 200.0;

struct RouteCase {
    const char* name;
    ComboPortEnd from, to;
    std::vector<ComboBox> bodies;
    std::vector<ComboSegment> cables;
    int corners;  // -1: at least two (a way round)
    int crossings;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

// The devices the ports stand on: a box left of the first port and one
// right of the second, as the two ports' own bodies.
const ComboBox kLeftDevice{-600, -200, 0, 200}, kRightDevice{3000, -200, 3600, 200};

const RouteCase kCases[] = {
    {"facing on one line", {{0, 0}, 1}, {{3000, 0}, 3}, {kLeftDevice, kRightDevice}, {}, 0, 0},
    {"a quarter turn apart", {{0, 0}, 4}, {{-2000, 3000}, 1}, {}, {}, 1, 0},
    {"facing a row apart", {{0, 0}, 1}, {{3000, 2000}, 3}, {kLeftDevice, {3000, 1800, 3600, 2200}}, {}, 2, 0},
    {"a body between", {{0, 0}, 1}, {{3000, 0}, 3}, {kLeftDevice, kRightDevice, {1200, -300, 1800, 300}}, {}, -1, 0},
    {"a cable along the line",
     {{0, 0}, 1},
     {{3000, 0}, 3},
     {kLeftDevice, kRightDevice},
     {{{800, 0}, {2200, 0}}},
     -1,
     0},
    {"a long cable across",
     {{0, 0}, 1},
     {{3000, 0}, 3},
     {kLeftDevice, kRightDevice},
     {{{1500, -90000}, {1500, 90000}}},
     0,
     1},
    {"a cable across one row",
     {{0, 0}, 1},
     {{3000, 2000}, 3},
     {kLeftDevice, {3000, 1800, 3600, 2200}},
     {{{2500, 1500}, {2500, 2500}}},
     2,
     0},
    {"both facing the same way", {{0, 0}, 4}, {{2000, 0}, 4}, {{-300, -400, 300, 0}, {1700, -400, 2300, 0}}, {}, 2, 0},
    {"the far port behind the first",
     {{0, 0}, 1},
     {{-3000, 0}, 1},
     {kLeftDevice, {-3600, -200, -3000, 200}},
     {},
     -1,
     0},
};

class ComboRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ComboRouteTest, RoutesPortToPort) {
    const RouteCase& c = GetParam();
    const ComboRoute route = RouteComboCable(c.from, c.to, c.bodies, c.cables, kClearance);
    ASSERT_TRUE(route.found);
    ASSERT_GE(route.points.size(), 2u);
    EXPECT_TRUE(route.points.front() == c.from.at && route.points.back() == c.to.at);
    if (c.corners >= 0)
        EXPECT_EQ(route.corners, c.corners);
    else
        EXPECT_GE(route.corners, 2);
    EXPECT_EQ(route.corners, static_cast<int>(route.points.size()) - 2);
    EXPECT_EQ(route.crossings, c.crossings);

    // Out of the first port and into the second straight from their sides.
    const AcGeVector2d first = route.points[1] - route.points[0];
    const AcGeVector2d last = route.points[route.points.size() - 2] - route.points.back();
    const AcGeVector2d outFirst = ComboSideStep(c.from.side), outLast = ComboSideStep(c.to.side);
    EXPECT_GT(first.x * outFirst.x + first.y * outFirst.y, 0.0);
    EXPECT_GT(last.x * outLast.x + last.y * outLast.y, 0.0);
    for (const ComboSegment& s : ComboSegments(route.points)) {
        EXPECT_TRUE(std::fabs(s.a.x - s.b.x) < 1e-9 || std::fabs(s.a.y - s.b.y) < 1e-9);
        for (const ComboBox& b : c.bodies) EXPECT_FALSE(b.cutBy(s.a, s.b));
        for (const ComboSegment& t : c.cables) {
            const bool level = std::fabs(s.a.y - s.b.y) < 1e-9 && std::fabs(t.a.y - t.b.y) < 1e-9 &&
                               std::fabs(s.a.y - t.a.y) < kClearance &&
                               std::max(std::min(s.a.x, s.b.x), std::min(t.a.x, t.b.x)) <
                                   std::min(std::max(s.a.x, s.b.x), std::max(t.a.x, t.b.x));
            EXPECT_FALSE(level) << "along the cable";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComboRouteTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(ComboRoute, RefusesPortsWithoutASide) {
    EXPECT_FALSE(RouteComboCable({{0, 0}, 0}, {{1000, 0}, 3}, {}, {}, kClearance).found);
    EXPECT_FALSE(RouteComboCable({{0, 0}, 1}, {{1000, 0}, 3}, {}, {}, 0.0).found);
    // A port whose way out runs into another body.
    EXPECT_FALSE(RouteComboCable({{0, 0}, 1}, {{3000, 0}, 3}, {{50, -100, 400, 100}}, {}, kClearance).found);
}

}  // namespace
