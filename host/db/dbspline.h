// Splines (SPLINE): non-uniform rational B-splines of any degree, given by
// control points with knots and weights, by fit points, or both; and the
// B-spline curve as a value that hatch boundaries share with the entity.
//
// Coordinates are world coordinates, as the SPLINE groups are: control
// points (10), fit points (11), start and end tangents (12, 13), the normal
// of a planar spline (210). Knots (40) and weights (41) are as in the file.
#pragma once

#include "host/db/dbents.h"

#include <vector>

namespace kdb {

// A B-spline curve: degree, knot vector, control points and weights (all
// 1 when the vector is empty). The curve runs over [knots[degree],
// knots[n]] for n control points, as the knots give it (clamped, or not
// for periodic splines, whose wrapped control points are listed).
struct Nurbs {
    int degree = 3;
    std::vector<double> knots;
    std::vector<AcGePoint3d> controlPoints;
    std::vector<double> weights;

    // Enough control points for the degree, knots = points + degree + 1,
    // knots non-decreasing over a non-empty range, weights (when given) one
    // per point and positive.
    bool isValid() const;
    double startParam() const;
    double endParam() const;
    // The point and the first derivative at a parameter (clamped to the
    // range); the curve must be valid.
    AcGePoint3d pointAt(double t) const;
    AcGeVector3d derivAt(double t) const;
    // Parameters from start to end (both included) such that no chord
    // between neighbours is farther than tolerance from the curve (each knot
    // span is subdivided until its chords are flat enough, at most 2^12
    // pieces a span). A tolerance at or below zero is taken as a thousandth
    // of the size of the control polygon.
    std::vector<double> chordParams(double tolerance) const;
    // The points at chordParams(tolerance).
    std::vector<AcGePoint3d> sample(double tolerance) const;
    // Affine transforms map the curve onto the curve of the mapped control
    // points with the same knots and weights.
    void transformBy(const AcGeMatrix3d& m);
    // A uniform knot vector for the control points: clamped at both ends,
    // or, for a closed curve, unclamped over the control points with the
    // first degree of them repeated at the end (which this function appends).
    void makeUniformKnots(bool closed);
};

// The cubic (or lower degree, with fewer points) B-spline through the fit
// points, with chord-length parameters; end tangents (directions) when given.
// Fewer than two distinct points give an invalid curve.
Nurbs interpolateFitPoints(const std::vector<AcGePoint3d>& fitPoints, int degree,
                           const AcGeVector3d* startTangent, const AcGeVector3d* endTangent);

}  // namespace kdb

class AcDbSpline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbSpline)
    // DXF 70.
    enum Flags { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };

    AcDbSpline() = default;
    // A spline from its control points. Knots: as many as the points plus
    // degree plus one; empty knots give a uniform clamped knot vector.
    // Weights: one per point, or empty for a non-rational spline.
    AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
               const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol = 0.0,
               double knotTol = 0.0);
    // A spline through fit points (its control points computed from them);
    // zero tangents leave the ends free.
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent = AcGeVector3d(),
               const AcGeVector3d& endTangent = AcGeVector3d(), int order = 4, double fitTolerance = 0.0);

    int degree() const { return m_d.degree; }
    int flags() const { return m_d.flags; }
    bool isRational() const { return (m_d.flags & kRational) != 0; }
    bool isPlanar() const { return (m_d.flags & kPlanar) != 0; }
    bool isClosed() const override { return (m_d.flags & kClosed) != 0; }
    bool isPeriodic() const override { return (m_d.flags & kPeriodic) != 0; }
    AcGeVector3d normal() const { return m_d.normal; }

    // Control points, knots and weights as stored (weights empty when the
    // file gave none).
    int numControlPoints() const { return static_cast<int>(m_d.controlPoints.size()); }
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    const std::vector<AcGePoint3d>& controlPoints() const { return m_d.controlPoints; }
    const std::vector<double>& knots() const { return m_d.knots; }
    const std::vector<double>& weights() const { return m_d.weights; }

    // Fit data as stored.
    bool hasFitData() const { return !m_d.fitPoints.empty(); }
    int numFitPoints() const { return static_cast<int>(m_d.fitPoints.size()); }
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    const std::vector<AcGePoint3d>& fitPoints() const { return m_d.fitPoints; }
    double fitTolerance() const { return m_d.fitTol; }
    // The end tangents of the fit data; false when the file gave none.
    bool startFitTangent(AcGeVector3d& tangent) const;
    bool endFitTangent(AcGeVector3d& tangent) const;

    // The curve that is drawn: the control points with their knots and
    // weights, or, for a spline given by fit points alone, the curve through
    // them. Invalid (isValid() false) for a spline whose data make no curve.
    const kdb::Nurbs& curve() const { return m_curve; }
    // A point at a parameter of curve() (clamped to its range).
    AcGePoint3d evalPoint(double param) const;
    // Points along the curve, chords no farther than tolerance from it.
    std::vector<AcGePoint3d> sample(double tolerance) const { return m_curve.sample(tolerance); }

    // Parameter = the B-spline parameter. Points, derivatives and the
    // closest point are exact on the curve; lengths are integrated. The
    // pieces are chords no farther than a ten-thousandth of the control
    // polygon's size from the curve: crossing selection works on them, and
    // intersections start from them and are then found on the curve itself.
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
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // The points found on the pieces, moved onto both curves (see
    // kdb::refineIntersections); the other curve asking gives the same.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points) const override;
    // Any affine transform (control points, fit points and tangents follow).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void copyFieldsTo(AcDbObject* target) const override;

private:
    void rebuildCurve();
    // Sets the planar flag and the normal of a spline made here.
    void notePlane();
    struct Data {
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        bool hasNormal = false;  // the file gave 210
        int flags = 0;
        int degree = 3;
        double knotTol = 1e-10, controlTol = 1e-10, fitTol = 1e-10;
        bool hasKnotTol = false, hasControlTol = false, hasFitTol = false;
        AcGeVector3d startTangent, endTangent;
        bool hasStartTangent = false, hasEndTangent = false;
        std::vector<double> knots;
        std::vector<double> weights;
        // Weights written after each control point (41 after its 30) rather
        // than all after the knots.
        bool weightsInline = false;
        std::vector<AcGePoint3d> controlPoints;
        std::vector<AcGePoint3d> fitPoints;
        kdb::KeptGroups kept;
    } m_d;
    kdb::Nurbs m_curve;
};
