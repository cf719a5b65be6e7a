// Splines: B-spline evaluation (de Boor's algorithm in homogeneous
// coordinates), adaptive chords, interpolation of fit points, and the
// SPLINE entity with its curve queries and DXF groups.
#include "host/db/dbspline.h"

#include "host/db/dbcurvenum.h"
#include "host/db/dbentsio.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The pieces of a spline are chords no farther than this fraction of its
// control polygon's size from it (see AcDbSpline::pieces).
constexpr double kPieceTolerance = 1e-4;
// Chord subdivision of one knot span stops at 2^kMaxDepth pieces.
constexpr int kMaxDepth = 12;

using Homog = std::array<double, 4>;  // x*w, y*w, z*w, w

// Coordinates are stored multiplied by the weight, so that rational curves can be blended linearly
// and divided by w once at the end.
Homog homog(const AcGePoint3d& p, double w) { return {p.x * w, p.y * w, p.z * w, w}; }

Homog lerp(const Homog& a, const Homog& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

// Diagonal of the bounding box, used as the scale for tolerances: points (0,0,0) and (3,4,0) give
// 5. No points give 0, so callers that need a positive tolerance apply their own minimum.
double polygonSize(const std::vector<AcGePoint3d>& pts) {
    AcDbExtents e;
    for (const AcGePoint3d& p : pts) e.addPoint(p);
    return e.isValid() ? e.minPoint().distanceTo(e.maxPoint()) : 0.0;
}

double distToSegment(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
    return p.distanceTo(kge::closestPointOnSegment(p, a, b));
}

}  // namespace

namespace kdb {

// --- B-spline curves ---

bool Nurbs::isValid() const {
    // The evaluation code indexes knots and control points without checks and relies on these
    // rules. A cubic with 5 control points needs 5 + 3 + 1 = 9 knots.
    const size_t n = controlPoints.size();
    if (degree < 1 || n < static_cast<size_t>(degree) + 1 || knots.size() != n + static_cast<size_t>(degree) + 1)
        return false;
    // Written as a negated comparison so that a NaN knot is refused as well; the tests below do
    // the same.
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1])) return false;
    // The curve is defined between knots[degree] and knots[n]; a range of zero length has no span
    // to evaluate.
    if (!(knots[n] > knots[static_cast<size_t>(degree)])) return false;
    // No weights means a non-rational curve. Positive weights keep the w that pointAt divides by
    // above zero.
    if (!weights.empty()) {
        if (weights.size() != n) return false;
        for (double w : weights)
            if (!(w > 0.0)) return false;
    }
    return true;
}

// The usable range starts at knot number degree, not at the first knot. For uniform knots 0 to 10
// with degree 3 and 7 control points it runs from 3 to 7.
double Nurbs::startParam() const { return knots.empty() ? 0.0 : knots[static_cast<size_t>(degree)]; }
double Nurbs::endParam() const { return knots.empty() ? 0.0 : knots[controlPoints.size()]; }

