// Cable routes of a combination, found on the grid of lines that run a
// clearance off every body and every cable and half-way between them: a
// shortest-path search whose steps cost their length, each corner far more
// than any length and each crossing more than two corners.
#include "kor02/tools/comboroute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

// Absolute slack in drawing units where lengths and positions are compared; runsAlong scales it by
// the piece lengths, so there it bounds the sine of an angle.
constexpr double kEps = 1e-6;
// The prices rank routes only while path lengths stay far below half a million: two corners
// (2,000,000) are then taken to avoid one crossing (2,500,000), but three corners (3,000,000) are
// not.
constexpr double kCornerCost = 1e6;
constexpr double kCrossingCost = 2.5e6;

// Zero for parallel vectors; divided by the length of u it is the signed distance of v's tip from
// the line along u.
double cross(const AcGeVector2d& u, const AcGeVector2d& v) { return u.x * v.y - u.y * v.x; }
double dot(const AcGeVector2d& u, const AcGeVector2d& v) { return u.x * v.x + u.y * v.y; }

// True when the two pieces run the same way less than gap apart over a
// stretch longer than a point.
bool runsAlong(const ComboSegment& s, const ComboSegment& t, double gap) {
    const AcGeVector2d u = s.b - s.a, v = t.b - t.a;
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    if (lu < kEps || lv < kEps) return false;
    // Opposite directions also pass here, since only the angle between the two lines matters.
    if (std::fabs(cross(u, v)) > kEps * lu * lv) return false;
    const AcGeVector2d unit(u.x / lu, u.y / lu);
    // A distance of exactly gap is allowed, because the grid lines are laid one clearance off the
    // cables.
    if (std::fabs(cross(unit, t.a - s.a)) >= gap) return false;
    const double t0 = dot(unit, t.a - s.a), t1 = dot(unit, t.b - s.a);
    // The overlap is measured along s. With s covering 0 to 10 and t covering 10 to 20, lo and hi
    // are both 10, so pieces that merely touch end to end don't count.
    const double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(lu, std::max(t0, t1));
    return hi - lo > kEps;
}

// Where two pieces that do not run the same way meet, if they do.
bool meet(const ComboSegment& s, const ComboSegment& t, AcGePoint2d& at) {
    const AcGeVector2d u = s.b - s.a, v = t.b - t.a;
    const double d = cross(u, v);
    if (std::fabs(d) < kEps) return false;
    const AcGeVector2d w = t.a - s.a;
    // p and q are the fractions along s and t. For s from (0,0) to (10,0) and t from (4,-2) to
    // (4,2), d is 40, p is 16/40 = 0.4 and q is 20/40 = 0.5, which gives the point (4,0).
    const double p = cross(w, v) / d, q = cross(w, u) / d;
    const double tol = 1e-9;
    if (p < -tol || p > 1 + tol || q < -tol || q > 1 + tol) return false;
    at = s.a + u * p;
    return true;
}

// The crossings of the piece with the cables, not counting those at its
// two ends.
int crossingsInside(const ComboSegment& s, const std::vector<ComboSegment>& cables) {
    int n = 0;
    for (const ComboSegment& t : cables) {
        AcGePoint2d at;
        // A cable through an end would otherwise be counted by both steps that share the grid
        // point; the search prices those points separately through onCable.
        if (meet(s, t, at) && at.distanceTo(s.a) > kEps && at.distanceTo(s.b) > kEps) ++n;
    }
    return n;
}

// The ends of a cable belong to it. Pieces without length are skipped, as l is a divisor below.
bool onCable(const AcGePoint2d& p, const std::vector<ComboSegment>& cables) {
    for (const ComboSegment& t : cables) {
        const AcGeVector2d v = t.b - t.a;
        const double l = std::hypot(v.x, v.y);
        if (l < kEps) continue;
        const double along = dot(v, p - t.a) / l;
        if (along >= -kEps && along <= l + kEps && std::fabs(cross(v, p - t.a)) / l <= kEps) return true;
    }
    return false;
}

// Crossing a cable does not block a piece, it only costs; cutting into a body or running beside a
// cable too closely does.
bool blocked(const ComboSegment& s, const std::vector<ComboBox>& boxes, const std::vector<ComboSegment>& cables,
             double gap) {
    for (const ComboBox& box : boxes)
        if (box.cutBy(s.a, s.b)) return true;
    for (const ComboSegment& t : cables)
        if (runsAlong(s, t, gap)) return true;
    return false;
}

