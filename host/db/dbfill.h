// Filled planar shapes: solids and traces (SOLID, TRACE: four corners in
// the object coordinate system), 3D faces (3DFACE: four world corners with
// invisible edges) and wipeouts (WIPEOUT: a polygon that masks what lies
// under it). Kept as their groups, with the geometry parsed (dbkept.h).
#pragma once

#include "host/db/dbkept.h"

#include <vector>

// TRACE, and the base of SOLID (both are written under "AcDbTrace"). The
// corners are 10..13; a shape given with three corners repeats the third.
// The filled outline runs through corners 0, 1, 3, 2 (the file's order
// draws a bow tie otherwise).
class AcDbTrace : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbTrace)
    AcDbTrace() = default;

    // Corner 0..3 in world coordinates.
    Acad::ErrorStatus getPointAt(int index, AcGePoint3d& point) const;
    // Corner 0..3 in the object coordinate system, as stored.
    AcGePoint3d ocsPointAt(int index) const { return m_d.corners[index & 3]; }
    AcGeVector3d normal() const { return m_d.normal; }
    double thickness() const { return m_d.thickness; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d corners[4];
        int cornerAt[4] = {-1, -1, -1, -1};
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        int normalAt = -1;
        double thickness = 0.0;
        int thicknessAt = -1;
    } m_d;
};

class AcDbSolid : public AcDbTrace {
public:
    ACRX_DECLARE_MEMBERS(AcDbSolid)
    AcDbSolid() = default;
};

// 3DFACE: corners 10..13 in world coordinates; 70 bit 1, 2, 4, 8 hides the
// edge from corner 0, 1, 2, 3 to the next.
class AcDbFace : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbFace)
    AcDbFace() = default;

    Acad::ErrorStatus getVertexAt(int index, AcGePoint3d& point) const;
    // Whether the edge from vertex index to the next is visible.
    Acad::ErrorStatus isEdgeVisibleAt(int index, bool& visible) const;
    int invisibleEdgeFlags() const { return m_d.flags; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d corners[4];
        int cornerAt[4] = {-1, -1, -1, -1};
        int flags = 0;
    } m_d;
};

// WIPEOUT: an image frame (insertion point 10 at the lower left corner,
// one pixel's U and V vectors 11 and 12, the size in pixels 13) and a clip
// boundary (71: 1 rectangle by two corners, 2 polygon; vertices 14 in the
// frame's pixel coordinates, which run down from the upper left). It is
// drawn as its boundary filled with the background colour.
class AcDbWipeout : public KorKeptEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbWipeout)
    AcDbWipeout() = default;

    AcGePoint3d insertionPoint() const { return m_d.origin; }
    AcGeVector3d uVector() const { return m_d.u; }
    AcGeVector3d vVector() const { return m_d.v; }
    int clipBoundaryType() const { return m_d.clipType; }
    // The clip boundary in world coordinates, as a closed polygon (the
    // first vertex is not repeated at the end; a rectangle gives its four
    // corners). Empty when the boundary has fewer than three corners.
    std::vector<AcGePoint3d> boundary() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    Acad::ErrorStatus parseGroups(AcDbDxfFiler* problems) override;
    void addSubclassMarkers(AcDbDxfGroups& groups) const override;
    void copyFieldsTo(AcDbObject* target) const override;

private:
    struct Data {
        AcGePoint3d origin;
        AcGeVector3d u = AcGeVector3d::kXAxis, v = AcGeVector3d::kYAxis;
        AcGePoint2d size{1.0, 1.0};
        int originAt = -1, uAt = -1, vAt = -1;
        int clipType = 1;
        std::vector<AcGePoint2d> clip;
    } m_d;
};