namespace {

// The knot span k (degree <= k < n) with knots[k] <= t < knots[k+1]; the
// last non-empty span for t at the end.
size_t findSpan(const Nurbs& c, double t) {
    const size_t p = static_cast<size_t>(c.degree), n = c.controlPoints.size();
    // At the end of the range no span satisfies t < knots[k+1], so the search steps back over
    // repeated end knots to the last span that has a length.
    if (t >= c.knots[n]) {
        size_t k = n - 1;
        while (k > p && !(c.knots[k] < c.knots[k + 1])) --k;
        return k;
    }
    // upper_bound finds the first knot beyond t, and the one before it opens the span. With knots
    // 0,0,0,0,1,2,2,2,2, degree 3 and t = 1 there is no such knot in the searched part, the search
    // ends at index 5, and the span is 4, from 1 to 2.
    const auto it = std::upper_bound(c.knots.begin() + static_cast<std::ptrdiff_t>(p),
                                     c.knots.begin() + static_cast<std::ptrdiff_t>(n), t);
    return std::clamp(static_cast<size_t>(it - c.knots.begin()) - 1, p, n - 1);
}

Homog controlHomog(const Nurbs& c, size_t i) {
    return homog(c.controlPoints[i], c.weights.empty() ? 1.0 : c.weights[i]);
}

// de Boor's algorithm on the points d[0..p] of span k, for a curve of
// degree p whose knot i is knot(i).
template <class Knot>
Homog deBoor(std::vector<Homog> d, int p, size_t k, double t, Knot knot) {
    // Each round blends neighbouring points and leaves one fewer that matters; after p rounds d[p]
    // is the curve point. For degree 1 on a span from 0 to 2, t = 0.5 gives a = 0.25, a quarter of
    // the way between the two points.
    for (int r = 1; r <= p; ++r) {
        // j runs downwards because d is overwritten in place: d[j - 1] must still hold the value
        // of the previous round.
        for (int j = p; j >= r; --j) {
            const size_t i = k - static_cast<size_t>(p) + static_cast<size_t>(j);
            const double lo = knot(i), hi = knot(i + static_cast<size_t>(p - r) + 1);
            // A zero-length knot interval would divide by zero; the factor 0 takes the earlier
            // point instead.
            const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
            d[static_cast<size_t>(j)] = lerp(d[static_cast<size_t>(j) - 1], d[static_cast<size_t>(j)], a);
        }
    }
    return d[static_cast<size_t>(p)];
}

// The homogeneous point and its derivative at t.
void evalHomog(const Nurbs& c, double t, Homog& point, Homog* deriv) {
    const int p = c.degree;
    // Parameters outside the range are clamped, so the curve stops at its end points and is not
    // extrapolated.
    t = std::clamp(t, c.startParam(), c.endParam());
    const size_t k = findSpan(c, t);
    std::vector<Homog> d(static_cast<size_t>(p) + 1);
    // On span k only the control points k - p to k have influence, so no others are loaded.
    for (int j = 0; j <= p; ++j) d[static_cast<size_t>(j)] = controlHomog(c, k - static_cast<size_t>(p) + static_cast<size_t>(j));
    point = deBoor(d, p, k, t, [&](size_t i) { return c.knots[i]; });
    if (!deriv) return;
    // The derivative is a B-spline of degree p - 1 on the knots without the
    // first and the last, with points p (P[i+1] - P[i]) / (u[i+p+1] - u[i+1]).
    std::vector<Homog> q(static_cast<size_t>(p));
    for (int j = 0; j < p; ++j) {
        const size_t i = k - static_cast<size_t>(p) + static_cast<size_t>(j);
        const double span = c.knots[i + static_cast<size_t>(p) + 1] - c.knots[i + 1];
        const Homog a = d[static_cast<size_t>(j)], b = d[static_cast<size_t>(j) + 1];
        // Repeated knots give a zero span; the difference then counts as zero instead of being
        // divided by it.
        const double f = span > 0.0 ? p / span : 0.0;
        q[static_cast<size_t>(j)] = {(b[0] - a[0]) * f, (b[1] - a[1]) * f, (b[2] - a[2]) * f, (b[3] - a[3]) * f};
    }
    // Span k of the curve is span k - 1 of the derivative's knots.
    *deriv = deBoor(q, p - 1, k - 1, t, [&](size_t i) { return c.knots[i + 1]; });
}

// The control points of the input span are re-read through d, so deBoor
// above gets its own copy; the derivative uses the original points.

}  // namespace

