// Chords, lengths and nearest points of curves given by a formula.
#include "host/db/dbcurvenum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kdb {

namespace {

// Five-point Gauss-Legendre nodes and weights on [-1, 1]: exact for
// polynomials up to degree 9, far beyond what a smooth span needs.
constexpr double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                0.2369268850561891, 0.2369268850561891};

double speedAt(const ParamCurve& c, double t) { return c.deriv(t).length(); }

double gaussLength(const ParamCurve& c, double a, double b) {
    const double half = (b - a) / 2.0, mid = (a + b) / 2.0;
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * speedAt(c, mid + half * kNodes[i]);
    return sum * half;
}

// The intervals of [a, b] cut at the breaks and into parts of at most maxStep.
std::vector<double> cuts(const std::vector<double>& breaks, double a, double b, double maxStep) {
    std::vector<double> at{a};
    for (double k : breaks)
        if (k > a && k < b) at.push_back(k);
    at.push_back(b);
    std::vector<double> out{a};
    for (size_t i = 1; i < at.size(); ++i) {
        const double span = at[i] - at[i - 1];
        const int n = std::max(1, static_cast<int>(std::ceil(span / maxStep)));
        for (int k = 1; k <= n; ++k) out.push_back(k == n ? at[i] : at[i - 1] + span * k / n);
    }
    return out;
}

}  // namespace

double distXY(const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<CurvePiece> chordPieces(const ParamCurve& c, const std::vector<double>& params) {
    std::vector<CurvePiece> out;
    out.reserve(params.size());
    AcGePoint3d prev = params.empty() ? AcGePoint3d() : c.point(params.front());
    for (size_t i = 1; i < params.size(); ++i) {
        const double t0 = params[i - 1], t1 = params[i];
        if (!(t1 > t0)) continue;
        const AcGePoint3d next = c.point(t1);
        CurvePiece p;
        p.p0 = t0;
        p.p1 = t1;
        p.pBase = t0;
        p.base = prev;
        p.dir = (next - prev) / (t1 - t0);
        out.push_back(p);
        prev = next;
    }
    return out;
}

double curveLength(const ParamCurve& c, const std::vector<double>& breaks, double a, double b, double maxStep) {
    if (!(b > a)) return 0.0;
    const std::vector<double> at = cuts(breaks, a, b, maxStep);
    double sum = 0.0;
    for (size_t i = 1; i < at.size(); ++i) sum += gaussLength(c, at[i - 1], at[i]);
    return sum;
}

double paramAtLength(const ParamCurve& c, const std::vector<double>& breaks, double a, double b, double maxStep,
                     double dist) {
    if (!(dist > 0.0) || !(b > a)) return a;
    const std::vector<double> at = cuts(breaks, a, b, maxStep);
    double before = 0.0;
    for (size_t i = 1; i < at.size(); ++i) {
        const double len = gaussLength(c, at[i - 1], at[i]);
        if (before + len < dist && i + 1 < at.size()) {
            before += len;
            continue;
        }
        // Within this interval: Newton on the length, kept inside it.
        double lo = at[i - 1], hi = at[i];
        double t = lo + (hi - lo) * std::clamp((dist - before) / std::max(len, 1e-300), 0.0, 1.0);
        for (int iter = 0; iter < 60; ++iter) {
            const double f = before + gaussLength(c, at[i - 1], t) - dist;
            if (std::fabs(f) <= 1e-13 * std::max(1.0, dist)) break;
            if (f > 0.0) hi = t;
            else lo = t;
            const double s = speedAt(c, t);
            double next = s > 0.0 ? t - f / s : (lo + hi) / 2.0;
            if (!(next > lo && next < hi)) next = (lo + hi) / 2.0;
            t = next;
        }
        return std::clamp(t, a, b);
    }
    return b;
}

double nearestParam(const ParamCurve& c, const std::vector<double>& params, const AcGePoint3d& p) {
    if (params.empty()) return 0.0;
    size_t best = 0;
    double bestD = distXY(c.point(params[0]), p);
    for (size_t i = 1; i < params.size(); ++i) {
        const double d = distXY(c.point(params[i]), p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    // Golden-section search between the neighbours of the best sample: the
    // distance has one minimum there when the samples are fine enough.
    double lo = params[best > 0 ? best - 1 : 0], hi = params[std::min(best + 1, params.size() - 1)];
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = distXY(c.point(x1), p), f2 = distXY(c.point(x2), p);
    for (int iter = 0; iter < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(lo) + std::fabs(hi)); ++iter) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = distXY(c.point(x1), p);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = distXY(c.point(x2), p);
        }
    }
    double t = (lo + hi) / 2.0;
    // The search finds the minimum to about the square root of the
    // precision; the root of (P(t) - p) . P'(t) sharpens it, where the
    // neighbours bracket one.
    auto slope = [&](double u) {
        const AcGePoint3d q = c.point(u);
        const AcGeVector3d d = c.deriv(u);
        return (q.x - p.x) * d.x + (q.y - p.y) * d.y;
    };
    double a = params[best > 0 ? best - 1 : 0], b = params[std::min(best + 1, params.size() - 1)];
    double fa = slope(a), fb = slope(b);
    if (fa < 0.0 && fb > 0.0) {
        // The Illinois variant of regula falsi: it keeps the bracket.
        int side = 0;
        for (int iter = 0; iter < 100; ++iter) {
            const double m = (a * fb - b * fa) / (fb - fa);
            const double fm = slope(m);
            if (fm == 0.0 || b - a <= 1e-15 * std::max(1.0, std::fabs(a) + std::fabs(b))) {
                a = b = m;
                break;
            }
            if (fm < 0.0) {
                a = m;
                fa = fm;
                if (side == -1) fb /= 2.0;
                side = -1;
            } else {
                b = m;
                fb = fm;
                if (side == 1) fa /= 2.0;
                side = 1;
            }
        }
        const double r = (a + b) / 2.0;
        if (distXY(c.point(r), p) <= distXY(c.point(t), p) * (1.0 + 1e-12)) t = r;
    }
    return distXY(c.point(t), p) <= bestD ? t : params[best];
}

