// Polylines: the lightweight polyline (LWPOLYLINE) with bulges and widths,
// and the old-style POLYLINE whose VERTEX and SEQEND sub-entities it owns.
// Parameter of both: vertex index plus the fraction of the segment.
#include "host/db/dbentsio.h"

#include "host/db/database.h"

#include <algorithm>
#include <cmath>

using kdb::CurvePiece;

namespace {

// The piece of one segment from a to b (OCS, at elevation z) with a bulge,
// parameter range [index, index + 1].
CurvePiece segmentPiece(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double z,
                        const AcGeVector3d& normal, double index) {
    // The parameter within a piece is the vertex index plus the fraction travelled, so piece 2
    // covers 2.0 to 3.0 and neighbouring pieces join without gaps.
    CurvePiece c;
    c.pBase = index;
    c.p0 = index;
    c.p1 = index + 1.0;
    const AcGePoint3d wa = kdb::ocsToWcsPoint(AcGePoint3d(a.x, a.y, z), normal);
    const AcGePoint3d wb = kdb::ocsToWcsPoint(AcGePoint3d(b.x, b.y, z), normal);
    const double chord = a.distanceTo(b);
    // A straight segment must leave here: a zero bulge would divide by tan(0) below, and a zero
    // chord would divide by zero when the left-hand normal is formed. A bulge that is not finite
    // is drawn straight as well. For coincident ends dir comes out as the zero vector, which
    // explodeSegments tests for.
    if (bulge == 0.0 || chord == 0.0 || !std::isfinite(bulge)) {
        c.base = wa;
        c.dir = wb - wa;
        return c;
    }
    // The bulge is the tangent of a quarter of the swept angle, positive for counter-clockwise.
    // Bulge 1 gives 4 * atan(1) = pi, a half circle; bulge 0.41421 gives pi / 2, a quarter circle.
    const double sweep = 4.0 * std::atan(bulge);
    const AcGePoint2d mid(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
    const AcGeVector2d left = AcGeVector2d(a.y - b.y, b.x - a.x) / chord;
    // The centre lies on the perpendicular through the chord's middle. From (0,0) to (2,0) with a
    // quarter sweep, left is (0,1) and the offset is 1 / tan(pi/4) = 1, so the centre is (1,1) and
    // the radius sqrt(2). For sweeps above pi, and for small negative ones, the tangent is
    // negative and moves the centre to the right side.
    const AcGePoint2d ctr = mid + left * ((chord / 2.0) / std::tan(sweep / 2.0));
    const double a0 = std::atan2(a.y - ctr.y, a.x - ctr.x);
    c.isArc = true;
    c.center = kdb::ocsToWcsPoint(AcGePoint3d(ctr.x, ctr.y, z), normal);
    c.radius = ctr.distanceTo(a);
    c.angBase = kdb::ocsAngleToWcs(a0, normal);
    // rate is the signed angle per unit of parameter. As the piece spans exactly one unit, that is
    // the whole sweep, with its sign adapted to how OCS angles run in world terms.
    c.rate = kdb::ocsAngleSense(normal) * sweep;
    return c;
}

// Line or arc entity of one segment piece, for explode.
AcDbEntity* pieceEntity(const CurvePiece& c, const AcGeVector3d& normal) {
    if (!c.isArc) return new AcDbLine(c.pointAt(c.p0), c.pointAt(c.p1));
    // Arcs run counter-clockwise about the normal: a clockwise piece starts at its end.
    const AcGePoint3d s = c.pointAt(c.p0), e = c.pointAt(c.p1);
    // segmentPiece already multiplied the sweep by the angle sense; multiplying by it again brings
    // back the sign of the bulge, which is the direction as seen in the OCS.
    const bool ccw = c.rate * kdb::ocsAngleSense(normal) > 0.0;
    const AcGePoint3d so = kdb::wcsToOcsPoint(ccw ? s : e, normal), eo = kdb::wcsToOcsPoint(ccw ? e : s, normal);
    const AcGePoint3d co = kdb::wcsToOcsPoint(c.center, normal);
    // The arc takes its angles in the OCS, so both ends and the centre are converted first and the
    // angles measured from the centre there. The centre itself is passed in world coordinates.
    return new AcDbArc(c.center, normal, c.radius, std::atan2(so.y - co.y, so.x - co.x),
                       std::atan2(eo.y - co.y, eo.x - co.x));
}

// A line or an arc for each segment of nonzero length, with the polyline's
// properties.
Acad::ErrorStatus explodeSegments(const AcDbCurve* pline, const AcGeVector3d& normal, AcDbVoidPtrArray& entitySet) {
    for (const CurvePiece& c : pline->pieces()) {
        // Only straight pieces can have zero length here, because segmentPiece turns a zero chord
        // into a line whatever its bulge. Skipping them keeps degenerate lines out of the result.
        if (!c.isArc && c.dir.isZeroLength()) continue;
        AcDbEntity* e = pieceEntity(c, normal);
        e->setPropertiesFrom(pline);
        // The new entities are handed over as raw pointers and are not released here; the receiver
        // of the array has to take care of them. Entries already in the array stay in place.
        entitySet.append(e);
    }
    return Acad::eOk;
}

}  // namespace

// --- AcDbPolyline ---

ACRX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, L"LWPOLYLINE")

