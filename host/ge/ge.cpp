// Implementation of the host's geometry value types.
#include "host/ge/ge.h"

#include <algorithm>

AcGeTol AcGeContext::gTol;

// Constant-initialised (constexpr constructors), so other files' static
// objects may use them whatever the order of initialisation.
const AcGeVector2d AcGeVector2d::kIdentity{0.0, 0.0};
const AcGeVector2d AcGeVector2d::kXAxis{1.0, 0.0};
const AcGeVector2d AcGeVector2d::kYAxis{0.0, 1.0};
const AcGePoint2d AcGePoint2d::kOrigin{0.0, 0.0};
const AcGeVector3d AcGeVector3d::kIdentity{0.0, 0.0, 0.0};
const AcGeVector3d AcGeVector3d::kXAxis{1.0, 0.0, 0.0};
const AcGeVector3d AcGeVector3d::kYAxis{0.0, 1.0, 0.0};
const AcGeVector3d AcGeVector3d::kZAxis{0.0, 0.0, 1.0};
const AcGePoint3d AcGePoint3d::kOrigin{0.0, 0.0, 0.0};
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

namespace kge {

double normalizeAngle(double angle) {
    constexpr double twoPi = 2.0 * kPi;
    double a = std::fmod(angle, twoPi);
    if (a < 0.0) a += twoPi;
    if (a >= twoPi) a = 0.0;  // fmod can round up to exactly 2*pi
    return a;
}

std::optional<AcGePoint2d> intersectLines(const AcGePoint2d& p1, const AcGeVector2d& d1,
                                          const AcGePoint2d& p2, const AcGeVector2d& d2,
                                          const AcGeTol& tol) {
    if (d1.isZeroLength(tol) || d2.isZeroLength(tol)) return std::nullopt;
    const double denom = d1.crossProduct(d2);
    if (std::fabs(denom) <= tol.equalVector() * d1.length() * d2.length()) return std::nullopt;
    const double t = (p2 - p1).crossProduct(d2) / denom;
    return p1 + d1 * t;
}

double segmentParam(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    const AcGeVector2d ab = b - a;
    const double len2 = ab.lengthSqrd();
    if (len2 == 0.0) return 0.0;
    return std::clamp((p - a).dotProduct(ab) / len2, 0.0, 1.0);
}

AcGePoint2d closestPointOnSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    return a + (b - a) * segmentParam(p, a, b);
}

AcGePoint3d closestPointOnSegment(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
    const AcGeVector3d ab = b - a;
    const double len2 = ab.lengthSqrd();
    if (len2 == 0.0) return a;
    const double t = std::clamp((p - a).dotProduct(ab) / len2, 0.0, 1.0);
    return a + ab * t;
}

}  // namespace kge

// --- 2D vectors and points ---

double AcGeVector2d::angle() const { return kge::normalizeAngle(std::atan2(y, x)); }

double AcGeVector2d::angleTo(const AcGeVector2d& v) const {
    return kge::normalizeAngle(std::atan2(crossProduct(v), dotProduct(v)));
}

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const {
    const double len = length();
    if (len <= tol.equalVector()) return {0.0, 0.0};
    return {x / len, y / len};
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) { return *this = normal(tol); }

AcGeVector2d& AcGeVector2d::rotateBy(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
    return *this;
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    const double l = length() * v.length();
    if (l == 0.0) return false;
    return std::fabs(crossProduct(v)) <= tol.equalVector() * l;
}

bool AcGeVector2d::isEqualTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

AcGePoint2d& AcGePoint2d::rotateBy(double a, const AcGePoint2d& base) {
    AcGeVector2d v = *this - base;
    v.rotateBy(a);
    return *this = base + v;
}

// --- 3D vectors and points ---

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& ref) const {
    const AcGeVector3d c = crossProduct(v);
    double a = std::atan2(c.length(), dotProduct(v));
    if (c.dotProduct(ref) < 0.0) a = -a;
    return kge::normalizeAngle(a);
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
    const double len = length();
    if (len <= tol.equalVector()) return {0.0, 0.0, 0.0};
    return {x / len, y / len, z / len};
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) { return *this = normal(tol); }

AcGeVector3d& AcGeVector3d::rotateBy(double a, const AcGeVector3d& axis) {
    return *this = AcGeMatrix3d::rotation(a, axis).transformVector(*this);
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) { return *this = m.transformVector(*this); }

AcGeVector3d AcGeVector3d::perpVector() const {
    // Cross with the axis least aligned with this vector.
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    const AcGeVector3d axis = (ax <= ay && ax <= az) ? kXAxis : (ay <= az ? kYAxis : kZAxis);
    return crossProduct(axis).normal();
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    const double l = length() * v.length();
    if (l == 0.0) return false;
    return crossProduct(v).length() <= tol.equalVector() * l;
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    const double l = length() * v.length();
    if (l == 0.0) return false;
    return std::fabs(dotProduct(v)) <= tol.equalVector() * l;
}

bool AcGeVector3d::isEqualTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) { return *this = m.transformPoint(*this); }

AcGePoint3d& AcGePoint3d::rotateBy(double a, const AcGeVector3d& axis, const AcGePoint3d& base) {
    return *this = AcGeMatrix3d::rotation(a, axis, base).transformPoint(*this);
}

AcGePoint3d& AcGePoint3d::scaleBy(double factor, const AcGePoint3d& base) {
    return *this = base + (*this - base) * factor;
}

