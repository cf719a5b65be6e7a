// Intersections between curves in the XY plane: every pair of pieces
// (straight pieces and arcs) is intersected, with the ends extended as the
// intersect mode asks. Only crossing and touching points count: a part that
// two collinear pieces or two arcs of one circle share gives no point (a
// cable run along a device's side does not meet the side "twice"), while
// pieces of one line or circle that only touch end to end give that point.
// Points found twice (a shared vertex) are given once.
#include "host/db/dbellipse.h"
#include "host/db/dbentsio.h"
#include "host/db/dbspline.h"

#include <algorithm>
#include <cmath>
#include <limits>

using kdb::CurvePiece;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Hit {
    double param;  // on this curve
    AcGePoint3d point;
};

double sizeOf(const CurvePiece& c) {
    const AcGePoint3d& p = c.isArc ? c.center : c.base;
    return 1.0 + std::fabs(p.x) + std::fabs(p.y) + (c.isArc ? c.radius : 0.0);
}

// The parameter at which the piece passes the point (already known to be
// on its line or circle), when that lies within the piece's range.
bool paramOn(const CurvePiece& c, double x, double y, double tol, double& param) {
    if (!c.isArc) {
        const double d2 = c.dir.x * c.dir.x + c.dir.y * c.dir.y;
        if (d2 == 0.0) return false;
        const double t = c.pBase + ((x - c.base.x) * c.dir.x + (y - c.base.y) * c.dir.y) / d2;
        const double ptol = tol / std::sqrt(d2);
        if (t < c.p0 - ptol || t > c.p1 + ptol) return false;
        param = std::clamp(t, c.p0, c.p1);
        return true;
    }
    if (c.rate == 0.0 || c.radius <= 0.0) return false;
    const double theta = std::atan2(y - c.center.y, x - c.center.x);
    const double a0 = c.angBase + c.rate * (c.p0 - c.pBase);
    const double span = std::fabs(c.rate) * (c.p1 - c.p0);
    const double atol = tol / c.radius;
    double d = c.rate > 0.0 ? kge::normalizeAngle(theta - a0) : kge::normalizeAngle(a0 - theta);
    if (d > 2.0 * kge::kPi - atol) d = 0.0;  // just before the start
    if (d > span + atol) return false;
    param = c.p0 + std::min(d, span) / std::fabs(c.rate);
    return true;
}

// Intersection points (x, y) of the two pieces' carriers, before range checks;
// sets overlap when they coincide (collinear lines, equal circles).
void carrierPoints(const CurvePiece& a, const CurvePiece& b, double tol, std::vector<AcGePoint2d>& out,
                   bool& overlap) {
    overlap = false;
    if (!a.isArc && !b.isArc) {
        const AcGeVector2d da(a.dir.x, a.dir.y), db(b.dir.x, b.dir.y);
        const AcGePoint2d pa(a.base.x, a.base.y), pb(b.base.x, b.base.y);
        if (da.isZeroLength() || db.isZeroLength()) return;
        const double cross = da.crossProduct(db);
        if (std::fabs(cross) <= 1e-12 * da.length() * db.length()) {
            // Parallel: collinear when b's base lies on a's line.
            const double off = std::fabs(da.crossProduct(pb - pa)) / da.length();
            overlap = off <= tol;
            return;
        }
        const double s = (pb - pa).crossProduct(db) / cross;
        out.push_back(pa + da * s);
        return;
    }
    if (a.isArc && b.isArc) {
        const AcGePoint2d c1(a.center.x, a.center.y), c2(b.center.x, b.center.y);
        const double d = c1.distanceTo(c2);
        const double r1 = a.radius, r2 = b.radius;
        if (d <= tol) {
            overlap = std::fabs(r1 - r2) <= tol;
            return;
        }
        if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol) return;
        const double x = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        const double h2 = r1 * r1 - x * x;
        const AcGeVector2d u = (c2 - c1) / d;
        const AcGePoint2d m = c1 + u * x;
        if (h2 <= tol * tol) {  // tangent
            out.push_back(m);
            return;
        }
        const double h = std::sqrt(h2);
        out.push_back(m + u.perpVector() * h);
        out.push_back(m - u.perpVector() * h);
        return;
    }
    const CurvePiece& line = a.isArc ? b : a;
    const CurvePiece& arc = a.isArc ? a : b;
    AcGeVector2d d(line.dir.x, line.dir.y);
    if (d.isZeroLength()) return;
    d = d / d.length();
    const AcGePoint2d p(line.base.x, line.base.y), c(arc.center.x, arc.center.y);
    const double t = (c - p).dotProduct(d);
    const AcGePoint2d foot = p + d * t;
    const double dist = foot.distanceTo(c);
    if (dist > arc.radius + tol) return;
    const double h2 = arc.radius * arc.radius - dist * dist;
    if (h2 <= 2.0 * arc.radius * tol) {  // tangent
        out.push_back(foot);
        return;
    }
    const double h = std::sqrt(h2);
    out.push_back(foot - d * h);
    out.push_back(foot + d * h);
}

