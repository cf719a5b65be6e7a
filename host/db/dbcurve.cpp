// Curves: the parameter interface shared by every curve (worked on the
// curve's pieces), and the simple entities: points, lines, circles, arcs,
// rays and construction lines.
#include "host/db/dbentsio.h"

#include <algorithm>
#include <cmath>
#include <limits>

using kdb::CurvePiece;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance tolerance for "on the curve" tests, relative to the size of the
// coordinates so that large floor plans behave like small ones.
double onCurveTol(const AcGePoint3d& p) {
    return std::max(AcGeContext::gTol.equalPoint(), 1e-9 * (1.0 + std::fabs(p.x) + std::fabs(p.y)));
}

double dist2d(const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The parameter of the point of a piece nearest to p (in the XY plane).
double closestParam(const CurvePiece& c, const AcGePoint3d& p) {
    if (!c.isArc) {
        const double d2 = c.dir.x * c.dir.x + c.dir.y * c.dir.y;
        double t = c.pBase;
        if (d2 > 0.0) t = c.pBase + ((p.x - c.base.x) * c.dir.x + (p.y - c.base.y) * c.dir.y) / d2;
        return std::clamp(t, c.p0, c.p1);
    }
    const double theta = std::atan2(p.y - c.center.y, p.x - c.center.x);
    if (c.rate == 0.0) return c.p0;
    // Walk from the piece's start in its sense of rotation.
    const double a0 = c.angBase + c.rate * (c.p0 - c.pBase);
    const double span = std::fabs(c.rate * (c.p1 - c.p0));
    const double d = c.rate > 0.0 ? kge::normalizeAngle(theta - a0) : kge::normalizeAngle(a0 - theta);
    if (d <= span) return c.p0 + d / std::fabs(c.rate);
    const AcGePoint3d s = c.pointAt(c.p0), e = c.pointAt(c.p1);
    return dist2d(s, p) <= dist2d(e, p) ? c.p0 : c.p1;
}

// Circles and arcs: their circle's accessors, transform and DXF groups.
AcGePoint3d circleCenter(const kdb::CircleData& d) { return kdb::ocsToWcsPoint(d.centerOcs, d.normal); }

Acad::ErrorStatus setCircleCenter(AcDbObject* obj, kdb::CircleData& d, const AcGePoint3d& c) {
    return kdb::setField(obj, d.centerOcs, kdb::wcsToOcsPoint(c, d.normal));
}

Acad::ErrorStatus setCircleRadius(AcDbObject* obj, kdb::CircleData& d, double r) {
    if (!(r > 0.0)) return Acad::eInvalidInput;
    return kdb::setField(obj, d.radius, r);
}

// Moves the circle by a transform that keeps it circular.
void transformCircle(kdb::CircleData& d, const AcGeMatrix3d& xform) {
    const AcGePoint3d c = xform * circleCenter(d);
    d.radius *= kdb::inPlaneScale(xform, d.normal);
    d.thickness *= (xform * d.normal).length();
    d.normal = kdb::transformNormal(xform, d.normal);
    d.centerOcs = kdb::wcsToOcsPoint(c, d.normal);
}

// Reads a group of the AcDbCircle section; false for any other group.
bool readCircleGroup(kdb::GroupReader& r, const AcDbDxfGroup& g, kdb::CircleData& d) {
    switch (g.code) {
        case 10: r.point(g, d.centerOcs); return true;
        case 40: r.real(g, d.radius); return true;
        case 39: r.real(g, d.thickness); return true;
        case 210: r.vector(g, d.normal); return true;
        default: return false;
    }
}

// The AcDbCircle section: its marker and the circle's groups.
void writeCircleSection(AcDbDxfFiler* filer, const kdb::CircleData& d) {
    kdb::writeMarker(filer, "AcDbCircle");
    if (d.thickness != 0.0) filer->writeReal(39, d.thickness);
    filer->writePoint(10, d.centerOcs);
    filer->writeReal(40, d.radius);
    kdb::writeNormal(filer, d.normal);
}

}  // namespace

// --- Pieces ---

AcGePoint3d CurvePiece::pointAt(double p) const {
    if (!isArc) return base + dir * (p - pBase);
    const double a = angBase + rate * (p - pBase);
    return {center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z};
}

AcGeVector3d CurvePiece::derivAt(double p) const {
    if (!isArc) return dir;
    const double a = angBase + rate * (p - pBase);
    return AcGeVector3d(-std::sin(a), std::cos(a), 0.0) * (radius * rate);
}