// Needs a valid curve. Dividing by w brings the point back from homogeneous coordinates.
AcGePoint3d Nurbs::pointAt(double t) const {
    Homog h;
    evalHomog(*this, t, h, nullptr);
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

// The derivative is by the curve parameter, so its length is the parametric speed and not 1.
// Without weights w is constantly 1, d[3] is 0 and the formula reduces to the derivative of the
// coordinates.
AcGeVector3d Nurbs::derivAt(double t) const {
    Homog h, d;
    evalHomog(*this, t, h, &d);
    // C = A / w, so C' = (A' - w' C) / w.
    const AcGeVector3d a(d[0], d[1], d[2]);
    const AcGeVector3d c(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return (a - c * d[3]) / h[3];
}

// Returns ascending parameters whose points form a polyline near the curve, starting with
// startParam. An invalid curve gives an empty list. Since every non-empty span contributes its
// end, corners at knots are kept exactly.
std::vector<double> Nurbs::chordParams(double tolerance) const {
    std::vector<double> out;
    if (!isValid()) return out;
    // Zero, negative and NaN tolerances are replaced by a thousandth of the control polygon's
    // size, with a small minimum for a polygon of no size.
    if (!(tolerance > 0.0)) tolerance = std::max(polygonSize(controlPoints) * 1e-3, 1e-12);
    const size_t n = controlPoints.size();
    out.push_back(startParam());
    // Recursive halving of [a, b] until the chord is within tolerance of the
    // curve at its quarter points.
    struct Part {
        double a, b;
        int depth;
    };
    std::vector<Part> stack;
    for (size_t k = static_cast<size_t>(degree); k < n; ++k) {
        const double a = knots[k], b = knots[k + 1];
        // Repeated knots make empty spans, which would only add duplicate parameters.
        if (!(b > a)) continue;
        // A span of a curved segment is cut at least once, so that an S-bend
        // whose middle lies on the chord is still seen.
        const int first = degree > 1 ? 1 : 0;
        stack.clear();
        if (first) {
            const double m = (a + b) / 2.0;
            // The later half is pushed first so that the earlier one is popped first; this is what
            // keeps the output in ascending order. The same holds for the halves pushed below.
            stack.push_back({m, b, 1});
            stack.push_back({a, m, 1});
        } else {
            stack.push_back({a, b, 0});
        }
        while (!stack.empty()) {
            const Part part = stack.back();
            stack.pop_back();
            const AcGePoint3d pa = pointAt(part.a), pb = pointAt(part.b);
            double dev = 0.0;
            for (double f : {0.25, 0.5, 0.75})
                dev = std::max(dev, distToSegment(pointAt(part.a + (part.b - part.a) * f), pa, pb));
            // The depth limit ends the halving even where the tolerance cannot be met, which
            // bounds the work to 4096 parts per span. Only the end is stored, as the start is
            // already there from the part before.
            if (dev <= tolerance || part.depth >= kMaxDepth) {
                out.push_back(part.b);
                continue;
            }
            const double m = (part.a + part.b) / 2.0;
            stack.push_back({m, part.b, part.depth + 1});
            stack.push_back({part.a, m, part.depth + 1});
        }
    }
    return out;
}

std::vector<AcGePoint3d> Nurbs::sample(double tolerance) const {
    std::vector<AcGePoint3d> out;
    for (double t : chordParams(tolerance)) out.push_back(pointAt(t));
    return out;
}

// Knots and weights stay as they are: an affine map of the control points maps the whole curve the
// same way.
void Nurbs::transformBy(const AcGeMatrix3d& m) {
    for (AcGePoint3d& p : controlPoints) p = m * p;
}

// Replaces the knots and, for a closed curve, also lengthens controlPoints and weights. With too
// few points for the degree, the knots are left empty and the curve stays invalid.
void Nurbs::makeUniformKnots(bool closed) {
    knots.clear();
    if (degree < 1 || controlPoints.size() < static_cast<size_t>(degree) + 1) return;
    if (closed) {
        // The first degree points are repeated at the end, so the curve joins itself smoothly.
        // Four points of degree 3 become seven with knots 0 to 10, and the range 3 to 7 has one
        // span for each original point. A second closed call would append them again.
        for (int i = 0; i < degree; ++i) {
            controlPoints.push_back(controlPoints[static_cast<size_t>(i)]);
            if (!weights.empty()) weights.push_back(weights[static_cast<size_t>(i)]);
        }
        for (size_t i = 0; i < controlPoints.size() + static_cast<size_t>(degree) + 1; ++i)
            knots.push_back(static_cast<double>(i));
        return;
    }
    const size_t n = controlPoints.size();
    const size_t p = static_cast<size_t>(degree);
    // The end knots are repeated degree + 1 times, so an open curve starts and ends on its outer
    // control points. Five points of degree 3 give 0,0,0,0,1,2,2,2,2.
    for (size_t i = 0; i <= p; ++i) knots.push_back(0.0);
    for (size_t i = 1; i < n - p; ++i) knots.push_back(static_cast<double>(i));
    for (size_t i = 0; i <= p; ++i) knots.push_back(static_cast<double>(n - p));
}

namespace {

// The non-zero basis functions N[k-p..k] of degree p at t in span k.
std::vector<double> basisFunctions(const std::vector<double>& u, size_t k, int p, double t) {
    // Built up degree by degree in one array, with saved carrying the share that passes to the
    // next function. At degree 1 on a span from 0 to 1, t = 0.25 gives 0.75 and 0.25; the values
    // add up to 1.
    std::vector<double> n(static_cast<size_t>(p) + 1, 0.0), left(n.size()), right(n.size());
    n[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[static_cast<size_t>(j)] = t - u[k + 1 - static_cast<size_t>(j)];
        right[static_cast<size_t>(j)] = u[k + static_cast<size_t>(j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[static_cast<size_t>(r) + 1] + left[static_cast<size_t>(j - r)];
            const double tmp = den != 0.0 ? n[static_cast<size_t>(r)] / den : 0.0;
            n[static_cast<size_t>(r)] = saved + right[static_cast<size_t>(r) + 1] * tmp;
            saved = left[static_cast<size_t>(j - r)] * tmp;
        }
        n[static_cast<size_t>(j)] = saved;
    }
    return n;
}

// Solves a x = b (a square, row-major) by elimination with partial pivoting;
// false when a is singular.
bool solve(std::vector<double> a, std::vector<AcGeVector3d>& b) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t piv = c;
        // The row with the largest entry in the column becomes the pivot, which avoids dividing by
        // zero or by a needlessly small number.
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        if (!(std::fabs(a[piv * n + c]) > 1e-300)) return false;
        if (piv != c) {
            for (size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
            std::swap(b[c], b[piv]);
        }
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            if (f == 0.0) continue;
            for (size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= b[c] * f;
        }
    }
    // Back substitution from the last unknown to the first. The decrement inside the condition
    // lets the unsigned index stop after 0 without wrapping.
    for (size_t c = n; c-- > 0;) {
        for (size_t k = c + 1; k < n; ++k) b[c] -= b[k] * a[c * n + k];
        b[c] = b[c] / a[c * n + c];
    }
    return true;
}

}  // namespace

// Builds a curve through all fit points with given or estimated end directions. On failure the
// result has no control points, so callers test isValid. The degree may come out lower than asked
// for when there are few points.
Nurbs interpolateFitPoints(const std::vector<AcGePoint3d>& fitPoints, int degree, const AcGeVector3d* startTangent,
                           const AcGeVector3d* endTangent) {
    Nurbs out;
    std::vector<AcGePoint3d> q;
    // Consecutive equal points would give a zero chord and a division by zero below. Equal points
    // that are not neighbours, such as the two ends of a closed shape, are kept.
    for (const AcGePoint3d& p : fitPoints)
        if (q.empty() || !p.isEqualTo(q.back())) q.push_back(p);
    if (q.size() < 2) return out;
    const size_t n = q.size() - 1;  // data points 0..n
    // Chord-length parameters on [0, 1].
    std::vector<double> ub(n + 1, 0.0);
    double total = 0.0;
    for (size_t k = 1; k <= n; ++k) total += q[k].distanceTo(q[k - 1]);
    // Each parameter is the share of the total chord length covered so far: (0,0), (3,0), (3,1)
    // give 0, 0.75 and 1. The last one is then set to exactly 1 to remove rounding.
    for (size_t k = 1; k <= n; ++k) ub[k] = ub[k - 1] + q[k].distanceTo(q[k - 1]) / total;
    ub[n] = 1.0;
    // End directions: as given, or those of the parabola through the first
    // (last) three points (two points: the chord).
    auto estimate = [&](bool atStart) {
        if (n == 1) return q[1] - q[0];
        const size_t i0 = atStart ? 0 : n, i1 = atStart ? 1 : n - 1, i2 = atStart ? 2 : n - 2;
        const double d1 = std::fabs(ub[i1] - ub[i0]), d2 = std::fabs(ub[i2] - ub[i1]);
        const AcGeVector3d v1 = (q[i1] - q[i0]) / d1, v2 = (q[i2] - q[i1]) / d2;
        const AcGeVector3d t = v1 * ((2.0 * d1 + d2) / (d1 + d2)) - v2 * (d1 / (d1 + d2));
        // At the end the differences run backwards through the points, so the sign is turned to
        // make the tangent point along the curve.
        return atStart ? t : -t;
    };
    AcGeVector3d d0 = startTangent && !startTangent->isZeroLength() ? *startTangent : estimate(true);
    AcGeVector3d dn = endTangent && !endTangent->isZeroLength() ? *endTangent : estimate(false);
    if (d0.isZeroLength() || dn.isZeroLength()) return out;
    // The derivative by the normalised parameter is about the total length.
    d0 = d0.normal() * total;
    dn = dn.normal() * total;

    // The degree is held between 1 and 3 and to at most the number of distinct points: two points
    // allow degree 2, three or more allow 3.
    const int p = std::clamp(degree, 1, static_cast<int>(n) + 1 > 3 ? 3 : static_cast<int>(n) + 1);
    const size_t pp = static_cast<size_t>(p);
    // Each data point asks for one control point and the two end derivatives for one more each.
    const size_t count = n + 3;  // control points 0..n+2
    std::vector<double> u(count + pp + 1, 0.0);
    for (size_t i = 0; i <= pp; ++i) u[u.size() - 1 - i] = 1.0;
    // Interior knots by averaging the parameters (with the two end
    // derivatives there are n - p + 2 of them).
    for (size_t j = 0; j + pp <= n + 1 && j + pp + 1 < u.size() - pp - 1; ++j) {
        double s = 0.0;
        for (size_t i = j; i < j + pp; ++i) s += ub[std::min(i, n)];
        u[j + pp + 1] = s / p;
    }
    std::vector<AcGePoint3d> ctrl(count);
    ctrl[0] = q[0];
    // At a clamped end the derivative is p times the step between the first two control points,
    // divided by the first interior knot. Solving that for the second point fixes it from the
    // tangent; the far end mirrors this.
    ctrl[1] = q[0] + d0 * (u[pp + 1] / p);
    ctrl[count - 1] = q[n];
    ctrl[count - 2] = q[n] - dn * ((1.0 - u[u.size() - pp - 2]) / p);
    // The inner points so that the curve passes the inner data points.
    const size_t m = n >= 1 ? n - 1 : 0;  // unknowns: control points 2..n
    if (m > 0) {
        // findSpan takes a curve, so this one carries the knots and the point count; its control
        // points are not evaluated.
        Nurbs probe;
        probe.degree = p;
        probe.knots = u;
        probe.controlPoints = ctrl;
        std::vector<double> a(m * m, 0.0);
        std::vector<AcGeVector3d> b(m);
        for (size_t r = 0; r < m; ++r) {
            const double t = ub[r + 1];
            const size_t k = findSpan(probe, t);
            const std::vector<double> nb = basisFunctions(u, k, p, t);
            AcGeVector3d rhs = q[r + 1].asVector();
            for (size_t j = 0; j <= pp; ++j) {
                const size_t i = k - pp + j;
                // Control points 0, 1, n+1 and n+2 are already fixed, so their share moves to the
                // right-hand side. For n = 3 the unknowns are points 2 and 3, in matrix columns 0
                // and 1.
                if (i >= 2 && i <= n) a[r * m + (i - 2)] += nb[j];
                else rhs -= ctrl[i].asVector() * nb[j];
            }
            b[r] = rhs;
        }
        if (!solve(a, b)) return out;
        for (size_t r = 0; r < m; ++r) ctrl[r + 2] = AcGePoint3d::kOrigin + b[r];
    }
    out.degree = p;
    out.knots = std::move(u);
    out.controlPoints = std::move(ctrl);
    return out;
}

}  // namespace kdb

// --- AcDbSpline ---

ACRX_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, L"SPLINE")

