// Ellipses and elliptical arcs (ELLIPSE): the entity, and the elliptical arc
// as a value that hatch boundaries and exploded references share with it.
//
// Everything is in world coordinates, as the ELLIPSE groups are: the center
// (10), the end of the major axis relative to the center (11), the normal
// (210), the ratio of the minor to the major axis (40) and the start and end
// parameters (41, 42). A point of the ellipse at parameter t is
//     center + majorAxis * cos(t) + minorAxis * sin(t),
// with minorAxis = normal x majorAxis * ratio; the arc runs counter-clockwise
// about the normal from the start to the end parameter.
#pragma once

#include "host/db/dbents.h"

#include <vector>

namespace kdb {

// An elliptical arc by its center, its two semi-axes (perpendicular to each
// other) and its parameter range: point(t) = center + major cos t + minor sin t
// for t from start to end (start < end; end - start is at most 2 pi).
struct EllipseArc {
    AcGePoint3d center;
    AcGeVector3d major = AcGeVector3d::kXAxis;
    AcGeVector3d minor = AcGeVector3d::kYAxis;
    double start = 0.0;
    double end = 2.0 * kge::kPi;

    AcGePoint3d pointAt(double t) const;
    AcGeVector3d derivAt(double t) const;
    bool isFull() const;
    // Parameters from start to end (both included) such that no chord
    // between neighbours is farther than tolerance from the arc. A
    // tolerance at or below zero is taken as a thousandth of the major radius.
    std::vector<double> chordParams(double tolerance) const;
    // The points at chordParams(tolerance).
    std::vector<AcGePoint3d> sample(double tolerance) const;
    // The image under any affine transform (an ellipse again, with its axes
    // found anew); the parameter range follows the same points. False when
    // the transform flattens the ellipse to a line or a point.
    bool transformBy(const AcGeMatrix3d& m);
    // The axis-aligned box of the arc, exactly.
    AcDbExtents extents() const;
};

// The parameter of the point at a geometric angle from the major axis, and
// back, for an ellipse of the given minor-to-major ratio.
double ellipseParamAtAngle(double angle, double ratio);
double ellipseAngleAtParam(double param, double ratio);

}  // namespace kdb

class AcDbEllipse : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbEllipse)
    AcDbEllipse() = default;
    // majorAxis runs from the center to the end of the major axis; the start
    // and end angles are measured from the major axis, counter-clockwise
    // about the normal (an ellipse by default: 0 to 2 pi).
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startAngle = 0.0, double endAngle = 2.0 * kge::kPi);

    AcGePoint3d center() const { return m_d.center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    AcGeVector3d normal() const { return m_d.normal; }
    AcGeVector3d majorAxis() const { return m_d.major; }
    // normal x majorAxis, scaled by the ratio.
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return m_d.ratio; }
    // The DXF start and end parameters (41, 42).
    double startParam() const { return m_d.startParam; }
    double endParam() const { return m_d.endParam; }
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    // The geometric angles of the arc's ends from the major axis.
    double startAngle() const;
    double endAngle() const;
    double paramAtAngle(double angle) const { return kdb::ellipseParamAtAngle(angle, m_d.ratio); }
    double angleAtParam(double param) const { return kdb::ellipseAngleAtParam(param, m_d.ratio); }
    // Sets every field at once, as the constructor does; eInvalidInput for a
    // zero major axis, a normal not perpendicular to it or a ratio outside (0, 1].
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                          double radiusRatio, double startAngle = 0.0, double endAngle = 2.0 * kge::kPi);
    // The arc as a value: center, semi-axes, parameters from start to end.
    kdb::EllipseArc arc() const;

    bool isClosed() const override;
    bool isPeriodic() const override { return isClosed(); }

    // The curve queries below are exact on the ellipse (parameter = the
    // ellipse parameter, from startParam to endParam). The pieces are
    // chords no farther than a ten-thousandth of the major radius from the
    // ellipse: crossing selection works on them, and intersections start
    // from them and are then found on the ellipse itself (a curve that
    // only touches it between two chords may be missed).
    std::vector<kdb::CurvePiece> pieces() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& deriv) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // The points found on the pieces, moved onto both curves (see
    // kdb::refineIntersections); the other curve asking gives the same.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points) const override;
    // Any affine transform: a non-uniform scale keeps an ellipse an ellipse.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d center;
        AcGeVector3d major = AcGeVector3d::kXAxis;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        double ratio = 1.0;
        double startParam = 0.0, endParam = 2.0 * kge::kPi;
        kdb::KeptGroups kept;
    } m_d;
};