double CurvePiece::speed() const { return isArc ? radius * std::fabs(rate) : dir.length(); }

// --- AcDbCurve ---

ACRX_DEFINE_ABSTRACT_MEMBERS(AcDbCurve, AcDbEntity)

void AcDbCurve::paramRange(double& start, double& end) const {
    const std::vector<CurvePiece> ps = pieces();
    start = ps.empty() ? 0.0 : ps.front().p0;
    end = ps.empty() ? 0.0 : ps.back().p1;
}

Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
    double s, e;
    paramRange(s, e);
    if (!std::isfinite(s)) return Acad::eNotApplicable;
    param = s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
    double s, e;
    paramRange(s, e);
    if (!std::isfinite(e)) return Acad::eNotApplicable;
    param = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    double p;
    if (const Acad::ErrorStatus es = getStartParam(p); es != Acad::eOk) return es;
    return getPointAtParam(p, point);
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    double p;
    if (const Acad::ErrorStatus es = getEndParam(p); es != Acad::eOk) return es;
    return getPointAtParam(p, point);
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    for (const CurvePiece& c : ps)
        if (param >= c.p0 - tol && param <= c.p1 + tol) {
            point = c.pointAt(std::clamp(param, c.p0, c.p1));
            return Acad::eOk;
        }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& deriv) const {
    const std::vector<CurvePiece> ps = pieces();
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    for (const CurvePiece& c : ps)
        if (param >= c.p0 - tol && param <= c.p1 + tol) {
            deriv = c.derivAt(param);
            return Acad::eOk;
        }
    return ps.empty() ? Acad::eDegenerateGeometry : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    const double tol = onCurveTol(point);
    for (const CurvePiece& c : ps) {
        const double t = closestParam(c, point);
        if (dist2d(c.pointAt(t), point) <= tol) {
            param = t;
            return Acad::eOk;
        }
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    const double tol = 1e-9 * std::max(1.0, std::fabs(param));
    double before = 0.0;
    for (const CurvePiece& c : ps) {
        if (param >= c.p0 - tol && param <= c.p1 + tol) {
            // An unbounded start measures from parameter 0 (the base point).
            const double from = std::isfinite(c.p0) ? c.p0 : 0.0;
            dist = before + (std::clamp(param, c.p0, c.p1) - from) * c.speed();
            return Acad::eOk;
        }
        before += (c.p1 - c.p0) * c.speed();
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    const double tol = 1e-9 * std::max(1.0, std::fabs(dist));
    double before = 0.0;
    for (const CurvePiece& c : ps) {
        const double sp = c.speed();
        const double from = std::isfinite(c.p0) ? c.p0 : 0.0;
        const double len = (c.p1 - c.p0) * sp;
        if (!std::isfinite(c.p0) || dist <= before + len + tol) {
            if (sp == 0.0) {
                if (std::fabs(dist - before) <= tol) {
                    param = c.p0;
                    return Acad::eOk;
                }
                continue;
            }
            const double t = from + (dist - before) / sp;
            if (t < c.p0 - 1e-9 * std::max(1.0, std::fabs(c.p0))) return Acad::eInvalidInput;
            param = std::clamp(t, c.p0, c.p1);
            return Acad::eOk;
        }
        before += len;
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double p;
    if (const Acad::ErrorStatus es = getParamAtPoint(point, p); es != Acad::eOk) return es;
    return getDistAtParam(p, dist);
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
    double p;
    if (const Acad::ErrorStatus es = getParamAtDist(dist, p); es != Acad::eOk) return es;
    return getPointAtParam(p, point);
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                               bool extend) const {
    std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    if (extend && !isClosed()) {
        CurvePiece& first = ps.front();
        CurvePiece& last = ps.back();
        if (first.isArc) first.p0 = first.p1 - 2.0 * kge::kPi / std::fabs(first.rate);
        else first.p0 = -kInf;
        if (last.isArc) last.p1 = last.p0 + 2.0 * kge::kPi / std::fabs(last.rate);
        else last.p1 = kInf;
    }
    double best = kInf;
    for (const CurvePiece& c : ps) {
        const AcGePoint3d q = c.pointAt(closestParam(c, givenPoint));
        const double d = dist2d(q, givenPoint);
        if (d < best) {
            best = d;
            pointOnCurve = q;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eDegenerateGeometry;
    double twice = 0.0;
    for (const CurvePiece& c : ps) {
        if (!std::isfinite(c.p0) || !std::isfinite(c.p1)) return Acad::eNotApplicable;
        if (!c.isArc) {
            const AcGePoint3d a = c.pointAt(c.p0), b = c.pointAt(c.p1);
            twice += a.x * b.y - b.x * a.y;
        } else {
            const double t0 = c.angBase + c.rate * (c.p0 - c.pBase);
            const double t1 = c.angBase + c.rate * (c.p1 - c.pBase);
            const double r = c.radius;
            twice += r * (c.center.x * (std::sin(t1) - std::sin(t0)) - c.center.y * (std::cos(t1) - std::cos(t0))) +
                     r * r * (t1 - t0);
        }
    }
    // Close the outline from the end back to the start.
    const AcGePoint3d e = ps.back().pointAt(ps.back().p1), s = ps.front().pointAt(ps.front().p0);
    twice += e.x * s.y - s.x * e.y;
    area = std::fabs(twice) / 2.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getGeomExtents(AcDbExtents& extents) const {
    const std::vector<CurvePiece> ps = pieces();
    if (ps.empty()) return Acad::eInvalidExtents;
    AcDbExtents ext;
    for (const CurvePiece& c : ps) {
        if (!std::isfinite(c.p0) || !std::isfinite(c.p1)) return Acad::eInvalidExtents;
        ext.addPoint(c.pointAt(c.p0));
        ext.addPoint(c.pointAt(c.p1));
        if (c.isArc && c.rate != 0.0) {
            // The quadrant points that the arc passes.
            for (int k = 0; k < 4; ++k) {
                const double q = k * kge::kPi / 2.0;
                const AcGePoint3d qp(c.center.x + c.radius * std::cos(q), c.center.y + c.radius * std::sin(q),
                                     c.center.z);
                if (dist2d(c.pointAt(closestParam(c, qp)), qp) <= onCurveTol(qp)) ext.addPoint(qp);
            }
        }
    }
    extents = ext;
    return Acad::eOk;
}

// --- AcDbPoint ---

ACRX_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, L"POINT")

AcDbPoint::AcDbPoint(const AcGePoint3d& position) { m_d.position = position; }

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.position, p);
}

Acad::ErrorStatus AcDbPoint::setThickness(double t) { return kdb::setField(this, m_d.thickness, t); }

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& n) { return kdb::setNormal(this, m_d.normal, n); }

double AcDbPoint::ecsRotation() const { return m_d.ecsRotationDeg / kdb::kDegPerRad; }

Acad::ErrorStatus AcDbPoint::setEcsRotation(double r) {
    return kdb::setField(this, m_d.ecsRotationDeg, r * kdb::kDegPerRad);
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.position = xform * m_d.position;
    m_d.normal = kdb::transformNormal(xform, m_d.normal);
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents(m_d.position, m_d.position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::getGripPoints(AcGePoint3dArray& points) const {
    points.append(m_d.position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (indices.isEmpty()) return Acad::eOk;
    return setPosition(m_d.position + offset);
}

Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "POINT");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.position); break;
            case 39: r.real(g, m_d.thickness); break;
            case 50: r.real(g, m_d.ecsRotationDeg); break;
            case 210: r.vector(g, m_d.normal); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbPoint");
    filer->writePoint(10, m_d.position);
    if (m_d.thickness != 0.0) filer->writeReal(39, m_d.thickness);
    kdb::writeNormal(filer, m_d.normal);
    if (m_d.ecsRotationDeg != 0.0) filer->writeReal(50, m_d.ecsRotationDeg);
    kdb::writeKept(filer, m_d.kept, "AcDbPoint", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbPoint"});
    return Acad::eOk;
}

void AcDbPoint::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    static_cast<AcDbPoint*>(target)->m_d = m_d;
}

// --- AcDbLine ---

ACRX_DEFINE_MEMBERS(AcDbLine, AcDbCurve, L"LINE")

AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) {
    m_d.start = start;
    m_d.end = end;
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.start, p);
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.end, p);
}

