// Numerics shared by the curves given by a formula rather than by pieces
// (ellipses, splines), internal to host/db: chords as curve pieces, lengths
// by quadrature, the nearest point by search on the curve itself.
#pragma once

#include "host/db/dbents.h"

#include <functional>
#include <vector>

namespace kdb {

// A curve as its point and first derivative at a parameter.
struct ParamCurve {
    std::function<AcGePoint3d(double)> point;
    std::function<AcGeVector3d(double)> deriv;
};

// Straight pieces between the points at consecutive parameters, each
// running over its parameter interval.
std::vector<CurvePiece> chordPieces(const ParamCurve& c, const std::vector<double>& params);

// The length of the curve from a to b: Gauss-Legendre quadrature over the
// intervals between consecutive breaks that lie in [a, b] (breaks sorted;
// a and b need not be among them), each cut into equal parts of at most
// maxStep.
double curveLength(const ParamCurve& c, const std::vector<double>& breaks, double a, double b, double maxStep);

// The parameter in [a, b] at which the length from a reaches dist (clamped
// to the ends).
double paramAtLength(const ParamCurve& c, const std::vector<double>& breaks, double a, double b, double maxStep,
                     double dist);

// The parameter of the point nearest to p in the XY plane, searched around
// the best of the given parameters (sorted, covering the range to search).
double nearestParam(const ParamCurve& c, const std::vector<double>& params, const AcGePoint3d& p);

// Intersections of two curves, found on their pieces (rough), moved onto
// both curves themselves by Newton's method on a(s) = b(t) in the XY plane.
// A rough point that comes no closer than tol to both curves (two curves
// that only come near each other, where chords cross) is dropped; one that
// cannot be followed (a curve that cannot say its parameter there) is kept
// as it is. Points closer than tol (a tangent found twice) are given once.
void refineIntersections(const AcDbCurve* a, const AcDbCurve* b, const AcGePoint3dArray& rough, double tol,
                         AcGePoint3dArray& points);

// Distance in the XY plane.
double distXY(const AcGePoint3d& a, const AcGePoint3d& b);

}  // namespace kdb