namespace {

// Both functions hold a reference to c, so the curve must outlive the result.
kdb::ParamCurve paramCurve(const kdb::Nurbs& c) {
    return {[&c](double t) { return c.pointAt(t); }, [&c](double t) { return c.derivAt(t); }};
}

// Lengths are integrated over parts of at most this fraction of a knot span.
double lengthStep(const kdb::Nurbs& c) { return (c.endParam() - c.startParam()) / 256.0; }

}  // namespace

// m_d holds the data that is written to the file and m_curve the curve that is evaluated;
// rebuildCurve derives the second from the first. Tolerances that are not positive leave the
// defaults in place.
AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol,
                       double knotTol) {
    m_d.degree = std::max(1, degree);
    m_d.flags = (closed ? kClosed : 0) | (periodic ? kPeriodic : 0) | (rational ? kRational : 0);
    m_d.controlPoints.assign(controlPoints.begin(), controlPoints.end());
    m_d.knots.assign(knots.begin(), knots.end());
    if (rational) m_d.weights.assign(weights.begin(), weights.end());
    if (controlPtTol > 0.0) m_d.controlTol = controlPtTol;
    if (knotTol > 0.0) m_d.knotTol = knotTol;
    // When no knots are given, the generated ones are stored together with the control points and
    // weights, as a closed curve gets extra points that the knot count depends on.
    if (m_d.knots.empty()) {
        kdb::Nurbs c;
        c.degree = m_d.degree;
        c.controlPoints = m_d.controlPoints;
        c.weights = m_d.weights;
        c.makeUniformKnots(closed);
        m_d.controlPoints = c.controlPoints;
        m_d.weights = c.weights;
        m_d.knots = c.knots;
    }
    rebuildCurve();
    notePlane();
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance) {
    // Order is degree + 1, so order 4 asks for a cubic. The interpolation does not go beyond
    // degree 3.
    m_d.degree = std::clamp(order - 1, 1, 3);
    m_d.fitPoints.assign(fitPoints.begin(), fitPoints.end());
    if (fitTolerance > 0.0) m_d.fitTol = fitTolerance;
    m_d.hasFitTol = true;
    m_d.hasStartTangent = !startTangent.isZeroLength();
    m_d.hasEndTangent = !endTangent.isZeroLength();
    if (m_d.hasStartTangent) m_d.startTangent = startTangent.normal();
    if (m_d.hasEndTangent) m_d.endTangent = endTangent.normal();
    // A missing tangent is passed as null, which makes the interpolation estimate that end's
    // direction.
    m_curve = kdb::interpolateFitPoints(m_d.fitPoints, m_d.degree, m_d.hasStartTangent ? &m_d.startTangent : nullptr,
                                        m_d.hasEndTangent ? &m_d.endTangent : nullptr);
    // The control points through the fit points are stored with them, as
    // drawings from the host have both.
    m_d.controlPoints = m_curve.controlPoints;
    m_d.knots = m_curve.knots;
    // The interpolation may have lowered the degree, and the stored degree must match the stored
    // knots.
    m_d.degree = m_curve.isValid() ? m_curve.degree : m_d.degree;
    notePlane();
}