Acad::ErrorStatus AcDbLine::setThickness(double t) { return kdb::setField(this, m_d.thickness, t); }

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n) { return kdb::setNormal(this, m_d.normal, n); }

std::vector<CurvePiece> AcDbLine::pieces() const {
    CurvePiece c;
    const AcGeVector3d v = m_d.end - m_d.start;
    const double len = v.length();
    c.base = m_d.start;
    c.dir = len > 0.0 ? v / len : AcGeVector3d();
    c.p0 = 0.0;
    c.p1 = len;
    return {c};
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.start = xform * m_d.start;
    m_d.end = xform * m_d.end;
    m_d.thickness *= (xform * m_d.normal).length();
    m_d.normal = kdb::transformNormal(xform, m_d.normal);
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbLine::getGripPoints(AcGePoint3dArray& points) const {
    points.append(m_d.start);
    points.append(m_d.start + (m_d.end - m_d.start) * 0.5);
    points.append(m_d.end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    bool moveStart = false, moveEnd = false;
    for (int i : indices) {
        if (i < 0 || i > 2) return Acad::eInvalidIndex;
        moveStart = moveStart || i == 0 || i == 1;
        moveEnd = moveEnd || i == 2 || i == 1;
    }
    if (moveStart) m_d.start += offset;
    if (moveEnd) m_d.end += offset;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "LINE");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.start); break;
            case 11: r.point(g, m_d.end); break;
            case 39: r.real(g, m_d.thickness); break;
            case 210: r.vector(g, m_d.normal); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbLine");
    if (m_d.thickness != 0.0) filer->writeReal(39, m_d.thickness);
    filer->writePoint(10, m_d.start);
    filer->writePoint(11, m_d.end);
    kdb::writeNormal(filer, m_d.normal);
    kdb::writeKept(filer, m_d.kept, "AcDbLine", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbLine"});
    return Acad::eOk;
}

void AcDbLine::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    static_cast<AcDbLine*>(target)->m_d = m_d;
}