// The sorted distinct values with the middle of every two neighbours added.
std::vector<double> lines(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs the sorted order, as unique only compares neighbours. Of values closer than the slack
    // the lowest stays, so {0, 10, 10, 30} ends up as 0, 5, 10, 20, 30.
    values.erase(std::unique(values.begin(), values.end(), [](double a, double b) { return std::fabs(a - b) < kEps; }),
                 values.end());
    std::vector<double> out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out.push_back((values[i - 1] + values[i]) / 2);
        out.push_back(values[i]);
    }
    return out;
}

// Takes the nearest value, not an equal one, because lines() may have dropped the exact coordinate
// in favour of a close neighbour. The list must not be empty.
size_t indexOf(const std::vector<double>& values, double v) {
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (std::fabs(values[i] - v) < std::fabs(values[best] - v)) best = i;
    return best;
}

// Side codes 1..4 as directions 0..3.
int dirOf(int side) { return side - 1; }

// Reduces the points to the real corners and derives corners and length from them; crossings is
// left as the caller set it.
void finish(ComboRoute& route) {
    std::vector<AcGePoint2d> kept;
    for (const AcGePoint2d& p : route.points) {
        if (!kept.empty() && kept.back().distanceTo(p) < kEps) continue;
        if (kept.size() >= 2) {
            const AcGeVector2d u = kept.back() - kept[kept.size() - 2], v = p - kept.back();
            // The last kept point goes when the new one continues its line: (0,0), (5,0), (10,0)
            // becomes (0,0), (10,0) with no corner.
            if (std::fabs(cross(u, v)) < kEps * std::hypot(u.x, u.y) * std::hypot(v.x, v.y) + kEps) kept.pop_back();
        }
        kept.push_back(p);
    }
    route.points = kept;
    route.corners = std::max(0, static_cast<int>(kept.size()) - 2);
    route.length = 0.0;
    for (size_t i = 1; i < kept.size(); ++i) route.length += kept[i].distanceTo(kept[i - 1]);
}

}  // namespace

// Running along an edge is not a cut, which lets a port on the edge of its own body start a piece.
bool ComboBox::cutBy(const AcGePoint2d& a, const AcGePoint2d& b) const {
    // Clip the segment to the box shrunk by a hair; anything left is inside.
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {x0 + kEps, y0 + kEps}, hi[2] = {x1 - kEps, y1 - kEps}, p[2] = {a.x, a.y};
    for (int k = 0; k < 2; ++k) {
        if (lo[k] >= hi[k]) return false;
        // A piece parallel to this axis pair of edges can't be clipped by division: it lies
        // between them for its whole length or misses the box.
        if (std::fabs(d[k]) < 1e-12) {
            if (p[k] <= lo[k] || p[k] >= hi[k]) return false;
            continue;
        }
        double e0 = (lo[k] - p[k]) / d[k], e1 = (hi[k] - p[k]) / d[k];
        if (e0 > e1) std::swap(e0, e1);
        // What remains is the stretch inside both ranges. For a box from 0 to 10 each way and a
        // piece from (-5,5) to (15,5), x leaves about 0.25 to 0.75, a cut 10 long.
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 >= t1) return false;
    }
    return (t1 - t0) * std::hypot(d[0], d[1]) > kEps;
}

// Infinity makes a route that wasn't found lose against one that was.
double ComboRoute::cost() const {
    if (!found) return std::numeric_limits<double>::infinity();
    return corners * kCornerCost + crossings * kCrossingCost + length;
}

// The codes go clockwise from +x. kDi and kDj in the search repeat this order and must change with
// it.
AcGeVector2d ComboSideStep(int side) {
    switch (side) {
    case 1: return {1, 0};
    case 2: return {0, -1};
    case 3: return {-1, 0};
    case 4: return {0, 1};
    default: return {0, 0};
    }
}

// Maps 1 to 3, 2 to 4, 3 to 1 and 4 to 2; other codes come back unchanged.
int ComboOppositeSide(int side) { return side >= 1 && side <= 4 ? (side + 1) % 4 + 1 : side; }

std::vector<ComboSegment> ComboSegments(const std::vector<AcGePoint2d>& points) {
    std::vector<ComboSegment> out;
    for (size_t i = 1; i < points.size(); ++i) out.push_back({points[i - 1], points[i]});
    return out;
}

