// Ellipses: the elliptical arc value (points, chords, affine images, exact
// extents) and the ELLIPSE entity with its curve queries and DXF groups.
#include "host/db/dbellipse.h"

#include "host/db/dbcurvenum.h"
#include "host/db/dbentsio.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kTwoPi = 2.0 * kge::kPi;
// The pieces of an ellipse are chords no farther than this fraction of its
// major radius from it: fine enough for the plug-in's searches (a 10 m
// ellipse is followed to a millimetre) at most 223 chords a turn.
constexpr double kPieceTolerance = 1e-4;
constexpr int kMaxChords = 1 << 16;

bool fullSweep(double sweep) { return sweep >= kTwoPi - 1e-12; }

// Whether two vectors are perpendicular within rounding.
bool perpendicular(const AcGeVector3d& a, const AcGeVector3d& b) {
    return std::fabs(a.dotProduct(b)) <= 1e-12 * a.length() * b.length();
}

}  // namespace

namespace kdb {

// --- Elliptical arcs ---

AcGePoint3d EllipseArc::pointAt(double t) const { return center + major * std::cos(t) + minor * std::sin(t); }

AcGeVector3d EllipseArc::derivAt(double t) const { return minor * std::cos(t) - major * std::sin(t); }

bool EllipseArc::isFull() const { return fullSweep(end - start); }

std::vector<double> EllipseArc::chordParams(double tolerance) const {
    const double a = std::max(major.length(), minor.length());
    if (!(tolerance > 0.0)) tolerance = a * 1e-3;
    // A chord over a parameter step h stays within h^2/8 * max|P''| of the
    // arc, and |P''| never exceeds the major radius.
    const double sweep = end - start;
    int n = 1;
    if (a > 0.0 && sweep > 0.0) {
        const double h = std::sqrt(8.0 * tolerance / a);
        n = static_cast<int>(std::clamp(std::ceil(sweep / h), 1.0, double(kMaxChords)));
    }
    if (isFull()) n = std::max(n, 4);
    std::vector<double> out(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) out[static_cast<size_t>(i)] = i == n ? end : start + sweep * i / n;
    return out;
}

std::vector<AcGePoint3d> EllipseArc::sample(double tolerance) const {
    std::vector<AcGePoint3d> out;
    for (double t : chordParams(tolerance)) out.push_back(pointAt(t));
    return out;
}

bool EllipseArc::transformBy(const AcGeMatrix3d& m) {
    const AcGeVector3d u = m * major, v = m * minor;
    if (u.isZeroLength() || v.isZeroLength()) return false;
    // The images are conjugate semi-diameters; the axes are where their
    // combination u cos t + v sin t is longest and shortest.
    double t0 = 0.0;
    if (!perpendicular(u, v) || u.length() < v.length()) {
        t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.dotProduct(u) - v.dotProduct(v));
    }
    AcGeVector3d a = u * std::cos(t0) + v * std::sin(t0);
    AcGeVector3d b = v * std::cos(t0) - u * std::sin(t0);
    if (b.length() > a.length()) {
        const AcGeVector3d na = b;
        b = -a;
        a = na;
        t0 += kge::kPi / 2.0;
    }
    if (!(b.length() > 1e-12 * a.length())) return false;
    center = m * center;
    major = a;
    minor = b;
    // The point at old parameter t is the point at t - t0 now.
    const double sweep = end - start;
    if (fullSweep(sweep)) {
        if (t0 != 0.0) start = 0.0, end = kTwoPi;
    } else if (t0 != 0.0) {
        start = kge::normalizeAngle(start - t0);
        end = start + sweep;
    }
    return true;
}