AcDbPolyline::AcDbPolyline(unsigned int reserve) { m_d.verts.reserve(std::min(reserve, 1u << 16)); }

// A closed polyline has one more segment, from the last vertex back to the first: four vertices
// give 3 segments open and 4 closed. Two closed vertices count as two segments, out and back. Code
// that walks segments takes the end vertex modulo the vertex count for this reason.
unsigned int AcDbPolyline::segmentCount() const {
    const unsigned int n = numVerts();
    if (n < 2) return 0;
    return isClosed() ? n : n - 1;
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth) {
    // An index equal to the vertex count is valid and appends; removal and the accessors by index
    // need an existing vertex and therefore test with >=.
    if (index > numVerts()) return Acad::eInvalidIndex;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    Vertex v;
    v.pt = pt;
    v.bulge = bulge;
    // A negative width stands for "not given" and takes the constant width. The value is copied
    // into the vertex, so only setConstantWidth changes it along with the constant width later.
    v.startWidth = startWidth < 0.0 ? m_d.constantWidth : startWidth;
    v.endWidth = endWidth < 0.0 ? m_d.constantWidth : endWidth;
    m_d.verts.insert(m_d.verts.begin() + index, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    // Bulge and widths belong to the segment that starts at a vertex and go with it. After vertex
    // 1 of 0, 1, 2 is removed, the segment from 0 to the former 2 has the bulge of vertex 0.
    if (index >= numVerts()) return Acad::eInvalidIndex;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.verts.erase(m_d.verts.begin() + index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    pt = m_d.verts[index].pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    const AcGePoint2d& p = m_d.verts[index].pt;
    // Unlike the 2D overload, which returns the stored OCS point, this one adds the elevation and
    // converts to world coordinates.
    pt = kdb::ocsToWcsPoint(AcGePoint3d(p.x, p.y, m_d.elevation), m_d.normal);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.verts[index].pt = pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    bulge = m_d.verts[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    // A bulge that is not finite would be contradictory: segmentPiece would draw the segment
    // straight, while isOnlyLines and segType would not count it as a line.
    if (!std::isfinite(bulge)) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.verts[index].bulge = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    startWidth = m_d.verts[index].startWidth;
    endWidth = m_d.verts[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    // Negative widths are an error here; the meaning "use the constant width" exists only in
    // addVertexAt.
    if (startWidth < 0.0 || endWidth < 0.0) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_d.verts[index].startWidth = startWidth;
    m_d.verts[index].endWidth = endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    // The width is constant only if start and end width of all vertices equal the first start
    // width, compared exactly. The stored constantWidth is not enough, since setWidthsAt can
    // change single vertices without touching it; it is the answer only when there are no
    // vertices.
    for (const Vertex& v : m_d.verts)
        if (v.startWidth != v.endWidth || v.startWidth != m_d.verts.front().startWidth) return Acad::eInvalidInput;
    width = m_d.verts.empty() ? m_d.constantWidth : m_d.verts.front().startWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (width < 0.0) return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // Both places are needed: the field serves vertices added later, the loop sets those that
    // exist now.
    m_d.constantWidth = width;
    for (Vertex& v : m_d.verts) v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::reset(bool reuse, unsigned int n) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // Without reuse all vertices go and n is not looked at. With reuse the first n stay, and an n
    // beyond the present count changes nothing, so this never adds vertices. Flags, widths,
    // elevation and normal are kept in both cases.
    if (!reuse) m_d.verts.clear();
    else if (n < numVerts()) m_d.verts.resize(n);
    return Acad::eOk;
}

void AcDbPolyline::setClosed(bool closed) {
    if (assertWriteEnabled() != Acad::eOk) return;
    // Bit 1 of the flags holds the closed state. Only this bit is changed, so other bits,
    // including those read from a file, stay as they are.
    m_d.flags = closed ? (m_d.flags | 1) : (m_d.flags & ~1);
}

void AcDbPolyline::setPlinegen(bool on) {
    if (assertWriteEnabled() != Acad::eOk) return;
    m_d.flags = on ? (m_d.flags | 128) : (m_d.flags & ~128);
}

void AcDbPolyline::setElevation(double z) {
    if (assertWriteEnabled() != Acad::eOk) return;
    m_d.elevation = z;
}

Acad::ErrorStatus AcDbPolyline::setThickness(double t) {
    return kdb::setField(this, m_d.thickness, t);
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& n) { return kdb::setNormal(this, m_d.normal, n); }

AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
    const unsigned int n = numVerts();
    if (n == 0) return kEmpty;
    if (n == 1) return kPoint;
    // The last vertex of an open polyline starts no segment and therefore gives kEmpty, like an
    // index past the end.
    if (index >= segmentCount()) return kEmpty;
    const Vertex& a = m_d.verts[index];
    const Vertex& b = m_d.verts[(index + 1) % n];
    // Coincidence is tested before the bulge, so an arc whose ends meet within tolerance is
    // reported as kCoincident. This is wider than segmentPiece, which treats only a chord of
    // exactly zero as degenerate.
    if (a.pt.distanceTo(b.pt) <= AcGeContext::gTol.equalPoint()) return kCoincident;
    return a.bulge != 0.0 ? kArc : kLine;
}

bool AcDbPolyline::onSegAt(unsigned int index, const AcGePoint2d& pt, double& param) const {
    if (index >= segmentCount()) return false;
    const Vertex& a = m_d.verts[index];
    const Vertex& b = m_d.verts[(index + 1) % numVerts()];
    // The search runs on a temporary polyline that holds just this segment, so that a nearer or
    // overlapping segment of the whole polyline cannot answer instead. Elevation and normal must
    // be copied too, or the probe would lie in another plane than the point.
    AcDbPolyline probe;
    probe.m_d.verts = {a, b};
    probe.m_d.elevation = m_d.elevation;
    double p;
    const AcGePoint3d w = kdb::ocsToWcsPoint(AcGePoint3d(pt.x, pt.y, m_d.elevation), m_d.normal);
    probe.m_d.normal = m_d.normal;
    if (probe.getParamAtPoint(w, p) != Acad::eOk) return false;
    // The probe numbers its own segment from 0, so the index is added: 0.25 on segment 3 becomes
    // 3.25. param is left untouched when the point is not found.
    param = index + p;
    return true;
}

bool AcDbPolyline::isOnlyLines() const {
    // The loop runs over segments, not vertices: a bulge left on the last vertex of an open
    // polyline shapes nothing and is ignored.
    for (unsigned int i = 0; i < segmentCount(); ++i)
        if (m_d.verts[i].bulge != 0.0) return false;
    return true;
}

double AcDbPolyline::length() const {
    double len = 0.0;
    // A line or circular arc is run through at constant speed, so the parameter range times the
    // speed is its exact length.
    for (const CurvePiece& c : pieces()) len += (c.p1 - c.p0) * c.speed();
    return len;
}

std::vector<CurvePiece> AcDbPolyline::pieces() const {
    std::vector<CurvePiece> out;
    const unsigned int n = numVerts();
    // A single vertex has no segment but still a position, so it yields one piece that carries
    // just the base point. Without vertices the list is empty.
    if (n == 1) {
        CurvePiece c;
        c.base = kdb::ocsToWcsPoint(AcGePoint3d(m_d.verts[0].pt.x, m_d.verts[0].pt.y, m_d.elevation), m_d.normal);
        out.push_back(c);
        return out;
    }
    for (unsigned int i = 0; i < segmentCount(); ++i)
        out.push_back(segmentPiece(m_d.verts[i].pt, m_d.verts[(i + 1) % n].pt, m_d.verts[i].bulge, m_d.elevation,
                                   m_d.normal, i));
    return out;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform) {
    // Under a scale that differs by direction a circular arc would become elliptical, which a
    // bulge cannot express. Such a transform is refused before anything is changed; straight
    // segments accept it.
    if (!isOnlyLines() && !kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The values for the new plane go into locals, because the loop still converts each vertex out
    // of the old plane. m_d.normal and m_d.elevation may be replaced only after the loop.
    const AcGeVector3d n2 = kdb::transformNormal(xform, m_d.normal);
    const double widthScale = kdb::inPlaneScale(xform, m_d.normal);
    const bool mirror = xform.isMirroring();
    // This elevation, taken from the origin of the old plane, counts only if there are no
    // vertices; otherwise the first transformed vertex supplies it.
    double z = kdb::wcsToOcsPoint(xform * kdb::ocsToWcsPoint(AcGePoint3d(0, 0, m_d.elevation), m_d.normal), n2).z;
    for (size_t i = 0; i < m_d.verts.size(); ++i) {
        Vertex& v = m_d.verts[i];
        const AcGePoint3d w = xform * kdb::ocsToWcsPoint(AcGePoint3d(v.pt.x, v.pt.y, m_d.elevation), m_d.normal);
        const AcGePoint3d o = kdb::wcsToOcsPoint(w, n2);
        v.pt = AcGePoint2d(o.x, o.y);
        if (i == 0) z = o.z;
        // Mirroring reverses the direction of turn, so the bulge changes sign: 0.5 becomes -0.5
        // with the same arc size.
        if (mirror) v.bulge = -v.bulge;
        v.startWidth *= widthScale;
        v.endWidth *= widthScale;
    }
    m_d.constantWidth *= widthScale;
    // Thickness runs along the normal and grows with the stretch in that direction, not with the
    // in-plane scale used for widths. The old normal is needed here, so this comes before its
    // replacement.
    m_d.thickness *= (xform * m_d.normal).length();
    m_d.elevation = z;
    m_d.normal = n2;
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDbPolyline::getGripPoints(AcGePoint3dArray& points) const {
    // There is one grip for each vertex, in vertex order, so a grip index is the vertex index that
    // moveGripPointsAt expects.
    for (unsigned int i = 0; i < numVerts(); ++i) {
        AcGePoint3d p;
        getPointAt(i, p);
        points.append(p);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    // All indices are checked before the first move, so a bad one leaves the polyline unchanged.
    for (int i : indices)
        if (i < 0 || i >= static_cast<int>(numVerts())) return Acad::eInvalidIndex;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // The world offset is turned into the OCS and only its x and y are applied; a part along the
    // normal is dropped, which keeps all vertices in one plane.
    const AcGeVector3d o = kdb::wcsToOcs(m_d.normal) * offset;
    std::vector<bool> moved(numVerts(), false);
    for (int i : indices) {
        // An index listed twice moves its vertex once; otherwise the offset would be added again.
        if (moved[i]) continue;
        moved[i] = true;
        m_d.verts[i].pt += AcGeVector2d(o.x, o.y);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    return explodeSegments(this, m_d.normal, entitySet);
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "LWPOLYLINE");
    // -1 means that no count was read, so the comparison after the loop is skipped.
    std::int64_t declared = -1;
    // Both run parallel to the vertices and record which widths were really given. A width of 0 in
    // the file could otherwise not be told from a missing one.
    std::vector<bool> hasStart, hasEnd;
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 90: r.integer64(g, declared); break;
            case 70: r.integer(g, m_d.flags); break;
            case 43: m_d.readConstantWidth = r.real(g, m_d.constantWidth); break;
            case 38: r.real(g, m_d.elevation); break;
            case 39: r.real(g, m_d.thickness); break;
            // Each group 10 starts a new vertex, and the width, bulge and id groups after it apply
            // to that vertex until the next group 10. The two flag lists must grow together with
            // it.
            case 10: {
                AcGePoint3d p;
                r.point(g, p);
                Vertex v;
                v.pt = AcGePoint2d(p.x, p.y);
                m_d.verts.push_back(v);
                hasStart.push_back(false);
                hasEnd.push_back(false);
                break;
            }
            case 40:
            case 41:
            case 42:
            case 91:
                // A vertex's group before any vertex belongs to none: kept,
                // it would be written after the vertices and read back as
                // the last one's.
                if (m_d.verts.empty()) {
                    filer->reportProblem("LWPOLYLINE: group " + std::to_string(g.code) +
                                         " before the first vertex is ignored");
                } else if (g.code == 40) {
                    hasStart.back() = r.real(g, m_d.verts.back().startWidth);
                    m_d.readVertexWidths = true;
                } else if (g.code == 41) {
                    hasEnd.back() = r.real(g, m_d.verts.back().endWidth);
                    m_d.readVertexWidths = true;
                } else if (g.code == 42) {
                    r.real(g, m_d.verts.back().bulge);
                } else {
                    m_d.verts.back().hasId = r.integer64(g, m_d.verts.back().id);
                }
                break;
            case 210: r.vector(g, m_d.normal); break;
            // Other groups are offered to readEntityGroup while unmarked() holds. What is not
            // taken there goes into kept, from which dxfOutFields writes it back.
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    // Missing widths are filled in only after the loop, so that group 43 counts wherever it
    // stands. With 43 = 2 and a vertex that has only 40 = 1, the widths become 1 and 2.
    for (size_t i = 0; i < m_d.verts.size(); ++i) {
        if (!hasStart[i]) m_d.verts[i].startWidth = m_d.constantWidth;
        if (!hasEnd[i]) m_d.verts[i].endWidth = m_d.constantWidth;
    }
    // A wrong count is reported but does no harm to the result: the vertices actually read are
    // kept, and output writes their real number.
    if (declared >= 0 && declared != static_cast<std::int64_t>(m_d.verts.size()))
        filer->reportProblem("LWPOLYLINE: vertex count (90) is " + std::to_string(declared) + " but " +
                             std::to_string(m_d.verts.size()) + " vertices follow");
    // A zero vector defines no plane, and the OCS conversions need one, so the Z axis takes its
    // place.
    if (m_d.normal.isZeroLength()) {
        filer->reportProblem("LWPOLYLINE: zero normal (210)");
        m_d.normal = AcGeVector3d::kZAxis;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    kdb::writeMarker(filer, "AcDbPolyline");
    filer->writeInt(90, static_cast<std::int64_t>(m_d.verts.size()));
    filer->writeInt(70, m_d.flags);
    double cw = 0.0;
    const bool uniform = getConstantWidth(cw) == Acad::eOk;
    // The form that was read is kept where possible. With neither form read, equal widths go out
    // as one group 43, and mixed widths as 40 and 41 on each vertex without 43. If 43 was read and
    // the widths have since become mixed, both are written: the stored constant and the values of
    // each vertex.
    if (m_d.readConstantWidth || (uniform && !m_d.readVertexWidths)) filer->writeReal(43, uniform ? cw : m_d.constantWidth);
    const bool perVertex = m_d.readVertexWidths || !uniform;
    if (m_d.elevation != 0.0) filer->writeReal(38, m_d.elevation);
    if (m_d.thickness != 0.0) filer->writeReal(39, m_d.thickness);
    for (const Vertex& v : m_d.verts) {
        // The point has to come first for each vertex, since dxfInFields ties the groups that
        // follow to the latest group 10.
        filer->writePoint(10, AcGePoint3d(v.pt.x, v.pt.y, 0.0), false);
        if (v.hasId) filer->writeInt(91, v.id);
        if (perVertex) {
            filer->writeReal(40, v.startWidth);
            filer->writeReal(41, v.endWidth);
        }
        if (v.bulge != 0.0) filer->writeReal(42, v.bulge);
    }
    kdb::writeNormal(filer, m_d.normal);
    kdb::writeKept(filer, m_d.kept, "AcDbPolyline", true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbPolyline"});
    return Acad::eOk;
}

void AcDbPolyline::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    // The cast is not checked, so target must be an AcDbPolyline. All of the polyline's own data
    // sits in m_d, and this one assignment copies it.
    static_cast<AcDbPolyline*>(target)->m_d = m_d;
}

// --- AcDb2dVertex and AcDbSequenceEnd ---

ACRX_DEFINE_MEMBERS(AcDb2dVertex, AcDbEntity, L"VERTEX")
ACRX_DEFINE_MEMBERS(AcDbSequenceEnd, AcDbEntity, L"SEQEND")

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth) {
    m_d.position = position;
    m_d.bulge = bulge;
    m_d.startWidth = startWidth;
    m_d.endWidth = endWidth;
}

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& p) {
    return kdb::setField(this, m_d.position, p);
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double b) {
    if (!std::isfinite(b)) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.bulge, b);
}

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double w) {
    if (w < 0.0) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.startWidth, w);
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double w) {
    if (w < 0.0) return Acad::eInvalidInput;
    return kdb::setField(this, m_d.endWidth, w);
}

Acad::ErrorStatus AcDb2dVertex::setVertexFlags(int flags) {
    return kdb::setField(this, m_d.flags, flags);
}

Acad::ErrorStatus AcDb2dVertex::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    m_d = Data();
    kdb::GroupReader r(filer, "VERTEX");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.position); break;
            case 40: r.real(g, m_d.startWidth); break;
            case 41: r.real(g, m_d.endWidth); break;
            case 42: r.real(g, m_d.bulge); break;
            case 70: r.integer(g, m_d.flags); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    // The first marker other than AcDbVertex is remembered, so that a vertex read as, say,
    // AcDb3dPolylineVertex is written under the same name even if its flags would suggest another.
    for (std::string_view m : r.markers())
        if (m != "AcDbVertex" && m_d.marker.empty()) m_d.marker = m;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    std::string marker = m_d.marker;
    // For a vertex without a remembered marker the flags decide, and the order matters: 64 and 128
    // together must be tested before either alone. Flags 192 give AcDbPolyFaceMeshVertex, 64
    // AcDbPolygonMeshVertex and 128 AcDbFaceRecord.
    if (marker.empty()) {
        if (m_d.flags & 32) marker = "AcDb3dPolylineVertex";
        else if ((m_d.flags & 64) && (m_d.flags & 128)) marker = "AcDbPolyFaceMeshVertex";
        else if (m_d.flags & 64) marker = "AcDbPolygonMeshVertex";
        else if (m_d.flags & 128) marker = "AcDbFaceRecord";
        else marker = "AcDb2dVertex";
    }
    kdb::writeMarker(filer, "AcDbVertex");
    // Kept groups of the AcDbVertex section must go out before the second marker, or they would be
    // read back as part of the section that follows.
    kdb::writeKept(filer, m_d.kept, "AcDbVertex", false);
    kdb::writeMarker(filer, marker);
    filer->writePoint(10, m_d.position);
    if (m_d.startWidth != 0.0) filer->writeReal(40, m_d.startWidth);
    if (m_d.endWidth != 0.0) filer->writeReal(41, m_d.endWidth);
    if (m_d.bulge != 0.0) filer->writeReal(42, m_d.bulge);
    filer->writeInt(70, m_d.flags);
    kdb::writeKept(filer, m_d.kept, marker, true);
    kdb::writeForeignKept(filer, m_d.kept, {"AcDbVertex", marker});
    return Acad::eOk;
}