ComboRoute RouteComboCable(const ComboPortEnd& from, const ComboPortEnd& to, const std::vector<ComboBox>& bodies,
                           const std::vector<ComboSegment>& cables, double clearance) {
    ComboRoute route;
    if (from.side < 1 || from.side > 4 || to.side < 1 || to.side > 4 || clearance <= 0.0) return route;
    const double gap = clearance;
    std::vector<ComboBox> kept;
    for (const ComboBox& b : bodies) kept.push_back(b.grown(clearance / 2));

    // Facing ports on one line: the straight piece, when nothing is in its way.
    const AcGeVector2d step = ComboSideStep(from.side);
    const AcGeVector2d ahead = to.at - from.at;
    // The ports must face each other, lie on one line, and have the target ahead of the start, not
    // behind it.
    if (to.side == ComboOppositeSide(from.side) && std::fabs(cross(step, ahead)) < kEps && dot(step, ahead) > kEps) {
        const ComboSegment straight{from.at, to.at};
        if (!blocked(straight, bodies, cables, gap)) {
            route.found = true;
            route.points = {from.at, to.at};
            route.crossings = crossingsInside(straight, cables);
            finish(route);
            // Ports closer than two clearances leave no room for both stubs: 15 apart with a
            // clearance of 10, they would pass each other. Otherwise a straight piece with
            // crossings stays in route as the fallback for the returns below, while the search
            // looks for something cheaper.
            if (route.crossings == 0 || dot(step, ahead) < 2 * clearance) return route;
        }
    }

    // The pieces straight out of each port, checked against the bodies as
    // they are (each starts on its own body's edge).
    const AcGePoint2d outA = from.at + step * clearance, outB = to.at + ComboSideStep(to.side) * clearance;
    const ComboSegment stubA{from.at, outA}, stubB{outB, to.at};
    if (blocked(stubA, bodies, cables, gap) || blocked(stubB, bodies, cables, gap)) return route;
    const int stubCrossings = crossingsInside(stubA, cables) + crossingsInside(stubB, cables);

    // The stub ends must be among the grid values, as the search starts and ends on them.
    std::vector<double> xs = {from.at.x, to.at.x, outA.x, outB.x}, ys = {from.at.y, to.at.y, outA.y, outB.y};
    for (const ComboBox& b : bodies) {
        xs.insert(xs.end(), {b.x0 - clearance, b.x1 + clearance});
        ys.insert(ys.end(), {b.y0 - clearance, b.y1 + clearance});
    }
    for (const ComboSegment& s : cables) {
        // Only upright and level cables add lines; a slanted one still counts in the blocking and
        // crossing tests.
        if (std::fabs(s.a.x - s.b.x) < kEps) xs.insert(xs.end(), {s.a.x - clearance, s.a.x + clearance});
        if (std::fabs(s.a.y - s.b.y) < kEps) ys.insert(ys.end(), {s.a.y - clearance, s.a.y + clearance});
    }
    xs = lines(xs);
    ys = lines(ys);
    const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
    auto node = [&](int i, int j) { return AcGePoint2d(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(j)]); };

    // Every step between neighbouring grid points: usable or not, and the
    // cables it crosses between its ends.
    struct Step {
        bool usable = false;
        int crossings = 0;
    };
    // Both arrays are indexed by the lower end of the step: across leads to i + 1, up to j + 1.
    // Entries on the far border keep the default and stay unusable.
    std::vector<Step> across(static_cast<size_t>(nx * ny)), up(static_cast<size_t>(nx * ny));
    std::vector<char> hit(static_cast<size_t>(nx * ny));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const size_t k = static_cast<size_t>(i * ny + j);
            hit[k] = onCable(node(i, j), cables);
            if (i + 1 < nx) {
                const ComboSegment s{node(i, j), node(i + 1, j)};
                across[k] = {!blocked(s, kept, cables, gap), crossingsInside(s, cables)};
            }
            if (j + 1 < ny) {
                const ComboSegment s{node(i, j), node(i, j + 1)};
                up[k] = {!blocked(s, kept, cables, gap), crossingsInside(s, cables)};
            }
        }
    }

    // States: grid point, heading (0..3 for the side codes 1..4) and whether
    // the route has turned yet; until it turns its length counts twice.
    const int startI = static_cast<int>(indexOf(xs, outA.x)), startJ = static_cast<int>(indexOf(ys, outA.y));
    const int goalI = static_cast<int>(indexOf(xs, outB.x)), goalJ = static_cast<int>(indexOf(ys, outB.y));
    const int arrival = dirOf(ComboOppositeSide(to.side));
    // Packs the state into one int, undone by the divisions in the loop. With ny = 5, point (2,3),
    // dir 1 and turned 1 give (13 * 4 + 1) * 2 + 1 = 107.
    auto stateOf = [&](int i, int j, int dir, int turned) { return ((i * ny + j) * 4 + dir) * 2 + turned; };
    const size_t states = static_cast<size_t>(nx * ny * 8);
    std::vector<double> best(states, std::numeric_limits<double>::infinity());
    std::vector<int> parent(states, -1);
    typedef std::pair<double, int> Item;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // A cable through a grid point is paid on entering it; no step enters the start, so it is paid
    // here.
    const double startCost =
        (hit[static_cast<size_t>(startI * ny + startJ)] ? kCrossingCost : 0.0) + stubCrossings * kCrossingCost;
    const int start = stateOf(startI, startJ, dirOf(from.side), 0);
    best[static_cast<size_t>(start)] = startCost;
    open.push({startCost, start});
    static const int kDi[4] = {1, 0, -1, 0}, kDj[4] = {0, -1, 0, 1};
    double goalCost = std::numeric_limits<double>::infinity();
    int goalState = -1;
    while (!open.empty()) {
        const auto [cost, state] = open.top();
        open.pop();
        // Improved states are pushed again rather than updated, so outdated entries are dropped
        // here. As no step has a negative cost, entries at or above goalCost can't lead to
        // anything better.
        if (cost > best[static_cast<size_t>(state)] || cost >= goalCost) continue;
        const int turned = state % 2, dir = (state / 2) % 4, cell = state / 8;
        const int i = cell / ny, j = cell % ny;
        if (i == goalI && j == goalJ) {
            // Reaching the goal does not end the search: a heading that needs a last corner into
            // the port may come off the queue before a costlier state that needs none.
            const double total = cost + (dir == arrival ? 0.0 : kCornerCost);
            if (total < goalCost) {
                goalCost = total;
                goalState = state;
            }
        }
        for (int nd = 0; nd < 4; ++nd) {
            // Turning straight back is not a step.
            if (nd == (dir + 2) % 4) continue;
            const int ni = i + kDi[nd], nj = j + kDj[nd];
            if (ni < 0 || nj < 0 || ni >= nx || nj >= ny) continue;
            const Step& s = kDi[nd] != 0 ? across[static_cast<size_t>(std::min(i, ni) * ny + j)]
                                         : up[static_cast<size_t>(i * ny + std::min(j, nj))];
            if (!s.usable) continue;
            const double length = node(i, j).distanceTo(node(ni, nj));
            const bool turning = nd != dir;
            double next = cost + length + s.crossings * kCrossingCost +
                          (hit[static_cast<size_t>(ni * ny + nj)] ? kCrossingCost : 0.0);
            if (turning) next += kCornerCost;
            // Makes the earlier turn win between routes of equal length and corners. Going 40
            // ahead and 20 aside, a turn after 10 costs 20 + 20 + 30 = 70 in length, one after 30
            // costs 60 + 20 + 10 = 90.
            if (!turned && !turning) next += length;
            const int ns = stateOf(ni, nj, nd, turned || turning ? 1 : 0);
            if (next < best[static_cast<size_t>(ns)]) {
                best[static_cast<size_t>(ns)] = next;
                parent[static_cast<size_t>(ns)] = state;
                open.push({next, ns});
            }
        }
    }
    // This returns the straight piece if one was kept above.
    if (goalState < 0) return route;
    // On equal cost the straight piece wins.
    if (route.found && route.cost() <= goalCost) return route;

    ComboRoute found;
    found.found = true;
    std::vector<AcGePoint2d> middle;
    // Walks back from the goal; the start state keeps parent -1, which ends the loop.
    for (int s = goalState; s >= 0; s = parent[static_cast<size_t>(s)]) {
        const int cell = s / 8;
        middle.push_back(node(cell / ny, cell % ny));
    }
    std::reverse(middle.begin(), middle.end());
    found.points.push_back(from.at);
    found.points.insert(found.points.end(), middle.begin(), middle.end());
    found.points.push_back(to.at);
    int crossings = stubCrossings;
    for (size_t k = 1; k < found.points.size(); ++k) {
        const ComboSegment s{found.points[k - 1], found.points[k]};
        crossings += crossingsInside(s, cables);
        if (k + 1 < found.points.size() && onCable(found.points[k], cables)) ++crossings;
    }
    found.crossings = crossings;
    // Merges the grid points lying on one line, including stub ends where the route does not turn.
    finish(found);
    return found;
}
