// Preview entities that jigs drag: they are never added to a drawing. The
// host draws them through explode(), which gives the pieces they show.
#pragma once

#include "host/db/dbents.h"
#include "host/db/dbmain.h"

#include <memory>
#include <vector>

// A set of entities dragged and turned as one (a device's outline while it
// is placed). It owns the entities it holds.
class PnxGroupEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(PnxGroupEntity)
    PnxGroupEntity() = default;
    ~PnxGroupEntity() override = default;

    // Takes ownership of an entity that is in no database; false (and the
    // entity stays the caller's) for null or a database-resident entity.
    bool AddEntity(AcDbEntity* ent);
    int NumEntities() const { return static_cast<int>(m_entities.size()); }
    const AcDbEntity* EntityAt(int index) const;

    // Moves the entities by (to - from).
    void SetPoint(const AcGePoint3d& from, const AcGePoint3d& to);
    // Turns the entities about center by the angle from the direction
    // center->from to the direction center->to (counter-clockwise in XY).
    void SetRotate(const AcGePoint3d& center, const AcGePoint3d& from, const AcGePoint3d& to);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    AcDbObject* clone() const override;

private:
    std::vector<std::unique_ptr<AcDbEntity>> m_entities;
};

// The preview of a cable drawn from two picks in one of three shapes: L
// (one bend), Z (horizontal, vertical at the middle point's x, horizontal)
// and Z1 (vertical, horizontal at the middle point's y, vertical). It keeps
// the polyline these describe, rebuilt at every change.
class VQPerpLine : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(VQPerpLine)
    enum Shape { kL = 0, kZ = 1, kZ1 = 2 };

    VQPerpLine() = default;
    VQPerpLine(const AcGePoint2d& first, const AcGePoint2d& second, int shape);
    ~VQPerpLine() override = default;

    void SetFirstPoint(const AcGePoint2d& p);
    void SetSecondPoint(const AcGePoint2d& p);
    // 0 L, 1 Z, 2 Z1; other values are taken as L.
    void SetShape(int shape);
    // The point that the bend follows: for L it picks which of the two
    // corners is used (the one nearer to it).
    void SetMidPoint(const AcGePoint2d& p);

    AcGePoint2d FirstPoint() const { return m_first; }
    AcGePoint2d SecondPoint() const { return m_second; }
    AcGePoint2d MidPoint() const { return m_mid; }
    int Shape() const { return m_shape; }

    // The polyline (null after TakePolyline until the next change).
    const AcDbPolyline* Polyline() const { return m_pline.get(); }
    // Hands the polyline over to the caller (to add it to a drawing).
    AcDbPolyline* TakePolyline() { return m_pline.release(); }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    AcDbObject* clone() const override;

private:
    void rebuild();
    AcGePoint2d m_first, m_second, m_mid;
    int m_shape = kL;
    std::unique_ptr<AcDbPolyline> m_pline;
};