void AcDb2dVertex::copyFieldsTo(AcDbObject* target) const {
    AcDbEntity::copyFieldsTo(target);
    static_cast<AcDb2dVertex*>(target)->m_d = m_d;
}

// --- AcDb2dPolyline ---

ACRX_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, L"POLYLINE")

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    return m_verts.append(this, id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId id;
    // For callers that do not need the id; the write check is made in the other overload.
    return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::setSequenceEnd(AcDbSequenceEnd* end) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    return m_verts.setEnd(this, end);
}

AcDbObjectId AcDb2dPolyline::sequenceEndId() const {
    m_verts.sync(this);
    return m_verts.endId();
}

AcDbSequenceEnd* AcDb2dPolyline::sequenceEnd() const {
    m_verts.sync(this);
    return m_verts.end();
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    m_verts.sync(this);
    // Ids and entities are asked for with the same argument so that equal positions in both lists
    // mean the same sub-entity. The iterator is allocated here and the caller has to delete it.
    return new AcDbObjectIterator(m_verts.ids(true), m_verts.entities(true));
}

// This counts the owned entities without looking at their flags, so it can exceed the number of
// curve vertices and grips, which leave out vertices with flag 16.
int AcDb2dPolyline::numVerts() const { return static_cast<int>(m_verts.entities().size()); }