// --- matrices ---


AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    AcGeMatrix3d m;
    m.entry[0][3] = v.x;
    m.entry[1][3] = v.y;
    m.entry[2][3] = v.z;
    return m;
}

AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    const AcGeVector3d u = axis.normal();
    if (u.isZeroLength()) return m;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    m.entry[0][0] = t * u.x * u.x + c;
    m.entry[0][1] = t * u.x * u.y - s * u.z;
    m.entry[0][2] = t * u.x * u.z + s * u.y;
    m.entry[1][0] = t * u.x * u.y + s * u.z;
    m.entry[1][1] = t * u.y * u.y + c;
    m.entry[1][2] = t * u.y * u.z - s * u.x;
    m.entry[2][0] = t * u.x * u.z - s * u.y;
    m.entry[2][1] = t * u.y * u.z + s * u.x;
    m.entry[2][2] = t * u.z * u.z + c;
    const AcGeVector3d cv = center.asVector();
    return translation(cv) * m * translation(-cv);
}

AcGeMatrix3d AcGeMatrix3d::scaling(double factor, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    for (int i = 0; i < 3; ++i) m.entry[i][i] = factor;
    const AcGeVector3d cv = center.asVector();
    return translation(cv) * m * translation(-cv);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& p1, const AcGePoint3d& p2) {
    // Reflect across the line through p1 and p2 in the XY plane.
    const AcGeVector2d d = AcGeVector2d(p2.x - p1.x, p2.y - p1.y).normal();
    AcGeMatrix3d m;
    if (d.isZeroLength()) return m;
    m.entry[0][0] = d.x * d.x - d.y * d.y;
    m.entry[0][1] = 2.0 * d.x * d.y;
    m.entry[1][0] = 2.0 * d.x * d.y;
    m.entry[1][1] = d.y * d.y - d.x * d.x;
    const AcGeVector3d cv(p1.x, p1.y, 0.0);
    return translation(cv) * m * translation(-cv);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& center) {
    AcGeMatrix3d m;
    for (int i = 0; i < 3; ++i) m.entry[i][i] = -1.0;
    const AcGeVector3d cv = center.asVector();
    return translation(cv) * m * translation(-cv);
}

AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                         const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                         const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                         const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    // to-frame * inverse(from-frame)
    AcGeMatrix3d from, to;
    const AcGeVector3d fa[3] = {fromX, fromY, fromZ}, ta[3] = {toX, toY, toZ};
    for (int r = 0; r < 3; ++r) {
        from.entry[r][0] = fa[0].x * (r == 0) + fa[0].y * (r == 1) + fa[0].z * (r == 2);
        from.entry[r][1] = fa[1].x * (r == 0) + fa[1].y * (r == 1) + fa[1].z * (r == 2);
        from.entry[r][2] = fa[2].x * (r == 0) + fa[2].y * (r == 1) + fa[2].z * (r == 2);
        to.entry[r][0] = ta[0].x * (r == 0) + ta[0].y * (r == 1) + ta[0].z * (r == 2);
        to.entry[r][1] = ta[1].x * (r == 0) + ta[1].y * (r == 1) + ta[1].z * (r == 2);
        to.entry[r][2] = ta[2].x * (r == 0) + ta[2].y * (r == 1) + ta[2].z * (r == 2);
    }
    from.entry[0][3] = fromOrigin.x; from.entry[1][3] = fromOrigin.y; from.entry[2][3] = fromOrigin.z;
    to.entry[0][3] = toOrigin.x; to.entry[1][3] = toOrigin.y; to.entry[2][3] = toOrigin.z;
    return to * from.inverse();
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += entry[i][k] * m.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

double AcGeMatrix3d::det() const {
    const auto& e = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

double AcGeMatrix3d::scale() const { return std::cbrt(std::fabs(det())); }

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    // Affine inverse: invert the 3x3 linear part, then the translation.
    const double d = det();
    AcGeMatrix3d r;
    if (d == 0.0) return r;
    const auto& e = entry;
    r.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
    r.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
    r.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
    r.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
    r.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
    r.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
    r.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
    r.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
    r.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
    for (int i = 0; i < 3; ++i)
        r.entry[i][3] = -(r.entry[i][0] * e[0][3] + r.entry[i][1] * e[1][3] + r.entry[i][2] * e[2][3]);
    return r;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalPoint()) return false;
    return true;
}

AcGePoint3d AcGeMatrix3d::transformPoint(const AcGePoint3d& p) const {
    const auto& e = entry;
    return {e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3],
            e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3],
            e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3]};
}

AcGeVector3d AcGeMatrix3d::transformVector(const AcGeVector3d& v) const {
    const auto& e = entry;
    return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z,
            e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
            e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

bool AcGeScale3d::isEqualTo(const AcGeScale3d& s, const AcGeTol& tol) const {
    return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
           std::fabs(sz - s.sz) <= tol.equalVector();
}

AcGeMatrix3d AcGeScale3d::matrix(const AcGePoint3d& center) const {
    AcGeMatrix3d m;
    m.entry[0][0] = sx;
    m.entry[1][1] = sy;
    m.entry[2][2] = sz;
    const AcGeVector3d cv = center.asVector();
    return AcGeMatrix3d::translation(cv) * m * AcGeMatrix3d::translation(-cv);
}