AcDbExtents EllipseArc::extents() const {
    AcDbExtents ext;
    ext.addPoint(pointAt(start));
    ext.addPoint(pointAt(end));
    const double u[3] = {major.x, major.y, major.z}, v[3] = {minor.x, minor.y, minor.z};
    for (int k = 0; k < 3; ++k) {
        if (u[k] == 0.0 && v[k] == 0.0) continue;
        // Coordinate k is c + u cos t + v sin t: extreme where tan t = v / u.
        const double t = std::atan2(v[k], u[k]);
        for (double e : {t, t + kge::kPi}) {
            const double d = kge::normalizeAngle(e - start);
            if (d <= end - start) ext.addPoint(pointAt(start + d));
        }
    }
    return ext;
}

// Both map each quarter turn onto itself, so whole turns are kept apart and
// the fraction converted: the result grows with the argument.
double ellipseParamAtAngle(double angle, double ratio) {
    const double turns = std::floor(angle / kTwoPi);
    const double a = angle - turns * kTwoPi;
    return kge::normalizeAngle(std::atan2(std::sin(a), ratio * std::cos(a))) + turns * kTwoPi;
}

double ellipseAngleAtParam(double param, double ratio) {
    const double turns = std::floor(param / kTwoPi);
    const double t = param - turns * kTwoPi;
    return kge::normalizeAngle(std::atan2(ratio * std::sin(t), std::cos(t))) + turns * kTwoPi;
}

}  // namespace kdb

// --- AcDbEllipse ---

ACRX_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, L"ELLIPSE")

namespace {

kdb::ParamCurve paramCurve(const kdb::EllipseArc& a) {
    return {[a](double t) { return a.pointAt(t); }, [a](double t) { return a.derivAt(t); }};
}

// Lengths are integrated over parts of at most this parameter step.
constexpr double kLengthStep = kge::kPi / 16.0;

}  // namespace

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
    set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
    if (majorAxis.isZeroLength() || unitNormal.isZeroLength() || !(radiusRatio > 0.0 && radiusRatio <= 1.0) ||
        !perpendicular(unitNormal, majorAxis))
        return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.center = center;
    m_d.normal = unitNormal.normal();
    m_d.major = majorAxis;
    m_d.ratio = radiusRatio;
    double sweep = endAngle - startAngle;
    m_d.startParam = kge::normalizeAngle(paramAtAngle(startAngle));
    if (fullSweep(std::fabs(sweep)) || sweep == 0.0) {
        m_d.endParam = m_d.startParam + kTwoPi;
    } else {
        const double e = kge::normalizeAngle(paramAtAngle(endAngle));
        sweep = kge::normalizeAngle(e - m_d.startParam);
        m_d.endParam = m_d.startParam + (sweep > 0.0 ? sweep : kTwoPi);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& center) { return kdb::setField(this, m_d.center, center); }

AcGeVector3d AcDbEllipse::minorAxis() const { return m_d.normal.crossProduct(m_d.major) * m_d.ratio; }

Acad::ErrorStatus AcDbEllipse::setStartParam(double param) {
    if (!std::isfinite(param)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.startParam, param);
}

Acad::ErrorStatus AcDbEllipse::setEndParam(double param) {
    if (!std::isfinite(param)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.endParam, param);
}

double AcDbEllipse::startAngle() const { return kge::normalizeAngle(angleAtParam(m_d.startParam)); }

double AcDbEllipse::endAngle() const {
    const kdb::EllipseArc a = arc();
    const double e = kge::normalizeAngle(angleAtParam(a.end));
    return a.isFull() || e == 0.0 ? e + kTwoPi : e;
}

kdb::EllipseArc AcDbEllipse::arc() const {
    kdb::EllipseArc a;
    a.center = m_d.center;
    a.major = m_d.major;
    a.minor = minorAxis();
    // The file's parameters as a range start < end within one turn after start.
    a.start = m_d.startParam;
    double sweep = m_d.endParam - m_d.startParam;
    if (!fullSweep(sweep)) {
        sweep = kge::normalizeAngle(sweep);
        if (sweep == 0.0) sweep = kTwoPi;
    } else {
        sweep = kTwoPi;
    }
    a.end = a.start + sweep;
    return a;
}

