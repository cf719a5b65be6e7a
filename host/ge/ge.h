// Geometry value types of the host: points, vectors, matrices, scales and the
// global tolerance. Plain values with no hidden allocation; the plug-in uses
// them exactly as it would use the host's own geometry library.
#pragma once

#include <cmath>
#include <optional>

class AcGeVector2d;
class AcGeVector3d;
class AcGeMatrix3d;

// Tolerances for comparing points (equalPoint) and vectors (equalVector).
class AcGeTol {
public:
    AcGeTol() = default;
    double equalPoint() const { return m_point; }
    double equalVector() const { return m_vector; }
    void setEqualPoint(double tol) { m_point = tol; }
    void setEqualVector(double tol) { m_vector = tol; }

private:
    double m_point = 1e-10;
    double m_vector = 1e-12;
};

struct AcGeContext {
    static AcGeTol gTol;  // the tolerance used when none is given
};

class AcGeVector2d {
public:
    double x = 0.0, y = 0.0;

    AcGeVector2d() = default;
    constexpr AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGeVector2d kIdentity;
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    double length() const { return std::hypot(x, y); }
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
    // Angle from the +X axis, in [0, 2*pi).
    double angle() const;
    // Counter-clockwise angle from this vector to v, in [0, 2*pi).
    double angleTo(const AcGeVector2d& v) const;
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    AcGeVector2d& rotateBy(double angle);
    AcGeVector2d perpVector() const { return {-y, x}; }
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGeVector2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    AcGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
};
inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

class AcGePoint2d {
public:
    double x = 0.0, y = 0.0;

    AcGePoint2d() = default;
    constexpr AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    AcGeVector2d asVector() const { return {x, y}; }
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& base = kOrigin);

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGePoint2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
};

class AcGeVector3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    AcGeVector3d() = default;
    constexpr AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const AcGeVector3d kIdentity;
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // Unsigned angle between the two vectors, in [0, pi].
    double angleTo(const AcGeVector3d& v) const;
    // Angle from this vector to v measured counter-clockwise about ref
    // (looking down ref), in [0, 2*pi). With ref = kZAxis this is the usual
    // counter-clockwise angle in the XY plane.
    double angleTo(const AcGeVector3d& v, const AcGeVector3d& ref) const;
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    // Rotation about axis by angle (right-hand rule).
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d perpVector() const;
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector2d convert2d() const { return {x, y}; }

    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    AcGeVector3d& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
};
inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

class AcGePoint3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    AcGePoint3d() = default;
    constexpr AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    AcGePoint3d(const AcGePoint2d& p) = delete;  // say convert3d / AcGePoint3d(p.x, p.y, 0)

    static const AcGePoint3d kOrigin;

    double distanceTo(const AcGePoint3d& p) const {
        return std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) + (z - p.z) * (z - p.z));
    }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    AcGeVector3d asVector() const { return {x, y, z}; }
    AcGePoint2d convert2d() const { return {x, y}; }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& base = kOrigin);
    AcGePoint3d& scaleBy(double factor, const AcGePoint3d& base = kOrigin);

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
};

// A 4x4 affine transform in row-major order acting on column vectors:
// p' = M * p. Products compose right to left: (A * B) applies B first.
class AcGeMatrix3d {
public:
    double entry[4][4];

    constexpr AcGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}  // identity
    static const AcGeMatrix3d kIdentity;

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Mirror in the plane through the line (p1, p2) that is parallel to Z,
    // which is what a 2D MIRROR command does.
    static AcGeMatrix3d mirroring(const AcGePoint3d& p1, const AcGePoint3d& p2);
    // Mirror through a point (a half turn).
    static AcGeMatrix3d mirroring(const AcGePoint3d& center);
    // Block transform: rows are the images of the axes, placed at origin.
    static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                      const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                      const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                      const AcGeVector3d& toY, const AcGeVector3d& toZ);

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v) { return *this = translation(v); }
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin) {
        return *this = rotation(angle, axis, center);
    }
    AcGeMatrix3d& setToScaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin) {
        return *this = scaling(factor, center);
    }
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& p1, const AcGePoint3d& p2) {
        return *this = mirroring(p1, p2);
    }

    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }
    AcGeMatrix3d inverse() const;  // the identity for a singular matrix

    double det() const;
    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    // Uniform scale of the linear part (cube root of |det|).
    double scale() const;
    // True when the transform turns orientation over (a mirror).
    bool isMirroring() const { return det() < 0.0; }
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGePoint3d transformPoint(const AcGePoint3d& p) const;
    AcGeVector3d transformVector(const AcGeVector3d& v) const;
};

inline AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) { return m.transformPoint(p); }
inline AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v) { return m.transformVector(v); }

class AcGeScale3d {
public:
    double sx = 1.0, sy = 1.0, sz = 1.0;

    AcGeScale3d() = default;
    explicit AcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

    AcGeScale3d operator*(double s) const { return {sx * s, sy * s, sz * s}; }
    AcGeScale3d operator*(const AcGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
    bool isEqualTo(const AcGeScale3d& s, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeMatrix3d matrix(const AcGePoint3d& center = AcGePoint3d::kOrigin) const;
    bool operator==(const AcGeScale3d& s) const { return isEqualTo(s); }
};

namespace kge {

// Intersection of the infinite lines (p1, d1) and (p2, d2) in the XY plane;
// empty when the directions are parallel or either is null.
std::optional<AcGePoint2d> intersectLines(const AcGePoint2d& p1, const AcGeVector2d& d1,
                                          const AcGePoint2d& p2, const AcGeVector2d& d2,
                                          const AcGeTol& tol = AcGeContext::gTol);

// Closest point to p on the segment [a, b]; a for a degenerate segment.
AcGePoint3d closestPointOnSegment(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b);
AcGePoint2d closestPointOnSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b);

// Parameter t in [0, 1] of closestPointOnSegment.
double segmentParam(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b);

// Angle normalised to [0, 2*pi).
double normalizeAngle(double angle);

constexpr double kPi = 3.14159265358979323846;

}  // namespace kge