// Sets the planar flag, and the normal where the points define one. It never clears the flag, and
// a curve that is not planar leaves both untouched.
void AcDbSpline::notePlane() {
    // Planar when every control point lies in the plane of the first three
    // that span one (or on one line).
    const std::vector<AcGePoint3d>& pts = m_d.controlPoints;
    if (pts.size() < 2) return;
    const AcGePoint3d o = pts.front();
    AcGeVector3d n;
    // Pairs that are collinear with the first point give a zero product and are skipped until one
    // spans a plane.
    for (size_t i = 1; i + 1 < pts.size() && n.isZeroLength(); ++i) n = (pts[i] - o).crossProduct(pts[i + 1] - o);
    if (!n.isZeroLength()) {
        n.normalize();
        const double size = std::max(1.0, polygonSize(pts));
        for (const AcGePoint3d& p : pts)
            if (std::fabs((p - o).dotProduct(n)) > 1e-12 * size) return;
        // The two possible normals are told apart by z: one that points down is reversed. Points
        // on one line define no normal, so the stored one stays.
        m_d.normal = n.z < 0.0 ? -n : n;
    }
    m_d.flags |= kPlanar;
}

// Must run after each change to the data in m_d that shapes the curve. It works on a copy, so
// generated knots and wrapped points go into m_curve and m_d keeps what was given.
void AcDbSpline::rebuildCurve() {
    m_curve = kdb::Nurbs();
    kdb::Nurbs c;
    c.degree = m_d.degree;
    c.controlPoints = m_d.controlPoints;
    c.knots = m_d.knots;
    // Weights that do not match the control points in number are left out, and the curve is
    // evaluated as non-rational.
    if (m_d.weights.size() == m_d.controlPoints.size()) c.weights = m_d.weights;
    // A wrong knot count would make the curve invalid; uniform knots still let it be drawn.
    if (!c.controlPoints.empty() && c.knots.size() != c.controlPoints.size() + static_cast<size_t>(c.degree) + 1) {
        c.knots.clear();
        c.makeUniformKnots(isClosed() || isPeriodic());
    }
    if (c.isValid()) {
        m_curve = std::move(c);
        return;
    }
    // Fit points come second: they define the curve only when the control points make none. If
    // both fail, m_curve stays invalid and the queries report it.
    if (!m_d.fitPoints.empty())
        m_curve = kdb::interpolateFitPoints(m_d.fitPoints, m_d.degree, m_d.hasStartTangent ? &m_d.startTangent : nullptr,
                                            m_d.hasEndTangent ? &m_d.endTangent : nullptr);
}