bool AcDbEllipse::isClosed() const { return arc().isFull(); }

std::vector<kdb::CurvePiece> AcDbEllipse::pieces() const {
    const kdb::EllipseArc a = arc();
    return kdb::chordPieces(paramCurve(a), a.chordParams(kPieceTolerance * m_d.major.length()));
}

Acad::ErrorStatus AcDbEllipse::getStartParam(double& param) const {
    param = arc().start;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getEndParam(double& param) const {
    param = arc().end;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getPointAtParam(double param, AcGePoint3d& point) const {
    const kdb::EllipseArc a = arc();
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    if (param < a.start - tol || param > a.end + tol) return Acad::eInvalidInput;
    point = a.pointAt(std::clamp(param, a.start, a.end));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getFirstDeriv(double param, AcGeVector3d& deriv) const {
    const kdb::EllipseArc a = arc();
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    if (param < a.start - tol || param > a.end + tol) return Acad::eInvalidInput;
    deriv = a.derivAt(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    const kdb::EllipseArc a = arc();
    const AcGeVector3d d = point - a.center;
    const double u2 = a.major.lengthSqrd(), v2 = a.minor.lengthSqrd();
    if (!(u2 > 0.0) || !(v2 > 0.0)) return Acad::eDegenerateGeometry;
    const double t = std::atan2(d.dotProduct(a.minor) / v2, d.dotProduct(a.major) / u2);
    const double tol = std::max(AcGeContext::gTol.equalPoint(),
                                1e-9 * (1.0 + std::fabs(point.x) + std::fabs(point.y) + std::sqrt(u2)));
    if (a.pointAt(t).distanceTo(point) > tol) return Acad::eInvalidInput;
    const double from = kge::normalizeAngle(t - a.start);
    if (from <= a.end - a.start + 1e-12) {
        param = a.start + from;
        return Acad::eOk;
    }
    // Just before the start counts as the start.
    if (kTwoPi - from <= 1e-12) {
        param = a.start;
        return Acad::eOk;
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbEllipse::getDistAtParam(double param, double& dist) const {
    const kdb::EllipseArc a = arc();
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    if (param < a.start - tol || param > a.end + tol) return Acad::eInvalidInput;
    dist = kdb::curveLength(paramCurve(a), {}, a.start, std::clamp(param, a.start, a.end), kLengthStep);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getParamAtDist(double dist, double& param) const {
    const kdb::EllipseArc a = arc();
    const kdb::ParamCurve c = paramCurve(a);
    const double total = kdb::curveLength(c, {}, a.start, a.end, kLengthStep);
    if (dist < -1e-9 * std::max(1.0, total) || dist > total + 1e-9 * std::max(1.0, total))
        return Acad::eInvalidInput;
    param = kdb::paramAtLength(c, {}, a.start, a.end, kLengthStep, dist);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                 bool extend) const {
    kdb::EllipseArc a = arc();
    if (extend) a.end = a.start + kTwoPi;
    const double t = kdb::nearestParam(paramCurve(a), a.chordParams(kPieceTolerance * m_d.major.length()), givenPoint);
    pointOnCurve = a.pointAt(t);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getArea(double& area) const {
    const kdb::EllipseArc a = arc();
    // The sector swept from the center, less (or plus) the triangle that
    // the closing chord cuts off: (ab/2)(sweep - sin sweep).
    const double ab = a.major.length() * a.minor.length();
    const double sweep = a.end - a.start;
    area = a.isFull() ? kge::kPi * ab : ab / 2.0 * (sweep - std::sin(sweep));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const {
    if (m_d.major.isZeroLength()) return Acad::eInvalidExtents;
    extents = arc().extents();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                             AcGePoint3dArray& points) const {
    const AcDbCurve* curve = AcDbCurve::cast(other);
    if (!other) return Acad::eNullEntityPointer;
    if (!curve) return Acad::eNotApplicable;
    // Extended, an arc is its whole ellipse.
    std::unique_ptr<AcDbEllipse> whole;
    const AcDbEllipse* self = this;
    if ((type & AcDb::kExtendThis) && !isClosed()) {
        whole.reset(static_cast<AcDbEllipse*>(clone()));
        whole->m_d.endParam = whole->m_d.startParam + kTwoPi;
        self = whole.get();
    }
    const AcDb::Intersect rest = (type & AcDb::kExtendArg) ? AcDb::kExtendArg : AcDb::kOnBothOperands;
    AcGePoint3dArray rough;
    if (const Acad::ErrorStatus es = self->AcDbCurve::intersectWith(other, rest, rough); es != Acad::eOk) return es;
    // Beyond the other curve's ends its points cannot be followed.
    if (rest != AcDb::kOnBothOperands) {
        points.append(rough);
        return Acad::eOk;
    }
    kdb::refineIntersections(self, curve, rough, kPieceTolerance * m_d.major.length(), points);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform) {
    kdb::EllipseArc a = arc();
    const bool similar = kdb::isUniformInPlane(xform, m_d.normal);
    if (similar) {
        // The axes stay the axes: keep the ratio and the parameters as they are.
        a.center = xform * a.center;
        a.major = xform * a.major;
        a.minor = xform * a.minor;
        if (a.major.isZeroLength()) return Acad::eInvalidInput;
    } else if (!a.transformBy(xform)) {
        return Acad::eInvalidInput;
    }
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The normal follows the host's rule for normals (a mirror in the XY
    // plane keeps +Z); when the new axes turn the other way about it, the
    // minor axis is reversed and the parameters with it.
    const AcGeVector3d n = kdb::transformNormal(xform, m_d.normal);
    const bool flip = a.major.crossProduct(a.minor).dotProduct(n) < 0.0;
    m_d.center = a.center;
    m_d.major = a.major;
    m_d.normal = n;
    if (!similar) m_d.ratio = std::min(1.0, a.minor.length() / a.major.length());
    if (flip) {
        m_d.startParam = kge::normalizeAngle(-a.end);
        m_d.endParam = m_d.startParam + (a.end - a.start);
    } else if (!similar) {
        m_d.startParam = a.start;
        m_d.endParam = a.end;
    }
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbEllipse::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "ELLIPSE");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.center); break;
            case 11: r.vector(g, m_d.major); break;
            case 210: r.vector(g, m_d.normal); break;
            case 40: r.real(g, m_d.ratio); break;
            case 41: r.real(g, m_d.startParam); break;
            case 42: r.real(g, m_d.endParam); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    if (m_d.major.isZeroLength()) filer->reportProblem("ELLIPSE: zero major axis (11)");
    if (!(m_d.ratio > 0.0 && m_d.ratio <= 1.0)) {
        filer->reportProblem("ELLIPSE: axis ratio (40) " + std::to_string(m_d.ratio) + " is not in (0, 1]");
        m_d.ratio = std::clamp(m_d.ratio, 1e-6, 1.0);
    }
    if (m_d.normal.isZeroLength()) {
        filer->reportProblem("ELLIPSE: zero normal (210)");
        m_d.normal = AcGeVector3d::kZAxis;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbEllipse");
    filer->writePoint(10, m_d.center);
    filer->writePoint(11, AcGePoint3d(m_d.major.x, m_d.major.y, m_d.major.z));
    filer->writePoint(210, AcGePoint3d(m_d.normal.x, m_d.normal.y, m_d.normal.z));
    filer->writeReal(40, m_d.ratio);
    filer->writeReal(41, m_d.startParam);
    filer->writeReal(42, m_d.endParam);
    kdb::writeKept(filer, m_d.kept, "AcDbEllipse", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbEllipse"});
    return Acad::eOk;
}

void AcDbEllipse::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    static_cast<AcDbEllipse*>(target)->m_d = m_d;
}