void AcDb2dPolyline::makeClosed() {
    if (assertWriteEnabled() == Acad::eOk) m_d.flags |= 1;
}

void AcDb2dPolyline::makeOpen() {
    if (assertWriteEnabled() == Acad::eOk) m_d.flags &= ~1;
}

void AcDb2dPolyline::setElevation(double z) {
    // The elevation is kept as z of the origin point, the one written as group 10. For a 2D
    // polyline pieces() uses this z and not that of the vertices.
    if (assertWriteEnabled() == Acad::eOk) m_d.origin.z = z;
}

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& n) { return kdb::setNormal(this, m_d.normal, n); }

Acad::ErrorStatus AcDb2dPolyline::setThickness(double t) {
    return kdb::setField(this, m_d.thickness, t);
}

std::vector<const AcDb2dVertex*> AcDb2dPolyline::curveVertices() const {
    std::vector<const AcDb2dVertex*> out;
    // Vertices with flag 16 are not on the curve, and entities of another type fail the cast; both
    // are left out. The order is that of the list, and the pointers are borrowed from it, not
    // owned by the caller.
    for (AcDbEntity* e : m_verts.entities())
        if (const AcDb2dVertex* v = AcDb2dVertex::cast(e); v && !(v->vertexFlags() & 16)) out.push_back(v);
    return out;
}