// Where pieces on one line meet: the part of a's parameter range that b
// covers. A part of some length is an overlap and gives nothing; a single
// point (the pieces touch end to end) is a touching point.
void collinearTouch(const CurvePiece& a, const CurvePiece& b, double tol, std::vector<AcGePoint2d>& out) {
    const double d2 = a.dir.x * a.dir.x + a.dir.y * a.dir.y;
    const double along = a.dir.x * b.dir.x + a.dir.y * b.dir.y;
    auto onA = [&](double p) {
        if (!std::isfinite(p)) return (p > 0.0) == (along > 0.0) ? kInf : -kInf;
        const AcGePoint3d q = b.pointAt(p);
        return a.pBase + ((q.x - a.base.x) * a.dir.x + (q.y - a.base.y) * a.dir.y) / d2;
    };
    const double t0 = onA(b.p0), t1 = onA(b.p1);
    const double lo = std::max(a.p0, std::min(t0, t1)), hi = std::min(a.p1, std::max(t0, t1));
    const double ptol = tol / std::sqrt(d2);
    if (hi < lo - ptol || hi - lo > ptol) return;
    const AcGePoint3d q = a.pointAt(std::clamp((lo + hi) / 2.0, a.p0, a.p1));
    out.push_back({q.x, q.y});
}

// The same for arcs of one circle: their sweeps, as counter-clockwise
// intervals, may share up to two parts (one arc may wrap round to meet the
// other's far end). A shared point counts unless it bounds a shared part.
void concentricTouch(const CurvePiece& a, const CurvePiece& b, double tol, std::vector<AcGePoint2d>& out) {
    if (a.radius <= 0.0 || a.rate == 0.0 || b.rate == 0.0) return;
    auto sweep = [](const CurvePiece& c, double& start, double& span) {
        const double a0 = c.angBase + c.rate * (c.p0 - c.pBase);
        span = std::fabs(c.rate) * (c.p1 - c.p0);
        start = c.rate > 0.0 ? a0 : a0 - span;
    };
    double aStart, aSpan, bStart, bSpan;
    sweep(a, aStart, aSpan);
    sweep(b, bStart, bSpan);
    const double atol = tol / a.radius;
    const double d = kge::normalizeAngle(bStart - aStart);
    std::vector<std::pair<double, double>> shared;  // parts of some length, as offsets from aStart
    std::vector<double> touching;
    for (const double shift : {-2.0 * kge::kPi, 0.0, 2.0 * kge::kPi}) {
        const double lo = std::max(0.0, d + shift), hi = std::min(aSpan, d + shift + bSpan);
        if (hi < lo - atol) continue;
        if (hi - lo > atol) shared.emplace_back(lo, hi);
        else touching.push_back((lo + hi) / 2.0);
    }
    for (const double t : touching) {
        const bool bounds = std::any_of(shared.begin(), shared.end(), [&](const auto& part) {
            const double u = kge::normalizeAngle(t - part.first);
            return u <= part.second - part.first + atol || u >= 2.0 * kge::kPi - atol;
        });
        if (bounds) continue;
        const double angle = aStart + t;
        out.push_back({a.center.x + a.radius * std::cos(angle), a.center.y + a.radius * std::sin(angle)});
    }
}