// --- AcDbCircle ---

ACRX_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, L"CIRCLE")

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
    m_d.normal = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    m_d.centerOcs = kdb::wcsToOcsPoint(center, m_d.normal);
    m_d.radius = radius;
}

AcGePoint3d AcDbCircle::center() const { return circleCenter(m_d); }
Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& c) { return setCircleCenter(this, m_d, c); }
Acad::ErrorStatus AcDbCircle::setRadius(double r) { return setCircleRadius(this, m_d, r); }
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& n) {
    return kdb::setNormal(this, m_d.normal, n, {&m_d.centerOcs});
}

Acad::ErrorStatus AcDbCircle::setThickness(double t) { return kdb::setField(this, m_d.thickness, t); }

double AcDbCircle::circumference() const { return 2.0 * kge::kPi * m_d.radius; }

std::vector<CurvePiece> AcDbCircle::pieces() const {
    CurvePiece c;
    c.isArc = true;
    c.center = center();
    c.radius = m_d.radius;
    c.rate = kdb::ocsAngleSense(m_d.normal);
    c.angBase = kdb::ocsAngleToWcs(0.0, m_d.normal);
    c.pBase = 0.0;
    c.p0 = 0.0;
    c.p1 = 2.0 * kge::kPi;
    return {c};
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform) {
    if (!kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    transformCircle(m_d, xform);
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbCircle::getGripPoints(AcGePoint3dArray& points) const {
    const std::vector<CurvePiece> ps = pieces();
    points.append(center());
    for (int k = 0; k < 4; ++k) points.append(ps[0].pointAt(k * kge::kPi / 2.0));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    for (int i : indices) {
        if (i < 0 || i > 4) return Acad::eInvalidIndex;
        if (i == 0) {
            m_d.centerOcs = kdb::wcsToOcsPoint(center() + offset, m_d.normal);
            return Acad::eOk;
        }
    }
    // A quadrant grip sets the radius to the moved quadrant's distance.
    if (!indices.isEmpty()) {
        const AcGePoint3d q = pieces()[0].pointAt(indices[0] * kge::kPi / 2.0 - kge::kPi / 2.0) + offset;
        const double r = dist2d(q, center());
        if (r > 0.0) m_d.radius = r;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "CIRCLE");
    while (const AcDbDxfGroup* at = r.next())
        if (!readCircleGroup(r, *at, m_d)) r.keepUnless(r.unmarked() && readEntityGroup(*at), *at, m_d.kept);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    writeCircleSection(filer, m_d);
    kdb::writeKept(filer, m_d.kept, "AcDbCircle", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbCircle"});
    return Acad::eOk;
}

void AcDbCircle::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    static_cast<AcDbCircle*>(target)->m_d = m_d;
}

// --- AcDbArc ---

ACRX_DEFINE_MEMBERS(AcDbArc, AcDbCurve, L"ARC")

AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : AcDbArc(center, AcGeVector3d::kZAxis, radius, startAngle, endAngle) {}

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle) {
    m_d.normal = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    m_d.centerOcs = kdb::wcsToOcsPoint(center, m_d.normal);
    m_d.radius = radius;
    m_d.startDeg = startAngle * kdb::kDegPerRad;
    m_d.endDeg = endAngle * kdb::kDegPerRad;
}

AcGePoint3d AcDbArc::center() const { return circleCenter(m_d); }
double AcDbArc::startAngle() const { return kge::normalizeAngle(m_d.startDeg / kdb::kDegPerRad); }
double AcDbArc::endAngle() const { return kge::normalizeAngle(m_d.endDeg / kdb::kDegPerRad); }

double AcDbArc::totalAngle() const {
    double sweep = kge::normalizeAngle(endAngle() - startAngle());
    if (sweep <= 0.0) sweep = 2.0 * kge::kPi;
    return sweep;
}

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& c) { return setCircleCenter(this, m_d, c); }
Acad::ErrorStatus AcDbArc::setRadius(double r) { return setCircleRadius(this, m_d, r); }
Acad::ErrorStatus AcDbArc::setStartAngle(double a) { return kdb::setField(this, m_d.startDeg, a * kdb::kDegPerRad); }
Acad::ErrorStatus AcDbArc::setEndAngle(double a) { return kdb::setField(this, m_d.endDeg, a * kdb::kDegPerRad); }
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& n) {
    return kdb::setNormal(this, m_d.normal, n, {&m_d.centerOcs});
}