namespace {

// The parameter of a curve at the point of it nearest to p; false when the
// curve cannot say.
bool paramNear(const AcDbCurve* c, const AcGePoint3d& p, double& t) {
    AcGePoint3d q;
    return c->getClosestPointTo(p, q) == Acad::eOk && c->getParamAtPoint(q, t) == Acad::eOk;
}

}  // namespace

void refineIntersections(const AcDbCurve* a, const AcDbCurve* b, const AcGePoint3dArray& rough, double tol,
                         AcGePoint3dArray& points) {
    // Newton steps are kept within each curve's parameter range.
    auto range = [](const AcDbCurve* c, double& lo, double& hi) {
        lo = -std::numeric_limits<double>::infinity();
        hi = std::numeric_limits<double>::infinity();
        double v = 0.0;
        if (c->getStartParam(v) == Acad::eOk) lo = v;
        if (c->getEndParam(v) == Acad::eOk) hi = v;
    };
    double sLo, sHi, tLo, tHi;
    range(a, sLo, sHi);
    range(b, tLo, tHi);
    std::vector<AcGePoint3d> found;
    for (const AcGePoint3d& r : rough) {
        double s = 0.0, t = 0.0;
        AcGePoint3d result = r;
        if (paramNear(a, r, s) && paramNear(b, r, t)) {
            // The closest the two points came, and where.
            double best = std::numeric_limits<double>::infinity();
            for (int iter = 0; iter < 40; ++iter) {
                AcGePoint3d pa, pb;
                AcGeVector3d da, db;
                if (a->getPointAtParam(s, pa) != Acad::eOk || b->getPointAtParam(t, pb) != Acad::eOk ||
                    a->getFirstDeriv(s, da) != Acad::eOk || b->getFirstDeriv(t, db) != Acad::eOk)
                    break;
                const double fx = pa.x - pb.x, fy = pa.y - pb.y;
                const double d = std::hypot(fx, fy);
                if (d < best) {
                    best = d;
                    result = AcGePoint3d((pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, pa.z);
                }
                if (d <= 1e-13 * (1.0 + std::fabs(pa.x) + std::fabs(pa.y))) break;
                // a(s) + a' ds = b(t) + b' dt.
                const double det = db.x * da.y - da.x * db.y;
                if (std::fabs(det) <= 1e-14 * da.length() * db.length()) {
                    // Tangent there: step to the points nearest each other.
                    if (!paramNear(b, pa, t) || b->getPointAtParam(t, pb) != Acad::eOk || !paramNear(a, pb, s)) break;
                    continue;
                }
                s = std::clamp(s + (fx * db.y - db.x * fy) / det, sLo, sHi);
                t = std::clamp(t + (da.x * -fy + fx * da.y) / det, tLo, tHi);
            }
            if (best > tol) continue;  // the curves only come near each other
        }
        bool dup = false;
        const double same = std::max(1e-9 * (1.0 + std::fabs(result.x) + std::fabs(result.y)), tol);
        for (const AcGePoint3d& f : found) dup = dup || distXY(f, result) <= same;
        if (!dup) found.push_back(result);
    }
    for (const AcGePoint3d& p : found) points.append(p);
}

}  // namespace kdb