void intersectPieces(const CurvePiece& a, const CurvePiece& b, std::vector<Hit>& hits) {
    const double tol = 1e-9 * std::max(sizeOf(a), sizeOf(b));
    std::vector<AcGePoint2d> pts;
    bool overlap = false;
    carrierPoints(a, b, tol, pts, overlap);
    if (overlap) {
        if (a.isArc) concentricTouch(a, b, tol, pts);
        else collinearTouch(a, b, tol, pts);
    }
    for (const AcGePoint2d& q : pts) {
        double pa, pb;
        if (paramOn(a, q.x, q.y, tol, pa) && paramOn(b, q.x, q.y, tol, pb)) hits.push_back({pa, a.pointAt(pa)});
    }
}

// Extends the open ends of a curve: straight end pieces to infinity, end
// arcs to their whole circle.
void extendEnds(std::vector<CurvePiece>& ps, bool closed) {
    if (ps.empty() || closed) return;
    CurvePiece& first = ps.front();
    if (first.isArc) first.p0 = first.p1 - 2.0 * kge::kPi / std::fabs(first.rate);
    else first.p0 = -kInf;
    CurvePiece& last = ps.back();
    if (last.isArc) last.p1 = last.p0 + 2.0 * kge::kPi / std::fabs(last.rate);
    else last.p1 = kInf;
}

}  // namespace

Acad::ErrorStatus AcDbCurve::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                           AcGePoint3dArray& points) const {
    const AcDbCurve* curve = AcDbCurve::cast(other);
    if (!other) return Acad::eNullEntityPointer;
    if (!curve) return Acad::eNotApplicable;
    // Ellipses and splines find the points on themselves, whichever curve
    // asks: their pieces only follow them to a tolerance.
    const auto byFormula = [](const AcDbCurve* c) { return AcDbEllipse::cast(c) || AcDbSpline::cast(c); };
    if (byFormula(curve) && !byFormula(this)) {
        const AcDb::Intersect swapped = type == AcDb::kExtendThis  ? AcDb::kExtendArg
                                        : type == AcDb::kExtendArg ? AcDb::kExtendThis
                                                                   : type;
        return curve->intersectWith(this, swapped, points);
    }
    std::vector<CurvePiece> mine = pieces(), theirs = curve->pieces();
    if (type == AcDb::kExtendThis || type == AcDb::kExtendBoth) extendEnds(mine, isClosed());
    if (type == AcDb::kExtendArg || type == AcDb::kExtendBoth) extendEnds(theirs, curve->isClosed());
    std::vector<Hit> hits;
    for (const CurvePiece& a : mine) {
        // A degenerate piece (two equal vertices) has no direction to meet.
        if (!a.isArc && a.dir.isZeroLength()) continue;
        for (const CurvePiece& b : theirs) {
            if (!b.isArc && b.dir.isZeroLength()) continue;
            intersectPieces(a, b, hits);
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.param < y.param; });
    std::vector<AcGePoint3d> kept;
    for (const Hit& h : hits) {
        const double tol = 1e-9 * (1.0 + std::fabs(h.point.x) + std::fabs(h.point.y));
        bool dup = false;
        for (const AcGePoint3d& k : kept)
            dup = dup || std::hypot(k.x - h.point.x, k.y - h.point.y) <= tol;
        if (!dup) kept.push_back(h.point);
    }
    for (const AcGePoint3d& p : kept) points.append(p);
    return Acad::eOk;
}