// The index starts at 0. On eInvalidIndex, point is left unchanged.
Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index >= numControlPoints()) return Acad::eInvalidIndex;
    point = m_d.controlPoints[static_cast<size_t>(index)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index >= numFitPoints()) return Acad::eInvalidIndex;
    point = m_d.fitPoints[static_cast<size_t>(index)];
    return Acad::eOk;
}

// tangent is written only when the result is true.
bool AcDbSpline::startFitTangent(AcGeVector3d& tangent) const {
    if (m_d.hasStartTangent) tangent = m_d.startTangent;
    return m_d.hasStartTangent;
}

bool AcDbSpline::endFitTangent(AcGeVector3d& tangent) const {
    if (m_d.hasEndTangent) tangent = m_d.endTangent;
    return m_d.hasEndTangent;
}

// No range check here: the evaluation clamps param to the ends. Without a curve the result is a
// default point.
AcGePoint3d AcDbSpline::evalPoint(double param) const {
    return m_curve.isValid() ? m_curve.pointAt(param) : AcGePoint3d();
}

std::vector<kdb::CurvePiece> AcDbSpline::pieces() const {
    if (!m_curve.isValid()) return {};
    // The minimum keeps the tolerance positive when all control points coincide.
    const double tol = kPieceTolerance * std::max(polygonSize(m_curve.controlPoints), 1e-12);
    return kdb::chordPieces(paramCurve(m_curve), m_curve.chordParams(tol));
}

namespace {

// Lets parameters through that miss an end by rounding alone. Evaluation then clamps them, so at a
// range of 0 to 1 a value of 1 + 1e-10 gives the end point.
bool inRange(const kdb::Nurbs& c, double param) {
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    return param >= c.startParam() - tol && param <= c.endParam() + tol;
}

}  // namespace

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    param = m_curve.startParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    param = m_curve.endParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    if (!inRange(m_curve, param)) return Acad::eInvalidInput;
    point = m_curve.pointAt(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFirstDeriv(double param, AcGeVector3d& deriv) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    if (!inRange(m_curve, param)) return Acad::eInvalidInput;
    deriv = m_curve.derivAt(param);
    return Acad::eOk;
}

// The nearest point on the curve is found first, then accepted only if it lies within tolerance of
// the given one. For the nearest point without this condition there is getClosestPointTo.
Acad::ErrorStatus AcDbSpline::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    const double size = polygonSize(m_curve.controlPoints);
    const double t = kdb::nearestParam(paramCurve(m_curve), m_curve.chordParams(kPieceTolerance * size), point);
    // The tolerance grows with the coordinates and the curve's size, since rounding errors grow
    // with them too.
    const double tol = std::max(AcGeContext::gTol.equalPoint(),
                                1e-9 * (1.0 + std::fabs(point.x) + std::fabs(point.y) + size));
    if (m_curve.pointAt(t).distanceTo(point) > tol) return Acad::eInvalidInput;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    if (!inRange(m_curve, param)) return Acad::eInvalidInput;
    const double s = m_curve.startParam();
    // inRange allows a slight overshoot, which is clamped away so that no length beyond the ends
    // is measured.
    dist = kdb::curveLength(paramCurve(m_curve), m_curve.knots, s, std::clamp(param, s, m_curve.endParam()),
                            lengthStep(m_curve));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getParamAtDist(double dist, double& param) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    const kdb::ParamCurve c = paramCurve(m_curve);
    const double s = m_curve.startParam(), e = m_curve.endParam();
    // The total length is computed first to refuse distances off the curve. A small margin accepts
    // a total that the caller got from getDistAtParam and that differs by rounding.
    const double total = kdb::curveLength(c, m_curve.knots, s, e, lengthStep(m_curve));
    const double tol = 1e-9 * std::max(1.0, total);
    if (dist < -tol || dist > total + tol) return Acad::eInvalidInput;
    param = kdb::paramAtLength(c, m_curve.knots, s, e, lengthStep(m_curve), dist);
    return Acad::eOk;
}