Acad::ErrorStatus AcDbArc::setThickness(double t) { return kdb::setField(this, m_d.thickness, t); }

std::vector<CurvePiece> AcDbArc::pieces() const {
    // Parameter = the OCS angle from the start angle on, so that it grows
    // along the arc.
    CurvePiece c;
    c.isArc = true;
    c.center = center();
    c.radius = m_d.radius;
    const double s = startAngle();
    c.p0 = s;
    c.p1 = s + totalAngle();
    c.pBase = s;
    c.rate = kdb::ocsAngleSense(m_d.normal);
    c.angBase = kdb::ocsAngleToWcs(s, m_d.normal);
    return {c};
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform) {
    if (!kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The ends' directions from the center turn with the transform; taken
    // from the angles, not from the end points, they stay exact however
    // small the arc is beside its distance from the origin. A move leaves
    // the angles as the file gave them.
    bool moveOnly = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) moveOnly = moveOnly && xform.entry[r][c] == (r == c ? 1.0 : 0.0);
    const AcGeMatrix3d toWorld = kdb::ocsToWcs(m_d.normal);
    auto direction = [&](double deg) {
        const double a = deg / kdb::kDegPerRad;
        return xform * (toWorld * AcGeVector3d(std::cos(a), std::sin(a), 0.0));
    };
    AcGeVector3d s = direction(m_d.startDeg), e = direction(m_d.endDeg);
    // A mirror reverses the sense of the arc: start and end change places.
    if (xform.isMirroring()) std::swap(s, e);
    transformCircle(m_d, xform);
    if (moveOnly) return AcDbEntity::transformBy(xform);
    const AcGeMatrix3d toOcs = kdb::wcsToOcs(m_d.normal);
    const AcGeVector3d so = toOcs * s, eo = toOcs * e;
    m_d.startDeg = kge::normalizeAngle(std::atan2(so.y, so.x)) * kdb::kDegPerRad;
    m_d.endDeg = kge::normalizeAngle(std::atan2(eo.y, eo.x)) * kdb::kDegPerRad;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbArc::getGripPoints(AcGePoint3dArray& points) const {
    const CurvePiece c = pieces()[0];
    points.append(c.center);
    points.append(c.pointAt(c.p0));
    points.append(c.pointAt((c.p0 + c.p1) / 2.0));
    points.append(c.pointAt(c.p1));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    for (int i : indices)
        if (i < 0 || i > 3) return Acad::eInvalidIndex;
    if ((indices.find(0) >= 0)) {
        m_d.centerOcs = kdb::wcsToOcsPoint(center() + offset, m_d.normal);
        return Acad::eOk;
    }
    // Moving an end turns that end about the center (the radius stays).
    const AcGePoint3d ctrOcs = m_d.centerOcs;
    const AcGeVector3d offOcs = kdb::wcsToOcs(m_d.normal) * offset;
    const CurvePiece c = pieces()[0];
    if ((indices.find(1) >= 0)) {
        const AcGePoint3d p = kdb::wcsToOcsPoint(c.pointAt(c.p0), m_d.normal) + offOcs;
        m_d.startDeg = kge::normalizeAngle(std::atan2(p.y - ctrOcs.y, p.x - ctrOcs.x)) * kdb::kDegPerRad;
    }
    if ((indices.find(3) >= 0)) {
        const AcGePoint3d p = kdb::wcsToOcsPoint(c.pointAt(c.p1), m_d.normal) + offOcs;
        m_d.endDeg = kge::normalizeAngle(std::atan2(p.y - ctrOcs.y, p.x - ctrOcs.x)) * kdb::kDegPerRad;
    }
    if ((indices.find(2) >= 0)) {
        const AcGePoint3d p = kdb::wcsToOcsPoint(c.pointAt((c.p0 + c.p1) / 2.0), m_d.normal) + offOcs;
        const double r = std::hypot(p.x - ctrOcs.x, p.y - ctrOcs.y);
        if (r > 0.0) m_d.radius = r;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "ARC");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        if (readCircleGroup(r, g, m_d)) continue;
        switch (g.code) {
            case 50: r.real(g, m_d.startDeg); break;
            case 51: r.real(g, m_d.endDeg); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    writeCircleSection(filer, m_d);
    kdb::writeKept(filer, m_d.kept, "AcDbCircle", false);
    kdb::writeMarker(filer, "AcDbArc");
    filer->writeReal(50, m_d.startDeg);
    filer->writeReal(51, m_d.endDeg);
    kdb::writeKept(filer, m_d.kept, "AcDbArc", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbCircle", "AcDbArc"});
    return Acad::eOk;
}

void AcDbArc::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    static_cast<AcDbArc*>(target)->m_d = m_d;
}

// --- AcDbRay and AcDbXline ---

ACRX_DEFINE_MEMBERS(AcDbRay, AcDbCurve, L"RAY")
ACRX_DEFINE_MEMBERS(AcDbXline, AcDbRay, L"XLINE")

// A direction as a unit vector. One already of unit length is kept as it
// is, so that a direction read from a file writes back to the same digits.
static AcGeVector3d unitDirection(const AcGeVector3d& v) {
    return std::fabs(v.length() - 1.0) <= 1e-14 ? v : v.normal();
}

Acad::ErrorStatus AcDbRay::setBasePoint(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.base, p);
}

Acad::ErrorStatus AcDbRay::setUnitDir(const AcGeVector3d& v) {
    if (v.isZeroLength()) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.dir, unitDirection(v));
}

