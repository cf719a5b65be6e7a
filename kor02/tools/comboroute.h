// The cable routes of a combination: right-angled paths from one device
// port to another that leave and enter each port straight out of its side,
// keep clear of every device body, never run along another cable and turn
// as seldom as they can, crossing other cables only where no path with two
// more corners avoids it.
#pragma once

#include "host/ge/ge.h"

#include <vector>

// An axis-aligned rectangle of the drawing.
struct ComboBox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;

    // The box grown by d on every side.
    ComboBox grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    // True when the segment passes through the inside of the box (touching
    // its edge is not inside).
    bool cutBy(const AcGePoint2d& a, const AcGePoint2d& b) const;
};

// One straight piece of a cable.
struct ComboSegment {
    AcGePoint2d a, b;
};

// A port as a route sees it: where it is and the side of its device it
// faces, as a side code (1 +x, 2 -y, 3 -x, 4 +y).
struct ComboPortEnd {
    AcGePoint2d at;
    int side = 0;
};

struct ComboRoute {
    bool found = false;
    std::vector<AcGePoint2d> points;  // port to port, corners between
    int corners = 0;
    int crossings = 0;
    double length = 0.0;

    // What the route costs against another: corners first, a crossing as
    // much as two and a half corners, then the length.
    double cost() const;
};

// The unit step of a side code.
AcGeVector2d ComboSideStep(int side);
// The side code opposite a side code.
int ComboOppositeSide(int side);

// The straight pieces of a route.
std::vector<ComboSegment> ComboSegments(const std::vector<AcGePoint2d>& points);

// The cheapest route from one port to the other that leaves from and
// arrives at each port straight out of its side for at least clearance,
// keeps clearance / 2 off every body (the two ports' own bodies included,
// apart from those two straight pieces) and a whole clearance off every
// cable piece running the same way. Among routes of equal corners and crossings
// the one that turns soonest after leaving the first port wins.
ComboRoute RouteComboCable(const ComboPortEnd& from, const ComboPortEnd& to, const std::vector<ComboBox>& bodies,
                           const std::vector<ComboSegment>& cables, double clearance);