std::vector<CurvePiece> AcDb2dPolyline::pieces() const {
    std::vector<CurvePiece> out;
    if (m_d.flags & (16 | 64)) return out;  // meshes are not curves
    const std::vector<const AcDb2dVertex*> vs = curveVertices();
    const size_t n = vs.size();
    const size_t segs = n < 2 ? 0 : ((m_d.flags & 1) ? n : n - 1);
    for (size_t i = 0; i < segs; ++i) {
        const AcGePoint3d a = vs[i]->position(), b = vs[(i + 1) % n]->position();
        if (m_d.flags & 8) {  // 3D polyline: world points, straight segments
            CurvePiece c;
            c.base = a;
            c.dir = b - a;
            // Parameters count curve vertices, so a skipped vertex with flag 16 leaves no gap in
            // the numbering.
            c.pBase = c.p0 = static_cast<double>(i);
            c.p1 = c.p0 + 1.0;
            out.push_back(c);
        } else {
            out.push_back(segmentPiece(a.convert2d(), b.convert2d(), vs[i]->bulge(), m_d.origin.z, m_d.normal,
                                       static_cast<double>(i)));
        }
    }
    if (n == 1) {
        CurvePiece c;
        const AcGePoint3d p = vs[0]->position();
        // As in the loop above, a 3D vertex is already a world point, while a 2D one needs
        // elevation and normal applied.
        c.base = (m_d.flags & 8) ? p : kdb::ocsToWcsPoint(AcGePoint3d(p.x, p.y, m_d.origin.z), m_d.normal);
        out.push_back(c);
    }
    return out;
}