Acad::ErrorStatus AcDbRay::setSecondPoint(const AcGePoint3d& p) { return setUnitDir(p - m_d.base); }

std::vector<CurvePiece> AcDbRay::pieces() const {
    CurvePiece c;
    c.base = m_d.base;
    c.dir = m_d.dir;
    c.p0 = unboundedBothWays() ? -kInf : 0.0;
    c.p1 = kInf;
    return {c};
}

Acad::ErrorStatus AcDbRay::transformBy(const AcGeMatrix3d& xform) {
    const AcGeVector3d d = xform * m_d.dir;
    if (d.isZeroLength()) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.base = xform * m_d.base;
    m_d.dir = d.normal();
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbRay::getGripPoints(AcGePoint3dArray& points) const {
    points.append(m_d.base);
    points.append(m_d.base + m_d.dir);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    for (int i : indices)
        if (i < 0 || i > 1) return Acad::eInvalidIndex;
    if ((indices.find(0) >= 0)) {
        m_d.base += offset;
    } else if ((indices.find(1) >= 0)) {
        const AcGeVector3d d = m_d.dir + offset;
        if (!d.isZeroLength()) m_d.dir = d.normal();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, unboundedBothWays() ? "XLINE" : "RAY");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.base); break;
            case 11: {
                AcGePoint3d d;
                r.point(g, d);
                if (d.asVector().isZeroLength()) filer->reportProblem("RAY/XLINE: zero direction (11)");
                else m_d.dir = unitDirection(d.asVector());
                break;
            }
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    const std::string marker = subclassMarker();
    kdb::writeMarker(filer, marker);
    filer->writePoint(10, m_d.base);
    filer->writePoint(11, AcGePoint3d(m_d.dir.x, m_d.dir.y, m_d.dir.z));
    kdb::writeKept(filer, m_d.kept, marker, true);
    kdb::writeForeignKept(filer, m_d.kept, {marker});
    return Acad::eOk;
}

void AcDbRay::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    static_cast<AcDbRay*>(target)->m_d = m_d;
}