// The unnamed flag has no effect, as a spline is not extended past its ends.
Acad::ErrorStatus AcDbSpline::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                bool) const {
    if (!m_curve.isValid()) return Acad::eDegenerateGeometry;
    const double size = polygonSize(m_curve.controlPoints);
    const double t = kdb::nearestParam(paramCurve(m_curve), m_curve.chordParams(kPieceTolerance * size), givenPoint);
    pointOnCurve = m_curve.pointAt(t);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const {
    if (!m_curve.isValid()) return Acad::eInvalidExtents;
    // Chords within a millionth of the size: the box is that close.
    AcDbExtents ext;
    // Sampling the curve gives a tighter box than the control points, which may lie well outside
    // the curve.
    for (const AcGePoint3d& p : m_curve.sample(1e-6 * std::max(polygonSize(m_curve.controlPoints), 1e-12)))
        ext.addPoint(p);
    extents = ext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points) const {
    const AcDbCurve* curve = AcDbCurve::cast(other);
    if (!other) return Acad::eNullEntityPointer;
    if (!curve) return Acad::eNotApplicable;
    // A spline does not extend beyond its ends.
    const AcDb::Intersect rest = (type & AcDb::kExtendArg) ? AcDb::kExtendArg : AcDb::kOnBothOperands;
    AcGePoint3dArray rough;
    if (const Acad::ErrorStatus es = AcDbCurve::intersectWith(other, rest, rough); es != Acad::eOk) return es;
    // The refinement is used only when neither curve is extended; otherwise the points found on
    // the chords are passed on as they are. Both ways add to points without emptying it.
    if (rest != AcDb::kOnBothOperands) {
        points.append(rough);
        return Acad::eOk;
    }
    kdb::refineIntersections(this, curve, rough, kPieceTolerance * std::max(polygonSize(m_curve.controlPoints), 1e-12),
                             points);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    for (AcGePoint3d& p : m_d.controlPoints) p = xform * p;
    for (AcGePoint3d& p : m_d.fitPoints) p = xform * p;
    // Tangents are directions, written as unit vectors.
    for (AcGeVector3d* t : {&m_d.startTangent, &m_d.endTangent}) {
        // A transform that collapses a tangent to nothing leaves the old direction, since a zero
        // vector cannot be normalised.
        const AcGeVector3d v = xform * *t;
        if (!v.isZeroLength()) *t = v.normal();
    }
    m_d.normal = kdb::transformNormal(xform, m_d.normal);
    // The curve is derived data and must follow the moved points before anything queries it.
    rebuildCurve();
    return AcDbEntity::transformBy(xform);
}

// Collects all groups first and builds the curve afterwards, because counts, knots and points can
// only be compared once everything is in. Inconsistent data is reported through the filer and does
// not fail the read.
Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    // Starts from defaults, so nothing of an earlier state survives a new read.
    m_d = Data();
    kdb::GroupReader r(filer, "SPLINE");
    // -1 stands for a count that was not given; such a count is not compared.
    int knotCount = -1, controlCount = -1, fitCount = -1;
    int lastCode = 0;
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        // The code of the group before is remembered so that case 41 can tell weights that follow
        // their points from weights in one block.
        const int previous = lastCode;
        lastCode = g.code;
        switch (g.code) {
            case 210:
                r.vector(g, m_d.normal);
                m_d.hasNormal = true;
                break;
            case 70: r.integer(g, m_d.flags); break;
            case 71: r.integer(g, m_d.degree); break;
            case 72: r.integer(g, knotCount); break;
            case 73: r.integer(g, controlCount); break;
            case 74: r.integer(g, fitCount); break;
            case 42: m_d.hasKnotTol = r.real(g, m_d.knotTol); break;
            case 43: m_d.hasControlTol = r.real(g, m_d.controlTol); break;
            case 44: m_d.hasFitTol = r.real(g, m_d.fitTol); break;
            case 12:
                r.vector(g, m_d.startTangent);
                m_d.hasStartTangent = true;
                break;
            case 13:
                r.vector(g, m_d.endTangent);
                m_d.hasEndTangent = true;
                break;
            case 40: {
                double k = 0.0;
                if (r.real(g, k)) m_d.knots.push_back(k);
                break;
            }
            case 41: {
                double w = 1.0;
                if (r.real(g, w)) m_d.weights.push_back(w);
                // A weight right after a control point belongs to it.
                if (previous == 10) m_d.weightsInline = true;
                break;
            }
            case 10: {
                AcGePoint3d p;
                r.point(g, p);
                m_d.controlPoints.push_back(p);
                break;
            }
            case 11: {
                AcGePoint3d p;
                r.point(g, p);
                m_d.fitPoints.push_back(p);
                break;
            }
            // Unknown groups are kept for writing, except that in input without markers a common
            // entity group is taken into the entity's fields.
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    auto check = [&](int declared, size_t actual, const char* what, int code) {
        if (declared >= 0 && static_cast<size_t>(declared) != actual)
            filer->reportProblem("SPLINE: " + std::to_string(declared) + " " + what + " declared (" +
                                 std::to_string(code) + "), " + std::to_string(actual) + " given");
    };
    check(knotCount, m_d.knots.size(), "knots", 72);
    check(controlCount, m_d.controlPoints.size(), "control points", 73);
    check(fitCount, m_d.fitPoints.size(), "fit points", 74);
    if (m_d.degree < 1) {
        filer->reportProblem("SPLINE: degree (71) " + std::to_string(m_d.degree) + " is less than 1");
        // Corrected before rebuildCurve, which adds the degree to unsigned sizes; a negative one
        // would wrap around.
        m_d.degree = 1;
    }
    if (!m_d.weights.empty() && m_d.weights.size() != m_d.controlPoints.size())
        filer->reportProblem("SPLINE: " + std::to_string(m_d.weights.size()) + " weights (41) for " +
                             std::to_string(m_d.controlPoints.size()) + " control points");
    // The knots in m_d remain as read even when uniform ones are used for the curve, so the
    // comparison below still sees the original count.
    rebuildCurve();
    if (!m_curve.isValid() && (!m_d.controlPoints.empty() || !m_d.fitPoints.empty()))
        filer->reportProblem("SPLINE: its control points, knots and fit points make no curve");
    else if (!m_d.controlPoints.empty() &&
             m_d.knots.size() != m_d.controlPoints.size() + static_cast<size_t>(m_d.degree) + 1)
        filer->reportProblem("SPLINE: " + std::to_string(m_d.knots.size()) + " knots for " +
                             std::to_string(m_d.controlPoints.size()) + " control points of degree " +
                             std::to_string(m_d.degree) + "; drawn with uniform knots");
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbSpline");
    // A normal that was read is written back even if it is the default +Z; otherwise it is written
    // only when it differs from that.
    if (m_d.hasNormal || !kdb::isPlusZ(m_d.normal))
        filer->writePoint(210, AcGePoint3d(m_d.normal.x, m_d.normal.y, m_d.normal.z));
    filer->writeInt(70, m_d.flags);
    filer->writeInt(71, m_d.degree);
    // The counts come from the stored data and not from those declared on input, so they match the
    // groups that follow.
    filer->writeInt(72, static_cast<std::int64_t>(m_d.knots.size()));
    filer->writeInt(73, static_cast<std::int64_t>(m_d.controlPoints.size()));
    filer->writeInt(74, static_cast<std::int64_t>(m_d.fitPoints.size()));
    filer->writeReal(42, m_d.knotTol);
    filer->writeReal(43, m_d.controlTol);
    if (m_d.hasFitTol || !m_d.fitPoints.empty()) filer->writeReal(44, m_d.fitTol);
    auto vec = [](const AcGeVector3d& v) { return AcGePoint3d(v.x, v.y, v.z); };
    if (m_d.hasStartTangent) filer->writePoint(12, vec(m_d.startTangent));
    if (m_d.hasEndTangent) filer->writePoint(13, vec(m_d.endTangent));
    for (double k : m_d.knots) filer->writeReal(40, k);
    // Inline order needs one weight for each point. If the numbers differ, all weights are written
    // as a block ahead of the points, so none is lost.
    const bool inlineWeights = m_d.weightsInline && m_d.weights.size() == m_d.controlPoints.size();
    if (!inlineWeights)
        for (double w : m_d.weights) filer->writeReal(41, w);
    for (size_t i = 0; i < m_d.controlPoints.size(); ++i) {
        filer->writePoint(10, m_d.controlPoints[i]);
        if (inlineWeights) filer->writeReal(41, m_d.weights[i]);
    }
    for (const AcGePoint3d& p : m_d.fitPoints) filer->writePoint(11, p);
    kdb::writeKept(filer, m_d.kept, "AcDbSpline", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbSpline"});
    return Acad::eOk;
}

// The evaluated curve is copied along with its data, so the copy needs no rebuildCurve. The target
// must be an AcDbSpline, as the cast is unchecked.
void AcDbSpline::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    auto* t = static_cast<AcDbSpline*>(target);
    t->m_d = m_d;
    t->m_curve = m_curve;
}