Acad::ErrorStatus AcDb2dPolyline::getGeomExtents(AcDbExtents& extents) const {
    // pieces() is empty for meshes, so the base class has no curve to measure and the vertices are
    // used directly.
    if (!(m_d.flags & (16 | 64))) return AcDbCurve::getGeomExtents(extents);
    AcDbExtents ext;
    for (AcDbEntity* e : m_verts.entities())
        if (const AcDb2dVertex* v = AcDb2dVertex::cast(e); v && !(v->vertexFlags() & 128)) ext.addPoint(v->position());
    // The points are gathered in a local box, so extents keeps its old value if none was added.
    if (!ext.isValid()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& xform) {
    bool lines = true;
    for (const AcDb2dVertex* v : curveVertices()) lines = lines && v->bulge() == 0.0;
    // The test on arcs does not concern 3D polylines, whose segments are straight whatever the
    // bulge says. For the others it looks at all curve vertices, including the last one of an open
    // polyline.
    if (!lines && !is3d() && !kdb::isUniformInPlane(xform, m_d.normal)) return Acad::eNotApplicable;
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_verts.sync(this);
    const AcGeVector3d n2 = is3d() ? m_d.normal : kdb::transformNormal(xform, m_d.normal);
    const double widthScale = kdb::inPlaneScale(xform, m_d.normal);
    const bool mirror = xform.isMirroring();
    double z = kdb::wcsToOcsPoint(xform * kdb::ocsToWcsPoint(AcGePoint3d(0, 0, m_d.origin.z), m_d.normal), n2).z;
    // The two lists are walked by one index below and so must be fetched with the same argument.
    const std::vector<AcDbObjectId> ids = m_verts.ids(true);
    const std::vector<AcDbEntity*> ents = m_verts.entities(true);
    bool first = true;
    for (size_t i = 0; i < ents.size(); ++i) {
        AcDb2dVertex* v = AcDb2dVertex::cast(ents[i]);
        if (!v) continue;
        // Resident vertices are opened for write so that their change is noted.
        AcDbObject* opened = nullptr;
        // A null id means the vertex is not in a database: it is changed directly, opened stays
        // null and there is nothing to close.
        if (!ids[i].isNull() && acdbOpenAcDbObject(opened, ids[i], AcDb::kForWrite, true) != Acad::eOk) continue;
        AcGePoint3d p = v->position();
        if (is3d()) {
            p = xform * p;
        } else {
            p = kdb::wcsToOcsPoint(xform * kdb::ocsToWcsPoint(AcGePoint3d(p.x, p.y, m_d.origin.z), m_d.normal), n2);
            // The first vertex supplies the new elevation. A flag is used instead of i == 0
            // because entities skipped above may come first. The vertex z is then cleared, as the
            // elevation lives in the origin.
            if (first) z = p.z;
            first = false;
            p.z = 0.0;
        }
        v->m_d.position = p;
        if (mirror) v->m_d.bulge = -v->m_d.bulge;
        v->m_d.startWidth *= widthScale;
        v->m_d.endWidth *= widthScale;
        if (opened) opened->close();
    }
    // The vertices of a 3D polyline are world points and were transformed as such, so its plane
    // data stays as it is. For a 2D polyline the plane is replaced only now, because the loop
    // needed the old normal and elevation; the thickness likewise uses the old normal before it
    // changes.
    if (!is3d()) {
        m_d.origin.z = z;
        m_d.startWidth *= widthScale;
        m_d.endWidth *= widthScale;
        m_d.thickness *= (xform * m_d.normal).length();
        m_d.normal = n2;
    }
    return AcDbEntity::transformBy(xform);
}

Acad::ErrorStatus AcDb2dPolyline::getGripPoints(AcGePoint3dArray& points) const {
    for (const AcDb2dVertex* v : curveVertices()) {
        const AcGePoint3d p = v->position();
        points.append(is3d() ? p : kdb::ocsToWcsPoint(AcGePoint3d(p.x, p.y, m_d.origin.z), m_d.normal));
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_verts.sync(this);
    // These lists apply the same filter as curveVertices, so indices match the grips from
    // getGripPoints. With entities 0, 1 and 2, where 1 has flag 16, grip 1 is entity 2. The ids
    // are collected alongside because the vertices must be opened for write.
    std::vector<AcDb2dVertex*> vs;
    std::vector<AcDbObjectId> vids;
    const std::vector<AcDbObjectId> ids = m_verts.ids();
    const std::vector<AcDbEntity*> ents = m_verts.entities();
    for (size_t i = 0; i < ents.size(); ++i)
        if (AcDb2dVertex* v = AcDb2dVertex::cast(ents[i]); v && !(v->vertexFlags() & 16)) {
            vs.push_back(v);
            vids.push_back(ids[i]);
        }
    for (int i : indices)
        if (i < 0 || i >= static_cast<int>(vs.size())) return Acad::eInvalidIndex;
    // A 3D polyline takes the world offset as it is. For a 2D one it is turned into the OCS and
    // its z dropped below, so that the vertex stays in the plane.
    const AcGeVector3d o = is3d() ? offset : kdb::wcsToOcs(m_d.normal) * offset;
    std::vector<bool> moved(vs.size(), false);
    for (int i : indices) {
        if (moved[i]) continue;
        moved[i] = true;
        AcDbObject* opened = nullptr;
        if (!vids[i].isNull() && acdbOpenAcDbObject(opened, vids[i], AcDb::kForWrite) != Acad::eOk) continue;
        vs[i]->m_d.position += is3d() ? o : AcGeVector3d(o.x, o.y, 0.0);
        if (opened) opened->close();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    // For a mesh pieces() is empty, so nothing is added and the result is still eOk.
    return explodeSegments(this, m_d.normal, entitySet);
}

Acad::ErrorStatus AcDb2dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
    // This resets only the polyline's own fields. The vertices are held in m_verts, outside m_d,
    // and are not read here.
    m_d = Data();
    kdb::GroupReader r(filer, "POLYLINE");
    while (const AcDbDxfGroup* at = r.next()) {
        const AcDbDxfGroup& g = *at;
        switch (g.code) {
            case 10: r.point(g, m_d.origin); break;
            // Only the presence of the group is noted, not its value; dxfOutFields writes 66 as 1
            // regardless.
            case 66: m_d.hasFollowFlag = true; break;
            case 70: r.integer(g, m_d.flags); break;
            case 40: r.real(g, m_d.startWidth); break;
            case 41: r.real(g, m_d.endWidth); break;
            case 39: r.real(g, m_d.thickness); break;
            case 210: r.vector(g, m_d.normal); break;
            default: r.keepUnless(r.unmarked() && readEntityGroup(g), g, m_d.kept);
        }
    }
    if (!r.markers().empty()) m_d.marker = r.markers().front();
    if (m_d.normal.isZeroLength()) {
        filer->reportProblem("POLYLINE: zero normal (210)");
        m_d.normal = AcGeVector3d::kZAxis;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (const Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
    m_verts.sync(this);
    std::string marker = m_d.marker;
    // Without a marker from the file the flags choose the name, with 8 tested first, then 16, then
    // 64; anything else is a 2D polyline.
    if (marker.empty()) {
        if (m_d.flags & 8) marker = "AcDb3dPolyline";
        else if (m_d.flags & 16) marker = "AcDbPolygonMesh";
        else if (m_d.flags & 64) marker = "AcDbPolyFaceMesh";
        else marker = "AcDb2dPolyline";
    }
    kdb::writeMarker(filer, marker);
    filer->writeInt(66, 1);
    filer->writePoint(10, m_d.origin);
    if (m_d.thickness != 0.0) filer->writeReal(39, m_d.thickness);
    filer->writeInt(70, m_d.flags);
    if (m_d.startWidth != 0.0) filer->writeReal(40, m_d.startWidth);
    if (m_d.endWidth != 0.0) filer->writeReal(41, m_d.endWidth);
    kdb::writeNormal(filer, m_d.normal);
    kdb::writeKept(filer, m_d.kept, marker, true);
    kdb::writeForeignKept(filer, m_d.kept, {marker});
    return Acad::eOk;
}

void AcDb2dPolyline::copyFieldsTo(AcDbObject* target) const {
    AcDbCurve::copyFieldsTo(target);
    AcDb2dPolyline* t = static_cast<AcDb2dPolyline*>(target);
    t->m_d = m_d;
    // The assignment of m_d does not cover the vertices, so the list is carried over separately.
    m_verts.cloneInto(t->m_verts);
}
